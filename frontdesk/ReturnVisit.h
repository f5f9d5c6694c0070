#pragma once
// The due follow-up calls "待回访客户" from today on, opened by the customer list's "待回访客户": a
// card's "回访" opens the customer's records, where the result of the call is noted ("保存回访结果").
#include "frontdesk/DueList.h"

class TReturnVisitFrm : public TDueListFrm {
    Q_OBJECT
public:
    explicit TReturnVisitFrm(QWidget *parent = nullptr);
    static TReturnVisitFrm *instance();

    void AppModFra1pnlViewClick(TAppModFra *card) override;

protected:
    void layoutCard(TAppModFra *card) override;
    void showState(TAppModFra *card, const Reminders::Due &due) override;
};
