// The classical formula library "专科验方": the tree read a level at a time, a formula's texts and
// herbs, "保存修改", "生成处方" into the formula window, and the menu entries of "知识库维护".
#include "common/InstallFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "core/LoginLogic.h"
#include "core/MainWin.h"
#include "knowledge/HerbUpt.h"
#include "knowledge/KnowledgeHooks.h"
#include "knowledge/Pages.h"
#include "knowledge/QKFDb.h"
#include "knowledge/QKFDbLogic.h"
#include "prescriptions/Pages.h"
#include "prescriptions/Pre.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Compares column 0 of the direct children exactly, so a label has to carry its blank and
// full-width brackets. The library fills a folder when it is clicked, so the parent must have gone
// through tvClick first; before that, or for an unknown label, the result is null.
QTreeWidgetItem *child(QTreeWidgetItem *parent, const QString &text)
{
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}
// The same exact match among the root folders, which are there without a click.
QTreeWidgetItem *top(QTreeWidget *tv, const QString &text)
{
    for (int i = 0; i < tv->topLevelItemCount(); ++i)
        if (tv->topLevelItem(i)->text(0) == text)
            return tv->topLevelItem(i);
    return nullptr;
}
} // namespace

// Each test works on its own installation, held in inst, and calls the window's handlers directly.
// What the program reports is read back through rec(), what it stores through queries on inst.
// Folders are read on click, so rows a test adds must be in the database before their folder is
// opened.
class TestQKFDb : public QObject, public InstallFixture {
    Q_OBJECT

private:
    // A formula of the library whose herbs are not entered yet: texts only.
    void addFormulaWithoutHerbs()
    {
        // ParentID 3 files the formula under "温里剂", where the tests look for it. A failed QVERIFY
        // leaves just this helper; the calling test goes on.
        QVERIFY(inst->exec(QStringLiteral("tcm"),
                           QStringLiteral("INSERT INTO ChsFormulae (id, name, ParentID, Function, MainFunction) "
                                          "VALUES (99, '大建中汤 （金匮要略）', 3, '温中补虚，降逆止痛。', '中阳衰弱，阴寒内盛之脘腹疼痛。')")));
    }

private slots:
    void init()
    {
        TestInstall::Options o;
        // The tests find folders, formulas, herbs and the manager's account in the demo data, by
        // fixed names and counts.
        o.demo = true;
        inst = std::make_unique<TestInstall>(o);
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
    }
    void cleanup()
    {
        inst.reset();
        // The hook outlives the test function, while the opener set in prescribe() refers to that
        // test's local strings. Clearing it here keeps a later test from calling into them, and
        // gives prescribe() its start without a formula window.
        KnowledgeHooks::formulaOpener.set(nullptr);
    }

