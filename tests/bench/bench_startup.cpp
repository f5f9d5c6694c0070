// The window thread while long work runs. The program's start, to the sign-in dialog painted, on a small
// and on the large clinic, warm and with the files out of the page cache. Start-up: a doctor signs in on
// the large clinic (100,000 patients, 100 registrations on the day, 50,000 dictionary entries, 5,000
// syndromes), from the click (password check included) to a usable main window and on until every load
// is on the screen, then the first keystrokes in the consultation's symptom search. Backup of the large
// clinic file beside the old way on the window thread. Each reports the longest stretch in which the
// window thread could not paint.
#include "Bench.h"
#include "BenchClinic.h"
#include "StallMeter.h"
#include "admin/Bkdb.h"
#include "admin/BkdbLogic.h"
#include "common/TestInstall.h"
#include "common/SourceTree.h"
#include "common/TestSupport.h"
#include "core/Interaction.h"
#include "consultation/UAnalyzeShare.h"
#include "billing/Pages.h"
#include "consultation/AIMain.h"
#include "consultation/Pages.h"
#include "core/Clock.h"
#include "core/LoginLogic.h"
#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "core/PasswordHash.h"
#include "core/Roles.h"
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
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>

namespace {

const char *kSynFill =
    "INSERT INTO syn (ID, Name, \"OR\", Weight, SymIdStr, DifferentialDiagnosisIdStr, CardinalSymptomIdStr, "
    "SymModIdStr, Dep1, Dep2, HintContent, NegativeSymIdStr, DecWeightSymIdStr, MatchModFlag, ModPreIdStr, Tre, "
    "Pre, AcuId, reference, IsOpen) "
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000) "
    "SELECT x, '证候' || x, '2211', '30302020', "
    "'1101000012-1200000013-2100000014-2200000015-3100000016-4100000017', '', '', '', '3', '4,5', "
    "'提示文字', '', '', '', '', '健脾益气', '四君子汤', x, '', 1 FROM c";

