#pragma once
// One card of the appointment list, and of the lists of due follow-up calls and due return visits, in
// three layouts (InitAPP, InitRV, InitRC). The card's button is pnlView; its list wires it.
#include "core/RegCodes.h"

#include <QFrame>

class QLabel;
class TPanel;

class TAppModFra : public QFrame {
    Q_OBJECT
public:
    explicit TAppModFra(const QString &name, QWidget *parent = nullptr);

    void InitAPP(); // appointments: "接待"
    void InitRV();  // due follow-up calls: "回访"
    void InitRC();  // due return visits: "接诊登记"
    // Header texts in bold, the button hidden (the list's title card).
    void setHeader(const QStringList &texts);

    QLabel *lblName = nullptr;
    QLabel *lblGender = nullptr;
    QLabel *lblAge = nullptr;
    QLabel *lblTel = nullptr;
    QLabel *lblDate = nullptr;
    QLabel *lblType = nullptr;
    QLabel *lblDr = nullptr;
    QLabel *lblState = nullptr;
    TPanel *pnlView = nullptr;
    QString patId;
    QString appDrid; // the staff member booked, or the doctor who set the return visit
    QString id;
    // What the button registers: the appointment's type, a consultation for a return visit.
    VisitKind visitKind = VisitKind::Consultation;
    // The appointment is received, the return visit made: pnlView has nothing left to do (lblState shows it).
    bool Done = false;

signals:
    void viewClicked(TAppModFra *card);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    void layoutCard(const QString &button, int buttonWidth, const QList<QPair<QLabel *, int>> &at);
    void setHover(bool on);
    bool m_header = false;
};