    void markers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("formulaDir");
        // Two shapes count as a mark: a number after a dash at the end ("清热剂-3") and a number
        // inside "第…卷". A name without a number does not, and neither does a dash followed by 0.
        QTest::newRow("-3") << "清热剂-3" << true;
        QTest::newRow("-17") << "卷-17" << true;
        QTest::newRow("25") << "第25卷" << true;
        QTest::newRow("none") << "伤寒名方" << false;
        QTest::newRow("-0") << "目录-0" << false;
    }
    void markers()
    {
        QFETCH(QString, name);
        QFETCH(bool, formulaDir);
        QCOMPARE(QKFDbLogic::isFormulaDirName(name), formulaDir);
    }

    void formulaName_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        // The first label is cut at the blank, the second at the full-width bracket because no
        // blank precedes it, and the third has neither and comes back whole.
        QTest::newRow("blank") << "桂枝汤 （伤寒论）" << "桂枝汤";
        QTest::newRow("bracket") << "理中丸（伤寒论）" << "理中丸";
        QTest::newRow("plain") << "四逆汤" << "四逆汤";
    }
    void formulaName()
    {
        QFETCH(QString, label);
        QFETCH(QString, name);
        QCOMPARE(QKFDbLogic::formulaName(label), name);
    }

    // Folders open a level at a time: a marked folder and one without sub-folders list formulas at once.
    void browse()
    {
        TQKFDbFrm f;
        f.show();
        QCOMPARE(f.tv->topLevelItemCount(), 3);
        QTreeWidgetItem *classics = top(f.tv, "伤寒名方");
        // A folder not clicked yet has no children, so nothing below the roots was read in
        // advance.
        QCOMPARE(classics->childCount(), 0);
        f.tvClick(classics);
        QCOMPARE(classics->childCount(), 3);
        QTreeWidgetItem *hot = child(classics, "清热剂-3");
        f.tvClick(hot);
        // The mark "-3" makes this click list the two formulas of the folder.
        QCOMPARE(hot->childCount(), 2);
        QTreeWidgetItem *tonic = top(f.tv, "补益剂");
        f.tvClick(tonic);
        // "补益剂" carries no mark, but it has no sub-folders either, so the first click already
        // brings its three formulas.
        QCOMPARE(tonic->childCount(), 3);
        QVERIFY(child(tonic, "四君子汤 （太平惠民和剂局方）"));
        // A second click reads nothing again.
        f.tvClick(tonic);
        QCOMPARE(tonic->childCount(), 3);

        QTreeWidgetItem *baihu = child(hot, "白虎汤 （伤寒论）");
        f.tvClick(baihu);
        QCOMPARE(f.lblPre->text(), QStringLiteral("白虎汤 （伤寒论）"));
        QVERIFY(f.memFunction->toPlainText().startsWith(QStringLiteral("清热生津。")));
        QVERIFY(f.memMainFunction->toPlainText().startsWith(QStringLiteral("气分热盛证")));
        // Row 0 holds the titles, so four herbs make five rows, and "粳米" in row 4 is the last.
        QCOMPARE(f.sgHerb->rowCount(), 5);
        QCOMPARE(f.sgHerb->item(0, 1)->text(), QStringLiteral("中药名"));
        QCOMPARE(f.sgHerb->item(1, 1)->text(), QStringLiteral("石膏"));
        QCOMPARE(f.sgHerb->item(1, 2)->text(), QStringLiteral("50"));
        QCOMPARE(f.sgHerb->item(1, 3)->text(), QStringLiteral("克"));
        QCOMPARE(f.sgHerb->item(4, 1)->text(), QStringLiteral("粳米"));
        QCOMPARE(f.sgHerb->editTriggers(), QAbstractItemView::NoEditTriggers);
        testsupport::grabIfAsked(&f, QStringLiteral("classic-library"));
    }

    // "生成处方": the herbs go to the formula window under the name before the blank; a formula without
    // herbs hands one entry of four empty fields. No window installed: "该功能模块未安装".
    void prescribe()
    {
        addFormulaWithoutHerbs();
        TQKFDbFrm f;
        f.show();
        QTreeWidgetItem *classics = top(f.tv, "伤寒名方");
        f.tvClick(classics);
        QTreeWidgetItem *ext = child(classics, "解表剂-1");
        f.tvClick(ext);
        f.tvClick(child(ext, "桂枝汤 （伤寒论）"));
        f.Button1Click();
        // Without an opener the button reports the missing module and leaves the library open, so
        // the formula stays chosen for the next try.
        QCOMPARE(rec().messages(), QStringList{"该功能模块未安装"});
        QVERIFY(f.isVisible());

        QString herbs, name;
        KnowledgeHooks::formulaOpener.set([&](const QString &h, const QString &n) { herbs = h; name = n; });
        f.Button1Click();
        QCOMPARE(name, QStringLiteral("桂枝汤"));
        // Herbs are joined with "|" and the four fields of each with commas: id, name, dosage,
        // unit. "桂枝" thus arrives as its id followed by ",桂枝,9,克".
        const QStringList entries = herbs.split('|');
        QCOMPARE(entries.size(), 5);
        QVERIFY(entries[0].endsWith(QStringLiteral(",桂枝,9,克")));
        const auto id = inst->query("tcm", "SELECT id FROM herb WHERE name = '桂枝'");
        // The first field must be the id from the table herb, so it is compared with a query by
        // name instead of a fixed number.
        QCOMPARE(entries[0].section(',', 0, 0), id->text(0, 0));
        // A successful hand-over hides the library, which is why the test shows it again before
        // the next formula.
        QVERIFY(!f.isVisible());

        f.show();
        QTreeWidgetItem *warm = top(f.tv, "温里剂");
        f.tvClick(warm);
        f.tvClick(child(warm, "大建中汤 （金匮要略）"));
        // Without herbs the grid still has the title row and one blank row. That blank row is what
        // gets handed over: three commas between four empty fields.
        QCOMPARE(f.sgHerb->rowCount(), 2);
        f.Button1Click();
        QCOMPARE(herbs, QStringLiteral(",,,"));
        QCOMPARE(name, QStringLiteral("大建中汤"));
    }

    // Through the program's own formula window: "桂枝汤 （伤寒论）" opens as "桂枝汤" with its five herbs; a
    // formula without herbs as one empty chip.
    void formulaWindow()
    {
        registerPrescriptionPages();
        addFormulaWithoutHerbs();
        TQKFDbFrm f;
        f.show();
        QTreeWidgetItem *classics = top(f.tv, "伤寒名方");
        f.tvClick(classics);
        QTreeWidgetItem *ext = child(classics, "解表剂-1");
        f.tvClick(ext);
        f.tvClick(child(ext, "桂枝汤 （伤寒论）"));
        f.Button1Click();
        QVERIFY(PreFrm && PreFrm->isVisible());
        // The timer's handler is called by hand, so name and herbs can be compared at once without
        // waiting for the timer.
        PreFrm->tmr1Timer();
        QCOMPARE(PreFrm->model.preName, QStringLiteral("桂枝汤"));
        auto shown = [] {
            QStringList names;
            // The model may hold chips that are not shown; skipping them leaves the herbs the user
            // sees, in their order.
            for (const auto &c : PreFrm->model.herbs.chips)
                if (c.shown)
                    names << c.name;
            return names;
        };
        QCOMPARE(shown(), (QStringList{"桂枝", "白芍", "生姜", "大枣", "炙甘草"}));
        testsupport::grabIfAsked(PreFrm, QStringLiteral("classic-library-prescribed"));

        f.show();
        QTreeWidgetItem *warm = top(f.tv, "温里剂");
        f.tvClick(warm);
        f.tvClick(child(warm, "大建中汤 （金匮要略）"));
        f.Button1Click();
        PreFrm->tmr1Timer();
        QCOMPARE(PreFrm->model.preName, QStringLiteral("大建中汤"));
        // The expected list has one empty name. An empty list would mean no chip at all, which is
        // a different result.
        QCOMPARE(shown(), QStringList{QString()});
        // The formula window goes before cleanup() drops the installation it was opened on.
        delete PreFrm;
    }

    // "保存修改" stores both texts of the formula shown; before any formula it stores nothing.
    void saveTexts()
    {
        TQKFDbFrm f;
        f.show();
        f.Button2Click();
        QCOMPARE(rec().messages(), QStringList{"保存失败"});
        QTreeWidgetItem *tonic = top(f.tv, "补益剂");
        f.tvClick(tonic);
        f.tvClick(child(tonic, "四君子汤 （太平惠民和剂局方）"));
        f.memFunction->setPlainText("益气健脾，和胃。");
        // The apostrophe would end a quoted SQL string early if the text were pasted into the
        // statement, so the text has to come back from the table unchanged.
        f.memMainFunction->setPlainText("脾胃气虚证's 注");
        f.Button2Click();
        QCOMPARE(rec().messages().last(), QStringLiteral("保存成功"));
        const auto r = inst->query("tcm", "SELECT Function, MainFunction FROM ChsFormulae WHERE name LIKE '四君子汤%'");
        QCOMPARE(r->text(0, 0), QStringLiteral("益气健脾，和胃。"));
        QCOMPARE(r->text(0, 1), QStringLiteral("脾胃气虚证's 注"));
    }

    // "知识库维护" offers both windows to the manager only.
    void menuEntries()
    {
        registerKnowledgePages();
        testsupport::stubMissingSheetPages();
        TMainWinFrm w;
        SignedInUser u;
        QCOMPARE(SignIn::authenticate(QStringLiteral("13800000005"), QStringLiteral("gl123456"), &u), SignIn::Outcome::Ok);
        // The visibility of the menu and the two entries triggered below depend on the role this
        // user brings along.
        w.setUser(u);
        QVERIFY(w.N27->isVisible());
        w.nHerbUpt->trigger();
        auto *herbs = qobject_cast<THerbUptFrm *>(w.form(QStringLiteral("THerbUptFrm")));
        QVERIFY(herbs && herbs->isVisible());
        QCOMPARE(herbs->windowTitle(), QStringLiteral("药品"));
        QVERIFY(herbs->tvDrug->topLevelItemCount() > 0);
        w.nQKFDb->trigger();
        auto *lib = qobject_cast<TQKFDbFrm *>(w.form(QStringLiteral("TQKFDbFrm")));
        QVERIFY(lib && lib->isVisible());
        QCOMPARE(lib->windowTitle(), QStringLiteral("专科验方"));
        QCOMPARE(lib->tv->topLevelItemCount(), 3);

        // The role changes while the menu is already built and the library already open, so the
        // refusal must come from a check made when the entry is triggered.
        w.role = QStringLiteral("中医师");
        w.nQKFDb->trigger();
        QCOMPARE(rec().messages().last(), QStringLiteral("无此模块权限"));
    }
};

// Creates the application object the widgets need and runs the private slots. The moc include
// below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestQKFDb)
#include "tst_qkfdb.moc"