bool fillDictionaryAndRules(TestInstall &in)
{
    return benchclinic::fillDictionary(in) && in.exec(QStringLiteral("remote_ai_tcm"), QStringLiteral("DELETE FROM syn"))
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
    double stall = 0;      // longest window-thread stall from the click to the loads done
    double stallAt = 0;    // its start after the click
    double click = 0;      // the click itself, until the window thread was free again
    double reload = 0;     // a reload of the day's 100 cards, read in a worker and filled a few at a time
    double reloadStall = 0;
    double keystroke = -1; // the first keystroke of the symptom search
    double keystroke2 = -1;
    bench::Event event;    // the longest window-thread event from the click to the loads done
    bench::Event editors;  // the longest of the consultation form's own turns (its editors, made in parts)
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

// A keystroke as the user sees it: the key events, then what they posted (the list's update and the
// paint of the text box and of the list) until the window thread is free again.
double keystroke(QLineEdit *box, Qt::Key key, const QString &text)
{
    QElapsedTimer t;
    t.start();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(box, &release);
    box->repaint();
    QCoreApplication::processEvents();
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
    // From the click on: the password check, the main window's first build and the loads.
    std::optional<StallMeter> meter(std::in_place);
    std::optional<bench::EventWatch> events(std::in_place);
    t.start();
    login.pnlLoginClick();
    const double clickReturned = t.nsecsElapsed() / 1e6;
    QEventLoop loop;
    QTimer poll;
    TRegListFrm *list = nullptr;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        list = TRegListFrm::current();
        const bool timersDone = !w.tmr1->isActive() && !w.lblProUpt->text().isEmpty() && list && !list->tmr1->isActive();
        if (timersDone && r.usable == 0)
            r.usable = t.nsecsElapsed() / 1e6;
        // The consultation's editors that the sign-in leaves to later turns are part of it.
        if (timersDone && !w.loading() && !list->loading() && (!AiMainFrm || !AiMainFrm->staging()))
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    r.loaded = t.nsecsElapsed() / 1e6;
    r.stall = meter->worstMs();
    r.stallAt = meter->worstAtMs();
    meter.reset();
    r.event = events->longest();
    r.editors = events->longestIn(QStringLiteral("TAiMainFrm"));
    events.reset();
    r.shown = shown.at;
    r.check = shown.first;
    r.click = clickReturned;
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

const QDateTime kBusiestDay(QDate(2024, 12, 30), QTime(17, 0));

// The figures of a run as "run.NAME VALUE" lines, and back.
const std::vector<std::pair<const char *, double StartupRun::*>> kFigures = {
    {"check", &StartupRun::check},   {"shown", &StartupRun::shown},     {"usable", &StartupRun::usable},
    {"loaded", &StartupRun::loaded}, {"stall", &StartupRun::stall},     {"stallAt", &StartupRun::stallAt},
    {"click", &StartupRun::click},   {"reload", &StartupRun::reload},   {"reloadStall", &StartupRun::reloadStall},
    {"keystroke", &StartupRun::keystroke}, {"keystroke2", &StartupRun::keystroke2}};

// The first sign-in of a process of its own on a data module of its own, as a user meets it: on the
// installation of args[0], which the case filled.
int freshProcessSignIn(const QStringList &args)
{
    RecordingInteraction messages;
    Interaction::install(&messages);
    {
        TDMServer dm(args.value(0));
        TDMServer::setCurrent(&dm);
        Clock::setFixed(kBusiestDay);
        testsupport::registerAllPages();
        MemoryPasswordStore keys;
        PasswordStore::install(&keys);
        const StartupRun r = signInOnce(dm);
        QTextStream out(stdout);
        for (const auto &[name, field] : kFigures)
            out << "run." << name << ' ' << QString::number(r.*field, 'f', 3) << Qt::endl;
        out << "run.cards " << r.cards << Qt::endl;
        for (const auto &[prefix, e] : {std::pair{"event.", &r.event}, std::pair{"editors.", &r.editors}}) {
            out << prefix << "ms " << QString::number(e->ms, 'f', 3) << Qt::endl;
            out << prefix << "at " << QString::number(e->atMs, 'f', 3) << Qt::endl;
            out << prefix << "type " << e->type << Qt::endl;
            out << prefix << "receiver " << e->receiver << Qt::endl;
        }
        PasswordStore::install(nullptr);
        TDMServer::setCurrent(nullptr);
    }
    Interaction::install(nullptr);
    return 0;
}
const bench::ChildRegistrar freshProcessChild("startup.fresh", freshProcessSignIn);

// The X server of the paint check (Xvfb with openbox, started and ended around the run), when the
// machine has one.
QString xServerWrapper()
{
    const QString script = testsupport::sourceDir() + QStringLiteral("/tests/xserver/with-xserver");
    for (const char *tool : {"Xvfb", "openbox", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return {};
    return QFileInfo(script).isExecutable() ? script : QString();
}

// Runs freshProcessSignIn in a new process of this program, offscreen or under wrapper.
std::optional<StartupRun> freshProcessRun(const QString &dir, const QString &wrapper, QString *why)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString program = QCoreApplication::applicationFilePath();
    QStringList args{QStringLiteral("--child"), QStringLiteral("startup.fresh"), dir};
    if (wrapper.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        args.prepend(program);
        program = wrapper;
    }
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished();
        *why = QString::fromLocal8Bit(p.readAllStandardError()).right(400);
        return std::nullopt;
    }
    StartupRun r;
    int found = 0;
    for (const QString &line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n')) {
        const QString value = line.section(u' ', 1).trimmed();
        for (const auto &[prefix, e] : {std::pair{QStringLiteral("event."), &r.event}, std::pair{QStringLiteral("editors."), &r.editors}}) {
            if (line.startsWith(prefix + QLatin1String("ms ")))
                e->ms = value.toDouble();
            else if (line.startsWith(prefix + QLatin1String("at ")))
                e->atMs = value.toDouble();
            else if (line.startsWith(prefix + QLatin1String("type ")))
                e->type = value.toInt();
            else if (line.startsWith(prefix + QLatin1String("receiver ")))
                e->receiver = value;
        }
        const QStringList parts = line.trimmed().split(u' ');
        if (parts.size() != 2 || !parts[0].startsWith(QLatin1String("run.")))
            continue;
        const QString name = parts[0].mid(4);
        if (name == QLatin1String("cards"))
            r.cards = parts[1].toInt();
        for (const auto &[figure, field] : kFigures)
            if (name == QLatin1String(figure)) {
                r.*field = parts[1].toDouble();
                ++found;
            }
    }
    if (found != int(kFigures.size())) {
        *why = QStringLiteral("the fresh process gave %1 of its figures").arg(found);
        return std::nullopt;
    }
    return r;
}

} // namespace

BENCH("startup")
{
    // The large clinic file and a full dictionary and rule set; the doctor signs in on its busiest day.
    TestInstall in;
    if (!benchclinic::fill(in) || !fillDictionaryAndRules(in) || !addDoctor(in)) {
        QTextStream(stdout) << "skipped: " << in.error() << Qt::endl;
        return;
    }
    in.exec(QStringLiteral("tcm"), QStringLiteral("ANALYZE"));
    Clock::setFixed(kBusiestDay);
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
    figure(QStringLiteral("the click itself (until the window thread is free again)"), [](const StartupRun &r) { return r.click; });
    figure(QStringLiteral("password check (PBKDF2, in a worker), click to its result"), [](const StartupRun &r) { return r.check; });
    figure(QStringLiteral("sign-in click to main window shown"), [](const StartupRun &r) { return r.shown; });
    figure(QStringLiteral("main window shown, after the password check"), [](const StartupRun &r) { return r.shown - r.check; });
    const double usable = figure(QStringLiteral("sign-in click to usable main window (landing page built, taking input)"),
                                 [](const StartupRun &r) { return r.usable; });
    figure(QStringLiteral("sign-in click to all start-up loads done (work list, dictionary, prices, rules)"),
           [](const StartupRun &r) { return r.loaded; });
    figure(QStringLiteral("longest window-thread stall from the click until the loads are done"),
           [](const StartupRun &r) { return r.stall; });
    figure(QStringLiteral("start of that stall after the click"), [](const StartupRun &r) { return r.stallAt; });
    figure(QStringLiteral("longest window-thread event from the click until the loads are done"),
           [](const StartupRun &r) { return r.event.ms; });
    QTextStream(stdout) << "  the first sign-in's longest event: " << runs.first().event.text() << Qt::endl;
    const StartupRun &worstRun = *std::max_element(runs.begin(), runs.end(), [](const StartupRun &a, const StartupRun &b) {
        return a.event.ms < b.event.ms;
    });
    QTextStream(stdout) << "  the longest event of the 5 sign-ins: " << worstRun.event.text() << Qt::endl;
    figure(QStringLiteral("longest turn of the consultation form (its editors, made in parts)"),
           [](const StartupRun &r) { return r.editors.ms; });
    figure(QStringLiteral("reload of the work list's %1 cards").arg(last.cards), [](const StartupRun &r) { return r.reload; });
    figure(QStringLiteral("longest window-thread stall during that reload"), [](const StartupRun &r) { return r.reloadStall; });
    figure(QStringLiteral("first keystroke of the session in the symptom search, the box and list painted (%1 rows listed)")
               .arg(last.listed),
           [](const StartupRun &r) { return r.keystroke; });
    figure(QStringLiteral("second keystroke in the symptom search"), [](const StartupRun &r) { return r.keystroke2; });
    // The first sign-in of a new process on a new data module, as the program meets it: offscreen,
    // and on an X server where the machine has one.
    QList<StartupRun> fresh;
    const QString wrapper = xServerWrapper();
    for (const bool onX : {false, true}) {
        const QString how = onX ? wrapper : QString();
        const QString where = onX ? QStringLiteral("on an X server (Xvfb, openbox)") : QStringLiteral("offscreen");
        if (!onX || !wrapper.isEmpty()) {
            QString why;
            if (const auto r = freshProcessRun(in.dir(), how, &why)) {
                fresh << *r;
                const QString what = QStringLiteral("first sign-in of a fresh process on a fresh data module, ") + where;
                bench::report(what + QStringLiteral(": click to usable main window"), r->usable, "ms");
                bench::report(what + QStringLiteral(": click to all loads done"), r->loaded, "ms");
                bench::report(what + QStringLiteral(": longest window-thread stall (%1 ms after the click)")
                                         .arg(r->stallAt, 0, 'f', 1),
                              std::max(r->stall, r->click), "ms");
                bench::report(what + QStringLiteral(": longest stall during the reload of the cards"), r->reloadStall, "ms");
                QTextStream(stdout) << what << ": longest event from the click until the loads are done: "
                                    << r->event.text() << Qt::endl;
                QTextStream(stdout) << what << ": longest turn of the consultation form: " << r->editors.text() << Qt::endl;
                bench::report(what + QStringLiteral(": first keystroke in the symptom search"), r->keystroke, "ms");
            } else {
                bench::fail(QStringLiteral("the fresh process's sign-in %1 did not run: %2").arg(where, why));
            }
        } else {
            QTextStream(stdout) << "no X server on this machine (Xvfb, openbox, xprop): the sign-in on one is left out"
                                << Qt::endl;
        }
    }
    // Judged on every sign-in, the process's first and the fresh processes' included: the worst one is
    // what a user meets.
    double worstStall = 0, worstReload = 0, worstKey = 0;
    bench::Event worstEvent, worstEditors;
    for (const StartupRun &r : runs) {
        worstStall = std::max({worstStall, r.stall, r.click});
        worstReload = std::max(worstReload, r.reloadStall);
        worstKey = std::max(worstKey, r.keystroke);
        if (r.event.ms > worstEvent.ms)
            worstEvent = r.event;
        if (r.editors.ms > worstEditors.ms)
            worstEditors = r.editors;
    }
    for (const StartupRun &r : fresh) {
        worstStall = std::max({worstStall, r.stall, r.click});
        worstReload = std::max(worstReload, r.reloadStall);
        if (r.event.ms > worstEvent.ms)
            worstEvent = r.event;
        if (r.editors.ms > worstEditors.ms)
            worstEditors = r.editors;
    }
    // A goal of a quiet machine, judged by eye: on a busy one every event takes longer.
    QTextStream(stdout) << "goal: no window-thread event over 30 ms from the click on a quiet machine, any sign-in (worst "
                        << worstEvent.text() << "): " << goal(worstEvent.ms <= 30) << Qt::endl;
    QTextStream(stdout) << "goal: no turn of the consultation form (its herbal editors) over 30 ms on a quiet machine, any "
                           "sign-in (worst "
                        << worstEditors.text() << "): " << goal(worstEditors.ms <= 30) << Qt::endl;
    QTextStream(stdout) << "goal: no window-thread stall of 100 ms or more from the click, any sign-in (worst "
                        << QString::number(worstStall, 'f', 1) << " ms): " << goal(worstStall < 100) << Qt::endl;
    QTextStream(stdout) << "goal: usable main window <= 500 ms after the click, median (" << QString::number(usable, 'f', 1)
                        << " ms; the first sign-in " << QString::number(runs.first().usable, 'f', 1)
                        << " ms): " << goal(usable <= 500) << Qt::endl;
    QTextStream(stdout) << "goal: first keystroke <= 10 ms, any sign-in (worst " << QString::number(worstKey, 'f', 1)
                        << " ms): " << goal(worstKey >= 0 && worstKey <= 10) << Qt::endl;
    if (worstStall >= 100)
        bench::fail(QStringLiteral("the window thread stalled %1 ms from the sign-in click").arg(worstStall));
    if (worstReload >= 100)
        bench::fail(QStringLiteral("the window thread stalled %1 ms during a work-list reload").arg(worstReload));
    if (usable > 500)
        bench::fail(QStringLiteral("the main window was usable %1 ms after the click").arg(usable));
    if (worstKey > 10)
        bench::fail(QStringLiteral("the first keystroke took %1 ms").arg(worstKey));
    PasswordStore::install(nullptr);
    Clock::reset();
}

namespace {

// Drops a file's pages from the page cache, as on the day's first start. Before any connection of the
// process opens the file: closing a descriptor would drop that connection's locks.
void dropFromCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// When its object is first painted.
class PaintClock : public QObject {
public:
    explicit PaintClock(QElapsedTimer &t) : m_t(t) {}
    double at = -1;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && at < 0)
            at = m_t.nsecsElapsed() / 1e6;
        return QObject::eventFilter(o, e);
    }

private:
    QElapsedTimer &m_t;
};

