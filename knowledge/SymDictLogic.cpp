#include "knowledge/SymDictLogic.h"

#include "core/ClassUnit.h"
#include "core/DbColumns.h"
#include "core/Dictionary.h"
#include "core/GetPY.h"
#include "core/Texts.h"
#include "core/UDMServer.h"

namespace SymDictLogic {

AddResult AddSymptom(TDMServer &dm, TDictionary &dict, const QString &typed)
{
    AddResult r;
    const QString name = typed.trimmed();
    if (name.isEmpty()) {
        r.message = kNoName;
        return r;
    }
    bool encOk = false;
    const QString enc = dm.cipher().EnCrypt(name, &encOk);
    if (!encOk || enc.isEmpty()) {
        r.message = kBadText;
        return r;
    }
    const QString dup = QStringLiteral("SELECT id FROM aliases WHERE type = ? AND name2 = ?");
    for (const bool knowledge : {true, false}) {
        const auto found = knowledge ? dm.GetDB_Loc(dup, {stored(EntryType::Symptom), enc}, true) : dm.GetDBSqlLite_Self(dup, {stored(EntryType::Symptom), enc});
        if (!found) {
            r.message = kCheckFailed;
            return r;
        }
        if (!found->isEmpty()) {
            r.message = kDuplicate;
            return r;
        }
    }
    const QString pinyin = GetHZPYStr(name);
    // The columns the running program assumes for a new symptom are written, not left to defaults:
    // a standard name (stdTag 1) is what the id-to-name lookups find after a restart.
    const SqlStatement insert{
        QStringLiteral("INSERT INTO aliases (id, type, name2, pinyin, strLen, ids, classid, mutex, gender, childTag, "
                       "PrimaryTag, stdTag, exTag, mdTag) "
                       "SELECT MAX(%1, COALESCE(MAX(id), 0) + 1), ?, ?, ?, ?, '', '0', '', '3', '0', '1', '1', '0', 0 "
                       "FROM aliases WHERE type = ?")
            .arg(kFirstOwnId),
        {stored(EntryType::Symptom), enc, pinyin, int(name.size()), stored(EntryType::Symptom)}, SqlStatement::ExactlyOne};
    if (!dm.ExecLstSql({insert})) {
        r.message = Texts::kSaveFailed;
        return r;
    }
    const auto idRow = dm.GetDBSqlLite_Self(QStringLiteral("SELECT id FROM aliases WHERE rowid = ?"),
                                            {dm.lastInsertId()});
    if (!idRow || idRow->isEmpty()) {
        r.message = Texts::kSaveFailed;
        return r;
    }
    r.ok = true;
    r.id = DbColumns(*idRow).text(0, "id");
    r.message = Texts::kSaved;

    TAliease a;
    a.id = r.id;
    a.types = EntryType::Symptom;
    a.name = name;
    a.pinyin = pinyin.toUpper();
    a.classId = QStringLiteral("0");
    a.gender = QStringLiteral("3");
    a.stdTag = QStringLiteral("1");
    a.PrimaryTag = QStringLiteral("1");
    a.childTag = QStringLiteral("0");
    a.exTag = QStringLiteral("0");
    dict.LstAliases.add(name, std::move(a));
    return r;
}

}
