// The consultation form on a demo installation: documenting a visit through the search boxes, the
// primary toggle, save and reload, limits, "复诊", automatic analysis, the editors' protocol through
// small fake editors, and a therapist's visit.
#include "FakeEditors.h"
#include "common/InstallFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "consultation/AIMain.h"
#include "consultation/ResultColumn.h"
#include "consultation/Pages.h"
#include "consultation/SelSym.h"
#include "consultation/diseaseFra.h"
#include "core/AppSetup.h"
#include "core/Dictionary.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/Settings.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

using testsupport::child;
using Chips::Group;

namespace {
const QString kVisit1 = QStringLiteral("000101_00001090000"); // 张伟, today, doctor 2
const QString kVisit2 = QStringLiteral("000101_00001092000"); // 李娜

// Gives the captions in chip order, with any separator the form has added, such as "口苦，".
// Comparing the list therefore checks order and punctuation as well as content.
QStringList captions(const TAiMainFrm &f, Group g)
{
    QStringList out;
    for (const Chips::Chip &c : f.chips().list(g))
        out << c.caption;
    return out;
}
} // namespace

// Each test builds its own form as a local, so the form is gone before cleanup() frees the
// dictionary it was built on. The factories hand the form fake editors that the test also reaches
// through the raw pointers below, to set what an editor reports and to read what the form asked of
// it.
class TestAiMain : public QObject, public InstallFixture {
    Q_OBJECT

    std::unique_ptr<TDictionary> dict;
    // Owns every fake the factories make; the form and h1, h2, cf and ope only borrow them. It is
    // emptied in init() and not when a form closes, so a test that makes a second form still has
    // live editors behind the first one, while the four pointers move on to the newest set.
    std::vector<std::unique_ptr<PrescriptionEditor>> made;
    fakes::Herbal *h1 = nullptr, *h2 = nullptr;
    fakes::Patent *cf = nullptr;
    fakes::Therapy *ope = nullptr;

    // With herbal false the herbal and patent factories are set empty and only therapy can be
    // made. The lambdas write to members of this object, so cleanup() has to take them out again.
    // A call must come before the form is started, as the editors are made then.
    void fakeFactories(bool herbal = true)
    {
        using namespace PrescriptionEditors;
        herbalFactory.set(herbal ? HerbalFactory([this](PrescriptionHost &, int page) -> HerbalEditor * {
            auto e = std::make_unique<fakes::Herbal>(page);
            (page == 1 ? h1 : h2) = e.get();
            made.push_back(std::move(e));
            return page == 1 ? h1 : h2;
        })
                                : HerbalFactory());
        patentFactory.set(herbal ? PatentFactory([this](PrescriptionHost &) -> PatentEditor * {
            auto e = std::make_unique<fakes::Patent>();
            cf = e.get();
            made.push_back(std::move(e));
            return cf;
        })
                                : PatentFactory());
        therapyFactory.set([this](PrescriptionHost &) -> TherapyEditor * {
            auto e = std::make_unique<fakes::Therapy>();
            ope = e.get();
            made.push_back(std::move(e));
            return ope;
        });
    }

    // Starts the form with its editors in place: tmr1Timer() is called directly instead of waiting
    // for a timer, so tests can use h1, h2, cf and ope as soon as this returns. The staged start
    // is tested separately. The role also picks the user id, 3 for "理疗师" and 2 for the others.
    std::unique_ptr<TAiMainFrm> form(const QString &role = QStringLiteral("中医师"))
    {
        auto f = std::make_unique<TAiMainFrm>(*dict);
        f->setUser(1, QStringLiteral("维恩示范中医诊所"), role == QLatin1String("理疗师") ? 3 : 2, QStringLiteral("王明中"), role);
        f->resize(1500, 950);
        f->show();
        f->Init();
        f->tmr1Timer();
        return f;
    }

    void open(TAiMainFrm &f, const QString &visit = kVisit1, int patId = 1, const QString &name = QStringLiteral("张伟"),
              const QString &gender = QStringLiteral("男"), const QString &age = QStringLiteral("56"))
    {
        VisitContext v;
        // Both numbers are the same, which makes the visit the first of its series; later visits
        // keep the first one's number in outpatNumP, as returnVisit() shows.
        v.outpatNum = v.outpatNumP = visit;
        // The number without its last character: "000101_00001090000" has 18 characters and gives
        // "000101_0000109000".
        v.prNo = visit.left(17);
        v.patId = patId;
        v.telNo = QStringLiteral("13911112222");
        f.OpenVisit(v, name, gender, age);
    }

