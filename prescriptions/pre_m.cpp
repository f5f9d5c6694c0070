/*
 * Runs one herbal prescription page: a grid of herb cells, a usage bar below the last visible cell
 * and a search popup floating above both. The model holds the content. A user's edit goes to the
 * model first, the sync methods then copy the model's state back into the widgets, and edited()
 * tells the host. The constructor builds the top and the scroll box; buildPart adds the rest step
 * by step, and methods that walk the cells need those steps finished. Names typed in a cell or in
 * the formula box fill the popup, and pickLine puts the chosen entry into the model.
 */
#include "prescriptions/pre_m.h"

#include "core/Clock.h"
#include "core/Dictionary.h"
#include "core/GuiParts.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/Texts.h"
#include "prescriptions/HerbModFra.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int kCellW = 190;
constexpr int kCellH = 40;
constexpr int kBarH = 40;
constexpr int kLeft = 5; // cells and usage bar keep off the page's edge
const QString &kNotInstalled = Texts::kNotInstalled;

QComboBox *combo(const QString &name, const QStringList &items, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    QFont f = c->font();
    f.setPointSize(12);
    c->setFont(f);
    return c;
}
}

// Page numbers other than 2 become 1. A host that builds its editors in parts has to call
// buildPart or finishParts itself; for other hosts the page is complete when the constructor
// returns.
TPre_mfrm::TPre_mfrm(PrescriptionHost &host, int pageNo, const TDictionary &dict, QWidget *parent)
    : QWidget(parent), model(dict), m_host(host), m_dict(dict), m_pageNo(pageNo == 2 ? 2 : 1)
{
    setObjectName(QStringLiteral("Pre_mfrm%1").arg(m_pageNo));
    resize(900, 420);
    buildTop();
    if (!host.editorsInParts())
        finishParts();
}

// ---- building ----------------------------------------------------------------------------------------

// The cells in groups, then the usage bar, the search and the set-up, then the polish of all of it, in
// the order of the focus chain.
namespace {
constexpr int kCellsPerPart = 8;
// Rounds up so that a last, incomplete group gets its own part: 30 cells would give (30 + 7) / 8 =
// 4 parts.
constexpr int kCellParts = (PreM::HerbPrescription::kCells + kCellsPerPart - 1) / kCellsPerPart;
// The two extra parts are the usage bar with search and set-up, and the final polish.
constexpr int kParts = kCellParts + 2;
} // namespace

// Does one step per call and returns true for it; false means that nothing was left to do. This
// lets a host spread the building over several calls.
bool TPre_mfrm::buildPart()
{
    if (m_part >= kParts)
        return false;
    const int part = m_part++;
    if (part < kCellParts) {
        const int from = part * kCellsPerPart;
        for (int i = from; i < qMin(from + kCellsPerPart, PreM::HerbPrescription::kCells); ++i) {
            arrHerb[size_t(i)] = new THerbModFra(QStringLiteral("herb%1").arg(i + 1), sbContent);
            initCell(i);
        }
    } else if (part == kCellParts) {
        buildRest();
        // Comes after the last cell group because it clears and lays out the whole page, which
        // reaches into every cell and the usage bar.
        initRest();
    } else {
        // While hidden, so that the page's first show does not polish every cell at once.
        ensurePolished();
    }
    return true;
}

// Does whatever steps remain, so it is harmless on a page that is partly or fully built.
void TPre_mfrm::finishParts()
{
    while (buildPart()) {
    }
}

