#include "prescriptions/Pages.h"

#include "consultation/AIMain.h"
#include "consultation/PrescriptionEditor.h"
#include "core/Dictionary.h"
#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "prescriptions/BGQZ.h"
#include "prescriptions/CF.h"
#include "prescriptions/OpeRcd.h"
#include "prescriptions/OpeTree.h"
#include "prescriptions/OpeView.h"
#include "prescriptions/Ope_M.h"
#include "prescriptions/ViewAcu.h"
#include "prescriptions/pre_m.h"

namespace {
// The main window's dictionaries; an empty one before it exists (nothing to search, no prices).
const TDictionary &dictionary()
{
    static TDictionary empty;
    return MainWinFrm ? MainWinFrm->Dict : empty;
}
QWidget *owner()
{
    return MainWinFrm;
}
}

void registerPrescriptionPages()
{
    PrescriptionEditors::setHerbalFactory([](PrescriptionHost &host, int pageNo) -> HerbalEditor * {
        return new TPre_mfrm(host, pageNo, dictionary());
    });
    PrescriptionEditors::setPatentFactory([](PrescriptionHost &host) -> PatentEditor * {
        return new TCFFrm(host, dictionary());
    });
    PrescriptionEditors::setTherapyFactory([](PrescriptionHost &host) -> TherapyEditor * {
        return new TOpe_MFrm(&host, dictionary());
    });
    registerTherapyWindows();
}

void registerTherapyWindows()
{
    TOpe_MFrm::Windows w;
    w.planPreview = [](TOpe_MFrm &page, const QString &name, const QString &content, const QString &ids,
                       const QString &adjust) {
        // The preview feeds the consultation's page; a plan picked inside the preview feeds it too.
        TOpe_MFrm *main = page.host() ? &page
                                      : (AiMainFrm ? dynamic_cast<TOpe_MFrm *>(AiMainFrm->Ope_MFrm) : nullptr);
        TOpeViewFrm::instance(page.dict(), owner())->showPlan(main, name, content, ids, adjust);
    };
    w.itemTree = [](TOpe_MFrm &page) {
        TOpeTreeFrm *t = TOpeTreeFrm::instance(owner());
        t->setPage(&page);
        if (owner()) {
            t->resize(t->width(), qMax(400, owner()->height() - 120));
            t->move(owner()->geometry().right() - t->width() - 10, owner()->geometry().top() + 57);
        }
        t->show();
        t->raise();
    };
    w.navel = [](TOpe_MFrm &page, int idx) { TBGQZFrm::instance(owner())->open(&page, idx); };
    w.acuViewer = [](const QString &id) {
        TViewAcuFrm *v = TViewAcuFrm::instance(owner());
        v->show();
        v->raise();
        v->GetAcu(id);
    };
    TOpe_MFrm::setWindows(std::move(w));
    PrescriptionEditors::setCourseRecordOpener(
        [](const CourseCard &card) { TOpeRcdFrm::instance(dictionary(), owner())->open(card); });
}
