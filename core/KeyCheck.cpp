#include "KeyCheck.h"

#include "UDMServer.h"

namespace KeyCheck {

namespace {

// Upper- or lower-case hex in whole blocks: what the cipher writes. Anything else is a value stored as
// it stands (older telephone rows), which says nothing about the key.
bool isCipherText(const QString &s)
{
    if (s.isEmpty() || s.size() % 32 != 0)
        return false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f')))
            return false;
    }
    return true;
}

bool hasTable(TDMServer &dm, bool knowledge, const QString &table)
{
    const auto r = dm.GetDB_Loc(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                {table}, knowledge);
    return r && r->toInt(0, 0) > 0;
}

// A few enciphered values of each column that holds them. Noise under another key still reads as clean
// text now and then, so one value proves little; all of these together do.
struct Column {
    bool knowledge;  // loc.mdb, else tcm.mdb
    const char *table;
    const char *column;
};
constexpr Column kColumns[] = {
    {false, "pat", "tel"},     {false, "pat", "address"}, {false, "aliases", "name2"},
    {false, "ope", "name2"},   {false, "acu", "name2"},   {true, "aliases", "name2"},
};
constexpr int kPerColumn = 16;

} // namespace

QString verify(TDMServer &dm)
{
    const FieldCipher &cipher = dm.cipher();
    if (!cipher.hasKey() || !dm.localBound(TDMServer::Db::Tcm))
        return QString();
    const QString checkTable = QStringLiteral("cipher_check");
    if (hasTable(dm, false, checkTable)) {
        // A table without its columns would end the read below in the database's own words.
        const auto cols = dm.GetDB_Loc(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('cipher_check') "
                                                      "WHERE name IN ('id', 'probe')"),
                                       false);
        if (!cols)
            return QString();
        if (cols->toInt(0, 0) != 2)
            return kMsgDamaged;
        const auto r = dm.GetDB_Loc(QStringLiteral("SELECT probe FROM cipher_check WHERE id = 1"), false);
        if (!r)
            return QString();
        if (r->rowCount() > 0) {
            // Only cipher text can speak about the key; anything else was damaged after it was written.
            const QString stored = r->text(0, 0);
            if (!isCipherText(stored))
                return kMsgDamaged;
            bool ok = false;
            const QString plain = cipher.DeCrypt(stored, &ok);
            return ok && plain == kProbe ? QString() : kMsgMismatch;
        }
    }
    int deciphered = 0;
    for (const Column &c : kColumns) {
        if (c.knowledge && !dm.localBound(TDMServer::Db::Loc))
            continue;
        const QString table = QString::fromLatin1(c.table), column = QString::fromLatin1(c.column);
        if (!hasTable(dm, c.knowledge, table))
            continue;
        // Names of tables and columns are this file's own constants.
        const auto r = dm.GetDB_Loc(QStringLiteral("SELECT %1 FROM %2 WHERE %1 <> '' LIMIT %3")
                                        .arg(column, table)
                                        .arg(kPerColumn),
                                    c.knowledge);
        if (!r)
            return QString();
        for (int i = 0; i < r->rowCount(); ++i) {
            const QString stored = r->text(i, 0);
            if (!isCipherText(stored))
                continue;
            bool ok = false;
            cipher.DeCrypt(stored, &ok);
            if (!ok)
                return kMsgMismatch;
            ++deciphered;
        }
    }
    // The key fits what is there: from now on the file carries its check value. With nothing to judge
    // by, none is taken yet. A file that cannot be written is judged the same way next time.
    if (deciphered > 0) {
        QList<SqlStatement> list;
        for (const QString &sql : checkValueStatements(cipher))
            list.append({sql, {}});
        dm.ExecLstSql(list);
    }
    return QString();
}

QStringList checkValueStatements(const FieldCipher &cipher)
{
    bool ok = false;
    const QString probe = cipher.EnCrypt(kProbe, &ok);
    if (!cipher.hasKey() || !ok)
        return {};
    // The cipher text is hex digits only.
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS cipher_check (id INTEGER PRIMARY KEY, probe TEXT NOT NULL)"),
            QStringLiteral("INSERT OR IGNORE INTO cipher_check (id, probe) VALUES (1, '%1')").arg(probe)};
}

}
