/*
 * Sells service packages to one customer and lists those already held. A click on a class in the
 * tree loads its items, a click on an item fills the upper grid with its packages, and a click
 * there puts a package into the lower grid, from which the unsaved choices are bought together.
 * Two lists shadow the grids by row index, m_packages above and m_held below, and the handlers
 * decide from these lists, not from cell text. patId and ShopId must be set before tmr1 fires,
 * since the loading it starts reads both.
 */
#include "billing/BuyVip.h"

#include "billing/BuyVipLogic.h"
#include "billing/OpePackageLogic.h"
#include "billing/Pages.h"
#include "core/ClearSg.h"
#include "core/Clock.h"
#include "core/Grid.h"
#include "core/Icons.h"
#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/PowerList.h"
#include "core/Money.h"
#include "core/Texts.h"
#include "frontdesk/CustomerLogic.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace BuyVip;

namespace {
// The columns of both grids.
enum { ColName, ColPrice, ColTimes, ColLeft, ColState, ColCount };
// Item nodes carry their OpeId under this role. Class nodes have nothing there.
const int kItemRole = Qt::UserRole + 1;

QTableWidget *grid(QWidget *parent, const char *name, const QStringList &titles, const QList<int> &widths)
{
    return Grid::make(parent, name, titles, widths, ColCount);
}

using Grid::setCell;

// takeItem hands the cell over to the caller, so it has to be deleted here; an empty cell gives
// null, which delete accepts. The row itself stays, because removing it would shift the rows below
// away from their m_held indexes.
void emptyRow(QTableWidget *sg, int row)
{
    for (int c = 0; c < sg->columnCount(); ++c)
        delete sg->takeItem(row, c);
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: rgb(120, 120, 120);"));
    return l;
}
} // namespace

// build() has to run before the connects, which need the widgets and the menu action it creates.
TBuyVipFrm::TBuyVipFrm(QWidget *parent)
    : TBaseFrm(parent, kTitle)
{
    setObjectName(QStringLiteral("TBuyVipFrm"));
    setModal(false);
    resize(860, 640);
    build();
    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setSingleShot(true);
    tmr1->setInterval(100);
    connect(tmr1, &QTimer::timeout, this, &TBuyVipFrm::tmr1Timer);
    connect(tvOpe, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { tvOpeClick(n); });
    connect(sgPackage, &QTableWidget::cellClicked, this, [this] { sgPackageClick(); });
    // A double click reaches the handler more than once. That adds no second row: the later run
    // finds the choice by its name and writes the same row again.
    connect(sgPackage, &QTableWidget::cellDoubleClicked, this, [this] { sgPackageClick(); });
    connect(N1, &QAction::triggered, this, &TBuyVipFrm::N1Click);
    connect(sgPackageSel, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // N1Click works on the current row, and a right click alone need not move it, so the row
        // under the pointer is made current first. Below the last row rowAt gives -1 and the
        // current row stays as it was.
        const int row = sgPackageSel->rowAt(pos.y());
        if (row >= 0)
            sgPackageSel->setCurrentCell(row, 0);
        pmSel->popup(sgPackageSel->viewport()->mapToGlobal(pos));
    });
    connect(pnlSave, &TPanel::clicked, this, &TBuyVipFrm::pnlSaveClick);
    connect(pnlBackFee, &TPanel::clicked, this, &TBuyVipFrm::pnlBackFeeClick);
    connect(pnlBaseClose, &TPanel::clicked, this, &TBuyVipFrm::imgCloseClick);
}