void TPre_mfrm::buildTop()
{
    Gui::fill(this, Qt::white);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(kBarH);
    auto *lblName = new QLabel(QStringLiteral("方剂名"), pnlTop);
    lblName->setObjectName(QStringLiteral("lblPreName"));
    QFont f12 = font();
    f12.setPointSize(12);
    lblName->setFont(f12);
    lblName->setGeometry(5, 5, 65, 30);
    edtPreName = new QLineEdit(pnlTop);
    edtPreName->setObjectName(QStringLiteral("edtPreName"));
    edtPreName->setFont(f12);
    edtPreName->setGeometry(72, 5, 380, 30);
    pnlAdd = new TPanel(QStringLiteral("pnlAdd"), pnlTop, QStringLiteral("添加一组方剂"));
    pnlAdd->setGeometry(edtPreName->geometry().right() + 11, 5, 110, 30);
    Gui::makeBlueButton(pnlAdd);
    pnlAdd->hide();
    lay->addWidget(pnlTop);

    lblTaboo = Gui::cautionArea(this, f12);
    lblTaboo->setContentsMargins(kLeft, 2, kLeft, 2);
    lay->addWidget(lblTaboo);

    sb = new QScrollArea(this);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setFrameShape(QFrame::NoFrame);
    // The content keeps the size that SetPos and SetUsewayPos give it; a resizable content would
    // be fitted to the viewport instead.
    sb->setWidgetResizable(false);
    sbContent = new QWidget;
    sbContent->setObjectName(QStringLiteral("sbContent"));
    Gui::fill(sbContent, Qt::white);
    sb->setWidget(sbContent);
    // Resizes of the viewport reach eventFilter, which lays the cells out again. They can arrive
    // before the usage bar exists, hence the check there.
    sb->viewport()->installEventFilter(this);
    lay->addWidget(sb, 1);
}

void TPre_mfrm::buildRest()
{
    buildUseway();
    buildSearch();

    pm = new QMenu(this);
    pm->setObjectName(QStringLiteral("pm"));
    QAction *all = pm->addAction(QStringLiteral("全部删除"));
    all->setObjectName(QStringLiteral("N1"));
    connect(all, &QAction::triggered, this, &TPre_mfrm::deleteAllClick);

    connect(pnlAdd, &TPanel::clicked, this, &TPre_mfrm::pnlAddClick);
    // textEdited fires for typing but not for setText, so copying the model's name into the box
    // does not start a search or mark a change.
    connect(edtPreName, &QLineEdit::textEdited, this, &TPre_mfrm::preNameEdited);
    edtPreName->installEventFilter(this);
}

void TPre_mfrm::buildUseway()
{
    pnlUseway = new QWidget(sbContent);
    pnlUseway->setObjectName(QStringLiteral("pnlUseway"));
    pnlUseway->resize(800, kBarH);
    QFont f12 = font();
    f12.setPointSize(12);
    // x is the running left edge: a label moves it on by its width + 4, a box by its width + 10. A
    // box 62 wide placed at x = 40 leaves x at 112.
    int x = 0;
    auto label = [&](const QString &text) {
        auto *l = new QLabel(text, pnlUseway);
        l->setFont(f12);
        l->adjustSize();
        l->move(x, (kBarH - l->height()) / 2);
        x += l->width() + 4;
    };
    auto place = [&](QComboBox *c, int w) {
        c->setGeometry(x, 5, w, 30);
        x += w + 10;
        // Connected after combo() has added the items, so filling a box reports no change. The
        // signal also fires for changes made by code, which is why syncChoices raises m_syncing.
        connect(c, &QComboBox::currentIndexChanged, this, &TPre_mfrm::choiceChanged);
    };
    label(QStringLiteral("剂数"));
    cbbDay = combo(QStringLiteral("cbbDay"), PreM::dayItems(), pnlUseway);
    place(cbbDay, 62);
    label(QStringLiteral("用法"));
    cbbUseway = combo(QStringLiteral("cbbUseway"), PreM::usewayItems(), pnlUseway);
    place(cbbUseway, 76);
    cbbFQ = combo(QStringLiteral("cbbFQ"), PreM::fqItems(), pnlUseway);
    place(cbbFQ, 270);
    cbbRemark = combo(QStringLiteral("cbbRemark"), PreM::remarkItems(), pnlUseway);
    place(cbbRemark, 96);
    cbbDecoctionRoom = combo(QStringLiteral("cbbDecoctionRoom"), PreM::decoctionItems(), pnlUseway);
    place(cbbDecoctionRoom, 124);
}

