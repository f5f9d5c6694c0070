// Hand-computed cases of the matching engine; each one runs through the compiled engine and the straight
// reading, which must agree.
#include "consultation/EngineOracle.h"
#include "consultation/UAnalyzeShare.h"

#include <QtTest>

// Lets a rule store be a column of the data table, as addColumn and QFETCH work through QMetaType.
// The macro specialises a Qt template and so has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(QVector<TDisease>)

namespace {
// The two lists differ in one department each: 15 is only in this one and 3 only in the female
// one. A rule with Dep1 "3" therefore tells them apart, while the default "1" of S is in both.
const QString kMaleDeps = QStringLiteral("16,7,10,13,6,5,4,14,15,17,18,12,11,9,2,1,19,21,20,8,33,34,35,36,37,38,39,40,41,42");
const QString kFemaleDeps = QStringLiteral("16,7,10,13,6,5,4,3,14,17,18,12,11,9,2,1,19,21,20,8,33,34,35,36,37,38,39,40,41,42");

// Builds one rule record in a single expression. The setters return the object itself, so a row of
// the table names only the fields its case depends on and the others keep their defaults.
struct S {
    TDisease d;
    // orValue has one character per group, the number of findings required, and weight has two
    // digits per group. With "11" and "3025", group 1 needs one finding for 30 points and group 2
    // one for 25.
    S(int id, const QString &orValue, const QString &weight, const QString &sym)
    {
        d.Id = id;
        d.Name = QStringLiteral("证%1").arg(id);
        d.ORValue = orValue;
        d.Weight = weight;
        d.SymIdStr = sym;
        d.Dep1 = QStringLiteral("1");
        d.Tre = QStringLiteral("治法%1").arg(id);
        d.AcuId = id * 10;
    }
    // Leaving out d2 clears Dep2, so the rule can then be reached through Dep1 alone.
    S &dep(const QString &d1, const QString &d2 = QString()) { d.Dep1 = d1; d.Dep2 = d2; return *this; }
    // Rules are separated by '&' and the groups in a rule by '-'. A group is a required count, a
    // two-digit score and five-character codes: "11000017" gives 10 points for 00017. flags has
    // one digit per rule, and pre one formula id per rule, again separated by '&'.
    S &mod(const QString &rules, const QString &flags = QString(), const QString &pre = QString())
    {
        d.SymModIdStr = rules;
        d.MatchModFlagStr = flags;
        d.ModPreIdStr = pre;
        return *this;
    }
    // Same rule format as mod, but only the highest scoring rule is subtracted.
    S &diff(const QString &rules) { d.DifferentialDiagnosis = rules; return *this; }
    // Same format again, with the score of each matching rule subtracted.
    S &dec(const QString &rules) { d.DecWeightSymIdStr = rules; return *this; }
    // One list of groups joined by '-', in the group format of mod but without '&'. A leading 1
    // makes a group required, a leading 0 optional.
    S &card(const QString &groups) { d.CardinalSymptom = groups; return *this; }
    // The implicit conversion lets S objects stand directly in the list given to store; the record
    // is copied out before the temporary is gone.
    operator TDisease() const { return d; }
};

QVector<TDisease> store(std::initializer_list<TDisease> list) { return QVector<TDisease>(list); }

// "id:score/count" per candidate, plus "!flag", "=ModPreId" and "^3" (origin) where not default.
QString describe(const QList<TIll> &list)
{
    QStringList out;
    for (const TIll &i : list) {
        QString s = QStringLiteral("%1:%2/%3").arg(i.Id).arg(i.SymWeight).arg(i.SymCount);
        if (i.MatchModFlag != -1)
            s += QStringLiteral("!%1").arg(i.MatchModFlag);
        if (i.ModPreId != QLatin1String("0"))
            s += QStringLiteral("=") + i.ModPreId;
        if (i.FromType != 1)
            s += QStringLiteral("^%1").arg(i.FromType);
        out << s;
    }
    return out.join(u' ');
}

// Two entries of group 1. The characters are the group, the position in it, the must digit and the
// score digit, and the last five are the code. Only the first entry has a score digit, so with
// weight 40 the visit below gives 40 + 1 = 41 from two findings.
const QString kExample = QStringLiteral("1101000017-1200000023");
// six groups of weight 10; group 6 must have two of its members 00006, 00007
const QString kSix = QStringLiteral("1100000001-2100000002-3100000003-4100000004-5100000005-6120000006-6220000007");
} // namespace

