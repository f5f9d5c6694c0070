/*
 * Shows the patent-medicine prescription in a grid and turns typing, picks and menu clicks into
 * calls on the model, which holds the page's real state. A changed value goes to the model first,
 * which takes or refuses it; syncRow or syncAll then writes the model's values back into the
 * cells, and edited passes on the count and marks the consultation changed. m_syncing keeps the
 * grid's own signals from being taken for user edits meanwhile. A typed name runs through
 * nameTyped and searchDrug to the hit list, and pickLine brings the chosen hit into the row. A
 * save relies on the order ChkDosage, GetSQL, SetSaveTag.
 */
#include "prescriptions/CF.h"

#include "core/Clock.h"
#include "core/Dictionary.h"
#include "core/GuiParts.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/Settings.h"
#include "core/Texts.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString &kNotInstalled = Texts::kNotInstalled;
}

// The name cell's editor reports every keystroke, so that the drug list follows the typing.
class CFNameDelegate : public QStyledItemDelegate {
public:
    explicit CFNameDelegate(TCFFrm *form) : QStyledItemDelegate(form), m_form(form) {}
    // The row is captured when the editor opens, so each keystroke is reported for that row even
    // if the current cell moves. textEdited fires for the user's typing but not for setText, so
    // filling the editor with the old name starts no search.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            if (index.column() == CF::ColName) {
                const int row = index.row();
                QObject::connect(e, &QLineEdit::textEdited, m_form,
                                 [this, row](const QString &t) { m_form->nameTyped(row, t); });
                // Lets TCFFrm::eventFilter see Enter and Down in the editor, which lead from the
                // typed name into the drug list.
                e->installEventFilter(m_form);
            }
        }
        return w;
    }

private:
    TCFFrm *m_form;
};

// host and dict are kept as references, so both must outlive the page.
TCFFrm::TCFFrm(PrescriptionHost &host, const TDictionary &dict, QWidget *parent)
    : QWidget(parent), m_host(host), m_dict(dict)
{
    setObjectName(QStringLiteral("CFFrm"));
    resize(900, 420);
    build();
    if (MainWinFrm)
        MainWinFrm->noteForm(QStringLiteral("TCFFrm"), this);
}

