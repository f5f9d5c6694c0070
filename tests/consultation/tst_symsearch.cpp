// The entry boxes' searches over the names dictionary: sex and class filters, prefix hits before
// contains hits, the row caps, the free-text row; the indexed search gives the rows of the plain walk.
#include "consultation/SymSearch.h"
#include "core/Dictionary.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {
TAliease entry(const QString &id, const QString &name, const QString &pinyin, const QString &gender = QStringLiteral("3"),
               const QString &classId = QStringLiteral("0"), const QString &types = QStringLiteral("1"))
{
    TAliease a;
    a.id = id;
    a.name = name;
    a.pinyin = pinyin;
    a.gender = gender;
    a.classId = classId;
    a.types = entryTypeOf(QStringView(types));
    return a;
}

QStringList names(const QList<SymSearch::Row> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.name;
    return out;
}
} // namespace

class TestSymSearch : public QObject {
    Q_OBJECT

    TObjList<TAliease> dict;

private slots:
    void init()
    {
        dict.clear();
        dict.add("疼痛", entry("1", "疼痛", "TT"));                        // both sexes, prefix
        dict.add("头痛", entry("2", "头痛", "TT", "1"));                   // men only
        dict.add("痛经", entry("3", "痛经", "TJ", "2"));                   // women only, no TT
        dict.add("胎动不安", entry("4", "胎动", "TTBA", "2"));             // women, prefix
        dict.add("腹痛痛", entry("5", "腹痛痛", "FTT", "3"));              // contains
        dict.add("疼痛重复", entry("1", "疼痛重复", "TTCF", "3"));         // same id as 1: listed once
        dict.add("舌红", entry("6", "舌红", "SH", "3", "5"));
        dict.add("无性别", entry("7", "头疼", "TT", ""));                  // no gender: never listed
        dict.add("证", entry("8", "痛证", "TZ", "3", "0", "2"));
        dict.add("高血压", entry("9", "高血压", "GXY", "3", "7"));
        dict.add("高热", entry("10", "高热", "GR", "3", "0"));
    }

    void womanSeesWomenAndBoth()
    {
        SymSearch::Searcher s(dict);
        const auto rows = s.findings(QStringLiteral("tt"), Chips::Group::SelSym, QStringLiteral("女"));
        QCOMPARE(names(rows), (QStringList{"疼痛", "胎动", "腹痛痛"}));
        for (const auto &r : rows)
            QVERIFY(r.entry->gender == QLatin1String("2") || r.entry->gender == QLatin1String("3"));
        QCOMPARE(names(s.findings(QStringLiteral("TT"), Chips::Group::ZhuSu, QStringLiteral("男"))), (QStringList{"疼痛", "头痛", "腹痛痛"}));
    }

    void classFilterAndFreeText()
    {
        SymSearch::Searcher s(dict);
        QCOMPARE(names(s.findings(QStringLiteral("sh"), Chips::Group::Tongue, QStringLiteral("男"))), QStringList{"舌红"});
        QCOMPARE(names(s.findings(QStringLiteral("TT"), Chips::Group::Tongue, QStringLiteral("男"))), QStringList{"TT"});
        const auto free = s.findings(QStringLiteral(" 夜尿3次 "), Chips::Group::SelSym, QStringLiteral("男"));
        QCOMPARE(names(free), QStringList{"夜尿3次"});
        QVERIFY(!free[0].entry);
        QVERIFY(s.findings(QStringLiteral("  "), Chips::Group::SelSym, QStringLiteral("男")).isEmpty());
    }

    void diagnosisBox()
    {
        SymSearch::Searcher s(dict);
        QCOMPARE(names(s.diagnoses(QStringLiteral("痛"), Chips::Group::Diagnosis)), QStringList{"痛证"});
        QCOMPARE(names(s.diagnoses(QStringLiteral("gxy"), Chips::Group::Ill)), QStringList{"高血压"});
        // A disease box key that matches only symptoms offers the free-text row.
        const auto rows = s.diagnoses(QStringLiteral("GR"), Chips::Group::Ill);
        QCOMPARE(names(rows), QStringList{"GR"});
        QVERIFY(!rows[0].entry);
        // Diagnosis entries carry id and name only.
        const auto syn = s.diagnoses(QStringLiteral("TZ"), Chips::Group::Diagnosis);
        QCOMPARE(syn[0].entry->id, QStringLiteral("8"));
        QCOMPARE(syn[0].entry->types, EntryType::None);
    }

