/*
 * Runs the dictionary's loads and database lookups against the database files that TestInstall
 * sets up, so the SQL, its ordering and its bound values are exercised too. A test creates the
 * installation first, puts rows into it and lets a TDictionary read from it, with no source set by
 * hand. The clinic's rows are in tcm, the knowledge rows in loc and the staff in remote_tcm. The
 * last test compares indexed answers with those of a plain walk over the demo data.
 */
#include "common/TestInstall.h"
#include "core/DbColumns.h"
#include "core/DictDbSource.h"
#include "core/Dictionary.h"
#include "core/DocNumbers.h"

#include <QtTest>

// The loaders and database lookups on a real installation: statements, order and bound values.
class TestDictionaryDb : public QObject {
    Q_OBJECT

    static bool alias(TestInstall &in, const QString &db, int id, int type, const QString &name, const QString &pinyin,
                      const QString &stdTag = "1")
    {
        // The name is stored enciphered, and its length goes into strLen in clear because the load
        // sorts by it. The length counts QString's 16-bit units, so 头晕 gives 2.
        return in.exec(db,
                       "INSERT INTO aliases (id, type, name2, pinyin, stdTag, strLen) VALUES (?, ?, ?, ?, ?, ?)",
                       {id, type, in.dm().cipher().EnCrypt(name), pinyin, stdTag, int(name.size())});
    }

private slots:
    void loadFromFiles()
    {
        TestInstall in;
        QVERIFY2(in.ok(), qPrintable(in.error()));
        // Inserted out of order: the load orders by length, then pinyin, then row.
        QVERIFY(alias(in, "tcm", 20002, 1, "自定义痛", "zdyt"));
        QVERIFY(alias(in, "tcm", 20001, 1, "头晕", "tx"));
        QVERIFY(alias(in, "loc", 12, 1, "头晕目眩", "txmx"));
        QVERIFY(alias(in, "loc", 11, 1, "头晕", "tx"));
        QVERIFY(alias(in, "loc", 13, 2, "气虚", "qx"));
        QVERIFY(alias(in, "loc", 14, 5, "甘草", "gc")); // herbs of the knowledge file are not read
        QVERIFY(alias(in, "loc", 15, 1, "口苦", "kk"));
        QVERIFY(in.exec("loc", "INSERT INTO aliases (id, type, name2, strLen) VALUES (16, 1, 'BAD', 1)"));
        QVERIFY(in.exec("loc", "INSERT INTO herb_hint (herbid1, herbname1, herbid2, herbname2) "
                               "VALUES (1, '甘草', 2, '甘遂')"));
        QVERIFY(in.exec("tcm", "INSERT INTO herb (id, name, price, classId, flag, strlen) VALUES "
                               "(1, '甘草', 2.5, 1, 0, 2), (2, '撤药', 3, 1, -1, 2), (3, '纱布', 1, 3, 0, 2), "
                               "(4, '六味地黄丸', 30, 2, 1, 5)"));
        // items is 2 although ids holds one plan. The key 针灸 2组方案 therefore takes its number from
        // items and not from a count of the plans.
        QVERIFY(in.exec("tcm", "INSERT INTO ope (opeId, name2, price, class, ids, items, strlen) VALUES "
                               "(9, ?, 50, '针灸', ?, 2, 2)",
                        {in.dm().cipher().EnCrypt("针灸"), in.dm().cipher().EnCrypt("1,百会")}));
        QVERIFY(in.exec("remote_tcm", "INSERT INTO \"user\" (shopId, userid, pwd, name, per) VALUES "
                                      "(12, 'a', 'x', '李医生', '5'), (13, 'b', 'x', '别家', '')"));

        TDictionary d;
        QVERIFY(d.GetAliases());
        QStringList keys;
        // Clinic entries come first whatever their length, so 自定义痛 with four characters precedes
        // 口苦 with two. In the knowledge part kk, qx and tx order the names of length 2, and the
        // longer 头晕目眩 follows.
        for (int i = 0; i < d.LstAliases.count(); ++i)
            keys << d.LstAliases.key(i) + '/' + d.LstAliases.object(i)->id;
        // The knowledge row whose name does not decipher (16) is left out.
        QCOMPARE(keys, (QStringList{"头晕/20001", "自定义痛/20002", "口苦/15", "气虚/13", "头晕/11", "头晕目眩/12"}));
        QCOMPARE(d.LstAliases.object(2)->pinyin, QString("KK"));
        QCOMPARE(d.LstherbHint.count(), 2);
        QVERIFY(in.recorder().messages().isEmpty());

        QVERIFY(d.GetHerbPriceList());
        keys.clear();
        for (int i = 0; i < d.LstHerbPrice.count(); ++i)
            keys << d.LstHerbPrice.key(i);
        // Herbs and therapies form one order by length: 针灸 with strlen 2 comes between 甘草 with 2
        // and 六味地黄丸 with 5.
        QCOMPARE(keys, (QStringList{"甘草", "针灸 2组方案", "六味地黄丸"}));
        QCOMPARE(d.GetHerbPriceById("9", "3"), 50.0);
        QCOMPARE(d.LstHerbPrice.object(1)->ids, QString("1,百会"));

        d.GetDrInfo("12");
        // Two users are stored, and the one of shop 13 must not be listed.
        QCOMPARE(d.lstDr.count(), 1);
        QCOMPARE(d.GetDr(d.lstDr.object(0)->drID), QString("李医生"));
    }