// The program's start as main() runs it, in a process of its own on the installation of args[0]: the data
// module (which looks at the local files), the hidden main window, the sign-in dialog shown and painted.
// args[1] "cold": the data files are dropped from the page cache first.
int programStart(const QStringList &args)
{
    const QString dir = args.value(0);
    if (args.value(1) == QLatin1String("cold"))
        for (const char *file : {"loc.mdb", "tcm.mdb"})
            dropFromCache(dir + QStringLiteral("/数据/") + QLatin1String(file));
    RecordingInteraction messages;
    Interaction::install(&messages);
    MemoryPasswordStore keys;
    PasswordStore::install(&keys);
    testsupport::registerAllPages();
    QElapsedTimer t;
    t.start();
    double dataModule = 0, painted = -1;
    {
        TDMServer dm(dir);
        dataModule = t.nsecsElapsed() / 1e6;
        TDMServer::setCurrent(&dm);
        {
            TMainWinFrm main;
            TLoginFrm login;
            PaintClock clock(t);
            login.installEventFilter(&clock);
            login.show();
            // Its version check talks to the server: not part of the start.
            login.tmr1->stop();
            QElapsedTimer wait;
            wait.start();
            while (clock.at < 0 && wait.elapsed() < 30000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            painted = clock.at;
        }
        TDMServer::setCurrent(nullptr);
    }
    QTextStream(stdout) << "open.dm " << dataModule << "\nopen.painted " << painted << "\nopen.told "
                        << messages.messages().join(u'|') << Qt::endl;
    PasswordStore::install(nullptr);
    Interaction::install(nullptr);
    return 0;
}
const bench::ChildRegistrar programStartChild("startup.open", programStart);

struct OpenRun {
    double dataModule = -1;
    double painted = -1;
    QString told;
};

std::optional<OpenRun> openOnce(const QString &dir, bool cold)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--child"), QStringLiteral("startup.open"), dir, cold ? QStringLiteral("cold") : QString()});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished();
        return std::nullopt;
    }
    OpenRun r;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        const QString value = line.section(u' ', 1);
        if (line.startsWith(QLatin1String("open.dm ")))
            r.dataModule = value.toDouble();
        else if (line.startsWith(QLatin1String("open.painted ")))
            r.painted = value.toDouble();
        else if (line.startsWith(QLatin1String("open.told ")))
            r.told = value;
    }
    return r;
}

