// The AI run as plain logic: codes, cards, formula proposals and acupuncture plans.
#include "consultation/AiRun.h"
#include "consultation/UAnalyzeShare.h"

#include <QtTest>

using namespace AiRun;

namespace {
// When ids is given it takes the place of id in the code list, and an id of 0 contributes no code,
// so a test picks the kind of chip through these two arguments.
Chip chip(const QString &id, const QString &ids = QString(), bool primary = false)
{
    Chip c;
    c.id = id;
    c.ids = ids;
    c.primary = primary;
    return c;
}

// The symptom entries end in 17 and 23, the two chips of visit(), so with that visit the score is
// the weight plus 1: a weight of 40 gives 41. Tests that need a certain score rely on this and
// pass it less 1.
TDisease syn(int id, const QString &weight, const QString &dep = QStringLiteral("1"))
{
    TDisease d;
    d.Id = id;
    d.Name = QStringLiteral("证%1").arg(id);
    d.ORValue = QStringLiteral("1");
    d.Weight = weight;
    d.SymIdStr = QStringLiteral("1101000017-1200000023");
    d.Dep1 = dep;
    return d;
}

PreHerbGrpRow pre(const QString &id, int type, const QString &name, const QString &ids = QString(),
                  const QString &idsNum = QString())
{
    PreHerbGrpRow r;
    r.id = id;
    r.type = type;
    r.pre = name;
    r.ids = ids;
    r.idsNum = idsNum;
    // The middle entry has no herb id and must be dropped, and the fifth field of the first one
    // must be cut off. That is why captions built from this row end in 2味 and not 3味.
    r.herIds = QStringLiteral("1,甘草,6,g,x|,空,1,g|2,桂枝,9,g");
    return r;
}

QStringList captions(const PreProposals &p)
{
    QStringList out;
    for (const PreRow &r : p.rows())
        out << r.Caption;
    return out;
}

// The defaults yield the codes 00017,00023,01294,01084: the two symptoms, then sex, then age. No
// chip is marked primary and primaryId stays empty, so a test that needs a chief complaint has to
// set it.
Input visit(const QString &gender = QStringLiteral("男"), const QString &age = QStringLiteral("30岁"))
{
    Input in;
    in.chips.zhuSu << chip("17");
    in.chips.selSym << chip("23");
    in.gender = gender;
    in.age = age;
    return in;
}
} // namespace

// Feeds the run with structures built in memory and lambdas in place of database reads, so each
// rule can be checked without an installation. The small rules come as tables of inputs and
// results, while whole runs go through Ai with a Sources whose unset readers simply contribute
// nothing. Sources takes the syndrome store by pointer, so a test declares the store as a local
// that outlives the call. Lambdas that record their arguments show what was asked and in which
// order.
class TestAiRun : public QObject {
    Q_OBJECT

private slots:
    void cleanupTestCase() { UAnalyzeShare::ResetIndexCache(); }

    // The rows sit on both sides of each limit: up to 5 years, 6 to 13, 14 to 44, 45 to 59, and
    // from 60. Text without a number counts as the youngest group.
    void ageCode_data()
    {
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("code");
        QTest::newRow("5") << "5岁" << "01292";
        QTest::newRow("6") << "6岁" << "01293";
        QTest::newRow("13") << "13岁" << "01293";
        QTest::newRow("14") << "14岁" << "01084";
        QTest::newRow("44") << "44岁" << "01084";
        QTest::newRow("45") << "45岁" << "00990";
        QTest::newRow("59") << "59岁" << "00990";
        QTest::newRow("60") << "60岁" << "00997";
        QTest::newRow("months") << "3月" << "01292";
        QTest::newRow("empty") << "" << "01292";
        QTest::newRow("no digit") << "岁" << "01292";
        // The number overflows an int, and Qt's toInt then returns 0, which taken as it is would
        // put the patient in the youngest group. The expected code is that of the oldest.
        QTest::newRow("absurd digits") << "99999999999999999999岁" << "00997";
    }
    void ageCode()
    {
        QFETCH(QString, age);
        QFETCH(QString, code);
        QCOMPARE(getAgeCode(age), code);
    }

