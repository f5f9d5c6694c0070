// Routing a picked search row into chips: by the box and the entry's class, with the checks of the
// chief complaint, the limits, exclusions and duplicates, the department rule and the inquiry hints.
#include "consultation/SymPick.h"

#include <QtTest>

using Chips::Group;

namespace {
// Stands in for a dictionary hit. Fields not set here, such as mutex, depId or childTag, are
// written afterwards by the tests through const_pointer_cast, which is allowed because the object
// itself is created non-const.
SymSearch::Row row(const QString &id, const QString &name, const QString &classId = QStringLiteral("0"),
                   const QString &ids = QString())
{
    auto e = std::make_shared<TAliease>();
    e->id = id;
    e->name = name;
    e->classId = classId;
    e->ids = ids;
    e->gender = QStringLiteral("3");
    e->types = EntryType::Symptom;
    return SymSearch::Row{name, e};
}

// The defaults describe a man of 40 seen by a 中医师; tests override single fields. Only the address
// of the row is stored, so the row must outlive the Pick call. Null means that no row is selected.
SymPick::Input input(Group list, const SymSearch::Row *r)
{
    SymPick::Input in;
    in.list = list;
    in.row = r;
    in.role = QStringLiteral("中医师");
    in.gender = QStringLiteral("男");
    in.age = QStringLiteral("40岁");
    // Replaces the text recognition with a fixed rule: text containing 口干 yields the ids 40 and
    // 41, any other text yields "0" for nothing found. The department argument is left untouched.
    in.extract = [](const QString &text, QString &childTag, qint32 &) {
        childTag = QStringLiteral("0");
        return text.contains(QStringLiteral("口干")) ? QStringLiteral("40,41") : QStringLiteral("0");
    };
    return in;
}

// Keeps the order of the chips, so comparisons against it check position as well as content.
QStringList captions(const Chips::ChipLists &l, Group g)
{
    QStringList out;
    for (const auto &c : l.list(g))
        out << c.caption;
    return out;
}
} // namespace

// Each test builds its own ChipLists and passes it to Pick, which changes the lists and reports
// through its result what the caller should do next: show a message, close the list, run the
// analysis or open hints.
class TestSymPick : public QObject {
    Q_OBJECT

private slots:
    void chiefComplaintLimitAndLength()
    {
        Chips::ChipLists l;
        // Ten different characters, one per complaint, with ids 100 to 109, so that no pick can be
        // turned down as a duplicate.
        const QString one = QStringLiteral("咳喘痛晕呕泻胀麻痒肿");
        for (int i = 0; i < 10; ++i) {
            const auto r = row(QString::number(100 + i), one.mid(i, 1));
            const auto o = SymPick::Pick(l, input(Group::ZhuSu, &r));
            QVERIFY(o.message.isEmpty());
        }
        QCOMPARE(l.count(Group::ZhuSu), 10);
        // Both id and name are new, so only the limit of ten can refuse this pick.
        const auto eleventh = row(QStringLiteral("200"), QStringLiteral("热"));
        const auto o = SymPick::Pick(l, input(Group::ZhuSu, &eleventh));
        QCOMPARE(o.message, QStringLiteral("主诉数量不能超过10个"));
        QVERIFY(o.standardDialog);
        QVERIFY(o.stopped && !o.runAnalysis);
        QCOMPARE(l.count(Group::ZhuSu), 10);

        Chips::ChipLists m;
        // 21 characters, one more than allowed. A fresh list is used so that the full one above
        // can't be the cause of the refusal.
        const auto longName = row(QStringLiteral("7"), QString(21, QChar(0x75db)));
        QCOMPARE(SymPick::Pick(m, input(Group::ZhuSu, &longName)).message, QStringLiteral("主诉字数不能超过20个字"));
        QCOMPARE(m.count(Group::ZhuSu), 0);
    }

