// The delivered schemas: each file runs on a fresh SQLite database and holds what the program relies on.
#include "common/SourceTree.h"
#include "Installer.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// A schema's base name is its only key: the loader and the portability test both build the path
// here, so "remote_tcm" becomes data/schema/remote_tcm.sql, relative to whatever root sourceText
// resolves.
QString schemaFile(const QString &base)
{
    return QStringLiteral("data/schema/%1.sql").arg(base);
}

// One fresh in-memory database per schema file, closed when the holder goes.
class SchemaDb
{
public:
    // A constructor cannot return a failure, so the first problem goes into m_error and the rest
    // is skipped. Statements that ran before it stay applied, which is why a test checks error()
    // before it trusts any table.
    explicit SchemaDb(const QString &base)
        : m_name(QStringLiteral("schema_") + base)
    {
        // The connection is registered with Qt under m_name, not owned by this local handle. Two
        // holders for the same base must not be alive together, because adding a name that exists
        // replaces the earlier connection.
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open()) {
            m_error = db.lastError().text();
            return;
        }
        const QString text = testsupport::sourceText(schemaFile(base));
        // Without this check an empty text would give no statements to run, m_error would stay
        // empty and a missing file would look like a good one.
        if (text.isEmpty()) {
            m_error = QStringLiteral("missing or empty ") + schemaFile(base);
            return;
        }
        // The SQLite driver runs one statement per exec, so the file has to be cut up first. The
        // cut is made by the Setup code itself, so a file that its splitter cannot handle shows up
        // here as a failing statement.
        for (const QString &stmt : Setup::splitSql(text)) {
            QSqlQuery q(db);
            if (!q.exec(stmt)) {
                // Only the first 80 characters of the statement are kept, enough to name the table
                // in a failure message without printing a whole CREATE TABLE.
                m_error = stmt.left(80) + QStringLiteral(" -> ") + q.lastError().text();
                return;
            }
        }
    }
    // The handle used for closing is a temporary that is gone before removeDatabase runs, since Qt
    // warns when a connection is removed while still in use. For the same reason a query on db()
    // must be declared after the holder, so that it is destroyed first. Closing also discards the
    // in-memory data.
    ~SchemaDb()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Hands out another handle to the one registered connection, so all callers see the same
    // tables and rows. The false argument stops Qt from trying to open a connection that is
    // closed.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    QString error() const { return m_error; }

    // Values are bound by position, the first one to the first question mark, so their order must
    // follow the statement. The caller learns only whether it ran, not the error text.
    bool exec(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        return q.exec();
    }
    QVariant scalar(const QString &sql) const
    {
        QSqlQuery q(db());
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }

private:
    // Key of the connection in Qt's global list; db() and the destructor find the database again
    // through it.
    QString m_name;
    // Empty means that the file was found and each of its statements ran.
    QString m_error;
};

// Drives filesRun only. A new schema file has to be added here to be run at all, and separately to
// the rows of columnsExist and, for a remote file, of remoteFilesArePortable.
const QStringList kFiles = {QStringLiteral("loc"), QStringLiteral("tcm"), QStringLiteral("remote_tcm"),
                            QStringLiteral("remote_ai_tcm"), QStringLiteral("remote_img")};

} // namespace

// Qt Test calls the private slots by itself: a slot ending in _data fills a table first, then the
// slot of the same name runs once per row. Each test that needs a database builds its own, so no
// test depends on rows left by another.
class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    void filesRun_data();
    void filesRun();
    void columnsExist_data();
    void columnsExist();
    void remoteFilesArePortable_data();
    void remoteFilesArePortable();
    void treeRowsDelivered();
    void outpatNumIsUnique();
    void defaultsKeepSumsAndFilters();
    void idsAreNotReused();
};

void TestSchema::filesRun_data()
{
    QTest::addColumn<QString>("base");
    for (const QString &f : kFiles)
        QTest::newRow(qPrintable(f)) << f;
}

