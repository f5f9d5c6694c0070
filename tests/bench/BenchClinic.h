/*
 * Writes a clinic database and a dictionary of reproducible content into a test installation. The
 * clinic rows come from recursive SQL that derives each value from a row counter, and the
 * dictionary names from a random generator with a constant seed, so separate runs measure against
 * the same data. fill has to run before spreadItemsOverTheYear, which rewrites item rows that are
 * already there; fillDictionary depends on neither. The functions share no state but the
 * installation handed in, and tell failure by returning false.
 */
#pragma once
// The large clinic file and dictionary the benchmarks share.
#include "common/TestInstall.h"
#include "core/FieldCipher.h"
#include "core/UDMServer.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace benchclinic {

// A clinic file of 100,000 patients, 200,000 registrations (100 of them today's for doctor 7) and
// 1,000,000 item rows.
inline const char *const kClinicFill[] = {
    "INSERT INTO pat (patId, shopId, name, gender, age, tel, tel1, address, wrDate) "
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000) "
    "SELECT x, 1 + x % 3, '患者' || x, CASE x % 2 WHEN 0 THEN '男' ELSE '女' END, 20 + x % 60, "
    "'9F86D081884C7D659A2FEAA0C55AD015', x % 10000, 'A0B1C2D3E4F5061728394A5B6C7D8E9F', "
    "'2023-01-01 08:00:00' FROM c",
    "INSERT INTO his_reg (id, outpatNumP, outpatNum, PrNo, shopId, patId, drId, Tag, wrdate, clinicState, tcmDisease) "
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 199900) "
    "SELECT x, 'N' || x, 'N' || x, 'P' || x, 1 + x % 3, 1 + x % 100000, 1 + x % 9, 1, "
    "strftime('%Y-%m-%d %H:%M:%S', '2024-01-01', '+' || (x % 360) || ' days', '+' || (x % 600) || ' minutes'), 1, '感冒' "
    "FROM c",
    "INSERT INTO his_reg (id, outpatNumP, outpatNum, PrNo, shopId, patId, drId, Tag, wrdate, clinicState, tcmDisease) "
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100) "
    "SELECT 199900 + x, 'T' || x, 'T' || x, 'TP' || x, 1, 1 + x * 997 % 100000, 7, 1, "
    "'2024-12-30 ' || printf('%02d:%02d:00', 8 + x / 20, x % 60), 0, '' FROM c",
    "INSERT INTO his_item (shopid, outpatNum, prNo, itemId, itemName, itemNum, itemPrice, itemSum, prType, wrDate) "
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000) "
    "SELECT 1 + (x / 5) % 3, CASE WHEN x <= 500 THEN 'T' || (1 + (x - 1) / 5) ELSE 'N' || (1 + x / 5) END, "
    "'P' || (x / 5), 5000 + x % 300, '药' || (x % 300), 10, 0.12, 1.2, 1, '2024-06-01 09:00:00' FROM c",
};

// Fills the installation's clinic file; false (said on stdout) when it could not.
inline bool fill(TestInstall &inst)
{
    if (!inst.ok()) {
        QTextStream(stdout) << "skipped: " << inst.error() << Qt::endl;
        return false;
    }
    // The first statement that fails ends the fill, and nothing here undoes the ones that ran
    // before it, so false can leave a partly filled file.
    for (const char *sql : kClinicFill)
        if (!inst.exec("tcm", sql))
            return false;
    return true;
}

// Spreads the item rows over the year 2024 for the money reports: eight kinds of item, nine staff
// members, mostly paid, some unpaid and refunded.
inline bool spreadItemsOverTheYear(TestInstall &inst)
{
    // A CASE takes its first match, so the order of the feeState tests matters: id 100 divides by
    // both 50 and 20 and gets -1. The same row gets group 针灸 (100 % 8 = 4), drId 2, itemSum 4 and
    // the time 2024-04-10 09:40:00, 100 days and 580 minutes after the start of the year. Day
    // offsets end at 365, the last day of a leap year.
    return inst.exec("tcm",
                     "UPDATE his_item SET "
                     "grpName = CASE id % 8 WHEN 0 THEN '中药' WHEN 1 THEN '成药' WHEN 2 THEN '护理' WHEN 3 THEN '艾灸' "
                     "WHEN 4 THEN '针灸' WHEN 5 THEN '疾病针灸' WHEN 6 THEN '挂号费' ELSE '套餐' END, "
                     "feeState = CASE WHEN id % 50 = 0 THEN -1 WHEN id % 20 = 0 THEN 0 ELSE 1 END, "
                     "drId = 1 + id % 9, "
                     "itemSum = 1 + id % 97, "
                     "wrDate = strftime('%Y-%m-%d %H:%M:%S', '2024-01-01', '+' || (id % 366) || ' days', "
                     "'+' || (480 + id % 600) || ' minutes')");
}

// The large dictionary: 2,000 clinic and 48,000 knowledge names, enciphered as the program stores them.
inline bool fillDictionary(TestInstall &in)
{
    const QString han = QStringLiteral("头痛咳嗽发热恶寒无汗心悸胸闷气短乏力口苦口干咽痛鼻塞流涕腹胀腹泻便秘失眠多梦");
    const QString letters = QStringLiteral("ABCDEFGHJKLMNOPQRSTWXYZ");
    QRandomGenerator rng(99);
    auto pick = [&rng](const QString &from, int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += from[rng.bounded(int(from.size()))];
        return s;
    };
    const FieldCipher &cipher = in.dm().cipher();
    // Once a step fails, the && chains skip the remaining database calls, while the loops still
    // run to their end.
    bool ok = true;
    for (const QString &file : {QStringLiteral("tcm"), QStringLiteral("loc")}) {
        const QString conn = QStringLiteral("startup_") + file;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(in.dataDir() + '/' + file + QStringLiteral(".mdb"));
            // One transaction per file spares SQLite a commit for each of up to 48,000 inserts.
            ok = ok && db.open() && db.transaction();
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO aliases (id, type, name2, pinyin, stdTag, exTag, strLen) "
                                     "VALUES (?,?,?,?,?,?,?)"));
            const int n = file == QLatin1String("tcm") ? 2000 : 48000;
            for (int i = 0; i < n; ++i) {
                const QString name = pick(han, 2 + i % 4);
                // Values bind by position, so these calls must keep the order of the column list
                // above. The two id ranges overlap: 20001 to 22000 occur in both files.
                q.addBindValue(file == QLatin1String("tcm") ? 20001 + i : 1 + i);
                q.addBindValue(QList<int>{1, 1, 1, 2, 6, 8}.at(i % 6));
                q.addBindValue(cipher.EnCrypt(name));
                q.addBindValue(pick(letters, 2 + i % 4).toLower());
                q.addBindValue(QStringLiteral("1"));
                q.addBindValue(i % 3 ? QStringLiteral("1") : QStringLiteral("0"));
                // The length is that of the plain name, not of the enciphered text stored in
                // name2.
                q.addBindValue(int(name.size()));
                ok = ok && q.exec();
            }
            ok = ok && db.commit();
            db.close();
        }
        // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed, hence the
        // inner block that ends just before.
        QSqlDatabase::removeDatabase(conn);
    }
    return ok;
}

} // namespace benchclinic