void TPre_mfrm::buildSearch()
{
    // A child of the page and not of sbContent, so it can lie over the cells and does not scroll
    // with them.
    pnlSearch = new QFrame(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    pnlSearch->setAttribute(Qt::WA_StyledBackground, true);
    pnlSearch->setStyleSheet(QStringLiteral("#pnlSearch { background: white; border: 1px solid #9ab8e8; }"));
    pnlSearch->resize(250, 240);
    QFont f12 = font();
    f12.setPointSize(12);
    edtSearch = new QLineEdit(pnlSearch);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setPlaceholderText(QStringLiteral("中药名或拼音首字母"));
    edtSearch->setGeometry(5, 5, 240, 28);
    lstHerb = new QListWidget(pnlSearch);
    lstHerb->setObjectName(QStringLiteral("lstHerb"));
    lstHerb->setFont(f12);
    lstHerb->setGeometry(5, 38, 240, 160);
    pnlClose = new TPanel(QStringLiteral("pnlClose"), pnlSearch, QStringLiteral("关闭"));
    pnlClose->setGeometry(75, 204, 100, 30);
    Gui::makeBlueButton(pnlClose);
    pnlSearch->hide();

    connect(pnlClose, &TPanel::clicked, this, &TPre_mfrm::pnlCloseClick);
    connect(edtSearch, &QLineEdit::textEdited, this, &TPre_mfrm::SearchHerb);
    // The row number serves as index into model.search.lines, which works because fillList adds
    // exactly one item per line in the same order.
    connect(lstHerb, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *it) { pickLine(lstHerb->row(it)); });
    edtSearch->installEventFilter(this);
    lstHerb->installEventFilter(this);
}

void TPre_mfrm::Init()
{
    for (int i = 0; i < PreM::HerbPrescription::kCells; ++i)
        initCell(i);
    initRest();
}

void TPre_mfrm::initCell(int i)
{
    THerbModFra *c = arrHerb[size_t(i)];
    c->init();
    // The edit fields and the label get the menu as well as the cell itself; a line edit would
    // otherwise open its own standard menu.
    for (QWidget *w : {static_cast<QWidget *>(c), static_cast<QWidget *>(c->edtName),
                       static_cast<QWidget *>(c->edtDosage), static_cast<QWidget *>(c->lblUnit)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &p) { pm->popup(w->mapToGlobal(p)); });
    }
    // The index is captured by value, so each cell's handlers stay bound to its place in arrHerb
    // and in model.cells.
    connect(c->edtName, &QLineEdit::textEdited, this, [this, i](const QString &t) { nameEdited(i, t); });
    connect(c->edtDosage, &QLineEdit::textEdited, this, [this, i](const QString &t) { dosageEdited(i, t); });
    connect(c, &THerbModFra::deleteClicked, this, [this, i] { deleteClicked(i); });
    c->edtName->installEventFilter(this);
    c->edtDosage->installEventFilter(this);
}

void TPre_mfrm::initRest()
{
    for (QComboBox *c : {cbbDay, cbbUseway, cbbFQ, cbbRemark, cbbDecoctionRoom})
        TMainWinFrm::SetCbbRgn(c);
    TMainWinFrm::SetPnlRgn(pnlAdd);
    TMainWinFrm::SetPnlRgn(pnlClose);
    // Clear comes before SetPos because the usage bar's place depends on the last visible cell,
    // which the model knows once it has been reset.
    Clear();
    SetPos();
}

// ---- model to widgets --------------------------------------------------------------------------------

void TPre_mfrm::syncCell(int i)
{
    if (i < 0 || i >= PreM::HerbPrescription::kCells)
        return;
    const PreM::HerbCell &c = model.cells[size_t(i)];
    THerbModFra *w = arrHerb[size_t(i)];
    w->showCell(c.name, c.dosage, c.unit, c.red, i == 0);
    w->setVisible(c.visible);
}

void TPre_mfrm::syncChoices()
{
    // Setting a box fires currentIndexChanged. Without the flag choiceChanged would run after the
    // first box and send the model a mix of new and old values.
    m_syncing = true;
    // A value brought by a formula or a stored row that the list lacks is added, so the box shows it.
    for (auto [box, value] : {std::pair<QComboBox *, QString>{cbbDay, model.day}, {cbbUseway, model.useway},
                              {cbbFQ, model.fq}, {cbbRemark, model.remark}, {cbbDecoctionRoom, model.decoction}}) {
        if (!value.isEmpty() && box->findText(value) < 0)
            box->addItem(value);
        box->setCurrentText(value);
    }
    m_syncing = false;
}