void TBuyVipFrm::build()
{
    auto *lay = new QHBoxLayout(pnlBaseCenter);
    lay->setContentsMargins(12, 12, 12, 12);
    lay->setSpacing(12);
    tvOpe = new QTreeWidget(pnlBaseCenter);
    tvOpe->setObjectName(QStringLiteral("tvOpe"));
    tvOpe->setHeaderHidden(true);
    tvOpe->setFixedWidth(200);
    // The classes start without children; tvOpeClick reads a class's items when it is first
    // clicked.
    for (const QString &cls : OpePackage::kClasses)
        new QTreeWidgetItem(tvOpe, {cls});
    lay->addWidget(tvOpe);

    auto *right = new QVBoxLayout;
    right->setSpacing(10);
    grpPackage = new QGroupBox(QStringLiteral("套餐分类"), pnlBaseCenter);
    grpPackage->setObjectName(QStringLiteral("grpPackage"));
    auto *gl = new QVBoxLayout(grpPackage);
    sgPackage = grid(grpPackage, "sgPackage", {QStringLiteral("套餐名称"), QStringLiteral("价格"), QStringLiteral("服务次数")},
                     {195, 87, 86});
    gl->addWidget(sgPackage);
    gl->addWidget(note(QStringLiteral("提示：双击套餐名，添加到已选择的套餐"), grpPackage));
    right->addWidget(grpPackage, 1);

    grpPackageSel = new QGroupBox(QStringLiteral("已选择的套餐"), pnlBaseCenter);
    grpPackageSel->setObjectName(QStringLiteral("grpPackageSel"));
    auto *sl = new QVBoxLayout(grpPackageSel);
    sgPackageSel = grid(grpPackageSel, "sgPackageSel",
                        {QStringLiteral("套餐名称"), QStringLiteral("价格"), QStringLiteral("服务次数"), QStringLiteral("剩余次数"),
                         QStringLiteral("购买状态")},
                        {162, 77, 74, 90, 74});
    sgPackageSel->setContextMenuPolicy(Qt::CustomContextMenu);
    pmSel = new QMenu(sgPackageSel);
    pmSel->setObjectName(QStringLiteral("pmSel"));
    N1 = pmSel->addAction(Gui::icon(QStringLiteral("edit-delete")), QStringLiteral("删除"));
    N1->setObjectName(QStringLiteral("N1"));
    sl->addWidget(sgPackageSel);
    sl->addWidget(note(QStringLiteral("删除方法：选择套餐右键"), grpPackageSel));
    right->addWidget(grpPackageSel, 1);

    auto *bar = new QHBoxLayout;
    bar->addStretch();
    pnlBackFee = new TPanel(QStringLiteral("pnlBackFee"), pnlBaseCenter, QStringLiteral("退费"));
    pnlBackFee->setFixedSize(100, 32);
    pnlBackFee->setAlignment(Qt::AlignCenter);
    pnlBackFee->setColors(Gui::winColor(16053491), Qt::black);
    pnlBackFee->setCursor(Qt::PointingHandCursor);
    connect(pnlBackFee, &TPanel::mouseEntered, this, [this] { pnlBackFee->setColors(Gui::winColor(14605531)); });
    connect(pnlBackFee, &TPanel::mouseLeft, this, [this] { pnlBackFee->setColors(Gui::winColor(16053491)); });
    bar->addWidget(pnlBackFee);
    pnlSave = new TPanel(QStringLiteral("pnlSave"), pnlBaseCenter, QStringLiteral("购买"));
    pnlSave->setFixedSize(100, 32);
    pnlSave->setAlignment(Qt::AlignCenter);
    Gui::makeBlueButton(pnlSave);
    bar->addWidget(pnlSave);
    right->addLayout(bar);
    lay->addLayout(right, 1);
}

// Showing the dialog drops what an earlier customer left in both grids and in the lists behind
// them, so no old choice can be bought for the next one. The held packages come later, with
// tmr1Timer.
void TBuyVipFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    Grid::applyWidths(sgPackage, QStringLiteral("BuyVipPackage"));
    Grid::applyWidths(sgPackageSel, QStringLiteral("BuyVipPackageSel"));
    ClearSg(sgPackage, 1, 0);
    m_packages.clear();
    clearHeld(9);
    TMainWinFrm::SetPnlRgn(pnlSave);
    TMainWinFrm::SetPnlRgn(pnlBackFee);
}

// Loads the held packages, then opens the first class as if it had been clicked. Its items are
// read before the node is expanded, so there are children to show.
void TBuyVipFrm::tmr1Timer()
{
    tmr1->stop();
    GetPackage(patId);
    if (QTreeWidgetItem *first = tvOpe->topLevelItem(0)) {
        tvOpe->setCurrentItem(first);
        tvOpeClick(first);
        first->setExpanded(true);
    }
}

// Rebuilds the lower grid from the database. Choices not yet bought are dropped as well, because
// m_held is emptied. If the read fails or finds nothing, nine blank rows remain.
void TBuyVipFrm::GetPackage(int pat)
{
    TDMServer *dm = TDMServer::current();
    const auto owned = dm ? readOwned(*dm, pat) : std::nullopt;
    clearHeld(9);
    if (!owned || owned->isEmpty())
        return;
    // At least one blank row follows the packages: 3 held give 9 rows, 12 give 13.
    sgPackageSel->setRowCount(qMax(9, int(owned->size()) + 1));
    for (int r = 0; r < owned->size(); ++r) {
        const Owned &o = owned->at(r);
        // The fee state fills `stored`, which marks the row as a package in the database rather
        // than a new choice.
        setHeld(r, {o.itemName, o.price, o.times, o.distimes, o.itemId, o.id, o.feeState});
    }
}

