// The two price tabs of the settings form: the clinic's goods in the price grid and the therapy items in
// their tree, through the logic and through the form.
#include "admin/PriceLogic.h"
#include "admin/SetParam.h"
#include "common/InstallFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "core/Clock.h"
#include "core/DbColumns.h"
#include "core/Figures.h"
#include "core/GetPY.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "pharmacy/AddGoods.h"
#include "pharmacy/Pages.h"
#include "pharmacy/StockInOdLogic.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace PriceLogic;
using testsupport::click;

namespace {
const QString kShop = QStringLiteral("7");
// The clock is fixed to this day in init. The special price windows below are laid around it: one
// ending on 9 March is over, one ending on 10 March still runs.
const QDate kToday(2026, 3, 10);
// Grid columns of the editable cells.
constexpr int kName = 1, kPrice = 2, kStock = 3;
} // namespace

// QObject has to be the first base class, as moc requires. Each test works on the install that
// init builds and reads the form's messages, questions and prepared answers through rec().
class TestPrices : public QObject, public InstallFixture {
    Q_OBJECT

private:
    // Enters one goods row as the pharmacy would hold it. The pinyin is derived from the name, and
    // strlen is its number of characters, 2 for 甘草. A flag of 1 is an item in use, -1 a withdrawn
    // one.
    void addHerb(int shop, int id, const QString &name, double price, double stock, int classId = 1, int flag = 1)
    {
        QVERIFY(inst->exec(QStringLiteral("tcm"),
                           QStringLiteral("INSERT INTO herb (shopId, id, name, pinyin, price, stock, unit, bigUnit, "
                                          "classId, spec, dosage, strlen, flag) "
                                          "VALUES (?, ?, ?, ?, ?, ?, 'g', 'g', ?, '饮片', '10', ?, ?)"),
                           {shop, id, name, GetHZPYStr(name), price, stock, classId, int(name.size()), flag}));
    }
    // Enters one therapy item. The name is stored encrypted, so opeRow has to encrypt a name to
    // find it again. An empty date is bound as NULL, which gives an item without a special price
    // window.
    void addOpe(int shop, int opeId, const QString &name, const QString &cls, double price, double dis = 0,
                const QString &dt1 = QString(), const QString &dt2 = QString())
    {
        QVERIFY(inst->exec(QStringLiteral("tcm"),
                           QStringLiteral("INSERT INTO ope (shopid, opeId, name2, pinyin, price, disPrice, disDt1, "
                                          "disDt2, class, times) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 30)"),
                           {shop, opeId, inst->dm().cipher().EnCrypt(name), GetHZPYStr(name), price, dis,
                            dt1.isEmpty() ? QVariant() : QVariant(dt1), dt2.isEmpty() ? QVariant() : QVariant(dt2),
                            cls}));
    }
    // The column name is put into the SQL text because a placeholder can stand only for a value.
    // The result is an invalid QVariant when the query fails or the row is not there.
    QVariant herbValue(int shop, int id, const QString &column)
    {
        const auto r = inst->query(QStringLiteral("tcm"),
                                   QStringLiteral("SELECT %1 FROM herb WHERE shopId = ? AND id = ?").arg(column),
                                   {shop, id});
        return r && r->rowCount() == 1 ? r->value(0, 0) : QVariant();
    }
    // Finds an item by comparing encrypted texts, which works as long as the cipher gives the same
    // text for the same name. The clinic is not part of the condition, so the tests give another
    // clinic's items names of their own.
    std::optional<DbResult> opeRow(const QString &name)
    {
        return inst->query(QStringLiteral("tcm"),
                           QStringLiteral("SELECT aid, shopid, opeId, price, disPrice, disDt1, disDt2, class, pinyin, "
                                          "strlen, times FROM ope WHERE name2 = ?"),
                           {inst->dm().cipher().EnCrypt(name)});
    }
    // The grid row of an item name, -1 when not listed.
    int rowOf(const TSetParamFrm &f, const QString &name)
    {
        // Cells are checked for null first: a row can be without items, as a withdrawn one is
        // until the grid is read again.
        for (int r = 0; r < f.sgHerbLst->rowCount(); ++r)
            if (f.sgHerbLst->item(r, kName) && f.sgHerbLst->item(r, kName)->text() == name)
                return r;
        return -1;
    }
    // Stands in for the user's typing. The flag is checked first because setText would also change
    // a cell that the user cannot edit.
    void type(TSetParamFrm &f, int row, int col, const QString &text)
    {
        QTableWidgetItem *it = f.sgHerbLst->item(row, col);
        QVERIFY(it && (it->flags() & Qt::ItemIsEditable));
        it->setText(text);
    }
    // Opens the form on the price tabs for clinic 7. ShopId is set before showPrices, which fills
    // the grid for that clinic. Rows that a test wants in the first read must be in the table
    // before this call, while later changes act as movements behind the open grid.
    std::unique_ptr<TSetParamFrm> pricesForm()
    {
        auto f = std::make_unique<TSetParamFrm>();
        f->ShopId = kShop;
        f->show();
        f->showPrices();
        return f;
    }
    // Finds an item's node below its class, or null when the class or the item is not in the tree.
    // The items of a class have to be read first, which tvOpeClick on the class node does.
    QTreeWidgetItem *child(TSetParamFrm &f, const QString &cls, const QString &name)
    {
        QTreeWidgetItem *r = f.root(cls);
        for (int i = 0; r && i < r->childCount(); ++i)
            if (r->child(i)->text(0) == name)
                return r->child(i);
        return nullptr;
    }

private slots:
    // Runs before each test and each data row. Clinic 7 gets three items of class 1 in use, one
    // withdrawn and one of class 2; clinic 8 gets an item that shares id 1 with 甘草, so a statement
    // that leaves out the clinic would hit both.
    void init()
    {
        Clock::setFixed(QDateTime(kToday, QTime(10, 0)));
        inst = std::make_unique<TestInstall>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        addHerb(7, 1, QStringLiteral("甘草"), 0.5, 200);
        addHerb(7, 2, QStringLiteral("黄芪"), 0.8, 0);
        addHerb(7, 3, QStringLiteral("人参"), 12, 50);
        addHerb(7, 4, QStringLiteral("旧药"), 1, 0, 1, -1);
        addHerb(7, 5, QStringLiteral("六味地黄丸"), 28, 10, 2);
        addHerb(8, 1, QStringLiteral("别家甘草"), 0.6, 10);
    }
    void cleanup()
    {
        // The install goes while the clock is still fixed; the real time comes back last.
        inst.reset();
        Clock::reset();
    }

