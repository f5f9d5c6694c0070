// The proposal rows as read through the data module, and one AI run on an installation.
#include "common/TestInstall.h"
#include "consultation/AiRunReader.h"
#include "consultation/UAnalyzeShare.h"

#include <QtTest>

using namespace AiRun;

// Runs the readers against databases that the tests fill by plain SQL, so filters, order and
// decryption are checked on stored rows instead of hand-made structures. Rows go in through addPre
// or exec and come back through the data module. The own-rows test then keeps its rows and lets Ai
// read them through MakeSources, so its last checks depend on what was inserted before them.
class TestAiReader : public QObject {
    Q_OBJECT

    static bool addPre(TestInstall &inst, const QString &which, int symId, int symLen, int type, const QString &pre,
                       const QString &ids = QString())
    {
        // The values bind by position: the sixth, pre, lands after the two herb columns. The herb
        // list has a single entry, which is why a caption further down ends in 1味.
        return inst.exec(which,
                         "INSERT INTO pre_herb_grp (symId, symLen, type, ids, idsNum, taboo, herIds, herIdsSub, pre, "
                         "preSub, syn, tre, author, acuIds, acuUseway, Useway, PreGrpNum) "
                         "VALUES (?, ?, ?, ?, ?, '', '1,甘草,6,g', '', ?, '', '风寒证', '解表', '', '', '', '水煎服', 1)",
                         {symId, symLen, type, ids, ids.isEmpty() ? QString() : QStringLiteral("1"), pre});
    }

private slots:
    void cleanupTestCase() { UAnalyzeShare::ResetIndexCache(); }

