/*
 * Checks TDictionary on rows held in memory, with no database behind it. The fixture source is
 * filled once, the dictionary loads its alias, herb pair, price and staff lists from it, and the
 * tests compare those lists and the answers drawn from them. Lookups run from a table of method
 * name, arguments and expected text, first with the indexes and again without them, and both runs
 * must agree. Tests of failed reads, reloads and a missing source build a dictionary of their own,
 * so the shared one keeps its content.
 */
#include "common/DictFixture.h"
#include "core/Dictionary.h"
#include "core/Interaction.h"

#include <QtTest>

using namespace dictfixture;

class TestDictionary : public QObject {
    Q_OBJECT

    MemSource src;
    TDictionary dict;

    // Answers every lookup as text so that one table covers them all.
    QString call(TDictionary &d, const QString &m, const QString &a, const QString &b)
    {
        // The method is chosen by its name in the table. Numbers, flags and records are turned
        // into text, and a misspelt name ends in a text that matches no expected answer.
        if (m == "GetSymNameById") return d.GetSymNameById(a);
        if (m == "GetSynNameById") return d.GetSynNameById(a);
        if (m == "GetDiseaseById") return d.GetDiseaseById(a);
        if (m == "GetTCMNameById") return d.GetTCMNameById(a);
        if (m == "GetSymChildTag") return d.GetSymChildTag(a);
        if (m == "GetPrimaryTagById") return d.GetPrimaryTagById(a);
        if (m == "GetAlieaseById") {
            auto r = d.GetAlieaseById(a);
            // Fields are joined by a slash, so an empty one shows as two slashes in a row. In
            // 125/7////0/0/ the id is 125 and the class 7, gender, mutex and ids are empty,
            // childTag and mdTag are 0, and the name after the last slash is empty.
            return r ? QStringList{r->id, r->classId, r->gender, r->mutex, r->ids, r->childTag,
                                   QString::number(r->mdTag), r->name}.join('/')
                     : QStringLiteral("<none>");
        }
        if (m == "GetSymIdByName") return d.GetSymIdByName(a);
        if (m == "GetSymIdsByName") return d.GetSymIdsByName(a);
        if (m == "GetHerbIdByName") return d.GetHerbIdByName(a);
        if (m == "GetStdName") {
            const TAliease r = d.GetStdName(a);
            return r.id + '/' + r.childTag;
        }
        if (m == "GetHerbNameById") return d.GetHerbNameById(a);
        if (m == "GetHerbUseway") return d.GetHerbUseway(a);
        if (m == "GetHerbPriceById") return QString::number(d.GetHerbPriceById(a, b));
        if (m == "GetHerbPriceByName") {
            auto r = d.GetHerbPriceByName(a, b);
            return r ? r->id + '/' + QString::number(r->price) + '/' + r->name : QStringLiteral("<none>");
        }
        if (m == "GetHerbTaboo") return d.GetHerbTaboo(a, b);
        if (m == "GetherbIds") return d.GetherbIds(a);
        if (m == "GetPre") return d.GetPre(a);
        if (m == "GetMdTag") return d.GetMdTag(a) ? "true" : "false";
        return "<unknown method>";
    }

private slots:
    // QtTest calls this once before the other tests. The order of the rows added here is the order
    // that aliasesLoad and priceList expect by position.
    void initTestCase()
    {
        // Clinic entries come first, then the knowledge entries.
        src.clinicAlias({.id = "20001", .name = "自定头晕", .pinyin = "zdtx", .exTag = "1", .useTag = "1"});
        // This herb has id 5 here but id 1 in the price rows below. GetHerbIdByName answers 5, so
        // it goes by the aliases and not by the prices.
        src.clinicAlias({.id = "5", .type = "5", .name = "甘草", .pinyin = "gc", .exTag = "1"});
        // The same id and name come again among the knowledge entries with other values. childTag
        // 9 here against 2 there tells which of the two entries answered a lookup.
        src.clinicAlias({.id = "123", .name = "头晕", .stdTag = "0", .childTag = "9"});
        src.knowledgeAlias({.id = "34", .name = "恶寒", .pinyin = "eh"});
        src.knowledgeAlias({.id = "56", .name = "无汗", .pinyin = "wh"});
        src.knowledgeAlias({.id = "123", .name = "头晕", .classid = "2", .mdTag = "1", .childTag = "2",
                            .primaryTag = "1", .mutex = "45,46", .gender = "1"});
        src.knowledgeAlias({.id = "124", .name = "心悸", .stdTag = "0"});
        src.knowledgeAlias({.id = "125", .name = "胸痹", .classid = "7"});
        src.knowledgeAlias({.id = "300", .name = "发热", .ids = "300,301"});
        src.knowledgeAlias({.id = "7", .type = "2", .name = "肝阳上亢", .pinyin = "gysk", .exTag = "1"});
        src.knowledgeAlias({.id = "88", .type = "8", .name = "气滞", .ids = "0088"});
        src.knowledgeAlias({.id = "400", .name = "坏名", .badName = true});
        src.knowledgeAlias({.id = "401", .name = "腹胀"});
        src.hints.addRow({"1", "甘草", "2", "甘遂"});

        src.herb("1", "甘草", "1", 2.5, "00034,00099", "先煎");
        // The same id and name in class 2, so a price lookup needs the class as well: 2.5 in class
        // 1, 9 in class 2.
        src.herb("1", "甘草", "2", 9);
        src.herb("2", "当归", "1", 0);
        src.herb("3", "六味地黄丸", "2", 30, "00034");
        src.herb("4", "撤下药", "1", 8, {}, {}, "-1");
        src.herb("5", "纱布", "3", 1);
        src.therapy("9", src.enc("针灸"), 50, "2", src.enc("1,百会|2,合谷"));
        src.therapy("10", "NOT-CIPHER", 20, "1");
        src.therapy("11", src.enc("推拿"), 40, "1");
        // This name deciphers but its plan does not, and that alone keeps the item out of the
        // price list.
        src.therapy("12", src.enc("拔罐"), 30, "1", "NOT-CIPHER-IDS");

        src.staff.addRow({"7", "李医生", "10%"});
        src.staff.addRow({"8", "王护士", ""});
        // The third item has three fields where the others have four. GetPre returns the text
        // unchanged, and GetherbIds drops that item.
        src.pre.addRow({"1", src.enc("1,甘草,6,g|2,当归 尾,9,g|3,白芍,12|4,川芎,6,g")});
        src.pre.addRow({"2", "NOT-CIPHER"});
        src.formulaSyms.addRow({"123"});

        dict.setSource(&src);
        ScopedRecorder rec;
        QVERIFY(dict.GetAliases());
        QVERIFY(dict.GetHerbPriceList());
        // A therapy item whose name or plan does not decipher is reported by its stored name and the
        // load goes on.
        QCOMPARE(rec->messages().size(), 2);
        QVERIFY(rec->messages().at(0).contains("NOT-CIPHER"));
        QVERIFY(rec->messages().at(1).contains(src.enc("拔罐")));
        dict.GetDrInfo("12");
        QCOMPARE(src.lastShop, QString("12"));
    }

