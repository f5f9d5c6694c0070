/*
 * Collects write-off lines in a grid and hands them to WastageLogic::save as one request. Typing
 * in the search box looks items up, and picking a result fills a grid row together with the item's
 * id, which later ties the line to its stock. Saving reads the rows back as plain text, shows the
 * outcome's message and, on success, empties the grid and emits saved. The owner has to set ShopId
 * and UserName, since the search and the save use them and nothing here fills them.
 */
#include "pharmacy/Wastage.h"

#include "core/Grid.h"
#include "core/Interaction.h"
#include "core/Panel.h"
#include "core/UDMServer.h"
#include "pharmacy/DrugSrcModFra.h"
#include "pharmacy/PharmacyGrid.h"
#include "pharmacy/WastageLogic.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>

using namespace Grid;
using namespace PharmacyGrid;

namespace {
// Follows the order of the captions and widths given to the grid, so a column added here must be
// added there too. The item id lies outside this run, at column 14, past the nine captions.
enum { ColName, ColQty, ColUnit, ColPrice, ColSpec, ColArea, ColBatch, ColDate, ColSupplier };
}

TWastageFrm::TWastageFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("添加报损物品"))
{
    setObjectName(QStringLiteral("WastageFrm"));
    setModal(false);
    resize(900, 560);
    QWidget *c = center();
    search = new TDrugSearch(c, true);
    sgWastage1 = make(c, "sgWastage1",
                      {QStringLiteral("名称"), QStringLiteral("报损数量"), QStringLiteral("单位"), QStringLiteral("采购价格"),
                       QStringLiteral("规格"), QStringLiteral("产地"), QStringLiteral("生产批号"), QStringLiteral("生产日期"),
                       QStringLiteral("供货商")},
                      {143, 97, 90, 76, 60, 87, 94, 92, 111}, EntryCols, kAlways);
    sgWastage1->setContextMenuPolicy(Qt::CustomContextMenu);
    pm = new QMenu(sgWastage1);
    QAction *del = pm->addAction(QStringLiteral("删除该行"));
    del->setObjectName(QStringLiteral("N1"));
    connect(del, &QAction::triggered, this, &TWastageFrm::N1Click);
    connect(sgWastage1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pm->popup(sgWastage1->viewport()->mapToGlobal(p)); });
    m_staffCaption = caption(c, QStringLiteral("报损人"));
    cbbWastageEmployee = choice(c, "cbbWastageEmployee", {}, -1);
    pnl51 = button(c, "pnl51", QStringLiteral("保存"), 100);
    layoutContent();

    connect(search->edtDrug, &QLineEdit::textChanged, this, &TWastageFrm::edtDrugChange);
    connect(search, &TDrugSearch::picked, this, &TWastageFrm::DrugSrcModFra1lblAddClick);
    connect(pnl51, &TPanel::clicked, this, &TWastageFrm::pnl51Click);
    // Drops the connections from the close button to this window, so that imgCloseClick alone
    // answers a click. It has to come before the next line, or the new connection would be dropped
    // as well.
    disconnect(pnlBaseClose, &TPanel::clicked, this, nullptr);
    connect(pnlBaseClose, &TPanel::clicked, this, &TWastageFrm::imgCloseClick);
}

void TWastageFrm::layoutContent()
{
    // The grid pointer stays null until the constructor has built the grid, and nothing can be
    // placed before that.
    if (!sgWastage1)
        return;
    QWidget *c = center();
    const int w = c->width();
    const int h = c->height();
    search->place(10, 10, 320);
    const int bottom = 44;
    // With a height of 500 the grid gets 500 - 48 - 44 - 10 = 398 and ends at 446, ten pixels
    // above the bottom strip that starts at 456.
    sgWastage1->setGeometry(10, 48, w - 20, h - 48 - bottom - 10);
    m_staffCaption->setGeometry(w - 380, h - bottom, 70, 28);
    cbbWastageEmployee->setGeometry(w - 300, h - bottom, 170, 28);
    pnl51->move(w - 110, h - bottom);
    // The result panel has to lie above the grid where the two overlap.
    search->pnlDrugSrc->raise();
}

