#include "frontdesk/RecordCopy.h"

#include "consultation/Consultation.h"
#include "core/UDMServer.h"
#include "frontdesk/MedRcdLogic.h"

namespace RecordCopy {

Outcome intoConsultation(Consultation &f, int patId, const QString &episode, const QString &source)
{
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return Outcome::RegisterFailed;
    if (!MedRecords::hasSomethingToCopy(*dm, patId, source))
        return Outcome::NothingToCopy;
    if (!f.mayDropUnsavedWork())
        return Outcome::Kept;
    VisitContext ctx = f.visit();
    ctx.patId = patId;
    ctx.outpatNumP = episode.isEmpty() ? MedRecords::episodeOf(*dm, source) : episode;
    ctx.outpatNum = source;
    const MedRecords::Target t = MedRecords::registerCopy(*dm, ctx);
    if (!t.ok)
        return t.numbersUsedUp ? Outcome::NumbersUsedUp : Outcome::RegisterFailed;
    f.bindVisit(patId, t.outpatNum, t.outpatNumP, t.prNo);
    f.ClearSym();
    if (!f.GetItems(source))
        return Outcome::LoadFailed;
    f.markAllUnsaved();
    return Outcome::Copied;
}

}
