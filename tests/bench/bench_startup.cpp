// The window thread while long work runs. Start-up: a doctor signs in on the large clinic (100,000
// patients, 100 registrations on the day, 50,000 dictionary entries, 5,000 syndromes), from the click
// (password check included) to a usable main window and on until every load is on the screen, then the
// first keystrokes in the consultation's symptom search. Backup of the large clinic file beside the old
// way on the window thread. Each reports the longest stretch in which the window thread could not paint.
#include "Bench.h"
#include "BenchClinic.h"
#include "admin/Bkdb.h"
#include "admin/BkdbLogic.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "consultation/UAnalyzeShare.h"
#include "billing/Pages.h"
#include "consultation/AIMain.h"
#include "consultation/Pages.h"
#include "core/Clock.h"
#include "core/LoginLogic.h"
#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "core/PasswordHash.h"
#include "core/Settings.h"
#include "core/UDMServer.h"
#include "core/login.h"
#include "frontdesk/Pages.h"
#include "frontdesk/RegList.h"
#include "knowledge/Pages.h"
#include "pharmacy/Pages.h"
#include "prescriptions/Pages.h"
#include "admin/Pages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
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
#include <optional>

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

namespace {

const QString kDoctorLogin = QStringLiteral("13800000077");
const QString kDoctorPwd = QStringLiteral("ys123456");

// Doctor 7 of clinic 1 (the one with the large clinic's 100 registrations of its "today") with a hashed
// password, as a sign-in after the first one finds it.
bool addDoctor(TestInstall &in)
{
    return in.exec(QStringLiteral("remote_tcm"),
                   QStringLiteral("INSERT INTO \"user\" (id, shopId, shopName, userid, pwd, name, power, role) "
                                  "VALUES (7, 1, '仁心堂', ?, ?, '王明中', ?, '中医师')"),
                   {kDoctorLogin, PasswordHash::hash(kDoctorPwd),
                    QStringLiteral("诊疗/理疗:1,药房管理:1,收费:1,价格维护:1,日报表:1,员工管理:1,年报表:1")});
}

struct StartupRun {
    double check = 0;      // click to the first event of the main window: the password check
    double shown = 0;      // click to the main window's show event
    double usable = 0;     // click to the window thread free with the landing page built
    double loaded = 0;     // click to every start-up load on the screen
    double stall = 0;      // longest window-thread stall from the password check to the loads done
    double stallAt = 0;    // its start after the click returned (negative: the click itself)
    double reload = 0;     // a reload of the day's 100 cards, read in a worker and filled a few at a time
    double reloadStall = 0;
    double keystroke = -1; // the first keystroke of the symptom search
    double keystroke2 = -1;
    int cards = 0;
    int entries = 0;
    int listed = 0;
    bool compiled = false;
};

// Remembers when its object gets its first event (the click sends none to the main window before the
// password check is done) and its first show event.
class ShowClock : public QObject {
public:
    ShowClock(QElapsedTimer &t) : m_t(t) {}
    double first = -1;
    double at = -1;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (first < 0)
            first = m_t.nsecsElapsed() / 1e6;
        if (e->type() == QEvent::Show && at < 0)
            at = m_t.nsecsElapsed() / 1e6;
        return QObject::eventFilter(o, e);
    }

private:
    QElapsedTimer &m_t;
};

double keystroke(QLineEdit *box, Qt::Key key, const QString &text)
{
    QElapsedTimer t;
    t.start();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(box, &release);
    return t.nsecsElapsed() / 1e6;
}

StartupRun signInOnce(TDMServer &dm)
{
    StartupRun r;
    dm.MaxId = 0;
    dm.DiseaseStuc.clear();
    UAnalyzeShare::ResetIndexCache();
    // As the program starts: the main window exists, hidden, before the sign-in.
    TMainWinFrm w;
    TLoginFrm login;
    // As in the program, the sign-in dialog is on the screen and painted before the click. Its version
    // check talks to the server: not part of this measure.
    login.show();
    login.tmr1->stop();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    login.edtName->setText(kDoctorLogin);
    login.edtPwd->setText(kDoctorPwd);
    QElapsedTimer t;
    ShowClock shown(t);
    w.installEventFilter(&shown);
    t.start();
    login.pnlLoginClick();
    // The rest of the click after the check held the window thread too.
    const double clickReturned = t.nsecsElapsed() / 1e6;
    std::optional<StallMeter> meter(std::in_place);
    QEventLoop loop;
    QTimer poll;
    TRegListFrm *list = nullptr;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        list = TRegListFrm::current();
        const bool timersDone = !w.tmr1->isActive() && !w.lblProUpt->text().isEmpty() && list && !list->tmr1->isActive();
        if (timersDone && r.usable == 0)
            r.usable = t.nsecsElapsed() / 1e6;
        if (timersDone && !w.loading() && !list->loading())
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    r.loaded = t.nsecsElapsed() / 1e6;
    r.stall = meter->worstMs();
    r.stallAt = meter->worstAtMs();
    meter.reset();
    r.shown = shown.at;
    r.check = shown.first;
    if (clickReturned - r.check > r.stall) {
        r.stall = clickReturned - r.check;
        r.stallAt = -r.stall;
    }
    r.cards = list->visibleCards();
    r.entries = w.Dict.LstAliases.count();
    r.compiled = UAnalyzeShare::IndexReady(dm.DiseaseStuc, dm.MaxId);
    {
        QElapsedTimer rt;
        StallMeter m;
        rt.start();
        list->GetRegList(QString(), QString());
        QEventLoop wait;
        QObject::connect(list, &TRegListFrm::listLoaded, &wait, &QEventLoop::quit);
        if (list->loading())
            wait.exec();
        r.reload = rt.nsecsElapsed() / 1e6;
        r.reloadStall = m.worstMs();
    }
    // The first visit of the day opened, then the first keystrokes in the symptom search.
    if (r.cards > 0 && AiMainFrm) {
        list->lblZLClick(list->ArrTPatMod[0]);
        QCoreApplication::processEvents();
        QLineEdit *box = AiMainFrm->findChild<QLineEdit *>(QStringLiteral("edtSearch"));
        box->setFocus();
        r.keystroke = keystroke(box, Qt::Key_T, QStringLiteral("t"));
        r.listed = int(AiMainFrm->searchRows().size());
        r.keystroke2 = keystroke(box, Qt::Key_T, QStringLiteral("t"));
    }
    w.close();
    return r;
}

