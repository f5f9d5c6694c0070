// The acupuncture plan and acupoint editors on a demo installation, and their menu entries, which only
// the manager sees; grabs (VORN_GRAB_DIR).
#include "common/DemoFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "core/Dictionary.h"
#include "core/Icons.h"
#include "core/LoginLogic.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "knowledge/AcuUpt.h"
#include "knowledge/AcuUptLogic.h"
#include "knowledge/OpeUpt.h"
#include "knowledge/Pages.h"
#include "knowledge/Search.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

using testsupport::child;

// Drives the plan and acupoint editors through their own controls and compares what they show with
// what the database returns. One demo installation, started in initTestCase(), serves all the
// tests, so points and texts saved by one remain for those after it. Each test builds its own form
// and calls FormShow() before it looks for a tree node. Results are read back through
// OpeUpt::Load(), AcuUpt::FindByName() or SQL counts, so a value that only reached the screen does
// not pass.
class TestKnowledgeEditors : public QObject, public DemoFixture {
    Q_OBJECT

    static QTreeWidgetItem *node(QTreeWidget *tv, const QString &text)
    {
        // Without MatchRecursive only the top-level nodes would be searched. If a name occurs more
        // than once, the first hit is taken.
        const auto hits = tv->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return hits.isEmpty() ? nullptr : hits[0];
    }

private slots:
    // Runs once before the tests; if it fails, Qt Test runs none of them.
    void initTestCase()
    {
        QVERIFY(startDemo());
    }

