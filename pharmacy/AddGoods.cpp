#include "pharmacy/AddGoods.h"

#include "core/Grid.h"
#include "core/Interaction.h"
#include "core/ItemName.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/UDMServer.h"
#include "pharmacy/AddGoodsLogic.h"
#include "pharmacy/PharmacyGrid.h"
#include "pharmacy/StockLogic.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace Grid;
using namespace PharmacyGrid;

TAddGoodsFrm::TAddGoodsFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("添加新物品"))
{
    setObjectName(QStringLiteral("AddGoodsFrm"));
    setModal(false);
    resize(380, 430);
    QWidget *c = center();
    int top = 24;
    auto label = [&](const QString &text) {
        auto *l = caption(c, text);
        l->setGeometry(20, top, 80, 28);
    };
    auto edit = [&](const QString &text, const char *name) {
        label(text);
        auto *e = new QLineEdit(c);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(110, top, 220, 28);
        top += 40;
        return e;
    };
    auto combo = [&](const QString &text, const char *name, const QStringList &items, int current, bool editable) {
        label(text);
        auto *b = choice(c, name, items, current, editable);
        b->setGeometry(110, top, 220, 28);
        top += 40;
        return b;
    };
    cbbClass = combo(QStringLiteral("分类"), "cbbClass", StockLogic::classNames(), 0, false);
    edtName = edit(QStringLiteral("物品名称"), "edtName");
    edtPrice = edit(QStringLiteral("售价"), "edtPrice");
    edtSpec = edit(QStringLiteral("规格"), "edtSpec");
    cbbUseUnit = combo(QStringLiteral("使用单位"), "cbbUseUnit", AddGoodsLogic::useUnits(), 0, true);
    cbbSaleUint = combo(QStringLiteral("销售单位"), "cbbSaleUint", AddGoodsLogic::saleUnits(), 0, true);
    edtStock = edit(QStringLiteral("库存"), "edtStock");
    edtStock->setText(QStringLiteral("0"));
    pnl15 = button(c, "pnl15", QStringLiteral("清除"), 100);
    pnl15->move(70, top + 10);
    pnl14 = button(c, "pnl14", QStringLiteral("保存"), 100);
    pnl14->move(200, top + 10);
    connect(pnl14, &TPanel::clicked, this, &TAddGoodsFrm::pnl14Click);
    connect(pnl15, &TPanel::clicked, this, &TAddGoodsFrm::pnl15Click);
}

void TAddGoodsFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    TMainWinFrm::SetPnlRgn(pnl14);
    TMainWinFrm::SetPnlRgn(pnl15);
}

void TAddGoodsFrm::pnl15Click()
{
    edtName->clear();
    edtPrice->clear();
    edtSpec->clear();
    edtStock->setText(QStringLiteral("0"));
}

void TAddGoodsFrm::pnl14Click()
{
    AddGoodsLogic::Input in;
    in.classIndex = cbbClass->currentIndex();
    in.name = edtName->text();
    in.price = edtPrice->text();
    in.spec = edtSpec->text();
    in.useUnit = cbbUseUnit->currentText();
    in.saleUnit = cbbSaleUint->currentText();
    in.stock = edtStock->text();
    if (!in.name.trimmed().isEmpty())
        edtName->setText(ItemName::normalised(in.name));
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    AddGoodsLogic::Outcome out;
    {
        Busy busy;
        out = AddGoodsLogic::save(*dm, ShopId, in);
        // The prescription pages find the new item at once.
        if (out.saved == AddGoodsLogic::Saved::Yes && MainWinFrm)
            MainWinFrm->GetHerbPriceList();
    }
    if (!out.message.isEmpty())
        Interaction::current().showMessage(out.message);
    if (out.saved == AddGoodsLogic::Saved::Yes)
        emit saved(out.id);
}
