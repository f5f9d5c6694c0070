// Text formats of the clinic's own knowledge: rules, herb and acupoint lists, adjustment conditions,
// herb pastes, and the grid operations of the editors.
#include "knowledge/KnowledgeFormats.h"

#include <QHash>
#include <QRandomGenerator>
#include <QtTest>

using namespace KnowledgeFormats;

// Turns rows of rules, herbs, acupoints, conditions and taboos into their stored texts and
// compares the results, reading many of them back to see what survives the round trip. Several
// tests are table-driven: a slot ending in _data fills the rows, and the slot of the same name
// fetches one row per run. Symptom and herb lookups are passed in as plain functions, so the small
// tables below are enough and no database is opened. Grid tests run the menu operations on small
// grids, first on fixed cases and then in a seeded random mix. The metatype declarations let the
// custom row types travel as QTest columns.
Q_DECLARE_METATYPE(KnowledgeFormats::RuleRow)
Q_DECLARE_METATYPE(KnowledgeFormats::HerbRow)
Q_DECLARE_METATYPE(KnowledgeFormats::SymGroupRule)

namespace {
// Ids are held without leading zeros, while the rule and taboo texts pad them to five digits. 风热
// holds two ids in one value, which pasteSymptoms needs to show one pasted name giving several
// symptoms. Changing an id here changes the expected texts further down.
const QHash<QString, QString> kIds{{"头痛", "77"},  {"恶寒", "12"},   {"发热", "345"}, {"口渴", "20003"},
                                   {"舌红", "500"}, {"脉数", "501"},  {"苔黄", "502"}, {"咳嗽", "40"},
                                   {"风热", "40,12"}};
QString idOf(const QString &n)
{
    // An unknown name gives "0", not an empty string; the tests for unknown names rest on this
    // value.
    return kIds.value(n, QStringLiteral("0"));
}
QString nameOf(const QString &id)
{
    // Leading zeros are stripped first, so the stored 00012 finds the entry 12. The search runs
    // over the values because the table is keyed by name. An id without entry, such as 09999,
    // gives an empty string, which the parsers turn into an empty cell or an id set aside.
    QString plain = id;
    while (plain.startsWith(u'0'))
        plain.remove(0, 1);
    for (auto it = kIds.begin(); it != kIds.end(); ++it)
        if (it.value() == plain)
            return it.key();
    return QString();
}
RuleRow row(const QString &count, const QStringList &cells)
{
    return RuleRow{count, cells};
}
QString herbIdOf(const QString &n)
{
    // Only these two herbs have an id, so any other pasted name comes back with id 0.
    static const QHash<QString, QString> herbs{{"黄芪", "5003"}, {"当归", "5019"}};
    return herbs.value(n, QStringLiteral("0"));
}
} // namespace

// QTest runs the private slots as test functions and pairs each with its _data slot by name, so
// renaming one of a pair alone cuts a test off from its rows.
class TestKnowledgeFormats : public QObject {
    Q_OBJECT
private slots:
    void symGroupRule_data();
    void symGroupRule();
    void ruleChecks_data();
    void ruleChecks();
    void ruleRoundTrip();
    void herbList_data();
    void herbList();
    void herbListCarriesAnyName_data();
    void herbListCarriesAnyName();
    void herbPaste_data();
    void herbPaste();
    void acuPointList();
    void adjustCond();
    void taboo();
    void mainSymptoms();
    void insertRow_data();
    void insertRow();
    void gridOperationsAtRandom();
    void moveRows();
    void pasteSymptoms();
    void caseRows();
};