    void symptomLimit()
    {
        Chips::ChipLists l;
        // Ids 1 to 50 with names 症0 to 症49. The results aren't looked at here; the count after the
        // loop shows that all fifty went in.
        for (int i = 0; i < 50; ++i) {
            const auto r = row(QString::number(i + 1), QStringLiteral("症%1").arg(i));
            SymPick::Pick(l, input(Group::SelSym, &r));
        }
        QCOMPARE(l.count(Group::SelSym), 50);
        const auto r = row(QStringLiteral("99"), QStringLiteral("多一个"));
        QCOMPARE(SymPick::Pick(l, input(Group::SelSym, &r)).message, QStringLiteral("症状数量不能超过50个"));
    }

    void freeText()
    {
        Chips::ChipLists l;
        // A free-text chief complaint without any key finding is refused.
        SymSearch::Row free{QStringLiteral("不舒服"), nullptr};
        // Free text is a row with a null entry, and the typed words are passed a second time in
        // boxText. The stub finds nothing in 不舒服, which the chief-complaint box refuses.
        auto in = input(Group::ZhuSu, &free);
        in.boxText = free.name;
        QCOMPARE(SymPick::Pick(l, in).message, QStringLiteral("主诉中没有关键性症状或疾病的描述"));
        // In the history box it becomes an italic free-text chip; recognised ids make it upright.
        in = input(Group::SelSym, &free);
        // The same text that was refused as a chief complaint is accepted in this box, with id "0"
        // because no dictionary entry stands behind it.
        in.boxText = free.name;
        QVERIFY(SymPick::Pick(l, in).runAnalysis);
        QCOMPARE(l.chip(Group::SelSym, 0).id, QStringLiteral("0"));
        QVERIFY(l.chip(Group::SelSym, 0).italic());
        // Contains 口干, so the stub returns ids. The chip lands in slot 1 because the free-text
        // chip from the step before is still in slot 0.
        SymSearch::Row named{QStringLiteral("口干夜甚"), nullptr};
        in = input(Group::SelSym, &named);
        in.boxText = named.name;
        SymPick::Pick(l, in);
        QCOMPARE(l.chip(Group::SelSym, 1).ids, QStringLiteral("40,41"));
        QVERIFY(!l.chip(Group::SelSym, 1).italic());
        // Free text of the Western-diagnosis box is read from that box.
        SymSearch::Row ill{QStringLiteral("口干症"), nullptr};
        in = input(Group::Ill, &ill);
        in.boxText = ill.name;
        SymPick::Pick(l, in);
        QCOMPARE(l.chip(Group::Ill, 0).ids, QStringLiteral("40,41"));
        // So is that of the TCM-diagnosis box, which takes the ids alone (no inquiry hints, no department).
        in = input(Group::TCM, &ill);
        in.boxText = ill.name;
        // Deliberately returns a child tag of "1" and department 5. With the default stub the
        // zeros checked below would prove nothing, as there would be no values to drop.
        in.extract = [](const QString &, QString &childTag, qint32 &depId) {
            childTag = QStringLiteral("1");
            depId = 5;
            return QStringLiteral("40,41");
        };
        SymPick::Pick(l, in);
        QCOMPARE(l.chip(Group::TCM, 0).id, QStringLiteral("0"));
        QCOMPARE(l.chip(Group::TCM, 0).ids, QStringLiteral("40,41"));
        QCOMPARE(l.chip(Group::TCM, 0).childTag, QStringLiteral("0"));
        QCOMPARE(l.chip(Group::TCM, 0).depId, 0);
    }