    void aliasesLoad()
    {
        const auto &l = dict.LstAliases;
        QCOMPARE(l.count(), 12);
        QCOMPARE(l.key(0), QString("自定头晕"));
        QCOMPARE(l.object(0)->pinyin, QString("ZDTX")); // upper-cased
        QCOMPARE(l.object(0)->useTag, QString("1"));
        // Same name in both parts: the clinic entry stands first.
        QCOMPARE(l.indexOf("头晕"), 2);
        // The knowledge entry of the same name follows at 5: three clinic entries take 0 to 2, and
        // ids 34 and 56 take 3 and 4.
        QCOMPARE(l.object(5)->id, QString("123"));
        QCOMPARE(l.object(5)->mdTag, 1);
        // A knowledge entry whose name does not decipher is left out; the rows after it still load.
        QCOMPARE(dict.undecipherableAliasCount(), 1);
        QCOMPARE(l.key(10), QString("气滞"));
        QCOMPARE(l.key(11), QString("腹胀"));
        for (int i = 0; i < l.count(); ++i)
            QVERIFY(l.object(i)->id != QString("400"));
    }

    void herbPairs()
    {
        const auto &h = dict.LstherbHint;
        // One hint row gives two entries, so that either herb of the pair leads to the other.
        QCOMPARE(h.count(), 2);
        QCOMPARE(h.key(0), QString("甘草"));
        QCOMPARE(h.object(0)->id, QString("1"));
        QCOMPARE(h.object(0)->ids, QString("2"));
        QCOMPARE(h.key(1), QString("甘遂"));
        QCOMPARE(h.object(1)->id, QString("2"));
        QCOMPARE(h.object(1)->ids, QString("1"));
    }