class TestEngine : public QObject {
    Q_OBJECT

private slots:
    // The cache is reset once at the end and not between rows, so the rows also exercise the
    // engine with whatever earlier stores have left in it.
    void cleanupTestCase() { UAnalyzeShare::ResetIndexCache(); }

    // Each row gives a store, the visit's codes, the lowest score admitted, the departments, the
    // chief complaint and the text describe should return.
    void scores_data()
    {
        QTest::addColumn<QVector<TDisease>>("rules");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("outPre");
        QTest::addColumn<QString>("deps");
        QTest::addColumn<QString>("chief");
        QTest::addColumn<QString>("expected");

        // Holds both codes of kExample and two that its entries do not contain, which must change
        // neither score nor count.
        const QStringList visit{"00017", "00023", "01294", "01084"};
        QTest::newRow("example: 40 for the complete group, 1 score digit")
            << store({S(1, "1", "40", kExample)}) << visit << 20 << kMaleDeps << "" << "1:41/2";
        QTest::newRow("department only in the female list")
            << store({S(1, "1", "40", kExample).dep("3")}) << visit << 20 << kMaleDeps << "" << "";
        QTest::newRow("department of a woman")
            << store({S(1, "1", "40", kExample).dep("3")}) << visit << 20 << kFemaleDeps << "" << "1:41/2";
        // Splitting "1,,2," yields empty parts, and an empty Dep1 must not be taken as equal to
        // one of them.
        QTest::newRow("empty departments never match an empty part of the list")
            << store({S(1, "1", "40", kExample).dep("", "")}) << visit << 20 << "1,,2," << "" << "";
        QTest::newRow("empty parts of Dep2 never match")
            << store({S(1, "1", "40", kExample).dep("99", ",98,")}) << visit << 20 << ",1" << "" << "";
        QTest::newRow("only department not in an empty list")
            << store({S(1, "1", "40", kExample).dep("3")}) << visit << 20 << "" << "" << "";
        // The counterpart of the rows above: empty parts on both sides are ignored, yet the real 2
        // on both sides still matches.
        QTest::newRow("empty Dep1, department found in Dep2")
            << store({S(1, "1", "40", kExample).dep("", "2,")}) << visit << 20 << ",2" << "" << "1:41/2";
        QTest::newRow("department found in Dep2")
            << store({S(1, "1", "40", kExample).dep("99", "50,2")}) << visit << 20 << kMaleDeps << "" << "1:41/2";
        QTest::newRow("score equal to the threshold stays")
            << store({S(1, "1", "40", kExample)}) << visit << 41 << kMaleDeps << "" << "1:41/2";
        // 41 is one short of 42. With the row before it, this fixes the threshold as inclusive.
        QTest::newRow("score below the threshold goes")
            << store({S(1, "1", "40", kExample)}) << visit << 42 << kMaleDeps << "" << "";
        // Integer division comes first: 40 div 3 is 13, and two findings give 26. Multiplying
        // before dividing would also give 26, so the order shows only with other numbers.
        QTest::newRow("partial group: weight div required times found")
            << store({S(1, "3", "40", "1100000017-1200000023-1300000031")}) << visit << 0 << kMaleDeps << ""
            << "1:26/2";

        // chief complaint
        QTest::newRow("chief complaint: syndrome without cardinal groups skipped")
            << store({S(1, "1", "40", kExample)}) << visit << 20 << kMaleDeps << "00017" << "";
        QTest::newRow("chief complaint: cardinal group misses it")
            << store({S(1, "1", "40", kExample).card("10500023")}) << visit << 20 << kMaleDeps << "00017" << "";
        // The complaint is listed, but in a group with a leading 0. Only a required cardinal group
        // keeps the syndrome in the ranking.
        QTest::newRow("chief complaint only in an optional cardinal group")
            << store({S(1, "1", "40", kExample).card("00500017")}) << visit << 20 << kMaleDeps << "00017" << "";
        // 40 div 2 is 20 for each finding, 40 for both. The bonus is a fifth of that quotient, 4,
        // which makes 44.
        QTest::newRow("chief complaint: R 2 W 40 adds 4")
            << store({S(1, "2", "40", "1100000017-1200000023").card("10000017")}) << visit << 20 << kMaleDeps
            << "00017" << "1:44/2";
        QTest::newRow("no chief complaint: no bonus")
            << store({S(1, "2", "40", "1100000017-1200000023").card("10000017")}) << visit << 20 << kMaleDeps << ""
            << "1:40/2";
        // 20 div 3 is 6, and two findings give 12. A fifth of 6 would be 1.2, yet nothing is added
        // for a quotient this small.
        QTest::newRow("chief complaint: R 3 W 20 (quotient 6) adds nothing")
            << store({S(1, "3", "20", "1100000017-1200000023").card("10000017")}) << visit << 0 << kMaleDeps
            << "00017" << "1:12/2";
        // One finding with weight 8 gives 8, and 1.6 is rounded up to 2, not cut to 1.
        QTest::newRow("chief complaint: quotient 8 adds 2 (1.6 rounded)")
            << store({S(1, "1", "08", "1100000017").card("10000017")}) << visit << 0 << kMaleDeps << "00017"
            << "1:10/1";

        // must rules
        const QStringList with2{"00017", "00023", "00045"};
        // 00031 carries the must digit 2 in must2 while 00023 does not. The two visits thus reach
        // group 1 with two findings each, but only this one has two must members.
        const QStringList with31{"00017", "00031", "00045"};
        const QStringList without{"00017", "00045"};
        // Group 1 needs two of its members marked 2, although its required count is 1. Group 2 has
        // no such condition, so its 25 points show that a failed group leaves the others alone.
        const QString must2 = QStringLiteral("1120000017-1200000023-1320000031-2100000045");
        QTest::newRow("must 2: one member and a non-member fail the group")
            << store({S(1, "11", "3025", must2)}) << with2 << 0 << kMaleDeps << "" << "1:25/1";
        QTest::newRow("must 2: two members pass")
            << store({S(1, "11", "3025", must2)}) << with31 << 0 << kMaleDeps << "" << "1:55/3";
        // Digit 9 on one entry covers the whole group: 00023 has no must digit of its own but has
        // to be present too.
        const QString must9 = QStringLiteral("1190000017-1200000023-2100000045");
        QTest::newRow("must 9: every entry present passes")
            << store({S(1, "11", "3025", must9)}) << with2 << 0 << kMaleDeps << "" << "1:55/3";
        QTest::newRow("must 9: one entry missing fails")
            << store({S(1, "11", "3025", must9)}) << without << 0 << kMaleDeps << "" << "1:25/1";
        const QString must3 = QStringLiteral("1130000017-1230000023-1330000031-2100000045");
        QTest::newRow("must 3: two of three members fail")
            << store({S(1, "11", "3025", must3)}) << with2 << 0 << kMaleDeps << "" << "1:25/1";
        QTest::newRow("must 3: all three pass")
            << store({S(1, "11", "3025", must3)}) << QStringList{"00017", "00023", "00031", "00045"} << 0
            << kMaleDeps << "" << "1:55/4";
        // Group 1 fails because only one of its two must members is there. Its weight and its
        // finding in the count are lost, but the score digit 5 is still added: 25 + 5 = 30 with
        // count 1.
        QTest::newRow("failed group still adds its score digits")
            << store({S(1, "11", "3025", "1125000017-1225000023-2100000045")}) << without << 0 << kMaleDeps << ""
            << "1:30/1";

        // bonus of 50
        QTest::newRow("six required groups, five complete, one failed: +50")
            << store({S(1, "111111", "101010101010", kSix)})
            << QStringList{"00001", "00002", "00003", "00004", "00005", "00006"} << 0 << kMaleDeps << ""
            << "1:100/5";
        // Group 5 is untouched by these codes. Four groups and group 6 give 50, and the two
        // findings of group 6 raise the count to 6 without raising its weight of 10. A failed
        // group, as in the row before, does not block the bonus, but an unreached one does.
        QTest::newRow("a required group no code reached: no bonus")
            << store({S(1, "111111", "101010101010", kSix)})
            << QStringList{"00001", "00002", "00003", "00004", "00006", "00007"} << 0 << kMaleDeps << ""
            << "1:50/6";
        // The required counts end after five groups, so group 6 plays no part: five times 10, plus
        // 50.
        QTest::newRow("five required groups all complete: +50")
            << store({S(1, "11111", "1010101010", kSix)})
            << QStringList{"00001", "00002", "00003", "00004", "00005"} << 0 << kMaleDeps << "" << "1:100/5";
        // 00005 belongs to group 5, which has no required count here. It adds neither weight nor
        // count, and four complete groups are too few for the bonus.
        QTest::newRow("four required groups all complete: no bonus")
            << store({S(1, "1111", "10101010", kSix)})
            << QStringList{"00001", "00002", "00003", "00004", "00005"} << 0 << kMaleDeps << "" << "1:40/4";

        // module rules
        QTest::newRow("module rule adds its score; flag 0")
            << store({S(1, "1", "40", kExample).mod("11000017", "0", "0")}) << visit << 20 << kMaleDeps << ""
            << "1:51/2!0";
        // The flag replaces the sum of 51 by 150. A formula id other than 0 also changes the
        // origin to 3, shown as ^3.
        QTest::newRow("flag 1 sets 150")
            << store({S(1, "1", "40", kExample).mod("11000017", "1", "345")}) << visit << 20 << kMaleDeps << ""
            << "1:150/2!1=345^3";
        // The rule adds 99 twice, 41 + 198 = 239, and the flag brings that down to 150: the value
        // is set, not used as a minimum.
        QTest::newRow("flag 1 sets 150 also above 150")
            << store({S(1, "1", "40", kExample).mod("19900017-19900023", "1")}) << visit << 20 << kMaleDeps << ""
            << "1:150/2!1";
        // The threshold is compared with the summed score, 41 + 10 = 51, before the flag raises it
        // to 150.
        QTest::newRow("flag 1 below the threshold is no candidate")
            << store({S(1, "1", "40", kExample).mod("11000017", "1")}) << visit << 52 << kMaleDeps << "" << "";
        // The second rule scores 20 against 10, so its flag 0 and its formula 777 count. The first
        // rule's flag 1 has no effect, and the score stays at 61.
        QTest::newRow("best rule: the higher second rule, its formula and flag")
            << store({S(1, "1", "40", kExample).mod("11000017&12000023", "10", "0&777")}) << visit << 20
            << kMaleDeps << "" << "1:61/2!0=777^3";
        // Both rules score 20, and a later rule has to be strictly better to replace the earlier
        // one. The first keeps its flag 1 and its formula id 0.
        QTest::newRow("best rule: equal scores, the first wins")
            << store({S(1, "1", "40", kExample).mod("12000017&12000023", "10", "0&777")}) << visit << 20
            << kMaleDeps << "" << "1:150/2!1";
        // A rule that scores 0 is never the best one, so its flag 1 is ignored as well.
        QTest::newRow("rule group needing two codes with one found scores 0")
            << store({S(1, "1", "40", kExample).mod("2150001700099", "1")}) << visit << 20 << kMaleDeps << ""
            << "1:41/2";
        // A leading 0 means the group may be missing without harm to the rule: 00099 is absent and
        // its 5 points are simply not added.
        QTest::newRow("optional rule groups add when one code is found")
            << store({S(1, "1", "40", kExample).mod("00500099-01000017")}) << visit << 20 << kMaleDeps << ""
            << "1:51/2";
        // The third rule would bring 30 points and a flag of 1, but it stands behind the empty one
        // and is not reached. What remains is 41 + 5 with the first rule's flag 0.
        QTest::newRow("evaluation stops at an empty rule")
            << store({S(1, "1", "40", kExample).mod("10500017&&13000023", "001")}) << visit << 20 << kMaleDeps
            << "" << "1:46/2!0";
        QTest::newRow("no flag digits: flag -1")
            << store({S(1, "1", "40", kExample).mod("11000017")}) << visit << 20 << kMaleDeps << "" << "1:51/2";
        // The rules score 8 and 12, and only the 12 comes off: 41 - 12 = 29.
        QTest::newRow("best differential rule is subtracted")
            << store({S(1, "1", "40", kExample).diff("10800017&11200023")}) << visit << 20 << kMaleDeps << ""
            << "1:29/2";
        // The same two rules as decrements both come off: 41 - 8 - 12 = 21.
        QTest::newRow("every decrement rule is subtracted")
            << store({S(1, "1", "40", kExample).dec("10800017&11200023")}) << visit << 20 << kMaleDeps << ""
            << "1:21/2";

        // cardinal groups
        QTest::newRow("cardinal groups met: no penalty")
            << store({S(1, "1", "40", kExample).card("10800017-00500099")}) << visit << 20 << kMaleDeps << ""
            << "1:41/2";
        // The required group is missed, so the scores of all groups are taken off, including the
        // optional one that was found: 41 - 8 - 5 = 28.
        QTest::newRow("cardinal group missed: penalty of all groups")
            << store({S(1, "1", "40", kExample).card("10800099-00500017")}) << visit << 20 << kMaleDeps << ""
            << "1:28/2";
        QTest::newRow("penalty below the threshold drops it")
            << store({S(1, "1", "40", kExample).card("10800099-00500017")}) << visit << 30 << kMaleDeps << "" << "";

        // ranking and the cut
        QTest::newRow("exact tie: the higher id first")
            << store({S(5, "1", "40", kExample), S(9, "1", "40", kExample)}) << visit << 20 << kMaleDeps << ""
            << "9:41/2 5:41/2";
        // Both score 41, but the second rule has a single entry. Had the count not been compared
        // first, the higher id 2 would lead.
        QTest::newRow("equal score: the higher count first")
            << store({S(1, "1", "40", kExample), S(2, "1", "40", "1101000017")}) << visit << 20 << kMaleDeps << ""
            << "1:41/2 2:41/1";
        // Stored out of order on purpose, so the result depends on sorting before cutting.
        // Syndrome 3, with 21 points, still passes the threshold of 20 and falls only to the limit
        // of four.
        QTest::newRow("cut to four: the lowest is dropped")
            << store({S(1, "1", "30", kExample), S(2, "1", "50", kExample), S(3, "1", "20", kExample),
                      S(4, "1", "60", kExample), S(5, "1", "40", kExample)})
            << visit << 20 << kMaleDeps << "" << "4:61/2 2:51/2 5:41/2 1:31/2";

        // records the engine skips, and rule data it reads around
        QTest::newRow("id 0 and short entries are skipped")
            << store({S(0, "1", "40", kExample), S(2, "1", "40", "110100001")}) << visit << 0 << kMaleDeps << ""
            << "";
        // 00017 adds its score digit of 1 although 'g' names no group, and it is not counted; the
        // 40 comes from 00023 alone.
        QTest::newRow("group character outside 1-f: only the score digit")
            << store({S(1, "1", "40", "g101000017-1100000023")}) << visit << 0 << kMaleDeps << "" << "1:41/1";
        QTest::newRow("code at the start of the entries: no group")
            << store({S(1, "1", "40", "00017-1100000023")}) << visit << 0 << kMaleDeps << "" << "1:40/1";
        // 'x' is no count for group 1, so its weight is lost but its score digit stays. Group 2
        // brings the 40.
        QTest::newRow("unreadable required count leaves the group out")
            << store({S(1, "x1", "4040", "1101000017-2100000023")}) << visit << 0 << kMaleDeps << "" << "1:41/1";
        // "403" leaves one digit for group 2 where two are needed, so only group 1 scores.
        QTest::newRow("short weight leaves the group out")
            << store({S(1, "11", "403", "1101000017-2100000023")}) << visit << 0 << kMaleDeps << "" << "1:41/1";
        // The second rule wins, but the id list ends after the first. The id stays 0 and is not
        // borrowed from the losing rule, so the origin does not change either.
        QTest::newRow("missing formula id keeps 0")
            << store({S(1, "1", "40", kExample).mod("10500017&11000023", "00", "5")}) << visit << 20 << kMaleDeps
            << "" << "1:51/2!0";
        QTest::newRow("missing flag digit: no flag")
            << store({S(1, "1", "40", kExample).mod("10500017&11000023", "0")}) << visit << 20 << kMaleDeps << ""
            << "1:51/2";
        QTest::newRow("missing flag digit never takes an earlier rule's 1")
            << store({S(1, "1", "40", kExample).mod("10500017&11000023", "1")}) << visit << 20 << kMaleDeps << ""
            << "1:51/2";
        // The pair to the row above: the digit now stands at the winner's own place, and 51
        // becomes 150.
        QTest::newRow("best rule's own flag 1 gives 150")
            << store({S(1, "1", "40", kExample).mod("10500017&11000023", "01")}) << visit << 20 << kMaleDeps << ""
            << "1:150/2!1";
        QTest::newRow("no flag digits at all")
            << store({S(1, "1", "40", kExample).mod("10500017&11000023")}) << visit << 20 << kMaleDeps << ""
            << "1:51/2";
        // sixteen rules: the first scores 5, the 2nd to 15th nothing, the 16th 10; flag digits only for 15
        const QString sixteen = QStringLiteral("10500017") + QStringLiteral("&10100099").repeated(14)
                              + QStringLiteral("&11000023");
        // Sixteen ids, one per rule, with a real formula only for the last, so 888 in a result
        // proves that the sixteenth rule won.
        const QString sixteenPre = QStringLiteral("0&").repeated(15) + QStringLiteral("888");
        // The first rule takes the lead with 5 points and flag 1, then the sixteenth beats it with
        // 10. The formula comes from the new winner, while the flag is still the first rule's and
        // sets 150.
        QTest::newRow("best rule beyond the 15th keeps the previous best's flag 1")
            << store({S(1, "1", "40", kExample).mod(sixteen, "1" + QString(14, u'0'), sixteenPre)}) << visit << 20
            << kMaleDeps << "" << "1:150/2!1=888^3";
        QTest::newRow("best rule beyond the 15th keeps the previous best's flag 0")
            << store({S(1, "1", "40", kExample).mod(sixteen, QString(15, u'0'), sixteenPre)}) << visit << 20
            << kMaleDeps << "" << "1:51/2!0=888^3";
        // The first eight characters are the first rule; its code is swapped for one the visit
        // lacks. No rule before the sixteenth scores, so there is no flag to keep.
        QTest::newRow("best rule beyond the 15th without an earlier best: no flag")
            << store({S(1, "1", "40", kExample).mod(QString(sixteen).replace(0, 8, QStringLiteral("10500099")),
                                                    "1" + QString(14, u'0'), sixteenPre)})
            << visit << 20 << kMaleDeps << "" << "1:51/2=888^3";
        // A sixteenth digit is supplied and is 1. If it were read, the score would be 150 instead
        // of 51.
        QTest::newRow("a 16th flag digit is never read")
            << store({S(1, "1", "40", kExample).mod(sixteen, QString(15, u'0') + "1", sixteenPre)}) << visit << 20
            << kMaleDeps << "" << "1:51/2!0=888^3";
        // codes that are not five digits are searched as text, in the entries and in the joined visit codes
        QTest::newRow("visit code of other characters found in the entries")
            << store({S(1, "1", "40", "1101000017-120000x023")}) << QStringList{"00017", "0x023"} << 0
            << kMaleDeps << "" << "1:41/2";
        // A leading 0, the score 10 and the code "a1000", which is found as text among the visit
        // codes.
        QTest::newRow("module rule code of other characters")
            << store({S(1, "1", "40", kExample).mod("010a1000")}) << QStringList{"00017", "00023", "a1000"} << 20
            << kMaleDeps << "" << "1:51/2";
        // The visit codes are joined by line breaks, so "00017\n00023" contains "17\n00". The rule
        // matches across the border of two codes and adds 5.
        QTest::newRow("module rule code across two joined visit codes")
            << store({S(1, "1", "40", kExample).mod("10517\n00")}) << visit << 20 << kMaleDeps << "" << "1:46/2";
        // The extra character shifts the first entry, yet 00017 still scores: its group is read at
        // a fixed distance before the code, not from the start of the entry.
        QTest::newRow("entries with a Chinese character")
            << store({S(1, "1", "40", "中1101000017-1200000023")}) << visit << 0 << kMaleDeps << "" << "1:41/2";
        // Even a threshold of -5 admits nothing here, since a syndrome that no code reached is not
        // a candidate with score 0.
        QTest::newRow("visit codes that reach nothing or score nothing")
            << store({S(1, "1", "40", kExample).mod("11000017")}) << QStringList{"99999", "1", ""} << -5
            << kMaleDeps << "" << "";
        QTest::newRow("malformed rule group is left out")
            << store({S(1, "1", "40", kExample).mod("1x00017-1050001", "0")}) << visit << 20 << kMaleDeps << ""
            << "1:41/2";
    }