    // Types into the box and picks the row of that name (the first row when name is empty).
    void pick(TAiMainFrm &f, QLineEdit *box, const QString &text, const QString &name = QString())
    {
        // The search runs inside setText(), so the list is already filled when the next statement
        // reads it.
        box->setText(text);
        const QList<QListWidgetItem *> hits = name.isEmpty() ? QList<QListWidgetItem *>{child<QListWidget>(f, "LstSym")->item(0)}
                                                             : child<QListWidget>(f, "LstSym")->findItems(name, Qt::MatchExactly);
        // item(0) is null on an empty list, hence the second test. A failure here returns from
        // pick() only: the test counts as failed, but its remaining lines still run.
        QVERIFY2(!hits.isEmpty() && hits[0], qPrintable(text));
        child<QListWidget>(f, "LstSym")->setCurrentItem(hits[0]);
        f.LstSymDblClick();
    }

    // Records written by the test (the demo brings the records of earlier visits).
    int demoRecords = 0;
    // Counts rows, so a save that updates an existing record leaves it unchanged. Tests of an
    // update read the column instead.
    int saved() { return count("SELECT COUNT(*) FROM pat_med") - demoRecords; }
    QString text(const QString &sql, const QVariantList &values = {}) { return inst->text(sql, values); }

private slots:
    // Runs before every test and every data row, so each starts on a fresh demo installation. The
    // dictionary is filled once the installation is up, and cleanup() frees the two in the
    // opposite order.
    void init()
    {
        TestInstall::Options o;
        o.demo = true;
        inst = std::make_unique<TestInstall>(o);
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        dict = std::make_unique<TDictionary>();
        QVERIFY(dict->GetAliases());
        // Has to be counted before the test writes anything, since saved() subtracts it.
        demoRecords = count("SELECT COUNT(*) FROM pat_med");
        made.clear();
        // made.clear() has just freed the previous test's fakes. Without the reset these pointers
        // would dangle, and the check that a staged start has made nothing yet would fail.
        h1 = h2 = nullptr;
        cf = nullptr;
        ope = nullptr;
        fakeFactories();
    }
    void cleanup()
    {
        // The factories live outside this object and keep whatever was last set, so they are
        // emptied after each test.
        PrescriptionEditors::herbalFactory.set({});
        PrescriptionEditors::patentFactory.set({});
        PrescriptionEditors::therapyFactory.set({});
        dict.reset();
        inst.reset();
    }

    // The sign-in's start leaves the editors to the event loop, one a turn; a way into the form before
    // they came makes them at once. Either way each editor is made once.
    void stagedStartMakesEveryEditor_data()
    {
        QTest::addColumn<bool>("eventLoop");
        QTest::newRow("by the event loop") << true;
        QTest::newRow("form reached at once") << false;
    }
    void stagedStartMakesEveryEditor()
    {
        QFETCH(bool, eventLoop);
        auto f = std::make_unique<TAiMainFrm>(*dict);
        f->setUser(1, QStringLiteral("维恩示范中医诊所"), 2, QStringLiteral("王明中"), QStringLiteral("中医师"));
        f->resize(1500, 950);
        f->show();
        f->Init();
        f->startStaged();
        // startStaged() must return before any editor exists; otherwise neither row would test the
        // staging.
        QVERIFY(!h1 && !h2 && !cf && !ope);
        if (!eventLoop) {
            // Makes all the remaining editors within the call, without a turn of the event loop.
            f->finishStaged();
            QVERIFY(h1 && h2 && cf && ope);
        }
        // Runs the event loop until the editors are there. In the second row they already are, so
        // it passes at once.
        QTRY_VERIFY(h1 && h2 && cf && ope);
        QCOMPARE(f->herbalEditor(2), h2);
        QCOMPARE(f->therapyEditor(), ope);
        // Gives a leftover staged step the chance to run and make an editor a second time. The
        // count must stay at four: two herbal pages, one patent and one therapy editor.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(made.size(), size_t(4));
        open(*f);
        QVERIFY(rec().messages().isEmpty());
    }

