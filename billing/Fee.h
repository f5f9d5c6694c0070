#pragma once
// The cashier's page TFeeFrm, docked into the main window's sheet tsFee (tile and menu "收费", after the
// rights test): the day's visits, one visit's items, the discount spread, the payment over five means,
// settlement and refund (FeeLogic does the arithmetic and the guarded transactions; D2, D5, D38).
// The report tabs carry their grids (column widths kept in COLW); their reports are not built here.
#include "billing/FeeLogic.h"

#include <QWidget>
#include <functional>
#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class TPanel;

class TFeeFrm : public QWidget {
    Q_OBJECT
public:
    explicit TFeeFrm(QWidget *parent = nullptr);

    // The signed-in clinic, cashier and rights (set by the main window's opener; tests set them).
    QString ShopId;
    QString UserId;
    QString Power;

    // Principal and gift balance of the open visit's patient.
    double payFee = 0;
    double payAddFee = 0;
    // 1 from a successful settlement until another visit is opened.
    int SaveState = 0;

    void FormShow();
    void GetItemLst(QTableWidget *sg, const QDate &dt, const QString &patid = QString());
    void pnlSearchFeeClick();
    void sgFeeNoClick();
    void GetPay(const QString &patId);
    void edtRecFeeChange();
    void SetPer();
    void pnlWXClick();
    void pnlZFBClick();
    void pnlVIPClick();
    void pnlYHKClick();
    void pnlXJClick();
    void ClearEdtValue();
    void pnlJSClick();
    void pnlCZClick();
    void pgChange(int index);

    QTabWidget *pg = nullptr;
    QWidget *tsFee = nullptr;
    QWidget *tsDay = nullptr;
    QWidget *tsYear = nullptr;
    QWidget *tsBack = nullptr;
    QDateEdit *dtp1 = nullptr;
    TPanel *pnlSearchFee = nullptr;
    TPanel *pnlCZ = nullptr;
    QTableWidget *sgFeeNo = nullptr;
    QLabel *lbl1 = nullptr;
    QTableWidget *sgItem = nullptr;
    QWidget *pnlPay = nullptr;
    QLineEdit *edtFee = nullptr;
    QLineEdit *edtRecFee = nullptr;
    QLineEdit *edtDisFee = nullptr;
    QLineEdit *edtWX = nullptr;
    QLineEdit *edtZFB = nullptr;
    QLineEdit *edtVIP = nullptr;
    QLineEdit *edtXJ = nullptr;
    QLineEdit *edtYHK = nullptr;
    TPanel *pnlWX = nullptr;
    TPanel *pnlZFB = nullptr;
    TPanel *pnlVIP = nullptr;
    TPanel *pnlXJ = nullptr;
    TPanel *pnlYHK = nullptr;
    QLabel *lblVIP = nullptr;
    TPanel *pnlJS = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QTableWidget *sgItemDr = nullptr;
    QTableWidget *sgFeeYear = nullptr;
    QTableWidget *sgBakPayItem = nullptr;

    // The visit opened last, with its items as loaded.
    const FeeLogic::Open &openVisit() const { return m_open; }
    // The balance lblVIP's hint holds.
    double vipBalance() const { return m_balance; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void build();
    QWidget *buildFeeTab();
    QWidget *buildPayPanel();
    QWidget *buildReportTab(QTableWidget *&sg, const char *name, const QStringList &titles);
    void settle();
    void refund();
    // Shows the first failing check, or runs the transaction under the wait cursor.
    std::optional<FeeLogic::Outcome> run(const QString &bad,
                                         const std::function<FeeLogic::Outcome(TDMServer &)> &transaction);
    void setRowState(const QString &outpatNum, const QString &text);
    double field(QLineEdit *e) const;
    FeeLogic::Open openFor() const;

    bool m_shown = false;
    FeeLogic::Open m_open;
    QList<FeeLogic::SpreadRow> m_spread;
    double m_balance = 0;
    int m_lastTab = 0;
};
