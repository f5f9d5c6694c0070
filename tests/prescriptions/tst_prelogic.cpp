// The formula window's model without widgets: herb chips from lists (malformed entries, duplicates,
// removals, moves), captions and names, adjustment lines against the patient's findings and their
// limit, combining lines, the loading by source through a small source, the consultation's requests;
// and the formula tree's rows, paste and save on a clinic file.
#include "common/TestInstall.h"
#include "consultation/ConsultationHooks.h"
#include "core/Dictionary.h"
#include "core/DictList.h"
#include "prescriptions/DiseaseTreeLogic.h"
#include "prescriptions/PreLogic.h"

#include <QtTest>
#include <map>

using namespace PreLogic;

namespace {
// Renders the shown chips in slot order as "name dosage unit". Hidden slots are skipped, so one
// list comparison checks the content, the order and that no gap is left between chips.
QStringList chipTexts(const ChipSet &set)
{
    QStringList out;
    for (const Chip &c : set.chips)
        if (c.shown)
            out << c.name + QLatin1Char(' ') + c.dosage + QLatin1Char(' ') + c.unit;
    return out;
}

// A source of fixed rows, recording what was asked.
class FakeSource : public Source {
public:
    // Reference formulas by syndrome id. A RefLink is filled in the order caption, herb list,
    // formula id.
    std::map<QString, QList<RefLink>> refs;
    std::map<QString, QString> taboos;
    std::map<QString, QString> bands; // children's bands by formula id
    std::map<QString, QString> names; // knowledge names by formula id
    // The clinic's own formulas by id: the herb list first, then the name.
    std::map<QString, std::pair<QString, QString>> own;
    std::map<QString, QString> knowledge;
    std::map<QString, QStringList> master;
    std::map<QString, QString> local;
    std::map<QString, QList<AdjustRow>> ownAdjust;      // by synId
    std::map<QString, QList<AdjustRow>> sharedAdjust;   // by synId + "/" + type
    // One acupuncture plan, handed out whatever syndrome or symptoms are asked for: the title,
    // then the encoded groups.
    std::optional<std::pair<QString, QString>> plan;
    // Log of the queries in call order, one string each, so a test can prove that a route was
    // taken or avoided. Only the methods that append to it can be checked this way; notes, local
    // formulas, plans and prices leave no trace.
    QStringList asked;

    // An unknown syndrome gives an empty list and not nullopt, so the loading sees "no formulas"
    // and not a failed read.
    std::optional<QList<RefLink>> refFormulas(const QString &synId) override
    {
        asked << "refs " + synId;
        return refs.count(synId) ? refs[synId] : QList<RefLink>();
    }
    // Looks a note up by id, and by name only while the id is empty. A non-empty id that is
    // unknown, such as a proposal's "0", finds nothing even when the name matches, so the caller
    // has to pass an empty id to be answered by name. With equal names the first id in map order
    // wins, because the id is no longer empty after the first hit.
    std::optional<FormulaNote> note(const QString &preId, const QString &name) override
    {
        QString id = preId;
        for (const auto &[k, n] : names)
            if (id.isEmpty() && n == name)
                id = k;
        // An id found in just one of the three maps still gives a note, with the other fields
        // empty. That lets a test supply a caution without a band, or a name without a caution.
        if (!taboos.count(id) && !bands.count(id) && !names.count(id))
            return std::nullopt;
        return FormulaNote{names.count(id) ? names[id] : QString(), taboos.count(id) ? taboos[id] : QString(),
                           bands.count(id) ? bands[id] : QString()};
    }
    std::optional<std::pair<QString, QString>> ownFormula(const QString &id) override
    {
        asked << "own " + id;
        if (!own.count(id))
            return std::nullopt;
        return own[id];
    }
    // Answers in the order of the ids asked and leaves unknown ids out, so the result can be
    // shorter than the request. The order matters to the caller: where two formulas share a herb,
    // the later one's dose wins.
    QList<std::pair<QString, QString>> knowledgeFormulas(const QStringList &ids) override
    {
        asked << "knowledge " + ids.join(',');
        QList<std::pair<QString, QString>> out;
        for (const QString &id : ids)
            if (knowledge.count(id))
                out << std::make_pair(knowledge[id], QString());
        return out;
    }
    QStringList masterHerbs(const QString &synId) override
    {
        asked << "master " + synId;
        return master.count(synId) ? master[synId] : QStringList();
    }
    // Only the id decides whether there is a formula; the name is passed straight back as the
    // link's caption.
    std::optional<RefLink> localFormula(const QString &preId, const QString &name) override
    {
        if (!local.count(preId))
            return std::nullopt;
        return RefLink{name, local[preId], preId};
    }
    // Own adjustments are found by syndrome id alone, shared ones by id and stored source type:
    // syndrome 55 opened from a master formula is looked up as "55/2". The log line has the same
    // parts, for example "adjust shared 1 0", and is written before the lookup, so queries without
    // a result are recorded too.
    std::optional<QList<AdjustRow>> adjustments(bool isOwn, const QString &synId, FormulaFrom type) override
    {
        asked << QStringLiteral("adjust %1 %2 %3").arg(isOwn ? "own" : "shared", synId).arg(stored(type));
        if (isOwn)
            return ownAdjust.count(synId) ? ownAdjust[synId] : QList<AdjustRow>();
        const QString k = synId + "/" + QString::number(stored(type));
        return sharedAdjust.count(k) ? sharedAdjust[k] : QList<AdjustRow>();
    }
    std::optional<std::pair<QString, QString>> acuPlan(const QString &, const QStringList &) override { return plan; }
    QString formulaHerbs(const QString &preId) override { return knowledge.count(preId) ? knowledge[preId] : QString(); }
    // A price derived from the id, so that different herbs get different prices.
    double herbPrice(const QString &id) override { return id.toDouble() / 1000.0; }
    double itemPrice(const QString &) override { return 10; }
    // Runs the real condition matching on a small dictionary built anew for each call. The
    // composer tests thereby cover the dictionary's rule itself and not an imitation of it.
    QString adjustText(const QString &patientIds, const QString &cond, const QString &symName) override
    {
        // The dictionary's test, with names "S<id>".
        TDictionary d;
        // Only these three symptoms have names. They are entered without leading zeros, while the
        // patient's findings in the tests are padded ("00012"), so a match also depends on the
        // padding being ignored.
        for (const QString &id : {QStringLiteral("12"), QStringLiteral("34"), QStringLiteral("56")}) {
            TAliease a;
            a.id = id;
            a.types = EntryType::Symptom;
            a.stdTag = QStringLiteral("1");
            a.name = "S" + id;
            d.LstAliases.add(a.name, a);
        }
        return d.GetPrAdjustSym(patientIds, cond, symName);
    }
};

// The starting composition of many tests: three herbs, 25 g in all. An entry is id, name, dosage
// and unit with commas between, and a bar separates the entries.
const QString kBase = QStringLiteral("1,当归,10,g|2,川芎,6,g|3,白芍,9,g");
} // namespace