    // ---- goods ----

    void listByClinicAndClass()
    {
        auto f = pricesForm();
        QCOMPARE(f->pgParam->currentWidget(), f->tsHerb);
        QVERIFY(!f->pgParam->isTabVisible(f->pgParam->indexOf(f->tsUser)));
        QCOMPARE(f->sgHerbLst->rowCount(), 4); // three of the clinic in use, one empty row
        QVERIFY(rowOf(*f, QStringLiteral("别家甘草")) < 0);
        QVERIFY(rowOf(*f, QStringLiteral("旧药")) < 0);
        const int r = rowOf(*f, QStringLiteral("甘草"));
        QCOMPARE(f->sgHerbLst->item(r, kPrice)->text(), QStringLiteral("0.50"));
        QCOMPARE(f->sgHerbLst->item(r, kStock)->text(), QStringLiteral("200.0"));
        // Stock is edited only while it is 0.
        QVERIFY(!(f->sgHerbLst->item(r, kStock)->flags() & Qt::ItemIsEditable));
        // 黄芪 is the one listed item with stock 0, which is why the tests that type a stock use it.
        QVERIFY(f->sgHerbLst->item(rowOf(*f, QStringLiteral("黄芪")), kStock)->flags() & Qt::ItemIsEditable);

        testsupport::grabIfAsked(f.get(), QStringLiteral("prices-goods"));

        // The second entry lists class 2: 六味地黄丸 and the empty row.
        f->cbbType->setCurrentIndex(1);
        QCOMPARE(f->sgHerbLst->rowCount(), 2);
        QCOMPARE(f->sgHerbLst->item(0, kName)->text(), QStringLiteral("六味地黄丸"));

        f->cbbType->setCurrentIndex(0);
        // 六味地黄丸 contains 黄 too but is of class 2, so the list is 黄芪 and the empty row.
        f->edtHerName->setText(QStringLiteral("黄"));
        f->edtHerNameChange(QStringLiteral("黄"));
        QCOMPARE(f->sgHerbLst->rowCount(), 2);
        // A refused character searches nothing.
        f->edtHerNameChange(QStringLiteral("%"));
        // The list of the search before is still there, 黄芪 and the empty row, instead of all goods
        // or none.
        QCOMPARE(f->sgHerbLst->rowCount(), 2);
        // A search without a hit leaves just the empty row.
        f->edtHerNameChange(QStringLiteral("当归"));
        QCOMPARE(f->sgHerbLst->rowCount(), 1);
    }

