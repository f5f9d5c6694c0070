/*
 * Builds the pharmacy window and answers its clicks: one tab each for dispensing, purchase plans,
 * stock-in, wastage and stock. A typical handler empties its grid, takes the current TDMServer,
 * asks one of the Logic units for rows by ShopId and copies them into the grid; a missing server
 * or an empty optional leaves the grid cleared. The dispensing tab also keeps m_prescriptions and
 * m_decoctions, whose indexes match the grid rows, and m_saveAction, which tells the one save
 * button what to do. The other tabs read document numbers back from grid cells, so column order
 * matters there. build() must run before the signals are connected, and FormShow() sets the dates
 * on the first show.
 */
#include "pharmacy/pharmacy.h"

#include "core/Clock.h"
#include "core/Grid.h"
#include "core/Icons.h"
#include "core/Interaction.h"
#include "core/Panel.h"
#include "core/Rounding.h"
#include "core/UDMServer.h"
#include "pharmacy/AddGoods.h"
#include "pharmacy/CP.h"
#include "pharmacy/PharmacyGrid.h"
#include "pharmacy/PurchaseLogic.h"
#include "pharmacy/StockInOd.h"
#include "pharmacy/StockInOdLogic.h"
#include "pharmacy/StockLogic.h"
#include "pharmacy/Wastage.h"
#include "pharmacy/WastageLogic.h"
#include "pharmacy/pharmacyLogic.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Grid;
using namespace PharmacyGrid;

namespace {
// The two captions of pnlSave; setAction() picks one according to the action the button will carry
// out.
const QString kDispense = QStringLiteral("处方发药");
const QString kFinishDecoction = QStringLiteral("完成代煎");

// sgFeeNo, sgDecoctionRoom, sgItem
enum { FeeName, FeeTel, FeeDecoction, FeeStatus, FeeCols };
enum { DecName, DecTel, DecType, DecState, DecDate, DecCols };
// sgPurchaseLst, sgPurchase, sgHerb
enum { PlanNo, PlanApplicant, PlanState, PlanDate };
// The grid gets headings for the columns up to PiSupplier only. PiClass, PiId and PiAid carry
// keys, and sgPurchaseLstClick() fills all eight in exactly this order.
enum { PiName, PiNum, PiUnit, PiSpec, PiSupplier, PiClass, PiId, PiAid, PiCols };
// The order must match the row built in pnl19Click(), since pnl21Click() reads the cells back by
// these indexes. CandId lies after the six headed columns.
enum { CandName, CandStock, CandQty, CandSpec, CandUnit, CandSupplier, CandId, CandCols };
// sgStockInLst, sgStockIn, sgWastageLst, sgHerbLst
enum { DocNo, DocEmployee, DocPlan, DocDate };
// Nine columns have headings (0 to 8). The ids sit at 14 and 15, so 16 columns are needed to hold
// them; sgStockInLstClick() writes them with a second setRow() that starts at LineId.
enum { LineId = 14, LineAid = 15, LineCols = 16 };
// WaPrice and WaAmount are neighbours, which lets the total row be written as one caption and
// value pair starting at WaPrice. The twelve headed columns end at 11, with the ids further right
// at 14 and 15.
enum { WaPrice = 3, WaAmount = 4, WaId = 14, WaAid = 15, WaCols = 16 };
// Seven headed columns plus id, aid, supplier and unit, which pnlkCClick() appends in that order.
enum { HerbCols = 11 };

// The page starts without a parent. Adding it to the tab widget gives it one; a page that is not
// added, such as tsPD, has to be given a parent by hand.
QWidget *page(const char *name)
{
    auto *w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    Gui::fill(w, Qt::white);
    return w;
}

// Makes a row of fixed height and hands its layout back through lay, overwriting what the caller
// had there. buildDispensing() reuses one pointer for several rows, so the widgets of a row must
// be added before the next call.
QWidget *bar(QWidget *parent, QHBoxLayout *&lay)
{
    auto *b = new QWidget(parent);
    b->setFixedHeight(34);
    lay = new QHBoxLayout(b);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(8);
    return b;
}

QLabel *title(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setFixedHeight(28);
    l->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold;"));
    return l;
}

// A floating panel with its title bar (drags the panel) and close button.
QWidget *floating(QWidget *parent, const char *name, const char *titleName, const char *closeName,
                  const QString &caption, TPanel *&titleBar, TPanel *&closeButton)
{
    auto *p = new QFrame(parent);
    p->setObjectName(QString::fromLatin1(name));
    // The selector names this one object, which keeps the border and background from spreading to
    // the widgets inside the panel.
    p->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #9aa0a6; }").arg(QLatin1String(name)));
    titleBar = new TPanel(QString::fromLatin1(titleName), p, caption);
    titleBar->setColors(Gui::winColor(Gui::kBlue), Qt::white);
    titleBar->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titleBar->setIndent(12);
    titleBar->setFixedHeight(36);
    titleBar->setCursor(Qt::SizeAllCursor);
    closeButton = new TPanel(QString::fromLatin1(closeName), titleBar);
    closeButton->setPixmap(Gui::tinted(Gui::icon(QStringLiteral("edit-delete-remove")), 14, Qt::white));
    closeButton->setCursor(Qt::PointingHandCursor);
    closeButton->setFixedSize(36, 36);
    closeButton->setColors(Gui::winColor(Gui::kBlue));
    // The close button lives in a layout of its own inside the title bar, and the stretch before
    // it pushes it to the right edge.
    auto *tl = new QHBoxLayout(titleBar);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addStretch();
    tl->addWidget(closeButton);
    // The callers cast the panel's layout to QVBoxLayout with static_cast, so this type must not
    // change without changing them. The margin of 1 at the top and sides leaves the border visible
    // around the title bar.
    auto *lay = new QVBoxLayout(p);
    lay->setContentsMargins(1, 1, 1, 10);
    lay->setSpacing(8);
    lay->addWidget(titleBar);
    p->hide();
    return p;
}

// Moves a floating panel while the mouse is held on its title bar.
class PanelDrag : public QObject {
public:
    // The handle is the QObject parent, so the filter is deleted together with the title bar, and
    // the callers need not keep the pointer.
    PanelDrag(TPanel *handle, QWidget *panel) : QObject(handle), m_panel(panel) { handle->installEventFilter(this); }
    // Remembers the mouse and panel positions at the press and places the panel by the distance
    // moved since then. With the panel at (100, 50) and a press at (500, 300), a move to (520,
    // 310) puts it at (120, 60). Global coordinates are needed because the handle moves along with
    // the panel, which would shift positions measured inside it.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress) {
            m_start = static_cast<QMouseEvent *>(e)->globalPosition().toPoint();
            m_origin = m_panel->pos();
            m_on = true;
        } else if (e->type() == QEvent::MouseMove && m_on) {
            m_panel->move(m_origin + static_cast<QMouseEvent *>(e)->globalPosition().toPoint() - m_start);
        } else if (e->type() == QEvent::MouseButtonRelease) {
            m_on = false;
        }
        // Returning false lets the title bar handle the event as well; the filter only watches.
        return false;
    }

private:
    QWidget *m_panel;
    QPoint m_start;
    QPoint m_origin;
    bool m_on = false;
};

// Gives the current server object or null. The handlers below test the result before they
// dereference it.
TDMServer *dmOrNull()
{
    return TDMServer::current();
}
} // namespace

