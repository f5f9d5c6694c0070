#pragma once
// One row of the customer list: the customer's data, package and balance texts, and the row actions.
// Ten of them stack in TCustomerFrm; the list's one handler serves every row (TCustomerFrm::rowAction).
#include <QFrame>

class QLabel;

class TPatListFrame : public QFrame {
    Q_OBJECT
public:
    enum class Action { Address, Records, Package, Balance, Edit, Appointment, Therapy };

    explicit TPatListFrame(const QString &name, QWidget *parent = nullptr);

    // Column positions shared with the list's heading: left and width of each of the 12 columns.
    static const QList<QPair<int, int>> &columns();
    static int rowWidth();

    void setBgColor(const QColor &c);
    // Shows one customer of the list.
    void showCustomer(int patId, const QString &name, const QString &gender, const QString &age, const QString &tel,
                      const QString &address, const QString &wrdate, int packageTagValue, const QString &vip,
                      const QString &pay);
    // After an edit: the texts as they stand in the registration dialog.
    void showEdited(const QString &name, const QString &gender, const QString &age, const QString &tel,
                    const QString &address);
    QString address() const { return m_address; }

    int PatId = 0;
    QString packageTag;
    QColor bgColor;

    QLabel *lblName = nullptr;
    QLabel *lblGender = nullptr;
    QLabel *lblAge = nullptr;
    QLabel *lblTel = nullptr;
    QLabel *lblAddress = nullptr;
    QLabel *lblWrDate = nullptr;
    QLabel *lblVIP = nullptr;
    QLabel *lblPay = nullptr;
    QLabel *lblMed = nullptr;  // 查看病历/回访
    QLabel *lblApp = nullptr;  // 添加预约
    QLabel *lblLL = nullptr;   // 理疗登记
    QLabel *lblUpt = nullptr;  // 修改资料

signals:
    void action(TPatListFrame *row, TPatListFrame::Action a);

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void setAddressText(const QString &address);
    void paintRow(const QColor &c);
    QString m_address;
};