void TestKnowledgeFormats::symGroupRule_data()
{
    QTest::addColumn<QList<RuleRow>>("rows");
    QTest::addColumn<QString>("main");
    QTest::addColumn<SymGroupRule>("expected");
    // The four expected values are the id formula, the counts, the readable text and the sum of
    // the counts. Several ids in a group are joined by hyphens inside brackets, while a single id
    // such as 00500 stands bare. Here the sum is 2 + 1 = 3, although four symptoms are listed.
    QTest::newRow("two groups") << QList{row("2", {"恶寒", "发热", "口渴"}), row("1", {"舌红"})} << "头痛"
                                << SymGroupRule{"(00012-00345-20003),00500", "2,1", "恶寒，发热，口渴/，舌红", 3};
    QTest::newRow("A,B / C with count 1") << QList{row("1", {"恶寒", "发热"}), row("1", {"舌红"})} << "头痛"
                                          << SymGroupRule{"(00012-00345),00500", "1,1", "恶寒，发热/，舌红", 2};
    QTest::newRow("count 3 adds 3") << QList{row("3", {"恶寒", "发热", "口渴"})} << "头痛"
                                    << SymGroupRule{"(00012-00345-20003)", "3", "恶寒，发热，口渴", 3};
    // A group without symptoms drops out of the formula and the readable text, but its count stays
    // in the counts text. It adds nothing to the sum: "1,1" goes with 1, not 2.
    QTest::newRow("count without symptoms") << QList{row("1", {}), row("1", {"舌红"})} << "头痛"
                                            << SymGroupRule{"00500", "1,1", "舌红", 1};
    // The main symptom 头痛 is removed from both groups. The second group is left with no id, yet it
    // had a filled cell, so its slash is still written and its count still added: 1 + 1 = 2. This
    // differs from the case above, where the row had no cell at all.
    QTest::newRow("main symptom cell left out") << QList{row("1", {"头痛", "恶寒"}), row("1", {"头痛"})} << "头痛"
                                                << SymGroupRule{"00012", "1,1", "恶寒/", 2};
    // The count text is kept as typed, and the sum takes 1 for a count that cannot be read.
    // BuildSymGroupRule itself does not refuse such a row; CheckRuleCounts does.
    QTest::newRow("count not a number") << QList{row("两", {"恶寒", "发热"})} << "头痛"
                                        << SymGroupRule{"(00012-00345)", "两", "恶寒，发热", 1};
    QTest::newRow("empty") << QList<RuleRow>{} << "头痛" << SymGroupRule{};
    // The full-width digit is stored as a plain 2 and counts as 2 in the sum, so a rule typed with
    // a Chinese input method gives the same text as an ordinary one.
    QTest::newRow("full-width count") << QList{row(QStringLiteral("２"), {"恶寒", "发热", "口渴"})} << "头痛"
                                      << SymGroupRule{"(00012-00345-20003)", "2", "恶寒，发热，口渴", 2};
}

void TestKnowledgeFormats::symGroupRule()
{
    QFETCH(QList<RuleRow>, rows);
    QFETCH(QString, main);
    QFETCH(SymGroupRule, expected);
    QCOMPARE(BuildSymGroupRule(rows, main, idOf), expected);
}

void TestKnowledgeFormats::ruleChecks_data()
{
    QTest::addColumn<QList<RuleRow>>("rows");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    // An empty message stands for no problem found; the row and column are then not compared, so
    // their zeros carry no meaning.
    QTest::newRow("fine") << QList{row("2", {"恶寒", "发热"})} << "" << 0 << 0;
    // Rows and symptom cells are counted from 1, and column 0 is the count cell. The unknown name
    // is the second symptom of the first row, hence 1 and 2.
    QTest::newRow("unknown name") << QList{row("1", {"恶寒", "无此症"})} << "无此症无收录" << 1 << 2;
    QTest::newRow("row 3 without count") << QList{row("1", {"恶寒"}), row("1", {"发热"}), row("", {"口渴"})}
                                         << "第3行的 症状个数 未录入" << 3 << 0;
    QTest::newRow("count 4 over two symptoms") << QList{row("1", {"恶寒"}), row("4", {"发热", "口渴"})}
                                               << "第2行的 症状个数 不能大于2" << 2 << 0;
    // With no symptom in the row the upper limit is 0, so even a count of 1 is too large.
    QTest::newRow("count over no symptom") << QList{row("1", {})} << "第1行的 症状个数 不能大于0" << 1 << 0;
    QTest::newRow("count in words") << QList{row("1", {"恶寒"}), row("两", {"发热", "口渴"})}
                                    << "第2行的 症状个数 必须是大于0的整数" << 2 << 0;
    QTest::newRow("fractional count") << QList{row("1.5", {"恶寒", "发热"})} << "第1行的 症状个数 必须是大于0的整数" << 1 << 0;
    QTest::newRow("count 0") << QList{row("0", {"恶寒"})} << "第1行的 症状个数 必须是大于0的整数" << 1 << 0;
    QTest::newRow("blanks around a count") << QList{row(" 2 ", {"恶寒", "发热"})} << "" << 0 << 0;
    QTest::newRow("full-width count") << QList{row(QStringLiteral("２"), {"恶寒", "发热"})} << "" << 0 << 0;
    // A conversion through a floating-point number would read 1e0 as 1; only plain whole numbers
    // pass, after blanks are trimmed and full-width digits accepted.
    QTest::newRow("exponent") << QList{row("1e0", {"恶寒", "发热"})} << "第1行的 症状个数 必须是大于0的整数" << 1 << 0;
}