TpharmacyFrm::TpharmacyFrm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TpharmacyFrm"));
    resize(1280, 720);
    Gui::fill(this, Qt::white);
    // All widgets used in the connections below are created here, so this call has to come first.
    // It also keeps pgChange() out of the construction: QTabWidget emits currentChanged when the
    // first tab is added, at a time when the later pages do not exist yet.
    build();

    connect(pg, &QTabWidget::currentChanged, this, &TpharmacyFrm::pgChange);
    connect(pnlSearchNo, &TPanel::clicked, this, &TpharmacyFrm::pnlSearchNoClick);
    connect(pnlDJ, &TPanel::clicked, this, &TpharmacyFrm::pnlDJClick);
    // The lambda drops the row and column of the signal. The handler asks the grid for its current
    // row instead, which also allows it to be called directly, as pnl21Click() does with
    // sgPurchaseLstClick().
    connect(sgFeeNo, &QTableWidget::cellClicked, this, [this] { sgFeeNoClick(); });
    connect(sgDecoctionRoom, &QTableWidget::cellClicked, this, [this] { sgDecoctionRoomClick(); });
    connect(pnlSave, &TPanel::clicked, this, &TpharmacyFrm::pnlSaveClick);
    connect(pnlkC, &TPanel::clicked, this, &TpharmacyFrm::pnlkCClick);

    connect(pnlSearchPurchase, &TPanel::clicked, this, &TpharmacyFrm::pnlSearchPurchaseClick);
    connect(sgPurchaseLst, &QTableWidget::cellClicked, this, [this] { sgPurchaseLstClick(); });
    connect(pnlBtnDC1, &TPanel::clicked, this, &TpharmacyFrm::pnlBtnDC1Click);
    connect(pnlBtnXDD, &TPanel::clicked, this, &TpharmacyFrm::pnlBtnXDDClick);
    connect(pnlAddGoods, &TPanel::clicked, this, &TpharmacyFrm::pnlAddGoodsClick);
    connect(pnlPC, &TPanel::clicked, this, &TpharmacyFrm::pnlPCClick);
    connect(N1, &QAction::triggered, this, &TpharmacyFrm::N1Click);
    connect(pnlClosepnlPurchase, &TPanel::clicked, this, &TpharmacyFrm::pnlClosepnlPurchaseClick);
    connect(pnl19, &TPanel::clicked, this, &TpharmacyFrm::pnl19Click);
    connect(sgHerb, &QTableWidget::cellDoubleClicked, this, [this] { sgHerbDblClick(); });
    connect(pnl21, &TPanel::clicked, this, &TpharmacyFrm::pnl21Click);

    connect(pnlRK, &TPanel::clicked, this, &TpharmacyFrm::pnlRKClick);
    connect(sgStockInLst, &QTableWidget::cellClicked, this, [this] { sgStockInLstClick(); });
    connect(pnl109, &TPanel::clicked, this, &TpharmacyFrm::pnl109Click);
    connect(pnl112, &TPanel::clicked, this, &TpharmacyFrm::pnl112Click);
    connect(pnl118, &TPanel::clicked, this, &TpharmacyFrm::pnl118Click);
    connect(pnl25, &TPanel::clicked, this, &TpharmacyFrm::pnl25Click);
    // The purchase and stock-in tabs have their own pair of buttons for new goods and suppliers,
    // but share the two handlers and thereby the same dialogs.
    connect(pnlAddGoods2, &TPanel::clicked, this, &TpharmacyFrm::pnlAddGoodsClick);
    connect(pnlPC2, &TPanel::clicked, this, &TpharmacyFrm::pnlPCClick);

    connect(pnlHS, &TPanel::clicked, this, &TpharmacyFrm::pnlHSClick);
    connect(pnl123, &TPanel::clicked, this, &TpharmacyFrm::pnl123Click);
    connect(pnl32, &TPanel::clicked, this, &TpharmacyFrm::pnl32Click);
}

void TpharmacyFrm::build()
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    pg = new QTabWidget(this);
    pg->setObjectName(QStringLiteral("pg"));
    lay->addWidget(pg);
    TabSheet1 = buildDispensing();
    pg->addTab(TabSheet1, QStringLiteral("处方发药"));
    tsCGJ = buildPlans();
    pg->addTab(tsCGJ, QStringLiteral("采购计划单"));
    tsRKD = buildStockIn();
    pg->addTab(tsRKD, QStringLiteral("物品入库"));
    tsHS = buildWastage();
    pg->addTab(tsHS, QStringLiteral("损耗"));
    tsKC = buildStock();
    pg->addTab(tsKC, QStringLiteral("库存"));

    // The stock-count page keeps its grids (and their column widths) but is never shown.
    tsPD = page("tsPD");
    // This page goes into no tab, so it needs the form as parent to be deleted with it, and an
    // explicit hide() so that it does not appear on top of the tabs. FormShow() still uses its two
    // grids.
    tsPD->setParent(this);
    tsPD->hide();
    sgStocCountLst = make(tsPD, "sgStocCountLst", {QStringLiteral("盘点单号"), QStringLiteral("盘点人"),
                                                   QStringLiteral("盘点日期")},
                          {156, 92, 83}, 3);
    sgStocCount = make(tsPD, "sgStocCount", {QStringLiteral("名称"), QStringLiteral("库存"), QStringLiteral("盘点数量")},
                       {143, 97, 97}, 3);
}

QWidget *TpharmacyFrm::buildDispensing()
{
    QWidget *ts = page("TabSheet1");
    auto *lay = new QHBoxLayout(ts);
    lay->setContentsMargins(10, 10, 10, 10);
    lay->setSpacing(12);

    auto *left = new QWidget(ts);
    left->setFixedWidth(480);
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(6);
    QHBoxLayout *bl = nullptr;
    QWidget *b = bar(left, bl);
    bl->addWidget(caption(b, QStringLiteral("处方日期")));
    dtp1 = dateEdit(b, "dtp1", Clock::today());
    bl->addWidget(dtp1);
    pnlSearchNo = button(b, "pnlSearchNo", QStringLiteral("查询"), 80);
    bl->addWidget(pnlSearchNo);
    bl->addStretch();
    ll->addWidget(b);
    sgFeeNo = make(left, "sgFeeNo",
                   {QStringLiteral("姓名"), QStringLiteral("手机号码"), QStringLiteral("代煎"), QStringLiteral("发药状态")},
                   {79, 152, 95, 121}, FeeCols);
    // The prescription grid and the decoction grid below it share the free height 3 to 2.
    ll->addWidget(sgFeeNo, 3);
    QWidget *b2 = bar(left, bl);
    lblDecoction = title(b2, QStringLiteral(" 代煎客户"));
    lblDecoction->setObjectName(QStringLiteral("lblDecoction"));
    bl->addWidget(lblDecoction);
    bl->addStretch();
    pnlDJ = button(b2, "pnlDJ", QStringLiteral("刷新"), 70);
    // Stays hidden unless pnlDJClick() could not load the orders; the button then offers another
    // try.
    pnlDJ->hide();
    bl->addWidget(pnlDJ);
    ll->addWidget(b2);
    sgDecoctionRoom = make(left, "sgDecoctionRoom",
                           {QStringLiteral("姓名"), QStringLiteral("手机号码"), QStringLiteral("代煎类型"),
                            QStringLiteral("代煎状态"), QStringLiteral("日期")},
                           {74, 115, 83, 78, 108}, DecCols);
    ll->addWidget(sgDecoctionRoom, 2);
    lay->addWidget(left);

    auto *right = new QWidget(ts);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(6);
    QWidget *b3 = bar(right, bl);
    bl->addWidget(title(b3, QStringLiteral("处方明细")));
    bl->addStretch();
    rl->addWidget(b3);
    sgItem = make(right, "sgItem",
                  {QString(), QStringLiteral("药名"), QStringLiteral("剂量"), QStringLiteral("剂量单位"),
                   QStringLiteral("剂数"), QStringLiteral("数量"), QStringLiteral("单位")},
                  {34, 236, 66, 85, 91, 78, 75}, ItemCols);
    rl->addWidget(sgItem, 1);
    auto *foot = new QWidget(right);
    foot->setFixedHeight(44);
    auto *fl = new QHBoxLayout(foot);
    fl->setContentsMargins(0, 6, 0, 6);
    fl->addStretch();
    pnlSave = button(foot, "pnlSave", kDispense, 120);
    // Shown by setAction() once a row is clicked that still has something to do.
    pnlSave->hide();
    fl->addWidget(pnlSave);
    rl->addWidget(foot);
    lay->addWidget(right, 1);
    return ts;
}

