// The formula composition window and the formula tree on a demo installation, inside the consultation
// form with the real herbal pages: the headache visit from a proposal to a saved prescription by clicks,
// "应用方剂" over stored rows (queued into the save, refused over a paid row), doses that are no numbers,
// "合方", the herbal page's formula pick, a syndrome's reference list, acupuncture groups, the formula
// tree in both modes, and a page emptied of its stored rows. Grabs of the windows (VORN_GRAB_DIR).
#include "common/DemoFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "consultation/AIMain.h"
#include "consultation/ResultColumn.h"
#include "consultation/ConsultationHooks.h"
#include "consultation/diseaseFra.h"
#include "core/Dictionary.h"
#include "core/Icons.h"
#include "core/Panel.h"
#include "knowledge/EditorGrid.h"
#include "prescriptions/CF.h"
#include "prescriptions/DiseaseTree.h"
#include "prescriptions/HerbModFra.h"
#include "prescriptions/Pre.h"
#include "prescriptions/PreAcuFra.h"
#include "prescriptions/PreAdjustFra.h"
#include "prescriptions/PreHerFra.h"
#include "prescriptions/PreView.h"
#include "prescriptions/pre_m.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>
#include <memory>
#include <vector>

using Chips::Group;
using PreOpen = ConsultationHooks::PreWindowOpen;

namespace {
// The id has 18 characters. openVisit() uses it whole as the visit number and cuts it to 17 for
// the prescription number, and init() deletes the stored rows by it, so a test that saves under
// another visit would leave its rows behind.
const QString kVisit = QStringLiteral("000101_00001090000"); // 张伟, today, doctor 2

// A therapy page that takes the window's acupuncture groups.
class FakeTherapy : public TherapyEditor {
public:
    // Appended to by AddAcuGroups() and never emptied, so after two applies to the same fake it
    // would hold the groups of both. The acupuncture test applies once and expects exactly one.
    QList<TherapyGroup> groups;
    QWidget *page() override { return nullptr; }
    QString ChkDosage() override { return {}; }
    QString GetPr() override { return {}; }
    // With no statements here, an empty prescription number and a state that stays New, the fake
    // adds nothing of its own to a visit's save. The row counts in these tests therefore come from
    // the real herbal and patent pages.
    QList<SqlStatement> GetSQL() override { return {}; }
    void SetSaveTag(SaveTag) override {}
    void Clear() override {}
    void Clear_1() override {}
    double computeFeeAndShowCount() override { return 0; }
    void Print() override {}
    QString prNo() const override { return {}; }
    SaveState saveFlag() const override { return SaveState::New; }
    void setSaveFlag(SaveState) override {}
    void SetOpe(const StoredItem &) override {}
    void SetOpe_MModFraPnlAdd() override {}
    bool chk(const QString &id) const override { return id == QLatin1String("2204"); }
    void AddAcuGroups(const QList<TherapyGroup> &g) override { groups << g; }
};

// Looks at direct children only and compares the whole text of column 0; the first match wins. The
// tree fills some folders on a click, so a null result can also mean that the parent has not been
// clicked yet. Callers check for null before using the item.
QTreeWidgetItem *child(QTreeWidgetItem *parent, const QString &text)
{
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}
} // namespace

// One composition window and one formula tree serve all the tests, while each test builds its own
// consultation form. What a test leaves in the shared window, such as being open or tied to a
// form, is carried into the next one, so tests that end with the window open close it themselves.
class TestPre : public QObject, public DemoFixture {
    Q_OBJECT

    std::unique_ptr<TPreFrm> win;
    // Its prescribe callback calls into win, so the tree has to be released before the window.
    std::unique_ptr<TDiseaseTreeFrm> tree;
    // Points at the fake made by the latest call of the therapy factory. It does not own it:
    // therapies does, and keeps the earlier fakes alive too.
    FakeTherapy *therapy = nullptr;
    // The fakes have no widget for a form to own; the test keeps them.
    std::vector<std::unique_ptr<FakeTherapy>> therapies;

    QString text(const QString &sql, const QVariantList &values = {}) { return inst->text(sql, values); }