    void caps()
    {
        TObjList<TAliease> big;
        for (int i = 0; i < 60; ++i)
            big.add(QString(), entry(QString::number(i + 1), QStringLiteral("乏力%1").arg(i), QStringLiteral("FL%1").arg(i)));
        // The first entry also contains the key from its second character on: the second pass, which
        // examines one entry before its count test, lists it as the 52nd row.
        big.add(QString(), entry("100", "无乏力", "WFL"));
        TObjList<TAliease> first;
        first.add(QString(), entry("200", "少乏力", "SFL"));
        for (const auto &it : big.items())
            first.add(it.key, it.obj);
        SymSearch::Searcher s(big), f(first);
        QCOMPARE(s.findings(QStringLiteral("FL"), Chips::Group::SelSym, QStringLiteral("男")).size(), 51);
        const auto rows = f.findings(QStringLiteral("FL"), Chips::Group::SelSym, QStringLiteral("男"));
        QCOMPARE(rows.size(), 52);
        QCOMPARE(rows.last().name, QStringLiteral("少乏力"));
        TObjList<TAliease> syn;
        for (int i = 0; i < 20; ++i)
            syn.add(QString(), entry(QString::number(i), QStringLiteral("肝郁%1").arg(i), "GY", "3", "0", "2"));
        SymSearch::Searcher d(syn);
        QCOMPARE(d.diagnoses(QStringLiteral("肝"), Chips::Group::Diagnosis).size(), 11);
    }

    void indexGivesTheWalksRows()
    {
        TObjList<TAliease> big;
        QRandomGenerator rng(7);
        const QString han = QStringLiteral("头痛失眠口苦干咳嗽发热恶寒胸闷腹胀");
        const QString letters = QStringLiteral("TSMKGFRHXD");
        for (int i = 0; i < 3000; ++i) {
            QString n, p;
            for (int k = 0, len = 2 + rng.bounded(3); k < len; ++k) {
                n += han[rng.bounded(int(han.size()))];
                p += letters[rng.bounded(int(letters.size()))];
            }
            big.add(n, entry(QString::number(1 + rng.bounded(2500)), n, p, QString::number(1 + rng.bounded(3)),
                             QString::number(rng.bounded(2) ? 0 : 5), QString::number(1 + rng.bounded(2))));
        }
        SymSearch::Searcher indexed(big), walk(big);
        walk.setIndexed(false);
        for (const QString key : {"T", "TS", "SMK", "头", "头痛", "口苦干", "GF", "XXXX", "痛失"}) {
            for (Chips::Group tag : {Chips::Group::SelSym, Chips::Group::Tongue, Chips::Group::ZhuSu})
                QCOMPARE(names(indexed.findings(key, tag, QStringLiteral("女"))), names(walk.findings(key, tag, QStringLiteral("女"))));
            QCOMPARE(names(indexed.diagnoses(key, Chips::Group::Diagnosis)), names(walk.diagnoses(key, Chips::Group::Diagnosis)));
        }
        // The index follows a reload of the list.
        big.clear();
        big.add("新", entry("1", "新词", "XC"));
        QCOMPARE(names(indexed.findings(QStringLiteral("XC"), Chips::Group::SelSym, QStringLiteral("男"))), QStringList{"新词"});
    }

    void dictionaryIndexBuiltWithTheLoad()
    {
        // As the start-up worker: a dictionary of its own loads and builds its indexes, the window's
        // takes them over; the search then uses the index that came along.
        TDictionary loaded, window;
        for (int i = 0; i < dict.count(); ++i)
            loaded.LstAliases.add(dict.key(i), *dict.object(i));
        loaded.buildIndexes();
        window.adoptAliases(loaded);
        SymSearch::Searcher s(window), own(dict), walk(window);
        walk.setIndexed(false);
        for (const QString key : {"TT", "T", "痛", "高", "SH", "XX"}) {
            for (Chips::Group tag : {Chips::Group::SelSym, Chips::Group::Tongue, Chips::Group::ZhuSu})
                for (const QString sex : {"男", "女"}) {
                    QCOMPARE(names(s.findings(key, tag, sex)), names(own.findings(key, tag, sex)));
                    QCOMPARE(names(s.findings(key, tag, sex)), names(walk.findings(key, tag, sex)));
                }
            for (Chips::Group tag : {Chips::Group::Ill, Chips::Group::TCM, Chips::Group::Diagnosis})
                QCOMPARE(names(s.diagnoses(key, tag)), names(walk.diagnoses(key, tag)));
        }
        // An entry added later (a symptom saved from the consultation) is found as well.
        window.LstAliases.add("新", entry("99", "新词", "XC"));
        QCOMPARE(names(s.findings(QStringLiteral("XC"), Chips::Group::SelSym, QStringLiteral("男"))), QStringList{"新词"});
    }
};

QTEST_GUILESS_MAIN(TestSymSearch)
#include "tst_symsearch.moc"