void TPre_mfrm::syncAll()
{
    for (int i = 0; i < PreM::HerbPrescription::kCells; ++i)
        syncCell(i);
    // setText moves the cursor to the end, so an unchanged name is left alone.
    if (edtPreName->text() != model.preName)
        edtPreName->setText(model.preName);
    syncChoices();
    SetUsewayPos();
    showCautions();
}

// Recomputes the warnings from the host's current findings on each call, and hides the label when
// there are none so that it takes no room in the layout.
QStringList TPre_mfrm::showCautions()
{
    const QStringList c = model.cautions(m_host.cautionSymIds());
    lblTaboo->setText(c.join(QLatin1Char('\n')));
    lblTaboo->setVisible(!c.isEmpty());
    return c;
}

QStringList TPre_mfrm::cautions()
{
    return showCautions();
}

// ---- layout ------------------------------------------------------------------------------------------

void TPre_mfrm::SetPos()
{
    // At least three columns, even if the page then has to scroll sideways. A viewport 900 wide
    // gives (900 - 5) / 200 = 4; one 500 wide gives 2, raised to 3.
    const int cols = qMax(3, (sb->viewport()->width() - kLeft) / (kCellW + 10));
    for (int k = 0; k < PreM::HerbPrescription::kCells; ++k) {
        const int row = k / cols;
        const int col = k % cols;
        // With 4 columns, cell 5 falls in row 1, column 1, at x = 5 + 195 = 200 and y = 10 + 45 =
        // 55. Hidden cells are placed too, so showing one later needs no new layout.
        arrHerb[size_t(k)]->move(kLeft + col * (kCellW + 5), 10 + row * (kCellH + 5));
    }
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 here and below.
    const int lineRight = arrHerb[size_t(cols - 1)]->geometry().right() + 1;
    // The usage row breaks before the timing box where the page is too narrow for all of it.
    const int oneLine = cbbFQ->geometry().right() + 1 + 10 + cbbRemark->width() + 10 + cbbDecoctionRoom->width();
    const bool wrap = oneLine + kLeft > qMax(lineRight, sb->viewport()->width() - kLeft);
    // When wrapped, the box starts under the day box at y = 45 and the bar doubles to 80 high;
    // otherwise it follows the cbbFQ box on the first line.
    cbbRemark->move(wrap ? cbbDay->x() : cbbFQ->geometry().right() + 1 + 10, wrap ? kBarH + 5 : 5);
    cbbDecoctionRoom->move(cbbRemark->geometry().right() + 1 + 10, cbbRemark->y());
    const int comboRight = qMax(cbbFQ->geometry().right(), cbbDecoctionRoom->geometry().right()) + 1 + 10;
    pnlUseway->resize(qMax(lineRight, comboRight), wrap ? 2 * kBarH : kBarH);
    const int last = model.lastVisible();
    // With no visible cell the bar goes to the top of the content.
    pnlUseway->move(kLeft, (last >= 0 ? arrHerb[size_t(last)]->geometry().bottom() + 1 : 0) + 10);
    // Wide enough for both the grid and the bar, so the scroll box can reach the end of whichever
    // is longer.
    sbContent->resize(qMax(lineRight, pnlUseway->geometry().right() + 1) + kLeft, pnlUseway->geometry().bottom() + 11);
}

// The light counterpart of SetPos for when only the number of visible cells changed: it moves the
// bar and sets the content's height, but keeps the width and the cell positions of the last
// SetPos.
void TPre_mfrm::SetUsewayPos()
{
    const int last = model.lastVisible();
    pnlUseway->move(kLeft, (last >= 0 ? arrHerb[size_t(last)]->geometry().bottom() + 1 : 0) + 5);
    sbContent->resize(sbContent->width(), pnlUseway->geometry().bottom() + 11);
}

