// The demo installation data: every file loads into its schema, the syndrome rules are well-formed,
// every reference (codes, formulas, herbs, acupoints, accounts) resolves, every enciphered value deciphers.
#include "common/DemoDb.h"
#include "common/SourceTree.h"
#include "common/TestInstall.h"
#include "consultation/SymSearch.h"
#include "core/FieldCipher.h"
#include "core/TreeOutline.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <algorithm>
#include <map>
#include <memory>

namespace {

const QString kKey = QString::fromLatin1(TestInstall::Key);
const QStringList kBases = {QStringLiteral("loc"), QStringLiteral("tcm"), QStringLiteral("remote_tcm"),
                            QStringLiteral("remote_ai_tcm"), QStringLiteral("remote_img")};
// Codes the AI run and the free-text extraction add besides the findings: sex, age, long course.
const QStringList kPseudoCodes = {QStringLiteral("01294"), QStringLiteral("01295"), QStringLiteral("01292"),
                                  QStringLiteral("01293"), QStringLiteral("01084"), QStringLiteral("00990"),
                                  QStringLiteral("00997"), QStringLiteral("01011")};

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

using Db = testsupport::DemoDb;

bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

int groupNumber(QChar c)
{
    if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    return 0;
}

// A module rule list: rules joined by "&", up to maxGroups groups joined by "-", a group one digit
// (required count), two digits (score) and five-character codes. Codes are collected.
QString checkModuleRules(const QString &text, int maxGroups, QStringList *codes)
{
    if (text.isEmpty())
        return {};
    for (const QString &rule : text.split(QLatin1Char('&'))) {
        if (rule.isEmpty())
            return QStringLiteral("empty rule in ") + text;
        const QStringList groups = rule.split(QLatin1Char('-'));
        if (groups.size() > maxGroups)
            return QStringLiteral("too many groups in ") + rule;
        for (const QString &g : groups) {
            if (g.size() < 8 || (g.size() - 3) % 5 != 0 || !allDigits(g))
                return QStringLiteral("malformed group ") + g;
            for (qsizetype i = 3; i < g.size(); i += 5)
                *codes << g.mid(i, 5);
        }
    }
    return {};
}

QString decipher(const FieldCipher &c, const QString &v, bool *ok)
{
    return c.DeCrypt(v, ok);
}

struct HerbEntry {
    QString name;
    int classId = 0;
    int flag = 0;
};

// A herb of the incompatibility verses with every form a clinic may stock (processed pieces, parts,
// kinds). An item whose name holds a marker must be one of the forms unless it is listed as another
// herb that only shares the name.
struct Family {
    const char *base;
    QStringList forms;
    QStringList markers;
    QStringList others = {};
};

QStringList u8list(std::initializer_list<const char *> l)
{
    QStringList out;
    for (const char *s : l)
        out << QString::fromUtf8(s);
    return out;
}

const QList<Family> &families()
{
    static const QList<Family> f = {
        {"甘草", u8list({"甘草", "炙甘草"}), u8list({"甘草"})},
        {"甘遂", u8list({"甘遂", "醋甘遂"}), u8list({"甘遂"})},
        {"大戟", u8list({"京大戟", "醋京大戟", "红大戟"}), u8list({"大戟"})},
        {"海藻", u8list({"海藻"}), u8list({"海藻"})},
        {"芫花", u8list({"芫花", "醋芫花"}), u8list({"芫花"})},
        {"乌头", u8list({"生川乌", "制川乌", "生草乌", "制草乌", "附子", "制附子", "黑顺片", "白附片", "淡附片", "炮附片"}),
         u8list({"川乌", "草乌", "附子", "附片", "黑顺片"}), u8list({"白附子"})},
        {"半夏", u8list({"半夏", "生半夏", "法半夏", "姜半夏", "清半夏"}), u8list({"半夏"})},
        {"瓜蒌", u8list({"瓜蒌", "瓜蒌皮", "瓜蒌子", "炒瓜蒌子", "天花粉"}), u8list({"瓜蒌", "栝楼", "天花粉"})},
        {"贝母", u8list({"川贝母", "浙贝母", "平贝母", "伊贝母", "湖北贝母"}), u8list({"贝母"}), u8list({"土贝母"})},
        {"白蔹", u8list({"白蔹"}), u8list({"白蔹"})},
        {"白及", u8list({"白及"}), u8list({"白及"})},
        {"藜芦", u8list({"藜芦"}), u8list({"藜芦"})},
        // The 参 whose pharmacopoeia entries carry the 藜芦 restriction.
        {"诸参", u8list({"人参", "红参", "人参叶", "党参", "西洋参", "北沙参", "南沙参", "丹参", "玄参", "苦参"}),
         u8list({"参"}), u8list({"太子参"})},
        {"细辛", u8list({"细辛"}), u8list({"细辛"})},
        {"芍药", u8list({"白芍", "炒白芍", "赤芍"}), u8list({"芍"})},
        {"硫黄", u8list({"硫黄", "制硫黄"}), u8list({"硫黄"})},
        {"朴硝", u8list({"芒硝", "朴硝", "玄明粉"}), u8list({"硝", "玄明粉"})},
        {"水银", u8list({"水银"}), u8list({"水银"})},
        {"砒霜", u8list({"砒霜", "砒石"}), u8list({"砒"})},
        {"狼毒", u8list({"狼毒"}), u8list({"狼毒"})},
        {"密陀僧", u8list({"密陀僧"}), u8list({"密陀僧"})},
        {"巴豆", u8list({"巴豆", "巴豆霜"}), u8list({"巴豆"})},
        {"牵牛", u8list({"牵牛子", "炒牵牛子"}), u8list({"牵牛", "黑丑", "白丑"})},
        {"丁香", u8list({"丁香", "母丁香"}), u8list({"丁香"})},
        {"郁金", u8list({"郁金"}), u8list({"郁金"})},
        // 犀角 is banned; 水牛角 takes its place and its restraint.
        {"犀角", u8list({"水牛角"}), u8list({"犀角", "水牛角"})},
        {"三棱", u8list({"三棱", "醋三棱"}), u8list({"三棱"})},
        {"官桂", u8list({"肉桂", "官桂"}), u8list({"肉桂", "官桂"})},
        {"赤石脂", u8list({"赤石脂"}), u8list({"赤石脂"})},
        {"人参", u8list({"人参", "红参", "人参叶"}), u8list({"人参", "红参"})},
        {"五灵脂", u8list({"五灵脂", "醋五灵脂"}), u8list({"五灵脂"})},
    };
    return f;
}

// 十八反 and 十九畏 as pairs of families.
const QList<QPair<const char *, const char *>> kFamilyPairs = {
    {"甘草", "甘遂"}, {"甘草", "大戟"}, {"甘草", "海藻"}, {"甘草", "芫花"},
    {"乌头", "半夏"}, {"乌头", "瓜蒌"}, {"乌头", "贝母"}, {"乌头", "白蔹"}, {"乌头", "白及"},
    {"藜芦", "诸参"}, {"藜芦", "细辛"}, {"藜芦", "芍药"},
    {"硫黄", "朴硝"}, {"水银", "砒霜"}, {"狼毒", "密陀僧"}, {"巴豆", "牵牛"}, {"丁香", "郁金"},
    {"乌头", "犀角"}, {"朴硝", "三棱"}, {"官桂", "赤石脂"}, {"人参", "五灵脂"},
};

// Pharmacopoeia dose ranges (g a day, 中国药典 2020) of the items that have one; 川贝母 as powder.
struct DoseRange {
    const char *herb;
    double low;
    double high;
};
const DoseRange kDoseRanges[] = {
    {"甘草", 2, 10}, {"炙甘草", 2, 10}, {"黄芪", 9, 30}, {"人参", 3, 9}, {"党参", 9, 30}, {"太子参", 9, 30}, {"西洋参", 3, 6},
    {"白术", 6, 12}, {"苍术", 3, 9}, {"茯苓", 10, 15}, {"猪苓", 6, 12}, {"泽泻", 6, 10}, {"薏苡仁", 9, 30}, {"山药", 15, 30},
    {"白扁豆", 9, 15}, {"莲子", 6, 15}, {"大枣", 6, 15}, {"当归", 6, 12}, {"川芎", 3, 10}, {"白芍", 6, 15}, {"赤芍", 6, 12},
    {"熟地黄", 9, 15}, {"生地黄", 10, 15}, {"阿胶", 3, 9}, {"龙眼肉", 9, 15}, {"枸杞子", 6, 12}, {"山茱萸", 6, 12},
    {"牡丹皮", 6, 12}, {"柴胡", 3, 10}, {"陈皮", 3, 10}, {"橘红", 3, 10}, {"法半夏", 3, 9}, {"天麻", 3, 10}, {"钩藤", 3, 12},
    {"石决明", 6, 20}, {"栀子", 6, 10}, {"黄芩", 3, 10}, {"黄连", 2, 5}, {"黄柏", 3, 12}, {"龙胆", 3, 6}, {"牛膝", 5, 12},
    {"川牛膝", 5, 10}, {"杜仲", 6, 10}, {"益母草", 9, 30}, {"桑寄生", 9, 15}, {"首乌藤", 9, 15}, {"代赭石", 9, 30},
    {"牡蛎", 9, 30}, {"龟甲", 9, 24}, {"玄参", 9, 15}, {"天冬", 6, 12}, {"麦冬", 6, 12}, {"川楝子", 5, 10}, {"麦芽", 10, 15},
    {"茵陈", 6, 15}, {"荆芥", 5, 10}, {"防风", 5, 10}, {"羌活", 3, 10}, {"独活", 3, 10}, {"前胡", 3, 10}, {"枳壳", 3, 10},
    {"枳实", 3, 10}, {"桔梗", 3, 10}, {"麻黄", 2, 10}, {"桂枝", 3, 10}, {"苦杏仁", 5, 10}, {"桑叶", 5, 10}, {"菊花", 5, 10},
    {"连翘", 6, 15}, {"金银花", 6, 15}, {"薄荷", 3, 6}, {"芦根", 15, 30}, {"淡竹叶", 6, 10}, {"淡豆豉", 6, 12},
    {"牛蒡子", 6, 12}, {"砂仁", 3, 6}, {"木香", 3, 6}, {"香附", 6, 10}, {"远志", 3, 10}, {"酸枣仁", 10, 15}, {"生姜", 3, 10},
    {"干姜", 3, 10}, {"制附子", 3, 15}, {"肉桂", 1, 5}, {"鹿角胶", 3, 6}, {"龟甲胶", 3, 9}, {"菟丝子", 6, 12}, {"车前子", 9, 15},
    {"瞿麦", 9, 15}, {"萹蓄", 9, 15}, {"滑石", 10, 20}, {"川木通", 3, 6}, {"大黄", 3, 15}, {"灯心草", 1, 3}, {"高良姜", 3, 6},
    {"北沙参", 5, 12}, {"南沙参", 9, 15}, {"玉竹", 6, 12}, {"吴茱萸", 2, 5}, {"山楂", 9, 12}, {"莱菔子", 5, 12},
    {"葛根", 10, 15}, {"火麻仁", 10, 15}, {"厚朴", 3, 10}, {"蜂蜜", 15, 30}, {"紫菀", 5, 10}, {"百部", 3, 9}, {"白前", 3, 10},
    {"石膏", 15, 60}, {"知母", 6, 12}, {"桑白皮", 6, 12}, {"瓜蒌子", 9, 15}, {"浙贝母", 5, 10}, {"紫苏子", 3, 10},
    {"芥子", 3, 9}, {"五味子", 2, 6}, {"桃仁", 5, 10}, {"红花", 3, 10}, {"细辛", 1, 3}, {"秦艽", 3, 10}, {"藁本", 3, 10},
    {"蔓荆子", 5, 10}, {"木瓜", 6, 9}, {"草果", 3, 6}, {"大腹皮", 5, 10}, {"乌药", 6, 10}, {"延胡索", 3, 10}, {"小茴香", 3, 6},
    {"没药", 3, 5}, {"蒲黄", 5, 10}, {"升麻", 3, 10}, {"地骨皮", 9, 15}, {"青蒿", 6, 12}, {"广藿香", 3, 10}, {"益智仁", 3, 10},
    {"桑螵蛸", 5, 10}, {"石菖蒲", 3, 10}, {"射干", 3, 10}, {"乌梅", 6, 12}, {"丹参", 10, 15}, {"苦参", 4.5, 9},
    {"夏枯草", 9, 15}, {"决明子", 9, 15}, {"珍珠母", 10, 25}, {"合欢皮", 6, 12}, {"柏子仁", 3, 10}, {"鸡内金", 3, 10},
    {"佛手", 3, 10}, {"蒲公英", 10, 15}, {"板蓝根", 9, 15}, {"鱼腥草", 15, 25}, {"补骨脂", 6, 10}, {"淫羊藿", 6, 10},
    {"续断", 9, 15}, {"威灵仙", 6, 10}, {"鸡血藤", 9, 15}, {"白芷", 3, 10}, {"紫苏叶", 5, 10}, {"竹茹", 5, 10}, {"艾叶", 3, 9},
    {"郁金", 3, 10}, {"丁香", 1, 3}, {"三棱", 5, 10}, {"赤石脂", 9, 12}, {"芒硝", 6, 12}, {"牵牛子", 3, 6},
    {"巴豆霜", 0.1, 0.3}, {"醋甘遂", 0.5, 1.5}, {"醋京大戟", 1.5, 3}, {"海藻", 6, 12}, {"醋芫花", 1.5, 3}, {"制川乌", 1.5, 3},
    {"制草乌", 1.5, 3}, {"瓜蒌", 9, 15}, {"瓜蒌皮", 6, 10}, {"天花粉", 10, 15}, {"川贝母", 1, 2}, {"白蔹", 5, 10},
    {"白及", 6, 15}, {"藜芦", 0.3, 0.6}, {"制硫黄", 1.5, 3}, {"水牛角", 15, 30}, {"青皮", 3, 10},
};
// Items the pharmacopoeia marks toxic (and the powder of 川贝母): a decoction keeps within their whole
// range; every other item only never goes above it.
const char *const kWholeRange[] = {"吴茱萸", "细辛", "制附子", "制川乌", "制草乌", "法半夏", "苦杏仁", "川楝子", "醋甘遂",
                                   "醋京大戟", "醋芫花", "巴豆霜", "牵牛子", "制硫黄", "艾叶", "藜芦", "川贝母"};

bool wholeRange(const QString &herb)
{
    for (const char *n : kWholeRange)
        if (herb == QString::fromUtf8(n))
            return true;
    return false;
}

// Items the pharmacopoeia forbids in pregnancy or gives to be used with care in it.
QStringList pregnancyItems()
{
    return u8list({"牛膝", "川牛膝", "制附子", "肉桂", "益母草", "代赭石", "大黄", "桃仁", "红花", "制川乌", "制草乌",
                   "三棱", "牵牛子", "巴豆霜", "醋甘遂", "醋京大戟", "醋芫花", "枳实", "枳壳", "牡丹皮", "薏苡仁", "蒲黄",
                   "没药", "天花粉", "瞿麦", "芒硝", "制硫黄", "桂枝", "厚朴", "川木通",
                   // after the 中药学 textbook (藜芦 孕妇忌服)
                   "川芎", "五灵脂", "滑石", "赤石脂", "藜芦"});
}

// Of those, the items pregnancy forbids (禁用, 忌用, 忌服): the pharmacopoeia's 孕妇禁用, 藜芦 after the
// 中药学 textbook, 制川乌 and 制草乌 after the textbook's 川乌 and 草乌, and the patent medicines so labelled.
QStringList pregnancyForbidden()
{
    return u8list({"三棱", "牵牛子", "巴豆霜", "醋甘遂", "醋京大戟", "醋芫花", "制川乌", "制草乌", "藜芦", "益母草颗粒",
                   "牛黄解毒片", "金匮肾气丸"});
}

// The strictest word on pregnancy in a text: 2 where a clause naming 孕妇 forbids (禁用, 忌用, 忌服), 1 where
// it calls for care (慎用), 0 where none does.
int pregnancyRank(const QString &text)
{
    static const QRegularExpression clauses(QStringLiteral("[；。;|\\n]"));
    static const QRegularExpression forbids(QStringLiteral("[禁忌][用服]"));
    static const QRegularExpression care(QStringLiteral("慎[用服]"));
    int rank = 0;
    for (const QString &c : text.split(clauses))
        if (c.contains(QStringLiteral("孕妇")))
            rank = std::max(rank, c.contains(forbids) ? 2 : c.contains(care) ? 1 : 0);
    return rank;
}

// A point's class in pregnancy by the wording of a text on it: 3 not to be needled (禁针), 2 neither needled
// nor warmed (不宜针刺, 不宜针灸) or forbidden after habitual miscarriage (禁用), 1 with care, 0 none.
int needlingRank(const QString &text)
{
    if (text.contains(QStringLiteral("孕妇禁针")))
        return 3;
    if (text.contains(QStringLiteral("孕妇不宜针")) || text.contains(QStringLiteral("孕妇禁用")))
        return 2;
    return text.contains(QStringLiteral("孕妇")) ? 1 : 0;
}

// The clauses of a plan's text on pregnancy, each with the points it names ("孕妇禁针三阴交；孕妇不宜针灸关元、
// 次髎"): the rank of its wording per point, the strictest where two name one point.
QMap<QString, int> needlingNotes(const QString &text)
{
    static const QRegularExpression words(QStringLiteral("^(.*孕妇(禁针|不宜针刺|不宜针灸|禁用|慎用))(.+)$"));
    QMap<QString, int> out;
    for (const QString &c : text.split(QRegularExpression(QStringLiteral("[；，]")))) {
        const auto m = words.match(c);
        if (!m.hasMatch())
            continue;
        for (const QString &p : m.captured(3).split(QStringLiteral("、")))
            out[p] = std::max(out.value(p), needlingRank(m.captured(1)));
    }
    return out;
}

// The strongly toxic and drastic items, and the patent medicine holding 雄黄: their texts say what a
// child may take.
QStringList childCautionItems()
{
    return u8list({"巴豆霜", "醋甘遂", "醋京大戟", "醋芫花", "牵牛子", "制川乌", "制草乌", "藜芦", "牛黄解毒片"});
}

const QString kChild = QStringLiteral("（小儿）");
// The age codes of children the AI run adds (under 6, 6 to 13) and of adults.
const QStringList kChildAges = {QStringLiteral("01292"), QStringLiteral("01293")};
const QStringList kAdultAges = {QStringLiteral("01084"), QStringLiteral("00990"), QStringLiteral("00997")};

bool holdsCodes(const QString &list, const QStringList &codes)
{
    QSet<int> have;
    for (const QString &c : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        have << c.trimmed().toInt();
    for (const QString &c : codes)
        if (!have.contains(c.toInt()))
            return false;
    return true;
}

} // namespace

class TestDemoData : public QObject
{
    Q_OBJECT

