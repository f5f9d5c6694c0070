#pragma once
// The customer list, the front desk's home page docked into the main window's tsCustomer: search by name,
// telephone tail or day added, ten customers a page, and the row actions (register, edit, book, records,
// top-up, packages). Reads in CustomerLogic.
#include "frontdesk/CustomerLogic.h"
#include "frontdesk/PatListF.h"

#include <QWidget>
#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTimer;
class TPanel;

class TCustomerFrm : public QWidget {
    Q_OBJECT
public:
    explicit TCustomerFrm(QWidget *parent = nullptr);
    ~TCustomerFrm() override;

    // A money window changed the customer's balance or package mark: every list shows the stored figures
    // on that customer's cards.
    static void showMoneyOf(int patId);

    // The one search: a name or telephone tail when name is not empty, else the days [dt1, dt2).
    void GetPatLstByDate(const QString &name, const QDate &dt1, const QDate &dt2);
    void lblToday1Click();
    void lblTodayClick(int index); // 0..6: the seven ranges
    void edtPatNameChange();
    void cbbTotalPageChange();
    void pnlAddClick();
    void pnlAppClick();
    void pnlRVClick();
    void pnlRCClick();
    void rowAction(TPatListFrame *row, TPatListFrame::Action a);

    // The customers of the last search on the shown page.
    QList<TPatList> LstPat;
    int total() const { return m_total; }

    QWidget *pnlTop = nullptr;
    QLineEdit *edtPatName = nullptr;
    QLabel *imgSearch = nullptr;
    TPanel *pnlAdd = nullptr;
    TPanel *pnlApp = nullptr;
    TPanel *pnlRV = nullptr;
    TPanel *pnlRC = nullptr;
    QWidget *pnlTitle = nullptr;
    QScrollArea *sb = nullptr;
    std::array<TPatListFrame *, 10> arrPatList{};
    QWidget *pnlBottom = nullptr;
    QLabel *lblTotalPage = nullptr;
    QComboBox *cbbTotalPage = nullptr;
    QWidget *pnlDay = nullptr;
    std::array<QLabel *, 7> arrLblDay{};
    QLabel *pnlLoading = nullptr;
    QTimer *tmrInit = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build();
    void init();
    void showPage(int page);
    void setCurrent(int index);
    void fitRows();

    std::optional<CustomerList::Condition> m_cond;
    int m_total = 0;
    bool m_inited = false;
    bool m_filling = false;
};