void TestSchema::filesRun()
{
    QFETCH(QString, base);
    SchemaDb s(base);
    QVERIFY2(s.error().isEmpty(), qPrintable(s.error()));
    // A file can run without error and still create nothing, for example when it holds only index
    // or insert statements for tables that are gone by then; at least one table must result.
    QVERIFY(s.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")).toInt() > 0);
}

// Each row names a file, a table and the columns that must be there. The lists are a minimum: a
// column the schema has beyond them does not fail the test. The first word of the row name is just
// a label, while the base cell picks the file.
void TestSchema::columnsExist_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    // Splits at every single space and keeps empty parts, so a doubled space would demand a column
    // with an empty name and fail. Where a list runs over several literals, the compiler joins
    // them directly: each piece but the last needs its trailing space, or "feeState clinicState "
    // and "nurseState" would merge into one wrong name.
    const auto l = [](const char *s) { return QString::fromLatin1(s).split(QLatin1Char(' ')); };
    QTest::newRow("loc aliases") << "loc" << "aliases"
        << l("id type ids name2 pinyin classid mutex gender childTag PrimaryTag stdTag exTag mdTag dosage strLen depid depId1");
    QTest::newRow("loc herb_hint") << "loc" << "herb_hint" << l("herbid1 herbname1 herbid2 herbname2");
    QTest::newRow("loc pre") << "loc" << "pre" << l("preid name herbIds useway taboo childBand");
    QTest::newRow("loc disease") << "loc" << "disease" << l("id name dep tag");
    QTest::newRow("loc sym_dir") << "loc" << "sym_dir" << l("id name class c");
    QTest::newRow("loc symptom_option") << "loc" << "symptom_option"
        << l("aid class title symId name2 gender mutex childTag tongTag classId");
    QTest::newRow("loc symptom_y") << "loc" << "symptom_y" << l("aid fname gender symId name2");
    QTest::newRow("loc symptom_option_sub") << "loc" << "symptom_option_sub" << l("aid fid symId tongTag");
    QTest::newRow("loc symptom_option_tp") << "loc" << "symptom_option_tp" << l("aid title symId classId");
    QTest::newRow("loc test") << "loc" << "test"
        << l("id testname testItem testUnit male_rf1 male_rf2 female_rf1 female_rf2 testResult");
    QTest::newRow("loc syn_bj") << "loc" << "syn_bj" << l("synid fromType content1");
    // A table name may occur in more than one file with different columns, as aliases does here
    // and in loc; the base cell keeps the two apart.
    QTest::newRow("tcm aliases") << "tcm" << "aliases" << l("id type name2 useTag mdTag strLen");
    QTest::newRow("tcm pat") << "tcm" << "pat"
        << l("patId shopId name gender age tel tel1 address clinicTimes wrDate pay payAdd packageTag title bodyType disease dm");
    QTest::newRow("tcm his_reg") << "tcm" << "his_reg"
        << l("id outpatNumP outpatNum PrNo shopId patId drId regDrId Tag clinicTimes wrdate fee feeState clinicState "
             "nurseState tcmDisease redate rtndate");
    QTest::newRow("tcm pat_med") << "tcm" << "pat_med"
        << l("id shopId outpatNum patId height weight tre prename1 prename2 syn synBj medRecord prContent symIds "
             "pnlZhusuHeight pnlSymHeight prTag prType preGrpId prGrpNo wrDate tcmDisease disease returnPhone");
    QTest::newRow("tcm his_item") << "tcm" << "his_item"
        << l("id shopid outpatNum prNo grpName itemId itemName itemDosage itemUnit itemBigUnit days itemNum itemPrice "
             "itemDisPrice itemRecPrice itemSum useway fq remark itemRemark prType grpNo grpNo1 planName feeState drId wrDate "
             "packageId");
    QTest::newRow("tcm his_item_lst") << "tcm" << "his_item_lst"
        << l("id shopid outpatNum prNo patid feeState helpTisane drId prType outState wrDate");
    QTest::newRow("tcm his_decoction_room") << "tcm" << "his_decoction_room"
        << l("shopid prNo patid patName gender tel state type wrDate");
    QTest::newRow("tcm herb") << "tcm" << "herb"
        << l("aid id shopId name pinyin price taboo sbf dosage bigUnit unit classId spec useway strlen flag stock "
             "supplier remark content1");
    QTest::newRow("tcm shop_cp") << "tcm" << "shop_cp" << l("id shopId cpname tel addr contact");
    QTest::newRow("tcm herb_purchase_lst") << "tcm" << "herb_purchase_lst"
        << l("id shopId purchaseNo purchaseEmployee Employee state wrDate");
    QTest::newRow("tcm herb_purchase") << "tcm" << "herb_purchase"
        << l("aid shopId purchaseNo id name purchaseNum spec unit supplier classId wrDate state");
    QTest::newRow("tcm herb_stockIn_lst") << "tcm" << "herb_stockIn_lst"
        << l("aid shopId stockinNo purchaseNo stockInEmployee employee wrDate");
    QTest::newRow("tcm herb_stockIn") << "tcm" << "herb_stockIn"
        << l("aid shopId stockinNo purchaseNo id name innum unit area spec price batchNumber producedDate supplier "
             "classid wrDate");
    QTest::newRow("tcm herb_wastage") << "tcm" << "herb_wastage"
        << l("aid shopId stockinNo id name innum unit area spec price batchNumber producedDate supplier "
             "wastageEmployee Employee wrDate");
    QTest::newRow("tcm ope") << "tcm" << "ope"
        << l("aid shopid opeId name2 pinyin price disPrice disDt1 disDt2 class ids items strlen useway content1 adjust");
    QTest::newRow("tcm bk_db") << "tcm" << "bk_db" << l("id bkdate userName path fname");
    QTest::newRow("tcm DirChsFormulae") << "tcm" << "DirChsFormulae" << l("id name parentid");
    QTest::newRow("tcm ChsFormulae") << "tcm" << "ChsFormulae" << l("id name ParentID Function MainFunction");
    QTest::newRow("tcm ChsFormulaeDetail") << "tcm" << "ChsFormulaeDetail" << l("id name count unit FormulaeID");
    QTest::newRow("tcm ope_acu") << "tcm" << "ope_acu" << l("aid name2 symid synid Opeid");
    QTest::newRow("tcm pre_herb_grp") << "tcm" << "pre_herb_grp"
        << l("id symId symLen type ids idsNum taboo herIds herIdsSub pre preSub syn tre author acuIds acuUseway content "
             "name remark Useway usewaysub");
    QTest::newRow("tcm pre_adjust") << "tcm" << "pre_adjust"
        << l("id symid synId Type symName herIds preName preId delHerb idsNum");
    QTest::newRow("tcm sym_pre") << "tcm" << "sym_pre" << l("id syn pre symid tag sym");
    QTest::newRow("tcm syn_master_medical_1") << "tcm" << "syn_master_medical_1" << l("aid content1");
    QTest::newRow("tcm syn_master_medical") << "tcm" << "syn_master_medical" << l("Id syn name class sym");
    QTest::newRow("tcm syn_master_her") << "tcm" << "syn_master_her" << l("synid herbids");
    QTest::newRow("tcm disease") << "tcm" << "disease" << l("id name dep tag");
    QTest::newRow("tcm sym_dir") << "tcm" << "sym_dir" << l("id name class c");
    QTest::newRow("tcm wh") << "tcm" << "wh"
        << l("id age gender WL3 WL2 WL1 WN WH1 WH2 WH3 HL3 HL2 HL1 HN HH1 HH2 HH3");
    QTest::newRow("tcm app") << "tcm" << "app"
        << l("id shopId patid name gender age tel type appDate apptime appDrId appDr drid flag wrDate");
    QTest::newRow("tcm return_clinic") << "tcm" << "return_clinic"
        << l("id shopId patid name gender age tel appDate appDr drid flag wrDate");
    QTest::newRow("tcm return_visit") << "tcm" << "return_visit" << l("id appDate rvResult appDr flag wrDate");
    QTest::newRow("tcm ope_rcd") << "tcm" << "ope_rcd" << l("shopid OutpatNum exdate exname drid");
    QTest::newRow("tcm ope_package") << "tcm" << "ope_package"
        << l("id shopid itemid itemname price times employee wrdate");
    QTest::newRow("tcm ope_package_pat") << "tcm" << "ope_package_pat"
        << l("id shopid packageid patid itemid itemname price perPrice times distimes feeState prNo wrdate");
    QTest::newRow("tcm his_fee") << "tcm" << "his_fee"
                                 << l("prNo patid sumfee disfee recfee vip zfb wx yhk xj drid drfeeid state");
    QTest::newRow("tcm his_fee_vip") << "tcm" << "his_fee_vip" << l("id outpatNum pay payAdd feeState");
    QTest::newRow("tcm pay_lst") << "tcm" << "pay_lst" << l("shopid patId pay payAdd employeeId");
    QTest::newRow("tcm pat_balance_log") << "tcm" << "pat_balance_log" << l("patid pay payAdd kind ref");
    QTest::newRow("tcm tbltree") << "tcm" << "tbltree" << l("tblname tree");
    QTest::newRow("remote version") << "remote_tcm" << "version" << l("version flag");
    QTest::newRow("remote user") << "remote_tcm" << "user"
        << l("id shopId shopName name power role userid pwd gender fee address per");
    QTest::newRow("remote shop") << "remote_tcm" << "shop" << l("id name tel contactName address");
    QTest::newRow("remote ope_shop") << "remote_tcm" << "ope_shop"
        << l("id aid opeId name price DisPrice disdt1 disdt2 times shopid class");
    QTest::newRow("remote symptom_child") << "remote_tcm" << "symptom_child" << l("cid cname pId");
    QTest::newRow("remote pre") << "remote_tcm" << "pre" << l("preid name");
    QTest::newRow("remote pre_herb") << "remote_tcm" << "pre_herb" << l("id preid herbid herbname dosage unit");
    // OR is an SQL keyword, but it needs no quotes here because the names are compared with the
    // table's record and never put into a statement.
    QTest::newRow("ai syn") << "remote_ai_tcm" << "syn"
        << l("ID Name OR Weight SymIdStr DifferentialDiagnosisIdStr CardinalSymptomIdStr SymModIdStr Dep1 Dep2 "
             "HintContent NegativeSymIdStr DecWeightSymIdStr MatchModFlag ModPreIdStr Tre Pre AcuId reference IsOpen");
    QTest::newRow("ai pre_herb_grp") << "remote_ai_tcm" << "pre_herb_grp"
        << l("id symId symLen type ids idsNum taboo herIds herIdsSub pre preSub syn tre author acuIds Useway PreGrpNum");
    QTest::newRow("ai pre_adjust") << "remote_ai_tcm" << "pre_adjust"
        << l("symName symid herIds preName preId delHerb synId Type");
    QTest::newRow("ai syn_pre") << "remote_ai_tcm" << "syn_pre" << l("synid preid");
    QTest::newRow("ai pre") << "remote_ai_tcm" << "pre" << l("preid prename herbIds useway");
    QTest::newRow("img img_bs") << "remote_img" << "img_bs" << l("shopid img");
}

