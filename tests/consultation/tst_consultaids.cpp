// The result column and the inquiry aids of the consultation on a demo installation: syndrome cards,
// proposal quotas and the acupuncture tab, the hooks of other subsystems' windows, lab results, blood
// pressure, the growth check, the assisted inquiry, tongue pictures, related formulas, the pathogenesis
// note and case sharing; and a typical headache visit, grabbed when VORN_GRAB_DIR is set.
#include "FakeEditors.h"
#include "common/InstallFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "consultation/AIMain.h"
#include "consultation/ResultColumn.h"
#include "consultation/ConsultationAids.h"
#include "consultation/ConsultationHooks.h"
#include "consultation/HelpAsk.h"
#include "consultation/SymOption.h"
#include "consultation/SynBJ.h"
#include "consultation/SynPre.h"
#include "consultation/TestResult.h"
#include "consultation/TonguePic.h"
#include "consultation/diseaseFra.h"
#include "core/AppSetup.h"
#include "core/Clock.h"
#include "core/Dictionary.h"
#include "core/Panel.h"
#include "core/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

using testsupport::child;
using Chips::Group;

// Checks the consultation's side windows and result column by driving real widgets. A test opens a
// visit with form(), adds chips by finding name, starts the analysis or calls an aid, then reads
// labels, chip lists and the messages caught by rec(). init() builds a new installation and
// dictionary for every run, data rows included, so stored rows and settings don't carry over.
class TestConsultAids : public QObject, public InstallFixture {
    Q_OBJECT

    std::unique_ptr<TDictionary> dict;
    // Owns the editors that the factory hands out as bare pointers. The list is emptied in the
    // next init(), not in cleanup(), so an editor outlives the form local to the test that used
    // it. h1 points into this list and stays null until an editor for page 1 is asked for.
    std::vector<std::unique_ptr<PrescriptionEditor>> made;
    fakes::Herbal *h1 = nullptr;

    // Opens a form ready for input, in a fixed order: user, show, Init(), one direct call of the
    // timer handler instead of a wait, then the visit. The form has to be shown because tests
    // check isVisible() on its child windows. The patient id defaults to 1, which later appears in
    // picture file names.
    std::unique_ptr<TAiMainFrm> form(const QString &gender = QStringLiteral("男"), const QString &age = QStringLiteral("56"),
                                     int patId = 1)
    {
        auto f = std::make_unique<TAiMainFrm>(*dict);
        f->setUser(1, QStringLiteral("维恩示范中医诊所"), 2, QStringLiteral("王明中"), QStringLiteral("中医师"));
        f->resize(1500, 950);
        f->show();
        f->Init();
        f->tmr1Timer();
        VisitContext v;
        v.outpatNum = v.outpatNumP = QStringLiteral("000101_00001090000");
        // The first 17 of 18 characters: 000101_00001090000 gives 000101_0000109000.
        v.prNo = v.outpatNum.left(17);
        v.patId = patId;
        f->OpenVisit(v, QStringLiteral("张伟"), gender, age);
        return f;
    }

    // Builds a chip the way the dictionary describes the finding, so sex and child tags are there
    // for checks such as the refusal of a finding of the other sex. A name the dictionary lacks
    // still gives a chip, with id "0" and the caption. The chip is only returned; the caller has
    // to add it.
    Chips::Chip chipOf(const QString &name, bool primary = false)
    {
        const QString id = dict->GetSymIdByName(name);
        Chips::Chip c;
        c.id = id.isEmpty() ? QStringLiteral("0") : id;
        c.caption = name;
        if (const auto e = dict->GetAlieaseById(c.id)) {
            c.childTag = e->childTag;
            c.gender = e->gender;
            c.ids = e->ids;
        }
        c.primary = primary;
        return c;
    }

    // Adds ordinary, non-primary chips. QVERIFY2 returns from this helper only: a refused chip
    // marks the test as failed, but the calling test runs on and may report further failures that
    // follow from the first.
    void add(TAiMainFrm &f, Group g, const QStringList &names)
    {
        for (const QString &n : names)
            QVERIFY2(f.AddSelSym(g, chipOf(n)), qPrintable(n));
    }

    // Counts rows by their own hidden flag. isVisible() would also depend on the parents and give
    // 0 for rows inside a closed panel, such as the acupuncture plans before their title is
    // clicked.
    int shown(const auto &rows)
    {
        int n = 0;
        for (auto *r : rows)
            n += r->isHidden() ? 0 : 1;
        return n;
    }