    void routing()
    {
        Chips::ChipLists l;
        // Class "7" is a disease. Picked in the symptom box, it must leave a chip in that list and
        // another in the Western-diagnosis list.
        const auto disease = row(QStringLiteral("900"), QStringLiteral("高血压"), QStringLiteral("7"));
        SymPick::Pick(l, input(Group::SelSym, &disease));
        QCOMPARE(captions(l, Group::SelSym), QStringList{QStringLiteral("高血压")});
        QCOMPARE(captions(l, Group::Ill), QStringList{QStringLiteral("高血压")});

        // A tongue finding picked in the chief-complaint box gives only a tongue chip; the list stays open.
        const auto tongue = row(QStringLiteral("210"), QStringLiteral("舌红"), QStringLiteral("5"));
        // The entry's class wins over the box. The pick counts as stopped, since nothing enters
        // the chief-complaint list, yet the analysis must run because a tongue chip was added.
        const auto t = SymPick::Pick(l, input(Group::ZhuSu, &tongue));
        QVERIFY(t.stopped && !t.closeList && !t.runAnalysis);
        QCOMPARE(captions(l, Group::Tongue), QStringList{QStringLiteral("舌红")});
        QCOMPARE(l.count(Group::ZhuSu), 0);
        // The first chief complaint with a dictionary id opens the inquiry hints, a second one does not.
        const auto head = row(QStringLiteral("17"), QStringLiteral("头痛"), QStringLiteral("8"));
        // The result names the slot of the chief complaint whose hints should open, here 0; -1
        // means that none should.
        QCOMPARE(SymPick::Pick(l, input(Group::ZhuSu, &head)).hintsZhuSuSlot, 0);
        const auto dizzy = row(QStringLiteral("18"), QStringLiteral("头晕"), QStringLiteral("8"));
        QCOMPARE(SymPick::Pick(l, input(Group::ZhuSu, &dizzy)).hintsZhuSuSlot, -1);
        // The separator is part of the caption: every chief complaint but the last ends in a
        // full-width comma. Code comparing captions must allow for it.
        QCOMPARE(captions(l, Group::ZhuSu), (QStringList{QStringLiteral("头痛，"), QStringLiteral("头晕")}));

        // A duplicate stops silently; the list stays open.
        const auto again = SymPick::Pick(l, input(Group::SelSym, &disease));
        // The empty message tells this refusal apart from the limit refusals, which do carry a
        // text.
        QVERIFY(again.stopped && !again.closeList && again.message.isEmpty());

        // Diagnosis boxes add to their own rows and run no analysis.
        const SymSearch::Row syn = row(QStringLiteral("1234"), QStringLiteral("肝阳上亢"));
        // The row keeps the helper's default class "0", so the class "10" found on the chip below
        // comes from the box and not from the entry.
        const auto so = SymPick::Pick(l, input(Group::Diagnosis, &syn));
        QVERIFY(so.synPicked && so.closeList && !so.runAnalysis);
        QCOMPARE(l.chip(Group::Diagnosis, 0).classId, QStringLiteral("10"));
    }

    void exclusionAndDepartment()
    {
        Chips::ChipLists l;
        const auto cold = row(QStringLiteral("30"), QStringLiteral("恶寒"));
        SymPick::Pick(l, input(Group::SelSym, &cold));
        auto hot = row(QStringLiteral("31"), QStringLiteral("恶热"));
        // The exclusion is declared on the new entry and names id 30, the chip already present.
        // This is the only direction tested here.
        std::const_pointer_cast<TAliease>(hot.entry)->mutex = QStringLiteral("30");
        const auto o = SymPick::Pick(l, input(Group::SelSym, &hot));
        QVERIFY(o.stopped && o.message.isEmpty());
        QCOMPARE(l.count(Group::SelSym), 1);

        // Both sides of an age boundary for a woman: at 53 department 7 becomes 70, at 52 it stays
        // 7. The second department, 3, is the same in both cases.
        for (const auto &[age, dep] : {std::pair{QStringLiteral("53岁"), 70}, std::pair{QStringLiteral("52岁"), 7}}) {
            Chips::ChipLists m;
            auto r = row(QStringLiteral("50"), QStringLiteral("月经不调"));
            auto e = std::const_pointer_cast<TAliease>(r.entry);
            e->depId = 7;
            e->depId1 = 3;
            auto in = input(Group::SelSym, &r);
            in.gender = QStringLiteral("女");
            in.age = age;
            SymPick::Pick(m, in);
            QCOMPARE(m.chip(Group::SelSym, 0).depId, dep);
            QCOMPARE(m.chip(Group::SelSym, 0).depId1, 3);
        }
        // A therapist's picks carry no follow-up mark.
        Chips::ChipLists n;
        auto r = row(QStringLiteral("60"), QStringLiteral("腰痛"));
        // The entry does carry the mark, so the "0" on the chip shows that the role removed it.
        std::const_pointer_cast<TAliease>(r.entry)->childTag = QStringLiteral("1");
        auto in = input(Group::SelSym, &r);
        in.role = QStringLiteral("理疗师");
        SymPick::Pick(n, in);
        QCOMPARE(n.chip(Group::SelSym, 0).childTag, QStringLiteral("0"));
        // No row selected: nothing added, the analysis still runs.
        QVERIFY(SymPick::Pick(n, input(Group::SelSym, nullptr)).runAnalysis);
    }

