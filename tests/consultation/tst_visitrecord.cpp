// The chip lists (limits, separators, same entry, deletion, primary toggle) and the visit's record texts
// built from them, with the stored list read back.
#include "consultation/ChipLists.h"
#include "consultation/VisitRecord.h"

#include <QtTest>

using Chips::Group;

namespace {
// An empty ids and gender "3" are the defaults, so a case spells them out only where they matter.
// Fields not set here, such as childTag and primary, keep the defaults of Chips::Chip.
Chips::Chip chip(const QString &id, const QString &caption, const QString &ids = QString(),
                 const QString &gender = QStringLiteral("3"))
{
    Chips::Chip c;
    c.id = id;
    c.ids = ids;
    c.caption = caption;
    c.gender = gender;
    return c;
}

// The visit of the record-text table: 头痛 (primary) and 失眠, 口苦, free text 夜尿3次, 舌红/苔黄, 脉弦,
// syndrome and TCM diagnosis.
Chips::ChipLists demoVisit()
{
    Chips::ChipLists l;
    Chips::Chip head = chip("17", "头痛");
    // Only this chip is primary; the mark comes back as the trailing 1 of its stored row, where
    // the other rows end in 0.
    head.primary = true;
    l.add(Group::ZhuSu, head);
    l.add(Group::ZhuSu, chip("35", "失眠"));
    l.add(Group::SelSym, chip("40", "口苦"));
    // Free text has no dictionary entry: its id is "0", and ids "0" says that nothing was
    // recognised in it.
    l.add(Group::SelSym, chip("0", "夜尿3次", "0"));
    l.add(Group::Tongue, chip("210", "舌红"));
    l.add(Group::Tongue, chip("215", "苔黄"));
    l.add(Group::Pulse, chip("260", "脉弦"));
    l.add(Group::Diagnosis, chip("1234", "肝阳上亢"));
    l.add(Group::TCM, chip("5001", "头痛"));
    return l;
}

// Gives the captions as the list holds them, including the separator a chip receives once another
// one follows it.
QStringList captions(const Chips::ChipLists &l, Group g)
{
    QStringList out;
    for (const Chips::Chip &c : l.list(g))
        out << c.caption;
    return out;
}
} // namespace

// Qt Test runs the private slots in the order of their declaration, and each one builds its own
// lists, so no case depends on what an earlier one left behind.
class TestVisitRecord : public QObject {
    Q_OBJECT

private slots:
    void recordTexts()
    {
        const Chips::ChipLists l = demoVisit();
        const VisitRecord::Texts t = VisitRecord::GetMed(l, QString(), QStringLiteral("平肝潜阳"));
        // Each row is class, ids, name, gender and primary mark, with | between rows. The class
        // follows from the group: 8 chief complaint, 0 history, 5 tongue, 6 pulse, 10 syndrome, 9
        // TCM diagnosis. The syndrome row comes before the TCM row, and the separators shown in
        // the captions are not stored.
        QCOMPARE(t.symList, QStringLiteral("8,17,头痛,3,1|8,35,失眠,3,0|0,40,口苦,3,0|0,0,夜尿3次,3,0|5,210,舌红,3,0|"
                                           "5,215,苔黄,3,0|6,260,脉弦,3,0|10,1234,肝阳上亢,3,0|9,5001,头痛,3,0"));
        QCOMPARE(t.tcmDisease, QStringLiteral("头痛(肝阳上亢)"));
        QCOMPARE(t.chiefComplaints, QStringLiteral("头痛，失眠"));
        const QStringList lines = t.medRecord.split(QStringLiteral("\r\n"));
        // Within a section the groups are parted by ； and the chips of one group by ，. The blank
        // sixth line is the place of the empty note passed to GetMed, and the last empty string
        // comes from the line break that closes the text.
        QCOMPARE(lines, (QStringList{QStringLiteral("【病史】:头痛，失眠；口苦，夜尿3次"), QStringLiteral("【检查】:舌红，苔黄；脉弦"),
                                     QStringLiteral("【西医诊断】:"), QStringLiteral("【中医诊断】:头痛"),
                                     QStringLiteral("【辩证】:肝阳上亢；"), QString(), QStringLiteral("【治法】:平肝潜阳"),
                                     QString()}));
        QCOMPARE(VisitRecord::GetTCM(l), QStringLiteral("头痛(肝阳上亢)"));
        QCOMPARE(VisitRecord::GetMed_1(l), QStringLiteral("肝阳上亢"));
        QCOMPARE(VisitRecord::GetSynId(l), QStringLiteral("1234"));
        // Ids are padded to five digits, and free text still takes its place as 00000. The
        // syndrome 1234 and the TCM term 5001 are not symptoms and are left out.
        QCOMPARE(VisitRecord::GetSymIds(l), QStringLiteral("00017,00035,00040,00000,00210,00215,00260"));
    }