    // Builds a consultation form with the headache visit open. The start-up step normally left to
    // a timer is run directly through tmr1Timer(), so the visit can be opened at once without
    // waiting. The shared window is then tied to this form; without that it would still refer to
    // the form of the previous test.
    std::unique_ptr<TAiMainFrm> form()
    {
        auto f = std::make_unique<TAiMainFrm>(*dict);
        f->setUser(1, QStringLiteral("维恩示范中医诊所"), 2, QStringLiteral("王明中"), QStringLiteral("中医师"));
        f->resize(1500, 950);
        f->show();
        f->Init();
        f->tmr1Timer();
        openVisit(*f);
        win->setConsultation(f.get());
        return f;
    }
    // Also used on a form that already shows the visit, to make its pages read the stored rows
    // again after a test has changed them directly in the database.
    void openVisit(TAiMainFrm &f)
    {
        VisitContext v;
        v.outpatNum = v.outpatNumP = kVisit;
        // The visit number without its last character: 000101_00001090000 becomes
        // 000101_0000109000.
        v.prNo = kVisit.left(17);
        v.patId = 1;
        v.telNo = QStringLiteral("13911112222");
        f.OpenVisit(v, QStringLiteral("张伟"), QStringLiteral("男"), QStringLiteral("56"));
    }
    // Adds one finding the way a user does: type the pinyin initials (TT for 头痛, SM for 失眠),
    // select the exact name among the hits, double-click. The finding goes to the group that is
    // current on the form, so the caller chooses the group first. A failed QVERIFY2 leaves only
    // this helper; the calling test fails but runs on.
    void pick(TAiMainFrm &f, const QString &typed, const QString &name)
    {
        testsupport::child<QLineEdit>(f, "edtSearch")->setText(typed);
        const auto hits = testsupport::child<QListWidget>(f, "LstSym")->findItems(name, Qt::MatchExactly);
        QVERIFY2(!hits.isEmpty(), qPrintable(name));
        testsupport::child<QListWidget>(f, "LstSym")->setCurrentItem(hits[0]);
        f.LstSymDblClick();
    }
    // The headache visit's findings, 头痛 the primary one.
    void headache(TAiMainFrm &f)
    {
        // No group is chosen before this pick, so it relies on a newly built form whose current
        // group is still ZhuSu. The next line takes chip 0 of that group, which can only be 头痛
        // while nothing else has been picked; picking 失眠 first would make that the primary
        // finding.
        pick(f, QStringLiteral("TT"), QStringLiteral("头痛"));
        f.lblAIClick(f.chipWidgets(Group::ZhuSu).at(0));
        pick(f, QStringLiteral("SM"), QStringLiteral("失眠"));
        f.pnlZhuSuClick(Group::SelSym);
        pick(f, QStringLiteral("TZT"), QStringLiteral("头胀痛"));
        pick(f, QStringLiteral("KK"), QStringLiteral("口苦"));
        f.pnlZhuSuClick(Group::Tongue);
        pick(f, QStringLiteral("SH"), QStringLiteral("舌红"));
        pick(f, QStringLiteral("TH"), QStringLiteral("苔黄"));
        f.pnlZhuSuClick(Group::Pulse);
        pick(f, QStringLiteral("MX"), QStringLiteral("脉弦"));
    }
    void waitLoaded()
    {
        // Open() returns before the content is there; tmr1 is active until it has been loaded.
        // Both conditions are needed, because the timer of a window not yet opened is inactive as
        // well. QTRY_VERIFY keeps the event loop running meanwhile, without which the timer could
        // not fire.
        QTRY_VERIFY(win->isVisible() && !win->tmr1->isActive());
    }
    QStringList chips(const std::array<TPreHerFra *, PreLogic::ChipSet::kChips> &arr)
    {
        // The chips are a fixed array and the spare ones are merely hidden, so the number of herbs
        // has to come from visibility and not from the array's size. Visibility is asked relative
        // to the window, and the parent is checked as well. An entry joins name and dose, as in
        // 川芎8.
        QStringList out;
        for (TPreHerFra *c : arr)
            if (c->isVisibleTo(win.get()) && c->parentWidget()->isVisibleTo(win.get()))
                out << c->lblName->text() + c->edtDosage->text();
        return out;
    }
    QStringList pageHerbs(HerbalEditor *ed)
    {
        // Reads the page's model rather than its widgets, in cell order and without the unit: 茯苓
        // with 12 g gives 茯苓12. The cast is not checked, so the editor must be a TPre_mfrm, as the
        // herbal factory of this test makes it.
        QStringList out;
        for (const PreM::HerbCell &c : dynamic_cast<TPre_mfrm *>(ed)->model.cells)
            if (c.filled())
                out << c.name + c.dosage;
        return out;
    }
    // The headache visit saved with two herbs on its first herbal page.
    TPre_mfrm *savedPage(TAiMainFrm &f)
    {
        headache(f);
        f.pnlPR1Click();
        auto *page = dynamic_cast<TPre_mfrm *>(f.herbalEditor(1));
        page->setPreName(QStringLiteral("自拟方"));
        // A composition is a list of herbs separated by "|", each with id, name, dose and unit
        // separated by commas. This one gives two herbs, which is why the callers find two
        // his_item rows after the save.
        page->SetHerbPre(QStringLiteral("5019,当归,10,g|5020,川芎,6,g"), QStringLiteral("1"));
        page->cbbDay->setCurrentText(QStringLiteral("7"));
        testsupport::click(testsupport::child<TPanel>(f, "pnlSave"));
        return page;
    }
    void openCard(const QString &preId, const QString &preName, int fromType = 1)
    {
        // Fills the request a formula card would send and passes it through the registered hook,
        // so the conversion by PreLogic::RequestFor is tested along with the window. It returns
        // after loading has ended, so the caller can read the chips right away.
        PreOpen o;
        o.from = PreOpen::From::Card;
        o.args.SynId = QStringLiteral("2001");
        o.args.synName = QStringLiteral("肝阳上亢证");
        o.args.preId = preId;
        o.args.preName = preName;
        o.args.FromType = fromType;
        o.args.tre = QStringLiteral("平肝潜阳");
        QVERIFY(ConsultationHooks::openPreWindow(o));
        waitLoaded();
    }

private slots:
    void initTestCase()
    {
        // Has to come first: the window, the tree and the page factories below all take the
        // dictionary of the demo installation.
        QVERIFY(startDemo());
        // As Pages.cpp registers them, on this test's dictionary.
        PrescriptionEditors::herbalFactory.set([this](PrescriptionHost &host, int page) -> HerbalEditor * {
            return new TPre_mfrm(host, page, *dict);
        });
        PrescriptionEditors::patentFactory.set(
            [this](PrescriptionHost &host) -> PatentEditor * { return new TCFFrm(host, *dict); });
        // The form gets a bare pointer and the test keeps the ownership. A new fake is made for
        // each call, so the groups collected for one form do not show up in another.
        PrescriptionEditors::therapyFactory.set([this](PrescriptionHost &) -> TherapyEditor * {
            therapies.push_back(std::make_unique<FakeTherapy>());
            therapy = therapies.back().get();
            return therapy;
        });
        win = std::make_unique<TPreFrm>(*dict);
        ConsultationHooks::preWindow.set([this](const PreOpen &open) { win->Open(PreLogic::RequestFor(open)); });
        // Stands in for the link from the herbal page's search to this window. The alias carries a
        // single id, used both as syndrome and as formula id, and RefLink tells the window that it
        // got a reference formula.
        TPre_mfrm::formulaHook.set([this](TPre_mfrm &, const TAliease &formula) {
            PreLogic::OpenRequest r;
            r.title = r.preName = formula.name;
            r.SynId = r.preId = formula.id;
            r.FromType = PreLogic::FormulaFrom::RefLink;
            win->Open(r);
        });
        tree = std::make_unique<TDiseaseTreeFrm>(dict.get());
        tree->prescribe = [this](const PreLogic::OpenRequest &r) { win->Open(r); };
    }
    void cleanupTestCase()
    {
        // The hooks and the tree's callback call into win, so they are taken away before the
        // window is destroyed; otherwise a late call would reach a null pointer.
        ConsultationHooks::preWindow.set({});
        TPre_mfrm::formulaHook.set({});
        PrescriptionEditors::therapyFactory.set({});
        tree.reset();
        win.reset();
    }
    void init()
    {
        // Runs before each test, so a visit starts without stored herbs, header or prescription
        // record whatever the previous test saved. Those three deletes are limited to the visit,
        // while the decoction rooms are emptied as a whole. The message recorder is cleared too,
        // since the tests compare the full list of messages.
        QVERIFY(inst->exec("tcm", "DELETE FROM his_item WHERE outpatNum = ?", {kVisit}));
        QVERIFY(inst->exec("tcm", "DELETE FROM his_item_lst WHERE outpatNum = ?", {kVisit}));
        QVERIFY(inst->exec("tcm", "DELETE FROM pat_med WHERE outpatNum = ?", {kVisit}));
        QVERIFY(inst->exec("tcm", "DELETE FROM his_decoction_room"));
        rec().clear();
    }