    FieldCipher m_cipher{kKey};
    std::map<QString, std::unique_ptr<Db>> m_db;
    QSet<QString> m_findingCodes; // five-character codes of type-1 entries of loc.mdb
    QMap<int, QString> m_preNames; // loc pre: id -> name
    QMap<int, int> m_preHerbCount;
    QMap<int, HerbEntry> m_herbs; // tcm herb: id -> entry

    const Db &db(const QString &base) const { return *m_db.at(base); }

    QString dec(const QVariant &v)
    {
        bool ok = false;
        const QString s = decipher(m_cipher, v.toString(), &ok);
        return ok ? s : QString();
    }

    // Every entry of a HerbList names a dispensed herb of the price list under its own name.
    void checkHerbList(const QString &list, const QString &where)
    {
        QVERIFY2(!list.isEmpty(), qPrintable(where));
        for (const QString &entry : list.split(QLatin1Char('|'))) {
            const QStringList f = entry.split(QLatin1Char(','));
            QVERIFY2(f.size() == 4, qPrintable(where + QStringLiteral(": ") + entry));
            const int id = f[0].toInt();
            QVERIFY2(m_herbs.contains(id), qPrintable(where + QStringLiteral(": unknown herb ") + entry));
            const HerbEntry &h = m_herbs[id];
            QVERIFY2(h.flag >= 0 && h.classId == 1, qPrintable(where + QStringLiteral(": not in price list ") + entry));
            QCOMPARE(h.name, f[1]);
            bool ok = false;
            QVERIFY2(f[2].toDouble(&ok) > 0 && ok, qPrintable(where + QStringLiteral(": dose ") + entry));
            QVERIFY2(!f[3].isEmpty(), qPrintable(where));
        }
    }

    static QMap<QString, QPair<double, double>> doseRanges()
    {
        QMap<QString, QPair<double, double>> range;
        for (const DoseRange &r : kDoseRanges)
            range.insert(QString::fromUtf8(r.herb), {r.low, r.high});
        return range;
    }

    // A formula never gives an item more than the pharmacopoeia's range; a toxic item keeps within the
    // whole range in an adult decoction (a pill gives one day's amount, a child's version less).
    void checkDoses(const QString &where, const QList<QPair<QString, double>> &herbs, bool pillOrChild)
    {
        static const QMap<QString, QPair<double, double>> range = doseRanges();
        for (const auto &[herb, d] : herbs) {
            if (!range.contains(herb))
                continue;
            QVERIFY2((pillOrChild || !wholeRange(herb) || d >= range[herb].first) && d <= range[herb].second,
                     qPrintable(where + QStringLiteral(": ") + herb + QLatin1Char(' ') + QString::number(d)));
        }
    }

    static QList<QPair<QString, double>> herbsOf(const QString &herbList)
    {
        QList<QPair<QString, double>> out;
        for (const QString &e : herbList.split(QLatin1Char('|'), Qt::SkipEmptyParts))
            out.append({e.section(QLatin1Char(','), 1, 1), e.section(QLatin1Char(','), 2, 2).toDouble()});
        return out;
    }

    // Formula records of a syndrome's SynPreList: id and caution text.
    static QList<QPair<int, QString>> synPreRecords(const QString &pre)
    {
        static const QRegularExpression rec(QStringLiteral("\\{\"id\":\"(\\d+)\",[^}]*\"taboo\":\"([^\"]*)\"\\}"));
        QList<QPair<int, QString>> out;
        auto it = rec.globalMatch(pre);
        while (it.hasNext()) {
            const auto m = it.next();
            out.append({m.captured(1).toInt(), m.captured(2)});
        }
        return out;
    }

    // The dictionary code of a finding by its name (empty when there is none).
    QString findingCode(const QString &name)
    {
        for (const auto &r : db(QStringLiteral("loc")).rows(QStringLiteral("SELECT id, name2 FROM aliases WHERE type = 1 AND stdTag = '1'")))
            if (dec(r.value(1)) == name)
                return r.value(0).toString().rightJustified(5, QLatin1Char('0'));
        return {};
    }

private slots:
    void initTestCase()
    {
        for (const QString &base : kBases) {
            auto d = std::make_unique<Db>(base, m_cipher);
            QVERIFY2(d->error().isEmpty(), qPrintable(d->error()));
            m_db.emplace(base, std::move(d));
        }
        for (const auto &r : db(QStringLiteral("loc")).rows(QStringLiteral("SELECT id FROM aliases WHERE type = 1")))
            m_findingCodes << r.value(0).toString().rightJustified(5, QLatin1Char('0'));
        for (const auto &r : db(QStringLiteral("loc")).rows(QStringLiteral("SELECT preid, name, herbIds FROM pre"))) {
            m_preNames[r.value(0).toInt()] = r.value(1).toString();
            m_preHerbCount[r.value(0).toInt()] = int(dec(r.value(2)).split(QLatin1Char('|')).size());
        }
        for (const auto &r : db(QStringLiteral("tcm")).rows(QStringLiteral("SELECT id, name, classId, flag FROM herb")))
            m_herbs[r.value(0).toInt()] = HerbEntry{r.value(1).toString(), r.value(2).toInt(), r.value(3).toInt()};
        QVERIFY(m_findingCodes.size() > 100);
        QVERIFY(!m_preNames.isEmpty());
    }

    // No real finding takes the code of a pseudo-code.
    void pseudoCodesAreFree()
    {
        for (const QString &c : kPseudoCodes)
            QVERIFY2(!m_findingCodes.contains(c), qPrintable(c));
    }

