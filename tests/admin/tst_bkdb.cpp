// Backup of the clinic file: a consistent, checked copy while another desk writes, the day's file
// refused a second time, a missing folder, the manager's right, and the dialog.
#include "admin/Bkdb.h"
#include "admin/BkdbLogic.h"
#include "common/InstallFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "core/Clock.h"
#include "core/DbColumns.h"
#include "core/Panel.h"
#include "core/Roles.h"
#include "core/Settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>

using namespace BkdbLogic;

namespace {
const QDate kToday(2026, 3, 10);

// Row counts of every table of an SQLite file, read through a connection of its own.
QMap<QString, int> rowCounts(const QString &path, QString *integrity = nullptr)
{
    QMap<QString, int> out;
    const QString name = QStringLiteral("count-%1").arg(quintptr(&out));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            QStringList tables;
            q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
            while (q.next())
                tables << q.value(0).toString();
            for (const QString &t : tables) {
                QSqlQuery c(db);
                c.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(t));
                out[t] = c.next() ? c.value(0).toInt() : -1;
            }
            if (integrity) {
                QSqlQuery c(db);
                c.exec(QStringLiteral("PRAGMA integrity_check"));
                *integrity = c.next() ? c.value(0).toString() : QString();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}
} // namespace

class TestBkdb : public QObject, public InstallFixture {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString tcm() const { return inst->dataDir() + QStringLiteral("/tcm.mdb"); }
    int logRows()
    {
        const auto r = inst->query(QStringLiteral("tcm"), QStringLiteral("SELECT COUNT(*) FROM bk_db"));
        return r ? r->toInt(0, 0) : -1;
    }

private slots:
    void init()
    {
        Clock::setFixed(QDateTime(kToday, QTime(18, 30)));
        TestInstall::Options o;
        o.demo = true;
        inst = std::make_unique<TestInstall>(o);
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        inst.reset();
        dir.reset();
        Clock::reset();
    }