void TPre_mfrm::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Pulls an open popup up when the page gets shorter: at a page height of 420 the popup, 240
    // high, moves to y = 180. On a page lower than the popup it stays at 0. The null check covers
    // resizes before the popup is built.
    if (pnlSearch && pnlSearch->isVisible() && pnlSearch->geometry().bottom() > height())
        pnlSearch->move(pnlSearch->x(), qMax(0, height() - pnlSearch->height()));
}

void TPre_mfrm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The findings may have changed while another tab was in front.
    showCautions();
}

void TPre_mfrm::hideSearch()
{
    pnlSearch->hide();
}

void TPre_mfrm::setAddVisible(bool visible)
{
    pnlAdd->setVisible(visible);
}

// ---- editor interface ----------------------------------------------------------------------------------

QString TPre_mfrm::ChkDosage()
{
    const QString msg = model.ChkDosage();
    for (int i = 0; i < PreM::HerbPrescription::kCells; ++i)
        syncCell(i);
    return msg;
}

QString TPre_mfrm::GetPr()
{
    return model.GetPr();
}

QList<SqlStatement> TPre_mfrm::GetSQL()
{
    TDMServer *dm = TDMServer::current();
    // Without a data module the visit is built with a null cipher pointer.
    const PrItems::Visit v(m_host.visit(), Clock::today(), dm ? &dm->cipher() : nullptr);
    const QString ord = QString::number(m_pageNo);
    return model.GetSQL(ord, m_pageNo, v);
}

void TPre_mfrm::SetSaveTag(SaveTag tag)
{
    model.SetSaveTag(tag);
    // Cells made stored by this save learn their row ids, so that a later delete names its row.
    if (tag == SaveTag::Saved && !model.prNo.isEmpty()) {
        if (TDMServer *dm = TDMServer::current()) {
            // Row ids exist in the database only after the save, so they are read back here. If
            // the query gives no result, the cells keep what they had.
            if (auto ids = PrItems::storedRowIds(*dm, m_host.visit().outpatNum, model.prNo, m_pageNo))
                model.attachRowIds(*ids);
        }
    }
    syncAll();
}

// Empties page and search without calling edited(), so resetting the page does not mark the visit
// as changed.
void TPre_mfrm::Clear()
{
    model.Clear();
    model.search.clear();
    model.search.lastText.clear();
    lstHerb->clear();
    pnlSearch->hide();
    syncAll();
}

void TPre_mfrm::Clear_1()
{
    model.Clear_1();
    syncAll();
}

// Updates the tab's count on the way, so a host that asks for the fee gets both in step.
double TPre_mfrm::computeFeeAndShowCount()
{
    showHerbCount();
    return model.CalaFee();
}

QString TPre_mfrm::preName() const
{
    return model.preName;
}

// Sets model and box together; setText does not raise textEdited, so preNameEdited stays out of
// it.
void TPre_mfrm::setPreName(const QString &name)
{
    model.preName = name;
    edtPreName->setText(name);
}

int TPre_mfrm::doseCount() const
{
    return model.doseCount();
}

void TPre_mfrm::SetHerb(const StoredItem &row)
{
    model.SetHerb(row);
    syncAll();
}

void TPre_mfrm::openFreeRowAndFocus()
{
    // The model picks the cell. It has to be shown and the content enlarged before focusName, or
    // the cell could be neither focused nor scrolled into view.
    const int i = model.GetHerb();
    syncCell(i);
    SetUsewayPos();
    focusName(i);
}

void TPre_mfrm::showHerbCount()
{
    m_host.setTabCount(slot(), model.filledCount());
}

void TPre_mfrm::SetHerbPre(const QString &ids, const QString &ord)
{
    const int focus = model.SetHerbPre(ids, ord);
    syncAll();
    focusName(focus);
    showHerbCount();
    edited();
}

void TPre_mfrm::edited()
{
    // Every change of the page's content goes through here: the consultation marks a saved visit changed
    // and recomputes its total; a herb added is checked against the patient's findings.
    m_host.markChanged();
    showCautions();
}