    void herbPrice_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("stored");
        // 1000 is the highest price taken and 1000.01 is already refused. The refused rows expect
        // 0.5, the price 甘草 was entered with.
        QTest::newRow("1000") << "1000" << kMsgSaved << 1000.0;
        // Blanks around the figure are ignored.
        QTest::newRow("cents") << " 2.35 " << kMsgSaved << 2.35;
        QTest::newRow("1000.01") << "1000.01" << kMsgHerbPriceHigh << 0.5;
        QTest::newRow("-1") << "-1" << kMsgHerbPriceLow << 0.5;
        QTest::newRow("abc") << "abc" << kMsgHerbPriceNumber << 0.5;
        // An exponent is refused as no number, although 1e2 would be 100 and within the range.
        QTest::newRow("exponent") << "1e2" << kMsgHerbPriceNumber << 0.5;
    }
    // A failing row ends the save with nothing written, also for the rows before it.
    void herbPrice()
    {
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(double, stored);
        auto f = pricesForm();
        // 人参 gets a valid price in each data row. Whether it is stored depends on the price typed
        // for 甘草.
        type(*f, rowOf(*f, QStringLiteral("人参")), kPrice, QStringLiteral("15"));
        type(*f, rowOf(*f, QStringLiteral("甘草")), kPrice, price);
        click(f->pnl10);
        QCOMPARE(rec().messages(), QStringList{message});
        QCOMPARE(herbValue(7, 1, "price").toDouble(), stored);
        // 15 if the whole save went through, else the 12 it was entered with. A 15 beside a
        // refused 甘草 would mean a save that stopped halfway.
        QCOMPARE(herbValue(7, 3, "price").toDouble(), message == kMsgSaved ? 15.0 : 12.0);
    }

    // Every figure of the goods grid is read as the stock-in reads it: junk is refused with the cell's own
    // message and writes nothing; what is taken is stored as read, and stock-in goes on adding to it.
    void typedGoodsFigures_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<double>("stored");
        // The first is the largest signed 64-bit integer; 400 nines are beyond the range of a
        // double, which ends near 1.8e308. Both must be refused as too high, not wrap around or
        // turn into infinity.
        const QString d19 = QStringLiteral("9223372036854775807"), nines(400, u'9');
        // The typed parameters make each value match its column: a plain 0 becomes a double and a
        // literal a QString before they are streamed, as Qt Test insists on the exact type.
        const auto row = [](const char *name, int col, const QString &text, const QString &message, double stored) {
            QTest::newRow(name) << col << text << message << stored;
        };
        row("price: negative", kPrice, "-5", kMsgHerbPriceLow, 0.8);
        // This is the Unicode minus sign, not the hyphen of the row above. It is understood as a
        // sign, so the message is the one for a negative figure and not the one for junk.
        row("price: minus sign", kPrice, QStringLiteral("−5"), kMsgHerbPriceLow, 0.8);
        row("price: exponent", kPrice, "1e3", kMsgHerbPriceNumber, 0.8);
        row("price: inf", kPrice, "inf", kMsgHerbPriceNumber, 0.8);
        row("price: 19 digits", kPrice, d19, kMsgHerbPriceHigh, 0.8);
        row("price: 400 nines", kPrice, nines, kMsgHerbPriceHigh, 0.8);
        row("price: five places", kPrice, "0.00001", kMsgHerbPricePlaces, 0.8);
        row("price: full-width", kPrice, QStringLiteral("１２．５"), "", 12.5);
        // Three places are taken for a goods price, where a therapy price allows two. The five
        // places above are refused instead of being rounded to 0.
        row("price: a fraction of a cent", kPrice, "0.035", "", 0.035);
        row("stock: negative", kStock, "-50", kMsgStockNegative, 0);
        row("stock: minus sign", kStock, QStringLiteral("−50"), kMsgStockNegative, 0);
        // Stock allows two places, so 150.555 is refused while 150.55 further down is stored as
        // typed.
        row("stock: three places", kStock, "150.555", kMsgStockPlaces, 0);
        row("stock: 19 digits", kStock, d19, kMsgStockTooLarge, 0);
        row("stock: 400 nines", kStock, nines, kMsgStockTooLarge, 0);
        row("stock: ten million", kStock, "10000000", kMsgStockTooLarge, 0);
        row("stock: exponent", kStock, "1e3", kMsgStockNumber, 0);
        row("stock: nan", kStock, "nan", kMsgStockNumber, 0);
        row("stock: full-width", kStock, QStringLiteral("１５０"), "", 150);
        row("stock: two places", kStock, "150.55", "", 150.55);
        // The stock-in at the end of the test adds 1, which makes 9999999 and stays below the
        // refused 10000000.
        row("stock: just below the limit", kStock, "9999998", "", 9999998);
    }
    void typedGoodsFigures()
    {
        QFETCH(int, col);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(double, stored);
        auto f = pricesForm();
        // With a stock of 0 both the price cell and the stock cell of this row can be edited, so
        // one item serves all data rows.
        const int r = rowOf(*f, QStringLiteral("黄芪")); // price 0.8, stock 0
        type(*f, r, col, text);
        click(f->pnl10);
        QCOMPARE(rec().messages(), QStringList{message.isEmpty() ? kMsgSaved : message});
        QCOMPARE(herbValue(7, 2, col == kPrice ? "price" : "stock").toDouble(), stored);
        if (message.isEmpty()) {
            // The cell shows the figure as stored, as a new read of the grid would.
            const QString shown = f->sgHerbLst->item(r, col)->text();
            // Reads the grid anew. The row is looked up by name again afterwards, because its old
            // number need not hold for the new list.
            f->pnlGetHerbClick();
            QCOMPARE(f->sgHerbLst->item(rowOf(*f, QStringLiteral("黄芪")), col)->text(), shown);
        }
        // Stock-in adds to what is stored.
        StockInOdLogic::Entry in;
        // One unit of 黄芪, named by its id 2, is booked in through the pharmacy's own logic. It
        // runs for the refused figures too, to show that they left a usable stock behind.
        in.name = QStringLiteral("黄芪");
        in.qty = QStringLiteral("1");
        in.price = QStringLiteral("1");
        in.itemId = QStringLiteral("2");
        const auto booked =
            StockInOdLogic::bookIn(inst->dm(), {kShop, QStringLiteral("孙佳"), QStringLiteral("王明中"), {in}});
        QCOMPARE(booked.message, StockInOdLogic::kMsgSaved);
        // A typed stock of 150 becomes 151. After a refused stock, or when only the price was
        // typed, the stock was still 0 and becomes 1.
        QCOMPARE(herbValue(7, 2, "stock").toDouble(), (col == kStock ? stored : 0) + 1);
    }

    // A stock typed over a stock a document moved since the grid was read is refused: the movement stays.
    void typedStockMeetsAMovement()
    {
        auto f = pricesForm();
        type(*f, rowOf(*f, QStringLiteral("黄芪")), kStock, QStringLiteral("35"));
        // The grid still holds the 0 it read, while the table now says 20. The save has to notice
        // the difference: writing 35 would lose the 20 that came in.
        QVERIFY(inst->exec("tcm", "UPDATE herb SET stock = stock + 20 WHERE shopId = 7 AND id = 2"));
        click(f->pnl10);
        QCOMPARE(rec().messages(), QStringList{kMsgStockMoved});
        QCOMPARE(herbValue(7, 2, "stock").toDouble(), 20.0);
        // Read again, the stock is no longer typed over.
        f->pnlGetHerbClick();
        // The stock is now 20, and a stock other than 0 is not editable.
        QVERIFY(!(f->sgHerbLst->item(rowOf(*f, QStringLiteral("黄芪")), kStock)->flags() & Qt::ItemIsEditable));
    }

    void renameAndStock()
    {
        auto f = pricesForm();
        const int gc = rowOf(*f, QStringLiteral("甘草"));
        const int hq = rowOf(*f, QStringLiteral("黄芪"));
        // The typed name has a full-width opening bracket, which is stored as a half-width one.
        // The pinyin is expected to be made from the stored form, not from the typed one.
        type(*f, gc, kName, QStringLiteral("炙甘草（蜜）"));
        type(*f, hq, kPrice, QStringLiteral("0.9"));
        type(*f, hq, kStock, QStringLiteral("35"));
        // Both rows are pending before the click, and one save writes them together with a single
        // message.
        QVERIFY(f->herbRowChanged(gc) && f->herbRowChanged(hq));
        // Stock moved by a document after the grid was read: the rename keeps it.
        QVERIFY(inst->exec("tcm", "UPDATE herb SET stock = 180 WHERE shopId = 7 AND id = 1"));
        click(f->pnl10);
        QCOMPARE(rec().messages(), QStringList{kMsgSaved});
        QCOMPARE(herbValue(7, 1, "name").toString(), QStringLiteral("炙甘草(蜜）"));
        QCOMPARE(herbValue(7, 1, "pinyin").toString(), GetHZPYStr(QStringLiteral("炙甘草(蜜）")));
        // Only 炙甘草 in front of the bracket counts, which gives 3, though the stored name has six
        // characters.
        QCOMPARE(herbValue(7, 1, "strlen").toInt(), 3);
        // The grid had read 200. Writing that back along with the new name would undo the movement
        // to 180.
        QCOMPARE(herbValue(7, 1, "stock").toDouble(), 180.0);
        QCOMPARE(herbValue(7, 2, "stock").toDouble(), 35.0);
        QCOMPARE(herbValue(7, 2, "price").toDouble(), 0.9);
        // The row was saved for its price and stock; its pinyin still belongs to the unchanged
        // name.
        QCOMPARE(herbValue(7, 2, "pinyin").toString(), GetHZPYStr(QStringLiteral("黄芪")));
        // Saved rows count as loaded: a second save writes and says nothing.
        QVERIFY(!f->herbRowChanged(gc));
        // The recorder keeps collecting, so it is emptied to see the second save alone.
        rec().clear();
        click(f->pnl10);
        QCOMPARE(rec().messages(), QStringList());
    }

    // A price of 0.035 shows as 0.04: an edit of another cell keeps the stored price; its own cell writes it.
    void subCentPriceKept_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("price");
        // Column 5 is the dosage, which addHerb enters as 10.
        QTest::newRow("dosage") << kName + 4 << "13" << 0.035;
        QTest::newRow("name") << kName << "甘草片" << 0.035;
        QTest::newRow("price") << kPrice << "0.03" << 0.03;
    }
    void subCentPriceKept()
    {
        QFETCH(int, col);
        QFETCH(QString, text);
        QFETCH(double, price);
        // Changed before the form opens, so the grid reads 0.035 and shows the rounded 0.04.
        QVERIFY(inst->exec("tcm", "UPDATE herb SET price = 0.035 WHERE shopId = 7 AND id = 1"));
        auto f = pricesForm();
        const int r = rowOf(*f, QStringLiteral("甘草"));
        QCOMPARE(f->sgHerbLst->item(r, kPrice)->text(), QStringLiteral("0.04"));
        type(*f, r, col, text);
        click(f->pnl10);
        QCOMPARE(rec().messages(), QStringList{kMsgSaved});
        // A save that took the price from the cell's text would store 0.04 here, although nobody
        // had typed it.
        QCOMPARE(herbValue(7, 1, "price").toDouble(), price);
    }

    void unchangedSavesNothing()
    {
        auto f = pricesForm();
        const int r = rowOf(*f, QStringLiteral("人参"));
        type(*f, r, kPrice, QStringLiteral("13.00"));
        QVERIFY(f->herbRowChanged(r));
        // Changed means different from what was loaded, not touched: 12.00 is the loaded price
        // again, so the row no longer counts and the save below has nothing to write or to say.
        type(*f, r, kPrice, QStringLiteral("12.00"));
        QVERIFY(!f->herbRowChanged(r));
        click(f->pnl10);
        QCOMPARE(rec().messages(), QStringList());
        // A stock typed as no number is refused before anything is written.
        type(*f, rowOf(*f, QStringLiteral("黄芪")), kStock, QStringLiteral("很多"));
        click(f->pnl10);
        QCOMPARE(rec().messages(), QStringList{kMsgStockNumber});
        QCOMPARE(herbValue(7, 2, "stock").toDouble(), 0.0);
    }

    // The price list of the main window follows a save.
    void priceListReloaded()
    {
        TMainWinFrm w;
        w.ShopId = kShop;
        // The main window loads its own list before the price changes. The test does not call this
        // again, so the 14.5 at the end has to reach the window through the form's save.
        QVERIFY(w.GetHerbPriceList());
        QCOMPARE(w.GetHerbPriceById(QStringLiteral("3"), QStringLiteral("1")), 12.0);
        auto f = pricesForm();
        type(*f, rowOf(*f, QStringLiteral("人参")), kPrice, QStringLiteral("14.5"));
        click(f->pnl10);
        QCOMPARE(w.GetHerbPriceById(QStringLiteral("3"), QStringLiteral("1")), 14.5);
    }

    // "添加新物品" shows the pharmacy's one new-item dialog, signed in to the clinic.
    void addGoodsOpensPharmacyDialog()
    {
        // The pharmacy's pages have to be registered before the click, since the settings form
        // asks for a dialog that belongs to the pharmacy.
        registerPharmacyPages();
        TMainWinFrm w;
        w.ShopId = kShop;
        auto f = pricesForm();
        click(f->pnlAdd);
        TAddGoodsFrm *d = Pharmacy::addGoods();
        QVERIFY(d);
        QVERIFY(d->isVisible());
        QCOMPARE(d->ShopId, kShop);
        QVERIFY(rec().messages().isEmpty());
        // Hidden and asked for again, the same object must come back. The count of children below
        // would be 2 if the second click had built another dialog.
        d->hide();
        click(f->pnlAdd);
        QVERIFY(d->isVisible());
        QCOMPARE(w.findChildren<TAddGoodsFrm *>().size(), 1);
    }

    // "删除" asks first and withdraws the item: its row and id stay in the table.
    void deleteWithdraws()
    {
        auto f = pricesForm();
        const int r = rowOf(*f, QStringLiteral("人参"));
        // The menu action works on the current row, so the row is chosen before the action is
        // triggered.
        f->sgHerbLst->setCurrentCell(r, kName);
        // The recorder answers the form's question with the prepared value. A no leaves the flag
        // at 1; the yes further down sets it to -1.
        rec().answers = {false};
        f->N3->trigger();
        QCOMPARE(rec().questions().size(), 1);
        QCOMPARE(herbValue(7, 3, "flag").toInt(), 1);
        rec().answers = {true};
        f->N3->trigger();
        QCOMPARE(herbValue(7, 3, "flag").toInt(), -1);
        // The withdrawn row stays in the grid with empty cells until the next read, so the numbers
        // of the rows below it do not shift.
        QCOMPARE(f->sgHerbLst->item(r, kName), nullptr);
        f->pnlGetHerbClick();
        QVERIFY(rowOf(*f, QStringLiteral("人参")) < 0);
        // Withdrawing reports whether it changed an item in use, so a second call for the same id
        // returns false.
        QCOMPARE(withdrawHerb(inst->dm(), kShop, 3), false); // already withdrawn
    }

    // ---- therapy items ----

    void specialPriceText_data()
    {
        QTest::addColumn<QString>("typed");
        // Whether the two date fields are to be shown for the typed text; the column after it is
        // what the field then holds. Each text that closes the window becomes 0, including 0.5,
        // whose whole part is 0.
        QTest::addColumn<bool>("window");
        QTest::addColumn<QString>("text");
        QTest::newRow("12.5") << "12.5" << true << "12.5";
        QTest::newRow("letter first") << "a" << false << "0";
        QTest::newRow("0") << "0" << false << "0";
        QTest::newRow("0.5") << "0.5" << false << "0";
        QTest::newRow("empty") << "" << false << "0";
        // Leading zeros do not close the window, and the text stays as typed: it is judged by its
        // value, not by its first digit.
        QTest::newRow("007") << "007" << true << "007";
        QTest::newRow("full-width") << QStringLiteral("１２") << true << QStringLiteral("１２");
        QTest::newRow("full-width zero") << QStringLiteral("０") << false << "0";
    }
    void specialPriceText()
    {
        QFETCH(QString, typed);
        QFETCH(bool, window);
        QFETCH(QString, text);
        // The namespace has to be written out: inside the class, the slot of the same name hides
        // the function despite the using directive.
        const SpecialPriceText r = PriceLogic::specialPriceText(typed);
        QCOMPARE(r.window, window);
        QCOMPARE(r.text, text);
    }

    void opePrices_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("dis");
        QTest::addColumn<QString>("message");
        // 20000 is the highest therapy price taken, and the same limit holds for the special
        // price. An empty message means that the pair is accepted.
        QTest::newRow("20000") << "20000" << "0" << "";
        QTest::newRow("20000.5") << "20000.5" << "0" << kMsgPriceHigh;
        QTest::newRow("negative") << "-3" << "0" << kMsgPriceLow;
        QTest::newRow("no number") << "三十" << "0" << kMsgPriceNumber;
        // A special price may equal the price but not exceed it, as 81 against 80 does in the next
        // row.
        QTest::newRow("special equal") << "80" << "80" << "";
        QTest::newRow("special above") << "80" << "81" << kMsgDisAbovePrice;
        QTest::newRow("special no number") << "80" << "x" << kMsgDisNumber;
        QTest::newRow("special high") << "80" << "20001" << kMsgDisHigh;
        // Money in cents, read as every typed figure is.
        QTest::newRow("three places") << "30.555" << "0" << kMsgPricePlaces;
        QTest::newRow("special three places") << "80" << "30.555" << kMsgDisPlaces;
        QTest::newRow("exponent") << "1e3" << "0" << kMsgPriceNumber;
        QTest::newRow("minus sign") << QStringLiteral("−5") << "0" << kMsgPriceLow;
        QTest::newRow("400 nines") << QString(400, u'9') << "0" << kMsgPriceHigh;
        QTest::newRow("full-width") << QStringLiteral("８０") << QStringLiteral("６０．５") << "";
        // The two are compared by value after reading, so full-width 81 against full-width 80
        // gives the same refusal as plain digits.
        QTest::newRow("full-width special above") << QStringLiteral("８０") << QStringLiteral("８１") << kMsgDisAbovePrice;
    }
    void opePrices()
    {
        QFETCH(QString, price);
        QFETCH(QString, dis);
        QFETCH(QString, message);
        QCOMPARE(checkOpePrices(price, dis), message);
    }

    void shownPrices()
    {
        // A whole amount is shown without decimals, any other with two.
        QCOMPARE(shownPrice(30), QStringLiteral("30"));
        QCOMPARE(shownPrice(30.5), QStringLiteral("30.50"));
        TOpeAndHerb t;
        t.disPrice = 25;
        // The last day is included: a window that ended on 9 March gives 0 on the 10th, one that
        // ends on the 10th still gives 25. Without an end date there is no special price either.
        t.dt2 = QStringLiteral("2026-03-09 00:00:00");
        QCOMPARE(shownSpecialPrice(t, kToday), QStringLiteral("0"));
        t.dt2 = QStringLiteral("2026-03-10 00:00:00");
        QCOMPARE(shownSpecialPrice(t, kToday), QStringLiteral("25"));
        t.dt2.clear();
        QCOMPARE(shownSpecialPrice(t, kToday), QStringLiteral("0"));
        // A missing date is read as yesterday, so such a window already counts as over.
        QCOMPARE(windowDay(QString(), kToday), kToday.addDays(-1));
    }

    // The therapy prices typed into the tab: refused with their own message and nothing written, or stored
    // as read (full-width digits too) with the special price's window.
    void typedTherapyPrices_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("dis");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<double>("storedPrice");
        QTest::addColumn<double>("storedDis");
        // The refused rows expect 80 and 60, the prices the item is entered with in the test.
        QTest::newRow("three places") << "30.555" << "50" << kMsgPricePlaces << 80.0 << 60.0;
        QTest::newRow("exponent") << "1e3" << "50" << kMsgPriceNumber << 80.0 << 60.0;
        QTest::newRow("19 digits") << "9223372036854775807" << "50" << kMsgPriceHigh << 80.0 << 60.0;
        QTest::newRow("special three places") << "80" << "30.555" << kMsgDisPlaces << 80.0 << 60.0;
        QTest::newRow("full-width") << QStringLiteral("９０．５") << QStringLiteral("７０") << "" << 90.5 << 70.0;
    }
    void typedTherapyPrices()
    {
        QFETCH(QString, price);
        QFETCH(QString, dis);
        QFETCH(QString, message);
        QFETCH(double, storedPrice);
        QFETCH(double, storedDis);
        addOpe(7, 101, QStringLiteral("推拿"), QStringLiteral("护理"), 80, 60, "2026-03-01 00:00:00", "2026-03-20 00:00:00");
        auto f = pricesForm();
        f->pgParam->setCurrentWidget(f->tsOpe);
        // The click on the class reads its items into the tree; before that, child would find no
        // node for the item.
        f->tvOpeClick(f->root(QStringLiteral("护理")));
        f->tvOpeClick(child(*f, QStringLiteral("护理"), QStringLiteral("推拿")));
        f->edtOpePrice->setText(price);
        f->edtOpeDisPrice->setText(dis);
        // The field's own change handling may replace a text by 0. Here it must leave the typed
        // text alone, even 30.555, so that the save is what refuses it.
        QCOMPARE(f->edtOpeDisPrice->text(), dis);
        QVERIFY(!f->dtp1->isHidden());
        click(f->pnl14);
        QCOMPARE(rec().messages(), QStringList{message.isEmpty() ? kMsgSaved : message});
        const auto stored = opeRow(QStringLiteral("推拿"));
        QVERIFY(stored);
        const DbColumns row(*stored);
        QCOMPARE(row.toDouble(0, "price"), storedPrice);
        QCOMPARE(row.toDouble(0, "disPrice"), storedDis);
        // The tree keeps a record of its own per item. It has to agree with the table after a save
        // and stay at the old price after a refusal.
        QCOMPARE(f->record(child(*f, QStringLiteral("护理"), QStringLiteral("推拿")))->price, storedPrice);
    }

    void treeAndItem()
    {
        addOpe(7, 101, QStringLiteral("推拿"), QStringLiteral("护理"), 80, 60, "2026-03-01 00:00:00", "2026-03-20 00:00:00");
        // Of these items 推拿 has a running window, 刮痧 one that ended yesterday and 艾条灸 none. The
        // last one belongs to another clinic, so 护理 lists two.
        addOpe(7, 102, QStringLiteral("刮痧"), QStringLiteral("护理"), 40, 30, "2026-03-01 00:00:00", "2026-03-09 00:00:00");
        addOpe(7, 103, QStringLiteral("艾条灸"), QStringLiteral("艾灸"), 30);
        addOpe(8, 104, QStringLiteral("别家推拿"), QStringLiteral("护理"), 90);
        auto f = pricesForm();
        // The tab has to be in front for the isVisible check below: a widget on a covered tab is
        // not visible even if it was never hidden. isHidden only tells whether the widget itself
        // was hidden.
        f->pgParam->setCurrentWidget(f->tsOpe);
        QTreeWidgetItem *nursing = f->root(QStringLiteral("护理"));
        f->tvOpeClick(nursing);
        QCOMPARE(nursing->childCount(), 2);
        QCOMPARE(f->cbbClass->currentText(), QStringLiteral("护理"));

        f->tvOpeClick(child(*f, QStringLiteral("护理"), QStringLiteral("推拿")));
        QCOMPARE(f->edtOpeName->text(), QStringLiteral("推拿"));
        QCOMPARE(f->edtOpePrice->text(), QStringLiteral("80"));
        QCOMPARE(f->edtOpeDisPrice->text(), QStringLiteral("60"));
        QVERIFY(f->dtp1->isVisible());
        QCOMPARE(f->dtp1->date(), QDate(2026, 3, 1));
        QCOMPARE(f->dtp2->date(), QDate(2026, 3, 20));
        QCOMPARE(f->OpeId, 101);
        // The box for one price on every acupoint is not offered for a nursing item;
        // samePriceForEveryAcupoint shows it for an item of 针灸.
        QVERIFY(f->chkAcuFee->isHidden());
        testsupport::grabIfAsked(f.get(), QStringLiteral("prices-therapy"));

        // A window that ended yesterday shows no special price.
        f->tvOpeClick(child(*f, QStringLiteral("护理"), QStringLiteral("刮痧")));
        QCOMPARE(f->edtOpeDisPrice->text(), QStringLiteral("0"));
        QVERIFY(f->dtp1->isHidden());

        // Typing a special price opens the window from today for a week; a letter closes it.
        f->edtOpeDisPrice->setText(QStringLiteral("12.5"));
        QVERIFY(!f->dtp1->isHidden());
        QCOMPARE(f->dtp1->date(), kToday);
        // Seven days after 10 March, which is the 17th.
        QCOMPARE(f->dtp2->date(), kToday.addDays(7));
        f->edtOpeDisPrice->setText(QStringLiteral("a"));
        QCOMPARE(f->edtOpeDisPrice->text(), QStringLiteral("0"));
        QVERIFY(f->dtp1->isHidden());

        // Saving with a hidden window stores yesterday for both days.
        f->edtOpePrice->setText(QStringLiteral("45.5"));
        click(f->pnl14);
        QCOMPARE(rec().messages(), QStringList{kMsgSaved});
        const auto row = opeRow(QStringLiteral("刮痧"));
        const DbColumns rowCols(*row);
        QCOMPARE(rowCols.toDouble(0, "price"), 45.5);
        // Only the day is compared, as the stored text can go on with a time. The 9th is
        // yesterday, so the item is left without a running special price.
        QCOMPARE(rowCols.text(0, "disDt2").left(10), QStringLiteral("2026-03-09"));
        QCOMPARE(f->record(child(*f, QStringLiteral("护理"), QStringLiteral("刮痧")))->price, 45.5);

        rec().clear();
        // 46 is above the 45.5 saved just now, so the check uses the item's new price and not the
        // 40 it was entered with.
        f->edtOpeDisPrice->setText(QStringLiteral("46"));
        click(f->pnl14);
        QCOMPARE(rec().messages(), QStringList{kMsgDisAbovePrice});
    }

    // "每个穴位价格相同": every acupoint item of the clinic (an acupoint's own item, a navel-needle direction)
    // takes the price; a needle technique of the same class, other classes and other clinics keep theirs.
    void samePriceForEveryAcupoint()
    {
        addOpe(7, 201, QStringLiteral("足三里"), QStringLiteral("针灸"), 0);
        addOpe(7, 202, QStringLiteral("合谷"), QStringLiteral("针灸"), 5);
        addOpe(7, 203, QStringLiteral("普通针刺"), QStringLiteral("针灸"), 30);
        addOpe(7, 204, QStringLiteral("艾条灸"), QStringLiteral("艾灸"), 30);
        addOpe(8, 205, QStringLiteral("别家合谷"), QStringLiteral("针灸"), 7);
        // This item gets no row in acu below. It takes part because its id is the first of the
        // navel-needle directions.
        addOpe(7, PriceLogic::kNavelFirstId, QStringLiteral("坤地"), QStringLiteral("针灸"), 10);
        // A row in acu under the item's id is what makes it an acupoint. 203 gets none and so
        // remains a technique, although its class is 针灸 as well; 205 gets one but belongs to
        // clinic 8.
        for (int aid : {201, 202, 205})
            QVERIFY(inst->exec(QStringLiteral("tcm"), QStringLiteral("INSERT INTO acu (aid, name2) VALUES (?, ?)"),
                               {aid, QStringLiteral("x%1").arg(aid)}));
        auto f = pricesForm();
        f->tvOpeClick(f->root(QStringLiteral("针灸")));
        // A mouse click would make the node current and call the handler; the test does the two
        // steps by hand.
        f->tvOpe->setCurrentItem(child(*f, QStringLiteral("针灸"), QStringLiteral("合谷")));
        f->tvOpeClick(f->tvOpe->currentItem());
        QVERIFY(!f->chkAcuFee->isHidden());
        f->chkAcuFee->setChecked(true);
        f->edtOpePrice->setText(QStringLiteral("12"));
        click(f->pnl14);
        QCOMPARE(rec().messages(), QStringList{kMsgSaved});
        // The three started at 0, 5 and 10, so each 12 comes from this save.
        for (const char *name : {"足三里", "合谷", "坤地"})
            QCOMPARE(DbColumns(*opeRow(QString::fromUtf8(name))).toDouble(0, "price"), 12.0);
        QCOMPARE(DbColumns(*opeRow(QStringLiteral("普通针刺"))).toDouble(0, "price"), 30.0);
        QCOMPARE(DbColumns(*opeRow(QStringLiteral("艾条灸"))).toDouble(0, "price"), 30.0);
        QCOMPARE(DbColumns(*opeRow(QStringLiteral("别家合谷"))).toDouble(0, "price"), 7.0);
        // The other nodes' records have to follow too, or the tree would go on showing the old
        // price for points that were not selected.
        QCOMPARE(f->record(child(*f, QStringLiteral("针灸"), QStringLiteral("足三里")))->price, 12.0);
        QCOMPARE(f->record(child(*f, QStringLiteral("针灸"), QStringLiteral("普通针刺")))->price, 30.0);
    }

    // The same on the shipped knowledge: 足三里 at 6 with the box ticked prices every point, the ear points
    // and the eight navel-needle directions; the needle techniques shipped in 针灸 and the items of the
    // other classes keep their prices, in the file and in the tree.
    void samePriceOnTheShippedKnowledge_data()
    {
        // Each data row builds the whole install again, repeats the same save and then looks at
        // one item. The rows at 6 are points that take the new price; the others expect the price
        // their item was shipped with.
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("price");
        QTest::newRow("the point saved") << "针灸" << "足三里" << 6.0;
        QTest::newRow("another point") << "针灸" << "合谷" << 6.0;
        QTest::newRow("an ear point") << "针灸" << "耳神门" << 6.0;
        QTest::newRow("navel 坤地") << "针灸" << "坤地" << 6.0;
        QTest::newRow("navel 乾天") << "针灸" << "乾天" << 6.0;
        QTest::newRow("普通针刺") << "针灸" << "普通针刺" << 30.0;
        QTest::newRow("电针") << "针灸" << "电针" << 40.0;
        QTest::newRow("温针灸") << "针灸" << "温针灸" << 50.0;
        QTest::newRow("头针") << "针灸" << "头针" << 35.0;
        QTest::newRow("耳穴压豆") << "针灸" << "耳穴压豆" << 20.0;
        QTest::newRow("艾灸") << "艾灸" << "隔姜灸" << 40.0;
        QTest::newRow("护理") << "护理" << "推拿" << 80.0;
    }
    void samePriceOnTheShippedKnowledge()
    {
        QFETCH(QString, cls);
        QFETCH(QString, name);
        QFETCH(double, price);
        TestInstall::Options o;
        o.knowledge = true;
        // The old install is dropped before the new one is built. A plain assignment would create
        // the second while the first still exists.
        inst.reset(); // its message recorder goes with it
        inst = std::make_unique<TestInstall>(o);
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        // The form is built by hand because pricesForm would set clinic 7, while the shipped items
        // are looked up here under clinic 1.
        auto f = std::make_unique<TSetParamFrm>();
        f->ShopId = QStringLiteral("1");
        f->show();
        f->showPrices();
        // All classes are read before the save, so the tree holds records of the other classes too
        // and a price spread too far would show in them.
        for (const QString &c : PriceLogic::opeClasses())
            f->tvOpeClick(f->root(c));
        f->tvOpe->setCurrentItem(child(*f, QStringLiteral("针灸"), QStringLiteral("足三里")));
        f->tvOpeClick(f->tvOpe->currentItem());
        f->chkAcuFee->setChecked(true);
        f->edtOpePrice->setText(QStringLiteral("6"));
        click(f->pnl14);
        QCOMPARE(rec().messages(), QStringList{kMsgSaved});
        QCOMPARE(DbColumns(*opeRow(name)).toDouble(0, "price"), price);
        QTreeWidgetItem *node = child(*f, cls, name);
        QVERIFY(node);
        QCOMPARE(f->record(node)->price, price);
    }

    void newRenameDelete()
    {
        addOpe(7, 300, QStringLiteral("推拿"), QStringLiteral("护理"), 80);
        // A therapy row and a package once named item 950: a new item takes an id above it.
        QVERIFY(inst->exec("tcm", "INSERT INTO his_item (shopid, outpatNum, prNo, itemId, prType, grpNo) "
                                  "VALUES (7, 'X', 'X4', 950, 2, 4)"));
        QVERIFY(inst->exec("tcm", "INSERT INTO ope_package_pat (shopid, patid, itemid) VALUES (7, 1, 900)"));
        auto f = pricesForm();
        // No node of the tree is chosen, so the filled fields describe a new item and the save
        // inserts it.
        f->cbbClass->setCurrentText(QStringLiteral("护理"));
        f->edtOpeName->setText(QStringLiteral("拔罐"));
        f->edtOpePrice->setText(QStringLiteral("35"));
        click(f->pnl14);
        QCOMPARE(rec().messages(), QStringList{kMsgSaved});
        auto row = opeRow(QStringLiteral("拔罐"));
        QCOMPARE(DbColumns(*row).toInt(0, "opeId"), 951);
        QCOMPARE(DbColumns(*row).toInt(0, "shopid"), 7);
        QCOMPARE(DbColumns(*row).text(0, "class"), QStringLiteral("护理"));
        // The pinyin is made of the initials of the two syllables.
        QCOMPARE(DbColumns(*row).text(0, "pinyin"), QStringLiteral("BG"));
        // The class was not read yet: it is read whole, the new item with its neighbour.
        QCOMPARE(f->root(QStringLiteral("护理"))->childCount(), 2);
        QVERIFY(child(*f, QStringLiteral("护理"), QStringLiteral("拔罐")));

        rec().clear();
        // Still no node is chosen, so this is a second new item under the same name and is
        // refused.
        click(f->pnl14);
        QCOMPARE(rec().messages(), QStringList{kMsgNameTaken});

        // A rename is stored with its pinyin; saving again compares with the new name.
        rec().clear();
        QTreeWidgetItem *node = child(*f, QStringLiteral("护理"), QStringLiteral("拔罐"));
        f->tvOpe->setCurrentItem(node);
        f->tvOpeClick(node);
        f->edtOpeName->setText(QStringLiteral("走罐"));
        click(f->pnl14);
        click(f->pnl14);
        // The extra parentheses keep the comma between the braces from splitting the macro's
        // arguments.
        QCOMPARE(rec().messages(), (QStringList{kMsgSaved, kMsgSaved}));
        // The node taken before the rename is still the one in the tree: its text is changed in
        // place.
        QCOMPARE(node->text(0), QStringLiteral("走罐"));
        row = opeRow(QStringLiteral("走罐"));
        QCOMPARE(DbColumns(*row).text(0, "pinyin"), QStringLiteral("ZG"));
        QCOMPARE(DbColumns(*row).toInt(0, "strlen"), 2);

        rec().clear();
        rec().answers = {true};
        // Unlike goods, which are only withdrawn, a therapy item is removed from the table after
        // the question, and its node leaves the tree.
        f->N1->trigger();
        QCOMPARE(rec().questions().size(), 1);
        QCOMPARE(opeRow(QStringLiteral("走罐"))->rowCount(), 0);
        QVERIFY(!child(*f, QStringLiteral("护理"), QStringLiteral("走罐")));
        // 0 stands for no item being edited, so the fields no longer refer to the deleted one.
        QCOMPARE(f->editingItem(), 0);
    }
};

// The forms are widgets and need a QApplication, which this macro creates in a build with Qt
// Widgets before it runs the tests.
QTEST_MAIN(TestPrices)
#include "tst_prices.moc"
