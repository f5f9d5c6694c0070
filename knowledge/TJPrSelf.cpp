/*
 * Builds and runs an editor for adjustments of one formula: a list at the left, and at the right a
 * name, a base formula, symptom rules, herbs to add and herbs to take out. The opener sets SynId
 * and starts Timer1, whose shot calls GetPR to empty the editor and fill the list. A click on a
 * list row loads that adjustment and keeps its id in m_adjustId; btn1Click gathers the fields, has
 * TJPrSelfLogic plan and run the write, then reloads through GetPR. SynId and m_adjustId together
 * decide which record a save concerns, so the clearing and loading steps must keep their order.
 * Row 0 of the grids holds titles, which is why data access starts at row 1.
 */
#include "knowledge/TJPrSelf.h"

#include "core/Dictionary.h"
#include "core/Icons.h"
#include "core/Interaction.h"
#include "core/Panel.h"
#include "core/UDMServer.h"
#include "knowledge/EditorGrid.h"
#include "knowledge/Search.h"
#include "knowledge/TJPrSelfLogic.h"
#include "core/Texts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace KnowledgeFormats;

namespace {
// Fetched anew on each use and may be null, so the handlers test it before they dereference it.
TDMServer *dm()
{
    return TDMServer::current();
}

QLabel *sectionLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-weight:bold; color:#267EF0;"));
    return l;
}
} // namespace

// The widgets must exist before the connects below, so build() runs first. The dictionary is only
// borrowed; it may be null, and the handlers that need it check.
TTjPrFrmSelf::TTjPrFrmSelf(TDictionary *dict, QWidget *parent)
    : QWidget(parent)
    , m_dict(dict)
{
    setObjectName(QStringLiteral("TjPrFrmSelf"));
    setWindowTitle(QStringLiteral("治疗方案"));
    resize(1240, 700);
    build();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // One shot per start: the opener can set SynId, start the timer and return, and the list is
    // read once from the event loop.
    Timer1->setSingleShot(true);
    Timer1->setInterval(5);
    connect(Timer1, &QTimer::timeout, this, &TTjPrFrmSelf::Timer1Timer);

    connect(btn1, &QPushButton::clicked, this, &TTjPrFrmSelf::btn1Click);
    connect(btnnew, &QPushButton::clicked, this, &TTjPrFrmSelf::btnnewClick);
    connect(sgSym, &QTableWidget::cellClicked, this, [this] { sgSymClick(); });
    // textEdited fires for the user's typing only, so the clear() and setText() calls of the other
    // handlers do not start a search.
    connect(edtMPre1, &QLineEdit::textEdited, this, &TTjPrFrmSelf::edtMPre1Change);
    connect(sgpreLst, &QTableWidget::cellClicked, this, [this] { sgpreLstClick(); });
    // A double click also delivers cellClicked, so the handler may run twice; the second run just
    // writes the same id and name again.
    connect(sgpreLst, &QTableWidget::cellDoubleClicked, this, [this] { sgpreLstClick(); });
    connect(lblClosePreLst, &TPanel::clicked, this, &TTjPrFrmSelf::lblClosePreLstClick);
}