// Null for a blank row as well as for one outside m_held, which may be shorter than the grid. The
// pointer goes into m_held, so it must not be used after that row is reset or the list grows.
const TBuyVipFrm::HeldRow *TBuyVipFrm::heldAt(int row) const
{
    return row >= 0 && row < m_held.size() && m_held[row] ? &*m_held[row] : nullptr;
}

const OpePackage::Package *TBuyVipFrm::packageAt(int row) const
{
    return row >= 0 && row < m_packages.size() ? &m_packages[row] : nullptr;
}

void TBuyVipFrm::clearHeld(int rows)
{
    ClearSg(sgPackageSel, rows, 0);
    m_held.clear();
}

// Keeps the record and its cells in step. m_held grows on demand: writing row 4 when it has 2
// entries makes it 5 long, with rows 2 and 3 blank.
void TBuyVipFrm::setHeld(int row, const HeldRow &h)
{
    if (m_held.size() <= row)
        m_held.resize(row + 1);
    m_held[row] = h;
    const QStringList cells{h.name, Money::text(h.price), QString::number(h.times), QString::number(h.left),
                            h.stored ? stateText(*h.stored) : kStateNew};
    for (int c = 0; c < cells.size(); ++c)
        setCell(sgPackageSel, row, c, cells.at(c));
}

// Handles both tree levels: a node without a parent is a class and gets its items, any other node
// is an item and shows its packages.
void TBuyVipFrm::tvOpeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    if (!node->parent()) {
        // Items once loaded are kept, so a later click on the class reads nothing. After a failed
        // or empty read there are no children, and the next click tries again.
        if (node->childCount() > 0)
            return;
        SetPBS(kBusyRead, 0);
        if (const auto items = readShopItems(*dm, ShopId, node->text(0))) {
            for (const TOpeAndHerb &o : *items) {
                auto *child = new QTreeWidgetItem(node, {o.name});
                child->setData(0, kItemRole, o.OpeId);
            }
        }
        SetPBS(QString(), 1);
        return;
    }
    const QVariant data = node->data(0, kItemRole);
    if (!data.isValid())
        return;
    SetPBS(kBusyRead, 0);
    GetOpePackage(data.toLongLong());
    SetPBS(QString(), 1);
}

// The grid and m_packages are emptied before the read, so a failure cannot leave the previous
// item's packages to be clicked under the new one.
void TBuyVipFrm::GetOpePackage(qint64 itemId)
{
    ClearSg(sgPackage, 1, 0);
    m_packages.clear();
    TDMServer *dm = TDMServer::current();
    const auto packages = dm ? OpePackage::readPackages(*dm, ShopId, itemId) : std::nullopt;
    if (!packages || packages->isEmpty())
        return;
    // Same order as the grid rows filled below; packageAt relies on it.
    m_packages = *packages;
    sgPackage->setRowCount(int(packages->size()));
    for (int r = 0; r < packages->size(); ++r) {
        const OpePackage::Package &p = packages->at(r);
        setCell(sgPackage, r, ColName, p.itemName);
        setCell(sgPackage, r, ColPrice, Money::text(p.price));
        setCell(sgPackage, r, ColTimes, QString::number(p.times));
    }
}

// Finds the topmost blank row, including one left by a deletion, or -1 when the grid is full.
int TBuyVipFrm::firstFreeRow() const
{
    for (int r = 0; r < sgPackageSel->rowCount(); ++r)
        if (!heldAt(r))
            return r;
    return -1;
}

void TBuyVipFrm::sgPackageClick()
{
    const OpePackage::Package *p = packageAt(sgPackage->currentRow());
    if (!p || p->itemName.isEmpty())
        return;
    // The match is by name, not by id: an unsaved choice of the same name is overwritten in place
    // with the clicked package's price, uses and ids.
    int target = -1;
    for (int r = 0; r < m_held.size() && target < 0; ++r)
        if (heldAt(r) && heldAt(r)->name == p->itemName)
            target = r;
    // A package the customer holds, in any state, is not chosen again.
    if (target >= 0 && heldAt(target)->stored)
        return;
    if (target < 0)
        target = firstFreeRow();
    if (target < 0) {
        target = sgPackageSel->rowCount();
        sgPackageSel->setRowCount(target + 1);
    }
    // Nothing has been used yet, so the uses left equal the uses bought: a package of 10 shows 10
    // and 10. The empty last field marks the row as not yet stored, which pnlSaveClick looks for.
    setHeld(target, {p->itemName, p->price, p->times, p->times, p->itemId, p->id, std::nullopt});
}

