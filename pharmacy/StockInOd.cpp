#include "pharmacy/StockInOd.h"

#include "core/Grid.h"
#include "core/Interaction.h"
#include "core/Panel.h"
#include "core/UDMServer.h"
#include "pharmacy/DrugSrcModFra.h"
#include "pharmacy/PharmacyGrid.h"
#include "pharmacy/StockInOdLogic.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>

using namespace Grid;
using namespace PharmacyGrid;

namespace {
enum { ColName, ColQty, ColUnit, ColPrice, ColSpec, ColArea, ColBatch, ColDate, ColSupplier };
enum { PlanNo, PlanApplicant, PlanDate };
}

TStockInOdFrm::TStockInOdFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("物品入库"))
{
    setObjectName(QStringLiteral("StockInOdFrm"));
    setModal(false);
    resize(1290, 640);
    build();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &TStockInOdFrm::Timer1Timer);
    connect(pnlRKD, &TPanel::clicked, this, &TStockInOdFrm::pnlRKDClick);
    connect(sgStockInLst_1, &QTableWidget::cellClicked, this, [this] { sgStockInLst_1Click(); });
    connect(sgStockIn_1, &QTableWidget::cellDoubleClicked, this, [this] { sgStockIn_1DblClick(); });
    connect(search->edtDrug, &QLineEdit::textChanged, this, &TStockInOdFrm::edtDrugChange);
    connect(search, &TDrugSearch::picked, this, &TStockInOdFrm::DrugSrcModFra1lblAddClick);
    connect(pnl27, &TPanel::clicked, this, &TStockInOdFrm::pnl27Click);
    disconnect(pnlBaseClose, &TPanel::clicked, this, nullptr);
    connect(pnlBaseClose, &TPanel::clicked, this, &TStockInOdFrm::imgCloseClick);
}

void TStockInOdFrm::build()
{
    QWidget *c = center();
    m_left = new QWidget(c);
    m_planTitle = new QLabel(QStringLiteral("采购计划单"), m_left);
    m_planTitle->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold;"));
    m_planTitle->setGeometry(0, 0, 200, 30);
    pnlRKD = button(m_left, "pnlRKD", QStringLiteral("刷新"), 70);
    pnlRKD->move(319, 1);
    pnlRKD->hide();
    sgStockInLst_1 = make(m_left, "sgStockInLst_1",
                          {QStringLiteral("采购单号"), QStringLiteral("申请人"), QStringLiteral("申请日期")},
                          {156, 92, 141}, 3);

    search = new TDrugSearch(c, false);

    sgStockIn_1 = make(c, "sgStockIn_1",
                       {QStringLiteral("名称"), QStringLiteral("入库数量"), QStringLiteral("单位"), QStringLiteral("采购价格"),
                        QStringLiteral("规格"), QStringLiteral("产地"), QStringLiteral("生产批号"), QStringLiteral("生产日期"),
                        QStringLiteral("供货商")},
                       {143, 78, 70, 76, 60, 60, 86, 118, 146}, EntryCols, kAlways);
    sgStockIn_1->setContextMenuPolicy(Qt::CustomContextMenu);
    pm = new QMenu(sgStockIn_1);
    QAction *del = pm->addAction(QStringLiteral("删除该行"));
    del->setObjectName(QStringLiteral("N1"));
    connect(del, &QAction::triggered, this, &TStockInOdFrm::N1Click);
    connect(sgStockIn_1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pm->popup(sgStockIn_1->viewport()->mapToGlobal(p)); });

    m_staffCaption = caption(c, QStringLiteral("入库人员"));
    cbbstockInEmployee = choice(c, "cbbstockInEmployee", {}, -1);
    pnl27 = button(c, "pnl27", QStringLiteral("入库"), 100);
    layoutContent();
}

void TStockInOdFrm::layoutContent()
{
    if (!sgStockIn_1)
        return;
    QWidget *c = center();
    const int w = c->width();
    const int h = c->height();
    const int leftW = 392;
    m_left->setGeometry(10, 10, leftW, h - 20);
    sgStockInLst_1->setGeometry(0, 34, leftW, h - 20 - 34);
    const int x = leftW + 22;
    search->place(x, 10, 320);
    const int bottom = 44;
    sgStockIn_1->setGeometry(x, 48, w - x - 10, h - 48 - bottom - 10);
    m_staffCaption->setGeometry(w - 380, h - bottom, 70, 28);
    cbbstockInEmployee->setGeometry(w - 300, h - bottom, 170, 28);
    pnl27->move(w - 110, h - bottom);
    search->pnlDrugSrc->raise();
}

void TStockInOdFrm::resizeEvent(QResizeEvent *e)
{
    TBaseFrm::resizeEvent(e);
    layoutContent();
}

void TStockInOdFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    layoutContent();
    fillStaff(cbbstockInEmployee);
}

void TStockInOdFrm::Timer1Timer()
{
    Timer1->stop();
    pnlRKDClick();
}

