// Service packages: the manager's package settings of an item (checks, one package per fee, delete),
// the sale to a customer (the unpaid package row and its "套餐" item in today's visit, registered when
// needed), its settlement on the fee page, the delete of an unpaid purchase, and the pages' openers.
#include "FeeData.h"
#include "admin/Pages.h"
#include "admin/SetParam.h"
#include "billing/BackFee.h"
#include "billing/BuyVip.h"
#include "billing/BuyVipLogic.h"
#include "billing/Fee.h"
#include "billing/FeeLogic.h"
#include "admin/OpePackage.h"
#include "billing/OpePackageLogic.h"
#include "billing/Pages.h"
#include "common/InstallFixture.h"
#include "core/Money.h"
#include "core/PackageWorth.h"
#include "core/Clock.h"
#include "core/Figures.h"
#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "core/Panel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include "common/TestSupport.h"

using namespace feedata;
using testsupport::click;

using testsupport::cellText;

namespace {
// The time that Clock returns in each test. Visits are placed relative to it, and the expected
// wrdate texts repeat it, so they must change together.
const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0));
const int kSteam = 7017; // 中药熏蒸, 护理
const int kMoxa = 7006;  // 艾条灸, 艾灸

// Fills only the id and the name, which is what these tests pass to selectItem.
TOpeAndHerb item(int opeId, const QString &name)
{
    TOpeAndHerb o;
    o.OpeId = opeId;
    o.name = name;
    return o;
}
} // namespace

// Drives the real forms by their handlers and clicks and then reads the rows they wrote. The tests
// share application-wide forms, which cleanup has to close.
class TestBuyVip : public QObject, public InstallFixture {
    Q_OBJECT

private:
    QString text(const QString &sql, const QVariantList &values = {}) { return inst->scalar(sql, values).toString(); }

    // Writes a package on offer to ope_package. It hides feedata::addPackage, which writes a
    // package already sold to a patient, so tests that need that one must name the namespace. A
    // failed QVERIFY in here leaves only the helper, not the test.
    void addPackage(int itemId, const QString &name, int price, int times)
    {
        QVERIFY(inst->exec("tcm", "INSERT INTO ope_package (shopid, itemid, itemname, price, times, employee) "
                                  "VALUES (1, ?, ?, ?, ?, '陈建国')",
                           {itemId, name, price, times}));
    }
    // The items that the purchase dialog lists come from the remote_tcm file, while the packages
    // offered for them lie in tcm; a test needs both rows, joined by the item id.
    void addShopItem(const QString &cls, int aid, int opeId, const QString &name, double price)
    {
        QVERIFY(inst->exec("remote_tcm", "INSERT INTO ope_shop (shopid, class, aid, opeId, name, price, DisPrice, times) "
                                         "VALUES (1, ?, ?, ?, ?, ?, 0, 30)",
                           {cls, aid, opeId, name, price}));
    }
    // The package dialog for a customer as the customer card opens it, its lists loaded.
    TBuyVipFrm *openDialog(int pat, QLabel *card, const QString &role = QString())
    {
        TBuyVipFrm *f = Billing::openPackages(pat, QStringLiteral("王芳"), card);
        f->ShopId = QStringLiteral("1");
        f->UserId = QStringLiteral("1");
        f->Power = QStringLiteral("收费:1");
        f->role = role;
        // The opener leaves loading to a timer. Stopping it and calling its handler loads the
        // lists at once, after the fields above are set, and keeps a later tick from loading them
        // a second time.
        f->tmr1->stop();
        f->tmr1Timer();
        return f;
    }
    // Chooses the package of that fee under the first item of a class.
    void choose(TBuyVipFrm *f, int classRow, const QString &fee)
    {
        // Takes the steps of a user in order: the class click, the item click that lists its
        // packages, then the package. Class row 0 is 护理 and row 1 is 艾灸.
        QTreeWidgetItem *root = f->tvOpe->topLevelItem(classRow);
        f->tvOpeClick(root);
        QVERIFY(root->childCount() > 0);
        f->tvOpeClick(root->child(0));
        for (int r = 0; r < f->sgPackage->rowCount(); ++r)
            if (cellText(f->sgPackage, r, 1) == fee) {
                // The click handler takes no row, so the current cell has to be set first.
                f->sgPackage->setCurrentCell(r, 0);
                f->sgPackageClick();
                return;
            }
        // Ends only this helper; the test is marked as failed but runs on in its caller.
        QFAIL("package not listed");
    }
    // Gives each class one item, so the first child that choose clicks is known: 中药熏蒸 with
    // packages of 1000 for 10 uses and 500 for 0 uses, and 艾条灸 with 260 for 10.
    void arrangeShop()
    {
        addShopItem(QStringLiteral("护理"), 17, kSteam, QStringLiteral("中药熏蒸"), 80);
        addShopItem(QStringLiteral("艾灸"), 6, kMoxa, QStringLiteral("艾条灸"), 30);
        addPackage(kSteam, QStringLiteral("中药熏蒸"), 1000, 10);
        addPackage(kSteam, QStringLiteral("中药熏蒸"), 500, 0);
        addPackage(kMoxa, QStringLiteral("艾条灸"), 260, 10);
    }

private slots:
    void init()
    {
        // Set before the install is created, so whatever reads the clock from then on sees the
        // same time.
        Clock::setFixed(kNow);
        inst = std::make_unique<TestInstall>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
    }
    void cleanup()
    {
        // The dialogs outlive a test that failed halfway. They are closed while the install still
        // exists, so that none reaches the next test holding patients of a file that is gone.
        if (TBuyVipFrm *f = Billing::buyVipForm())
            f->imgCloseClick();
        if (TBackFeeFrm *f = Billing::backFeeForm())
            f->imgCloseClick();
        inst.reset();
        Clock::reset();
    }

