// Typical presentations rank their syndrome first under the demo knowledge base's rules, and the
// consultation's first formula proposal belongs to the syndrome of its top card.
#include "common/DemoDb.h"
#include "common/SourceTree.h"
#include "common/TestInstall.h"
#include "consultation/AiRun.h"
#include "consultation/AiRunReader.h"
#include "consultation/UAnalyzeShare.h"
#include "core/ClassUnit.h"
#include "core/FieldCipher.h"

#include <QHash>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {
const QString kKey = QString::fromLatin1(TestInstall::Key);

// A typical presentation of a shipped syndrome (the table of data/demo/gen/cases.py): the syndrome it
// must rank first, sex, age, the primary complaint, the findings and the modified formula the best
// module rule proposes.
struct Case {
    // Compared as a whole string with the Name of a rule record, so the spelling has to match the
    // knowledge base exactly.
    QString expect;
    QString sex;
    int age;
    // Has to be one of the findings as well: firstProposalFollowsTheCard recognises the chief
    // complaint chip by comparing each finding with this text.
    QString primary;
    QStringList findings;
    // Empty when the case makes no statement about a formula; ranking then checks the order of the
    // syndromes alone.
    QString mod;
};

// The table is built by the lambda on the first call and handed out by reference afterwards, so
// the data functions and the coverage check read the same rows. A new syndrome in the knowledge
// base needs a row here, or everySyndromeHasATypicalCase fails.
const QList<Case> &cases()
{
    static const QList<Case> list = [] {
        QList<Case> out;
        // Findings are written as one string and split at '|', so a finding's name cannot contain
        // that character. Each name must be a decrypted standard name from the aliases table,
        // because the tests look its code up by this text.
        const auto row = [&out](const char *expect, const char *sex, int age, const char *primary, const char *findings,
                                const char *mod = "") {
            out << Case{QString::fromUtf8(expect), QString::fromUtf8(sex), age, QString::fromUtf8(primary),
                        QString::fromUtf8(findings).split(QLatin1Char('|')), QString::fromUtf8(mod)};
        };
        row("肝阳上亢证", "男", 56, "头晕", "头晕|头胀痛|急躁易怒|面红目赤|口苦|舌红|苔薄黄|脉弦数");
        row("肝阳上亢证", "男", 52, "头痛", "头痛|头胀痛|急躁易怒|面红目赤|耳鸣|舌红|苔薄黄|脉弦");
        row("痰湿中阻证", "女", 42, "头晕", "头晕|头重如裹|胸脘痞闷|恶心|多寐|纳差|苔白腻|脉滑");
        row("气血两虚证", "女", 35, "头晕", "头晕|乏力|面色苍白|唇甲色淡|气短|自汗|舌淡|脉细弱");
        row("风寒束表证", "男", 30, "恶寒", "恶寒|发热|恶寒重发热轻|无汗|身体酸痛|鼻流清涕|苔薄白|脉浮紧");
        row("风热犯肺证", "女", 26, "咳嗽", "咳嗽|发热|发热重恶寒轻|咳痰黄稠|咽喉肿痛|口渴|舌尖红|苔薄黄|脉浮数");
        row("脾胃虚弱证", "男", 48, "纳差", "纳差|腹胀|食后腹胀|便溏|神疲|面色萎黄|舌淡|舌边齿痕|脉细弱");
        row("心脾两虚证", "女", 38, "失眠", "失眠|多梦|健忘|心悸|神疲|面色萎黄|纳差|舌淡|脉细弱");
        row("肝郁气滞证", "女", 33, "胁痛", "胁痛|胸胁胀痛|善太息|情志抑郁|嗳气|苔薄白|脉弦");
        row("肾阳虚证", "男", 62, "腰痛", "腰痛|畏寒肢冷|腰膝酸软|夜尿多|小便清长|神疲|舌淡胖|苔白|脉沉迟");
        row("膀胱湿热证", "女", 40, "尿痛", "尿痛|尿频|小便灼热刺痛|小便黄赤|小便短赤|口苦|苔黄腻|脉滑数");
        row("湿热下注证", "女", 36, "带下量多", "带下量多|带下黄臭|阴痒|小便短赤|口苦|舌红|苔黄腻|脉滑数");
        row("脾胃虚寒证", "男", 50, "胃痛", "胃痛|喜温喜按|泛吐清水|手足不温|便溏|舌淡|苔白|脉沉迟");
        row("肝胃不和证", "女", 45, "胃痛", "胃痛|胃脘胀痛|嗳气|反酸|胸胁胀痛|善太息|苔薄白|脉弦");
        row("大肠湿热证", "男", 28, "腹泻", "腹泻|腹痛|泻下急迫|肛门灼热|大便黏滞不爽|小便黄赤|苔黄腻|脉滑数");
        row("气滞血瘀证", "女", 24, "痛经", "痛经|小腹胀痛拒按|经色紫暗有块|乳房胀痛|舌暗紫|脉弦|脉涩");
        row("寒凝血瘀证", "女", 22, "痛经", "痛经|小腹冷痛|得温痛减|经色紫暗有块|畏寒肢冷|苔白|脉沉紧");
        row("肾阴虚证", "女", 51, "烘热汗出", "烘热汗出|五心烦热|腰膝酸软|失眠|急躁易怒|口燥咽干|舌红少苔|脉细数");
        row("乳食内积证", "男", 4, "厌食", "厌食|腹胀|嗳腐吞酸|脘腹胀满|大便酸臭|夜卧不安|苔厚腻|脉滑");
        row("心经积热证", "女", 1, "夜啼", "夜啼|哭声响亮|面赤唇红|烦躁不安|小便短赤|舌尖红|苔薄黄|脉数");
        row("下元虚寒证", "男", 7, "遗尿", "遗尿|睡中遗尿|小便清长|畏寒肢冷|神疲|舌淡|脉沉细");
        row("心肾不交证", "男", 46, "失眠", "失眠|心烦|腰膝酸软|五心烦热|耳鸣|盗汗|舌红少苔|脉细数");
        row("肝火扰心证", "男", 39, "失眠", "失眠|急躁易怒|口苦|面红目赤|多梦|小便黄赤|舌红|苔黄|脉弦数");
        row("心血瘀阻证", "男", 66, "胸痛", "胸痛|胸闷|胸痛如刺|痛有定处|唇甲青紫|舌暗紫|脉涩");
        row("风寒袭肺证", "女", 31, "咳嗽", "咳嗽|咳痰清稀|鼻流清涕|鼻塞流涕|苔薄白|脉浮紧");
        row("痰热壅肺证", "男", 58, "咳嗽", "咳嗽|气喘|咳痰黄稠|身热|胸闷|口渴|舌红|苔黄腻|脉滑数");
        // The one row that names a formula, and so the one that makes ranking compare the id
        // proposed by the best module rule.
        row("风寒湿痹证", "女", 57, "关节疼痛", "关节疼痛|关节冷痛|遇寒加重|得温痛减|屈伸不利|苔白|脉弦紧", "乌头汤");
        row("寒邪客胃证", "男", 35, "胃痛", "胃痛|胃脘冷痛|得温痛减|遇寒加重|恶寒喜暖|口淡不渴|苔薄白|脉弦紧");
        row("肝胃郁热证", "男", 44, "胃痛", "胃痛|胃脘灼痛|反酸|嘈杂|急躁易怒|口苦|舌红|苔黄|脉弦数");
        row("脾失健运证", "女", 5, "厌食", "厌食|食而乏味|嗳气|恶心|形体尚可|精神正常|舌淡红|苔薄白|脉有力");
        row("脾胃气虚证", "男", 6, "厌食", "厌食|面色少华|形体消瘦|神疲|便溏|食而乏味|舌淡|苔薄白|脉细弱");
        row("肝血不足证", "女", 47, "失眠", "失眠|心烦|多梦|两目干涩|口燥咽干|面色少华|舌红|脉弦细");
        // The syndrome of the 厌食 case above, now led by another complaint. The chief complaint
        // decides which rules may take part and which get a bonus, so each complaint is a separate
        // way to the first rank.
        row("乳食内积证", "男", 3, "胃痛", "胃痛|嗳腐吞酸|脘腹胀满|大便酸臭|恶心|苔厚腻|脉滑");
        row("乳食内积证", "女", 3, "呕吐", "呕吐|嗳腐吞酸|脘腹胀满|大便酸臭|烦躁不安|苔厚腻|脉滑");
        row("风寒束表证", "男", 3, "发热", "发热|恶寒|恶寒重发热轻|无汗|鼻流清涕|苔薄白|脉浮紧");
        row("大肠湿热证", "女", 2, "腹泻", "腹泻|泻下急迫|肛门灼热|大便黏滞不爽|苔黄腻|脉滑数");
        // Age 0 is a real input here, not a missing value: it reaches getAgeCode as the text "0"
        // in ranking and as "0岁" in the consultation test.
        row("心经积热证", "男", 0, "夜啼", "夜啼|哭声响亮|面赤唇红|烦躁不安|舌尖红|脉数");
        // The headaches by their cause and heat bi.
        row("风寒头痛证", "男", 34, "头痛", "头痛|头痛连及项背|恶风|口淡不渴|恶寒重发热轻|鼻流清涕|苔薄白|脉浮紧");
        row("风热头痛证", "女", 29, "头痛", "头痛|头胀如裂|发热重恶寒轻|面红目赤|口渴|小便黄赤|舌尖红|苔薄黄|脉浮数");
        row("痰浊头痛证", "女", 45, "头痛", "头痛|头痛昏蒙|胸脘痞闷|恶心|纳差|苔白腻|脉滑");
        row("血虚头痛证", "女", 38, "头痛", "头痛|头痛隐隐|面色少华|神疲|遇劳加重|心悸|舌淡|苔薄白|脉细弱");
        row("风湿热痹证", "男", 32, "关节疼痛", "关节疼痛|关节红肿热痛|得冷则舒|屈伸不利|口渴|舌红|苔黄|脉滑数");
        // A typical case of every other syndrome.
        row("痰湿蕴肺证", "男", 55, "咳嗽", "咳嗽|痰多色白|胸闷|胸脘痞闷|纳差|神疲|苔白腻|脉滑");
        row("肺气虚证", "女", 62, "咳嗽", "咳嗽|气短|咳声低弱|易感冒|神疲|懒言|恶风|舌淡|脉细弱");
        row("胃阴不足证", "女", 50, "胃痛", "胃痛|胃脘灼痛|饥不欲食|口燥咽干|大便干结|舌红少苔|脉细数");
        row("食滞胃肠证", "男", 30, "胃痛", "胃痛|嗳腐吞酸|脘腹胀满|大便酸臭|恶心|口臭|苔厚腻|脉滑");
        row("肝郁脾虚证", "女", 35, "腹泻", "腹泻|腹痛|腹痛即泻|泻后痛减|情志抑郁|善太息|纳差|苔薄白|脉弦");
        row("肠胃积热证", "男", 40, "便秘", "便秘|大便干结|腹胀|口臭|口渴|小便黄赤|舌红|苔黄燥|脉滑数");
        row("气虚便秘证", "女", 68, "便秘", "便秘|排便无力|便后乏力|气短|神疲|懒言|舌淡|苔白|脉细弱");
        row("肝肾阴虚证", "女", 58, "头晕", "头晕|腰膝酸软|两目干涩|耳鸣|五心烦热|口燥咽干|盗汗|舌红少苔|脉细数");
        row("阴虚火旺证", "男", 45, "盗汗", "盗汗|潮热|颧红|五心烦热|口燥咽干|心烦|形体消瘦|舌红少苔|脉细数");
        row("脾阳虚衰证", "女", 60, "水肿", "水肿|浮肿腰以下为甚|脘腹胀满|手足不温|便溏|神疲|舌淡胖|苔白滑|脉沉弱");
        row("寒湿腰痛证", "男", 45, "腰痛", "腰痛|腰部冷痛重着|遇寒加重|屈伸不利|肢体困重|苔白腻|脉沉迟");
        row("气不摄血证", "女", 40, "月经量多", "月经量多|经色淡质稀|神疲|气短|面色苍白|懒言|舌淡|脉细弱");
        row("血热证", "女", 28, "月经不调", "月经不调|月经先期|经色鲜红|心烦|口渴|小便黄赤|舌红|苔黄|脉滑数");
        row("脾虚带下证", "女", 38, "带下量多", "带下量多|带下色白清稀|神疲|面色萎黄|纳差|便溏|舌淡胖|苔白腻|脉濡缓");
        // Vomiting in pregnancy: the bare complaint and the fuller picture.
        row("妊娠恶阻证", "女", 27, "呕吐", "呕吐|恶心|纳差|妊娠");
        row("妊娠恶阻证", "女", 31, "呕吐", "呕吐|恶心|纳差|妊娠|神疲|口淡不渴|舌淡|苔白|脉滑");
        return out;
    }();
    return list;
}
} // namespace