    // Enciphers with the installation's own cipher, as the plan names in ope and ope_acu are
    // expected to be stored; the form's labels then show them in plain text.
    QString enc(const QString &s) { return inst->dm().cipher().EnCrypt(s); }

private slots:
    // The installation comes first, since the dictionary and the knowledge are loaded against it.
    // Factory, hooks and clock are process-wide, so they are put into a known state here for each
    // run.
    void init()
    {
        TestInstall::Options o;
        o.demo = true;
        inst = std::make_unique<TestInstall>(o);
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        dict = std::make_unique<TDictionary>();
        QVERIFY(dict->GetAliases());
        QVERIFY(dict->GetHerbPriceList());
        QVERIFY(inst->dm().LoadData());
        made.clear();
        h1 = nullptr;
        // The form receives a bare pointer while the test keeps ownership in made. The editor of
        // page 1 is remembered in h1 so that caseSharing() can give it a prescription.
        PrescriptionEditors::herbalFactory.set([this](PrescriptionHost &, int page) -> HerbalEditor * {
            auto e = std::make_unique<fakes::Herbal>(page);
            if (page == 1)
                h1 = e.get();
            auto *p = e.get();
            made.push_back(std::move(e));
            return p;
        });
        // Empty hooks are the starting point: a click then yields the "not installed" message
        // until a test sets a hook of its own.
        ConsultationHooks::preWindow.set({});
        ConsultationHooks::planViewer.set({});
        ConsultationHooks::experienceEditor.set({});
        // Fixes today's date, from which tonguePictures() gets the 20240303 in its file names.
        Clock::setFixed(QDateTime(QDate(2024, 3, 3), QTime(9, 0)));
    }
    // The hooks set by tests capture local variables by reference, and the factory captures this
    // object, so none may stay set after the test returns. The dictionary is released before the
    // installation it was loaded from.
    void cleanup()
    {
        PrescriptionEditors::herbalFactory.set({});
        ConsultationHooks::preWindow.set({});
        ConsultationHooks::planViewer.set({});
        ConsultationHooks::experienceEditor.set({});
        Clock::reset();
        dict.reset();
        inst.reset();
    }

    // ---- result cards ----

    void cardShowsNameBarAndCautions_data()
    {
        // The bar is as wide in pixels as the score, up to 100: 64 gives 64, while 100 and 130
        // both give 100.
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("bar");
        QTest::newRow("above 100") << 130 << 100;
        QTest::newRow("exactly 100") << 100 << 100;
        QTest::newRow("64") << 64 << 64;
    }
    // Feeds one syndrome with two formulas through AiRun::SetName() and checks what the card makes
    // of it: the bracketed suffixes of the syndrome and of the second formula are dropped, two
    // link rows show and the third stays hidden.
    void cardShowsNameBarAndCautions()
    {
        QFETCH(int, score);
        QFETCH(int, bar);
        TIll ill;
        ill.Id = 2001;
        ill.Name = QStringLiteral("肝阳上亢证（头痛）");
        ill.SymWeight = score;
        ill.Tre = QStringLiteral("平肝潜阳，清火息风");
        // A JSON array with one object per link. The first caution has a real carriage return and
        // line feed between its two lines, which the caution window must show as one line break;
        // the second is empty, so its link gets no icon.
        ill.Pre = QStringLiteral("[{\"id\":\"3001\",\"name\":\"天麻钩藤饮\",\"remark\":\"\",\"herCount\":\"11\","
                                 "\"taboo\":\"孕妇慎用\r\n脾虚便溏者慎用\"},{\"id\":\"3002\",\"name\":\"镇肝熄风汤(加减)\","
                                 "\"remark\":\"\",\"herCount\":\"12\",\"taboo\":\"\"}]");
        TDiseaseItemFra card(QStringLiteral("Syn1"));
        card.setCard(AiRun::SetName(ill, QStringLiteral("01312,01295")));
        QCOMPARE(card.lblSyn->text(), QStringLiteral("肝阳上亢证"));
        QCOMPARE(card.pnlPer->width(), bar);
        QCOMPARE(card.lblTre->text(), QStringLiteral("平肝潜阳，清火息风"));
        QVERIFY(!card.pnlL[0]->isHidden() && !card.pnlL[1]->isHidden() && card.pnlL[2]->isHidden());
        QCOMPARE(card.lblPre[1]->text(), QStringLiteral("镇肝熄风汤"));
        QCOMPARE(card.linkId(0), QStringLiteral("3001"));
        QVERIFY(!card.imgTaboo[0]->isHidden());
        QVERIFY(card.imgTaboo[1]->isHidden());
        // The card shrinks to its content: it ends 20 pixels below the last link in use, here the
        // second, leaving no gap for the hidden third.
        QCOMPARE(card.height(), card.pnlL[1]->y() + card.pnlL[1]->height() + 20);
        card.imgTabooClick(0);
        QCOMPARE(tabooFrm()->edtTaboo->toPlainText(), QStringLiteral("孕妇慎用\n脾虚便溏者慎用"));
        QCOMPARE(tabooFrm()->title(), QStringLiteral("用药注意事项"));
        tabooFrm()->close();
        // A man's card shows the cautions as stored too.
        card.setCard(AiRun::SetName(ill, QStringLiteral("01312,01294")));
        card.imgTabooClick(0);
        QCOMPARE(tabooFrm()->edtTaboo->toPlainText(), QStringLiteral("孕妇慎用\n脾虚便溏者慎用"));
        tabooFrm()->close();
    }

