#include "knowledge/EditorGrid.h"

#include "core/Dictionary.h"
#include "core/Interaction.h"
#include "core/Panel.h"
#include "knowledge/Search.h"
#include "knowledge/SymTreeLogic.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace KnowledgeFormats;

namespace EditorGrid {

namespace {
const QColor kFixed(0xF0, 0xF0, 0xF0);

// A grid made here knows whether its column 0 is fixed; grids made elsewhere have none.
class EditorTable final : public QTableWidget {
public:
    EditorTable(int rows, int columns, QWidget *parent, bool fixedCol)
        : QTableWidget(rows, columns, parent)
        , fixedCol(fixedCol)
    {
    }
    const bool fixedCol;
};

bool hasFixedCol(const QTableWidget *sg)
{
    const auto *t = dynamic_cast<const EditorTable *>(sg);
    return t && t->fixedCol;
}

bool isFixed(const QTableWidget *sg, int r, int c)
{
    return r == 0 || (c == 0 && hasFixedCol(sg));
}

QTableWidgetItem *item(QTableWidget *sg, int r, int c)
{
    QTableWidgetItem *it = sg->item(r, c);
    if (!it) {
        it = new QTableWidgetItem;
        if (isFixed(sg, r, c)) {
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            it->setBackground(kFixed);
            if (r == 0)
                it->setTextAlignment(Qt::AlignCenter);
        }
        sg->setItem(r, c, it);
    }
    return it;
}

int lastFilledRow(const QTableWidget *sg)
{
    for (int r = sg->rowCount() - 1; r >= 1; --r)
        for (int c = 0; c < sg->columnCount(); ++c)
            if (!text(sg, r, c).trimmed().isEmpty())
                return r;
    return 0;
}
} // namespace

QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QIcon &icon)
{
    auto *b = new QPushButton(icon, caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(28);
    return b;
}

QLineEdit *field(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumHeight(26);
    return e;
}

QWidget *tabooPage(QTableWidget *&sgTaboo, const QString &hint)
{
    auto *page = new QWidget;
    auto *lay = new QHBoxLayout(page);
    sgTaboo = make(page, QStringLiteral("sgTaboo"), 10, {132});
    // Its one column beside the rows' scroll bar.
    sgTaboo->setFixedWidth(132 + 2 * sgTaboo->frameWidth() + sgTaboo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
    setTitles(sgTaboo, {QStringLiteral("禁忌症状")});
    lay->addWidget(sgTaboo);
    if (hint.isEmpty()) {
        lay->addStretch(1);
        return page;
    }
    auto *l = new QLabel(hint, page);
    l->setStyleSheet(QStringLiteral("color:gray;"));
    l->setAlignment(Qt::AlignTop);
    lay->addWidget(l, 1);
    return page;
}

QWidget *acuPage(QTableWidget *&sgAcu, QLineEdit *&edtacuUseway, bool showUseway)
{
    auto *page = new QWidget;
    auto *lay = new QHBoxLayout(page);
    sgAcu = make(page, QStringLiteral("sgAcu"), 15, {48, 196}, true);
    sgAcu->setFixedWidth(250);
    setTitles(sgAcu, {QStringLiteral("组"), QStringLiteral("穴位")});
    lay->addWidget(sgAcu);
    edtacuUseway = field(page, "edtacuUseway");
    if (!showUseway) {
        edtacuUseway->hide();
        lay->addStretch(1);
        return page;
    }
    auto *use = new QVBoxLayout;
    use->addWidget(new QLabel(QStringLiteral("用法"), page));
    use->addWidget(edtacuUseway);
    use->addStretch(1);
    lay->addLayout(use, 1);
    return page;
}

void tell(const QString &text, bool standard)
{
    if (standard)
        Interaction::current().standardMessage(text);
    else
        Interaction::current().showMessage(text);
}

TPanel *linkLabel(QWidget *parent, const QString &name, const QString &caption)
{
    auto *l = new TPanel(name, parent, caption);
    l->setAutoFillBackground(false);
    l->setColors(QColor(), QColor(0x26, 0x7E, 0xF0));
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

void stretchLast(QTableWidget *sg)
{
    sg->horizontalHeader()->setStretchLastSection(true);
}

QTableWidget *make(QWidget *parent, const QString &name, int rows, const QList<int> &widths, bool fixedCol)
{
    auto *sg = new EditorTable(rows, int(widths.size()), parent, fixedCol);
    sg->setObjectName(name);
    sg->horizontalHeader()->hide();
    sg->verticalHeader()->hide();
    sg->verticalHeader()->setDefaultSectionSize(24);
    sg->setSelectionMode(QAbstractItemView::SingleSelection);
    sg->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                        | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    sg->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: #c8c8c8; }"));
    for (int c = 0; c < widths.size(); ++c) {
        sg->setColumnWidth(c, widths.at(c));
        // A column a few pixels wide only keeps a value (an id) out of sight.
        sg->setColumnHidden(c, widths.at(c) <= 4);
        item(sg, 0, c);
    }
    setRowCount(sg, rows);
    return sg;
}

void setRowCount(QTableWidget *sg, int rows)
{
    sg->setRowCount(rows);
    if (hasFixedCol(sg))
        for (int r = 1; r < rows; ++r)
            item(sg, r, 0);
}

void setTitles(QTableWidget *sg, const QStringList &titles, int from)
{
    for (int i = 0; i < titles.size() && from + i < sg->columnCount(); ++i)
        item(sg, 0, from + i)->setText(titles.at(i));
}

QString text(const QTableWidget *sg, int r, int c)
{
    const QTableWidgetItem *it = sg->item(r, c);
    return it ? it->text() : QString();
}

void setText(QTableWidget *sg, int r, int c, const QString &v)
{
    if (r < 0 || c < 0 || r >= sg->rowCount() || c >= sg->columnCount())
        return;
    if (v.isEmpty() && !sg->item(r, c))
        return;
    item(sg, r, c)->setText(v);
}

void clearRows(QTableWidget *sg)
{
    for (int r = 1; r < sg->rowCount(); ++r)
        for (int c = 0; c < sg->columnCount(); ++c)
            if (QTableWidgetItem *it = sg->item(r, c)) {
                it->setText(QString());
                it->setData(Qt::UserRole, QVariant());
            }
}

GridText model(const QTableWidget *sg)
{
    GridText g(sg->rowCount(), sg->columnCount());
    for (int r = 0; r < sg->rowCount(); ++r)
        for (int c = 0; c < sg->columnCount(); ++c)
            g.set(r, c, text(sg, r, c));
    return g;
}

void apply(QTableWidget *sg, const GridText &g)
{
    for (int r = 1; r < sg->rowCount() && r < g.rowCount(); ++r)
        for (int c = 0; c < sg->columnCount(); ++c)
            setText(sg, r, c, g.at(r, c));
}

QList<RuleRow> ruleRows(const QTableWidget *sg)
{
    QList<RuleRow> rows;
    for (int r = 1; r <= lastFilledRow(sg); ++r) {
        RuleRow row;
        row.count = text(sg, r, 0);
        for (int c = 1; c < sg->columnCount() && c <= kSymCols; ++c)
            row.cells << text(sg, r, c);
        rows << row;
    }
    return rows;
}

void setRuleRows(QTableWidget *sg, const QList<RuleRow> &rows)
{
    for (int k = 0; k < rows.size() && k + 1 < sg->rowCount(); ++k) {
        setText(sg, k + 1, 0, rows.at(k).count);
        for (int c = 0; c < rows.at(k).cells.size() && c + 1 < sg->columnCount(); ++c)
            setText(sg, k + 1, c + 1, rows.at(k).cells.at(c));
    }
}

QList<HerbRow> herbRows(const QTableWidget *sg)
{
    QList<HerbRow> rows;
    for (int r = 1; r <= lastFilledRow(sg); ++r)
        rows << HerbRow{text(sg, r, 0), text(sg, r, 1), text(sg, r, 2), text(sg, r, 3)};
    return rows;
}

void setHerbRows(QTableWidget *sg, const QList<HerbRow> &rows)
{
    for (int k = 0; k < rows.size() && k + 1 < sg->rowCount(); ++k) {
        const HerbRow &h = rows.at(k);
        const QStringList cells{h.id, h.name, h.dosage, h.unit};
        for (int c = 0; c < cells.size() && c < sg->columnCount(); ++c)
            setText(sg, k + 1, c, cells.at(c));
    }
}

QStringList column(const QTableWidget *sg, int c)
{
    QStringList out;
    for (int r = 1; r < sg->rowCount(); ++r)
        out << text(sg, r, c);
    return out;
}

void setColumn(QTableWidget *sg, int c, const QStringList &values)
{
    for (int k = 0; k < values.size() && k + 1 < sg->rowCount(); ++k)
        setText(sg, k + 1, c, values.at(k));
}

QList<AcuRow> acuRows(const QTableWidget *sg)
{
    QList<AcuRow> rows;
    for (int r = 1; r < sg->rowCount(); ++r)
        rows << AcuRow{text(sg, r, 0), text(sg, r, 1)};
    return rows;
}

void setAcuRows(QTableWidget *sg, const QList<AcuRow> &rows)
{
    for (int k = 0; k < rows.size() && k + 1 < sg->rowCount(); ++k) {
        setText(sg, k + 1, 0, rows.at(k).first);
        setText(sg, k + 1, 1, rows.at(k).point);
    }
}

} // namespace EditorGrid

// ---- FormulaEditorCore ------------------------------------------------------------------------------

FormulaEditorCore::FormulaEditorCore(QWidget *form)
    : QObject(form)
    , m_form(form)
{
}

QList<QTableWidget *> FormulaEditorCore::symGrids() const
{
    return {sgSyms, sgTaboo, sgAcu};
}

QList<QTableWidget *> FormulaEditorCore::herbGrids() const
{
    return {sgHerb, sgHerbSub, sgherbN[0], sgherbN[1], sgherbN[2]};
}

void FormulaEditorCore::install()
{
    pmSym = new QMenu(m_form);
    pmSym->setObjectName(QStringLiteral("pmSym"));
    auto addSym = [this](const char *name, const QString &caption, std::function<void()> fn) {
        QAction *a = pmSym->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, std::move(fn));
    };
    if (symptomPaste)
        addSym("N4", QStringLiteral("粘贴症状"), [this] { N4Click(m_menuGrid); });
    addSym("N45", QStringLiteral("插入一行"), [this] { N45Click(m_menuGrid); });
    addSym("N6", QStringLiteral("上移"), [this] { N6Click(); });
    addSym("N7", QStringLiteral("下移"), [this] { N7Click(); });
    addSym("N29", QStringLiteral("删除一行"), [this] { N29Click(m_menuGrid); });
    addSym("N27", QStringLiteral("全部删除"), [this] { N27Click(m_menuGrid); });

    pmHerb = new QMenu(m_form);
    pmHerb->setObjectName(QStringLiteral("pmHerb"));
    auto addHerb = [this](const char *name, const QString &caption, std::function<void()> fn) {
        QAction *a = pmHerb->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, std::move(fn));
    };
    addHerb("N13", QStringLiteral("粘贴"), [this] { N13Click(m_menuGrid); });
    addHerb("N1", pasteStyle == PasteStyle::Plan ? QStringLiteral("删除") : QStringLiteral("删除一行"),
            [this] { N29Click(m_menuGrid); });
    addHerb("N35", QStringLiteral("全部删除"), [this] { N27Click(m_menuGrid); });

    auto hook = [this](QTableWidget *g, QMenu *menu) {
        if (!g)
            return;
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g, menu](const QPoint &p) {
            m_menuGrid = g;
            menu->popup(g->viewport()->mapToGlobal(p));
        });
        g->installEventFilter(this);
        g->viewport()->installEventFilter(this);
    };
    for (QTableWidget *g : symGrids())
        hook(g, pmSym);
    for (QTableWidget *g : herbGrids())
        hook(g, pmHerb);
    if (sgAcu) {
        // An acupoint written into a row gives the row its first cell, which the stored list needs.
        connect(sgAcu, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *it) {
            if (it->column() >= 1 && it->row() >= 1 && !it->text().trimmed().isEmpty()
                && EditorGrid::text(sgAcu, it->row(), 0).trimmed().isEmpty())
                EditorGrid::setText(sgAcu, it->row(), 0, QStringLiteral("1"));
        });
    }
}

