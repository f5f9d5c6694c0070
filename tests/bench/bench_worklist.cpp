// The work list's loads on a large clinic file (100,000 patients, 200,000 registrations with their
// records, 1,000,000 items): today's view, a month's range view and the records window (cards and the
// text of the newest record), each beside the same statements run through the sqlite3 C API, and the
// lists' rows merely read as texts through the data module (what any list pays before it fills cards).
#include "Bench.h"
#include "BenchClinic.h"
#include "common/TestInstall.h"
#include "core/UDMServer.h"
#include "frontdesk/MedRcdLogic.h"
#include "frontdesk/RegListLogic.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <functional>
#include <sqlite3.h>

namespace {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// Medians of 101 runs of each of two readers, taken in turns so that both see the same machine load
// (two warm-up runs each first); rows of their last runs.
struct Pair {
    double a = 0, b = 0;
    int rowsA = 0, rowsB = 0;
};
Pair measure(const std::function<int()> &a, const std::function<int()> &b)
{
    for (int i = 0; i < 2; ++i) {
        a();
        b();
    }
    QList<double> ta, tb;
    Pair p;
    for (int i = 0; i < 101; ++i) {
        QElapsedTimer t;
        t.start();
        p.rowsA = a();
        ta << t.nsecsElapsed() / 1e6;
        t.restart();
        p.rowsB = b();
        tb << t.nsecsElapsed() / 1e6;
    }
    p.a = median(ta);
    p.b = median(tb);
    return p;
}

// One statement prepared, bound and stepped to its end on a connection of its own, every column read
// as text: what any reader of these rows costs at least.
int plainRead(sqlite3 *db, const QString &sql, const QVariantList &values)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        return -1;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
            break;
        case QMetaType::QDateTime: {
            const QByteArray d = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            sqlite3_bind_text(st, i + 1, d.constData(), int(d.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray s = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        }
        }
    }
    int rows = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c)
            sqlite3_column_text(st, c);
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

void sideBySide(const QString &what, double ours, int ourRows, double plain, int plainRows)
{
    bench::report(QStringLiteral("%1 (%2 rows), median").arg(what).arg(ourRows), ours, "ms");
    bench::report(QStringLiteral("%1 in the sqlite3 C API (%2 rows), median").arg(what).arg(plainRows), plain, "ms");
    QTextStream(stdout) << what << ": ratio " << QString::number(plain > 0 ? ours / plain : 0, 'f', 2) << Qt::endl;
}

} // namespace

BENCH("worklist")
{
    TestInstall inst;
    if (!benchclinic::fill(inst))
        return;
    // Every registration has its record, as after a day's saves.
    inst.exec("tcm", "INSERT INTO pat_med (shopId, outpatNum, patId, syn, medRecord, prContent, symIds, wrDate) "
                     "SELECT shopId, outpatNum, patId, '感冒(风寒束表证)', '【病史】:恶寒；无汗', '荆防败毒散。荆芥 10g', "
                     "'8,1,恶寒,3,1|0,2,无汗,3,0', wrdate FROM his_reg");
    TDMServer &dm = inst.dm();
    // Telephones enciphered under the installation's key, as the registration stores them.
    inst.exec("tcm", "UPDATE pat SET tel = ?", {dm.cipher().EnCrypt(QStringLiteral("13911112222"))});
    inst.exec("tcm", "ANALYZE");
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(inst.dataDir() + "/tcm.mdb").constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK) {
        QTextStream(stdout) << "cannot open the clinic file" << Qt::endl;
        return;
    }
    // The same page cache as the data module's connection.
    sqlite3_exec(db, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);

    const QDate day(2024, 12, 30);
    WorkList::Query today;
    today.view = WorkList::View::Day;
    today.shopId = 1;
    today.userId = 7;
    today.kind = VisitKind::Consultation;
    today.from = today.to = day;
    today.today = day;
    WorkList::Query range = today;
    range.userId = 4;
    range.from = QDate(2024, 6, 1);
    range.to = QDate(2024, 6, 30);

    for (const auto &[name, q] : {std::pair{QStringLiteral("today's view"), today},
                                  std::pair{QStringLiteral("range view of a month"), range}}) {
        const auto st = WorkList::statement(q);
        const Pair p = measure(
            [&dm, q = q] {
                const auto r = WorkList::read(dm, q);
                return r ? int(r->size()) : -1;
            },
            [db, &st] { return plainRead(db, st->sql, st->values); });
        sideBySide(name, p.a, p.rowsA, p.b, p.rowsB);
        {
            // The floor of any reader through the data module: the same rows only read as texts.
            const Pair d = measure(
                [&dm, &st] {
                    int c = 0;
                    dm.GetDBSqlLite_SelfEach(st->sql, st->values, [&c](const DbRow &r) {
                        for (int i = 0; i < r.columnCount(); ++i)
                            r.text(i);
                        ++c;
                    });
                    return c;
                },
                [db, &st] { return plainRead(db, st->sql, st->values); });
            sideBySide(name + QStringLiteral(", rows only read as texts through the data module"), d.a, d.rowsA, d.b,
                       d.rowsB);
        }
    }

    // The records window: the 14 newest cards and the newest record's text.
    const int patId = 1 + 3 * 997; // a patient of clinic 1 with registrations over the year
    const QString cardsSql = QStringLiteral(
        "SELECT m.id, m.patId, m.outpatNum, m.wrDate, m.syn, m.returnPhone, m.preGrpId, m.prGrpNo, "
        "(SELECT g.clinicTimes FROM his_reg g WHERE g.outpatNum = m.outpatNum) "
        "FROM pat_med m JOIN pat p ON p.patId = m.patId WHERE m.patId = ? ORDER BY m.wrDate DESC, m.id DESC LIMIT 14");
    const QString recordSql = QStringLiteral(
        "SELECT p.name, p.tel, m.wrDate, m.medRecord, m.prContent, m.returnPhone "
        "FROM pat_med m JOIN pat p ON p.patId = m.patId WHERE m.patId = ? AND m.outpatNum = ? ORDER BY m.id LIMIT 1");
    const auto first = MedRecords::readCards(dm, patId);
    const QString newest = first && !first->isEmpty() ? first->first().outpatNum : QString();
    const Pair p = measure(
        [&dm, patId] {
            const auto cards = MedRecords::readCards(dm, patId);
            if (!cards || cards->isEmpty())
                return -1;
            const auto rec = MedRecords::readRecord(dm, patId, cards->first().outpatNum);
            return int(cards->size()) + (rec ? 1 : 0);
        },
        [db, patId, &cardsSql, &recordSql, &newest] {
            return plainRead(db, cardsSql, {patId}) + plainRead(db, recordSql, {patId, newest});
        });
    sideBySide(QStringLiteral("records window"), p.a, p.rowsA, p.b, p.rowsB);
    sqlite3_close(db);
}