    // ---- proposals, plans and the other subsystems' windows ----

    void proposalQuotaAndTwelvePlans()
    {
        // A finding id used for this test's own rows. All four formulas and twelve plans hang on
        // it, so the counts below depend on the quotas and not on what the demo data holds.
        const int sym = 9901;
        // Each formula has a single herb entry, which is why its row is later expected to end in
        // 1味.
        for (int i = 0; i < 4; ++i)
            QVERIFY(inst->exec("remote_ai_tcm",
                               "INSERT INTO pre_herb_grp (id, symId, symLen, type, ids, idsNum, taboo, herIds, herIdsSub, pre, "
                               "preSub, syn, tre, author, acuIds, acuUseway, Useway, PreGrpNum, content) VALUES "
                               "(?, ?, 1, 9, '', '', '', '6001,天麻,10,g', '', ?, '', '肝阳上亢证', '平肝', '', '', '', '', 0, '')",
                               {9500 + i, sym, QStringLiteral("测试方%1").arg(i + 1)}));
        for (int i = 0; i < 12; ++i) {
            QVERIFY(inst->exec("tcm",
                               "INSERT INTO ope (opeId, name2, pinyin, price, disPrice, class, ids, items, strlen, useway, times) "
                               "VALUES (?, ?, '', 0, 0, '疾病针灸', '', 2, 4, '', 0)",
                               {9600 + i, enc(QStringLiteral("测试方案%1").arg(i + 1))}));
            // This row ties the plan to the finding. The name is enciphered here as well as in
            // ope, and Opeid repeats the id given to the plan above.
            QVERIFY(inst->exec("tcm", "INSERT INTO ope_acu (name2, symid, synid, Opeid) VALUES (?, ?, ?, ?)",
                               {enc(QStringLiteral("测试方案%1").arg(i + 1)), sym, i, 9600 + i}));
        }
        auto f = form();
        Chips::Chip c;
        c.id = QString::number(sym);
        c.caption = QStringLiteral("测试主诉");
        c.primary = true;
        QVERIFY(f->AddSelSym(Group::ZhuSu, c));
        f->PrimaryId = c.id;
        f->imgAIClick();
        // Quotas cut the lists, not the totals: 3 of the 4 formulas and 10 of the 12 plans get a
        // row, while the acupuncture title still counts all 12.
        QCOMPARE(shown(f->results()->ArrPre), 3);
        QCOMPARE(f->results()->ArrPre[2]->lblName->text(), QStringLiteral("测试方3 1味"));
        QCOMPARE(shown(f->results()->ArrAcu), 10);
        QCOMPARE(f->results()->pnlAcuTitle->text(), QStringLiteral("针灸方案(12组)"));
        QCOMPARE(f->results()->ArrAcu[0]->lblName->text(), QStringLiteral("测试方案1"));
        QCOMPARE(f->results()->ArrAcu[0]->lblScore->text(), QStringLiteral("2组方案"));

        // Unset hooks say so; set ones receive the row.
        testsupport::click(f->results()->ArrAcu[0]);
        testsupport::click(f->results()->ArrPre[0]);
        QCOMPARE(rec().messages(), (QStringList{ConsultationHooks::kMsgNotInstalled, ConsultationHooks::kMsgNotInstalled}));
        ConsultationHooks::PlanViewerOpen plan;
        ConsultationHooks::PreWindowOpen pre;
        // The hooks copy what they receive into locals, so the values can be compared after the
        // click has returned. The second rows are clicked this time, to show that the clicked
        // row's data is passed and not the first row's.
        ConsultationHooks::planViewer.set([&plan](const ConsultationHooks::PlanViewerOpen &o) { plan = o; });
        ConsultationHooks::preWindow.set([&pre](const ConsultationHooks::PreWindowOpen &o) { pre = o; });
        testsupport::click(f->results()->ArrAcu[1]);
        QCOMPARE(plan.planName, QStringLiteral("测试方案2"));
        // The viewer is told to stay 110 pixels lower than the form; at the 950 that form() asks
        // for, that is 840.
        QCOMPARE(plan.height, f->height() - 110);
        testsupport::click(f->results()->ArrPre[1]);
        QCOMPARE(pre.from, ConsultationHooks::PreWindowOpen::From::Proposal);
        QCOMPARE(pre.args.preName, QStringLiteral("测试方2"));
        QCOMPARE(pre.args.gHerbIds, QStringLiteral("6001,天麻,10,g"));
        QCOMPARE(pre.patId, 1);
    }

