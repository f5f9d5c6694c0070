// Patent-medicine page without widgets: search, picks, checks, record text, fee and save statements on a
// clinic file.
#include "common/InstallFixture.h"
#include "common/TestInstall.h"
#include "core/DbColumns.h"
#include "prescriptions/CFLogic.h"

#include <QtTest>

using CF::PatentPrescription;

namespace {
TAliease drug(const QString &id, const QString &name, double price, const QString &spec = {})
{
    TAliease a;
    a.id = id;
    a.name = name;
    a.pinyin = id == "5301" ? "LWDHW" : "XYW";
    a.classId = "2";
    a.price = price;
    a.units = "丸";
    a.bigUnit = "盒";
    a.dosage = "8";
    a.useway = "口服";
    a.spec = spec;
    return a;
}
}

class TestCFLogic : public QObject, public InstallFixture {
    Q_OBJECT

    TObjList<TAliease> prices;

    PrItems::Visit visit(SaveState saveFlag = SaveState::New)
    {
        VisitContext c;
        c.prNo = "240315_0001214302";
        c.outpatNum = "240315_00012143025";
        c.patId = 7;
        c.saveFlag = saveFlag;
        c.drId = 3;
        c.shopId = 12;
        return PrItems::Visit(c, QDate(2024, 3, 15), &inst->dm().cipher());
    }
    PatentPrescription twoDrugs()
    {
        PatentPrescription p;
        const auto hits = PatentPrescription::search(prices, "丸");
        p.pick(1, hits[0]);
        p.pick(2, hits[1]);
        p.setValue(1, CF::ColNum, "2");
        p.setValue(2, CF::ColNum, "1");
        p.setValue(2, CF::ColFq, "每日两次");
        return p;
    }

private slots:
    void initTestCase()
    {
        prices.add("甘草", [] { TAliease h; h.id = "5001"; h.name = "甘草"; h.classId = "1"; h.price = 0.08; return h; }());
        prices.add("六味地黄丸", drug("5301", "六味地黄丸", 22.5, "200丸/瓶"));
        prices.add("逍遥丸", drug("5302", "逍遥丸", 18.0));
        inst = std::make_unique<TestInstall>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
    }
    void init()
    {
        QVERIFY(inst->exec("tcm", "DELETE FROM his_item"));
        QVERIFY(inst->exec("tcm", "DELETE FROM his_item_lst"));
        QVERIFY(inst->exec("tcm", "DELETE FROM his_reg"));
    }