// A whole-file quick_check, as every start ran before and the backup alone runs now.
double quickCheckMs(const QString &path)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *h = nullptr;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(h, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK)
        sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_close(h);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

// The program's start, from the data module's creation to the sign-in dialog painted, on a small clinic
// (the demo) and on the large one, each in a fresh process: with the files in the page cache, and with
// them dropped from it as on the day's first start.
BENCH("startup.open")
{
    TestInstall small(TestInstall::Options{true});
    TestInstall large;
    if (!small.ok() || !benchclinic::fill(large) || !fillDictionaryAndRules(large)) {
        QTextStream(stdout) << "skipped: " << small.error() << large.error() << Qt::endl;
        return;
    }
    small.stopServer();
    large.stopServer();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    for (TestInstall *in : {&small, &large})
        Settings(in->dir()).setVersionDate(today);
    const auto megabytes = [](TestInstall &in) {
        return QFileInfo(in.dataDir() + QStringLiteral("/tcm.mdb")).size() / 1e6;
    };
    const auto sizeOf = [&](TestInstall &in) {
        return QStringLiteral("clinic file %1 MB, knowledge file %2 MB")
            .arg(megabytes(in), 0, 'f', 1)
            .arg(QFileInfo(in.dataDir() + QStringLiteral("/loc.mdb")).size() / 1e6, 0, 'f', 1);
    };
    QTextStream(stdout) << "small clinic: " << sizeOf(small) << "; large clinic: " << sizeOf(large) << Qt::endl;

    struct Series {
        QString what;
        TestInstall *in;
        bool cold;
        QList<double> dataModule, painted;
    };
    QList<Series> series{{QStringLiteral("small clinic, warm"), &small, false, {}, {}},
                         {QStringLiteral("large clinic, warm"), &large, false, {}, {}},
                         {QStringLiteral("small clinic, data files not in the page cache"), &small, true, {}, {}},
                         {QStringLiteral("large clinic, data files not in the page cache"), &large, true, {}, {}}};
    // Interleaved, so that every series meets the same machine; the first warm run warms the files.
    for (Series &s : series)
        if (!s.cold)
            openOnce(s.in->dir(), false);
    for (int round = 0; round < 5; ++round)
        for (Series &s : series) {
            const auto r = openOnce(s.in->dir(), s.cold);
            if (!r || r->painted < 0) {
                bench::fail(QStringLiteral("the start on the %1 did not run").arg(s.what));
                return;
            }
            if (!r->told.isEmpty())
                bench::fail(QStringLiteral("the start on the %1 told: %2").arg(s.what, r->told));
            s.dataModule << r->dataModule;
            s.painted << r->painted;
        }
    for (const Series &s : series) {
        bench::report(QStringLiteral("data module created (the local files looked at), %1, median").arg(s.what),
                      bench::median(s.dataModule), "ms");
        bench::report(QStringLiteral("start to the sign-in dialog painted, %1, median").arg(s.what),
                      bench::median(s.painted), "ms");
    }
    bench::report(QStringLiteral("for comparison: a whole-file quick_check of the large clinic file, which every "
                                 "start ran before (now the backup's alone)"),
                  quickCheckMs(large.dataDir() + QStringLiteral("/tcm.mdb")), "ms");
    const double smallWarm = bench::median(series[0].painted), largeWarm = bench::median(series[1].painted);
    QTextStream(stdout) << "goal: the sign-in dialog painted <= 500 ms after the start on the large clinic, warm ("
                        << QString::number(largeWarm, 'f', 1) << " ms; small clinic " << QString::number(smallWarm, 'f', 1)
                        << " ms): " << goal(largeWarm <= 500) << Qt::endl;
    if (largeWarm > 500)
        bench::fail(QStringLiteral("the sign-in dialog was painted %1 ms after the start on the large clinic").arg(largeWarm));
}