    // Runs a whole visit on the demo data: complaint, findings, tongue and pulse lead to the liver
    // yang card on top, with the clinic's own formula, marked 本院, as the first proposal.
    void headacheVisit()
    {
        auto f = form();
        Chips::Chip cc = chipOf(QStringLiteral("头痛"), true);
        QVERIFY(f->AddSelSym(Group::ZhuSu, cc));
        f->PrimaryId = cc.id;
        add(*f, Group::SelSym, {QStringLiteral("头胀痛"), QStringLiteral("急躁易怒"), QStringLiteral("面红目赤"), QStringLiteral("耳鸣")});
        add(*f, Group::Tongue, {QStringLiteral("舌红"), QStringLiteral("苔薄黄")});
        add(*f, Group::Pulse, {QStringLiteral("脉弦")});
        f->imgAIClick();
        QCOMPARE(f->results()->arrSyn[0]->lblSyn->text(), QStringLiteral("肝阳上亢证"));
        QVERIFY(!f->results()->arrSyn[0]->pnlL[0]->isHidden());
        QCOMPARE(f->results()->ArrPre[0]->lblName->text(), QStringLiteral("自拟平肝止痛汤 8味_本院"));
        QVERIFY(shown(f->results()->ArrPre) >= 2);
        QVERIFY(!f->results()->pnlTJFTit->isHidden() && !f->results()->pnlJFTit->isHidden());
        // The index of the last shown proposal is the count less one, which holds because the
        // shown rows come first in the list. The check for at least 2 rows above also keeps the
        // index from becoming -1.
        QVERIFY(f->results()->pnlJFTit->y() > f->results()->ArrPre[shown(f->results()->ArrPre) - 1]->y());
        QCOMPARE(f->results()->ArrAcu[0]->lblName->text(), QStringLiteral("头痛针灸方案"));
        testsupport::grabIfAsked(f.get(), QStringLiteral("consultation_headache"));
        testsupport::grabIfAsked(f->results(), QStringLiteral("result_column"));

        // A card link opens the formula window with the card's formula.
        ConsultationHooks::PreWindowOpen pre;
        ConsultationHooks::preWindow.set([&pre](const ConsultationHooks::PreWindowOpen &o) { pre = o; });
        // The icon beside the link is clicked, not the card. The origin Card, unlike Proposal,
        // tells the formula window where the request came from, and the syndrome's name goes along
        // with it.
        testsupport::click(f->results()->arrSyn[0]->imgCur[0]);
        QCOMPARE(pre.from, ConsultationHooks::PreWindowOpen::From::Card);
        QCOMPARE(pre.args.preName, QStringLiteral("天麻钩藤饮"));
        QCOMPARE(pre.args.synName, QStringLiteral("肝阳上亢证"));
        QCOMPARE(pre.PrimaryId, cc.id);

        // The plans have been filled in already; clicking the title opens the panel that holds
        // them.
        f->results()->pnlAcuTitleClick();
        QVERIFY(!f->results()->pnlAcu->isHidden());
        testsupport::grabIfAsked(f->results(), QStringLiteral("result_column_acu"));
    }

    // ---- lab results ----