    // The load reads numbers and pinyin in their stored form where it can; the entries are those of
    // the text rules: pinyin upper-cased, numbers as their text's integer (a fraction cut, "" is 0).
    void storedFormsReadAsText_data()
    {
        QTest::addColumn<QVariant>("pinyin");
        QTest::addColumn<QVariant>("number");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<int>("value");
        QTest::newRow("lower letters") << QVariant("txmx") << QVariant(0) << "TXMX" << 0;
        // Signs, digits and the blank have to come through unchanged, so upper-casing must touch
        // the letters alone.
        QTest::newRow("mixed, signs, digits") << QVariant("a_B[z]1 y") << QVariant(1) << "A_B[Z]1 Y" << 1;
        QTest::newRow("not ASCII") << QVariant(QStringLiteral("lǜ头")) << QVariant(7) << QStringLiteral("LǛ头") << 7;
        QTest::newRow("empty pinyin, large number") << QVariant("") << QVariant(123456) << "" << 123456;
        QTest::newRow("null pinyin, negative") << QVariant() << QVariant(-3) << "" << -3;
        QTest::newRow("number as text") << QVariant("ab") << QVariant(" 42 ") << "AB" << 42;
        QTest::newRow("fraction") << QVariant("ab") << QVariant(2.7) << "AB" << 2;
        QTest::newRow("null number") << QVariant("ab") << QVariant() << "AB" << 0;
        QTest::newRow("no number") << QVariant("ab") << QVariant("x") << "AB" << 0;
    }
    void storedFormsReadAsText()
    {
        QFETCH(QVariant, pinyin);
        QFETCH(QVariant, number);
        QFETCH(QString, upper);
        QFETCH(int, value);
        TestInstall in;
        QVERIFY2(in.ok(), qPrintable(in.error()));
        const QString name2 = in.dm().cipher().EnCrypt(QStringLiteral("头晕"));
        // One number goes into three columns here, so mdTag, depId and depId1 are each checked
        // against it. The clinic row below gets it in mdTag alone.
        QVERIFY(in.exec("loc", "INSERT INTO aliases (id, type, name2, pinyin, mdTag, depid, depId1, strLen) "
                               "VALUES (11, 1, ?, ?, ?, ?, ?, 2)",
                        {name2, pinyin, number, number, number}));
        QVERIFY(in.exec("tcm", "INSERT INTO aliases (id, type, name2, pinyin, mdTag, strLen) VALUES (20001, 1, ?, ?, ?, 2)",
                        {name2, pinyin, number}));
        TDictionary d;
        QVERIFY(d.GetAliases());
        QCOMPARE(d.LstAliases.count(), 2);
        for (int i = 0; i < 2; ++i) {
            const TAliease *a = d.LstAliases.object(i);
            QCOMPARE(a->name, QStringLiteral("头晕"));
            QCOMPARE(a->pinyin, upper);
            QCOMPARE(a->mdTag, value);
        }
        const TAliease *k = d.LstAliases.object(1);
        QCOMPARE(k->id, QStringLiteral("11"));
        QCOMPARE(k->depId, value);
        QCOMPARE(k->depId1, value);
    }

