// The rules behind the consultation's aids as plain functions: tongue picture names and their order,
// lab values and grades, the growth grade, the follow-up list of a chip, option picks, the related
// formulas' tree, the pathogenesis note and the case the experience editor receives.
#include "consultation/GrowthLogic.h"
#include "consultation/LabLogic.h"
#include "consultation/OptionLogic.h"
#include "consultation/SynPreLogic.h"
#include "consultation/TongueLogic.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// Each slot ending in _data fills a table, and Qt Test runs the slot of the same name once per
// row. Column names and types must agree with the QFETCH lines there. The functions are called
// directly: files live in temporary folders, and dictionary or growth table lookups are passed in
// as lambdas.
class TestAidsLogic : public QObject {
    Q_OBJECT
private slots:
    // ---- tongue pictures ----
    void safeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("caption") << "舌淡胖" << true;
        QTest::newRow("file") << "12_20240303_1.jpg" << true;
        // A name becomes part of a file path, so separators of either kind and a leading ".." must
        // be refused, even when a valid caption follows.
        QTest::newRow("slash") << "a/舌红" << false;
        QTest::newRow("backslash") << "a\\舌红" << false;
        QTest::newRow("dots") << "..舌红" << false;
        QTest::newRow("empty") << "" << false;
    }
    void safeNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(TongueLogic::safeName(name), safe);
        // referenceFile() has to give an empty path for exactly the names that safeName() refuses.
        QCOMPARE(TongueLogic::referenceFile(QStringLiteral("/x"), name).isEmpty(), !safe);
    }
    void targetNamesCount()
    {
        QStringList taken;
        // Captures the list by reference, so each name added in the loop is already taken when the
        // next one is asked for.
        auto exists = [&taken](const QString &n) { return taken.contains(n); };
        const QDate day(2024, 3, 3);
        for (int i = 0; i < 3; ++i)
            taken << TongueLogic::targetName(1052, day, QStringLiteral(".jpg"), exists);
        // The first picture of a day has no number; the next ones count from 1.
        QCOMPARE(taken, (QStringList{"1052_20240303.jpg", "1052_20240303_1.jpg", "1052_20240303_2.jpg"}));
    }
    void pictureOrder_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("order");
        // 123_ and x12_ contain the digits 12 but belong to others, so the whole part before the
        // underscore has to match.
        QTest::newRow("days newest first, other patients left out")
            << QStringList{"12_20240101.jpg", "1_20240505.jpg", "123_20240505.jpg", "12_20240303.jpg",
                           "12_20240202_2.png", "x12_20240909.jpg"}
            << QStringList{"12_20240303.jpg", "12_20240202_2.png", "12_20240101.jpg"};
        QTest::newRow("one day: the latest first, none is the first of the day")
            << QStringList{"12_20240303.jpg", "12_20240303_1.jpg", "12_20240303_2.jpg"}
            << QStringList{"12_20240303_2.jpg", "12_20240303_1.jpg", "12_20240303.jpg"};
        // Sorted as text, _9 would come before _10; the order must also hold across different file
        // extensions.
        QTest::newRow("running number read as a number")
            << QStringList{"12_20240303_2.jpg", "12_20240303_10.jpg", "12_20240303_9.png", "12_20240303.jpg"}
            << QStringList{"12_20240303_10.jpg", "12_20240303_9.png", "12_20240303_2.jpg", "12_20240303.jpg"};
        // The date decides before the running number: the first picture of 3 March still precedes
        // number 2 of 2 February.
        QTest::newRow("an earlier day's only picture below a later day's numbered ones")
            << QStringList{"12_20240101.jpg", "12_20240303_1.jpg", "12_20240303.jpg", "12_20240202_2.png"}
            << QStringList{"12_20240303_1.jpg", "12_20240303.jpg", "12_20240202_2.png", "12_20240101.jpg"};
    }
    void pictureOrder()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, order);
        QStringList names;
        for (const auto &p : TongueLogic::patientPictures(files, QStringLiteral("12")))
            names << p.fileName;
        QCOMPARE(names, order);
        // The thumbnail shows the first of the list: the newest.
        QCOMPARE(TongueLogic::patientPictures(files, QStringLiteral("12")).first().fileName, order.first());
    }
    void addPictureOutcomes()
    {
        QTemporaryDir dir;
        const QString pic = dir.filePath(QStringLiteral("p.png"));
        QImage(8, 8, QImage::Format_RGB32).save(pic);
        // Named like a picture but filled with text, so only a look at the contents can refuse it.
        const QString text = dir.filePath(QStringLiteral("t.png"));
        QFile t(text);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("not a picture");
        t.close();
        const QDate day(2024, 3, 3);
        using R = TongueLogic::AddResult;
        // With patient id 0 the answer is NoPatient although the picture is good, and an empty
        // path counts as a cancelled choice rather than a bad file.
        QCOMPARE(TongueLogic::addPicture(dir.path(), 0, pic, day), R::NoPatient);
        QCOMPARE(TongueLogic::addPicture(dir.path(), 5, QString(), day), R::Cancelled);
        QCOMPARE(TongueLogic::addPicture(dir.path(), 5, text, day), R::NotAPicture);
        QString stored;
        QCOMPARE(TongueLogic::addPicture(dir.path(), 5, pic, day, &stored), R::Added);
        // The stored name takes the patient id, the day and the extension of the picked file.
        QVERIFY(stored.endsWith(QStringLiteral("舌脉图片/tongue_add/5_20240303.png")));
        // Owner only, like the rest of the clinic's data, whatever the source file allowed.
        const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // Qt can report the current user's rights next to the owner's. They are masked out so that
        // the comparison covers owner, group and others.
        QCOMPARE(QFileInfo(stored).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), owner);
        // A folder also needs the execute right, or its owner could not enter it.
        const auto ownerDir = owner | QFileDevice::ExeOwner;
        // Checks tongue_add and the folder above it, since addPicture() had to create both in the
        // empty temporary folder.
        for (const QString &d : {QFileInfo(stored).path(), QFileInfo(QFileInfo(stored).path()).path()})
            QCOMPARE(QFileInfo(d).permissions()
                         & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                     ownerDir);
    }
    // A database file of the installation is never opened as a picture, under its name or another
    // one (opening and closing it would drop the program's locks on it), even when its bytes are one.
    void databaseIsNoPicture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("clinic file") << "数据/tcm.mdb" << false;
        QTest::newRow("clinic file through a link") << "数据/tcm.mdb" << true;
        QTest::newRow("write-ahead log") << "数据/tcm.mdb-wal" << false;
        QTest::newRow("remote catalog") << "数据/remote/tcm.db" << false;
    }
    void databaseIsNoPicture()
    {
        QFETCH(QString, file);
        QFETCH(bool, throughLink);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("数据/remote")));
        const QString db = dir.filePath(file);
        // The format is given explicitly, so the file holds a real PNG despite its database name.
        // The refusal therefore cannot come from unreadable bytes.
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(db, "PNG"));
        // The link has an innocent picture name, so the check has to follow it to the file behind.
        const QString picked = throughLink ? dir.filePath(QStringLiteral("看这里.png")) : db;
        if (throughLink)
            QVERIFY(QFile::link(db, picked));
        QCOMPARE(TongueLogic::addPicture(dir.path(), 5, picked, QDate(2024, 3, 3)), TongueLogic::AddResult::NotAPicture);
        // The refusal must come before anything is created, so not even the target folder may
        // exist.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("舌脉图片/tongue_add"))));
    }

    // ---- lab results ----
    void normalise_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full-width comma") << "5，2" << "5.2";
        QTest::newRow("ideographic stop") << "3。5" << "3.5";
        QTest::newRow("comma") << "3,5" << "3.5";
        // Two points become one, but three do not become a number: "5...2" is refused in
        // labValueNotNumber().
        QTest::newRow("double point") << "3..5" << "3.5";
        QTest::newRow("plain") << "120" << "120";
    }
    void normalise()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(LabLogic::normalise(typed), shown);
    }
    void grades_data()
    {
        QTest::addColumn<QString>("gender");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("grade");
        // 高密度脂蛋白胆固醇: men 1.16-1.42, women 1.29-1.55
        QTest::newRow("lower bound") << "男" << 1.16 << "正常";
        QTest::newRow("upper bound") << "男" << 1.42 << "正常";
        QTest::newRow("just above") << "男" << 1.43 << "升高";
        QTest::newRow("below") << "男" << 1.0 << "下降";
        // 1.2 lies within the men's range from 1.16 but below the women's lower limit of 1.29, so
        // the sex alone changes the grade.
        QTest::newRow("woman same value") << "女" << 1.2 << "下降";
        QTest::newRow("man same value") << "男" << 1.2 << "正常";
        QTest::newRow("empty sex is a woman") << "" << 1.2 << "下降";
    }
    void grades()
    {
        QFETCH(QString, gender);
        QFETCH(double, value);
        QFETCH(QString, grade);
        LabLogic::Test t;
        t.maleLow = 1.16, t.maleHigh = 1.42, t.femaleLow = 1.29, t.femaleHigh = 1.55;
        QCOMPARE(LabLogic::gradeFor(t, gender, value), grade);
        // Text without a number reads as 0.0, which looks like a real value; isValue() is what
        // tells the two apart.
        QCOMPARE(LabLogic::valueOf(QStringLiteral("abc")), 0.0);
    }
    void results()
    {
        // Only pairs of id and grade are kept. "bad" has one part and "13,升高,x" has three, so 11,
        // 12 and 14 remain in their order.
        const auto r = LabLogic::parseResults(QStringLiteral("11,下降|12,正常|bad|13,升高,x|14,升高"));
        QCOMPARE(r.size(), 3);
        QCOMPARE(r.at(2).id, QStringLiteral("14"));
    }
    void confirmChips()
    {
        // Plays the dictionary: ids 0 and 99 have no entry, and any other id gives one with gender
        // 3, which the chip is expected to take over.
        auto entry = [](const QString &id) -> std::optional<TAliease> {
            if (id == QLatin1String("0") || id == QLatin1String("99"))
                return std::nullopt;
            TAliease a;
            a.id = id;
            a.gender = QStringLiteral("3");
            a.childTag = QStringLiteral("0");
            return a;
        };
        using Row = LabLogic::Row;
        // Blood pressure with both values: one chip.
        auto bp = LabLogic::confirm(QStringLiteral("血压"), {Row{true, "收缩压", "mmHg", "120", "1"}, Row{true, "舒张压", "mmHg", "80", "2"}}, entry);
        // Both pressures merge into a single chip, 120/80, instead of a title and one chip for
        // each row.
        QVERIFY(bp.bpOnly);
        QCOMPARE(bp.chips.size(), 1);
        QCOMPARE(bp.chips.first().caption, QStringLiteral("血压：120/80mmHg"));
        QCOMPARE(bp.chips.first().gender, QStringLiteral("3"));
        // Only one value: the general way.
        bp = LabLogic::confirm(QStringLiteral("血压"), {Row{true, "收缩压", "mmHg", "150", "7"}, Row{true, "舒张压", "mmHg", "", "2"}}, entry);
        QVERIFY(!bp.bpOnly);
        // A title chip and the systolic value; the empty diastolic row adds nothing.
        QCOMPARE(bp.chips.size(), 2);
        QCOMPARE(bp.chips.at(0).caption, QStringLiteral("血压："));
        QCOMPARE(bp.chips.at(1).caption, QStringLiteral("收缩压150mmHg"));
        // Rows without a value, a finding or a dictionary entry add nothing; nothing counts: no title.
        const auto none = LabLogic::confirm(QStringLiteral("血脂"), {Row{true, "a", "u", "", "1"}, Row{true, "b", "u", "3", ""},
                                                                  Row{true, "c", "u", "3", "99"}, Row{false, "d", "u", "3", "4"}}, entry);
        // Each row fails for one reason of its own: no value, no finding id, an id unknown to the
        // dictionary, and a first field of false. The last row is otherwise complete, so that
        // field alone must keep it out.
        QVERIFY(none.chips.isEmpty());
    }

    // A value that is no number grades nothing and is refused on "确定", blood pressure included.
    void labValueNotNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("number");
        QTest::newRow("three points") << "5...2" << false;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("nan") << "nan" << false;
        QTest::newRow("infinity") << "inf" << false;
        QTest::newRow("full-width digits") << "５.２" << false;
        QTest::newRow("two numbers") << "5.2.1" << false;
        // Valid only because normalise() has turned the full-width comma into a point before
        // isValue() looks at it.
        QTest::newRow("number") << "5，2" << true;
        QTest::newRow("blanks around") << " 120 " << true;
    }
    void labValueNotNumber()
    {
        QFETCH(QString, typed);
        QFETCH(bool, number);
        const QString shown = LabLogic::normalise(typed);
        QCOMPARE(LabLogic::isValue(shown), number);
        auto entry = [](const QString &id) -> std::optional<TAliease> {
            TAliease a;
            a.id = id;
            return a;
        };
        using Row = LabLogic::Row;
        // The second group name makes sure that the special path for blood pressure does not skip
        // the number check.
        for (const QString &group : {QStringLiteral("血糖"), QStringLiteral("血压")}) {
            const auto c = LabLogic::confirm(group, {Row{true, "收缩压", "mmHg", "120", "1"}, Row{true, "空腹血糖", "mmol/L", shown, "2"}},
                                             entry);
            QCOMPARE(c.message, number ? QString() : QStringLiteral("空腹血糖只能填写数字"));
            // One bad row refuses the whole input: the valid 120 in the first row gives no chip
            // either. The message names the row to correct.
            QCOMPARE(c.chips.isEmpty(), !number);
        }
    }

    // ---- growth ----
    void growthGrades_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("red");
        // Height 100 is the middle value of the row used, so in the first six cases only the
        // weight part of the label changes. A weight equal to WL1 (17) already counts as 中等, while
        // 16.5 is still 偏瘦.
        QTest::newRow("at WL1") << 17.0 << 100.0 << "体重中等 身高中等" << false;
        QTest::newRow("at WN") << 20.0 << 100.0 << "体重正常 身高中等" << false;
        QTest::newRow("at WH3") << 26.0 << 100.0 << "肥胖 或 数据有误 身高中等" << true;
        // 15.5 and 16.5 share the label 体重偏瘦, but only the one below WL2 (16) is red, so label and
        // colour have to be checked separately.
        QTest::newRow("WL3..WL2") << 15.5 << 100.0 << "体重偏瘦 身高中等" << true;
        QTest::newRow("WL2..WL1") << 16.5 << 100.0 << "体重偏瘦 身高中等" << false;
        QTest::newRow("below WL3") << 10.0 << 100.0 << "消瘦 或 数据有误 身高中等" << true;
        QTest::newRow("HL3..HL2") << 20.0 << 89.0 << "体重正常 身高中下" << false;
        QTest::newRow("below HL3") << 20.0 << 80.0 << "体重正常 身材矮小" << true;
        QTest::newRow("HH2..HH3") << 20.0 << 113.0 << "体重正常 身高上等" << false;
    }
    void growthGrades()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(QString, label);
        QFETCH(bool, red);
        // Seven weights from WL3 to WH3, then seven heights from HL3 to HH3, both rising. 89 falls
        // between the heights 85 and 90, and 113 between 110 and 115.
        GrowthLogic::Row r{15, 16, 17, 20, 22, 24, 26, 85, 90, 95, 100, 105, 110, 115};
        const auto g = GrowthLogic::grade(w, h, r);
        QCOMPARE(g.label, label);
        QCOMPARE(g.red, red);
    }
    void growthAgeLimit_data()
    {
        QTest::addColumn<QString>("age");
        QTest::addColumn<bool>("graded");
        QTest::addColumn<double>("months");
        QTest::newRow("19岁") << "19岁" << false << 0.0;
        // 18 is the last whole year graded and is looked up as 18 * 12 = 216 months.
        QTest::newRow("18") << "18" << true << 216.0;
        // An age without digits reads as 0 months and is still graded, unlike one above the limit.
        QTest::newRow("no number") << "八岁" << true << 0.0;
        QTest::newRow("fraction") << "2.5岁" << true << 30.0;
    }
    void growthAgeLimit()
    {
        QFETCH(QString, age);
        QFETCH(bool, graded);
        QFETCH(double, months);
        // Starts at a value no age gives, so a grade made without asking the lookup would fail the
        // comparison below.
        double asked = -1;
        const auto g = GrowthLogic::GetWH(QStringLiteral("20"), QStringLiteral("100"), age, QStringLiteral("男"),
                                          [&asked](double m, const QString &) {
                                              asked = m;
                                              return std::optional<GrowthLogic::Row>(
                                                  GrowthLogic::Row{15, 16, 17, 20, 22, 24, 26, 85, 90, 95, 100, 105, 110, 115});
                                          });
        // A label of one blank stands for no grade.
        QCOMPARE(g.label != QStringLiteral(" "), graded);
        if (graded)
            QCOMPARE(asked, months);
        // No lookup is supplied here, and the blank label is expected back.
        QCOMPARE(GrowthLogic::GetWH("2", "100", "5", "男", {}).label, QStringLiteral(" "));
    }

    // ---- inquiry options ----
    void followUp_data()
    {
        QTest::addColumn<QString>("classId");
        QTest::addColumn<QString>("childTag");
        QTest::addColumn<int>("depId");
        QTest::addColumn<int>("depId1");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("parent");
        // With class 7 the child tag chooses the table: 0 leads to the common options under a
        // fixed parent, 1 to the symptom's own options under its id 1320.
        QTest::newRow("disease common") << "7" << "0" << 0 << 0 << "40" << "symptom_option_com" << "99999";
        QTest::newRow("disease own") << "7" << "1" << 0 << 0 << "40" << "symptom_option_sub" << "1320";
        // The age limit is 15: from there depId1 leads to the department's options, while at 14
        // the same symptom falls back to its own.
        QTest::newRow("dep1 at 15") << "0" << "1" << 0 << 3 << "15岁" << "symptom_option_dep" << "3";
        QTest::newRow("dep1 at 14") << "0" << "1" << 0 << 3 << "14" << "symptom_option_sub" << "1320";
        // When both department ids are set, depId wins over depId1: the parent is 5, not 3.
        QTest::newRow("dep1 at 16.5") << "0" << "0" << 5 << 3 << "16.5" << "symptom_option_dep" << "5";
        QTest::newRow("nothing") << "0" << "0" << 0 << 0 << "40" << "" << "";
    }
    void followUp()
    {
        QFETCH(QString, classId);
        QFETCH(QString, childTag);
        QFETCH(int, depId);
        QFETCH(int, depId1);
        QFETCH(QString, age);
        QFETCH(QString, table);
        QFETCH(QString, parent);
        const auto f = OptionLogic::ChooseFollowUp(QStringLiteral("1320"), classId, childTag, depId, depId1, age);
        // Having no follow-up list is an empty optional, not a result with blank fields, so the
        // fields are compared only when there is one.
        QCOMPARE(f.has_value(), !table.isEmpty());
        if (f) {
            QCOMPARE(f->table, table);
            QCOMPARE(f->parentId, parent);
        }
    }
    void picks()
    {
        // The steps below build on each other: the chip 50 stays in the list, and o is changed
        // from one check to the next.
        Chips::ChipLists chips;
        Chips::Chip have;
        have.id = QStringLiteral("50");
        have.caption = QStringLiteral("口苦");
        chips.add(Chips::Group::SelSym, have);
        OptionLogic::OptionRow o;
        o.symId = 60;
        o.name = QStringLiteral("痛经");
        o.gender = QStringLiteral("2");
        o.classId = QStringLiteral("7");
        // An option of gender 2 is refused for sex code 1 before anything else about it matters.
        QCOMPARE(OptionLogic::decidePick(chips, o, false, QStringLiteral("1")).pick, OptionLogic::Pick::WrongSex);
        auto d = OptionLogic::decidePick(chips, o, false, QStringLiteral("2"));
        QCOMPARE(d.pick, OptionLogic::Pick::Add);
        QCOMPARE(d.group, Chips::Group::SelSym);
        // The new chip gets class 0 although the option has class 7.
        QCOMPARE(d.chip.classId, QStringLiteral("0"));
        // The option now names chip 50 as its opposite, and that chip is already chosen, so the
        // same pick turns from Add into Excluded.
        o.mutex = QStringLiteral("50");
        QCOMPARE(OptionLogic::decidePick(chips, o, false, QStringLiteral("2")).pick, OptionLogic::Pick::Excluded);
        o.mutex.clear();
        // Now the option is the very symptom already listed. Gender 3 fits both sexes, so the sex
        // check does not answer first.
        o.symId = 50;
        o.name = QStringLiteral("口苦");
        o.classId = QStringLiteral("0");
        o.gender = QStringLiteral("3");
        QCOMPARE(OptionLogic::decidePick(chips, o, false, QStringLiteral("1")).pick, OptionLogic::Pick::AlreadyThere);
        // Only the third argument differs from the line above: it turns a repeated pick from a
        // refusal into a removal.
        QCOMPARE(OptionLogic::decidePick(chips, o, true, QStringLiteral("1")).pick, OptionLogic::Pick::Remove);
        QCOMPARE(OptionLogic::sexCode(QStringLiteral("男")), QStringLiteral("1"));
        // An unknown sex counts as female, as in grades().
        QCOMPARE(OptionLogic::sexCode(QString()), QStringLiteral("2"));
    }

    // ---- related formulas, pathogenesis, case ----
    void tree()
    {
        // Rows 1 and 3 name the same syndrome with another between them. They must still share one
        // node, placed where the syndrome first appears, with the formulas in row order.
        const auto t = SynPreLogic::BuildTree({{"1", "肝阳上亢证", "天麻钩藤饮"}, {"2", "痰湿中阻证", "半夏白术天麻汤"},
                                               {"3", "肝阳上亢证", "镇肝熄风汤"}});
        QCOMPARE(t.size(), 2);
        QCOMPARE(t.at(0).formulas.size(), 2);
        QCOMPARE(t.at(0).formulas.at(1).id, QStringLiteral("3"));
    }
    void note_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("note");
        QTest::newRow("plain") << "脾虚" << "【病机】：脾虚";
        // Text that already has the heading is returned unchanged, so confirming twice does not
        // double it.
        QTest::newRow("prefixed") << "【病机】：肝郁" << "【病机】：肝郁";
        // An emptied note shows the prompt to double-click again instead of a bare heading.
        QTest::newRow("empty") << "" << "【双击添加辩证病机】";
    }
    void note()
    {
        QFETCH(QString, text);
        QFETCH(QString, note);
        QCOMPARE(SynPreLogic::NoteAfterConfirm(text), note);
    }
    void caseGrid()
    {
        SynPreLogic::CaseInput in;
        Chips::Chip cc;
        cc.id = QStringLiteral("1");
        // The trailing full-width comma must be gone from the case's name, expected below as 头痛.
        cc.caption = QStringLiteral("头痛，");
        cc.primary = true;
        in.chips.add(Chips::Group::ZhuSu, cc);
        Chips::Chip many;
        many.id = QStringLiteral("100");
        many.caption = QStringLiteral("多个");
        // Twelve ids in one chip, more than one grid row can hold.
        many.ids = QStringLiteral("101,102,103,104,105,106,107,108,109,110,111,112");
        in.chips.add(Chips::Group::SelSym, many);
        Chips::Chip pulse;
        pulse.id = QStringLiteral("200");
        pulse.caption = QStringLiteral("脉弦");
        in.chips.add(Chips::Group::Pulse, pulse);
        in.primaryId = QStringLiteral("1");
        in.herbs << ConsultationHooks::CaseShare::Herb{"6001", "天麻", "10", "g"};
        ConsultationHooks::CaseShare out;
        // The lookup turns id 109 into n109, so each cell shows which id it came from. An empty
        // message means the case was built.
        const QString msg = SynPreLogic::BuildCase(in, true, [](const QString &id) { return QStringLiteral("n") + id; }, out);
        QVERIFY(msg.isEmpty());
        QCOMPARE(out.edtName, QStringLiteral("头痛"));
        // The first cell is the row's mark and nine names follow: n101 to n109 fill row 0, n110 to
        // n112 continue in row 1 without a mark, row 2 is blank and row 3 holds the pulse. The
        // primary complaint gives the name and takes no row.
        QCOMPARE(out.sgSyms.size(), 4);
        QCOMPARE(out.sgSyms.at(0).at(0), QStringLiteral("2"));
        QCOMPARE(out.sgSyms.at(0).at(9), QStringLiteral("n109"));
        QCOMPARE(out.sgSyms.at(1).mid(0, 4), (QStringList{"", "n110", "n111", "n112"}));
        QCOMPARE(out.sgSyms.at(1).at(4), QString());
        QVERIFY(out.sgSyms.at(2).join(QString()).isEmpty());
        QCOMPARE(out.sgSyms.at(3).mid(0, 2), (QStringList{"1", "n200"}));
        // Refusals in order.
        QCOMPARE(SynPreLogic::BuildCase(in, false, {}, out), QStringLiteral("未录入症状"));
        in.herbs.clear();
        QCOMPARE(SynPreLogic::BuildCase(in, true, {}, out), QStringLiteral("未录入处方"));
        // The herbs are put back first; otherwise the missing prescription would be reported again
        // and hide the next refusal.
        in.herbs << ConsultationHooks::CaseShare::Herb{"6001", "天麻", "10", "g"};
        // primaryId still says 1, so it is the chip's own flag that decides whether there is a
        // main complaint.
        in.chips.chip(Chips::Group::ZhuSu, 0).primary = false;
        QCOMPARE(SynPreLogic::BuildCase(in, true, {}, out), QStringLiteral("选择一个【症状】或【病名】作为主症"));
    }
};

// The moc file has to be included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestAidsLogic)
#include "tst_aidslogic.moc"