QString goal(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("NOT met");
}

} // namespace

BENCH("startup")
{
    // The large clinic file and a full dictionary and rule set; the doctor signs in on its busiest day.
    TestInstall in;
    if (!benchclinic::fill(in) || !fillDictionary(in) || !addDoctor(in)) {
        QTextStream(stdout) << "skipped: " << in.error() << Qt::endl;
        return;
    }
    in.exec(QStringLiteral("tcm"), QStringLiteral("ANALYZE"));
    Clock::setFixed(QDateTime(QDate(2024, 12, 30), QTime(17, 0)));
    Settings(in.dir()).setVersionDate(Clock::today().toString(QStringLiteral("yyyyMMdd")));
    testsupport::registerAllPages();
    MemoryPasswordStore keys;
    PasswordStore::install(&keys);

    QList<StartupRun> runs;
    for (int i = 0; i < 5; ++i)
        runs << signInOnce(in.dm());
    const StartupRun &last = runs.last();
    QTextStream(stdout) << "5 sign-ins of a doctor: " << last.cards << " cards, " << last.entries << " dictionary entries, "
                        << in.dm().MaxId << " syndromes, store compiled: " << (last.compiled ? "yes" : "no")
                        << "; the first sign-in, best and median of the runs" << Qt::endl;
    auto figure = [&runs](const QString &what, const std::function<double(const StartupRun &)> &of) {
        QList<double> v;
        for (const StartupRun &r : runs)
            v << of(r);
        const double best = *std::min_element(v.begin(), v.end());
        const double mid = bench::median(v);
        bench::report(what + QStringLiteral(", first sign-in of the process"), v.first(), "ms");
        bench::report(what + QStringLiteral(", best"), best, "ms");
        bench::report(what + QStringLiteral(", median"), mid, "ms");
        return mid;
    };
    figure(QStringLiteral("password check (PBKDF2)"), [](const StartupRun &r) { return r.check; });
    figure(QStringLiteral("sign-in click to main window shown"), [](const StartupRun &r) { return r.shown; });
    const double shownAfter =
        figure(QStringLiteral("main window shown, after the password check"), [](const StartupRun &r) { return r.shown - r.check; });
    figure(QStringLiteral("sign-in click to usable main window (landing page built, taking input)"),
           [](const StartupRun &r) { return r.usable; });
    const double usableAfter = figure(QStringLiteral("usable main window, after the password check"),
                                      [](const StartupRun &r) { return r.usable - r.check; });
    figure(QStringLiteral("sign-in click to all start-up loads done (work list, dictionary, prices, rules)"),
           [](const StartupRun &r) { return r.loaded; });
    const double stall = figure(QStringLiteral("longest window-thread stall after the password check, until the loads are done"),
                                [](const StartupRun &r) { return r.stall; });
    figure(QStringLiteral("start of that stall, after the click returned (negative: the click after the check)"),
           [](const StartupRun &r) { return r.stallAt; });
    figure(QStringLiteral("reload of the work list's %1 cards").arg(last.cards), [](const StartupRun &r) { return r.reload; });
    figure(QStringLiteral("longest window-thread stall during that reload"), [](const StartupRun &r) { return r.reloadStall; });
    const double key = figure(QStringLiteral("first keystroke of the session in the symptom search (%1 rows listed)").arg(last.listed),
                              [](const StartupRun &r) { return r.keystroke; });
    figure(QStringLiteral("second keystroke in the symptom search"), [](const StartupRun &r) { return r.keystroke2; });
    QTextStream(stdout) << "goal: main window shown <= 100 ms after the password check: " << goal(shownAfter <= 100)
                        << " (usable " << QString::number(usableAfter, 'f', 1) << " ms after it: " << goal(usableAfter <= 100)
                        << ")" << Qt::endl;
    QTextStream(stdout) << "goal: longest window-thread stall < 100 ms: " << goal(stall < 100) << Qt::endl;
    QTextStream(stdout) << "goal: first keystroke <= 10 ms: " << goal(key >= 0 && key <= 10) << Qt::endl;
    if (stall >= 100)
        bench::fail(QStringLiteral("the window thread stalled %1 ms during the start-up loads").arg(stall));
    PasswordStore::install(nullptr);
    Clock::reset();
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