    void ruleStrings()
    {
        const auto syns = db(QStringLiteral("remote_ai_tcm")).rows(QStringLiteral(
            "SELECT ID, Name, \"OR\", Weight, SymIdStr, DifferentialDiagnosisIdStr, CardinalSymptomIdStr, "
            "SymModIdStr, Dep1, Dep2, DecWeightSymIdStr, MatchModFlag, ModPreIdStr, IsOpen FROM syn ORDER BY ID"));
        QVERIFY(syns.size() >= 40);
        QSet<QString> pseudo(kPseudoCodes.begin(), kPseudoCodes.end());
        for (const auto &r : syns) {
            const QString name = r.value(1).toString();
            const QString orv = r.value(2).toString();
            const QString weight = r.value(3).toString();
            const QString sym = r.value(4).toString();
            QCOMPARE(r.value(13).toInt(), 1);

            // Entries of ten characters, groups ascending from 1, each group opened by ordinal 1.
            const QStringList entries = sym.split(QLatin1Char('-'));
            int lastGroup = 0;
            QStringList codes;
            for (const QString &e : entries) {
                QVERIFY2(e.size() == 10, qPrintable(name + QStringLiteral(": entry ") + e));
                const int g = groupNumber(e[0]);
                QVERIFY2(g > 0, qPrintable(name + QStringLiteral(": group ") + e));
                QVERIFY2(g == lastGroup || g == lastGroup + 1, qPrintable(name + QStringLiteral(": order ") + e));
                if (g != lastGroup)
                    QVERIFY2(e[1] == QLatin1Char('1'), qPrintable(name + QStringLiteral(": first entry ") + e));
                QVERIFY2(e[1].isDigit() && e[1] != QLatin1Char('0'), qPrintable(name + QStringLiteral(": ordinal ") + e));
                QVERIFY2(allDigits(e.mid(2)), qPrintable(name + QStringLiteral(": digits ") + e));
                lastGroup = g;
                codes << e.mid(5, 5);
            }
            QCOMPARE(orv.size(), lastGroup);
            QVERIFY2(lastGroup <= 15 && allDigits(orv), qPrintable(name));
            QVERIFY2(weight.size() == 2 * orv.size() && allDigits(weight), qPrintable(name + QStringLiteral(": Weight")));

            // A group's must rule (the must digit of its first entry, 1 to 8) has enough members to pass.
            for (qsizetype i = 0; i < entries.size(); ++i) {
                if (entries[i][1] != QLatin1Char('1'))
                    continue;
                const QChar n = entries[i][2];
                qsizetype members = 0;
                for (qsizetype j = i; j < entries.size() && entries[j][0] == entries[i][0]; ++j)
                    members += entries[j][2] == n ? 1 : 0;
                if (n != QLatin1Char('0') && n != QLatin1Char('9'))
                    QVERIFY2(members >= n.digitValue(), qPrintable(name + QStringLiteral(": must rule of ") + entries[i]));
            }
            // Every code stands once, found first at the code position of its own entry.
            for (qsizetype i = 0; i < entries.size(); ++i) {
                const QString code = codes[i];
                QCOMPARE(sym.indexOf(code), i * 11 + 5);
            }

            QStringList moduleCodes;
            QString err = checkModuleRules(r.value(5).toString(), 10, &moduleCodes);
            QVERIFY2(err.isEmpty(), qPrintable(name + QStringLiteral(": ") + err));
            err = checkModuleRules(r.value(10).toString(), 10, &moduleCodes);
            QVERIFY2(err.isEmpty(), qPrintable(name + QStringLiteral(": ") + err));
            const QString mods = r.value(7).toString();
            err = checkModuleRules(mods, 10, &moduleCodes);
            QVERIFY2(err.isEmpty(), qPrintable(name + QStringLiteral(": ") + err));
            const qsizetype modCount = mods.isEmpty() ? 0 : mods.split(QLatin1Char('&')).size();
            const QString flags = r.value(11).toString();
            QVERIFY2(flags.size() == modCount && (flags.isEmpty() || allDigits(flags)), qPrintable(name + QStringLiteral(": flags")));
            const QString modPre = r.value(12).toString();
            const QStringList modPres = modPre.isEmpty() ? QStringList() : modPre.split(QLatin1Char('&'));
            QCOMPARE(modPres.size(), modCount);
            for (const QString &p : modPres)
                QVERIFY2(p == QLatin1String("0") || m_preNames.contains(p.toInt()), qPrintable(name + QStringLiteral(": ") + p));

            // Cardinal groups: up to five, at least one required, naming complaints.
            QStringList cardCodes;
            const QString card = r.value(6).toString();
            QVERIFY2(!card.isEmpty(), qPrintable(name));
            err = checkModuleRules(card, 5, &cardCodes);
            QVERIFY2(err.isEmpty() && !card.contains(QLatin1Char('&')), qPrintable(name + QStringLiteral(": cardinal ") + err));
            QVERIFY2(card.split(QLatin1Char('-')).first().at(0) != QLatin1Char('0'), qPrintable(name));

            for (const QString &c : codes + moduleCodes + cardCodes)
                QVERIFY2(m_findingCodes.contains(c) || pseudo.contains(c), qPrintable(name + QStringLiteral(": unknown code ") + c));
            for (const QString &c : cardCodes)
                QVERIFY2(codes.contains(c), qPrintable(name + QStringLiteral(": cardinal code outside the entries ") + c));

            QVERIFY2(allDigits(r.value(8).toString()), qPrintable(name + QStringLiteral(": Dep1")));
            const QString dep2 = r.value(9).toString();
            if (!dep2.isEmpty())
                for (const QString &d : dep2.split(QLatin1Char(',')))
                    QVERIFY2(allDigits(d), qPrintable(name + QStringLiteral(": Dep2")));
        }
    }

    // SynPreList: up to three records, keys in order, ids of formulas with their names and herb counts.
    void formulaListsOfSyndromes()
    {
        static const QRegularExpression rec(QStringLiteral(
            "\\{\"id\":\"(\\d+)\",\"name\":\"([^\",}\\s]+)\",\"remark\":\"([^\",}\\s]*)\",\"herCount\":\"(\\d+)\",\"taboo\":\"([^\",}\\s]*)\"\\}"));
        QSet<int> aiPre;
        for (const auto &r : db(QStringLiteral("remote_ai_tcm")).rows(QStringLiteral("SELECT preid FROM pre")))
            aiPre << r.value(0).toInt();
        const auto syns = db(QStringLiteral("remote_ai_tcm")).rows(QStringLiteral("SELECT Name, Pre FROM syn"));
        for (const auto &r : syns) {
            const QString name = r.value(0).toString();
            const QString pre = r.value(1).toString();
            QVERIFY2(pre.startsWith(QLatin1Char('[')) && pre.endsWith(QLatin1Char(']')), qPrintable(name));
            QStringList rebuilt;
            auto it = rec.globalMatch(pre);
            while (it.hasNext()) {
                const auto m = it.next();
                rebuilt << m.captured(0);
                const int id = m.captured(1).toInt();
                QVERIFY2(m_preNames.contains(id) && aiPre.contains(id), qPrintable(name + QStringLiteral(": formula ") + m.captured(1)));
                QCOMPARE(m_preNames[id], m.captured(2));
                QCOMPARE(m.captured(4).toInt(), m_preHerbCount[id]);
            }
            QVERIFY2(!rebuilt.isEmpty() && rebuilt.size() <= 3, qPrintable(name));
            QCOMPARE(QLatin1Char('[') + rebuilt.join(QLatin1Char(',')) + QLatin1Char(']'), pre);
        }
    }

    // Syndrome ids are the dictionary's syndrome ids; pathogenesis texts belong to them.
    void syndromesInDictionary()
    {
        QMap<int, QString> dict;
        for (const auto &r : db(QStringLiteral("loc")).rows(QStringLiteral("SELECT id, name2 FROM aliases WHERE type = 2")))
            dict[r.value(0).toInt()] = dec(r.value(1));
        for (const auto &r : db(QStringLiteral("remote_ai_tcm")).rows(QStringLiteral("SELECT ID, Name FROM syn")))
            QCOMPARE(dict.value(r.value(0).toInt()), r.value(1).toString());
        for (const auto &r : db(QStringLiteral("loc")).rows(QStringLiteral("SELECT synid FROM syn_bj")))
            QVERIFY(dict.contains(r.value(0).toInt()));
        for (const auto &r : db(QStringLiteral("remote_ai_tcm")).rows(QStringLiteral("SELECT synid, preid FROM syn_pre"))) {
            QVERIFY(dict.contains(r.value(0).toInt()));
            QVERIFY(m_preNames.contains(r.value(1).toInt()));
        }
    }

    void enciphered_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("sql");
        const auto row = [](const char *base, const char *sql) { QTest::addRow("%s: %s", base, sql) << QString::fromLatin1(base) << QString::fromUtf8(sql); };
        row("loc", "SELECT name2 FROM aliases");
        row("loc", "SELECT herbIds FROM pre");
        row("loc", "SELECT name2 FROM symptom_option WHERE symId > 0");
        row("loc", "SELECT name2 FROM symptom_y WHERE symId > 0");
        row("loc", "SELECT name2 FROM symptom_option_sub WHERE symId > 0");
        row("loc", "SELECT name2 FROM symptom_option_dep WHERE symId > 0");
        row("loc", "SELECT name2 FROM symptom_option_com WHERE symId > 0");
        row("loc", "SELECT name2 FROM symptom_option_tp WHERE symId > 0");
        row("loc", "SELECT content1 FROM syn_bj");
        row("tcm", "SELECT name2 FROM aliases");
        row("tcm", "SELECT tel FROM pat");
        row("tcm", "SELECT address FROM pat");
        row("tcm", "SELECT name2 FROM ope");
        row("tcm", "SELECT ids FROM ope WHERE class = '疾病针灸'");
        row("tcm", "SELECT content1 FROM ope WHERE content1 <> ''");
        row("tcm", "SELECT name2 FROM ope_acu");
        row("tcm", "SELECT content1 FROM syn_master_medical_1");
        row("remote_tcm", "SELECT pwd FROM \"user\"");
        row("remote_ai_tcm", "SELECT herbIds FROM pre");
    }

    // Every value that is stored enciphered deciphers to a non-empty text.
    void enciphered()
    {
        QFETCH(QString, base);
        QFETCH(QString, sql);
        const auto rows = db(base).rows(sql);
        QVERIFY(!rows.isEmpty());
        for (const auto &r : rows) {
            bool ok = false;
            const QString plain = decipher(m_cipher, r.value(0).toString(), &ok);
            QVERIFY2(ok && !plain.isEmpty(), qPrintable(r.value(0).toString()));
        }
    }

    // Every herb of every formula stands in the price list under its id and name.
    void formulaHerbsInPriceList()
    {
        for (const auto &r : db(QStringLiteral("loc")).rows(QStringLiteral("SELECT name, herbIds FROM pre")))
            checkHerbList(dec(r.value(1)), r.value(0).toString());
        for (const auto &r : db(QStringLiteral("remote_ai_tcm")).rows(QStringLiteral("SELECT prename, herbIds FROM pre")))
            checkHerbList(dec(r.value(1)), r.value(0).toString());
        for (const auto &r : db(QStringLiteral("loc")).rows(QStringLiteral("SELECT name2, ids FROM aliases WHERE type = 6")))
            checkHerbList(r.value(1).toString(), dec(r.value(0)));
        for (const QString &base : {QStringLiteral("remote_ai_tcm"), QStringLiteral("tcm")}) {
            for (const auto &r : db(base).rows(QStringLiteral("SELECT pre, herIds, herIdsSub FROM pre_herb_grp"))) {
                checkHerbList(r.value(1).toString(), r.value(0).toString());
                if (!r.value(2).toString().isEmpty())
                    checkHerbList(r.value(2).toString(), r.value(0).toString());
            }
        }
        for (const auto &r : db(QStringLiteral("remote_ai_tcm")).rows(QStringLiteral("SELECT symName, herIds FROM pre_adjust")))
            checkHerbList(r.value(1).toString(), r.value(0).toString());
        for (const auto &r : db(QStringLiteral("remote_tcm")).rows(QStringLiteral("SELECT herbid, herbname FROM pre_herb"))) {
            QVERIFY(m_herbs.contains(r.value(0).toInt()));
            QCOMPARE(m_herbs[r.value(0).toInt()].name, r.value(1).toString());
        }
    }

    // Herb names of the clinic dictionary carry the herb ids; incompatible pairs name real items
    // and no formula of the knowledge base holds both herbs of a pair.
    void herbNamesAndPairs()
    {
        for (const auto &r : db(QStringLiteral("tcm")).rows(QStringLiteral("SELECT id, name2 FROM aliases WHERE type = 5"))) {
            QVERIFY(m_herbs.contains(r.value(0).toInt()));
            QCOMPARE(dec(r.value(1)), m_herbs[r.value(0).toInt()].name);
        }
        QSet<QPair<int, int>> pairs;
        const auto hints = db(QStringLiteral("loc")).rows(QStringLiteral("SELECT herbid1, herbname1, herbid2, herbname2 FROM herb_hint"));
        QVERIFY(hints.size() >= 40);
        for (const auto &r : hints) {
            QCOMPARE(m_herbs.value(r.value(0).toInt()).name, r.value(1).toString());
            QCOMPARE(m_herbs.value(r.value(2).toInt()).name, r.value(3).toString());
            pairs << qMakePair(r.value(0).toInt(), r.value(2).toInt()) << qMakePair(r.value(2).toInt(), r.value(0).toInt());
        }
        for (const auto &r : db(QStringLiteral("loc")).rows(QStringLiteral("SELECT name, herbIds FROM pre"))) {
            QList<int> ids;
            for (const QString &e : dec(r.value(1)).split(QLatin1Char('|')))
                ids << e.section(QLatin1Char(','), 0, 0).toInt();
            for (int a : ids)
                for (int b : ids)
                    QVERIFY2(!pairs.contains(qMakePair(a, b)), qPrintable(r.value(0).toString()));
        }
    }

