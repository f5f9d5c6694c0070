// The herb editor "药品" as a user drives it: adding herbs with their refusals, the details, aliases,
// deleting, the tree (search, store and reopen) and the main window's lists after a change.
#include "common/InstallFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "core/FieldCipher.h"
#include "core/MainWin.h"
#include "core/Money.h"
#include "core/TreeOutline.h"
#include "core/UDMServer.h"
#include "knowledge/HerbUpt.h"
#include "knowledge/HerbUptLogic.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

namespace {
QList<OutlineNode> sampleTree()
{
    return {{"补虚药", 0}, {"补气药", 1}, {"人参", 2}, {"党参", 2}, {"补血药", 1}, {"当归", 2}, {"解表药", 0}, {"麻黄", 1}};
}

QTreeWidgetItem *nodeNamed(QTreeWidget *tv, const QString &text)
{
    const auto found = tv->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}
} // namespace

class TestHerbUpt : public QObject, public InstallFixture {
    Q_OBJECT

private:
    TDMServer &dm() { return inst->dm(); }

    std::unique_ptr<THerbUptFrm> form()
    {
        auto f = std::make_unique<THerbUptFrm>();
        f->setNodes(sampleTree());
        return f;
    }
    void select(THerbUptFrm &f, const QString &node)
    {
        QTreeWidgetItem *it = nodeNamed(f.tvDrug, node);
        QVERIFY(it);
        f.tvDrug->setCurrentItem(it);
        f.tvDrugClick();
    }
    void add(THerbUptFrm &f, const QString &under, const QString &name, const QString &price, bool sibling = false)
    {
        select(f, under);
        f.N1Click();
        (sibling ? f.rbSame : f.rbChild)->setChecked(true);
        f.edtNode->setText(name);
        f.edtprice->setText(price);
        f.btnAddSaveClick();
    }

private slots:
    void init()
    {
        inst = std::make_unique<TestInstall>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
    }
    void cleanup() { inst.reset(); }

