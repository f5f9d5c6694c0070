/*
 * Runs the fee page: one tab lists a day's visits and settles or refunds the open one, three more
 * show the daily, yearly and refund reports. GetItemLst fills m_visits and the left grid in the
 * same order, sgFeeNoClick copies the chosen entry into m_open, and settle and refund work from
 * that copy and the payment fields. The calculations and database work are left to FeeLogic and
 * FeeReport. Report tabs may be built after the page is on screen, so their handlers call
 * finishParts before using the controls. Report queries are numbered, and an answer overtaken by a
 * newer query of the same report is dropped.
 */
#include "billing/Fee.h"

#include "core/DataWorker.h"

#include "billing/Pages.h"
#include "core/AppSetup.h"
#include "core/ClearSg.h"
#include "core/Clock.h"
#include "core/Icons.h"
#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/PowerList.h"
#include "core/Money.h"
#include "core/Rounding.h"
#include "core/Dates.h"
#include "core/Grid.h"
#include "core/GuiParts.h"
#include "core/Settings.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QComboBox>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace FeeLogic;

namespace {
// Hidden cells of sgFeeNo and sgItem.
enum { FeeNoPrNo = 5, FeeNoPatId = 6, FeeNoOutpatNum = 7, FeeNoDrId = 8, FeeNoCols = 9 };
// The numbers are fixed cell positions, and ItemCols is one past the highest. ItemDis and
// ItemRecPrice keep the figures as loaded, while SetPer rewrites the visible ColDis and
// ColRecPrice when the received amount changes.
enum { ItemPrNo = 14, ItemId = 15, ItemDis = 19, ItemRecPrice = 20, ItemCols = 21 };
// Visible columns of sgItem.
enum { ColName, ColQty, ColUnit, ColPrice, ColDis, ColRecPrice, ColAmount, ColRemark };

const quint32 kPlusColor = 15329769;
const quint32 kPlusEnter = 14605531;
const quint32 kPlusLeave = 16053491;

QTableWidget *grid(QWidget *parent, const char *name, int columns, const QStringList &titles, const QList<int> &widths)
{
    return Grid::make(parent, name, titles, widths, columns);
}

using Grid::cell;
using Grid::setCell;

QLabel *caption(const QString &text, QWidget *parent, const QRect &geo)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(geo);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}
} // namespace

TFeeFrm::TFeeFrm(QWidget *parent) : TFeeFrm(Parts::Whole, parent) {}

// build has to run before the connections, which use the widgets it creates. Controls of the
// report tabs are connected in their own builders, because here they may not exist yet.
TFeeFrm::TFeeFrm(Parts parts, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TFeeFrm"));
    resize(1200, 700);
    Gui::fill(this, Qt::white);
    build(parts);
    connect(pnlSearchFee, &TPanel::clicked, this, &TFeeFrm::pnlSearchFeeClick);
    connect(pnlCZ, &TPanel::clicked, this, &TFeeFrm::pnlCZClick);
    connect(sgFeeNo, &QTableWidget::cellClicked, this, [this] { sgFeeNoClick(); });
    // textEdited fires for typing and not for setText, so loading a visit, clearing the fields or
    // correcting the amount in the handler does not start another spread.
    connect(edtRecFee, &QLineEdit::textEdited, this, &TFeeFrm::edtRecFeeChange);
    connect(pnlWX, &TPanel::clicked, this, &TFeeFrm::pnlWXClick);
    connect(pnlZFB, &TPanel::clicked, this, &TFeeFrm::pnlZFBClick);
    connect(pnlVIP, &TPanel::clicked, this, &TFeeFrm::pnlVIPClick);
    connect(pnlYHK, &TPanel::clicked, this, &TFeeFrm::pnlYHKClick);
    connect(pnlXJ, &TPanel::clicked, this, &TFeeFrm::pnlXJClick);
    connect(pnlJS, &TPanel::clicked, this, &TFeeFrm::pnlJSClick);
    // Connected after build because adding the first page to a QTabWidget already emits
    // currentChanged, at a time when the report pages are not there.
    connect(pg, &QTabWidget::currentChanged, this, &TFeeFrm::pgChange);
}

void TFeeFrm::build(Parts parts)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    pg = new QTabWidget(this);
    pg->setObjectName(QStringLiteral("pg"));
    lay->addWidget(pg);

    tsFee = buildFeeTab();
    pg->addTab(tsFee, QStringLiteral("收费"));
    // The report tabs are there, empty, from the start: their controls come with ensureTab.
    const auto page = [this](const char *name, const QString &title) {
        auto *ts = new QWidget;
        ts->setObjectName(QString::fromLatin1(name));
        Gui::fill(ts, Qt::white);
        auto *l = new QVBoxLayout(ts);
        l->setContentsMargins(8, 8, 8, 8);
        l->setSpacing(8);
        pg->addTab(ts, title);
        return ts;
    };
    tsDay = page("tsDay", QStringLiteral("日报表"));
    tsYear = page("tsYear", QStringLiteral("年报表"));
    tsBack = page("tsBack", QStringLiteral("退费记录"));
    // One step per report tab, with the tab captured by value. ensureTab ignores a tab it has
    // already built, so a step that comes up after the user opened its page does nothing.
    QList<std::function<void()>> steps;
    for (Tab t : {Tab::Day, Tab::Year, Tab::Back})
        steps << [this, t] { ensureTab(t); };
    if (parts == Parts::Whole) {
        for (const auto &step : steps)
            step();
        return;
    }
    m_steps = new Gui::Steps(this, std::move(steps));
    m_steps->start();
}

// Report handlers call this before they touch controls that a staged build may not have made yet.
// A page built whole has no steps, and the call does nothing.
void TFeeFrm::finishParts()
{
    if (m_steps)
        m_steps->finish();
}

// A tab counts as built from the moment ensureTab starts on it, since the flag is set before its
// builder runs.
bool TFeeFrm::partsLeft() const
{
    return !(m_tabBuilt[0] && m_tabBuilt[1] && m_tabBuilt[2]);
}

QWidget *TFeeFrm::tabPage(Tab t) const
{
    return t == Tab::Day ? tsDay : t == Tab::Year ? tsYear : tsBack;
}

// Builds the controls of one report tab at most once. The flag is set before the builder runs, so
// a nested call for the same tab returns at once and no control is made twice.
void TFeeFrm::ensureTab(Tab t)
{
    bool &built = m_tabBuilt[int(t)];
    if (built)
        return;
    built = true;
    QWidget *ts = tabPage(t);
    switch (t) {
    case Tab::Day: buildDayTab(); break;
    case Tab::Year: buildYearTab(); break;
    case Tab::Back: buildBackTab(); break;
    }
    // Children made in a page on the screen wait for a show of their own, as the page's first show gives.
    if (ts->isVisible())
        for (QWidget *w : ts->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!w->testAttribute(Qt::WA_WState_ExplicitShowHide))
                w->show();
    // Before the first show the filling is left to FormShow, which handles the tabs built by then;
    // a tab built later is filled here. Either way a built tab gets its choices and rows once.
    if (m_shown)
        showTab(t);
}