    // Every stocked form of both herbs of each 十八反 / 十九畏 pair is paired, family by family.
    void incompatibleFamiliesPaired()
    {
        QMap<QString, int> items; // class-1 items of any flag: name -> id
        for (auto it = m_herbs.cbegin(); it != m_herbs.cend(); ++it)
            if (it->classId == 1)
                items.insert(it->name, it.key());
        QSet<QPair<QString, QString>> pairs;
        for (const auto &r : db(QStringLiteral("loc")).rows(QStringLiteral("SELECT herbname1, herbname2 FROM herb_hint")))
            pairs << qMakePair(r.value(0).toString(), r.value(1).toString())
                  << qMakePair(r.value(1).toString(), r.value(0).toString());

        QMap<QString, QStringList> members;
        for (const Family &f : families()) {
            const QString base = QString::fromUtf8(f.base);
            for (const QString &name : items.keys()) {
                if (f.forms.contains(name))
                    members[base] << name;
                else if (!f.others.contains(name))
                    for (const QString &m : f.markers)
                        QVERIFY2(!name.contains(m), qPrintable(name + QStringLiteral(" is a form of ") + base + QStringLiteral(" the pairs miss")));
            }
        }
        for (const auto &p : kFamilyPairs) {
            const QStringList a = members.value(QString::fromUtf8(p.first));
            const QStringList b = members.value(QString::fromUtf8(p.second));
            QVERIFY2(!a.isEmpty() && !b.isEmpty(), qPrintable(QString::fromUtf8(p.first) + QLatin1Char('/') + QString::fromUtf8(p.second)));
            for (const QString &x : a)
                for (const QString &y : b)
                    QVERIFY2(pairs.contains(qMakePair(x, y)), qPrintable(x + QStringLiteral(" - ") + y));
        }
        // The forms that matter most here are really items of the clinic.
        for (const char *n : {"炙甘草", "制附子", "法半夏", "瓜蒌皮", "瓜蒌子", "天花粉", "川贝母", "浙贝母", "党参",
                              "西洋参", "白芍", "赤芍", "水牛角"})
            QVERIFY2(items.contains(QString::fromUtf8(n)) && m_herbs[items[QString::fromUtf8(n)]].flag == 1, n);
        QVERIFY(!items.contains(QStringLiteral("犀角")));
        for (const auto &h : std::as_const(m_herbs))
            QVERIFY(h.name != QStringLiteral("犀角"));
    }

    // Default doses keep to the pharmacopoeia's range of every item that has one; a formula never goes
    // above it (toxic items within it in an adult decoction, a pill's day amount to its upper bound); a
    // pill's doses add up to its composition.
    void dosesWithinRanges()
    {
        const QMap<QString, QPair<double, double>> range = doseRanges();
        int checked = 0;
        for (const auto &r : db(QStringLiteral("tcm")).rows(QStringLiteral("SELECT name, dosage FROM herb WHERE classId = 1 AND flag = 1"))) {
            const QString name = r.value(0).toString();
            if (!range.contains(name))
                continue;
            ++checked;
            const double d = r.value(1).toDouble();
            QVERIFY2(d >= range[name].first && d <= range[name].second, qPrintable(name + QStringLiteral(" default ") + r.value(1).toString()));
        }
        QVERIFY(checked > 150);
        static const QRegularExpression pillDose(QStringLiteral("每服([0-9.]+)克，一日([0-9]+)次"));
        int pills = 0;
        for (const auto &r : db(QStringLiteral("loc")).rows(QStringLiteral("SELECT name, herbIds, useway FROM pre"))) {
            const QString formula = r.value(0).toString();
            const auto pill = pillDose.match(r.value(2).toString());
            QVERIFY2(pill.hasMatch() || !r.value(2).toString().contains(QStringLiteral("每服")), qPrintable(formula));
            const auto herbs = herbsOf(dec(r.value(1)));
            checkDoses(formula, herbs, pill.hasMatch() || formula.endsWith(kChild));
            double total = 0;
            for (const auto &h : herbs)
                total += h.second;
            if (pill.hasMatch()) {
                ++pills;
                QVERIFY2(qFuzzyCompare(pill.captured(1).toDouble() * pill.captured(2).toInt(), total), qPrintable(formula));
            }
        }
        QVERIFY(pills >= 2);
    }