    // 黄芪 with an empty price: price 0, its own type-5 entry; again: "名称重复"; "abc": refused.
    // A name or monograph the cipher cannot hold is refused; nothing is stored empty.
    void textThatCannotBeStoredIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("explain");
        QTest::newRow("name with an emoji") << QStringLiteral("黄芪\U0001F600") << QString();
        QTest::newRow("monograph with a lone surrogate") << QStringLiteral("黄芪") << (QStringLiteral("补气") + QChar(0xD800));
    }
    void textThatCannotBeStoredIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, explain);
        const HerbUptLogic::Added a = HerbUptLogic::add(dm(), QStringLiteral("1"), name, explain, QString(), QString());
        QCOMPARE(a.message, FieldCipher::kMsgCannotHold);
        QCOMPARE(count("SELECT COUNT(*) FROM herb"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM aliases"), 0);
    }

    // A typed price is read as the stock-in reads a cost per unit: on a new herb and on a stored one, a
    // refused price writes nothing, a taken one is stored as read and shown back as stored.
    void typedPrice_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        const QString number = HerbUptLogic::kMsgPriceNumber;
        QTest::newRow("negative") << "-5" << HerbUptLogic::kMsgPriceNegative << 0.0 << "";
        QTest::newRow("minus sign") << QStringLiteral("−5") << HerbUptLogic::kMsgPriceNegative << 0.0 << "";
        QTest::newRow("exponent") << "1e3" << number << 0.0 << "";
        QTest::newRow("inf") << "inf" << number << 0.0 << "";
        QTest::newRow("19 digits") << "9223372036854775807" << Money::kMsgTooLarge << 0.0 << "";
        QTest::newRow("400 nines") << QString(400, u'9') << Money::kMsgTooLarge << 0.0 << "";
        QTest::newRow("beyond any bill") << "10000000.01" << Money::kMsgTooLarge << 0.0 << "";
        QTest::newRow("five places") << "0.00001" << HerbUptLogic::kMsgPricePlaces << 0.0 << "";
        QTest::newRow("full-width") << QStringLiteral("１２.５") << "" << 12.5 << "12.50";
        QTest::newRow("a fraction of a cent") << "0.035" << "" << 0.035 << "0.035";
        QTest::newRow("empty") << "" << "" << 0.0 << "0.00";
    }
    void typedPrice()
    {
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        auto f = form();
        add(*f, "补气药", "黄芪", price);
        QCOMPARE(rec().messages(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(count("SELECT COUNT(*) FROM herb"), message.isEmpty() ? 1 : 0);
        if (message.isEmpty()) {
            QCOMPARE(inst->query("tcm", "SELECT price FROM herb")->toDouble(0, 0), stored);
            select(*f, "黄芪");
            QCOMPARE(f->edtprice->text(), shown);
            // Saving the other details writes the price back unchanged.
            f->edtDosage->setText("15");
            f->btnSaveClick();
            QCOMPARE(inst->query("tcm", "SELECT price FROM herb")->toDouble(0, 0), stored);
            return;
        }
        // The stored herb keeps its price.
        rec().clear();
        add(*f, "补气药", "黄芪", "12");
        select(*f, "黄芪");
        f->edtprice->setText(price);
        f->btnSaveClick();
        QCOMPARE(rec().messages(), QStringList{message});
        QCOMPARE(inst->query("tcm", "SELECT price FROM herb")->toDouble(0, 0), 12.0);
    }

    void addHerb()
    {
        auto f = form();
        add(*f, "补气药", "黄芪", "");
        QCOMPARE(rec().messages(), QStringList());
        QCOMPARE(f->edtId->text(), QStringLiteral("1"));
        QCOMPARE(f->edtName->text(), QStringLiteral("黄芪"));
        QCOMPARE(f->edtprice->text(), QStringLiteral("0"));
        QVERIFY(f->pnlAdd->isHidden());
        QTreeWidgetItem *n = nodeNamed(f->tvDrug, "黄芪");
        QVERIFY(n);
        QCOMPARE(n->parent()->text(0), QStringLiteral("补气药"));
        QCOMPARE(n->parent()->indexOfChild(n), 2);

        const auto h = inst->query("tcm", "SELECT id, price, classId, flag, pinyin FROM herb WHERE name = '黄芪'");
        QVERIFY(h && h->rowCount() == 1);
        QCOMPARE(h->toInt(0, 0), 1);
        QCOMPARE(h->toDouble(0, 1), 0.0);
        QCOMPARE(h->text(0, 4), QStringLiteral("HQ"));
        const auto a = inst->query("tcm", "SELECT id, name2, pinyin FROM aliases WHERE type = 5");
        QVERIFY(a && a->rowCount() == 1);
        QCOMPARE(a->toInt(0, 0), 1);
        QCOMPARE(a->text(0, 1), dm().cipher().EnCrypt("黄芪"));
        QCOMPARE(a->text(0, 2), QStringLiteral("HQ"));
        // The alias grid shows the own name, plain.
        QCOMPARE(f->sgAliase->item(0, 1)->text(), QStringLiteral("黄芪"));

        add(*f, "补气药", " 黄芪 ", "3");
        QCOMPARE(rec().messages(), QStringList{"名称重复"});
        add(*f, "补气药", "白术", "abc");
        QCOMPARE(rec().messages(), (QStringList{"名称重复", "价格只能填写数字"}));
        QCOMPARE(count("SELECT COUNT(*) FROM herb"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM aliases"), 1);
        QVERIFY(!nodeNamed(f->tvDrug, "白术"));

        // The next herb takes the next id, with its price.
        add(*f, "补气药", "白术", "0.15");
        QCOMPARE(f->edtId->text(), QStringLiteral("2"));
        QCOMPARE(count("SELECT COUNT(*) FROM herb WHERE id = 2 AND price = 0.15"), 1);
    }

    // "同根" beside a top node makes a new top node; beside a deeper node a sibling.
    void addSibling()
    {
        auto f = form();
        add(*f, "解表药", "清热药", "", true);
        QCOMPARE(f->tvDrug->topLevelItemCount(), 3);
        QCOMPARE(f->tvDrug->topLevelItem(2)->text(0), QStringLiteral("清热药"));
        add(*f, "麻黄", "桂枝", "", true);
        QCOMPARE(nodeNamed(f->tvDrug, "桂枝")->parent()->text(0), QStringLiteral("解表药"));
    }

    // Details: a bad price and a name another herb has are refused; the monograph is stored enciphered.
    void saveDetails()
    {
        auto f = form();
        add(*f, "补气药", "黄芪", "");
        add(*f, "补血药", "熟地黄", "");
        select(*f, "黄芪");
        f->edtExplain->setPlainText("补气升阳，固表止汗。");
        f->edtDosage->setText("15");
        f->edtprice->setText("abc");
        f->btnSaveClick();
        f->edtprice->setText("0.12");
        f->edtName->setText("熟地黄");
        f->btnSaveClick();
        QCOMPARE(rec().messages(), (QStringList{"价格只能填写数字", "名称重复"}));
        f->edtName->setText("黄芪");
        f->btnSaveClick();
        QCOMPARE(rec().messages().size(), 2);
        const auto h = inst->query("tcm", "SELECT content1, dosage, price FROM herb WHERE id = 1");
        QVERIFY(h && h->rowCount() == 1);
        QVERIFY(h->text(0, 0) != QStringLiteral("补气升阳，固表止汗。"));
        QCOMPARE(dm().cipher().DeCrypt(h->text(0, 0)), QStringLiteral("补气升阳，固表止汗。"));
        QCOMPARE(h->text(0, 1), QStringLiteral("15"));
        QCOMPARE(h->toDouble(0, 2), 0.12);

        // Reading it back: plain text, price with two decimals; a heading fills nothing.
        select(*f, "补气药");
        QCOMPARE(f->edtId->text(), QString());
        QCOMPARE(f->edtprice->text(), QStringLiteral("0.00"));
        select(*f, "黄芪");
        QCOMPARE(f->edtExplain->toPlainText(), QStringLiteral("补气升阳，固表止汗。"));
        QCOMPARE(f->edtprice->text(), QStringLiteral("0.12"));

        // A rename carries the node with it.
        f->edtName->setText("炙黄芪");
        f->btnSaveClick();
        QVERIFY(nodeNamed(f->tvDrug, "炙黄芪"));
        QCOMPARE(count("SELECT COUNT(*) FROM herb WHERE name = '炙黄芪' AND id = 1"), 1);
    }

    // Aliases: new and changed rows are written, a name any herb already has is skipped, the grid
    // shows plain names after the reload.
    void aliases()
    {
        auto f = form();
        add(*f, "补气药", "黄芪", "");
        add(*f, "补血药", "当归身", "");
        select(*f, "黄芪");
        QCOMPARE(f->sgAliase->rowCount(), 2);
        f->sgAliase->setItem(1, 1, new QTableWidgetItem("绵黄芪"));
        f->AddRowClick(1);
        QCOMPARE(f->sgAliase->rowCount(), 3);
        QCOMPARE(f->sgAliase->currentRow(), 2);
        f->sgAliase->setItem(2, 1, new QTableWidgetItem("当归身")); // the other herb's own name
        f->AddRowClick(5);
        QCOMPARE(f->sgAliase->rowCount(), 8);
        f->btnSaveAliasClick();
        QCOMPARE(rec().messages(), QStringList());
        QCOMPARE(f->sgAliase->rowCount(), 3);
        QCOMPARE(f->sgAliase->item(0, 1)->text(), QStringLiteral("黄芪"));
        QCOMPARE(f->sgAliase->item(1, 1)->text(), QStringLiteral("绵黄芪"));
        QCOMPARE(count("SELECT COUNT(*) FROM aliases WHERE type = 5 AND id = 1"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM aliases WHERE name2 = ?", {dm().cipher().EnCrypt("当归身")}), 1);

        // A changed alias is updated in place; "删除" removes a stored one at once.
        f->sgAliase->item(1, 1)->setText("北芪");
        f->btnSaveAliasClick();
        QCOMPARE(f->sgAliase->item(1, 1)->text(), QStringLiteral("北芪"));
        QCOMPARE(count("SELECT COUNT(*) FROM aliases WHERE type = 5 AND id = 1"), 2);
        f->sgAliase->setCurrentCell(1, 1);
        f->DelAliasClick();
        QCOMPARE(f->sgAliase->item(1, 1)->text(), QString());
        QCOMPARE(count("SELECT COUNT(*) FROM aliases WHERE type = 5 AND id = 1"), 1);
    }

    // Deleting the herb shown removes its rows; another node goes from the tree only.
    void deleteNodes()
    {
        auto f = form();
        add(*f, "补气药", "黄芪", "");
        f->N3Click();
        QCOMPARE(count("SELECT COUNT(*) FROM herb"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM aliases"), 0);
        QVERIFY(!nodeNamed(f->tvDrug, "黄芪"));
        QCOMPARE(f->edtId->text(), QString());
        select(*f, "当归");
        f->N3Click();
        QVERIFY(!nodeNamed(f->tvDrug, "当归"));
        QCOMPARE(rec().messages(), QStringList());
    }

    // Store and reopen: nodes, depth and order stay; "Save" writes herb.txt.
    void treeRoundTrip()
    {
        auto f = form();
        add(*f, "解表药", "清热药", "", true);
        f->N2Click();
        QCOMPARE(rec().messages(), QStringList{"保存成功"});
        const auto expected = f->nodes();
        QCOMPARE(expected.size(), sampleTree().size() + 1);
        THerbUptFrm again;
        again.FormShow();
        QCOMPARE(again.nodes(), expected);
        QCOMPARE(nodeNamed(again.tvDrug, "人参")->parent()->text(0), QStringLiteral("补气药"));

        const QString old = QDir::currentPath();
        QDir::setCurrent(inst->dir());
        f->Save1Click();
        QDir::setCurrent(old);
        QFile file(QDir(inst->dir()).filePath("herb.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(TreeOutline::read(file.readAll()), expected);
    }

    // Typing selects the first match from the second node on; "下一个" walks on and stops at the end.
    void search()
    {
        auto f = form();
        f->edtSrc->setText("补");
        f->edtSrcChange();
        QCOMPARE(f->tvDrug->currentItem()->text(0), QStringLiteral("补气药"));
        f->btnNextClick();
        QCOMPARE(f->tvDrug->currentItem()->text(0), QStringLiteral("补气药"));
        f->btnNextClick();
        QCOMPARE(f->tvDrug->currentItem()->text(0), QStringLiteral("补血药"));
        f->btnNextClick();
        QCOMPARE(f->tvDrug->currentItem()->text(0), QStringLiteral("补血药"));
    }

    // The main window's price list and search load again in a worker after a change and take it over
    // when loaded; a save while that load runs still sees the lists held, and its change follows.
    void mainWindowLists()
    {
        TMainWinFrm w;
        w.ShopId = QStringLiteral("1");
        QVERIFY(w.GetAliases());
        QVERIFY(w.GetHerbPriceList());
        const QString unknown = w.GetHerbIdByName("黄芪");
        QVERIFY(unknown != QStringLiteral("1"));
        auto f = form();
        add(*f, "补气药", "黄芪", "0.12");
        QVERIFY(w.reloadingLists());
        QCOMPARE(w.GetHerbIdByName("黄芪"), unknown);
        QCOMPARE(w.GetHerbPriceById("1", "1"), 0.0);

        // While the load runs: a second save, which still finds the old lists.
        select(*f, "黄芪");
        f->edtprice->setText("0.35");
        f->btnSaveClick();
        QCOMPARE(rec().messages(), QStringList());
        QCOMPARE(w.GetHerbIdByName("黄芪"), unknown);
        QCOMPARE(w.GetHerbPriceById("1", "1"), 0.0);

        QSignalSpy reloaded(&w, &TMainWinFrm::listsReloaded);
        QVERIFY(reloaded.wait(10000));
        QVERIFY(!w.reloadingLists());
        QCOMPARE(reloaded.count(), 1);
        QCOMPARE(w.GetHerbIdByName("黄芪"), QStringLiteral("1"));
        QCOMPARE(w.GetHerbPriceById("1", "1"), 0.35);
    }

    void demoLooks()
    {
        TestInstall::Options o;
        o.demo = true;
        inst = std::make_unique<TestInstall>(o);
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        THerbUptFrm f;
        f.show();
        QVERIFY(f.tvDrug->topLevelItemCount() >= 4);
        f.tvDrug->expandAll();
        select(f, "黄芪");
        QVERIFY(f.edtExplain->toPlainText().startsWith(QStringLiteral("性味归经")));
        QCOMPARE(f.edtprice->text(), QStringLiteral("0.12"));
        testsupport::grabIfAsked(&f, QStringLiteral("herb-editor"));
        f.pgInfo->setCurrentIndex(1);
        f.N1Click();
        testsupport::grabIfAsked(&f, QStringLiteral("herb-editor-aliases"));
    }
};

QTEST_MAIN(TestHerbUpt)
#include "tst_herbupt.moc"