void TTjPrFrmSelf::build()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(6);

    auto *top = new QWidget(this);
    Gui::fill(top, Gui::winColor(Gui::kBlue));
    auto *tl = new QHBoxLayout(top);
    tl->setContentsMargins(8, 4, 8, 4);
    auto *l1 = new QLabel(QStringLiteral(" 症状名/证名"), top);
    l1->setStyleSheet(QStringLiteral("color:white;"));
    tl->addWidget(l1);
    edtSym = new QLineEdit(top);
    edtSym->setObjectName(QStringLiteral("edtSym"));
    edtSym->setMinimumHeight(26);
    edtSym->setFixedWidth(300);
    tl->addWidget(edtSym);
    auto *l2 = new QLabel(QStringLiteral("加减方案"), top);
    l2->setStyleSheet(QStringLiteral("color:white; font-weight:bold;"));
    tl->addWidget(l2, 1, Qt::AlignCenter);
    btn1 = new QPushButton(Gui::icon(QStringLiteral("document-save")), QStringLiteral("保存"), top);
    btn1->setObjectName(QStringLiteral("btn1"));
    btnnew = new QPushButton(Gui::icon(QStringLiteral("edit-clear")), QStringLiteral("清空"), top);
    btnnew->setObjectName(QStringLiteral("btnnew"));
    for (QPushButton *b : {btn1, btnnew}) {
        b->setMinimumHeight(28);
        tl->addWidget(b);
    }
    root->addWidget(top);

    auto *body = new QHBoxLayout;
    body->setSpacing(8);
    sgSym = EditorGrid::make(this, QStringLiteral("sgSym"), 2, {30, 285}, true);
    sgSym->setFixedWidth(320);
    sgSym->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgSym->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EditorGrid::stretchLast(sgSym);
    pmList = new QMenu(this);
    QAction *del = pmList->addAction(Gui::icon(QStringLiteral("edit-delete")), QStringLiteral("删除"));
    del->setObjectName(QStringLiteral("N11"));
    connect(del, &QAction::triggered, this, &TTjPrFrmSelf::N11Click);
    sgSym->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sgSym, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmList->popup(sgSym->viewport()->mapToGlobal(p)); });
    body->addWidget(sgSym);

    auto *right = new QWidget(this);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    auto *pre = new QHBoxLayout;
    pre->addWidget(new QLabel(QStringLiteral("成分"), right));
    edtMId1 = new QLineEdit(right);
    edtMId1->setObjectName(QStringLiteral("edtMId1"));
    edtMId1->setFixedWidth(60);
    // The id is filled by picking from the search list or by loading an adjustment, never typed,
    // so that it stays a real key.
    edtMId1->setReadOnly(true);
    pre->addWidget(edtMId1);
    edtMPre1 = new QLineEdit(right);
    edtMPre1->setObjectName(QStringLiteral("edtMPre1"));
    edtMPre1->setPlaceholderText(QStringLiteral("输入方剂名查找"));
    edtMPre1->setMinimumHeight(26);
    pre->addWidget(edtMPre1, 1);
    rl->addLayout(pre);

    rl->addWidget(sectionLabel(QStringLiteral("辩证依据(可填写)"), right));
    sgSyms = EditorGrid::make(right, QStringLiteral("sgSyms"), 10, {88, 87, 84, 81, 80, 64, 74, 76, 82, 60});
    sgSyms->setFixedHeight(10 * 24 + 4);
    rl->addWidget(sgSyms);

    rl->addWidget(sectionLabel(QStringLiteral("中药"), right));
    auto *herbs = new QHBoxLayout;
    sgHerb = EditorGrid::make(right, QStringLiteral("sgHerb"), 16, {46, 162, 118, 118}, true);
    sgHerbDel1 = EditorGrid::make(right, QStringLiteral("sgHerbDel1"), 16, {4, 368}, true);
    // The four columns take 444 pixels; the other 20 leave room beside them, for instance for a
    // scroll bar.
    sgHerb->setMinimumWidth(46 + 162 + 118 + 118 + 20);
    EditorGrid::stretchLast(sgHerbDel1);
    herbs->addWidget(sgHerb);
    herbs->addWidget(sgHerbDel1, 1);
    rl->addLayout(herbs, 1);
    body->addWidget(right, 1);
    root->addLayout(body, 1);

    pmHerb = new QMenu(this);
    // Adds one entry to the herb menu and binds it to a member function. The menu belongs to
    // sgHerb alone; sgHerbDel1 has none.
    auto addHerb = [this](const char *name, const QString &caption, void (TTjPrFrmSelf::*fn)()) {
        QAction *a = pmHerb->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, fn);
    };
    addHerb("N12", QStringLiteral("粘贴"), &TTjPrFrmSelf::N12Click);
    addHerb("N4", QStringLiteral("删除一行"), &TTjPrFrmSelf::N4Click);
    addHerb("N6", QStringLiteral("全部删除"), &TTjPrFrmSelf::N6Click);
    sgHerb->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sgHerb, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmHerb->popup(sgHerb->viewport()->mapToGlobal(p)); });

    for (QTableWidget *g : {sgSyms, sgHerb, sgHerbDel1})
        g->installEventFilter(this);
    // Mouse events of a table go to its viewport, not to the table itself, so dragging needs this
    // second filter while the key presses come through the one on the grid.
    sgSyms->viewport()->installEventFilter(this);

    // The base formula search list, in front of the grids below the base formula row.
    pnlLstPre = new QFrame(this);
    // The panel is a child of the form but in no layout, so it can float over the grids;
    // edtMPre1Change places and shows it.
    pnlLstPre->setObjectName(QStringLiteral("pnlLstPre"));
    static_cast<QFrame *>(pnlLstPre)->setFrameShape(QFrame::Box);
    Gui::fill(pnlLstPre, Qt::white);
    auto *pl = new QVBoxLayout(pnlLstPre);
    pl->setContentsMargins(2, 2, 2, 2);
    sgpreLst = EditorGrid::make(pnlLstPre, QStringLiteral("sgpreLst"), 10, {60, 291}, true);
    sgpreLst->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgpreLst->setSelectionBehavior(QAbstractItemView::SelectRows);
    EditorGrid::stretchLast(sgpreLst);
    EditorGrid::setTitles(sgpreLst, {QStringLiteral("编号"), QStringLiteral("方剂名")});
    pl->addWidget(sgpreLst);
    lblClosePreLst = new TPanel(QStringLiteral("lblClosePreLst"), pnlLstPre, QStringLiteral("关闭"));
    lblClosePreLst->setAlignment(Qt::AlignCenter);
    lblClosePreLst->setCursor(Qt::PointingHandCursor);
    lblClosePreLst->setFixedHeight(24);
    pl->addWidget(lblClosePreLst);
    pnlLstPre->resize(360, 300);
    pnlLstPre->hide();
}

