#pragma once
// Suppliers ("供应商"): the clinic's list with adding and changing, and the pick that writes a supplier's
// name into the "供货商" column of the purchase-plan candidates or of the stock-in entry grid. Opened
// by the pharmacy's buttons "供应商管理" and by a double click in those columns; created once.
#include "core/base.h"
#include "pharmacy/CPLogic.h"

#include <QPointer>

class QLineEdit;
class QMenu;
class QAction;
class QTableWidget;
class QTimer;
class TPanel;

class TCPFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TCPFrm(QWidget *parent = nullptr);

    QString ShopId;
    // The grid a pick writes into and its kind: the purchase candidates (column 5) or the stock-in
    // entry grid (column 8). Kept until another pick opener sets it.
    enum class Target { None, Candidates, StockIn };
    QPointer<QTableWidget> sgStockIn;
    Target targetTag = Target::None;
    void setTarget(QTableWidget *sg, Target target);

    void Timer1Timer();
    void GetShopCP();
    void imgAddClick();
    void N1Click();
    void pnlSaveClick();
    void Panel56Click();
    void sgCPDblClick();
    void imgCloseClick();

    QTableWidget *sgCP = nullptr;
    QLabel *imgAdd = nullptr;
    TPanel *pnlPro = nullptr;
    QWidget *pnlAddCp = nullptr;
    QLabel *pnlTitle = nullptr;
    TPanel *Panel56 = nullptr;
    QLineEdit *edtCpName = nullptr;
    QLineEdit *edtTel = nullptr;
    QLineEdit *edtContact = nullptr;
    QLineEdit *edtAddr = nullptr;
    TPanel *pnlSave = nullptr;
    TPanel *pnlHint = nullptr;
    QMenu *pm = nullptr;
    QAction *N1 = nullptr;
    QTimer *Timer1 = nullptr;

    // The supplier being changed (empty for a new one).
    QString editedId() const { return m_editedId; }
    // The last read failed: pnlPro offers "[刷新]" and its click reads again.
    bool readFailed() const { return m_readFailed; }

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build();
    void layoutContent();
    QString m_editedId;
    bool m_readFailed = false;
};