void TestKnowledgeFormats::ruleChecks()
{
    QFETCH(QList<RuleRow>, rows);
    QFETCH(QString, message);
    QFETCH(int, row);
    QFETCH(int, col);
    // The names are checked first and the counts only if that finds nothing, so a rule with both
    // faults reports the name. The wording for a missing count is passed in as a function, since
    // the adjustment editor words it differently, as the last comparison shows.
    auto p = CheckRuleNames(rows, idOf, MissingCountFormula);
    if (!p)
        p = CheckRuleCounts(rows);
    QCOMPARE(p ? p->text : QString(), message);
    if (p) {
        QCOMPARE(p->row, row);
        QCOMPARE(p->col, col);
    }
    QCOMPARE(MissingCountAdjust(3), QStringLiteral("  3 行的 症状个数 未录入"));
}

void TestKnowledgeFormats::ruleRoundTrip()
{
    // Counts and groups are matched by position: the first count, 2, goes to the bracketed group
    // and the second, 1, to the bare id. Padded ids reach nameOf as they stand, which is why it
    // strips the zeros.
    const QList<RuleRow> back = ParseSymGroupRule("(00012-00345-20003),00500", "2,1", nameOf);
    QCOMPARE(back.size(), 2);
    QCOMPARE(back[0].count, QStringLiteral("2"));
    QCOMPARE(back[0].cells, (QStringList{"恶寒", "发热", "口渴"}));
    QCOMPARE(back[1].count, QStringLiteral("1"));
    QCOMPARE(back[1].cells, QStringList{"舌红"});
    // Fewer counts than groups, an id without entry: empty cells.
    const QList<RuleRow> shortRule = ParseSymGroupRule("(00012-09999),00500", "2", nameOf);
    // The id without a name keeps its place as an empty cell instead of closing the gap, and the
    // group beyond the last count gets an empty one.
    QCOMPARE(shortRule[0].cells, (QStringList{"恶寒", ""}));
    QCOMPARE(shortRule[1].count, QString());
    // The size is the sum of the counts, 2 + 1 = 3, not the four symptoms in the cells.
    QCOMPARE(RuleSize(back), 3);
}

void TestKnowledgeFormats::herbList_data()
{
    QTest::addColumn<QList<HerbRow>>("rows");
    QTest::addColumn<QString>("emptyUnit");
    QTest::addColumn<QString>("text");
    QTest::newRow("two herbs") << QList<HerbRow>{{"00123", "黄芪", "30", "g"}, {"00456", "当归", "10", "g"}} << ""
                               << "00123,黄芪,30,g|00456,当归,10,g";
    // Only the name decides whether a row is written. The row without an id is kept and its entry
    // starts with a bare comma, while the row with an id but no name is dropped.
    QTest::newRow("unnamed rows skipped, empty id kept")
        << QList<HerbRow>{{"", "黄芪", "30", "g"}, {"5", "", "1", "g"}} << "" << ",黄芪,30,g";
    QTest::newRow("empty unit as g") << QList<HerbRow>{{"5019", "当归", "10", ""}} << "g" << "5019,当归,10,g";
}