QWidget *TpharmacyFrm::buildPlans()
{
    QWidget *ts = page("tsCGJ");
    auto *lay = new QVBoxLayout(ts);
    lay->setContentsMargins(10, 10, 10, 10);
    lay->setSpacing(8);
    QHBoxLayout *bl = nullptr;
    QWidget *b = bar(ts, bl);
    bl->addWidget(caption(b, QStringLiteral("申请日期")));
    // The range starts as the last 30 days up to today. FormShow() sets the same range again on
    // the first show.
    dt1 = dateEdit(b, "dt1", Clock::today().addDays(-30));
    bl->addWidget(dt1);
    bl->addWidget(caption(b, QStringLiteral("至")));
    dt2 = dateEdit(b, "dt2", Clock::today());
    bl->addWidget(dt2);
    pnlSearchPurchase = button(b, "pnlSearchPurchase", QStringLiteral("查询"), 80);
    bl->addWidget(pnlSearchPurchase);
    bl->addStretch();
    pnlBtnDC1 = button(b, "pnlBtnDC1", QStringLiteral("导出到Excel"), 100);
    bl->addWidget(pnlBtnDC1);
    pnlBtnXDD = button(b, "pnlBtnXDD", QStringLiteral("新建采购订单"), 110);
    bl->addWidget(pnlBtnXDD);
    pnlAddGoods = button(b, "pnlAddGoods", QStringLiteral("添加新物品"), 100);
    bl->addWidget(pnlAddGoods);
    pnlPC = button(b, "pnlPC", QStringLiteral("供应商管理"), 100);
    bl->addWidget(pnlPC);
    lay->addWidget(b);

    auto *body = new QHBoxLayout;
    body->setSpacing(12);
    sgPurchaseLst = make(ts, "sgPurchaseLst",
                         {QStringLiteral("采购计划单号"), QStringLiteral("采购人"), QStringLiteral("状态"),
                          QStringLiteral("申请日期")},
                         {156, 92, 76, 83}, 4);
    sgPurchaseLst->setFixedWidth(430);
    // With this policy Qt sends customContextMenuRequested instead of opening a menu itself.
    sgPurchaseLst->setContextMenuPolicy(Qt::CustomContextMenu);
    pmPurchase = new QMenu(sgPurchaseLst);
    N1 = pmPurchase->addAction(QStringLiteral("删除"));
    N1->setObjectName(QStringLiteral("N1"));
    // For a scroll area the position in this signal is relative to the viewport, not to the grid
    // with its headers, so the viewport has to do the mapping.
    connect(sgPurchaseLst, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmPurchase->popup(sgPurchaseLst->viewport()->mapToGlobal(p)); });
    body->addWidget(sgPurchaseLst);
    auto *right = new QVBoxLayout;
    right->addWidget(title(ts, QStringLiteral("采购计划单明细")));
    sgPurchase = make(ts, "sgPurchase",
                      {QStringLiteral("名称"), QStringLiteral("计划采购量"), QStringLiteral("单位"), QStringLiteral("规格"),
                       QStringLiteral("供货商")},
                      {230, 97, 127, 123, 123}, PiCols);
    right->addWidget(sgPurchase, 1);
    body->addLayout(right, 1);
    lay->addLayout(body, 1);
    buildPurchasePanel(ts);
    return ts;
}

// Creates the hidden panel for a new purchase plan. pnl19 fills sgHerb with goods below the chosen
// stock limit, and pnl21 saves the rows of that grid as a plan. As a child of the page, the panel
// disappears from view when another tab is opened.
void TpharmacyFrm::buildPurchasePanel(QWidget *ts)
{
    pnlPurchase = floating(ts, "pnlPurchase", "pnl18", "pnlClosepnlPurchase", QStringLiteral("创建采购计划订单"),
                           pnl18, pnlClosepnlPurchase);
    pnlPurchase->resize(730, 520);
    new PanelDrag(pnl18, pnlPurchase);
    auto *lay = static_cast<QVBoxLayout *>(pnlPurchase->layout());
    auto *row = new QWidget(pnlPurchase);
    auto *rl = new QHBoxLayout(row);
    rl->setContentsMargins(10, 0, 10, 0);
    rl->addWidget(caption(row, QStringLiteral("库存量小于")));
    // pnl19Click() reads the text of this box, not its index, and has PurchaseLogic::threshold()
    // turn it into a number or refuse it.
    cbbStock = choice(row, "cbbStock", PurchaseLogic::thresholds(), 0, true);
    cbbStock->setFixedWidth(90);
    rl->addWidget(cbbStock);
    rl->addWidget(caption(row, QStringLiteral("分类")));
    // Used by index: classIdOf() translates the position, so the entries must keep the order of
    // classNames().
    cbbClass = choice(row, "cbbClass", StockLogic::classNames(), 0);
    cbbClass->setFixedWidth(90);
    rl->addWidget(cbbClass);
    pnl19 = button(row, "pnl19", QStringLiteral("查询"), 80);
    rl->addWidget(pnl19);
    rl->addStretch();
    lay->addWidget(row);
    sgHerb = make(pnlPurchase, "sgHerb",
                  {QStringLiteral("名称"), QStringLiteral("库存量"), QStringLiteral("采购量"), QStringLiteral("规格"),
                   QStringLiteral("单位"), QStringLiteral("供货商")},
                  {143, 97, 90, 76, 137, 126}, CandCols, kAlways);
    auto *gridBox = new QHBoxLayout;
    gridBox->setContentsMargins(10, 0, 10, 0);
    gridBox->addWidget(sgHerb);
    lay->addLayout(gridBox, 1);
    auto *foot = new QWidget(pnlPurchase);
    auto *fl = new QHBoxLayout(foot);
    fl->setContentsMargins(10, 0, 10, 0);
    fl->addStretch();
    fl->addWidget(caption(foot, QStringLiteral("申请人")));
    // Created empty and with no selection; FormShow() fills in the staff.
    cbbPurchaseEmployee = choice(foot, "cbbPurchaseEmployee", {}, -1);
    cbbPurchaseEmployee->setFixedWidth(160);
    fl->addWidget(cbbPurchaseEmployee);
    pnl21 = button(foot, "pnl21", QStringLiteral("保存"), 100);
    fl->addWidget(pnl21);
    lay->addWidget(foot);
}