    void priceList()
    {
        // The herbs come before the therapies here, and 甘草 stands twice because its two classes
        // are separate entries. 拔罐 is absent since its plan did not decipher.
        const auto &p = dict.LstHerbPrice;
        QStringList keys;
        for (int i = 0; i < p.count(); ++i)
            keys << p.key(i);
        // Withdrawn herb (flag -1) and the consumable are left out.
        // So is the therapy item whose name does not decipher (it was reported).
        QCOMPARE(keys, (QStringList{"甘草", "甘草", "当归", "六味地黄丸", "针灸 2组方案", "推拿 1组方案"}));
        // Position 4 is the first therapy. The number of plans is added to the key while name
        // stays plain, and the class is 3, which is what a price lookup has to pass to reach it.
        const TAliease *t = p.object(4);
        QCOMPARE(t->classId, QString("3"));
        QCOMPARE(t->name, QString("针灸"));
        QCOMPARE(t->ids, QString("1,百会|2,合谷"));
        QCOMPARE(t->className, QString("针灸"));
        QCOMPARE(t->disPrice, QString("5"));
        QCOMPARE(p.object(0)->disPrice, QString("0"));
        QCOMPARE(p.object(0)->units, QString("g"));
    }

    void staff()
    {
        QCOMPARE(dict.GetDr("8"), QString("王护士"));
        QCOMPARE(dict.GetDr("99"), QString());
        const auto items = dict.GetDrLst();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].first, QString("李医生"));
        QCOMPARE(items[0].second.drID, QString("7"));
        QCOMPARE(items[0].second.per, QString("10%"));
        // The name is handed over as the first half of the pair, and the record leaves it empty.
        QVERIFY(items[0].second.drName.isEmpty());
    }

    void lookups_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *tag, const char *m, const QString &a, const QString &b, const QString &e) {
            QTest::newRow(tag) << QString(m) << a << b << e;
        };
        row("sym name, zeros dropped", "GetSymNameById", "00123", "", "头晕");
        row("sym name, no zeros", "GetSymNameById", "123", "", "头晕");
        row("sym name, all zeros", "GetSymNameById", "00000", "", "");
        row("sym name, not standard", "GetSymNameById", "124", "", "");
        row("sym name, undecipherable", "GetSymNameById", "400", "", "");
        row("entry, undecipherable knowledge name", "GetAlieaseById", "400", "", "<none>");
        row("sym name, unknown", "GetSymNameById", "999", "", "");
        row("syn name", "GetSynNameById", "00007", "", "肝阳上亢");
        row("syn name, symptom id", "GetSynNameById", "123", "", "");
        row("disease", "GetDiseaseById", "00125", "", "胸痹");
        row("disease, not class 7", "GetDiseaseById", "123", "", "");
        row("tcm term keeps zeros", "GetTCMNameById", "0088", "", "气滞");
        row("tcm term, stripped id", "GetTCMNameById", "88", "", "");
        row("child tag, first entry", "GetSymChildTag", "00123", "", "9");
        row("child tag of 0", "GetSymChildTag", "0", "", "0");
        row("child tag, unknown", "GetSymChildTag", "999", "", "0");
        row("primary tag keeps zeros", "GetPrimaryTagById", "00123", "", "0");
        row("primary tag, first entry", "GetPrimaryTagById", "123", "", "0");
        row("primary tag", "GetPrimaryTagById", "34", "", "0");
        // The stored name is 胸痹, but the returned record has a blank name, so a caller that needs
        // the name has to use another lookup.
        row("aliease copy", "GetAlieaseById", "00125", "", "125/7////0/0/");
        // Two entries carry id 123 and the clinic one wins, with class 0 and childTag 9. The
        // knowledge entry would read 123/2/1/45,46//2/1/.
        row("aliease, first of two", "GetAlieaseById", "123", "", "123/0////9/0/");
        row("aliease, unknown", "GetAlieaseById", "00000", "", "<none>");
        row("sym id, standard first", "GetSymIdByName", "头晕", "", "123");
        row("sym id, second walk", "GetSymIdByName", "心悸", "", "124");
        row("sym id, unknown", "GetSymIdByName", "咳嗽", "", "0");
        row("sym id, empty name", "GetSymIdByName", "", "", "0");
        // An entry with an ids list answers with that list, here 300,301. The entry of the next
        // row has none and answers with its own id, 56.
        row("sym ids, list", "GetSymIdsByName", "发热", "", "300,301");
        row("sym ids, own id", "GetSymIdsByName", "无汗", "", "56");
        row("sym ids, unknown", "GetSymIdsByName", "咳嗽", "", "0");
        row("herb id", "GetHerbIdByName", "甘草", "", "5");
        row("herb id, not a herb", "GetHerbIdByName", "头晕", "", "0");
        row("std name, digit cuts", "GetStdName", "恶寒3天", "", "34/0");
        // Cut at 十 the text would be 无汗, id 56. The answer 0/0 shows that the numeral standing
        // first in the text does not decide where the cut falls.
        row("std name, list order decides", "GetStdName", "无汗十天2次", "", "0/0");
        row("std name, numeral too early", "GetStdName", "3天恶寒", "", "0/0");
        row("std name, chinese numeral", "GetStdName", "腹胀三月", "", "401/0");
        row("herb name", "GetHerbNameById", "1", "", "甘草");
        row("herb name, patent medicine", "GetHerbNameById", "3", "", "");
        row("herb useway", "GetHerbUseway", "1", "", "先煎");
        row("herb useway, none", "GetHerbUseway", "2", "", "");
        row("price by id", "GetHerbPriceById", "1", "1", "2.5");
        row("price by id, other class", "GetHerbPriceById", "1", "2", "9");
        // A herb with price 0 answers 0 by id, the same as an unknown id, while the lookup by name
        // treats it as not found.
        row("price by id, price 0", "GetHerbPriceById", "2", "1", "0");
        row("price by id, therapy", "GetHerbPriceById", "9", "3", "50");
        row("price by id, unknown", "GetHerbPriceById", "77", "1", "0");
        row("price by name", "GetHerbPriceByName", "六味地黄丸", "2", "3/30/");
        row("price by name, wrong class", "GetHerbPriceByName", "六味地黄丸", "1", "<none>");
        row("price by name, price 0", "GetHerbPriceByName", "当归", "1", "<none>");
        row("taboo", "GetHerbTaboo", "00012,00034", "1", "【恶寒】 不宜用 【甘草】");
        // The taboo lists 99, so this finding is taken first, but no alias names it and the answer
        // is empty. 34 is not tried after it, whereas GetHerbTaboos does go on.
        row("taboo, first occurring symptom only", "GetHerbTaboo", "00099,00034", "1", "");
        row("taboo, empty item skipped", "GetHerbTaboo", ",00034", "1", "【恶寒】 不宜用 【甘草】");
        row("taboo, inside a longer number", "GetHerbTaboo", "0003", "1", "");
        row("taboo, none applies", "GetHerbTaboo", "00056", "1", "");
        row("taboo, herb without taboo", "GetHerbTaboo", "00034", "2", "");
        row("taboo, patent medicine", "GetHerbTaboo", "00034", "3", "【恶寒】 不宜用 【六味地黄丸】");
        // Item 3 has no unit field and is removed. The blank in 当归 尾 sits inside a field and does
        // not break the item.
        row("herb ids cleaned, a name with a blank kept", "GetherbIds", "1", "", "1,甘草,6,g|2,当归 尾,9,g|4,川芎,6,g");
        row("herb ids, no row", "GetherbIds", "99", "", "");
        row("pre", "GetPre", "1", "", "1,甘草,6,g|2,当归 尾,9,g|3,白芍,12|4,川芎,6,g");
        row("pre, no row", "GetPre", "99", "", "");
        row("md tag", "GetMdTag", "123", "", "true");
        row("md tag, none", "GetMdTag", "124", "", "false");
    }
    // Every finding that cautions against an item is told, one line each, not only the first.
    void herbTaboos_data()
    {
        QTest::addColumn<QString>("symIds");
        QTest::addColumn<QString>("herbId");
        QTest::addColumn<QStringList>("expected");
        const QString dh = QStringLiteral("【%1】 不宜用 【大黄】");
        // Herb 6 is cautioned for 34, 401, 56 and 1293. The lines follow symIds, so 401 comes
        // first, and 12 yields nothing because the taboo does not list it.
        QTest::newRow("every finding in the findings' order") << "00401,00012,00056,00034" << "6"
            << QStringList{dh.arg("腹胀"), dh.arg("无汗"), dh.arg("恶寒")};
        QTest::newRow("a finding of several rows told once") << "00034,34,00034" << "6" << QStringList{dh.arg("恶寒")};
        // These are the numbers 3, 340 and 3. They share digits with 34, but a match needs the
        // whole number to be equal.
        QTest::newRow("whole ids by number") << "0003,00340,3" << "1" << QStringList{};
        QTest::newRow("without zeros") << "34" << "1" << QStringList{"【恶寒】 不宜用 【甘草】"};
        QTest::newRow("a finding without a name does not hide the next") << "00099,00034" << "1"
                                                                          << QStringList{"【恶寒】 不宜用 【甘草】"};
        QTest::newRow("free text and empty items") << "00000,,00034," << "1" << QStringList{"【恶寒】 不宜用 【甘草】"};
        QTest::newRow("patent medicine") << "00034" << "3" << QStringList{"【恶寒】 不宜用 【六味地黄丸】"};
        QTest::newRow("none applies") << "00056" << "1" << QStringList{};
        // No entry has the id 1293. The name comes from the added entry 小儿, whose ids list is
        // 1292,1293.
        QTest::newRow("a child's age code, told by the word standing for it") << "01293" << "6"
                                                                              << QStringList{dh.arg("小儿")};
        // 1292 belongs to the same word, but the taboo lists 1293 alone. The match is made on the
        // code, and the word serves for the name.
        QTest::newRow("an age code the taboo does not name") << "01292" << "6" << QStringList{};
    }
    void herbTaboos()
    {
        QFETCH(QString, symIds);
        QFETCH(QString, herbId);
        QFETCH(QStringList, expected);
        // The fixture's dictionary with one herb more, cautioned for three findings.
        TDictionary d;
        // The lists are copied into a local dictionary because the added herb and word would
        // change the shared one for the tests that follow. No source is set, as GetHerbTaboos
        // works from these two lists.
        for (int i = 0; i < dict.LstAliases.count(); ++i)
            if (const TAliease *a = dict.LstAliases.object(i))
                d.LstAliases.add(dict.LstAliases.key(i), *a);
        for (int i = 0; i < dict.LstHerbPrice.count(); ++i)
            if (const TAliease *a = dict.LstHerbPrice.object(i))
                d.LstHerbPrice.add(dict.LstHerbPrice.key(i), *a);
        TAliease dahuang;
        dahuang.id = QStringLiteral("6");
        dahuang.name = QStringLiteral("大黄");
        dahuang.classId = QStringLiteral("1");
        // A comma and a full-width semicolon both separate findings here, and the numbers on
        // either side have to be recognised.
        dahuang.taboo = QStringLiteral("00034,00401；00056,01293");
        d.LstHerbPrice.add(dahuang.name, dahuang);
        // A word standing for the children's age codes, which no finding names.
        TAliease child;
        child.id = QStringLiteral("900");
        child.types = EntryType::Symptom;
        child.name = QStringLiteral("小儿");
        child.ids = QStringLiteral("1292,1293");
        child.stdTag = QStringLiteral("0");
        d.LstAliases.add(child.name, child);
        QCOMPARE(d.GetHerbTaboos(symIds, herbId), expected);
    }

    void lookups()
    {
        QFETCH(QString, method);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, expected);
        ScopedRecorder rec;
        QCOMPARE(call(dict, method, a, b), expected);
        dict.setIndexed(false);
        QCOMPARE(call(dict, method, a, b), expected);
        // dict is shared by the rows and tests that follow, so the indexes are switched on again.
        dict.setIndexed(true);
        QVERIFY(rec->messages().isEmpty());
    }

    void preThatDoesNotDecipher()
    {
        ScopedRecorder rec;
        // The stored text is deciphered when it is asked for, so the message appears here and not
        // during the load. The caller gets an empty string.
        QCOMPARE(dict.GetherbIds("2"), QString());
        QCOMPARE(rec->messages().size(), 1);
    }

    // A comma in the condition separates groups that must each be met, and a bar separates
    // alternatives within a group. In 12|34,56 the finding 34 meets the first group and 56 the
    // second, which gives 恶寒，无汗.
    void prAdjustSym_data()
    {
        QTest::addColumn<QString>("symIds");
        QTest::addColumn<QString>("cond");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both groups") << "00034,00056" << "12|34,56" << "恶寒，无汗";
        QTest::newRow("one group missing") << "00034" << "12|34,56" << "";
        // With no condition the third argument, here x, comes back as it is.
        QTest::newRow("empty condition") << "00034" << "" << "x";
        QTest::newRow("first alternative that occurs") << "00056,00034" << "56|34" << "无汗";
        // Ids are searched for as text in symIds, so 34 is found within 100034, unlike the
        // whole-number match of GetHerbTaboos.
        QTest::newRow("id inside a longer number") << "100034" << "34" << "恶寒";
        QTest::newRow("nothing occurs") << "00077" << "34" << "";
        // The part after the comma is empty and no finding meets it, so the whole condition fails.
        QTest::newRow("trailing comma adds a group") << "00034" << "34," << "";
    }
    void prAdjustSym()
    {
        QFETCH(QString, symIds);
        QFETCH(QString, cond);
        QFETCH(QString, expected);
        QCOMPARE(dict.GetPrAdjustSym(symIds, cond, "x"), expected);
    }

    void failedReads()
    {
        MemSource s;
        s.clinicAlias({.id = "1", .name = "头痛"});
        s.knowledgeAlias({.id = "2", .name = "咳嗽"});
        // Clinic rows are read before the knowledge rows, so this failure strikes when one entry
        // is already in the list.
        s.failKnowledge = true;
        s.failPrice = true;
        TDictionary d;
        d.setSource(&s);
        QVERIFY(!d.GetAliases());
        QCOMPARE(d.LstAliases.count(), 1); // what was read stays
        QVERIFY(!d.GetHerbPriceList());
        s.failStaff = true;
        d.GetDrInfo("1");
        QCOMPARE(d.lstDr.count(), 0);

        // A retry replaces what the earlier try added.
        s.failKnowledge = false;
        QVERIFY(d.GetAliases());
        QVERIFY(d.GetAliases());
        QCOMPARE(d.LstAliases.count(), 2);
        QCOMPARE(d.GetSymIdByName("咳嗽"), QString("2"));
    }

    void clinicRowThatDoesNotDecipher()
    {
        MemSource s;
        // A clinic row with such a name is kept under an empty name, whereas a knowledge row is
        // dropped. That is why the count below is 3.
        s.clinicAlias({.id = "1", .name = "x", .badName = true});
        s.clinicAlias({.id = "2", .name = "咳嗽", .mdTag = "", .depid = "5"});
        s.knowledgeAlias({.id = "3", .name = "腹胀", .depid = "6"});
        TDictionary d;
        d.setSource(&s);
        QVERIFY(d.GetAliases());
        QCOMPARE(d.LstAliases.count(), 3);
        QCOMPARE(d.LstAliases.object(1)->mdTag, 0); // a missing mdTag counts as 0
        QCOMPARE(d.LstAliases.object(1)->depId, 0); // departments come from the knowledge rows only
        QCOMPARE(d.LstAliases.object(2)->depId, 6);
        QCOMPARE(d.GetSymIdByName("咳嗽"), QString("2"));
        // An empty string is contained in every text, so a plain search would list id 1 here as
        // well.
        QCOMPARE(d.GetSymIds("咳嗽"), QString("2")); // the empty name matches nothing
        QVERIFY(d.GetAlieaseById("1").has_value());  // the clinic row stays, found by its id
    }

    void uptMdTag()
    {
        MemSource s;
        TDictionary d;
        d.setSource(&s);
        // False means there was nothing to mark, and the source must not be asked to write.
        QVERIFY(!d.UptMdTag()); // no personal formulas: nothing written
        QCOMPARE(s.markCalls, 0);
        s.formulaSyms.addRow({"12"});
        s.formulaSyms.addRow({"12"});
        s.formulaSyms.addRow({"30"});
        QVERIFY(d.UptMdTag());
        QCOMPARE(s.marked, (QStringList{"12", "30"}));
    }

    void noDataModule()
    {
        // No source is set. The loads report false and the lookups give empty strings.
        TDictionary d;
        QVERIFY(!d.GetAliases());
        QVERIFY(!d.GetHerbPriceList());
        QCOMPARE(d.GetSymNameById("1"), QString());
        QCOMPARE(d.GetherbIds("1"), QString());
    }
};

QTEST_GUILESS_MAIN(TestDictionary)
#include "tst_dictionary.moc"