QWidget *TFeeFrm::buildFeeTab()
{
    auto *ts = new QWidget;
    ts->setObjectName(QStringLiteral("tsFee"));
    Gui::fill(ts, Qt::white);
    auto *lay = new QHBoxLayout(ts);
    lay->setContentsMargins(8, 8, 8, 8);
    lay->setSpacing(10);

    // Left: the day and its visits.
    auto *left = new QWidget(ts);
    left->setFixedWidth(410);
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(left);
    bar->setFixedHeight(34);
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(new QLabel(QStringLiteral("日期"), bar));
    dtp1 = new QDateEdit(bar);
    dtp1->setObjectName(QStringLiteral("dtp1"));
    dtp1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtp1->setCalendarPopup(true);
    dtp1->setFixedSize(130, 28);
    bl->addWidget(dtp1);
    pnlSearchFee = new TPanel(QStringLiteral("pnlSearchFee"), bar, QStringLiteral("查询"));
    pnlSearchFee->setFixedSize(80, 28);
    pnlSearchFee->setAlignment(Qt::AlignCenter);
    Gui::makeBlueButton(pnlSearchFee);
    bl->addWidget(pnlSearchFee);
    pnlCZ = new TPanel(QStringLiteral("pnlCZ"), bar, QStringLiteral("会员充值"));
    pnlCZ->setFixedSize(90, 28);
    pnlCZ->setAlignment(Qt::AlignCenter);
    Gui::makeBlueButton(pnlCZ);
    // The button is created and connected like the others but starts hidden.
    pnlCZ->hide();
    bl->addWidget(pnlCZ);
    bl->addStretch();
    ll->addWidget(bar);
    sgFeeNo = grid(left, "sgFeeNo", FeeNoCols,
                   {QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("年龄"), QStringLiteral("手机号码"),
                    QStringLiteral("收费状态")},
                   {76, 53, 56, 125, 80});
    ll->addWidget(sgFeeNo);
    lay->addWidget(left);

    // Right: the open visit's items and the payment.
    auto *right = new QWidget(ts);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    lbl1 = new QLabel(QStringLiteral("项目明细"), right);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setFixedHeight(34);
    QFont f = lbl1->font();
    f.setPixelSize(15);
    f.setBold(true);
    lbl1->setFont(f);
    rl->addWidget(lbl1);
    QStringList itemTitles{QStringLiteral("项目名称"), QStringLiteral("数量"), QStringLiteral("单位"), QStringLiteral("单价"),
                           QStringLiteral("优惠"), QStringLiteral("现价"), QStringLiteral("金额"), QStringLiteral("备注")};
    // 备注 reads "购买服务套餐" whole and takes the room the page has left.
    const int remarkW = QFontMetrics(font()).horizontalAdvance(FeeLogic::kPackageBuy) + 24;
    // The last column is as wide as the package remark in the page's font plus 24 pixels, and at
    // least 60. The titles cover the eight visible columns; ItemCols also counts the hidden cells
    // behind them.
    sgItem = grid(right, "sgItem", ItemCols, itemTitles, {189, 64, 66, 76, 79, 73, 74, qMax(60, remarkW)});
    sgItem->horizontalHeader()->setStretchLastSection(true);
    rl->addWidget(sgItem, 1);
    pnlPay = buildPayPanel();
    pnlPay->setParent(right);
    rl->addWidget(pnlPay);
    lay->addWidget(right, 1);
    return ts;
}

// The controls stand at fixed coordinates inside a panel of fixed height, so moving a row means
// moving its captions, fields and buttons together. The panel is made without a parent and gets
// one in buildFeeTab.
QWidget *TFeeFrm::buildPayPanel()
{
    auto *p = new QWidget;
    p->setObjectName(QStringLiteral("pnlPay"));
    p->setFixedHeight(176);
    Gui::fill(p, Gui::winColor(16447477));

    auto edit = [p](const char *name, const QRect &geo, bool readOnly) {
        auto *e = new QLineEdit(QStringLiteral("0"), p);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(geo);
        e->setReadOnly(readOnly);
        return e;
    };
    caption(QStringLiteral("金额小计"), p, QRect(0, 14, 80, 30));
    edtFee = edit("edtFee", QRect(88, 14, 120, 30), true);
    caption(QStringLiteral("实收金额"), p, QRect(216, 14, 80, 30));
    edtRecFee = edit("edtRecFee", QRect(304, 14, 120, 30), false);
    caption(QStringLiteral("已优惠"), p, QRect(432, 14, 80, 30));
    edtDisFee = edit("edtDisFee", QRect(520, 14, 120, 30), true);

    // The button is a child of the panel, not of the field, so its place is worked out in panel
    // coordinates. For edtWX at x 88 and width 120 it starts at 88 + 120 - 26 - 1 = 181 and ends
    // just inside the right edge. The text margin of the same 26 pixels keeps digits from running
    // under it.
    auto plus = [p](const char *name, QLineEdit *e) {
        auto *b = new TPanel(QString::fromLatin1(name), p);
        const int w = 26;
        b->setGeometry(e->x() + e->width() - w - 1, e->y() + 2, w, e->height() - 3);
        b->setAlignment(Qt::AlignCenter);
        b->setPixmap(Gui::iconPixmap(QStringLiteral("list-add"), 16));
        b->setColors(Gui::winColor(kPlusColor));
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(QStringLiteral("余额全部计入此项"));
        e->setTextMargins(0, 0, w, 0);
        return b;
    };
    caption(QStringLiteral("微信"), p, QRect(0, 56, 80, 30));
    edtWX = edit("edtWX", QRect(88, 56, 120, 30), false);
    pnlWX = plus("pnlWX", edtWX);
    caption(QStringLiteral("支付宝"), p, QRect(216, 56, 80, 30));
    edtZFB = edit("edtZFB", QRect(304, 56, 120, 30), false);
    pnlZFB = plus("pnlZFB", edtZFB);
    caption(QStringLiteral("会员卡"), p, QRect(432, 56, 80, 30));
    edtVIP = edit("edtVIP", QRect(520, 56, 120, 30), false);
    pnlVIP = plus("pnlVIP", edtVIP);
    lblVIP = new QLabel(QStringLiteral("余额：0"), p);
    lblVIP->setObjectName(QStringLiteral("lblVIP"));
    lblVIP->setGeometry(648, 56, 140, 30);
    caption(QStringLiteral("现金"), p, QRect(0, 98, 80, 30));
    edtXJ = edit("edtXJ", QRect(88, 98, 120, 30), false);
    pnlXJ = plus("pnlXJ", edtXJ);
    caption(QStringLiteral("银行卡"), p, QRect(216, 98, 80, 30));
    edtYHK = edit("edtYHK", QRect(304, 98, 120, 30), false);
    pnlYHK = plus("pnlYHK", edtYHK);
    for (TPanel *b : {pnlWX, pnlZFB, pnlVIP, pnlXJ}) {
        connect(b, &TPanel::mouseEntered, b, [b] { b->setColors(Gui::winColor(kPlusEnter)); });
        connect(b, &TPanel::mouseLeft, b, [b] { b->setColors(Gui::winColor(kPlusLeave)); });
    }

    pnlJS = new TPanel(QStringLiteral("pnlJS"), p, QStringLiteral("结算"));
    pnlJS->setGeometry(520, 98, 120, 32);
    pnlJS->setAlignment(Qt::AlignCenter);
    QFont bf = pnlJS->font();
    bf.setPixelSize(15);
    pnlJS->setFont(bf);
    Gui::makeBlueButton(pnlJS);

    Label2 = new QLabel(QStringLiteral("说明：选择会员卡支付时，会员卡余额不足部分，"), p);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(30, 138, 420, 16);
    Label3 = new QLabel(QStringLiteral("选择其他方式支付"), p);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(66, 154, 420, 16);
    for (QLabel *l : {Label2, Label3})
        l->setStyleSheet(QStringLiteral("color: rgb(120, 120, 120);"));
    return p;
}

