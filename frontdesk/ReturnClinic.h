#pragma once
// The due return visits "待复诊客户" from today on, opened by the customer list's "复诊客户": a card's
// "接诊登记" opens the registration dialog for the customer; the registration closes the reminder in
// its own transaction and marks the card "已复诊" (SetRCState).
#include "frontdesk/DueList.h"

class TReturnClinicFrm : public TDueListFrm {
    Q_OBJECT
public:
    explicit TReturnClinicFrm(QWidget *parent = nullptr);
    static TReturnClinicFrm *instance();
    static TReturnClinicFrm *existing();

    void AppModFra1pnlViewClick(TAppModFra *card) override;
    // The shown card of that reminder reads "已复诊" without its button.
    void SetRCState(const QString &id);

protected:
    void layoutCard(TAppModFra *card) override;
    void showState(TAppModFra *card, const Reminders::Due &due) override;
};