void TestKnowledgeFormats::herbList()
{
    QFETCH(QList<HerbRow>, rows);
    QFETCH(QString, emptyUnit);
    QFETCH(QString, text);
    QCOMPARE(BuildHerbList(rows, emptyUnit), text);
    // Reading back can give the same rows only if building changed nothing. The case with a
    // dropped row is left out by its empty first id and the case with a filled-in unit by
    // emptyUnit, so just the two-herb case is compared.
    if (emptyUnit.isEmpty() && rows.first().id.size() > 1)
        QCOMPARE(ParseHerbList(text), rows);
    // Short entries leave their fields empty.
    QCOMPARE(ParseHerbList("5003,黄芪"), (QList<HerbRow>{{"5003", "黄芪", "", ""}}));
    // The list of removed herbs holds only id and name; amount and unit are lost on the way, so 9
    // g leaves no trace.
    QCOMPARE(BuildDelHerb({{"5003", "黄芪", "9", "g"}, {"5019", "当归", "", ""}}), QStringLiteral("5003,黄芪|5019,当归"));
    QCOMPARE(ParseDelHerb("5003,黄芪|5019,当归").size(), 2);
}

void TestKnowledgeFormats::herbListCarriesAnyName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored"); // the name as the list holds it
    QTest::newRow("blank") << "炙 甘草" << "炙 甘草";
    QTest::newRow("full-width blank") << "炙\u3000甘草" << "炙\u3000甘草";
    QTest::newRow("quotes") << "\"老\"姜" << "\"老\"姜";
    QTest::newRow("quote alone") << "姜\"" << "姜\"";
    // Comma and bar separate fields and entries in the list, so inside a name they become their
    // full-width forms. The name stays readable and cannot split an entry in two.
    QTest::newRow("comma") << "甘草,炙" << "甘草，炙";
    QTest::newRow("bar") << "甘草|炙" << "甘草｜炙";
    // Control characters vanish without a blank in their place, so the two halves of the name
    // close up.
    QTest::newRow("control characters") << "甘\t草\n\r\x01" << "甘草";
    QTest::newRow("blanks around") << "  当归 尾  " << "当归 尾";
}

// Build -> Parse -> Build: the list reads back one herb per row, with every name whole.
void TestKnowledgeFormats::herbListCarriesAnyName()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
    // The odd name sits between two ordinary herbs, so a name that broke its entry would also
    // shift or damage the herb after it.
    const QList<HerbRow> rows{{"5003", "黄芪", "30", "g"}, {"77", name, "6", "g"}, {"5019", "当归", "10", "g"}};
    const QString text = BuildHerbList(rows);
    const QList<HerbRow> back = ParseHerbList(text);
    QCOMPARE(back.size(), 3);
    QCOMPARE(back.at(1), (HerbRow{"77", stored, "6", "g"}));
    QCOMPARE(back.at(2), rows.at(2));
    // Building again from the parsed rows must give the identical text: the replaced characters
    // are already harmless the second time, so repeated saves do not change a name further.
    QCOMPARE(BuildHerbList(back), text);
    const QList<HerbRow> del = ParseDelHerb(BuildDelHerb(rows));
    QCOMPARE(del.size(), 3);
    QCOMPARE(del.at(1).name, stored);
    QCOMPARE(BuildDelHerb(del), BuildDelHerb(rows));
}