void TFeeFrm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // FormShow runs at the first show only; hiding and showing the page again keeps the chosen day
    // and the open visit. m_shown is set first because ensureTab uses it to decide who fills a
    // tab.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFeeFrm::FormShow()
{
    const Settings settings(AppSetup::programDir());
    TMainWinFrm::SetSgCol(settings.colWidths(QStringLiteral("feeFeeNo")), sgFeeNo);
    TMainWinFrm::SetSgCol(settings.colWidths(QStringLiteral("feeItem")), sgItem);
    // Setting the day does not load its visits: the list is read by "查询" or showPurchase.
    dtp1->setDate(Clock::today());
    for (Tab t : {Tab::Day, Tab::Year, Tab::Back})
        if (m_tabBuilt[int(t)])
            showTab(t);
    for (QWidget *b : {static_cast<QWidget *>(pnlWX), static_cast<QWidget *>(pnlZFB), static_cast<QWidget *>(pnlVIP),
                       static_cast<QWidget *>(pnlXJ), static_cast<QWidget *>(pnlJS), static_cast<QWidget *>(pnlCZ),
                       static_cast<QWidget *>(pnlSearchFee)})
        TMainWinFrm::SetPnlRgn(b);
}

// A report page without the needed right is left again at once. setCurrentWidget emits
// currentChanged, so this method runs a second time for the fee tab, and that inner call records
// the fee tab in m_lastTab before the outer one returns.
void TFeeFrm::pgChange(int index)
{
    QWidget *ts = pg->widget(index);
    if (ts == tsDay || ts == tsYear) {
        const QString right = ts == tsDay ? PowerList::kDailyReport : PowerList::kYearReport;
        if (!PowerList::allows(Power, right)) {
            Interaction::current().standardMessage(QStringLiteral("无此模块权限"));
            pg->setCurrentWidget(tsFee);
            return;
        }
    }
    // The user can reach a page before its build step has run, so it is built here on demand.
    for (Tab t : {Tab::Day, Tab::Year, Tab::Back})
        if (ts == tabPage(t))
            ensureTab(t);
    m_lastTab = index;
}

// Lists the visits of one day, narrowed by patid when the caller passes one, and opens one of
// them. A day that checkYear refuses leaves the list and the open visit as they are. m_visits
// belongs to sgFeeNo alone; another grid passed in gets the cells and opens nothing.
void TFeeFrm::GetItemLst(QTableWidget *sg, const QDate &dt, const QString &patid)
{
    const QString bad = checkYear(dt, Clock::today());
    if (!bad.isEmpty()) {
        Interaction::current().showMessage(bad);
        return;
    }
    // The visit open before the reload stays open when it is listed again.
    const QString wasOpen = sg == sgFeeNo ? m_open.visit.outpatNum : QString();
    ClearSg(sg, 1, 0);
    if (sg == sgFeeNo)
        m_visits.clear();
    TDMServer *dm = TDMServer::current();
    if (dm) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto visits = readVisits(*dm, ShopId, dt, patid);
        // A failed read leaves m_visits empty, as cleared above, so no entry of the former day can
        // be opened by its row number.
        if (visits && sg == sgFeeNo)
            m_visits = *visits;
        int current = 0;
        if (visits && !visits->isEmpty()) {
            sg->setRowCount(int(visits->size()));
            // Row r must stay the visit m_visits[r]: sgFeeNoClick, reopen and setRowState go from
            // one to the other by index, so sorting the grid alone would open the wrong visit. The
            // nine cells follow the columns, five visible ones and then FeeNoPrNo (5) to FeeNoDrId
            // (8).
            for (int r = 0; r < visits->size(); ++r) {
                const Visit &v = visits->at(r);
                const QStringList cells{v.name, v.gender, v.age, v.tel, stateText(v.state()), v.prNo, v.patId,
                                        v.outpatNum, v.drId};
                for (int c = 0; c < cells.size(); ++c)
                    setCell(sg, r, c, cells.at(c));
                // If the visit open before is third in the new list, current becomes 2; if it is
                // gone, the first row is opened.
                if (!wasOpen.isEmpty() && v.outpatNum == wasOpen)
                    current = r;
            }
            sg->setCurrentCell(current, 0);
        }
        QApplication::restoreOverrideCursor();
    }
    // The details always belong to the highlighted row: it is opened, or with no visit listed they clear.
    if (sg == sgFeeNo)
        sgFeeNoClick();
}

void TFeeFrm::pnlSearchFeeClick()
{
    GetItemLst(sgFeeNo, dtp1->date());
}

void TFeeFrm::ClearEdtValue()
{
    for (QLineEdit *e : {edtFee, edtRecFee, edtDisFee, edtWX, edtZFB, edtVIP, edtXJ, edtYHK})
        e->setText(QStringLiteral("0"));
}

// Opens the visit of the current row: it resets the page, sets the mode by the fee state, loads
// the items and the card balance, and for a settled visit puts the stored payment over the item
// totals. GetItemLst and reopen call it too after moving the current cell, so it depends on the
// current row and not on a mouse click.
void TFeeFrm::sgFeeNoClick()
{
    payFee = 0;
    payAddFee = 0;
    const QString bad = checkYear(dtp1->date(), Clock::today());
    if (!bad.isEmpty()) {
        Interaction::current().showMessage(bad);
        return;
    }
    const int row = sgFeeNo->currentRow();
    ClearSg(sgItem, 1, 0);
    Settled = false;
    // The spread of the former visit must go, since settle hands m_spread over as it stands and
    // its rows belong to other items.
    m_spread.clear();
    pnlPay->setEnabled(true);
    pnlJS->setEnabled(true);
    // The grid can have a row with no visit behind it, for instance when the list is empty. Such a
    // row counts as no visit, and the page clears.
    const Visit *listed = row >= 0 && row < m_visits.size() ? &m_visits[row] : nullptr;
    const FeeState feeState = listed ? listed->state() : FeeState::Unpaid;
    if (feeState == FeeState::Refunded) {
        pnlJS->setEnabled(false);
        setMode(PayMode::Refunded);
    } else if (feeState == FeeState::Paid) {
        setMode(PayMode::Refund);
    } else {
        setMode(PayMode::Settle);
    }
    lbl1->setText(QStringLiteral("项目明细（%1）").arg(listed ? listed->name : QString()));
    ClearEdtValue();

    // Starting from a fresh Open drops the items of the former visit even when the reads below
    // fail or are not reached.
    m_open = FeeLogic::Open();
    if (listed) {
        m_open.visit = *listed;
        m_open.visit.feeState = stored(feeState);
    }
    TDMServer *dm = TDMServer::current();
    // Zeroed before the early return, so that without a visit or a server no amounts of the former
    // visit stay behind.
    m_fee = 0;
    m_recLoaded = 0;
    if (m_open.visit.outpatNum.isEmpty() || !dm)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Items of an earlier year sit in the same table: the list reads one table for every day.
    if (const auto items = readItems(*dm, m_open.visit.outpatNum, feeState)) {
        m_open.items = *items;
        if (!items->isEmpty())
            sgItem->setRowCount(int(items->size()));
        for (int r = 0; r < items->size(); ++r) {
            const Item &it = items->at(r);
            setCell(sgItem, r, ColName, it.name);
            setCell(sgItem, r, ColQty, Rounding::format(it.qty, 2));
            setCell(sgItem, r, ColUnit, it.bigUnit);
            setCell(sgItem, r, ColPrice, Money::text(it.price));
            setCell(sgItem, r, ColDis, Money::text(it.dis));
            setCell(sgItem, r, ColRecPrice, Money::text(it.recPrice));
            setCell(sgItem, r, ColAmount, Money::text(it.amount));
            setCell(sgItem, r, ColRemark, it.remark);
            setCell(sgItem, r, ItemPrNo, it.prNo);
            setCell(sgItem, r, ItemId, QString::number(it.id));
            setCell(sgItem, r, ItemDis, Money::text(it.dis));
            setCell(sgItem, r, ItemRecPrice, Money::text(it.recPrice));
        }
    }
    const Totals t = totals(m_open.items);
    m_fee = t.fee;
    edtFee->setText(moneyText(t.fee));
    edtDisFee->setText(moneyText(t.dis));
    edtRecFee->setText(moneyText(t.rec));
    // SetPer measures a changed received amount against this value, so it has to be the sum that
    // belongs to the items as loaded.
    m_recLoaded = t.rec;
    edtVIP->setEnabled(!m_open.notByCard());
    pnlVIP->setEnabled(!m_open.notByCard());
    GetPay(m_open.visit.patId);
    // A settled visit shows what its payment rows hold (a refunded one what was taken back), not what its
    // items add up to now: package uses and later package refunds change those, never the payment.
    if (feeState != FeeState::Unpaid) {
        const auto p = readPayment(*dm, m_open.visit, feeState);
        // A refunded visit without payment rows keeps the item totals set above, while a paid one
        // takes the payment's figures even when no row was found.
        if (p && (p->rows > 0 || feeState == FeeState::Paid)) {
            edtFee->setText(moneyText(p->sumfee));
            edtDisFee->setText(moneyText(p->disfee));
            edtRecFee->setText(moneyText(p->recfee));
            edtVIP->setText(moneyText(p->vip));
            edtZFB->setText(moneyText(p->zfb));
            edtWX->setText(moneyText(p->wx));
            edtYHK->setText(moneyText(p->yhk));
            edtXJ->setText(moneyText(p->xj));
            // Both follow the figures now on screen, so settle and a typed amount start from the
            // payment and not from the item sums.
            m_fee = p->sumfee;
            m_recLoaded = p->recfee;
        }
    }
    QApplication::restoreOverrideCursor();
}

