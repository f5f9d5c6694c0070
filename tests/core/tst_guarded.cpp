// Work whose exception must not end the program: the exception becomes "no result" and the log says
// why, for a worker's read as for a plain guarded call.
#include "core/DataWorker.h"
#include "core/Guarded.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

namespace {
// The run below in a child of its own: there the suite's QT_FATAL_CRITICALS stays in force.
bool childRun()
{
    return qEnvironmentVariableIsSet("VORN_GUARDED_CHILD");
}
}

class TestGuarded : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Critical messages are expected here; whether they stop a test run is checked in a child.
        if (!childRun())
            qunsetenv("QT_FATAL_CRITICALS");
    }

    void resultOrNothing_data()
    {
        QTest::addColumn<int>("throws"); // 0 none, 1 a runtime error, 2 a logic error, 3 something else
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("logged");
        QTest::newRow("no exception") << 0 << int(QtWarningMsg) << QString();
        QTest::newRow("runtime error") << 1 << int(QtWarningMsg) << QStringLiteral("A probe failed: disk gone");
        QTest::newRow("logic error") << 2 << int(QtCriticalMsg) << QStringLiteral("A probe failed: index out of range");
        QTest::newRow("other") << 3 << int(QtCriticalMsg)
                               << QStringLiteral("A probe failed: an exception of unknown type");
    }
    void resultOrNothing()
    {
        QFETCH(int, throws);
        QFETCH(int, level);
        QFETCH(QString, logged);
        if (!logged.isEmpty() && !childRun())
            QTest::ignoreMessage(QtMsgType(level), qPrintable(logged));
        const std::optional<int> r = Guarded::run("A probe", [throws] {
            if (throws == 1)
                throw std::runtime_error("disk gone");
            if (throws == 2)
                throw std::out_of_range("index out of range");
            if (throws == 3)
                throw 7;
            return 42;
        });
        QCOMPARE(r.has_value(), throws == 0);
        if (r)
            QCOMPARE(*r, 42);
    }

    // The suite runs every test program with QT_FATAL_CRITICALS: a fault of the program met in guarded
    // work fails the test that met it; a runtime error is only logged.
    void programFaultFailsATestRun_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("fails");
        QTest::newRow("runtime error") << QStringLiteral("runtime error") << false;
        QTest::newRow("logic error") << QStringLiteral("logic error") << true;
        QTest::newRow("other") << QStringLiteral("other") << true;
    }
    void programFaultFailsATestRun()
    {
        if (childRun())
            QSKIP("the child run checks only the probe");
        QFETCH(QString, row);
        QFETCH(bool, fails);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_FATAL_CRITICALS"), QStringLiteral("1"));
        env.insert(QStringLiteral("VORN_GUARDED_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("resultOrNothing:") + row});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray out = child.readAll();
        const bool failed = child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0;
        QVERIFY2(failed == fails, out.constData());
        QVERIFY2(out.contains("A probe failed"), out.constData());
    }

    void workerReadThatThrows()
    {
        QTemporaryDir dir;
        QObject context;
        QTest::ignoreMessage(QtWarningMsg, "A worker's read failed: file unreadable");
        bool delivered = false;
        std::optional<int> got = 1;
        auto job = DataWorker::run<int>(
            &context, dir.path(), [](TDMServer &) -> int { throw std::runtime_error("file unreadable"); },
            [&](std::optional<int> r) {
                delivered = true;
                got = r;
            });
        job.waitForFinished();
        QTRY_VERIFY(delivered);
        QVERIFY(!got);
    }
};

QTEST_GUILESS_MAIN(TestGuarded)
#include "tst_guarded.moc"