    // ---- package settings -------------------------------------------------------------------

    void packageChecks_data()
    {
        // An empty message means that the package is accepted. The limits are tried on both sides:
        // a fee of 20000 passes and 20001 doesn't, 20 services pass and 21 don't, 0 services pass
        // and -1 doesn't.
        QTest::addColumn<qint64>("opeId");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("times");
        QTest::addColumn<QString>("message");
        QTest::newRow("20000") << qint64(kSteam) << "20000" << "5" << QString();
        QTest::newRow("20001") << qint64(kSteam) << "20001" << "5" << OpePackage::kMsgFeeMax;
        QTest::newRow("1000.5") << qint64(kSteam) << "1000.5" << "5" << OpePackage::kMsgFeeNumber;
        QTest::newRow("letters") << qint64(kSteam) << "abc" << "5" << OpePackage::kMsgFeeNumber;
        QTest::newRow("empty fee") << qint64(kSteam) << "" << "5" << OpePackage::kMsgFeeNumber;
        QTest::newRow("negative fee") << qint64(kSteam) << "-1" << "5" << OpePackage::kMsgFeeMin;
        QTest::newRow("blanks around") << qint64(kSteam) << " 800 " << " 8 " << QString();
        // Too long for an integer type, yet the answer must be that the fee is too high and not
        // that it is no number.
        QTest::newRow("a fee of many digits") << qint64(kSteam) << "99999999999999999999999" << "5" << OpePackage::kMsgFeeMax;
        QTest::newRow("20 services") << qint64(kSteam) << "1000" << "20" << QString();
        QTest::newRow("21 services") << qint64(kSteam) << "1000" << "21" << OpePackage::kMsgTimesMax;
        QTest::newRow("0 services") << qint64(kSteam) << "1000" << "0" << QString();
        QTest::newRow("negative services") << qint64(kSteam) << "1000" << "-1" << OpePackage::kMsgTimesMin;
        QTest::newRow("1.5 services") << qint64(kSteam) << "1000" << "1.5" << OpePackage::kMsgTimesNumber;
        QTest::newRow("no item") << qint64(0) << "1000" << "5" << OpePackage::kMsgNoItem;
        // Full-width digits, as a Chinese input method types them, count as digits: this row is
        // stored as 800 for 8.
        QTest::newRow("full-width") << qint64(kSteam) << QStringLiteral("８００") << QStringLiteral("８") << QString();
        // A plain conversion to double would read 1000 here; only digits are accepted.
        QTest::newRow("exponent") << qint64(kSteam) << "1e3" << "5" << OpePackage::kMsgFeeNumber;
        // The typographic minus is read as a sign, so the answer is the minimum message and not
        // the number message.
        QTest::newRow("minus sign") << qint64(kSteam) << QStringLiteral("−1") << "5" << OpePackage::kMsgFeeMin;
    }
    // Checks each case twice: by the rule alone and through the settings frame, which has to show
    // the same message and store a row only when there is none.
    void packageChecks()
    {
        QFETCH(qint64, opeId);
        QFETCH(QString, fee);
        QFETCH(QString, times);
        QFETCH(QString, message);
        QCOMPARE(OpePackage::check(opeId, fee, times), message);
        TOpePackageFra f;
        f.ShopId = QStringLiteral("1");
        f.UserName = QStringLiteral("陈建国");
        f.show();
        // For the row without an item nothing is selected, so the frame has to arrive at the
        // missing item by itself.
        if (opeId)
            f.selectItem(item(int(opeId), QStringLiteral("中药熏蒸")), QStringLiteral("护理"));
        f.pnlAddGrpBtnClick();
        f.cbbPackage->setCurrentText(fee);
        f.cbbTimes->setCurrentText(times);
        // Drops what opening the panel may have recorded, so only the message of the save is
        // compared.
        rec().clear();
        click(f.pnl20);
        QCOMPARE(rec().messages(), QStringList{message.isEmpty() ? OpePackage::kMsgSaved : message});
        QCOMPARE(num("SELECT COUNT(*) FROM ope_package"), message.isEmpty() ? 1.0 : 0.0);
        // Packs both columns into one number, which works because services stay below 100: 800 for
        // 8 gives 80008. Figures::ascii turns full-width digits into plain ones before the
        // conversion.
        if (message.isEmpty())
            QCOMPARE(num("SELECT price * 100 + times FROM ope_package"),
                     Figures::ascii(fee).toDouble() * 100 + Figures::ascii(times).toDouble());
        // A refused save keeps the panel open with its entries; a stored one closes it.
        QCOMPARE(f.pnlAddGrp->isVisible(), !message.isEmpty());
    }