// Mode and button caption change together, because pnlJSClick decides by m_mode what the button
// does. Enabling is separate: sgFeeNoClick switches the button off when it opens a refunded visit.
void TFeeFrm::setMode(PayMode mode)
{
    m_mode = mode;
    pnlJS->setText(mode == PayMode::Refund ? QStringLiteral("退费")
                   : mode == PayMode::Refunded ? kStateRefunded
                                               : QStringLiteral("结算"));
}

// Reads the balance anew for the label and for pnlVIPClick, which fills from m_balance. With a pay
// of 100 and a payAdd of 20 the balance is 120; a failed read or a missing server gives 0. It is
// called again after a payment or refund so that the label follows the stored card.
void TFeeFrm::GetPay(const QString &patId)
{
    TDMServer *dm = TDMServer::current();
    const auto b = dm ? readBalance(*dm, patId) : std::nullopt;
    payFee = b ? b->pay : 0;
    payAddFee = b ? b->payAdd : 0;
    m_balance = payFee + payAddFee;
    lblVIP->setText(QStringLiteral("余额：") + moneyText(m_balance));
}

// An amount that receivedChanged objects to is put back to the full fee. SetPer comes last and
// reads the field again, so the spread works with the corrected amount and not with the one typed.
void TFeeFrm::edtRecFeeChange()
{
    const RecChange rc = receivedChanged(m_fee, edtRecFee->text());
    edtDisFee->setText(rc.disText);
    if (!rc.message.isEmpty()) {
        Interaction::current().showMessage(rc.message);
        edtRecFee->setText(moneyText(m_fee));
    }
    SetPer();
}

// Spreads the received amount over the items, starting each time from m_open.items and the loaded
// sum and not from the previous spread. With 100 loaded, typing 9 and then 0 gives two
// calculations from 100, to 9 and to 90, so the keystrokes do not build on each other.
void TFeeFrm::SetPer()
{
    const double orig = m_recLoaded;
    const double now = num(edtRecFee->text());
    const QList<SpreadRow> rows = spread(m_open.items, orig, now);
    // Without exactly one row per item the cells and m_spread keep their former values; a partial
    // result would put amounts beside the wrong items.
    if (rows.isEmpty() || rows.size() != m_open.items.size())
        return;
    // settle stores from these rows; the cells written below just show them as text.
    m_spread = rows;
    for (int r = 0; r < rows.size(); ++r) {
        setCell(sgItem, r, ColDis, Money::text(rows.at(r).dis));
        setCell(sgItem, r, ColRecPrice, Money::text(rows.at(r).recPrice));
        setCell(sgItem, r, ColAmount, Money::text(rows.at(r).amount));
    }
}

double TFeeFrm::field(QLineEdit *e) const
{
    return num(e->text());
}

// The field's own amount is left out of the sum, so a second click replaces the value instead of
// adding to it. With 100 received, 30 in cash and 20 on the card, restText is given 100 and 50.
// The three buttons below work alike, each leaving out its own field.
void TFeeFrm::pnlWXClick()
{
    edtWX->setText(restText(field(edtRecFee), field(edtZFB) + field(edtVIP) + field(edtYHK) + field(edtXJ)));
}

void TFeeFrm::pnlZFBClick()
{
    edtZFB->setText(restText(field(edtRecFee), field(edtWX) + field(edtVIP) + field(edtYHK) + field(edtXJ)));
}

void TFeeFrm::pnlYHKClick()
{
    edtYHK->setText(restText(field(edtRecFee), field(edtWX) + field(edtZFB) + field(edtVIP) + field(edtXJ)));
}

void TFeeFrm::pnlXJClick()
{
    edtXJ->setText(restText(field(edtRecFee), field(edtWX) + field(edtZFB) + field(edtVIP) + field(edtYHK)));
}

// Differs from the other fill buttons in that the card balance limits what it can take. On skip
// the field stays as it is; when the balance falls short, the value is entered first and the
// message then asks for another way to pay the rest.
void TFeeFrm::pnlVIPClick()
{
    const CardFill f = cardFill(m_balance, field(edtRecFee),
                                field(edtWX) + field(edtZFB) + field(edtYHK) + field(edtXJ));
    if (f.skip)
        return;
    edtVIP->setText(f.value);
    if (f.short_)
        Interaction::current().showMessage(kMsgCardShort);
}

// m_open holds the visit and its items without shop and user. They are added to a copy at the
// moment of settling or refunding, so the values set on the page at that time count.
FeeLogic::Open TFeeFrm::openFor() const
{
    FeeLogic::Open o = m_open;
    o.shopId = ShopId;
    o.userId = UserId;
    return o;
}

void TFeeFrm::pnlJSClick()
{
    if (m_mode == PayMode::Refund)
        refund();
    else
        settle();
}

// Gathers the fields as typed and hands them over as text; checkSettle judges them before the
// database is touched. An outcome not handled below leaves the page as it is, with the amounts
// still in the fields for another try.
void TFeeFrm::settle()
{
    SettleInput in;
    in.open = openFor();
    in.fee = m_fee;
    in.recLoaded = m_recLoaded;
    in.recText = edtRecFee->text();
    in.vip = edtVIP->text();
    in.zfb = edtZFB->text();
    in.wx = edtWX->text();
    in.yhk = edtYHK->text();
    in.xj = edtXJ->text();
    in.spreadRows = m_spread;
    // Settled is true just when a visit paid here could not be reopened; opening a visit resets
    // it.
    in.saveState = Settled;
    in.now = Clock::now();
    const auto ran = run(checkSettle(in), [&in](TDMServer &dm) { return FeeLogic::settle(dm, in); });
    if (!ran)
        return;
    const Outcome o = *ran;
    // A card payment shows on the customer's card at once.
    if (o == Outcome::Ok)
        Billing::customerMoneyChanged(m_open.visit.patId.toInt());
    // The visit opens again as paid: the stored figures, and "退费" refunds as for any paid visit. Only
    // a visit no longer listed keeps this opening, which is done with it.
    if (o == Outcome::Ok || o == Outcome::AlreadyPaid) {
        // The row state must change before reopen, because sgFeeNoClick takes the mode from
        // m_visits; in the other order the visit would come up as unpaid with "结算" on the button.
        setRowState(m_open.visit.outpatNum, FeeState::Paid);
        if (!reopen(m_open.visit.outpatNum)) {
            setMode(PayMode::Refund);
            GetPay(m_open.visit.patId);
            Settled = true;
        }
    } else if (o == Outcome::AlreadyRefunded) {
        // Somebody refunded the visit in the meantime. It is marked so in the list and in m_open,
        // without loading it again.
        m_open.visit.feeState = stored(FeeState::Refunded);
        setRowState(m_open.visit.outpatNum, FeeState::Refunded);
        setMode(PayMode::Refunded);
    }
    Interaction::current().showMessage(settleMessage(o));
}