QString TPre_mfrm::ApplyFormula(const QString &ids, const QString &ord, const QString &name,
                                const PreM::UsageChoice &usage)
{
    // A non-empty text is the reason for the refusal; it goes back to the caller with the widgets
    // untouched. An empty return means the formula was applied.
    const QString refused = model.applyFormula(ids, ord, name, usage);
    if (!refused.isEmpty())
        return refused;
    pnlSearch->hide();
    lstHerb->clear();
    syncAll();
    showHerbCount();
    edited();
    return {};
}

void TPre_mfrm::pnlPRTClick()
{
    if (printHook.get())
        printHook.get()(*this);
    else
        TMainWinFrm::ShowMessage(kNotInstalled);
}

void TPre_mfrm::pnlAddClick()
{
    m_host.addSecondHerbalPage();
}

// ---- edits ---------------------------------------------------------------------------------------------

void TPre_mfrm::focusName(int i)
{
    // A page that is not on screen does not take the focus, for instance when a formula is filled
    // in behind another tab.
    if (i < 0 || i >= PreM::HerbPrescription::kCells || !isVisible())
        return;
    QLineEdit *e = arrHerb[size_t(i)]->edtName;
    e->setFocus();
    e->setCursorPosition(e->text().size());
    sb->ensureWidgetVisible(arrHerb[size_t(i)]);
}

void TPre_mfrm::focusDosage(int i, bool select)
{
    if (i < 0 || i >= PreM::HerbPrescription::kCells)
        return;
    QLineEdit *e = arrHerb[size_t(i)]->edtDosage;
    e->setFocus();
    if (select)
        e->selectAll();
}

void TPre_mfrm::nameEdited(int i, const QString &text)
{
    const PreM::EditOutcome o = model.nameEdited(i, text);
    if (!o.message.isEmpty())
        TMainWinFrm::ShowMessage(o.message);
    // The box already shows what was typed, so a refused or cleared edit is undone by copying the
    // model's cell back.
    if (o.revert || o.cleared)
        syncCell(i);
    if (o.cleared) {
        showHerbCount();
        edited();
    }
    // Reached after the cleared branch on purpose: an edit can both clear the cell and be
    // reverted, and then it still has to be reported, but no search starts.
    if (o.revert)
        return;
    const bool wasShown = pnlSearch->isVisible();
    SearchHerb(text);
    // SearchHerb places a newly opened popup by model.current; here it is placed at the cell being
    // typed in. A popup that was already open keeps its position.
    if (!wasShown && pnlSearch->isVisible())
        showSearchAt(i);
}

void TPre_mfrm::dosageEdited(int i, const QString &text)
{
    const PreM::EditOutcome o = model.dosageEdited(i, text);
    // The field is put back before the message appears, so the refused text is not on screen
    // behind it.
    if (o.revert)
        syncCell(i);
    if (!o.message.isEmpty())
        TMainWinFrm::ShowMessage(o.message);
    if (!o.revert)
        edited();
}

void TPre_mfrm::deleteClicked(int i)
{
    const PreM::EditOutcome o = model.deleteCell(i);
    if (!o.message.isEmpty())
        TMainWinFrm::ShowMessage(o.message);
    // Redrawn whether or not the model cleared the cell, while the count and the change mark
    // follow only a real clearing.
    syncCell(i);
    if (o.cleared) {
        arrHerb[size_t(i)]->imgDel->hide();
        showHerbCount();
        edited();
    }
}

void TPre_mfrm::deleteAllClick()
{
    const QString msg = model.deleteAll();
    if (!msg.isEmpty()) {
        TMainWinFrm::ShowMessage(msg);
        return;
    }
    pnlSearch->hide();
    syncAll();
    showHerbCount();
    edited();
}

void TPre_mfrm::choiceChanged()
{
    if (m_syncing)
        return;
    // All five values go in together, so the model can judge the combination as a whole.
    const QString refused = model.setUsage({cbbDay->currentText(), cbbUseway->currentText(), cbbFQ->currentText(),
                                            cbbRemark->currentText(), cbbDecoctionRoom->currentText()});
    if (!refused.isEmpty()) {
        // Puts the boxes back to the model's values; m_syncing keeps that from coming back here as
        // a new choice.
        syncChoices();
        TMainWinFrm::ShowMessage(refused);
        return;
    }
    edited();
}

