// Work whose exception must not end the program: the exception becomes "no result" and the log says
// why, for a worker's read as for a plain guarded call.
#include "core/DataWorker.h"
#include "core/Guarded.h"

#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

class TestGuarded : public QObject {
    Q_OBJECT
private slots:
    void resultOrNothing_data()
    {
        QTest::addColumn<int>("throws"); // 0 none, 1 a std::exception, 2 something else
        QTest::addColumn<QString>("logged");
        QTest::newRow("no exception") << 0 << QString();
        QTest::newRow("std::exception") << 1 << QStringLiteral("A probe failed: disk gone");
        QTest::newRow("other") << 2 << QStringLiteral("A probe failed: an exception of unknown type");
    }
    void resultOrNothing()
    {
        QFETCH(int, throws);
        QFETCH(QString, logged);
        if (!logged.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(logged));
        const std::optional<int> r = Guarded::run("A probe", [throws] {
            if (throws == 1)
                throw std::runtime_error("disk gone");
            if (throws == 2)
                throw 7;
            return 42;
        });
        QCOMPARE(r.has_value(), throws == 0);
        if (r)
            QCOMPARE(*r, 42);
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