void TFeeFrm::refund()
{
    RefundInput in;
    in.open = openFor();
    in.recText = edtRecFee->text();
    in.vip = edtVIP->text();
    in.saveState = Settled;
    in.now = Clock::now();
    const QString bad = checkRefund(in);
    // Money goes out: ask first, with the amount that goes back; Enter alone answers no.
    if (TDMServer *dm = TDMServer::current(); bad.isEmpty() && dm) {
        // This plan serves the question alone. If it cannot be read or is refused, no question is
        // asked and the refund below runs anyway, so that its outcome gives the user the reason.
        const auto plan = planRefund(*dm, in.open);
        if (plan && plan->refusal == Outcome::Ok
            && !Interaction::current().question(kAskRefund.arg(in.open.visit.name, moneyText(plan->refunded())),
                                                QStringLiteral("询问"), Interaction::Buttons::YesNoDefaultNo))
            return;
    }
    const auto ran = run(bad, [&in](TDMServer &dm) { return FeeLogic::refund(dm, in); });
    if (!ran)
        return;
    const Outcome o = *ran;
    // Unlike settle, this does not open the visit again: the amounts on screen stay, and state,
    // list row and button change in place. A visit that was already refunded gets the same marks,
    // but no money moved, so balance and customer card are left alone.
    if (o == Outcome::Ok || o == Outcome::AlreadyRefunded) {
        m_open.visit.feeState = stored(FeeState::Refunded);
        setRowState(m_open.visit.outpatNum, FeeState::Refunded);
        setMode(PayMode::Refunded);
        if (o == Outcome::Ok) {
            GetPay(m_open.visit.patId);
            // The card shares and a package taken back show on the customer's card at once.
            Billing::customerMoneyChanged(m_open.visit.patId.toInt());
        }
    }
    Interaction::current().showMessage(refundMessage(o));
}

// Shared frame of settle and refund. A nullopt means the transaction was not started, either
// because bad holds a message, which is shown here, or because there is no server, which ends
// without one. An outcome therefore always comes from a transaction that ran, and the caller
// reports it.
std::optional<Outcome> TFeeFrm::run(const QString &bad, const std::function<Outcome(TDMServer &)> &transaction)
{
    if (!bad.isEmpty()) {
        Interaction::current().showMessage(bad);
        return std::nullopt;
    }
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return std::nullopt;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Outcome o = transaction(*dm);
    QApplication::restoreOverrideCursor();
    return o;
}

// Returns false when the visit is not in the list, and then the page is unchanged.
bool TFeeFrm::reopen(const QString &outpatNum)
{
    for (int r = 0; r < m_visits.size(); ++r)
        if (m_visits[r].outpatNum == outpatNum) {
            sgFeeNo->setCurrentCell(r, 0);
            // outpatNum may refer to m_open.visit.outpatNum, as in settle, and this call replaces
            // m_open. So the argument must not be used after it.
            sgFeeNoClick();
            return true;
        }
    return false;
}

// Changes the entry in m_visits and the visible text together. Opening the row later reads the
// entry, so a changed cell alone would be lost. Column 4 is the fee state.
void TFeeFrm::setRowState(const QString &outpatNum, FeeState state)
{
    for (int r = 0; r < m_visits.size(); ++r)
        if (m_visits[r].outpatNum == outpatNum) {
            m_visits[r].feeState = stored(state);
            setCell(sgFeeNo, r, 4, stateText(state));
        }
}

void TFeeFrm::pnlCZClick()
{
    const int row = sgFeeNo->currentRow();
    const Visit *listed = row >= 0 && row < m_visits.size() ? &m_visits[row] : nullptr;
    const int patId = listed ? listed->patId.toInt() : 0;
    // Covers both a row without a visit and a patId that is no number, as toInt gives 0 for it.
    // Past this check listed cannot be null.
    if (patId == 0) {
        Interaction::current().showMessage(QStringLiteral("未选择客户"));
        return;
    }
    Billing::openTopUpFromFee(patId, listed->name, listed->tel, this);
}

// ---------------------------------------------------------------------------------------------
// Reports

namespace {
// Item data roles above Qt::UserRole keep a person's id and tiers with the displayed name, so the
// daily query needs no search by name, which could be ambiguous.
const int kStaffIdRole = Qt::UserRole + 1;
const int kTiersRole = Qt::UserRole + 2;

QHBoxLayout *reportBar(QVBoxLayout *lay)
{
    auto *bar = new QHBoxLayout;
    bar->setSpacing(8);
    lay->addLayout(bar);
    return bar;
}

QComboBox *reportChoice(QWidget *parent, QHBoxLayout *bar, const QString &label, const char *name, int width)
{
    if (!label.isEmpty())
        bar->addWidget(new QLabel(label, parent));
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setFixedSize(width, 28);
    bar->addWidget(c);
    return c;
}

TPanel *reportButton(QWidget *parent, QHBoxLayout *bar, const char *name, const QString &caption, int width)
{
    auto *b = new TPanel(QString::fromLatin1(name), parent, caption);
    b->setFixedSize(width, 28);
    b->setAlignment(Qt::AlignCenter);
    Gui::makeBlueButton(b);
    bar->addWidget(b);
    return b;
}

TPanel *viewIcon(QWidget *parent, QHBoxLayout *bar, const char *name, const QIcon &icon, const QString &hint)
{
    auto *b = new TPanel(QString::fromLatin1(name), parent);
    b->setFixedSize(32, 28);
    b->setAlignment(Qt::AlignCenter);
    b->setPixmap(Gui::tinted(icon, 22, Gui::winColor(Gui::kBlue)));
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(hint);
    bar->addWidget(b);
    return b;
}

// The widths are filled up to the number of titles: five titles give 161, 120, 120, 120, 120.
// showTab applies the widths from the settings afterwards.
QTableWidget *reportGrid(QWidget *ts, QVBoxLayout *lay, const char *name, const QStringList &titles)
{
    QList<int> widths{161};
    while (widths.size() < titles.size())
        widths << 120;
    QTableWidget *sg = grid(ts, name, int(titles.size()), titles, widths);
    lay->addWidget(sg, 1);
    return sg;
}
} // namespace