void TTjPrFrmSelf::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    FormShow();
}

// Runs at every show and only writes titles, so showing the window again does not touch what was
// entered.
void TTjPrFrmSelf::FormShow()
{
    EditorGrid::setTitles(sgSym, {QStringLiteral("id"), QStringLiteral("症状名")});
    QStringList titles{QStringLiteral("症状个数")};
    // Gives 症状1 to 症状9 after the count column, ten titles for the ten columns of sgSyms.
    for (int i = 1; i <= 9; ++i)
        titles << QStringLiteral("症状%1").arg(i);
    EditorGrid::setTitles(sgSyms, titles);
    // The final 1 starts the titles at column 1; column 0 holds the herb id and stays untitled.
    EditorGrid::setTitles(sgHerb, {QStringLiteral("中药名"), QStringLiteral("剂量"), QStringLiteral("单位")}, 1);
    EditorGrid::setTitles(sgHerbDel1, {QStringLiteral("删除处方1中的药名")}, 1);
}

QString TTjPrFrmSelf::adjustId() const
{
    return m_adjustId;
}

void TTjPrFrmSelf::Timer1Timer()
{
    Timer1->stop();
    GetPR();
}

// Empties the editor but keeps SynId and the list, so the next save adds a new adjustment to the
// same formula. Clearing m_adjustId is what turns an update into an insert.
void TTjPrFrmSelf::btnnewClick()
{
    edtSym->clear();
    m_adjustId.clear();
    edtMId1->clear();
    edtMPre1->clear();
    for (QTableWidget *g : {sgHerb, sgHerbDel1, sgSyms})
        EditorGrid::clearRows(g);
}

// Also serves as the reload after a save. Without a SynId or a database, or when the read fails,
// the list simply stays empty.
void TTjPrFrmSelf::GetPR()
{
    btnnewClick();
    EditorGrid::clearRows(sgSym);
    // Title row plus one blank row, which the first adjustment fills.
    EditorGrid::setRowCount(sgSym, 2);
    if (SynId.isEmpty() || !dm())
        return;
    const auto rows = TJPrSelfLogic::ListAdjusts(*dm(), SynId);
    if (!rows)
        return;
    for (const auto &r : *rows) {
        // A row is added only when the last one is taken: the first entry goes to row 1, the
        // second raises the count from 2 to 3 and goes to row 2.
        if (!EditorGrid::text(sgSym, sgSym->rowCount() - 1, 1).isEmpty())
            EditorGrid::setRowCount(sgSym, sgSym->rowCount() + 1);
        EditorGrid::setText(sgSym, sgSym->rowCount() - 1, 0, r.id);
        EditorGrid::setText(sgSym, sgSym->rowCount() - 1, 1, r.name);
    }
}

void TTjPrFrmSelf::sgSymClick()
{
    const int row = sgSym->currentRow();
    if (row < 1)
        return;
    // Must come before m_adjustId is set below, because it clears that id. It also keeps herbs and
    // rules of the previous adjustment from mixing with this one.
    btnnewClick();
    edtSym->setText(EditorGrid::text(sgSym, row, 1));
    const QString id = EditorGrid::text(sgSym, row, 0);
    if (id.isEmpty() || !dm() || !m_dict)
        return;
    m_adjustId = id;
    const auto a = TJPrSelfLogic::LoadAdjust(*dm(), id, *m_dict);
    if (!a || a->id.isEmpty())
        return;
    edtSym->setText(a->name);
    EditorGrid::setRuleRows(sgSyms, a->cond);
    // A later save and the reload after it then work on the formula this adjustment belongs to.
    SynId = a->synId;
    // A stored "0" means no base formula and is shown as an empty field; an id such as "57"
    // appears as it is.
    edtMId1->setText(a->preId == QLatin1String("0") ? QString() : a->preId);
    edtMPre1->setText(a->preName);
    EditorGrid::setHerbRows(sgHerb, a->add);
    EditorGrid::setHerbRows(sgHerbDel1, a->del);
}

