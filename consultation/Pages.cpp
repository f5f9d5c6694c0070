#include "consultation/Pages.h"

#include "consultation/AIMain.h"
#include "consultation/ConsultationAids.h"
#include "consultation/TodayVisits.h"
#include "core/MainWin.h"
#include "core/MainWinPages.h"

#include <QVBoxLayout>

TAiMainFrm *consultationForm(TMainWinFrm &mw)
{
    if (AiMainFrm)
        return AiMainFrm;
    auto *f = new TAiMainFrm(mw.Dict);
    f->setUser(mw.ShopId.toInt(), mw.ShopName, mw.UserId.toInt(), mw.UserName, mw.role);
    auto *lay = qobject_cast<QVBoxLayout *>(mw.tsAI->layout());
    if (!lay) {
        lay = new QVBoxLayout(mw.tsAI);
        lay->setContentsMargins(0, 0, 0, 0);
    }
    f->setParent(mw.tsAI);
    lay->addWidget(f);
    f->Init();
    f->show();
    // "名医验方": the formula tree of prescriptions/, when it is there.
    if (!f->aids.diseaseTree)
        f->aids.diseaseTree = [] {
            if (auto open = PrescriptionEditors::formulaTreeOpener())
                open();
        };
    return f;
}

void registerConsultationPages()
{
    // Until the work list takes its place: today's registrations of the signed-in doctor, each opening
    // its visit in the consultation form.
    MainWinPages::setFactory(QStringLiteral("TRegListFrm"),
                             [](TMainWinFrm &mw) -> QWidget * { return new TTodayVisitsFrm(mw); });
    // The quick search's "个人经验方": the related formulas of the entry, beside the main window's corner.
    MainWinPages::setPersonalFormulaHook([](TMainWinFrm &mw, const QString &id, const QString &name) {
        if (TConsultationAids *aids = consultationAids(*consultationForm(mw)))
            aids->GetSynPreSelf(id, name);
    });
    MainWinPages::setResizeHook([](TMainWinFrm &) {
        if (!AiMainFrm)
            return;
        for (HerbalEditor *ed : {AiMainFrm->Pre_mfrm1, AiMainFrm->Pre_mfrm2})
            if (ed)
                ed->SetPos();
    });
}
