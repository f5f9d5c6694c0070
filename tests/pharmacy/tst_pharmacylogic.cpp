// Pharmacy logic on a clinic file: stock items, suppliers, dispensing and decoction orders, purchase
// plans, stock-in and wastage; every movement in one transaction, refusals store nothing.
#include "PharmacyData.h"
#include "common/TestInstall.h"
#include "core/Clock.h"
#include "core/Figures.h"
#include "core/ItemName.h"
#include "core/Money.h"
#include "core/Rounding.h"
#include "admin/PriceLogic.h"
#include "pharmacy/AddGoodsLogic.h"
#include "pharmacy/CPLogic.h"
#include "pharmacy/PurchaseLogic.h"
#include "pharmacy/StockInOdLogic.h"
#include "pharmacy/StockLogic.h"
#include "pharmacy/WastageLogic.h"
#include "pharmacy/pharmacyLogic.h"

#include <QtTest>
#include <memory>

using namespace pharmacydata;

// Runs the pharmacy's logic classes against a real installation set up for the occasion and reads
// the tables back with SQL, so a test sees both the message a caller gets and what was stored. Qt
// Test calls init() and cleanup() around every test function and every data row, so each row
// starts from a fresh file at the same fixed time and no test may rely on rows left by another.
// Tests put in stock, patients and prescriptions through the PharmacyData helpers, call the logic
// through dm(), then compare stock and documents. A refusal is checked twice: by its message and
// by unchanged stock or empty tables.
class TestPharmacyLogic : public QObject {
    Q_OBJECT

private:
    // Owned here and replaced for each run. It is null outside the span from init() to cleanup(),
    // so dm(), which dereferences it, may be called only from within a test.
    std::unique_ptr<TestInstall> inst;
    TDMServer &dm() { return inst->dm(); }

    // The first name ends up in the column employee of the stock-in document, the second in
    // stockInEmployee; stockInOfPlan() checks both, so swapping them here breaks that test.
    StockInOdLogic::Request stockInRequest(const QList<StockInOdLogic::Entry> &rows)
    {
        return {kShop, QStringLiteral("孙佳"), QStringLiteral("王明中"), rows};
    }
    // Gives the new plan's number, or an empty string when the save was refused. Tests that go on
    // to use the plan can therefore check for an empty number before they blame a later step.
    QString savePlan(const QList<PurchaseLogic::Line> &lines)
    {
        // later() is called here, so callers need it only before a booking that follows the plan.
        later();
        const auto out = PurchaseLogic::save(dm(), {kShop, QStringLiteral("孙佳"), QStringLiteral("王明中"), 1, lines});
        return out.saved ? out.purchaseNo : QString();
    }

private slots:
    // The clock is fixed before the installation is built, so that setting it up already happens
    // at the test's time. If the check of the installation fails here, Qt Test does not run the
    // test function that would follow, and dm() is not used on a broken file.
    void init()
    {
        Clock::setFixed(kNow);
        inst = std::make_unique<TestInstall>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
    }
    // The reverse order of init(): the installation is taken down while the clock is still fixed,
    // and only then does real time return. Tests that move the clock themselves, as stockInLists()
    // does, need no clean-up of their own.
    void cleanup()
    {
        inst.reset();
        Clock::reset();
    }

    // Qt Test does not run a slot ending in _data as a test. It calls it to fill the table for the
    // slot of the same name without the ending, which then runs once per row; the two names must
    // stay paired.
    void numbers_data();
    void numbers();
    void goodsChecks_data();
    void goodsChecks();
    void goodsSaved();
    void goodsIdsNeverReused();
    void suppliers();
    void dispensing();
    void dispensingEdges();
    void decoction();
    void sharedNumberDispensesItsOwn_data();
    void sharedNumberDispensesItsOwn();
    void stockList();
    void planChecks();
    void planCandidates();
    void planSaved();
    void stockInOfPlan();
    void stockInClosesThePlan_data();
    void stockInClosesThePlan();
    void stockInRefusals_data();
    void stockInRefusals();
    void stockInBookedOnce();
    void stockInSearchedClosesNoPlan();
    void stockInLists();
    void wastage();
    void wastageRefusals_data();
    void wastageRefusals();
    void wastageNeverBelowZero();
    void typedFigures_data();
    void typedFigures();
    void stockStaysBelowTheLimit();
};

void TestPharmacyLogic::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("integer");
    QTest::addColumn<bool>("number");
    QTest::newRow("whole") << " 12 " << true << true;
    QTest::newRow("decimal") << "2.5" << false << true;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("text") << "abc" << false << false;
    QTest::newRow("comma") << "1,5" << false << false;
    QTest::newRow("exponent") << "1e3" << false << false;
    QTest::newRow("negative") << "-3" << true << true;
}

void TestPharmacyLogic::numbers()
{
    QFETCH(QString, text);
    QFETCH(bool, integer);
    QFETCH(bool, number);
    QCOMPARE(StockLogic::isInteger(text), integer);
    QCOMPARE(StockLogic::isNumber(text), number);
}

// Each row spoils one field and leaves the others valid, so the message can come from that field
// alone. An empty message means the input is accepted.
void TestPharmacyLogic::goodsChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("message");
    QTest::newRow("no name") << "  " << "1" << "" << "0" << AddGoodsLogic::kMsgNoName;
    QTest::newRow("bracket first") << "(炙)甘草" << "1" << "" << "0" << AddGoodsLogic::kMsgBracketFirst;
    QTest::newRow("full-width bracket first") << "（炙）甘草" << "1" << "" << "0" << AddGoodsLogic::kMsgBracketFirst;
    QTest::newRow("symbol") << "甘草#" << "1" << "" << "0" << AddGoodsLogic::kMsgNameChars;
    QTest::newRow("no price") << "甘草" << " " << "" << "0" << AddGoodsLogic::kMsgNoPrice;
    QTest::newRow("price text") << "甘草" << "abc" << "" << "0" << AddGoodsLogic::kMsgPriceNumber;
    QTest::newRow("negative price") << "甘草" << "-5" << "" << "0" << PriceLogic::kMsgHerbPriceLow;
    QTest::newRow("price too high") << "甘草" << "50000" << "" << "0" << PriceLogic::kMsgHerbPriceHigh;
    // The upper end of the range is included: 1000 passes, while 50000 above gets the message for
    // a price that is too high.
    QTest::newRow("highest price") << "甘草" << "1000" << "" << "0" << QString();
    QTest::newRow("sub-cent price") << "甘草" << "0.035" << "" << "0" << QString();
    QTest::newRow("spec symbol") << "甘草" << "1" << "10g/袋?" << "0" << AddGoodsLogic::kMsgSpecChars;
    QTest::newRow("no stock") << "甘草" << "1" << "" << "" << AddGoodsLogic::kMsgNoStock;
    QTest::newRow("stock text") << "甘草" << "1" << "" << "x" << AddGoodsLogic::kMsgStockNumber;
    QTest::newRow("fractional stock") << "甘草" << "0.5" << "" << "12.5" << QString();
    // This price is also above the highest herb price, yet the message expected is the general
    // money bound. The bound must therefore be tested before the herb range, or the row would
    // report kMsgHerbPriceHigh.
    QTest::newRow("price beyond the bound") << "甘草" << "10000001" << "" << "0" << Money::kMsgTooLarge;
}

// check() is asked first, then save() with the same input: save() must repeat the check itself and
// give the same message, since a caller could go straight to it. Accepted rows are not saved here;
// goodsSaved() covers storing.
void TestPharmacyLogic::goodsChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(QString, spec);
    QFETCH(QString, stock);
    QFETCH(QString, message);
    // The leading 0 is the kind of goods, not an id. goodsSaved() shows how it is stored: kind 0
    // becomes classId 1 and kind 2 becomes classId 3.
    AddGoodsLogic::Input in{0, name, price, spec, QStringLiteral("g"), QStringLiteral("盒"), stock};
    QCOMPARE(AddGoodsLogic::check(in), message);
    if (!message.isEmpty()) {
        QCOMPARE(AddGoodsLogic::save(dm(), kShop, in).message, message);
        QCOMPARE(count(*inst, QStringLiteral("herb")), 0);
    }
}