class TestDemoRanking : public QObject
{
    Q_OBJECT

    FieldCipher m_cipher{kKey};
    // Filled once in initTestCase and only read afterwards; run hands it to the engine together
    // with its size as the scan bound.
    QVector<TDisease> m_store;
    QHash<QString, QString> m_code; // finding name -> five-character code
    QHash<QString, QString> m_gender; // five-character code -> dictionary sex ("1", "2", "3")
    QHash<QString, QString> m_preId; // formula name -> id
    std::unique_ptr<TestInstall> m_inst; // a knowledge installation: the consultation's own run and readers

    // Ranks one visit and returns the name of the best candidate, or an empty string when none
    // reaches 20 points; at most four are kept. Each candidate is appended to names as "name
    // score" for the failure message. The list is not cleared here, so a caller that runs twice
    // sees both passes unless it empties the list in between.
    QString run(const QStringList &codes, const QString &dep, const QString &chief, QStringList *names,
                QString *modPreId = nullptr)
    {
        QList<TIll> result;
        UAnalyzeShare::GetIllBySymLst(codes, 4, 20, 1, result, dep, chief, m_store, int(m_store.size()));
        for (const TIll &i : result)
            *names << QStringLiteral("%1 %2").arg(i.Name).arg(i.SymWeight);
        // Overwritten on each call, unlike names, so after a second pass it holds the formula of
        // that pass.
        if (modPreId)
            *modPreId = result.isEmpty() ? QString() : result.first().ModPreId;
        return result.isEmpty() ? QString() : result.first().Name;
    }

private slots:
    // A failed check in this function makes QtTest skip all the test functions, so they can rely
    // on the maps, the rule store and the installation being complete.
    void initTestCase()
    {
        // The key given to DemoDb is the one that decrypts the names below, so a single cipher
        // object serves both databases.
        testsupport::DemoDb ai(QStringLiteral("remote_ai_tcm"), m_cipher);
        QVERIFY2(ai.error().isEmpty(), qPrintable(ai.error()));
        // The rule store's own statement and column order.
        const auto rows = ai.rows(QStringLiteral(
            "SELECT ID,Name,\"OR\",Weight,SymIdStr,DifferentialDiagnosisIdStr,CardinalSymptomIdStr,SymModIdStr,"
            "Dep1,Dep2,HintContent,NegativeSymIdStr,DecWeightSymIdStr,MatchModFlag,ModPreIdStr,Tre,Pre,AcuId,"
            "reference From syn Where IsOpen = 1 Order By id asc"));
        // Guards the loops over m_store: with an empty store they would run zero times and pass
        // without testing anything.
        QVERIFY(rows.size() >= 40);
        for (const auto &r : rows) {
            TDisease d;
            // Values are taken by position, so the indexes 0 to 18 must follow the column list of
            // the statement above. A column added in the middle shifts every later field without
            // any error.
            d.Id = r.value(0).toInt();
            d.Name = r.value(1).toString();
            d.ORValue = r.value(2).toString();
            d.Weight = r.value(3).toString();
            d.SymIdStr = r.value(4).toString();
            d.DifferentialDiagnosis = r.value(5).toString();
            d.CardinalSymptom = r.value(6).toString();
            d.SymModIdStr = r.value(7).toString();
            d.Dep1 = r.value(8).toString();
            d.Dep2 = r.value(9).toString();
            d.HintContent = r.value(10).toString();
            d.NegativeSymIdStr = r.value(11).toString();
            d.DecWeightSymIdStr = r.value(12).toString();
            d.MatchModFlagStr = r.value(13).toString();
            d.ModPreIdStr = r.value(14).toString();
            d.Tre = r.value(15).toString();
            d.Pre = r.value(16).toString();
            d.AcuId = r.value(17).toInt();
            d.reference = r.value(18).toString();
            m_store << d;
        }
        testsupport::DemoDb loc(QStringLiteral("loc"), m_cipher);
        QVERIFY2(loc.error().isEmpty(), qPrintable(loc.error()));
        // Restricted to type 1 with stdTag '1', so a finding written in the case table under any
        // other kind of alias has no code and fails the lookup in ranking.
        for (const auto &r : loc.rows(QStringLiteral("SELECT id, name2, gender FROM aliases WHERE type = 1 AND stdTag = '1'"))) {
            bool ok = false;
            // The names are stored encrypted and have to be decrypted before they can serve as
            // keys; ok tells a failed decryption from a name that is merely empty.
            const QString name = m_cipher.DeCrypt(r.value(1).toString(), &ok);
            QVERIFY(ok);
            // Rule entries hold codes of five characters while the table holds plain ids, so id 17
            // becomes "00017". Without the padding no code would match an entry.
            const QString code = r.value(0).toString().rightJustified(5, QLatin1Char('0'));
            m_code.insert(name, code);
            m_gender.insert(code, r.value(2).toString());
        }
        // Formula names are used as read, without the decryption the finding names need.
        for (const auto &r : loc.rows(QStringLiteral("SELECT preid, name FROM pre")))
            m_preId.insert(r.value(1).toString(), r.value(0).toString());

        // The installation loads the rules through the program's own reader, whereas m_store was
        // filled by the statement above.
        TestInstall::Options o;
        o.knowledge = true;
        m_inst = std::make_unique<TestInstall>(o);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->dm().LoadData());
        // Compares the number of records only. It catches a reader that drops or adds syndromes,
        // since the ranking tests use m_store and the consultation tests use the installation's
        // list.
        QCOMPARE(m_inst->dm().DiseaseStuc.size(), m_store.size());
    }
    void cleanupTestCase() { UAnalyzeShare::ResetIndexCache(); }

    // Every shipped syndrome has a typical case in the table.
    void everySyndromeHasATypicalCase()
    {
        // Collects all names before failing, so one run reports the full list of syndromes that
        // still need a case.
        QStringList missing;
        for (const TDisease &d : std::as_const(m_store))
            if (std::none_of(cases().begin(), cases().end(), [&](const Case &c) { return c.expect == d.Name; }))
                missing << d.Name;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    }

    // The row name is built from syndrome, primary complaint and age. Two cases equal in all three
    // would be indistinguishable in the test output, so a new row should differ in at least one of
    // them.
    void ranking_data()
    {
        QTest::addColumn<QString>("expect");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<int>("age");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("findings");
        QTest::addColumn<QString>("mod"); // the modified formula the best module rule proposes
        for (const Case &c : cases())
            QTest::addRow("%s %s %d", qPrintable(c.expect), qPrintable(c.primary), c.age) << c.expect << c.sex << c.age << c.primary
                                                                 << c.findings.join(QLatin1Char('|')) << c.mod;
    }

    // As the AI run does: findings, sex and age codes; first with the primary complaint (and the
    // second pass without it when nothing came), then without any primary complaint.
    void ranking()
    {
        QFETCH(QString, expect);
        QFETCH(QString, sex);
        QFETCH(int, age);
        QFETCH(QString, primary);
        QFETCH(QString, findings);
        QFETCH(QString, mod);
        QStringList codes;
        for (const QString &f : findings.split(QLatin1Char('|'))) {
            // QHash::value returns an empty string for an unknown key, so without this check a
            // misspelt finding would quietly drop out of the visit and could change the ranking.
            QVERIFY2(m_code.contains(f), qPrintable(f));
            codes << m_code.value(f);
        }
        // The sex and age codes and departments the AI run adds.
        codes << AiRun::SexCode(sex) << AiRun::getAgeCode(QString::number(age));
        const QString dep = AiRun::DepStrForSex(sex);

        QStringList names;
        QString modPreId;
        QString first = run(codes, dep, m_code.value(primary), &names, &modPreId);
        // The second pass runs only when the first gave no candidate at all. A wrong syndrome in
        // first place is not retried and fails the check below.
        if (first.isEmpty())
            first = run(codes, dep, QString(), &names, &modPreId);
        QVERIFY2(first == expect, qPrintable(names.join(QStringLiteral(", "))));
        if (!mod.isEmpty()) {
            // Separates a formula name missing from the pre table from a wrong proposal; otherwise
            // the comparison would be made against an empty id.
            QVERIFY2(m_preId.contains(mod), qPrintable(mod));
            QCOMPARE(modPreId, m_preId.value(mod));
        }

        // Drops the candidates of the earlier passes, so the message shows only the run without a
        // primary complaint.
        names.clear();
        QVERIFY2(run(codes, dep, QString(), &names) == expect, qPrintable(names.join(QStringLiteral(", "))));
    }


    // Every syndrome's own full presentation (all main findings, the first accompanying finding,
    // tongue, pulse and chief complaint) ranks it first, with and without the primary complaint.
    void eachSyndromeOwnPresentation()
    {
        for (const TDisease &d : std::as_const(m_store)) {
            QStringList codes;
            QString chief;
            bool female = d.Dep1 == QStringLiteral("3");
            // An entry such as "1101000017" has its group in the first character, its position
            // within the group in the second and the finding's code in the last five, here 00017.
            for (const QString &e : d.SymIdStr.split(QLatin1Char('-'))) {
                const QChar g = e.at(0);
                const QString code = e.mid(5, 5);
                // Keeps all entries of group 1 and only the first of groups 2 to 5. So
                // "1200000023" stays, while "2200000045" goes for its position and "6120000006"
                // for its group. Letters sort after digits, which leaves groups a to f out too.
                if (g > QLatin1Char('5') || (g != QLatin1Char('1') && e.at(1) != QLatin1Char('1')))
                    continue;
                codes << code;
                // Group 5 holds the chief complaint, and the filter above lets only its first
                // position through. If a syndrome has no such entry, chief stays empty and both
                // passes below are the same.
                if (g == QLatin1Char('5'))
                    chief = code;
                // One finding whose dictionary sex is "2" is enough to make the patient a woman,
                // even if the syndrome's department does not ask for it.
                if (m_gender.value(code) == QStringLiteral("2"))
                    female = true;
            }
            // The test for 00990 comes first, so a syndrome containing that code gets age 50 even
            // with Dep1 "5". Otherwise Dep1 "5" gives a child of 5, and the rest are 40.
            const int age = d.SymIdStr.contains(QStringLiteral("00990")) ? 50 : d.Dep1 == QStringLiteral("5") ? 5 : 40;
            const QString sex = female ? QStringLiteral("女") : QStringLiteral("男");
            codes << AiRun::SexCode(sex) << AiRun::getAgeCode(QString::number(age));
            const QString dep = AiRun::DepStrForSex(sex);
            // There is no fallback pass here, unlike in ranking: the syndrome has to win with its
            // chief complaint by itself, and again with none.
            for (const QString &primary : {chief, QString()}) {
                QStringList names;
                QVERIFY2(run(codes, dep, primary, &names) == d.Name,
                         qPrintable(d.Name + QStringLiteral(": ") + names.join(QStringLiteral(", "))));
            }
        }
    }

    // The consultation's run on the typical case (its chips, the primary complaint chosen, sex and age), on a
    // knowledge installation with its own engine, proposal rows and readers: the first formula proposed
    // belongs to the syndrome of the top card, and a syndrome with a proposal of its own under the
    // complaint (one the patient's age does not leave out) is proposed.
    void firstProposalFollowsTheCard_data() { ranking_data(); }
    void firstProposalFollowsTheCard()
    {
        // The data comes from ranking_data, whose mod column is not fetched because this test
        // judges proposals by syndrome, not by formula.
        QFETCH(QString, expect);
        QFETCH(QString, sex);
        QFETCH(int, age);
        QFETCH(QString, primary);
        QFETCH(QString, findings);
        AiRun::Input in;
        for (const QString &f : findings.split(QLatin1Char('|'))) {
            QVERIFY2(m_code.contains(f), qPrintable(f));
            // Chips carry the id as a plain number, so the padded code "00017" is turned back into
            // "17".
            const AiRun::Chip chip{QString::number(m_code.value(f).toInt()), QString(), f == primary};
            (f == primary ? in.chips.zhuSu : in.chips.selSym) << chip;
        }
        in.primaryId = QString::number(m_code.value(primary).toInt());
        in.gender = sex;
        // The age is passed with its unit, as in "56岁", while ranking gives getAgeCode the bare
        // number.
        in.age = QString::number(age) + QStringLiteral("岁");
        proposalsFollow(in, expect);
    }

    // The same for every syndrome's own presentation (as the ranking above builds it), its first chief
    // complaint chosen as the primary one.
    void firstProposalFollowsTheCardOnEveryOwnPresentation()
    {
        // Walks the installation's own list rather than m_store, because the consultation run
        // takes its rules from there.
        for (const TDisease &d : std::as_const(m_inst->dm().DiseaseStuc)) {
            AiRun::Input in;
            bool female = d.Dep1 == QStringLiteral("3");
            for (const QString &e : d.SymIdStr.split(QLatin1Char('-'))) {
                const QChar g = e.at(0);
                if (g > QLatin1Char('5') || (g != QLatin1Char('1') && e.at(1) != QLatin1Char('1')))
                    continue;
                const QString code = e.mid(5, 5);
                female = female || m_gender.value(code) == QStringLiteral("2");
                const AiRun::Chip chip{QString::number(code.toInt()), QString(), g == QLatin1Char('5')};
                // The filter admits one position of group 5, so the chief complaint and primaryId
                // come from the same entry; the remaining findings go in as selected symptoms.
                if (g == QLatin1Char('5')) {
                    in.chips.zhuSu << chip;
                    in.primaryId = chip.id;
                } else {
                    in.chips.selSym << chip;
                }
            }
            in.gender = female ? QStringLiteral("女") : QStringLiteral("男");
            const int age = d.SymIdStr.contains(QStringLiteral("00990")) ? 50 : d.Dep1 == QStringLiteral("5") ? 5 : 40;
            in.age = QString::number(age) + QStringLiteral("岁");
            proposalsFollow(in, d.Name);
            // A failed check inside proposalsFollow returns only from that function. Without this
            // test the loop would go on and pile up failures from later syndromes.
            if (QTest::currentTestFailed())
                return;
        }
    }

