#pragma once
// The rows the AI run's proposals need, read through the data module. Every value is bound.
#include "consultation/AiRun.h"

class TDMServer;

namespace AiRun {

// Shared formulas of ai_tcm for one primary symptom (type 8 and above, longest symLen first); the data
// module keeps the last primary id's rows and hands them out again without a query.
std::optional<QList<PreHerbGrpRow>> ReadSharedPreHerbGrp(TDMServer &dm, const QString &primaryId);
// The clinic's own formulas in tcm.mdb for one primary symptom.
std::optional<QList<PreHerbGrpRow>> ReadOwnPreHerbGrp(TDMServer &dm, const QString &primaryId);
// "疾病针灸" plans linked to any of the codes (compared as numbers), by synid; names deciphered.
std::optional<QList<AcuPlanRow>> ReadAcuPlans(TDMServer &dm, const QStringList &codes);

// Sources of a run on the data module's rule store and databases.
Sources MakeSources(TDMServer &dm, std::function<bool(const QString &)> isPrimary);

} // namespace AiRun