QWidget *TpharmacyFrm::buildStockIn()
{
    QWidget *ts = page("tsRKD");
    auto *lay = new QVBoxLayout(ts);
    lay->setContentsMargins(10, 10, 10, 10);
    lay->setSpacing(8);
    QHBoxLayout *bl = nullptr;
    QWidget *b = bar(ts, bl);
    bl->addWidget(caption(b, QStringLiteral("入库日期")));
    dt3 = dateEdit(b, "dt3", Clock::today().addDays(-30));
    bl->addWidget(dt3);
    bl->addWidget(caption(b, QStringLiteral("至")));
    dt4 = dateEdit(b, "dt4", Clock::today());
    bl->addWidget(dt4);
    pnlRK = button(b, "pnlRK", QStringLiteral("查询"), 80);
    bl->addWidget(pnlRK);
    bl->addStretch();
    pnl109 = button(b, "pnl109", QStringLiteral("入库统计"), 90);
    bl->addWidget(pnl109);
    pnl25 = button(b, "pnl25", QStringLiteral("物品入库"), 90);
    bl->addWidget(pnl25);
    pnlAddGoods2 = button(b, "pnlAddGoods2", QStringLiteral("添加新物品"), 100);
    bl->addWidget(pnlAddGoods2);
    pnlPC2 = button(b, "pnlPC2", QStringLiteral("供应商管理"), 100);
    bl->addWidget(pnlPC2);
    lay->addWidget(b);

    auto *body = new QHBoxLayout;
    body->setSpacing(12);
    sgStockInLst = make(ts, "sgStockInLst",
                        {QStringLiteral("入库单号"), QStringLiteral("操作人"), QStringLiteral("采购单号"),
                         QStringLiteral("入库日期")},
                        {156, 92, 76, 83}, 4);
    sgStockInLst->setFixedWidth(430);
    body->addWidget(sgStockInLst);
    auto *right = new QVBoxLayout;
    right->addWidget(title(ts, QStringLiteral("物品入库明细")));
    sgStockIn = make(ts, "sgStockIn",
                     {QStringLiteral("名称"), QStringLiteral("入库数量"), QStringLiteral("单位"), QStringLiteral("采购价格"),
                      QStringLiteral("规格"), QStringLiteral("产地"), QStringLiteral("生产批号"), QStringLiteral("生产日期"),
                      QStringLiteral("供货商")},
                     {143, 97, 64, 92, 99, 83, 105, 97, 94}, LineCols);
    right->addWidget(sgStockIn, 1);
    body->addLayout(right, 1);
    lay->addLayout(body, 1);
    buildCountPanel(ts);
    return ts;
}

// Creates the hidden statistics panel of the stock-in tab. It has its own date range, dt11 to
// dt12, independent of dt3 and dt4, which belong to the document list behind it.
void TpharmacyFrm::buildCountPanel(QWidget *ts)
{
    TPanel *head = nullptr;
    pnlCountStockIn = floating(ts, "pnlCountStockIn", "pnlCountTitle", "pnl112", QStringLiteral("入库统计"), head,
                               pnl112);
    pnlCountStockIn->resize(640, 500);
    new PanelDrag(head, pnlCountStockIn);
    auto *lay = static_cast<QVBoxLayout *>(pnlCountStockIn->layout());
    auto *row = new QWidget(pnlCountStockIn);
    auto *rl = new QHBoxLayout(row);
    rl->setContentsMargins(10, 0, 10, 0);
    rl->addWidget(caption(row, QStringLiteral("入库日期")));
    dt11 = dateEdit(row, "dt11", Clock::today().addDays(-30));
    rl->addWidget(dt11);
    rl->addWidget(caption(row, QStringLiteral("至")));
    dt12 = dateEdit(row, "dt12", Clock::today());
    rl->addWidget(dt12);
    pnl118 = button(row, "pnl118", QStringLiteral("查询"), 80);
    rl->addWidget(pnl118);
    rl->addStretch();
    lay->addWidget(row);
    sgCountStockIn = make(pnlCountStockIn, "sgCountStockIn",
                          {QStringLiteral("名称"), QStringLiteral("入库数量"), QStringLiteral("进价"), QStringLiteral("单位"),
                           QStringLiteral("金额")},
                          {179, 97, 99, 92, 102}, 5);
    auto *gridBox = new QHBoxLayout;
    gridBox->setContentsMargins(10, 0, 10, 0);
    gridBox->addWidget(sgCountStockIn);
    lay->addLayout(gridBox, 1);
}

QWidget *TpharmacyFrm::buildWastage()
{
    QWidget *ts = page("tsHS");
    auto *lay = new QVBoxLayout(ts);
    lay->setContentsMargins(10, 10, 10, 10);
    lay->setSpacing(8);
    QHBoxLayout *bl = nullptr;
    QWidget *b = bar(ts, bl);
    bl->addWidget(caption(b, QStringLiteral("报损日期")));
    dt5 = dateEdit(b, "dt5", Clock::today().addDays(-30));
    bl->addWidget(dt5);
    bl->addWidget(caption(b, QStringLiteral("至")));
    dt6 = dateEdit(b, "dt6", Clock::today());
    bl->addWidget(dt6);
    pnlHS = button(b, "pnlHS", QStringLiteral("查询"), 80);
    bl->addWidget(pnlHS);
    bl->addStretch();
    pnl32 = button(b, "pnl32", QStringLiteral("添加物品损耗"), 110);
    bl->addWidget(pnl32);
    pnl123 = button(b, "pnl123", QStringLiteral("导出到Excel"), 100);
    bl->addWidget(pnl123);
    lay->addWidget(b);
    sgWastageLst = make(ts, "sgWastageLst",
                        {QStringLiteral("名称"), QStringLiteral("损耗数量"), QStringLiteral("单位"), QStringLiteral("采购价格"),
                         QStringLiteral("金额"), QStringLiteral("规格"), QStringLiteral("产地"), QStringLiteral("生产批号"),
                         QStringLiteral("生产日期"), QStringLiteral("供货商"), QStringLiteral("报损日期"),
                         QStringLiteral("登记人")},
                        {143, 97, 90, 76, 122, 60, 152, 151, 119, 117, 121, 98}, WaCols);
    lay->addWidget(sgWastageLst, 1);
    return ts;
}

QWidget *TpharmacyFrm::buildStock()
{
    QWidget *ts = page("tsKC");
    auto *lay = new QVBoxLayout(ts);
    lay->setContentsMargins(10, 10, 10, 10);
    lay->setSpacing(8);
    QHBoxLayout *bl = nullptr;
    QWidget *b = bar(ts, bl);
    bl->addWidget(caption(b, QStringLiteral("分类")));
    // Only the first two class names are offered. They keep positions 0 and 1, so classIdOf()
    // gives the same class here as for the full list in cbbClass. classNames() must hold at least
    // two entries for at(1).
    cbbType = choice(b, "cbbType", {StockLogic::classNames().at(0), StockLogic::classNames().at(1)}, 0);
    cbbType->setFixedWidth(100);
    bl->addWidget(cbbType);
    pnlkC = button(b, "pnlkC", QStringLiteral("查询"), 80);
    bl->addWidget(pnlkC);
    bl->addStretch();
    lay->addWidget(b);
    sgHerbLst = make(ts, "sgHerbLst",
                     {QStringLiteral("序号"), QStringLiteral("药品名称"), QStringLiteral("价格"), QStringLiteral("库存"),
                      QStringLiteral("库存单位"), QStringLiteral("参考剂量"), QStringLiteral("规格")},
                     {42, 153, 73, 71, 75, 98, 117}, HerbCols);
    lay->addWidget(sgHerbLst, 1);
    return ts;
}