// Follows one item from the typed text to its row: the id given, the cleaned name, the values
// derived from it and the class. It then saves near-copies to show what counts as the same item.
void TestPharmacyLogic::goodsSaved()
{
    QVERIFY(addHerb(*inst, 7, QStringLiteral("黄芪"), 10));
    QVERIFY(addHerb(*inst, 40, QStringLiteral("别家"), 10, 1, 1, 2)); // another clinic's larger id
    AddGoodsLogic::Input in{0, QStringLiteral(" 甘草（炙） "), QStringLiteral("0.35"), QStringLiteral("饮片"),
                            QStringLiteral("g"), QStringLiteral("袋"), QStringLiteral("12.5")};
    // Normalising replaces the full-width opening bracket and leaves the closing one and the outer
    // blanks alone. The blanks go later, on saving, as the stored name below shows.
    QCOMPARE(ItemName::normalised(in.name), QStringLiteral(" 甘草(炙） "));
    const auto out = AddGoodsLogic::save(dm(), kShop, in);
    QCOMPARE(out.message, AddGoodsLogic::kMsgSaved);
    // The highest id of clinic 1 is 7, so the next is 8. Taking the maximum over the whole file
    // would give 41, because clinic 2 has an item 40.
    QCOMPARE(out.id, 8LL);
    const auto r = inst->query(QStringLiteral("tcm"),
                               QStringLiteral("SELECT name, strlen, pinyin, price, unit, bigUnit, spec, stock, classId, flag "
                                              "FROM herb WHERE shopId = 1 AND id = 8"));
    QVERIFY(r && r->rowCount() == 1);
    QCOMPARE(r->text(0, 0), QStringLiteral("甘草(炙）"));
    // strlen counts the characters before the bracket, not the whole name: 甘草(炙） gives 2. The last
    // check of this test shows the same with 逍遥丸(浓缩丸), which gives 3.
    QCOMPARE(r->toInt(0, 1), 2);
    // One initial for each Chinese character, G, C and Z, with the half-width bracket kept in its
    // place. The full-width closing bracket leaves nothing behind.
    QCOMPARE(r->text(0, 2), QStringLiteral("GC(Z"));
    QCOMPARE(r->toDouble(0, 3), 0.35);
    QCOMPARE(r->text(0, 4), QStringLiteral("g"));
    QCOMPARE(r->text(0, 5), QStringLiteral("袋"));
    QCOMPARE(r->toDouble(0, 7), 12.5);
    QCOMPARE(r->toInt(0, 8), 1);
    QCOMPARE(r->toInt(0, 9), 1);

    // The same name and specification again: nothing stored, nothing said.
    in.name = QStringLiteral("甘草(炙）");
    const auto again = AddGoodsLogic::save(dm(), kShop, in);
    // The outcome differs from a refusal with a message: a caller that looks only at the text
    // cannot tell a duplicate from success or from nothing done, and has to read the field saved.
    QCOMPARE(again.saved, AddGoodsLogic::Saved::Duplicate);
    QVERIFY(again.message.isEmpty());
    // Two rows: 黄芪 put in at the start and the one 甘草 item. A second copy would make it three.
    QCOMPARE(inst->scalar(QStringLiteral("SELECT count(*) FROM herb WHERE shopId = 1")).toInt(), 2);

    // Another specification is another item; a consumable gets class 3; one character gives strLen 1.
    in.spec = QStringLiteral("蜜炙");
    // Name and specification together identify an item, so the same name with 蜜炙 is stored as a
    // new row with the next id, 9.
    QCOMPARE(AddGoodsLogic::save(dm(), kShop, in).id, 9LL);
    AddGoodsLogic::Input one{2, QStringLiteral("艾"), QStringLiteral("1"), QString(), QStringLiteral("支"),
                             QStringLiteral("盒"), QStringLiteral("0")};
    QCOMPARE(AddGoodsLogic::save(dm(), kShop, one).id, 10LL);
    QCOMPARE(inst->scalar(QStringLiteral("SELECT classId || '/' || strlen FROM herb WHERE id = 10")).toString(),
             QStringLiteral("3/1"));
    QCOMPARE(ItemName::strLen(QStringLiteral("逍遥丸(浓缩丸)")), 3);
}

// Prescriptions, plans and stock movements refer to goods by id. If a withdrawn item's id were
// given out again, older documents would point at different goods.
void TestPharmacyLogic::goodsIdsNeverReused()
{
    // The first item of a clinic is 1; a withdrawn item keeps its id, and the next one is beyond it.
    AddGoodsLogic::Input in{0, QStringLiteral("当归"), QStringLiteral("1"), QString(), QStringLiteral("g"),
                            QStringLiteral("盒"), QStringLiteral("0")};
    QCOMPARE(AddGoodsLogic::save(dm(), kShop, in).id, 1LL);
    // The flag -1 marks the item as withdrawn. It still occupies id 2, so the search for the
    // highest id must not filter on the flag; otherwise the next save would try 2 again and
    // collide with this row.
    QVERIFY(addHerb(*inst, 2, QStringLiteral("犀角"), 0, 1, -1));
    in.name = QStringLiteral("川芎");
    QCOMPARE(AddGoodsLogic::save(dm(), kShop, in).id, 3LL);
    // A withdrawn item of the same name is no duplicate: it comes back under a new id.
    in.name = QStringLiteral("犀角");
    QCOMPARE(AddGoodsLogic::save(dm(), kShop, in).id, 4LL);
    // Ids are unique per clinic in the file.
    QVERIFY(!addHerb(*inst, 3, QStringLiteral("重复"), 0));
    // Id 3 is already taken in clinic 1, and the same insert is accepted for clinic 2: the key is
    // the pair of clinic and id.
    QVERIFY(addHerb(*inst, 3, QStringLiteral("别家"), 0, 1, 1, 2));
}

// An empty id asks for a new supplier, a filled one for a change to that row. The same save()
// serves both, and the message tells which of the two took place.
void TestPharmacyLogic::suppliers()
{
    using namespace CPLogic;
    QCOMPARE(save(dm(), kShop, {{}, QStringLiteral("同仁堂"), QStringLiteral("刘"), QStringLiteral("010"), QStringLiteral("北京")})
                 .message,
             kMsgSaved);
    // The name is compared without its outer blanks, and the missing telephone does not make the
    // supplier different: for a new entry the name alone is enough to be refused.
    QCOMPARE(save(dm(), kShop, {{}, QStringLiteral(" 同仁堂 "), {}, {}, {}}).message, kMsgDuplicate);
    QCOMPARE(save(dm(), kShop, {{}, QStringLiteral("  "), {}, {}, {}}).message, kMsgNoName);
    // Another clinic may have the same name.
    QCOMPARE(save(dm(), QStringLiteral("2"), {{}, QStringLiteral("同仁堂"), {}, {}, {}}).message, kMsgSaved);
    QCOMPARE(save(dm(), kShop, {{}, QStringLiteral("康源"), {}, QStringLiteral("0312"), {}}).message, kMsgSaved);
    auto rows = list(dm(), kShop);
    QVERIFY(rows && rows->size() == 2);
    // A copy, not a reference, because rows is assigned again below and the element it held would
    // be gone.
    const Supplier kangyuan = rows->at(1);
    // Unchanged: refused; renamed to another's name with another telephone: accepted.
    QCOMPARE(save(dm(), kShop, kangyuan).message, kMsgDuplicate);
    // The copy keeps the id, which is what makes the next save a change rather than a new
    // supplier. Telephone 0312 stays as it was and sets the row apart from the supplier that
    // already has this name.
    Supplier renamed = kangyuan;
    renamed.name = QStringLiteral("同仁堂");
    QCOMPARE(save(dm(), kShop, renamed).message, kMsgModified);
    rows = list(dm(), kShop);
    QCOMPARE(rows->at(1).name, QStringLiteral("同仁堂"));
    QCOMPARE(rows->at(1).tel, QStringLiteral("0312"));
    // A change of a supplier that is gone fails.
    renamed.id = QStringLiteral("999");
    renamed.tel = QStringLiteral("1");
    // No row has the id 999, so the update touches nothing. That has to be reported as a failure
    // instead of passing for a change that was made.
    QCOMPARE(save(dm(), kShop, renamed).message, kMsgModifyFailed);
}