void TWastageFrm::resizeEvent(QResizeEvent *e)
{
    TBaseFrm::resizeEvent(e);
    layoutContent();
}

void TWastageFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    layoutContent();
    // Runs at each show rather than once in the constructor, because the same window is shown
    // again later.
    fillStaff(cbbWastageEmployee);
    // The keyboard works here at once: typing searches, Esc closes.
    activateWindow();
    search->edtDrug->setFocus();
}

void TWastageFrm::reject()
{
    // Esc closes as the close button does: the unsaved lines go.
    clear(sgWastage1);
    TBaseFrm::reject();
}

void TWastageFrm::edtDrugChange()
{
    search->search(ShopId);
}

void TWastageFrm::DrugSrcModFra1lblAddClick(TDrugSrcModFra *row)
{
    // The row of that item is refreshed; otherwise the first empty row, else a new one.
    int target = -1;
    for (int r = 0; r < sgWastage1->rowCount() && target < 0; ++r)
        if (cell(sgWastage1, r, ColItemId) == row->DrugId)
            target = r;
    // Runs only when no row holds the item yet, since the loop condition already fails once target
    // is set.
    for (int r = 0; r < sgWastage1->rowCount() && target < 0; ++r)
        if (cell(sgWastage1, r, ColName).trimmed().isEmpty())
            target = r;
    if (target < 0) {
        target = sgWastage1->rowCount();
        sgWastage1->setRowCount(target + 1);
    }
    // Quantity, price, area, batch and date are left alone, so picking an item that is already in
    // the grid keeps what was typed for it.
    setCell(sgWastage1, target, ColName, row->lblName->text());
    // The quantity is taken off the stock, so it is counted in the unit the stock is kept in.
    setCell(sgWastage1, target, ColUnit, row->Bigunit);
    setCell(sgWastage1, target, ColSpec, row->lblSpec->text());
    setCell(sgWastage1, target, ColSupplier, row->supplier);
    setCell(sgWastage1, target, ColItemId, row->DrugId);
    search->reset();
}

void TWastageFrm::imgDelClick()
{
    search->reset();
}

void TWastageFrm::N1Click()
{
    const int r = currentRow(sgWastage1);
    if (r < 0)
        return;
    sgWastage1->removeRow(r);
    // A blank row stays behind for the next pick.
    if (sgWastage1->rowCount() == 0)
        sgWastage1->setRowCount(1);
}

void TWastageFrm::pnl51Click()
{
    WastageLogic::Request req;
    req.shopId = ShopId;
    req.userName = UserName;
    req.employee = cbbWastageEmployee->currentIndex() >= 0 ? cbbWastageEmployee->currentText() : QString();
    // Entry is filled by position, so the cells must stand in the order of its fields. Blank rows
    // are passed on as well; save skips them.
    for (int r = 0; r < sgWastage1->rowCount(); ++r)
        req.rows << WastageLogic::Entry{cell(sgWastage1, r, ColName),   cell(sgWastage1, r, ColQty),
                                        cell(sgWastage1, r, ColUnit),   cell(sgWastage1, r, ColPrice),
                                        cell(sgWastage1, r, ColSpec),   cell(sgWastage1, r, ColArea),
                                        cell(sgWastage1, r, ColBatch),  cell(sgWastage1, r, ColDate),
                                        cell(sgWastage1, r, ColSupplier), cell(sgWastage1, r, ColItemId)};
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    WastageLogic::Outcome out;
    {
        // The inner block ends Busy before a message is shown.
        Busy busy;
        out = WastageLogic::save(*dm, req);
    }
    if (!out.message.isEmpty())
        Interaction::current().showMessage(out.message);
    // After a refused or failed save the rows stay for correction. With no lines at all the
    // outcome is neither saved nor has a message, so nothing happens.
    if (out.saved) {
        clear(sgWastage1);
        emit saved();
    }
}

void TWastageFrm::imgCloseClick()
{
    clear(sgWastage1);
    close();
}