// Signals are connected and event filters installed after the widgets exist and the captions are
// in, so no slot runs on a half-built page. The closing syncAll then creates the cells of the drug
// rows.
void TCFFrm::build()
{
    Gui::fill(this, Qt::white);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(5, 5, 5, 5);

    sgFmu = new QTableWidget(CF::PatentPrescription::kRows + 1, CF::ColCount, this);
    sgFmu->setObjectName(QStringLiteral("sgFmu"));
    sgFmu->horizontalHeader()->hide();
    sgFmu->verticalHeader()->hide();
    sgFmu->setSelectionMode(QAbstractItemView::SingleSelection);
    sgFmu->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    sgFmu->setItemDelegate(new CFNameDelegate(this));
    // Row 0 holds the captions.
    Gui::tabLeavesGrid(sgFmu, 1);
    QFont f12 = font();
    f12.setPointSize(12);
    sgFmu->setFont(f12);
    sgFmu->verticalHeader()->setDefaultSectionSize(32);
    const QList<int> widths = CF::startWidths();
    for (int c = 0; c < CF::ColCount; ++c) {
        // The columns past the end of startWidths carry data that is not shown, such as ids and
        // tags; the length of that list decides what the doctor sees.
        if (c < widths.size())
            sgFmu->setColumnWidth(c, widths[c]);
        else
            sgFmu->setColumnHidden(c, true);
    }
    const QStringList titles = CF::titles();
    for (int c = 0; c < CF::ColCount; ++c) {
        auto *it = new QTableWidgetItem(titles[c]);
        it->setFlags(Qt::ItemIsEnabled);
        it->setBackground(QColor(232, 240, 252));
        it->setTextAlignment(Qt::AlignCenter);
        sgFmu->setItem(0, c, it);
    }
    sgFmu->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(sgFmu);

    // Above the grid, as on the herbal page: in view while the doctor prescribes, however long the grid.
    lblTaboo = Gui::cautionArea(this, f12);
    lay->insertWidget(0, lblTaboo);

    // A child of the viewport, so the rectangle that visualRect gives in cellSelected can be used
    // for it without conversion.
    cbbSel = new QComboBox(sgFmu->viewport());
    cbbSel->setObjectName(QStringLiteral("cbbSel"));
    cbbSel->setFont(f12);
    // The keys stay with the grid; the grid opens the drop-down.
    cbbSel->setFocusPolicy(Qt::NoFocus);
    cbbSel->hide();

    pnlHerb = new QFrame(this);
    pnlHerb->setObjectName(QStringLiteral("pnlHerb"));
    pnlHerb->setAttribute(Qt::WA_StyledBackground, true);
    pnlHerb->setStyleSheet(QStringLiteral("#pnlHerb { background: white; border: 1px solid #9ab8e8; }"));
    pnlHerb->resize(330, 240);
    lstHerb = new QListWidget(pnlHerb);
    lstHerb->setObjectName(QStringLiteral("lstHerb"));
    lstHerb->setFont(f12);
    lstHerb->setGeometry(5, 5, 320, 190);
    pnlClose = new TPanel(QStringLiteral("pnlClose"), pnlHerb, QStringLiteral("关闭"));
    pnlClose->setGeometry(115, 203, 100, 30);
    Gui::makeBlueButton(pnlClose);
    pnlHerb->hide();

    pm = new QMenu(this);
    pm->setObjectName(QStringLiteral("pm"));
    QAction *n1 = pm->addAction(QStringLiteral("删除"));
    n1->setObjectName(QStringLiteral("N1"));
    QAction *n2 = pm->addAction(QStringLiteral("全部删除"));
    n2->setObjectName(QStringLiteral("N2"));

    connect(n1, &QAction::triggered, this, &TCFFrm::N1Click);
    connect(n2, &QAction::triggered, this, &TCFFrm::N2Click);
    connect(sgFmu, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pm->popup(sgFmu->viewport()->mapToGlobal(p)); });
    // A mouse button held down while the current cell changes means a click, so the list drops at
    // once; without one the cell was reached by keys or by code.
    connect(sgFmu, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        cellSelected(row, col, QGuiApplication::mouseButtons() != Qt::NoButton);
    });
    // A click on the cell that is already current raises no currentCellChanged; this connection
    // opens the drop-down in that case.
    connect(sgFmu, &QTableWidget::cellClicked, this, [this](int row, int col) { cellSelected(row, col); });
    connect(sgFmu, &QTableWidget::cellChanged, this, &TCFFrm::cellChanged);
    connect(cbbSel, &QComboBox::activated, this, &TCFFrm::choiceActivated);
    connect(pnlClose, &TPanel::clicked, this, &TCFFrm::pnlCloseClick);
    connect(lstHerb, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *it) { pickLine(lstHerb->row(it)); });
    lstHerb->installEventFilter(this);
    sgFmu->installEventFilter(this);
    sgFmu->viewport()->installEventFilter(this);
    syncAll();
}

void TCFFrm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The findings may have changed while another tab was in front.
    showCautions();
    if (m_widthsRead)
        return;
    // The saved widths are read once, at the first show. Until then syncRow does not fit the
    // columns, so the fill done by build cannot alter the widths before they are recorded.
    m_widthsRead = true;
    if (TDMServer *dm = TDMServer::current())
        TMainWinFrm::SetSgCol(Settings(dm->programDir()).colWidths(QStringLiteral("fmuCol")), sgFmu);
    // The widths the grid fits from, whatever room it has later.
    for (int c = 0; c < CF::ColCount; ++c)
        m_baseWidths << sgFmu->columnWidth(c);
    fitColumns();
}

// ---- model to grid -----------------------------------------------------------------------------------

void TCFFrm::syncRow(int row)
{
    if (row < 1 || row > CF::PatentPrescription::kRows)
        return;
    // The previous value is put back at the end rather than false, so a caller that has set the
    // flag itself keeps its protection. Without the flag, setText and setFlags would come back
    // through cellChanged as edits.
    const bool was = m_syncing;
    m_syncing = true;
    const CF::DrugRow &r = model.rows[size_t(row)];
    for (int c = 0; c < CF::ColCount; ++c) {
        QString text = c == CF::ColNo ? (r.isDrug() ? QString::number(row) : QString()) : r.cell(c);
        QTableWidgetItem *it = sgFmu->item(row, c);
        if (!it) {
            it = new QTableWidgetItem;
            sgFmu->setItem(row, c, it);
        }
        if (it->text() != text)
            it->setText(text);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Paid rows take no typing. The unit is left out for all rows: it can be changed through
        // the drop-down but not typed.
        const bool editable = !r.paid() && (c == CF::ColName || c == CF::ColDosage || c == CF::ColUseway ||
                                            c == CF::ColFq || c == CF::ColRemark || c == CF::ColNum);
        if (editable)
            flags |= Qt::ItemIsEditable;
        it->setFlags(flags);
        if (c == CF::ColNo)
            it->setTextAlignment(Qt::AlignCenter);
    }
    m_syncing = was;
    if (m_widthsRead)
        fitColumns();
}