void TestKnowledgeFormats::herbPaste_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<int>("style");
    QTest::addColumn<QList<HerbRow>>("rows");
    QTest::addColumn<int>("named");
    QTest::newRow("克 and full-width comma") << "黄芪30克，当归10克" << 0
                                          << QList<HerbRow>{{"5003", "黄芪", "30", "g"}, {"5019", "当归", "10", "g"}} << 2;
    // In editor style a g closes an entry even without a comma. The final g therefore leaves an
    // empty entry behind it, which appears as a third, blank row; NamedCount skips it and still
    // gives 2.
    QTest::newRow("no comma: g ends an entry") << "黄芪1.5g当归10g" << 0
                                              << QList<HerbRow>{{"5003", "黄芪", "1.5", "g"}, {"5019", "当归", "10", "g"}, {}}
                                              << 2;
    QTest::newRow("unknown herb id 0") << "黄芪30g、人中白9g" << 0
                                      << QList<HerbRow>{{"5003", "黄芪", "30", "g"}, {"0", "人中白", "9", "g"}} << 2;
    QTest::newRow("a name with a blank stays whole") << "炙 甘草6克，当归10克" << 0
                                                    << QList<HerbRow>{{"0", "炙 甘草", "6", "g"}, {"5019", "当归", "10", "g"}}
                                                    << 2;
    QTest::newRow("plan drops blanks") << "黄芪 30g, 当归 10g" << 1
                                      << QList<HerbRow>{{"5003", "黄芪", "30", "g"}, {"5019", "当归", "10", "g"}} << 2;
    // Without a separator the whole text is one entry. The name ends at the first digit and the
    // last g is taken as the unit, so everything between, 30g当归10, becomes the amount.
    QTest::newRow("plan has no g rule") << "黄芪30g当归10g" << 1
                                       << QList<HerbRow>{{"5003", "黄芪", "30g当归10", "g"}} << 1;
}

void TestKnowledgeFormats::herbPaste()
{
    QFETCH(QString, clip);
    QFETCH(int, style);
    QFETCH(QList<HerbRow>, rows);
    QFETCH(int, named);
    const auto got = ParseHerbPaste(clip, style ? PasteStyle::Plan : PasteStyle::Editor, herbIdOf);
    QCOMPARE(got, rows);
    QCOMPARE(NamedCount(got), named);
}

void TestKnowledgeFormats::acuPointList()
{
    const QList<AcuRow> rows{{"1", "百会"}, {"", "风池"}, {"2", "合谷,太冲"}};
    // Here a missing id drops the row, unlike the herb list, where a missing name does. The comma
    // inside the second point is written unchanged.
    QCOMPARE(BuildAcuPointList(rows), QStringLiteral("1,百会|2,合谷,太冲"));
    const auto back = ParseAcuPointList("1,百会|2,合谷,太冲|3," + QString(25, u'穴'));
    QCOMPARE(back.size(), 3);
    // The entry is cut at its first comma only, so a point name may hold further commas.
    QCOMPARE(back[1], (AcuRow{"2", "合谷,太冲"}));
    // Point names are cut to 20 characters on reading: the 25 given here come back as 20.
    QCOMPARE(back[2].point.size(), 20);
}

void TestKnowledgeFormats::adjustCond()
{
    const QList<RuleRow> rows{row("1", {"恶寒", "发热"}), row("1", {"舌红"}), row("1", {})};
    const AdjustCond c = BuildAdjustCond(rows, idOf);
    // The bar joins symptoms of one group and the comma separates groups, with ids unpadded. The
    // row without symptoms is dropped together with its count, so three rows give "1,1", whereas
    // BuildSymGroupRule would keep the third count.
    QCOMPARE(c, (AdjustCond{"12|345,500", "1,1"}));
    const auto back = ParseAdjustCond(c.symid, c.idsNum, nameOf);
    QCOMPARE(back.size(), 2);
    QCOMPARE(back[0].cells, (QStringList{"恶寒", "发热"}));
    QCOMPARE(back[1].count, QStringLiteral("1"));
    // Parsing does not limit the count to the number of symptoms: 2 is kept over a single id.
    QCOMPARE(ParseAdjustCond("12", "2", nameOf).first().count, QStringLiteral("2"));
}