void TStockInOdFrm::pnlRKDClick()
{
    clear(sgStockInLst_1);
    TDMServer *dm = TDMServer::current();
    std::optional<QList<StockInOdLogic::OpenPlan>> plans;
    {
        Busy busy;
        plans = dm ? StockInOdLogic::openPlans(*dm, ShopId) : std::nullopt;
    }
    if (!plans) {
        pnlRKD->show();
        return;
    }
    pnlRKD->hide();
    setRows(sgStockInLst_1, plans->size());
    for (int r = 0; r < plans->size(); ++r)
        setRow(sgStockInLst_1, r, {plans->at(r).purchaseNo, plans->at(r).applicant, plans->at(r).date});
}

void TStockInOdFrm::sgStockInLst_1Click()
{
    clear(sgStockIn_1);
    const int r = currentRow(sgStockInLst_1);
    const QString no = r >= 0 ? cell(sgStockInLst_1, r, PlanNo) : QString();
    TDMServer *dm = TDMServer::current();
    if (no.isEmpty() || !dm)
        return;
    Busy busy;
    const auto entries = StockInOdLogic::planEntries(*dm, ShopId, no);
    if (!entries)
        return;
    setRows(sgStockIn_1, entries->size());
    for (int i = 0; i < entries->size(); ++i) {
        const StockInOdLogic::Entry &e = entries->at(i);
        setRow(sgStockIn_1, i, {e.name, QString(), e.unit, QString(), e.spec, QString(), QString(), QString(), e.supplier});
        setRow(sgStockIn_1, i, {e.classId, e.itemId, e.planAid, e.purchaseNo, e.planned}, ColClass);
        sgStockIn_1->item(i, ColName)->setToolTip(QStringLiteral("计划采购量 %1").arg(e.planned));
    }
}

void TStockInOdFrm::edtDrugChange()
{
    search->search(ShopId);
}

void TStockInOdFrm::DrugSrcModFra1lblAddClick(TDrugSrcModFra *row)
{
    int target = -1;
    bool present = false;
    for (int r = 0; r < sgStockIn_1->rowCount(); ++r)
        if (cell(sgStockIn_1, r, ColItemId) == row->DrugId)
            present = true;
    if (!present)
        for (int r = 0; r < sgStockIn_1->rowCount() && target < 0; ++r)
            if (cell(sgStockIn_1, r, ColName).trimmed().isEmpty())
                target = r;
    if (target < 0) {
        target = sgStockIn_1->rowCount();
        sgStockIn_1->setRowCount(target + 1);
    }
    setRow(sgStockIn_1, target,
           {row->lblName->text(), QString(), row->Bigunit, QString(), row->lblSpec->text()});
    setCell(sgStockIn_1, target, ColSupplier, row->supplier);
    // A found item belongs to no plan.
    setRow(sgStockIn_1, target, {row->classid, row->DrugId, QString(), QString(), QString()}, ColClass);
    search->reset();
}

void TStockInOdFrm::imgDelClick()
{
    search->reset();
}

void TStockInOdFrm::sgStockIn_1DblClick()
{
    if (sgStockIn_1->currentColumn() == ColSupplier)
        emit supplierPick(sgStockIn_1);
}

void TStockInOdFrm::N1Click()
{
    const int r = currentRow(sgStockIn_1);
    if (r < 0)
        return;
    sgStockIn_1->removeRow(r);
    if (sgStockIn_1->rowCount() == 0)
        sgStockIn_1->setRowCount(1);
}

void TStockInOdFrm::pnl27Click()
{
    StockInOdLogic::Request req;
    req.shopId = ShopId;
    req.userName = UserName;
    req.employee = cbbstockInEmployee->currentIndex() >= 0 ? cbbstockInEmployee->currentText() : QString();
    for (int r = 0; r < sgStockIn_1->rowCount(); ++r) {
        StockInOdLogic::Entry e;
        e.name = cell(sgStockIn_1, r, ColName);
        e.qty = cell(sgStockIn_1, r, ColQty);
        e.unit = cell(sgStockIn_1, r, ColUnit);
        e.price = cell(sgStockIn_1, r, ColPrice);
        e.spec = cell(sgStockIn_1, r, ColSpec);
        e.area = cell(sgStockIn_1, r, ColArea);
        e.batch = cell(sgStockIn_1, r, ColBatch);
        e.producedDate = cell(sgStockIn_1, r, ColDate);
        e.supplier = cell(sgStockIn_1, r, ColSupplier);
        e.classId = cell(sgStockIn_1, r, ColClass);
        e.itemId = cell(sgStockIn_1, r, ColItemId);
        e.planAid = cell(sgStockIn_1, r, ColPlanAid);
        e.purchaseNo = cell(sgStockIn_1, r, ColPlanNo);
        e.planned = cell(sgStockIn_1, r, ColPlanned);
        req.rows << e;
    }
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    StockInOdLogic::Outcome out;
    {
        Busy busy;
        out = StockInOdLogic::bookIn(*dm, req);
    }
    Interaction::current().showMessage(out.message);
    if (out.message == StockInOdLogic::kMsgPlanChanged) {
        clear(sgStockIn_1);
        pnlRKDClick();
    }
    if (out.saved) {
        // A booked grid is gone, so the same goods cannot be booked twice.
        clear(sgStockIn_1);
        pnlRKDClick();
        emit booked();
    }
}

void TStockInOdFrm::imgCloseClick()
{
    clear(sgStockIn_1);
    close();
}
