/*
 * Checks what a dictionary finds in free text, in a quick search and by id or name, against fixed
 * answers and against itself. The lookups have an indexed path and a plain walk over the lists;
 * the table tests and the rules test ask both for the same expected text, and the random test
 * compares the two directly. The table tests share one dictionary, filled once before them, and
 * switch the indexes back on when done. The remaining tests build their own, so their entries
 * cannot disturb the shared expectations.
 */
#include "common/DictFixture.h"
#include "core/Dictionary.h"
#include "core/DocNumbers.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace dictfixture;

Q_DECLARE_METATYPE(QuickSearchResult)

namespace {
// Flattens a result to "matches:row;row" so that one comparison covers counts, order and fields.
// An empty url shows as two slashes together, as in 1:1/102/头痛剧烈/0//查看. Slashes inside a url are
// not escaped, so the text is for comparing, not for splitting again.
QString rowsText(const QuickSearchResult &r)
{
    QStringList out;
    for (const QuickSearchRow &row : r.rows)
        out << QStringList{storedText(row.types), row.id, row.name, QString::number(row.mdTag), row.url, row.caption}.join('/');
    return QString::number(r.matches) + ':' + out.join(';');
}
} // namespace

// Qt Test runs symIds and quickSearch once for each row their _data slots add, matching columns by
// name.
class TestDictionarySearch : public QObject {
    Q_OBJECT

    MemSource src;
    // Declared after src, so it is destroyed first and its source outlives it.
    TDictionary dict;

private slots:
    // Runs before the other slots. The ids, types and tags here are what the expected strings
    // below are built from; a new entry can change several rows.
    void initTestCase()
    {
        // In list order (by name length): the walk from the end meets 头痛剧烈 before 头痛.
        for (const Alias &a : {Alias{.id = "101", .name = "头痛", .pinyin = "tt", .exTag = "1"},
                               Alias{.id = "201", .name = "咳嗽", .pinyin = "ks"},
                               Alias{.id = "301", .name = "发热", .pinyin = "fr"},
                               Alias{.id = "401", .name = "腹痛", .ids = "401,402"},
                               Alias{.id = "501", .name = "恶心", .childTag = "1", .depid = "5"},
                               Alias{.id = "601", .name = "呕吐"},
                               Alias{.id = "701", .type = "2", .name = "头痛", .pinyin = "tt", .exTag = "1"},
                               Alias{.id = "102", .name = "头痛剧烈", .pinyin = "ttjl", .exTag = "1"},
                               // Words standing for a finding; "#" stands for a number.
                               Alias{.id = "801", .name = "孕#周", .ids = "901", .stdTag = "0"},
                               Alias{.id = "802", .name = "怀孕", .ids = "901", .stdTag = "0"}})
            src.knowledgeAlias(a);
        // The source has to be set before GetAliases, which takes the entries from it.
        dict.setSource(&src);
        QVERIFY(dict.GetAliases());
    }