    // A package-paid therapy item is noted as the first symptom chip (class "11"); the next one renames
    // it; the record keeps it, the analysis and the symptom ids leave it out.
    void packageChip()
    {
        Chips::ChipLists l;
        // With no chip in the list there is nothing to rename, so the caller learns from the false
        // result that it has to add one.
        QVERIFY(!l.renamePackageChip(QStringLiteral("艾条灸")));
        l.add(Group::SelSym, Chips::packageChip(QStringLiteral("6"), QStringLiteral("艾条灸")));
        const Chips::Chip &c = l.chip(Group::SelSym, 0);
        QCOMPARE(c.classId, QStringLiteral("11"));
        QCOMPARE(c.gender, QStringLiteral("3"));
        QCOMPARE(c.childTag, QStringLiteral("11"));
        QCOMPARE(c.mdTag, QStringLiteral("0"));
        l.add(Group::SelSym, chip("40", "口苦"));
        QVERIFY(l.renamePackageChip(QStringLiteral("隔姜灸")));
        // The new name replaces the caption but the separator stays, because 口苦 still follows the
        // chip.
        QCOMPARE(captions(l, Group::SelSym), (QStringList{QStringLiteral("隔姜灸，"), QStringLiteral("口苦")}));
        const QString stored = VisitRecord::GetMed(l, QString(), QString()).symList;
        // Class 11 is written in place of the 0 that history chips otherwise get; it is what lets
        // the reload below recognise the therapy item again.
        QVERIFY2(stored.startsWith(QStringLiteral("11,6,隔姜灸")), qPrintable(stored));
        Chips::ChipLists back;
        QCOMPARE(VisitRecord::RestoreChips(stored, back, {}), 2);
        QVERIFY(back.chip(Group::SelSym, 0).therapyItem());
        QCOMPARE(VisitRecord::GetSymIds(l), QStringLiteral("00040"));
        QCOMPARE(l.visitChips().selSym.size(), 1);
        QString primary;
        // The predicate accepts any id, so the refusal can only come from the kind of chip.
        QVERIFY(!l.togglePrimary(Group::SelSym, 0, [](const QString &) { return true; }, primary));
        // A first symptom chip of another kind keeps its name.
        Chips::ChipLists other;
        other.add(Group::SelSym, chip("40", "口苦"));
        QVERIFY(!other.renamePackageChip(QStringLiteral("艾条灸")));
        QCOMPARE(captions(other, Group::SelSym), QStringList{QStringLiteral("口苦")});
    }

    void reloadRestoresTheChips()
    {
        const Chips::ChipLists l = demoVisit();
        const QString stored = VisitRecord::GetMed(l, QString(), QString()).symList;
        Chips::ChipLists back;
        // The nine rows are two each of chief complaint, history and tongue, and one each of
        // pulse, syndrome and TCM diagnosis.
        QCOMPARE(VisitRecord::RestoreChips(stored, back, [](const QString &) { return QStringLiteral("0"); }), 9);
        for (Group g : Chips::kAllGroups) {
            // The stored rows carry no separators, so equal captions show that reading them back
            // puts the separators in again.
            QCOMPARE(captions(back, g), captions(l, g));
            for (int i = 0; i < l.count(g); ++i) {
                QCOMPARE(back.chip(g, i).id, l.chip(g, i).id);
                QCOMPARE(back.chip(g, i).primary, l.chip(g, i).primary);
            }
        }
        const Chips::Chip &free = back.chip(Group::SelSym, 1);
        QCOMPARE(free.id, QStringLiteral("0"));
        QVERIFY(free.italic());
        QVERIFY(!back.chip(Group::SelSym, 0).italic());
        // Writing the restored lists again must give the same string; this also covers what the
        // loop does not compare, such as the gender.
        QCOMPARE(VisitRecord::GetMed(back, QString(), QString()).symList, stored);
    }

