#pragma once
// The cashier's page TFeeFrm, docked into the main window's sheet tsFee (tile and menu "收费", after the
// rights test): the day's visits, one visit's items, the discount spread, the payment over five means,
// settlement and refund (FeeLogic does the arithmetic and the guarded transactions, so a second desk
// changes nothing).
// The tabs "日报表" (a month by day, all staff or one member with the commission, and the chart),
// "年报表" (by staff member) and "退费记录" (refunds of a month) run FeeReportLogic over the paid and
// refunded items; each grid exports to a spreadsheet (a month ends before the next month's 1st).
#include "billing/FeeLogic.h"
#include "billing/FeeReportLogic.h"

#include <QFuture>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QChartView;
class QVBoxLayout;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class TPanel;

namespace Gui {
class Steps;
}

class TFeeFrm : public QWidget {
    Q_OBJECT
public:
    // InSteps (the main window's tile): the tab "收费" is made at once, the report tabs one a turn after
    // it, so the open holds the window no longer than the first tab costs. A report tab switched to
    // before its turn is made at once; finishParts() makes every one that is left (the report operations
    // below call it first).
    enum class Parts { Whole, InSteps };
    explicit TFeeFrm(QWidget *parent = nullptr);
    explicit TFeeFrm(Parts parts, QWidget *parent = nullptr);
    ~TFeeFrm() override;
    void finishParts();
    bool partsLeft() const;

    // The signed-in clinic, cashier and rights (set by the main window's opener; tests set them).
    QString ShopId;
    QString UserId;
    QString Power;

    // The staff list of the clinic in the main window's order (names, ids, commission tiers); the opener
    // sets it before the page is first shown.
    QList<FeeReport::Staff> staff;

    // Principal and gift balance of the open visit's patient.
    double payFee = 0;
    double payAddFee = 0;
    // From a successful settlement until another visit is opened.
    bool Settled = false;

    // What pnlJS does for the open visit; its caption only shows it.
    enum class PayMode { Settle, Refund, Refunded };
    PayMode payMode() const { return m_mode; }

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
    // The package purchase: today's visits of the patient, with the purchase's visit opened.
    void showPurchase(const QString &patId, const QString &outpatNum);

    // ---- reports ----
    void MonthSales(const QString &yearText, const QString &monthText, QTableWidget *sg);
    void SetDay(QTableWidget *sg, int year, int month);
    void cbb1Change();
    void cbbMn2Change();
    void pnlDRpClick();
    void pnlYRPClick();
    void pnlTFClick();
    void pnlERT1Click();
    void pnlERT2Click();
    void pnlERT3Click();
    void Image1Click();
    void Image2Click();
    static void ClearSg_1(QTableWidget *sg);
    // A report's "查询" reads in the background: true until the newest query of each report is shown.
    bool reportLoading() const;
    inline static const QString kQuerying = QStringLiteral("查询中…");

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
    QComboBox *cbbDR = nullptr;
    QComboBox *cbbYear1 = nullptr;
    QComboBox *cbb1 = nullptr;
    TPanel *pnlDRp = nullptr;
    TPanel *pnlERT1 = nullptr;
    TPanel *Image1 = nullptr;
    TPanel *Image2 = nullptr;
    QChartView *Chart1 = nullptr; // made when first shown
    QTableWidget *sgItemDr = nullptr;
    QComboBox *cbbYear = nullptr;
    TPanel *pnlYRP = nullptr;
    TPanel *pnlERT2 = nullptr;
    QTableWidget *sgFeeYear = nullptr;
    QComboBox *cbbYear2 = nullptr;
    QComboBox *cbbMn2 = nullptr;
    TPanel *pnlTF = nullptr;
    TPanel *pnlERT3 = nullptr;
    QTableWidget *sgBakPayItem = nullptr;

    // The chart's bars as last filled: name and value, in the order of the grid's columns.
    QList<QPair<QString, double>> chartValues();

    // The visit opened last, with its items as loaded.
    const FeeLogic::Open &openVisit() const { return m_open; }
    // The received total as loaded: what a settlement spreads a discount from, or what a refund gives back.
    double loadedReceived() const { return m_recLoaded; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    enum class Tab { Day, Year, Back };
    void build(Parts parts);
    QWidget *buildFeeTab();
    QWidget *buildPayPanel();
    QWidget *tabPage(Tab t) const;
    // Makes the controls of a report tab once (shown at once when the tab is in front), and sets them
    // up as the first show does when the page was shown already.
    void ensureTab(Tab t);
    void buildDayTab();
    void buildYearTab();
    void buildBackTab();
    // What the first show sets up on a report tab: stored column widths, staff, months and years.
    void showTab(Tab t);
    void ensureStaff();
    void fill(QTableWidget *sg, const FeeReport::Table &t);
    void markTotals(QTableWidget *sg);
    void fillChart(const QList<double> &bars);
    // The month's chart, made the first time it is asked for (building it costs the page's first open).
    QChartView *chartView();
    void settle();
    void refund();
    // Shows the first failing check, or runs the transaction under the wait cursor.
    std::optional<FeeLogic::Outcome> run(const QString &bad,
                                         const std::function<FeeLogic::Outcome(TDMServer &)> &transaction);
    void setRowState(const QString &outpatNum, FeeState state);
    // Opens the listed visit of that number again, highlighted; false when it is not listed.
    bool reopen(const QString &outpatNum);
    double field(QLineEdit *e) const;
    FeeLogic::Open openFor() const;
    void setMode(PayMode mode);
    enum class Report { Daily, Yearly, Refunds };
    TPanel *queryButton(Report r) const;
    // Numbers a report's query and shows it busy; takeQuery is true (and ends the busy state) only
    // for the newest query of that report, whose result is the one to show.
    quint64 beginQuery(Report r);
    bool takeQuery(Report r, quint64 load);

    bool m_shown = false;
    bool m_tabBuilt[3] = {false, false, false};
    QPointer<Gui::Steps> m_steps; // the report tabs still to make, while there are
    QList<FeeLogic::Visit> m_visits; // the rows of sgFeeNo
    FeeLogic::Open m_open;
    QList<double> m_bars;                 // the chart's figures, kept until the chart is made
    QVBoxLayout *m_dayLayout = nullptr;   // where the chart goes
    QList<FeeLogic::SpreadRow> m_spread;
    double m_balance = 0;
    double m_fee = 0; // the subtotal as loaded
    double m_recLoaded = 0;
    PayMode m_mode = PayMode::Settle;
    int m_lastTab = 0;
    quint64 m_newestQuery[3] = {0, 0, 0};
    bool m_queryBusy[3] = {false, false, false};
    QList<QFuture<void>> m_queries;
};