    // The same range holds wherever a composition is stored: the formula table of every catalog, the
    // proposals and the clinic's own formulas with both their prescriptions, the adjustments, the
    // formula tree; the classical formula library keeps a classical dose above it only where its text
    // says the clinical dose is the pharmacopoeia's.
    void dosesWithinRangesInEverySource()
    {
        static const QRegularExpression pillDose(QStringLiteral("每服([0-9.]+)克，一日([0-9]+)次"));
        QSet<int> pillIds;
        QSet<QString> pillNames;
        for (const auto &r : db(QStringLiteral("loc")).rows(QStringLiteral("SELECT preid, name, useway FROM pre"))) {
            const bool child = r.value(1).toString().endsWith(kChild);
            if (pillDose.match(r.value(2).toString()).hasMatch() || child) {
                pillIds << r.value(0).toInt();
                pillNames << r.value(1).toString();
            }
        }
        QVERIFY(!pillIds.isEmpty());
        for (const auto &r : db(QStringLiteral("remote_ai_tcm")).rows(QStringLiteral("SELECT preid, prename, herbIds FROM pre")))
            checkDoses(QStringLiteral("ai_tcm pre ") + r.value(1).toString(), herbsOf(dec(r.value(2))), pillIds.contains(r.value(0).toInt()));
        QMap<int, QList<QPair<QString, double>>> shared;
        for (const auto &r : db(QStringLiteral("remote_tcm")).rows(QStringLiteral("SELECT preid, herbname, dosage FROM pre_herb")))
            shared[r.value(0).toInt()].append({r.value(1).toString(), r.value(2).toDouble()});
        QVERIFY(!shared.isEmpty());
        for (auto it = shared.cbegin(); it != shared.cend(); ++it)
            checkDoses(QStringLiteral("tcm pre_herb %1").arg(it.key()), it.value(), pillIds.contains(it.key()));
        for (const QString &base : {QStringLiteral("remote_ai_tcm"), QStringLiteral("tcm")}) {
            const auto rows = db(base).rows(QStringLiteral("SELECT pre, preSub, herIds, herIdsSub FROM pre_herb_grp"));
            QVERIFY(!rows.isEmpty());
            for (const auto &r : rows) {
                checkDoses(base + QLatin1Char(' ') + r.value(0).toString(), herbsOf(r.value(2).toString()), pillNames.contains(r.value(0).toString()));
                checkDoses(base + QLatin1Char(' ') + r.value(1).toString(), herbsOf(r.value(3).toString()), pillNames.contains(r.value(1).toString()));
            }
            for (const auto &r : db(base).rows(QStringLiteral("SELECT symName, herIds FROM pre_adjust")))
                checkDoses(base + QStringLiteral(" adjustment ") + r.value(0).toString(), herbsOf(r.value(1).toString()), false);
        }
        const auto tree = db(QStringLiteral("tcm")).rows(QStringLiteral(
            "SELECT m.syn, h.herbids FROM syn_master_medical m JOIN syn_master_her h ON h.synid = m.Id"));
        QVERIFY(!tree.isEmpty());
        for (const auto &r : tree)
            checkDoses(QStringLiteral("tree ") + r.value(0).toString(), herbsOf(dec(r.value(1))), pillNames.contains(r.value(0).toString()));
        // The library's doses in 克 (a count in 枚 is no weight).
        static const QMap<QString, QPair<double, double>> range = doseRanges();
        QMap<int, QString> names, texts;
        for (const auto &r : db(QStringLiteral("tcm")).rows(QStringLiteral("SELECT id, name, Function FROM ChsFormulae"))) {
            names[r.value(0).toInt()] = r.value(1).toString();
            texts[r.value(0).toInt()] = r.value(2).toString();
        }
        int classical = 0;
        for (const auto &r : db(QStringLiteral("tcm")).rows(QStringLiteral("SELECT FormulaeID, name, count, unit FROM ChsFormulaeDetail"))) {
            const int id = r.value(0).toInt();
            QVERIFY2(names.contains(id), qPrintable(r.value(1).toString()));
            const QString herb = r.value(1).toString();
            if (r.value(3).toString() != QStringLiteral("克") || !range.contains(herb))
                continue;
            const double d = r.value(2).toDouble();
            QVERIFY2(!wholeRange(herb) || (d >= range[herb].first && d <= range[herb].second), qPrintable(names[id] + QStringLiteral(": ") + herb));
            if (d <= range[herb].second)
                continue;
            ++classical;
            QVERIFY2(texts[id].contains(QStringLiteral("临床用量以《中国药典》为准")) && texts[id].contains(herb),
                     qPrintable(names[id] + QStringLiteral(": ") + herb + QLatin1Char(' ') + r.value(2).toString()));
        }
        QVERIFY(classical >= 1);
        // Every formula of the library lists its herbs; 制附子 is decocted first.
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            const auto herbs = db(QStringLiteral("tcm")).rows(QStringLiteral("SELECT name FROM ChsFormulaeDetail WHERE FormulaeID = %1").arg(it.key()));
            QVERIFY2(!herbs.isEmpty(), qPrintable(it.value()));
            for (const auto &h : herbs)
                if (h.value(0).toString() == QStringLiteral("制附子"))
                    QVERIFY2(texts[it.key()].contains(QStringLiteral("先煎")), qPrintable(it.value()));
        }
        for (const DoseRange &r : kDoseRanges)
            QVERIFY2(r.low > 0 && r.low < r.high, r.herb);
    }

    // Pregnancy: a finding the symptom search finds, the items the pharmacopoeia forbids in pregnancy
    // name it in their cautions, and a formula holding an item to be used with care in pregnancy says
    // so wherever its caution shows (its own and the syndrome's formula list).
    void pregnancyCautions()
    {
        const QString code = findingCode(QStringLiteral("妊娠"));
        QVERIFY(!code.isEmpty());
        const auto entry = db(QStringLiteral("loc")).rows(QStringLiteral("SELECT classid, gender FROM aliases WHERE type = 1 AND id = %1").arg(code.toInt()));
        QCOMPARE(entry.size(), 1);
        QCOMPARE(entry[0].value(0).toString(), QStringLiteral("0"));
        QCOMPARE(entry[0].value(1).toString(), QStringLiteral("2"));

        // Banned and 慎用 items alike name the finding, so the herbal page warns of each.
        const QStringList herbs = pregnancyItems();
        for (const QString &name : herbs + u8list({"益母草颗粒", "牛黄解毒片", "复方丹参滴丸", "金匮肾气丸"})) {
            const auto rows = db(QStringLiteral("tcm")).rows(QStringLiteral("SELECT taboo FROM herb WHERE flag = 1 AND name = '%1'").arg(name));
            QVERIFY2(rows.size() == 1, qPrintable(name));
            QVERIFY2(rows[0].value(0).toString().split(QLatin1Char(',')).contains(code), qPrintable(name));
        }
        // The label cautions of the patent medicines pregnancy forbids or calls for care with.
        for (const char *name : {"益母草颗粒", "牛黄解毒片", "复方丹参滴丸", "金匮肾气丸"}) {
            const auto rows = db(QStringLiteral("tcm")).rows(QStringLiteral("SELECT content1 FROM herb WHERE name = '%1'").arg(QString::fromUtf8(name)));
            QVERIFY2(rows.size() == 1 && dec(rows[0].value(0)).contains(QStringLiteral("孕妇")), name);
        }

        QSet<QString> named;
        for (const QString &n : u8list({"天麻钩藤饮", "镇肝熄风汤", "肾气丸", "右归丸", "实脾饮", "独活寄生汤", "温经汤",
                                         "左归丸", "止带方", "四妙丸", "荆防败毒散", "柴胡疏肝散", "杞菊地黄丸", "化肝煎",
                                         "参苓白术散", "不换金正气散", "黄芪建中汤", "六味地黄丸", "知柏地黄丸", "清经散"}))
            named << n;
        QSet<int> cautioned;
        for (const auto &r : db(QStringLiteral("loc")).rows(QStringLiteral("SELECT preid, name, herbIds, taboo FROM pre"))) {
            // Children's versions too: an adult may reach one.
            const QString name = r.value(1).toString();
            bool holds = named.contains(name);
            for (const auto &h : herbsOf(dec(r.value(2))))
                holds = holds || herbs.contains(h.first);
            if (!holds)
                continue;
            named.remove(name);
            cautioned << r.value(0).toInt();
            const QString t = r.value(3).toString();
            QVERIFY2(t.contains(QStringLiteral("孕妇慎用")) || t.contains(QStringLiteral("孕妇忌用")) || t.contains(QStringLiteral("孕妇禁用")),
                     qPrintable(name));
            // The pregnancy line names every such item of the composition (四妙丸: 牛膝 and 薏苡仁).
            QString line;
            for (const QString &l : t.split(QStringLiteral("；")))
                if (l.startsWith(QStringLiteral("孕妇")))
                    line = l;
            for (const auto &h : herbsOf(dec(r.value(2))))
                QVERIFY2(!herbs.contains(h.first) || line.contains(h.first), qPrintable(name + QLatin1Char(' ') + h.first));
        }
        QVERIFY2(named.isEmpty(), qPrintable(QStringList(named.begin(), named.end()).join(QLatin1Char(' '))));
        // 川芎, the chief herb of the headache formulas, and a cold-pain formula on a heat presentation.
        for (const char *f : {"川芎茶调散", "芎芷石膏汤", "加味四物汤"}) {
            const auto rows = db(QStringLiteral("loc")).rows(QStringLiteral("SELECT taboo FROM pre WHERE name = '%1'").arg(QString::fromUtf8(f)));
            QVERIFY2(rows.size() == 1 && rows[0].value(0).toString().contains(QStringLiteral("孕妇慎用（含川芎")), f);
        }
        const auto wutou = db(QStringLiteral("loc")).rows(QStringLiteral("SELECT taboo FROM pre WHERE name = '乌头汤'"));
        QVERIFY(wutou.size() == 1 && wutou[0].value(0).toString().contains(QStringLiteral("热痹")));
        int shown = 0;
        for (const auto &r : db(QStringLiteral("remote_ai_tcm")).rows(QStringLiteral("SELECT Name, Pre FROM syn"))) {
            for (const auto &[id, taboo] : synPreRecords(r.value(1).toString())) {
                if (!cautioned.contains(id))
                    continue;
                ++shown;
                QVERIFY2(taboo.contains(QStringLiteral("孕妇")), qPrintable(r.value(0).toString() + QLatin1Char(' ') + m_preNames.value(id)));
            }
        }
        QVERIFY(shown >= 10);
        // The related-formulas window's texts: formula name, blank, the rest.
        QSet<QString> cautionedNames;
        for (int id : std::as_const(cautioned))
            cautionedNames << m_preNames.value(id);
        int texts = 0;
        for (const auto &r : db(QStringLiteral("tcm")).rows(QStringLiteral("SELECT content1 FROM syn_master_medical_1"))) {
            const QString text = dec(r.value(0));
            if (!cautionedNames.contains(text.section(QLatin1Char(' '), 0, 0)))
                continue;
            ++texts;
            QVERIFY2(text.contains(QStringLiteral("孕妇")), qPrintable(text));
        }
        QVERIFY(texts >= 10);
    }

    // An item carries one class in pregnancy everywhere: its own text says the word of its class (制川乌 and
    // 制草乌 孕妇禁用). A formula's pregnancy word is never milder than its strictest item's, wherever its
    // caution shows: the formula's own caution, the syndrome's formula list, the related-formulas texts and
    // the classical library ("孕妇禁用（含制川乌）" on 乌头汤, not 孕妇慎用).
    void pregnancyWordOfEveryFormula()
    {
        QMap<QString, int> rank;
        // The herbs, and the patent medicine labelled 孕妇慎用.
        for (const QString &n : pregnancyItems() + u8list({"复方丹参滴丸"}))
            rank[n] = 1;
        for (const QString &n : pregnancyForbidden())
            rank[n] = 2;
        int texts = 0;
        for (const auto &r : db(QStringLiteral("tcm")).rows(QStringLiteral("SELECT name, content1 FROM herb WHERE flag = 1"))) {
            const QString name = r.value(0).toString();
            const int said = pregnancyRank(dec(r.value(1)));
            if (said == 0)
                continue;
            ++texts;
            QVERIFY2(said == rank.value(name), qPrintable(name + QStringLiteral(": its text says another class")));
        }
        QVERIFY(texts >= 10);
        for (const char *wutou : {"制川乌", "制草乌"})
            QCOMPARE(rank.value(QString::fromUtf8(wutou)), 2);

        auto strictest = [&rank](const QStringList &herbs) {
            int r = 0;
            for (const QString &h : herbs)
                r = std::max(r, rank.value(h));
            return r;
        };
        QMap<int, QStringList> herbsOfPre;
        QMap<QString, QStringList> herbsByName;
        int checked = 0;
        for (const auto &r : db(QStringLiteral("loc")).rows(QStringLiteral("SELECT preid, name, herbIds, taboo FROM pre"))) {
            QStringList herbs;
            for (const auto &h : herbsOf(dec(r.value(2))))
                herbs << h.first;
            herbsOfPre[r.value(0).toInt()] = herbs;
            herbsByName[r.value(1).toString()] = herbs;
            QVERIFY2(pregnancyRank(r.value(3).toString()) >= strictest(herbs), qPrintable(r.value(1).toString()));
            checked += strictest(herbs) == 2;
        }
        QVERIFY(checked >= 1);
        const auto wutou = db(QStringLiteral("loc")).rows(QStringLiteral("SELECT taboo FROM pre WHERE name = '乌头汤'"));
        QVERIFY(wutou.size() == 1 && wutou[0].value(0).toString().contains(QStringLiteral("孕妇禁用（含制川乌）")));
        for (const auto &r : db(QStringLiteral("remote_ai_tcm")).rows(QStringLiteral("SELECT Name, Pre FROM syn")))
            for (const auto &[id, taboo] : synPreRecords(r.value(1).toString()))
                QVERIFY2(pregnancyRank(taboo) >= strictest(herbsOfPre.value(id)),
                         qPrintable(r.value(0).toString() + QLatin1Char(' ') + m_preNames.value(id)));
        for (const auto &r : db(QStringLiteral("tcm")).rows(QStringLiteral("SELECT content1 FROM syn_master_medical_1"))) {
            const QString text = dec(r.value(0));
            QVERIFY2(pregnancyRank(text) >= strictest(herbsByName.value(text.section(QLatin1Char(' '), 0, 0))), qPrintable(text));
        }
        QMap<int, QStringList> libraryHerbs;
        for (const auto &r : db(QStringLiteral("tcm")).rows(QStringLiteral("SELECT FormulaeID, name FROM ChsFormulaeDetail")))
            libraryHerbs[r.value(0).toInt()] << r.value(1).toString();
        for (const auto &r : db(QStringLiteral("tcm")).rows(QStringLiteral("SELECT id, name, Function FROM ChsFormulae")))
            QVERIFY2(pregnancyRank(r.value(2).toString()) >= strictest(libraryHerbs.value(r.value(0).toInt())),
                     qPrintable(r.value(1).toString()));
    }

    // The consultation's findings box finds the pregnancy finding by its initials and by its name,
    // for a woman only; and findings by the initials of their reading (咳 ké).
    void findingsFoundBySymptomSearch_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("finding");
        QTest::addColumn<bool>("found");
        QTest::newRow("pregnancy by initials") << "rs" << "女" << "妊娠" << true;
        QTest::newRow("pregnancy by name") << "妊娠" << "女" << "妊娠" << true;
        QTest::newRow("pregnancy, a man") << "RS" << "男" << "妊娠" << false;
        QTest::newRow("ks: 咳嗽") << "ks" << "男" << "咳嗽" << true;
        QTest::newRow("ks: 咳声低弱") << "ks" << "女" << "咳声低弱" << true;
        QTest::newRow("ks: 哭声响亮") << "ks" << "男" << "哭声响亮" << true;
        QTest::newRow("wh: 恶寒") << "wh" << "女" << "恶寒" << true;
    }
    void findingsFoundBySymptomSearch()
    {
        QFETCH(QString, key);
        QFETCH(QString, gender);
        QFETCH(QString, finding);
        QFETCH(bool, found);
        TObjList<TAliease> dict;
        for (const auto &r : db(QStringLiteral("loc")).rows(QStringLiteral("SELECT id, name2, pinyin, gender, classid FROM aliases WHERE type = 1"))) {
            TAliease a;
            a.id = r.value(0).toString();
            a.types = EntryType::Symptom;
            a.name = dec(r.value(1));
            a.pinyin = r.value(2).toString();
            a.gender = r.value(3).toString();
            a.classId = r.value(4).toString();
            dict.add(a.name, a);
        }
        SymSearch::Searcher search(dict);
        bool hit = false;
        for (const auto &row : search.findings(key, Chips::Group::SelSym, gender))
            hit = hit || (row.entry && row.name == finding);
        QCOMPARE(hit, found);
    }

    // A proposal whose formula or alternative holds an item pregnancy forbids or calls for care with is
    // left out for a pregnant patient (an adult: a children's version is left out for adults anyway).
    void pregnancyLeavesProposalsOut()
    {
        const QString code = findingCode(QStringLiteral("妊娠"));
        const QStringList items = pregnancyItems();
        int screened = 0;
        for (const QString &base : {QStringLiteral("remote_ai_tcm"), QStringLiteral("tcm")}) {
            for (const auto &r : db(base).rows(QStringLiteral("SELECT pre, herIds, herIdsSub, taboo FROM pre_herb_grp"))) {
                bool holds = false;
                for (const auto &h : herbsOf(r.value(1).toString() + QLatin1Char('|') + r.value(2).toString()))
                    holds = holds || items.contains(h.first);
                const QString taboo = r.value(3).toString();
                if (!holds || holdsCodes(taboo, kAdultAges))
                    continue;
                ++screened;
                QVERIFY2(holdsCodes(taboo, {code}), qPrintable(base + QLatin1Char(' ') + r.value(0).toString()));
            }
        }
        QVERIFY(screened >= 8);
    }

    // The doctor finds 妊娠 where the inquiry asks about the menses: on the gynaecology page and among the
    // department's follow-up options.
    void pregnancyOnTheInquiryPage()
    {
        const Db &loc = db(QStringLiteral("loc"));
        const int id = findingCode(QStringLiteral("妊娠")).toInt();
        const int menses = findingCode(QStringLiteral("月经先期")).toInt();
        for (const QString &table : {QStringLiteral("symptom_option"), QStringLiteral("symptom_option_dep")}) {
            // Rows in stored order: a title row (symId 0) opens each section.
            int section = 0, pregnancy = -1, mensesSection = -2;
            for (const auto &r : loc.rows(QStringLiteral("SELECT symId FROM %1 ORDER BY aid").arg(table))) {
                const int sym = r.value(0).toInt();
                if (sym == 0)
                    ++section;
                if (sym == id)
                    pregnancy = section;
                if (sym == menses)
                    mensesSection = section;
            }
            QVERIFY2(pregnancy == mensesSection, qPrintable(table));
        }
    }

    // Every shipped name carries the initials of its reading as a clinician says it (咳嗽 ké sou, 膻中 dàn
    // zhōng, 人参 rén shēn, 恶寒 wù hán beside 恶心 ě xin, the back-shu points shù): the polyphones of the
    // shipped vocabulary, wherever the name is stored with its initials.
    void clinicianInitials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        const char *const rows[][2] = {
            {"咳嗽", "KS"}, {"咳声低弱", "KSDR"}, {"咳痰黄稠", "KTHC"}, {"咳嗽针灸方案", "KSZJFA"}, {"膻中", "DZ"},
            {"人参", "RS"}, {"参苓白术散", "SLBZS"}, {"白术", "BZ"}, {"阿胶", "EJ"}, {"厚朴", "HP"}, {"恶寒", "WH"},
            {"恶风", "WF"}, {"恶心", "EX"}, {"恶寒重发热轻", "WHZFRQ"}, {"发热重恶寒轻", "FRZWHQ"}, {"妊娠恶阻证", "RSEZZ"},
            {"肺俞", "FS"}, {"大肠俞", "DCS"}, {"膀胱湿热证", "PGSRZ"}, {"攒竹", "CZ"}, {"大椎", "DZ"}, {"行间", "XJ"},
            {"曲池", "QC"}, {"百会", "BH"}, {"川芎", "CX"}, {"川芎茶调散", "CXCTS"}, {"芎芷石膏汤", "XZSGT"}, {"枳壳", "ZQ"},
            {"淡豆豉", "DDC"}, {"桑螵蛸", "SPX"}, {"金匮肾气丸", "JGSQW"}, {"黄柏", "HB"}, {"薄荷", "BH"}, {"便秘", "BM"},
            {"纳差", "NC"}, {"遗尿", "YN"}, {"小便清长", "XBQC"}, {"月经不调", "YJBT"}, {"脉数", "MS"}, {"头重如裹", "TZRG"},
            {"腰部冷痛重着", "YBLTZZ"}, {"失眠调神方案", "SMTSFA"}, {"三拗汤", "SAT"}, {"山楂", "SZ"}, {"秦艽", "QJ"},
            {"紫菀", "ZW"}, {"桔梗", "JG"}, {"乾天", "QT"},
        };
        for (const auto &r : rows)
            QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1]);
    }
    void clinicianInitials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        // Every place a name is stored with its initials: the dictionaries, the price list, the therapy items.
        QStringList stored;
        const auto collect = [&](const QString &base, const QString &sql, bool enciphered) {
            for (const auto &r : db(base).rows(sql))
                if ((enciphered ? dec(r.value(0)) : r.value(0).toString()) == name)
                    stored << base + QLatin1Char(':') + r.value(1).toString();
        };
        collect(QStringLiteral("loc"), QStringLiteral("SELECT name2, pinyin FROM aliases"), true);
        collect(QStringLiteral("tcm"), QStringLiteral("SELECT name2, pinyin FROM aliases"), true);
        collect(QStringLiteral("tcm"), QStringLiteral("SELECT name, pinyin FROM herb"), false);
        collect(QStringLiteral("tcm"), QStringLiteral("SELECT name2, pinyin FROM ope"), true);
        QVERIFY2(!stored.isEmpty(), qPrintable(name));
        for (const QString &s : std::as_const(stored))
            QCOMPARE(s.section(QLatin1Char(':'), 1), initials);
    }

    // The texts of the strongly toxic and drastic items and of 牛黄解毒片 (雄黄) say what a child may take;
    // those of the items the textbook gives to be used with care in pregnancy say so.
    void childrenAndPregnancyInItemTexts()
    {
        QMap<QString, QString> text;
        for (const auto &r : db(QStringLiteral("tcm")).rows(QStringLiteral("SELECT name, content1 FROM herb WHERE flag = 1")))
            text.insert(r.value(0).toString(), dec(r.value(1)));
        for (const QString &name : childCautionItems())
            QVERIFY2(text.value(name).contains(QStringLiteral("小儿")), qPrintable(name));
        // ... and their cautions name a child's age codes, which the herb cautions are asked with.
        QMap<QString, QString> taboo;
        for (const auto &r : db(QStringLiteral("tcm")).rows(QStringLiteral("SELECT name, taboo FROM herb WHERE flag = 1")))
            taboo.insert(r.value(0).toString(), r.value(1).toString());
        for (const QString &name : childCautionItems())
            QVERIFY2(holdsCodes(taboo.value(name), kChildAges), qPrintable(name));
        for (const char *name : {"川芎", "五灵脂", "滑石", "赤石脂", "藜芦"})
            QVERIFY2(text.value(QString::fromUtf8(name)).contains(QStringLiteral("孕妇")), name);
        for (auto it = text.cbegin(); it != text.cend(); ++it)
            QVERIFY2(it.value().isEmpty() || !pregnancyItems().contains(it.key()) || it.value().contains(QStringLiteral("孕妇")),
                     qPrintable(it.key()));
    }

    // Vomiting in pregnancy has its own syndrome, its formulas hold nothing pregnancy forbids or calls for
    // care with, and its shared proposal asks for pregnancy; 风热头痛 gets its formula without the warm
    // 羌活 and 藁本.
    void pregnancyVomitingAndWindHeatHeadache()
    {
        const auto syn = db(QStringLiteral("remote_ai_tcm")).rows(QStringLiteral("SELECT Pre, SymIdStr, CardinalSymptomIdStr FROM syn WHERE Name = '妊娠恶阻证'"));
        QCOMPARE(syn.size(), 1);
        const QString pregnancy = findingCode(QStringLiteral("妊娠"));
        QVERIFY(syn[0].value(1).toString().contains(pregnancy));
        QVERIFY(syn[0].value(2).toString().contains(pregnancy));
        const auto records = synPreRecords(syn[0].value(0).toString());
        QVERIFY(!records.isEmpty());
        for (const auto &[id, taboo] : records) {
            const auto pre = db(QStringLiteral("loc")).rows(QStringLiteral("SELECT herbIds FROM pre WHERE preid = %1").arg(id));
            QCOMPARE(pre.size(), 1);
            for (const auto &h : herbsOf(dec(pre[0].value(0))))
                QVERIFY2(!pregnancyItems().contains(h.first), qPrintable(m_preNames.value(id) + QLatin1Char(' ') + h.first));
        }
        const auto proposals = db(QStringLiteral("remote_ai_tcm")).rows(QStringLiteral("SELECT ids, taboo FROM pre_herb_grp WHERE syn = '妊娠恶阻证'"));
        QVERIFY(!proposals.isEmpty());
        for (const auto &r : proposals) {
            QVERIFY(r.value(0).toString().split(QRegularExpression(QStringLiteral("[^0-9]+"))).contains(QString::number(pregnancy.toInt())));
            QVERIFY(!holdsCodes(r.value(1).toString(), {pregnancy}));
        }
        const auto windHeat = db(QStringLiteral("loc")).rows(QStringLiteral("SELECT herbIds FROM pre WHERE name = '芎芷石膏汤'"));
        QCOMPARE(windHeat.size(), 1);
        QStringList herbs;
        for (const auto &h : herbsOf(dec(windHeat[0].value(0))))
            herbs << h.first;
        QVERIFY(!herbs.contains(QStringLiteral("羌活")) && !herbs.contains(QStringLiteral("藁本")));
        QVERIFY(herbs.contains(QStringLiteral("黄芩")) && herbs.contains(QStringLiteral("石膏")));
    }

    // The follow-up findings of 头痛 tell its syndromes apart, in the inquiry options and the lookup popup.
    void headacheFollowUpsTellTheHeadachesApart()
    {
        const QString headache = QString::number(findingCode(QStringLiteral("头痛")).toInt());
        QSet<QString> options, popup;
        for (const auto &r : db(QStringLiteral("loc")).rows(QStringLiteral("SELECT name2 FROM symptom_option_sub WHERE symId > 0 AND fid = %1").arg(headache)))
            options << dec(r.value(0));
        for (const auto &r : db(QStringLiteral("remote_tcm")).rows(QStringLiteral("SELECT cname FROM symptom_child WHERE pId = %1").arg(headache)))
            popup << r.value(0).toString();
        for (const char *f : {"头痛连及项背", "头胀如裂", "头痛昏蒙", "头痛隐隐"}) {
            QVERIFY2(options.contains(QString::fromUtf8(f)), f);
            QVERIFY2(popup.contains(QString::fromUtf8(f)), f);
        }
    }

    // Every acupoint stands in a branch of the acupoint tree, every plan in the plan tree (方案参考 and
    // 针灸方案维护 browse it).
    void everyAcupointAndPlanInItsTree()
    {
        const Db &tcm = db(QStringLiteral("tcm"));
        const auto tree = [&](const char *name) {
            const auto rows = tcm.rows(QStringLiteral("SELECT tree FROM tbltree WHERE tblname = '%1'").arg(QLatin1String(name)));
            return rows.size() == 1 ? TreeOutline::read(rows[0].value(0).toByteArray()) : QList<OutlineNode>();
        };
        QSet<QString> points;
        for (const OutlineNode &n : tree("acu"))
            if (n.depth == 1)
                points << n.text;
        int acupoints = 0;
        for (const auto &r : tcm.rows(QStringLiteral("SELECT name2 FROM acu"))) {
            ++acupoints;
            QVERIFY2(points.contains(dec(r.value(0))), qPrintable(dec(r.value(0))));
        }
        QVERIFY(acupoints >= 58);
        QSet<QString> plans;
        bool underPlans = false;
        for (const OutlineNode &n : tree("ope")) {
            if (n.depth == 0)
                underPlans = n.text == QStringLiteral("常见病针灸方案");
            else if (underPlans && n.depth == 2)
                plans << n.text;
        }
        int shipped = 0;
        for (const auto &r : tcm.rows(QStringLiteral("SELECT name2 FROM ope WHERE class = '疾病针灸'"))) {
            ++shipped;
            QVERIFY2(plans.contains(dec(r.value(0))), qPrintable(dec(r.value(0))));
        }
        QVERIFY(shipped >= 20);
    }

    // Children's versions: the adult composition at the textbook's fraction for the age band the caution
    // names, which the version also stores as its band; some purging and bitter cold herbs lower still.
    // An adult formula stores no band.
    void childrenDoses()
    {
        QMap<QString, QMap<QString, double>> doses; // formula -> herb -> dose
        QMap<QString, QString> caution, band;
        for (const auto &r : db(QStringLiteral("loc")).rows(QStringLiteral("SELECT name, herbIds, taboo, childBand FROM pre"))) {
            const QString name = r.value(0).toString();
            caution[name] = r.value(2).toString();
            band[name] = r.value(3).toString();
            QVERIFY2(name.endsWith(kChild) || band[name].isEmpty(), qPrintable(name));
            for (const auto &h : herbsOf(dec(r.value(1))))
                doses[name][h.first] = h.second;
        }
        static const QRegularExpression fraction(QStringLiteral("此为小儿用量（约成人量的1/(\\d)，适用于([^）]+)）"));
        int versions = 0;
        for (auto f = doses.cbegin(); f != doses.cend(); ++f) {
            if (!f.key().endsWith(kChild))
                continue;
            ++versions;
            const QString adult = f.key().chopped(kChild.size());
            const auto m = fraction.match(caution[f.key()]);
            QVERIFY2(m.hasMatch(), qPrintable(f.key()));
            QCOMPARE(band[f.key()], QStringLiteral("1/") + m.captured(1));
            QVERIFY2(doses.contains(adult), qPrintable(adult));
            QCOMPARE(f.value().keys(), doses[adult].keys());
            for (auto it = f.value().cbegin(); it != f.value().cend(); ++it)
                QVERIFY2(it.value() <= doses[adult][it.key()] / m.captured(1).toInt() + 1e-9, qPrintable(f.key() + QLatin1Char(' ') + it.key()));
        }
        QVERIFY(versions >= 10);
        // 夜啼 is mostly a condition of babies: its version is an infant's.
        QVERIFY(caution[QStringLiteral("导赤散（小儿）")].contains(QStringLiteral("约成人量的1/3，适用于1岁以下")));
        QVERIFY(doses[QStringLiteral("枳实导滞丸（小儿）")][QStringLiteral("大黄")] <= 3);
        QVERIFY(doses[QStringLiteral("枳实导滞丸（小儿）")][QStringLiteral("黄连")] <= 2);
        QVERIFY(db(QStringLiteral("loc")).rows(QStringLiteral("SELECT useway FROM pre WHERE name = '枳实导滞丸（小儿）'")).value(0).value(0)
                    .toString().contains(QStringLiteral("大黄后下")));
        // The formula serving adults keeps its adult dose.
        QCOMPARE(doses.value(QStringLiteral("保和丸")).value(QStringLiteral("法半夏")), 9.0);
    }

    // Every way a child's findings can take reaches children's doses or says how a child is dosed. A
    // child's age only lowers the score of the adult syndromes, so a child reaches every syndrome: the
    // paediatric ones list children's versions only, those children share with adults a children's
    // version beside the adult ones, and every adult formula names the age fractions of a child's dose
    // (or that a child should not take it); a proposal that does not leave both children's ages out
    // proposes children's versions, and leaves adults out.
    void childrenReachChildrensDoses()
    {
        QMap<int, QString> names, caution;
        for (const auto &r : db(QStringLiteral("loc")).rows(QStringLiteral("SELECT preid, name, taboo FROM pre"))) {
            names[r.value(0).toInt()] = r.value(1).toString();
            caution[r.value(0).toInt()] = r.value(2).toString();
        }
        static const QRegularExpression fractions(QStringLiteral("小儿[^；|]*成人量的1/\\d|小儿不宜"));
        int reachable = 0, lowered = 0;
        for (const auto &r : db(QStringLiteral("remote_ai_tcm")).rows(QStringLiteral("SELECT Name, Pre, Dep1, Dep2, DecWeightSymIdStr FROM syn"))) {
            const QString syn = r.value(0).toString();
            bool lower = false;
            for (const QString &rule : r.value(4).toString().split(QLatin1Char('&'), Qt::SkipEmptyParts))
                lower = lower || (rule.contains(kChildAges[0]) && rule.contains(kChildAges[1]));
            const auto pres = synPreRecords(r.value(1).toString());
            const bool paediatric = r.value(2).toString() == QStringLiteral("5");
            const bool shared = r.value(3).toString() == QStringLiteral("5");
            QVERIFY2(paediatric || shared || lower, qPrintable(syn));
            ++reachable;
            lowered += lower ? 1 : 0;
            bool version = false;
            for (const auto &[id, taboo] : pres) {
                const bool child = names.value(id).endsWith(kChild);
                version = version || child;
                const QString where = syn + QLatin1Char(' ') + names.value(id);
                QVERIFY2(child || !paediatric, qPrintable(where));
                QVERIFY2(taboo.contains(QStringLiteral("小儿")), qPrintable(where));
                QVERIFY2(child || fractions.match(taboo).hasMatch(), qPrintable(where));
                QVERIFY2(child || fractions.match(caution.value(id)).hasMatch(), qPrintable(where));
            }
            QVERIFY2(version || lower, qPrintable(syn));
        }
        QVERIFY(reachable >= 40 && lowered >= 30);
        QVERIFY(caution.value(m_preNames.key(QStringLiteral("乌头汤"))).contains(QStringLiteral("小儿不宜")));
        int childProposals = 0;
        for (const QString &base : {QStringLiteral("remote_ai_tcm"), QStringLiteral("tcm")}) {
            for (const auto &r : db(base).rows(QStringLiteral("SELECT pre, preSub, taboo FROM pre_herb_grp"))) {
                const QString taboo = r.value(2).toString();
                if (holdsCodes(taboo, kChildAges))
                    continue;
                ++childProposals;
                const QString where = base + QLatin1Char(' ') + r.value(0).toString();
                QVERIFY2(r.value(0).toString().endsWith(kChild), qPrintable(where));
                QVERIFY2(r.value(1).toString().isEmpty() || r.value(1).toString().endsWith(kChild), qPrintable(where));
                QVERIFY2(holdsCodes(taboo, kAdultAges), qPrintable(where));
            }
        }
        QVERIFY(childProposals >= 8);
    }

    // Acupoints: every point has its own location, needling and cautions; 合谷 and 三阴交 are not
    // needled in pregnancy, and a plan holding them says so in its method.
    void acupointTexts()
    {
        const Db &tcm = db(QStringLiteral("tcm"));
        QMap<int, QString> content;
        QMap<QString, QString> oper;
        const auto rows = tcm.rows(QStringLiteral("SELECT aid, name2, content1, pos1, operator1 FROM acu"));
        QVERIFY(rows.size() >= 50);
        for (const auto &r : rows) {
            const QString name = dec(r.value(1));
            const QString c = dec(r.value(2));
            QVERIFY2(!c.isEmpty() && !c.contains(QStringLiteral("本诊所常用腧穴")), qPrintable(name));
            QVERIFY2(!dec(r.value(3)).isEmpty(), qPrintable(name + QStringLiteral(": location")));
            QVERIFY2(dec(r.value(4)).contains(QStringLiteral("寸")) || dec(r.value(4)).contains(QStringLiteral("点刺"))
                         || dec(r.value(4)).contains(QStringLiteral("贴压")),
                     qPrintable(name + QStringLiteral(": needling")));
            content[r.value(0).toInt()] = c;
            oper[name] = dec(r.value(4));
        }
        // 针灸学: 合谷 and 三阴交 are not needled in pregnancy, the lower abdomen and the lumbosacral region
        // neither needled nor warmed.
        QVERIFY(oper.value(QStringLiteral("合谷")).contains(QStringLiteral("孕妇禁针")));
        QVERIFY(oper.value(QStringLiteral("三阴交")).contains(QStringLiteral("孕妇禁针")));
        for (const char *p : {"关元", "气海", "中极", "肾俞", "命门", "腰阳关", "大肠俞", "次髎"})
            QVERIFY2(oper.value(QString::fromUtf8(p)).contains(QStringLiteral("孕妇不宜针刺")), p);
        for (const char *shu : {"肺俞", "心俞", "肝俞", "脾俞", "胃俞"})
            QVERIFY2(oper.value(QString::fromUtf8(shu)).startsWith(QStringLiteral("斜刺0.5～0.8寸")), shu);
        QVERIFY(oper.value(QStringLiteral("关元")).contains(QStringLiteral("排空小便")));
        QVERIFY(oper.value(QStringLiteral("百会")).contains(QStringLiteral("小儿囟门未闭禁针")));
        QVERIFY(oper.value(QStringLiteral("风池")).contains(QStringLiteral("延髓")));
        QVERIFY(oper.value(QStringLiteral("四缝")).contains(QStringLiteral("点刺")) && oper.value(QStringLiteral("四缝")).contains(QStringLiteral("寸")));
        for (const char *lumbosacral : {"肾俞", "命门", "腰阳关", "大肠俞", "次髎"})
            QVERIFY2(oper.value(QString::fromUtf8(lumbosacral)).contains(QStringLiteral("孕妇")), lumbosacral);

        QMap<int, QString> synNames;
        for (const auto &r : db(QStringLiteral("loc")).rows(QStringLiteral("SELECT id, name2 FROM aliases WHERE type = 2")))
            synNames[r.value(0).toInt()] = dec(r.value(1));
        QMap<int, QStringList> plansOfSyn;
        for (const auto &r : tcm.rows(QStringLiteral("SELECT DISTINCT Opeid, synid FROM ope_acu")))
            plansOfSyn[r.value(0).toInt()] << synNames.value(r.value(1).toInt());
        for (const auto &r : tcm.rows(QStringLiteral("SELECT opeId, name2, ids, content1, adjust FROM ope WHERE class = '疾病针灸'"))) {
            const QString plan = dec(r.value(1));
            const QStringList syns = plansOfSyn.value(r.value(0).toInt());
            // The description names every point of the plan pregnancy forbids or calls for care with,
            // those its adjustments add included.
            QStringList all;
            for (const QString &g : dec(r.value(2)).split(QLatin1Char('&')))
                for (const QString &item : g.split(QLatin1Char('|')))
                    if (item.section(QLatin1Char(','), 0, 0).toInt() > 0)
                        all << item.section(QLatin1Char(','), 1);
            for (const QString &line : r.value(4).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                all << line.section(QLatin1Char('|'), 1, 1).split(QRegularExpression(QStringLiteral("[，、,]")));
            // Each in a word no milder than the point's own text.
            const QMap<QString, int> described = needlingNotes(dec(r.value(3)));
            for (const QString &p : std::as_const(all))
                QVERIFY2(described.value(p) >= needlingRank(oper.value(p)), qPrintable(plan + QLatin1Char(' ') + p));
            bool pregnancy = false;
            for (const QString &g : dec(r.value(2)).split(QLatin1Char('&'))) {
                QStringList points;
                QString method;
                for (const QString &item : g.split(QLatin1Char('|'))) {
                    const int id = item.section(QLatin1Char(','), 0, 0).toInt();
                    const QString text = item.section(QLatin1Char(','), 1);
                    if (id == -2)
                        method = text;
                    else if (id > 0)
                        points << text;
                    // An ear-point plan holds ear points only.
                    if (id > 0 && plan.contains(QStringLiteral("耳穴")))
                        QVERIFY2(content.value(id).startsWith(QStringLiteral("耳穴")), qPrintable(plan + QLatin1Char(' ') + text));
                }
                // A point pregnancy forbids or calls for care with: the group's method says so, in a word no
                // milder than the point's own text (温针灸 on 肾俞 tells that it is not for pregnancy).
                bool care = false;
                const QMap<QString, int> noted = needlingNotes(method);
                for (const QString &p : std::as_const(points)) {
                    care = care || needlingRank(oper.value(p)) > 0;
                    QVERIFY2(noted.value(p) >= needlingRank(oper.value(p)), qPrintable(plan + QLatin1Char(' ') + p));
                }
                pregnancy = pregnancy || care;
                // 尺泽 clears lung heat: no plan of a wind-cold syndrome uses it.
                for (const QString &syn : syns)
                    QVERIFY2(!(syn.startsWith(QStringLiteral("风寒")) && points.contains(QStringLiteral("尺泽"))), qPrintable(plan));
            }
            QVERIFY2(!pregnancy || dec(r.value(3)).contains(QStringLiteral("孕妇")), qPrintable(plan));
            // A moxibustion plan warms: it serves no syndrome of stagnation without cold.
            if (plan.contains(QStringLiteral("温")))
                QVERIFY2(!syns.contains(QStringLiteral("气滞血瘀证")), qPrintable(plan));
        }
        QVERIFY(plansOfSyn.size() >= 10);
        QStringList served;
        for (const QStringList &l : std::as_const(plansOfSyn))
            served << l;
        for (const char *syn : {"气滞血瘀证", "寒凝血瘀证", "风湿热痹证", "风寒湿痹证"})
            QVERIFY2(served.contains(QString::fromUtf8(syn)), syn);
        // Cold bi is warmed, never bled: a plan of its own beside the heat-bi plan, both under 关节疼痛.
        QMap<int, QString> planIds;
        for (const auto &r : tcm.rows(QStringLiteral("SELECT DISTINCT Opeid, symid, synid FROM ope_acu")))
            if (synNames.value(r.value(2).toInt()) == QStringLiteral("风寒湿痹证"))
                planIds[r.value(0).toInt()] = r.value(1).toString();
        QVERIFY(!planIds.isEmpty());
        for (auto it = planIds.cbegin(); it != planIds.cend(); ++it) {
            QCOMPARE(it.value().toInt(), findingCode(QStringLiteral("关节疼痛")).toInt());
            const auto plan = tcm.rows(QStringLiteral("SELECT ids FROM ope WHERE opeId = %1").arg(it.key()));
            QCOMPARE(plan.size(), 1);
            const QString ids = dec(plan[0].value(0));
            QVERIFY2(ids.contains(QStringLiteral("灸")), qPrintable(ids));
            for (const char *bleed : {"出血", "放血", "刺络"})
                QVERIFY2(!ids.contains(QString::fromUtf8(bleed)), qPrintable(ids));
        }
    }

    // The price list as the clinic sells: acupoints at the clinic's price, a pack sold in the unit its spec
    // names, a patent medicine's intake in its own unit, the label cautions of 牛黄解毒片 (雄黄), a course
    // without needles not used with needles.
    void priceListAsSold()
    {
        const Db &tcm = db(QStringLiteral("tcm"));
        QSet<int> acupoints;
        for (const auto &r : tcm.rows(QStringLiteral("SELECT aid FROM acu")))
            acupoints << r.value(0).toInt();
        int priced = 0;
        for (const auto &r : tcm.rows(QStringLiteral("SELECT opeId, price FROM ope WHERE class = '针灸'"))) {
            if (!acupoints.contains(r.value(0).toInt()))
                continue;
            ++priced;
            QVERIFY2(r.value(1).toDouble() > 0, qPrintable(r.value(0).toString()));
        }
        QVERIFY(priced >= 50);
        for (const auto &r : tcm.rows(QStringLiteral("SELECT name, spec, bigUnit, unit, dosage FROM herb WHERE classId = 2"))) {
            const QString name = r.value(0).toString(), spec = r.value(1).toString();
            if (spec.contains(QLatin1Char('/')))
                QVERIFY2(spec.endsWith(QLatin1Char('/') + r.value(2).toString()), qPrintable(name));
            if (name == QStringLiteral("香砂养胃丸"))
                QVERIFY2(r.value(3).toString() == QStringLiteral("袋") && spec.startsWith(QStringLiteral("9g")), qPrintable(name));
        }
        const auto niuhuang = tcm.rows(QStringLiteral("SELECT content1 FROM herb WHERE name = '牛黄解毒片'"));
        QVERIFY(niuhuang.size() == 1 && dec(niuhuang[0].value(0)).contains(QStringLiteral("不宜久服")));
        // The course of massage and moxibustion is not used with needles.
        for (const auto &r : tcm.rows(QStringLiteral("SELECT itemName, useway, grpName FROM his_item WHERE prType = 2")))
            QVERIFY2(r.value(2).toString() == QStringLiteral("针灸") || !r.value(1).toString().contains(QStringLiteral("毫针")),
                     qPrintable(r.value(0).toString()));
    }

    // Findings a syndrome's rule must hold, and herbs an adjustment of an own formula must not take out.
    void ruleFindings_data()
    {
        QTest::addColumn<QString>("syndrome");
        QTest::addColumn<QString>("finding");
        QTest::newRow("肾阳虚证 舌淡") << "肾阳虚证" << "舌淡";
        QTest::newRow("肾阳虚证 脉沉细") << "肾阳虚证" << "脉沉细";
        QTest::newRow("肝郁脾虚证 脉弦") << "肝郁脾虚证" << "脉弦";
    }
    void ruleFindings()
    {
        QFETCH(QString, syndrome);
        QFETCH(QString, finding);
        const QString code = findingCode(finding);
        QVERIFY(!code.isEmpty());
        const auto rows = db(QStringLiteral("remote_ai_tcm")).rows(QStringLiteral("SELECT SymIdStr FROM syn WHERE Name = '%1'").arg(syndrome));
        QCOMPARE(rows.size(), 1);
        QStringList codes;
        for (const QString &e : rows[0].value(0).toString().split(QLatin1Char('-')))
            codes << e.mid(5, 5);
        QVERIFY(codes.contains(code));
    }

    void adjustmentsKeepKeyHerbs_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("herb");
        QTest::newRow("自拟平肝止痛汤 川芎") << "自拟平肝止痛汤" << "川芎";
    }
    void adjustmentsKeepKeyHerbs()
    {
        QFETCH(QString, formula);
        QFETCH(QString, herb);
        const auto own = db(QStringLiteral("tcm")).rows(QStringLiteral("SELECT id, herIds FROM pre_herb_grp WHERE pre = '%1'").arg(formula));
        QCOMPARE(own.size(), 1);
        QVERIFY(own[0].value(1).toString().contains(QLatin1Char(',') + herb + QLatin1Char(',')));
        const auto adj = db(QStringLiteral("tcm")).rows(QStringLiteral("SELECT symName, delHerb FROM pre_adjust WHERE Type = 0 AND synId = %1")
                                                            .arg(own[0].value(0).toInt()));
        QVERIFY(!adj.isEmpty());
        for (const auto &r : adj)
            QVERIFY2(!r.value(1).toString().contains(QLatin1Char(',') + herb), qPrintable(r.value(0).toString()));
    }

    // Shared proposals name syndromes of the rule store and one of their formulas.
    void proposalsNameTheirSyndromes()
    {
        QMap<QString, QString> pre;
        for (const auto &r : db(QStringLiteral("remote_ai_tcm")).rows(QStringLiteral("SELECT Name, Pre FROM syn")))
            pre.insert(r.value(0).toString(), r.value(1).toString());
        const auto rows = db(QStringLiteral("remote_ai_tcm")).rows(QStringLiteral("SELECT pre, syn, preSub FROM pre_herb_grp"));
        QVERIFY(!rows.isEmpty());
        for (const auto &r : rows) {
            const QString syn = r.value(1).toString();
            QVERIFY2(pre.contains(syn), qPrintable(syn));
            QVERIFY2(pre[syn].contains(QStringLiteral("\"name\":\"%1\"").arg(r.value(0).toString())), qPrintable(syn + QLatin1Char(' ') + r.value(0).toString()));
            const QString sub = r.value(2).toString();
            QVERIFY2(sub.isEmpty() || m_preNames.values().contains(sub), qPrintable(sub));
        }
        for (const auto &r : db(QStringLiteral("tcm")).rows(QStringLiteral("SELECT syn FROM pre_herb_grp")))
            QVERIFY2(pre.contains(r.value(0).toString()), qPrintable(r.value(0).toString()));
    }

    void dictionaryReferences()
    {
        const Db &loc = db(QStringLiteral("loc"));
        QSet<int> findings;
        for (const QString &c : m_findingCodes)
            findings << c.toInt();
        // Aliases of non-standard names and TCM terms point to findings (小儿 to the children's age codes);
        // primary tags sit on complaints.
        for (const auto &r : loc.rows(QStringLiteral("SELECT ids FROM aliases WHERE type = 1 AND stdTag <> '1'"))) {
            const QStringList ids = r.value(0).toString().split(QLatin1Char(','));
            for (const QString &id : ids)
                QVERIFY2(findings.contains(id.toInt()) || (ids.size() == kChildAges.size() && kChildAges.contains(id.rightJustified(5, QLatin1Char('0')))),
                         qPrintable(r.value(0).toString()));
        }
        for (const auto &r : loc.rows(QStringLiteral("SELECT ids FROM aliases WHERE type = 8")))
            QVERIFY(findings.contains(r.value(0).toInt()));
        for (const auto &r : loc.rows(QStringLiteral("SELECT name2, pinyin, strLen, mutex FROM aliases"))) {
            const QString name = dec(r.value(0));
            QCOMPARE(r.value(2).toInt(), int(name.size()));
            QVERIFY2(!r.value(1).toString().isEmpty() && r.value(1).toString() == r.value(1).toString().toUpper(), qPrintable(name));
            for (const QString &m : r.value(3).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
                QVERIFY(findings.contains(m.toInt()));
        }
        QVERIFY(!loc.rows(QStringLiteral("SELECT 1 FROM aliases WHERE type = 1 AND classid = '8' AND PrimaryTag = '1'")).isEmpty());
        // Inquiry options name findings; follow-up lists hang on findings marked with childTag.
        for (const char *t : {"symptom_option", "symptom_y", "symptom_option_sub", "symptom_option_dep",
                              "symptom_option_com", "symptom_option_tp"}) {
            for (const auto &r : loc.rows(QStringLiteral("SELECT symId FROM %1 WHERE symId > 0").arg(QLatin1String(t))))
                QVERIFY2(findings.contains(r.value(0).toInt()), t);
        }
        QStringList classes;
        for (const auto &r : loc.rows(QStringLiteral("SELECT DISTINCT class FROM symptom_option")))
            classes << r.value(0).toString();
        for (const char *c : {"主诉", "望诊", "闻诊", "问诊", "舌象", "脉象", "妇科", "检验影像"})
            QVERIFY2(classes.contains(QString::fromUtf8(c)), c);
        for (const auto &r : loc.rows(QStringLiteral("SELECT DISTINCT fid FROM symptom_option_sub"))) {
            const auto tag = loc.rows(QStringLiteral("SELECT childTag FROM aliases WHERE type = 1 AND id = %1").arg(r.value(0).toInt()));
            QVERIFY(tag.size() == 1 && tag.first().value(0).toString() == QLatin1String("1"));
        }
        QCOMPARE(loc.rows(QStringLiteral("SELECT DISTINCT gender FROM symptom_y")).size(), 2);
    }

    // Lab tests: the six groups, bounds in order, findings "下降", "正常", "升高" that are symptoms.
    void labTests()
    {
        QSet<int> findings;
        for (const QString &c : m_findingCodes)
            findings << c.toInt();
        const auto rows = db(QStringLiteral("loc")).rows(QStringLiteral(
            "SELECT testname, testItem, male_rf1, male_rf2, female_rf1, female_rf2, testResult FROM test ORDER BY id"));
        QSet<QString> groups;
        for (const auto &r : rows) {
            groups << r.value(0).toString();
            QVERIFY(r.value(2).toDouble() <= r.value(3).toDouble());
            QVERIFY(r.value(4).toDouble() <= r.value(5).toDouble());
            QStringList names;
            for (const QString &e : r.value(6).toString().split(QLatin1Char('|'))) {
                const QStringList f = e.split(QLatin1Char(','));
                QCOMPARE(f.size(), 2);
                QVERIFY(findings.contains(f[0].toInt()));
                names << f[1];
            }
            QCOMPARE(names, (QStringList{QStringLiteral("下降"), QStringLiteral("正常"), QStringLiteral("升高")}));
        }
        QCOMPARE(groups, (QSet<QString>{QStringLiteral("血脂"), QStringLiteral("肾功能"), QStringLiteral("肝功能"),
                                         QStringLiteral("血常规"), QStringLiteral("血糖"), QStringLiteral("血压")}));
        const auto bp = db(QStringLiteral("loc")).rows(QStringLiteral("SELECT testItem FROM test WHERE testname = '血压' ORDER BY id"));
        QCOMPARE(bp.size(), 2);
        QCOMPARE(bp[0].value(0).toString(), QStringLiteral("收缩压"));
    }

    // Growth table: both sexes from birth to 216 months, thresholds ascending.
    void growthTable()
    {
        for (const QString &g : {QStringLiteral("男"), QStringLiteral("女")}) {
            const auto rows = db(QStringLiteral("tcm")).rows(QStringLiteral(
                "SELECT age, WL3, WL2, WL1, WN, WH1, WH2, WH3, HL3, HL2, HL1, HN, HH1, HH2, HH3 FROM wh WHERE gender = '%1' ORDER BY id").arg(g));
            QVERIFY(rows.size() > 20);
            QCOMPARE(rows.first().value(0).toInt(), 0);
            QCOMPARE(rows.last().value(0).toInt(), 216);
            int lastAge = -1;
            for (const auto &r : rows) {
                QVERIFY(r.value(0).toInt() > lastAge);
                lastAge = r.value(0).toInt();
                for (int i = 1; i < 14; ++i) {
                    if (i == 7)
                        continue;
                    QVERIFY(r.value(i).toDouble() < r.value(i + 1).toDouble());
                }
            }
        }
    }

    // Acupuncture plans: links to complaints and syndromes, plans made of known acupoints.
    void acupuncturePlans()
    {
        const Db &tcm = db(QStringLiteral("tcm"));
        QSet<int> acupoints;
        for (const auto &r : tcm.rows(QStringLiteral("SELECT id FROM aliases WHERE type = 4")))
            acupoints << r.value(0).toInt();
        QSet<int> syndromes;
        for (const auto &r : db(QStringLiteral("loc")).rows(QStringLiteral("SELECT id FROM aliases WHERE type = 2")))
            syndromes << r.value(0).toInt();
        const auto plans = tcm.rows(QStringLiteral("SELECT opeId, ids, items FROM ope WHERE class = '疾病针灸'"));
        QVERIFY(plans.size() >= 3);
        QSet<int> planIds;
        for (const auto &r : plans) {
            planIds << r.value(0).toInt();
            const QStringList groups = dec(r.value(1)).split(QLatin1Char('&'));
            QCOMPARE(int(groups.size()), r.value(2).toInt());
            for (const QString &g : groups) {
                for (const QString &item : g.split(QLatin1Char('|'))) {
                    const QStringList f = item.split(QLatin1Char(','));
                    QCOMPARE(f.size(), 2);
                    const int id = f[0].toInt();
                    QVERIFY(id == -1 || id == -2 || acupoints.contains(id));
                }
            }
        }
        for (const auto &r : tcm.rows(QStringLiteral("SELECT symid, synid, Opeid FROM ope_acu"))) {
            QVERIFY(m_findingCodes.contains(r.value(0).toString().rightJustified(5, QLatin1Char('0'))));
            QVERIFY(syndromes.contains(r.value(1).toInt()));
            QVERIFY(planIds.contains(r.value(2).toInt()));
        }
        // Therapy items carry prices; the navel-needle directions exist as items. Every item lies in a class
        // the price list offers and the reports count (the plans in theirs).
        QVERIFY(tcm.rows(QStringLiteral("SELECT 1 FROM ope WHERE price > 0 AND class IN ('针灸','艾灸','护理')")).size() >= 4);
        QVERIFY(tcm.rows(QStringLiteral("SELECT 1 FROM ope WHERE class NOT IN ('护理','艾灸','针灸','疾病针灸')")).isEmpty());
        QCOMPARE(tcm.rows(QStringLiteral("SELECT 1 FROM ope WHERE opeId BETWEEN 2280 AND 2287 AND price > 0")).size(), 8);
        for (const char *d : {"代煎汤剂", "代煎颗粒剂", "代煎膏剂"})
            QCOMPARE(tcm.rows(QStringLiteral("SELECT 1 FROM herb WHERE classId = 1 AND price > 0 AND name = '%1'").arg(QString::fromUtf8(d))).size(), 1);
    }

    // Accounts: one per role, mobile-number logins, a restricted doctor and a pharmacy account
    // without the pharmacy right; today's registrations for the demo doctor and therapist.
    void accountsAndToday()
    {
        const auto users = db(QStringLiteral("remote_tcm")).rows(QStringLiteral("SELECT id, userid, pwd, power, role FROM \"user\""));
        QSet<QString> roles;
        QSet<int> ids;
        bool pharmacyWithout = false;
        bool restrictedDoctor = false;
        static const QRegularExpression login(QStringLiteral("^1\\d{10}$"));
        for (const auto &r : users) {
            ids << r.value(0).toInt();
            QVERIFY(login.match(r.value(1).toString()).hasMatch());
            QVERIFY(dec(r.value(2)).size() >= 6);
            const QString role = r.value(4).toString();
            roles << role;
            QMap<QString, QChar> rights;
            for (const QString &e : r.value(3).toString().split(QLatin1Char(','))) {
                QVERIFY2(e.size() > 2 && e.at(e.size() - 2) == QLatin1Char(':'), qPrintable(e));
                rights[e.left(e.size() - 2)] = e.back();
            }
            QCOMPARE(rights.size(), 7);
            // Rights follow the role: only the manager manages the staff, only the manager and the
            // pharmacy keep prices and the pharmacy, only doctors, therapists and the manager treat.
            const auto allowed = [&](const char *right) { return rights.value(QString::fromUtf8(right)) == QLatin1Char('1'); };
            const bool manager = role == QStringLiteral("管理");
            QVERIFY2(manager || !allowed("员工管理"), qPrintable(r.value(1).toString()));
            QVERIFY2(manager || role == QStringLiteral("药房") || (!allowed("药房管理") && !allowed("价格维护")), qPrintable(r.value(1).toString()));
            QVERIFY2(manager || role == QStringLiteral("中医师") || role == QStringLiteral("理疗师") || !allowed("诊疗/理疗"),
                     qPrintable(r.value(1).toString()));
            if (role == QStringLiteral("药房") && rights.value(QStringLiteral("药房管理")) == QLatin1Char('0'))
                pharmacyWithout = true;
            if (role == QStringLiteral("中医师") && rights.value(QStringLiteral("收费")) == QLatin1Char('0')
                && rights.value(QStringLiteral("诊疗/理疗")) == QLatin1Char('1'))
                restrictedDoctor = true;
        }
        QCOMPARE(roles, (QSet<QString>{QStringLiteral("前台"), QStringLiteral("中医师"), QStringLiteral("理疗师"),
                                        QStringLiteral("药房"), QStringLiteral("管理")}));
        QVERIFY(pharmacyWithout);
        QVERIFY(restrictedDoctor);

        const auto regs = db(QStringLiteral("tcm")).rows(QStringLiteral(
            "SELECT r.drId, r.Tag, r.wrdate, r.regDrId, p.patId, r.outpatNum, r.outpatNumP, r.clinicTimes, "
            "(SELECT COUNT(*) FROM his_reg e WHERE e.outpatNum = r.outpatNumP AND e.patId = r.patId AND e.Tag = r.Tag) "
            "FROM his_reg r JOIN pat p ON p.patId = r.patId"));
        QSet<int> tags;
        QSet<QString> numbers;
        QMap<QString, int> episodes;
        for (const auto &r : regs) {
            QVERIFY(ids.contains(r.value(0).toInt()) && ids.contains(r.value(3).toInt()));
            QVERIFY(r.value(2).toString() <= today() + QStringLiteral(" 23:59:59"));
            if (r.value(2).toString().startsWith(today()))
                tags << r.value(1).toInt();
            numbers << r.value(5).toString();
            // Every registration belongs to an episode opened by a registration of the customer of its kind.
            QCOMPARE(r.value(8).toInt(), 1);
            ++episodes[r.value(6).toString()];
        }
        QCOMPARE(numbers.size(), regs.size());
        QCOMPARE(tags, (QSet<int>{1, 2}));
        QVERIFY(std::count_if(episodes.begin(), episodes.end(), [](int n) { return n >= 3; }) >= 2);
        const auto customers = db(QStringLiteral("tcm")).rows(QStringLiteral("SELECT tel, tel1, address FROM pat"));
        QVERIFY(customers.size() >= 25);
        int tail1234 = 0;
        for (const auto &r : customers) {
            QVERIFY(!dec(r.value(2)).isEmpty());
            tail1234 += r.value(1).toInt() == 1234 ? 1 : 0;
        }
        QCOMPARE(tail1234, 2);
        // Appointments and reminders lie from the installation day on, their telephones enciphered.
        for (const char *table : {"app", "return_clinic", "return_visit"}) {
            const auto rows = db(QStringLiteral("tcm")).rows(
                QStringLiteral("SELECT appDate, tel FROM %1").arg(QString::fromLatin1(table)));
            QVERIFY2(rows.size() >= 3, table);
            for (const auto &r : rows) {
                QVERIFY(r.value(0).toString() >= today());
                QCOMPARE(dec(r.value(1)).size(), 11);
            }
        }
        for (const auto &r : customers)
            QCOMPARE(dec(r.value(0)).right(4).toInt(), r.value(1).toInt());
    }
};

QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demodata.moc"
