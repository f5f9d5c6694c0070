// Main window: rights, navigation, start-up loading with retries, column widths at the end,
// quick search, window buttons and the shared helpers of the base dialog.
#include "common/InstallFixture.h"
#include "common/TestInstall.h"
#include "core/AppSetup.h"
#include "core/Clock.h"
#include "core/DbColumns.h"
#include "core/GuiInteraction.h"
#include "core/IniFile.h"
#include "core/LoginLogic.h"
#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "core/Panel.h"
#include "core/QuickSearchFra.h"
#include "core/Settings.h"
#include "core/Shell.h"
#include "core/base.h"
#include "core/msgBox.h"
#include "core/UptPwd.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include "common/TestSupport.h"
#include <stdexcept>

using testsupport::click;

namespace {
// A page with grids as the fee page has them.
QWidget *gridPage(const QStringList &grids, int columns)
{
    // The returned page has no parent, so the caller must own it or dock it. The grids are its
    // children and go with it; tests find them again by object name.
    auto *w = new QWidget;
    for (const QString &g : grids) {
        // Column c is made 60 + c pixels wide, so an untouched three-column grid reads back as
        // "60,61,62". The later checks on saved widths rely on these numbers.
        auto *sg = new QTableWidget(3, columns, w);
        sg->setObjectName(g);
        for (int c = 0; c < columns; ++c)
            sg->setColumnWidth(c, 60 + c);
    }
    return w;
}

TAliease alias(const QString &id, const QString &types, const QString &name, const QString &pinyin,
               const QString &exTag, qint32 mdTag)
{
    // The type arrives as a text code, as the database holds it, and entryTypeOf turns it into the
    // type the dictionary works with. The tests below use "1" for symptoms, "2" for syndromes and
    // "5" for herbs.
    TAliease a;
    a.id = id;
    a.types = entryTypeOf(QStringView(types));
    a.name = name;
    a.pinyin = pinyin;
    a.exTag = exTag;
    a.mdTag = mdTag;
    return a;
}
}

// Each slot builds its own main window on the install that init() makes, replaces the slow or
// outside parts through hooks, drives the window by clicks and keys, and compares the recorded
// messages, URLs and files. The fixture supplies inst and the message recorder rec().
class TstMainWin : public QObject, public InstallFixture {
    Q_OBJECT

private:
    // These three fields are written by the hooks that init() sets, and init() also resets them. A
    // test can therefore compare them with absolute counts instead of differences.
    bool quitRequested = false;
    QList<QUrl> opened;
    int feeCreated = 0;

    // A window as the sign-in leaves it, with the start-up steps replaced.
    void prepare(TMainWinFrm &w, const QString &role, const QString &power)
    {
        // The fields are set directly instead of through setUser(), so nothing that setUser() does
        // has happened yet. The tests call this before show(), because showing the window starts
        // the loading steps and the replaced loaders must be in place by then.
        w.role = role;
        w.Power = power;
        w.ShopName = QStringLiteral("仁心堂");
        w.setStepLoader(TMainWinFrm::Step::BaseData, [] { return true; });
        w.setStepLoader(TMainWinFrm::Step::Herb, [] { return true; });
        w.setStepLoader(TMainWinFrm::Step::AI, [] { return true; });
    }

    void setKnowledgeSite(const QString &site)
    {
        // The site is written to the file first and the install is restarted afterwards, so the
        // new value is read as at a program start. A window has to be built after this call to see
        // it.
        const QString serverIni = inst->dataDir() + QStringLiteral("/server.ini");
        IniFile server(serverIni);
        QVERIFY(server.writeString(QStringLiteral("Sites"), QStringLiteral("knowledge"), site));
        QFile::setPermissions(serverIni, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        inst->restart();
    }

    // Three entries "g" finds (a syndrome, a symptom with the clinic's formulas, a herb), one it must not.
    void fillSearchDictionary(TMainWinFrm &w)
    {
        // The codes decide what a search for "g" gives: GYQZZ, GK and GC are found, while GZTZ
        // starts with "g" too but belongs to an entry of type "6", which the quick search leaves
        // out.
        w.Dict.LstAliases.add(QStringLiteral("a"), alias("12", "2", "肝郁气滞证", "GYQZZ", "1", 0));
        w.Dict.LstAliases.add(QStringLiteral("c"), alias("30", "6", "桂枝汤证", "GZTZ", "1", 0));
        // The last argument is the mark for a symptom that has the clinic's own formulas. It
        // changes the row's button text and what a click on it does.
        w.Dict.LstAliases.add(QStringLiteral("d"), alias("40", "1", "干咳", "GK", "0", 1));
        w.Dict.LstAliases.add(QStringLiteral("e"), alias("41", "5", "甘草", "GC", "1", 0));
        // Entries added straight to the list are not searchable until the index is rebuilt, so
        // this comes after the last add.
        w.Dict.reindex();
    }

private slots:
    void init()
    {
        testsupport::stubMissingSheetPages();
        // Each test and each data row gets an install of its own. What one test writes into the
        // settings, server.ini or the databases is gone before the next one starts.
        inst = std::make_unique<TestInstall>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        quitRequested = false;
        opened.clear();
        feeCreated = 0;
        // Closing the main window asks for the program to quit. The hook turns that into a flag,
        // so the test process runs on and the request can be checked.
        Shell::setQuitHook([this] { quitRequested = true; });
        // Returning true tells the caller that the address was opened, so no browser is started
        // and no failure path is taken.
        Shell::setOpenUrlHook([this](const QUrl &u) {
            opened << u;
            return true;
        });
        // The counter shows whether a second opening reuses the page or builds it again. The grid
        // names must be those the main window looks for when it saves the column widths.
        MainWinPages::setFactory(QStringLiteral("TFeeFrm"), [this](TMainWinFrm &) {
            ++feeCreated;
            return gridPage({QStringLiteral("sgFeeNo"), QStringLiteral("sgItem"), QStringLiteral("sgItemDr"),
                             QStringLiteral("sgFeeYear"), QStringLiteral("sgBakPayItem")},
                            3);
        });
    }

    void cleanup()
    {
        // The factory and the hooks are global and capture this test object, so they are emptied
        // after each test. The install goes last, once nothing registered here can reach it.
        MainWinPages::setFactory(QStringLiteral("TFeeFrm"), {});
        Shell::setQuitHook({});
        Shell::setOpenUrlHook({});
        inst.reset();
    }

    void rights_data()
    {
        // The rights text is a comma-separated list of "name:flag" pairs. The tile is an index
        // into ArrBar, and the page is the object name of the tab expected to be shown after the
        // click.
        QTest::addColumn<QString>("power");
        QTest::addColumn<int>("tile");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("denied");
        const QString fee = QStringLiteral("收费:1,药房管理:0");
        QTest::newRow("fee allowed") << fee << 2 << QStringLiteral("tsFee") << false;
        QTest::newRow("pharmacy denied") << fee << 3 << QStringLiteral("tsHome") << true;
        // The customer tile opens even with an empty rights text, so it is the one row here where
        // a missing right is not a refusal.
        QTest::newRow("customers need no right") << QString() << 0 << QStringLiteral("tsCustomer") << false;
        QTest::newRow("treatment tile tests 诊疗/理疗") << QStringLiteral("诊疗/理疗:1") << 1 << QStringLiteral("tsRegList") << false;
        // The right is compared by its whole name: "诊疗:1" does not grant "诊疗/理疗", although the one
        // text begins with the other.
        QTest::newRow("treatment denied") << QStringLiteral("诊疗:1") << 1 << QStringLiteral("tsHome") << true;
        QTest::newRow("empty power") << QString() << 2 << QStringLiteral("tsHome") << true;
        // The flag must be exactly 1. A 2 is refused just as a 0 or a missing entry is.
        QTest::newRow("flag other than 1") << QStringLiteral("收费:2") << 2 << QStringLiteral("tsHome") << true;
        QTest::newRow("order carries no meaning") << QStringLiteral("年报表:1,收费:1") << 2 << QStringLiteral("tsFee") << false;
        // Staff and prices open dialogs instead of tabs, so a refusal has to come before a form is
        // created; the home page simply stays.
        QTest::newRow("staff denied before any dialog") << QStringLiteral("收费:1") << 4 << QStringLiteral("tsHome") << true;
        QTest::newRow("prices denied") << QStringLiteral("员工管理:1") << 5 << QStringLiteral("tsHome") << true;
    }

    void rights()
    {
        QFETCH(QString, power);
        QFETCH(int, tile);
        QFETCH(QString, page);
        QFETCH(bool, denied);
        TMainWinFrm w;
        // The role is the manager's in each row and some rows are still refused, so for the tiles
        // the rights text decides and the role gives no way round it.
        prepare(w, QStringLiteral("管理"), power);
        w.show();
        // Starting from the home page makes a refusal visible: if the page is still tsHome after
        // the click, nothing was opened.
        w.pgMain->setCurrentWidget(w.tsHome);
        // Anything reported while the window came up is dropped, so that the comparison below sees
        // the click's own messages alone.
        rec().clear();
        // The click goes to the label inside the tile, not to the tile itself, so it also checks
        // that a child's click reaches the tile's handler.
        click(w.ArrBar[size_t(tile)]->lblMember);
        QCOMPARE(rec().messages(), denied ? QStringList{QStringLiteral("无此模块权限")} : QStringList());
        QCOMPARE(w.pgMain->currentWidget()->objectName(), page);
    }

    void menuGuards()
    {
        TMainWinFrm w;
        // Two rights are present with flag 0 and others are left out altogether. Both forms must
        // lead to the same refusal when the menu entries are triggered.
        prepare(w, QStringLiteral("管理"), QStringLiteral("收费:1,药房管理:0,价格维护:0"));
        w.show();
        w.pgMain->setCurrentWidget(w.tsHome);
        rec().clear();
        w.N10->trigger();
        w.N16->trigger();
        w.nUser1->trigger();
        w.N4->trigger();
        // Four triggers give four messages, one for each refused entry. A shorter list would mean
        // an entry was let through, a longer one that a refusal was reported twice.
        QCOMPARE(rec().messages(), QStringList(4, QStringLiteral("无此模块权限")));
        QCOMPARE(w.pgMain->currentWidget(), w.tsHome);
        w.N9->trigger();
        QCOMPARE(w.pgMain->currentWidget(), w.tsFee);
        // ChkPower by control kind.
        QVERIFY(w.ChkPower(w.ArrBar[2]));
        // The tile, a child inside it and a menu action must all lead to the same right. The check
        // is handed whichever control was clicked, so it has to find the right from any of these
        // kinds.
        QVERIFY(w.ChkPower(w.ArrBar[2]->imgMember));
        QVERIFY(!w.ChkPower(w.ArrBar[3]->lblMember));
        QVERIFY(w.ChkPower(w.N9));
    }

    void menuLayout()
    {
        TMainWinFrm w;
        // Separators are turned into "-", so the comparisons cover the grouping of the entries as
        // well as their texts and order.
        auto texts = [](QMenu *m) {
            QStringList out;
            for (QAction *a : m->actions())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text());
            return out;
        };
        // The blank at the end of "客户资料 " is part of the entry's text and has to be kept for the
        // comparison to hold.
        QCOMPARE(texts(w.pm), (QStringList{"门诊日志", "-", "诊疗/理疗", "-", "收费", "药房管理", "客户资料 ", "-",
                                           "数据备份", "-", "数据维护", "知识库维护", "-", "员工管理", "-", "其他",
                                           "更新AI数据"}));
        QCOMPARE(texts(w.N15->menu()), (QStringList{"经验收集", "价格维护"}));
        // The knowledge editors: shown to the manager only (set with the signed-in user).
        QCOMPARE(texts(w.mnuKnowledge), (QStringList{"名医验方维护", "针灸方案维护", "穴位维护", "中药维护", "专科验方"}));
        // No user has been set on this window, so the knowledge menu must start hidden and be
        // shown later by setUser().
        QVERIFY(!w.N27->isVisible());
        // The count of 8 includes separators, since texts() returns one item for each of them.
        QCOMPARE(texts(w.N17->menu()).size(), 8);
        QCOMPARE(texts(w.N17->menu()).first(), QStringLiteral("帮助"));
        QCOMPARE(texts(w.N17->menu()).last(), QStringLiteral("处方打印字体设置"));
        QVERIFY(texts(w.N17->menu()).contains(QStringLiteral("修改密码")));
    }