// Qt calls this whenever the form becomes visible again. m_shown limits FormShow() to the first
// time, so dates chosen by the user survive a later hide and show.
void TpharmacyFrm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TpharmacyFrm::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    centrePanels();
}

// Places the two floating panels on their pages while they are not visible, so an open panel that
// the user has dragged stays where it is. isVisible() is also false for an open panel whose tab is
// not in front, and that one is placed anew.
void TpharmacyFrm::centrePanels()
{
    if (pnlPurchase && !pnlPurchase->isVisible())
        pnlPurchase->move(qMax(0, (tsCGJ->width() - pnlPurchase->width()) / 2),
                          qMax(0, (tsCGJ->height() - pnlPurchase->height()) / 2));
    if (pnlCountStockIn && !pnlCountStockIn->isVisible()) {
        // The height follows the page: 680 gives 580, which with y = 50 leaves 50 above and below.
        // Below a page height of 400 the panel stays at 300.
        pnlCountStockIn->resize(pnlCountStockIn->width(), qMax(300, tsRKD->height() - 100));
        pnlCountStockIn->move(qMax(0, (tsRKD->width() - pnlCountStockIn->width()) / 2), 50);
    }
}

// Runs once, on the first show. It applies the column widths, fills the staff list and sets the
// dates, but loads no list: prescriptions wait for the search button, and three of the other tabs
// load through pgChange().
void TpharmacyFrm::FormShow()
{
    // Pairs each grid with the key under which applyWidths() looks up its columns. A new grid
    // needs an entry of its own here.
    const QList<QPair<QString, QTableWidget *>> widths{
        {QStringLiteral("pharmacyFeeNo"), sgFeeNo},
        {QStringLiteral("pharmacyDecoctionRoom"), sgDecoctionRoom},
        {QStringLiteral("pharmacyItem"), sgItem},
        {QStringLiteral("pharmacyPurchaseLst"), sgPurchaseLst},
        {QStringLiteral("pharmacyPurchase"), sgPurchase},
        {QStringLiteral("pharmacyWastageLst"), sgWastageLst},
        {QStringLiteral("pharmacyStocCountLst"), sgStocCountLst},
        {QStringLiteral("pharmacyStocCount"), sgStocCount},
        {QStringLiteral("pharmacyHerbLst"), sgHerbLst},
        {QStringLiteral("pharmacyHerb"), sgHerb},
        {QStringLiteral("pharmacyStockInLst"), sgStockInLst},
        {QStringLiteral("pharmacyStockIn"), sgStockIn},
        {QStringLiteral("pharmacyCountStockIn"), sgCountStockIn},
    };
    for (const auto &w : widths)
        applyWidths(w.second, w.first);
    // The date boxes already got values in build(). They are set again because the form may be
    // built on one day and first shown on a later one.
    const QDate today = Clock::today();
    dtp1->setDate(today);
    fillStaff(cbbPurchaseEmployee);
    for (QDateEdit *d : {dt1, dt3, dt5, dt11})
        d->setDate(today.addDays(-30));
    for (QDateEdit *d : {dt2, dt4, dt6, dt12})
        d->setDate(today);
    centrePanels();
}

// Loads the stock, stock-in or purchase list when its tab is opened and the list still looks
// empty. The test is column 1 of the first row, so a list with rows is not fetched again, while a
// search that found nothing is repeated on the next visit.
void TpharmacyFrm::pgChange(int index)
{
    QWidget *w = pg->widget(index);
    if (w == tsKC && cell(sgHerbLst, 0, 1).isEmpty())
        pnlkCClick();
    else if (w == tsRKD && cell(sgStockInLst, 0, 1).isEmpty())
        pnlRKClick();
    else if (w == tsCGJ && cell(sgPurchaseLst, 0, 1).isEmpty())
        pnlSearchPurchaseClick();
}

// ---------------------------------------------------------------------------------------------
// 处方发药

void TpharmacyFrm::setAction(SaveAction action, bool visible)
{
    m_saveAction = action;
    pnlSave->setText(action == SaveAction::FinishDecoction ? kFinishDecoction : kDispense);
    pnlSave->setEnabled(visible);
    pnlSave->setVisible(visible);
}

// Reloads both lists of the tab. The date applies to the prescriptions only; the open decoction
// orders are fetched without one.
void TpharmacyFrm::pnlSearchNoClick()
{
    GetItemLst(sgFeeNo, QStringLiteral("0"), dtp1->date());
    pnlDJClick();
}

// Loads the prescriptions of one day into sg and m_prescriptions. The unnamed string parameter is
// not used. Grid, list, items and button are reset before the server is asked, so after a failed
// query nothing from the previous day can still be clicked.
void TpharmacyFrm::GetItemLst(QTableWidget *sg, const QString &, const QDate &dt)
{
    clear(sg);
    m_prescriptions.clear();
    // The items shown belong to no row of the new list.
    clear(sgItem);
    setAction(SaveAction::Dispense, false);
    TDMServer *dm = dmOrNull();
    if (!dm)
        return;
    Busy busy;
    const auto rows = PharmacyLogic::dayPrescriptions(*dm, ShopId, dt);
    if (!rows)
        return;
    // Row r of the grid must stay entry r of this list, because prescriptionAt() looks up by row
    // number. Sorting or filtering only the grid would break that link.
    m_prescriptions = *rows;
    setRows(sg, rows->size());
    for (int r = 0; r < rows->size(); ++r) {
        const PharmacyLogic::Prescription &p = rows->at(r);
        setRow(sg, r, {p.name, p.tel, p.decoction, PharmacyLogic::statusText(p)});
    }
}

// Returns null for a row outside the list, including a negative one for no selection and blank
// grid rows past the data. The pointer refers into m_prescriptions and must not be kept across a
// reload.
const PharmacyLogic::Prescription *TpharmacyFrm::prescriptionAt(int row) const
{
    return row >= 0 && row < m_prescriptions.size() ? &m_prescriptions[row] : nullptr;
}

// Same rule as prescriptionAt(): null outside the list, and valid only until m_decoctions is
// filled again.
const PharmacyLogic::DecoctionOrder *TpharmacyFrm::decoctionAt(int row) const
{
    return row >= 0 && row < m_decoctions.size() ? &m_decoctions[row] : nullptr;
}

void TpharmacyFrm::pnlDJClick()
{
    clear(sgDecoctionRoom);
    m_decoctions.clear();
    TDMServer *dm = dmOrNull();
    std::optional<QList<PharmacyLogic::DecoctionOrder>> rows;
    {
        // Busy lives only in this block and so ends before the grid is filled.
        Busy busy;
        rows = dm ? PharmacyLogic::openDecoctions(*dm, ShopId) : std::nullopt;
    }
    // No value means the query could not be made or failed, and the refresh button appears. An
    // empty list is a valid answer: the button is hidden and the grid just has no orders.
    pnlDJ->setVisible(!rows);
    if (!rows)
        return;
    m_decoctions = *rows;
    setRows(sgDecoctionRoom, rows->size());
    for (int r = 0; r < rows->size(); ++r) {
        const PharmacyLogic::DecoctionOrder &o = rows->at(r);
        setRow(sgDecoctionRoom, r, {o.patName, o.tel, o.type, PharmacyLogic::statusText(o), o.date});
    }
}