TSearchFrm *FormulaEditorCore::search()
{
    if (!m_search)
        m_search = new TSearchFrm(dict, m_form);
    return m_search;
}

void FormulaEditorCore::openLookup(QTableWidget *grid, SearchLogic::Grid kind, const QString &typed)
{
    TSearchFrm *s = search();
    const QPoint at = grid->mapToGlobal(QPoint(grid->width() + 20, 30));
    s->move(at);
    s->openFor(grid, kind, typed);
}

void FormulaEditorCore::selectCell(QTableWidget *grid, int row, int col)
{
    if (!grid)
        return;
    grid->setCurrentCell(row, col);
    grid->setFocus();
}

bool FormulaEditorCore::keyTyped(QTableWidget *grid, const QString &text, int key)
{
    const int col = grid->currentColumn();
    const QChar ch = text.isEmpty() ? QChar() : text.at(0);
    if (text.isEmpty() || !ch.isPrint())
        return false;
    if (grid == sgSyms) {
        const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
        if (letterKeysOnRule && letter) {
            openLookup(grid, SearchLogic::Grid::Rule, text.toUpper());
            return true;
        }
        if (col >= 1 && col <= kSymCols) {
            openLookup(grid, SearchLogic::Grid::Rule, text);
            return true;
        }
        return false;
    }
    if (grid == sgTaboo && col == 0) {
        openLookup(grid, SearchLogic::Grid::Taboo, text);
        return true;
    }
    if (grid == sgAcu && col == acuLookupCol) {
        openLookup(grid, SearchLogic::Grid::Acupoints, text);
        return true;
    }
    if ((grid == sgHerb || grid == sgHerbSub) && col == 1) {
        openLookup(grid, SearchLogic::Grid::Herbs, text);
        return true;
    }
    return false;
}