    void personalFormulas()
    {
        TestInstall in;
        QVERIFY2(in.ok(), qPrintable(in.error()));
        QVERIFY(alias(in, "loc", 11, 1, "头晕", "tx"));
        QVERIFY(alias(in, "loc", 12, 1, "口苦", "kk"));
        // Id 11 again, as type 2, so an update by id alone would mark this row as well.
        QVERIFY(alias(in, "loc", 11, 2, "同号证", "thz"));
        TDictionary d;
        QVERIFY(!d.UptMdTag());
        // The formula rows stand in tcm, while the mark is written to the aliases of loc.
        QVERIFY(in.exec("tcm", "INSERT INTO pre_herb_grp (symId) VALUES (11), (11)"));
        QVERIFY(d.UptMdTag());
        auto r = in.query("loc", "SELECT id, type, mdTag FROM aliases ORDER BY id, type");
        QVERIFY(r);
        const DbColumns rCols(*r);
        QCOMPARE(rCols.toInt(0, "mdTag"), 1);
        QCOMPARE(rCols.toInt(1, "mdTag"), 0); // the syndrome with the same id stays
        QCOMPARE(rCols.toInt(2, "mdTag"), 0);

        QVERIFY(in.exec("loc", "INSERT INTO pre_herb_grp (symId) VALUES (12)"));
        // GetMdTag goes by the formulas in loc and not by the mark: 12 has a formula there and
        // mdTag 0, while 11 has mdTag 1 and no formula there.
        QVERIFY(d.GetMdTag("12"));
        QVERIFY(!d.GetMdTag("11"));
        QVERIFY(in.exec("loc", "INSERT INTO pre (preid, herbIds) VALUES (5, ?)",
                        {in.dm().cipher().EnCrypt("1,甘草,6,g|2,当归,9|3,白芍,12,g")}));
        QCOMPARE(d.GetPre("5"), QString("1,甘草,6,g|2,当归,9|3,白芍,12,g"));
        QCOMPARE(d.GetherbIds("5"), QString("1,甘草,6,g|3,白芍,12,g"));
        QCOMPARE(d.GetherbIds("6"), QString());
        // A formula id typed by a user stays a value.
        QCOMPARE(d.GetherbIds("5 OR 1=1"), QString());
    }

    void failedReadIsReported()
    {
        TestInstall in;
        QVERIFY2(in.ok(), qPrintable(in.error()));
        // GetAliases reads the herb pairs too, so the missing table makes it return false, with
        // one entry in the log.
        QVERIFY(in.exec("loc", "DROP TABLE herb_hint"));
        TDictionary d;
        QVERIFY(!d.GetAliases());
        QCOMPARE(in.recorder().log.size(), 1);
    }

    // On the demo knowledge base the indexes answer as the walk does.
    void demoIndexAgreesWithWalk()
    {
        TestInstall::Options o;
        o.demo = true;
        TestInstall in(o);
        QVERIFY2(in.ok(), qPrintable(in.error()));
        TDictionary d;
        d.GetAliases();
        d.GetHerbPriceList();
        // Without entries the loop below would compare nothing and pass.
        QVERIFY(d.LstAliases.count() > 0);
        QStringList names, ids;
        for (int i = 0; i < d.LstAliases.count(); ++i) {
            if (const TAliease *a = d.LstAliases.object(i)) {
                // Three texts per entry: the full name, its first two characters, and the name
                // followed by a duration, so that exact, shortened and longer input is tried.
                names << a->name << a->name.left(2) << a->name + "3年余";
                ids << a->id << FmtId(a->id);
            }
        }
        auto answers = [&](const QString &id, const QString &name) {
            return QStringList{d.GetSymNameById(id), d.GetSynNameById(id), d.GetTCMNameById(id),
                               d.GetSymChildTag(id), d.GetSymIdByName(name), d.GetSymIdsByName(name),
                               d.GetHerbIdByName(name), d.GetHerbNameById(id),
                               QString::number(d.GetHerbPriceById(id, "1")), d.GetSymIds(name),
                               QString::number(d.QuickSearch(name.left(1), "S").rows.size())};
        };
        for (int i = 0; i < names.size(); ++i) {
            // There are three names but two ids per entry, so the ids start over. With 100 entries
            // and 200 ids, i = 250 takes the id at 50, which also pairs names with ids of other
            // entries.
            const QString id = ids.value(i % ids.size());
            d.setIndexed(true);
            const QStringList fast = answers(id, names[i]);
            d.setIndexed(false);
            QCOMPARE(fast, answers(id, names[i]));
        }
    }
};

QTEST_GUILESS_MAIN(TestDictionaryDb)
#include "tst_dictionary_db.moc"