// What deleting means depends on the row: a paid package is refused, an unsaved choice just leaves
// the grid, and a stored unpaid one is removed from the database first.
void TBuyVipFrm::N1Click()
{
    const int row = sgPackageSel->currentRow();
    const HeldRow *h = heldAt(row);
    if (!h)
        return;
    // An empty optional never equals Paid, so an unsaved choice passes on to the next test.
    if (h->stored == FeeState::Paid) {
        Interaction::current().showMessage(kMsgPaid);
        return;
    }
    if (!h->stored) {
        emptyRow(sgPackageSel, row);
        m_held[row].reset();
        return;
    }
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    // The row is cleared only after the database removal succeeded; on failure it stays, still
    // matching what is stored. h points into m_held and is dead once the row is reset.
    switch (removeOwned(*dm, patId, h->id)) {
    case DeleteOutcome::Ok:
        emptyRow(sgPackageSel, row);
        m_held[row].reset();
        showMark(patId);
        return;
    case DeleteOutcome::Paid:
        // Settled meanwhile: the list shows it as it is now.
        GetPackage(patId);
        Interaction::current().showMessage(kMsgPaid);
        return;
    case DeleteOutcome::Failed:
        Interaction::current().showMessage(Texts::kDeleteFailed);
        return;
    }
}

void TBuyVipFrm::pnlSaveClick()
{
    // A package is sold only by a user with the "收费" right, however the dialog was reached.
    if (!PowerList::allows(Power, PowerList::kFee)) {
        Interaction::current().standardMessage(PowerList::kMsgDenied);
        return;
    }
    Purchase p;
    // Rows with a stored state are already the customer's and are skipped, so held packages are
    // not bought a second time.
    for (const std::optional<HeldRow> &h : m_held) {
        if (!h || h->stored)
            continue;
        Choice c;
        c.name = h->name;
        c.price = h->price;
        c.times = h->times;
        c.itemId = h->itemId;
        c.packageId = h->id;
        p.choices << c;
    }
    if (p.choices.isEmpty())
        return;
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    p.patId = patId;
    p.role = role;
    p.shopId = ShopId;
    p.userId = UserId;
    p.now = Clock::now();
    SetPBS(kBusySave, 0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Result r = buy(*dm, p);
    // Restored before the outcome is looked at, so a failure message does not appear under the
    // wait cursor.
    QApplication::restoreOverrideCursor();
    SetPBS(QString(), 1);
    // The dialog stays open with its choices, so the cashier can try again without selecting them
    // anew.
    if (r.outcome != Outcome::Ok) {
        Interaction::current().showMessage(message(r.outcome));
        return;
    }
    prNo3 = r.prNo3;
    outpatNum = r.outpatNum;
    // The card says "查看" only once the purchase is stored.
    showMark(patId);
    // Copied before closing, so that the callback runs on fixed values after the dialog has
    // closed. It gets r.outpatNum because imgCloseClick clears the member.
    const int pat = patId;
    const auto bought = onBought;
    imgCloseClick();
    if (bought)
        bought(pat, r.outpatNum);
}

void TBuyVipFrm::pnlBackFeeClick()
{
    // The refund may finish after this dialog is gone or has been given another customer. The
    // QPointer covers the first case, the comparison with the remembered patId the second; in both
    // the callback does nothing.
    QPointer<TBuyVipFrm> self(this);
    const int pat = patId;
    Billing::openBackFee(patId, QStringLiteral("套餐"), QStringLiteral("套餐退费"), [self, pat] {
        if (self && self->patId == pat) {
            self->GetPackage(pat);
            // A purchase still awaiting payment keeps "查看"; with nothing held the card offers a purchase.
            self->showMark(pat);
        }
    });
}

// Rereads the customer's figures for the card label. The label keeps its text when the read fails
// or none is set, but the change is announced either way.
void TBuyVipFrm::showMark(int pat)
{
    TDMServer *dm = TDMServer::current();
    const auto f = dm ? CustomerList::readCardFigures(*dm, pat) : std::nullopt;
    if (f && lblPay)
        lblPay->setText(CustomerList::packageText(f->packageTag));
    Billing::customerMoneyChanged(pat);
}

// Also clears the numbers of the last purchase, so they do not carry over when the dialog is used
// again.
void TBuyVipFrm::imgCloseClick()
{
    close();
    setTitle(kTitle);
    outpatNum.clear();
    prNo3.clear();
}
