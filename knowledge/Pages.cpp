#include "knowledge/Pages.h"

#include "consultation/ConsultationHooks.h"
#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "knowledge/AcuUpt.h"
#include "knowledge/OpeUpt.h"
#include "knowledge/SymMM.h"
#include "knowledge/HerbUpt.h"
#include "knowledge/ImgView.h"
#include "knowledge/KnowledgeHooks.h"
#include "knowledge/QKFDb.h"
#include "knowledge/SymTree.h"

#include <QPointer>

namespace {
// "共享当前诊疗经验": the personal plan window, created once beside the main window and kept.
void openPersonalPlan(const ConsultationHooks::CaseShare &share)
{
    const SymTreeLogic::CaseInput c = SymTreeLogic::CaseFromShare(share);
    const QString refusal = SymTreeLogic::CheckCase(c);
    if (!refusal.isEmpty()) {
        Interaction::current().showMessage(refusal);
        return;
    }
    if (!MainWinFrm)
        return;
    static QPointer<TSymMMFrm> window;
    if (!window)
        window = new TSymMMFrm(&MainWinFrm->Dict, MainWinFrm);
    window->UserName = MainWinFrm->UserName;
    window->show();
    window->raise();
    window->activateWindow();
    window->Prefill(c);
}
} // namespace

void registerKnowledgePages()
{
    using namespace MainWinPages;
    // "经验收集": the experience formula editor, created once; every opening lists the main symptoms.
    setFactory(QStringLiteral("TSymTreeFrm"), [](TMainWinFrm &w) -> QWidget * { return new TSymTreeFrm(&w.Dict); });
    setOpenHook(Entry::Experience, [](TMainWinFrm &w, QWidget *form, bool) {
        auto *editor = qobject_cast<TSymTreeFrm *>(form);
        if (!editor)
            return;
        editor->UserName = w.UserName;
        editor->btnAllClick();
    });
    // "知识库维护": the acupuncture plan and acupoint editors; every opening reads their trees.
    setFactory(QStringLiteral("TOpeUptFrm"), [](TMainWinFrm &m) -> QWidget * { return new TOpeUptFrm(m.Dict); });
    setOpenHook(Entry::OpePlans, [](TMainWinFrm &, QWidget *f, bool) {
        if (auto *frm = qobject_cast<TOpeUptFrm *>(f))
            frm->FormShow();
    });
    setFactory(QStringLiteral("TAcuUptFrm"), [](TMainWinFrm &) -> QWidget * { return new TAcuUptFrm; });
    setOpenHook(Entry::Acupoints, [](TMainWinFrm &, QWidget *f, bool) {
        if (auto *frm = qobject_cast<TAcuUptFrm *>(f))
            frm->FormShow();
    });
    ConsultationHooks::experienceEditor.set(openPersonalPlan);
    KnowledgeHooks::pictureViewer.set(
        [](QWidget *parent, const QString &path) { TImgViewFrm::instance(parent)->showPicture(path); });
    // "中药维护" and "专科验方": separate windows, created once; showing them loads their trees.
    setFactory(QStringLiteral("THerbUptFrm"), [](TMainWinFrm &) -> QWidget * { return new THerbUptFrm; });
    setFactory(QStringLiteral("TQKFDbFrm"), [](TMainWinFrm &) -> QWidget * { return new TQKFDbFrm; });
}