    // Both engines get identical arguments and each is compared with the hand-computed text.
    // Comparing them only with each other would miss a mistake they share.
    void scores()
    {
        QFETCH(QVector<TDisease>, rules);
        QFETCH(QStringList, codes);
        QFETCH(int, outPre);
        QFETCH(QString, deps);
        QFETCH(QString, chief);
        QFETCH(QString, expected);
        QList<TIll> straight, compiled;
        oracle::GetIllBySymLst(codes, 4, outPre, 1, straight, deps, chief, rules, int(rules.size()));
        UAnalyzeShare::GetIllBySymLst(codes, 4, outPre, 1, compiled, deps, chief, rules, int(rules.size()));
        QCOMPARE(describe(compiled), expected);
        QCOMPARE(describe(straight), expected);
    }

    void candidateCopiesTheSyndrome()
    {
        // The texts set here contain brackets, book title marks and Chinese characters, so the
        // comparisons also show that they come through unchanged.
        TDisease d = S(7, "1", "40", kExample);
        d.Name = QStringLiteral("肝郁脾虚证（注）");
        d.Pre = QStringLiteral("[...]");
        d.reference = QStringLiteral("《伤寒论》");
        const QVector<TDisease> rules{d};
        QList<TIll> out;
        UAnalyzeShare::GetIllBySymLst({"00017", "00023"}, 4, 20, 1, out, kMaleDeps, QString(), rules, 1);
        QCOMPARE(out.size(), 1);
        QCOMPARE(out.first().Name, d.Name);
        QCOMPARE(out.first().Tre, d.Tre);
        QCOMPARE(out.first().Pre, d.Pre);
        // The constructor of S sets AcuId to ten times the id, hence 70 for syndrome 7.
        QCOMPARE(out.first().AcuId, 70);
        QCOMPARE(out.first().reference, d.reference);
        QCOMPARE(out.first().HintContent, QString());
        // MaxId bounds the scan; beyond the array nothing is read
        out.clear();
        // With a bound of 0 the single record is not looked at, although the codes would match it.
        UAnalyzeShare::GetIllBySymLst({"00017", "00023"}, 4, 20, 1, out, kMaleDeps, QString(), rules, 0);
        QVERIFY(out.isEmpty());
        UAnalyzeShare::GetIllBySymLst({"00017", "00023"}, 4, 20, 1, out, kMaleDeps, QString(), rules, 5);
        QCOMPARE(out.size(), 1);
    }
};

// A program of its own with a QCoreApplication: the engine is called directly on records built in
// memory, without a database or a display.
QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
