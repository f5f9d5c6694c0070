#include "prescriptions/Pages.h"

#include "consultation/PrescriptionEditor.h"
#include "core/Dictionary.h"
#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "prescriptions/CF.h"
#include "prescriptions/PrintRPUnit.h"
#include "prescriptions/pre_m.h"

namespace {
// The main window's dictionaries; an empty one before it exists (nothing to search, no prices).
const TDictionary &dictionary()
{
    static TDictionary empty;
    return MainWinFrm ? MainWinFrm->Dict : empty;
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
    // "打印" of the pages: their blocks to the print form.
    TPre_mfrm::setPrintHook([](TPre_mfrm &page) {
        const double fee = page.CalaFee();
        PrintRP::preview(page.host(), PrintRP::Kind::Herbal, {PrintRP::herbalBlock(page.model, &dictionary())}, fee,
                         QString::number(page.pageNo()));
    });
    TCFFrm::setPrintHook([](TCFFrm &page) {
        const double fee = page.CalaFee();
        PrintRP::preview(page.host(), PrintRP::Kind::Patent, {PrintRP::patentBlock(page.model)}, fee,
                         QStringLiteral("3"));
    });
}