    void documentSaveAndReload()
    {
        auto f = form();
        QVERIFY(h1 && h2 && cf && ope);
        open(*f);
        rec().clear();
        pick(*f, child<QLineEdit>(*f, "edtSearch"), QStringLiteral("TT"), QStringLiteral("头痛"));
        // Makes the first chief complaint the primary one. Its id becomes PrimaryId, and a chip of
        // the same name appears in the TCM group without being picked.
        f->lblAIClick(f->chipWidgets(Group::ZhuSu).at(0));
        QVERIFY(f->chips().chip(Group::ZhuSu, 0).primary);
        QCOMPARE(f->PrimaryId, QStringLiteral("1312"));
        QCOMPARE(captions(*f, Group::TCM), QStringList{QStringLiteral("头痛")});
        pick(*f, child<QLineEdit>(*f, "edtSearch"), QStringLiteral("SM"), QStringLiteral("失眠"));
        // Chooses the group that later picks from edtSearch go to. The two picks before it went to
        // the chief complaints, where a newly opened visit starts.
        f->pnlZhuSuClick(Group::SelSym);
        pick(*f, child<QLineEdit>(*f, "edtSearch"), QStringLiteral("KK"), QStringLiteral("口苦"));
        // No name is given, so the first row is taken. The dictionary has no such finding, and the
        // typed text itself becomes a chip with id 0.
        pick(*f, child<QLineEdit>(*f, "edtSearch"), QStringLiteral("夜尿3次"));
        f->pnlZhuSuClick(Group::Tongue);
        pick(*f, child<QLineEdit>(*f, "edtSearch"), QStringLiteral("SH"), QStringLiteral("舌红"));
        pick(*f, child<QLineEdit>(*f, "edtSearch"), QStringLiteral("TH"), QStringLiteral("苔黄"));
        f->pnlZhuSuClick(Group::Pulse);
        pick(*f, child<QLineEdit>(*f, "edtSearch"), QStringLiteral("MX"), QStringLiteral("脉弦"));
        // pnlIllClick() does for edtSyn what pnlZhuSuClick() does for edtSearch.
        f->pnlIllClick(Group::Diagnosis);
        pick(*f, child<QLineEdit>(*f, "edtSyn"), QStringLiteral("肝阳"), QStringLiteral("肝阳上亢证"));
        // Picking a syndrome leaves this prompt in the box. The test empties it, and the record
        // expected below has only a blank line after "肝阳上亢证；".
        QCOMPARE(child<QTextEdit>(*f, "edtSynBj")->toPlainText(), QStringLiteral("【双击添加辩证病机】"));
        child<QTextEdit>(*f, "edtSynBj")->clear();
        child<QLineEdit>(*f, "edtTre")->setText(QStringLiteral("平肝潜阳"));
        QVERIFY(rec().messages().isEmpty());

        testsupport::click(child<TPanel>(*f, "pnlSave"));
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
        // Chips are joined by "|", and each starts with its group's code, its id and its name: 8
        // chief complaints, 0 symptoms, 5 tongue, 6 pulse, 10 syndrome, 9 TCM disease. The last
        // field is 1 for the primary chip alone, so 头痛 ends in 1 under code 8 but in 0 under code
        // 9. Free text keeps its name beside id 0.
        const QString symIds = QStringLiteral("8,1312,头痛,3,1|8,1326,失眠,3,0|0,1354,口苦,3,0|0,0,夜尿3次,3,0|"
                                              "5,1469,舌红,3,0|5,1481,苔黄,3,0|6,1492,脉弦,3,0|10,2001,肝阳上亢证,3,0|"
                                              "9,1312,头痛,3,0");
        QCOMPARE(text("SELECT symIds FROM pat_med WHERE outpatNum = ?", {kVisit1}), symIds);
        QCOMPARE(text("SELECT syn FROM pat_med WHERE outpatNum = ?", {kVisit1}), QStringLiteral("头痛(肝阳上亢证)"));
        // Within a group findings are joined by "，", and the two groups sharing a line by "；", so
        // the history reads chief complaints, then symptoms. A heading with no content, here
        // 【西医诊断】, is still written.
        QCOMPARE(text("SELECT medRecord FROM pat_med WHERE outpatNum = ?", {kVisit1}),
                 QStringLiteral("【病史】:头痛，失眠；口苦，夜尿3次\r\n【检查】:舌红，苔黄；脉弦\r\n【西医诊断】:\r\n"
                                "【中医诊断】:头痛\r\n【辩证】:肝阳上亢证；\r\n\r\n【治法】:平肝潜阳\r\n"));
        // Two columns are read as one string: the leading 1 is clinicState, the rest is tcmDisease
        // in the same form as syn.
        QCOMPARE(text("SELECT clinicState || tcmDisease FROM his_reg WHERE outpatNum = ?", {kVisit1}),
                 QStringLiteral("1头痛(肝阳上亢证)"));

        // Opening the visit again restores every chip.
        f->imgClearClick();
        // Proves the form is empty, so the chips checked after reopening can only come from the
        // stored record.
        QCOMPARE(f->chips().count(Group::ZhuSu), 0);
        open(*f);
        QCOMPARE(f->Visit.saveFlag, SaveState::Stored);
        // 头痛 has follow-up findings (its child tag): no "，" after it.
        QCOMPARE(captions(*f, Group::ZhuSu), (QStringList{QStringLiteral("头痛"), QStringLiteral("失眠")}));
        QCOMPARE(captions(*f, Group::SelSym), (QStringList{QStringLiteral("口苦，"), QStringLiteral("夜尿3次")}));
        QCOMPARE(captions(*f, Group::Diagnosis), QStringList{QStringLiteral("肝阳上亢证")});
        QVERIFY(f->chipWidgets(Group::ZhuSu).at(0)->highlighted());
        // The second symptom was typed freely. Its id 0 survives the reload and is what sets it
        // apart in italics from 口苦, which came from the dictionary.
        TSelSymFra *free = f->chipWidgets(Group::SelSym).at(1);
        QCOMPARE(free->chip().id, QStringLiteral("0"));
        QVERIFY(free->lblName->font().italic());
        QVERIFY(!f->chipWidgets(Group::SelSym).at(0)->lblName->font().italic());
        QCOMPARE(child<QLineEdit>(*f, "edtTre")->text(), QStringLiteral("平肝潜阳"));

        // Saving the reopened, unchanged visit writes nothing.
        rec().clear();
        testsupport::click(child<TPanel>(*f, "pnlSave"));
        QVERIFY(rec().messages().isEmpty());
        QCOMPARE(saved(), 1);

        // The AI run fills the result column.
        QVERIFY(inst->dm().LoadData());
        f->imgAIClick();
        QVERIFY(!f->lastRun().cards.isEmpty());
        QVERIFY(!f->results()->arrSyn[0]->isHidden());
        // Lets pending layout and painting finish before the window may be grabbed.
        QCoreApplication::processEvents();
        testsupport::grabIfAsked(f.get(), QStringLiteral("consultation"));
    }

