#pragma once
// The service packages of one customer, TBuyVipFrm ("购买服务套餐"), opened from the customer card's
// package label ("[购买]"/"查看"): the therapy items the clinic sells by class, their packages, the
// packages the customer holds and new choices; "购买" stores the choices unpaid in today's visit and
// hands over to the fee page; "退费" refunds the unused uses of the paid packages (BuyVipLogic, guarded
// so nothing is refunded twice; a package of 0 uses costs 0 a use). The card's label shows "查看" once a purchase was stored.
#include "billing/OpePackageLogic.h"
#include "core/FeeState.h"
#include "core/base.h"

#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QMenu;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

class TBuyVipFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TBuyVipFrm(QWidget *parent = nullptr);

    int patId = 0;
    // The customer card's package label ("[购买]"/"查看") the dialog was opened from.
    QPointer<QLabel> lblPay;
    QString prNo3;
    QString outpatNum;
    // The signed-in clinic, user and role (set by the opener).
    QString ShopId;
    QString UserId;
    QString Power; // the signed-in rights: a sale needs "收费"
    QString role;
    // After a stored purchase: shows the fee page with the visit the purchase went into.
    std::function<void(int patId, const QString &outpatNum)> onBought;

    void tmr1Timer();
    void GetPackage(int patId);
    void tvOpeClick(QTreeWidgetItem *node);
    void GetOpePackage(qint64 itemId);
    void sgPackageClick();
    void N1Click();
    void pnlSaveClick();
    void pnlBackFeeClick();
    void imgCloseClick();

    // A row of "已选择的套餐": a package the customer holds, or one chosen here and not stored yet.
    struct HeldRow {
        QString name;
        double price = 0;
        int times = 0;
        int left = 0;
        qint64 itemId = 0;
        qint64 id = 0;                  // held: the customer's package row; chosen: the clinic's package
        std::optional<FeeState> stored; // the stored fee state; none: chosen here
    };
    // The rows behind the grids, by grid row (nullptr for an empty row); the grids only show them.
    const HeldRow *heldAt(int row) const;
    const OpePackage::Package *packageAt(int row) const;

    QTreeWidget *tvOpe = nullptr;
    QGroupBox *grpPackage = nullptr;
    QTableWidget *sgPackage = nullptr;
    QGroupBox *grpPackageSel = nullptr;
    QTableWidget *sgPackageSel = nullptr;
    QMenu *pmSel = nullptr;
    QAction *N1 = nullptr;
    TPanel *pnlBackFee = nullptr;
    TPanel *pnlSave = nullptr;
    QTimer *tmr1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void build();
    int firstFreeRow() const;
    void clearHeld(int rows);
    void setHeld(int row, const HeldRow &h);
    // The card's package label and the customer list say what the patient holds now.
    void showMark(int pat);

    QList<OpePackage::Package> m_packages;
    QList<std::optional<HeldRow>> m_held;
};