// The main path of a prescription: listed for the day, its paid items shown, dispensed once, then
// refused. An item line gives the amount per dose and the number of doses; the stock moves by
// their product.
void TestPharmacyLogic::dispensing()
{
    using namespace PharmacyLogic;
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 100));
    QVERIFY(addHerb(*inst, 2, QStringLiteral("黄芪"), 50));
    const int pat = addPat(*inst, QStringLiteral("张伟"));
    addPrescription(*inst, QStringLiteral("P0011"), pat, true,
                    {{1, QStringLiteral("甘草"), 6, 7}, {2, QStringLiteral("黄芪"), 10, 7}});
    addPrescription(*inst, QStringLiteral("P0021"), pat, false, {{1, QStringLiteral("甘草"), 6, 7}});

    const auto day = dayPrescriptions(dm(), kShop, kNow.date());
    // The unpaid prescription is listed as well. Payment is examined when dispensing, not when the
    // day's list is built.
    QVERIFY(day && day->size() == 2);
    QCOMPARE(day->at(0).name, QStringLiteral("张伟"));
    QCOMPARE(day->at(0).tel, QStringLiteral("13911112222"));
    QVERIFY(!day->at(0).dispensed);
    QCOMPARE(statusText(day->at(0)), kStateOpen);
    const auto items = paidItems(dm(), kShop, QStringLiteral("P0011"), QStringLiteral("P001"));
    QVERIFY(items && items->size() == 2);
    // 6 per dose times 7 doses. This is the same figure that dispensing takes from the stock
    // below.
    QCOMPARE(items->at(0).num, QStringLiteral("42"));

    QCOMPARE(dispense(dm(), kShop, QStringLiteral("P0011"), QStringLiteral("P001")), Dispense::Done);
    QCOMPARE(message(Dispense::Done), QStringLiteral("保存成功"));
    // 100 - 42 = 58 for 甘草; for 黄芪 it is 50 - 70 = -20. Dispensing goes on below zero, unlike
    // wastage, which is refused above the stock.
    QCOMPARE(stock(*inst, 1), 58.0);
    QCOMPARE(stock(*inst, 2), -20.0); // nothing refuses a stock below zero
    QCOMPARE(inst->scalar(QStringLiteral("SELECT outState FROM his_item_lst WHERE prNo = 'P0011'")).toInt(), 1);
    QCOMPARE(Rounding::format(stock(*inst, 1), 1), QStringLiteral("58.0"));

    // Again, here or at another desk: refused, nothing moves.
    QCOMPARE(dispense(dm(), kShop, QStringLiteral("P0011"), QStringLiteral("P001")), Dispense::AlreadyDispensed);
    QCOMPARE(message(Dispense::AlreadyDispensed), QStringLiteral("处方已发药"));
    QCOMPARE(stock(*inst, 1), 58.0);

    // Unpaid: no paid item, nothing happens.
    QCOMPARE(dispense(dm(), kShop, QStringLiteral("P0021"), QStringLiteral("P002")), Dispense::NoItems);
    QCOMPARE(stock(*inst, 1), 58.0);
    QCOMPARE(inst->scalar(QStringLiteral("SELECT outState FROM his_item_lst WHERE prNo = 'P0021'")).toInt(), 0);

    // The list puts the open ones first.
    const auto after = dayPrescriptions(dm(), kShop, kNow.date());
    // P0011 was dispensed and P0021 is still open, so P0021 must come first although its number is
    // higher.
    QCOMPARE(after->at(0).prNo, QStringLiteral("P0021"));
    QVERIFY(after->at(1).dispensed);
    QCOMPARE(statusText(after->at(1)), kStateDone);
}

void TestPharmacyLogic::dispensingEdges()
{
    using namespace PharmacyLogic;
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 100));
    QVERIFY(addHerb(*inst, 30, QStringLiteral("逍遥丸"), 10, 2, 1, 1, QStringLiteral("200丸"), QStringLiteral("丸"),
                    QStringLiteral("瓶")));
    const int pat = addPat(*inst, QStringLiteral("李娜"));
    // A header whose payment was taken back after its items were paid: refused.
    addPrescription(*inst, QStringLiteral("P0031"), pat, true, {{1, QStringLiteral("甘草"), 6, 7}});
    // Only the header is changed; the items still count as paid. Looking at the items alone would
    // dispense this prescription, so the header's payment state has to be read too.
    inst->exec(QStringLiteral("tcm"), QStringLiteral("UPDATE his_item_lst SET feeState = -1 WHERE prNo = 'P0031'"));
    QCOMPARE(dispense(dm(), kShop, QStringLiteral("P0031"), QStringLiteral("P003")), Dispense::Unpaid);
    QCOMPARE(stock(*inst, 1), 100.0);
    // An item id no longer in the stock list moves nothing, the dispensing still succeeds.
    addPrescription(*inst, QStringLiteral("P0041"), pat, true, {{999, QStringLiteral("旧药"), 3, 2}, {1, QStringLiteral("甘草"), 1, 1}});
    QCOMPARE(dispense(dm(), kShop, QStringLiteral("P0041"), QStringLiteral("P004")), Dispense::Done);
    // Only the second line moves stock: 100 - 1 x 1 = 99. An update that finds no row for item 999
    // must not be taken as an error, or the whole dispensing would be undone.
    QCOMPARE(stock(*inst, 1), 99.0);
    // A patent medicine is dispensed like a herb (quantity in packs).
    addPrescription(*inst, QStringLiteral("P0053"), pat, true, {{30, QStringLiteral("逍遥丸"), 2, 1}});
    QCOMPARE(dispense(dm(), kShop, QStringLiteral("P0053"), QStringLiteral("P005")), Dispense::Done);
    // 10 - 2 x 1 = 8. The stock of a patent medicine is kept in the same unit as the dispensed
    // quantity, so no conversion by the 200 pills of the specification takes place.
    QCOMPARE(stock(*inst, 30), 8.0);
    // Another clinic's prescription of the same number is not this clinic's.
    addPrescription(*inst, QStringLiteral("P0061"), pat, true, {{1, QStringLiteral("甘草"), 1, 1}}, kNow, QString(), 2);
    QCOMPARE(dispense(dm(), kShop, QStringLiteral("P0061"), QStringLiteral("P006")), Dispense::NoItems);
    // Another day is not listed.
    addPrescription(*inst, QStringLiteral("P0071"), pat, true, {}, kNow.addDays(-1));
    // Left are P0031, P0041 and P0053. P0061 belongs to clinic 2 and P0071 to the day before.
    // P0031 stays on the list even though its payment was taken back.
    QCOMPARE(dayPrescriptions(dm(), kShop, kNow.date())->size(), 3);
}

// Finishing a decoction and dispensing a prescription are separate steps with separate states.
// This test finishes an order whose prescription has not been dispensed and expects neither the
// stock nor outState to change.
void TestPharmacyLogic::decoction()
{
    using namespace PharmacyLogic;
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 100));
    const int pat = addPat(*inst, QStringLiteral("王芳"));
    addPrescription(*inst, QStringLiteral("P0011"), pat, true, {{1, QStringLiteral("甘草"), 6, 7}}, kNow,
                    QStringLiteral("代煎"));
    addDecoction(*inst, QStringLiteral("P0011"), pat, QStringLiteral("王芳"), QStringLiteral("13733334444"));
    // This order has no prescription row in the file. It must still be listed, so the list cannot
    // depend on finding a matching prescription for every order.
    addDecoction(*inst, QStringLiteral("P0091"), pat, QStringLiteral("老客户"), QStringLiteral("13600000000"), false);
    const auto open = openDecoctions(dm(), kShop);
    QVERIFY(open && open->size() == 2);
    QCOMPARE(open->at(0).tel, QStringLiteral("13733334444"));
    QCOMPARE(open->at(1).tel, QStringLiteral("13600000000")); // stored plain: shown as it stands
    QVERIFY(!open->at(0).done);
    QCOMPARE(statusText(open->at(0)), kDecoctionOpen);

    // An order is identified by its prescription number together with the patient's id, because
    // older files can hold one number for two patients.
    QCOMPARE(finishDecoction(dm(), kShop, QStringLiteral("P0011"), QString::number(pat)), Decoction::Done);
    QCOMPARE(stock(*inst, 1), 100.0);
    QCOMPARE(inst->scalar(QStringLiteral("SELECT outState FROM his_item_lst WHERE prNo = 'P0011'")).toInt(), 0);
    QCOMPARE(inst->scalar(QStringLiteral("SELECT state FROM his_decoction_room WHERE prNo = 'P0011'")).toInt(), 1);
    QCOMPARE(openDecoctions(dm(), kShop)->size(), 1);
    // Three ways to get nothing done, each with its own result: an order finished before, no
    // prescription number at all, and a number that matches no order.
    QCOMPARE(finishDecoction(dm(), kShop, QStringLiteral("P0011"), QString::number(pat)), Decoction::AlreadyDone);
    QCOMPARE(finishDecoction(dm(), kShop, QString(), QString::number(pat)), Decoction::NoOrder);
    QCOMPARE(finishDecoction(dm(), kShop, QStringLiteral("NONE"), QString::number(pat)), Decoction::Failed);
}

// Older rows: two paid visits of two patients share one prescription number. Each is listed, shows,
// dispenses and finishes its own decoction, whichever goes first; the other stays open.
void TestPharmacyLogic::sharedNumberDispensesItsOwn_data()
{
    QTest::addColumn<bool>("secondFirst");
    QTest::addColumn<double>("afterFirst");  // stock of 甘草 (100) after the first dispensing
    QTest::addColumn<double>("afterBoth");
    // 6 x 7 = 42 and 10 x 3 = 30. From 100 the first step leaves 58 or 70 depending on who goes
    // first, and both together leave 28 either way. A mix-up of the two visits would show in the
    // first figure, not in the last.
    QTest::newRow("王芳 (6 g x 7) first") << false << 58.0 << 28.0;
    QTest::newRow("李明 (10 g x 3) first") << true << 70.0 << 28.0;
}

