#pragma once
// The reminder dialog TReClinicFrm "复诊/回访提醒设置", opened by the consultation's "就诊完成" in the
// doctor's today view: a return-visit date and a follow-up call date, each counting when ticked and
// after today. "确定" writes them to the customer's registrations from today on and as reminder rows
// (once a day per customer), and keeps them on the work-list card of the open visit.
// Telephones are stored enciphered.
#include "core/base.h"

class QCheckBox;
class QDateEdit;

class TReClinicFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TReClinicFrm(QWidget *parent = nullptr);
    static TReClinicFrm *instance();

    // Both date pickers to the day.
    void setDates(const QDate &day);

    void pnlOKClick();
    void chkRedtMouseUp();
    void chkRtnMouseUp();
    void imgCloseClick();

    QCheckBox *chkRedt = nullptr;
    QDateEdit *dtRe = nullptr;
    QCheckBox *chkRtn = nullptr;
    QDateEdit *dtRtn = nullptr;
    TPanel *pnlOK = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
};