void TCFFrm::syncAll()
{
    for (int r = 1; r <= CF::PatentPrescription::kRows; ++r)
        syncRow(r);
    showCautions();
}

// Reads the model and the host's findings afresh at each call, so it must run after the model has
// changed. The same list goes to the label, one caution a line, and to the caller.
QStringList TCFFrm::showCautions()
{
    const QStringList c = model.cautions(m_dict, m_host.cautionSymIds());
    lblTaboo->setText(c.join(QLatin1Char('\n')));
    lblTaboo->setVisible(!c.isEmpty());
    return c;
}

// ---- editor interface ----------------------------------------------------------------------------------

QString TCFFrm::ChkDosage()
{
    return model.ChkDosage();
}

QString TCFFrm::GetPr()
{
    return model.GetPr();
}

// Without a data server the visit is built with a null cipher.
QList<SqlStatement> TCFFrm::GetSQL()
{
    TDMServer *dm = TDMServer::current();
    return model.GetSQL(PrItems::Visit(m_host.visit(), Clock::today(), dm ? &dm->cipher() : nullptr));
}

// The model goes first, since it may set or clear prNo3 there. After a successful save the ids
// given to newly inserted rows are read back by drug and attached, so that later updates and
// deletes can name the stored row.
void TCFFrm::SetSaveTag(SaveTag tag)
{
    model.SetSaveTag(tag);
    if (tag == SaveTag::Saved && !model.prNo3.isEmpty()) {
        if (TDMServer *dm = TDMServer::current()) {
            if (auto ids = PrItems::storedRowIds(*dm, m_host.visit().outpatNum, model.prNo3, 3))
                model.attachRowIds(*ids);
        }
    }
    syncAll();
}

void TCFFrm::Clear()
{
    model.Clear();
    pnlHerb->hide();
    cbbSel->hide();
    syncAll();
}

// The drugs stay on the page but lose their link to stored rows, so the next save inserts them as
// new.
void TCFFrm::Clear_1()
{
    model.Clear_1();
    syncAll();
}

// The count and the fee leave out rows without a picked drug or a quantity, so a name still being
// typed changes neither.
double TCFFrm::computeFeeAndShowCount()
{
    m_host.setTabCount(EditorSlot::Patent, model.drugCount());
    return model.CalaFee();
}

void TCFFrm::SetFMU(const StoredItem &row)
{
    model.SetFMU(row);
    syncAll();
}

void TCFFrm::pnlPRTClick()
{
    if (printHook.get())
        printHook.get()(*this);
    else
        TMainWinFrm::ShowMessage(kNotInstalled);
}

// ---- delete --------------------------------------------------------------------------------------------

void TCFFrm::N1Click()
{
    const int row = sgFmu->currentRow();
    const QString msg = model.deleteRow(row);
    if (!msg.isEmpty())
        TMainWinFrm::ShowMessage(msg);
    syncRow(row);
    edited();
}

// Paid rows are refused one by one, each with its own message, and stay; the other rows are
// emptied.
void TCFFrm::N2Click()
{
    for (int r = 1; r <= CF::PatentPrescription::kRows; ++r) {
        const QString msg = model.deleteRow(r);
        if (!msg.isEmpty())
            TMainWinFrm::ShowMessage(msg);
    }
    syncAll();
    edited();
    sgFmu->setCurrentCell(1, CF::ColName);
}

// ---- editing -------------------------------------------------------------------------------------------

void TCFFrm::cellSelected(int row, int col, bool open)
{
    if (m_syncing || row < 1 || col < CF::ColDosage || col > CF::ColNum) {
        cbbSel->hide();
        return;
    }
    QString why;
    if (!model.canChoose(row, col, &why)) {
        cbbSel->hide();
        if (!why.isEmpty())
            TMainWinFrm::ShowMessage(why);
        return;
    }
    if (model.rows[size_t(row)].paid())
        return;
    m_choiceRow = row;
    m_choiceCol = col;
    const QSignalBlocker block(cbbSel);
    cbbSel->clear();
    cbbSel->addItems(CF::choices(col));
    Gui::showValue(cbbSel, model.rows[size_t(row)].cell(col));
    const QRect r = sgFmu->visualRect(sgFmu->model()->index(row, col));
    cbbSel->setGeometry(r.x(), r.y(), sgFmu->columnWidth(col), r.height());
    cbbSel->show();
    cbbSel->raise();
    if (open && isVisible())
        cbbSel->showPopup();
}

