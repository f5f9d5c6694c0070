// The window thread while long work runs: the start-up loads of a doctor's main window (50,000
// dictionary entries, 5,000 syndromes) and the backup of the large clinic file. Each reports its time
// and the longest stretch in which the window thread could not paint, side by side with the same work
// done on the window thread.
#include "Bench.h"
#include "BenchClinic.h"
#include "admin/Bkdb.h"
#include "admin/BkdbLogic.h"
#include "common/TestInstall.h"
#include "consultation/UAnalyzeShare.h"
#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "core/UDMServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Ticks every 2 ms on the window thread; the longest gap between two ticks is the longest stall.
class StallMeter {
public:
    StallMeter()
    {
        m_clock.start();
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (now - m_last > m_worst) {
            m_worst = now - m_last;
            m_worstAt = m_last;
        }
        m_last = now;
    }
    double worstMs()
    {
        tick();
        return m_worst / 1e6;
    }
    // When the longest stall began, from the meter's start.
    double worstAtMs() const { return m_worstAt / 1e6; }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_worst = 0;
    qint64 m_worstAt = 0;
};

const char *kSynFill =
    "INSERT INTO syn (ID, Name, \"OR\", Weight, SymIdStr, DifferentialDiagnosisIdStr, CardinalSymptomIdStr, "
    "SymModIdStr, Dep1, Dep2, HintContent, NegativeSymIdStr, DecWeightSymIdStr, MatchModFlag, ModPreIdStr, Tre, "
    "Pre, AcuId, reference, IsOpen) "
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000) "
    "SELECT x, '证候' || x, '2211', '30302020', "
    "'1101000012-1200000013-2100000014-2200000015-3100000016-4100000017', '', '', '', '3', '4,5', "
    "'提示文字', '', '', '', '', '健脾益气', '四君子汤', x, '', 1 FROM c";

bool fillDictionary(TestInstall &in)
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
    bool ok = true;
    for (const QString &file : {QStringLiteral("tcm"), QStringLiteral("loc")}) {
        const QString conn = QStringLiteral("startup_") + file;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(in.dataDir() + '/' + file + QStringLiteral(".mdb"));
            ok = ok && db.open() && db.transaction();
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO aliases (id, type, name2, pinyin, stdTag, exTag, strLen) "
                                     "VALUES (?,?,?,?,?,?,?)"));
            const int n = file == QLatin1String("tcm") ? 2000 : 48000;
            for (int i = 0; i < n; ++i) {
                const QString name = pick(han, 2 + i % 4);
                q.addBindValue(file == QLatin1String("tcm") ? 20001 + i : 1 + i);
                q.addBindValue(QList<int>{1, 1, 1, 2, 6, 8}.at(i % 6));
                q.addBindValue(cipher.EnCrypt(name));
                q.addBindValue(pick(letters, 2 + i % 4).toLower());
                q.addBindValue(QStringLiteral("1"));
                q.addBindValue(i % 3 ? QStringLiteral("1") : QStringLiteral("0"));
                q.addBindValue(int(name.size()));
                ok = ok && q.exec();
            }
            ok = ok && db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(conn);
    }
    return ok && in.exec(QStringLiteral("remote_ai_tcm"), QStringLiteral("DELETE FROM syn"))
        && in.exec(QStringLiteral("remote_ai_tcm"), QString::fromUtf8(kSynFill));
}

} // namespace

