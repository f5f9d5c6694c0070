#include "frontdesk/RecordCopy.h"

#include "consultation/AIMain.h"
#include "core/UDMServer.h"
#include "frontdesk/MedRcdLogic.h"

namespace RecordCopy {

Outcome intoConsultation(TAiMainFrm &f, int patId, const QString &episode, const QString &source)
{
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return Outcome::RegisterFailed;
    if (!MedRecords::hasSomethingToCopy(*dm, patId, source))
        return Outcome::NothingToCopy;
    VisitContext ctx = f.visit();
    ctx.patId = patId;
    ctx.outpatNumP = episode.isEmpty() ? MedRecords::episodeOf(*dm, source) : episode;
    ctx.outpatNum = source;
    const MedRecords::Target t = MedRecords::registerCopy(*dm, ctx);
    if (!t.ok)
        return Outcome::RegisterFailed;
    f.Visit.outpatNum = t.outpatNum;
    f.Visit.outpatNumP = t.outpatNumP;
    f.Visit.prNo = t.prNo;
    f.Visit.patId = patId;
    f.ClearSym();
    if (!f.GetItems(source))
        return Outcome::LoadFailed;
    f.Visit.saveFlag = 0;
    for (PrescriptionEditor *ed : {static_cast<PrescriptionEditor *>(f.Pre_mfrm1),
                                   static_cast<PrescriptionEditor *>(f.Pre_mfrm2),
                                   static_cast<PrescriptionEditor *>(f.CFFrm),
                                   static_cast<PrescriptionEditor *>(f.Ope_MFrm)})
        if (ed)
            ed->SetSaveTag(0);
    if (f.Ope_MFrm)
        f.Ope_MFrm->setSaveFlag(0);
    return Outcome::Copied;
}

}