    // Follows one frame through a first package, a duplicate, a second package and a delete. Each
    // step builds on the rows the step before it left.
    void onePackagePerFee()
    {
        TOpePackageFra f;
        f.ShopId = QStringLiteral("1");
        f.UserName = QStringLiteral("陈建国");
        f.resize(640, 420);
        f.show();
        f.selectItem(item(kSteam, QStringLiteral("中药熏蒸")), QStringLiteral("护理"));
        QVERIFY(f.grpTitle->isVisible());
        QCOMPARE(f.grpTitle->title(), QStringLiteral("【中药熏蒸】套餐"));
        QCOMPARE(f.edtPackgeName->text(), QStringLiteral("中药熏蒸"));
        click(f.pnlAddGrpBtn);
        QVERIFY(f.pnlAddGrp->isVisible());
        QCOMPARE(f.cbbPackage->currentText(), QStringLiteral("500"));
        QCOMPARE(f.cbbTimes->currentText(), QStringLiteral("5"));
        testsupport::grabIfAsked(&f, QStringLiteral("package_add"));
        f.cbbPackage->setCurrentText(QStringLiteral("1000"));
        f.cbbTimes->setCurrentText(QStringLiteral("10"));
        click(f.pnl20);
        QCOMPARE(f.sgPackage->rowCount(), 1);
        QCOMPARE(cellText(f.sgPackage, 0, 0), QStringLiteral("中药熏蒸"));
        QCOMPARE(cellText(f.sgPackage, 0, 1), QStringLiteral("1000"));
        QCOMPARE(cellText(f.sgPackage, 0, 2), QStringLiteral("10"));
        QCOMPARE(cellText(f.sgPackage, 0, 3), QStringLiteral("陈建国"));
        // The stored time comes from Clock and not from the system, so it equals kNow.
        QCOMPARE(text("SELECT wrdate FROM ope_package"), QStringLiteral("2026-03-10 10:00:00"));
        // A second package of 1000, whatever its services: nothing written, nothing said.
        click(f.pnlAddGrpBtn);
        // The fee box still holds 1000 from the first save. Only the services differ, which isn't
        // enough for a second package, as the fee alone decides.
        f.cbbTimes->setCurrentText(QStringLiteral("12"));
        rec().clear();
        click(f.pnl20);
        QVERIFY(rec().messages().isEmpty());
        QCOMPARE(num("SELECT COUNT(*) FROM ope_package"), 1.0);
        // Another fee, and a package of 0 services.
        f.cbbPackage->setCurrentText(QStringLiteral("1500"));
        f.cbbTimes->setCurrentText(QStringLiteral("0"));
        click(f.pnl20);
        QCOMPARE(f.sgPackage->rowCount(), 2);
        testsupport::grabIfAsked(&f, QStringLiteral("package_settings"));
        // Delete the first: its row empties and stays until the list is read again.
        f.sgPackage->setCurrentCell(0, 0);
        // Goes through the menu action, which also proves that the action is connected to the
        // delete; the later call uses the handler directly.
        f.N2->trigger();
        QCOMPARE(cellText(f.sgPackage, 0, 0), QString());
        QCOMPARE(f.sgPackage->rowCount(), 2);
        QCOMPARE(num("SELECT COUNT(*) FROM ope_package"), 1.0);
        // An emptied row deletes nothing more.
        rec().clear();
        // The current cell still stands on the row just emptied, so this repeats the delete on a
        // row without a package.
        f.N2Click();
        QVERIFY(rec().messages().isEmpty());
        // Selecting the item again reads its packages from the file, so the emptied row is gone
        // and the package of 1500 moves up to row 0.
        f.selectItem(item(kSteam, QStringLiteral("中药熏蒸")), QStringLiteral("护理"));
        QCOMPARE(f.sgPackage->rowCount(), 1);
        QCOMPARE(cellText(f.sgPackage, 0, 1), QStringLiteral("1500"));
        // The packages of another item are its own.
        f.selectItem(item(kMoxa, QStringLiteral("艾条灸")), QStringLiteral("艾灸"));
        QCOMPARE(cellText(f.sgPackage, 0, 0), QString());
        // An acupuncture item sells no packages.
        f.selectItem(item(7001, QStringLiteral("普通针刺")), QStringLiteral("针灸"));
        // The group is hidden for the class 针灸, which is passed along with the item.
        QVERIFY(!f.grpTitle->isVisible());
    }

    void addPanelNeedsAnItem()
    {
        // With a class selected but no item, the add button refuses, and its message depends on
        // the class.
        TOpePackageFra f;
        f.ShopId = QStringLiteral("1");
        f.show();
        f.selectRoot(QStringLiteral("护理"));
        f.pnlAddGrpBtnClick();
        QCOMPARE(rec().messages(), QStringList{OpePackage::kMsgPickNursing});
        QVERIFY(!f.pnlAddGrp->isVisible());
        rec().clear();
        f.selectRoot(QStringLiteral("艾灸"));
        f.pnlAddGrpBtnClick();
        QCOMPARE(rec().messages(), QStringList{OpePackage::kMsgPickMoxa});
        // Nothing selected: the panel opens, and its save says so.
        rec().clear();
        // An empty class name stands for no selection at all. The button then has no class to
        // name, so the refusal comes one step later, from the save.
        f.selectRoot(QString());
        f.pnlAddGrpBtnClick();
        QVERIFY(f.pnlAddGrp->isVisible());
        click(f.pnl20);
        QCOMPARE(rec().messages(), QStringList{OpePackage::kMsgNoItem});
        click(f.pnlCloseGrp);
        QVERIFY(!f.pnlAddGrp->isVisible());
    }