// The value goes to the cell remembered when the drop-down was placed, not to the grid's current
// cell.
void TCFFrm::choiceActivated(int index)
{
    if (m_choiceRow < 1 || index < 0)
        return;
    const QString msg = model.setValue(m_choiceRow, m_choiceCol, cbbSel->itemText(index));
    if (!msg.isEmpty())
        TMainWinFrm::ShowMessage(msg);
    cbbSel->hide();
    syncRow(m_choiceRow);
    edited();
}

// Receives text committed by a cell editor. The model's value is the measure of a change, and
// syncRow afterwards restores the cell if the model refused the text, as it does for a paid row.
void TCFFrm::cellChanged(int row, int col)
{
    if (m_syncing || row < 1)
        return;
    const QString text = sgFmu->item(row, col) ? sgFmu->item(row, col)->text() : QString();
    QString msg;
    bool changed = false;
    if (col == CF::ColName) {
        changed = text != model.rows[size_t(row)].name;
        if (changed)
            msg = model.nameEdited(row, text);
    } else if (col >= CF::ColDosage && col <= CF::ColNum) {
        changed = text != model.rows[size_t(row)].cell(col);
        if (changed)
            msg = model.setValue(row, col, text);
    }
    if (!msg.isEmpty())
        TMainWinFrm::ShowMessage(msg);
    syncRow(row);
    // Text equal to the model's does not mark the consultation changed; the count is merely shown
    // again.
    if (changed)
        edited();
    else
        computeFeeAndShowCount();
}

void TCFFrm::edited()
{
    // Every change of the page's content goes through here: the tab's count, then the consultation marks
    // a saved visit changed and recomputes its total.
    computeFeeAndShowCount();
    m_host.markChanged();
    showCautions();
}

// The model takes the text at each keystroke, before the editor commits. For a paid row it returns
// a message, and no search starts.
void TCFFrm::nameTyped(int row, const QString &text)
{
    const QString msg = model.nameEdited(row, text);
    if (!msg.isEmpty()) {
        TMainWinFrm::ShowMessage(msg);
        return;
    }
    searchDrug(row, text);
}

// Fills the hit list for the row and places it right of the name column, just below the row.
// m_hits and lstHerb are filled in the same order, so a list line is also the index of its hit.
void TCFFrm::searchDrug(int row, const QString &text)
{
    m_listRow = row;
    m_hits = CF::PatentPrescription::search(m_dict.LstHerbPrice, text);
    lstHerb->clear();
    for (const TAliease &h : m_hits)
        lstHerb->addItem(h.name);
    const int rowH = sgFmu->rowHeight(0);
    const int left = sgFmu->columnWidth(CF::ColNo) + sgFmu->columnWidth(CF::ColName);
    // With rows 32 high, row 3 gives 4 * 32 + 3 = 131 plus the grid's own y, which grows when the
    // caution area shows above it. The next line then keeps the panel inside the page: on a page
    // 420 high, the 240 high panel starts at 180 at the lowest.
    const int top = (row + 1) * rowH + sgFmu->y() + row;
    pnlHerb->move(qMin(left, qMax(0, width() - pnlHerb->width())), qMin(top, qMax(0, height() - pnlHerb->height())));
    pnlHerb->show();
    Gui::revealInScrollAreas(pnlHerb);
    pnlHerb->raise();
}

// A line of -1, as when the list has no current line, is ignored.
void TCFFrm::pickLine(int line)
{
    if (line < 0 || line >= m_hits.size())
        return;
    const int row = m_listRow >= 1 ? m_listRow : sgFmu->currentRow();
    // A name editor still open commits its typed text first, so the pick is the row's last word.
    m_syncing = true;
    // Leaving the name cell makes an open editor commit while m_syncing holds the slot back; the
    // explicit cellChanged below then handles that text before the pick overwrites it. In the
    // other order the typed text would replace the picked drug.
    sgFmu->setCurrentCell(row, CF::ColDosage);
    m_syncing = false;
    cellChanged(row, CF::ColName);
    model.pick(row, m_hits[line]);
    pnlHerb->hide();
    syncAll();
    edited();
    sgFmu->setFocus();
    // The flag keeps cellSelected from laying a drop-down over the dosage cell, so the doctor can
    // type the dosage straight away.
    m_syncing = true;
    sgFmu->setCurrentCell(row, CF::ColDosage);
    m_syncing = false;
}