void TPre_mfrm::preNameEdited(const QString &text)
{
    model.preName = text;
    edited();
    model.search.clear();
    // In a combined name the search takes the part after the first "合": for "桂枝汤合小柴胡汤" the index
    // is 3 and mid(4) gives "小柴胡汤". Without it the whole text is searched.
    const qsizetype he = text.indexOf(QStringLiteral("合"));
    model.search.SearchPr(m_dict.LstAliases, he >= 0 ? text.mid(he + 1) : text);
    fillList();
    if (model.search.lines.isEmpty()) {
        pnlSearch->hide();
        return;
    }
    showSearchBelowName();
}

// ---- search popup --------------------------------------------------------------------------------------

void TPre_mfrm::fillList()
{
    lstHerb->clear();
    for (const PreM::HitLine &l : model.search.lines) {
        auto *it = new QListWidgetItem(l.text, lstHerb);
        // Lines without an entry are shown grey and cannot be chosen; toList skips them and
        // pickLine ignores them.
        if (!l.entry) {
            it->setFlags(Qt::NoItemFlags);
            it->setForeground(QColor(150, 150, 150));
        }
    }
    edtSearch->setToolTip(model.search.lastText);
}

void TPre_mfrm::SearchHerb(const QString &text)
{
    // False leaves the list and the popup as they are.
    if (!model.search.SearchHerb(m_dict.LstAliases, text))
        return;
    fillList();
    if (model.search.lines.isEmpty()) {
        pnlSearch->hide();
        return;
    }
    if (!pnlSearch->isVisible())
        showSearchAt(model.current);
    pnlSearch->raise();
}

void TPre_mfrm::showSearchAt(int i)
{
    if (i < 0 || i >= PreM::HerbPrescription::kCells)
        return;
    THerbModFra *c = arrHerb[size_t(i)];
    const QPoint p = c->mapTo(this, QPoint(0, 0));
    const int ph = pnlSearch->height(), pw = pnlSearch->width();
    // Below the cell if there is room: on a page 420 high, a cell 40 high at y = 100 gives 100 +
    // 40 + 240 = 380 < 410. At y = 145 the sum is 425, so the popup goes beside the cell.
    if (p.y() + c->height() + ph < height() - 10) {
        pnlSearch->move(p.x(), p.y() + c->height());
    } else {
        const int top = pnlTop->height() + 20;
        // To the right if it fits, else to the left: on a page 900 wide, a cell 190 wide at x =
        // 590 would need 1030, so the popup goes to 590 - 250 = 340.
        if (p.x() + c->width() + pw < width() - 10)
            pnlSearch->move(p.x() + c->width(), top);
        else
            pnlSearch->move(qMax(0, p.x() - pw), top);
    }
    pnlSearch->show();
    pnlSearch->raise();
    Gui::revealInScrollAreas(pnlSearch);
}

void TPre_mfrm::showSearchBelowName()
{
    // Directly under the top bar, at y = 40, or higher on a low page: at height 260 it sits at y =
    // 20.
    pnlSearch->move(edtPreName->x(), qMin(pnlTop->height(), qMax(0, height() - pnlSearch->height())));
    pnlSearch->show();
    pnlSearch->raise();
    // The page may sit low in the consultation: the list's end is scrolled into view with it.
    Gui::revealInScrollAreas(pnlSearch);
}