void TFeeFrm::buildDayTab()
{
    QWidget *ts = tsDay;
    // The cast relies on build giving the report pages a QVBoxLayout; the year and refund tabs
    // rely on it too.
    auto *lay = static_cast<QVBoxLayout *>(ts->layout());
    QHBoxLayout *bar = reportBar(lay);
    cbbDR = reportChoice(ts, bar, QStringLiteral("人员"), "cbbDR", 130);
    cbbYear1 = reportChoice(ts, bar, QStringLiteral("年份"), "cbbYear1", 90);
    cbb1 = reportChoice(ts, bar, QStringLiteral("月份"), "cbb1", 90);
    cbb1->setMaxVisibleItems(13);
    pnlDRp = reportButton(ts, bar, "pnlDRp", QStringLiteral("查询"), 80);
    pnlERT1 = reportButton(ts, bar, "pnlERT1", QStringLiteral("导出到Excel"), 110);
    bar->addStretch();
    Image1 = viewIcon(ts, bar, "Image1", Gui::icon(QStringLiteral("office-chart-bar")), QStringLiteral("月统计图"));
    Image2 = viewIcon(ts, bar, "Image2", Gui::icon(QStringLiteral("table")), QStringLiteral("日报表"));
    sgItemDr = reportGrid(ts, lay, "sgItemDr", FeeReport::dailyTitles());

    m_dayLayout = lay;
    // The chart does not exist yet. Its values wait here, one zero per bar, until chartView draws
    // them.
    m_bars = QList<double>(FeeReport::chartBars().size(), 0.0);
    connect(cbb1, &QComboBox::currentIndexChanged, this, &TFeeFrm::cbb1Change);
    connect(cbbYear1, &QComboBox::currentIndexChanged, this, &TFeeFrm::cbb1Change);
    connect(pnlDRp, &TPanel::clicked, this, &TFeeFrm::pnlDRpClick);
    connect(pnlERT1, &TPanel::clicked, this, &TFeeFrm::pnlERT1Click);
    connect(Image1, &TPanel::clicked, this, &TFeeFrm::Image1Click);
    connect(Image2, &TPanel::clicked, this, &TFeeFrm::Image2Click);
}

// Makes the chart at the first request and returns the same one afterwards. It is created hidden,
// so a caller that just wants its values does not push the grid aside; Image1Click shows it.
QChartView *TFeeFrm::chartView()
{
    if (Chart1)
        return Chart1;
    QVBoxLayout *lay = m_dayLayout;
    QWidget *ts = tsDay;
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("月统计表"));
    QFont tf = chart->titleFont();
    tf.setPixelSize(16);
    tf.setBold(true);
    chart->setTitleFont(tf);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    auto *series = new QStackedBarSeries;
    series->setObjectName(QStringLiteral("Series1"));
    series->setBarWidth(0.6);
    chart->addSeries(series);
    auto *axisX = new QBarCategoryAxis;
    axisX->append(FeeReport::chartBars());
    // Qt wants an axis added to the chart before a series is attached to it, so addAxis comes
    // first for both axes.
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto *axisY = new QValueAxis;
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    axisY->setRange(0, 100);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    Chart1 = new QChartView(chart, ts);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    Chart1->setBackgroundBrush(Qt::white);
    Chart1->setFixedSize(1022, 442);
    Chart1->setFrameShape(QFrame::Box);
    Chart1->setStyleSheet(QStringLiteral("#Chart1 { border: 1px solid rgb(201, 203, 205); }"));
    Chart1->hide();
    // In the grid's place, centred: the bar with staff, year, month and "查询" stays on top.
    lay->addWidget(Chart1, 1, Qt::AlignCenter);
    // fillChart returns early without Chart1, so this has to follow its creation. It draws the
    // bars of a query that finished before the chart was first opened.
    fillChart(m_bars);
    return Chart1;
}

void TFeeFrm::buildYearTab()
{
    QWidget *ts = tsYear;
    auto *lay = static_cast<QVBoxLayout *>(ts->layout());
    QHBoxLayout *bar = reportBar(lay);
    cbbYear = reportChoice(ts, bar, QStringLiteral("年份"), "cbbYear", 90);
    cbbYear->addItems({FeeReport::kThisYear, FeeReport::kLastYear});
    pnlYRP = reportButton(ts, bar, "pnlYRP", QStringLiteral("查询"), 80);
    pnlERT2 = reportButton(ts, bar, "pnlERT2", QStringLiteral("导出到Excel"), 110);
    bar->addStretch();
    sgFeeYear = reportGrid(ts, lay, "sgFeeYear", FeeReport::yearlyTitles());
    connect(pnlYRP, &TPanel::clicked, this, &TFeeFrm::pnlYRPClick);
    connect(pnlERT2, &TPanel::clicked, this, &TFeeFrm::pnlERT2Click);
}

void TFeeFrm::buildBackTab()
{
    QWidget *ts = tsBack;
    auto *lay = static_cast<QVBoxLayout *>(ts->layout());
    QHBoxLayout *bar = reportBar(lay);
    cbbYear2 = reportChoice(ts, bar, QStringLiteral("年份"), "cbbYear2", 90);
    cbbMn2 = reportChoice(ts, bar, QStringLiteral("月份"), "cbbMn2", 90);
    cbbMn2->setMaxVisibleItems(13);
    pnlTF = reportButton(ts, bar, "pnlTF", QStringLiteral("查询"), 80);
    pnlERT3 = reportButton(ts, bar, "pnlERT3", QStringLiteral("导出到Excel"), 110);
    bar->addStretch();
    sgBakPayItem = reportGrid(ts, lay, "sgBakPayItem", FeeReport::refundTitles());
    // Month and year share one handler because the day rows depend on both: February has 28 or 29
    // of them according to the year.
    connect(cbbMn2, &QComboBox::currentIndexChanged, this, &TFeeFrm::cbbMn2Change);
    connect(cbbYear2, &QComboBox::currentIndexChanged, this, &TFeeFrm::cbbMn2Change);
    connect(pnlTF, &TPanel::clicked, this, &TFeeFrm::pnlTFClick);
    connect(pnlERT3, &TPanel::clicked, this, &TFeeFrm::pnlERT3Click);
}

// The list is fetched once and then kept. While it is still empty, as before MainWinFrm exists,
// the next call tries again.
void TFeeFrm::ensureStaff()
{
    if (staff.isEmpty() && MainWinFrm) {
        for (const auto &dr : MainWinFrm->GetDrLst())
            staff << FeeReport::Staff{dr.second.drID, dr.first, dr.second.per};
    }
}

void TFeeFrm::showTab(Tab t)
{
    const Settings settings(AppSetup::programDir());
    const QDate today = Clock::today();
    // Clearing, filling and selecting would each emit currentIndexChanged and run the change
    // handler on half-filled choices, so both boxes are blocked. The blockers end with the lambda,
    // and that is why its callers run SetDay themselves. The index is the month less one: March
    // selects 2.
    const auto months = [&today](QComboBox *mn, QComboBox *yr) {
        const QSignalBlocker b1(mn), b2(yr);
        mn->clear();
        mn->addItems(Dates::monthNames());
        mn->setCurrentIndex(today.month() - 1);
        yr->clear();
        yr->addItems(FeeReport::yearChoices(today));
        yr->setCurrentIndex(0);
    };
    switch (t) {
    case Tab::Day: {
        TMainWinFrm::SetSgCol(settings.colWidths(QStringLiteral("feeItemDr")), sgItemDr);
        ensureStaff();
        const QSignalBlocker b(cbbDR);
        cbbDR->clear();
        // Entry 0 stands for the whole staff and carries no id; pnlDRpClick recognises it by the
        // index.
        cbbDR->addItem(FeeReport::kAllStaff);
        for (const FeeReport::Staff &s : staff) {
            cbbDR->addItem(s.name);
            cbbDR->setItemData(cbbDR->count() - 1, s.id, kStaffIdRole);
            cbbDR->setItemData(cbbDR->count() - 1, s.tiers, kTiersRole);
        }
        cbbDR->setCurrentIndex(0);
        months(cbb1, cbbYear1);
        SetDay(sgItemDr, today.year(), today.month());
        for (TPanel *b : {pnlDRp, pnlERT1})
            TMainWinFrm::SetPnlRgn(b);
        break;
    }
    case Tab::Year:
        TMainWinFrm::SetSgCol(settings.colWidths(QStringLiteral("feeFeeYear")), sgFeeYear);
        ensureStaff();
        // One row more than there are people: with four of them, rows 0 to 3 take the names and
        // row 4 the totals, which markTotals finds as the last row.
        ClearSg(sgFeeYear, int(staff.size()) + 1, 0);
        markTotals(sgFeeYear);
        for (int r = 0; r < staff.size(); ++r) {
            auto *it = new QTableWidgetItem(staff.at(r).name);
            it->setData(kTiersRole, staff.at(r).tiers);
            sgFeeYear->setItem(r, 0, it);
        }
        for (TPanel *b : {pnlYRP, pnlERT2})
            TMainWinFrm::SetPnlRgn(b);
        break;
    case Tab::Back:
        TMainWinFrm::SetSgCol(settings.colWidths(QStringLiteral("feeBakPayItem")), sgBakPayItem);
        months(cbbMn2, cbbYear2);
        SetDay(sgBakPayItem, today.year(), today.month());
        for (TPanel *b : {pnlTF, pnlERT3})
            TMainWinFrm::SetPnlRgn(b);
        break;
    }
}