void TestKnowledgeFormats::taboo()
{
    QString unknown;
    // The empty cell is skipped and is not reported as an unknown name.
    QCOMPARE(BuildTaboo({"恶寒", "", "舌红"}, idOf, &unknown), QStringLiteral("00012,00500"));
    QVERIFY(unknown.isEmpty());
    BuildTaboo({"恶寒", "无此症"}, idOf, &unknown);
    QCOMPARE(unknown, QStringLiteral("无此症"));
    QCOMPARE(ParseTaboo("00012,00500", nameOf), (QStringList{"恶寒", "舌红"}));
    // An id without a name (an age code) is not shown, and a save writes it back.
    QStringList kept;
    QCOMPARE(ParseTaboo("00012,90001,00500", nameOf, &kept), (QStringList{"恶寒", "舌红"}));
    QCOMPARE(kept, QStringList{"90001"});
    // The kept ids go after those of the visible names, so 90001 moves from the middle to the end.
    // The set of ids survives a save, but their order does not.
    QCOMPARE(BuildTaboo({"恶寒", "舌红"}, idOf, &unknown, kept), QStringLiteral("00012,00500,90001"));
}

void TestKnowledgeFormats::mainSymptoms()
{
    // Blanks go, and the Chinese comma, the enumeration comma and the full stop all become a plain
    // comma. The closing full stop therefore leaves a comma at the end.
    QCOMPARE(NormaliseMainSymptoms(" 头痛，头晕、 失眠。"), QStringLiteral("头痛,头晕,失眠,"));
    QCOMPARE(SplitMainSymptoms("头痛，头晕"), (QStringList{"头痛", "头晕"}));
    // Percent sign and underscore are wildcards in SQL LIKE, so they are escaped to match
    // literally; only the outer percent signs act as wildcards. The query using this text must
    // name the backslash as its escape character where the database has no default one.
    QCOMPARE(LikeContains("5%_a"), QStringLiteral("%5\\%\\_a%"));
}

namespace {
// Rows of a grid as "cell;cell;cell" texts, row 0 the title row.
GridText gridOf(const QStringList &rows)
{
    // The first text fixes the number of columns, so the list must not be empty and no later row
    // may have more cells than the title row.
    GridText g(int(rows.size()), int(rows.first().split(u';').size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = rows.at(r).split(u';');
        for (int c = 0; c < cells.size(); ++c)
            g.set(r, c, cells.at(c));
    }
    return g;
}
QStringList textOf(const GridText &g)
{
    QStringList out;
    for (const QStringList &r : g.rows)
        out << r.join(u';');
    return out;
}
} // namespace

void TestKnowledgeFormats::insertRow_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("after");
    // Inserting pushes rows towards the end and needs an empty last row, which the shift uses up;
    // the grid never grows. A and B move from rows 1 and 2 to 2 and 3.
    QTest::newRow("rows move down") << QStringList{"t;t;t", ";A;", ";B;", ";;", ";;"} << 1
                                    << QStringList{"t;t;t", ";;", ";A;", ";B;", ";;"};
    QTest::newRow("last row filled: nothing moves") << QStringList{"t;t;t", ";A;", ";;", ";;", ";;Z"} << 1
                                                    << QStringList{"t;t;t", ";A;", ";;", ";;", ";;Z"};
    // A lone count is content too. Shifting would push the 1 in the last row out of the grid, so
    // the insert is refused.
    QTest::newRow("last row holds only a count: nothing moves")
        << QStringList{"t;t;t", "2;A;", ";;", ";;", "1;;"} << 1 << QStringList{"t;t;t", "2;A;", ";;", ";;", "1;;"};
    QTest::newRow("count only in the last row, current row last")
        << QStringList{"t;t;t", ";;", ";;", "1;;"} << 3 << QStringList{"t;t;t", ";;", ";;", "1;;"};
    QTest::newRow("count only above the last row moves")
        << QStringList{"t;t;t", "1;;", ";;", ";;"} << 1 << QStringList{"t;t;t", ";;", "1;;", ";;"};
    QTest::newRow("nothing below the current row") << QStringList{"t;t;t", ";A;", ";;", ";;"} << 2
                                                   << QStringList{"t;t;t", ";A;", ";;", ";;"};
    QTest::newRow("title row is no current row") << QStringList{"t;t;t", ";A;", ";;"} << 0
                                                 << QStringList{"t;t;t", ";A;", ";;"};
    QTest::newRow("current row past the end") << QStringList{"t;t;t", ";A;", ";;"} << 3
                                              << QStringList{"t;t;t", ";A;", ";;"};
    // In a one-column grid column 0 holds the symptom itself and not a count, so the check for an
    // empty last row must look at that column as well.
    QTest::newRow("one-column grid (taboo)") << QStringList{"t", "A", "", ""} << 1 << QStringList{"t", "", "A", ""};
    QTest::newRow("one-column grid, last row filled") << QStringList{"t", "A", "", "B"} << 1
                                                      << QStringList{"t", "A", "", "B"};
}