    void sharedRows_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &e : TestInstall::engines())
            QTest::newRow(qPrintable(e)) << e;
    }
    void sharedRows()
    {
        QFETCH(QString, engine);
        TestInstall inst({false, engine});
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(addPre(inst, "remote_ai_tcm", 17, 3, 9, "短方"));
        QVERIFY(addPre(inst, "remote_ai_tcm", 17, 9, 8, "长方"));
        QVERIFY(addPre(inst, "remote_ai_tcm", 17, 5, 7, "不荐方"));
        QVERIFY(addPre(inst, "remote_ai_tcm", 18, 5, 9, "别症方"));
        // Two of the four rows qualify: type 7 is left out and symId 18 is another symptom. The
        // row with symLen 9 comes first although it was inserted second.
        const auto rows = ReadSharedPreHerbGrp(inst.dm(), QStringLiteral("17"));
        QVERIFY(rows);
        QCOMPARE(rows->size(), 2);
        QCOMPARE(rows->at(0).pre, QStringLiteral("长方"));
        QCOMPARE(rows->at(0).type, 8);
        QCOMPARE(rows->at(0).PreGrpNum, 1);
        QCOMPARE(rows->at(0).Useway, QStringLiteral("水煎服"));
        QCOMPARE(inst.dm().preHerbGrpTag(), 17);
        // Text that is no number must give a list that is present but empty, since the result is
        // dereferenced here without a check.
        QVERIFY(ReadSharedPreHerbGrp(inst.dm(), QStringLiteral("x'; --"))->isEmpty());
    }

    void ownRowsAndPlans()
    {
        TestInstall inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        TDMServer &dm = inst.dm();
        QVERIFY(addPre(inst, "tcm", 17, 2, 0, "乙方"));
        QVERIFY(addPre(inst, "tcm", 17, 6, 0, "甲方"));
        QVERIFY(addPre(inst, "tcm", 23, 6, 0, "丙方"));
        // 乙方 with symLen 2 went in before 甲方 with 6, so the order shows that the larger symLen
        // leads.
        const auto own = ReadOwnPreHerbGrp(dm, QStringLiteral("17"));
        QVERIFY(own);
        QCOMPARE(own->size(), 2);
        QCOMPARE(own->at(0).pre, QStringLiteral("甲方"));
        // addPre stored 水煎服 in this column, yet an own row is handed on without it.
        QVERIFY(own->at(0).Useway.isEmpty());

        const QString planIds = dm.cipher().EnCrypt(QStringLiteral("1,百会|2,风池"));
        QVERIFY(inst.exec("tcm", "INSERT INTO ope (opeId, name2, class, ids, items) VALUES (71, ?, '疾病针灸', ?, 2)",
                          {dm.cipher().EnCrypt(QStringLiteral("头痛方")), planIds}));
        QVERIFY(inst.exec("tcm", "INSERT INTO ope (opeId, name2, class, ids, items) VALUES (72, ?, '理疗', '', 1)",
                          {dm.cipher().EnCrypt(QStringLiteral("推拿"))}));
        QVERIFY(inst.exec("tcm", "INSERT INTO ope_acu (name2, symid, synid, Opeid) VALUES (?, 17, 5, 71)",
                          {dm.cipher().EnCrypt(QStringLiteral("头痛方二"))}));
        QVERIFY(inst.exec("tcm", "INSERT INTO ope_acu (name2, symid, synid, Opeid) VALUES (?, 1294, 2, 71)",
                          {dm.cipher().EnCrypt(QStringLiteral("头痛方一"))}));
        QVERIFY(inst.exec("tcm", "INSERT INTO ope_acu (name2, symid, synid, Opeid) VALUES ('not cipher', 23, 9, 71)"));
        // With synid 1 this link would head the list, so the three plans expected below also prove
        // that plan 72 is left out.
        QVERIFY(inst.exec("tcm", "INSERT INTO ope_acu (name2, symid, synid, Opeid) VALUES (?, 17, 1, 72)",
                          {dm.cipher().EnCrypt(QStringLiteral("推拿"))}));
        QVERIFY(inst.exec("tcm", "INSERT INTO ope_acu (name2, symid, synid, Opeid) VALUES (?, 99, 1, 71)",
                          {dm.cipher().EnCrypt(QStringLiteral("别症"))}));
        // The codes are padded text while symid is stored as a number: 00017 has to match 17, and
        // abc matches nothing. The plans come by synid 2, 5, 9, which is neither the order of the
        // codes nor that of the inserts.
        const auto plans = ReadAcuPlans(dm, {"00017", "00023", "01294", "abc"});
        QVERIFY(plans);
        QCOMPARE(plans->size(), 3);
        QCOMPARE(plans->at(0).name, QStringLiteral("头痛方一"));
        QCOMPARE(plans->at(1).name, QStringLiteral("头痛方二"));
        QCOMPARE(plans->at(1).ids, planIds);  // handed on as stored
        QCOMPARE(plans->at(1).items, QStringLiteral("2"));
        QVERIFY(plans->at(2).name.isEmpty());  // an unreadable name stays empty, the list goes on

        // one run on the installation
        TDisease d;
        d.Id = 1;
        d.Name = QStringLiteral("肝阳上亢证");
        d.ORValue = QStringLiteral("1");
        d.Weight = QStringLiteral("40");
        d.SymIdStr = QStringLiteral("1101000017-1200000023");
        d.Dep1 = QStringLiteral("1");
        d.CardinalSymptom = QStringLiteral("10000017");
        dm.DiseaseStuc = {d};
        dm.MaxId = 1;
        Input in;
        in.chips.zhuSu << Chip{QStringLiteral("17"), QString(), true};
        in.chips.selSym << Chip{QStringLiteral("23"), QString(), false};
        in.gender = QStringLiteral("男");
        in.age = QStringLiteral("30岁");
        in.primaryId = QStringLiteral("17");
        // The sex adds 01294 to the codes, so the run finds the same three plans as the direct
        // read. Formulas are read for primary id 17 alone, which leaves out 丙方 of symptom 23.
        const Result r = Ai(in, MakeSources(dm, {}));
        QCOMPARE(r.cards.size(), 1);
        QCOMPARE(r.cards.first().Score, 49);  // 41 and the chief complaint's 40 / 5
        QCOMPARE(r.proposals.rows().size(), 2);
        QCOMPARE(r.proposals.rows().first().Caption, QStringLiteral("甲方 1味"));
        QCOMPARE(r.acu.tabCaption, QStringLiteral("针灸方案(3组)"));
    }
};

QTEST_GUILESS_MAIN(TestAiReader)
#include "tst_aireader.moc"