    // Another desk is halfway through a write: the copy holds what was committed and passes the integrity
    // check. The backup while the workstation runs has the same rows as the file; the log row, the folder
    // and the owner-only mode follow.
    void backupWhileWriting()
    {
        QVERIFY(inst->dm().GetDBSqlLite_Self(QStringLiteral("SELECT COUNT(*) FROM pat")));
        const QMap<QString, int> before = rowCounts(tcm());
        QVERIFY(before.value(QStringLiteral("pat")) > 0);
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-desk"));
            other.setDatabaseName(tcm());
            QVERIFY(other.open());
            QSqlQuery w(other);
            QVERIFY(w.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(w.exec(QStringLiteral("INSERT INTO pat (shopId, name) VALUES (1, '半途')")));

            const QString midway = dir->filePath(QStringLiteral("midway.mdb"));
            QString error;
            QVERIFY2(copyDatabase(tcm(), midway, &error), qPrintable(error));
            QVERIFY(w.exec(QStringLiteral("COMMIT")));
            other.close();
            QString integrity;
            QCOMPARE(rowCounts(midway, &integrity), before);
            QCOMPARE(integrity, QStringLiteral("ok"));
            QVERIFY(!QFileInfo::exists(midway + QStringLiteral("-wal")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other-desk"));

        // The whole backup while the data module keeps the file open.
        const QMap<QString, int> committed = rowCounts(tcm());
        QCOMPARE(committed.value(QStringLiteral("pat")), before.value(QStringLiteral("pat")) + 1);
        QCOMPARE(backup(inst->dm(), dir->path(), Roles::kManager, QStringLiteral("陈建国")), kMsgDone);
        const QString copy = dir->filePath(QStringLiteral("tcm_20260310.mdb"));
        QVERIFY(QFileInfo::exists(copy));
        QString integrity;
        QCOMPARE(rowCounts(copy, &integrity), committed);
        QCOMPARE(integrity, QStringLiteral("ok"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(copy).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);

        const auto log = inst->query(QStringLiteral("tcm"), QStringLiteral("SELECT bkdate, userName, path, fname FROM bk_db"));
        QVERIFY(log && log->rowCount() == 1);
        const DbColumns logCols(*log);
        QCOMPARE(logCols.text(0, "bkdate").left(10), QStringLiteral("2026-03-10"));
        QCOMPARE(logCols.text(0, "userName"), QStringLiteral("陈建国"));
        QCOMPARE(logCols.text(0, "path"), dir->path());
        QCOMPARE(logCols.text(0, "fname"), QStringLiteral("tcm_20260310.mdb"));
        QCOMPARE(Settings(inst->dir()).backupPath(), dir->path());

        // The same day again: refused, nothing logged.
        QCOMPARE(backup(inst->dm(), dir->path(), Roles::kManager, QStringLiteral("陈建国")), kMsgExists);
        QCOMPARE(logRows(), 1);
        // Another folder the same day is a backup of its own.
        QTemporaryDir second;
        QCOMPARE(backup(inst->dm(), second.path() + QStringLiteral("/"), Roles::kManager, QStringLiteral("陈建国")), kMsgDone);
        QVERIFY(QFileInfo::exists(second.filePath(QStringLiteral("tcm_20260310.mdb"))));
        QCOMPARE(logRows(), 2);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing folder") << "无此文件夹" << Roles::kManager << kMsgFailed;
        QTest::newRow("front desk") << "" << "前台" << kMsgDenied;
        QTest::newRow("doctor") << "" << "中医师" << kMsgDenied;
    }
    void refusals()
    {
        QFETCH(QString, folder);
        QFETCH(QString, role);
        QFETCH(QString, message);
        const QString target = folder.isEmpty() ? dir->path() : dir->filePath(folder);
        QCOMPARE(backup(inst->dm(), target, role, QStringLiteral("某人")), message);
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(logRows(), 0);
        QVERIFY(!Settings(inst->dir()).file().hasSection(QStringLiteral("DBPATH")));
    }

    // The copy goes in steps and says how far it is; the last report is the whole file.
    void copyReportsProgress()
    {
        // enough rows for more than one step
        QVERIFY(inst->exec(QStringLiteral("tcm"), QStringLiteral(
            "INSERT INTO pat (shopId, name, address) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
            "WHERE x < 60000) SELECT 1, '患者' || x, printf('%.300c', 'x') FROM c")));
        QList<QPair<int, int>> steps;
        const QString target = dir->filePath(QStringLiteral("steps.mdb"));
        QString error;
        QVERIFY2(copyDatabase(tcm(), target, &error, [&steps](int done, int total) { steps << qMakePair(done, total); }),
                 qPrintable(error));
        QVERIFY(steps.size() > 1);
        for (int i = 1; i < steps.size(); ++i)
            QVERIFY(steps.at(i).first >= steps.at(i - 1).first);
        QCOMPARE(steps.last().first, steps.last().second);
        QString integrity;
        QCOMPARE(rowCounts(target, &integrity), rowCounts(tcm()));
        QCOMPARE(integrity, QStringLiteral("ok"));
    }

    // A copy that fails in the worker says so in the dialog and logs nothing.
    void dialogCopyFails()
    {
        TBkdbFrm f;
        f.role = Roles::kManager;
        f.UserName = QStringLiteral("陈建国");
        f.show();
        f.edtPath->setText(dir->filePath(QStringLiteral("无此文件夹")));
        QSignalSpy done(&f, &TBkdbFrm::backupFinished);
        testsupport::click(f.pnlBk);
        QVERIFY(!done.isEmpty() || done.wait(120000));
        QCOMPARE(rec().messages(), QStringList{kMsgFailed});
        QCOMPARE(logRows(), 0);
        QVERIFY(f.pnlBk->isEnabled());
    }

    // Damage below the first pages passes the start; the backup's check, which reads every page, finds
    // it: the clinic file is told damaged once, by name, the backup fails, and nothing writes the file.
    void damageFoundByTheBackup()
    {
        QVERIFY(inst->exec(QStringLiteral("tcm"), QStringLiteral(
            "INSERT INTO pat (shopId, name, address) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
            "WHERE x < 3000) SELECT 1, '患者' || x, printf('%.300c', 'x') FROM c")));
        inst->stopServer();
        // The patients' last leaf page: the first reads of the start stop at the first one.
        qint64 page = 0, pageSize = 0;
        {
            sqlite3 *h = nullptr;
            sqlite3_stmt *st = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(tcm()).constData(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_prepare_v2(h,
                                        "SELECT max(pageno), (SELECT page_size FROM pragma_page_size) FROM dbstat "
                                        "WHERE name = 'pat' AND pagetype = 'leaf'",
                                        -1, &st, nullptr),
                     SQLITE_OK);
            if (sqlite3_step(st) == SQLITE_ROW) {
                page = sqlite3_column_int64(st, 0);
                pageSize = sqlite3_column_int64(st, 1);
            }
            sqlite3_finalize(st);
            sqlite3_close(h);
        }
        QVERIFY(page > 2 && pageSize > 0);
        QFile f(tcm());
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek((page - 1) * pageSize));
        QCOMPARE(f.write(QByteArray(pageSize, '\0')), pageSize);
        f.close();
        const auto digest = [this] {
            QFile file(tcm());
            return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                                  : QByteArray();
        };
        const QByteArray damaged = digest();

        rec().clear();
        inst->restart();
        QVERIFY(rec().messages().isEmpty());
        {
            TBkdbFrm form;
            form.role = Roles::kManager;
            form.UserName = QStringLiteral("陈建国");
            form.show();
            form.edtPath->setText(dir->path());
            QSignalSpy done(&form, &TBkdbFrm::backupFinished);
            testsupport::click(form.pnlBk);
            QVERIFY(!done.isEmpty() || done.wait(120000));
        }
        const QStringList told{QStringLiteral("数据/tcm.mdb 已损坏，请与服务商联系"), kMsgFailed};
        QCOMPARE(rec().messages(), told);
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
        // Nothing reads it further, and it is not told again.
        QVERIFY(!inst->dm().GetDBSqlLite_Self(QStringLiteral("SELECT COUNT(*) FROM tbltree")));
        QCOMPARE(backup(inst->dm(), dir->path(), Roles::kManager, QStringLiteral("陈建国")), kMsgFailed);
        QCOMPARE(rec().messages(), told);
        inst->stopServer();
        QCOMPARE(digest(), damaged);
    }

    void copyNeverOverwrites()
    {
        const QString target = dir->filePath(QStringLiteral("x.mdb"));
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep");
        f.close();
        QVERIFY(!copyDatabase(tcm(), target));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep"));
    }

    void dialog()
    {
        TBkdbFrm f;
        f.role = Roles::kManager;
        f.UserName = QStringLiteral("陈建国");
        f.show();
        // No DBPATH yet: the folder beside the program.
        QCOMPARE(f.edtPath->text(), QDir(inst->dir()).filePath(QStringLiteral("数据备份")) + QStringLiteral("/"));
        QCOMPARE(f.sgDate->rowCount(), 1);
        f.edtPath->setText(dir->path());
        // The copy runs in a worker: the window thread waits for its message.
        auto clickAndWait = [&f] {
            QSignalSpy done(&f, &TBkdbFrm::backupFinished);
            testsupport::click(f.pnlBk);
            return !done.isEmpty() || done.wait(120000);
        };
        QVERIFY(clickAndWait());
        QCOMPARE(rec().messages(), QStringList{kMsgDone});
        // Listed as soon as it is made, without opening the dialog again.
        QCOMPARE(f.sgDate->rowCount(), 2);
        QCOMPARE(f.sgDate->item(0, 4)->text(), QStringLiteral("tcm_20260310.mdb"));
        QVERIFY(!f.backupRunning());
        QVERIFY(f.pnlBk->isEnabled());
        QVERIFY(f.pbBk->isHidden());
        QCOMPARE(f.pbBk->value(), f.pbBk->maximum());
        QVERIFY(f.pbBk->maximum() > 0);
        QVERIFY(clickAndWait());
        QCOMPARE(rec().messages(), (QStringList{kMsgDone, kMsgExists}));
        f.hide();
        f.edtPath->clear();
        f.show();
        QCOMPARE(f.edtPath->text(), dir->path());
        QCOMPARE(f.sgDate->rowCount(), 2);
        QCOMPARE(f.sgDate->item(0, 0)->text(), QStringLiteral("1"));
        QCOMPARE(f.sgDate->item(0, 1)->text(), QStringLiteral("2026-03-10"));
        QCOMPARE(f.sgDate->item(0, 4)->text(), QStringLiteral("tcm_20260310.mdb"));
        testsupport::grabIfAsked(&f, QStringLiteral("backup"));
    }
};

QTEST_MAIN(TestBkdb)
#include "tst_bkdb.moc"
