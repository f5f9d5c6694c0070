// Reads on SQLite run on the connection's handle, not through the Qt driver: the rows, value types,
// nulls, blobs, bound values and error texts must be exactly what the Qt driver gives.
#include "common/TestInstall.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

struct Reference {
    std::optional<DbResult> rows;
    QString error;
};

// The same statement through QSqlQuery on its own connection to the file, values bound as the data
// module binds them (dates as text, bools as 0/1).
Reference viaQtDriver(const QString &file, const QString &sql, const QVariantList &values)
{
    Reference ref;
    const QString name = QStringLiteral("tst_sqliteread_ref");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open()) {
            ref.error = db.lastError().text();
            return ref;
        }
        QSqlQuery q(db);
        q.setForwardOnly(true);
        bool ok;
        if (values.isEmpty()) {
            ok = q.exec(sql);
        } else {
            ok = q.prepare(sql);
            for (QVariant v : values) {
                if (v.typeId() == QMetaType::QDate)
                    v = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
                else if (v.typeId() == QMetaType::QDateTime)
                    v = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                else if (v.typeId() == QMetaType::Bool)
                    v = v.toBool() ? 1 : 0;
                q.addBindValue(v);
            }
            ok = ok && q.exec();
        }
        if (ok)
            ref.rows = DbResult::fromQuery(q);
        else
            ref.error = q.lastError().databaseText().trimmed().isEmpty() ? q.lastError().text().trimmed()
                                                                         : q.lastError().databaseText().trimmed();
    }
    QSqlDatabase::removeDatabase(name);
    return ref;
}

QString describe(const QVariant &v)
{
    QString inner;
    if (v.typeId() == QMetaType::QString)
        inner = v.toString().isNull() ? QStringLiteral("null string") : QStringLiteral("string");
    else if (v.typeId() == QMetaType::QByteArray)
        inner = v.toByteArray().isNull() ? QStringLiteral("null bytes") : QStringLiteral("bytes");
    return QStringLiteral("%1%2 %3 [%4]")
        .arg(QLatin1String(v.metaType().name() ? v.metaType().name() : "invalid"),
             v.isNull() ? QStringLiteral(" null") : QString(), inner, v.toString());
}

} // namespace

class TstSqliteRead : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAsQtDriver_data();
    void sameAsQtDriver();
    void resultOutlivesNextRead();

private:
    std::unique_ptr<TestInstall> inst;
};

void TstSqliteRead::initTestCase()
{
    inst = std::make_unique<TestInstall>();
    QVERIFY2(inst->ok(), qPrintable(inst->error()));
    QVERIFY(inst->exec(QStringLiteral("loc"),
                       QStringLiteral("CREATE TABLE probe_types (i INTEGER, r REAL, t TEXT, b BLOB, x, d DATETIME)")));
    const QList<QVariantList> rows{
        {1, 2.5, QStringLiteral("abc"), QByteArray("\x00\x01\xff", 3), QStringLiteral("12"), QStringLiteral("2024-05-06 07:08:09")},
        {qlonglong(9007199254740993LL), -0.0, QStringLiteral("头痛 O'Brien \"q\""), QByteArray(""), 7.0, QVariant()},
        {QVariant(), QVariant(), QString(), QVariant(), QVariant(), QVariant()},
        {-5, 1e300, QStringLiteral(""), QByteArray("x"), QStringLiteral("text"), QStringLiteral("2024-05-06")},
        {0, 3, QStringLiteral("0"), QVariant(), QByteArray("blob"), 20240506},
    };
    for (const QVariantList &r : rows)
        QVERIFY(inst->exec(QStringLiteral("loc"), QStringLiteral("INSERT INTO probe_types VALUES (?,?,?,?,?,?)"), r));
}

