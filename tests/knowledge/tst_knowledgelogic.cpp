// The plan text of the acupuncture plan editor, the plan save and the acupoint editor's one-id rows, on
// an empty clinic file.
#include "common/TestInstall.h"
#include "knowledge/AcuPlan.h"
#include "knowledge/AcuUptLogic.h"
#include "knowledge/KnowledgeIds.h"
#include "knowledge/OpeUptLogic.h"

#include <QtTest>

using AcuPlan::Item;

// Checks the stored text of an acupuncture plan and the saving of plans and acupoints. The text
// tests call pure functions: rows are built into one string, read back as groups, and cautions for
// pregnancy are merged into the treatment note. The two database tests each create their own
// TestInstall, so ids start afresh and no test depends on another. Within them the order of steps
// matters, since later steps rely on the ids and names saved earlier. sampleRows supplies the same
// three rows to the text tests and the plan save.
class TestKnowledgeLogic : public QObject {
    Q_OBJECT

    static QList<AcuPlan::Row> sampleRows()
    {
        // The third row has a point and a treatment note but no title. It is there to be left out,
        // which is why the tests expect two groups from three rows.
        return {{QStringLiteral("主穴"), {{"101", "合谷"}, {"102", "足三里"}}, QStringLiteral("留针 30分钟,每日")},
                {QStringLiteral("配穴"), {{"103", "内关"}}, QString()},
                {QString(), {{"104", "曲池"}}, QStringLiteral("不写")}};
    }

private slots:
    void planTextBuildsAndReadsBack()
    {
        QString msg;
        const auto text = AcuPlan::build(sampleRows(), &msg);
        QVERIFY(text);
        // Inside a group, -1 marks the title, -2 the treatment note, and plain ids the points
        // between; bars separate entries and an ampersand separates groups. Blanks and the comma
        // are dropped from the note, and an empty note still writes its -2 entry.
        QCOMPARE(*text, QStringLiteral("-1,主穴|101,合谷|102,足三里|-2,留针30分钟每日&-1,配穴|103,内关|-2,"));
        const auto groups = AcuPlan::groups(*text);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].title, QStringLiteral("主穴"));
        QCOMPARE(groups[0].points, (QList<Item>{{"101", "合谷"}, {"102", "足三里"}}));
        QCOMPARE(groups[0].oper, QStringLiteral("留针30分钟每日"));
        QCOMPARE(groups[1].title, QStringLiteral("配穴"));
        QCOMPARE(groups[1].points, (QList<Item>{{"103", "内关"}}));
        QCOMPARE(groups[1].oper, QString());
    }

    // These two characters separate entries and groups in the stored text, so a note holding one
    // would be read back as extra entries or another group.
    void planTextRefusesSeparators_data()
    {
        QTest::addColumn<QString>("oper");
        QTest::newRow("ampersand") << QStringLiteral("留针&加灸");
        QTest::newRow("bar") << QStringLiteral("留针|加灸");
    }
    void planTextRefusesSeparators()
    {
        QFETCH(QString, oper);
        auto rows = sampleRows();
        // The second row is changed, so the check has to go beyond the first group. Build then
        // returns no text at all, instead of a cleaned one, and explains why in msg.
        rows[1].oper = oper;
        QString msg;
        QVERIFY(!AcuPlan::build(rows, &msg));
        QCOMPARE(msg, QStringLiteral("用法中不能有符号 | 或 符号 &"));
    }

    void titlesKeepTheirGroupWhole()
    {
        // The plain comma in a title becomes a full-width one and the blank is dropped, whereas in
        // the treatment note the comma vanishes.
        const auto text = AcuPlan::build({{QStringLiteral("主 穴,一"), {{"101", "合谷"}}, QString()}});
        QCOMPARE(AcuPlan::groups(*text).value(0).title, QStringLiteral("主穴，一"));
        // Points may be separated by the Chinese comma or the enumeration comma, and blanks around
        // a name are trimmed.
        QCOMPARE(AcuPlan::adjustPoints(QStringLiteral("足三里， 内关、 合谷")),
                 (QStringList{"足三里", "内关", "合谷"}));
    }

    // The note the therapist reads with an adjusted group names every added point the plan's text
    // cautions for pregnancy, in the clause of the same wording, each point once.
    void pregnancyNoteOfAddedPoints_data()
    {
        QTest::addColumn<QString>("oper");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("expected");
        const QString stomach = QStringLiteral("脾胃虚寒证针灸治疗方案；孕妇慎用中脘、天枢、气海");
        // Both added points are cautioned in the plan with the wording the note already uses, so
        // they are appended to that clause and no second one is opened.
        QTest::newRow("joins the clause") << QStringLiteral("毫针平补平泻虚寒者加灸；孕妇慎用中脘") << stomach
                                          << QStringList{"天枢", "气海"}
                                          << QStringLiteral("毫针平补平泻虚寒者加灸；孕妇慎用中脘、天枢、气海");
        QTest::newRow("a point the plan does not caution") << QStringLiteral("毫针平补平泻；孕妇慎用中脘") << stomach
                                                          << QStringList{"内关"} << QStringLiteral("毫针平补平泻；孕妇慎用中脘");
        // The note has no caution yet, so a new clause is attached after a semicolon. 内关 is
        // missing from it because the plan does not caution that point.
        QTest::newRow("a clause of its own") << QStringLiteral("毫针平补平泻") << stomach << QStringList{"气海", "内关"}
                                             << QStringLiteral("毫针平补平泻；孕妇慎用气海");
        QTest::newRow("named already") << QStringLiteral("毫针；孕妇慎用中脘、天枢") << stomach << QStringList{"天枢"}
                                       << QStringLiteral("毫针；孕妇慎用中脘、天枢");
        // Each point follows its own wording in the plan: 三阴交 joins the existing 不宜针 clause, while
        // 关元 opens a new 慎用 clause at the end, although it comes first in the added list.
        QTest::newRow("two wordings") << QStringLiteral("毫针泻法；孕妇不宜针合谷")
                                      << QStringLiteral("感冒方案；孕妇不宜针合谷、三阴交，孕妇慎用关元")
                                      << QStringList{"关元", "三阴交"}
                                      << QStringLiteral("毫针泻法；孕妇不宜针合谷、三阴交；孕妇慎用关元");
        // The new point goes in at the end of the clause, before the comma, and not at the end of
        // the note.
        QTest::newRow("a clause in the middle") << QStringLiteral("孕妇慎用中脘，留针30分钟") << stomach
                                                << QStringList{"天枢"} << QStringLiteral("孕妇慎用中脘、天枢，留针30分钟");
        // 不宜针灸 is a verb of its own, not 不宜针 followed by a point "灸关元".
        QTest::newRow("not needled nor warmed") << QStringLiteral("温针灸；孕妇禁针三阴交；孕妇不宜针灸肾俞")
                                                << QStringLiteral("腰痛方案；孕妇禁针三阴交；孕妇不宜针灸肾俞、关元、气海")
                                                << QStringList{"关元", "三阴交"}
                                                << QStringLiteral("温针灸；孕妇禁针三阴交；孕妇不宜针灸肾俞、关元");
        QTest::newRow("not needled") << QStringLiteral("毫针") << QStringLiteral("痛经方案；孕妇不宜针刺关元、次髎")
                                     << QStringList{"次髎"} << QStringLiteral("毫针；孕妇不宜针刺次髎");
        QTest::newRow("no caution in the plan") << QStringLiteral("毫针") << QStringLiteral("胃痛方案")
                                                << QStringList{"天枢"} << QStringLiteral("毫针");
    }
    void pregnancyNoteOfAddedPoints()
    {
        QFETCH(QString, oper);
        QFETCH(QString, plan);
        QFETCH(QStringList, added);
        QFETCH(QString, expected);
        QCOMPARE(AcuPlan::notePregnancyPoints(oper, plan, added), expected);
    }

    void newAcupointTakesOneId()
    {
        TestInstall inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        // The name is given with blanks around it. They must be gone once saved, as the length 2
        // in aliases and the search for the bare name confirm.
        AcuUpt::Acupoint a;
        a.name = QStringLiteral(" 合谷 ");
        a.content = QStringLiteral("手阳明大肠经原穴");
        a.imgUrl = QStringLiteral("hegu.png");
        QString msg;
        QCOMPARE(AcuUpt::Add(inst.dm(), a, &msg), AcuUpt::Result::Done);
        // Add writes the new id back into the object passed to it. The same id then links the rows
        // in acu, aliases and ope, as the three counts show.
        QCOMPARE(a.aid, 1);
        QCOMPARE(inst.count("SELECT COUNT(*) FROM acu WHERE aid = 1"), 1);
        QCOMPARE(inst.count("SELECT COUNT(*) FROM aliases WHERE type = 4 AND id = 1 AND strLen = 2"), 1);
        QCOMPARE(inst.count("SELECT COUNT(*) FROM ope WHERE opeId = 1 AND class = '针灸'"), 1);
        const auto found = AcuUpt::FindByName(inst.dm(), QStringLiteral("合谷"));
        QVERIFY(found.ok && found.point);
        QCOMPARE(found.point->content, a.content);

        AcuUpt::Acupoint again;
        again.name = QStringLiteral("合谷");
        QCOMPARE(AcuUpt::Add(inst.dm(), again, &msg), AcuUpt::Result::Exists);
        QCOMPARE(msg, QStringLiteral("名称重新"));
        QCOMPARE(inst.count("SELECT COUNT(*) FROM acu"), 1);

        // A new plan never takes an acupoint's id, and a new acupoint none of a plan's.
        QVERIFY(inst.exec("tcm", "INSERT INTO ope (opeId, name2, class) VALUES (40, 'x', '推拿')"));
        // The next id follows the highest in ope, 40 + 1 = 41, although acu itself has only used
        // 1. The acupoint added next must therefore get 41 and not 2.
        QCOMPARE(*KnowledgeIds::nextOpeId(inst.dm()), 41);
        AcuUpt::Acupoint b;
        b.name = QStringLiteral("足三里");
        QCOMPARE(AcuUpt::Add(inst.dm(), b, &msg), AcuUpt::Result::Done);
        QCOMPARE(b.aid, 41);

        // Renaming onto another acupoint's name is refused; its own name saves.
        b.name = QStringLiteral("合谷");
        QCOMPARE(AcuUpt::Update(inst.dm(), b, &msg), AcuUpt::Result::Exists);
        QCOMPARE(msg, QStringLiteral("名称重复"));
        // Saving under its own name must not count as a duplicate, so the check has to leave out
        // the acupoint being updated.
        b.name = QStringLiteral("足三里");
        b.pos = QStringLiteral("犊鼻下3寸");
        QCOMPARE(AcuUpt::Update(inst.dm(), b, &msg), AcuUpt::Result::Done);
        // A picture name that climbs out of its folder is refused, while the plain file name above
        // was accepted.
        b.imgUrl = QStringLiteral("../x.png");
        QCOMPARE(AcuUpt::Update(inst.dm(), b, &msg), AcuUpt::Result::Refused);

        QVERIFY(AcuUpt::Delete(inst.dm(), 41));
        // Deleting by id must also clear the rows in ope and aliases that share it.
        QCOMPARE(inst.count("SELECT COUNT(*) FROM ope WHERE opeId = 41"), 0);
        QCOMPARE(inst.count("SELECT COUNT(*) FROM aliases WHERE id = 41"), 0);
    }

    void lookupKeyCutsAdditions()
    {
        // The name is cut at the opening bracket, round or square, so an added code does not
        // hinder the lookup.
        QCOMPARE(AcuUpt::lookupKey(QStringLiteral("合谷(LI4)")), QStringLiteral("合谷"));
        QCOMPARE(AcuUpt::lookupKey(QStringLiteral("合谷[LI4]")), QStringLiteral("合谷"));
        // A name with a folder part gives no path at all.
        QVERIFY(AcuUpt::picturePath("/p", QStringLiteral("a/b.png")).isEmpty());
    }

    void planSaveInsertsThenUpdates()
    {
        TestInstall inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        // Held carries the identity of the open plan from one save to the next. The first save
        // finds it fresh, inserts and fills in opeId; the second finds that id and updates.
        OpeUpt::Held held;
        QString msg;
        const QList<OpeUpt::Indication> ind{{QStringLiteral("头痛针灸"), "10001", "0"}};
        QCOMPARE(OpeUpt::Save(inst.dm(), held, QStringLiteral("头痛方案"), QStringLiteral("说明"), sampleRows(),
                              QStringLiteral("头胀|太阳，风池|止痛"), ind, true, &msg),
                 OpeUpt::Result::Saved);
        QVERIFY(held.opeId > 0);
        // Items is 2, matching the two titled rows; the three points in them are not what is
        // counted.
        QCOMPARE(inst.count("SELECT COUNT(*) FROM ope WHERE class = '疾病针灸' AND items = 2"), 1);
        QCOMPARE(inst.count("SELECT COUNT(*) FROM ope_acu WHERE Opeid = ? AND symid = 10001", {held.opeId}), 1);
        // The second save updates the held plan.
        QCOMPARE(OpeUpt::Save(inst.dm(), held, QStringLiteral("头痛方案"), QStringLiteral("说明2"), sampleRows(),
                              QString(), ind, true, &msg),
                 OpeUpt::Result::Saved);
        // Still one row in ope after two saves, so the second changed the existing plan.
        QCOMPARE(inst.count("SELECT COUNT(*) FROM ope"), 1);
        const auto l = OpeUpt::Load(inst.dm(), QStringLiteral("头痛方案"));
        QVERIFY(l.ok && l.plan);
        QCOMPARE(l.plan->content, QStringLiteral("说明2"));
        QCOMPARE(AcuPlan::groups(l.plan->ids).size(), 2);
        // The indication was passed again on the second save and must replace the earlier link,
        // not add to it.
        QCOMPARE(l.plan->indications.size(), 1);

        // A new plan of an existing name is refused.
        OpeUpt::Held fresh;
        // The same name was fine for the held plan, but a fresh Held has no id, so it would create
        // a second plan of that name.
        QCOMPARE(OpeUpt::Save(inst.dm(), fresh, QStringLiteral("头痛方案"), QString(), sampleRows(), QString(), {}, true,
                              &msg),
                 OpeUpt::Result::Refused);
        QCOMPARE(msg, QStringLiteral("名称重复"));
        QVERIFY(OpeUpt::Delete(inst.dm(), held.opeId));
        // Deleting the plan also removes its links to indications.
        QCOMPARE(inst.count("SELECT COUNT(*) FROM ope_acu"), 0);
    }
};

QTEST_GUILESS_MAIN(TestKnowledgeLogic)
#include "tst_knowledgelogic.moc"