// The prescription number alone is ambiguous here. The visit number has to separate the two when
// items are shown and dispensed, and the patient's id when decoctions are finished.
void TestPharmacyLogic::sharedNumberDispensesItsOwn()
{
    using namespace PharmacyLogic;
    QFETCH(bool, secondFirst);
    QFETCH(double, afterFirst);
    QFETCH(double, afterBoth);
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 100));
    const QString shared = QStringLiteral("260310_00001090001");
    const int a = addPat(*inst, QStringLiteral("王芳"));
    const int b = addPat(*inst, QStringLiteral("李明"), QStringLiteral("13922223333"));
    // The first visit number equals the shared prescription number and the second differs. Code
    // that used the prescription number in place of the visit number would work for the first
    // patient and fail for the second.
    const QString va = QStringLiteral("260310_00001090001");
    const QString vb = QStringLiteral("260310_00001090005");
    addPrescription(*inst, shared, a, true, {{1, QStringLiteral("甘草"), 6, 7}}, kNow, QStringLiteral("代煎"), 1, va);
    addPrescription(*inst, shared, b, true, {{1, QStringLiteral("甘草"), 10, 3}}, kNow, QStringLiteral("代煎"), 1, vb);
    addDecoction(*inst, shared, a, QStringLiteral("王芳"), QStringLiteral("13911112222"));
    addDecoction(*inst, shared, b, QStringLiteral("李明"), QStringLiteral("13922223333"));

    const auto day = dayPrescriptions(dm(), kShop, kNow.date());
    QVERIFY(day && day->size() == 2);
    // Compared as sets, so the order of the two rows in the day's list is left free.
    QCOMPARE(QSet<QString>({day->at(0).outpatNum, day->at(1).outpatNum}), QSet<QString>({va, vb}));
    QCOMPARE(paidItems(dm(), kShop, shared, va)->at(0).num, QStringLiteral("42"));
    QCOMPARE(paidItems(dm(), kShop, shared, vb)->at(0).num, QStringLiteral("30"));
    // One item, not two: the other patient's line has the same prescription number and the same
    // herb and must not be listed with it.
    QCOMPARE(paidItems(dm(), kShop, shared, va)->size(), 1);

    const QString first = secondFirst ? vb : va;
    const QString second = secondFirst ? va : vb;
    QCOMPARE(dispense(dm(), kShop, shared, first), Dispense::Done);
    QCOMPARE(stock(*inst, 1), afterFirst);
    // The header is looked up by visit, since a query by prescription number would find both. It
    // proves that the first dispensing did not mark the other visit as done.
    QCOMPARE(inst->scalar(QStringLiteral("SELECT outState FROM his_item_lst WHERE outpatNum = ?"), {second}).toInt(), 0);
    QCOMPARE(dispense(dm(), kShop, shared, first), Dispense::AlreadyDispensed);
    QCOMPARE(dispense(dm(), kShop, shared, second), Dispense::Done);
    QCOMPARE(stock(*inst, 1), afterBoth);
    QCOMPARE(inst->scalar(QStringLiteral("SELECT COUNT(*) FROM his_item_lst WHERE outState = 1")).toInt(), 2);

    // The decoction room: each order shows its own visit and finishes alone.
    const auto open = openDecoctions(dm(), kShop);
    QVERIFY(open && open->size() == 2);
    QCOMPARE(open->at(0).outpatNum, va);
    QCOMPARE(open->at(1).outpatNum, vb);
    // finishDecoction() takes the patient, not the visit, so the visit chosen as first has to be
    // turned back into its patient.
    const int firstPat = secondFirst ? b : a;
    QCOMPARE(finishDecoction(dm(), kShop, shared, QString::number(firstPat)), Decoction::Done);
    QCOMPARE(openDecoctions(dm(), kShop)->size(), 1);
    QCOMPARE(openDecoctions(dm(), kShop)->at(0).patId, QString::number(secondFirst ? a : b));
    QCOMPARE(finishDecoction(dm(), kShop, shared, QString::number(firstPat)), Decoction::AlreadyDone);
    QCOMPARE(finishDecoction(dm(), kShop, shared, QString::number(secondFirst ? a : b)), Decoction::Done);
}

// The list holds active goods of the class asked for. 停用 has flag 0 and is left out; 逍遥丸 is of
// class 2 and appears only in the second call.
void TestPharmacyLogic::stockList()
{
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 12.25));
    QVERIFY(addHerb(*inst, 2, QStringLiteral("停用"), 5, 1, 0));
    QVERIFY(addHerb(*inst, 3, QStringLiteral("逍遥丸"), 3, 2));
    const auto herbs = PharmacyLogic::stockList(dm(), kShop, 1);
    QVERIFY(herbs && herbs->size() == 1);
    // 12.25 lies exactly halfway and is shown as 12.3, so halves are rounded up. Rounding halves
    // to the even digit would give 12.2.
    QCOMPARE(herbs->at(0).stock, QStringLiteral("12.3"));
    QCOMPARE(herbs->at(0).price, QStringLiteral("0.10"));
    QCOMPARE(herbs->at(0).supplier, QStringLiteral("同仁堂"));
    QCOMPARE(PharmacyLogic::stockList(dm(), kShop, 2)->size(), 1);
}

// One request is changed step by step, each time just enough to get past the previous refusal. The
// order of the checks matters: the missing applicant is reported first, then the quantity.
void TestPharmacyLogic::planChecks()
{
    using namespace PurchaseLogic;
    // threshold() gives an empty optional for text that is no number, so callers have to test it
    // before reading the value.
    QVERIFY(!threshold(QStringLiteral("abc")));
    QCOMPARE(*threshold(QStringLiteral("30")), 30);
    Request r{kShop, QStringLiteral("孙佳"), QString(), 1, {{QStringLiteral("1"), QStringLiteral("甘草"), QStringLiteral("5")}}};
    QCOMPARE(save(dm(), r).message, kMsgNoApplicant);
    r.applicant = QStringLiteral("王明中");
    r.lines = {{QStringLiteral("1"), QStringLiteral("甘草"), QStringLiteral("abc")}};
    QCOMPARE(save(dm(), r).message, kMsgQtyNumber);
    r.lines = {{QStringLiteral("1"), QStringLiteral("甘草"), QStringLiteral("0")}};
    QCOMPARE(save(dm(), r).message, kMsgQtyPositive);
    // Rows without a quantity are no part of a plan; none with one: nothing saved, nothing said.
    r.lines = {{QStringLiteral("1"), QStringLiteral("甘草"), QString()}, {QString(), QString(), QString()}};
    const Outcome none = save(dm(), r);
    QVERIFY(!none.saved);
    QVERIFY(none.message.isEmpty());
    // Counts cannot be negative, so a sum of 0 means that both tables are empty. Coming last, it
    // covers every refused request above as well.
    QCOMPARE(count(*inst, QStringLiteral("herb_purchase_lst")) + count(*inst, QStringLiteral("herb_purchase")), 0);
}

// The items differ from a valid candidate in one respect each: stock above the threshold, flag,
// class, clinic, or being a decoction service. Only 甘草 is left for class 1.
void TestPharmacyLogic::planCandidates()
{
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 30));
    QVERIFY(addHerb(*inst, 2, QStringLiteral("黄芪"), 31));
    QVERIFY(addHerb(*inst, 3, QStringLiteral("停用"), 1, 1, 0));
    QVERIFY(addHerb(*inst, 4, QStringLiteral("逍遥丸"), 1, 2));
    QVERIFY(addHerb(*inst, 5, QStringLiteral("别家"), 1, 1, 1, 2));
    // A decoction service has no stock to buy.
    QVERIFY(addHerb(*inst, 6, QStringLiteral("代煎汤剂"), 0));
    // The threshold itself is included: a stock of 30 is proposed at threshold 30, one of 31 is
    // not.
    auto c = PurchaseLogic::candidates(dm(), kShop, 30, 1);
    QVERIFY(c && c->size() == 1);
    QCOMPARE(c->at(0).name, QStringLiteral("甘草"));
    QCOMPARE(c->at(0).stock, QStringLiteral("30.0"));
    QCOMPARE(c->at(0).supplier, QStringLiteral("同仁堂"));
    QCOMPARE(PurchaseLogic::candidates(dm(), kShop, 1, 2)->size(), 1);
    // The recursive query counts x from 100 to 400 and so adds 301 goods without stock. Every one
    // is below the threshold of 50, yet candidates() returns 200: the list is cut off at that
    // length.
    inst->exec(QStringLiteral("tcm"),
               QStringLiteral("INSERT INTO herb (id, shopId, name, flag, stock) "
                              "WITH RECURSIVE n(x) AS (SELECT 100 UNION ALL SELECT x + 1 FROM n WHERE x < 400) "
                              "SELECT x, 1, '药' || x, 1, 0 FROM n"));
    QCOMPARE(PurchaseLogic::candidates(dm(), kShop, 50, 1)->size(), 200);
}