    // Only 男 gives the male code; an empty sex is treated like 女, both for the code and for the
    // departments. The department string is split before the search, because a plain text search
    // for 3 would also hit a number such as 13.
    void sexCodeAndDepartments()
    {
        QCOMPARE(SexCode(QStringLiteral("男")), QStringLiteral("01294"));
        QCOMPARE(SexCode(QString()), QStringLiteral("01295"));
        QCOMPARE(SexCode(QStringLiteral("女")), QStringLiteral("01295"));
        QVERIFY(!DepStrForSex(QStringLiteral("男")).split(u',').contains(QStringLiteral("3")));
        QVERIFY(DepStrForSex(QString()).split(u',').contains(QStringLiteral("3")));
        QVERIFY(!DepStrForSex(QString()).split(u',').contains(QStringLiteral("15")));
    }

    // One list covers the rules for codes. 99 and 5 vanish because their ids replace them, whereas
    // the ids value 0 leaves 17 in place. The second 17 is a duplicate, the empty parts of ",31,"
    // are skipped, 123456 is longer than the padding and stays whole, and an id that is itself a
    // list, 7,8, is split. The groups follow in the order they are filled here.
    void codeList()
    {
        VisitChips c;
        c.zhuSu << chip("17", "0") << chip("0");
        c.selSym << chip("99", "23,17,123456") << chip("5", ",31,");
        c.tongue << chip("40");
        c.pulse << chip("41");
        c.ill << chip("0") << chip("7,8");
        QCOMPARE(GetCodeList(c), (QStringList{"00017", "00023", "123456", "00031", "00040", "00041", "00007", "00008"}));
    }

    // The return value tells three cases apart: 0 without chips, 1 when a primary id is known or
    // found, 2 when there are chips but none is marked. The id is both input and output, so it
    // must be cleared before a new search; otherwise the old value wins over the marked chip.
    void primaryId()
    {
        VisitChips c;
        QString id;
        QCOMPARE(GetPrimaryId(c, id), 0);
        c.zhuSu << chip("17");
        c.selSym << chip("23") << chip("31", QString(), true);
        QCOMPARE(GetPrimaryId(c, id), 1);
        QCOMPARE(id, QStringLiteral("31"));
        id = QStringLiteral("5");  // a known primary id is kept
        QCOMPARE(GetPrimaryId(c, id), 1);
        QCOMPARE(id, QStringLiteral("5"));
        c.selSym.last().primary = false;
        id.clear();
        QCOMPARE(GetPrimaryId(c, id), 2);
        QVERIFY(id.isEmpty());
    }

    void exampleRun()
    {
        const QVector<TDisease> store{syn(1, "40")};
        Sources src;
        src.DiseaseStuc = &store;
        src.MaxId = 1;
        // No formula or acupuncture reader is set, and the run must still finish and deliver its
        // card.
        const Result r = Ai(visit(), src);
        QVERIFY(r.ran);
        QCOMPARE(r.SymIds, QStringLiteral("00017,00023,01294,01084"));
        QCOMPARE(r.cards.size(), 1);
        QCOMPARE(r.cards.first().Score, 41);
        QCOMPARE(r.cards.first().BarWidth, 41);
        QCOMPARE(r.cards.first().SymIds, r.SymIds);
        QVERIFY(!r.secondRun);
    }

    // The syndrome belongs to department 3 alone, which is not searched for a man. The same store
    // gives a card once the sex is empty, as that counts as female.
    void womanAndEmptySex()
    {
        const QVector<TDisease> store{syn(1, "40", QStringLiteral("3"))};
        Sources src;
        src.DiseaseStuc = &store;
        src.MaxId = 1;
        QCOMPARE(Ai(visit(QStringLiteral("男")), src).cards.size(), 0);
        const Result r = Ai(visit(QString()), src);
        QVERIFY(r.codes.contains(QStringLiteral("01295")));
        QCOMPARE(r.cards.size(), 1);
    }

