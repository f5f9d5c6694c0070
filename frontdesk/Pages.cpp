#include "frontdesk/Pages.h"

#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "frontdesk/Customer.h"
#include "frontdesk/RegToday.h"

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
}