void TPre_mfrm::pickLine(int row)
{
    if (row < 0 || row >= model.search.lines.size() || !model.search.lines[row].entry)
        return;
    // A copy, because the search is closed below while the entry is still needed for the formula
    // hook.
    const TAliease entry = *model.search.lines[row].entry;
    const PreM::PickOutcome o = model.pick(entry);
    // A refused pick leaves the popup open, so another line can be chosen.
    if (!o.message.isEmpty()) {
        TMainWinFrm::ShowMessage(o.message);
        return;
    }
    if (o.raisedUpt)
        edited();
    model.current = -1;
    if (o.formula) {
        if (edtPreName->text() != model.preName)
            edtPreName->setText(model.preName);
        pnlCloseClick();
        model.search.lastText.clear();
        // The hook takes over a formula completely when one is set. Otherwise its herbs are filled
        // in with this page's number, and SetHerbPre does the syncing, counting and reporting, so
        // the method ends here.
        if (formulaHook.get())
            formulaHook.get()(*this, entry);
        else
            SetHerbPre(entry.ids, QString::number(m_pageNo));
        return;
    }
    pnlCloseClick();
    model.search.lastText.clear();
    syncAll();
    // After syncAll, so that the cell is already shown. The dosage is selected, and typing
    // replaces it.
    if (o.dosageCell >= 0)
        focusDosage(o.dosageCell, true);
    showHerbCount();
    edited();
}

void TPre_mfrm::pnlCloseClick()
{
    // The model may drop a cell's unfinished entry when the search closes; that cell is redrawn
    // from the model.
    const int cleared = model.closeSearch();
    syncCell(cleared);
    pnlSearch->hide();
    lstHerb->clear();
}

// ---- keys ----------------------------------------------------------------------------------------------

int TPre_mfrm::cellOf(QObject *o) const
{
    for (int i = 0; i < PreM::HerbPrescription::kCells; ++i)
        if (arrHerb[size_t(i)]->edtName == o || arrHerb[size_t(i)]->edtDosage == o)
            return i;
    return -1;
}

bool TPre_mfrm::eventFilter(QObject *o, QEvent *e)
{
    // The cells follow the scroll box's width (the page was resized or the window maximised).
    if (o == sb->viewport() && e->type() == QEvent::Resize) {
        if (pnlUseway) // made whole
            SetPos();
        // False lets the scroll area handle the resize as well.
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // Moves the focus to the first line that can be chosen. With none it returns false, and the
    // key goes on to the field.
    auto toList = [this] {
        for (int r = 0; r < lstHerb->count(); ++r) {
            if (lstHerb->item(r)->flags() & Qt::ItemIsEnabled) {
                lstHerb->setFocus();
                lstHerb->setCurrentRow(r);
                return true;
            }
        }
        return false;
    };
    if (o == lstHerb) {
        if (enter) {
            pickLine(lstHerb->currentRow());
            return true;
        }
        if (k->key() == Qt::Key_Backspace) {
            // Backspace leads back to the name field the search belongs to, as long as that cell
            // has no herb yet. The key is consumed in either case.
            const int c = model.current;
            if (c >= 0 && !model.cells[size_t(c)].hasHerb())
                focusName(c);
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            pnlCloseClick();
            return true;
        }
        return false;
    }
    if (o == edtSearch) {
        if (enter || k->key() == Qt::Key_Down)
            return toList();
        if (k->key() == Qt::Key_Escape) {
            pnlCloseClick();
            return true;
        }
        return false;
    }
    if (o == edtPreName) {
        if (enter && lstHerb->count() > 0 && pnlSearch->isVisible())
            return toList();
        return false;
    }
    const int i = cellOf(o);
    if (i < 0)
        return QWidget::eventFilter(o, e);
    THerbModFra *cell = arrHerb[size_t(i)];
    if (o == cell->edtName) {
        // Esc closes an open herb search; with none open it goes on, so a dialog holding the page closes.
        if (k->key() == Qt::Key_Escape) {
            if (!pnlSearch->isVisible())
                return false;
            pnlCloseClick();
            return true;
        }
        // An open popup takes precedence: Enter goes to the list, and moves on to the dosage only
        // when no list is showing.
        if ((enter || k->key() == Qt::Key_Down) && pnlSearch->isVisible() && lstHerb->count() > 0)
            return toList();
        if (enter) {
            focusDosage(i, true);
            return true;
        }
        return false;
    }
    if (o == cell->edtDosage && enter) {
        // Enter in a dosage moves on to the next cell, which has to be shown and the bar moved
        // before it can take the focus.
        const int next = model.GetHerbNext();
        syncCell(next);
        SetUsewayPos();
        focusName(next);
        return true;
    }
    return false;
}