    // The same frame embedded in the settings form, where the therapy tree and the name edit of
    // the tab feed it instead of direct calls.
    void packagesOnTheTherapyPriceTab()
    {
        TDMServer &dm = inst->dm();
        const QList<std::tuple<int, QString, QString>> items{{kSteam, QStringLiteral("中药熏蒸"), QStringLiteral("护理")},
                                                             {7018, QStringLiteral("穴位贴敷"), QStringLiteral("护理")},
                                                             {kMoxa, QStringLiteral("艾条灸"), QStringLiteral("艾灸")},
                                                             {7001, QStringLiteral("普通针刺"), QStringLiteral("针灸")}};
        // The item name is stored encrypted, so the rows have to go through the install's cipher
        // for the tree to show readable names.
        for (const auto &[id, name, cls] : items)
            QVERIFY(inst->exec("tcm", "INSERT INTO ope (shopid, opeId, name2, price, class) VALUES (1, ?, ?, 80, ?)",
                               {id, dm.cipher().EnCrypt(name), cls}));
        addPackage(kSteam, QStringLiteral("中药熏蒸"), 1000, 10);
        TSetParamFrm f;
        f.ShopId = QStringLiteral("1");
        f.show();
        f.showPrices();
        f.pgParam->setCurrentWidget(f.tsOpe);
        TOpePackageFra *fra = f.fraPackage;
        QCOMPARE(fra->ShopId, QStringLiteral("1"));
        QTreeWidgetItem *nursing = f.root(QStringLiteral("护理"));
        // A click on a class clears the item, so the package group is hidden and the add button
        // asks for a nursing item.
        f.tvOpeClick(nursing);
        QVERIFY(!fra->grpTitle->isVisible());
        rec().clear();
        fra->pnlAddGrpBtnClick();
        QCOMPARE(rec().messages(), QStringList{OpePackage::kMsgPickNursing});
        // The first nursing child is 中药熏蒸, stored before 穴位贴敷. The click has to pass its id to the
        // frame and load its packages.
        f.tvOpeClick(nursing->child(0));
        QCOMPARE(fra->OpeId, qint64(kSteam));
        QVERIFY(fra->grpTitle->isVisible());
        QCOMPARE(cellText(fra->sgPackage, 0, 1), QStringLiteral("1000"));
        QCOMPARE(fra->edtPackgeName->text(), QStringLiteral("中药熏蒸"));
        // The add panel stands in front of the tab; a package takes the name in the item's name edit.
        click(fra->pnlAddGrpBtn);
        // The panel is a child of the tab and not of the frame, so the frame's own area doesn't
        // clip it.
        QCOMPARE(fra->pnlAddGrp->parentWidget(), f.tsOpe);
        QVERIFY(fra->pnlAddGrp->isVisible());
        testsupport::grabIfAsked(&f, QStringLiteral("package_settings_tab_add"));
        // The new name is only typed and not saved, yet the next package takes it. The package
        // stored earlier keeps its own name.
        f.edtOpeName->setText(QStringLiteral("中药熏蒸疗法"));
        fra->cbbPackage->setCurrentText(QStringLiteral("1500"));
        click(fra->pnl20);
        QCOMPARE(fra->sgPackage->rowCount(), 2);
        QCOMPARE(cellText(fra->sgPackage, 1, 0), QStringLiteral("中药熏蒸疗法"));
        testsupport::grabIfAsked(&f, QStringLiteral("package_settings_tab"));
        // An acupuncture item sells no packages.
        QTreeWidgetItem *acupuncture = f.root(QStringLiteral("针灸"));
        f.tvOpeClick(acupuncture);
        f.tvOpeClick(acupuncture->child(0));
        QVERIFY(!fra->grpTitle->isVisible());
    }

    // ---- the sale ---------------------------------------------------------------------------

    void perUse_data()
    {
        // The worth of one use is the price divided by the uses, rounded to the cent: 100 / 3
        // gives 33.33 and 200 / 3 gives 66.67. A package of 0 uses gives 0 instead of a division
        // by zero.
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("times");
        QTest::addColumn<double>("perPrice");
        QTest::newRow("1000 for 10") << 1000.0 << 10 << 100.0;
        QTest::newRow("265 for 10, to the cent") << 265.0 << 10 << 26.5;
        QTest::newRow("100 for 3") << 100.0 << 3 << 33.33;
        QTest::newRow("200 for 3 rounds half up") << 200.0 << 3 << 66.67;
        QTest::newRow("0 services cost 0") << 500.0 << 0 << 0.0;
        QTest::newRow("free package") << 0.0 << 5 << 0.0;
    }
    void perUse()
    {
        QFETCH(double, price);
        QFETCH(int, times);
        QFETCH(double, perPrice);
        QCOMPARE(PackageWorth::perUse(price, times), perPrice);
    }

    // Sessions drawing a package's uses in turn are worth a use each, the one taking the last use what
    // remains: together exactly what was received, and the uses left always worth the rest.
    void sessionsAddUpToWhatWasReceived_data()
    {
        QTest::addColumn<double>("received");
        QTest::addColumn<int>("uses");
        QTest::addColumn<QList<int>>("draws");
        QTest::addColumn<QStringList>("worth");
        QTest::newRow("100 for 3") << 100.0 << 3 << QList<int>{1, 1, 1} << QStringList{"33.33", "33.33", "33.34"};
        QTest::newRow("100 for 3, two then one") << 100.0 << 3 << QList<int>{2, 1} << QStringList{"66.66", "33.34"};
        QTest::newRow("100 for 3 at once") << 100.0 << 3 << QList<int>{3} << QStringList{"100"};
        QTest::newRow("950 for 10") << 950.0 << 10 << QList<int>{1, 4, 5} << QStringList{"95", "380", "475"};
        // One use is 200 / 7 = 28.57 to the cent, so three uses are worth 85.71. After two such
        // draws 200 - 171.42 = 28.58 remains for the last use, one cent more than the rounded
        // worth.
        QTest::newRow("200 for 7") << 200.0 << 7 << QList<int>{3, 3, 1} << QStringList{"85.71", "85.71", "28.58"};
        // The rounding shows most on small sums: two uses at 0.03 leave 0.04 for the third.
        QTest::newRow("0.10 for 3") << 0.1 << 3 << QList<int>{1, 1, 1} << QStringList{"0.03", "0.03", "0.04"};
    }
    void sessionsAddUpToWhatWasReceived()
    {
        QFETCH(double, received);
        QFETCH(int, uses);
        QFETCH(QList<int>, draws);
        QFETCH(QStringList, worth);
        PackageWorth::Package p;
        p.received = received;
        p.uses = p.left = uses;
        QStringList got;
        qint64 sum = 0;
        for (int k : draws) {
            // draw only computes a worth and has to see the state before the session. The caller
            // then books the uses and the worth itself, as the next draw and leftWorth work from
            // these fields.
            const double v = p.draw(k);
            got << Money::text(v);
            // Summed in whole cents, so adding up many sessions brings in no float error.
            sum += FeeLogic::cents(v);
            p.left -= k;
            p.sessionUses += k;
            p.sessionWorth += v;
            // Holds after each session and not just at the end: of 100 for 3, one use drawn is
            // 33.33 and the two left are worth 66.67.
            QCOMPARE(FeeLogic::cents(p.leftWorth()) + sum, FeeLogic::cents(received));
        }
        QCOMPARE(got, worth);
        QCOMPARE(sum, FeeLogic::cents(received));
        // A comparison with 0.0 accepts only an exact 0, so no residue may remain when all uses
        // are drawn.
        QCOMPARE(p.leftWorth(), 0.0);
    }