    void noChips()
    {
        // The second argument is the note as the page shows it. GetMed puts it into the text
        // unchanged, even when it is only the prompt; taking the prompt out is the work of
        // NoteValue.
        const VisitRecord::Texts t = VisitRecord::GetMed(Chips::ChipLists(), QStringLiteral("【双击添加辩证病机】"), QString());
        QVERIFY(t.symList.isEmpty());
        QVERIFY(t.tcmDisease.isEmpty());
        // The headings are written even without chips: seven line breaks, as in the full visit
        // above.
        QCOMPARE(t.medRecord.count(QStringLiteral("\r\n")), 7);
        QVERIFY(t.medRecord.contains(QStringLiteral("\r\n【双击添加辩证病机】\r\n")));
        QVERIFY(VisitRecord::GetSymIds(Chips::ChipLists()).isEmpty());
        // An absent syndrome gives "0", not an empty string, unlike the symptom ids on the line
        // before.
        QCOMPARE(VisitRecord::GetSynId(Chips::ChipLists()), QStringLiteral("0"));
    }

    void noteValue_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("value");
        QTest::newRow("prompt alone") << "【双击添加辩证病机】" << "";
        // Blanks and line breaks around the prompt do not turn it into a note.
        QTest::newRow("prompt with blanks") << " 【双击添加辩证病机】\n" << "";
        QTest::newRow("written note") << "【病机】：脾虚" << "【病机】：脾虚";
        // Only the prompt is cut off; what was typed behind it is kept as the note.
        QTest::newRow("typed after the prompt") << "【双击添加辩证病机】肝郁" << "肝郁";
        QTest::newRow("empty") << "" << "";
    }
    void noteValue()
    {
        QFETCH(QString, shown);
        QFETCH(QString, value);
        QCOMPARE(VisitRecord::NoteValue(shown), value);
    }

    void getName_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        // Leading blanks are skipped and the name ends at the next blank, so the duration 3年 is
        // lost.
        QTest::newRow("two words") << " 头晕 3年 " << "头晕";
        QTest::newRow("one separator") << "口干，" << "口干";
        // One trailing separator is taken off, not all of them.
        QTest::newRow("two separators") << "口干，，" << "口干，";
        QTest::newRow("blank only") << "   " << "";
    }
    void getName()
    {
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QCOMPARE(VisitRecord::GetName(caption), name);
    }

    void packedIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("packed");
        QTest::addColumn<QString>("backId");
        QTest::addColumn<QString>("backIds");
        // The ids are joined with - because the comma already parts the fields of a stored row. On
        // the way back the first number is the id and the others become the comma list.
        QTest::newRow("list") << "17" << "31,42" << "17-31-42" << "17" << "31,42";
        // This pair does not survive the round trip: with id 0 the single recognised id takes its
        // place, so 31 comes back as the id and ids is empty.
        QTest::newRow("single id in ids") << "0" << "31" << "31" << "31" << "";
        // An ids of "0" counts as no ids, so nothing is put behind the 17.
        QTest::newRow("ids 0") << "17" << "0" << "17" << "17" << "";
        QTest::newRow("no ids") << "17" << "" << "17" << "17" << "";
    }
    void packedIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, ids);
        QFETCH(QString, packed);
        QFETCH(QString, backId);
        QFETCH(QString, backIds);
        QCOMPARE(VisitRecord::PackIds(id, ids), packed);
        QString i, s;
        VisitRecord::UnpackIds(packed, i, s);
        QCOMPARE(i, backId);
        QCOMPARE(s, backIds);
    }

    // A Western or TCM diagnosis keeps its own id and stores the ids its text named behind it; a row
    // stored without them reads as before.
    void diagnosisIds()
    {
        Chips::ChipLists l;
        l.add(Group::Ill, chip("0", "妊娠8周", "1616"));
        l.add(Group::Ill, chip("900", "高血压"));
        l.add(Group::TCM, chip("0", "妊娠恶阻", "1616,01011"));
        l.add(Group::TCM, chip("5001", "头痛", "0"));
        const QString stored = VisitRecord::GetMed(l, QString(), QString()).symList;
        // Unlike the PackIds rows above, the own id 0 stays in front, as in 0-1616; otherwise a
        // free-text diagnosis would come back as entry 1616. The ids "0" of 头痛 adds nothing, and
        // 01011 keeps its leading zero. The TCM rows precede the Western ones although they were
        // added later.
        QCOMPARE(stored, QStringLiteral("9,0-1616-01011,妊娠恶阻,3,0|9,5001,头痛,3,0|7,0-1616,妊娠8周,3,0|7,900,高血压,3,0"));
        Chips::ChipLists back;
        QCOMPARE(VisitRecord::RestoreChips(stored, back, {}), 4);
        QCOMPARE(back.chip(Group::Ill, 0).id, QStringLiteral("0"));
        QCOMPARE(back.chip(Group::Ill, 0).ids, QStringLiteral("1616"));
        QCOMPARE(back.chip(Group::TCM, 0).ids, QStringLiteral("1616,01011"));
        QCOMPARE(back.chip(Group::TCM, 1).id, QStringLiteral("5001"));
        QCOMPARE(VisitRecord::GetMed(back, QString(), QString()).symList, stored);
        Chips::ChipLists older;
        // A row with a bare 0 has no ids behind it and still reads as a free-text diagnosis.
        VisitRecord::RestoreChips(QStringLiteral("7,0,妊娠8周,3,0"), older, {});
        QCOMPARE(older.chip(Group::Ill, 0).id, QStringLiteral("0"));
        QVERIFY(older.chip(Group::Ill, 0).italic());
        // The primary toggle renaming a TCM diagnosis leaves nothing of the former text.
        QVERIFY(back.deriveTcm(QStringLiteral("01312"), QStringLiteral("头痛")));
        QVERIFY(back.chip(Group::TCM, 0).ids.isEmpty());
    }

    // The findings the cautions are asked for: every row as stored, a TCM term's own id left out, what a
    // diagnosis or an unrecognised free text names, and the age code when the age is known.
    void cautionFindings_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("expected");
        QTest::newRow("picked") << int(Group::SelSym) << "1616" << "" << "妊娠" << "" << "01616";
        // The stub below does not recognise 孕12周, so 01616 can only come from the stored ids.
        QTest::newRow("free text with ids") << int(Group::ZhuSu) << "0" << "1616" << "孕12周" << "" << "01616";
        // Here ids is "0", so the caption is read instead: 怀孕 names 1616, which is padded to
        // 01616.
        QTest::newRow("free text stored without ids") << int(Group::SelSym) << "0" << "0" << "怀孕3月" << "" << "01616";
        QTest::newRow("western diagnosis, free text") << int(Group::Ill) << "0" << "1616" << "妊娠8周" << "" << "01616";
        // Both count for a picked Western diagnosis: its own id 900 first, then the 1616 that its
        // text names.
        QTest::newRow("western diagnosis, picked") << int(Group::Ill) << "900" << "" << "妊娠高血压" << "" << "00900,01616";
        QTest::newRow("tcm term: its own id is no finding") << int(Group::TCM) << "4001" << "" << "妊娠恶阻" << "" << "01616";
        // The own id 4002 is left out and the stub answers "0"; that answer must not turn into a
        // finding 00000, so the result is empty.
        QTest::newRow("tcm term naming nothing") << int(Group::TCM) << "4002" << "" << "感冒" << "" << "";
        // The caption would name 1616, but the chip has an id of its own, so only 01400 is given.
        QTest::newRow("picked entry: its text is not read") << int(Group::SelSym) << "1400" << "" << "怀孕" << "" << "01400";
        QTest::newRow("a child of 3") << int(Group::SelSym) << "1400" << "" << "咳嗽" << "3" << "01400,01292";
        // The age is read as a number with decimals: 8.5 gives 01293, where 3 gives 01292 and 35
        // gives 01084. The code goes behind the findings.
        QTest::newRow("a child of 8") << int(Group::SelSym) << "1400" << "" << "咳嗽" << "8.5" << "01400,01293";
        QTest::newRow("an adult") << int(Group::SelSym) << "1400" << "" << "咳嗽" << "35" << "01400,01084";
        // A unit without digits is no age, so no age code is added.
        QTest::newRow("no age known") << int(Group::SelSym) << "1400" << "" << "咳嗽" << "岁" << "01400";
    }
    void cautionFindings()
    {
        QFETCH(int, row);
        QFETCH(QString, id);
        QFETCH(QString, ids);
        QFETCH(QString, caption);
        QFETCH(QString, age);
        QFETCH(QString, expected);
        Chips::ChipLists l;
        // The table column holds the group as an int, so it is cast back here.
        l.add(Group(row), chip(id, caption, ids));
        // The extraction as the dictionary gives it: 妊娠 and 怀孕 name 1616.
        const auto named = [](const QString &text) {
            return text.contains(QStringLiteral("妊娠")) || text.contains(QStringLiteral("怀孕")) ? QStringLiteral("1616")
                                                                                                 : QStringLiteral("0");
        };
        QCOMPARE(VisitRecord::CautionSymIds(l, named, age), expected);
    }

    void storedListReading()
    {
        // Blanks are dropped, a sixth field ignored, classes 1 and 11 go to the history.
        Chips::ChipLists l;
        VisitRecord::RestoreChips(QStringLiteral("1,5,咳 嗽,3,0|11,6,痰多,3,0,extra|7,900,高血压,1,0|3,1,x,3,0"), l, {});
        // The blank inside 咳 嗽 is gone, and the chip has its separator because 痰多 follows. The
        // class 3 row does not appear in the history.
        QCOMPARE(captions(l, Group::SelSym), (QStringList{QStringLiteral("咳嗽，"), QStringLiteral("痰多")}));
        QCOMPARE(l.chip(Group::SelSym, 1).classId, QStringLiteral("11"));
        QCOMPARE(captions(l, Group::Ill), QStringList{QStringLiteral("高血压")});
    }

    void namesWithListSeparatorsSurvive()
    {
        Chips::ChipLists l;
        l.add(Group::SelSym, chip("0", "血压150,90|晨起", "0"));
        const QString stored = VisitRecord::GetMed(l, QString(), QString()).symList;
        // A comma or bar in a name would split the row when it is read, so both are stored as
        // their full-width forms.
        QCOMPARE(stored, QStringLiteral("0,0,血压150，90｜晨起,3,0"));
        Chips::ChipLists back;
        VisitRecord::RestoreChips(stored, back, {});
        QCOMPARE(back.count(Group::SelSym), 1);
        // The replacement is not undone: the caption comes back with the full-width signs, not as
        // it was typed.
        QCOMPARE(back.chip(Group::SelSym, 0).caption, QStringLiteral("血压150，90｜晨起"));
    }

    void prContent_data()
    {
        QTest::addColumn<QStringList>("parts"); // n1 h1 n2 h2 f a
        QTest::addColumn<QString>("text");
        // Each herbal group is its name, 。 and its herbs. The therapy heading is set off by an
        // empty line, whereas the patent heading in the third row follows after a single line
        // break.
        QTest::newRow("two groups and therapy")
            << QStringList{"甲方", "柴胡 10g", "乙方", "黄芩 9g", "", "针刺 1次"}
            << "甲方。柴胡 10g\r\n乙方。黄芩 9g\r\n\r\n【处置】\r\n针刺 1次";
        // The 。 is written even when the group has no name, so the text begins with it.
        QTest::newRow("first only") << QStringList{"", "柴胡 10g", "", "", "", ""} << "。柴胡 10g";
        QTest::newRow("second only, patent") << QStringList{"", "", "乙方", "黄芩 9g", "丸 1g", ""}
                                             << "乙方。黄芩 9g\r\n【成药】\r\n丸 1g";
        QTest::newRow("nothing") << QStringList{"", "", "", "", "", ""} << "";
    }
    void prContent()
    {
        QFETCH(QStringList, parts);
        QFETCH(QString, text);
        QCOMPARE(VisitRecord::PrContentText({parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]}), text);
    }

    void tcmDiseaseText_data()
    {
        QTest::addColumn<QString>("tcm");
        QTest::addColumn<QString>("syn");
        QTest::addColumn<QString>("text");
        // The brackets need both parts; with either one missing, the other stands alone as in the
        // next two rows.
        QTest::newRow("both") << "头痛" << "肝阳上亢，痰浊中阻" << "头痛(肝阳上亢，痰浊中阻)";
        QTest::newRow("tcm only") << "头痛" << "" << "头痛";
        QTest::newRow("syndromes only") << "" << "肝阳上亢" << "肝阳上亢";
    }
    void tcmDiseaseText()
    {
        QFETCH(QString, tcm);
        QFETCH(QString, syn);
        QFETCH(QString, text);
        QCOMPARE(VisitRecord::TcmDiseaseText(tcm, syn), text);
    }

    // --- chip lists ---

    void limits_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("cap");
        QTest::addColumn<QString>("message");
        QTest::newRow("chief complaint") << int(Group::ZhuSu) << 10 << "主诉数量不能超过10个";
        QTest::newRow("history") << int(Group::SelSym) << 50 << "症状数量不能超过50个";
        QTest::newRow("tongue") << int(Group::Tongue) << 20 << "舌苔及舌质数量不能超过20个";
        QTest::newRow("syndrome") << int(Group::Diagnosis) << 5 << "辩证数量不能超过5个";
    }
    void limits()
    {
        QFETCH(int, group);
        QFETCH(int, cap);
        QFETCH(QString, message);
        const Group g = Group(group);
        Chips::ChipLists l;
        for (int i = 0; i < cap; ++i)
            QCOMPARE(l.add(g, chip(QString::number(i + 1), QStringLiteral("项%1").arg(i))), i);
        QVERIFY(l.full(g));
        // A full list refuses the chip with -1 and keeps its length. In the loop above, add
        // returns the index of the new chip, so a caller can tell the two apart by the sign.
        QCOMPARE(l.add(g, chip("999", "多余")), -1);
        QCOMPARE(l.count(g), cap);
        QCOMPARE(Chips::limitMessage(g), message);
    }

    void separators_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("childTag");
        QTest::addColumn<QString>("after");
        QTest::newRow("history") << int(Group::SelSym) << "口干" << "0" << "口干，";
        // A caption with a full-width colon gets no separator although another chip follows.
        QTest::newRow("history with colon") << int(Group::SelSym) << "血压：150" << "0" << "血压：150";
        // Child tag "1" suppresses the separator in a group that otherwise adds it.
        QTest::newRow("child tag 1") << int(Group::SelSym) << "头痛" << "1" << "头痛";
        QTest::newRow("already separated") << int(Group::Tongue) << "舌红，" << "0" << "舌红，";
        QTest::newRow("TCM never") << int(Group::TCM) << "头痛" << "0" << "头痛";
        QTest::newRow("syndrome") << int(Group::Diagnosis) << "肝郁" << "0" << "肝郁，";
    }
    void separators()
    {
        QFETCH(int, group);
        QFETCH(QString, first);
        QFETCH(QString, childTag);
        QFETCH(QString, after);
        Chips::ChipLists l;
        Chips::Chip a = chip("1", first);
        a.childTag = childTag;
        l.add(Group(group), a);
        // The second chip is what brings the separator: it goes to the chip before it, so the
        // check looks at index 0. The last chip of a list has none.
        l.add(Group(group), chip("2", "其二"));
        QCOMPARE(l.chip(Group(group), 0).caption, after);
    }

    void sameEntryAndDelete()
    {
        Chips::ChipLists l;
        l.add(Group::SelSym, chip("5", "口干"));
        l.add(Group::SelSym, chip("6", "口苦"));
        l.add(Group::SelSym, chip("0", "夜尿3次", "0"));
        // The chip now reads 口干， in the list, yet the name without the separator finds it.
        QVERIFY(l.contains(Group::SelSym, QStringLiteral("口干"), QStringLiteral("5")));
        QVERIFY(!l.contains(Group::SelSym, QStringLiteral("夜尿3次"), QStringLiteral("0"))); // free text never
        // The caption alone is not enough: with another id it is a different entry.
        QVERIFY(!l.contains(Group::SelSym, QStringLiteral("口干"), QStringLiteral("7")));
        // The caption is passed as the list shows it, separator included, and the result is the
        // index the chip had.
        QCOMPARE(l.remove(Group::SelSym, QStringLiteral("口干，"), QStringLiteral("5")), 0);
        QCOMPARE(captions(l, Group::SelSym), (QStringList{QStringLiteral("口苦，"), QStringLiteral("夜尿3次")}));
        // The entry is already gone, so the second attempt reports -1.
        QCOMPARE(l.remove(Group::SelSym, QStringLiteral("口干"), QStringLiteral("5")), -1);
        // The argument is a list of ids, blanks allowed: 6 belongs to 口苦, which is still there.
        // The 5 below was removed with 口干 and no longer excludes anything.
        QVERIFY(l.excluded(QStringLiteral("9, 6")));
        QVERIFY(!l.excluded(QStringLiteral("5")));
    }

    void primaryToggle()
    {
        Chips::ChipLists l;
        l.add(Group::ZhuSu, chip("17", "头痛"));
        // Free text naming two entries: its own id 0 cannot carry the tag, so the toggle has to
        // look through 40 and 41.
        l.add(Group::SelSym, chip("0", "乏力口干", "40,41"));
        const auto isPrimary = [](const QString &id) { return id == QLatin1String("17") || id == QLatin1String("41"); };
        QString primaryId;
        QVERIFY(l.togglePrimary(Group::ZhuSu, 0, isPrimary, primaryId));
        QCOMPARE(primaryId, QStringLiteral("17"));
        QVERIFY(l.chip(Group::ZhuSu, 0).primary);
        // The symptom's second id carries the tag: it takes the highlight from the chief complaint.
        QVERIFY(l.togglePrimary(Group::SelSym, 0, isPrimary, primaryId));
        // The id reported is the one that passed the predicate, 41, and neither the chip's own 0
        // nor the first candidate 40.
        QCOMPARE(primaryId, QStringLiteral("41"));
        QVERIFY(!l.chip(Group::ZhuSu, 0).primary);
        QVERIFY(l.chip(Group::SelSym, 0).primary);
        // A second click removes it.
        QVERIFY(l.togglePrimary(Group::SelSym, 0, isPrimary, primaryId));
        // Switching off also succeeds, so the caller has to look at the empty id to see that no
        // primary symptom is left.
        QVERIFY(primaryId.isEmpty());
        QVERIFY(!l.chip(Group::SelSym, 0).primary);
        // No candidate with the tag: nothing changes.
        l.add(Group::SelSym, chip("50", "咳嗽"));
        QVERIFY(!l.togglePrimary(Group::SelSym, 1, isPrimary, primaryId));

        // With no TCM chip present one is created, and primaryTag "2" is set on it.
        QVERIFY(l.deriveTcm(QStringLiteral("17"), QStringLiteral("头痛")));
        QCOMPARE(l.chip(Group::TCM, 0).primaryTag, QStringLiteral("2"));
        // The second call replaces the derived diagnosis instead of adding another, so 口干 stands
        // alone.
        QVERIFY(l.deriveTcm(QStringLiteral("41"), QStringLiteral("口干")));
        QCOMPARE(captions(l, Group::TCM), QStringList{QStringLiteral("口干")});
        // An empty id and name take the derived chip away again, and the call still returns true.
        QVERIFY(l.deriveTcm(QString(), QString()));
        QCOMPARE(l.count(Group::TCM), 0);
    }
};

QTEST_GUILESS_MAIN(TestVisitRecord)
#include "tst_visitrecord.moc"