    void labValuesAndChips()
    {
        // Follows one value from typing to chip: the text is normalised, graded against the normal
        // range, checked on saving and then turned into chips of the group the window was opened
        // for.
        auto f = form();
        f->aids.labResults(Chips::Group::SelSym, QStringLiteral("血脂"));
        TTestResultFrm *w = consultationAids(*f)->TestResultFrm;
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->title(), QStringLiteral("血脂"));
        QCOMPARE(w->group(), QStringLiteral("血脂"));
        // Bold type marks the current group. Its tab has the same index as the group's name in
        // LabLogic::groups().
        QCOMPARE(w->arrPnlTest[size_t(LabLogic::groups().indexOf(QStringLiteral("血脂")))]->font().bold(), true);
        TTestModFra *tc = nullptr;
        // Rows are looked up by label because their place depends on the group. Hidden ones are
        // skipped, as they don't belong to the group on show.
        for (TTestModFra *r : w->arrTestModFra)
            if (!r->isHidden() && r->lblName->text() == QStringLiteral("总胆固醇"))
                tc = r;
        QVERIFY(tc);
        // The full-width comma typed with a Chinese keyboard becomes a decimal point, so 5，2 reads
        // as 5.2. That still grades as normal, while 5.3 further down grades as raised.
        tc->edtResult->setText(QStringLiteral("5，2"));
        QCOMPARE(tc->edtResult->text(), QStringLiteral("5.2"));
        QCOMPARE(tc->cbbResult->currentText(), QStringLiteral("正常"));
        // A value that is no number grades nothing and is refused with the window left open.
        tc->edtResult->setText(QStringLiteral("abc"));
        QCOMPARE(tc->cbbResult->currentIndex(), -1);
        // A grade picked by hand doesn't make up for the bad number: saving still stops, with one
        // message, and adds no chip.
        tc->cbbResult->setCurrentIndex(0);
        rec().clear();
        testsupport::click(w->pnlSave);
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("总胆固醇只能填写数字")});
        QVERIFY(w->isVisible());
        QVERIFY(f->chips().list(Group::SelSym).isEmpty());
        tc->edtResult->setText(QStringLiteral("5.3"));
        QCOMPARE(tc->cbbResult->currentText(), QStringLiteral("升高"));
        testsupport::grabIfAsked(w, QStringLiteral("lab_results"));
        testsupport::click(w->pnlSave);
        QVERIFY(!w->isVisible());
        QStringList caps;
        for (const Chips::Chip &c : f->chips().list(Group::SelSym))
            caps << c.caption;
        // Saving adds a heading chip with the group's name and then one chip per value, carrying
        // its unit.
        QCOMPARE(caps, (QStringList{QStringLiteral("血脂："), QStringLiteral("总胆固醇5.3mmol/L")}));
        // The caption shows the measured value, but the id is that of the dictionary's finding for
        // raised cholesterol, so the value counts as a finding and not as free text.
        QCOMPARE(f->chips().list(Group::SelSym).at(1).id, dict->GetSymIdByName(QStringLiteral("总胆固醇偏高")));

        // Blood pressure: one chip, the window stays open.
        f->aids.labResults(Chips::Group::SelSym, QStringLiteral("血压"));
        QCOMPARE(w->title(), QStringLiteral("血压"));
        // The two pressures sit in the first two rows and are joined into one chip, 120/80. With
        // the two lipid chips from before, the list then holds 3.
        w->arrTestModFra[0]->edtResult->setText(QStringLiteral("120"));
        w->arrTestModFra[1]->edtResult->setText(QStringLiteral("80"));
        testsupport::click(w->pnlSave);
        QVERIFY(w->isVisible());
        QCOMPARE(f->chips().list(Group::SelSym).size(), 3);
        QCOMPARE(f->chips().list(Group::SelSym).last().caption, QStringLiteral("血压：120/80mmHg"));
    }

    // ---- growth check ----

    void growthHint_data()
    {
        // Where no verdict is possible, at 19 years or without a weight, the label is a single
        // space and not an empty text. The age is given both as a bare number and with 岁.
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("red");
        // Boys of 8 years: median 27.1 kg and 130 cm (96 months).
        QTest::newRow("median") << "男" << "8" << "27.1" << "130" << "体重正常 身高中等" << false;
        QTest::newRow("heavy") << "男" << "8" << "60" << "130" << "肥胖 或 数据有误 身高中等" << true;
        QTest::newRow("19 years") << "男" << "19岁" << "27.1" << "130" << " " << false;
        QTest::newRow("no weight") << "男" << "8" << "" << "130" << " " << false;
    }
    void growthHint()
    {
        QFETCH(QString, gender);
        QFETCH(QString, age);
        QFETCH(QString, weight);
        QFETCH(QString, height);
        QFETCH(QString, label);
        QFETCH(bool, red);
        auto f = form(gender, age);
        // Nothing is clicked before the label is read, so the hint has to follow from the text
        // changes alone. After the first field is set the other is still unfilled, and the hint
        // must cope with that.
        child<QLineEdit>(*f, "edtHeight")->setText(height);
        child<QLineEdit>(*f, "edtWeight")->setText(weight);
        QCOMPARE(child<QLabel>(*f, "lblWHHInt")->text(), label);
        QCOMPARE(child<QLabel>(*f, "lblWHHInt")->palette().color(QPalette::WindowText) == QColor(Qt::red), red);
    }

    // ---- assisted inquiry ----

    void helpAskMinorsAndAutoAi_data()
    {
        // Two age limits are at work. At 12 the window opens on the minors' page; at 16.5 that
        // page is still offered but the general inquiry opens first; at 18 its title is gone. An
        // empty age is handled like that of a young child.
        QTest::addColumn<QString>("age");
        QTest::addColumn<bool>("minorTitle");
        QTest::addColumn<AskPage>("page");
        QTest::newRow("12") << "12" << true << AskPage::Minor;
        QTest::newRow("16.5") << "16.5" << true << AskPage::Inquiry;
        QTest::newRow("18") << "18" << false << AskPage::Inquiry;
        QTest::newRow("no number") << "" << true << AskPage::Minor;
    }
    void helpAskMinorsAndAutoAi()
    {
        QFETCH(QString, age);
        QFETCH(bool, minorTitle);
        QFETCH(AskPage, page);
        // Stored before the form is built, so that the inquiry window finds the option switched on
        // when it opens.
        QVERIFY(Settings(AppSetup::programDir()).setAutoAi(true));
        auto f = form(QStringLiteral("男"), age);
        f->aids.helpAsk();
        THelpAskFrm *w = consultationAids(*f)->HelpAskFrm;
        QVERIFY(w && w->isVisible());
        // The window fills itself from a timer. Stopping it and calling the handler directly does
        // the work at once and keeps it from running a second time in the middle of the checks.
        w->Timer1->stop();
        w->Timer1Timer();
        QCOMPARE(!w->title(AskPage::Minor)->isHidden(), minorTitle);
        QCOMPARE(w->currentPage(), page);
        QVERIFY(w->page(AskPage::Inquiry)->shownChips() > 0);
        if (page == AskPage::Minor) {
            QVERIFY(w->page(AskPage::Minor)->shownChips() > 0);
            testsupport::grabIfAsked(w, QStringLiteral("help_ask_minor"));
        } else {
            testsupport::grabIfAsked(w, QStringLiteral("help_ask"));
        }
        QVERIFY(w->chkAutoAI->isChecked());
        // A check box reacts only over its box and text, and the widget may be much wider than
        // both. A click 10 pixels from the left edge hits the box, whereas the default click in
        // the centre could miss.
        QTest::mouseClick(w->chkAutoAI, Qt::LeftButton, {}, QPoint(10, w->chkAutoAI->height() / 2));
        QVERIFY(!w->chkAutoAI->isChecked());
        // The change is written to the settings file at the click, without waiting for the window
        // to close; reopening the window must then show it still switched off.
        QCOMPARE(Settings(AppSetup::programDir()).file().readString(QStringLiteral("SET"), QStringLiteral("AUTOAI")),
                 QStringLiteral("0"));
        w->close();
        f->aids.helpAsk();
        QVERIFY(!w->chkAutoAI->isChecked());
    }

    // An option acts as a switch for a chip of the form: the first click adds the finding, the
    // second takes it out again, and the option's mark has to agree with the chip list both times.
    void optionPickAddsAndRemoves()
    {
        auto f = form(QStringLiteral("男"), QStringLiteral("40"));
        f->aids.helpAsk();
        THelpAskFrm *w = consultationAids(*f)->HelpAskFrm;
        w->Timer1->stop();
        w->Timer1Timer();
        TOptionSelSymFra *opt = nullptr;
        for (TOptionSelSymFra *c : w->page(AskPage::Inquiry)->ArrSelSym)
            if (!c->isHidden() && c->row.name == QStringLiteral("口苦"))
                opt = c;
        QVERIFY(opt);
        testsupport::click(opt);
        QVERIFY(opt->picked());
        QCOMPARE(f->chips().list(Group::SelSym).size(), 1);
        QCOMPARE(f->chips().list(Group::SelSym).first().caption, QStringLiteral("口苦"));
        // The second click goes to the label inside the option, which must count as a click on the
        // option itself.
        testsupport::click(opt->lblName);
        QVERIFY(!opt->picked());
        QVERIFY(f->chips().list(Group::SelSym).isEmpty());

        // An option of the other sex is refused.
        w->pnlTitClick(AskPage::Gynaecology);
        TOptionSelSymFra *female = nullptr;
        // Sex "2" in the dictionary is female and the visit is a man's, so whichever such option
        // is found must be refused: the message appears and the option stays unmarked.
        for (TOptionSelSymFra *c : w->page(AskPage::Gynaecology)->ArrSelSym)
            if (!c->isHidden() && c->row.gender == QLatin1String("2"))
                female = c;
        QVERIFY(female);
        testsupport::click(female);
        QCOMPARE(rec().lastMessage(), QStringLiteral("性别与症状矛盾"));
        QVERIFY(!female->picked());
    }

    void hintWindowOfAChip()
    {
        auto f = form();
        QVERIFY(f->AddSelSym(Group::ZhuSu, chipOf(QStringLiteral("头晕"), true)));
        // Passes the chip as the form's list holds it. The window then offers findings that go
        // with dizziness, and these are looked up by dictionary id, not by caption.
        f->aids.selectOption(f->chips().list(Group::ZhuSu).first());
        TSymOptionFrm *w = consultationAids(*f)->SymOptionFrm;
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->lblTitle->text(), QStringLiteral("【头晕】问诊提示"));
        QVERIFY(w->chipById(dict->GetSymIdByName(QStringLiteral("头胀痛"))));
        QVERIFY(w->chipById(dict->GetSymIdByName(QStringLiteral("脉弦"))));
        testsupport::grabIfAsked(w, QStringLiteral("hint_window"));
    }

    // ---- tongue pictures ----

    void tonguePictures()
    {
        auto f = form();
        TConsultationAids *aids = consultationAids(*f);
        const QString src = QDir(inst->dir()).filePath(QStringLiteral("photo.png"));
        QImage img(60, 40, QImage::Format_RGB32);
        img.fill(QColor(200, 90, 90));
        QVERIFY(img.save(src));
        const QString dir = QDir(inst->dir()).filePath(QStringLiteral("舌脉图片/tongue_add"));

        // One answer for each file dialog, in order; the empty name stands for a cancelled dialog
        // and must leave no file behind.
        rec().fileNames = {src, src, QString()};
        f->aids.tonguePictureAdd();
        f->aids.tonguePictureAdd();
        f->aids.tonguePictureAdd(); // cancelled
        // A picture is named after patient id and date. The second one of the same day gets _1
        // appended, so the first is not overwritten.
        QCOMPARE(QDir(dir).entryList(QDir::Files), (QStringList{QStringLiteral("1_20240303.png"), QStringLiteral("1_20240303_1.png")}));
        QVERIFY(aids->ImgTongueView->isVisible());
        f->aids.tonguePictureView();
        QCOMPARE(aids->TongueViewFrm->shownCells(), 2);
        QCOMPARE(aids->TongueViewFrm->arrTongueModFra[0]->pnlDate->text(), QStringLiteral("20240303"));
        testsupport::grabIfAsked(aids->TongueViewFrm, QStringLiteral("tongue_view"));

        // The target folder is created; a copy that cannot be made says so.
        QVERIFY(QDir(dir).removeRecursively());
        rec().fileNames = {src};
        f->aids.tonguePictureAdd();
        QVERIFY(QFileInfo::exists(QDir(dir).filePath(QStringLiteral("1_20240303.png"))));
        QVERIFY(QDir(dir).removeRecursively());
        // An ordinary file now has the name of the picture folder. The folder can't be created, so
        // the copy fails whatever rights the user running the test has.
        QFile blocker(dir);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        rec().clear();
        rec().fileNames = {src};
        f->aids.tonguePictureAdd();
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存失败")});

        // Without a patient.
        f->Visit.patId = 0;
        rec().clear();
        f->aids.tonguePictureAdd();
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("未选择患者")});

        // The reference picture of a finding, drawn by the setup for the demo.
        aids->showReferencePicture(QStringLiteral("舌淡胖"));
        QVERIFY(aids->TonguePicFrm->img1->isVisible());
        testsupport::grabIfAsked(aids->TonguePicFrm, QStringLiteral("tongue_reference"));
        // A name that contains a path yields no picture, even though the finding after the ../ is
        // a real one; the image from the previous call must be hidden too.
        aids->showReferencePicture(QStringLiteral("../舌红"));
        QVERIFY(aids->TonguePicFrm->img1->isHidden());
    }

    // ---- related formulas, pathogenesis, case sharing ----

    void relatedFormulas()
    {
        auto f = form();
        TConsultationAids *aids = consultationAids(*f);
        // 头晕 has knowledge relations and own formulas: the own ones remain.
        aids->GetSynPreSelf(dict->GetSymIdByName(QStringLiteral("头晕")), QStringLiteral("头晕"));
        TSynPreFrm *w = aids->SynPreFrm;
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->title(), QStringLiteral("【头晕】相关辩证/方剂"));
        // The first own formula is selected on opening, so the save button works without a choice
        // in the tree.
        QCOMPARE(w->tv->currentItem()->text(0), QStringLiteral("自拟平肝定眩汤"));
        QVERIFY(w->edtPr->toPlainText().startsWith(QStringLiteral("本诊所经验方")));
        testsupport::grabIfAsked(w, QStringLiteral("related_formulas"));
        ConsultationHooks::PreWindowOpen pre;
        ConsultationHooks::preWindow.set([&pre](const ConsultationHooks::PreWindowOpen &o) { pre = o; });
        testsupport::click(w->pnlSave);
        // PrSelf 1 and FromType 2 accompany a formula of the clinic's own when it is handed to the
        // formula window.
        QCOMPARE(pre.PrSelf, 1);
        QCOMPARE(pre.args.FromType, 2);
        QCOMPARE(pre.args.preName, QStringLiteral("自拟平肝定眩汤"));
        QVERIFY(!w->isVisible());

        // 胸痛 has knowledge relations only: the text is deciphered; a syndrome node asks for a formula.
        aids->GetSynPreSelf(dict->GetSymIdByName(QStringLiteral("胸痛")), QStringLiteral("胸痛"));
        QVERIFY(w->isVisible());
        QVERIFY(!w->edtPr->toPlainText().isEmpty());
        QVERIFY(!w->edtPr->toPlainText().contains(QStringLiteral("本诊所")));
        // Top-level nodes are syndromes and the formulas lie beneath them. With a syndrome
        // selected there is nothing to open, so the button only asks for a choice.
        w->tv->setCurrentItem(w->tv->topLevelItem(0));
        testsupport::click(w->pnlSave);
        QCOMPARE(rec().lastMessage(), QStringLiteral("选择一个方剂"));
    }

    // The note's placeholder counts as no text: opening the window removes it, and closing with
    // nothing written puts it back. Written text returns to the form with the 【病机】： heading in
    // front, so 脾虚 becomes 【病机】：脾虚.
    void pathogenesisNote()
    {
        auto f = form();
        TConsultationAids *aids = consultationAids(*f);
        child<QTextEdit>(*f, "edtSynBj")->setPlainText(QStringLiteral("【双击添加辩证病机】"));
        f->aids.pathogenesis();
        TSynBJFrm *w = aids->SynBJFrm;
        QVERIFY(w && w->isVisible());
        QVERIFY(child<QTextEdit>(*f, "edtSynBj")->toPlainText().isEmpty());
        QVERIFY(w->edtSynBj->toPlainText().isEmpty());
        testsupport::click(w->pnlComp);
        QCOMPARE(child<QTextEdit>(*f, "edtSynBj")->toPlainText(), QStringLiteral("【双击添加辩证病机】"));

        f->aids.pathogenesis();
        w->edtSynBj->setPlainText(QStringLiteral("脾虚"));
        testsupport::click(w->pnlComp);
        QCOMPARE(child<QTextEdit>(*f, "edtSynBj")->toPlainText(), QStringLiteral("【病机】：脾虚"));

        // With a syndrome chip and an empty note the knowledge base's text comes in.
        child<QTextEdit>(*f, "edtSynBj")->clear();
        // The syndrome is added as a diagnosis chip by its knowledge id. The note was emptied just
        // before, because the stored text is brought in only when there is nothing of the user's
        // to keep.
        Chips::Chip syn;
        syn.id = QStringLiteral("2001");
        syn.caption = QStringLiteral("肝阳上亢证");
        syn.classId = QStringLiteral("10");
        QVERIFY(f->AddSelSym(Group::Diagnosis, syn));
        f->aids.pathogenesis();
        QVERIFY(w->edtSynBj->toPlainText().startsWith(QStringLiteral("【病机】：肝肾阴亏")));
        testsupport::grabIfAsked(w, QStringLiteral("pathogenesis"));
    }

    // Walks through the conditions in the order they are checked: findings first, then a
    // prescription, then a set hook. Each step supplies just what the last message asked for.
    void caseSharing()
    {
        auto f = form();
        rec().clear();
        f->aids.shareExperience();
        QCOMPARE(rec().lastMessage(), QStringLiteral("未录入症状"));
        Chips::Chip cc = chipOf(QStringLiteral("头痛"), true);
        // The trailing comma checks that the complaint is trimmed: the case's name must come out
        // as 头痛.
        cc.caption = QStringLiteral("头痛，");
        QVERIFY(f->AddSelSym(Group::ZhuSu, cc));
        add(*f, Group::SelSym, {QStringLiteral("头胀痛"), QStringLiteral("耳鸣")});
        add(*f, Group::Pulse, {QStringLiteral("脉弦")});
        f->aids.shareExperience();
        QCOMPARE(rec().lastMessage(), QStringLiteral("未录入处方"));
        QVERIFY(h1);
        // The herb table is built by splitting this text: 钩藤 12g gives the name 钩藤, dosage 12 and
        // unit g, with the id looked up in the dictionary by name.
        h1->summary = QStringLiteral("天麻 10g，钩藤 12g");
        h1->name = QStringLiteral("平肝方");
        rec().clear();
        f->aids.shareExperience();
        QCOMPARE(rec().messages(), QStringList{ConsultationHooks::kMsgNotInstalled});
        ConsultationHooks::CaseShare got;
        ConsultationHooks::experienceEditor.set([&got](const ConsultationHooks::CaseShare &c) { got = c; });
        f->aids.shareExperience();
        QCOMPARE(got.edtName, QStringLiteral("头痛"));
        QCOMPARE(got.PrimaryId, cc.id);
        QCOMPARE(got.edtPre, QStringLiteral("平肝方"));
        QCOMPARE(got.sgHerb.size(), 2);
        QCOMPARE(got.sgHerb.at(1).name, QStringLiteral("钩藤"));
        QCOMPARE(got.sgHerb.at(1).dosage, QStringLiteral("12"));
        QCOMPARE(got.sgHerb.at(1).unit, QStringLiteral("g"));
        QCOMPARE(got.sgHerb.at(1).id, dict->GetHerbIdByName(QStringLiteral("钩藤")));
        // One row each for findings, tongue and pulse, kept even when a group has no chips. The
        // first cell is the number of chips and the captions follow; with no chips that cell is
        // empty, not "0". The chief complaint isn't counted among the findings.
        QCOMPARE(got.sgSyms.size(), 3);
        QCOMPARE(got.sgSyms.at(0).mid(0, 3), (QStringList{"2", "头胀痛", "耳鸣"}));
        QCOMPARE(got.sgSyms.at(1).at(0), QString()); // no tongue chip
        QCOMPARE(got.sgSyms.at(2).mid(0, 2), (QStringList{"1", "脉弦"}));
    }
};

// The full QApplication variant is needed, as the tests create and show widgets.
QTEST_MAIN(TestConsultAids)
#include "tst_consultaids.moc"