private:
    // Runs the whole consultation once and checks the top card first, then the first proposal,
    // then that a proposal the syndrome has of its own was not lost. It is a plain private method,
    // so QtTest does not call it as a test.
    void proposalsFollow(const AiRun::Input &in, const QString &expect)
    {
        TDMServer &dm = m_inst->dm();
        const AiRun::Result r = AiRun::Ai(in, AiRun::MakeSources(dm, {}));
        QStringList cards;
        for (const AiRun::SynCard &c : r.cards)
            cards << QStringLiteral("%1 %2").arg(c.Name).arg(c.Score);
        // The test for an empty list must come first, since first() may not be called on an empty
        // list.
        QVERIFY2(!r.cards.isEmpty() && r.cards.first().Name == expect, qPrintable(expect + QStringLiteral(": ") + cards.join(QStringLiteral(", "))));
        QStringList offered;
        for (const AiRun::PreRow &row : r.proposals.rows())
            offered << row.Caption + QLatin1Char('[') + row.Syn + QLatin1Char(']');
        const QString where = expect + QStringLiteral(": ") + offered.join(QStringLiteral(", "));
        // No proposals at all is accepted at this point; whether that was allowed is decided by
        // owed further down.
        QVERIFY2(r.proposals.rows().isEmpty() || r.proposals.rows().first().Syn == expect, qPrintable(where));
        // A proposal of the syndrome's own under the complaint that the patient's age does not leave out.
        const QString ageCode = AiRun::getAgeCode(in.age);
        bool owed = false;
        // Both sources count, the syndrome's own rows and the shared ones. The check on rows
        // demands that the read succeeded; a successful read without rows is fine.
        for (const auto &rows : {AiRun::ReadOwnPreHerbGrp(dm, in.primaryId), AiRun::ReadSharedPreHerbGrp(dm, in.primaryId)}) {
            QVERIFY(rows);
            for (const AiRun::PreHerbGrpRow &row : *rows) {
                bool forAge = true;
                // The taboo list holds age codes separated by commas. They are compared as
                // numbers, so leading zeros do not matter, and empty parts are skipped because
                // they would otherwise read as 0. An empty list leaves no age out.
                for (const QString &t : row.taboo.split(QLatin1Char(','), Qt::SkipEmptyParts))
                    forAge = forAge && t.toInt() != ageCode.toInt();
                owed = owed || (row.syn == expect && forAge);
            }
        }
        // Fails only if a suitable row exists and nothing was proposed. Together with the check on
        // the first row, this means an owed syndrome heads the list.
        QVERIFY2(!owed || !r.proposals.rows().isEmpty(), qPrintable(where));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include that follows is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDemoRanking)
#include "tst_demoranking.moc"