QTableWidget *FormulaEditorCore::gridOfViewport(QObject *o) const
{
    for (QTableWidget *g : symGrids())
        if (g && g->viewport() == o)
            return g;
    return nullptr;
}

void FormulaEditorCore::mouseDown(QTableWidget *grid, const QPoint &pos)
{
    const QModelIndex at = grid->indexAt(pos);
    m_dragGrid = nullptr;
    if (!at.isValid() || at.row() < 1 || at.column() < 1)
        return;
    m_dragGrid = grid;
    GC = at.column();
    GR = at.row();
}

void FormulaEditorCore::mouseUp(QTableWidget *grid, const QPoint &pos)
{
    const QModelIndex at = grid->indexAt(pos);
    if (!at.isValid() || at.row() < 1 || at.column() < 1)
        return;
    if (m_dragGrid == grid && (at.row() != GR || at.column() != GC)) {
        const QString moved = EditorGrid::text(grid, GR, GC);
        if (!moved.isEmpty() && EditorGrid::text(grid, at.row(), at.column()).isEmpty()) {
            EditorGrid::setText(grid, at.row(), at.column(), moved);
            EditorGrid::setText(grid, GR, GC, QString());
        }
    }
    if (acuFirstCellOnDrop && (grid == sgSyms || grid == sgAcu)
        && EditorGrid::text(grid, at.row(), 0).trimmed().isEmpty())
        EditorGrid::setText(grid, at.row(), 0, QStringLiteral("1"));
    m_dragGrid = nullptr;
}