void TestKnowledgeFormats::insertRow()
{
    QFETCH(QStringList, before);
    QFETCH(int, current);
    QFETCH(QStringList, after);
    GridText g = gridOf(before);
    InsertRow(g, current);
    QCOMPARE(textOf(g), after);
}

// Random sequences of the grid menu on small grids: the grid keeps its shape, the title row never
// changes, and inserting or moving rows never loses or makes up a cell's text.
void TestKnowledgeFormats::gridOperationsAtRandom()
{
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    QRandomGenerator rng(20261217);
    const QStringList texts{"1", "2", "恶寒", "发热", "舌红", " "};
    for (int round = 0; round < 400; ++round) {
        // A single row means a grid with nothing but its title. About a third of the rounds are
        // forced to one column, the shape of the taboo grid, which would otherwise be rare.
        const int rowCount = 1 + int(rng.bounded(6));
        const int columns = rng.bounded(3) == 0 ? 1 : 1 + int(rng.bounded(10));
        GridText g(rowCount, columns);
        for (int c = 0; c < columns; ++c)
            g.set(0, c, QStringLiteral("题"));
        for (int step = 0; step < 30; ++step) {
            for (int fill = int(rng.bounded(3)); fill > 0; --fill)
                g.set(int(rng.bounded(rowCount)), int(rng.bounded(columns)), texts.at(int(rng.bounded(texts.size()))));
            // The random fill above may hit row 0, so the title is written again before the
            // operation; any change seen afterwards comes from the operation itself.
            for (int c = 0; c < columns; ++c)
                g.set(0, c, QStringLiteral("题"));
            // The current row runs from -1 to rowCount, one step outside the grid at either end,
            // so calls without a valid row are tried too.
            const int current = int(rng.bounded(rowCount + 2)) - 1;
            // Collects the non-blank texts below the title in sorted order, so two results are
            // equal when the same texts are present, wherever they stand. The single blank among
            // the fill texts counts as empty.
            auto cellsOf = [&] {
                QStringList cells;
                for (int r = 1; r < g.rowCount(); ++r)
                    for (int c = 0; c < columns; ++c)
                        if (!g.at(r, c).trimmed().isEmpty())
                            cells << g.at(r, c);
                cells.sort();
                return cells;
            };
            const QStringList cellsBefore = cellsOf();
            const int op = int(rng.bounded(5));
            int to = current;
            switch (op) {
            case 0: InsertRow(g, current); break;
            case 1: to = MoveRowUp(g, current); break;
            case 2: to = MoveRowDown(g, current); break;
            case 3: DeleteRow(g, current); break;
            default:
                // Clearing the whole grid happens in only one of four draws of this case;
                // otherwise the grid would seldom fill up enough for the other operations to
                // matter.
                if (rng.bounded(4) == 0)
                    DeleteAllRows(g);
            }
            QCOMPARE(g.rowCount(), rowCount);
            for (const QStringList &r : g.rows)
                QCOMPARE(int(r.size()), columns);
            QCOMPARE(g.rows.first(), QStringList(columns, QStringLiteral("题")));
            // Operations 0 to 2 insert or move; the deletions remove text by design and are left
            // out.
            if (op <= 2)
                QCOMPARE(cellsOf(), cellsBefore);
            // A current row outside the grid may come back unchanged, so the bounds widen to take
            // in -1 and rowCount; for a row inside, the result must be inside as well.
            QVERIFY(to >= qMin(current, 0) && to < qMax(rowCount, current + 1));
        }
    }
}

