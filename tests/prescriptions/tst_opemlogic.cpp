// The therapy page without widgets: picks and special prices, the check, the fee, the save statements
// with the package draw-down, the reload, and the course record's logic on a clinic file.
#include "common/TestInstall.h"
#include "core/Clock.h"
#include "core/Dictionary.h"
#include "knowledge/AcuPlan.h"
#include "prescriptions/Ope_MLogic.h"
#include "prescriptions/OpeRcdLogic.h"

#include <QtTest>

using namespace OpeM;

namespace {
// Reference day of the whole suite: the clock is pinned to it, visit() carries it and special
// price windows are judged against it. The test rows give dates around it as text (2024-05-09 is
// past, 2024-05-10 is still valid), so moving it means moving those too.
const QDate kToday(2024, 5, 10);

// With dis and end left out, the item has no special price. The class name is acupuncture unless a
// test overwrites className, which matters where the class decides a group's usage.
TAliease item(const QString &id, const QString &name, double price, const QString &dis = {}, const QString &end = {})
{
    TAliease a;
    a.id = id;
    a.name = name;
    a.classId = QStringLiteral("3");
    a.price = price;
    a.disPrice = dis;
    a.disDt2 = end;
    a.className = QStringLiteral("针灸");
    return a;
}

// patId 7 and shopId 1 match the package rows that the tests insert, so draws made for this visit
// find them. prNo is only a base: tests expect the prescription number to be this text with "4"
// appended, 240510_00001123454.
PrItems::Visit visit(SaveState saveFlag = SaveState::New)
{
    VisitContext v;
    v.prNo = QStringLiteral("240510_0000112345");
    v.outpatNum = QStringLiteral("240510_00001123456");
    v.patId = 7;
    v.shopId = 1;
    v.drId = 3;
    v.saveFlag = saveFlag;
    return PrItems::Visit(v, kToday, nullptr);
}

// Searches by SQL fragment at any position, for checks where it matters that a statement is
// present or absent but not where it stands in the list.
bool has(const QList<SqlStatement> &l, const QString &part)
{
    for (const SqlStatement &s : l)
        if (s.sql.contains(part))
            return true;
    return false;
}
} // namespace

// There are no data members: each test builds its own plan or clinic file, and the pinned clock is
// the only state they share. Qt Test runs the private slots as tests and calls a matching _data
// slot first; packageRow stays outside that section so that it is not run as a test.
class TestOpeMLogic : public QObject {
    Q_OBJECT

    // A package-paid row of quantity q in group 1 over `days`, drawing on package row pkgId.
    static void packageRow(TherapyPlan &p, int q, int days, int remaining, qint64 pkgId)
    {
        // A use is worth 25 and the amount left is 25 times the uses left, so there is no odd
        // remainder. The list price of 80 below differs on purpose: a row showing 80 would have
        // ignored the package.
        Package pkg{pkgId, remaining, 25, 25.0 * remaining};
        TherapyPlan::TreeItem it{QStringLiteral("推拿"), QStringLiteral("推拿"), QStringLiteral("7013"), 80, 0, {}};
        QVERIFY(p.addTreeItem(it, pkg, kToday));
        // Quantity and days are written straight into the row, past cellEdited, so a test can set
        // up a demand larger than the package holds and leave it to ChkDosage to refuse, such as 2
        // x 3 = 6 against 5.
        p.group(1).rows[1][ColNum] = QString::number(q);
        p.group(1).days = QString::number(days);
    }

private slots:
    // 10:00 on kToday, so code that asks Clock for the date gets the same answer on whatever day
    // the suite runs. cleanupTestCase gives the real clock back.
    void initTestCase() { Clock::setFixed(QDateTime(kToday, QTime(10, 0))); }
    void cleanupTestCase() { Clock::reset(); }