void TestSchema::columnsExist()
{
    QFETCH(QString, base);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    SchemaDb s(base);
    QVERIFY2(s.error().isEmpty(), qPrintable(s.error()));
    // For a table it does not find, the driver returns an empty record rather than an error, so
    // the next check reports the missing table by name instead of blaming its first column.
    const QSqlRecord rec = s.db().record(table);
    QVERIFY2(!rec.isEmpty(), qPrintable(QStringLiteral("no table ") + table));
    // SQLite ignores case in column names but QStringList::contains does not, so both sides are
    // lowered: a required PrNo is met by a column written prNo.
    QStringList have;
    for (int i = 0; i < rec.count(); ++i)
        have << rec.fieldName(i).toLower();
    for (const QString &c : columns)
        QVERIFY2(have.contains(c.toLower()), qPrintable(table + QLatin1Char('.') + c));
}

// Only the remote files are listed; loc and tcm are not held to these rules.
void TestSchema::remoteFilesArePortable_data()
{
    QTest::addColumn<QString>("base");
    QTest::newRow("tcm") << "remote_tcm";
    QTest::newRow("ai_tcm") << "remote_ai_tcm";
    QTest::newRow("img") << "remote_img";
}

// The setup tool rewrites only the key form and maps DATETIME and BLOB; anything else must run on both engines.
void TestSchema::remoteFilesArePortable()
{
    QFETCH(QString, base);
    const QString text = testsupport::sourceText(schemaFile(base));
    QVERIFY(!text.isEmpty());
    // Takes an indented line as a column: name, type word, rest, without the closing comma. "  pay
    // REAL DEFAULT 0," gives pay, REAL and " DEFAULT 0". Any indented line that starts with two
    // words counts, so an indented "PRIMARY KEY (a, b)" would fail with KEY as its type. Lines
    // starting at the margin do not match.
    static const QRegularExpression column(QStringLiteral("^\\s+(\"?\\w+\"?)\\s+(\\w+)(.*?),?$"));
    // Compared exactly, so a type in lower case or with another name fails even where SQLite would
    // accept it.
    static const QStringList types = {QStringLiteral("INTEGER"), QStringLiteral("TEXT"), QStringLiteral("REAL"),
                                      QStringLiteral("BLOB"), QStringLiteral("DATETIME")};
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Only lines that are wholly a comment are skipped. A comment behind a column stays part
        // of its line and is subject to the checks below.
        if (line.trimmed().startsWith(QLatin1String("--")))
            continue;
        // Bars CURRENT_TIMESTAMP and its kin anywhere in the line and in any case, not just as a
        // default.
        QVERIFY2(!line.contains(QLatin1String("CURRENT_"), Qt::CaseInsensitive), qPrintable(line));
        // USER is a reserved word in some SQL engines, so the bare name is refused after TABLE or
        // ON. A quoted "user" passes because the quote stands in between, and user_log passes
        // because an underscore is no word boundary.
        QVERIFY2(!line.contains(QRegularExpression(QStringLiteral("(TABLE|ON)\\s+user\\b"),
                                                   QRegularExpression::CaseInsensitiveOption)),
                 qPrintable(line));
        // The key form is looked for as one exact string, single spaces included, so a variant
        // spacing fails here.
        if (line.contains(QLatin1String("AUTOINCREMENT")))
            QVERIFY2(line.contains(QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT")), qPrintable(line));
        const auto m = column.match(line);
        if (!m.hasMatch())
            continue;
        QVERIFY2(types.contains(m.captured(2)), qPrintable(line));
        const QString rest = m.captured(3);
        // The default is read up to the next space and must be a plain number or a quoted text: 0,
        // -1.5 and 'abc' pass, while NULL or (1+1) fail. A text with a space fails too, since 'a
        // b' is read as 'a. The comma was already removed by the column pattern; otherwise "0,"
        // would not count as a number.
        const auto def = QRegularExpression(QStringLiteral("DEFAULT\\s+(\\S+)")).match(rest);
        if (def.hasMatch())
            QVERIFY2(QRegularExpression(QStringLiteral("^(-?\\d+(\\.\\d+)?|''|'[^']*')$"))
                         .match(def.captured(1)).hasMatch(),
                     qPrintable(line));
    }
    // The rule column named like the keyword is written quoted, as every statement on it must be.
    if (base == QLatin1String("remote_ai_tcm"))
        QVERIFY(text.contains(QLatin1String("\"OR\" TEXT")));
}

void TestSchema::treeRowsDelivered()
{
    SchemaDb s(QStringLiteral("tcm"));
    QVERIFY2(s.error().isEmpty(), qPrintable(s.error()));
    QSqlQuery q(s.db());
    QVERIFY(q.exec(QStringLiteral("SELECT tblname FROM tbltree ORDER BY tblname")));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    // The rows must come with the schema itself, because an UPDATE that matches no row still
    // succeeds and would store nothing. The ORDER BY above makes the comparison independent of
    // insertion order.
    QCOMPARE(names, (QStringList{QStringLiteral("acu"), QStringLiteral("her"), QStringLiteral("ope")}));
    // The editors store a tree with an update of the existing row.
    const QByteArray outline = QByteArray("root\r\n\tchild\r\n");
    // The outline is bound as bytes, and the read-back below must return the same tab and CRLF
    // line ends. A successful exec alone would not prove that a row was changed.
    QVERIFY(s.exec(QStringLiteral("UPDATE tbltree SET tree = ? WHERE tblname = ?"), {outline, QStringLiteral("her")}));
    QCOMPARE(s.scalar(QStringLiteral("SELECT tree FROM tbltree WHERE tblname = 'her'")).toByteArray(), outline);
}

void TestSchema::outpatNumIsUnique()
{
    SchemaDb s(QStringLiteral("tcm"));
    QVERIFY2(s.error().isEmpty(), qPrintable(s.error()));
    // SQLite keeps the text of each CREATE INDEX in sqlite_master, so the pattern can ask for a
    // unique index on outpatNum alone; one on (shopId, outpatNum) would not match. A UNIQUE
    // written inside the table has no such text and would not be counted.
    QVERIFY(s.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'his_reg' "
                                    "AND sql LIKE 'CREATE UNIQUE INDEX%(outpatNum)%'"))
                .toInt()
            == 1);
    const QString ins = QStringLiteral("INSERT INTO his_reg (outpatNumP, outpatNum, PrNo, shopId, patId, Tag, wrdate) "
                                       "VALUES (?, ?, ?, 1, 1, 1, '2024-03-01 09:00:00')");
    QVERIFY(s.exec(ins, {QStringLiteral("N1"), QStringLiteral("N1"), QStringLiteral("P1")}));
    // PrNo differs from the first row, so the repeated outpatNum N1 is what gets this row refused.
    QVERIFY(!s.exec(ins, {QStringLiteral("N1"), QStringLiteral("N1"), QStringLiteral("P2")}));
    // The same outpatNumP with a new outpatNum is accepted, so several registrations can share one
    // outpatNumP. The count of 2 also shows that the refused row left nothing behind.
    QVERIFY(s.exec(ins, {QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("P2")}));
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM his_reg WHERE outpatNumP = 'N1'")).toInt(), 2);
}