void TestPharmacyLogic::planSaved()
{
    // The fields of a line are item id, name, quantity, specification, unit and supplier. The
    // second line leaves the last three empty and has blanks around its quantity, which must be
    // stored as 2.5.
    const QString no = savePlan({{QStringLiteral("1"), QStringLiteral("甘草"), QStringLiteral("10"), QStringLiteral("饮片"),
                                  QStringLiteral("g"), QStringLiteral("同仁堂")},
                                 {QStringLiteral("2"), QStringLiteral("黄芪"), QStringLiteral(" 2.5 ")}});
    // The number starts with the date of the fixed clock, 2026-03-10, as 260310. It is compared as
    // a whole, so this check depends on the time that init() and later() set.
    QCOMPARE(no, QStringLiteral("260310_00001090001"));
    const auto plans = PurchaseLogic::plans(dm(), kShop, kNow.date(), kNow.date());
    QVERIFY(plans && plans->size() == 1);
    QCOMPARE(plans->at(0).applicant, QStringLiteral("王明中"));
    QCOMPARE(plans->at(0).status, PurchaseLogic::kStateOpen);
    QCOMPARE(plans->at(0).date, QStringLiteral("2026-03-10"));
    // The applicant shown in the list and the employee who entered the plan are two people in two
    // columns; a swap would go unnoticed if only the list were checked.
    QCOMPARE(inst->scalar(QStringLiteral("SELECT Employee FROM herb_purchase_lst")).toString(), QStringLiteral("孙佳"));
    const auto items = PurchaseLogic::planItems(dm(), kShop, no);
    QVERIFY(items && items->size() == 2);
    QCOMPARE(items->at(1).num, QStringLiteral("2.5"));
    QCOMPARE(items->at(0).supplier, QStringLiteral("同仁堂"));
    QCOMPARE(PurchaseLogic::plans(dm(), kShop, kNow.date().addDays(1), kNow.date().addDays(2))->size(), 0);

    // Deleting: an open plan without receipts goes with its items; a plan with receipts stays.
    QCOMPARE(PurchaseLogic::remove(dm(), kShop, no), PurchaseLogic::kMsgDeleted);
    // Removing the plan has to remove its item rows too, otherwise they would stay behind without
    // a plan.
    QCOMPARE(count(*inst, QStringLiteral("herb_purchase")), 0);
    const QString kept = savePlan({{QStringLiteral("1"), QStringLiteral("甘草"), QStringLiteral("10")}});
    auto rows = *StockInOdLogic::planEntries(dm(), kShop, kept);
    // 4 of the 10 planned. One partial receipt is enough to make the plan undeletable and to show
    // it as done, as the two checks at the end confirm.
    rows[0].qty = QStringLiteral("4");
    rows[0].price = QStringLiteral("1");
    later();
    QCOMPARE(StockInOdLogic::bookIn(dm(), stockInRequest(rows)).message, StockInOdLogic::kMsgSaved);
    QCOMPARE(PurchaseLogic::remove(dm(), kShop, kept), PurchaseLogic::kMsgNotDeletable);
    QCOMPARE(PurchaseLogic::plans(dm(), kShop, kNow.date(), kNow.date())->at(0).status, PurchaseLogic::kStateDone);
}

void TestPharmacyLogic::stockInOfPlan()
{
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 3));
    QVERIFY(addHerb(*inst, 2, QStringLiteral("黄芪"), 4));
    const QString plan = savePlan({{QStringLiteral("1"), QStringLiteral("甘草"), QStringLiteral("10")},
                                   {QStringLiteral("2"), QStringLiteral("黄芪"), QStringLiteral("5")}});
    QVERIFY(!plan.isEmpty());
    const auto open = StockInOdLogic::openPlans(dm(), kShop);
    QVERIFY(open && open->size() == 1);
    auto rows = StockInOdLogic::planEntries(dm(), kShop, plan);
    QVERIFY(rows && rows->size() == 2);
    // The quantity is left empty for the person at the desk to fill in; the planned amount is not
    // proposed as received.
    QVERIFY((*rows)[0].qty.isEmpty());
    (*rows)[0].qty = QStringLiteral("10");
    (*rows)[0].price = QStringLiteral("0.35");
    (*rows)[0].batch = QStringLiteral("B1");
    (*rows)[1].qty = QStringLiteral("5");
    (*rows)[1].price = QStringLiteral("1");
    later();
    const auto out = StockInOdLogic::bookIn(dm(), stockInRequest(*rows));
    QCOMPARE(out.message, StockInOdLogic::kMsgSaved);
    // 3 + 10 = 13 here and 4 + 5 = 9 for the second item: receipts are added to the stock already
    // there.
    QCOMPARE(stock(*inst, 1), 13.0);
    QCOMPARE(stock(*inst, 2), 9.0);
    QCOMPARE(inst->scalar(QStringLiteral("SELECT state FROM herb_purchase_lst")).toInt(), 1);
    // The minimum over both item rows is 1, so no item of the plan has been left at state 0.
    QCOMPARE(inst->scalar(QStringLiteral("SELECT min(state) FROM herb_purchase")).toInt(), 1);
    QCOMPARE(StockInOdLogic::openPlans(dm(), kShop)->size(), 0);
    const auto doc = inst->query(QStringLiteral("tcm"),
                                 QStringLiteral("SELECT stockinNo, purchaseNo, stockInEmployee, employee FROM herb_stockIn_lst"));
    QVERIFY(doc && doc->rowCount() == 1);
    QCOMPARE(doc->text(0, 0), out.stockinNo);
    // The document keeps the plan's number, and so does each of its lines below. The link is what
    // tells a receipt for a plan from goods booked in without one.
    QCOMPARE(doc->text(0, 1), plan);
    QCOMPARE(doc->text(0, 2), QStringLiteral("王明中"));
    QCOMPARE(doc->text(0, 3), QStringLiteral("孙佳"));
    QCOMPARE(inst->scalar(QStringLiteral("SELECT count(*) FROM herb_stockIn WHERE purchaseNo = ?"), {plan}).toInt(), 2);
}

// Booking in closes the plan with what came: every item of the plan and the plan are marked booked in,
// in the one transaction, however much of each arrived; goods that never came are not waited for. A
// file of an older installation (a column inNum, a plan half received under the older rule) works alike.
void TestPharmacyLogic::stockInClosesThePlan_data()
{
    QTest::addColumn<bool>("olderFile");
    QTest::addColumn<QString>("liquorice"); // quantity typed for 甘草 (planned 10), empty: row taken out
    QTest::addColumn<QString>("astragalus"); // for 黄芪 (planned 5)
    QTest::addColumn<double>("liquoriceStock");
    QTest::addColumn<double>("astragalusStock");
    QTest::addColumn<double>("amount"); // 甘草 at 0.3, 黄芪 at 1
    // The amount follows from what arrived, not from the plan: 10 x 0.3 + 5 x 1 = 8. With 4
    // received and the other row taken out it is 4 x 0.3 = 1.2, and with 12 received it is 12 x
    // 0.3 + 5 = 8.6.
    QTest::newRow("all as planned") << false << "10" << "5" << 10.0 << 5.0 << 8.0;
    QTest::newRow("4 of 10, 黄芪 never came") << false << "4" << "" << 4.0 << 0.0 << 1.2;
    QTest::newRow("more than planned") << false << "12" << "5" << 12.0 << 5.0 << 8.6;
    QTest::newRow("older file, all as planned") << true << "10" << "5" << 10.0 << 5.0 << 8.0;
    QTest::newRow("older file, 4 of 10, 黄芪 never came") << true << "4" << "" << 4.0 << 0.0 << 1.2;
}

void TestPharmacyLogic::stockInClosesThePlan()
{
    QFETCH(bool, olderFile);
    QFETCH(QString, liquorice);
    QFETCH(QString, astragalus);
    QFETCH(double, liquoriceStock);
    QFETCH(double, astragalusStock);
    QFETCH(double, amount);
    // The column is added before the plan is saved, so that saving, loading and booking all have
    // to cope with a table that has one column more. Inserts that named no columns would fail
    // here.
    if (olderFile)
        QVERIFY(inst->exec(QStringLiteral("tcm"), QStringLiteral("ALTER TABLE herb_purchase ADD COLUMN inNum REAL NOT NULL DEFAULT 0")));
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 0));
    QVERIFY(addHerb(*inst, 2, QStringLiteral("黄芪"), 0));
    const QString plan = savePlan({{QStringLiteral("1"), QStringLiteral("甘草"), QStringLiteral("10")},
                                   {QStringLiteral("2"), QStringLiteral("黄芪"), QStringLiteral("5")}});
    QVERIFY(!plan.isEmpty());
    if (olderFile) // a plan half received under the older rule: shown open, no longer "部分入库"
        QVERIFY(inst->exec(QStringLiteral("tcm"), QStringLiteral("UPDATE herb_purchase SET inNum = 3 WHERE id = 1")));
    // Checked before booking: the 3 already received in the older file must not make the plan look
    // closed or hide it.
    QCOMPARE(PurchaseLogic::plans(dm(), kShop, kNow.date(), kNow.date())->at(0).status, PurchaseLogic::kStateOpen);
    auto rows = *StockInOdLogic::planEntries(dm(), kShop, plan);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].planned, QStringLiteral("10"));
    rows[0].qty = liquorice;
    rows[0].price = QStringLiteral("0.3");
    rows[1].qty = astragalus;
    rows[1].price = QStringLiteral("1");
    // The row is taken out, not left with an empty quantity, because bookIn() refuses an empty row
    // instead of skipping it; stockInRefusals() has that case.
    if (astragalus.isEmpty())
        rows.removeAt(1);
    later();
    const auto out = StockInOdLogic::bookIn(dm(), stockInRequest(rows));
    QCOMPARE(out.message, StockInOdLogic::kMsgSaved);
    QCOMPARE(stock(*inst, 1), liquoriceStock);
    QCOMPARE(stock(*inst, 2), astragalusStock);
    QCOMPARE(inst->scalar(QStringLiteral("SELECT state FROM herb_purchase_lst WHERE purchaseNo = ?"), {plan}).toInt(), 1);
    // Both items count as booked in, even where the second row was removed before booking. The
    // update must go by the plan's number and not by the rows in the request.
    QCOMPARE(inst->scalar(QStringLiteral("SELECT count(*) FROM herb_purchase WHERE purchaseNo = ? AND state = 1"), {plan}).toInt(), 2);
    QCOMPARE(StockInOdLogic::openPlans(dm(), kShop)->size(), 0);
    QCOMPARE(PurchaseLogic::plans(dm(), kShop, kNow.date(), kNow.date())->at(0).status, PurchaseLogic::kStateDone);
    const auto lines = StockInOdLogic::lines(dm(), kShop, out.stockinNo);
    QVERIFY(lines);
    // The document itself lists only what came, so it has one line when 黄芪 was taken out, although
    // the plan closes with both items.
    QCOMPARE(lines->rows.size(), astragalus.isEmpty() ? 1 : 2);
    QCOMPARE(lines->amount, amount);
    // Booked in, the plan is closed: not booked again, not deleted.
    later();
    // The same rows again: their plan is no longer open, so nothing is added to the stock a second
    // time.
    QCOMPARE(StockInOdLogic::bookIn(dm(), stockInRequest(rows)).message, StockInOdLogic::kMsgPlanChanged);
    QCOMPARE(stock(*inst, 1), liquoriceStock);
    QCOMPARE(PurchaseLogic::remove(dm(), kShop, plan), PurchaseLogic::kMsgNotDeletable);
}