// PlanSave answers with one of three results: a refusal with the cell to correct, nothing to
// store, or a plan. Only a plan reaches the database.
void TTjPrFrmSelf::btn1Click()
{
    if (!dm() || !m_dict)
        return;
    TJPrSelfLogic::AdjustInput in;
    in.synId = SynId;
    in.adjustId = m_adjustId;
    in.name = edtSym->text();
    in.preId = edtMId1->text();
    in.preName = edtMPre1->text();
    in.cond = EditorGrid::ruleRows(sgSyms);
    in.add = EditorGrid::herbRows(sgHerb);
    in.del = EditorGrid::herbRows(sgHerbDel1);
    const auto plan = TJPrSelfLogic::PlanSave(in, *m_dict);
    if (const auto *r = std::get_if<TJPrSelfLogic::Refusal>(&plan)) {
        QTableWidget *g = r->where == TJPrSelfLogic::Refusal::Cond ? sgSyms
                        : r->where == TJPrSelfLogic::Refusal::Add  ? sgHerb
                                                                   : sgHerbDel1;
        // The cell is selected before the message opens, so the user returns to the spot the
        // refusal names.
        g->setCurrentCell(r->row, r->col);
        g->setFocus();
        Interaction::current().standardMessage(r->text);
        return;
    }
    if (std::holds_alternative<TJPrSelfLogic::NothingToStore>(plan))
        return;
    // A failed write keeps what was typed; a stored one empties the editor with the reloaded list.
    if (!TJPrSelfLogic::RunSave(*dm(), std::get<TJPrSelfLogic::AdjustPlan>(plan))) {
        Interaction::current().standardMessage(Texts::kSaveFailed);
        return;
    }
    GetPR();
}

// Deletes the current adjustment at once, without a question.
void TTjPrFrmSelf::N11Click()
{
    const int row = sgSym->currentRow();
    const QString id = row >= 1 ? EditorGrid::text(sgSym, row, 0) : QString();
    if (id.isEmpty() || !dm())
        return;
    if (!TJPrSelfLogic::DeleteAdjust(*dm(), id)) {
        Interaction::current().standardMessage(Texts::kDeleteFailed);
        return;
    }
    // The row is blanked, not removed, so the other rows keep their places. A later click on it
    // finds no id and leaves an empty editor.
    EditorGrid::setText(sgSym, row, 0, QString());
    EditorGrid::setText(sgSym, row, 1, QString());
    // The deleted adjustment may be the one being edited; dropping its id keeps a later save from
    // addressing a record that is gone.
    btnnewClick();
}

// Searches at every keystroke with the trimmed text. Blank input or a failed read returns early
// and leaves the earlier hits in place.
void TTjPrFrmSelf::edtMPre1Change()
{
    if (!edtMPre1->hasFocus() || !dm() || edtMPre1->text().trimmed().isEmpty())
        return;
    const auto rows = TJPrSelfLogic::SearchBaseFormulas(*dm(), edtMPre1->text().trimmed());
    if (!rows)
        return;
    // Leftovers of an earlier search would be picked for the wrong name.
    EditorGrid::clearRows(sgpreLst);
    // Title row plus ten rows for hits, hit i going to row i + 1.
    EditorGrid::setRowCount(sgpreLst, 11);
    for (int i = 0; i < rows->size(); ++i) {
        EditorGrid::setText(sgpreLst, i + 1, 0, rows->at(i).preid);
        EditorGrid::setText(sgpreLst, i + 1, 1, rows->at(i).name);
    }
    if (!rows->isEmpty()) {
        // The panel is a child of the form, so the point just below the field is converted to the
        // form's coordinates.
        pnlLstPre->move(edtMPre1->mapTo(this, QPoint(0, edtMPre1->height())));
        pnlLstPre->show();
        pnlLstPre->raise();
    }
}

void TTjPrFrmSelf::sgpreLstClick()
{
    const int row = sgpreLst->currentRow();
    const QString id = row >= 1 ? EditorGrid::text(sgpreLst, row, 0) : QString();
    if (id.isEmpty())
        return;
    edtMId1->setText(id);
    edtMPre1->blockSignals(true);
    edtMPre1->setText(EditorGrid::text(sgpreLst, row, 1));
    edtMPre1->blockSignals(false);
}