namespace {
// What "sqlite3 clinic.mdb '.backup copy.mdb'" and then "PRAGMA quick_check" on the copy do: the C API's
// backup of every page in one step, then the quick check. The fair floor of a backup that is checked.
bool plainBackup(const QString &source, const QString &target, QString *check)
{
    sqlite3 *src = nullptr, *dst = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(source).constData(), &src, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
              && sqlite3_open_v2(QFile::encodeName(target).constData(), &dst,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
                     == SQLITE_OK;
    if (ok) {
        sqlite3_backup *b = sqlite3_backup_init(dst, "main", src, "main");
        ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
        ok = b && sqlite3_backup_finish(b) == SQLITE_OK && ok;
    }
    sqlite3_stmt *st = nullptr;
    if (ok && sqlite3_prepare_v2(dst, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        *check = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(dst);
    sqlite3_close(src);
    return ok;
}
} // namespace

BENCH("backup")
{
    TestInstall inst;
    if (!benchclinic::fill(inst))
        return;
    const QString source = inst.dataDir() + QStringLiteral("/tcm.mdb");
    bench::report(QStringLiteral("clinic file"), QFileInfo(source).size() / 1e6, "MB");
    QTemporaryDir dir;
    // Neither way starts on a cold cache: the file is read once before either runs.
    {
        QFile f(source);
        if (f.open(QIODevice::ReadOnly))
            while (!f.read(1 << 20).isEmpty()) {
            }
    }

    TBkdbFrm f;
    f.role = Roles::kManager;
    f.UserName = QStringLiteral("基准");
    f.show();
    QList<double> plainMs, dialogMs, stalls;
    QString message, check;
    // Interleaved, so both meet the same machine: the plain backup, then "备份" in the dialog (the copy
    // in a worker, the window thread painting), twice.
    for (int round = 0; round < 2; ++round) {
        QElapsedTimer t;
        t.start();
        const QString copy = dir.filePath(QStringLiteral("plain%1.mdb").arg(round));
        if (!plainBackup(source, copy, &check))
            bench::fail(QStringLiteral("the plain backup failed"));
        plainMs << t.nsecsElapsed() / 1e6;
        QFile::remove(copy);

        QTemporaryDir into(dir.filePath(QStringLiteral("dialogXXXXXX")));
        f.edtPath->setText(into.path());
        message.clear();
        QEventLoop loop;
        const auto c = QObject::connect(&f, &TBkdbFrm::backupFinished, &loop, [&](const QString &m) {
            message = m;
            loop.quit();
        });
        StallMeter meter;
        t.restart();
        f.pnlBkClick();
        if (message.isEmpty())
            loop.exec();
        dialogMs << t.nsecsElapsed() / 1e6;
        stalls << meter.worstMs();
        QObject::disconnect(c);
        if (message != BkdbLogic::kMsgDone)
            bench::fail(QStringLiteral("backup said %1").arg(message));
    }
    const double plain = *std::min_element(plainMs.begin(), plainMs.end());
    const double dialog = *std::min_element(dialogMs.begin(), dialogMs.end());
    const double stall = *std::max_element(stalls.begin(), stalls.end());
    bench::report(QStringLiteral("baseline: sqlite3 .backup + quick_check through the C API (%1), best of 2").arg(check),
                  plain, "ms");
    bench::report(QStringLiteral("backup from the dialog (%1), best of 2, interleaved").arg(message), dialog, "ms");
    bench::report(QStringLiteral("  dialog / baseline"), dialog / plain, "x");
    bench::report(QStringLiteral("longest window-thread stall during a backup"), stall, "ms");
    if (stall >= 100)
        bench::fail(QStringLiteral("the window thread stalled %1 ms during the backup").arg(stall));
}