    // dis is the discount, not the special price: list price 40 with special price 25 shows 15 off
    // and 25 to pay. The end date is inclusive. Past it, or with no end date at all, the special
    // price is ignored and the row shows 0 off and 40.0 to pay.
    void pickShowsSpecialPrice_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("dis");
        QTest::addColumn<QString>("rec");
        QTest::newRow("valid today") << "2024-05-10" << "15" << "25";
        QTest::newRow("valid later") << "2024-06-01" << "15" << "25";
        QTest::newRow("until yesterday") << "2024-05-09" << "0" << "40.0";
        QTest::newRow("no window") << "" << "0" << "40.0";
    }
    void pickShowsSpecialPrice()
    {
        QFETCH(QString, end);
        QFETCH(QString, dis);
        QFETCH(QString, rec);
        TherapyPlan p;
        // pick returns true when the item went into the row. The date is passed in rather than
        // looked up, and a quantity of 1 is filled in by the pick itself.
        QVERIFY(p.pick(p.group(1), 1, item("7001", QStringLiteral("普通针刺"), 40, "25", end), kToday));
        const Row &r = p.group(1).rows[1];
        QCOMPARE(r[ColDis], dis);
        QCOMPARE(r[ColRec], rec);
        QCOMPARE(r[ColNum], QStringLiteral("1"));
        QCOMPARE(r[ColItemId], QStringLiteral("7001"));
        // The same item again is not added.
        QVERIFY(!p.pick(p.group(1), 2, item("7001", QStringLiteral("普通针刺"), 40), kToday));
        // A special price of 0 leaves the list price.
        QVERIFY(p.pick(p.group(1), 2, item("7002", QStringLiteral("电针"), 40, "0", "2024-06-01"), kToday));
        QCOMPARE(p.group(1).rows[2][ColDis], QStringLiteral("0"));
    }

    // Follows one row from pick to saved. The special price 25 applies, so the fee is 25 x 2 a
    // session x 5 days = 250, and the stored itemNum is the course total 2 x 5 = 10. The
    // prescription text keeps the figure for one session, 2次.
    void feeAndStatementsOfOneRow()
    {
        TherapyPlan p;
        QVERIFY(p.pick(p.group(1), 1, item("7001", QStringLiteral("普通针刺"), 40, "25", "2024-05-10"), kToday));
        p.group(1).days = QStringLiteral("5");
        p.group(1).rows[1][ColNum] = QStringLiteral("2");
        int n = 0;
        // The out parameter receives the number of rows that were charged, here the single one.
        QCOMPARE(p.CalaFee(&n), 250.0);
        QCOMPARE(n, 1);
        QCOMPARE(p.GetPr(), QStringLiteral("普通针刺 2次"));
        QCOMPARE(p.ChkDosage(), QString());
        // GetSql only builds the statements and leaves the plan as it was. The item's insert comes
        // first and the prescription header follows.
        const auto l = p.GetSql(visit());
        QCOMPARE(l.size(), 2);
        QVERIFY(l[0].sql.startsWith(QStringLiteral("INSERT INTO his_item ")));
        QVERIFY(l[0].values.contains(QVariant(qint64(10))));  // itemNum
        QVERIFY(l[0].values.contains(QVariant(250.0)));       // itemSum
        QVERIFY(l[1].sql.startsWith(QStringLiteral("INSERT INTO his_item_lst")));
        QCOMPARE(p.prno, QString()); // taken only with the successful save
        // SetSaveTag(Saved) belongs after a successful execution: it takes over the prescription
        // number and makes the present cells the stored state. A later GetSql compares with that
        // state, so an unchanged plan then yields no statement.
        p.SetSaveTag(SaveTag::Saved);
        QCOMPARE(p.prno, QStringLiteral("240510_00001123454"));
        QVERIFY(p.GetSql(visit(SaveState::Stored)).isEmpty());
    }

    // The sum of an ordinary row is stored in whole units: 12.5 x 3 = 37.5 becomes 38, and 12.4 x
    // 3 = 37.2 becomes 37. Package rows keep their cents, as the sessions of 33.33 further down
    // show.
    void sumRoundsHalfAway_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<double>("sum");
        QTest::newRow("12.5") << "12.5" << 38.0;
        QTest::newRow("12.4") << "12.4" << 37.0;
    }
    void sumRoundsHalfAway()
    {
        QFETCH(QString, price);
        QFETCH(double, sum);
        TherapyPlan p;
        QVERIFY(p.pick(p.group(1), 1, item("7001", QStringLiteral("普通针刺"), 12.5), kToday));
        // The list price is 12.5 in both cases and only the price to pay is replaced, so the
        // second case also proves that the sum follows ColRec and not ColPrice. The cell is set
        // directly because cellEdited does not take a typed price.
        p.group(1).rows[1][ColRec] = price;
        p.group(1).days = QStringLiteral("3");
        const auto l = p.GetSql(visit());
        QVERIFY(l[0].values.contains(QVariant(sum)));
    }

    // An empty message means accepted. The limit of 30 is inclusive, and a quantity must be a
    // whole number of at least 1; zero and fractions get the same message as text that is no
    // number.
    void checkRefuses_data()
    {
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("message");
        QTest::newRow("30") << "30" << "1" << "";
        QTest::newRow("31") << "31" << "1" << "数量不能超过30";
        QTest::newRow("1.5") << "1.5" << "1" << "数量只能填写数字";
        QTest::newRow("0") << "0" << "1" << "数量只能填写数字";
        QTest::newRow("days") << "1" << "x" << "天数只能是数字";
        // Read as every typed figure is read.
        QTest::newRow("full-width") << QStringLiteral("３") << QStringLiteral("２") << "";
        // Full-width digits are turned into ordinary ones before the limit is applied, so this is
        // read as 31 and gets the message about the limit, not the one about digits.
        QTest::newRow("full-width 31") << QStringLiteral("３１") << "1" << "数量不能超过30";
        // A parser for floating point numbers would read this as 10 and let it pass; the check
        // wants plain digits.
        QTest::newRow("exponent") << "1e1" << "1" << "数量只能填写数字";
        // This is the largest signed 64-bit value. It is turned down as not being a number, before
        // it could be multiplied by the days and overflow.
        QTest::newRow("19 digits") << "9223372036854775807" << "1" << "数量只能填写数字";
    }
    void checkRefuses()
    {
        QFETCH(QString, num);
        QFETCH(QString, days);
        QFETCH(QString, message);
        TherapyPlan p;
        QVERIFY(p.pick(p.group(1), 1, item("7001", QStringLiteral("普通针刺"), 30), kToday));
        p.group(1).rows[1][ColNum] = num;
        p.group(1).days = days;
        QCOMPARE(p.ChkDosage(), message);
    }

    // A typed name the save could not write stops it, with or without a quantity.
    void checkNamesUnknownItem_data()
    {
        QTest::addColumn<QString>("num");
        QTest::newRow("with a quantity") << QStringLiteral("1");
        QTest::newRow("without a quantity") << QString();
    }
    void checkNamesUnknownItem()
    {
        QFETCH(QString, num);
        TherapyPlan p;
        QVERIFY(p.pick(p.group(1), 1, item("7001", QStringLiteral("普通针刺"), 30), kToday));
        // The quantity goes in before the name, so for a moment the row has a number and no item.
        // cellEdited returns false for a quantity and true for a name; the result is not a success
        // flag, since a quantity edit that returns false still takes effect.
        if (!num.isEmpty())
            QVERIFY(!p.cellEdited(p.group(1), 2, ColNum, num));
        QVERIFY(p.cellEdited(p.group(1), 2, ColName, QStringLiteral("刮")));
        // The message is the typed text followed by 没有收录, so the user sees which row to correct.
        // The valid row above it does not let the plan through.
        QCOMPARE(p.ChkDosage(), QStringLiteral("刮没有收录"));
    }

    // Uses up a package completely: 2 a session x 3 days = 6 uses against the 6 that remain, which
    // is the largest draw the check accepts.
    void packageRowDrawsByItsId()
    {
        TherapyPlan p;
        packageRow(p, 2, 3, 6, 42);
        const Row &r = p.group(1).rows[1];
        QCOMPARE(r[ColRemark], kPackagePaid);
        // Paid by the package: a use's worth, no discount, whatever the list price (80).
        QCOMPARE(r[ColPrice], QStringLiteral("25"));
        QCOMPARE(r[ColRec], QStringLiteral("25"));
        QCOMPARE(r[ColDis], QStringLiteral("0"));
        QCOMPARE(p.ChkDosage(), QString());
        const auto l = p.GetSql(visit());
        // The order is fixed: draw from the package, insert the item, two follow-up statements on
        // that item, then the header. The follow-ups find their row through last_insert_rowid(),
        // so no other insert may come between them and the item's.
        QCOMPARE(l.size(), 5);
        QVERIFY(l[0].sql.startsWith(QStringLiteral("UPDATE ope_package_pat")));
        // 6 is the draw of 2 x 3, 42 the package row and 7 the patient of the visit. Binding the
        // row id keeps a second package for the same item from being drawn as well.
        QCOMPARE(l[0].values, (QVariantList{qint64(6), qint64(42), 7, qint64(6)}));
        // An UPDATE that matches no row is not an error in SQL. The guard makes the save fail
        // unless exactly one package row was changed, so no item can be stored as paid without its
        // draw.
        QCOMPARE(l[0].guard, SqlStatement::ExactlyOne);
        QVERIFY(l[1].sql.contains(QStringLiteral("feeState, packageId")));
        // The session that takes the last use takes what remains of the package.
        QVERIFY(l[2].sql.contains(QStringLiteral("last_insert_rowid()")));
        QVERIFY(l[3].sql.contains(QStringLiteral("last_insert_rowid()")));
        QVERIFY(l[4].sql.startsWith(QStringLiteral("INSERT INTO his_item_lst")));
        QCOMPARE(l[4].values.at(5), QVariant(1)); // every row package-paid: header paid

        // One normal row beside it: the header stays unpaid.
        QVERIFY(p.pick(p.group(1), 2, item("7001", QStringLiteral("普通针刺"), 30), kToday));
        // Nothing was marked as saved in between, so GetSql builds the full set of inserts again,
        // now with the second item. The header is still the last statement.
        const auto m = p.GetSql(visit());
        QCOMPARE(m.last().values.at(5), QVariant(0));

        // Quantity x days above the remaining uses is refused.
        TherapyPlan q;
        // The same 6 uses as above, but with 5 remaining, one short.
        packageRow(q, 2, 3, 5, 42);
        QCOMPARE(q.ChkDosage(), QStringLiteral("套餐剩余次数小于当前数量"));
    }

    // Prices come from the price list only: whatever is typed into 单价, 优惠 or 现价 never reaches
    // his_item, the quantity does; a package row's prices stay the package's.
    void typedPriceNeverStored_data()
    {
        // Qt Test compares the type of each streamed value with its column's type, hence the casts
        // to int in the rows below. dis is again the difference: 40 - 25 = 15 for the ordinary
        // item, and 0 for the package row.
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("package");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("dis");
        QTest::addColumn<double>("rec");
        // 电针 at list price 40, special price 25; 推拿 at 80 from a package at 25 a use.
        QTest::newRow("现价 1") << int(ColRec) << "1" << false << 40.0 << 15.0 << 25.0;
        QTest::newRow("优惠 39") << int(ColDis) << "39" << false << 40.0 << 15.0 << 25.0;
        QTest::newRow("单价 100") << int(ColPrice) << "100" << false << 40.0 << 15.0 << 25.0;
        QTest::newRow("现价 emptied") << int(ColRec) << "" << false << 40.0 << 15.0 << 25.0;
        QTest::newRow("package 现价 0") << int(ColRec) << "0" << true << 25.0 << 0.0 << 25.0;
        QTest::newRow("package 单价 1") << int(ColPrice) << "1" << true << 25.0 << 0.0 << 25.0;
        QTest::newRow("package remark") << int(ColRemark) << "" << true << 25.0 << 0.0 << 25.0;
    }
    void typedPriceNeverStored()
    {
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(bool, package);
        QFETCH(double, price);
        QFETCH(double, dis);
        QFETCH(double, rec);
        TestInstall inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        // Inserted for the ordinary rows too, where it goes unused. As the first row of the table
        // it gets id 1, which is the package id handed to packageRow below.
        QVERIFY(inst.exec("tcm", "INSERT INTO ope_package_pat (shopid, patid, itemid, itemname, perPrice, times, "
                                 "distimes, feeState) VALUES (1, 7, 7013, '推拿十次卡', 25, 10, 10, 1)"));
        TherapyPlan p;
        Group &g = p.group(1);
        if (package)
            packageRow(p, 1, 1, 10, 1);
        else
            QVERIFY(p.pick(g, 1, item("7002", QStringLiteral("电针"), 40, "25", "2024-06-01"), kToday));
        // A copy, not a reference: the edits below change the row in place, and the comparison
        // needs the cell as it was.
        const Row before = g.rows[1];
        // The rule is held in two places: editable reports the cell as closed, and cellEdited
        // leaves it alone even when it is called regardless.
        QVERIFY(!editable(g.rows[1], col));
        QVERIFY(!p.cellEdited(g, 1, col, typed));
        // A real edit follows the ignored one, to show that the new quantity is charged at the
        // listed price and not at the figure typed just before.
        QVERIFY(!p.cellEdited(g, 1, ColNum, QStringLiteral("2")));
        QCOMPARE(g.rows[1][col], before[col]);
        QCOMPARE(g.rows[1][ColNum], QStringLiteral("2"));
        QCOMPARE(p.CalaFee(), rec * 2);
        // Statements are executed first and the plan is marked as saved only afterwards; the
        // second half of the test depends on this order to see just the later changes.
        QVERIFY(inst.dm().ExecLstSql(p.GetSql(visit())));
        p.SetSaveTag(SaveTag::Saved);
        const char *sql = "SELECT itemPrice, itemDisPrice, itemRecPrice, itemNum, itemSum, itemRemark FROM his_item";
        auto stored = inst.query("tcm", sql);
        QVERIFY(stored && stored->rowCount() == 1);
        QCOMPARE(stored->toDouble(0, 0), price);
        QCOMPARE(stored->toDouble(0, 1), dis);
        QCOMPARE(stored->toDouble(0, 2), rec);
        QCOMPARE(stored->toInt(0, 3), 2);
        QCOMPARE(stored->toDouble(0, 4), rec * 2);
        QCOMPARE(stored->text(0, 5) == kPackagePaid, package);
        if (package)
            return; // a package row is paid once stored: nothing of it changes
        // The stored row: typing a price again changes nothing, a new quantity is written.
        p.attachRowIds({{QStringLiteral("1:7002"), QStringLiteral("1")}});
        QVERIFY(!p.cellEdited(g, 1, col, typed));
        QVERIFY(p.GetSql(visit(SaveState::Stored)).isEmpty());
        QVERIFY(!p.cellEdited(g, 1, ColNum, QStringLiteral("3")));
        // A stored row is updated by its row id. attachRowIds supplied it above under the key
        // "1:7002", which is the group number and the item id; the plan cannot know the id from
        // the insert it built itself.
        QVERIFY(inst.dm().ExecLstSql(p.GetSql(visit(SaveState::Stored))));
        stored = inst.query("tcm", sql);
        QCOMPARE(stored->toDouble(0, 0), price);
        QCOMPARE(stored->toDouble(0, 2), rec);
        QCOMPARE(stored->toInt(0, 3), 3);
        QCOMPARE(stored->toDouble(0, 4), rec * 3);
    }

    // Typing "套餐支付" into a remark does not make a row package-paid.
    void remarkCannotMakeAPackageRow()
    {
        // The marker text is also what a real package row carries in its remark. If typing it were
        // enough, a row could count as paid with no package behind it. An ordinary remark in the
        // same cell is kept.
        TherapyPlan p;
        QVERIFY(p.pick(p.group(1), 1, item("7002", QStringLiteral("电针"), 40), kToday));
        QVERIFY(!p.cellEdited(p.group(1), 1, ColRemark, kPackagePaid));
        QVERIFY(!p.group(1).rows[1].packagePaid());
        QVERIFY(!p.cellEdited(p.group(1), 1, ColRemark, QStringLiteral("左侧")));
        QCOMPARE(p.group(1).rows[1][ColRemark], QStringLiteral("左侧"));
    }

    void packageDrawDownOnTheClinicFile()
    {
        TestInstall inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        for (int i = 0; i < 2; ++i)
            QVERIFY(inst.exec("tcm", "INSERT INTO ope_package_pat (shopid, patid, itemid, itemname, perPrice, times, "
                                     "distimes, feeState) VALUES (1, 7, 7013, '推拿十次卡', 70, 10, 7, 1)"));
        // Both packages are for the same item with 7 uses left, and the one with the lower id is
        // chosen. That id must travel with the row, because item and patient alone would match
        // both.
        const auto pkg = GetPackage(inst.dm(), 7, QStringLiteral("7013"));
        QVERIFY(pkg);
        QCOMPARE(pkg->id, qint64(1));
        QCOMPARE(pkg->remaining, 7);

        TherapyPlan p;
        // Draws 2 x 3 = 6 of the 7 uses, which leaves 1 in the first package. packageRow values a
        // use at 25, not the 70 stored here, so this test checks counts and payment state but no
        // sums.
        packageRow(p, 2, 3, pkg->remaining, pkg->id);
        QVERIFY(inst.dm().ExecLstSql(p.GetSql(visit())));
        p.SetSaveTag(SaveTag::Saved);
        const auto r = inst.query("tcm", "SELECT distimes FROM ope_package_pat ORDER BY id");
        QCOMPARE(r->toInt(0, 0), 1);
        QCOMPARE(r->toInt(1, 0), 7); // the other package of the same name is not drawn
        const auto it = inst.query("tcm", "SELECT itemNum, feeState, packageId, itemRemark FROM his_item");
        QCOMPARE(it->toInt(0, 0), 6);
        QCOMPARE(it->toInt(0, 1), 1);
        QCOMPARE(it->toInt(0, 2), 1);
        QCOMPARE(it->text(0, 3), kPackagePaid);
        QCOMPARE(inst.query("tcm", "SELECT feeState FROM his_item_lst")->toInt(0, 0), 1);

        // A draw beyond what is left fails the whole save (the guard), nothing stored.
        TherapyPlan q;
        packageRow(q, 2, 3, 7, 1); // stale count on the page: only 1 left
        QVERIFY(!inst.dm().ExecLstSql(q.GetSql(visit())));
        // The one row counted here is from the first save. The draw comes before the item in the
        // statement list, and its failure makes ExecLstSql return false.
        QCOMPARE(inst.query("tcm", "SELECT COUNT(*) FROM his_item")->toInt(0, 0), 1);
    }

    // Plans are found by their ciphered name within class "疾病针灸" only; the first by aid wins.
    void readPlanByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("adjust");
        QTest::newRow("plan") << "头痛方" << true << "1,百会|2,风池" << "针刺手法" << "恶心：内关";
        QTest::newRow("first of two") << "失眠方" << true << "3,神门" << QString() << QString();
        QTest::newRow("other class") << "推拿" << false << QString() << QString() << QString();
        QTest::newRow("unknown") << "无此方" << false << QString() << QString() << QString();
    }
    void readPlanByName()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);
        QFETCH(QString, ids);
        QFETCH(QString, content);
        QFETCH(QString, adjust);
        TestInstall inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        // The fixture mirrors the storage format: name2, ids and content1 are written through the
        // clinic file's own cipher, while class and adjust are plain text. An empty content is
        // stored without ciphering and must read back as empty.
        const FieldCipher &c = inst.dm().cipher();
        const char *sql = "INSERT INTO ope (opeId, name2, class, ids, content1, adjust) VALUES (?, ?, ?, ?, ?, ?)";
        QVERIFY(inst.exec("tcm", sql, {71, c.EnCrypt(QStringLiteral("头痛方")), kPlanClass,
                                       c.EnCrypt(QStringLiteral("1,百会|2,风池")), c.EnCrypt(QStringLiteral("针刺手法")),
                                       QStringLiteral("恶心：内关")}));
        QVERIFY(inst.exec("tcm", sql, {72, c.EnCrypt(QStringLiteral("失眠方")), kPlanClass,
                                       c.EnCrypt(QStringLiteral("3,神门")), QString(), QString()}));
        // Same name and class as the row before it but other points. It must be inserted second,
        // since the plan stored first is the one expected.
        QVERIFY(inst.exec("tcm", sql, {73, c.EnCrypt(QStringLiteral("失眠方")), kPlanClass,
                                       c.EnCrypt(QStringLiteral("4,安眠")), QString(), QString()}));
        // A therapy item with a perfectly readable name but another class, so only the class
        // condition can keep it out of the result.
        QVERIFY(inst.exec("tcm", sql, {74, c.EnCrypt(QStringLiteral("推拿")), QStringLiteral("理疗"),
                                       QString(), QString(), QString()}));
        const auto plan = ReadPlan(inst.dm(), name);
        QCOMPARE(bool(plan), found);
        if (!plan)
            return;
        QCOMPARE(plan->ids, ids);
        QCOMPARE(plan->content, content);
        QCOMPARE(plan->adjust, adjust);
    }

    // A class node's items in opeId order, names deciphered; a name that does not decipher is left out.
    void readClassItems()
    {
        TestInstall inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        const FieldCipher &c = inst.dm().cipher();
        const char *sql = "INSERT INTO ope (opeId, name2, class, price, disPrice, disDt2, times) VALUES (?, ?, ?, ?, ?, ?, ?)";
        // Inserted before 7002 although its number is higher, so the expected order can only come
        // from sorting by opeId, not from the order of insertion.
        QVERIFY(inst.exec("tcm", sql, {7018, c.EnCrypt(QStringLiteral("穴位贴敷")), QStringLiteral("护理"), 60, 45,
                                       QStringLiteral("2024-06-01"), 1}));
        QVERIFY(inst.exec("tcm", sql, {7002, c.EnCrypt(QStringLiteral("中药熏蒸")), QStringLiteral("护理"), 80, 0,
                                       QString(), 10}));
        // The name is stored as plain text and cannot be deciphered. It costs only this row: the
        // other items of the class are still returned, which makes two.
        QVERIFY(inst.exec("tcm", sql, {7003, QStringLiteral("not cipher"), QStringLiteral("护理"), 1, 0, QString(), 1}));
        QVERIFY(inst.exec("tcm", sql, {7001, c.EnCrypt(QStringLiteral("艾条灸")), QStringLiteral("艾灸"), 30, 0,
                                       QString(), 1}));
        const auto items = ReadClassItems(inst.dm(), QStringLiteral("护理"));
        QVERIFY(items);
        QCOMPARE(items->size(), 2);
        QCOMPARE(items->at(0).name, QStringLiteral("中药熏蒸"));
        QCOMPARE(items->at(0).opeId, QStringLiteral("7002"));
        QCOMPARE(items->at(0).price, 80.0);
        QCOMPARE(items->at(0).times, 10);
        QCOMPARE(items->at(1).name, QStringLiteral("穴位贴敷"));
        QCOMPARE(items->at(1).disPrice, 45.0);
        QCOMPARE(items->at(1).disDt2, QStringLiteral("2024-06-01"));
        // A class without items gives a valid but empty list, which callers can tell from a read
        // that gave no list at all.
        QVERIFY(ReadClassItems(inst.dm(), QStringLiteral("推拿"))->isEmpty());
    }

    // 6 uses held: the row enters with quantity 1; the therapist may raise it up to what is left.
    void packageSessionDrawsItsQuantity_data()
    {
        QTest::addColumn<QString>("typed"); // empty: the quantity the row entered with
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("itemNum");
        QTest::addColumn<double>("itemSum");
        // left is 6 minus the uses taken and itemSum is the uses times 26: three uses leave 3 and
        // are worth 78, all six leave 0 and are worth 156. The refused row expects the package
        // untouched at 6 and nothing stored.
        QTest::newRow("one session") << QString() << QString() << 5 << 1 << 26.0;
        QTest::newRow("three uses") << "3" << QString() << 3 << 3 << 78.0;
        QTest::newRow("all six") << "6" << QString() << 0 << 6 << 156.0;
        QTest::newRow("seven refused") << "7" << QStringLiteral("套餐剩余次数小于当前数量") << 6 << 0 << 0.0;
    }
    void packageSessionDrawsItsQuantity()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(int, left);
        QFETCH(int, itemNum);
        QFETCH(double, itemSum);
        TestInstall inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(inst.exec("tcm", "INSERT INTO ope_package_pat (shopid, patid, itemid, itemname, price, perPrice, times, "
                                 "distimes, feeState) VALUES (1, 7, 7013, '推拿十次卡', 260, 26, 10, 6, 1)"));
        const auto pkg = GetPackage(inst.dm(), 7, QStringLiteral("7013"));
        QVERIFY(pkg);
        TherapyPlan p;
        TherapyPlan::TreeItem it{QStringLiteral("推拿"), QStringLiteral("推拿"), QStringLiteral("7013"), 80, 0, {}};
        QVERIFY(p.addTreeItem(it, pkg, kToday));
        QCOMPARE(p.group(1).rows[1][ColNum], QStringLiteral("1"));
        QCOMPARE(p.group(1).days, QStringLiteral("1"));
        if (!typed.isEmpty())
            QVERIFY(!p.cellEdited(p.group(1), 1, ColNum, typed));
        QCOMPARE(p.ChkDosage(), message);
        // A refused plan is not saved, as on the page, where the check stands before the save. The
        // queries below then have to find the package as it was.
        if (message.isEmpty())
            QVERIFY(inst.dm().ExecLstSql(p.GetSql(visit())));
        QCOMPARE(inst.query("tcm", "SELECT distimes FROM ope_package_pat")->toInt(0, 0), left);
        // SUM over no rows is NULL, so COALESCE gives the refused case a plain 0 to compare with.
        const auto r = inst.query("tcm", "SELECT COALESCE(SUM(itemNum), 0), COALESCE(SUM(itemSum), 0) FROM his_item");
        QCOMPARE(r->toInt(0, 0), itemNum);
        QCOMPARE(r->toDouble(0, 1), itemSum);
    }

    // A package of 100 for 3 uses: sessions of one use are worth 33.33, 33.33 and 33.34 (the last takes
    // what remains), as the row shows them and as stored, together what was received. A session given
    // back (its visit refunded) returns its use, and the session that takes that use again still leaves
    // the paid sessions at 100. The row shows no discount, whatever the list price (80).
    void packageSessionsAddUpToWhatWasReceived()
    {
        TestInstall inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(inst.exec("tcm", "INSERT INTO ope_package_pat (shopid, patid, itemid, itemname, price, perPrice, times, "
                                 "distimes, feeState) VALUES (1, 7, 7013, '推拿三次卡', 100, 33.33, 3, 3, 1)"));
        const TherapyPlan::TreeItem it{QStringLiteral("推拿"), QStringLiteral("推拿"), QStringLiteral("7013"), 80, 0, {}};
        // Plays one visit: a new plan reads the package afresh from the file, adds the item and
        // saves. It returns the figures the row showed, or an empty list if a step failed, which
        // no expected list equals. The plan is thrown away, so it need not be marked as saved.
        const auto session = [&] {
            TherapyPlan p;
            if (!p.addTreeItem(it, GetPackage(inst.dm(), 7, QStringLiteral("7013")), kToday))
                return QStringList();
            const Row &r = p.group(1).rows[1];
            // Taken before the save, so what the therapist saw can be compared with what sums()
            // later reads from the file.
            const QStringList shown{r[ColPrice], r[ColDis], r[ColRec], money(p.CalaFee())};
            return inst.dm().ExecLstSql(p.GetSql(visit())) ? shown : QStringList();
        };
        QCOMPARE(session(), (QStringList{"33.33", "0", "33.33", "33.33"}));
        QCOMPARE(session(), (QStringList{"33.33", "0", "33.33", "33.33"}));
        // Two sessions at 33.33 have used 66.66 of the 100. The last use is not priced at 33.33
        // again but takes the remaining 33.34.
        QCOMPARE(session(), (QStringList{"33.34", "0", "33.34", "33.34"}));
        // Only paid rows are read, so a refunded session drops out. Each row becomes one text of
        // the form price/discount/to pay/sum, in the order stored; a failed query gives an empty
        // list and so fails the comparison.
        const auto sums = [&] {
            QStringList out;
            const auto r = inst.query("tcm", "SELECT itemPrice, itemDisPrice, itemRecPrice, itemSum FROM his_item "
                                             "WHERE feeState = 1 ORDER BY id");
            for (int i = 0; r && i < r->rowCount(); ++i)
                out << QStringList{money(r->toDouble(i, 0)), money(r->toDouble(i, 1)), money(r->toDouble(i, 2)),
                                   money(r->toDouble(i, 3))}
                           .join(u'/');
            return out;
        };
        QCOMPARE(sums(), (QStringList{"33.33/0/33.33/33.33", "33.33/0/33.33/33.33", "33.34/0/33.34/33.34"}));
        QCOMPARE(inst.query("tcm", "SELECT SUM(itemSum) FROM his_item WHERE feeState = 1")->toDouble(0, 0), 100.0);
        // With no uses left GetPackage finds nothing, although the row is still in the table. An
        // item added now would be an ordinary one at its list price.
        QVERIFY(!GetPackage(inst.dm(), 7, QStringLiteral("7013")));

        // The first session's visit refunded: its use comes back, worth what the others left of the 100.
        QVERIFY(inst.exec("tcm", "UPDATE his_item SET feeState = -1 WHERE id = (SELECT MIN(id) FROM his_item)"));
        // Both updates are needed to act out a refund: the first takes the session out of the paid
        // rows, and this one raises the uses from 0 to 1 so that the package can be found again.
        QVERIFY(inst.exec("tcm", "UPDATE ope_package_pat SET distimes = distimes + 1"));
        // This is a last use again, but the other two paid sessions hold 33.33 + 33.34 = 66.67, so
        // what remains is 33.33 and not the 33.34 of the earlier last session.
        QCOMPARE(session(), (QStringList{"33.33", "0", "33.33", "33.33"}));
        QCOMPARE(inst.query("tcm", "SELECT SUM(itemSum) FROM his_item WHERE feeState = 1")->toDouble(0, 0), 100.0);
    }

    // Takes a stored row through reload, edit and deletion. The stored 7 over 3 days does not
    // divide evenly and is shown as 2 a session.
    void reloadAndChangedRow()
    {
        TherapyPlan p;
        StoredItem s;
        s.id = 55;
        s.prNo = QStringLiteral("PR4");
        s.itemId = QStringLiteral("7001");
        s.itemName = QStringLiteral("普通针刺");
        s.itemNum = 7;
        s.days = 3;
        s.itemBigUnit = QStringLiteral("次");
        s.itemPrice = 30;
        s.itemRecPrice = 30;
        s.grpNo1 = 1;
        s.planName = QStringLiteral("主穴");
        p.SetOpe(s, QStringLiteral("OUT1"));
        QCOMPARE(p.prno, QStringLiteral("PR4"));
        QCOMPARE(p.SaveFlag, SaveState::Stored);
        QCOMPARE(p.group(1).rows[1][ColNum], QStringLiteral("2"));
        QCOMPARE(p.group(1).title, QStringLiteral("主穴"));
        // The shown figures would give 2 x 3 = 6, not the stored 7, yet nothing is written: a row
        // counts as changed when it is edited, not when its recalculated total differs. Merely
        // opening and saving a prescription therefore keeps its quantity.
        QVERIFY(p.GetSql(visit(SaveState::Stored)).isEmpty());

        p.cellEdited(p.group(1), 1, ColNum, QStringLiteral("3"));
        const auto l = p.GetSql(visit(SaveState::Stored));
        // One statement updates the changed item by its row id and one updates his_reg. The
        // prescription header already exists, so it is neither inserted again nor altered.
        QCOMPARE(l.size(), 2);
        QVERIFY(l[0].sql.startsWith(QStringLiteral("UPDATE his_item SET")));
        QVERIFY(l[0].sql.endsWith(QStringLiteral("id = ?")));
        QCOMPARE(l[0].values.last(), QVariant(qlonglong(55)));
        QVERIFY(has(l, QStringLiteral("UPDATE his_reg")));
        QVERIFY(!has(l, QStringLiteral("his_item_lst")));

        // Deleting the stored row is queued for the save, by its row id.
        QCOMPARE(p.deleteRow(p.group(1), 1), QString());
        const auto d = p.GetSql(visit(SaveState::Stored));
        QVERIFY(d[0].sql.startsWith(QStringLiteral("DELETE FROM his_item")));
        QVERIFY(has(d, QStringLiteral("DELETE FROM his_item_lst")));

        // A paid row cannot be deleted.
        TherapyPlan paid;
        // The same stored item, now marked as paid. It goes into a separate plan because the
        // deletion above is still pending in the first one.
        s.feeState = 1;
        paid.SetOpe(s, QStringLiteral("OUT1"));
        QCOMPARE(paid.deleteRow(paid.group(1), 1), QStringLiteral("不能删除已收费项"));
    }

    // An earlier prescription taken over into a new visit. SetOpe makes the plan a stored one
    // under its old number, and SetSaveTag(New) turns that around: the row is inserted instead of
    // updated, and both item and header belong to the current visit.
    void importedPrescriptionGetsItsHeader()
    {
        TherapyPlan p;
        StoredItem s;
        s.id = 55;
        s.prNo = QStringLiteral("OLD4");
        s.itemId = QStringLiteral("7001");
        s.itemName = QStringLiteral("普通针刺");
        s.itemNum = 1;
        s.days = 1;
        s.itemRecPrice = 30;
        s.grpNo1 = 1;
        p.SetOpe(s, QStringLiteral("OUT0"));
        p.SetSaveTag(SaveTag::New);
        const auto l = p.GetSql(visit());
        QCOMPARE(l.size(), 2);
        QVERIFY(l[1].sql.startsWith(QStringLiteral("INSERT INTO his_item_lst")));
        // The new number is built from this visit's prNo; OLD4 is not carried over.
        QVERIFY(l[0].values.contains(QVariant(QStringLiteral("240510_00001123454"))));
    }

    // GetOpe_MModFra(true) gives the group to fill next. It opens a new one only when the groups
    // already shown have an item in row 1, so asking twice in a row gives the same empty group
    // back.
    void groupsAndOrdinals()
    {
        TherapyPlan p;
        QVERIFY(p.pick(p.group(1), 1, item("1", "a", 1), kToday));
        Group *g2 = p.GetOpe_MModFra(true);
        QCOMPARE(g2->OpeIdx, 2);
        Group *g3 = p.GetOpe_MModFra(true);
        QCOMPARE(g3, g2); // group 2 still has no item in row 1
        QVERIFY(p.pick(*g2, 1, item("2", "b", 1), kToday));
        Group *g3b = p.GetOpe_MModFra(true);
        QCOMPARE(g3b->OpeIdx, 3);
        QVERIFY(p.pick(*g3b, 1, item("3", "c", 1), kToday));
        // Clears the item but leaves the group in place. An empty group writes no statement, so
        // l[1] below belongs to group 3, and its number is not closed up to 2. The index 15 is the
        // position among the bound values and moves if a column is added before it.
        p.group(2).rows[1].clear(); // group 2 visible but empty
        const auto l = p.GetSql(visit());
        // group 3's row is written with ordinal 3
        QCOMPARE(l[1].values.at(15), QVariant(3));
        // Clear goes back to the starting layout: later groups are hidden and group 1 has its
        // three rows again.
        p.Clear();
        QVERIFY(!p.group(2).visible);
        QCOMPARE(p.group(1).rows.size(), 3);
    }

    // All 16 entries match the text and the result stops at 11, in list order. The plan is the
    // last entry, beyond that limit, but is still found when only plans are wanted: the limit
    // counts hits, not entries looked at.
    void searchTakesElevenInOrder()
    {
        TObjList<TAliease> list;
        for (int i = 0; i < 15; ++i)
            list.add(QString::number(i), item(QString::number(i), QStringLiteral("灸%1").arg(i), 1));
        TAliease plan = item("99", QStringLiteral("灸方案"), 0);
        plan.ids = QStringLiteral("-1,x|1,a|-2,");
        list.add(QStringLiteral("p"), plan);
        const auto hits = SearchOpe(list, QStringLiteral("灸"), SearchScope::Everything);
        QCOMPARE(hits.size(), 11);
        QCOMPARE(hits[0].id, QStringLiteral("0"));
        QCOMPARE(SearchOpe(list, QStringLiteral("灸"), SearchScope::PlansOnly).size(), 1);
        QVERIFY(SearchOpe(list, QString(), SearchScope::Everything).isEmpty());
    }

    // A group that holds a moxibustion, massage or care item alone is not used with needles.
    void usageFollowsAMoxibustionItem_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("usage");
        // The usage depends on the class of what the group holds. Moxibustion has a fixed text,
        // while massage and care items lend their own name, here 甲. As soon as the group holds
        // needles, the needle usage stays, whatever is added later.
        QTest::newRow("moxibustion alone") << "艾灸" << "" << "艾灸疗法";
        QTest::newRow("needles") << "针灸" << "" << "毫针刺法";
        QTest::newRow("moxibustion after needles") << "针灸" << "艾灸" << "毫针刺法";
        QTest::newRow("massage") << "推拿" << "" << "甲";
        QTest::newRow("herbal steam of a package") << "护理" << "" << "甲";
        QTest::newRow("cupping after needles") << "针灸" << "拔罐" << "毫针刺法";
    }
    void usageFollowsAMoxibustionItem()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, usage);
        TherapyPlan p;
        p.Init(PageMode::Main);
        QVERIFY(p.addTreeItem({QStringLiteral("甲"), first, QStringLiteral("7101"), 30, 0, {}}, std::nullopt, kToday));
        if (!second.isEmpty())
            QVERIFY(p.addTreeItem({QStringLiteral("乙"), second, QStringLiteral("7102"), 30, 0, {}}, std::nullopt, kToday));
        QCOMPARE(p.group(1).usage, usage);
        // Picked from the search list, the same.
        TherapyPlan q;
        q.Init(PageMode::Main);
        TAliease e = item(QStringLiteral("7101"), QStringLiteral("甲"), 30);
        e.className = first;
        QVERIFY(q.pick(q.group(1), 1, e, kToday));
        // This plan holds only the first item. In the rows with a second item the first is a
        // needle item, so the needle usage is expected.
        QCOMPARE(q.group(1).usage, second.isEmpty() ? usage : QStringLiteral("毫针刺法"));
    }

    void searchTakesInitialsInEitherCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("plansOnly");
        QTest::addColumn<QStringList>("ids");
        // The initials need not be complete, JT finds JTF, and case does not matter. The id lists
        // are compared in full, so an extra hit fails the test just as a missing one does.
        QTest::newRow("plan, upper") << "JT" << true << QStringList{"90"};
        QTest::newRow("plan, lower") << "jt" << true << QStringList{"90"};
        QTest::newRow("item, lower") << "dz" << false << QStringList{"91"};
        QTest::newRow("item, mixed") << "Dz" << false << QStringList{"91"};
        QTest::newRow("latin name, lower") << "tdp" << false << QStringList{"92"};
    }
    void searchTakesInitialsInEitherCase()
    {
        QFETCH(QString, typed);
        QFETCH(bool, plansOnly);
        QFETCH(QStringList, ids);
        TObjList<TAliease> list;
        TAliease plan = item("90", QStringLiteral("颈痛方"), 0);
        plan.pinyin = QStringLiteral("JTF");
        plan.ids = QStringLiteral("-1,x|1,a|-2,");
        list.add(QStringLiteral("p"), plan);
        TAliease needle = item("91", QStringLiteral("电针"), 20);
        needle.pinyin = QStringLiteral("DZ");
        list.add(QStringLiteral("n"), needle);
        TAliease lamp = item("92", QStringLiteral("TDP照射"), 15);
        lamp.pinyin = QStringLiteral("TDPZS");
        list.add(QStringLiteral("l"), lamp);
        QStringList got;
        for (const TAliease &a : SearchOpe(list, typed, plansOnly ? SearchScope::PlansOnly : SearchScope::Everything))
            got << a.id;
        QCOMPARE(got, ids);
    }

    // Adjustments go into the group the user has checked; without one the call adds nothing and
    // returns a message. Points are separated by the full-width comma and looked up by name in the
    // list.
    void adjustmentsAddPoints()
    {
        TObjList<TAliease> list;
        list.add("a", item("6017", QStringLiteral("足三里"), 0));
        list.add("b", item("6018", QStringLiteral("内关"), 0));
        TherapyPlan p;
        QCOMPARE(p.AdjustAcu(list, QStringLiteral("足三里，内关")), QStringLiteral("未选择一组方案"));
        p.group(1).checked = true;
        QCOMPARE(p.AdjustAcu(list, QStringLiteral("足三里，内关")), QString());
        QCOMPARE(p.group(1).names(), (QStringList{"足三里", "内关"}));
        // The point is already in the group. That is no error, the text stays empty, but it is not
        // entered a second time.
        QCOMPARE(p.AdjustAcu(list, QStringLiteral("内关")), QString());
        QCOMPARE(p.group(1).namedCount(), 2);
    }

    // 胃痛针灸方案's adjustment 腹胀 adds 天枢 and 气海, which its description cautions for pregnancy
    // as it does 中脘 (气海, of the lower abdomen, in a stricter word): the group's operation, the note the
    // therapist reads with every row, names all three, each under its own word.
    void adjustedPlanNamesItsCautionedPoints()
    {
        TestInstall::Options o;
        // The plan and its points come from the knowledge content of the installation, so the
        // wording checked below has to match that content.
        o.knowledge = true;
        TestInstall inst(o);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        TDictionary dict;
        QVERIFY(dict.GetAliases() && dict.GetHerbPriceList());
        const auto plan = ReadPlan(inst.dm(), QStringLiteral("胃痛针灸方案"));
        QVERIFY(plan);
        QVERIFY(plan->content.contains(QStringLiteral("孕妇不宜针灸气海；孕妇慎用中脘、天枢")));
        TherapyPlan p;
        p.Init(PageMode::Preview);
        p.loadPlan(QStringLiteral("胃痛针灸方案"), plan->ids, {});
        // The description cautions about three points, but the group's note takes up only those it
        // holds. Before the adjustment that is 中脘 alone.
        p.planText = plan->content;
        QVERIFY(p.group(1).oper.endsWith(QStringLiteral("孕妇慎用中脘")));
        p.group(1).checked = true;
        const auto lines = AcuPlan::adjustLines(plan->adjust);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines[0].symptom, QStringLiteral("腹胀"));
        QCOMPARE(p.AdjustAcu(dict.LstHerbPrice, lines[0].points), QString());
        QVERIFY(p.group(1).names().contains(QStringLiteral("天枢")));
        // The caution is rebuilt rather than appended to: 天枢 joins 中脘 under the milder word, and
        // 气海 gets its own clause for the stricter one. A plain addition would have repeated the
        // milder word.
        QVERIFY2(p.group(1).oper.endsWith(QStringLiteral("；孕妇慎用中脘、天枢；孕妇不宜针灸气海")), qPrintable(p.group(1).oper));
    }

    // A plan shown for a child carries the children's rule in every group's operation text, once, and
    // one shown for an adult does not.
    void planForChildCarriesTheChildrensRule_data()
    {
        QTest::addColumn<bool>("child");
        QTest::newRow("child") << true;
        QTest::newRow("adult") << false;
    }
    void planForChildCarriesTheChildrensRule()
    {
        QFETCH(bool, child);
        // Groups are separated by &, and each one runs from -1 with its title through the points
        // to -2 with the operation text. The three groups cover a text without the rule, no text
        // at all, and a text that already ends with the rule.
        const QString ids = QStringLiteral("-1,主穴|6001,百会|6003,风池|-2,毫针平补平泻留针30分钟&-1,配穴|6017,足三里|-2,"
                                           "&-1,耳穴|6053,耳神门|-2,毫针；") + AcuPlan::kChildRule;
        TherapyPlan p;
        p.Init(PageMode::Preview);
        p.loadPlan(QStringLiteral("方案"), ids, {}, child);
        // Spelled out instead of taken from AcuPlan::kChildRule, so a change to that constant
        // shows up as a failure here.
        const QString rule = QStringLiteral("小儿不宜留针；囟门未闭者头顶部腧穴不宜针刺");
        QCOMPARE(p.group(1).oper, child ? QStringLiteral("毫针平补平泻留针30分钟；") + rule
                                        : QStringLiteral("毫针平补平泻留针30分钟"));
        // With no operation text before it, the rule stands alone, without a leading separator.
        QCOMPARE(p.group(2).oper, child ? rule : QString());
        // The same for child and adult: the rule is part of the plan's own text here, so it is not
        // added again for a child and not removed for an adult.
        QCOMPARE(p.group(3).oper, QStringLiteral("毫针；") + rule);
    }

    void courseRecord()
    {
        TestInstall inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        const QDateTime now(kToday, QTime(9, 0));
        // The session's date and the time of entry are separate arguments. A session of yesterday
        // entered today keeps yesterday's date, both in the list and in the exdate column.
        QVERIFY(OpeRcd::Add(inst.dm(), 1, "OUT1", kToday.addDays(-1), QStringLiteral("赵立伟"), 3, now));
        QVERIFY(OpeRcd::Add(inst.dm(), 1, "OUT1", kToday, QStringLiteral("赵立伟"), 3, now));
        const auto l = OpeRcd::List(inst.dm(), "OUT1");
        QCOMPARE(l->size(), 2);
        QCOMPARE(l->at(0).date, QStringLiteral("2024-05-09"));
        QCOMPARE(inst.query("tcm", "SELECT exdate FROM ope_rcd ORDER BY id")->text(0, 0), QStringLiteral("2024-05-09"));

        // Ending a course closes an open prescription header. With no such header there is nothing
        // to close, which has its own result. Once the header exists with outState 0 the first
        // call closes it, and repeating the call finds nothing open.
        QCOMPARE(OpeRcd::End(inst.dm(), "PR4", "OUT1"), OpeRcd::EndResult::NothingOpen);
        QVERIFY(inst.exec("tcm", "INSERT INTO his_item_lst (shopid, outpatNum, prNo, patid, prType, outState) "
                                 "VALUES (1, 'OUT1', 'PR4', 7, 2, 0)"));
        QCOMPARE(OpeRcd::End(inst.dm(), "PR4", "OUT1"), OpeRcd::EndResult::Closed);
        QCOMPARE(OpeRcd::End(inst.dm(), "PR4", "OUT1"), OpeRcd::EndResult::NothingOpen);
    }
};

// Runs the tests without a GUI application, so no display is needed. The .moc file has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOpeMLogic)
#include "tst_opemlogic.moc"
