#pragma once
// One record card of the records window TPatMedFrm (300 pixels wide): date, the visit's ordinal, the
// diagnosis and the follow-up result, with the button "查看病历" that selects the record.
#include <QFrame>

class QLabel;
class TPanel;

class TMedModFra : public QFrame {
    Q_OBJECT
public:
    explicit TMedModFra(const QString &name, QWidget *parent = nullptr);

    // Lays the four lines and the button out; height = the button's bottom + 15.
    void Init();
    void setSelected(bool selected);

    int medId = 0;
    int preGrpId = 0;
    int prGrpNo = 0;
    int patId = 0;
    QString outpatNum;
    QString patInfo;
    QString year;

    QLabel *lblDate = nullptr;
    QLabel *lblTime = nullptr;
    QLabel *lblSyn = nullptr;
    QLabel *lblReturnPhone = nullptr;
    TPanel *pnlView = nullptr;

signals:
    void viewClicked(TMedModFra *card);

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    void paint(bool hover);
    QList<QLabel *> m_titles;
    bool m_selected = false;
};