BENCH("startup")
{
    TestInstall in;
    if (!in.ok() || !fillDictionary(in)) {
        QTextStream(stdout) << "skipped: " << in.error() << Qt::endl;
        return;
    }
    MainWinPages::setRuleCompiler(
        {[](const QVector<TDisease> &rules, int maxId) -> std::shared_ptr<void> {
             return std::make_shared<UAnalyzeShare::TSynIndex>(rules, maxId);
         },
         [](const std::shared_ptr<void> &compiled, const QVector<TDisease> &rules, int maxId) {
             UAnalyzeShare::InstallIndex(std::static_pointer_cast<UAnalyzeShare::TSynIndex>(compiled), rules, maxId);
         }});
    TDMServer &dm = in.dm();
    for (const bool workers : {false, true}) {
        dm.MaxId = 0;
        dm.DiseaseStuc.clear();
        UAnalyzeShare::ResetIndexCache();
        const QString how = workers ? QStringLiteral("in workers") : QStringLiteral("on the window thread (before)");
        QElapsedTimer t;
        StallMeter meter;
        t.start();
        TMainWinFrm w;
        w.ShopId = QStringLiteral("1");
        w.role = QStringLiteral("中医师");
        if (!workers) {
            w.setStepLoader(TMainWinFrm::Step::BaseData, [&w] { return w.Dict.GetAliases(); });
            w.setStepLoader(TMainWinFrm::Step::Herb, [&w] { return w.Dict.GetHerbPriceList(); });
            w.setStepLoader(TMainWinFrm::Step::AI, [&dm, &w] {
                const bool ok = dm.LoadData();
                w.Dict.buildIndexes();
                UAnalyzeShare::PrepareIndex(dm.DiseaseStuc, dm.MaxId);
                return ok;
            });
        }
        w.show();
        QCoreApplication::processEvents();
        const double shown = t.nsecsElapsed() / 1e6;
        // loads start from the window's 10 ms timer
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!w.tmr1->isActive() && !w.lblProUpt->text().isEmpty() && !w.loading())
                loop.quit();
        });
        poll.start(1);
        loop.exec();
        const double loaded = t.nsecsElapsed() / 1e6;
        bench::report(QStringLiteral("main window shown and taking input, loads %1").arg(how), shown, "ms");
        bench::report(QStringLiteral("all start-up loads done (%1 entries, %2 syndromes, store compiled: %3), %4")
                          .arg(w.Dict.LstAliases.count()).arg(dm.MaxId)
                          .arg(UAnalyzeShare::IndexReady(dm.DiseaseStuc, dm.MaxId) ? "yes" : "no", how),
                      loaded, "ms");
        const double stall = meter.worstMs();
        bench::report(QStringLiteral("longest window-thread stall, loads %1").arg(how), stall, "ms");
        if (workers && stall >= 100)
            bench::fail(QStringLiteral("the window thread stalled %1 ms during the start-up loads").arg(stall));
    }
    MainWinPages::setRuleCompiler({});
    UAnalyzeShare::ResetIndexCache();
}

BENCH("backup")
{
    TestInstall inst;
    if (!benchclinic::fill(inst))
        return;
    const QString source = inst.dataDir() + QStringLiteral("/tcm.mdb");
    bench::report(QStringLiteral("clinic file"), QFileInfo(source).size() / 1e6, "MB");
    QTemporaryDir dir;

    // Before: the whole copy in one step and a full integrity check, on the window thread.
    {
        QElapsedTimer t;
        t.start();
        QString error;
        const bool ok = BkdbLogic::copyDatabase(source, dir.filePath(QStringLiteral("before.mdb")), &error);
        const double copyMs = t.nsecsElapsed() / 1e6;
        t.restart();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_integrity"));
        db.setDatabaseName(dir.filePath(QStringLiteral("before.mdb")));
        QString check;
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA integrity_check"));
            check = q.next() ? q.value(0).toString() : QString();
        }
        const double integrityMs = t.nsecsElapsed() / 1e6;
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench_integrity"));
        bench::report(QStringLiteral("copy with quick_check on the calling thread (%1)").arg(ok ? "ok" : error), copyMs, "ms");
        bench::report(QStringLiteral("integrity_check that the copy used to run (%1), window frozen for copy + this").arg(check),
                      integrityMs, "ms");
    }

    // Now: "备份" in the dialog, the copy in a worker.
    TBkdbFrm f;
    f.role = BkdbLogic::kManager;
    f.UserName = QStringLiteral("基准");
    f.show();
    f.edtPath->setText(dir.path());
    QString message;
    QEventLoop loop;
    QObject::connect(&f, &TBkdbFrm::backupFinished, &loop, [&](const QString &m) {
        message = m;
        loop.quit();
    });
    StallMeter meter;
    QElapsedTimer t;
    t.start();
    f.pnlBkClick();
    if (message.isEmpty())
        loop.exec();
    const double total = t.nsecsElapsed() / 1e6;
    const double stall = meter.worstMs();
    bench::report(QStringLiteral("backup from the dialog (%1)").arg(message), total, "ms");
    bench::report(QStringLiteral("longest window-thread stall during the backup (from %1 ms on)").arg(meter.worstAtMs(), 0, 'f', 0),
                  stall, "ms");
    if (message != BkdbLogic::kMsgDone)
        bench::fail(QStringLiteral("backup said %1").arg(message));
    if (stall >= 100)
        bench::fail(QStringLiteral("the window thread stalled %1 ms during the backup").arg(stall));
}
