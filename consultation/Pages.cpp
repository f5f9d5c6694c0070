#include "consultation/UAnalyzeShare.h"
#include "consultation/Pages.h"

#include "consultation/AIMain.h"
#include "consultation/ConsultationAids.h"
#include "core/MainWin.h"
#include "core/MainWinPages.h"

#include <QVBoxLayout>

namespace {
void dockInto(TAiMainFrm *f, QWidget *sheet)
{
    auto *lay = qobject_cast<QVBoxLayout *>(sheet->layout());
    if (!lay) {
        lay = new QVBoxLayout(sheet);
        lay->setContentsMargins(0, 0, 0, 0);
    }
    f->setParent(sheet);
    lay->addWidget(f);
}
} // namespace

TAiMainFrm *consultationForm(TMainWinFrm &mw, QWidget *sheet)
{
    if (AiMainFrm) {
        if (sheet && AiMainFrm->parentWidget() != sheet) {
            dockInto(AiMainFrm, sheet);
            AiMainFrm->show();
        }
        AiMainFrm->finishStaged();
        return AiMainFrm;
    }
    if (!sheet)
        sheet = mw.tsAI;
    auto *f = new TAiMainFrm(mw.Dict);
    f->setUser(mw.ShopId.toInt(), mw.ShopName, mw.UserId.toInt(), mw.UserName, mw.role);
    dockInto(f, sheet);
    f->Init();
    f->show();
    // "名医验方": the formula tree of prescriptions/, when it is there.
    if (!f->aids.diseaseTree)
        f->aids.diseaseTree = [] {
            if (auto open = PrescriptionEditors::formulaTreeOpener.get())
                open();
        };
    return f;
}

void registerConsultationPages()
{
    // The rule store is compiled in the start-up worker, not by the first AI run.
    MainWinPages::ruleCompiler.set(
        {[](const QVector<TDisease> &rules, int maxId) -> std::shared_ptr<void> {
             return std::make_shared<UAnalyzeShare::TSynIndex>(rules, maxId);
         },
         [](const std::shared_ptr<void> &compiled, const QVector<TDisease> &rules, int maxId) {
             UAnalyzeShare::InstallIndex(std::static_pointer_cast<UAnalyzeShare::TSynIndex>(compiled), rules, maxId);
         }});
    // The quick search's "个人经验方": the related formulas of the entry, beside the main window's corner.
    MainWinPages::personalFormulaHook.set([](TMainWinFrm &mw, const QString &id, const QString &name) {
        if (TConsultationAids *aids = consultationAids(*consultationForm(mw)))
            aids->GetSynPreSelf(id, name);
    });
    // The function menu drops over the page: the therapy item tree goes first.
    MainWinPages::menuHook.set([](TMainWinFrm &) {
        if (AiMainFrm)
            AiMainFrm->CloseOpeTree();
    });
    MainWinPages::resizeHook.set([](TMainWinFrm &) {
        if (!AiMainFrm)
            return;
        for (HerbalEditor *ed : {AiMainFrm->herbalEditor(1), AiMainFrm->herbalEditor(2)})
            if (ed)
                ed->SetPos();
    });
}
