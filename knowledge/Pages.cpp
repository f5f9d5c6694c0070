#include "knowledge/Pages.h"

#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "knowledge/AcuUpt.h"
#include "knowledge/OpeUpt.h"

void registerKnowledgePages()
{
    using MainWinPages::Entry;
    MainWinPages::setFactory(QStringLiteral("TOpeUptFrm"), [](TMainWinFrm &m) -> QWidget * { return new TOpeUptFrm(m.Dict); });
    MainWinPages::setOpenHook(Entry::OpePlans, [](TMainWinFrm &, QWidget *f, bool) {
        if (auto *frm = qobject_cast<TOpeUptFrm *>(f))
            frm->FormShow();
    });
    MainWinPages::setFactory(QStringLiteral("TAcuUptFrm"), [](TMainWinFrm &) -> QWidget * { return new TAcuUptFrm; });
    MainWinPages::setOpenHook(Entry::Acupoints, [](TMainWinFrm &, QWidget *f, bool) {
        if (auto *frm = qobject_cast<TAcuUptFrm *>(f))
            frm->FormShow();
    });
}
