// What the program's start registers, on the demo clinic: every hook a page calls is set, and the paths
// through them open their windows instead of answering "该功能模块未安装": the consultation's acupuncture
// proposal opens the plan preview, the function menu closes the therapy item tree.
#include "common/DemoFixture.h"
#include "common/TestSupport.h"
#include "consultation/AIMain.h"
#include "consultation/ConsultationHooks.h"
#include "consultation/Pages.h"
#include "consultation/PrescriptionEditor.h"
#include "consultation/ResultColumn.h"
#include "consultation/diseaseFra.h"
#include "core/MainWin.h"
#include "core/Hook.h"
#include "core/MainWinPages.h"
#include "core/Panel.h"
#include "program/ProgramPages.h"
#include "frontdesk/FrontdeskLinks.h"
#include "knowledge/KnowledgeHooks.h"
#include "prescriptions/OpeTree.h"
#include "prescriptions/OpeView.h"
#include "prescriptions/Ope_M.h"

#include <QMenu>
#include <QtTest>

using Chips::Group;

class TestProgramPages : public QObject, public DemoFixture {
    Q_OBJECT

    std::unique_ptr<TMainWinFrm> win;

    Chips::Chip chipOf(const QString &name)
    {
        Chips::Chip c;
        c.id = dict->GetSymIdByName(name);
        c.caption = name;
        if (const auto e = dict->GetAlieaseById(c.id)) {
            c.childTag = e->childTag;
            c.gender = e->gender;
            c.ids = e->ids;
        }
        return c;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startDemo());
        registerProgramPages();
        win = std::make_unique<TMainWinFrm>();
        win->ShopId = QStringLiteral("1");
        win->ShopName = QStringLiteral("维恩示范中医诊所");
        win->UserId = QStringLiteral("2");
        win->UserName = QStringLiteral("王明中");
        win->role = QStringLiteral("中医师");
        win->Power = QStringLiteral("诊疗/理疗:1,药房管理:0,收费:0,价格维护:0,日报表:1,员工管理:0,年报表:0");
        QVERIFY(win->Dict.GetAliases());
        QVERIFY(win->Dict.GetHerbPriceList());
        win->Dict.GetDrInfo(QStringLiteral("1"));
        QVERIFY(inst->dm().LoadData());
        win->resize(1500, 950);
        win->show();
    }
    void cleanupTestCase()
    {
        win.reset();
    }

    // Each hook a page or window calls is set by the program's own registration: every hook enlists
    // itself when it is constructed, so this walks all of them, the ones of the form classes included.
    void everyHookIsSet()
    {
        const QList<const HookBase *> hooks = Hooks::all();
        QStringList names;
        for (const HookBase *h : hooks) {
            names << QString::fromLatin1(h->name());
            QVERIFY2(h->isSet(), h->name());
        }
        for (const char *n : {"ConsultationHooks::preWindow", "MainWinPages::ruleCompiler", "TPre_mfrm::formulaHook",
                              "TPre_mfrm::printHook", "TCFFrm::printHook", "TOpe_MFrm::printHook", "TOpe_MFrm::windows"})
            QVERIFY2(names.contains(QString::fromLatin1(n)), n);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        for (int e = 0; e <= int(MainWinPages::Entry::ClassicLibrary); ++e) {
            const QString cls = MainWinPages::info(MainWinPages::Entry(e)).className;
            QVERIFY2(MainWinPages::factory(cls), qPrintable(cls));
        }
        // "添加" of the price list opens the goods dialog of the pharmacy.
        QVERIFY(MainWinPages::factory(QStringLiteral("TAddGoodsFrm")));
    }

    // An acupuncture plan the analysis proposes opens in the preview, sized by the consultation, and its
    // ticked group goes into the consultation's therapy page; the function menu closes the item tree.
    void proposedPlanOpensThePreview()
    {
        TAiMainFrm *f = consultationForm(*win);
        QVERIFY(f);
        f->tmr1Timer();
        const ConsultationAids &a = f->aids;
        QVERIFY(a.helpAsk && a.diseaseTree && a.shareExperience && a.labResults && a.imaging && a.tonguePictureAdd
                && a.tonguePictureView && a.pathogenesis && a.selectOption && a.chipFormulas && a.optionUnpicked
                && a.visitOpened && a.entryCleared);
        VisitContext v;
        v.outpatNum = v.outpatNumP = QStringLiteral("000101_00001090000");
        v.prNo = v.outpatNum.left(17);
        v.patId = 1;
        f->OpenVisit(v, QStringLiteral("张伟"), QStringLiteral("男"), QStringLiteral("56"));
        Chips::Chip cc = chipOf(QStringLiteral("头痛"));
        cc.primary = true;
        QVERIFY(f->AddSelSym(Group::ZhuSu, cc));
        f->PrimaryId = cc.id;
        for (const QString &n : {QStringLiteral("头胀痛"), QStringLiteral("急躁易怒"), QStringLiteral("面红目赤")})
            QVERIFY(f->AddSelSym(Group::SelSym, chipOf(n)));
        f->imgAIClick();
        const QString plan = f->results()->ArrAcu[0]->lblName->text();
        QCOMPARE(plan, QStringLiteral("头痛针灸方案"));

        rec().clear();
        testsupport::click(f->results()->ArrAcu[0]);
        QCOMPARE(rec().messages(), QStringList());
        TOpeViewFrm *view = TOpeViewFrm::instance(win->Dict, win.get());
        QVERIFY(view->isVisible());
        QCOMPARE(view->title(), plan);
        QCOMPARE(view->size(), QSize(1000, f->height() - 110));
        QVERIFY(view->Ope_MFrm3->model.group(1).namedCount() > 0);
        view->Ope_MFrm3->imgChkClick(1);
        view->pnlOKClick();
        QCOMPARE(rec().messages(), QStringList());
        QVERIFY(!view->isVisible());
        auto *page = dynamic_cast<TOpe_MFrm *>(f->therapyEditor());
        QVERIFY(page);
        bool taken = false;
        for (int g = 1; g <= OpeM::kGroups; ++g)
            taken = taken || page->model.group(g).title == plan;
        QVERIFY(taken);

        // "方案参考" opens the item tree; the function menu closes it before it drops down.
        TOpe_MFrm::windows.get().itemTree(*page);
        TOpeTreeFrm *tree = TOpeTreeFrm::instance(win.get());
        QVERIFY(tree->isVisible());
        win->imgSetClick();
        QVERIFY(!tree->isVisible());
        win->pm->hide();
        QCOMPARE(rec().messages(), QStringList());
    }
};

QTEST_MAIN(TestProgramPages)
#include "tst_programpages.moc"