void TestKnowledgeFormats::moveRows()
{
    GridText g(5, 10);
    g.set(1, 0, "2");
    g.set(1, 1, "A");
    g.set(1, 3, "B");
    g.set(2, 0, "1");
    g.set(2, 1, "C");
    // The moves return the row where the moved text now stands, so the caller can let the
    // selection follow it.
    QCOMPARE(MoveRowUp(g, 2), 1);
    QCOMPARE(g.rows[1], (QStringList{"1", "C", "", "", "", "", "", "", "", ""}));
    // Moving a row also closes its gaps: B was in column 3 and now stands right after A in column
    // 2.
    QCOMPARE(g.rows[2], (QStringList{"2", "A", "B", "", "", "", "", "", "", ""}));
    QCOMPARE(MoveRowDown(g, 1), 2);
    QCOMPARE(g.at(1, 1), QStringLiteral("A"));
    // The row below has no count: nothing moves.
    QCOMPARE(MoveRowDown(g, 2), 2);
    // Row 1 is the top, since the title row above it never trades places.
    QCOMPARE(MoveRowUp(g, 1), 1);
    DeleteRow(g, 1);
    // Row 2 still holds text at this point, so an empty row 1 shows that deleting clears the row
    // in place and does not pull the rows below it up.
    QVERIFY(!g.rowHasText(1));
    DeleteAllRows(g);
    QVERIFY(!g.rowHasText(2));
}

void TestKnowledgeFormats::pasteSymptoms()
{
    GridText g(10, 10);
    g.set(0, 0, "症状个数");
    g.set(1, 1, "恶寒"); // already there: not written again
    auto idsOf = [](const QString &n) { return idOf(n); };
    // The text mixes five different separators, a symptom already in the grid, a name without an
    // id and a name with two ids.
    PasteSymptoms(g, 1, 1, "恶寒，发热；舌红、脉数,苔黄。无此症,风热", idsOf, nameOf);
    // 发热 has its place cell (1,1) taken: dropped; 风热 gives 咳嗽 (and 恶寒 again, present).
    QCOMPARE(g.at(1, 1), QStringLiteral("恶寒"));
    QCOMPARE(g.at(1, 2), QString());
    QCOMPARE(g.at(2, 0), QStringLiteral("1"));
    QCOMPARE(g.at(2, 1), QStringLiteral("舌红"));
    // 苔黄 joins 舌红 in row 2 although 脉数 stands between them in the text; the pulse gets row 3 of
    // its own. Both rows receive the count 1.
    QCOMPARE(g.at(2, 2), QStringLiteral("苔黄"));
    QCOMPARE(g.at(3, 0), QStringLiteral("1"));
    QCOMPARE(g.at(3, 1), QStringLiteral("脉数"));

    GridText e(10, 10);
    PasteSymptoms(e, 1, 1, "发热,口渴,咳嗽", idsOf, nameOf);
    // On an empty grid the names fill consecutive cells from the given one, in the order of the
    // text.
    QCOMPARE(e.rows[1].mid(1, 3), (QStringList{"发热", "口渴", "咳嗽"}));
}

void TestKnowledgeFormats::caseRows()
{
    CaseRuleInput in;
    // Ten symptoms are one more than a rule row holds, which forces a second row.
    for (int i = 0; i < 10; ++i)
        in.symptomIds << QStringList{QString::number(100 + i)};
    in.tongueNames = {"舌红", "苔黄"};
    in.pulseNames = {"脉数"};
    const auto rows = CaseRuleRows(in, [](const QString &id) { return "症" + id; });
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].count, QStringLiteral("2"));
    QCOMPARE(rows[0].cells.size(), 9);
    // The overflow row carries no count of its own: ids 100 to 108 fill the first nine cells and
    // 109 continues below. Tongue and pulse then follow in rows of their own, with 2 for two
    // tongue names and 1 for the single pulse.
    QCOMPARE(rows[1].count, QString());
    QCOMPARE(rows[1].cells, QStringList{"症109"});
    QCOMPARE(rows[2].count, QStringLiteral("2"));
    QCOMPARE(rows[3], (RuleRow{"1", {"脉数"}}));
}

// The guiless main runs without a display. The moc file has to be included after it because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestKnowledgeFormats)
#include "tst_knowledgeformats.moc"