// Rows written with only the columns their writers give must sum and filter as unpaid, empty balances.
void TestSchema::defaultsKeepSumsAndFilters()
{
    SchemaDb s(QStringLiteral("tcm"));
    QVERIFY2(s.error().isEmpty(), qPrintable(s.error()));
    QVERIFY(s.exec(QStringLiteral("INSERT INTO pat (shopId, name, gender, age, tel, tel1, address, clinicTimes, wrDate) "
                                  "VALUES (1, '张三', '男', 30, 'AB', 1234, 'CD', 1, '2024-03-01 00:00:00')")));
    QCOMPARE(s.scalar(QStringLiteral("SELECT pay + payAdd + packageTag FROM pat")).toDouble(), 0.0);
    // tel1 was inserted as the number 1234 and is searched as text. This works through SQLite's
    // column affinity, which brings both sides to one type; in a column without a declared type
    // the number would not equal the text.
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM pat WHERE tel1 = '1234'")).toInt(), 1);

    // clinicTimes is written as text in this table, while the pat row above gives a number for its
    // column of the same name.
    QVERIFY(s.exec(QStringLiteral("INSERT INTO his_reg (outpatNumP, outpatNum, PrNo, shopId, patId, drId, regDrId, Tag, "
                                  "clinicTimes, wrdate) VALUES ('N1', 'N1', 'P1', 1, 1, 2, 2, 1, '初诊', "
                                  "'2024-03-01 09:00:00')")));
    QCOMPARE(s.scalar(QStringLiteral("SELECT feeState + clinicState + nurseState + fee FROM his_reg")).toDouble(), 0.0);

    // Herbal rows are written without a fee state; the work list sums the unrefunded ones.
    QVERIFY(s.exec(QStringLiteral("INSERT INTO his_item (shopid, outpatNum, prNo, grpName, itemId, itemName, itemNum, "
                                  "itemPrice, itemSum, prType, grpNo, drId) VALUES (1, 'N1', 'P11', '中药', 5, '甘草', "
                                  "21, 0.5, 10.5, 1, '1', 2)")));
    QVERIFY(s.exec(QStringLiteral("INSERT INTO his_item_lst (shopid, outpatNum, prNo, patid, drId, prType, wrDate) "
                                  "VALUES (1, 'N1', 'P14', 1, 2, 2, '2024-03-01 09:00:00')")));
    // NULL >= 0 is not true in SQL, so without a default for feeState the row would drop out and
    // the sum would not be 10.5, that is 21 times 0.5.
    QCOMPARE(s.scalar(QStringLiteral("SELECT sum(itemSum) FROM his_item WHERE outpatNum = 'N1' AND feeState >= 0"))
                 .toDouble(),
             10.5);
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM his_item WHERE grpNo = '1'")).toInt(), 1);
    // Neither outState nor feeState was given in the insert, so the row is found only if both
    // default to 0.
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM his_item_lst WHERE prType = 2 AND outState = 0 "
                                     "AND feeState = 0")).toInt(),
             1);

    // Dates as ISO text compare as days: the day after is the exclusive upper bound.
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM his_reg WHERE wrdate >= '2024-03-01 00:00:00' "
                                     "AND wrdate < '2024-03-02 00:00:00'")).toInt(),
             1);
}

// Deletes the row with the highest id and inserts again. A plain INTEGER PRIMARY KEY takes the
// largest id present plus one and would hand out 2 a second time; AUTOINCREMENT remembers the
// highest id ever used and gives 3, so old references to patient 2 cannot land on a new row.
void TestSchema::idsAreNotReused()
{
    SchemaDb s(QStringLiteral("tcm"));
    QVERIFY2(s.error().isEmpty(), qPrintable(s.error()));
    const QString ins = QStringLiteral("INSERT INTO pat (shopId, name) VALUES (1, ?)");
    QVERIFY(s.exec(ins, {QStringLiteral("甲")}));
    QVERIFY(s.exec(ins, {QStringLiteral("乙")}));
    // Relies on the fresh database numbering the first two rows 1 and 2.
    QVERIFY(s.exec(QStringLiteral("DELETE FROM pat WHERE patId = 2")));
    QVERIFY(s.exec(ins, {QStringLiteral("丙")}));
    QCOMPARE(s.scalar(QStringLiteral("SELECT max(patId) FROM pat")).toInt(), 3);
}

// Creates a QCoreApplication without needing a display. The moc include below must stay, since the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