// Fills the item grid for one prescription, identified by its number together with outpatNum. Both
// lists of the tab use it, so sgItem shows the items of whichever row was clicked last.
void TpharmacyFrm::getItem(const QString &prno, const QString &outpatNum)
{
    clear(sgItem);
    TDMServer *dm = dmOrNull();
    if (!dm)
        return;
    Busy busy;
    const auto items = PharmacyLogic::paidItems(*dm, ShopId, prno, outpatNum);
    if (!items)
        return;
    setRows(sgItem, items->size());
    for (int r = 0; r < items->size(); ++r) {
        const PharmacyLogic::Item &it = items->at(r);
        setRow(sgItem, r, {QString::number(r + 1), it.name, it.dosage, it.unit, it.days, it.num, it.bigUnit});
        // The id is written by itself to ItemId, as it is not among the seven headed values of
        // setRow().
        setCell(sgItem, r, ItemId, it.itemId);
    }
}

// Shows the items of the clicked prescription. The button is offered only while it has not been
// dispensed; a finished one still shows its items. A blank row gives null, which clears the items
// and hides the button.
void TpharmacyFrm::sgFeeNoClick()
{
    clear(sgItem);
    const PharmacyLogic::Prescription *p = prescriptionAt(currentRow(sgFeeNo));
    setAction(SaveAction::Dispense, p && !p->dispensed);
    if (p && !p->prNo.isEmpty())
        getItem(p->prNo, p->outpatNum);
}

void TpharmacyFrm::sgDecoctionRoomClick()
{
    clear(sgItem);
    // Until setAction() runs below, the button still carries the action of the row clicked before,
    // perhaps a dispensing. It is disabled so that it cannot be used while the items are loading.
    pnlSave->setEnabled(false);
    const PharmacyLogic::DecoctionOrder *o = decoctionAt(currentRow(sgDecoctionRoom));
    if (o && !o->prNo.isEmpty())
        getItem(o->prNo, o->outpatNum);
    setAction(SaveAction::FinishDecoction, o && !o->done);
}

// Carries out the action last set by setAction(): finishing a decoction or dispensing a
// prescription. Both grids keep a current row, so m_saveAction and not the selection decides which
// one counts. On success the list entry and its status cell are updated in place, without a new
// query.
void TpharmacyFrm::pnlSaveClick()
{
    TDMServer *dm = dmOrNull();
    Interaction &ui = Interaction::current();
    if (m_saveAction == SaveAction::FinishDecoction) {
        const int r = currentRow(sgDecoctionRoom);
        const PharmacyLogic::DecoctionOrder *o = decoctionAt(r);
        if (!o || o->prNo.isEmpty()) {
            ui.showMessage(PharmacyLogic::kMsgNoDecoction);
            return;
        }
        if (!dm)
            return;
        const PharmacyLogic::Decoction out = PharmacyLogic::finishDecoction(*dm, ShopId, o->prNo, o->patId);
        // AlreadyDone is handled like Done, since the order is finished in both cases and only the
        // row on screen was out of date. On any other result the row and the button stay as they
        // are, so the user can try again.
        if (out == PharmacyLogic::Decoction::Done || out == PharmacyLogic::Decoction::AlreadyDone) {
            // Changed through the list, as o is a pointer to const. The status text is then made
            // from the changed entry, which keeps cell and list in step.
            m_decoctions[r].done = true;
            setCell(sgDecoctionRoom, r, DecState, PharmacyLogic::statusText(m_decoctions[r]));
            setAction(SaveAction::FinishDecoction, false);
        } else {
            ui.showMessage(PharmacyLogic::kMsgDecoctionFailed);
        }
        return;
    }
    const int r = currentRow(sgFeeNo);
    const PharmacyLogic::Prescription *p = prescriptionAt(r);
    if (!p || !dm)
        return;
    // The button is hidden for a dispensed row, but the current row is read afresh here and may be
    // another than the one clicked, for instance after moving with the keyboard, which sends no
    // cellClicked.
    if (p->dispensed) {
        ui.showMessage(PharmacyLogic::kMsgDispensed);
        return;
    }
    PharmacyLogic::Dispense out;
    {
        // The block ends Busy before a message can be shown.
        Busy busy;
        out = PharmacyLogic::dispense(*dm, ShopId, p->prNo, p->outpatNum);
    }
    // A prescription dispensed elsewhere in the meantime is marked in the same way as one
    // dispensed now. The message differs by result and comes after the row has been updated.
    if (out == PharmacyLogic::Dispense::Done || out == PharmacyLogic::Dispense::AlreadyDispensed) {
        m_prescriptions[r].dispensed = true;
        setCell(sgFeeNo, r, FeeStatus, PharmacyLogic::statusText(m_prescriptions[r]));
        setAction(SaveAction::Dispense, false);
    }
    const QString text = PharmacyLogic::message(out);
    if (!text.isEmpty())
        ui.showMessage(text);
}

// ---------------------------------------------------------------------------------------------
// 库存

void TpharmacyFrm::pnlkCClick()
{
    clear(sgHerbLst);
    TDMServer *dm = dmOrNull();
    if (!dm)
        return;
    Busy busy;
    const auto rows = PharmacyLogic::stockList(*dm, ShopId, StockLogic::classIdOf(cbbType->currentIndex()));
    if (!rows)
        return;
    QList<QStringList> cells;
    cells.reserve(rows->size());
    for (int r = 0; r < rows->size(); ++r) {
        const PharmacyLogic::StockRow &s = rows->at(r);
        // Eleven values, matching HerbCols. The first seven follow the headings; id, aid, supplier
        // and unit go into the columns behind them.
        cells.append({QString::number(r + 1), s.name, s.price, s.stock, s.bigUnit, s.dosage, s.spec, s.id, s.aid,
                      s.supplier, s.unit});
    }
    fill(sgHerbLst, cells);
}

// ---------------------------------------------------------------------------------------------
// 采购计划单

void TpharmacyFrm::pnlSearchPurchaseClick()
{
    clear(sgPurchaseLst);
    clear(sgPurchase);
    TDMServer *dm = dmOrNull();
    if (!dm)
        return;
    Busy busy;
    const auto rows = PurchaseLogic::plans(*dm, ShopId, dt1->date(), dt2->date());
    if (!rows)
        return;
    setRows(sgPurchaseLst, rows->size());
    for (int r = 0; r < rows->size(); ++r) {
        const PurchaseLogic::Plan &p = rows->at(r);
        setRow(sgPurchaseLst, r, {p.purchaseNo, p.applicant, p.status, p.date});
    }
}

void TpharmacyFrm::sgPurchaseLstClick()
{
    clear(sgPurchase);
    const int r = currentRow(sgPurchaseLst);
    // A blank row or no selection yields an empty number, and the detail grid then simply stays
    // empty.
    const QString no = r >= 0 ? cell(sgPurchaseLst, r, PlanNo) : QString();
    TDMServer *dm = dmOrNull();
    if (no.isEmpty() || !dm)
        return;
    Busy busy;
    const auto items = PurchaseLogic::planItems(*dm, ShopId, no);
    if (!items)
        return;
    setRows(sgPurchase, items->size());
    for (int i = 0; i < items->size(); ++i) {
        const PurchaseLogic::PlanItem &it = items->at(i);
        setRow(sgPurchase, i, {it.name, it.num, it.unit, it.spec, it.supplier, it.classId, it.id, it.aid});
    }
}

