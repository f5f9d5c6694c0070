#include "knowledge/Search.h"

#include "core/DelimitedList.h"
#include "core/Dictionary.h"
#include "knowledge/EditorGrid.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using SearchLogic::Grid;

TSearchFrm::TSearchFrm(TDictionary *dict, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_dict(dict)
{
    setObjectName(QStringLiteral("SearchFrm"));
    setWindowTitle(QStringLiteral("查询窗口"));
    resize(260, 420);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setSpacing(4);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setPlaceholderText(QStringLiteral("名称或拼音首字母"));
    edtName->setMinimumHeight(28);
    lay->addWidget(edtName);
    lstSym = new QListWidget(this);
    lstSym->setObjectName(QStringLiteral("lstSym"));
    lstSym->setStyleSheet(QStringLiteral("QListWidget::item { height: 30px; }"));
    lay->addWidget(lstSym, 1);

    // The dosage panel shows under the list while a herb with a default dosage is chosen.
    pnlSetDosage = new QFrame(this);
    pnlSetDosage->setObjectName(QStringLiteral("pnlSetDosage"));
    static_cast<QFrame *>(pnlSetDosage)->setFrameShape(QFrame::Box);
    pnlSetDosage->setAutoFillBackground(true);
    auto *dl = new QHBoxLayout(pnlSetDosage);
    dl->setContentsMargins(4, 2, 4, 2);
    dl->addWidget(new QLabel(QStringLiteral("剂量"), pnlSetDosage));
    edtDosage = new QLineEdit(pnlSetDosage);
    edtDosage->setObjectName(QStringLiteral("edtDosage"));
    edtDosage->setFixedWidth(50);
    dl->addWidget(edtDosage);
    btnSetDosage = new QPushButton(QStringLiteral("确定"), pnlSetDosage);
    btnSetDosage->setObjectName(QStringLiteral("btnSetDosage"));
    dl->addWidget(btnSetDosage);
    dl->addStretch(1);
    lay->addWidget(pnlSetDosage);
    pnlSetDosage->hide();

    connect(edtName, &QLineEdit::textChanged, this, &TSearchFrm::edtNameChange);
    connect(lstSym, &QListWidget::itemClicked, this, &TSearchFrm::lstSymClick);
    connect(lstSym, &QListWidget::itemDoubleClicked, this, &TSearchFrm::lstSymDblClick);
    connect(btnSetDosage, &QPushButton::clicked, this, &TSearchFrm::btnSetDosageClick);
    connect(edtDosage, &QLineEdit::returnPressed, this, &TSearchFrm::btnSetDosageClick);
    edtName->installEventFilter(this);
    lstSym->installEventFilter(this);
}

void TSearchFrm::openFor(QTableWidget *grid, Grid kind, const QString &typed)
{
    SGTmp = grid;
    m_kind = kind;
    show();
    raise();
    edtName->blockSignals(true);
    edtName->setText(typed);
    edtName->blockSignals(false);
    edtNameChange();
    activateWindow();
    edtName->setFocus();
    edtName->setCursorPosition(int(edtName->text().size()));
}

void TSearchFrm::clearList()
{
    lstSym->clear();
    m_lines.clear();
    pnlSetDosage->hide();
}

void TSearchFrm::edtNameChange()
{
    clearList();
    if (!m_dict || !SGTmp)
        return;
    m_lines = SearchLogic::Search(*m_dict, edtName->text(), m_kind);
    for (const SearchLogic::Line &l : m_lines) {
        auto *it = new QListWidgetItem(l.formula() ? l.entry.name + QStringLiteral("（方剂）") : l.entry.name, lstSym);
        it->setSizeHint(QSize(0, 30));
    }
}

void TSearchFrm::lstSymClick()
{
    pnlSetDosage->hide();
    const int i = lstSym->currentRow();
    if (!SGTmp || i < 0 || i >= m_lines.size())
        return;
    const TAliease &e = m_lines.at(i).entry;
    if (!SearchLogic::listsFormulas(m_kind))
        return;
    // A herb line shows its default dosage for the pick; a herb without one takes no dosage (never the
    // one of the line before).
    edtDosage->setText(e.dosage);
    if (!e.dosage.isEmpty() && !m_lines.at(i).formula()) {
        pnlSetDosage->show();
        edtDosage->setFocus();
        edtDosage->selectAll();
    }
}

void TSearchFrm::lstSymDblClick()
{
    pick();
}

void TSearchFrm::btnSetDosageClick()
{
    pick();
    pnlSetDosage->hide();
}

bool TSearchFrm::writeFormula(const TAliease &entry)
{
    QTableWidget *g = SGTmp;
    const QString herbs = m_dict ? m_dict->GetPre(entry.id) : QString();
    int row = 1;
    while (row < g->rowCount() && !EditorGrid::text(g, row, 1).isEmpty())
        ++row;
    int last = -1;
    if (!herbs.isEmpty())
        for (const QString &item : DelimitedList::fields(herbs, u'|')) {
            const QStringList f = DelimitedList::fields(item, u',');
            if (f.size() != 4)
                continue;
            if (row >= g->rowCount())
                break; // the grid's rows are not increased by a pick
            for (int c = 0; c < 4 && c < g->columnCount(); ++c)
                EditorGrid::setText(g, row, c, f.at(c));
            last = row++;
        }
    if (last >= 0 && last + 1 < g->rowCount() - 1)
        g->setCurrentCell(last + 1, 1);
    return last >= 0;
}

void TSearchFrm::pick()
{
    const int i = lstSym->currentRow();
    if (!SGTmp || i < 0 || i >= m_lines.size())
        return;
    QTableWidget *g = SGTmp;
    const TAliease e = m_lines.at(i).entry;
    const int row = g->currentRow();
    const int col = g->currentColumn();
    if (m_lines.at(i).formula() && SearchLogic::listsFormulas(m_kind)) {
        if (writeFormula(e))
            emit picked(g, g->currentRow());
        return;
    }
    switch (m_kind) {
    case Grid::Rule:
        if (row < 1 || col < 0)
            return;
        EditorGrid::setText(g, row, col, e.name);
        if (col + 1 < g->columnCount() - 1)
            g->setCurrentCell(row, col + 1);
        if (EditorGrid::text(g, row, 0).trimmed().isEmpty())
            EditorGrid::setText(g, row, 0, QStringLiteral("1"));
        break;
    case Grid::Taboo:
        if (row < 1)
            return;
        EditorGrid::setText(g, row, 0, e.name);
        EditorGrid::setText(g, row, 5, e.id);
        if (row + 1 < g->rowCount() - 1)
            g->setCurrentCell(row + 1, 0);
        break;
    case Grid::Acupoints:
        if (row < 1 || col < 0)
            return;
        for (int c = 2; c < g->columnCount(); ++c)
            if (EditorGrid::text(g, row, c) == e.name)
                return; // already in the row: list and search text stay
        EditorGrid::setText(g, row, col, e.name);
        if (QTableWidgetItem *it = g->item(row, col))
            it->setData(Qt::UserRole, e.id);
        if (col < 14 && col + 1 < g->columnCount())
            g->setCurrentCell(row, col + 1);
        break;
    case Grid::Herbs: {
        if (row < 1)
            return;
        const QString dosage = !pnlSetDosage->isHidden() ? edtDosage->text() : e.dosage.toString();
        EditorGrid::setText(g, row, 0, e.id);
        EditorGrid::setText(g, row, 1, e.name);
        EditorGrid::setText(g, row, 2, dosage);
        EditorGrid::setText(g, row, 3, QStringLiteral("g"));
        if (row + 1 < g->rowCount() - 1)
            g->setCurrentCell(row + 1, 1);
        break;
    }
    case Grid::HerbsTakeOut:
        // The take-out grid of the adjustment editor takes single herbs too (id and name).
        if (row < 1)
            return;
        EditorGrid::setText(g, row, 0, e.id);
        EditorGrid::setText(g, row, 1, e.name);
        if (row + 1 < g->rowCount() - 1)
            g->setCurrentCell(row + 1, 1);
        break;
    }
    emit picked(g, row);
    afterPick();
}

void TSearchFrm::afterPick()
{
    clearList();
    edtName->blockSignals(true);
    edtName->clear();
    edtName->blockSignals(false);
    edtName->setFocus();
}

bool TSearchFrm::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (o == edtName && (enter || key == Qt::Key_Down) && lstSym->count() > 0) {
            lstSym->setFocus();
            lstSym->setCurrentRow(0);
            return true;
        }
        if (o == lstSym && enter && lstSym->currentRow() >= 0) {
            pick();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TSearchFrm::closeEvent(QCloseEvent *e)
{
    afterPick();
    QWidget::closeEvent(e);
}

void TSearchFrm::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}
