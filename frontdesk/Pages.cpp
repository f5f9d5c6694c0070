#include "frontdesk/Pages.h"

#include "consultation/PrescriptionEditor.h"

#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "core/Texts.h"
#include "frontdesk/Customer.h"
#include "frontdesk/FrontdeskLinks.h"
#include "frontdesk/MedRcd.h"
#include "frontdesk/PatMod.h"
#include "frontdesk/RegList.h"
#include "frontdesk/RegToday.h"
#include "frontdesk/ReturnClinic.h"
#include "frontdesk/ReturnVisit.h"

#include <QLabel>
#include <QTimer>

void registerFrontdeskPages()
{
    using namespace MainWinPages;
    // The customer list docks into tsCustomer; the main window shows it.
    setFactory(QStringLiteral("TCustomerFrm"), [](TMainWinFrm &) -> QWidget * { return new TCustomerFrm(); });
    // The registration log: laid out once, and every opening loads "[今日]" through its timer.
    setFactory(QStringLiteral("TRegTodayFrm"), [](TMainWinFrm &w) -> QWidget * { return new TRegTodayFrm(&w); });
    setOpenHook(Entry::RegLog, [](TMainWinFrm &, QWidget *form, bool created) {
        auto *log = qobject_cast<TRegTodayFrm *>(form);
        if (!log)
            return;
        if (created)
            log->Init();
        log->Timer1->start();
    });
    // The work list docks into tsRegList; its start timer creates the consultation and loads today.
    setFactory(QStringLiteral("TRegListFrm"), [](TMainWinFrm &w) -> QWidget * { return new TRegListFrm(w); });
    setOpenHook(Entry::WorkList, [](TMainWinFrm &, QWidget *form, bool created) {
        if (auto *list = qobject_cast<TRegListFrm *>(form); list && created)
            list->tmr1->start();
    });

    customerMoneyChanged.set([](int patId) { TCustomerFrm::showMoneyOf(patId); });

    using namespace FrontdeskLinks;
    workListRegistered.set([](const QString &name, const QString &tel) {
        if (TRegListFrm *list = TRegListFrm::current(); list && list->consultationMayChange()) {
            list->GetRegList(QString(), QString());
            list->GetCurr(name, tel);
        }
    });
    // "理疗记录" of a card: the therapy course record; closing the course marks the work list's card.
    openTherapyRecord.set([](const QString &outpatNum, const QString &prNo) {
        const PrescriptionEditors::CourseRecordOpener open = PrescriptionEditors::courseRecordOpener.get();
        if (!open) {
            TMainWinFrm::ShowMessage(Texts::kNotInstalled);
            return;
        }
        CourseCard card;
        card.outpatNum = outpatNum;
        card.prNo = prNo;
        if (TRegListFrm *list = TRegListFrm::current()) {
            for (TPatModFra *c : list->cards())
                if (c->isVisible() && c->OutpatNum == outpatNum) {
                    card.patName = c->PatName;
                    card.tel = c->Tel;
                    break;
                }
        }
        card.markComplete = [name = card.patName, tel = card.tel] {
            if (auto done = workListCourseDone.get())
                done(name, tel);
        };
        open(card);
    });
    workListCourseDone.set([](const QString &name, const QString &tel) {
        if (TRegListFrm *list = TRegListFrm::current())
            list->SetCurrComplete(name, tel);
    });
    returnVisitRegistered.set([](const QString &rcId) {
        if (TReturnClinicFrm *list = TReturnClinicFrm::existing())
            list->SetRCState(rcId);
    });
    openRecords.set([](int patId) { TPatMedFrm::instance()->openFor(patId, QString(), false); });
    openFollowUps.set([] {
        TReturnVisitFrm *f = TReturnVisitFrm::instance();
        f->show();
        f->raise();
        f->tmr1->start();
    });
    openReturnVisits.set([] {
        TReturnClinicFrm *f = TReturnClinicFrm::instance();
        f->show();
        f->raise();
        f->tmr1->start();
    });
}