// Exports the items of the plan on display, not the list of plans. An empty first cell counts as
// no data, so a plan must have been clicked first.
void TpharmacyFrm::pnlBtnDC1Click()
{
    if (cell(sgPurchase, 0, 0).isEmpty()) {
        Interaction::current().showMessage(PurchaseLogic::kMsgNoData);
        return;
    }
    exportGrid(sgPurchase, QStringLiteral("采购单"));
}

void TpharmacyFrm::pnlBtnXDDClick()
{
    // Centred anew on each opening, because the page may have changed its size; an earlier dragged
    // position is given up.
    pnlPurchase->move(qMax(0, (tsCGJ->width() - pnlPurchase->width()) / 2),
                      qMax(0, (tsCGJ->height() - pnlPurchase->height()) / 2));
    pnlPurchase->show();
    pnlPurchase->raise();
}

// Only hides the panel. The goods in sgHerb and the quantities entered there are still present
// when it is opened again; a new search or a successful save clears them.
void TpharmacyFrm::pnlClosepnlPurchaseClick()
{
    pnlPurchase->hide();
}

// Lists the goods of the chosen class for the stock limit in cbbStock. The grid is cleared first,
// so quantities already entered are lost, even when the limit is then refused with a message.
void TpharmacyFrm::pnl19Click()
{
    clear(sgHerb);
    const auto limit = PurchaseLogic::threshold(cbbStock->currentText());
    if (!limit) {
        Interaction::current().showMessage(PurchaseLogic::kMsgThreshold);
        return;
    }
    TDMServer *dm = dmOrNull();
    if (!dm)
        return;
    Busy busy;
    const auto rows = PurchaseLogic::candidates(*dm, ShopId, *limit, StockLogic::classIdOf(cbbClass->currentIndex()));
    if (!rows)
        return;
    // One row more than there are candidates: 5 goods give 6 rows, the last one blank, and no
    // goods still leave one blank row.
    sgHerb->setRowCount(int(rows->size()) + 1);
    for (int r = 0; r < rows->size(); ++r) {
        const PurchaseLogic::Candidate &c = rows->at(r);
        // The empty string holds the place of CandQty. Without it, the columns from the
        // specification on would move one to the left.
        setRow(sgHerb, r, {c.name, c.stock, QString(), c.spec, c.unit, c.supplier, c.id});
    }
}

// A double click in the supplier column opens the supplier form with this grid as its target.
// Other columns do nothing here. The target is set before the form is shown.
void TpharmacyFrm::sgHerbDblClick()
{
    if (sgHerb->currentColumn() != CandSupplier)
        return;
    TCPFrm *cp = suppliers();
    cp->setTarget(sgHerb, TCPFrm::Target::Candidates);
    cp->show();
    cp->raise();
    cp->Timer1->start();
}

// Collects the panel's rows into one request, saves it as a purchase plan and then opens the last
// plan of the reloaded list. When saving fails, the grid and the panel stay as they are, so the
// entries are not lost.
void TpharmacyFrm::pnl21Click()
{
    PurchaseLogic::Request req;
    req.shopId = ShopId;
    req.userName = UserName;
    // With nothing selected the applicant is sent as an empty string, and PurchaseLogic::save()
    // has to deal with it.
    req.applicant = cbbPurchaseEmployee->currentIndex() >= 0 ? cbbPurchaseEmployee->currentText() : QString();
    req.classId = StockLogic::classIdOf(cbbClass->currentIndex());
    // All rows are passed on, including the blank last one and those without a quantity. No choice
    // is made here; that is left to save().
    for (int r = 0; r < sgHerb->rowCount(); ++r)
        req.lines << PurchaseLogic::Line{cell(sgHerb, r, CandId),   cell(sgHerb, r, CandName), cell(sgHerb, r, CandQty),
                                         cell(sgHerb, r, CandSpec), cell(sgHerb, r, CandUnit),
                                         cell(sgHerb, r, CandSupplier)};
    TDMServer *dm = dmOrNull();
    if (!dm)
        return;
    PurchaseLogic::Outcome out;
    {
        Busy busy;
        out = PurchaseLogic::save(*dm, req);
    }
    // The message and the saved flag are separate: a text may come with success or with failure,
    // so it is shown before the flag is looked at.
    if (!out.message.isEmpty())
        Interaction::current().showMessage(out.message);
    if (!out.saved)
        return;
    clear(sgHerb);
    // Repeats the search with the dates now in dt1 and dt2, so the list and the row picked below
    // depend on that range. This also clears the detail grid.
    pnlSearchPurchaseClick();
    const int last = sgPurchaseLst->rowCount() - 1;
    // With no plans in range the last row may be missing or blank, and then nothing is selected.
    if (last >= 0 && !cell(sgPurchaseLst, last, PlanNo).isEmpty()) {
        sgPurchaseLst->setCurrentCell(last, 0);
        // setCurrentCell() does not send cellClicked, so the items have to be loaded by a direct
        // call.
        sgPurchaseLstClick();
    }
    pnlPurchase->hide();
}

// Deletes the plan in the current row after a question. The number is read before the user is
// asked, so an empty row ends here without a dialog.
void TpharmacyFrm::N1Click()
{
    const int r = currentRow(sgPurchaseLst);
    const QString no = r >= 0 ? cell(sgPurchaseLst, r, PlanNo) : QString();
    TDMServer *dm = dmOrNull();
    if (no.isEmpty() || !dm)
        return;
    Interaction &ui = Interaction::current();
    if (!ui.question(PurchaseLogic::kMsgDeleteAsk))
        return;
    const QString text = PurchaseLogic::remove(*dm, ShopId, no);
    ui.showMessage(text);
    // remove() reports its result only as text. Comparing with kMsgDeleted is how success is
    // recognised; after any other text the list is left unchanged.
    if (text == PurchaseLogic::kMsgDeleted)
        pnlSearchPurchaseClick();
}

// ---------------------------------------------------------------------------------------------
// 物品入库

void TpharmacyFrm::pnlRKClick()
{
    clear(sgStockInLst);
    clear(sgStockIn);
    TDMServer *dm = dmOrNull();
    if (!dm)
        return;
    Busy busy;
    const auto rows = StockInOdLogic::documents(*dm, ShopId, dt3->date(), dt4->date());
    if (!rows)
        return;
    setRows(sgStockInLst, rows->size());
    for (int r = 0; r < rows->size(); ++r) {
        const StockInOdLogic::Document &d = rows->at(r);
        setRow(sgStockInLst, r, {d.stockinNo, d.employee, d.purchaseNo, d.date});
    }
}