bool FormulaEditorCore::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *grid = qobject_cast<QTableWidget *>(o);
        if (grid) { // while a cell is edited the keys go to its editor
            auto *k = static_cast<QKeyEvent *>(e);
            if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && keyTyped(grid, k->text(), k->key()))
                return true;
        }
    } else if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) {
        QTableWidget *grid = gridOfViewport(o);
        auto *m = static_cast<QMouseEvent *>(e);
        if (grid && m->button() == Qt::LeftButton) {
            if (e->type() == QEvent::MouseButtonPress)
                mouseDown(grid, m->position().toPoint());
            else
                mouseUp(grid, m->position().toPoint());
        }
    }
    return QObject::eventFilter(o, e);
}

void FormulaEditorCore::N13Click(QTableWidget *grid)
{
    if (!grid)
        return;
    const QString clip = QApplication::clipboard()->text();
    const IdOfName herbIdOf = [this](const QString &n) { return dict ? dict->GetHerbIdByName(n) : QStringLiteral("0"); };
    const QList<HerbRow> rows = ParseHerbPaste(clip, pasteStyle, herbIdOf);
    for (int k = 0; k < rows.size() && k + 1 < grid->rowCount(); ++k) {
        const HerbRow &h = rows.at(k);
        const QStringList cells{h.id, h.name, h.dosage, h.unit};
        for (int c = 0; c < 4 && c < grid->columnCount(); ++c)
            EditorGrid::setText(grid, k + 1, c, cells.at(c));
    }
    const QString count = QString::number(NamedCount(rows)) + QStringLiteral("味");
    if (grid == sgHerb && lblNum)
        lblNum->setText(count);
    for (int i = 0; i < 3; ++i)
        if (grid == sgherbN[i]) {
            if (lblNumN[i])
                lblNumN[i]->setText(count);
            if (edtPreN[i])
                edtPreN[i]->clear();
        }
}

void FormulaEditorCore::N4Click(QTableWidget *grid)
{
    if (!grid || !dict)
        return;
    GridText g = EditorGrid::model(grid);
    PasteSymptoms(g, grid->currentRow(), grid->currentColumn(), QApplication::clipboard()->text(),
                  [this](const QString &n) { return dict->GetSymIdsByName(n); },
                  [this](const QString &id) { return dict->GetSymNameById(id); });
    EditorGrid::apply(grid, g);
}