    // The knowledge editors' entries are the manager's: shown to that role only, refused to others.
    void knowledgeMenuForManagerOnly()
    {
        // This local counter hides the member list of the same name; the lambda below raises the
        // counter and leaves the list of opened URLs alone.
        int opened = 0;
        MainWinPages::setFactory(QStringLiteral("TDiseaseTreeFrm"), [](TMainWinFrm &) -> QWidget * { return new QWidget; });
        // The hook runs when the entry is really opened, so counting its calls tells an opened
        // editor from one that was refused.
        MainWinPages::setOpenHook(MainWinPages::Entry::FormulaTree, [&opened](TMainWinFrm &, QWidget *, bool) { ++opened; });
        // Both rounds use the same rights text, which names no knowledge right, so the role alone
        // can account for the different results.
        for (const QString &role : {QStringLiteral("管理"), QStringLiteral("中医师")}) {
            TMainWinFrm w;
            prepare(w, role, QStringLiteral("收费:1"));
            // Setting role and Power through prepare() is not enough here: it is setUser() that
            // shows or hides the menu for the signed-in role.
            w.setUser(SignedInUser{QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("仁心堂"), QStringLiteral("陈建国"),
                                   QStringLiteral("收费:1"), role});
            QCOMPARE(w.N27->isVisible(), role == QStringLiteral("管理"));
            rec().clear();
            // For the second role the menu is hidden, but triggering the action from code goes
            // past that. The entry must therefore refuse by itself and not rely on being out of
            // sight.
            w.N23->trigger();
            QCOMPARE(rec().messages(), role == QStringLiteral("管理") ? QStringList() : QStringList{QStringLiteral("无此模块权限")});
        }
        // One opening in two rounds: the manager's went through and the doctor's was stopped
        // before the hook.
        QCOMPARE(opened, 1);
        // The page factory and the open hook are global, and the hook refers to the local counter,
        // so both are taken out before the test returns.
        MainWinPages::setFactory(QStringLiteral("TDiseaseTreeFrm"), {});
        MainWinPages::setOpenHook(MainWinPages::Entry::FormulaTree, {});
    }