    void cardsByBestScore()
    {
        // scores weight + 1: best 99 shows all four; best 100 hides those at 30 or less
        const QVector<TDisease> low{syn(1, "98"), syn(2, "20"), syn(3, "29"), syn(4, "25")};
        // Scores are 100, 21, 30 and 31, so syndromes 3 and 4 fall on either side of the limit.
        const QVector<TDisease> high{syn(1, "99"), syn(2, "20"), syn(3, "29"), syn(4, "30")};
        Sources src;
        src.DiseaseStuc = &low;
        src.MaxId = 4;
        Result r = Ai(visit(), src);
        QCOMPARE(r.cards.size(), 4);
        QCOMPARE(r.cards.first().Score, 99);
        src.DiseaseStuc = &high;
        r = Ai(visit(), src);
        // Hiding affects the cards only; the candidates keep all four.
        QCOMPARE(r.candidates.size(), 4);
        QStringList shown;
        for (const SynCard &c : r.cards)
            shown << QStringLiteral("%1:%2").arg(c.Id).arg(c.Score);
        QCOMPARE(shown, (QStringList{"1:100", "4:31"}));
    }

    void secondRunWithoutChiefComplaint()
    {
        TDisease d = syn(1, "40");
        d.CardinalSymptom = QStringLiteral("10000099");  // names another symptom
        const QVector<TDisease> store{d};
        Sources src;
        src.DiseaseStuc = &store;
        src.MaxId = 1;
        Input in = visit();
        in.primaryId = QStringLiteral("17");
        // With 17 as chief complaint the syndrome is not accepted, since its cardinal symptom is
        // another one, so the run repeats without that demand. The result still reports the chief
        // complaint it was given.
        const Result r = Ai(in, src);
        QCOMPARE(r.ChiefComplainStr, QStringLiteral("00017"));
        QVERIFY(r.secondRun);
        QCOMPARE(r.cards.size(), 1);
        QCOMPARE(r.cards.first().Score, 41);  // its cardinal group misses, but scores 0: no penalty
    }

    void freeTextOnlyAndEmptyStore()
    {
        Input in;
        in.chips.zhuSu << chip("0");
        Sources src;
        // Sex and age yield a code even when they are empty, so a code alone is no reason to run:
        // a visit whose one chip has id 0 must stop here.
        QVERIFY(!Ai(in, src).ran);
        // empty store: no card, proposals still come
        src.ownRows = [](const QString &) { return std::optional<QList<PreHerbGrpRow>>({pre("1", 0, "桂枝汤")}); };
        src.acuRows = [](const QStringList &) { return std::optional<QList<AcuPlanRow>>({{"3", "头痛方", "ids", "2"}}); };
        const Result r = Ai(visit(), src);
        QVERIFY(r.ran);
        QVERIFY(r.cards.isEmpty());
        // no primary id and none marked in the dictionary: the chief complaint's own ids are the candidates
        QCOMPARE(captions(r.proposals), QStringList{"桂枝汤 2味"});
        QCOMPARE(r.acu.rows.size(), 1);
        Input withPrimary = visit();
        withPrimary.primaryId = QStringLiteral("17");
        QCOMPARE(captions(Ai(withPrimary, src).proposals), QStringList{"桂枝汤 2味"});
    }

    // Store and own formulas are both filled and would give a card and a proposal in a normal run,
    // so the empty results show that the therapy tab skips these steps. The reader notes the codes
    // it gets, which must be the full list of the run, sex and age included.
    void therapyTabOnlyAcupuncture()
    {
        const QVector<TDisease> store{syn(1, "40")};
        Sources src;
        src.DiseaseStuc = &store;
        src.MaxId = 1;
        QStringList asked;
        src.acuRows = [&](const QStringList &codes) {
            asked = codes;
            return std::optional<QList<AcuPlanRow>>({{"3", "头痛方", "ids", "2"}});
        };
        src.ownRows = [](const QString &) { return std::optional<QList<PreHerbGrpRow>>({pre("1", 0, "桂枝汤")}); };
        Input in = visit();
        in.primaryId = QStringLiteral("17");
        in.therapyTab = true;
        const Result r = Ai(in, src);
        QVERIFY(r.acuOnly);
        QVERIFY(r.cards.isEmpty());
        QVERIFY(r.proposals.rows().isEmpty());
        QCOMPARE(r.acu.rows.size(), 1);
        QCOMPARE(r.acu.rows.first().Score, QStringLiteral("2组方案"));
        QCOMPARE(asked, r.codes);
    }