// Each row departs from a valid entry in one place. The order of the columns must match the order
// of the values streamed into the rows.
void TestPharmacyLogic::stockInRefusals_data()
{
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("itemId");
    QTest::addColumn<QString>("employee");
    QTest::addColumn<bool>("emptyLastRow");
    QTest::addColumn<QString>("message");
    QTest::newRow("no item") << "" << "1" << "1" << "1" << "王明中" << false << StockInOdLogic::kMsgNoItem;
    QTest::newRow("no employee") << "甘草" << "1" << "1" << "1" << "" << false << StockInOdLogic::kMsgNoEmployee;
    // Stock-in takes whole numbers only, although an item's stock may be fractional, such as the
    // 12.5 saved in goodsSaved().
    QTest::newRow("decimal quantity") << "甘草" << "2.5" << "1" << "1" << "王明中" << false << StockInOdLogic::kMsgQty;
    QTest::newRow("empty last row") << "甘草" << "2" << "1" << "1" << "王明中" << true << StockInOdLogic::kMsgQty;
    QTest::newRow("zero quantity") << "甘草" << "0" << "1" << "1" << "王明中" << false << StockInOdLogic::kMsgQtyPositive;
    QTest::newRow("price text") << "甘草" << "2" << "abc" << "1" << "王明中" << false << StockInOdLogic::kMsgPrice;
    QTest::newRow("price beyond the bound") << "甘草" << "2" << "99999999999999999999" << "1" << "王明中" << false
                                            << Money::kMsgTooLarge;
    QTest::newRow("not picked") << "甘草" << "2" << "1" << "" << "王明中" << false << StockInOdLogic::kMsgNotPicked;
}

// The entry is filled by hand and has no plan, so each refusal comes from the checks on the
// entries and the request, not from the state of a plan.
void TestPharmacyLogic::stockInRefusals()
{
    QFETCH(QString, firstName);
    QFETCH(QString, qty);
    QFETCH(QString, price);
    QFETCH(QString, itemId);
    QFETCH(QString, employee);
    QFETCH(bool, emptyLastRow);
    QFETCH(QString, message);
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 7));
    StockInOdLogic::Entry e;
    e.name = firstName;
    e.qty = qty;
    e.price = price;
    e.itemId = itemId;
    QList<StockInOdLogic::Entry> rows{e};
    if (emptyLastRow)
        rows << StockInOdLogic::Entry{};
    auto req = stockInRequest(rows);
    req.employee = employee;
    QCOMPARE(StockInOdLogic::bookIn(dm(), req).message, message);
    QCOMPARE(stock(*inst, 1), 7.0);
    QCOMPARE(count(*inst, QStringLiteral("herb_stockIn")) + count(*inst, QStringLiteral("herb_stockIn_lst")), 0);
}

// The rows are loaded once and booked twice, which is what two desks with the same screen would
// do. The plan's state has to be read again while booking; the state at loading time proves
// nothing by then.
void TestPharmacyLogic::stockInBookedOnce()
{
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 0));
    const QString plan = savePlan({{QStringLiteral("1"), QStringLiteral("甘草"), QStringLiteral("10")}});
    // Two desks loaded the same plan; the second booking finds it received and stores nothing.
    auto rows = *StockInOdLogic::planEntries(dm(), kShop, plan);
    rows[0].qty = QStringLiteral("10");
    rows[0].price = QStringLiteral("1");
    later();
    QCOMPARE(StockInOdLogic::bookIn(dm(), stockInRequest(rows)).message, StockInOdLogic::kMsgSaved);
    later();
    QCOMPARE(StockInOdLogic::bookIn(dm(), stockInRequest(rows)).message, StockInOdLogic::kMsgPlanChanged);
    QCOMPARE(stock(*inst, 1), 10.0);
    QCOMPARE(count(*inst, QStringLiteral("herb_stockIn_lst")), 1);
}

// The goods and the quantity match an open plan exactly, but the entry comes from the search and
// carries no plan number. Plans are closed by their number, never by guessing from the goods.
void TestPharmacyLogic::stockInSearchedClosesNoPlan()
{
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 0));
    QVERIFY(addHerb(*inst, 2, QStringLiteral("甘松"), 0));
    const QString plan = savePlan({{QStringLiteral("1"), QStringLiteral("甘草"), QStringLiteral("10")}});
    const auto found = StockLogic::search(dm(), kShop, QStringLiteral("甘"));
    QVERIFY(found && found->size() == 2);
    // The percent sign has to be treated as ordinary text. Passed on as an SQL wildcard it would
    // match both items.
    QVERIFY(StockLogic::search(dm(), kShop, QStringLiteral("%"))->isEmpty());
    StockInOdLogic::Entry e;
    e.name = found->at(0).name;
    e.itemId = found->at(0).id;
    // Goods are bought in the big unit, the pack, so this is the unit that goes into the entry.
    e.unit = found->at(0).bigUnit;
    e.classId = found->at(0).classId;
    e.qty = QStringLiteral("10");
    e.price = QStringLiteral("1");
    later();
    const auto out = StockInOdLogic::bookIn(dm(), stockInRequest({e}));
    QCOMPARE(out.message, StockInOdLogic::kMsgSaved);
    QCOMPARE(stock(*inst, 1), 10.0);
    QCOMPARE(inst->scalar(QStringLiteral("SELECT state FROM herb_purchase_lst WHERE purchaseNo = ?"), {plan}).toInt(), 0);
    // The document's plan number stays empty, which is how a receipt without a plan is recorded.
    QCOMPARE(inst->scalar(QStringLiteral("SELECT purchaseNo FROM herb_stockIn_lst")).toString(), QString());
}

void TestPharmacyLogic::stockInLists()
{
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 0));
    StockInOdLogic::Entry e;
    e.name = QStringLiteral("甘草");
    e.itemId = QStringLiteral("1");
    e.unit = QStringLiteral("g");
    e.qty = QStringLiteral("10");
    e.price = QStringLiteral("0.35");
    later();
    // The same item on two lines of one document is allowed, and each line is stored: 2 x 10 x
    // 0.35 = 7.
    QVERIFY(StockInOdLogic::bookIn(dm(), stockInRequest({e, e})).saved);
    // The clock moves on a whole day, so the second document falls on 2026-03-11. cleanup() puts
    // the clock back.
    Clock::setFixed(kNow.addDays(1));
    QVERIFY(StockInOdLogic::bookIn(dm(), stockInRequest({e})).saved);
    const auto docs = StockInOdLogic::documents(dm(), kShop, kNow.date(), kNow.date().addDays(1));
    QVERIFY(docs && docs->size() == 2);
    QCOMPARE(docs->at(0).date, QStringLiteral("2026-03-11")); // newest first
    const auto lines = StockInOdLogic::lines(dm(), kShop, docs->at(1).stockinNo);
    QVERIFY(lines && lines->rows.size() == 2);
    QCOMPARE(lines->rows.at(0).price, QStringLiteral("0.35"));
    QCOMPARE(lines->amount, 7.0);
    // One item on two days gives two rows.
    const auto stats = StockInOdLogic::statistics(dm(), kShop, kNow.date(), kNow.date().addDays(1));
    QVERIFY(stats && stats->rows.size() == 2);
    // Both lines of the first day are added up into one row: quantity 20, amount 7. The second day
    // brings 10 x 0.35 = 3.5, which makes the total of 10.5. The earlier day comes first here, the
    // other way round from the documents.
    QCOMPARE(stats->rows.at(0).qty, QStringLiteral("20"));
    QCOMPARE(stats->rows.at(0).amount, QStringLiteral("7"));
    QCOMPARE(stats->total, 10.5);
    // A period without receipts gives a result with no rows. It is not an error, so the optional
    // is still filled.
    QVERIFY(StockInOdLogic::statistics(dm(), kShop, kNow.date().addDays(5), kNow.date().addDays(6))->rows.isEmpty());
}

