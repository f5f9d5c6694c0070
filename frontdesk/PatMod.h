#pragma once
// One patient card of the work list TRegListFrm (240 pixels wide): date, name with gender and age,
// telephone, diagnosis, fee with the visit label, the badge "完成", and two buttons: lblZL ("诊疗",
// "理疗" or "查看") opens the visit in the consultation, pnlBL ("历史记录" or "理疗记录") the history.
// The 100 cards are built with the list and only refilled; a card is in use while it is visible. What a
// card does is held in its members; the captions only show it.
#include "core/RegCodes.h"

#include <QDate>
#include <QFrame>

class QLabel;
class TPanel;

class TPatModFra : public QFrame {
    Q_OBJECT
public:
    // What lblZL offers: "诊疗" (today's consultation), "理疗" (today's therapy) or "查看".
    enum class Action { Consult, Therapy, View };

    explicit TPatModFra(const QString &name, QWidget *parent = nullptr);

    // Lays out the visible lines from the top; height = bottom of the buttons + 15.
    void Init();
    // clinicState Open, not selected, hidden, list colours, badge hidden.
    void Clear();
    // The open visit's colours (selected) or the list's.
    void setSelected(bool selected);
    // The badge "完成" / "已完成".
    void showBadge(bool shown, const QString &caption = QString());
    bool badgeShown() const;
    // Sets the action and lblZL's caption.
    void setAction(Action action);
    Action action() const { return m_action; }

    int PatId = 0;
    int Id = 0;
    ClinicState clinicState = ClinicState::Open;
    int DrId = 0;
    bool Selected = false; // the open visit's card
    QString OutpatNum;
    QString outpatNumP;
    QString PrNo;
    QString Age;
    QString Redate;
    QString RtnDate;
    QDate Day;                  // the visit's day (the course's first day in the therapy view)
    bool TherapyCourse = false; // a therapy course's card: "理疗记录" opens the course's record
    bool FirstVisit = false;    // the registration is a first visit: "历史记录" opens the record, not the comparison
    QString PatName;            // the patient as the card was filled (lblName, lblTel show them)
    QString Tel;

    QLabel *lblDateTit = nullptr;
    QLabel *lblDate = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblGender = nullptr;
    QLabel *lblAge = nullptr;
    QLabel *lblTel = nullptr;
    QLabel *lblSyn = nullptr;
    QLabel *lblFee = nullptr;
    QLabel *lblClinicTimes = nullptr;
    QLabel *lblredt = nullptr;
    QFrame *spState = nullptr;
    QLabel *lblState = nullptr;
    TPanel *lblZL = nullptr;
    TPanel *pnlBL = nullptr;

signals:
    void zlClicked(TPatModFra *card);
    void blClicked(TPatModFra *card);
    void clinicTimesClicked(TPatModFra *card);

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void paintColors(bool hover);
    bool m_hover = false;
    Action m_action = Action::Consult;
};