    void saveProtocol()
    {
        auto f = form();
        open(*f);
        rec().clear();
        // A visit with no findings is refused before anything is written; a single chief complaint
        // is enough to let the next save through.
        testsupport::click(child<TPanel>(*f, "pnlSave"));
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("病史未录入")});
        QCOMPARE(saved(), 0);

        pick(*f, child<QLineEdit>(*f, "edtSearch"), QStringLiteral("TT"), QStringLiteral("头痛"));
        rec().clear();
        testsupport::click(child<TPanel>(*f, "pnlSave"));
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(count("SELECT COUNT(*) FROM pat_med WHERE outpatNum = ?", {kVisit1}), 1);
        QCOMPARE(count("SELECT clinicState FROM his_reg WHERE outpatNum = ?", {kVisit1}), 1);
        // Each fake notes the tag of every save it is asked for, so the list shows both that the
        // editor was called and that it was called once.
        QCOMPARE(h1->saveTags, QList<int>{1});
        QCOMPARE(ope->saveTags, QList<int>{1});
        QVERIFY(h2->saveTags.isEmpty()); // its tab is hidden: it takes no part

        // Nothing has changed since the last save, so the click ends without a message and without
        // a second row.
        rec().clear();
        testsupport::click(child<TPanel>(*f, "pnlSave"));
        QVERIFY(rec().messages().isEmpty());
        QCOMPARE(saved(), 1);

        // An editor's check stops the save of a changed visit; its text is shown.
        child<QLineEdit>(*f, "edtTre")->setText(QStringLiteral("疏风"));
        // Editing the treatment marks the visit as changed. Without that mark the save would end
        // early, as just above, and never reach the editor's check.
        QVERIFY(f->Visit.uptFlag);
        cf->check = QStringLiteral("逍遥没有收录");
        testsupport::click(child<TPanel>(*f, "pnlSave"));
        QCOMPARE(rec().lastMessage(), cf->check);
        // The refused save must leave the stored record as it was, with tre still empty. The
        // change stays pending in the form, so the same click succeeds once the check is cleared.
        QCOMPARE(text("SELECT tre FROM pat_med WHERE outpatNum = ?", {kVisit1}), QString());
        cf->check.clear();
        testsupport::click(child<TPanel>(*f, "pnlSave"));
        QCOMPARE(text("SELECT tre FROM pat_med WHERE outpatNum = ?", {kVisit1}), QStringLiteral("疏风"));
    }

    void limits()
    {
        auto f = form();
        open(*f);
        rec().clear();
        // Ten is the last number allowed: ids 100 to 109 are all accepted and the eleventh chip is
        // refused.
        for (int i = 0; i < 10; ++i) {
            Chips::Chip c;
            c.id = QString::number(100 + i);
            c.caption = QStringLiteral("主诉%1").arg(i);
            QVERIFY(f->AddSelSym(Group::ZhuSu, c));
        }
        // Declared outside the loops because the same extra chip is offered again below, to the
        // full symptom group.
        Chips::Chip c;
        c.id = QStringLiteral("999");
        c.caption = QStringLiteral("多一个");
        QVERIFY(!f->AddSelSym(Group::ZhuSu, c));
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("主诉数量不能超过10个")});
        QCOMPARE(rec().log.last().kind, RecordingInteraction::Kind::Standard);
        // The refused chip must not leave a widget behind.
        QCOMPARE(f->chipWidgets(Group::ZhuSu).size(), 10);
        // A narrower form wraps the row, which grows to hold its chips.
        f->resize(1000, 900);
        // The new layout comes through the event loop, so the height is polled. The last chip must
        // then sit lower than the first, which proves the wrap, and still end inside the panel.
        QTRY_VERIFY(child<QWidget>(*f, "gbZhuSu")->height() > 40);
        const auto &ws = f->chipWidgets(Group::ZhuSu);
        QVERIFY(ws.last()->y() > ws.first()->y());
        QVERIFY(ws.last()->geometry().bottom() < child<QWidget>(*f, "pnlZhuSu")->height());

        rec().clear();
        for (int i = 0; i < 50; ++i) {
            Chips::Chip s;
            s.id = QString::number(200 + i);
            s.caption = QStringLiteral("症%1").arg(i);
            f->AddSelSym(Group::SelSym, s);
        }
        // The results of the fifty calls are not checked one by one; the absence of messages shows
        // that none was refused.
        QVERIFY(rec().messages().isEmpty());
        QVERIFY(!f->AddSelSym(Group::SelSym, c));
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("症状数量不能超过50个")});
    }

    void searchForAWoman()
    {
        auto f = form();
        open(*f, kVisit2, 2, QStringLiteral("李娜"), QStringLiteral("女"), QStringLiteral("29"));
        f->pnlZhuSuClick(Group::SelSym);
        child<QLineEdit>(*f, "edtSearch")->setText(QStringLiteral("TT"));
        QVERIFY(!child<QWidget>(*f, "pnlSearch")->isHidden());
        QVERIFY(child<QListWidget>(*f, "LstSym")->count() > 0);
        // For a woman only entries with gender "2" or "3" may be offered. Each row must also have
        // an entry, so the typed "TT" is not offered as free text when the dictionary has matches.
        for (const auto &r : f->searchRows())
            QVERIFY(r.entry && (r.entry->gender == QLatin1String("2") || r.entry->gender == QLatin1String("3")));
        child<QLineEdit>(*f, "edtSearch")->setText(QStringLiteral("无此症状"));
        // With no match the typed text is the only row. Its null entry marks it as free text, so
        // code that reads searchRows() must test entry before using it.
        QCOMPARE(child<QListWidget>(*f, "LstSym")->count(), 1);
        QCOMPARE(child<QListWidget>(*f, "LstSym")->item(0)->text(), QStringLiteral("无此症状"));
        QVERIFY(!f->searchRows().at(0).entry);
        // Enter with the typed text as the first row picks it at once.
        QTest::keyClick(child<QLineEdit>(*f, "edtSearch"), Qt::Key_Return);
        QCOMPARE(captions(*f, Group::SelSym), QStringList{QStringLiteral("无此症状")});
        QVERIFY(child<QWidget>(*f, "pnlSearch")->isHidden());

        // Without an open patient typing is refused.
        f->imgClearClick();
        rec().clear();
        child<QLineEdit>(*f, "edtSearch")->setText(QStringLiteral("TT"));
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("未选择客户")});
        // The refusal also empties the box, so no text is left standing for a patient who is not
        // there.
        QVERIFY(child<QLineEdit>(*f, "edtSearch")->text().isEmpty());
    }

    void returnVisit()
    {
        const QString ep = QStringLiteral("000101_00001000001");
        // Three registrations of patient 6 share ep as outpatNumP, which makes them one series.
        // The visit created below is therefore the fourth and must be labelled "四诊".
        for (const auto &[num, day] : {std::pair{ep, "2024-01-01"}, std::pair{QStringLiteral("000101_00001000002"), "2024-01-15"},
                                       std::pair{QStringLiteral("000101_00001000003"), "2024-02-01"}})
            QVERIFY(inst->exec("tcm",
                               "INSERT INTO his_reg (outpatNumP, outpatNum, PrNo, shopId, patId, drId, Tag, wrdate, "
                               "clinicState) VALUES (?, ?, ?, 1, 6, 2, 1, ?, 1)",
                               {ep, num, num.left(17), QString::fromLatin1(day) + QStringLiteral(" 09:00:00")}));
        auto f = form();
        VisitContext v;
        v.outpatNumP = ep;
        v.outpatNum = QStringLiteral("000101_00001000003");
        v.prNo = v.outpatNum.left(17);
        v.patId = 6;
        f->OpenVisit(v, QStringLiteral("赵建国"), QStringLiteral("男"), QStringLiteral("63"));
        // Shown by hand, so the test does not depend on whether opening this visit offers the
        // button.
        child<TPanel>(*f, "pnlNewPR")->show();
        pick(*f, child<QLineEdit>(*f, "edtSearch"), QStringLiteral("TT"), QStringLiteral("头痛"));
        const int regs = count("SELECT COUNT(*) FROM his_reg");

        rec().clear();
        // Scripts the reply to the next question. A refusal must leave everything alone: no new
        // registration, and the chip picked above stays unsaved.
        rec().answers = {false};
        testsupport::click(child<TPanel>(*f, "pnlNewPR"));
        QCOMPARE(rec().questions(), QStringList{QStringLiteral("是否生成复诊处方 ?")});
        QCOMPARE(rec().log.first().title, QStringLiteral("提示"));
        QCOMPARE(count("SELECT COUNT(*) FROM his_reg"), regs);
        QCOMPARE(saved(), 0);

        rec().clear();
        rec().answers = {true};
        testsupport::click(child<TPanel>(*f, "pnlNewPR"));
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(count("SELECT COUNT(*) FROM his_reg"), regs + 1);
        // After a yes the form itself has moved to the new visit, while v still holds the old
        // number. The chip picked earlier is saved under the new number, and outpatNumP stays that
        // of the series.
        QVERIFY(f->Visit.outpatNum != v.outpatNum);
        QCOMPARE(f->Visit.outpatNumP, ep);
        QCOMPARE(text("SELECT clinicTimes || '/' || outpatNumP || '/' || clinicState FROM his_reg WHERE outpatNum = ?",
                      {f->Visit.outpatNum}),
                 QStringLiteral("四诊/") + ep + QStringLiteral("/1"));
        QCOMPARE(count("SELECT COUNT(*) FROM pat_med WHERE outpatNum = ?", {f->Visit.outpatNum}), 1);
        // Counted over both clicks, the declined and the accepted one.
        QCOMPARE(h1->clears1, 1);
    }

    void firstVisitButton()
    {
        QVERIFY(inst->exec("tcm", "INSERT INTO pat (patId, shopId, name, gender, age, wrDate) VALUES "
                                  "(9007, 1, '周强', '男', 40, '2024-01-01 08:00:00')"));
        auto f = form();
        // Only the patient is known; the visit numbers stay empty until the button creates the
        // registration.
        VisitContext v;
        v.patId = 9007;
        f->OpenVisit(v, QStringLiteral("周强"), QStringLiteral("男"), QStringLiteral("40"));
        child<TPanel>(*f, "pnlCZ")->show();
        // The button decides the path, whatever its caption reads.
        child<TPanel>(*f, "pnlCZ")->setText(QStringLiteral("复诊"));
        const int regs = count("SELECT COUNT(*) FROM his_reg");
        rec().clear();
        testsupport::click(child<TPanel>(*f, "pnlCZ"));
        QVERIFY(rec().messages().isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM his_reg"), regs + 1);
        QVERIFY(!f->Visit.outpatNum.isEmpty());
        // The comparison inside the SQL yields 1 when the visit is the first of its own series, so
        // the expected text is "初诊/1/" followed by the prNo the form now holds.
        QCOMPARE(text("SELECT clinicTimes || '/' || (outpatNumP = outpatNum) || '/' || PrNo FROM his_reg WHERE patId = 9007"),
                 QStringLiteral("初诊/1/") + f->Visit.prNo);
        QCOMPARE(h1->clears1, 1);
        // A second "初诊" the same day does nothing.
        testsupport::click(child<TPanel>(*f, "pnlCZ"));
        QCOMPARE(count("SELECT COUNT(*) FROM his_reg"), regs + 1);
        QVERIFY(rec().messages().isEmpty());
    }

    void chipMenu()
    {
        auto f = form();
        open(*f);
        pick(*f, child<QLineEdit>(*f, "edtSearch"), QStringLiteral("TT"), QStringLiteral("头痛"));
        pick(*f, child<QLineEdit>(*f, "edtSearch"), QStringLiteral("SM"), QStringLiteral("失眠"));
        TSelSymFra *first = f->chipWidgets(Group::ZhuSu).at(0);
        // Emitting the signal stands in for a right click. It also tells the form which chip the
        // menu actions that follow apply to, so it must come before trigger().
        emit first->menuRequested(first->mapToGlobal(QPoint(5, 5)));
        child<QMenu>(*f, "pm2")->findChild<QAction *>(QStringLiteral("NEdt"))->trigger();
        QVERIFY(f->findChild<TEdtSelSymFrm *>() && f->findChild<TEdtSelSymFrm *>()->isVisible());
        QCOMPARE(f->findChild<TEdtSelSymFrm *>()->edtName->text(), QStringLiteral("头痛"));
        // The blanks typed here are dropped on confirming: "头痛 3 天" becomes "头痛3天".
        f->findChild<TEdtSelSymFrm *>()->edtName->setText(QStringLiteral("头痛 3 天"));
        testsupport::click(f->findChild<TEdtSelSymFrm *>()->pnlComp);
        QVERIFY(!f->findChild<TEdtSelSymFrm *>()->isVisible());
        QCOMPARE(captions(*f, Group::ZhuSu), (QStringList{QStringLiteral("头痛3天"), QStringLiteral("失眠")}));

        TSelSymFra *second = f->chipWidgets(Group::ZhuSu).at(1);
        emit second->menuRequested(second->mapToGlobal(QPoint(5, 5)));
        child<QMenu>(*f, "pm2")->findChild<QAction *>(QStringLiteral("NDel"))->trigger();
        QCOMPARE(captions(*f, Group::ZhuSu), QStringList{QStringLiteral("头痛3天")});
        // The widget must go along with the chip, or the two lists would no longer match by index.
        QCOMPARE(f->chipWidgets(Group::ZhuSu).size(), 1);
    }

    void automaticAnalysis()
    {
        // Has to be written before form(), because the form picks the setting up while it starts.
        QVERIFY(Settings(AppSetup::programDir()).setAutoAi(true));
        auto f = form();
        QVERIFY(f->AutoAi);
        open(*f);
        inst->dm().LoadData();
        // Runs are compared with this count, so any made while opening the visit do not matter.
        const int before = f->aiRuns();
        pick(*f, child<QLineEdit>(*f, "edtSearch"), QStringLiteral("TT"), QStringLiteral("头痛"));
        QCOMPARE(f->aiRuns(), before + 1);
        QVERIFY(f->SymIdsPre.startsWith(QStringLiteral("01312,")));
        f->pnlZhuSuClick(Group::SelSym);
        pick(*f, child<QLineEdit>(*f, "edtSearch"), QStringLiteral("KK"), QStringLiteral("口苦"));
        QCOMPARE(f->aiRuns(), before + 2);
        // A duplicate pick stops before the analysis.
        child<QLineEdit>(*f, "edtSearch")->setText(QStringLiteral("KK"));
        child<QListWidget>(*f, "LstSym")->setCurrentRow(0);
        f->LstSymDblClick();
        QCOMPARE(f->aiRuns(), before + 2);

        QVERIFY(Settings(AppSetup::programDir()).setAutoAi(false));
        // A second form is needed to see the setting turned off; f was started with it on.
        auto g = form();
        open(*g);
        pick(*g, child<QLineEdit>(*g, "edtSearch"), QStringLiteral("TT"), QStringLiteral("头痛"));
        QCOMPARE(g->aiRuns(), 0);
    }

    void editorsLoadTabsAndFee()
    {
        QVERIFY(inst->exec("tcm", "INSERT INTO pat_med (shopId, outpatNum, patId, symIds, prename1, prename2, wrDate) "
                                  "VALUES (1, ?, 1, '8,1312,头痛,3,0', '川芎茶调散', '', '2024-01-01')",
                           {kVisit1}));
        // grpNo decides the editor: 1 and 2 are the herbal pages, 3 patent medicines, 4 therapy.
        // Group 1 has three rows, but 代煎 is the decoction charge, so h1 receives two.
        QVERIFY(inst->exec("tcm", "INSERT INTO his_item (shopid, outpatNum, prNo, itemName, grpNo, grpNo1, drId, itemPrice) VALUES "
                                  "(1, ?, 'a1', '川芎', 1, 0, 9, 0.5), (1, ?, 'a1', '代煎', 1, 0, 9, 10), "
                                  "(1, ?, 'a1', '白芷', 1, 0, 9, 0.3), (1, ?, 'a2', '甘草', 2, 0, 9, 0.2), "
                                  "(1, ?, 'a3', '逍遥丸', 3, 0, 9, 18), (1, ?, 'a4', '针刺', 4, 1, 9, 30)",
                           {kVisit1, kVisit1, kVisit1, kVisit1, kVisit1, kVisit1}));
        auto f = form();
        // Set before the visit opens, so that the total is worked out from them while loading.
        h1->fee = 12.5;
        cf->fee = 3.2;
        open(*f);
        QCOMPARE(h1->loaded.size(), 2); // the decoction row is not a herb
        QCOMPARE(h1->name, QStringLiteral("川芎茶调散"));
        QCOMPARE(h2->loaded.size(), 1);
        QCOMPARE(cf->loaded.size(), 1);
        QCOMPARE(ope->loaded.size(), 1);
        QCOMPARE(ope->flag, SaveState::Stored);
        QCOMPARE(child<TPanel>(*f, "pnlPR1")->text(), QStringLiteral("方剂(2味)"));
        // The second herbal tab shows because the visit has a row in group 2; after clearing it is
        // hidden again.
        QVERIFY(!child<TPanel>(*f, "pnlPr2")->isHidden());
        QCOMPARE(child<TPanel>(*f, "pnlPr2")->text(), QStringLiteral("方剂1(1味)"));
        QCOMPARE(child<TPanel>(*f, "pnlPr3")->text(), QStringLiteral("成方(1种)"));
        QCOMPARE(child<TPanel>(*f, "pnlPr4")->text(), QStringLiteral("针灸(1项)"));
        // The editors' fees add up to 12.5 + 3.2 = 15.7, shown as the whole number 16. The item
        // prices in the table would come to 59, so the total does not come from the rows.
        QCOMPARE(child<QLineEdit>(*f, "edtPrice")->text(), QStringLiteral("16"));
        // Filling the editors and fields must not count as a change by the user, or an untouched
        // visit would be saved again.
        QVERIFY(!f->Visit.uptFlag);

        // Print goes to the page of the active tab.
        f->pnlPr3Click();
        testsupport::click(child<TPanel>(*f, "pnlPRT"));
        QCOMPARE(cf->prints, 1);

        // Clearing goes back to one herbal tab and empties the editors.
        f->imgClearClick();
        QVERIFY(child<TPanel>(*f, "pnlPr2")->isHidden());
        QCOMPARE(child<TPanel>(*f, "pnlPR1")->text(), QStringLiteral("方剂"));
        QVERIFY(h1->loaded.isEmpty());
        rec().clear();
        f->imgAddFJClick();
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("未选择客户")});
        QVERIFY(child<TPanel>(*f, "pnlPr2")->isHidden());
    }

    void therapistVisit()
    {
        // Replaces the factories set by init(), and must do so before form() uses them.
        fakeFactories(false);
        QVERIFY(inst->exec("tcm", "INSERT INTO pat_med (shopId, outpatNum, patId, symIds, wrDate) "
                                  "VALUES (1, '000101_00001103000', 5, '0,0,腰部酸痛,3,0', '2024-01-01')"));
        // One herbal and one therapy row: the visit must open although the herbal row has no
        // editor to go to, and only 推拿 may reach ope.
        QVERIFY(inst->exec("tcm", "INSERT INTO his_item (shopid, outpatNum, prNo, itemName, grpNo, drId) VALUES "
                                  "(1, '000101_00001103000', 'x1', '川芎', 1, 3), (1, '000101_00001103000', 'x4', '推拿', 4, 3)"));
        auto f = form(QStringLiteral("理疗师"));
        QVERIFY(!f->herbalEditor(1));
        QVERIFY(ope);
        QCOMPARE(child<QTabWidget>(*f, "pgOper")->currentWidget(), child<QWidget>(*f, "tsCZ"));
        QCOMPARE(child<TPanel>(*f, "pnlNewPR")->text(), QStringLiteral("理疗记录"));
        VisitContext v;
        v.outpatNum = QStringLiteral("000101_00001103000");
        v.prNo = v.outpatNum.left(17);
        v.patId = 5;
        QVERIFY(f->OpenVisit(v, QStringLiteral("陈静"), QStringLiteral("女"), QStringLiteral("34")));
        QCOMPARE(ope->loaded.size(), 1);
        QCOMPARE(ope->loaded[0].itemName, QStringLiteral("推拿"));
        QCOMPARE(captions(*f, Group::SelSym), QStringList{QStringLiteral("腰部酸痛")});
        // Checked again after opening, since loading a visit must not move the therapist away from
        // the therapy page.
        QCOMPARE(child<QTabWidget>(*f, "pgOper")->currentWidget(), child<QWidget>(*f, "tsCZ"));
        // The cleared form holds no visit: nothing is saved over the stored record.
        f->imgClearClick();
        rec().clear();
        testsupport::click(child<TPanel>(*f, "pnlSave"));
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("未选择客户")});
        QCOMPARE(text("SELECT symIds FROM pat_med WHERE outpatNum = '000101_00001103000'"),
                 QStringLiteral("0,0,腰部酸痛,3,0"));
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included below, after the
// class.
QTEST_MAIN(TestAiMain)
#include "tst_aimain.moc"