void TestPharmacyLogic::wastage()
{
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 10));
    // The blanks around the quantity and the batch are deliberate: the stored values checked below
    // are 3 and B7.
    WastageLogic::Entry e{QStringLiteral("甘草"), QStringLiteral(" 3 "), QStringLiteral("g"), QStringLiteral("0.5"),
                          QStringLiteral("饮片"), QStringLiteral("甘肃"), QStringLiteral(" B7 "), QStringLiteral("2025-1-1"),
                          QStringLiteral("同仁堂"), QStringLiteral("1")};
    // A row with a name but no quantity is skipped; without lines nothing happens.
    WastageLogic::Entry noQty = e;
    noQty.qty.clear();
    WastageLogic::Request req{kShop, QStringLiteral("孙佳"), QStringLiteral("王明中"), {noQty}};
    // Nothing to write off gives an empty message, neither success nor an error, just as an empty
    // plan does in planChecks().
    QVERIFY(WastageLogic::save(dm(), req).message.isEmpty());
    req.rows = {e, noQty};
    QCOMPARE(WastageLogic::save(dm(), req).message, WastageLogic::kMsgSaved);
    QCOMPARE(stock(*inst, 1), 7.0);
    const auto r = inst->query(QStringLiteral("tcm"),
                               QStringLiteral("SELECT innum, batchNumber, wastageEmployee, Employee, stockinNo FROM herb_wastage"));
    QVERIFY(r && r->rowCount() == 1);
    QCOMPARE(r->toInt(0, 0), 3);
    QCOMPARE(r->text(0, 1), QStringLiteral("B7"));
    QCOMPARE(r->text(0, 2), QStringLiteral("王明中"));
    QCOMPARE(r->text(0, 3), QStringLiteral("孙佳"));
    // More than the stock is refused and nothing moves; an empty price is stored as 0, and the whole stock
    // may go.
    e.price.clear();
    e.qty = QStringLiteral("8");
    req.rows = {e};
    // 8 is more than the 7 left by the first write-off. The message names the item and its present
    // stock with one decimal, so the user sees what can still go.
    QCOMPARE(WastageLogic::save(dm(), req).message, WastageLogic::kMsgAboveStock.arg(QStringLiteral("甘草"), QStringLiteral("7.0")));
    QCOMPARE(stock(*inst, 1), 7.0);
    e.qty = QStringLiteral("7");
    req.rows = {e};
    QCOMPARE(WastageLogic::save(dm(), req).message, WastageLogic::kMsgSaved);
    // QCOMPARE on doubles allows a relative difference, which is nothing at all next to 0: the
    // stock has to be exactly 0.
    QCOMPARE(stock(*inst, 1), 0.0);
    const auto list = WastageLogic::list(dm(), kShop, kNow.date(), kNow.date());
    QVERIFY(list && list->rows.size() == 2);
    QCOMPARE(list->rows.at(0).amount, QStringLiteral("1.5"));
    QCOMPARE(list->rows.at(1).price, QStringLiteral("0.0"));
    // 3 x 0.5 = 1.5 from the first write-off and 7 x 0 from the second, whose price was left
    // empty.
    QCOMPARE(list->total, 1.5);
    // The list shows the employee who entered the write-off, not the one who reported it.
    QCOMPARE(list->rows.at(0).employee, QStringLiteral("孙佳"));
}

void TestPharmacyLogic::wastageRefusals_data()
{
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QString>("itemId");
    QTest::addColumn<QString>("employee");
    QTest::addColumn<QString>("message");
    QTest::newRow("no reporter") << "3" << "1" << "B" << "1" << "" << WastageLogic::kMsgNoEmployee;
    QTest::newRow("decimal") << "2.5" << "1" << "B" << "1" << "王明中" << WastageLogic::kMsgQty;
    QTest::newRow("negative") << "-1" << "1" << "B" << "1" << "王明中" << WastageLogic::kMsgQtyPositive;
    QTest::newRow("price text") << "3" << "x" << "B" << "1" << "王明中" << WastageLogic::kMsgPrice;
    QTest::newRow("price beyond the bound") << "3" << "100000000" << "B" << "1" << "王明中" << Money::kMsgTooLarge;
    // A batch of blanks counts as missing; the batch is required, whereas the price may stay
    // empty.
    QTest::newRow("no batch") << "3" << "1" << " " << "1" << "王明中" << WastageLogic::kMsgBatch;
    QTest::newRow("not picked") << "3" << "1" << "B" << "" << "王明中" << WastageLogic::kMsgNotPicked;
    // The lines of an item together, against its stock of 10.
    QTest::newRow("above the stock") << "11" << "1" << "B" << "1" << "王明中"
                                     << WastageLogic::kMsgAboveStock.arg(QStringLiteral("甘草"), QStringLiteral("10.0"));
    // 10 alone would fit the stock of 10. Together with the 1 of the valid line before it the
    // request asks for 11, so a check of each line on its own would let it through.
    QTest::newRow("two lines above the stock") << "10" << "1" << "B" << "1" << "王明中"
                                               << WastageLogic::kMsgAboveStock.arg(QStringLiteral("甘草"), QStringLiteral("10.0"));
}

// Every request has a valid line first and the doubtful one second. A save that wrote line by line
// without taking the first back would show in the stock and in the count.
void TestPharmacyLogic::wastageRefusals()
{
    QFETCH(QString, qty);
    QFETCH(QString, price);
    QFETCH(QString, batch);
    QFETCH(QString, itemId);
    QFETCH(QString, employee);
    QFETCH(QString, message);
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 10));
    WastageLogic::Entry good{QStringLiteral("甘草"), QStringLiteral("1"), {}, {}, {}, {}, QStringLiteral("B"), {}, {},
                             QStringLiteral("1")};
    WastageLogic::Entry bad{QStringLiteral("甘草"), qty, {}, price, {}, {}, batch, {}, {}, itemId};
    const WastageLogic::Request req{kShop, QStringLiteral("孙佳"), employee, {good, bad}};
    QCOMPARE(WastageLogic::save(dm(), req).message, message);
    QCOMPARE(stock(*inst, 1), 10.0);
    QCOMPARE(count(*inst, QStringLiteral("herb_wastage")), 0);
}

// Stock taken out by another desk between the check and the write (here inside the transaction, as
// the write lock orders them): the write-off would take the stock below zero, so nothing is stored.
void TestPharmacyLogic::wastageNeverBelowZero()
{
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 10));
    // The trigger plays the other desk: for each stored write-off it takes 5 more from the same
    // item, after the check of the stock has already passed. The id in herb_wastage is the item's
    // id, which lets the trigger find the herb.
    QVERIFY(inst->exec(QStringLiteral("tcm"),
                       QStringLiteral("CREATE TRIGGER otherDesk AFTER INSERT ON herb_wastage BEGIN "
                                      "UPDATE herb SET stock = stock - 5 WHERE id = NEW.id; END")));
    const WastageLogic::Entry e{QStringLiteral("甘草"), QStringLiteral("8"), {}, {}, {}, {}, QStringLiteral("B"), {}, {},
                                QStringLiteral("1")};
    // 8 passes the check against 10, but 10 - 5 - 8 = -3. The stock has to be guarded again when
    // it is written, and the message is the general failure, not the one for too much wastage.
    QCOMPARE(WastageLogic::save(dm(), {kShop, QStringLiteral("孙佳"), QStringLiteral("王明中"), {e}}).message,
             WastageLogic::kMsgFailed);
    // Back at 10, not 5: what the trigger took belongs to the same transaction and is undone with
    // it.
    QCOMPARE(stock(*inst, 1), 10.0);
    QCOMPARE(count(*inst, QStringLiteral("herb_wastage")), 0);
    // Within what is left after the other desk's, it goes through.
    const WastageLogic::Entry five{QStringLiteral("甘草"), QStringLiteral("5"), {}, {}, {}, {}, QStringLiteral("B"), {}, {},
                                   QStringLiteral("1")};
    // 10 - 5 - 5 = 0, so a stock of exactly zero is allowed.
    QCOMPARE(WastageLogic::save(dm(), {kShop, QStringLiteral("孙佳"), QStringLiteral("王明中"), {five}}).message,
             WastageLogic::kMsgSaved);
    QCOMPARE(stock(*inst, 1), 0.0);
}