    // The headache visit: AI run, the clinic's own proposal, an adjustment, "应用方剂", the visit's save.
    void proposalToSavedPrescription()
    {
        auto f = form();
        headache(*f);
        testsupport::click(testsupport::child<TPanel>(*f, "pnlAI"));
        // The clinic's own proposal row of the result column.
        TPreNameFrame *own = nullptr;
        // Unused rows of the array are hidden and may hold older data, hence the visibility test.
        // PrSelf 1 marks the clinic's own proposal. The loop does not stop at a hit, so the last
        // matching row is taken.
        for (TPreNameFrame *row : f->results()->ArrPre)
            if (row->isVisibleTo(f.get()) && row->proposal().PrSelf == 1)
                own = row;
        QVERIFY(own);
        QVERIFY(own->lblName->text().startsWith(QStringLiteral("自拟平肝止痛汤")));
        testsupport::click(own);
        waitLoaded();
        QCOMPARE(chips(win->ArrHer).size(), 8);
        QCOMPARE(win->pgPR->tabText(0), QStringLiteral("自拟平肝止痛汤(8味/95克)"));
        QVERIFY(!win->pnlHF->isVisible());
        // The clinic's adjustments whose conditions the findings meet.
        QVERIFY(win->pnlAddjust->isVisible());
        // The label names the findings that met the condition: 口苦 and 舌红 were both picked in
        // headache(), as was 失眠. The third slot stays hidden because no further adjustment
        // applies.
        QCOMPARE(win->ArrHerbAdjust[0]->lblSym->text(), QStringLiteral("口苦，舌红："));
        QCOMPARE(win->ArrHerbAdjust[1]->lblSym->text(), QStringLiteral("失眠："));
        QVERIFY(!win->ArrHerbAdjust[2]->isVisibleTo(win.get()));
        // Adding the adjustment puts two herbs with 20 g together into the formula: 8 herbs and 95
        // g become 10 herbs and 115 g. The button then reads 取消, so the same button takes the
        // adjustment back.
        testsupport::click(win->ArrHerbAdjust[0]->pnlAdd);
        QCOMPARE(win->ArrHerbAdjust[0]->pnlAdd->text(), QStringLiteral("取消"));
        QCOMPARE(win->pgPR->tabText(0), QStringLiteral("自拟平肝止痛汤(10味/115克)"));
        win->ArrHer[3]->edtDosage->setText(QStringLiteral("8"));
        // setText() does not emit textEdited, which Qt reserves for changes by the user, so the
        // signal is sent by hand to make the window take over the dose. The total falls from 115 g
        // to 113 g, as the dose goes from 10 to 8.
        emit win->ArrHer[3]->edtDosage->textEdited(QStringLiteral("8"));
        QCOMPARE(win->pgPR->tabText(0), QStringLiteral("自拟平肝止痛汤(10味/113克)"));
        QCoreApplication::processEvents();
        testsupport::grabIfAsked(win.get(), QStringLiteral("pre_proposal"));
        QVERIFY2(testsupport::layoutProblems(win.get(), {QStringLiteral("g")}).isEmpty(), qPrintable(testsupport::layoutProblems(win.get(), {QStringLiteral("g")}).join('\n')));

        // This button only hands the formula to the consultation form: herbs, name, dose count,
        // treatment and the syndrome as a diagnosis chip. The database is written later, by the
        // form's own save.
        testsupport::click(win->pnlSave);
        QVERIFY(!win->isVisible());
        QVERIFY(rec().messages().isEmpty());
        QCOMPARE(pageHerbs(f->herbalEditor(1)).size(), 10);
        QVERIFY(pageHerbs(f->herbalEditor(1)).contains(QStringLiteral("川芎8")));
        QCOMPARE(f->herbalEditor(1)->preName(), QStringLiteral("自拟平肝止痛汤"));
        QCOMPARE(f->herbalEditor(1)->doseCount(), 6);
        QCOMPARE(testsupport::child<QLineEdit>(*f, "edtTre")->text(), QStringLiteral("平肝潜阳，通络止痛"));
        QCOMPARE(f->chips().count(Group::Diagnosis), 1);
        QCOMPARE(f->chips().chip(Group::Diagnosis, 0).caption, QStringLiteral("肝阳上亢证"));
        QCOMPARE(testsupport::child<TPanel>(*f, "pnlPR1")->text(), QStringLiteral("方剂(10味)"));
        // The window starts anew next time.
        QCOMPARE(win->title(), QStringLiteral("方剂"));
        QCOMPARE(win->model.PrSelf, 1);

        testsupport::click(testsupport::child<TPanel>(*f, "pnlSave"));
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND grpNo = 1", {kVisit}), 10);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item_lst WHERE outpatNum = ?", {kVisit}), 1);
        QCOMPARE(text("SELECT prename1 FROM pat_med WHERE outpatNum = ?", {kVisit}), QStringLiteral("自拟平肝止痛汤"));
        // The stored amount is the dose times the number of doses: 113 g a day's dose times the 6
        // doses checked above gives 678.
        QCOMPARE(text("SELECT SUM(itemNum) FROM his_item WHERE outpatNum = ? AND grpNo = 1", {kVisit}),
                 QStringLiteral("678"));
    }

    // Over stored rows: the deletes go with the save; a paid row refuses.
    void applyOverStoredRows()
    {
        auto f = form();
        TPre_mfrm *page = savedPage(*f);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND grpNo = 1", {kVisit}), 2);
        // Kept from before the formula is replaced, to show later that the eleven new rows are
        // stored under the same prescription number and no second header is made.
        const QString prNo = page->prNo();
        QVERIFY(!prNo.isEmpty());

        openCard(QStringLiteral("3001"), QStringLiteral("天麻钩藤饮"));
        QCOMPARE(chips(win->ArrHer).size(), 11);
        testsupport::click(win->pnlSave);
        QCOMPARE(pageHerbs(f->herbalEditor(1)).size(), 11);
        QCOMPARE(page->preName(), QStringLiteral("天麻钩藤饮"));
        // Nothing written yet: the stored rows go with the visit's save.
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND grpNo = 1", {kVisit}), 2);
        rec().clear();
        testsupport::click(testsupport::child<TPanel>(*f, "pnlSave"));
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND grpNo = 1", {kVisit}), 11);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND prNo = ?", {kVisit, prNo}), 11);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND itemName = '当归'", {kVisit}), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item_lst WHERE outpatNum = ?", {kVisit}), 1);
        QCOMPARE(text("SELECT prename1 FROM pat_med WHERE outpatNum = ?", {kVisit}), QStringLiteral("天麻钩藤饮"));

        // A paid herb: the page cannot give way; nothing changes and the window stays.
        QVERIFY(inst->exec("tcm", "UPDATE his_item SET feeState = 1 WHERE outpatNum = ? AND itemName = '天麻'", {kVisit}));
        // The fee state was changed behind the form's back, so the visit is opened again for the
        // page to learn that one of its rows is paid.
        openVisit(*f);
        QCOMPARE(pageHerbs(f->herbalEditor(1)).size(), 11);
        f->pnlPR1Click();
        openCard(QStringLiteral("3002"), QStringLiteral("镇肝熄风汤"));
        // Drops messages from reopening the visit and the window, so the refusal must be the
        // single message of this click.
        rec().clear();
        testsupport::click(win->pnlSave);
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("已收费，不能删除")});
        QVERIFY(win->isVisible());
        QCOMPARE(f->herbalEditor(1)->preName(), QStringLiteral("天麻钩藤饮"));
        QCOMPARE(pageHerbs(f->herbalEditor(1)).size(), 11);
        // The refused apply leaves the shared window open, so it is closed here before the next
        // test uses it.
        win->imgCloseClick();
    }

    void dosesMustBeNumbers()
    {
        auto f = form();
        f->pnlPR1Click();
        PreOpen o;
        o.from = PreOpen::From::Proposal;
        // 适量 is no number. One such dose stops the whole apply: the valid 当归 does not reach the
        // page either, which the empty page below shows.
        o.args.gHerbIds = QStringLiteral("5019,当归,10,g|5020,川芎,适量,g");
        o.args.preName = QStringLiteral("佛手散");
        QVERIFY(ConsultationHooks::openPreWindow(o));
        waitLoaded();
        testsupport::click(win->pnlSave);
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("川芎剂量只能为数字")});
        QVERIFY(win->isVisible());
        QVERIFY(pageHerbs(f->herbalEditor(1)).isEmpty());
        win->imgCloseClick();
    }

    // "合方": the window's formula with the page's herbs in the preview, "确定" into the page.
    void combinedFormula()
    {
        auto f = form();
        f->pnlPR1Click();
        auto *page = dynamic_cast<TPre_mfrm *>(f->herbalEditor(1));
        page->setPreName(QStringLiteral("四君子汤"));
        page->SetHerbPre(QStringLiteral("5004,人参,9,g|5008,白术,9,g|5010,茯苓,9,g"), QStringLiteral("1"));
        PreOpen o;
        o.from = PreOpen::From::Proposal;
        o.args.gHerbIds = QStringLiteral("5010,茯苓,12,g|5031,陈皮,6,g");
        o.args.preName = QStringLiteral("二陈汤");
        // The combine button depends on what the page already holds. It is asked after the three
        // herbs were set; on an empty page the button would not be offered.
        o.showHF = f->herbalEditor(1)->ChkHerb();
        QVERIFY(ConsultationHooks::openPreWindow(o));
        waitLoaded();
        QVERIFY(win->pnlHF->isVisible());
        testsupport::click(win->pnlHF);
        TPreViewFrm *preview = win->PreViewFrm;
        QVERIFY(preview && preview->isVisible());
        QVERIFY(!win->isVisible());
        QCOMPARE(preview->Pre_mfrm3->preName(), QStringLiteral("四君子汤合二陈汤"));
        // The window's herbs come first, then those of the page that it lacks. 茯苓 is in both and
        // appears once, with the window's 12 g and not the page's 9 g.
        QCOMPARE(pageHerbs(preview->Pre_mfrm3),
                 (QStringList{"茯苓12", "陈皮6", "人参9", "白术9"}));
        QVERIFY(!preview->Pre_mfrm3->pnlUseway->isVisible());
        QCoreApplication::processEvents();
        testsupport::grabIfAsked(preview, QStringLiteral("pre_combined"));
        // A name typed there and never picked stops "确定" rather than being left behind.
        QLineEdit *typed = preview->Pre_mfrm3->arrHerb[4]->edtName;
        // Four herbs fill cells 0 to 3, so cell 4 is the first free one. Real key events are sent,
        // which leaves a typed name in the field without a herb chosen for it.
        QTest::keyClicks(typed, QStringLiteral("xyz"));
        rec().clear();
        testsupport::click(preview->pnlSave);
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("xyz没有收录")});
        QVERIFY(preview->isVisible());
        QCOMPARE(pageHerbs(f->herbalEditor(1)), (QStringList{"人参9", "白术9", "茯苓9"}));
        // Emptying the field by keys removes the obstacle, and the same button then goes through.
        typed->selectAll();
        QTest::keyClick(typed, Qt::Key_Backspace);
        testsupport::click(preview->pnlSave);
        QVERIFY(!preview->isVisible());
        QCOMPARE(page->preName(), QStringLiteral("四君子汤合二陈汤"));
        // Herbs the page holds keep their dose; the others are added.
        QCOMPARE(pageHerbs(f->herbalEditor(1)), (QStringList{"人参9", "白术9", "茯苓9", "陈皮6"}));
    }

    // The herbal page's formula pick: one reference formula with its caution.
    void formulaPickedOnThePage()
    {
        auto f = form();
        f->pnlPR1Click();
        auto *page = dynamic_cast<TPre_mfrm *>(f->herbalEditor(1));
        page->SearchHerb(QStringLiteral("ZGXF"));
        int line = -1;
        // The search can return other entries as well, so the line is found by its text and not by
        // a fixed position. Picking it calls formulaHook, which opens the window.
        for (int i = 0; i < page->model.search.lines.size(); ++i)
            if (page->model.search.lines[i].text == QStringLiteral("镇肝熄风汤"))
                line = i;
        QVERIFY(line >= 0);
        page->pickLine(line);
        waitLoaded();
        QCOMPARE(win->title(), QStringLiteral("镇肝熄风汤"));
        QVERIFY(win->pnlRelPreLst->isVisible());
        QCOMPARE(win->ArrLblPre[0]->text(), QStringLiteral("镇肝熄风汤"));
        QCOMPARE(win->memTaboo->toPlainText(), QStringLiteral("【注意事项】\n镇肝熄风汤\n脾虚便溏者慎用；孕妇慎用（含牛膝、代赭石）；"
                                                                  "小儿按年龄减量：新生儿约用成人量的1/6，1岁以下约1/3，1～3岁约1/2，4～13岁约2/3"));
        QCOMPARE(chips(win->ArrHer).size(), 12);
        testsupport::click(win->pnlSave);
        QCOMPARE(page->preName(), QStringLiteral("镇肝熄风汤"));
        QCOMPARE(pageHerbs(f->herbalEditor(1)).size(), 12);
    }

    // A syndrome chip's formulas: the reference list, the unconditional adjustments, a link choice.
    void referenceList()
    {
        auto f = form();
        PreOpen o;
        o.from = PreOpen::From::SynChip;
        o.title = QStringLiteral("肝阳上亢证 方剂");
        o.args.SynId = QStringLiteral("2001");
        o.PreType = 1;
        o.width = 1150;
        o.relatedList = true;
        QVERIFY(ConsultationHooks::openPreWindow(o));
        waitLoaded();
        QCOMPARE(win->title(), QStringLiteral("肝阳上亢证 方剂"));
        QVERIFY(win->ArrLblPre[0]->isVisible() && win->ArrLblPre[1]->isVisible());
        QCOMPARE(win->ArrLblPre[1]->text(), QStringLiteral("镇肝熄风汤"));
        QCOMPARE(win->ArrHerbAdjust[0]->lblSym->text(), QStringLiteral("失眠多梦："));
        QCOMPARE(win->ArrHerbAdjust[1]->lblSym->text(), QStringLiteral("头痛甚："));
        // The window is not waited for after this click: a choice from the list changes the
        // formula at once, unlike opening the window. Only the six characters up to the bracket
        // are compared below, leaving out the herb count and weight.
        testsupport::click(win->ArrLblPre[1]);
        QCOMPARE(win->pgPR->tabText(0).left(6), QStringLiteral("镇肝熄风汤("));
        QVERIFY(win->memTaboo->toPlainText().contains(QStringLiteral("脾虚便溏者慎用")));
        QCoreApplication::processEvents();
        testsupport::grabIfAsked(win.get(), QStringLiteral("pre_reference"));
        QVERIFY2(testsupport::layoutProblems(win.get(), {QStringLiteral("g")}).isEmpty(), qPrintable(testsupport::layoutProblems(win.get(), {QStringLiteral("g")}).join('\n')));
        // The syndrome chip's list adds no syndrome chip.
        f->pnlPR1Click();
        // The herbal page was chosen after the window had been opened, so the target page is
        // determined when this button is clicked and not at opening.
        testsupport::click(win->pnlSave);
        QCOMPARE(f->chips().count(Group::Diagnosis), 0);
        QCOMPARE(pageHerbs(f->herbalEditor(1)).size(), 12);
    }

    // An acupuncture proposal; ticked groups go to the therapy page.
    void acupunctureGroups()
    {
        auto f = form();
        PreOpen o;
        o.from = PreOpen::From::Card;
        o.args.SynId = QStringLiteral("2001");
        o.args.preId = QStringLiteral("3001");
        o.args.preName = QStringLiteral("天麻钩藤饮");
        o.args.FromType = 1;
        // The acupuncture groups are looked up with the primary finding, which openCard() does not
        // pass; that is why the request is filled in here by hand.
        o.PrimaryId = QStringLiteral("1311");
        QVERIFY(ConsultationHooks::openPreWindow(o));
        waitLoaded();
        QVERIFY(win->pgPR->isTabVisible(2));
        TPreAcuFra *g1 = win->arrOpe_MModFra[0];
        QCOMPARE(g1->chkSel->text(), QStringLiteral("主穴"));
        QCOMPARE(g1->sg->rowCount(), 4);
        // isVisible() is false for a widget on a tab that is not in front, so the tab has to be
        // brought forward before the second group is checked.
        win->pgPR->setCurrentWidget(win->tsAcu);
        QVERIFY(win->arrOpe_MModFra[1]->isVisible());
        QCOMPARE(win->arrOpe_MModFra[1]->chkSel->text(), QStringLiteral("配穴"));
        QCoreApplication::processEvents();
        testsupport::grabIfAsked(win.get(), QStringLiteral("pre_acupuncture"));
        // Two groups are on offer and one is ticked, so exactly one may arrive at the therapy
        // page, with its four points.
        g1->chkSel->setChecked(true);
        f->pnlPr3Click(); // not a herbal tab: no herbs applied, the groups still are
        testsupport::click(win->pnlSave);
        QVERIFY(therapy);
        QCOMPARE(therapy->groups.size(), 1);
        QCOMPARE(therapy->groups[0].title, QStringLiteral("主穴"));
        QCOMPARE(therapy->groups[0].rows.size(), 4);
        QCOMPARE(therapy->groups[0].rows[0].cls, QStringLiteral("疾病针灸"));
        QVERIFY(!therapy->groups[0].rows[0].itemId.isEmpty());
        QVERIFY(pageHerbs(f->herbalEditor(1)).isEmpty());
    }

    // The formula tree: folders, a master formula, "生成处方", the clinic's own formula, maintenance.
    void formulaTree()
    {
        auto f = form();
        tree->setMaintenance(false);
        QCOMPARE(tree->pnlSave->text(), QStringLiteral("生成处方"));
        tree->show();
        tree->GetDiseaseTree();
        QTreeWidget *tv = tree->tvDisease;
        QCOMPARE(tv->topLevelItemCount(), 4);
        QCOMPARE(tv->topLevelItem(0)->text(0), QStringLiteral("疾病"));
        QTreeWidgetItem *main = tv->topLevelItem(2);
        QCOMPARE(main->text(0), QStringLiteral("主症"));
        QTreeWidgetItem *dizzy = child(main, QStringLiteral("头晕"));
        QVERIFY(dizzy);
        tv->setCurrentItem(dizzy);
        // Setting the current item does not count as a click, so the handler is called directly.
        // It fills the folder with its formulas; the leaf looked up next does not have to exist
        // before.
        tree->tvDiseaseClick();
        QTreeWidgetItem *leaf = child(dizzy, QStringLiteral("天麻钩藤饮"));
        QVERIFY(leaf);
        // A folder is no formula.
        rec().clear();
        testsupport::click(tree->pnlSave);
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("选择一个方剂")});
        tv->setCurrentItem(leaf);
        tree->tvDiseaseClick();
        QVERIFY(tree->edtPr->toPlainText().startsWith(QStringLiteral("天麻钩藤饮")));
        // Row 0 lies above the first herb, so herb n stands in row n: the eleven herbs take rows 1
        // to 11, and one more row follows them.
        QCOMPARE(tree->sgHerb->rowCount(), 13);
        QCOMPARE(EditorGrid::text(tree->sgHerb, 1, 1), QStringLiteral("天麻"));
        // A disease department expands to its diseases; 头痛 has no master formula of its own.
        QTreeWidgetItem *internal = child(tv->topLevelItem(0), QStringLiteral("内科"));
        tv->setCurrentItem(internal);
        tree->tvDiseaseClick();
        QVERIFY(child(internal, QStringLiteral("眩晕")));
        // Opening the department moved the selection to a folder, so the formula is selected again
        // before it is shown and turned into a prescription.
        tv->setCurrentItem(leaf);
        tree->tvDiseaseClick();
        QCoreApplication::processEvents();
        testsupport::grabIfAsked(tree.get(), QStringLiteral("tree_prescribe"));
        QVERIFY2(testsupport::layoutProblems(tree.get()).isEmpty(), qPrintable(testsupport::layoutProblems(tree.get()).join('\n')));

        tv->setCurrentItem(leaf);
        rec().clear();
        testsupport::click(tree->pnlSave);
        waitLoaded();
        QVERIFY(tree->isVisible());
        QCOMPARE(win->model.FromType, PreLogic::FormulaFrom::Master);
        QCOMPARE(win->model.synName, QStringLiteral("头晕"));
        QCOMPARE(chips(win->ArrHer).size(), 11);
        win->imgCloseClick();

        // The clinic's own formulas, with their adjustments.
        QTreeWidgetItem *own = tv->topLevelItem(3);
        QCOMPARE(own->text(0), QStringLiteral("本医馆自建验方"));
        QTreeWidgetItem *headacheOwn = child(own, QStringLiteral("头痛"));
        QVERIFY(headacheOwn);
        tv->setCurrentItem(headacheOwn);
        tree->tvDiseaseClick();
        QTreeWidgetItem *ownLeaf = child(headacheOwn, QStringLiteral("肝阳上亢证"));
        QVERIFY(ownLeaf);
        tv->setCurrentItem(ownLeaf);
        tree->tvDiseaseClick();
        QVERIFY(tree->SelfType);
        // The findings are entered only now because the adjustments shown depend on them; without
        // them the first adjustment slot checked below could not be expected.
        headache(*f);
        win->setConsultation(f.get());
        testsupport::click(tree->pnlSave);
        waitLoaded();
        QCOMPARE(win->model.PrSelf, 1);
        QCOMPARE(win->model.preName, QStringLiteral("自拟平肝止痛汤"));
        QVERIFY(win->ArrHerbAdjust[0]->isVisibleTo(win.get()));
        win->imgCloseClick();

        // Maintenance: the paste refuses unknown herbs, the save writes the composition enciphered.
        tree->setMaintenance(true);
        QCOMPARE(tree->pnlSave->text(), QStringLiteral("保存"));
        tv->setCurrentItem(leaf);
        tree->tvDiseaseClick();
        QApplication::clipboard()->setText(QStringLiteral("天麻 9克，不知草5g"));
        rec().clear();
        tree->N3Click();
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("不知草未收录")});
        // The paste is refused as a whole: 天麻 is known, but the unknown herb beside it keeps the
        // grid as it was, with 钩藤 still in row 2.
        QCOMPARE(EditorGrid::text(tree->sgHerb, 2, 1), QStringLiteral("钩藤"));
        QApplication::clipboard()->setText(QStringLiteral("天麻 9克，钩藤15g"));
        tree->N3Click();
        // Both 克 and g are accepted as units, and a space before the dose does no harm. The paste
        // sets the doses of herbs already in the grid and leaves the other rows in place, as the
        // count after the save shows.
        QCOMPARE(EditorGrid::text(tree->sgHerb, 2, 2), QStringLiteral("15"));
        // Row 11 is the eleventh and last herb; N5Click() clears the row of the current cell.
        tree->sgHerb->setCurrentCell(11, 1);
        tree->N5Click();
        QCOMPARE(EditorGrid::text(tree->sgHerb, 11, 1), QString());
        rec().clear();
        // The save changes the master formula in the demo database, and init() does not restore
        // it. A test that needs the full eleven herbs from the tree has to run before this one.
        testsupport::click(tree->pnlSave);
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
        const int key = tree->gridKey();
        const QString stored = text("SELECT herbids FROM syn_master_her WHERE synid = ?", {key});
        const QString plain = inst->dm().cipher().DeCrypt(stored);
        QVERIFY(plain.contains(QStringLiteral("钩藤,15,g")));
        // Eleven herbs less the one removed leaves ten entries between the separators. The single
        // row checked next shows that the save replaced the old composition instead of adding a
        // second.
        QCOMPARE(plain.split('|').size(), 10);
        QCOMPARE(count("SELECT COUNT(*) FROM syn_master_her WHERE synid = ?", {key}), 1);
        QCoreApplication::processEvents();
        testsupport::grabIfAsked(tree.get(), QStringLiteral("tree_maintenance"));
        tree->close();
    }

    // A page emptied of its stored rows: the save writes its deletes (and drops its header).
    void emptiedPageSavesItsDeletes()
    {
        auto f = form();
        TPre_mfrm *page = savedPage(*f);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND grpNo = 1", {kVisit}), 2);
        // The entry is taken by its position in the page's menu, so it must stay the first action
        // there.
        page->pm->actions().first()->trigger(); // "全部删除"
        QVERIFY(page->GetPr().isEmpty());
        rec().clear();
        // The page now has no herbs, yet the save must not pass over it: the two rows stored by
        // savedPage() are still in the database until its deletes are run.
        testsupport::click(testsupport::child<TPanel>(*f, "pnlSave"));
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND grpNo = 1", {kVisit}), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item_lst WHERE outpatNum = ?", {kVisit}), 0);
    }
};

// Creates the QApplication that the widgets need and runs the private slots in the order in which
// they are declared.
QTEST_MAIN(TestPre)
#include "tst_pre.moc"