    // The whole path of a customer who has no visit today: choose, buy, settle on the fee page and
    // open the dialog again. The purchase has to register a visit of its own.
    void buyWithoutAVisit()
    {
        arrangeShop();
        const int pat = addPat(*inst, QStringLiteral("王芳"));
        // Stands for the label on the customer card. The dialog changes it to 查看 once the purchase
        // is stored, and not when a package is merely chosen.
        QLabel card(QStringLiteral("[购买]"));
        TBuyVipFrm *f = openDialog(pat, &card);
        QCOMPARE(f->title(), QStringLiteral("王芳_购买服务套餐"));
        // Loading has already opened the first class, so its item is in the tree before any click.
        QCOMPARE(f->tvOpe->topLevelItem(0)->childCount(), 1);
        QVERIFY(f->tvOpe->topLevelItem(0)->isExpanded());
        QCOMPARE(f->sgPackage->rowCount(), 1);
        // The grid of held packages shows nine rows even when empty, so tests look at the cells
        // and not at the row count to see what is held.
        QCOMPARE(f->sgPackageSel->rowCount(), 9);
        choose(f, 0, QStringLiteral("1000"));
        QCOMPARE(cellText(f->sgPackageSel, 0, 0), QStringLiteral("中药熏蒸"));
        QCOMPARE(cellText(f->sgPackageSel, 0, 3), QStringLiteral("10"));
        QCOMPARE(cellText(f->sgPackageSel, 0, 4), BuyVip::kStateNew);
        QCOMPARE(card.text(), QStringLiteral("[购买]"));
        testsupport::grabIfAsked(f, QStringLiteral("buyvip"));
        rec().clear();
        click(f->pnlSave);
        QVERIFY(rec().messages().isEmpty());
        // Saving closes the dialog, yet the form is still read here, so closing must not delete it
        // at once.
        QVERIFY(!f->isVisible());
        QCOMPARE(f->title(), BuyVip::kTitle);
        QCOMPARE(card.text(), QStringLiteral("查看"));

        const auto pkg = inst->query("tcm", "SELECT id, packageid, itemid, itemname, price, perPrice, times, distimes, "
                                            "feeState, prNo, wrdate FROM ope_package_pat WHERE patid = ?", {pat});
        QVERIFY(pkg && pkg->rowCount() == 1);
        QCOMPARE(pkg->toInt(0, 2), kSteam);
        QCOMPARE(pkg->text(0, 3), QStringLiteral("中药熏蒸"));
        QCOMPARE(pkg->toDouble(0, 4), 1000.0);
        // 1000 for 10 uses makes 100 a use. times and distimes both start at 10, as nothing is
        // used yet.
        QCOMPARE(pkg->toDouble(0, 5), 100.0);
        QCOMPARE(pkg->toInt(0, 6), 10);
        QCOMPARE(pkg->toInt(0, 7), 10);
        QCOMPARE(pkg->toInt(0, 8), 0);
        // The number of this purchase. The visit registered for it and the item carry the same
        // one, which ties the three rows together.
        const QString prNo3 = pkg->text(0, 9);
        QVERIFY(prNo3.endsWith(QLatin1Char('3')));
        QCOMPARE(pkg->text(0, 10), QStringLiteral("2026-03-10 10:00:00"));

        const auto reg = inst->query("tcm", "SELECT outpatNum, PrNo, Tag, clinicTimes, drId, regDrId, feeState, outpatNumP "
                                            "FROM his_reg WHERE patId = ?", {pat});
        QVERIFY(reg && reg->rowCount() == 1);
        const QString visit = reg->text(0, 0);
        QCOMPARE(reg->text(0, 1), prNo3);
        // Tag 2 marks a therapy visit and 1 a consultation, as the rows of buyJoinsTodaysVisit
        // name them.
        QCOMPARE(reg->toInt(0, 2), 2);
        QCOMPARE(reg->text(0, 3), QStringLiteral("1"));
        QCOMPARE(reg->toInt(0, 4), 1);
        QCOMPARE(reg->toInt(0, 5), 1);
        QCOMPARE(reg->toInt(0, 6), 0);
        QVERIFY(reg->value(0, 7).isNull());

        const auto it = inst->query("tcm", "SELECT outpatNum, prNo, grpName, itemName, itemNum, itemPrice, itemRecPrice, "
                                           "itemSum, itemRemark, prType, grpNo, feeState, drId, packageId FROM his_item");
        QVERIFY(it && it->rowCount() == 1);
        QCOMPARE(it->text(0, 0), visit);
        QCOMPARE(it->text(0, 1), prNo3);
        QCOMPARE(it->text(0, 2), QStringLiteral("套餐"));
        QCOMPARE(it->text(0, 3), QStringLiteral("中药熏蒸"));
        QCOMPARE(it->toDouble(0, 4), 1.0);
        QCOMPARE(it->toDouble(0, 7), 1000.0);
        QCOMPARE(it->text(0, 8), QStringLiteral("购买服务套餐"));
        QCOMPARE(it->toInt(0, 10), 6);
        QCOMPARE(it->toInt(0, 11), 0);
        // The item names the id of the package row. With it a purchase of two equal packages stays
        // apart, which the number and the name alone can't do.
        QCOMPARE(it->value(0, 13).toLongLong(), pkg->value(0, 0).toLongLong());
        // The mark on the patient is written with the purchase; failedPurchaseStoresNothing relies
        // on this step failing for an unknown patient.
        QCOMPARE(num("SELECT packageTag FROM pat WHERE patId = ?", {pat}), 1.0);

        // The fee page on that visit; settling it marks the package paid.
        TFeeFrm fee;
        fee.ShopId = QStringLiteral("1");
        fee.UserId = QStringLiteral("1");
        fee.Power = QStringLiteral("收费:1");
        fee.show();
        // Opens the fee page on the visit that the purchase went into, with the package as its
        // item to pay.
        fee.showPurchase(QString::number(pat), visit);
        QCOMPARE(fee.openVisit().visit.outpatNum, visit);
        QCOMPARE(cellText(fee.sgItem, 0, 0), QStringLiteral("中药熏蒸"));
        QCOMPARE(fee.edtFee->text(), QStringLiteral("1000"));
        QVERIFY(!fee.edtVIP->isEnabled());
        click(fee.pnlWX);
        rec().clear();
        click(fee.pnlJS);
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgSettled});
        // Settling moves the package row and its item to paid together; the dialog reads the
        // package row to decide what may still be deleted.
        QCOMPARE(num("SELECT feeState FROM ope_package_pat WHERE patid = ?", {pat}), 1.0);
        QCOMPARE(num("SELECT feeState FROM his_item"), 1.0);

        // Opened again: the package shows paid and cannot be deleted or chosen again; the row read
        // decides, not what its cells show.
        f = openDialog(pat, &card);
        QCOMPARE(cellText(f->sgPackageSel, 0, 4), BuyVip::kStatePaid);
        QCOMPARE(f->heldAt(0)->stored, FeeState::Paid);
        QCOMPARE(f->sgPackageSel->rowCount(), 9);
        // Makes the cell claim that the package is unpaid. The delete must still refuse, because
        // it goes by the held row and not by the text.
        f->sgPackageSel->item(0, 4)->setText(BuyVip::kStateUnpaid);
        f->sgPackageSel->setCurrentCell(0, 0);
        rec().clear();
        f->N1->trigger();
        QCOMPARE(rec().messages(), QStringList{BuyVip::kMsgPaid});
        // A package already held is not taken a second time, so row 1 stays empty and the save
        // below finds nothing new.
        choose(f, 0, QStringLiteral("1000"));
        QCOMPARE(cellText(f->sgPackageSel, 1, 0), QString());
        rec().clear();
        click(f->pnlSave); // no new choice: nothing happens
        QVERIFY(rec().messages().isEmpty());
        QCOMPARE(num("SELECT COUNT(*) FROM ope_package_pat"), 1.0);
    }

    void buyJoinsTodaysVisit_data()
    {
        // An empty role buys as the front desk and joins a therapy visit, Tag 2; a doctor joins a
        // consultation, Tag 1. A visitState of 0 is an open visit and 1 a settled one.
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("visitState");
        QTest::newRow("front desk, open therapy visit") << QString() << 2 << 0;
        QTest::newRow("front desk, settled therapy visit") << QString() << 2 << 1;
        QTest::newRow("doctor, open consultation") << QStringLiteral("中医师") << 1 << 0;
    }
    void buyJoinsTodaysVisit()
    {
        QFETCH(QString, role);
        QFETCH(int, tag);
        QFETCH(int, visitState);
        arrangeShop();
        const int pat = addPat(*inst, QStringLiteral("王芳"));
        const QString visit = addVisit(*inst, pat, kNow.addSecs(-1800), visitState);
        // addVisit stores each visit with Tag 1, so the kind wanted is set afterwards.
        QVERIFY(inst->exec("tcm", "UPDATE his_reg SET Tag = ? WHERE outpatNum = ?", {tag, visit}));
        // The item gets the state of its visit, so a settled visit starts with nothing left to
        // pay.
        addItem(*inst, visit, {QStringLiteral("艾灸"), 1, 40, QString(), visitState});
        // A visit of the other kind and a refunded one of this kind are not joined.
        const QString other = addVisit(*inst, pat, kNow.addSecs(-900), 0);
        // Both decoys are newer than the visit to join, 15 and 10 minutes old against 30, so
        // taking simply the latest visit of the day would pick a wrong one.
        QVERIFY(inst->exec("tcm", "UPDATE his_reg SET Tag = ? WHERE outpatNum = ?", {tag == 1 ? 2 : 1, other}));
        const QString refunded = addVisit(*inst, pat, kNow.addSecs(-600), -1);
        QVERIFY(inst->exec("tcm", "UPDATE his_reg SET Tag = ? WHERE outpatNum = ?", {tag, refunded}));
        QLabel card(QStringLiteral("[购买]"));
        TBuyVipFrm *f = openDialog(pat, &card, role);
        choose(f, 1, QStringLiteral("260"));
        click(f->pnlSave);
        // Still the three arranged visits, so the purchase registered none.
        QCOMPARE(num("SELECT COUNT(*) FROM his_reg WHERE patId = ?", {pat}), 3.0);
        QCOMPARE(text("SELECT outpatNum FROM his_item WHERE grpName = '套餐'"), visit);
        // A settled visit goes back to unpaid when it takes the package, or the new item could not
        // be settled with it.
        QCOMPARE(num("SELECT feeState FROM his_reg WHERE outpatNum = ?", {visit}), 0.0);
        const QString prNo3 = text("SELECT prNo FROM ope_package_pat");
        QCOMPARE(text("SELECT prNo FROM his_item WHERE grpName = '套餐'"), prNo3);
        // The package keeps its own number inside the joined visit, unlike a visit registered for
        // the purchase, which takes the purchase's number.
        QVERIFY(prNo3 != text("SELECT PrNo FROM his_reg WHERE outpatNum = ?", {visit}));

        // Settled with the visit it joined.
        TFeeFrm fee;
        fee.ShopId = QStringLiteral("1");
        fee.UserId = QStringLiteral("1");
        fee.show();
        fee.showPurchase(QString::number(pat), visit);
        // Only unpaid items are listed: the open visit shows its 艾灸 and the package, the settled
        // one the package alone.
        QCOMPARE(fee.sgItem->rowCount(), visitState == 0 ? 2 : 1);
        click(fee.pnlXJ);
        rec().clear();
        click(fee.pnlJS);
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgSettled});
        QCOMPARE(num("SELECT feeState FROM ope_package_pat"), 1.0);
        QCOMPARE(num("SELECT feeState FROM his_reg WHERE outpatNum = ?", {visit}), 1.0);
    }

    void deleteUnpaidTakesItsItem()
    {
        arrangeShop();
        const int pat = addPat(*inst, QStringLiteral("王芳"));
        QLabel card(QStringLiteral("[购买]"));
        TBuyVipFrm *f = openDialog(pat, &card);
        choose(f, 0, QStringLiteral("1000"));
        choose(f, 1, QStringLiteral("260"));
        // A new choice deleted before buying only empties its row.
        f->sgPackageSel->setCurrentCell(1, 0);
        // The choice isn't stored yet, so there is nothing to delete in the file; choosing the
        // package again below fills the row anew.
        f->N1Click();
        QCOMPARE(cellText(f->sgPackageSel, 1, 0), QString());
        choose(f, 1, QStringLiteral("260"));
        click(f->pnlSave);
        // One save with two choices writes a package row and an item for each of them.
        QCOMPARE(num("SELECT COUNT(*) FROM ope_package_pat"), 2.0);
        QCOMPARE(num("SELECT COUNT(*) FROM his_item"), 2.0);

        f = openDialog(pat, &card);
        QCOMPARE(cellText(f->sgPackageSel, 0, 4), BuyVip::kStateUnpaid);
        f->sgPackageSel->setCurrentCell(0, 0);
        rec().clear();
        // Deletes the package row and its item together; an item left behind would still be
        // charged on the fee page.
        f->N1Click();
        QVERIFY(rec().messages().isEmpty());
        QCOMPARE(cellText(f->sgPackageSel, 0, 0), QString());
        QCOMPARE(num("SELECT COUNT(*) FROM ope_package_pat"), 1.0);
        QCOMPARE(text("SELECT itemName FROM his_item"), QStringLiteral("艾条灸"));

        // Paid at another desk meanwhile: refused, and the list shows it paid.
        QVERIFY(inst->exec("tcm", "UPDATE ope_package_pat SET feeState = 1"));
        // The list was read before the state changed in the file, so the dialog still takes this
        // row for unpaid. The delete has to look at the stored state.
        f->sgPackageSel->setCurrentCell(1, 0);
        rec().clear();
        f->N1Click();
        QCOMPARE(rec().messages(), QStringList{BuyVip::kMsgPaid});
        QCOMPARE(num("SELECT COUNT(*) FROM ope_package_pat"), 1.0);
        // The refusal reads the list again. The one package left moves from row 1 to row 0 and
        // shows as paid.
        QCOMPARE(cellText(f->sgPackageSel, 0, 4), BuyVip::kStatePaid);
    }

    // Rows written before items named their package row, one package bought twice in one purchase:
    // deleting one row takes one item, the other row keeps its own.
    void deleteUnpaidOfAnOlderPurchase()
    {
        const int pat = addPat(*inst, QStringLiteral("钱明"));
        // Both rows share the patient, the name, the price and the number BUY6, so nothing but the
        // id tells them apart.
        const qint64 first = feedata::addPackage(*inst, pat, QStringLiteral("推拿10次"), 1000, 10, 10, 0, QStringLiteral("BUY6"));
        feedata::addPackage(*inst, pat, QStringLiteral("推拿10次"), 1000, 10, 10, 0, QStringLiteral("BUY6"));
        // packageId 0 names no package row, so the items can be found only by what they share with
        // the purchase, and both fit. The delete has to stop after one.
        for (int i = 0; i < 2; ++i)
            QVERIFY(inst->exec("tcm", "INSERT INTO his_item (shopid, outpatNum, prNo, grpName, itemName, itemNum, itemSum, "
                                      "itemRemark, grpNo, feeState, packageId) VALUES (1, 'V6', 'BUY6', '套餐', '推拿10次', 1, "
                                      "1000, ?, 6, 0, 0)",
                               {BuyVip::kRemark}));
        QCOMPARE(BuyVip::removeOwned(inst->dm(), pat, first), BuyVip::DeleteOutcome::Ok);
        QCOMPARE(num("SELECT COUNT(*) FROM ope_package_pat"), 1.0);
        QCOMPARE(num("SELECT COUNT(*) FROM his_item"), 1.0);
    }

    void zeroServicesCostNothingPerUse()
    {
        arrangeShop();
        const int pat = addPat(*inst, QStringLiteral("王芳"));
        QLabel card;
        TBuyVipFrm *f = openDialog(pat, &card);
        // The package of 500 has 0 uses. The price of a use is stored as 0, while the item still
        // charges the full 500.
        choose(f, 0, QStringLiteral("500"));
        click(f->pnlSave);
        QCOMPARE(num("SELECT perPrice FROM ope_package_pat"), 0.0);
        QCOMPARE(num("SELECT times FROM ope_package_pat"), 0.0);
        QCOMPARE(num("SELECT itemSum FROM his_item"), 500.0);
    }

    void failedPurchaseStoresNothing()
    {
        // The purchase fails at the patient's mark, after its other rows have been prepared, so
        // this shows that all of it is one transaction.
        arrangeShop();
        QLabel card(QStringLiteral("[购买]"));
        TBuyVipFrm *f = openDialog(4711, &card); // no such customer: the package mark cannot be set
        choose(f, 0, QStringLiteral("1000"));
        rec().clear();
        click(f->pnlSave);
        QCOMPARE(rec().messages(), QStringList{BuyVip::kMsgFailed});
        // The dialog stays open with the choice in its row, and the card label stays as it was, so
        // the user can try again.
        QVERIFY(f->isVisible());
        QCOMPARE(card.text(), QStringLiteral("[购买]"));
        QCOMPARE(cellText(f->sgPackageSel, 0, 0), QStringLiteral("中药熏蒸"));
        // Neither the package, nor the item, nor the visit registered for it may remain.
        for (const char *table : {"ope_package_pat", "his_item", "his_reg"})
            QCOMPARE(num(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))), 0.0);
    }

    void refundReloadsTheList()
    {
        arrangeShop();
        const int pat = addPat(*inst, QStringLiteral("王芳"));
        // Paid, with 4 of 10 uses left, so the refund offered below is 1000 / 10 * 4 = 400.
        feedata::addPackage(*inst, pat, QStringLiteral("中药熏蒸"), 1000, 10, 4, 1);
        QLabel card(QStringLiteral("查看"));
        TBuyVipFrm *f = openDialog(pat, &card);
        QCOMPARE(cellText(f->sgPackageSel, 0, 3), QStringLiteral("4"));
        click(f->pnlBackFee);
        TBackFeeFrm *back = Billing::backFeeForm();
        QVERIFY(back);
        back->ShopId = QStringLiteral("1");
        back->UserId = QStringLiteral("1");
        // The refund form loads by a timer as well; it is stopped and run by hand, like the one in
        // openDialog.
        back->Timer1->stop();
        back->Timer1Timer();
        QCOMPARE(back->edtFee->text(), QStringLiteral("400"));
        // The purchase dialog stays open behind the refund form, and the refund has to make it
        // read its list again.
        click(back->pnlSave);
        QCOMPARE(cellText(f->sgPackageSel, 0, 4), BuyVip::kStateRefunded);
        // The patient holds no package now: the card offers a purchase again.
        QCOMPARE(card.text(), QStringLiteral("[购买]"));
    }

    // ---- openers ----------------------------------------------------------------------------

    void openedFromTheCustomerCardAndTheMenu()
    {
        // Checks the wiring between the pages: the customer card opens the dialog, a purchase
        // opens the fee page, and the menu entry for prices opens the settings form with the
        // package frame.
        arrangeShop();
        const int pat = addPat(*inst, QStringLiteral("王芳"));
        // Sets the hooks that the main window calls, so it has to come before packageHook is used.
        registerBillingPages();
        TMainWinFrm w;
        w.ShopId = QStringLiteral("1");
        w.UserId = QStringLiteral("1");
        w.UserName = QStringLiteral("周晓梅");
        w.Power = QStringLiteral("收费:1,价格维护:1,员工管理:1");
        // Replaces the loading steps of the main window by ones that succeed at once, so the test
        // doesn't depend on their data.
        for (auto s : {TMainWinFrm::Step::BaseData, TMainWinFrm::Step::Herb, TMainWinFrm::Step::AI})
            w.setStepLoader(s, [] { return true; });
        testsupport::stubMissingSheetPages();
        w.show();

        QLabel vip(QStringLiteral("[购买]"));
        // Calls the hook with what a customer card passes: the patient, the name and the label to
        // update after a purchase.
        MainWinPages::packageHook.get()(w, MainWinPages::CustomerCard{pat, QStringLiteral("王芳"), QString(), nullptr, &vip});
        TBuyVipFrm *f = Billing::buyVipForm();
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->ShopId, QStringLiteral("1"));
        // Shows that the opener itself starts the timer for loading. The test then takes the tick
        // over, so that it needn't wait.
        QVERIFY(f->tmr1->isActive());
        f->tmr1->stop();
        f->tmr1Timer();
        choose(f, 0, QStringLiteral("1000"));
        click(f->pnlSave);
        QCOMPARE(vip.text(), QStringLiteral("查看"));
        // The fee page is open on the purchase's visit.
        auto *fee = qobject_cast<TFeeFrm *>(w.form(QStringLiteral("TFeeFrm")));
        // The save in the dialog has to open this page through the main window, which finds its
        // forms by class name.
        QVERIFY(fee && fee->isVisible());
        QCOMPARE(fee->openVisit().visit.outpatNum, text("SELECT outpatNum FROM his_reg WHERE patId = ?", {pat}));
        QCOMPARE(cellText(fee->sgItem, 0, 6), QStringLiteral("1000"));
        QVERIFY(MainWinPages::topUpHook.get());

        // "价格维护" shows the packages on the settings form's therapy price tab.
        registerAdminPages();
        // Goes through the menu entry, so the right 价格维护 granted in Power above is part of what is
        // tested.
        QVERIFY(w.openEntry(MainWinPages::Entry::Prices, nullptr));
        auto *settings = qobject_cast<TSetParamFrm *>(w.form(QStringLiteral("TSetParamFrm")));
        QVERIFY(settings && settings->isVisible());
        // The clinic and the user name have to travel from the main window through the settings
        // form into the embedded frame, which stores them with each package.
        QCOMPARE(settings->fraPackage->ShopId, QStringLiteral("1"));
        QCOMPARE(settings->fraPackage->UserName, QStringLiteral("周晓梅"));
        QVERIFY(settings->findChild<QTableWidget *>(QStringLiteral("sgPackage")));
    }
};

// These tests show real widgets, so they need the full application object, unlike the tests of the
// statement builders.
QTEST_MAIN(TestBuyVip)
#include "tst_buyvip.moc"