void TCFFrm::pnlCloseClick()
{
    pnlHerb->hide();
}

void TCFFrm::fitColumns()
{
    // Each column at least as wide as its title, its choices and what its cells hold, so that a closed
    // list reads its value whole; columns wider together than the grid give up their room beyond that in
    // proportion, so 频次, 饭前/饭后 and 数量 stay in sight on a small screen. The names give way first:
    // they may be long, and their column keeps 120.
    const int avail = sgFmu->viewport()->width();
    const QFontMetrics fm(sgFmu->font());
    const QStringList titles = CF::titles();
    QList<int> least(CF::ColCount, 0), width(CF::ColCount, 0);
    int total = 0, slack = 0;
    for (int c = 0; c < CF::ColCount; ++c) {
        if (sgFmu->isColumnHidden(c))
            continue;
        const QStringList choices = CF::choices(c);
        const int pad = choices.isEmpty() ? 12 : 30; // room for the drop-down's arrow
        int l = fm.horizontalAdvance(titles[c]) + 12;
        if (c == CF::ColName) {
            l = qMax(l, 120);
        } else {
            for (const QString &choice : choices)
                l = qMax(l, fm.horizontalAdvance(choice) + pad);
            for (int r = 1; r <= CF::PatentPrescription::kRows; ++r)
                l = qMax(l, fm.horizontalAdvance(c == CF::ColNo ? QString::number(r) : model.rows[size_t(r)].cell(c)) + pad);
        }
        least[c] = l;
        // Starts from the widths of the first show, not the present ones, so columns narrowed in a
        // small window grow back when there is room again.
        width[c] = qMax(l, c < m_baseWidths.size() ? m_baseWidths[c] : sgFmu->columnWidth(c));
        total += width[c];
        slack += width[c] - l;
    }
    if (avail > 0 && total > avail && slack > 0) {
        // With 860 needed, 800 available and a slack of 200, the cut is 60. A name column of 264
        // with a least width of 120 gives up (144 * 60 + 199) / 200 = 44. Rounding up makes the
        // shares add up to at least the cut, and as the cut never exceeds the slack, no column
        // falls below its least width.
        const qint64 cut = qMin(total - avail, slack);
        for (int c = 0; c < CF::ColCount; ++c)
            width[c] -= int(((width[c] - least[c]) * cut + slack - 1) / slack);
    }
    for (int c = 0; c < CF::ColCount; ++c)
        if (!sgFmu->isColumnHidden(c) && sgFmu->columnWidth(c) != width[c])
            sgFmu->setColumnWidth(c, width[c]);
}

// Watches the grid, its viewport, the hit list and the open name editors. Returning true keeps a
// key from its usual handling; a resize is used for the fit and still passed on.
bool TCFFrm::eventFilter(QObject *o, QEvent *e)
{
    if (o == sgFmu->viewport() && e->type() == QEvent::Resize)
        fitColumns();
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (o == lstHerb && enter) {
        pickLine(lstHerb->currentRow());
        return true;
    }
    if (qobject_cast<QLineEdit *>(o) && (enter || k->key() == Qt::Key_Down) && pnlHerb->isVisible()
        && lstHerb->count() > 0) {
        // Enter or Down in the name cell with the list showing moves to the list, as on the herbal page.
        lstHerb->setFocus();
        lstHerb->setCurrentRow(0);
        return true;
    }
    const bool openKey = k->key() == Qt::Key_F4 || (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier));
    // The remembered cell must be the current one, so that the key cannot open a drop-down left
    // over another cell.
    if (o == sgFmu && openKey && cbbSel->isVisible() && m_choiceRow == sgFmu->currentRow()
        && m_choiceCol == sgFmu->currentColumn()) {
        cbbSel->showPopup();
        return true;
    }
    // Enter in the quantity ends a row and leads to the next row's name; in the last row the key
    // keeps its usual effect.
    if (o == sgFmu && enter && sgFmu->currentColumn() == CF::ColNum && sgFmu->currentRow() < sgFmu->rowCount() - 1) {
        sgFmu->setCurrentCell(sgFmu->currentRow() + 1, CF::ColName);
        return true;
    }
    return QWidget::eventFilter(o, e);
}
