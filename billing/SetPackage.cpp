#include "billing/SetPackage.h"

#include "billing/OpePackage.h"
#include "billing/OpePackageLogic.h"
#include "core/UDMServer.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

namespace {
const int kItemRole = Qt::UserRole + 1;
}

TSetPackageFrm::TSetPackageFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("服务套餐设置"))
{
    setObjectName(QStringLiteral("TSetPackageFrm"));
    setModal(false);
    resize(900, 520);

    auto *lay = new QHBoxLayout(pnlBaseCenter);
    lay->setContentsMargins(12, 12, 12, 12);
    lay->setSpacing(12);
    tvOpe = new QTreeWidget(pnlBaseCenter);
    tvOpe->setObjectName(QStringLiteral("tvOpe"));
    tvOpe->setHeaderHidden(true);
    tvOpe->setFixedWidth(220);
    for (const QString &cls : OpePackage::kClasses)
        new QTreeWidgetItem(tvOpe, {cls});
    lay->addWidget(tvOpe);
    fraPackage = new TOpePackageFra(pnlBaseCenter);
    lay->addWidget(fraPackage, 1);
    connect(tvOpe, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { tvOpeClick(node); });
    connect(tvOpe, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) { tvOpeClick(node); });
}

void TSetPackageFrm::setUser(const QString &shopId, const QString &userName)
{
    fraPackage->ShopId = shopId;
    fraPackage->UserName = userName;
}

void TSetPackageFrm::tvOpeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    if (!node->parent()) {
        fraPackage->selectRoot(node->text(0));
        // A class's items are read on its first click and kept.
        if (node->childCount() > 0)
            return;
        TDMServer *dm = TDMServer::current();
        const auto items = dm ? OpePackage::readItems(*dm, node->text(0)) : std::nullopt;
        if (!items)
            return;
        for (const TOpeAndHerb &o : *items) {
            auto *child = new QTreeWidgetItem(node, {o.name});
            child->setData(0, kItemRole, o.OpeId);
        }
        tvOpe->expandAll();
        return;
    }
    TOpeAndHerb item;
    item.OpeId = node->data(0, kItemRole).toInt();
    item.name = node->text(0);
    fraPackage->selectItem(item, node->parent()->text(0));
}