void TstSqliteRead::sameAsQtDriver_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("fails");

    QTest::newRow("every storage class") << "SELECT * FROM probe_types ORDER BY rowid" << QVariantList() << false;
    QTest::newRow("expressions and quoted names")
        << "SELECT i + 1 AS \"next\", typeof(x), length(b), NULL AS nada, 'a''b' FROM probe_types ORDER BY rowid"
        << QVariantList() << false;
    QTest::newRow("no rows keeps the columns") << "SELECT i, t FROM probe_types WHERE 0" << QVariantList() << false;
    QTest::newRow("text with quotes bound")
        << "SELECT rowid, ? AS v FROM probe_types WHERE t = ?"
        << QVariantList{QStringLiteral("it's \"x\""), QStringLiteral("头痛 O'Brien \"q\"")} << false;
    QTest::newRow("each bound type comes back as bound")
        << "SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?"
        << QVariantList{42, qlonglong(1) << 40, 2.25, true, QString(), QStringLiteral(""), QByteArray("\0z", 2),
                        QByteArray(), QVariant(), QDate(2024, 5, 6), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)),
                        uint(7), QVariant::fromValue<qulonglong>(5)}
        << false;
    QTest::newRow("null string matches nothing") << "SELECT count(*) FROM probe_types WHERE t = ?"
                                                 << QVariantList{QString()} << false;
    QTest::newRow("unknown table") << "SELECT * FROM no_such_table" << QVariantList() << true;
    QTest::newRow("two statements") << "SELECT 1; SELECT 2" << QVariantList() << true;
    QTest::newRow("trailing blanks and semicolon") << "SELECT 1;  \n" << QVariantList() << false;
    QTest::newRow("too few values") << "SELECT ?, ?" << QVariantList{1} << true;
    QTest::newRow("too many values") << "SELECT ?" << QVariantList{1, 2} << true;
    QTest::newRow("question mark in quotes is text") << "SELECT '?', \"?\" , ? FROM probe_types WHERE t = '?' OR i = ?"
                                                     << QVariantList{QStringLiteral("v"), 1} << false;
    QTest::newRow("placeholder without values") << "SELECT ?" << QVariantList() << true;
    QTest::newRow("fails while running") << "SELECT abs(-9223372036854775807 - 1)" << QVariantList() << true;
}

void TstSqliteRead::sameAsQtDriver()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(bool, fails);

    const Reference ref = viaQtDriver(inst->dataDir() + QStringLiteral("/loc.mdb"), sql, values);
    const std::optional<DbResult> got = inst->dm().GetDB_Loc(sql, values, true);
    QCOMPARE(!got, fails);
    QCOMPARE(!ref.rows, fails);
    if (fails) {
        QCOMPARE(inst->dm().lastError(), ref.error);
        QCOMPARE(inst->recorder().log.last().text, ref.error);
        return;
    }
    QCOMPARE(got->columnNames(), ref.rows->columnNames());
    QCOMPARE(got->rowCount(), ref.rows->rowCount());
    for (int r = 0; r < got->rowCount(); ++r)
        for (int c = 0; c < got->columnCount(); ++c) {
            const QVariant a = got->value(r, c), b = ref.rows->value(r, c);
            QVERIFY2(a.metaType() == b.metaType() && a.isNull() == b.isNull() && a == b
                         && describe(a) == describe(b) && got->text(r, c) == ref.rows->text(r, c)
                         && got->text(r, c).isNull() == ref.rows->text(r, c).isNull(),
                     qPrintable(QStringLiteral("row %1 col %2: %3 / Qt driver: %4").arg(r).arg(c).arg(describe(a), describe(b))));
        }
}

void TstSqliteRead::resultOutlivesNextRead()
{
    TDMServer &dm = inst->dm();
    auto first = dm.GetDB_Loc(QStringLiteral("SELECT t FROM probe_types WHERE i = ?"), {1}, true);
    auto second = dm.GetDB_Loc(QStringLiteral("SELECT t FROM probe_types WHERE i = ?"), {0}, true);
    QVERIFY(first && second);
    QVERIFY(dm.ExecSql_Loc(QStringLiteral("UPDATE probe_types SET t = 'changed'")));
    QCOMPARE(first->text(0, 0), QStringLiteral("abc"));
    QCOMPARE(second->text(0, 0), QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(TstSqliteRead)
#include "tst_sqliteread.moc"
