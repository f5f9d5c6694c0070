#include "admin/Pages.h"

#include "admin/Bkdb.h"
#include "admin/DpInfo.h"
#include "admin/SetParam.h"
#include "admin/SetPrtFontSize.h"
#include "core/MainWin.h"
#include "core/MainWinPages.h"

#include <QTimer>

void registerAdminPages()
{
    using namespace MainWinPages;
    setFactory(QStringLiteral("TSetParamFrm"), [](TMainWinFrm &) -> QWidget * { return new TSetParamFrm; });
    setFactory(QStringLiteral("TBkdbFrm"), [](TMainWinFrm &) -> QWidget * { return new TBkdbFrm; });
    setFactory(QStringLiteral("TDpInfoFrm"), [](TMainWinFrm &) -> QWidget * { return new TDpInfoFrm; });
    setFactory(QStringLiteral("TSetPrtFontSizeFrm"), [](TMainWinFrm &) -> QWidget * { return new TSetPrtFontSizeFrm; });

    // The main window has set the title; the hooks pick the tabs and what the form loads.
    auto setParam = [](TMainWinFrm &w, QWidget *form) -> TSetParamFrm * {
        auto *f = qobject_cast<TSetParamFrm *>(form);
        if (f) {
            f->ShopId = w.ShopId;
            f->ShopName = w.ShopName;
        }
        return f;
    };
    setOpenHook(Entry::Staff, [setParam](TMainWinFrm &w, QWidget *form, bool) {
        if (TSetParamFrm *f = setParam(w, form))
            f->showStaff();
    });
    setOpenHook(Entry::Prices, [setParam](TMainWinFrm &w, QWidget *form, bool) {
        if (TSetParamFrm *f = setParam(w, form))
            f->showPrices();
    });
    setOpenHook(Entry::Backup, [](TMainWinFrm &w, QWidget *form, bool) {
        if (auto *f = qobject_cast<TBkdbFrm *>(form)) {
            f->role = w.role;
            f->UserName = w.UserName;
        }
    });
    setOpenHook(Entry::Clinic, [](TMainWinFrm &w, QWidget *form, bool) {
        if (auto *f = qobject_cast<TDpInfoFrm *>(form)) {
            f->ShopId = w.ShopId;
            f->tmr1->start();
        }
    });
}