// Column 0 keeps its day or name. The items stay in place with their formats and data; just their
// texts are emptied.
void TFeeFrm::ClearSg_1(QTableWidget *sg)
{
    for (int r = 0; r < sg->rowCount(); ++r)
        for (int c = 1; c < sg->columnCount(); ++c)
            if (QTableWidgetItem *it = sg->item(r, c))
                it->setText(QString());
}

// Rebuilds a day grid for one month: row 0 for the totals, then one row per day, so a month of 31
// days gives 32 rows and the first day stands in row 1.
void TFeeFrm::SetDay(QTableWidget *sg, int year, int month)
{
    const QStringList days = FeeReport::SetDay(year, month);
    // takeItem hands the item over to the caller, who must delete it. Dropping the items also
    // removes the old figures and formats.
    for (int r = 0; r < sg->rowCount(); ++r)
        for (int c = 0; c < sg->columnCount(); ++c)
            delete sg->takeItem(r, c);
    sg->setRowCount(int(days.size()) + 1);
    setCell(sg, 0, 0, FeeReport::kTotalRow);
    for (int d = 0; d < days.size(); ++d)
        setCell(sg, d + 1, 0, days.at(d));
    markTotals(sg);
}

// A new month or year gives fresh day rows without figures, so amounts of the former month do not
// stand beside the new days. The query waits for the button.
void TFeeFrm::MonthSales(const QString &yearText, const QString &monthText, QTableWidget *sg)
{
    const FeeReport::Month m = FeeReport::monthOf(yearText, monthText, Clock::today());
    SetDay(sg, m.year, m.month);
}

void TFeeFrm::cbb1Change()
{
    finishParts();
    MonthSales(cbbYear1->currentText(), cbb1->currentText(), sgItemDr);
}

void TFeeFrm::cbbMn2Change()
{
    finishParts();
    MonthSales(cbbYear2->currentText(), cbbMn2->currentText(), sgBakPayItem);
}

// Cells beyond the grid's columns are ignored. Font and background are reset first because a row
// that was the totals row may now be an ordinary one; markTotals then formats the current one.
void TFeeFrm::fill(QTableWidget *sg, const FeeReport::Table &t)
{
    sg->setRowCount(int(t.cells.size()));
    for (int r = 0; r < t.cells.size(); ++r)
        for (int c = 0; c < t.cells.at(r).size() && c < sg->columnCount(); ++c) {
            setCell(sg, r, c, t.cells.at(r).at(c));
            QTableWidgetItem *it = sg->item(r, c);
            it->setFont(sg->font());
            it->setBackground(QBrush());
        }
    markTotals(sg);
}

void TFeeFrm::markTotals(QTableWidget *sg)
{
    // The totals row stands out: the first row of a day grid, the last of the yearly report.
    const int row = sg == sgFeeYear ? sg->rowCount() - 1 : 0;
    if (row < 0)
        return;
    for (int c = 0; c < sg->columnCount(); ++c) {
        // Bold type and background belong to an item, so an empty cell needs one, or the marked
        // row would have gaps.
        if (!sg->item(row, c))
            sg->setItem(row, c, new QTableWidgetItem);
        QTableWidgetItem *it = sg->item(row, c);
        QFont f = it->font();
        f.setBold(true);
        it->setFont(f);
        it->setBackground(Gui::winColor(16447477));
    }
}

void TFeeFrm::fillChart(const QList<double> &bars)
{
    // The values are kept even when there is no chart, so chartView can draw them later.
    m_bars = bars;
    if (!Chart1)
        return;
    QChart *chart = Chart1->chart();
    auto *series = qobject_cast<QStackedBarSeries *>(chart->series().value(0));
    if (!series)
        return;
    series->clear();
    const QStringList &names = FeeReport::chartBars();
    double top = 0;
    // One set per bar, holding its value at its own place only: each bar gets a colour of its own.
    for (int i = 0; i < names.size(); ++i) {
        // Values 5, 0 and 8 become the sets 5,0,0 then 0,0,0 then 0,0,8. Being stacked, the zeros
        // take no height and the bars stand at full width; a grouped series would keep room for
        // every set at each place. A list shorter than the names counts as 0 for the rest.
        const double v = i < bars.size() ? Rounding::round(bars.at(i), 0) : 0;
        auto *set = new QBarSet(names.at(i));
        for (int j = 0; j < names.size(); ++j)
            *set << (j == i ? v : 0.0);
        series->append(set);
        top = qMax(top, v);
    }
    series->setLabelsVisible(false);
    auto *axisX = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
    if (axisX) {
        QStringList cats;
        // The amount is written under the bar's name on the axis, as a second line, which is why
        // the labels of the series itself are switched off.
        for (int i = 0; i < names.size(); ++i)
            cats << names.at(i) + QLatin1Char('\n') + Rounding::format(i < bars.size() ? bars.at(i) : 0, 0);
        axisX->clear();
        axisX->append(cats);
    }
    if (auto *axisY = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0))) {
        // Leaves 15 percent above the tallest bar, so 200 asks for 230 before the numbers are
        // rounded to even steps. Without a positive value the axis goes to 100, since a range from
        // 0 to 0 would have no scale.
        axisY->setRange(0, top > 0 ? top * 1.15 : 100);
        axisY->applyNiceNumbers();
    }
}

// Reads the values back from the chart, making it first if needed. Set i has its value at place i
// and zeros elsewhere, hence at(i) on both levels. The amounts are the rounded ones the chart
// shows.
QList<QPair<QString, double>> TFeeFrm::chartValues()
{
    finishParts();
    QList<QPair<QString, double>> out;
    auto *series = qobject_cast<QStackedBarSeries *>(chartView()->chart()->series().value(0));
    if (!series)
        return out;
    const QList<QBarSet *> sets = series->barSets();
    for (int i = 0; i < sets.size(); ++i)
        out << qMakePair(sets.at(i)->label(), sets.at(i)->at(i));
    return out;
}

TFeeFrm::~TFeeFrm()
{
    // A report still being read reads files the caller may remove next.
    for (QFuture<void> &f : m_queries)
        f.waitForFinished();
}

TPanel *TFeeFrm::queryButton(Report r) const
{
    return r == Report::Daily ? pnlDRp : r == Report::Yearly ? pnlYRP : pnlTF;
}

// Marks the report as busy and returns the number its answer must present to takeQuery.
quint64 TFeeFrm::beginQuery(Report r)
{
    const int i = int(r);
    // Shown until the newest query of this report is in; "查询" stays clickable and a newer one wins.
    if (!m_queryBusy[i]) {
        m_queryBusy[i] = true;
        queryButton(r)->setText(kQuerying);
        queryButton(r)->parentWidget()->setCursor(Qt::BusyCursor);
    }
    // Finished reads are dropped so the list does not grow with each query; the running ones stay,
    // because the destructor has to wait for them.
    m_queries.removeIf([](const QFuture<void> &f) { return f.isFinished(); });
    // With the counter at 4, two quick clicks get 5 and 6. The answer to 5 is then refused
    // whenever it arrives, and 6 is taken.
    return ++m_newestQuery[i];
}