void TTjPrFrmSelf::lblClosePreLstClick()
{
    pnlLstPre->hide();
}

// Writes the parsed clipboard herbs from row 1 on, over what is there. Three pasted herbs replace
// rows 1 to 3 and leave row 4 onward as it was. Without a dictionary each name gets the id "0".
void TTjPrFrmSelf::N12Click()
{
    const auto rows = ParseHerbPaste(QApplication::clipboard()->text(), PasteStyle::Editor, [this](const QString &n) {
        return m_dict ? m_dict->GetHerbIdByName(n) : QStringLiteral("0");
    });
    // Row 0 is the title, so a grid of 16 rows takes 15 herbs; further ones are dropped.
    for (int k = 0; k < rows.size() && k + 1 < sgHerb->rowCount(); ++k) {
        const HerbRow &h = rows.at(k);
        // The order must match the columns of sgHerb: id, name, dosage, unit.
        const QStringList cells{h.id, h.name, h.dosage, h.unit};
        for (int c = 0; c < 4; ++c)
            EditorGrid::setText(sgHerb, k + 1, c, cells.at(c));
    }
}

// Empties the cells of the current row without closing the gap; the title row is left alone.
void TTjPrFrmSelf::N4Click()
{
    const int row = sgHerb->currentRow();
    if (row >= 1)
        for (int c = 0; c < sgHerb->columnCount(); ++c)
            EditorGrid::setText(sgHerb, row, c, QString());
}

void TTjPrFrmSelf::N6Click()
{
    EditorGrid::clearRows(sgHerb);
}

// The search window is created at first use, owned by this form and reused for all three grids. It
// is told the target grid and the typed text, so the first character is not lost.
void TTjPrFrmSelf::openLookup(QTableWidget *grid, SearchLogic::Grid kind, const QString &typed)
{
    if (!m_search)
        m_search = new TSearchFrm(m_dict, this);
    m_search->move(grid->mapToGlobal(QPoint(grid->width() + 20, 30)));
    m_search->openFor(grid, kind, typed);
}

bool TTjPrFrmSelf::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *grid = qobject_cast<QTableWidget *>(o);
        auto *k = static_cast<QKeyEvent *>(e);
        const QString t = k->text();
        // Only a printable character opens the lookup. Arrow keys, Enter and combinations with
        // Ctrl or Alt go on to the grid as usual.
        if (grid && !t.isEmpty() && t.at(0).isPrint()
            && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const int col = grid->currentColumn();
            // Column 1 is the herb name; typing a dosage or unit in the other columns edits the
            // cell directly.
            if ((grid == sgHerb || grid == sgHerbDel1) && col == 1) {
                openLookup(grid, grid == sgHerb ? SearchLogic::Grid::Herbs : SearchLogic::Grid::HerbsTakeOut, t);
                // Consuming the key keeps the grid from opening its own cell editor on the same
                // character.
                return true;
            }
            if (grid == sgSyms && col >= 1 && col <= kSymCols) {
                openLookup(grid, SearchLogic::Grid::Rule, t);
                return true;
            }
        }
    } else if (o == sgSyms->viewport()
               && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease)) {
        // Dragging a symptom to an empty cell moves it there.
        auto *m = static_cast<QMouseEvent *>(e);
        const QModelIndex at = sgSyms->indexAt(m->position().toPoint());
        // The title row and the count column can be neither the start nor the end of a drag.
        const bool cell = at.isValid() && at.row() >= 1 && at.column() >= 1;
        if (e->type() == QEvent::MouseButtonPress) {
            // Each press sets or resets the drag, so a leftover from an earlier press cannot take
            // effect. Only whether the pointer is null matters.
            m_dragGrid = cell ? sgSyms : nullptr;
            GR = at.row();
            GC = at.column();
        } else if (cell && m_dragGrid && (at.row() != GR || at.column() != GC)) {
            const QString moved = EditorGrid::text(sgSyms, GR, GC);
            // Press on row 2, column 1 and release on row 2, column 4 moves the text there. If the
            // target is filled or the source empty, nothing changes.
            if (!moved.isEmpty() && EditorGrid::text(sgSyms, at.row(), at.column()).isEmpty()) {
                EditorGrid::setText(sgSyms, at.row(), at.column(), moved);
                EditorGrid::setText(sgSyms, GR, GC, QString());
            }
            m_dragGrid = nullptr;
        }
    }
    // Mouse events are passed on even after a move, so the table's own selection and focus
    // handling still works.
    return QWidget::eventFilter(o, e);
}