    void completion()
    {
        // A name without a measurement gets a template for number and size to fill in, while the
        // next one, which already states 3CM, comes back unchanged.
        QCOMPARE(SymPick::CompletionText(QStringLiteral("甲状腺结节")), QStringLiteral("甲状腺结节，数量1个，最大 mm× mm× mm"));
        QCOMPARE(SymPick::CompletionText(QStringLiteral("子宫肌瘤3CM")), QStringLiteral("子宫肌瘤3CM"));
        Chips::Chip c;
        c.ids = QStringLiteral("5");
        // Returns "5,6" for any text, so the chip's ids reveal whether the extracted ids were
        // taken over. Unlike the extractor in Input, this one receives only the text.
        const auto extract = [](const QString &) { return QStringLiteral("5,6"); };
        // Empty text reports false, meaning that no completion was applied.
        QVERIFY(!SymPick::ApplyCompletion(c, QString(), extract));
        QVERIFY(SymPick::ApplyCompletion(c, QStringLiteral("头晕 3 年"), extract));
        // Blanks are removed from the caption. The ids stay "5" here although the extractor offers
        // "5,6"; only the later text, with a second finding after the comma, replaces them.
        QCOMPARE(c.caption, QStringLiteral("头晕3年"));
        QCOMPARE(c.ids, QStringLiteral("5"));
        QVERIFY(SymPick::ApplyCompletion(c, QStringLiteral("头晕，乏力"), extract));
        QCOMPARE(c.ids, QStringLiteral("5,6"));
    }

    // The stored class texts and the list each goes into; every list's own class goes back into it.
    void classesAndGroups_data()
    {
        // cls holds the constant and stored the literal text, so changing a constant's value fails
        // here instead of silently no longer matching stored classes.
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("group"); // -1: no list
        QTest::newRow("symptom") << FindingClass::Symptom << "0" << int(Group::SelSym);
        QTest::newRow("history") << FindingClass::History << "1" << int(Group::SelSym);
        QTest::newRow("tongue") << FindingClass::Tongue << "5" << int(Group::Tongue);
        QTest::newRow("pulse") << FindingClass::Pulse << "6" << int(Group::Pulse);
        QTest::newRow("disease") << FindingClass::Disease << "7" << int(Group::Ill);
        QTest::newRow("chief complaint") << FindingClass::ChiefComplaint << "8" << int(Group::ZhuSu);
        QTest::newRow("tcm") << FindingClass::Tcm << "9" << int(Group::TCM);
        QTest::newRow("syndrome") << FindingClass::Syndrome << "10" << int(Group::Diagnosis);
        // Classes "0", "1" and "11" all lead to the symptom list, so a class can't be recovered
        // from its list.
        QTest::newRow("therapy item") << FindingClass::TherapyItem << "11" << int(Group::SelSym);
        QTest::newRow("unknown") << QStringLiteral("3") << "3" << -1;
    }
    void classesAndGroups()
    {
        QFETCH(QString, cls);
        QFETCH(QString, stored);
        QFETCH(int, group);
        QCOMPARE(cls, stored);
        const auto g = Chips::groupOfClass(cls);
        // groupOfClass gives an empty optional for a class without a list. It must be tested
        // before it is dereferenced, and -1 stands for that case in the table.
        QCOMPARE(g ? int(*g) : -1, group);
        // Checks the way from list to class and back for every group, whichever data row is
        // running. The opposite round trip doesn't hold: "11" leads to the symptom list, as "0"
        // does.
        for (const Group each : Chips::kAllGroups)
            QCOMPARE(Chips::groupOfClass(Chips::groupClass(each)), std::optional<Group>(each));
    }
};

// The picking logic works on plain data and needs no widgets, so the test runs without a GUI
// application.
QTEST_GUILESS_MAIN(TestSymPick)
#include "tst_sympick.moc"