    void symIds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("childTag");
        // symIds starts this value at 77, so a row expecting 77 says that a search with no find
        // leaves it alone. The id and child tag are set to "0" in that case.
        QTest::addColumn<int>("depId");
        // 头痛剧烈 gives 102, not the shorter 101. 伴 splits as the comma does: searched as one piece,
        // 咳嗽 and 发热 would come out as 301,201. The duration adds 01011 at the end.
        QTest::newRow("pieces, longest first, duration") << "头痛剧烈，咳嗽伴发热3年余" << "102,201,301,01011" << "102" << "0" << 0;
        QTest::newRow("empty") << "" << "0" << "0" << "0" << 77;
        QTest::newRow("noise only") << "abc。（）" << "0" << "0" << "0" << 77;
        // 01011 is added only beside a found name; alone, the duration gives "0".
        QTest::newRow("duration alone") << "3年" << "0" << "0" << "0" << 77;
        // Within a piece the order is that of the walk, not of the text: 301 stands later in the
        // list than 201, so it is met first and also supplies the id.
        QTest::newRow("two names in one piece") << "咳嗽发热" << "301,201" << "301" << "0" << 0;
        QTest::newRow("name twice, removed once") << "咳嗽咳嗽" << "201" << "201" << "0" << 0;
        // The result takes the entry's whole id list, while the separate id stays the entry's own.
        QTest::newRow("id list") << "腹痛" << "401,402" << "401" << "0" << 0;
        // The duration id is not made unique: two digits before 年 give it twice, the numeral 二十
        // once.
        QTest::newRow("12年 counts twice") << "发热12年" << "301,01011,01011" << "301" << "0" << 0;
        QTest::newRow("二十年 counts once") << "发热二十年" << "301,01011" << "301" << "0" << 0;
        QTest::newRow("blanks split, out values of the first") << "恶心 呕吐" << "501,601" << "501" << "1" << 5;
        QTest::newRow("letters never reach the search") << "头X痛" << "101" << "101" << "0" << 0;
        QTest::newRow("separators") << "发热和咳嗽及头痛、呕吐" << "301,201,101,601" << "301" << "0" << 0;
        QTest::newRow("since childhood") << "(发热)从小" << "301,01011" << "301" << "0" << 0;
        QTest::newRow("months") << "咳嗽2个月" << "201,01011" << "201" << "0" << 0;
        // A find is cut out of the text before the walk goes on: without 咳嗽 the rest reads 头痛,
        // which 101 then matches. An index has to allow for names that appear only this way.
        QTest::newRow("removal joins a name") << "头咳嗽痛" << "201,101" << "201" << "0" << 0;
        // The entry found is 801, but its id list names the finding 901, so the two outputs
        // differ.
        QTest::newRow("a number at the mark") << "孕12周" << "901" << "801" << "0" << 0;
        QTest::newRow("chinese numerals at the mark, beside a name") << "孕八周伴恶心" << "901,501" << "801" << "0" << 0;
        QTest::newRow("noise in the number") << "孕8+3周" << "901" << "801" << "0" << 0;
        QTest::newRow("no number at the mark") << "孕周" << "0" << "0" << "0" << 77;
        // 3月 adds no 01011 here, unlike 2个月 above.
        QTest::newRow("a word and a number") << "怀孕3月" << "901" << "802" << "0" << 0;
        // 孕 and a number are there, but no 周 follows, so 孕#周 does not match.
        QTest::newRow("a history of births") << "孕2产1" << "0" << "0" << "0" << 77;
    }
    void symIds()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(QString, id);
        QFETCH(QString, childTag);
        QFETCH(int, depId);
        for (bool indexed : {true, false}) {
            dict.setIndexed(indexed);
            // Start values that no row expects for the id and child tag, so the call must have
            // written both.
            QString outId = "x", outChild = "x";
            qint32 outDep = 77;
            QCOMPARE(dict.GetSymIds(text, outId, outChild, outDep), expected);
            QCOMPARE(outId, id);
            QCOMPARE(outChild, childTag);
            QCOMPARE(outDep, depId);
        }
        dict.setIndexed(true);
    }

    void quickSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString site = "http://k.example";
        QTest::newRow("blanks only") << "   " << "0:";
        // Blanks around the query are ignored and pinyin matches from its start, so tt also finds
        // ttjl. Only the type 2 row carries a url.
        QTest::newRow("lower-case pinyin, same id by type") << " tt "
            << "3:1/101/头痛/0//查看;2/701/头痛/0/http://k.example/syn/701.html/查看;1/102/头痛剧烈/0//查看";
        QTest::newRow("by name") << "剧烈" << "1:1/102/头痛剧烈/0//查看";
        // 咳嗽 has this pinyin, but its entry was not given exTag 1.
        QTest::newRow("not offered") << "ks" << "0:";
        QTest::newRow("nothing") << "zzz" << "0:";
    }
    void quickSearch()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        for (bool indexed : {true, false}) {
            dict.setIndexed(indexed);
            QCOMPARE(rowsText(dict.QuickSearch(text, "http://k.example")), expected);
        }
        dict.setIndexed(true);
    }

    void quickSearchRules()
    {
        // Clinic and knowledge entries together, to fix which types are offered, how equal ids
        // merge and where the search stops.
        MemSource s;
        s.clinicAlias({.id = "1", .name = "头痛", .pinyin = "tt", .exTag = "1"});
        s.clinicAlias({.id = "6", .type = "6", .name = "桂枝汤证", .pinyin = "gzt", .exTag = "1"});
        s.clinicAlias({.id = "7", .type = "6", .name = "桂枝汤", .pinyin = "gzt", .exTag = "0", .mdTag = "1"});
        s.clinicAlias({.id = "8", .type = "5", .name = "桂枝", .pinyin = "gz", .exTag = "1"});
        s.clinicAlias({.id = "9", .type = "8", .name = "桂枝术", .pinyin = "gzs", .exTag = "1"});
        s.clinicAlias({.id = "10", .type = "6", .name = "桂枝丸", .pinyin = "gzw", .exTag = "0"});
        s.knowledgeAlias({.id = "1", .name = "头痛", .pinyin = "tt", .exTag = "1"});
        for (int i = 0; i < 60; ++i)
            s.knowledgeAlias({.id = QString::number(1000 + i), .type = "2", .name = QString("证%1").arg(i),
                              .pinyin = "qq", .exTag = "1"});
        TDictionary d;
        d.setSource(&s);
        QVERIFY(d.GetAliases());
        for (bool indexed : {true, false}) {
            d.setIndexed(indexed);
            // Five names begin with 桂枝, two are offered. Type 6 depends on mdTag, not exTag: 7 has
            // it and appears, 6 and 10 do not. Type 8 stays out even with exTag 1.
            QCOMPARE(rowsText(d.QuickSearch("gz", "S")),
                     QString("2:6/7/桂枝汤/1//查看医案;5/8/桂枝/0/S/herb/8.html/查看"));
            // The clinic and the knowledge entry both count as matches, so the count may exceed
            // the rows.
            QCOMPARE(rowsText(d.QuickSearch("tt", "S")), QString("2:1/1/头痛/0//查看")); // one row for one id
            const QuickSearchResult many = d.QuickSearch("Q", "S");
            QCOMPARE(many.matches, 51); // the walk stops after more than 50
            // Rows are capped at 10, separately from the count.
            QCOMPARE(many.rows.size(), 10);
            QCOMPARE(many.rows.first().name, QString("证0"));
            QCOMPARE(many.rows.last().name, QString("证9"));
        }
    }

    // Covers when lookups notice changed lists by themselves and when reindex has to be called.
    void indexFollowsTheLists()
    {
        TDictionary d;
        // Asking while the list is empty comes first on purpose: the append below must then be
        // noticed after a lookup has already run.
        QCOMPARE(d.GetSymNameById("5"), QString());
        TAliease a;
        a.id = "5";
        a.types = EntryType::Symptom;
        a.stdTag = "1";
        a.name = "口苦";
        d.LstAliases.add(a.name, a);
        // Leading zeros do not matter: "005" finds the entry stored as "5".
        QCOMPARE(d.GetSymNameById("005"), QString("口苦")); // an append is seen
        d.LstAliases.object(0)->name = "口干";
        // The edit above changes a name in place and leaves the list's length as it was, so the
        // index is told explicitly.
        d.reindex();
        QCOMPARE(d.GetSymNameById("5"), QString("口干"));
        d.LstAliases.clear();
        // The list is back to one entry, the same length as before the clear, yet the old name
        // must no longer be found.
        d.LstAliases.add("x", std::shared_ptr<TAliease>()); // entries without an object are skipped
        QCOMPARE(d.GetSymNameById("5"), QString());
        QCOMPARE(d.GetSymIds("口干"), QString("0"));
    }

    // The indexes must give the first match of the plain walk, on a dictionary full of duplicates.
    void indexAgreesWithWalk()
    {
        // A fixed seed repeats the same entries and queries on each run, so a mismatch can be
        // reproduced.
        QRandomGenerator rng(20241216);
        const QString nameChars = "头痛咳嗽发热恶寒无汗心悸#"; // "#" makes patterns
        const QString pyChars = "ABKTXZ";
        // Gives 1 to maxLen characters, since bounded leaves out its upper limit.
        auto pick = [&](const QString &from, int maxLen) {
            QString s;
            const int n = 1 + rng.bounded(maxLen);
            for (int i = 0; i < n; ++i)
                s += from[rng.bounded(int(from.size()))];
            return s;
        };
        auto any = [&](const QStringList &l) { return l[rng.bounded(int(l.size()))]; };

        TDictionary d;
        for (int i = 0; i < 4000; ++i) {
            TAliease a;
            // 4000 entries share 300 ids, about 13 each, so first-match order matters in nearly
            // every lookup by id.
            a.id = QString::number(rng.bounded(300));
            // Three shapes of id list: for id 42 it is empty, "42,9" or "042".
            a.ids = rng.bounded(4) == 0 ? QString() : (rng.bounded(2) ? a.id + ",9" : "0" + a.id);
            a.types = entryTypeOf(QStringView(any({"1", "1", "1", "2", "5", "6", "8"})));
            a.name = rng.bounded(40) == 0 ? QString() : pick(nameChars, 4);
            a.pinyin = pick(pyChars, 4);
            a.stdTag = any({"1", "1", "0", ""});
            a.classId = any({"0", "7", "1", "2", "3"});
            a.exTag = any({"1", "0"});
            a.mdTag = rng.bounded(5) == 0 ? 1 : 0;
            a.childTag = QString::number(rng.bounded(3));
            a.PrimaryTag = QString::number(rng.bounded(2));
            a.depId = rng.bounded(9);
            a.price = rng.bounded(3) == 0 ? 0 : rng.bounded(100);
            a.taboo = rng.bounded(2) ? QString() : FmtId(QString::number(rng.bounded(300)));
            a.useway = rng.bounded(2) ? QString() : "煎";
            if (rng.bounded(50) == 0)
                d.LstAliases.add("?", std::shared_ptr<TAliease>());
            d.LstAliases.add(a.name, a);
            d.LstHerbPrice.add(a.name, a);
        }

        // Puts one query through the lookups and collects the answers in a fixed order; "-" stands
        // for no entry, so a miss on one path differs from a hit on the other.
        auto everything = [&](const QString &id, const QString &name, const QString &text, const QString &q) {
            QString oid, och;
            qint32 odep = -1;
            const QString ids = d.GetSymIds(text, oid, och, odep);
            auto ali = d.GetAlieaseById(id);
            auto byName = d.GetHerbPriceByName(name, "1");
            const TAliease std = d.GetStdName(text);
            return QStringList{d.GetSymNameById(id), d.GetSynNameById(id), d.GetDiseaseById(id),
                               d.GetTCMNameById(id), d.GetSymChildTag(id), d.GetPrimaryTagById(id),
                               ali ? ali->id + ali->childTag + ali->ids : "-", d.GetSymIdByName(name),
                               d.GetSymIdsByName(name), d.GetHerbIdByName(name), std.id + std.ids,
                               d.GetHerbNameById(id), d.GetHerbUseway(id),
                               QString::number(d.GetHerbPriceById(id, "2")),
                               byName ? byName->id + QString::number(byName->price) : "-",
                               d.GetHerbTaboo(FmtId(id) + ",00012", id), ids + oid + och + QString::number(odep),
                               rowsText(d.QuickSearch(q, "S"))};
        };
        for (int n = 0; n < 1500; ++n) {
            // Ids 300 to 319 belong to no entry, so misses are compared too.
            QString id = QString::number(rng.bounded(320));
            if (rng.bounded(2))
                id = FmtId(id);
            const QString name = pick(nameChars, 4);
            // Mixes separators, a blank, a duration and a letter into the names, to reach the
            // splitting and noise rules as well.
            const QString text = pick(nameChars + "，伴 3年余a", 14);
            const QString q = rng.bounded(2) ? pick(pyChars.toLower(), 3) : pick(nameChars, 2);
            d.setIndexed(true);
            const QStringList fast = everything(id, name, text, q);
            // The walk is the reference; both paths get the same query on unchanged lists.
            d.setIndexed(false);
            const QStringList walk = everything(id, name, text, q);
            QCOMPARE(fast, walk);
        }
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDictionarySearch)
#include "tst_dictionary_search.moc"