    // Qt Test calls a _data slot before the test of the same name and runs that test once for each
    // row.
    void menuForTheManagerOnly_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("shown");
        QTest::newRow("管理") << QStringLiteral("管理") << true;
        QTest::newRow("中医师") << QStringLiteral("中医师") << false;
        QTest::newRow("前台") << QStringLiteral("前台") << false;
    }
    void menuForTheManagerOnly()
    {
        QFETCH(QString, role);
        QFETCH(bool, shown);
        TMainWinFrm w;
        SignedInUser u{QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("维恩示范中医诊所"),
                       QStringLiteral("陈建国"), QString(), role};
        w.setUser(u);
        QCOMPARE(w.N27->isVisible(), shown);
        // The other roles are done once the menu entry is known to be hidden; only the manager's
        // row goes on to open the editors.
        if (!shown)
            return;
        // Has to come before the two menu clicks, which open forms the main window finds by class
        // name.
        registerKnowledgePages();
        w.nOpeUptClick();
        auto *ope = qobject_cast<TOpeUptFrm *>(w.form(QStringLiteral("TOpeUptFrm")));
        QVERIFY(ope && ope->isVisible());
        QVERIFY(ope->tvOperator->topLevelItemCount() > 0);
        w.nAcuUptClick();
        QVERIFY(qobject_cast<TAcuUptFrm *>(w.form(QStringLiteral("TAcuUptFrm"))));
    }

    void planEditor()
    {
        TOpeUptFrm f(*dict);
        f.show();
        f.FormShow();
        QTreeWidgetItem *leaf = node(f.tvOperator, QStringLiteral("胃痛针灸方案"));
        QVERIFY(leaf);
        f.tvOperatorClick(leaf);
        QCOMPARE(f.edtId->text(), QStringLiteral("7104"));
        // Row 1 is the first group of the plan: its name stands in column 1, acupoints from column
        // 2 on and the usage in column 14.
        QCOMPARE(f.sgAcu->item(1, 1)->text(), QStringLiteral("主穴"));
        QCOMPARE(f.sgAcu->item(1, 3)->text(), QStringLiteral("足三里"));
        QVERIFY(f.memAdjust->toPlainText().contains(QStringLiteral("腹胀")));
        QCOMPARE(f.ope_sgSym->item(1, 2)->text(), QStringLiteral("胃痛"));
        testsupport::grabIfAsked(&f, QStringLiteral("knowledge_opeupt"));

        // An unknown acupoint name carries no id and is left out of the plan; a known one is taken.
        QVERIFY(!f.setAcupoint(1, 6, QStringLiteral("无此穴")));
        QVERIFY(f.setAcupoint(1, 7, QStringLiteral("天枢")));
        // The "&" in the usage must make the save below stop with a message.
        f.sgAcu->setItem(1, 14, new QTableWidgetItem(QStringLiteral("平补平泻&加灸")));
        inst->recorder().clear();
        f.btn1Click();
        QCOMPARE(inst->recorder().messages(), QStringList{QStringLiteral("用法中不能有符号 | 或 符号 &")});
        // Spaces and the comma are accepted but not kept: "平补 平泻, 加灸" is read back at the end of
        // this test as "平补平泻加灸".
        f.sgAcu->item(1, 14)->setText(QStringLiteral("平补 平泻, 加灸"));
        // The recorder still holds the refusal, so it is emptied to make the check below speak for
        // this save alone.
        inst->recorder().clear();
        f.btn1Click();
        QVERIFY(inst->recorder().messages().isEmpty());
        // A key in an acupoint cell opens the lookup popup for acupoints; a pick fills the cell with its id.
        f.sgAcu->setCurrentCell(2, 2);
        QTest::keyClick(f.sgAcu, Qt::Key_Z);
        auto *search = f.findChild<TSearchFrm *>(QStringLiteral("SearchFrm"));
        QVERIFY(search && search->isVisible());
        // Matches the start only, so an entry may carry more text after the name.
        const auto hit = search->lstSym->findItems(QStringLiteral("足三里"), Qt::MatchStartsWith);
        QVERIFY(!hit.isEmpty());
        search->lstSym->setCurrentItem(hit[0]);
        search->pick();
        QCOMPARE(f.sgAcu->item(2, 2)->text(), QStringLiteral("足三里"));
        // The cell shows the name and keeps the acupoint's id under Qt::UserRole.
        QCOMPARE(f.sgAcu->item(2, 2)->data(Qt::UserRole).toString(), QStringLiteral("6017"));
        // Reads the stored plan, not the grid. No btn1Click() followed the pick in row 2, and the
        // checks below look only at the first group.
        const auto l = OpeUpt::Load(inst->dm(), QStringLiteral("胃痛针灸方案"));
        QVERIFY(l.plan);
        const auto g = AcuPlan::groups(l.plan->ids);
        // 天枢 from column 7 is among the five; the unknown name tried in column 6 is not.
        QCOMPARE(g[0].points.size(), 5);
        QCOMPARE(g[0].oper, QStringLiteral("平补平泻加灸"));
    }

    void acupointEditor()
    {
        TAcuUptFrm f;
        f.show();
        f.FormShow();
        QTreeWidgetItem *leaf = node(f.tvAcu, QStringLiteral("足三里"));
        QVERIFY(leaf);
        f.tvAcu->setCurrentItem(leaf);
        f.tvAcuClick(leaf);
        QCOMPARE(f.edtId->text(), QStringLiteral("6017"));
        QVERIFY(f.edtPOS->toPlainText().contains(QStringLiteral("犊鼻")));
        QCOMPARE(f.edtImgName->text(), QStringLiteral("acu_6017.png"));
        testsupport::grabIfAsked(&f, QStringLiteral("knowledge_acuupt"));

        // Adding a name that exists is refused; a new one gets one id in all three tables and a node.
        f.N6Click();
        f.edtNode->setText(QStringLiteral("合谷"));
        inst->recorder().clear();
        f.Button1Click();
        QCOMPARE(inst->recorder().messages(), QStringList{QStringLiteral("名称重新")});
        // N6Click() is not called again: after a refusal the entry has to stay open for another
        // name.
        f.edtNode->setText(QStringLiteral("手三里"));
        f.Button1Click();
        // toInt() gives 0 for an empty or non-numeric field, which the next check then catches.
        const int id = f.edtId->text().toInt();
        QVERIFY(id >= 7113); // above every acupoint, item and plan id
        // A count of exactly 1 fails on a missing row as well as on a double one. The id is stored
        // as aid in acu, as id in aliases and as opeId in ope.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM acu WHERE aid = %1").arg(id)), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM aliases WHERE type = 4 AND id = %1").arg(id)), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ope WHERE class = '针灸' AND opeId = %1").arg(id)), 1);
        QVERIFY(node(f.tvAcu, QStringLiteral("手三里")));
    }

    // "下一个" finds a point by name or by initials in either case and shows its details at once.
    void acupointSearchShowsDetails_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("name") << QStringLiteral("足三里");
        QTest::newRow("initials") << QStringLiteral("ZSL");
        QTest::newRow("initials, lower case") << QStringLiteral("zsl");
    }
    void acupointSearchShowsDetails()
    {
        QFETCH(QString, typed);
        TAcuUptFrm f;
        f.show();
        f.FormShow();
        f.edtSymSrc->setText(typed);
        // tvAcuClick() is not called here, so the details checked below must come from the search
        // itself.
        f.btnSearchClick();
        QVERIFY(f.tvAcu->currentItem());
        QCOMPARE(f.tvAcu->currentItem()->text(0), QStringLiteral("足三里"));
        QCOMPARE(f.edtId->text(), QStringLiteral("6017"));
        QVERIFY(f.edtPOS->toPlainText().contains(QStringLiteral("犊鼻")));
    }

    // A node clicked first, then a name typed into the search line key by key, each key going where the
    // keyboard is: the whole name stays in the line (no key lands in the tree's type-ahead), and the node
    // highlighted is the one shown and the one "保存" writes, never the one clicked before.
    void searchShowsWhatItSelects_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        // In each row the clicked node must differ from the one found, because the test requires
        // the id to change and the clicked point's text to stay as it was.
        QTest::newRow("acupoint, one key") << "acupoint" << "足三里" << "涌" << "涌泉";
        QTest::newRow("acupoint 足三里") << "acupoint" << "合谷" << "足三里" << "足三里";
        QTest::newRow("acupoint 曲池") << "acupoint" << "合谷" << "曲池" << "曲池";
        QTest::newRow("acupoint, initials") << "acupoint" << "合谷" << "zsl" << "足三里";
        QTest::newRow("plan") << "plan" << "胃痛针灸方案" << "眩晕针灸方案" << "眩晕针灸方案";
    }
    void searchShowsWhatItSelects()
    {
        QFETCH(QString, editor);
        QFETCH(QString, clicked);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        // A click on the node as the mouse does it, then a click into the search line.
        const auto clickNode = [](QTreeWidget *tv, const QString &text) {
            QTreeWidgetItem *n = node(tv, text);
            QVERIFY(n);
            // A node under a collapsed parent has no visible rectangle, so every ancestor is
            // opened before the click position is worked out.
            for (QTreeWidgetItem *p = n->parent(); p; p = p->parent())
                p->setExpanded(true);
            tv->scrollToItem(n);
            // visualItemRect() is given in viewport coordinates, so the click goes to the viewport
            // and not to the tree widget.
            QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, tv->visualItemRect(n).center());
            QCOMPARE(tv->currentItem(), n);
        };
        const auto type = [](QWidget &form, const QString &text) {
            QTest::mouseClick(child<QLineEdit>(form, "edtSymSrc"), Qt::LeftButton);
            for (const QChar c : text) {
                // Asked again for each character: if a search step moved the focus to the tree,
                // the next key would go there and the text check below would fail.
                QWidget *w = form.focusWidget();
                QVERIFY(w);
                // The character travels as the event's text with Key_unknown, since a character
                // such as 涌 has no key code of its own.
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
            QCOMPARE(child<QLineEdit>(form, "edtSymSrc")->text(), text);
            QCOMPARE(form.focusWidget(), child<QLineEdit>(form, "edtSymSrc"));
        };
        if (editor == "acupoint") {
            TAcuUptFrm f;
            f.show();
            // Makes the form the active window, so that mouse clicks can move the keyboard focus
            // in it.
            QApplication::setActiveWindow(&f);
            f.FormShow();
            clickNode(f.tvAcu, clicked);
            // Id and text of the clicked point are kept now, because the search replaces them in
            // the fields.
            const QString clickedId = f.edtId->text();
            const QString clickedPos = f.edtPOS->toPlainText();
            QVERIFY(!clickedId.isEmpty());
            type(f, typed);
            QCOMPARE(f.tvAcu->currentItem()->text(0), found);
            QCOMPARE(child<QLineEdit>(f, "edtName")->text(), found);
            const auto shown = AcuUpt::FindByName(inst->dm(), found);
            QVERIFY(shown.point);
            QCOMPARE(child<QLineEdit>(f, "edtId")->text(), QString::number(shown.point->aid));
            QVERIFY(child<QLineEdit>(f, "edtId")->text() != clickedId);
            QCOMPARE(child<QTextEdit>(f, "edtPOS")->toPlainText(), shown.point->pos);
            // Built from the text just read, not from a fixed one: two rows find 足三里, so the
            // second starts from a text that already ends in "（改）" and adds another.
            const QString changed = shown.point->pos + QStringLiteral("（改）");
            child<QTextEdit>(f, "edtPOS")->setPlainText(changed);
            inst->recorder().clear();
            testsupport::click(child<TPanel>(f, "Button3"));
            QVERIFY(inst->recorder().messages().isEmpty());
            QCOMPARE(AcuUpt::FindByName(inst->dm(), found).point->pos, changed);
            // The point clicked first must still have its old text; a save that went by the
            // earlier click would have overwritten it.
            QCOMPARE(AcuUpt::FindByName(inst->dm(), clicked).point->pos, clickedPos);
            // The tree's own keys show what they highlight as well.
            f.tvAcu->setFocus();
            // Only the highlighted node and the name shown are compared, so the check does not
            // depend on which node comes next.
            QTest::keyClick(f.tvAcu, Qt::Key_Down);
            QCOMPARE(child<QLineEdit>(f, "edtName")->text(), f.tvAcu->currentItem()->text(0));
        } else {
            // For plans the test stops at what is shown and compares it with the stored plan;
            // nothing is saved here.
            TOpeUptFrm f(*dict);
            f.show();
            QApplication::setActiveWindow(&f);
            f.FormShow();
            clickNode(f.tvOperator, clicked);
            const QString clickedId = f.edtId->text();
            QVERIFY(!clickedId.isEmpty());
            type(f, typed);
            QCOMPARE(f.tvOperator->currentItem()->text(0), found);
            QCOMPARE(child<QLineEdit>(f, "edtName")->text(), found);
            const auto shown = OpeUpt::Load(inst->dm(), found);
            QVERIFY(shown.plan);
            QCOMPARE(child<QLineEdit>(f, "edtId")->text(), QString::number(shown.plan->opeId));
            QVERIFY(child<QLineEdit>(f, "edtId")->text() != clickedId);
        }
    }
};

QTEST_MAIN(TestKnowledgeEditors)
#include "tst_knowledgeeditors.moc"