    void cutName_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("full-width") << "肝郁证（注）" << "肝郁证";
        QTest::newRow("ascii") << "肝郁证(注)" << "肝郁证";
        // The full-width bracket is looked for first and the ASCII one only counts when there is
        // none. Cutting at whichever comes first would leave just 肝.
        QTest::newRow("full-width wins over an earlier ascii") << "肝(a)郁证（注）" << "肝(a)郁证";
        QTest::newRow("none") << "肝郁证" << "肝郁证";
        // The marker is kept only when 小儿 is all there is between the brackets; a longer text that
        // merely begins with it is cut like any other note.
        QTest::newRow("children's version keeps its marker") << "止嗽散（小儿）" << "止嗽散（小儿）";
        QTest::newRow("a source is no marker") << "六味地黄丸（小儿药证直诀）" << "六味地黄丸";
    }
    void cutName()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(CutName(in), out);
    }

    void synPreList()
    {
        // The two records differ on purpose: the second has blanks around the colons and capital
        // letters in two keys. The first holds a raw line break inside a value, which strict JSON
        // forbids, so a standard JSON parser would reject the whole text.
        const QString pre = QStringLiteral(
            "[{\"id\":\"12\",\"name\":\"桂枝汤（伤寒论）\",\"remark\":\"\",\"herCount\":\"5\",\"taboo\":\"孕妇慎用\r\n忌生冷\"},"
            "{\"id\" : \"30\", \"name\" : \"麻黄汤\", \"remark\" : \"备注\", \"HerCount\" : \"4\", \"Taboo\" : \"\"}]");
        const auto links = ParseSynPreList(pre);
        // There are three fixed places, and the one without a record stays empty.
        QVERIFY(links[0] && links[1] && !links[2]);
        QCOMPARE(links[0]->id, QStringLiteral("12"));
        QCOMPARE(links[0]->name, QStringLiteral("桂枝汤"));
        QCOMPARE(TabooLines(links[0]->taboo), (QStringList{"孕妇慎用", "忌生冷"}));
        QCOMPARE(links[1]->id, QStringLiteral("30"));
        QCOMPARE(links[1]->name, QStringLiteral("麻黄汤"));
        QVERIFY(links[1]->taboo.isEmpty());
        // a record with another number of values leaves its link hidden, the next one still shows
        const auto odd = ParseSynPreList(QStringLiteral("[{id:1,name:a,remark:r},{id:2,name:b,remark:,herCount:3,taboo:}]"));
        QVERIFY(!odd[0] && odd[1] && !odd[2]);
        QVERIFY(!ParseSynPreList(QString())[0]);

        TIll ill;
        ill.Id = 8;
        ill.Name = QStringLiteral("风寒证(表)");
        ill.Pre = pre;
        // The weight is above 100 to show that the bar width is capped there.
        ill.SymWeight = 140;
        const SynCard card = SetName(ill, QStringLiteral("00017"));
        QCOMPARE(card.Caption, QStringLiteral("风寒证"));
        QCOMPARE(card.BarWidth, 100);
        // The index counts from 0, so 1 is the second formula. The arguments join the formula's id
        // and name with the card's syndrome and codes, and an index whose link is empty gives
        // nothing.
        const auto args = CardLinkArgs(card, 1);
        QVERIFY(args);
        QCOMPARE(args->preId, QStringLiteral("30"));
        QCOMPARE(args->preName, QStringLiteral("麻黄汤"));
        QCOMPARE(args->SynId, QStringLiteral("8"));
        QCOMPARE(args->synName, QStringLiteral("风寒证"));
        QCOMPARE(args->symIds, QStringLiteral("00017"));
        QVERIFY(!CardLinkArgs(card, 2));
    }

    // A card shows its formulas' cautions as stored, whoever the patient: a girl of 12 may be pregnant and
    // a caution of pregnancy alone keeps the link's warning sign.
    void cardCautionsAsStored_data()
    {
        QTest::addColumn<QString>("symIds");
        QTest::newRow("woman") << "00017,01295,01084";
        QTest::newRow("woman of 50") << "01295,00990";
        QTest::newRow("man") << "00017,01294,01084";
        QTest::newRow("girl of 3") << "01295,01292";
        QTest::newRow("girl of 12") << "01295,01293";
        QTest::newRow("woman of 70") << "01295,00997";
    }
    // The expected texts are the same for every row of data, with the separator and the bracketed
    // note untouched: the codes passed to SetName must not change a caution.
    void cardCautionsAsStored()
    {
        QFETCH(QString, symIds);
        TIll ill;
        ill.Name = QStringLiteral("风寒证");
        ill.Pre = QStringLiteral("[{\"id\":\"12\",\"name\":\"桂枝汤\",\"remark\":\"\",\"herCount\":\"5\",\"taboo\":\"孕妇慎用（含桂枝）|忌生冷\"},"
                                 "{\"id\":\"13\",\"name\":\"麻黄汤\",\"remark\":\"\",\"herCount\":\"4\",\"taboo\":\"孕妇慎用\"}]");
        const SynCard card = SetName(ill, symIds);
        QCOMPARE(card.Links[0]->taboo, QStringLiteral("孕妇慎用（含桂枝）|忌生冷"));
        QCOMPARE(card.Links[1]->taboo, QStringLiteral("孕妇慎用"));
    }

    void geySynName()
    {
        SynCard a, b;
        a.Caption = QStringLiteral("桂枝汤证");
        b.Caption = QStringLiteral("风寒证");
        // The caption with a formula's name in it, 桂枝汤证, is passed over and the next card supplies
        // the name.
        QCOMPARE(GeySynName({a, b}), QStringLiteral("风寒证"));
        QCOMPARE(GeySynName({a}), QString());  // a free card counts, with its empty name
    }

    // A condition is a comma list of groups, where a bracket holds several ids joined by dashes,
    // and idsNum gives for each group, by position, how many of its ids must be present. For
    // (00099-00017) one id is present, so a demand of 1 passes and 2 fails. One caution id among
    // the visit's codes is enough to reject.
    void chkIds_data()
    {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("idsNum");
        QTest::addColumn<QString>("taboo");
        QTest::addColumn<bool>("ok");
        // the visit: 00017,00023,01294,01084
        QTest::newRow("empty condition ignores the taboo") << "" << "" << "00017" << true;
        QTest::newRow("taboo id present") << "00023" << "1" << "00099,00017" << false;
        QTest::newRow("empty taboo") << "00023" << "1" << "" << true;
        QTest::newRow("bracket group and single, one of each") << "(00099-00017),00023" << "1,1" << "" << true;
        QTest::newRow("bracket group needs two") << "(00099-00017),00023" << "2,1" << "" << false;
        QTest::newRow("single missing") << "(00099-00017),00031" << "1,1" << "" << false;
        // The second group has no number, so the absent 00031 does no harm.
        QTest::newRow("group without a number needs none") << "00023,00031" << "1" << "" << true;
        // The second number asks for one hit from a group that does not exist, which cannot be
        // met; a 0 in that place can.
        QTest::newRow("number beyond the last group above 0") << "00023" << "1,1" << "" << false;
        QTest::newRow("number beyond the last group 0") << "00023" << "1,0" << "" << true;
        // Whole ids by number, never as substrings.
        QTest::newRow("unpadded condition id") << "17" << "1" << "" << true;
        QTest::newRow("padded condition id") << "0017" << "1" << "" << true;
        QTest::newRow("unpadded 12 is not the sex code 01294") << "12" << "1" << "" << false;
        QTest::newRow("29 is not part of 01294") << "(29-94)" << "1" << "" << false;
        QTest::newRow("sex code as a condition") << "01294" << "1" << "" << true;
        QTest::newRow("sex code unpadded") << "1294" << "1" << "" << true;
        QTest::newRow("group of unpadded ids") << "(12-23)" << "1" << "" << true;
        // Only 17 is a code of the visit. As substrings, 12 would be found in 01294 and 84 in
        // 01084, and the demand for two would pass wrongly.
        QTest::newRow("group needs two whole ids") << "(12-84-17)" << "2" << "" << false;
        QTest::newRow("caution 84 is not the age code 01084") << "00023" << "1" << "84" << true;
        QTest::newRow("caution 108 is not the age code 01084") << "00023" << "1" << "108" << true;
        QTest::newRow("caution age code") << "00023" << "1" << "1084" << false;
        QTest::newRow("caution padded age code") << "00023" << "1" << "001084" << false;
        QTest::newRow("caution unpadded symptom") << "00023" << "1" << "99,17" << false;
        QTest::newRow("caution 2 is not in 00023") << "00023" << "1" << "2,3" << true;
    }
    void chkIds()
    {
        QFETCH(QString, ids);
        QFETCH(QString, idsNum);
        QFETCH(QString, taboo);
        QFETCH(bool, ok);
        QCOMPARE(ChkIds(ids, idsNum, QStringLiteral("00017,00023,01294,01084"), taboo), ok);
    }

    void sharedQuotasAndNames()
    {
        const QString symIds = QStringLiteral("00017,00023");
        // Each call starts with an empty proposal list, so the places used up by one case do not
        // count in the next.
        auto run = [&](const QList<PreHerbGrpRow> &rows) {
            PreProposals p;
            GetHerbGrp(QStringLiteral("17"), symIds, [&](const QString &) { return std::optional(rows); }, p);
            return captions(p);
        };
        // a failing type-8 row does not use up the place
        QCOMPARE(run({pre("1", 8, "甲方", "00099", "1"), pre("2", 8, "乙方", "00017", "1"), pre("3", 8, "丙方")}),
                 QStringList{"乙方 2味"});
        // Type 9 has three places; the fourth row is dropped although the list as a whole still
        // has room.
        QCOMPARE(run({pre("1", 9, "甲方"), pre("2", 9, "乙方"), pre("3", 9, "丙方"), pre("4", 9, "丁方")}),
                 (QStringList{"甲方 2味", "乙方 2味", "丙方 2味"}));
        // Type 10 has two places, and a row of type 7 gets none.
        QCOMPARE(run({pre("1", 10, "甲方"), pre("2", 10, "乙方"), pre("3", 10, "丙方"), pre("4", 7, "丁方")}),
                 (QStringList{"甲方 2味", "乙方 2味"}));

        PreHerbGrpRow full = pre("42", 8, "逍遥散（局方）");
        full.preSub = QStringLiteral("丹栀逍遥散");
        full.herIdsSub = QStringLiteral("5,当归,9,g");
        full.author = QStringLiteral("张三");
        full.PreGrpNum = 1;
        full.acuIds = QStringLiteral("1,针|2,灸");
        full.Useway = QStringLiteral("水煎服");
        // This row carries the same extras as the one before, second herb list, second name and
        // acupuncture ids. Since they must be absent from its proposal, the loss comes from type
        // 10 and not from empty input.
        PreHerbGrpRow ten = pre("43", 10, "四君子汤");
        ten.herIdsSub = full.herIdsSub;
        ten.preSub = QStringLiteral("x");
        ten.acuIds = full.acuIds;
        ten.PreGrpNum = 1;
        PreProposals p;
        GetHerbGrp(QStringLiteral("17"), symIds, [&](const QString &) { return std::optional(QList{full, ten}); }, p);
        QCOMPARE(p.rows().size(), 2);
        const PreRow &a = p.rows().at(0);
        // The bracketed source is cut from the name, then the number of herbs and the author are
        // added. The second name below gets its count without a blank.
        QCOMPARE(a.Caption, QStringLiteral("逍遥散 2味_张三"));
        QCOMPARE(a.PreSub, QStringLiteral("丹栀逍遥散1味"));
        QCOMPARE(a.HerIds, QStringLiteral("1,甘草,6,g|2,桂枝,9,g"));
        QCOMPARE(a.HerIdsSub, QStringLiteral("5,当归,9,g"));
        QCOMPARE(a.PrSelf, 42);
        QCOMPARE(a.SynId, QStringLiteral("42"));
        QCOMPARE(a.acuIds, full.acuIds);
        QCOMPARE(a.Useway, QStringLiteral("水煎服"));
        QVERIFY(!a.ownColour);
        const PreRow &b = p.rows().at(1);
        QVERIFY(b.PreSub.isEmpty() && b.HerIdsSub.isEmpty() && b.acuIds.isEmpty());
        QCOMPARE(b.PrSelf, 0);

        // The name is taken back out of the caption, so 逍遥散 2味_张三 has to lose its count and author
        // again.
        const PreFrmArgs args = PreRowArgs(a, QStringLiteral("风寒证"));
        QCOMPARE(args.preName, QStringLiteral("逍遥散"));
        QCOMPARE(args.synName, QStringLiteral("风寒证"));
        QCOMPARE(args.PreGrpId, 42);
        QCOMPARE(args.preId, QStringLiteral("0"));
        PreRow bracketed;
        bracketed.Caption = QStringLiteral("[经方]小柴胡汤，加减 3味");
        // Square brackets go but their content stays, and the name ends at the full-width comma.
        QCOMPARE(PreRowArgs(bracketed, QString()).preName, QStringLiteral("经方小柴胡汤"));

        // The title keeps the text before the blank and drops the percentage. An id of 0 in either
        // position means there is nothing to open.
        const auto chipOpen = SynChipArgs(QStringLiteral("10"), QStringLiteral("301"), QStringLiteral("肝郁证 85%"));
        QVERIFY(chipOpen);
        QCOMPARE(chipOpen->title, QStringLiteral("肝郁证 方剂"));
        QCOMPARE(chipOpen->SynId, QStringLiteral("301"));
        QVERIFY(!SynChipArgs(QStringLiteral("0"), QStringLiteral("301"), QString()));
        QVERIFY(!SynChipArgs(QStringLiteral("10"), QStringLiteral("0"), QString()));

        // a failed read: nothing
        PreProposals none;
        GetHerbGrp(QStringLiteral("17"), symIds, [](const QString &) { return std::optional<QList<PreHerbGrpRow>>(); }, none);
        QVERIFY(none.rows().isEmpty());
    }

    void ownFormulasFirstAndSixRows()
    {
        const QString symIds = QStringLiteral("00017");
        PreProposals p;
        PreHerbGrpRow own = pre("1", 0, "桂枝汤");
        // Own formulas have to be added before the shared ones, because a name already in the list
        // is not added again: the shared 桂枝汤 below is skipped and the own one keeps its place.
        GetHerbGrp_Self(QStringLiteral("17"), symIds, [&](const QString &) { return std::optional(QList{own}); }, p);
        QCOMPARE(p.rows().first().PrSelf, 1);
        QVERIFY(p.rows().first().ownColour);
        QVERIFY(p.rows().first().Useway.isEmpty());
        QList<PreHerbGrpRow> shared{pre("2", 9, "桂枝汤"), pre("3", 9, "麻黄汤"), pre("4", 9, "葛根汤"),
                                    pre("5", 10, "四物汤"), pre("6", 10, "八珍汤"), pre("7", 8, "小柴胡汤")};
        GetHerbGrp(QStringLiteral("17"), symIds, [&](const QString &) { return std::optional(shared); }, p);
        // One own row and five of the six shared ones fill the list exactly, within the limits of
        // three, two and one for types 9, 10 and 8.
        QCOMPARE(captions(p), (QStringList{"桂枝汤 2味", "麻黄汤 2味", "葛根汤 2味", "四物汤 2味", "八珍汤 2味", "小柴胡汤 2味"}));
        PreRow extra;
        extra.Pre = QStringLiteral("六君子汤 3味");
        QVERIFY(!p.SetPre(extra));  // all six in use
    }

    // The children's version and the adult formula of one name are two proposals, in either order; the
    // same formula twice is one.
    void childVersionIsAnotherProposal()
    {
        for (const QStringList &order : {QStringList{"止嗽散（小儿） 7味", "止嗽散 7味"}, QStringList{"止嗽散 7味", "止嗽散（小儿） 7味"}}) {
            PreProposals p;
            // Every name is offered twice, so a failure to recognise a repeat would show as a
            // third row. The rows set Pre, and the caption read back is built from it.
            for (const QString &name : order + order) {
                PreRow row;
                row.Pre = name;
                p.SetPre(row);
            }
            QCOMPARE(captions(p), order);
        }
    }

    void autoPrimaryIds()
    {
        VisitChips c;
        c.zhuSu << chip("17", "31,32,33,34");
        const auto none = [](const QString &) { return false; };
        // When the dictionary marks nothing, the chief complaint's ids stand in, at most three of
        // them, so 34 is dropped. Its ids replace 17 here as well.
        QCOMPARE(AutoPrimaryIds(c, none), (QStringList{"31", "32", "33"}));
        const auto some = [](const QString &id) { return id == "33" || id == "40" || id == "41" || id == "8"; };
        c.selSym << chip("40") << chip("x", "41,33");
        c.ill << chip("8,9");
        // Marked ids are collected from the chief complaint, the selected symptoms and then the
        // illnesses; the second 33 is skipped and 9 is not marked. Four are returned, so the limit
        // of three belongs to the fallback only.
        QCOMPARE(AutoPrimaryIds(c, some), (QStringList{"33", "40", "41", "8"}));

        // own formulas of every candidate, then the shared ones
        QStringList order;
        PreProposals p;
        // The readers return empty lists so that no place is filled and every candidate is asked.
        // The log must show all own reads before the first shared one, or a shared formula could
        // take a place ahead of an own one.
        GetHerbGrp_Self_Auto(c, QStringLiteral("00017"), some,
                             [&](const QString &id) { order << "own" + id; return std::optional(QList<PreHerbGrpRow>{}); },
                             [&](const QString &id) { order << "shared" + id; return std::optional(QList<PreHerbGrpRow>{}); },
                             p);
        QCOMPARE(order, (QStringList{"own33", "own40", "own41", "own8", "shared33", "shared40", "shared41", "shared8"}));
    }

    void acupuncture()
    {
        QList<AcuPlanRow> rows;
        for (int i = 1; i <= 12; ++i)
            rows << AcuPlanRow{QString::number(i), QStringLiteral("方案%1").arg(i), QStringLiteral("ids%1").arg(i), "3"};
        // Twelve plans are found but ten rows are shown, while the tab caption counts them all.
        // With no plan the caption carries no number.
        const AcuProposals a = GetAcuBySymId({"00017"}, [&](const QStringList &) { return std::optional(rows); });
        QCOMPARE(a.rows.size(), 10);
        QCOMPARE(a.tabCaption, QStringLiteral("针灸方案(12组)"));
        QCOMPARE(a.rows.at(9).Id, QStringLiteral("10"));
        QCOMPARE(a.rows.at(9).acuIds, QStringLiteral("ids10"));
        QCOMPARE(a.rows.at(9).Score, QStringLiteral("3组方案"));
        const AcuProposals none = GetAcuBySymId({"00017"}, [](const QStringList &) { return std::optional(QList<AcuPlanRow>{}); });
        QVERIFY(none.rows.isEmpty());
        QCOMPARE(none.tabCaption, QStringLiteral("针灸方案"));
    }
};

QTEST_GUILESS_MAIN(TestAiRun)
#include "tst_airun.moc"