// Junk typed into every quantity and price of the pharmacy's documents: refused with its reason, or
// stored exactly as the figure it shows; stock always the sum of its movements.
void TestPharmacyLogic::typedFigures_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<double>("stored");
    const QString big = Figures::kMsgQuantityTooLarge;
    const QString d19 = QStringLiteral("9223372036854775807"), d20 = QStringLiteral("99999999999999999999");
    const QString fullWidth = QStringLiteral("１２"), minus = QStringLiteral("−50");
    // Builds the ten rows of one field from its messages. The last two arguments cover a figure
    // with three decimals, which prices keep and quantities refuse: an empty text means it is
    // saved as placesStored.
    const auto rows = [&](const char *field, const QString &notNumber, const QString &negative, const QString &tooLarge,
                          const QString &places, double placesStored) {
        const auto row = [&](const char *what, const QString &text, const QString &message, double stored = 0) {
            QTest::addRow("%s: %s", field, what) << QString::fromLatin1(field) << text << message << stored;
        };
        row("letters", QStringLiteral("abc"), notNumber);
        row("exponent", QStringLiteral("1e9"), notNumber);
        row("nan", QStringLiteral("nan"), notNumber);
        row("inf", QStringLiteral("inf"), notNumber);
        row("negative", QStringLiteral("-50"), negative);
        // This is the typographic minus sign, not the hyphen. It must be read as a negative figure
        // and get that message, not the one for text.
        row("minus sign", minus, negative);
        // The largest value of a signed 64-bit integer, followed by one that no longer fits. Both
        // must be called too large; a failed conversion must not turn the second into the message
        // for text.
        row("19 digits", d19, tooLarge);
        row("20 digits", d20, tooLarge);
        // Full-width digits, as a Chinese input method produces them, are read as the ordinary
        // figure 12.
        row("full-width", fullWidth, QString(), 12);
        row("three places", QStringLiteral("150.555"), places, placesStored);
    };
    rows("stock-in qty", StockInOdLogic::kMsgQty, StockInOdLogic::kMsgQtyPositive, big, StockInOdLogic::kMsgQty, 0);
    rows("stock-in price", StockInOdLogic::kMsgPrice, Figures::kMsgPriceNegative, Money::kMsgTooLarge, QString(), 150.555);
    rows("wastage qty", WastageLogic::kMsgQty, WastageLogic::kMsgQtyPositive, big, WastageLogic::kMsgQty, 0);
    rows("wastage price", WastageLogic::kMsgPrice, Figures::kMsgPriceNegative, Money::kMsgTooLarge, QString(), 150.555);
    rows("plan qty", PurchaseLogic::kMsgQtyNumber, PurchaseLogic::kMsgQtyPositive, big, Figures::kMsgQuantityPlaces, 0);
    rows("goods stock", AddGoodsLogic::kMsgStockNumber, AddGoodsLogic::kMsgStockNegative, big, Figures::kMsgQuantityPlaces, 0);
    rows("goods price", AddGoodsLogic::kMsgPriceNumber, PriceLogic::kMsgHerbPriceLow, Money::kMsgTooLarge, QString(), 150.555);
    // Ten million is the first quantity refused. stockStaysBelowTheLimit() checks that the same
    // limit holds for the stock that results.
    QTest::newRow("stock-in qty: ten million") << "stock-in qty" << "10000000" << big << 0.0;
    QTest::newRow("plan qty: ten million") << "plan qty" << "10000000" << big << 0.0;
    QTest::newRow("goods stock: ten million") << "goods stock" << "10000000" << big << 0.0;
    // Two decimals are kept in a plan, while the third makes it fail in the row built above.
    QTest::newRow("plan qty: two places") << "plan qty" << "150.55" << "" << 150.55;
    QTest::newRow("stock-in price: five places") << "stock-in price" << "0.00001" << Figures::kMsgPricePlaces << 0.0;
}

// Saves one figure through the document its field belongs to, then checks all documents in the
// same way. The name of the field decides the branch, so a new field in the table needs a prefix
// or name that is handled here.
void TestPharmacyLogic::typedFigures()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(double, stored);
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 2027));
    const bool qtyField = field.endsWith(QLatin1String("qty"));
    // The figure not under test gets a valid value, so a refusal can only come from the one that
    // is.
    const QString qty = qtyField ? text : QStringLiteral("3");
    const QString price = qtyField ? QStringLiteral("0.5") : text;
    QString said, table, column;
    double moved = 0; // what the stock must have moved by when saved
    if (field.startsWith(QLatin1String("stock-in"))) {
        StockInOdLogic::Entry e;
        e.name = QStringLiteral("甘草");
        e.qty = qty;
        e.price = price;
        e.itemId = QStringLiteral("1");
        said = StockInOdLogic::bookIn(dm(), stockInRequest({e})).message;
        table = QStringLiteral("herb_stockIn");
        // When the price is under test the quantity is the fixed 3, so that is what the stock
        // moves by. For the full-width row of the quantity it is 12, and 2027 becomes 2039.
        moved = qtyField ? stored : 3;
    } else if (field.startsWith(QLatin1String("wastage"))) {
        const WastageLogic::Entry e{QStringLiteral("甘草"), qty, {}, price, {}, {}, QStringLiteral("B"), {}, {}, QStringLiteral("1")};
        said = WastageLogic::save(dm(), {kShop, QStringLiteral("孙佳"), QStringLiteral("王明中"), {e}}).message;
        table = QStringLiteral("herb_wastage");
        moved = -(qtyField ? stored : 3);
    } else if (field == QLatin1String("plan qty")) {
        said = PurchaseLogic::save(dm(), {kShop, QStringLiteral("孙佳"), QStringLiteral("王明中"), 1,
                                          {{QStringLiteral("1"), QStringLiteral("甘草"), text}}}).message;
        table = QStringLiteral("herb_purchase");
        // A plan orders goods and moves no stock, so moved stays 0 and the last check expects the
        // 2027 unchanged.
        column = QStringLiteral("purchaseNum");
    } else {
        const bool stockField = field == QLatin1String("goods stock");
        const AddGoodsLogic::Input in{0, QStringLiteral("黄芪"), stockField ? QStringLiteral("0.5") : text, QString(),
                                      QStringLiteral("g"), QStringLiteral("盒"), stockField ? text : QStringLiteral("3")};
        said = AddGoodsLogic::save(dm(), kShop, in).message;
        // The condition is part of the table text because herb already holds the item added at the
        // start. The query at the end needs the row of the new item.
        table = QStringLiteral("herb WHERE name = '黄芪'");
        column = stockField ? QStringLiteral("stock") : QStringLiteral("price");
    }
    // Empty only for stock-in and wastage, whose tables use the same two column names; the other
    // branches have set their own.
    if (column.isEmpty())
        column = qtyField ? QStringLiteral("innum") : QStringLiteral("price");
    if (!message.isEmpty()) {
        QCOMPARE(said, message);
        QCOMPARE(count(*inst, QStringLiteral("herb_stockIn")) + count(*inst, QStringLiteral("herb_wastage"))
                     + count(*inst, QStringLiteral("herb_purchase")),
                 0);
        // Still the one item from the start: a refused new item has not been stored either.
        QCOMPARE(count(*inst, QStringLiteral("herb")), 1);
        QCOMPARE(stock(*inst, 1), 2027.0);
        // After a refusal there is no row to read, so the checks below would not apply.
        return;
    }
    QVERIFY2(said == StockInOdLogic::kMsgSaved || said == PurchaseLogic::kMsgSaved, qPrintable(said));
    // Reads the stored figure itself rather than a formatted text, so rounding or cutting off
    // decimals on the way in would show.
    QCOMPARE(inst->scalar(QStringLiteral("SELECT %1 FROM %2").arg(column, table)).toDouble(), stored);
    // Stock is the sum of its movements.
    QCOMPARE(stock(*inst, 1), 2027.0 + moved);
}

// A stock-in that would take the stock to ten million is refused as too large, and nothing is stored.
void TestPharmacyLogic::stockStaysBelowTheLimit()
{
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 9999990));
    StockInOdLogic::Entry e;
    e.name = QStringLiteral("甘草");
    e.qty = QStringLiteral("10");
    e.price = QStringLiteral("1");
    e.itemId = QStringLiteral("1");
    QCOMPARE(StockInOdLogic::bookIn(dm(), stockInRequest({e})).message, Figures::kMsgQuantityTooLarge);
    QCOMPARE(stock(*inst, 1), 9999990.0);
    QCOMPARE(count(*inst, QStringLiteral("herb_stockIn")), 0);
    e.qty = QStringLiteral("9");
    QCOMPARE(StockInOdLogic::bookIn(dm(), stockInRequest({e})).message, StockInOdLogic::kMsgSaved);
    QCOMPARE(stock(*inst, 1), 9999999.0);
}

// The tests need an event loop at most and no windows, so the main function is the one without a
// GUI. The moc file is included because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestPharmacyLogic)
#include "tst_pharmacylogic.moc"