// Qt Test runs each private slot as a test and takes the rows for a slot x from x_data. Each test
// builds its own chips, source and composer, so nothing carries over from one to the next. Most
// use hand-made rows; the tests on the children's versions' stored doses and on saving open a
// TestInstall with real databases.
class TestPreLogic : public QObject {
    Q_OBJECT

private slots:
    // ---- chips and names ----
    void setPreItem_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("caption");
        // Herb 1 comes twice: the later dose replaces the earlier one, but the chip keeps its
        // first position. The entry with three fields is dropped, so the caption counts three
        // herbs and 12 + 6 + 9 = 27 g.
        QTest::newRow("duplicate, a name with a blank, three fields")
            << "1,当归,10,g|2,川芎,6,g|1,当归,12,g|3,炙 甘草,9,g|4,熟地,15"
            << QStringList{"当归 12 g", "川芎 6 g", "炙 甘草 9 g"} << "四物汤(3味/27克)";
        // An entry with too many fields is dropped whole, like one with too few; its first four
        // fields are not used.
        QTest::newRow("five fields") << "1,当归,10,g,x|2,川芎,6,g" << QStringList{"川芎 6 g"} << "四物汤(1味/6克)";
        QTest::newRow("empty entries") << "||1,当归,10,g||" << QStringList{"当归 10 g"} << "四物汤(1味/10克)";
        // The blank after the unit is trimmed. The sum 10 + 6.5 = 16.5 shows that the caption
        // rounds to whole grams, while the chip keeps its 6.5.
        QTest::newRow("trailing blank") << "1,当归,10,g |2,川芎,6.5,g" << QStringList{"当归 10 g", "川芎 6.5 g"}
                                        << "四物汤(2味/17克)";
        // A dose in words keeps its chip and counts as a herb, but adds 0 to the weight: two
        // herbs, 6 g.
        QTest::newRow("dose no number") << "1,当归,适量,g|2,川芎,6,g" << QStringList{"当归 适量 g", "川芎 6 g"}
                                        << "四物汤(2味/6克)";
        QTest::newRow("nothing") << "" << QStringList{} << "四物汤(0味/0克)";
    }
    void setPreItem()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, chips);
        QFETCH(QString, caption);
        // The price function returns the id as a number, so the check below can tell that a chip
        // was priced by its own id.
        ChipSet set([](const QString &id) { return id.toDouble(); });
        set.SetPreItem(list);
        QCOMPARE(chipTexts(set), chips);
        // The name is given with its source in brackets, and the caption must drop that part
        // before adding the count and weight.
        QCOMPARE(set.caption(QStringLiteral("四物汤（和剂局方）")), caption);
        if (!chips.isEmpty())
            QCOMPARE(set.chips[0].price, set.chips[0].id.toDouble());
    }

    // Build -> Parse -> Build over names with blanks, quotes, commas and control characters.
    void herbListCarriesAnyName()
    {
        // Commas and bars are the separators of the stored list, so a name holding one would split
        // its entry or shift its fields when read back. These five names cover the separators,
        // blanks, quotes and control characters.
        const QList<PreLogic::HerbEntry> entries{{"1", "炙 甘草", "6", "g"},     {"2", "\"老\"姜", "3", "片"},
                                                 {"3", "甘草,炙", "6", "g"},     {"4", "甘\t草\x01", "6", "g"},
                                                 {"5", "当归|尾", "10", "g"}};
        const QString text = PreLogic::JoinHerbList(entries);
        const QList<PreLogic::HerbEntry> back = PreLogic::ParseHerbList(text);
        QCOMPARE(back.size(), entries.size());
        QCOMPARE(back.at(0).name, QStringLiteral("炙 甘草"));
        QCOMPARE(back.at(1).name, QStringLiteral("\"老\"姜"));
        // The separator inside the name has become its full-width form, which reads the same but
        // does not split. The bar in the last entry is treated likewise, and control characters
        // are taken out.
        QCOMPARE(back.at(2).name, QStringLiteral("甘草，炙"));
        QCOMPARE(back.at(3).name, QStringLiteral("甘草"));
        QCOMPARE(back.at(4).name, QStringLiteral("当归｜尾"));
        // Building the list again from the parsed entries gives the same text, so a name changes
        // at most once and repeated saving does not alter it further.
        QCOMPARE(PreLogic::JoinHerbList(back), text);
    }

    // A chip set holds at most 32 herbs. Of 40 entries the first 32 are kept in order and the rest
    // are dropped without a message, so the last slot, index 31, holds herb 32.
    void moreThan32HerbsAreDropped()
    {
        QStringList entries;
        for (int i = 1; i <= 40; ++i)
            entries << QStringLiteral("%1,药%1,3,g").arg(i);
        ChipSet set;
        set.SetPreItem(entries.join('|'));
        QCOMPARE(set.count(), 32);
        QCOMPARE(set.chips[31].name, QStringLiteral("药32"));
    }

    void removalsCloseTheGaps()
    {
        ChipSet set;
        set.SetPreItem(kBase);
        // The second argument lists herbs to take out; id and name are enough there, and an id
        // that is not on the chips is ignored. So 当归 goes, 川芎 is changed in place from 6 to 8 g,
        // and 熟地 joins at the end.
        set.SetPreItem(QStringLiteral("4,熟地,15,g|2,川芎,8,g"), QStringLiteral("1,当归|9,不在"));
        QCOMPARE(chipTexts(set), (QStringList{"川芎 8 g", "白芍 9 g", "熟地 15 g"}));
        // Slots behind the shown chips still exist and are only marked as not shown. Code that
        // walks the chips has to test the mark and not rely on the size of the container.
        QVERIFY(!set.chips[3].shown);
        set.remove(0);
        QCOMPARE(chipTexts(set), (QStringList{"白芍 9 g", "熟地 15 g"}));
        // The arguments are the slot and the direction. A move past the edge, or from a slot with
        // no shown chip, is refused with false and must leave the order alone.
        QVERIFY(set.move(1, -1));
        QCOMPARE(chipTexts(set), (QStringList{"熟地 15 g", "白芍 9 g"}));
        QVERIFY(!set.move(0, -1));
        QVERIFY(!set.move(5, 1));
        // After the move slot 1 holds 白芍, so the name returned below also proves that the slot
        // numbers follow the shown order.
        set.setDosage(1, QStringLiteral("适量"));
        QCOMPARE(set.firstBadDosage(), QStringLiteral("白芍"));
    }

    // Taking entries away spares herbs of the base formula. 熟地 was only added and goes. 当归 is in
    // the base and stays, at the raised 12 g and not the base's 10 g, because the deletion does
    // not put old doses back.
    void delPreItemKeepsTheBase()
    {
        ChipSet set;
        set.SetPreItem(kBase);
        set.SetPreItem(QStringLiteral("4,熟地,15,g|1,当归,12,g"));
        set.DelPreItem(QStringLiteral("4,熟地,15,g|1,当归,12,g"), kBase);
        QCOMPARE(chipTexts(set), (QStringList{"当归 12 g", "川芎 6 g", "白芍 9 g"}));
    }

    // The second tab tells herbs apart by name, and the first entry wins: 当归 under id 7 is ignored
    // and the dose stays 10 g. This is the reverse of the first tab, which goes by id and lets the
    // later dose win. The entry with three fields is dropped here as well.
    void secondTabGoesByName()
    {
        ChipSet set;
        set.SetPreItemSub(QStringLiteral("1,当归,10,g|7,当归,5,g|2,川芎,6"));
        QCOMPARE(chipTexts(set), QStringList{"当归 10 g"});
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("caption");
        QTest::newRow("full-width") << "桂枝汤（伤寒论）" << "桂枝汤" << "桂枝汤";
        QTest::newRow("half-width") << "小柴胡汤(加减)" << "小柴胡汤" << "小柴胡汤";
        // A bracket at the very start is kept, since cutting there would leave an empty name.
        QTest::newRow("leading bracket") << "(甲)方" << "(甲)方" << "(甲)方";
        // The row that separates the two functions: the link name loses only the last remark,
        // while the caption is cut at the first bracket of either width.
        QTest::newRow("both") << "甲(乙)丙（丁）" << "甲(乙)丙" << "甲";
        QTest::newRow("plain") << "四君子汤" << "四君子汤" << "四君子汤";
        // The children's mark belongs to the name, although it is written like a remark. Without
        // it the version would carry the adult formula's name, and the lookup by name would find
        // the wrong doses. A remark behind the mark is still cut, as the next row shows.
        QTest::newRow("children's version") << "止嗽散（小儿）" << "止嗽散（小儿）" << "止嗽散（小儿）";
        QTest::newRow("children's version, remark") << "止嗽散（小儿）(加减)" << "止嗽散（小儿）" << "止嗽散（小儿）";
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, link);
        QFETCH(QString, caption);
        QCOMPARE(RefLinkName(name), link);
        QCOMPARE(CaptionName(name), caption);
    }

    void combinedName_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::newRow("two formulas") << "A" << "B" << "A合B";
        // The herb pair title is no formula name of its own, so the other side's name is kept and
        // marked as modified. Only when both sides are pairs does the title itself remain.
        QTest::newRow("page pair") << "药对组方" << "B" << "B加减";
        QTest::newRow("window pair") << "A" << "药对组方" << "A加减";
        QTest::newRow("both pairs") << "药对组方" << "药对组方" << "药对组方";
    }
    void combinedName()
    {
        QFETCH(QString, page);
        QFETCH(QString, window);
        QFETCH(QString, name);
        QCOMPARE(CombinedName(page, window), name);
    }

    // ---- adjustments ----
    void conditionAgainstFindings_data()
    {
        QTest::addColumn<QString>("cond");
        QTest::addColumn<QString>("patient");
        QTest::addColumn<QString>("shown");
        // A comma joins groups that must all be met, and a bar separates alternatives within a
        // group: "12|34,56" asks for 12 or 34, and also for 56. The text shows one finding for
        // each group, here S34 and S56.
        QTest::newRow("both groups") << "12|34,56" << "00034,00056" << "S34，S56";
        // With both alternatives present, only the first one written in the condition is named:
        // S12, not S34.
        QTest::newRow("first alternative") << "12|34,56" << "00012,00034,00056" << "S12，S56";
        QTest::newRow("one group missing") << "12|34,56" << "00034" << "";
        QTest::newRow("no findings") << "12|34,56" << "" << "";
        // A line without a condition is shown even for a patient without findings, under its own
        // stored text.
        QTest::newRow("no condition") << "" << "" << "肝火";
    }
    // Takes the condition through the whole loading and not just the dictionary call. The own mark
    // and syndrome 7 lead to the single stored line. The patient's findings have to be set before
    // load(), which decides which lines are shown.
    void conditionAgainstFindings()
    {
        QFETCH(QString, cond);
        QFETCH(QString, patient);
        QFETCH(QString, shown);
        FakeSource src;
        src.ownAdjust["7"] = {AdjustRow{cond, QStringLiteral("肝火"), QStringLiteral("5,栀子,10,g|6,黄芩,9,g"), {}, {}, {}}};
        Composer c(&src);
        OpenRequest r;
        r.SynId = QStringLiteral("7");
        r.PrSelf = 1;
        r.gHerbIds = kBase;
        c.open(r);
        c.patientSymIds = patient;
        c.load();
        QCOMPARE(c.adjust.lines[0].shown, !shown.isEmpty());
        QCOMPARE(c.adjust.lines[0].symText, shown);
        if (!shown.isEmpty())
            QCOMPARE(c.adjust.lines[0].herbText, QStringLiteral("栀子,黄芩"));
    }

    // Three lines may be applied at once. Each line here adds one herb of its own, so the chip
    // count follows the applied lines: 3 + 3 = 6, then 5 after one is cancelled. A toggle answers
    // with an empty string when it worked and with the message to show when it was refused.
    void atMostThreeLines()
    {
        ChipSet chips;
        chips.SetPreItem(kBase);
        AdjustPanel p;
        for (int i = 0; i < 4; ++i)
            QVERIFY(p.SetHerbAdjust(QStringLiteral("症%1").arg(i), {}, {}, {}, {}, QStringLiteral("%1,加%1,5,g").arg(10 + i)));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(p.toggle(i, chips, kBase, {}), QString());
        QCOMPARE(p.pjAddTimes, 3);
        QCOMPARE(p.toggle(3, chips, kBase, {}), QStringLiteral("最多能添加三组"));
        // A refused toggle must leave the line, the chips and the counter as they were; otherwise
        // the button and the formula would disagree.
        QVERIFY(!p.lines[3].applied);
        QCOMPARE(chips.count(), 6);
        // "取消" takes the line's herbs away; another line can then be added.
        QCOMPARE(p.lines[1].button(), QStringLiteral("取消"));
        QCOMPARE(p.toggle(1, chips, kBase, {}), QString());
        QCOMPARE(p.lines[1].button(), QStringLiteral("添加"));
        QCOMPARE(chips.count(), 5);
        QCOMPARE(p.toggle(3, chips, kBase, {}), QString());
        QCOMPARE(p.pjAddTimes, 3);
    }

    // Applying takes 川芎 out, raises 当归 from 10 to 15 g and adds 砂仁. Cancelling takes away only 砂仁:
    // 当归 is in the base, so it stays and keeps 15 g, and 川芎 does not come back. A cancel is
    // therefore not an exact undo.
    void cancelKeepsTheBaseAndDoesNotRestoreRemovals()
    {
        ChipSet chips;
        chips.SetPreItem(kBase);
        AdjustPanel p;
        p.SetHerbAdjust(QStringLiteral("纳差"), {}, QStringLiteral("2,川芎"), {}, {}, QStringLiteral("1,当归,15,g|8,砂仁,6,g"));
        p.toggle(0, chips, kBase, {});
        QCOMPARE(chipTexts(chips), (QStringList{"当归 15 g", "白芍 9 g", "砂仁 6 g"}));
        p.toggle(0, chips, kBase, {});
        QCOMPARE(chipTexts(chips), (QStringList{"当归 15 g", "白芍 9 g"}));
    }

    void combiningLine()
    {
        ChipSet chips;
        chips.SetPreItem(kBase);
        AdjustPanel p;
        p.SetHerbAdjust(QStringLiteral("血虚"), {}, {}, {}, {}, QStringLiteral("8,砂仁,6,g"));
        // This line names a whole formula by id. Applying it replaces the composition by that
        // formula plus the line's own herbs, instead of adding to the chips.
        p.SetHerbAdjust(QStringLiteral("气虚"), QStringLiteral("黄芪"), {}, QStringLiteral("四君子汤"), QStringLiteral("3008"),
                        QStringLiteral("20,黄芪,15,g"));
        QCOMPARE(p.lines[1].herbText, QStringLiteral("四君子汤加 黄芪"));
        // The panel has no source of its own; the caller passes a function that gives a formula's
        // herbs by id. Lines that only add herbs work without one, as the empty argument in the
        // tests above shows.
        const auto herbsOf = [](const QString &id) {
            return id == QLatin1String("3008") ? QStringLiteral("30,人参,9,g|31,白术,9,g") : QString();
        };
        p.toggle(0, chips, kBase, herbsOf);
        p.toggle(1, chips, kBase, herbsOf);
        // The base and the 砂仁 of the first line are both gone. The first line therefore counts as
        // not applied and the counter starts again at 1. The caption takes the combined formula's
        // name, with 9 + 9 + 15 = 33 g.
        QCOMPARE(chipTexts(chips), (QStringList{"人参 9 g", "白术 9 g", "黄芪 15 g"}));
        QCOMPARE(p.preNameTmp, QStringLiteral("四君子汤"));
        QVERIFY(!p.lines[0].applied);
        QCOMPARE(p.pjAddTimes, 1);
        QCOMPARE(chips.caption(p.preNameTmp), QStringLiteral("四君子汤(3味/33克)"));
        // Cancelling a combining line brings back the whole base with its doses, unlike an
        // ordinary line. The temporary name is cleared as well, so that the caption returns to the
        // opened formula.
        p.toggle(1, chips, kBase, herbsOf);
        QCOMPARE(chipTexts(chips), (QStringList{"当归 10 g", "川芎 6 g", "白芍 9 g"}));
        QVERIFY(p.preNameTmp.isEmpty());
        QCOMPARE(p.pjAddTimes, 0);
    }

    // ---- loading by source ----
    void loadsBySource()
    {
        // One composer goes through all the openings below, so each open() also has to clear what
        // the one before left behind: herbs, lines, links and tabs.
        FakeSource src;
        src.knowledge["11"] = QStringLiteral("1,当归,10,g|2,川芎,6,g");
        src.knowledge["12"] = QStringLiteral("2,川芎,8,g|3,白芍,9,g");
        src.master["55"] = {QStringLiteral("4,熟地,12,g")};
        src.local["3001"] = QStringLiteral("5,天麻,9,g");
        src.taboos["3001"] = QStringLiteral("孕妇慎用");
        src.sharedAdjust["55/2"] = {AdjustRow{{}, QStringLiteral("头痛甚"), QStringLiteral("9,菊花,10,g"), {}, {}, {}}};
        Composer c(&src);

        OpenRequest r;
        r.FromType = FormulaFrom::Knowledge;
        // Several formula ids are merged in the order given. 川芎 is in both, so it keeps the place
        // from the first formula and takes the 8 g of the second.
        r.preId = QStringLiteral("11,12");
        c.open(r);
        c.load();
        QCOMPARE(chipTexts(c.herbs), (QStringList{"当归 10 g", "川芎 8 g", "白芍 9 g"}));

        r = OpenRequest();
        // A master formula's herbs are read by the syndrome id, and its adjustments under the same
        // id with stored type 2, the key "55/2" above.
        r.FromType = FormulaFrom::Master;
        r.SynId = r.preId = QStringLiteral("55");
        r.preName = QStringLiteral("四物汤");
        c.open(r);
        c.load();
        QCOMPARE(chipTexts(c.herbs), QStringList{"熟地 12 g"});
        QCOMPARE(c.adjust.lines[0].symText, QStringLiteral("头痛甚"));
        QCOMPARE(c.caption1(), QStringLiteral("四物汤(1味/12克)"));

        r = OpenRequest();
        // A single link is opened as a list of one, already selected. Its herbs come from the
        // local formula with that id, and the caution is headed by the formula's name.
        r.FromType = FormulaFrom::RefLink;
        r.title = r.preName = QStringLiteral("天麻钩藤饮");
        r.SynId = r.preId = QStringLiteral("3001");
        c.open(r);
        c.load();
        QVERIFY(c.listPanel);
        QCOMPARE(c.links.size(), 1);
        QCOMPARE(c.selectedLink, 0);
        QCOMPARE(chipTexts(c.herbs), QStringList{"天麻 9 g"});
        QCOMPARE(c.taboo, QStringLiteral("【注意事项】\n天麻钩藤饮\n孕妇慎用"));

        // A request that brings its herbs needs no source type. A second herb list is enough to
        // open the second tab, which has its own name and its own count.
        r = OpenRequest();
        r.gHerbIds = QStringLiteral("1,当归,10,g");
        r.gHerbIdsSub = QStringLiteral("2,川芎,6,g");
        r.preSubName = QStringLiteral("乙方");
        r.Useway = QStringLiteral("水煎服");
        c.open(r);
        c.load();
        QVERIFY(c.secondTab);
        QCOMPARE(c.caption2(), QStringLiteral("乙方(1味/6克)"));
        QCOMPARE(c.hint, QStringLiteral("用法：水煎服"));
    }

    // "应用方剂" beyond the herbs: the page's name, the visit's origin, the syndrome into the findings.
    void applyRules_data()
    {
        // Each row gives the window's state first and the expected changes to the page after it.
        // An expected -1 stands for an optional without a value, meaning that the page keeps what
        // it has; 0 is a real origin and must not be mixed up with it.
        QTest::addColumn<int>("from");        // FormulaFrom as stored
        QTest::addColumn<bool>("refList");    // the window lists the syndrome's reference formulas
        QTest::addColumn<QString>("preName");
        QTest::addColumn<QString>("synName");
        QTest::addColumn<int>("diagnoses");   // chips already in the diagnosis list
        QTest::addColumn<QString>("synBj");   // the pathogenesis note as written
        QTest::addColumn<QString>("pageName");
        QTest::addColumn<int>("pageOrigin");  // -1: left as it is
        QTest::addColumn<bool>("chip");
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<int>("synOrigin");   // -1: left as it is
        QTest::newRow("herbs, no syndrome") << 0 << false << "甲方" << "" << 0 << "" << "甲方" << 0 << false << false << -1;
        QTest::newRow("knowledge with syndrome")
            << 1 << false << "四物汤" << "血虚证" << 0 << "" << "四物汤" << 1 << true << true << 1;
        // A master formula leaves the visit's origin alone but still marks the syndrome's origin
        // with 2.
        QTest::newRow("master: no page origin") << 2 << false << "四物汤" << "血虚证" << 0 << "" << "四物汤" << -1 << true
                                                << true << 2;
        // A link without a formula name falls back on the window's title, so the page does not end
        // up with an empty name.
        QTest::newRow("link named by title") << 3 << false << "" << "" << 0 << "" << "窗口标题" << -1 << false << false
                                             << -1;
        QTest::newRow("link with a name") << 3 << false << "天麻钩藤饮" << "" << 0 << "" << "天麻钩藤饮" << -1 << false
                                          << false << -1;
        // Existing work is respected: with a diagnosis in the list no chip is added, and a written
        // note is not overwritten. The syndrome's origin is set all the same.
        QTest::newRow("diagnosis there, note written")
            << 1 << false << "四物汤" << "血虚证" << 2 << "血虚失养" << "四物汤" << 1 << false << false << 1;
        // A note of blanks and line breaks counts as empty. Chip and prompt are decided
        // separately, so the prompt is set here although the diagnosis list is not empty.
        QTest::newRow("blank note takes the prompt")
            << 1 << false << "四物汤" << "血虚证" << 1 << "  \n" << "四物汤" << 1 << false << true << 1;
        QTest::newRow("reference list leaves the findings")
            << 0 << true << "天麻钩藤饮" << "肝阳上亢证" << 0 << "" << "天麻钩藤饮" << 0 << false << false << -1;
    }
    void applyRules()
    {
        QFETCH(int, from);
        QFETCH(bool, refList);
        QFETCH(QString, preName);
        QFETCH(QString, synName);
        QFETCH(int, diagnoses);
        QFETCH(QString, synBj);
        QFETCH(QString, pageName);
        QFETCH(int, pageOrigin);
        QFETCH(bool, chip);
        QFETCH(bool, prompt);
        QFETCH(int, synOrigin);
        // No source and no load() are needed: the rules follow from the opened request and the two
        // facts about the page passed in.
        Composer c;
        OpenRequest r;
        r.title = QStringLiteral("窗口标题");
        r.FromType = formulaFrom(from);
        r.PreType = refList ? OpenKind::SyndromeRefs : OpenKind::Formula;
        r.preName = preName;
        r.synName = synName;
        r.SynId = QStringLiteral("2001");
        c.open(r);
        const ApplyRules a = c.applyRules({diagnoses, synBj});
        QCOMPARE(a.pageName, pageName);
        QCOMPARE(a.pageOrigin.value_or(-1), pageOrigin);
        // This holds in the reference list row too: the syndrome is still placed there, although
        // no chip, prompt or origin comes with it.
        QCOMPARE(a.placeSyndrome, !synName.isEmpty());
        QCOMPARE(a.diagnosis.has_value(), chip);
        if (chip) {
            QCOMPARE(a.diagnosis->id, QStringLiteral("2001"));
            QCOMPARE(a.diagnosis->ids, QStringLiteral("2001"));
            QCOMPARE(a.diagnosis->caption, synName);
            QCOMPARE(a.diagnosis->classId, QStringLiteral("10"));
            QCOMPARE(a.diagnosis->gender, QStringLiteral("3"));
            QCOMPARE(a.diagnosis->childTag, QStringLiteral("0"));
            QCOMPARE(a.diagnosis->primaryTag, QStringLiteral("0"));
        }
        QCOMPARE(a.synBj.has_value(), prompt);
        if (prompt)
            QCOMPARE(*a.synBj, kSynBjPrompt);
        QCOMPARE(a.synOrigin.value_or(-1), synOrigin);
    }

    void referenceListOfASyndrome()
    {
        FakeSource src;
        src.refs["2001"] = {RefLink{QStringLiteral("天麻钩藤饮"), QStringLiteral("5,天麻,9,g"), QStringLiteral("3001")},
                            RefLink{QStringLiteral("镇肝熄风汤"), QStringLiteral("6,牛膝,30,g"), QStringLiteral("3002")}};
        // The request does not set a source type, yet the lines are found under type 1: the
        // reference list asks for its adjustments as knowledge formulas.
        src.sharedAdjust["2001/1"] = {AdjustRow{{}, QStringLiteral("失眠多梦"), QStringLiteral("7,酸枣仁,15,g"), {}, {}, {}}};
        Composer c(&src);
        OpenRequest r;
        r.PreType = OpenKind::SyndromeRefs;
        r.SynId = QStringLiteral("2001");
        r.title = QStringLiteral("肝阳上亢证 方剂");
        c.open(r);
        c.load();
        QVERIFY(c.listPanel);
        QCOMPARE(c.preName, QStringLiteral("天麻钩藤饮"));
        QCOMPARE(chipTexts(c.herbs), QStringList{"天麻 9 g"});
        QCOMPARE(c.adjust.lines[0].symText, QStringLiteral("失眠多梦"));
        // Applies a line first, so that choosing another link has something to clear. The new
        // formula must appear without 酸枣仁, with the line's button back at its start and the
        // counter at 0; otherwise the limit of three would count lines of a formula no longer
        // shown.
        c.toggleAdjust(0);
        c.selectLink(1);
        QCOMPARE(chipTexts(c.herbs), QStringList{"牛膝 30 g"});
        QCOMPARE(c.adjust.lines[0].button(), QStringLiteral("添加"));
        QCOMPARE(c.adjust.pjAddTimes, 0);
        // Resetting gives back the plain window: default title, no link list, ordinary formula
        // kind.
        c.reset();
        QCOMPARE(c.title, QStringLiteral("方剂"));
        QVERIFY(!c.listPanel);
        QCOMPARE(c.PreType, OpenKind::Formula);
    }

    void ownProposalOffersTheClinicsAdjustments()
    {
        ConsultationHooks::PreWindowOpen o;
        o.from = ConsultationHooks::PreWindowOpen::From::Proposal;
        o.args.SynId = QStringLiteral("1");
        o.args.preId = QStringLiteral("0");
        o.args.gHerbIds = kBase;
        // The group id decides whose formula the proposal is: 1 turns into the own mark of the
        // request, 0 into a shared one.
        o.args.PreGrpId = 1;
        o.args.preName = QStringLiteral("自拟平肝定眩汤");
        const OpenRequest r = RequestFor(o);
        QCOMPARE(r.PrSelf, 1);

        FakeSource src;
        src.ownAdjust["1"] = {AdjustRow{{}, QStringLiteral("肝火偏旺"), QStringLiteral("5,栀子,10,g"), {}, {}, {}}};
        Composer c(&src);
        c.open(r);
        c.load();
        QCOMPARE(chipTexts(c.herbs), (QStringList{"当归 10 g", "川芎 6 g", "白芍 9 g"}));
        QCOMPARE(c.adjust.lines[0].symText, QStringLiteral("肝火偏旺"));
        // The herbs came with the request, so only the log shows which adjustments were asked for:
        // the own ones of syndrome 1, with stored type 0.
        QVERIFY(src.asked.contains(QStringLiteral("adjust own 1 0")));

        // A knowledge proposal asks the shared adjustments of its source.
        o.args.PreGrpId = 0;
        src.asked.clear();
        c.open(RequestFor(o));
        c.load();
        QVERIFY(src.asked.contains(QStringLiteral("adjust shared 1 0")));

        // Each opening starts anew: an own mark of an earlier opening does not stay.
        o.from = ConsultationHooks::PreWindowOpen::From::Card;
        // The herbs are put into the arguments on purpose: a card's request must not pass them on.
        o.args.gHerbIds = kBase;
        const OpenRequest card = RequestFor(o);
        QCOMPARE(card.PrSelf, 0);
        QVERIFY(card.gHerbIds.isEmpty());
    }

    // The own mark goes before the source type. Although the request says master formula, the
    // herbs and the name come from the clinic's own formula 4, and the log proves that the master
    // table was not asked.
    void ownFormulaFromTheTree()
    {
        FakeSource src;
        src.own["4"] = {QStringLiteral("1,当归,10,g"), QStringLiteral("自拟方甲")};
        Composer c(&src);
        OpenRequest r;
        r.PrSelf = 1;
        r.FromType = FormulaFrom::Master;
        r.SynId = r.preId = QStringLiteral("4");
        c.open(r);
        c.load();
        QCOMPARE(c.preName, QStringLiteral("自拟方甲"));
        QCOMPARE(chipTexts(c.herbs), QStringList{"当归 10 g"});
        QVERIFY(!src.asked.contains(QStringLiteral("master 4")));
    }

    void acupunctureProposal()
    {
        FakeSource src;
        src.plan = std::make_pair(QStringLiteral("眩晕针灸方案"),
                                  QStringLiteral("-1,主穴|2201,百会|2202,风池|-2,泻法&-1,配穴|2203,太冲"));
        Composer c(&src);
        // Tells the composer which points are already on the therapy page. 风池 is reported as
        // there, so it is left out and the first group keeps one of its two points.
        c.onTherapyPage = [](const QString &id) { return id == QLatin1String("2202"); };
        OpenRequest r;
        r.SynId = QStringLiteral("2001");
        r.PrimaryId = QStringLiteral("1311");
        c.open(r);
        c.load();
        QVERIFY(c.acuTab);
        QCOMPARE(c.acu[0].title, QStringLiteral("主穴"));
        QCOMPARE(c.acu[0].method, QStringLiteral("泻法"));
        QCOMPARE(c.acu[0].items.size(), 1);
        QCOMPARE(c.acu[1].title, QStringLiteral("配穴"));
        QVERIFY(c.acu[1].shown);
        // Groups are proposed without a tick, so nothing is taken over until the user chooses a
        // group.
        QVERIFY(c.tickedGroups().isEmpty());
        c.acu[1].ticked = true;
        QCOMPARE(c.tickedGroups().size(), 1);

        // No symptom ids: no proposal.
        r.PrimaryId.clear();
        // The source would still hand out its plan, so the missing tab shows that the composer
        // itself requires the symptom ids, and that opening again clears the old proposal.
        c.open(r);
        c.load();
        QVERIFY(!c.acuTab);
    }

    // The groups proposed for a child carry the children's rule in their methods, those for an adult not.
    void acupunctureProposalForAChild_data()
    {
        QTest::addColumn<bool>("child");
        QTest::newRow("child") << true;
        QTest::newRow("adult") << false;
    }
    void acupunctureProposalForAChild()
    {
        QFETCH(bool, child);
        FakeSource src;
        src.plan = std::make_pair(QStringLiteral("感冒针灸方案"),
                                  QStringLiteral("-1,主穴|2201,百会|2202,风池|-2,毫针泻法留针30分钟&-1,配穴|2203,大椎"));
        Composer c(&src);
        OpenRequest r;
        r.SynId = QStringLiteral("2002");
        r.PrimaryId = QStringLiteral("1357");
        c.open(r);
        // The child mark is set before load(), because the groups and their methods are put
        // together there.
        c.childPatient = child;
        c.load();
        const QString rule = QStringLiteral("小儿不宜留针；囟门未闭者头顶部腧穴不宜针刺");
        QCOMPARE(c.acu[0].method, child ? QStringLiteral("毫针泻法留针30分钟；") + rule : QStringLiteral("毫针泻法留针30分钟"));
        QCOMPARE(c.acu[1].method, child ? rule : QString());
        c.acu[0].ticked = true;
        // The rule must also reach the groups handed on to the page, not just the ones displayed.
        QCOMPARE(c.tickedGroups().value(0).method.contains(rule), child);
    }

    void dosagesMustBeNumbers()
    {
        Composer c;
        OpenRequest r;
        r.gHerbIds = QStringLiteral("1,当归,10,g|2,川芎,适量,g");
        c.open(r);
        c.load();
        QCOMPARE(c.checkDosages(), QStringLiteral("川芎剂量只能为数字"));
        // Zero is refused with the same message as words, although it is a number. An empty answer
        // from the check means that all doses can be used.
        c.herbs.setDosage(1, QStringLiteral("0"));
        QCOMPARE(c.checkDosages(), QStringLiteral("川芎剂量只能为数字"));
        c.herbs.setDosage(1, QStringLiteral("6"));
        QCOMPARE(c.checkDosages(), QString());
    }

    // ---- the formula tree ----
    void gridRows()
    {
        using DiseaseTreeLogic::GridRows;
        // An entry with too few or too many fields becomes an empty row here and is not dropped as
        // it is on the chips. The herbs behind it keep their row numbers: 熟地 stays fourth.
        const auto rows = GridRows(QStringLiteral("1,当归,10,g|2,川芎,6|3,白芍,9,g,x|4,熟地,12,g"));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].name, QStringLiteral("当归"));
        QVERIFY(rows[1].name.isEmpty() && rows[2].name.isEmpty());
        QCOMPARE(rows[3].name, QStringLiteral("熟地"));
    }

    void paste_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("message");
        // The unit 克 is stored as g, and a blank between name and dose does no harm. The next row
        // adds the pause comma as separator and a trailing comma that must not produce an empty
        // herb.
        QTest::newRow("grams and g") << "当归 10克，川芎6g" << QStringList{"1,当归,10,g", "2,川芎,6,g"} << "";
        QTest::newRow("pause comma") << "当归10g、川芎6g," << QStringList{"1,当归,10,g", "2,川芎,6,g"} << "";
        // One unknown herb rejects the whole paste, including the 当归 that was found, so that no
        // partial formula gets into the grid unnoticed. The message names the herb.
        QTest::newRow("unknown herb") << "当归10g，不知草5g" << QStringList{} << "不知草未收录";
    }
    void paste()
    {
        QFETCH(QString, clip);
        QFETCH(QStringList, rows);
        QFETCH(QString, message);
        // The lookup signals an unknown herb by the id "0", not by an empty string.
        const auto p = DiseaseTreeLogic::PasteHerbs(clip, [](const QString &name) {
            return name == QStringLiteral("当归") ? QStringLiteral("1") : name == QStringLiteral("川芎") ? QStringLiteral("2")
                                                                                                       : QStringLiteral("0");
        });
        QStringList got;
        for (const auto &r : p.rows)
            got << QStringList{r.id, r.name, r.dosage, r.unit}.join(',');
        QCOMPARE(got, rows);
        QCOMPARE(p.message, message);
    }

    // The adjustments of a syndrome that lists a children's version add their herbs at the version's
    // fraction of the stored adult dose, from the syndrome's reference list and from a card's link, on
    // the shipped knowledge; an adult formula's lines keep the stored dose.
    void childrensVersionScalesItsAdjustments()
    {
        TestInstall::Options o;
        o.knowledge = true;
        TestInstall inst(o);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        TDictionary dict;
        // The aliases and the price list have to be loaded before the dictionary is used by the
        // source.
        QVERIFY(dict.GetAliases() && dict.GetHerbPriceList());
        DbSource src(inst.dm(), dict);
        const auto doses = [](const ChipSet &set) {
            std::map<QString, double> out;
            for (const HerbEntry &e : set.shownEntries())
                out[e.name] = e.dosage.toDouble();
            return out;
        };
        const auto syn = inst.query("remote_ai_tcm", "SELECT ID, Name FROM syn");
        QVERIFY(syn);
        int versions = 0, lines = 0;
        // Goes through each syndrome of the shipped knowledge, each formula it lists and each
        // shown line, so that new data is covered without changing the test.
        for (int s = 0; s < syn->rowCount(); ++s) {
            Composer c(&src);
            OpenRequest r;
            r.PreType = OpenKind::SyndromeRefs;
            r.SynId = syn->text(s, 0);
            c.open(r);
            c.load();
            for (int i = 0; i < c.links.size(); ++i) {
                c.selectLink(i);
                // The band is the version's stored one, and its caution says the same.
                const auto note = src.note(c.links[i].preId, QString());
                QVERIFY(note);
                const int div = ChildBandDivisor(note->name, note->childBand);
                QCOMPARE(c.adjust.divisor, div);
                QVERIFY(div >= 1);
                static const QRegularExpression worded(QStringLiteral("此为小儿用量（约成人量的1/(\\d+)"));
                // An adult formula's caution has no such wording: the capture is then empty,
                // converts to 0 and is raised to 1, the divisor of an adult formula. For a
                // version, the number in the text must equal the stored band.
                QCOMPARE(qMax(1, worded.match(note->taboo).captured(1).toInt()), div);
                versions += div > 1 ? 1 : 0;
                // The doses before any line is applied. A herb already in the formula may lawfully
                // stay above the line's share, so the upper limit below needs them.
                const auto base = doses(c.herbs);
                for (int l = 0; l < AdjustPanel::kLines; ++l) {
                    if (!c.adjust.lines[size_t(l)].shown)
                        continue;
                    ++lines;
                    QVERIFY(c.toggleAdjust(l).isEmpty());
                    const auto now = doses(c.herbs);
                    for (const HerbEntry &e : ParseHerbList(c.adjust.lines[size_t(l)].adjustHerIds)) {
                        const QString where = syn->text(s, 1) + QLatin1Char(' ') + c.links[i].caption + QLatin1Char(' ') + e.name;
                        const double band = e.dosage.toDouble() / div;
                        // The dose may not exceed the larger of the line's share and what the
                        // formula already had. The tiny addition only absorbs floating point
                        // error.
                        QVERIFY2(now.count(e.name) && now.at(e.name) <= std::max(band, base.count(e.name) ? base.at(e.name) : 0.0) + 1e-9,
                                 qPrintable(where));
                        // The lower limit allows for rounding to one decimal: 10 g at a third is
                        // 3.33, which becomes 3.3.
                        QVERIFY2(now.at(e.name) >= band - 0.1, qPrintable(where));
                    }
                    // Cancels the line before the next one is tried. At most one is applied at a
                    // time, so the limit of three cannot refuse a line halfway through.
                    QVERIFY(c.toggleAdjust(l).isEmpty());
                }
            }
        }
        // Guards against passing on nothing: with no versions or no lines in the data, the loops
        // above would check nothing and still succeed.
        QVERIFY(versions >= 5 && lines >= 10);

        // A card's link opens the version itself: 头痛身痛甚 adds 白芷 and raises 羌活 to the band's dose.
        const auto formula = [&](const QString &name) {
            return inst.query("remote_ai_tcm", "SELECT preid FROM pre WHERE prename = ?", {name})->text(0, 0);
        };
        Composer c(&src);
        OpenRequest r;
        r.FromType = FormulaFrom::Knowledge;
        r.SynId = inst.query("remote_ai_tcm", "SELECT ID FROM syn WHERE Name = ?", {QStringLiteral("风寒束表证")})->text(0, 0);
        r.preId = formula(QStringLiteral("荆防败毒散（小儿）"));
        c.open(r);
        c.load();
        // The version is stored with half the adult dose. 羌活 starts at 3 g and the line raises it
        // to 5. 白芷 is new and comes in at 5 g, half of the 10 g that the adult formula gets below.
        QCOMPARE(c.adjust.divisor, 2);
        QCOMPARE(doses(c.herbs).at(QStringLiteral("羌活")), 3.0);
        int line = -1;
        // The line is found by its text, because its position among the lines depends on the
        // stored data.
        for (int l = 0; l < AdjustPanel::kLines; ++l)
            if (c.adjust.lines[size_t(l)].shown && c.adjust.lines[size_t(l)].symText == QStringLiteral("头痛身痛甚"))
                line = l;
        QVERIFY(line >= 0);
        QVERIFY(c.toggleAdjust(line).isEmpty());
        QCOMPARE(doses(c.herbs).at(QStringLiteral("羌活")), 5.0);
        QCOMPARE(doses(c.herbs).at(QStringLiteral("白芷")), 5.0);
        // The adult formula's line adds the stored dose.
        r.preId = formula(QStringLiteral("荆防败毒散"));
        c.open(r);
        c.load();
        QCOMPARE(c.adjust.divisor, 1);
        // The same line number can be used again because only the formula changed; the lines
        // belong to the syndrome, which is the same. Opening anew has also cleared the applied
        // mark, so this toggle adds and does not cancel.
        QVERIFY(c.toggleAdjust(line).isEmpty());
        QCOMPARE(doses(c.herbs).at(QStringLiteral("白芷")), 10.0);
    }

    // A children's version whose stored band is missing or damaged adds nothing: the line tells why and
    // the chips keep the version's doses (never the adult dose the knowledge stores for the line). The
    // band is read from the data, whatever the caution's wording says.
    void childBandMissingOrDamaged_data()
    {
        QTest::addColumn<QString>("band");
        QTest::addColumn<double>("baizhi"); // 白芷 on the chips after the line; 0: refused
        QTest::newRow("stored band") << "1/2" << 5.0;
        // 10 g divided by 3 is 3.33 and is rounded to one decimal.
        QTest::newRow("band of a third") << "1/3" << 3.3;
        QTest::newRow("missing") << "" << 0.0;
        QTest::newRow("words") << "半量" << 0.0;
        // A share of the whole dose is no band for a children's version. Accepting it would add
        // the full adult dose, so it is refused like a missing one.
        QTest::newRow("whole dose") << "1/1" << 0.0;
        QTest::newRow("divide by zero") << "1/0" << 0.0;
        QTest::newRow("no share") << "2" << 0.0;
        // Blanks around the band are trimmed, so this works like the plain "1/2".
        QTest::newRow("padded") << " 1/2 " << 5.0;
    }
    void childBandMissingOrDamaged()
    {
        QFETCH(QString, band);
        QFETCH(double, baizhi);
        TestInstall::Options o;
        o.knowledge = true;
        TestInstall inst(o);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        const QString version = QStringLiteral("荆防败毒散（小儿）");
        // The band is changed in the local file before the source is created and the formula
        // loaded, so the loading already meets the changed value.
        QVERIFY(inst.exec("loc", "UPDATE pre SET childBand = ? WHERE name = ?", {band, version}));
        TDictionary dict;
        QVERIFY(dict.GetAliases() && dict.GetHerbPriceList());
        DbSource src(inst.dm(), dict);
        Composer c(&src);
        OpenRequest r;
        r.FromType = FormulaFrom::Knowledge;
        r.SynId = inst.query("remote_ai_tcm", "SELECT ID FROM syn WHERE Name = ?", {QStringLiteral("风寒束表证")})->text(0, 0);
        r.preId = inst.query("remote_ai_tcm", "SELECT preid FROM pre WHERE prename = ?", {version})->text(0, 0);
        r.preName = version;
        c.open(r);
        c.load();
        // The caution still says 1/2: the band is not taken from it.
        QVERIFY(c.taboo.contains(QStringLiteral("此为小儿用量（约成人量的1/2")));
        // Keeps the complete list, doses included, since a refusal must not change even one dose.
        const QString before = c.herbs.herbList();
        int line = -1;
        for (int l = 0; l < AdjustPanel::kLines; ++l)
            if (c.adjust.lines[size_t(l)].shown && c.adjust.lines[size_t(l)].symText == QStringLiteral("头痛身痛甚"))
                line = l;
        QVERIFY(line >= 0);
        const QString msg = c.toggleAdjust(line);
        // For a refused band three things must hold together: the message is given, the chips are
        // unchanged and the line is not marked as applied. The check of the dose further down is
        // for usable bands only.
        if (baizhi == 0) {
            QCOMPARE(msg, kMsgNoChildBand);
            QCOMPARE(c.herbs.herbList(), before);
            QVERIFY(!c.adjust.lines[size_t(line)].applied);
            return;
        }
        QVERIFY(msg.isEmpty());
        double got = 0;
        for (const HerbEntry &e : c.herbs.shownEntries())
            if (e.name == QStringLiteral("白芷"))
                got = e.dosage.toDouble();
        QCOMPARE(got, baizhi);
    }

    // Every way the window opens a formula tells its caution and, for a children's version, its band:
    // a knowledge formula by id, a proposal's herbs by the formula's name, the clinic's own formula by
    // its name alone.
    void cautionAndBandInEveryOpening()
    {
        FakeSource src;
        src.knowledge["21"] = QStringLiteral("1,当归,10,g");
        src.names["21"] = QStringLiteral("甲方（小儿）");
        src.taboos["21"] = QStringLiteral("此为小儿用量");
        src.bands["21"] = QStringLiteral("1/2");
        // The own formula's name carries the children's mark but is not among the knowledge names,
        // so neither a caution nor a band can be found for it.
        src.own["7"] = {QStringLiteral("1,当归,10,g"), QStringLiteral("乙方（小儿）")};
        Composer c(&src);
        OpenRequest r;
        r.FromType = FormulaFrom::Knowledge;
        r.preId = QStringLiteral("21");
        r.preName = QStringLiteral("甲方（小儿）");
        c.open(r);
        c.load();
        QCOMPARE(c.taboo, QStringLiteral("【注意事项】\n甲方（小儿）\n此为小儿用量"));
        QCOMPARE(c.adjust.divisor, 2);

        r = OpenRequest();
        r.gHerbIds = QStringLiteral("1,当归,5,g");
        // The proposal has no usable id, and its herbs come with the request. The note can then be
        // found only by the name, which must lead to the same caution and divisor as the opening
        // by id.
        r.preId = QStringLiteral("0");
        r.preName = QStringLiteral("甲方（小儿）");
        c.open(r);
        c.load();
        QCOMPARE(c.taboo, QStringLiteral("【注意事项】\n甲方（小儿）\n此为小儿用量"));
        QCOMPARE(c.adjust.divisor, 2);

        r = OpenRequest();
        r.PrSelf = 1;
        r.preId = QStringLiteral("7");
        c.open(r);
        c.load();
        QVERIFY(c.taboo.isEmpty());
        // A divisor of 0 marks a children's version without a usable band, as opposed to 1 for an
        // adult formula. Such a version must not be treated as an adult one, or its lines would
        // add adult doses.
        QCOMPARE(c.adjust.divisor, 0);
    }

    void treeSave()
    {
        TestInstall inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        TDMServer &dm = inst.dm();
        // Puts in the own formula 4 with empty herbs and text. Saving an own formula needs an
        // existing row, as the attempt with id 99 below shows.
        QVERIFY(inst.exec("tcm", "INSERT INTO pre_herb_grp (id, name, syn, herIds, content) VALUES (4, '头晕', '甲方', '', '')"));
        using DiseaseTreeLogic::HerbRow;
        using DiseaseTreeLogic::SaveOutcome;
        // The blank row in the middle stands for an unused line of the grid. It must be skipped
        // when saving and leave no empty entry in the stored list.
        const QList<HerbRow> rows{{"1", "当归", "10", "g"}, {"", "", "", ""}, {"2", "川芎", "6", "g"}};

        // Nothing complete: nothing happens.
        QCOMPARE(DiseaseTreeLogic::Save(dm, true, 4, {HerbRow{"1", "当归", "", "g"}}, "x").kind, SaveOutcome::Nothing);
        // An unknown herb or a dose that is no number refuses, naming the row.
        auto o = DiseaseTreeLogic::Save(dm, true, 4, {rows[0], HerbRow{"0", "不知草", "5", "g"}}, "x");
        QCOMPARE(o.kind, SaveOutcome::Refused);
        QCOMPARE(o.message, QStringLiteral("第2行的中药未收录"));
        // Rows are counted from 1, as the user sees them, so the second entry is reported as row
        // 2.
        QCOMPARE(o.row, 2);
        o = DiseaseTreeLogic::Save(dm, true, 4, {HerbRow{"1", "当归", "适量", "g"}, rows[2]}, "x");
        QCOMPARE(o.message, QStringLiteral("当归剂量只能为数字"));

        o = DiseaseTreeLogic::Save(dm, true, 4, rows, QStringLiteral("说明"));
        QCOMPARE(o.kind, SaveOutcome::Saved);
        auto r = inst.query("tcm", "SELECT herIds, content FROM pre_herb_grp WHERE id = 4");
        QCOMPARE(r->text(0, 0), QStringLiteral("1,当归,10,g|2,川芎,6,g"));
        QCOMPARE(r->text(0, 1), QStringLiteral("说明"));
        // A missing own formula fails, nothing written.
        QCOMPARE(DiseaseTreeLogic::Save(dm, true, 99, rows, "x").kind, SaveOutcome::Failed);

        // A master formula: composition and text enciphered, replaced whole, also where none was stored.
        o = DiseaseTreeLogic::Save(dm, false, 7, rows, QStringLiteral("天麻钩藤饮 说明"));
        QCOMPARE(o.kind, SaveOutcome::Saved);
        o = DiseaseTreeLogic::Save(dm, false, 7, {rows[0]}, QStringLiteral("新说明"));
        QCOMPARE(o.kind, SaveOutcome::Saved);
        r = inst.query("tcm", "SELECT herbids FROM syn_master_her WHERE synid = 7");
        // Exactly one row may remain; a save that only inserted would leave two compositions for
        // the same syndrome.
        QCOMPARE(r->rowCount(), 1);
        // The stored value is read directly and deciphered with the server's own cipher, which
        // checks the stored form apart from ReadFormula.
        QCOMPARE(dm.cipher().DeCrypt(r->text(0, 0)), QStringLiteral("1,当归,10,g"));
        r = inst.query("tcm", "SELECT content1 FROM syn_master_medical_1 WHERE aid = 7");
        QCOMPARE(dm.cipher().DeCrypt(r->text(0, 0)), QStringLiteral("新说明"));
        // Reads the formula back the way the tree does. The text and the single herb must return
        // in plain form, and the formula must not be taken for one of the clinic's own.
        const auto f = DiseaseTreeLogic::ReadFormula(dm, 7, DiseaseTreeLogic::Master);
        QVERIFY(f && !f->own);
        QCOMPARE(f->text, QStringLiteral("新说明"));
        QCOMPARE(f->rows.size(), 1);
    }
};

// The logic needs no widgets, so the tests run on a core application without a display. The class
// is declared in a source file, so the generated moc file has to be included after it, or the
// meta-object code would be missing when linking.
QTEST_GUILESS_MAIN(TestPreLogic)
#include "tst_prelogic.moc"