    void pagesCreatedOnceAndDocked()
    {
        TMainWinFrm w;
        prepare(w, QStringLiteral("管理"), QStringLiteral("收费:1"));
        w.show();
        w.AIBarFra2Click();
        // Forms are looked up by their class name. This pointer is kept to prove further down that
        // the menu entry shows the very same page.
        QWidget *fee = w.form(QStringLiteral("TFeeFrm"));
        QVERIFY(fee);
        QCOMPARE(fee->parentWidget(), w.tsFee);
        w.pgMain->setCurrentWidget(w.tsHome);
        // The menu entry and the tile lead to the same page. Going home first makes sure that the
        // entry really switches back, while feeCreated must stay at 1.
        w.N9Click();
        QCOMPARE(feeCreated, 1);
        QCOMPARE(w.pgMain->currentWidget(), w.tsFee);
        QCOMPARE(w.form(QStringLiteral("TFeeFrm")), fee);
        // A page or dialog whose form is not in this build says so and the shown page stays.
        rec().clear();
        // The registered factory is saved and put back straight after the click, so the gap lasts
        // for that one call.
        const MainWinPages::Factory customer = MainWinPages::factory(QStringLiteral("TCustomerFrm"));
        MainWinPages::setFactory(QStringLiteral("TCustomerFrm"), {});
        // The customer tile needs no right, so the message that follows must be about the missing
        // form and cannot be a refusal.
        w.AIBarFra0Click();
        MainWinPages::setFactory(QStringLiteral("TCustomerFrm"), customer);
        QCOMPARE(w.pgMain->currentWidget(), w.tsFee);
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("该功能模块未安装")});
        rec().clear();
        w.N13Click();
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("该功能模块未安装")});
    }

    void dialogsCreatedOnce()
    {
        int made = 0;
        QList<QPair<int, bool>> hooked; // entry, created
        // Staff and prices share the one form class TSetParamFrm, so a single factory serves both
        // entries and made must not go above 1.
        MainWinPages::setFactory(QStringLiteral("TSetParamFrm"), [&](TMainWinFrm &) {
            ++made;
            return new TBaseFrm;
        });
        for (auto e : {MainWinPages::Entry::Staff, MainWinPages::Entry::Prices})
            MainWinPages::setOpenHook(e, [&hooked, e](TMainWinFrm &, QWidget *f, bool created) {
                // The form must already be on screen when the hook runs, so a hook may rely on a
                // visible dialog.
                QVERIFY(f->isVisible());
                hooked << qMakePair(int(e), created);
            });
        TMainWinFrm w;
        prepare(w, QStringLiteral("管理"), QStringLiteral("员工管理:1,价格维护:1"));
        w.show();
        w.AIBarFra4Click();
        auto *f = qobject_cast<TBaseFrm *>(w.form(QStringLiteral("TSetParamFrm")));
        QVERIFY(f && f->isVisible());
        // Unlike the pages, which are docked in a tab, this form stays a window of its own.
        QVERIFY(f->isWindow());
        QCOMPARE(f->title(), QStringLiteral("员工管理"));
        // The second entry finds the form made by the first. It changes the title and runs its own
        // hook with created set to false.
        w.N16Click();
        QCOMPARE(made, 1);
        QCOMPARE(f->title(), QStringLiteral("收费项目价格维护"));
        // Each opening runs the entry's own hook once, told whether the form was just built.
        const QList<QPair<int, bool>> expected{{int(MainWinPages::Entry::Staff), true},
                                               {int(MainWinPages::Entry::Prices), false}};
        QCOMPARE(hooked, expected);
        // The factory and the hooks capture locals of this test by reference and would outlive
        // them, so they are removed here.
        MainWinPages::setFactory(QStringLiteral("TSetParamFrm"), {});
        MainWinPages::setOpenHook(MainWinPages::Entry::Staff, {});
        MainWinPages::setOpenHook(MainWinPages::Entry::Prices, {});
    }

    void startupLoading_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("base");  // 1 loads, 0 false, -1 throws
        QTest::addColumn<int>("herb");
        QTest::addColumn<int>("ai");
        // The expected texts are in the order base data, herbs, AI, the same order in which the
        // test reads the three labels.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("panelVisible");
        QTest::addColumn<int>("baseCalls");
        QTest::newRow("doctor, all loaded") << "中医师" << 1 << 1 << 1
            << QStringList{"基础数据  √", "中药数据  √", "AI数据  √"} << false << 1;
        // A loader that returns false and one that throws must end alike: the step's label offers
        // a retry, the panel stays open, and the other steps still run.
        QTest::newRow("doctor, base false") << "中医师" << 0 << 1 << 1
            << QStringList{"基础数据读取失败[重新读取]", "中药数据  √", "AI数据  √"} << true << 1;
        QTest::newRow("doctor, herb throws") << "中医师" << 1 << -1 << 1
            << QStringList{"基础数据  √", "中药数据读取失败[重新读取]", "AI数据  √"} << true << 1;
        QTest::newRow("doctor, ai throws") << "中医师" << 1 << 1 << -1
            << QStringList{"基础数据  √", "中药数据  √", "AI数据读取失败[重新读取]"} << true << 1;
        // The base loader would fail here, but it is never called for this role: the label keeps
        // its first text, the call count is 0 and the panel closes as after a full success.
        QTest::newRow("therapist skips the dictionary") << "理疗师" << 0 << 1 << 1
            << QStringList{"读取基础词条", "中药数据  √", "AI数据  √"} << false << 0;
    }

    void startupLoading()
    {
        QFETCH(QString, role);
        QFETCH(int, base);
        QFETCH(int, herb);
        QFETCH(int, ai);
        QFETCH(QStringList, texts);
        QFETCH(bool, panelVisible);
        QFETCH(int, baseCalls);
        // The counter is declared before the window, so it outlives the loader that holds a
        // pointer to it.
        int calls = 0;
        // This builds a loader from a number: 1 returns true, 0 returns false and a negative one
        // throws. The number is captured by value, so the three loaders do not influence each
        // other.
        auto loader = [](int r, int *counter) {
            return [r, counter]() -> bool {
                if (counter)
                    ++*counter;
                if (r < 0)
                    throw std::runtime_error("broken");
                return r == 1;
            };
        };
        TMainWinFrm w;
        prepare(w, role, QString());
        // These replace the loaders that prepare() has just set, which works because the window is
        // not shown yet.
        w.setStepLoader(TMainWinFrm::Step::BaseData, loader(base, &calls));
        w.setStepLoader(TMainWinFrm::Step::Herb, loader(herb, nullptr));
        w.setStepLoader(TMainWinFrm::Step::AI, loader(ai, nullptr));
        w.show();
        // An inactive timer alone could also mean that it has not started, so the progress text
        // must be filled too before the results are read.
        QTRY_VERIFY(!w.tmr1->isActive() && !w.lblProUpt->text().isEmpty());
        QCOMPARE((QStringList{w.lblReBaseData->text(), w.lblReHerb->text(), w.lblAI->text()}), texts);
        QCOMPARE(w.pnlLoadData->isVisible(), panelVisible);
        QCOMPARE(calls, baseCalls);
        // The step stays pending only for a doctor whose load failed. With base 0 the doctor's row
        // expects true, while the therapist's row, also with base 0, expects false because the
        // step was skipped.
        QCOMPARE(w.stepPending(TMainWinFrm::Step::BaseData), !(base == 1 || role != QStringLiteral("中医师")));
    }

    void retries()
    {
        // The loaders read these flags by reference, so the test can turn a failing step into a
        // working one between two clicks.
        bool herbOk = false, aiOk = false;
        int herbCalls = 0;
        TMainWinFrm w;
        prepare(w, QStringLiteral("中医师"), QString());
        w.setStepLoader(TMainWinFrm::Step::Herb, [&] {
            ++herbCalls;
            return herbOk;
        });
        // One step fails by returning false and the other by throwing, so a retry is tried after
        // both kinds of failure.
        w.setStepLoader(TMainWinFrm::Step::AI, [&]() -> bool {
            if (!aiOk)
                throw std::runtime_error("down");
            return true;
        });
        w.show();
        // The panel is also visible while loading is still going on, so the wait includes the AI
        // step being marked as failed.
        QTRY_VERIFY(w.pnlLoadData->isVisible() && w.stepPending(TMainWinFrm::Step::AI));
        QVERIFY(w.stepPending(TMainWinFrm::Step::Herb));
        // A retry that fails changes nothing.
        click(w.lblAI);
        QCOMPARE(w.lblAI->text(), QStringLiteral("AI数据读取失败[重新读取]"));
        QVERIFY(w.stepPending(TMainWinFrm::Step::AI));
        aiOk = true;
        click(w.lblAI);
        QCOMPARE(w.lblAI->text(), QStringLiteral("AI数据  √"));
        QVERIFY(!w.stepPending(TMainWinFrm::Step::AI));
        // The AI step is done but the herbs are still pending. The panel must stay until the last
        // pending step has loaded, or the user would lose the way to retry it.
        QVERIFY(w.pnlLoadData->isVisible());
        // A loaded step is not read again.
        click(w.lblReBaseData);
        herbOk = true;
        click(w.lblReHerb);
        // Two calls: the one at start-up that failed and the one from this click. The failed AI
        // retry in between must not have run the herb loader.
        QCOMPARE(herbCalls, 2);
        QCOMPARE(w.lblReHerb->text(), QStringLiteral("中药数据  √"));
        QVERIFY(!w.pnlLoadData->isVisible());
        // The step is no longer pending, so a click on its label must leave the loader alone and
        // the count stays at 2.
        click(w.lblReHerb);
        QCOMPARE(herbCalls, 2);
    }

    void retryOnRealLoadersAddsNoDuplicates()
    {
        // Real loaders: a retry after a failure leaves one copy of each entry.
        TestInstall &demo = *inst;
        // Entry names in the "loc" database are stored encrypted, so the test row goes through the
        // install's own cipher. The herb's name in "tcm" is stored as plain text.
        const FieldCipher &cipher = demo.dm().cipher();
        QVERIFY(demo.exec(QStringLiteral("loc"),
                          QStringLiteral("INSERT INTO aliases (id, type, name2, pinyin, exTag, strLen) VALUES (12, 2, ?, 'GYQZZ', '1', 5)"),
                          {cipher.EnCrypt(QStringLiteral("肝郁气滞证"))}));
        QVERIFY(demo.exec(QStringLiteral("tcm"),
                          QStringLiteral("INSERT INTO herb (id, name, pinyin, price, classId, strlen) VALUES (1, '甘草', 'GC', 0.5, 1, 2)")));
        TMainWinFrm w;
        // Only the role is set, without prepare(), so that the window keeps its real loaders and
        // reads the rows inserted above.
        w.role = QStringLiteral("中医师");
        w.show();
        QTRY_VERIFY(!w.tmr1->isActive() && !w.lblProUpt->text().isEmpty());
        // The real loads go on in the background after the timer has stopped, so the labels and
        // counts are read once loading() is false.
        QTRY_VERIFY(!w.loading());
        QCOMPARE(w.lblReBaseData->text(), QStringLiteral("基础数据  √"));
        QCOMPARE(w.lblReHerb->text(), QStringLiteral("中药数据  √"));
        // These counts after the first load are the measure for the retry. They must be above
        // zero, or the equality further down would also hold for two empty lists.
        const int aliases = w.Dict.LstAliases.count();
        const int prices = w.Dict.LstHerbPrice.count();
        QVERIFY(aliases > 0);
        QVERIFY(prices > 0);
        // A loaded step ignores clicks, so both are marked pending by hand to make the click read
        // the data a second time.
        w.setStepPending(TMainWinFrm::Step::BaseData, true);
        w.setStepPending(TMainWinFrm::Step::Herb, true);
        click(w.lblReBaseData);
        click(w.lblReHerb);
        // Equal counts mean that the loader replaces the former entries. One that only appended
        // would leave each entry twice.
        QCOMPARE(w.Dict.LstAliases.count(), aliases);
        QCOMPARE(w.Dict.LstHerbPrice.count(), prices);
        // "更新AI数据" reloads the rules without a message.
        demo.recorder().clear();
        w.N18->trigger();
        QVERIFY(demo.recorder().messages().isEmpty());
    }

    // The real start-up loads run in workers with data modules of their own and hand the dictionary, the
    // price list, the rules and the compiled rule store to the window thread, which then answers as after
    // a load of its own.
    void startupLoadsRunInWorkers()
    {
        TestInstall &demo = *inst;
        const FieldCipher &cipher = demo.dm().cipher();
        QVERIFY(demo.exec(QStringLiteral("loc"),
                          QStringLiteral("INSERT INTO aliases (id, type, name2, pinyin, exTag, strLen) VALUES (12, 2, ?, 'GYQZZ', '1', 5)"),
                          {cipher.EnCrypt(QStringLiteral("肝郁气滞证"))}));
        QVERIFY(demo.exec(QStringLiteral("loc"),
                          QStringLiteral("INSERT INTO aliases (id, type, name2, pinyin, exTag, strLen) VALUES (40, 1, ?, 'GK', '0', 2)"),
                          {cipher.EnCrypt(QStringLiteral("干咳"))}));
        QVERIFY(demo.exec(QStringLiteral("tcm"),
                          QStringLiteral("INSERT INTO herb (id, name, pinyin, price, classId, strlen) VALUES (1, '甘草', 'GC', 0.5, 1, 2)")));
        // Two of the three rules have IsOpen 1. The one with 0 must be left out, which is why the
        // checks below expect a MaxId of 2 and find 证五 at index 1, counted from 0.
        QVERIFY(demo.exec(QStringLiteral("remote_ai_tcm"),
                          QStringLiteral("INSERT INTO syn (ID, Name, SymIdStr, IsOpen) VALUES (3, '证三', '1101000017', 1), "
                                         "(5, '证五', '1101000023', 1), (7, '证七', '1101000031', 0)")));
        // Null and -1 stand for "not called", so a step that never ran cannot pass for one that
        // ran with the right values.
        QThread *compiledOn = nullptr;
        QThread *installedOn = nullptr;
        int compiledMax = -1, installedMax = -1;
        MainWinPages::ruleCompiler.set(
            {[&](const QVector<TDisease> &, int maxId) -> std::shared_ptr<void> {
                 compiledOn = QThread::currentThread();
                 compiledMax = maxId;
                 // The compiled result is opaque to the main window. Here it is just an int
                 // holding maxId, enough to recognise it when it is handed back.
                 return std::make_shared<int>(maxId);
             },
             [&](const std::shared_ptr<void> &compiled, const QVector<TDisease> &, int maxId) {
                 installedOn = QThread::currentThread();
                 // The value inside the handed-over object is compared with the maxId passed
                 // beside it. A mismatch is recorded as -2, which differs from both the right
                 // count and the -1 for no call.
                 installedMax = *std::static_pointer_cast<int>(compiled) == maxId ? maxId : -2;
             }});
        TMainWinFrm w;
        w.role = QStringLiteral("中医师");
        // The spy is connected before show(), because show() starts the loading and the signal
        // must not come before anyone listens.
        QSignalSpy loaded(&w, &TMainWinFrm::startupLoaded);
        w.show();
        // The signal may already have arrived while the window was being shown, and wait() would
        // then sit through its whole limit for another one. So the list is looked at first.
        QVERIFY(!loaded.isEmpty() || loaded.wait(60000));
        // The functions refer to locals of this test, and a failed check returns from it at once.
        // They are therefore removed before the first comparison.
        MainWinPages::ruleCompiler.set({});
        QCOMPARE(loaded.count(), 1);
        QVERIFY(!w.loading());
        QCOMPARE((QStringList{w.lblReBaseData->text(), w.lblReHerb->text(), w.lblAI->text()}),
                 (QStringList{QStringLiteral("基础数据  √"), QStringLiteral("中药数据  √"), QStringLiteral("AI数据  √")}));
        QVERIFY(!w.pnlLoadData->isVisible());
        // The lookups by id, by name and by pinyin check that the indexes came over together with
        // the entries, not just the lists.
        QCOMPARE(w.Dict.GetSynNameById(QStringLiteral("12")), QStringLiteral("肝郁气滞证"));
        QCOMPARE(w.Dict.GetSymIdByName(QStringLiteral("干咳")), QStringLiteral("40"));
        QCOMPARE(w.Dict.GetHerbNameById(QStringLiteral("1")), QStringLiteral("甘草"));
        QCOMPARE(w.Dict.QuickSearch(QStringLiteral("GY"), QString()).rows.size(), 1);
        QCOMPARE(demo.dm().MaxId, 2);
        QCOMPARE(demo.dm().DiseaseStuc.at(1).Name, QStringLiteral("证五"));
        // Compiling is the slow part and must happen off the window thread. Only the pointers are
        // compared, so it does not matter whether the worker has ended by now.
        QVERIFY(compiledOn && compiledOn != qApp->thread());
        QCOMPARE(compiledMax, 2);
        // The finished store is put in place on the window thread, the one that uses it, so no
        // search can meet a half-replaced store.
        QCOMPARE(installedOn, qApp->thread());
        QCOMPARE(installedMax, 2);
        QVERIFY(rec().messages().isEmpty());
    }

    void titleShowsClinicOnceVersionKnown()
    {
        // The version has to be in the settings before the window is built, as the label's text
        // depends on it.
        Settings(inst->dir()).setVersion(QStringLiteral("2.1"));
        TMainWinFrm w;
        prepare(w, QStringLiteral("管理"), QString());
        w.show();
        // The expected text is the ShopName that prepare() sets; it appears some time after
        // show(), so the check is repeated until it does.
        QTRY_COMPARE(w.lblVersion->text(), QStringLiteral("仁心堂"));
    }

    // A new knowledge file from the updater arrives with MDTAG "0": the next start marks the symptoms
    // that have the clinic's own formulas in it again, and remembers that it did.
    void newKnowledgeFileIsMarkedAtTheNextStart()
    {
        // The row is inserted without a mark. Symptom 11 gets a formula group in "tcm" next, and
        // that link is what the marking has to find.
        QVERIFY(inst->exec("loc", "INSERT INTO aliases (id, type, name2, pinyin, stdTag, strLen) VALUES (11, 1, ?, 'tx', '1', 2)",
                           {inst->dm().cipher().EnCrypt(QStringLiteral("头晕"))}));
        QVERIFY(inst->exec("tcm", "INSERT INTO pre_herb_grp (symId) VALUES (11)"));
        Settings(inst->dir()).setMdTag(QStringLiteral("0"));
        TMainWinFrm w;
        prepare(w, QStringLiteral("管理"), QString());
        w.show();
        // A new Settings object is built on each try, so the value is looked up afresh instead of
        // in a copy made before the marking.
        QTRY_COMPARE(Settings(inst->dir()).mdTag(), QStringLiteral("1"));
        // The tag is waited for first and the row read afterwards: once the tag says "1", the
        // symptom must already carry its mark.
        const auto r = inst->query("loc", "SELECT mdTag FROM aliases WHERE id = 11");
        QVERIFY(r && r->rowCount() == 1);
        QCOMPARE(DbColumns(*r).toInt(0, "mdTag"), 1);
    }

    void setSgCol_data()
    {
        QTest::addColumn<QString>("col");
        QTest::addColumn<QList<int>>("widths");
        // The 400 is out of range and becomes 100. The text has two entries for four columns, so
        // the last two keep their 62 and 63.
        QTest::newRow("two entries, one too wide") << "50,400" << QList<int>{50, 100, 62, 63};
        QTest::newRow("empty changes nothing") << "" << QList<int>{60, 61, 62, 63};
        // A negative width is treated like one that is too large and gives 100, so a hidden column
        // becomes visible again.
        QTest::newRow("hidden column") << "-1,70" << QList<int>{100, 70, 62, 63};
        QTest::newRow("extra entries ignored") << "40,41,42,43,44,45" << QList<int>{40, 41, 42, 43};
        // "abc" is no number, so column 0 keeps its 60, but it still uses up its place: the 80
        // goes to column 1.
        QTest::newRow("bad entry keeps width") << "abc,80" << QList<int>{60, 80, 62, 63};
    }

    void setSgCol()
    {
        QFETCH(QString, col);
        QFETCH(QList<int>, widths);
        // The page has no parent, so the pointer owns it and deletes the grid with it, also when a
        // check fails.
        std::unique_ptr<QWidget> page(gridPage({QStringLiteral("sg")}, 4));
        auto *sg = page->findChild<QTableWidget *>(QStringLiteral("sg"));
        TMainWinFrm::SetSgCol(col, sg);
        QList<int> got;
        for (int c = 0; c < 4; ++c)
            got << sg->columnWidth(c);
        QCOMPARE(got, widths);
        // Reading the grid back must give the same text form that the settings store, so that a
        // saved list can be applied again at the next start.
        QCOMPARE(TMainWinFrm::GetSgCol(sg), ColWidthList::format(widths));
    }

    void closeWritesColumnWidths()
    {
        IniFile ini(Settings::filePath(inst->dir()));
        // Old values of pages not opened in this run are emptied.
        QVERIFY(ini.writeString(QStringLiteral("COLW"), QStringLiteral("feeFeeNo"), QStringLiteral("1,2,3")));
        QVERIFY(ini.writeString(QStringLiteral("COLW"), QStringLiteral("pharmacyHerb"), QStringLiteral("9,9")));
        {
            // The block ends the window's life before the file is read, so whatever it writes on
            // closing is there by then.
            TMainWinFrm w;
            prepare(w, QStringLiteral("管理"), QString());
            w.show();
            // A dialog created by another form announces itself.
            std::unique_ptr<QWidget> buyVip(gridPage({QStringLiteral("sgPackage"), QStringLiteral("sgPackageSel")}, 2));
            // The main window did not create this form, so it must be told about it to save its
            // grids. The form has to stay alive until the window closes, because the widths are
            // read at that moment.
            w.noteForm(QStringLiteral("TBuyVipFrm"), buyVip.get());
            w.pnlMAxClick(); // restored, then closed: written all the same
            QCOMPARE(w.windowSize(), TMainWinFrm::WindowSize::Smaller);
            click(w.pnlClose);
            QVERIFY(quitRequested);
        }
        const QStringList keys = ini.keys(QStringLiteral("COLW"));
        // There is one key for each entry of Settings::colwKeys(), whether or not its page was
        // opened in this run.
        QCOMPARE(keys.size(), 26);
        for (const QString &k : Settings::colwKeys()) {
            // The key must exist even when its value is empty. readString() gives an empty text in
            // both cases, so the presence is checked separately.
            QVERIFY2(ini.value(QStringLiteral("COLW"), k).has_value(), qPrintable(k));
            // The two-column grids of the announced form give "60,61". The rest, including the two
            // old values written above, must have become empty.
            const QString expect = k.startsWith(QStringLiteral("BuyVip")) ? QStringLiteral("60,61") : QString();
            QCOMPARE(ini.readString(QStringLiteral("COLW"), k), expect);
        }
    }

    void closeWritesOpenedPage()
    {
        {
            TMainWinFrm w;
            prepare(w, QStringLiteral("管理"), QStringLiteral("收费:1"));
            w.show();
            w.AIBarFra2Click();
            auto *sg = w.form(QStringLiteral("TFeeFrm"))->findChild<QTableWidget *>(QStringLiteral("sgItem"));
            // One column is changed as a user would drag it, so "60,150,62" proves that the
            // current widths are saved and not those the page started with.
            sg->setColumnWidth(1, 150);
            // This closes the window through Qt and not through its close button, so the widths
            // must be written on that way as well.
            w.close();
        }
        Settings s(inst->dir());
        QCOMPARE(s.colWidths(QStringLiteral("feeItem")), QStringLiteral("60,150,62"));
        QCOMPARE(s.colWidths(QStringLiteral("feeFeeNo")), QStringLiteral("60,61,62"));
        // The pharmacy page was never opened, so there is no grid to read and its value is empty.
        QCOMPARE(s.colWidths(QStringLiteral("pharmacyFeeNo")), QString());
    }

    void windowButtons()
    {
        TMainWinFrm w;
        prepare(w, QStringLiteral("管理"), QString());
        w.show();
        const QRect work = QApplication::primaryScreen()->availableGeometry();
        // The window opens filling the available area, which leaves out a task bar, and not the
        // whole screen.
        QCOMPARE(w.geometry(), work);
        QCOMPARE(w.windowSize(), TMainWinFrm::WindowSize::Filled);
        // The button shows what a click will do: the restore picture while the window is filled,
        // the maximise picture while it is smaller.
        QVERIFY(w.imgNoraml->isVisibleTo(&w));
        click(w.pnlMAx);
        QCOMPARE(w.windowSize(), TMainWinFrm::WindowSize::Smaller);
        // The smaller width is eight tenths of the full screen width, not of the available area,
        // in whole pixels: a screen 1366 wide gives 10928 / 10 = 1092.
        QCOMPARE(w.width(), QApplication::primaryScreen()->geometry().width() * 8 / 10);
        QVERIFY(w.imgMax->isVisibleTo(&w));
        click(w.pnlMAx);
        QCOMPARE(w.geometry(), work);
        QCOMPARE(w.windowSize(), TMainWinFrm::WindowSize::Filled);
        // The window buttons show drawn pictures, no characters.
        for (TPanel *b : {w.pnlMin, w.pnlClose, w.pnlLoadClose, w.Panel2}) {
            QVERIFY2(b->text().isEmpty(), qPrintable(b->objectName()));
            QVERIFY2(!b->pixmap().isNull(), qPrintable(b->objectName()));
        }
        QVERIFY(!w.imgMax->pixmap().isNull() && !w.imgNoraml->pixmap().isNull());
        QCOMPARE(w.lblSet->text(), QStringLiteral("功能菜单"));
        QCOMPARE(w.imgSet->toolTip(), QStringLiteral("查看帮助说明"));
    }

    void quickSearch()
    {
        // The knowledge site comes from server.ini.
        const QString serverIni = inst->dataDir() + QStringLiteral("/server.ini");
        // The value is written and the install restarted before the window exists, so that the
        // window finds the site when it is built.
        IniFile server(serverIni);
        QVERIFY(server.writeString(QStringLiteral("Sites"), QStringLiteral("knowledge"), QStringLiteral("https://kb.example")));
        QFile::setPermissions(serverIni, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        inst->restart();
        TMainWinFrm w;
        prepare(w, QStringLiteral("理疗师"), QString());
        w.show();
        w.Dict.LstAliases.add(QStringLiteral("a"), alias("12", "2", "肝郁气滞证", "GYQZZ", "1", 0));
        // This is the same entry under a second key. The result list below shows 肝郁气滞证 once, so a
        // search must not list an id twice.
        w.Dict.LstAliases.add(QStringLiteral("b"), alias("12", "2", "肝郁气滞证", "GYQZZ", "1", 0));
        w.Dict.LstAliases.add(QStringLiteral("c"), alias("30", "6", "桂枝汤证", "GZTZ", "1", 0));
        w.Dict.LstAliases.add(QStringLiteral("d"), alias("40", "1", "干咳", "GK", "0", 1));
        w.Dict.LstAliases.add(QStringLiteral("e"), alias("41", "5", "甘草", "GC", "1", 0));
        w.Dict.reindex();
        // Blanks alone count as no search text, so the panel stays closed.
        w.edtS->setText(QStringLiteral("   "));
        QVERIFY(!w.pnlS1->isVisible());
        // The key is added behind the three blanks already in the box. That the search still finds
        // its entries shows that surrounding blanks are ignored.
        QTest::keyClicks(w.edtS, QStringLiteral("g"));
        QVERIFY(w.pnlS1->isVisible());
        QStringList shown;
        // The result rows are a fixed set of widgets that are shown or hidden, so only the visible
        // ones belong to the current search.
        for (TSearchModFra *row : w.ArrSearchMod)
            if (row->isVisible())
                shown << row->lblName->text() + QLatin1Char('|') + row->pnlView->text();
        // The button reads "查看医案" for the symptom marked as having the clinic's formulas and "查看"
        // for the others. 桂枝汤证 is missing because of its type.
        QCOMPARE(shown, (QStringList{"肝郁气滞证|查看", "干咳|查看医案", "甘草|查看"}));
        // The address is put together from the site, a folder for the kind of entry and its id: a
        // syndrome with id 12 gives /syn/12.html.
        click(w.ArrSearchMod[0]->pnlView);
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://kb.example/syn/12.html"))});
        // A symptom with the clinic's formulas opens nothing for a therapist.
        click(w.ArrSearchMod[1]->pnlView);
        // The count is still 1 from the syndrome opened before, so this click added no address.
        QCOMPARE(opened.size(), 1);
        // Closing the panel must also empty the box, or the old text would stay behind without its
        // results.
        click(w.Panel2);
        QVERIFY(!w.pnlS1->isVisible());
        QCOMPARE(w.edtS->text(), QString());
        // Help opens the site.
        w.N19Click();
        QCOMPARE(opened.last(), QUrl(QStringLiteral("https://kb.example/help.html")));
    }

    void quickSearchKeys()
    {
        setKnowledgeSite(QStringLiteral("https://kb.example"));
        TMainWinFrm w;
        prepare(w, QStringLiteral("中医师"), QString());
        w.show();
        fillSearchDictionary(w);
        QTest::keyClicks(w.edtS, QStringLiteral("g"));
        QVERIFY(w.pnlS1->isVisible());
        // -1 means that no row is chosen; a search on its own does not select the first one.
        QCOMPARE(w.searchSelection(), -1);
        // Arrows walk the shown rows and stop at both ends; the chosen row is coloured.
        QTest::keyClick(w.edtS, Qt::Key_Down);
        QCOMPARE(w.searchSelection(), 0);
        QVERIFY(w.ArrSearchMod[0]->isSelected());
        QTest::keyClick(w.edtS, Qt::Key_Down);
        QTest::keyClick(w.edtS, Qt::Key_Down);
        QTest::keyClick(w.edtS, Qt::Key_Down);
        // Three rows are shown, so four presses of Down give 0, 1, 2 and 2: the choice stops at
        // the last row and does not go round to the first.
        QCOMPARE(w.searchSelection(), 2);
        QVERIFY(!w.ArrSearchMod[0]->isSelected());
        QVERIFY(w.ArrSearchMod[2]->isSelected());
        QTest::keyClick(w.edtS, Qt::Key_Up);
        QTest::keyClick(w.edtS, Qt::Key_Up);
        QTest::keyClick(w.edtS, Qt::Key_Up);
        // From row 2, three presses of Up give 1, 0 and 0. The choice stays on the first row and
        // does not fall back to -1.
        QCOMPARE(w.searchSelection(), 0);
        QTest::keyClick(w.edtS, Qt::Key_Down);
        QTest::keyClick(w.edtS, Qt::Key_Down);
        // Enter opens the chosen row.
        QTest::keyClick(w.edtS, Qt::Key_Return);
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://kb.example/herb/41.html"))});
        // New text starts the choice afresh; Enter without a choice opens the first row.
        QTest::keyClicks(w.edtS, QStringLiteral("y"));
        // The box now holds "gy", which of the four entries fits 肝郁气滞证 alone. The former choice of
        // row 2 would point past the results, so it has to be dropped.
        QCOMPARE(w.searchSelection(), -1);
        QTest::keyClick(w.edtS, Qt::Key_Enter);
        QCOMPARE(opened.last(), QUrl(QStringLiteral("https://kb.example/syn/12.html")));
        // Esc closes the panel and empties the box, as its close button does.
        QTest::keyClick(w.edtS, Qt::Key_Escape);
        QVERIFY(!w.pnlS1->isVisible());
        QCOMPARE(w.edtS->text(), QString());
        // With the panel closed the keys do nothing of the search's.
        QTest::keyClick(w.edtS, Qt::Key_Return);
        // The two addresses are those opened by the Enter presses above. The press after closing
        // the panel must not open the last result again.
        QCOMPARE(opened.size(), 2);
    }

    void quickSearchNotices_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("panel");
        // An empty note means that no notice is expected; the test derives the visibility of the
        // label from it.
        QTest::addColumn<QString>("note");
        QTest::newRow("no match") << "中医师" << true << "zzq" << true << QuickSearch::kMsgNoMatch;
        // The text is the full name of an entry that exists but has the excluded type, so for the
        // user it counts as no match.
        QTest::newRow("excluded entries only") << "中医师" << true << "桂枝汤证" << true << QuickSearch::kMsgNoMatch;
        // The role is looked at before the dictionary: this user is told that the search is not
        // for the role, while a doctor with the same empty dictionary is told that it is not
        // loaded.
        QTest::newRow("role without dictionary") << "前台" << false << "gz" << true << QuickSearch::kMsgNotForRole;
        QTest::newRow("therapist") << "理疗师" << false << "g" << true << QuickSearch::kMsgNotForRole;
        QTest::newRow("doctor, dictionary failed") << "中医师" << false << "g" << true << QuickSearch::kMsgNotLoaded;
        QTest::newRow("blanks") << "中医师" << true << "   " << false << QString();
    }

    void quickSearchNotices()
    {
        QFETCH(QString, role);
        QFETCH(bool, loaded);
        QFETCH(QString, text);
        QFETCH(bool, panel);
        QFETCH(QString, note);
        TMainWinFrm w;
        prepare(w, role, QString());
        // The replaced loader reports success but puts nothing into the dictionary, so it stays
        // empty unless the test fills it. That is how a failed load is imitated.
        w.show();
        if (loaded)
            fillSearchDictionary(w);
        rec().clear();
        w.edtS->setText(text);
        QCOMPARE(w.pnlS1->isVisible(), panel);
        // The notice belongs to the panel and is shown in place of results, so the result rows
        // must all be hidden with it.
        QCOMPARE(w.lblSNote->isVisible(), !note.isEmpty());
        if (!note.isEmpty())
            QCOMPARE(w.lblSNote->text(), note);
        for (TSearchModFra *row : w.ArrSearchMod)
            QVERIFY(!row->isVisible());
        // The search runs while the user types, so its notices must stay in the panel and never
        // come as a message box.
        QVERIFY(rec().messages().isEmpty());
        // The panel fits its notice and stays inside the window.
        QVERIFY(w.rect().contains(w.pnlS1->geometry()));
        // A later match hides the notice again.
        if (loaded) {
            // "gc" fits just 甘草, so the first row is used again and the notice has to give way to
            // it.
            w.edtS->setText(QStringLiteral("gc"));
            QVERIFY(!w.lblSNote->isVisible());
            QVERIFY(w.ArrSearchMod[0]->isVisible());
            // The panel is sized to its notice before and must return to its full height of 445
            // once there are results again.
            QCOMPARE(w.pnlS1->height(), 445);
        }
    }

    void quickSearchWithoutSite()
    {
        TMainWinFrm w;
        prepare(w, QStringLiteral("中医师"), QString());
        w.show();
        // Nothing was written to server.ini here, so the window has no site. The test rests on
        // that, so it is checked before the clicks.
        QVERIFY(w.knowledgeSite().isEmpty());
        fillSearchDictionary(w);
        // This symptom has no mark for the clinic's formulas, so it leads neither to a page on the
        // site nor to the clinic's cases.
        w.Dict.LstAliases.add(QStringLiteral("f"), alias("50", "1", "干呕", "GO", "1", 0));
        // The helper has already built the index, but without this entry, so it is built once
        // more.
        w.Dict.reindex();
        QTest::keyClicks(w.edtS, QStringLiteral("g"));
        QStringList shown;
        for (TSearchModFra *row : w.ArrSearchMod)
            if (row->isVisible())
                shown << row->lblName->text();
        QCOMPARE(shown, (QStringList{"肝郁气滞证", "干咳", "甘草", "干呕"}));
        rec().clear();
        // "查看" says why nothing opens, as "帮助" does; a symptom has no page of its own.
        click(w.ArrSearchMod[0]->pnlView);
        click(w.ArrSearchMod[2]->pnlView);
        click(w.ArrSearchMod[3]->pnlView);
        w.N19Click();
        // The syndrome and the herb report the missing site, the unmarked symptom reports that it
        // has no page, and help has a text of its own.
        QCOMPARE(rec().messages(), (QStringList{QuickSearch::kMsgNoSite, QuickSearch::kMsgNoSite,
                                                QuickSearch::kMsgNoPage,
                                                QStringLiteral("没有设置知识网站地址，无法打开帮助")}));
        QVERIFY(opened.isEmpty());
    }

    void messageBoxKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Return") << int(Qt::Key_Return) << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << true;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << true;
        QTest::newRow("a letter") << int(Qt::Key_A) << false;
    }

    void messageBoxKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, closes);
        // The recorder that normally answers for the user is replaced by the real service, because
        // the keys need a real box on screen.
        GuiInteraction gui;
        Interaction::install(&gui);
        bool closedByKey = false;
        // ShowMessage() does not return until the box is closed, so the key press is scheduled
        // before the call and runs inside the box's event loop.
        QTimer::singleShot(20, this, [&] {
            TMsgBoxFrm *box = msgBoxInstance();
            QVERIFY(box->isVisible());
            QTest::keyClick(box, Qt::Key(key));
            closedByKey = !box->isVisible();
            // A key that leaves the box open would keep ShowMessage() waiting for ever, so the
            // button is clicked after the result has been noted.
            if (box->isVisible())
                click(box->pnlViewMore);
        });
        TMainWinFrm::ShowMessage(QStringLiteral("保存成功"));
        // The service object lives on this function's stack, so the recorder is put back before a
        // failing check can leave the function.
        Interaction::install(&inst->recorder());
        QCOMPARE(closedByKey, closes);
    }

    void messageBoxInsideScreen()
    {
        // The password dialog sits at the main window's right edge; a box centred on it would stick out.
        GuiInteraction gui;
        Interaction::install(&gui);
        TMainWinFrm w;
        prepare(w, QStringLiteral("管理"), QString());
        // The user id is set by hand because no sign-in took place; it goes before the entry that
        // opens the password dialog.
        w.UserId = QStringLiteral("1");
        w.show();
        w.N20Click();
        auto *pwd = w.findChild<TUptPwdFrm *>();
        QVERIFY(pwd && pwd->isVisible());
        // The box belongs to the active window, so the dialog is made active here instead of
        // leaving that to the window system.
        QApplication::setActiveWindow(pwd);
        const QRect screen = QApplication::primaryScreen()->availableGeometry();
        QRect boxRect;
        QWindow *transient = nullptr;
        QTimer::singleShot(20, this, [&] {
            TMsgBoxFrm *box = msgBoxInstance();
            // Position and parent are read while the box is open; after the key press it is closed
            // and they would no longer tell where it stood.
            boxRect = box->frameGeometry();
            transient = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
            QTest::keyClick(box, Qt::Key_Space);
        });
        // Saving with nothing filled in brings up the message. The click blocks until the timer
        // above closes the box.
        click(pwd->pnlSave);
        Interaction::install(&inst->recorder());
        // An empty rectangle would mean that the timer never met a box, so this comes before the
        // comparison with the screen.
        QVERIFY(boxRect.isValid());
        QVERIFY2(screen.contains(boxRect), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(boxRect.x()).arg(boxRect.y())
                                                          .arg(boxRect.width()).arg(boxRect.height())));
        // Kept above the dialog it answers.
        QCOMPARE(transient, pwd->windowHandle());
        // Moving the box into the screen must not take it away from its dialog: the two still have
        // to overlap.
        QVERIFY(boxRect.intersects(pwd->frameGeometry()));
    }

    void questionBox_data()
    {
        QTest::addColumn<int>("buttons");
        // For a click this is the object name of the panel, for a key it is a word that no panel
        // has as its name. The test tells the two apart by looking for such a panel.
        QTest::addColumn<QString>("action"); // a key name or the button clicked
        QTest::addColumn<bool>("answer");
        const int okCancel = int(Interaction::Buttons::OkCancel);
        const int yesNo = int(Interaction::Buttons::YesNo);
        QTest::newRow("Return is OK") << okCancel << "Return" << true;
        QTest::newRow("Space is OK") << okCancel << "Space" << true;
        QTest::newRow("Esc is Cancel") << okCancel << "Escape" << false;
        QTest::newRow("click OK") << okCancel << "pnlViewMore" << true;
        QTest::newRow("click Cancel") << okCancel << "pnlCancel" << false;
        // The close picture at the top counts as a no, just like the cancel button and Esc.
        QTest::newRow("close picture") << okCancel << "pnlBaseClose" << false;
        QTest::newRow("Yes") << yesNo << "pnlViewMore" << true;
        QTest::newRow("No") << yesNo << "pnlCancel" << false;
        // Before money leaves or a caution is overridden, Enter alone answers no.
        const int noFirst = int(Interaction::Buttons::YesNoDefaultNo);
        // Here Return and Space give false, although the same keys give true with OkCancel. Yes
        // has to be clicked on purpose.
        QTest::newRow("default no: Return") << noFirst << "Return" << false;
        QTest::newRow("default no: Space") << noFirst << "Space" << false;
        QTest::newRow("default no: Esc") << noFirst << "Escape" << false;
        QTest::newRow("default no: Yes clicked") << noFirst << "pnlViewMore" << true;
    }

    void questionBox()
    {
        QFETCH(int, buttons);
        QFETCH(QString, action);
        QFETCH(bool, answer);
        GuiInteraction gui;
        Interaction::install(&gui);
        QStringList seen;
        QTimer::singleShot(20, this, [&] {
            // The box is looked up as the active modal widget, not through msgBoxInstance(),
            // because a question has a box of its own.
            auto *box = qobject_cast<TMsgBoxFrm *>(QApplication::activeModalWidget());
            QVERIFY(box);
            // The texts are collected before the action, which closes the box, and compared after
            // question() has returned.
            seen << box->title() << box->lblMsg->text() << box->pnlViewMore->text() << box->pnlCancel->text();
            if (auto *b = box->findChild<TPanel *>(action))
                click(b);
            else if (action == QLatin1String("Return"))
                QTest::keyClick(box, Qt::Key_Return);
            else if (action == QLatin1String("Space"))
                QTest::keyClick(box, Qt::Key_Space);
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        // This call waits for the timer above to act; its return value is the answer under test.
        const bool got = Interaction::current().question(QStringLiteral("有新版是否更新"), QStringLiteral("版本升级提示"),
                                                         Interaction::Buttons(buttons));
        Interaction::install(&inst->recorder());
        QCOMPARE(got, answer);
        // YesNoDefaultNo counts as not OkCancel, so it must show the same 是 and 否 as YesNo. Only
        // the effect of the keys differs.
        const bool ok = Interaction::Buttons(buttons) == Interaction::Buttons::OkCancel;
        QCOMPARE(seen, (QStringList{QStringLiteral("版本升级提示"), QStringLiteral("有新版是否更新"),
                                    ok ? QStringLiteral("确定") : QStringLiteral("是"),
                                    ok ? QStringLiteral("取消") : QStringLiteral("否")}));
        // The shared message box keeps its own title and single button.
        QCOMPARE(msgBoxInstance()->title(), QStringLiteral("提示"));
    }

    void baseDialogAndHelpers()
    {
        TBaseFrm f(nullptr, QStringLiteral("测试"));
        f.show();
        QCOMPARE(f.pnlBaseTop->height(), 43);
        QCOMPARE(f.pnlBaseClose->width(), 40);
        QCOMPARE(f.pnlBaseTop->text(), QStringLiteral("测试"));
        // State 2 shows the progress panel and state 1 hides it again.
        f.SetPBS(QString(), 2);
        QVERIFY(f.pnlPBM->isVisible());
        f.SetPBS(QString(), 1);
        QVERIFY(!f.pnlPBM->isVisible());
        // The panel is a child of the dialog but lives on the stack. It is declared after the
        // dialog, so it is destroyed first and leaves its parent before the parent deletes its
        // children.
        TPanel busy(QStringLiteral("busy"), &f, QStringLiteral("旧"));
        busy.show();
        // While the work runs the panel is hidden; state 0 brings it back. Its own text "旧" must
        // still be there afterwards, so neither the progress text nor the empty one replaces it.
        TMainWinFrm::SetPBM(&busy, QStringLiteral("读取中"), 2);
        QVERIFY(!busy.isVisible());
        TMainWinFrm::SetPBM(&busy, QString(), 0);
        QVERIFY(busy.isVisible());
        QCOMPARE(busy.text(), QStringLiteral("旧"));
        // State 1 and state 2 give two shades of blue, and the exact values are part of what is
        // checked.
        TMainWinFrm::SetPnlBtnBgColor(&busy, 1);
        QCOMPARE(busy.background(), QColor(75, 149, 243));
        TMainWinFrm::SetPnlBtnBgColor(&busy, 2);
        QCOMPARE(busy.background(), QColor(38, 126, 240));
        // The handlers are called directly, so the colours do not depend on where the real mouse
        // pointer is.
        f.pnlBaseCloseMouseEnter();
        QCOMPARE(f.pnlBaseClose->background(), QColor(255, 0, 0));
        f.pnlBaseCloseMouseLeave();
        QCOMPARE(f.pnlBaseClose->background(), QColor(245, 247, 250));
        click(f.pnlBaseClose);
        QVERIFY(!f.isVisible());
    }

    void ownMessageBoxWithoutMainWindow()
    {
        // The real service: two messages one after the other, before any main window exists.
        GuiInteraction gui;
        Interaction::install(&gui);
        QStringList seen;
        int closed = 0;
        // The function schedules itself again, so it needs a name before the lambda is written and
        // is captured by reference.
        std::function<void()> closeBox;
        closeBox = [&] {
            TMsgBoxFrm *box = msgBoxInstance();
            if (box->isVisible()) {
                seen << box->lblMsg->text();
                QCOMPARE(box->title(), QStringLiteral("提示"));
                QCOMPARE(box->pnlViewMore->text(), QStringLiteral("确定"));
                click(box->pnlViewMore);
                ++closed;
            }
            // The polling goes on until two boxes have been closed. It ends before the second
            // ShowMessage() returns, so it cannot outlive the locals it uses.
            if (closed < 2)
                QTimer::singleShot(20, closeBox);
        };
        QTimer::singleShot(20, closeBox);
        // The box must work without a parent to sit on, so it is made sure that no main window is
        // registered.
        QVERIFY(!MainWinFrm);
        TMainWinFrm::ShowMessage(QStringLiteral("tcm.mdb文件，请与服务商联系"));
        // This line is reached once the first box has been closed, so the two messages come one
        // after the other in the shared box.
        TMainWinFrm::ShowMessage(QStringLiteral("第二条"));
        Interaction::install(&inst->recorder());
        QCOMPARE(seen, (QStringList{QStringLiteral("tcm.mdb文件，请与服务商联系"), QStringLiteral("第二条")}));
        QCOMPARE(msgBoxInstance()->size(), QSize(435, 234));
    }

    // A message that comes while another is on screen (a worker's, a timer's) gets a box of its own
    // over it: both are read, the first not replaced, and no dialog is run twice.
    void messageWhileAnotherShows()
    {
        // Qt warns about a recursive call when a dialog that is already running is run again. With
        // this line such a warning fails the test instead of just being printed.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Recursive")));
        QObject guard;  // ends the polling with the test
        GuiInteraction gui;
        Interaction::install(&gui);
        QStringList seen;
        std::function<void()> step;
        int round = 0;
        // The steps are: round 0 notes the first message and sends the second, round 1 notes and
        // closes the second, round 2 finds the first again and closes it. That gives the three
        // texts compared below.
        step = [&] {
            auto *box = qobject_cast<TMsgBoxFrm *>(QApplication::activeModalWidget());
            // Between two boxes there may be no modal window for a moment, so the step tries again
            // later and does not count a round.
            if (!box || !box->isVisible()) {
                QTimer::singleShot(10, &guard, step);
                return;
            }
            seen << box->lblMsg->text();
            if (round++ == 0) {
                // The second message arrives while the first waits, as a worker's would.
                QMetaObject::invokeMethod(qApp, [] { Interaction::current().showMessage(QStringLiteral("第二条")); },
                                          Qt::QueuedConnection);
                // The first box is left open on purpose, so the second message has to come up
                // above it.
                QTimer::singleShot(30, &guard, step);
                return;
            }
            click(box->pnlViewMore);
            // After the third box the round is 3, so one more look is scheduled and keeps polling
            // without finding anything. It ends when the guard object is destroyed.
            if (round < 4)
                QTimer::singleShot(10, &guard, step);
        };
        QTimer::singleShot(10, &guard, step);
        TMainWinFrm::ShowMessage(QStringLiteral("第一条"));
        Interaction::install(&inst->recorder());
        // The first, then the second over it, then the first again, untouched.
        QCOMPARE(seen, (QStringList{QStringLiteral("第一条"), QStringLiteral("第二条"), QStringLiteral("第一条")}));
        // No box may be left open, or it would block the tests that follow.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Each kind of box opens centred over the window it belongs to, wherever that window is.
    void boxesCentredOverTheirWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("message") << "message";
        QTest::newRow("second message") << "second";
        QTest::newRow("question") << "question";
        QTest::newRow("standard") << "standard";
    }

    void boxesCentredOverTheirWindow()
    {
        QFETCH(QString, kind);
        QObject guard;  // ends the polling with the test
        GuiInteraction gui;
        Interaction::install(&gui);
        TBaseFrm owner(nullptr, QStringLiteral("窗口"));
        owner.setGeometry(60, 40, 600, 450);  // inside the screen, off its centre
        owner.show();
        QApplication::setActiveWindow(&owner);
        // The place of the box depends on the active window, and activation takes a moment, so the
        // test waits for it before opening anything.
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        const QRect ownerRect = owner.frameGeometry();
        QList<QRect> boxes;
        // This pointer turns null if the first box is deleted, so the later key press cannot reach
        // a dead widget.
        QPointer<QWidget> first;
        std::function<void()> look, lookAgain;
        look = [&] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box || !box->isVisible()) {
                QTimer::singleShot(10, &guard, look);
                return;
            }
            boxes << box->frameGeometry();
            if (kind == QLatin1String("second")) {
                // Another message while this one waits.
                first = box;
                QMetaObject::invokeMethod(qApp, [] { Interaction::current().showMessage(QStringLiteral("又一条")); },
                                          Qt::QueuedConnection);
                // The first box stays open and the second one is looked for by its own function,
                // which leaves the first out.
                QTimer::singleShot(10, &guard, lookAgain);
                return;
            }
            QTest::keyClick(box, Qt::Key_Escape);
        };
        lookAgain = [&] {
            QWidget *top = QApplication::activeModalWidget();
            // As long as the active modal widget is still the first box, the second has not come
            // up yet and the polling goes on.
            if (!top || top == first || !top->isVisible()) {
                QTimer::singleShot(10, &guard, lookAgain);
                return;
            }
            boxes << top->frameGeometry();
            QTest::keyClick(top, Qt::Key_Escape);
            // The second box runs inside the first one's event loop, so it is given time to finish
            // before the first one is closed.
            QTimer::singleShot(10, &guard, [&] {
                if (first)
                    QTest::keyClick(first, Qt::Key_Escape);
            });
        };
        QTimer::singleShot(10, &guard, look);
        // Each call blocks until the timers above have closed its box. "message" and "second" both
        // start with the same plain message.
        if (kind == QLatin1String("question"))
            Interaction::current().question(QStringLiteral("是否继续"));
        else if (kind == QLatin1String("standard"))
            Interaction::current().standardMessage(QStringLiteral("标准对话框"));
        else
            Interaction::current().showMessage(QStringLiteral("一条消息"));
        Interaction::install(&inst->recorder());
        QVERIFY(!boxes.isEmpty());
        // Just the "second" row sees two boxes, and both are held to the same position rule.
        QCOMPARE(boxes.size(), kind == QLatin1String("second") ? 2 : 1);
        for (const QRect &b : boxes) {
            const QPoint off = b.center() - ownerRect.center();
            // Two pixels are allowed for rounding: centring a box 435 wide over a window 600 wide
            // would need an offset of 82.5.
            QVERIFY2(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2,
                     qPrintable(QStringLiteral("box %1,%2 %3x%4 over %5,%6 %7x%8").arg(b.x()).arg(b.y()).arg(b.width())
                                    .arg(b.height()).arg(ownerRect.x()).arg(ownerRect.y()).arg(ownerRect.width())
                                    .arg(ownerRect.height())));
        }
    }

    void qtTextsInChinese()
    {
        // The translations must be installed before the message box is built, because the buttons
        // take their texts at that time.
        AppSetup::install(*qApp);
        QMessageBox box(QMessageBox::Question, QStringLiteral("版本升级提示"), QStringLiteral("有新版是否更新"),
                        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
        // The translated text may carry a shortcut such as "(&Y)" behind the word, so the mark is
        // removed and the first character alone is compared.
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')).left(1), QStringLiteral("是"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')).left(1), QStringLiteral("否"));
    }
};

// This makes a main() that creates the application and runs the private slots as tests. The moc
// file is included below because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TstMainWin)
#include "tst_mainwin.moc"