// Each answer asks here before it touches a grid. An overtaken one leaves the button in its busy
// state, as the newer query is still running.
bool TFeeFrm::takeQuery(Report r, quint64 load)
{
    const int i = int(r);
    if (load != m_newestQuery[i])
        return false;
    m_queryBusy[i] = false;
    queryButton(r)->setText(QStringLiteral("查询"));
    queryButton(r)->parentWidget()->unsetCursor();
    return true;
}

bool TFeeFrm::reportLoading() const
{
    return m_queryBusy[0] || m_queryBusy[1] || m_queryBusy[2];
}

void TFeeFrm::pnlDRpClick()
{
    finishParts();
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    const FeeReport::Month m = FeeReport::monthOf(cbbYear1->currentText(), cbb1->currentText(), Clock::today());
    // For the whole staff the id and the tiers stay empty, and no tiers are read in the query.
    const bool one = cbbDR->currentIndex() > 0;
    const FeeReport::Staff member{one ? cbbDR->currentData(kStaffIdRole).toString() : QString(), cbbDR->currentText(),
                                  one ? cbbDR->currentData(kTiersRole).toString() : QString()};
    // The old figures go before the read starts, so they are not taken for the answer while it
    // runs.
    SetDay(sgItemDr, m.year, m.month);
    ClearSg_1(sgItemDr);
    const quint64 load = beginQuery(Report::Daily);
    // The member's tiers as stored now, read with the figures.
    struct Read {
        std::optional<QList<FeeReport::Sum>> sums;
        QString tiers;
    };
    // The first lambda reads through the server object it is given and uses copies taken here, so
    // later changes of the choices do not affect it. Widgets are touched in the second one, after
    // takeQuery has accepted the answer.
    m_queries << QFuture<void>(DataWorker::run<Read>(
        this, dm->programDir(),
        [shop = ShopId, m, member, one](TDMServer &own) {
            const QString tiers = one ? FeeReport::storedTiers(own, shop, {member}).value(0).tiers : QString();
            return Read{FeeReport::readDays(own, shop, FeeReport::monthPeriod(m.year, m.month), FeeState::Paid, member.id),
                        tiers};
        },
        [this, load, m, one](std::optional<Read> read) {
            if (!takeQuery(Report::Daily, load))
                return;
            // The month choice may have changed while the query ran and rebuilt the rows; this
            // brings back the days of the month that was asked for.
            SetDay(sgItemDr, m.year, m.month);
            const bool got = read && read->sums;
            const FeeReport::Daily d = FeeReport::buildDaily(m.year, m.month, got ? *read->sums : QList<FeeReport::Sum>(),
                                                             read ? read->tiers : QString(), one);
            fill(sgItemDr, d.table);
            fillChart(d.bars);
        }));
}

void TFeeFrm::pnlYRPClick()
{
    finishParts();
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    ClearSg_1(sgFeeYear);
    const quint64 load = beginQuery(Report::Yearly);
    // Each member's tiers as stored now, read with the figures.
    struct Read {
        std::optional<QList<FeeReport::Sum>> sums;
        QList<FeeReport::Staff> staff;
    };
    m_queries << QFuture<void>(DataWorker::run<Read>(
        this, dm->programDir(),
        [shop = ShopId, period = FeeReport::yearPeriod(cbbYear->currentText(), Clock::today()), staff = staff](TDMServer &own) {
            // The tiers are read first, because readStaff works with them, and both go back
            // together so that the table is built from the same tiers as the sums.
            const QList<FeeReport::Staff> now = FeeReport::storedTiers(own, shop, staff);
            return Read{FeeReport::readStaff(own, shop, period, now), now};
        },
        [this, load](std::optional<Read> read) {
            if (!takeQuery(Report::Yearly, load))
                return;
            // The refreshed list replaces staff when it has as many members; otherwise the old one
            // stays and the report is built from that.
            if (read && read->staff.size() == staff.size())
                staff = read->staff;
            const bool got = read && read->sums;
            fill(sgFeeYear, FeeReport::buildYearly(staff, got ? *read->sums : QList<FeeReport::Sum>()));
        }));
}

void TFeeFrm::pnlTFClick()
{
    finishParts();
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    const FeeReport::Month m = FeeReport::monthOf(cbbYear2->currentText(), cbbMn2->currentText(), Clock::today());
    SetDay(sgBakPayItem, m.year, m.month);
    ClearSg_1(sgBakPayItem);
    const quint64 load = beginQuery(Report::Refunds);
    using Sums = std::optional<QList<FeeReport::Sum>>;
    m_queries << QFuture<void>(DataWorker::run<Sums>(
        this, dm->programDir(),
        [shop = ShopId, m](TDMServer &own) {
            return FeeReport::readDays(own, shop, FeeReport::monthPeriod(m.year, m.month), FeeState::Refunded);
        },
        [this, load, m](std::optional<Sums> sums) {
            if (!takeQuery(Report::Refunds, load))
                return;
            SetDay(sgBakPayItem, m.year, m.month);
            // There are two levels of optional: the outer one is empty when the worker brought no
            // result, the inner one when the read failed. Both end in a report built from no sums.
            fill(sgBakPayItem, FeeReport::buildRefunds(m.year, m.month, sums && *sums ? **sums : QList<FeeReport::Sum>()));
        }));
}

// Writes the grid as it stands, without a query of its own; the choices serve for the export name.
// The other two exports work the same way.
void TFeeFrm::pnlERT1Click()
{
    finishParts();
    const FeeReport::Month m = FeeReport::monthOf(cbbYear1->currentText(), cbb1->currentText(), Clock::today());
    TMainWinFrm::ToExcel(FeeReport::dailyExportName(cbbDR->currentText(), m.year, cbb1->currentText()), sgItemDr);
}

void TFeeFrm::pnlERT2Click()
{
    finishParts();
    TMainWinFrm::ToExcel(FeeReport::yearlyExportName(cbbYear->currentText(), Clock::today()), sgFeeYear);
}

void TFeeFrm::pnlERT3Click()
{
    finishParts();
    const FeeReport::Month m = FeeReport::monthOf(cbbYear2->currentText(), cbbMn2->currentText(), Clock::today());
    TMainWinFrm::ToExcel(FeeReport::refundExportName(m.year, cbbMn2->currentText()), sgBakPayItem);
}

// Grid and chart share one place in the layout, so one is hidden before the other appears.
void TFeeFrm::Image1Click()
{
    finishParts();
    sgItemDr->hide();
    chartView()->show();
}

void TFeeFrm::Image2Click()
{
    finishParts();
    // Asks for Chart1 directly and not through chartView, which would create a chart just to hide
    // it.
    if (Chart1)
        Chart1->hide();
    sgItemDr->show();
}

// Shows today's visits of one patient and opens the one the purchase went into. The date field has
// to be set before the list is read, because sgFeeNoClick checks that field and not the date
// passed to GetItemLst.
void TFeeFrm::showPurchase(const QString &patId, const QString &outpatNum)
{
    pg->setCurrentWidget(tsFee);
    dtp1->setDate(Clock::today());
    GetItemLst(sgFeeNo, Clock::today(), patId);
    // GetItemLst opens the visit that was open before or else the first one, which need not be the
    // purchase's. If that visit is not listed, reopen finds nothing and the opened one stays.
    if (m_open.visit.outpatNum != outpatNum)
        reopen(outpatNum);
}
