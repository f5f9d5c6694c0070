#include "knowledge/KnowledgeIds.h"

#include "core/ClassUnit.h"
#include "core/DbColumns.h"
#include "core/UDMServer.h"

namespace KnowledgeIds {

std::optional<int> nextOpeId(TDMServer &dm)
{
    const auto r = dm.GetDBSqlLite_Self(QStringLiteral(
        "SELECT MAX(m) AS m FROM (SELECT COALESCE(MAX(opeId), 0) AS m FROM ope UNION ALL SELECT COALESCE(MAX(aid), 0) FROM acu "
        "UNION ALL SELECT COALESCE(MAX(id), 0) FROM aliases WHERE type = ? "
        "UNION ALL SELECT COALESCE(MAX(itemId), 0) FROM his_item WHERE prType = 2 AND grpNo = 4 "
        "UNION ALL SELECT COALESCE(MAX(itemid), 0) FROM ope_package_pat)"),
        {stored(EntryType::Acupoint)});
    if (!r || r->rowCount() == 0)
        return std::nullopt;
    return DbColumns(*r).toInt(0, "m") + 1;
}

} // namespace KnowledgeIds