void TpharmacyFrm::sgStockInLstClick()
{
    clear(sgStockIn);
    const int r = currentRow(sgStockInLst);
    const QString no = r >= 0 ? cell(sgStockInLst, r, DocNo) : QString();
    TDMServer *dm = dmOrNull();
    if (no.isEmpty() || !dm)
        return;
    Busy busy;
    const auto lines = StockInOdLogic::lines(*dm, ShopId, no);
    if (!lines)
        return;
    // One row is added for the total. With 3 lines the grid has 4 rows and the total goes to row
    // 3; if the amount is not above zero, that row stays blank.
    sgStockIn->setRowCount(int(lines->rows.size()) + 1);
    for (int i = 0; i < lines->rows.size(); ++i) {
        const StockInOdLogic::Line &l = lines->rows.at(i);
        setRow(sgStockIn, i, {l.name, l.qty, l.unit, l.price, l.spec, l.area, l.batch, l.producedDate, l.supplier});
        // The second call starts at column LineId, so id and aid land in 14 and 15, clear of the
        // headed columns.
        setRow(sgStockIn, i, {l.id, l.aid}, LineId);
    }
    if (lines->amount > 0) {
        const int last = sgStockIn->rowCount() - 1;
        // Caption and amount take the first two columns, under name and quantity, because no start
        // column is given.
        setRow(sgStockIn, last,
               {StockInOdLogic::kAmountCaption, Rounding::format(lines->amount, 0) + QStringLiteral("元")});
    }
}

void TpharmacyFrm::pnl109Click()
{
    // Same size and position as in centrePanels(). The two places have to be changed together, or
    // the panel would jump between them.
    pnlCountStockIn->resize(pnlCountStockIn->width(), qMax(300, tsRKD->height() - 100));
    pnlCountStockIn->move(qMax(0, (tsRKD->width() - pnlCountStockIn->width()) / 2), 50);
    pnlCountStockIn->show();
    pnlCountStockIn->raise();
}

void TpharmacyFrm::pnl112Click()
{
    pnlCountStockIn->hide();
}

// Fills the statistics for dt11 to dt12. It runs only on the panel's search button; opening the
// panel does not start a query.
void TpharmacyFrm::pnl118Click()
{
    clear(sgCountStockIn);
    TDMServer *dm = dmOrNull();
    if (!dm)
        return;
    Busy busy;
    const auto stats = StockInOdLogic::statistics(*dm, ShopId, dt11->date(), dt12->date());
    if (!stats)
        return;
    const int n = int(stats->rows.size());
    // Room for the rows, a blank one and, if there is a positive total, a row for that. With n = 5
    // and a total the grid has 7 rows: 0 to 4 hold data, 5 is blank and 6 takes the total.
    sgCountStockIn->setRowCount(n + 1 + (stats->total > 0 ? 1 : 0));
    for (int r = 0; r < n; ++r) {
        const StockInOdLogic::StatRow &s = stats->rows.at(r);
        setRow(sgCountStockIn, r, {s.name, s.qty, s.price, s.unit, s.amount});
    }
    if (stats->total > 0)
        setRow(sgCountStockIn, n + 1, {StockInOdLogic::kTotalCaption, Rounding::format(stats->total, 0)}, 3);
}

void TpharmacyFrm::pnl25Click()
{
    TStockInOdFrm *f = stockIn();
    f->show();
    f->raise();
    f->Timer1->start();
}

// ---------------------------------------------------------------------------------------------
// 损耗

void TpharmacyFrm::pnlHSClick()
{
    clear(sgWastageLst);
    TDMServer *dm = dmOrNull();
    if (!dm)
        return;
    Busy busy;
    const auto list = WastageLogic::list(*dm, ShopId, dt5->date(), dt6->date());
    if (!list)
        return;
    const int n = int(list->rows.size());
    // The total row exists only when there are records: 4 records give 5 rows with the total in
    // row 4, and none give no total at all. The test is the number of records, not the sum as in
    // the stock-in grids.
    setRows(sgWastageLst, n + (n > 0 ? 1 : 0));
    for (int r = 0; r < n; ++r) {
        const WastageLogic::Row &w = list->rows.at(r);
        setRow(sgWastageLst, r, {w.name, w.qty, w.unit, w.price, w.amount, w.spec, w.area, w.batch, w.producedDate,
                                 w.supplier, w.date, w.employee});
        setRow(sgWastageLst, r, {w.id, w.aid}, WaId);
    }
    if (n > 0)
        setRow(sgWastageLst, n, {WastageLogic::kTotalCaption, Rounding::format(list->total, 1)}, WaPrice);
}

void TpharmacyFrm::pnl123Click()
{
    // The first name cell tells whether a list is loaded. The export takes the grid as it stands,
    // with its total row.
    if (cell(sgWastageLst, 0, 0).isEmpty()) {
        Interaction::current().showMessage(WastageLogic::kMsgEmpty);
        return;
    }
    exportGrid(sgWastageLst, QStringLiteral("损耗单"));
}

void TpharmacyFrm::pnl32Click()
{
    TWastageFrm *f = wastage();
    f->show();
    f->raise();
}

// ---------------------------------------------------------------------------------------------
// Dialogs

void TpharmacyFrm::pnlAddGoodsClick()
{
    TAddGoodsFrm *f = addGoods();
    f->show();
    f->raise();
}

void TpharmacyFrm::pnlPCClick()
{
    TCPFrm *f = suppliers();
    f->show();
    f->raise();
    f->Timer1->start();
}

// Creates the dialog on first use and returns the same one afterwards. The form is its parent and
// deletes it. ShopId is copied on every call, not just at creation, so a changed value on this
// form reaches the dialog; open it through this method for that reason.
TAddGoodsFrm *TpharmacyFrm::addGoods()
{
    if (!m_addGoods)
        m_addGoods = new TAddGoodsFrm(this);
    m_addGoods->ShopId = ShopId;
    return m_addGoods;
}

// One supplier form serves the supplier buttons, the candidate grid and the stock-in form. Callers
// that want the choice written to a grid set the target after getting the form from here.
TCPFrm *TpharmacyFrm::suppliers()
{
    if (!m_cp)
        m_cp = new TCPFrm(this);
    m_cp->ShopId = ShopId;
    return m_cp;
}

// Creates the stock-in form on first use and passes on ShopId and UserName at each call.
TStockInOdFrm *TpharmacyFrm::stockIn()
{
    if (!m_stockIn) {
        m_stockIn = new TStockInOdFrm(this);
        // Connected only at creation. Outside this block each opening would add another
        // connection, and one booking would reload the list several times.
        connect(m_stockIn, &TStockInOdFrm::booked, this, &TpharmacyFrm::pnlRKClick);
        // The stock-in form does not open the supplier form itself. It sends the grid that wants a
        // supplier, and this form passes it on with the StockIn target, where sgHerbDblClick()
        // uses Candidates.
        connect(m_stockIn, &TStockInOdFrm::supplierPick, this, [this](QTableWidget *target) {
            TCPFrm *cp = suppliers();
            cp->setTarget(target, TCPFrm::Target::StockIn);
            cp->show();
            cp->raise();
            cp->Timer1->start();
        });
    }
    m_stockIn->ShopId = ShopId;
    m_stockIn->UserName = UserName;
    return m_stockIn;
}

// Works like stockIn(): created once, with the saved signal connected once to reload the wastage
// list, and given the current ShopId and UserName on each call.
TWastageFrm *TpharmacyFrm::wastage()
{
    if (!m_wastage) {
        m_wastage = new TWastageFrm(this);
        connect(m_wastage, &TWastageFrm::saved, this, &TpharmacyFrm::pnlHSClick);
    }
    m_wastage->ShopId = ShopId;
    m_wastage->UserName = UserName;
    return m_wastage;
}