    void searchAndPick()
    {
        const auto hits = PatentPrescription::search(prices, "XY");
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits[0].name, QString("逍遥丸"));
        const auto all = PatentPrescription::search(prices, "丸");
        QCOMPARE(all.size(), 2); // herbs (class 1) are not listed
        QCOMPARE(all[0].name, QString("六味地黄丸（200丸/瓶）"));
        PatentPrescription p;
        QVERIFY(p.pick(1, all[0]));
        QCOMPARE(p.rows[1].remark, QString("饭后"));
        QCOMPARE(p.rows[1].cell(CF::ColPrice), QString("22.50"));
        QCOMPARE(p.rows[1].spec, QString("200丸/瓶"));
        QVERIFY(!p.pick(2, all[0])); // picked twice is not added twice
        QVERIFY(!p.rows[2].isDrug());
    }

    void searchTakesInitialsInEitherCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("upper") << "XY" << QStringList{"逍遥丸"};
        QTest::newRow("lower") << "xy" << QStringList{"逍遥丸"};
        QTest::newRow("mixed, spaces") << " xY " << QStringList{"逍遥丸"};
        QTest::newRow("lower, other") << "lw" << QStringList{"六味地黄丸（200丸/瓶）"};
        QTest::newRow("shared letter") << "w" << QStringList{"六味地黄丸（200丸/瓶）", "逍遥丸"};
        QTest::newRow("none") << "gm" << QStringList{};
        QTest::newRow("blank") << "  " << QStringList{};
    }
    void searchTakesInitialsInEitherCase()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        QStringList got;
        for (const TAliease &a : PatentPrescription::search(prices, typed))
            got << a.name;
        QCOMPARE(got, names);
    }

    void checks_data()
    {
        QTest::addColumn<int>("typedRow");
        QTest::addColumn<QString>("dosage");
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("message");
        QTest::newRow("typed, not picked") << 2 << "8" << "1" << "第 2行录入的药名有误";
        QTest::newRow("typed, not picked, row 5") << 5 << "8" << "1" << "第 5行录入的药名有误";
        QTest::newRow("no dosage") << 0 << "" << "1" << "六味地黄丸（200丸/瓶）剂量没有填写";
        QTest::newRow("dosage no number") << 0 << "适量" << "1" << "六味地黄丸（200丸/瓶）剂量只能为数字";
        QTest::newRow("no quantity") << 0 << "8" << "" << "六味地黄丸（200丸/瓶）数量没有填写";
        QTest::newRow("quantity not whole") << 0 << "8" << "1.5" << "六味地黄丸（200丸/瓶）数量只能填写数字";
        QTest::newRow("quantity zero") << 0 << "8" << "0" << "六味地黄丸（200丸/瓶）数量只能填写数字";
        QTest::newRow("fine") << 0 << "8" << "2" << "";
        // Read as every typed figure is read.
        QTest::newRow("full-width") << 0 << QStringLiteral("８") << QStringLiteral("２") << "";
        QTest::newRow("dosage exponent") << 0 << "8e0" << "1" << "六味地黄丸（200丸/瓶）剂量只能为数字";
        QTest::newRow("quantity exponent") << 0 << "8" << "1e1" << "六味地黄丸（200丸/瓶）数量只能填写数字";
        QTest::newRow("quantity of 19 digits") << 0 << "8" << "9223372036854775807" << "六味地黄丸（200丸/瓶）数量只能填写数字";
    }
    void checks()
    {
        QFETCH(int, typedRow);
        QFETCH(QString, dosage);
        QFETCH(QString, num);
        QFETCH(QString, message);
        PatentPrescription p;
        p.pick(1, PatentPrescription::search(prices, "LW")[0]);
        p.setValue(1, CF::ColDosage, dosage);
        p.setValue(1, CF::ColNum, num);
        if (typedRow)
            p.nameEdited(typedRow, "逍遥");
        QCOMPARE(p.ChkDosage(), message);
        QString why;
        if (typedRow) {
            QVERIFY(!p.canChoose(typedRow, CF::ColNum, &why));
            QCOMPARE(why, QString("药名输入不全"));
        }
    }

    void textAndFee()
    {
        PatentPrescription p = twoDrugs();
        QCOMPARE(p.GetPr(), QString("六味地黄丸（200丸/瓶） 8丸 口服  饭后 2盒\r\n逍遥丸 8丸 口服 每日两次 饭后 1盒"));
        QCOMPARE(p.CalaFee(), 63.0);
        QCOMPARE(p.caption(), QString("成方(2种)"));
        QCOMPARE(PatentPrescription().caption(), QString("成方(0种)"));
    }

    void saveAndChange()
    {
        QVERIFY(inst->exec("tcm", "INSERT INTO his_reg (outpatNum, shopId, patId, feeState) VALUES (?, 12, 7, 1)",
                           {visit().outpatNum}));
        PatentPrescription p = twoDrugs();
        auto list = p.GetSQL(visit());
        QCOMPARE(list.size(), 3);
        QVERIFY(list[0].sql.startsWith("INSERT INTO his_item_lst"));
        // A failed save: nothing stored, the next one writes the header again.
        list << SqlStatement{"INSERT INTO no_such_table VALUES (1)", {}};
        QVERIFY(!inst->dm().ExecLstSql(list));
        QVERIFY(p.prNo3.isEmpty());
        QVERIFY(inst->dm().ExecLstSql(p.GetSQL(visit())));
        p.SetSaveTag(SaveTag::Saved);
        QCOMPARE(p.prNo3, QString("240315_00012143023"));
        p.attachRowIds(*PrItems::storedRowIds(inst->dm(), visit().outpatNum, p.prNo3, 3));
        QCOMPARE(count("SELECT COUNT(*) FROM his_item_lst WHERE helpTisane = ''"), 1);
        auto rows = inst->query("tcm", "SELECT itemName, itemNum, itemPrice, itemSum, grpName, grpNo, remark, fq, "
                                       "itemBigUnit FROM his_item ORDER BY id");
        QCOMPARE(rows->rowCount(), 2);
        const DbColumns rowsCols(*rows);
        QCOMPARE(rowsCols.toDouble(0, "itemNum"), 2.0);
        QCOMPARE(rowsCols.toDouble(0, "itemPrice"), 22.5);
        QCOMPARE(rowsCols.toDouble(0, "itemSum"), 45.0);
        QCOMPARE(rowsCols.text(0, "grpName"), QString("成药"));
        QCOMPARE(rowsCols.toInt(0, "grpNo"), 3);
        QCOMPARE(rowsCols.text(1, "fq"), QString("每日两次"));
        QCOMPARE(rowsCols.text(1, "itemBigUnit"), QString("盒"));

        // Usage changed on a stored row: reopen and one update; the price stays.
        QVERIFY(p.setValue(2, CF::ColUseway, "外用").isEmpty());
        QCOMPARE(p.rows[2].saveTag, QString("2"));
        list = p.GetSQL(visit(SaveState::Stored));
        QCOMPARE(list.size(), 2);
        QVERIFY(list[0].sql.startsWith("UPDATE his_reg"));
        QVERIFY(list[1].sql.startsWith("UPDATE his_item SET"));
        QVERIFY(!list[1].sql.contains("itemPrice"));
        QVERIFY(inst->dm().ExecLstSql(list));
        p.SetSaveTag(SaveTag::Saved);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE useway = '外用'"), 1);

        // Deleting a stored row is written with the save, and only that row; a paid row stays.
        QVERIFY(inst->exec("tcm", "UPDATE his_item SET feeState = 1 WHERE itemId = 5301"));
        p.rows[1].feeState = "1";
        QCOMPARE(p.deleteRow(1), QString("已收费，不能删除"));
        QVERIFY(p.rows[1].isDrug());
        QCOMPARE(p.deleteRow(2), QString());
        QVERIFY(!p.rows[2].isDrug());
        QCOMPARE(count("SELECT COUNT(*) FROM his_item"), 2);
        list = p.GetSQL(visit(SaveState::Stored));
        QCOMPARE(list.size(), 1);
        QVERIFY(inst->dm().ExecLstSql(list));
        p.SetSaveTag(SaveTag::Saved);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE feeState = 1"), 1);
    }

    void loadStoredRows()
    {
        PatentPrescription p;
        StoredItem s;
        s.id = 41;
        s.prNo = "P3";
        s.itemId = "5302";
        s.itemName = "逍遥丸";
        s.itemDosage = "8";
        s.itemUnit = "丸";
        s.itemNum = 2;
        s.itemBigUnit = "盒";
        s.itemPrice = 18.125;
        s.itemSum = 36.25;
        s.useway = "口服";
        s.fq = "每日两次";
        s.remark = "饭前";
        for (int i = 0; i < 15; ++i)
            p.SetFMU(s);
        QCOMPARE(p.prNo3, QString("P3"));
        QCOMPARE(p.rows[14].name, QString("逍遥丸")); // 14 rows; the 15th is dropped
        QCOMPARE(p.rows[1].saveTag, QString("1"));
        QCOMPARE(p.rows[1].remark, QString("饭前"));
        QCOMPARE(p.rows[1].price, 18.125); // full precision kept
        QVERIFY(p.GetSQL(visit(SaveState::Stored)).isEmpty());
        p.Clear_1();
        QVERIFY(p.prNo3.isEmpty());
        QCOMPARE(p.GetSQL(visit()).size(), 15);
    }
};

QTEST_GUILESS_MAIN(TestCFLogic)
#include "tst_cflogic.moc"