void FormulaEditorCore::N45Click(QTableWidget *grid)
{
    if (!grid)
        return;
    GridText g = EditorGrid::model(grid);
    InsertRow(g, grid->currentRow());
    EditorGrid::apply(grid, g);
}

void FormulaEditorCore::N6Click()
{
    if (!sgSyms)
        return;
    GridText g = EditorGrid::model(sgSyms);
    const int to = MoveRowUp(g, sgSyms->currentRow());
    EditorGrid::apply(sgSyms, g);
    sgSyms->setCurrentCell(to, qMax(0, sgSyms->currentColumn()));
}

void FormulaEditorCore::N7Click()
{
    if (!sgSyms)
        return;
    GridText g = EditorGrid::model(sgSyms);
    const int to = MoveRowDown(g, sgSyms->currentRow());
    EditorGrid::apply(sgSyms, g);
    sgSyms->setCurrentCell(to, qMax(0, sgSyms->currentColumn()));
}

void FormulaEditorCore::N29Click(QTableWidget *grid)
{
    if (!grid || grid->currentRow() < 1)
        return;
    for (int c = 0; c < grid->columnCount(); ++c)
        EditorGrid::setText(grid, grid->currentRow(), c, QString());
}

void FormulaEditorCore::N27Click(QTableWidget *grid)
{
    if (grid)
        EditorGrid::clearRows(grid);
}

QString FormulaEditorCore::normaliseName()
{
    const QString t = NormaliseMainSymptoms(edtName->text());
    if (t != edtName->text()) {
        edtName->blockSignals(true);
        edtName->setText(t);
        edtName->blockSignals(false);
    }
    return t;
}

bool FormulaEditorCore::save(TDMServer &dm, SaveState &saveFlag, const QString &author,
                             const SymTreeLogic::SaveOptions &opt)
{
    using namespace SymTreeLogic;
    if (!dict)
        return false;
    const auto text = [](const QLineEdit *e) { return e ? e->text() : QString(); };
    FormulaInput in;
    in.mainText = text(edtName);
    in.syn = text(edtSyn);
    in.tre = text(edtTre);
    in.pre = text(edtPre);
    in.preSub = text(edtPreSub);
    in.content = mmo ? mmo->toPlainText() : QString();
    in.useway = text(edtuseway);
    in.usewaySub = text(edtUsewaySub);
    in.acuUseway = text(edtacuUseway);
    in.rule = sgSyms ? EditorGrid::ruleRows(sgSyms) : QList<RuleRow>();
    in.herbs = sgHerb ? EditorGrid::herbRows(sgHerb) : QList<HerbRow>();
    in.herbsSub = sgHerbSub ? EditorGrid::herbRows(sgHerbSub) : QList<HerbRow>();
    in.taboo = sgTaboo ? EditorGrid::column(sgTaboo, 0) : QStringList();
    in.tabooKept = tabooKept;
    in.acu = sgAcu ? EditorGrid::acuRows(sgAcu) : QList<AcuRow>();
    in.SaveFlag = saveFlag;
    in.id = text(edtID);
    in.author = author;

    const auto plan = PlanSave(in, *dict, opt);
    if (const auto *r = std::get_if<Refusal>(&plan)) {
        for (const QString &n : r->notices)
            EditorGrid::tell(n, true);
        QWidget *at = nullptr;
        switch (r->focus) {
        case Focus::RuleCell: selectCell(sgSyms, r->row, r->col); break;
        case Focus::Syn: at = edtSyn; break;
        case Focus::Pre: at = edtPre; break;
        case Focus::Name: at = edtName; break;
        case Focus::Taboo:
            if (pgPre && sgTaboo)
                pgPre->setCurrentIndex(pgPre->indexOf(sgTaboo->parentWidget()));
            break;
        case Focus::None: break;
        }
        if (at)
            at->setFocus();
        EditorGrid::tell(r->text, r->standardBox);
        return false;
    }
    const SavePlan &p = std::get<SavePlan>(plan);
    for (const QString &n : p.notices)
        EditorGrid::tell(n, true);
    if (p.statements.isEmpty())
        return false;
    const SaveResult res = RunSave(dm, p, in);
    if (!res.ok) {
        EditorGrid::tell(kSaveFailed, false);
        return false;
    }
    if (p.insert) {
        if (edtID)
            edtID->setText(res.id);
        saveFlag = SaveState::Stored;
    }
    EditorGrid::tell(kSaved, false);
    return p.insert;
}
