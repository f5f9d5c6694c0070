// Edits after a first save, through the consultation form with its real prescription pages on a demo
// installation: each kind of edit marks the visit changed, moves the "¥" total where it changes money,
// and the second save writes it into pat_med (record texts and prContent) and the items; the reopened
// form shows exactly what was stored. Also: the pathogenesis prompt is never stored.
#include "common/DemoFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "DemoVisit.h"
#include "consultation/AIMain.h"
#include "core/AppSetup.h"
#include "core/Dictionary.h"
#include "core/Icons.h"
#include "core/Panel.h"
#include "prescriptions/CF.h"
#include "prescriptions/HerbModFra.h"
#include "prescriptions/Ope_M.h"
#include "prescriptions/Pages.h"
#include "prescriptions/PrintRPUnit.h"
#include "prescriptions/pre_m.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

using testsupport::child;
using Chips::Group;

namespace {
// Its first 17 characters, 000101_0000109000, serve as the prescription number where a test builds
// a visit by hand.
const QString kVisit = QStringLiteral("000101_00001090000"); // 张伟, today, doctor 2
const QString kOther = QStringLiteral("000101_00001092000"); // 李娜, today, doctor 2
}

// The slots drive a real form through its widgets and signals, then read the stored rows back with
// SQL. They share the installation `inst`, the dictionary `dict` and the message recorder from the
// fixture. init() builds them before each slot and each data row and cleanup() drops them, so no
// row sees what another one saved. A form is a local of its slot and is gone before cleanup()
// runs.
class TestVisitEdits : public QObject, public DemoFixture {
    Q_OBJECT

    QString text(const QString &sql)
    {
        // kVisit is bound as the single parameter, so a statement passed here needs exactly one
        // placeholder. A failed query and a query without rows both give an empty string. A COUNT
        // gives "0" instead, which tells "nothing stored" from "query failed".
        const auto r = inst->query("tcm", sql, {kVisit});
        return r && !r->isEmpty() ? r->text(0, 0) : QString();
    }
    // Each call builds a new form that the caller owns. Resetting it and calling again is how a
    // test reopens the visit from what the database holds.
    std::unique_ptr<TAiMainFrm> form()
    {
        return demovisit::open(*dict, {2, QStringLiteral("王明中"), QStringLiteral("中医师")}, kVisit,
                               {1, QStringLiteral("张伟"), QStringLiteral("男"), QStringLiteral("56"),
                                QStringLiteral("13911112222")});
    }
    // The three casts give null when the editor is not the real page class. firstSave() checks all
    // three before a test relies on them.
    static TPre_mfrm *herbal(TAiMainFrm &f) { return dynamic_cast<TPre_mfrm *>(f.herbalEditor(1)); }
    static TCFFrm *patent(TAiMainFrm &f) { return dynamic_cast<TCFFrm *>(f.patentEditor()); }
    static TOpe_MFrm *therapy(TAiMainFrm &f) { return dynamic_cast<TOpe_MFrm *>(f.therapyEditor()); }

    // Typing into the box fills the shared list LstSym at once, so it can be searched on the next
    // line without waiting for events. The match is on the whole name: "TT" may list several
    // findings, but only 头痛 itself is taken. The check must come before hits[0], which needs a
    // non-empty list.
    void pick(TAiMainFrm &f, QLineEdit *box, const QString &typed, const QString &name)
    {
        box->setText(typed);
        const auto hits = child<QListWidget>(f, "LstSym")->findItems(name, Qt::MatchExactly);
        QVERIFY2(!hits.isEmpty(), qPrintable(name));
        child<QListWidget>(f, "LstSym")->setCurrentItem(hits[0]);
        f.LstSymDblClick();
    }
    // Types as the keyboard does, Chinese too (QTest::keyClicks takes ASCII only).
    static void type(QWidget *w, const QString &typed)
    {
        // One press and one release per QChar, with the character carried as the event's text
        // because no key code exists for it. This suits characters that fit one UTF-16 unit, as
        // those typed here do.
        for (const QChar c : typed) {
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // Clearing the recorder first makes the comparison strict: this click has to report success
    // and nothing else, so an additional warning fails the test too.
    void save(TAiMainFrm &f)
    {
        rec().clear();
        testsupport::click(child<TPanel>(f, "pnlSave"));
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
    }

    // The visit as first saved: a chief complaint and 天麻钩藤饮 for 7 doses.
    void firstSave(TAiMainFrm &f)
    {
        // A complaint and a herbal prescription are both present, so later edits can change the
        // record text, the prescription text or the items of a visit that already has all three.
        pick(f, child<QLineEdit>(f, "edtSearch"), QStringLiteral("TT"), QStringLiteral("头痛"));
        TPre_mfrm *h = herbal(f);
        QVERIFY(h && patent(f) && therapy(f));
        // indexOf gives -1 for a name the dictionary lacks, so it is checked before it is used to
        // fetch the formula's herb list.
        const int formula = dict->LstAliases.indexOf(QStringLiteral("天麻钩藤饮"));
        QVERIFY(formula >= 0);
        h->setPreName(QStringLiteral("天麻钩藤饮"));
        h->SetHerbPre(dict->LstAliases.object(formula)->ids, QStringLiteral("1"));
        // The expected values of the data rows rest on these 7 doses: 天麻 at 9 g is 63 g in all,
        // and at 30 g it becomes 210 g.
        h->cbbDay->setCurrentText(QStringLiteral("7"));
        save(f);
        // From here the visit counts as stored, so the next save has to update the existing row
        // rather than add one.
        QCOMPARE(f.Visit.saveFlag, SaveState::Stored);
    }

    // One kind of edit as the user makes it.
    void edit(TAiMainFrm &f, const QString &kind)
    {
        // Each branch changes one thing and does not save; the caller checks the change flag and
        // the total between the edit and the save.
        TPre_mfrm *h = herbal(f);
        if (kind == QLatin1String("height")) {
            QTest::keyClicks(child<QLineEdit>(f, "edtHeight"), QStringLiteral("170"));
        } else if (kind == QLatin1String("weight")) {
            QTest::keyClicks(child<QLineEdit>(f, "edtWeight"), QStringLiteral("65"));
        } else if (kind == QLatin1String("chip")) {
            // The click makes the symptom group current before the pick, so 口苦 lands there and not
            // in the group of the chief complaint.
            f.pnlZhuSuClick(Group::SelSym);
            pick(f, child<QLineEdit>(f, "edtSearch"), QStringLiteral("KK"), QStringLiteral("口苦"));
        } else if (kind == QLatin1String("treatment")) {
            type(child<QLineEdit>(f, "edtTre"), QStringLiteral("平肝潜阳"));
        } else if (kind == QLatin1String("note")) {
            child<QTextEdit>(f, "edtSynBj")->setPlainText(QStringLiteral("【病机】：肝阳上亢"));
        } else if (kind == QLatin1String("herbal dose")) {
            THerbModFra *cell = h->arrHerb[0];
            // The old dose is selected so that the typed digits replace it. Without this, 30 would
            // be added to the 9 already in the box.
            cell->edtDosage->selectAll();
            QTest::keyClicks(cell->edtDosage, QStringLiteral("30"));
        } else if (kind == QLatin1String("formula name")) {
            // The cursor goes to the end without a selection, so the typed text extends the name
            // to 天麻钩藤饮加减 instead of replacing it.
            h->edtPreName->end(false);
            type(h->edtPreName, QStringLiteral("加减"));
            h->pnlCloseClick();
        } else if (kind == QLatin1String("dose count")) {
            h->cbbDay->setCurrentText(QStringLiteral("5"));
        } else if (kind == QLatin1String("herb deleted")) {
            // The cell's own signal is emitted in place of a mouse click, so the page's handler
            // for deletion runs. Cell 0 holds 天麻, item 5034, which the data rows then look for.
            emit h->arrHerb[0]->deleteClicked();
        } else if (kind == QLatin1String("patent medicine")) {
            f.pnlPr3Click();
            // Search and pick fill grid row 1, and the quantity is set only afterwards, on the row
            // that now holds a picked medicine. The 2 is what the stored item has to show.
            patent(f)->searchDrug(1, QStringLiteral("逍遥"));
            patent(f)->pickLine(0);
            patent(f)->sgFmu->item(1, CF::ColNum)->setText(QStringLiteral("2"));
        } else if (kind == QLatin1String("therapy line")) {
            f.pnlPr4Click();
            TOpe_MFrm *t = therapy(f);
            // The grid of group 1 is made the current one before the search and the pick, the
            // order a user's click into that grid would give.
            t->sgTMP = t->arrOpe_MModFra[1]->sgItem;
            t->SearchOpe(QStringLiteral("电针"), OpeM::SearchScope::Everything);
            t->pickLine(0);
        } else {
            // A kind misspelt in a data row fails here by name instead of passing on as an edit
            // that changed nothing.
            QFAIL(qPrintable(kind));
        }
    }

private slots:
    void init()
    {
        // The installation has to stand before the real editors are put in use. If it fails, the
        // slot itself is not run, but cleanup() still is.
        QVERIFY(startDemo());
        useRealEditors();
    }
    void cleanup()
    {
        // The teardown goes in the reverse order of use: the editors first, then the dictionary,
        // then the installation.
        clearEditors();
        dict.reset();
        inst.reset();
    }

    void editAfterSave_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sql");      // one text of the visit after the second save
        QTest::addColumn<QString>("expected"); // that text, or a part of it when `part`
        QTest::addColumn<bool>("part");
        QTest::addColumn<bool>("money");       // the edit changes the "¥" total before the save

        // Only the column name is filled in here; the question mark stays for text(), which binds
        // the visit number.
        const QString med = QStringLiteral("SELECT %1 FROM pat_med WHERE outpatNum = ?");
        QTest::newRow("height") << "height" << med.arg("height") << "170" << false << false;
        QTest::newRow("weight") << "weight" << med.arg("weight") << "65" << false << false;
        // The list also holds the chief complaint, so the new entry is looked for as a part of the
        // text and not as the whole of it.
        QTest::newRow("symptom chip: list") << "chip" << med.arg("symIds") << "0,1354,口苦,3,0" << true << false;
        QTest::newRow("symptom chip: record") << "chip" << med.arg("medRecord") << "【病史】:头痛；口苦" << true << false;
        QTest::newRow("treatment") << "treatment" << med.arg("tre") << "平肝潜阳" << false << false;
        QTest::newRow("treatment: record") << "treatment" << med.arg("medRecord") << "【治法】:平肝潜阳" << true << false;
        QTest::newRow("pathogenesis note") << "note" << med.arg("synBj") << "【病机】：肝阳上亢" << false << false;
        // The stored quantity is the dose times the doses: 30 g for 7 doses gives 210. A save that
        // wrote the dose but kept the old quantity would show 30/63.
        QTest::newRow("herbal dose: item")
            << "herbal dose"
            << "SELECT itemDosage || '/' || CAST(itemNum AS INTEGER) FROM his_item WHERE outpatNum = ? AND itemId = '5034'"
            << "30/210" << false << true;
        QTest::newRow("herbal dose: prescription text") << "herbal dose" << med.arg("prContent") << "天麻 30g" << true << true;
        QTest::newRow("formula name") << "formula name" << med.arg("prename1") << "天麻钩藤饮加减" << false << false;
        QTest::newRow("formula name: prescription text")
            << "formula name" << med.arg("prContent") << "天麻钩藤饮加减。天麻 9g" << true << false;
        // The dose of 9 g is unchanged, so 5 doses give 45. The days column has to follow as well.
        QTest::newRow("dose count")
            << "dose count"
            << "SELECT CAST(itemNum AS INTEGER) || '/' || days FROM his_item WHERE outpatNum = ? AND itemId = '5034'"
            << "45/5" << false << true;
        // The comparison inside SUM yields 1 or 0, so the sum counts the rows of the deleted herb.
        // 10/0 means that ten items remain and none of them is 5034.
        QTest::newRow("herb deleted: items")
            << "herb deleted"
            << "SELECT COUNT(*) || '/' || SUM(itemId = '5034') FROM his_item WHERE outpatNum = ? AND grpNo = 1"
            << "10/0" << false << true;
        // With 天麻 gone, 钩藤 has to follow the formula name directly. Finding the two side by side
        // also shows that no gap or leftover separator stays in the text.
        QTest::newRow("herb deleted: prescription text") << "herb deleted" << med.arg("prContent") << "天麻钩藤饮。钩藤 12g"
                                                          << true << true;
        QTest::newRow("patent medicine: item")
            << "patent medicine"
            << "SELECT itemName || '/' || CAST(itemNum AS INTEGER) FROM his_item WHERE outpatNum = ? AND grpNo = 3"
            << "逍遥丸（200丸/瓶）/2" << false << true;
        QTest::newRow("patent medicine: prescription text")
            << "patent medicine" << med.arg("prContent") << "【成药】\r\n逍遥丸" << true << true;
        QTest::newRow("therapy line: item")
            << "therapy line" << "SELECT itemName FROM his_item WHERE outpatNum = ? AND grpNo = 4" << "电针" << false
            << true;
        QTest::newRow("therapy line: prescription text")
            << "therapy line" << med.arg("prContent") << "【处置】\r\n电针 1" << true << true;
    }
    void editAfterSave()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(bool, part);
        QFETCH(bool, money);

        auto f = form();
        firstSave(*f);
        // Text and total are taken after the first save and before the edit, as the base for both
        // comparisons below. The change flag must be clear here, or finding it set later would
        // prove nothing about the edit.
        const QString before = text(sql);
        const QString total = child<QLineEdit>(*f, "edtPrice")->text();
        QVERIFY(!f->Visit.uptFlag);

        edit(*f, kind);
        QVERIFY(f->Visit.uptFlag);
        if (money)
            QVERIFY2(child<QLineEdit>(*f, "edtPrice")->text() != total, qPrintable(child<QLineEdit>(*f, "edtPrice")->text()));
        else
            QCOMPARE(child<QLineEdit>(*f, "edtPrice")->text(), total);
        // The total is read again after the edit and before the save. Saving must not move it, and
        // the reopened form has to arrive at the same figure from the stored items.
        const QString shown = child<QLineEdit>(*f, "edtPrice")->text();
        save(*f);
        QCOMPARE(child<QLineEdit>(*f, "edtPrice")->text(), shown);

        const QString after = text(sql);
        // This guards the rows that test only a part: a text that already held the expected part
        // before the edit would otherwise pass.
        QVERIFY2(after != before, qPrintable(after));
        if (part)
            QVERIFY2(after.contains(expected), qPrintable(after));
        else
            QCOMPARE(after, expected);
        // Still one row for the visit, so the second save updated it and did not insert a
        // duplicate.
        QCOMPARE(inst->query("tcm", "SELECT COUNT(*) FROM pat_med WHERE outpatNum = ?", {kVisit})->toInt(0, 0), 1);

        // Opened again: the form shows what was stored, so saving it finds nothing to write.
        const QString record = text(QStringLiteral("SELECT medRecord || prContent || symIds FROM pat_med WHERE outpatNum = ?"));
        // The first form is destroyed before the second is built, so what the second shows cannot
        // come from the first one's widgets.
        f.reset();
        auto g = form();
        QCOMPARE(g->Visit.saveFlag, SaveState::Stored);
        QCOMPARE(child<QLineEdit>(*g, "edtPrice")->text(), shown);
        rec().clear();
        testsupport::click(child<TPanel>(*g, "pnlSave"));
        // An unchanged visit is not written again, and the click gives no message at all, not even
        // the one for success.
        QCOMPARE(rec().messages(), QStringList());
        QCOMPARE(text(sql), after);
        QCOMPARE(text(QStringLiteral("SELECT medRecord || prContent || symIds FROM pat_med WHERE outpatNum = ?")), record);
    }

    // A name typed on a prescription page and never picked is no item: the save stops and writes nothing,
    // on every page; the herbal and therapy pages name it, the patent page names its row.
    void unknownNameStopsSave_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("message");
        QTest::newRow("herbal") << "herbal" << "黄芪没有收录";
        QTest::newRow("patent medicine") << "patent" << "第 1行录入的药名有误";
        QTest::newRow("therapy") << "therapy" << "刮痧没有收录";
    }
    void unknownNameStopsSave()
    {
        QFETCH(QString, page);
        QFETCH(QString, message);
        auto f = form();
        pick(*f, child<QLineEdit>(*f, "edtSearch"), QStringLiteral("TT"), QStringLiteral("头痛"));
        if (page == "herbal") {
            THerbModFra *cell = herbal(*f)->arrHerb[0];
            // The name is only typed and no line of the list is picked, so the cell holds a text
            // without an item behind it. Dose and day count are filled in, which leaves the name
            // as the thing to object to.
            type(cell->edtName, QStringLiteral("黄芪"));
            type(cell->edtDosage, QStringLiteral("10"));
            herbal(*f)->cbbDay->setCurrentText(QStringLiteral("7"));
        } else if (page == "patent") {
            f->pnlPr3Click();
            // The text goes into row 1 directly, past the search. The expected message names that
            // same row number.
            patent(*f)->sgFmu->item(1, CF::ColName)->setText(QStringLiteral("逍遥"));
        } else {
            f->pnlPr4Click();
            QTableWidget *grid = therapy(*f)->arrOpe_MModFra[1]->sgItem;
            // The table takes ownership of the new item. The search panel is closed before the
            // save, with nothing picked from it.
            grid->setItem(1, OpeM::ColName, new QTableWidgetItem(QStringLiteral("刮痧")));
            therapy(*f)->pnlCloseSearchClick();
        }
        rec().clear();
        testsupport::click(child<TPanel>(*f, "pnlSave"));
        QCOMPARE(rec().messages(), QStringList{message});
        // The visit stays new, and the three counts below show that no table was written, so the
        // refusal leaves no half-saved visit behind.
        QCOMPARE(f->Visit.saveFlag, SaveState::New);
        QCOMPARE(text("SELECT COUNT(*) FROM pat_med WHERE outpatNum = ?"), QStringLiteral("0"));
        QCOMPARE(text("SELECT COUNT(*) FROM his_item WHERE outpatNum = ?"), QStringLiteral("0"));
        QCOMPARE(text("SELECT COUNT(*) FROM his_item_lst WHERE outpatNum = ?"), QStringLiteral("0"));
    }

    // A real installation (no demo) prescribes from its first day: the herbs are there to pick.
    void realInstallationPrescribes()
    {
        // init() has already started a demo installation. It is taken down in the same order as in
        // cleanup() before another one takes its place.
        clearEditors();
        dict.reset();
        inst.reset();
        TestInstall::Options o;
        o.knowledge = true;
        inst = std::make_unique<TestInstall>(o);
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        // No customers are present, which shows that this is not the demo data; the test adds the
        // one customer and the one registration it needs.
        QCOMPARE(count("SELECT COUNT(*) FROM pat"), 0);
        dict = std::make_unique<TDictionary>();
        QVERIFY(dict->GetAliases() && dict->GetHerbPriceList());
        useRealEditors();
        const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
        // The telephone is stored enciphered, as the column expects, while the form further down
        // is given the plain number.
        QVERIFY(inst->exec("tcm", "INSERT INTO pat (patId, shopId, name, gender, age, tel, wrDate) VALUES (1, 1, ?, ?, 40, ?, ?)",
                           {QStringLiteral("李青"), QStringLiteral("女"), inst->dm().cipher().EnCrypt("13912340000"), now}));
        QVERIFY(inst->exec("tcm", "INSERT INTO his_reg (outpatNumP, outpatNum, PrNo, shopId, patId, drId, regDrId, Tag, "
                                  "clinicTimes, wrdate, fee, feeState, clinicState, nurseState, tcmDisease) "
                                  "VALUES (?, ?, ?, 1, 1, 1, 1, 1, '初诊', ?, 0, 0, 0, 0, '')",
                           {kVisit, kVisit, kVisit.left(17), now}));
        auto f = demovisit::open(*dict, {1, QStringLiteral("李青禾"), QStringLiteral("中医师")}, kVisit,
                                 {1, QStringLiteral("李青"), QStringLiteral("女"), QStringLiteral("40"),
                                  QStringLiteral("13912340000")});
        pick(*f, child<QLineEdit>(*f, "edtSearch"), QStringLiteral("TT"), QStringLiteral("头痛"));
        TPre_mfrm *h = herbal(*f);
        QVERIFY(h);
        const struct {
            const char *initials, *name, *dosage;
        } herbs[] = {{"HQ", "黄芪", "10"}, {"GC", "甘草", "6"}};
        for (int i = 0; i < 2; ++i) {
            // Herb i goes into cell i. Its initials fill the page's list, the exact name is looked
            // up there, and pickLine() takes the row of that hit. The dose is then selected and
            // overwritten, so a default dose does not mix with the typed one.
            THerbModFra *cell = h->arrHerb[size_t(i)];
            QTest::keyClicks(cell->edtName, QString::fromLatin1(herbs[i].initials));
            const auto hits = h->lstHerb->findItems(QString::fromUtf8(herbs[i].name), Qt::MatchExactly);
            QVERIFY2(!hits.isEmpty(), herbs[i].name);
            h->pickLine(h->lstHerb->row(hits[0]));
            cell->edtDosage->selectAll();
            QTest::keyClicks(cell->edtDosage, QString::fromLatin1(herbs[i].dosage));
        }
        // This total is read with both herbs in place but before the day count is chosen, so the
        // change that follows comes from the 7 doses.
        const QString empty = child<QLineEdit>(*f, "edtPrice")->text();
        h->cbbDay->setCurrentText(QStringLiteral("7"));
        QVERIFY(child<QLineEdit>(*f, "edtPrice")->text() != empty);
        save(*f);
        // The inner query sorts the rows before they are joined, so the expected text does not
        // depend on the order in which they were saved.
        QCOMPARE(text("SELECT group_concat(itemName || ' ' || itemDosage, ',') FROM "
                      "(SELECT itemName, itemDosage FROM his_item WHERE outpatNum = ? AND grpNo = 1 ORDER BY itemName)"),
                 QStringLiteral("甘草 6,黄芪 10"));
        QVERIFY(text("SELECT prContent FROM pat_med WHERE outpatNum = ?").contains(QStringLiteral("黄芪 10g")));
    }

    // The usage bar belongs to its prescription, through the consultation and its real pages: 张伟's choices
    // are saved with his prescription and come back when his visit opens again; 李娜, opened next in the
    // same form, starts from the defaults, and what she was given unsaved does not reach 张伟. Print and
    // reprint say what is stored; an emptied form, the second herbal page and the therapy group start from
    // their defaults.
    void usageBelongsToItsPrescription()
    {
        AppSetup::installFonts();
        registerPrescriptionPages();
        useRealEditors();
        const QString fq = QStringLiteral("隔日1剂，水煎200ml，分一次");
        // This is the usage line as it is printed: doses, way of use, frequency, time and
        // decoction, joined by full-width commas. It is compared with the print form twice and
        // then with the paper.
        const QString stored = QStringLiteral("7剂，外用，") + fq + QStringLiteral("，睡前，代煎汤剂");
        const QStringList defaults{"0", "口服", "每日1剂，水煎400ml，分两次", "餐后", "不代煎"};
        // The values come in the order of `defaults`, so one comparison covers the whole usage bar
        // and a failure shows which choice is wrong.
        auto shown = [](TPre_mfrm *h) {
            return QStringList{h->cbbDay->currentText(), h->cbbUseway->currentText(), h->cbbFQ->currentText(),
                               h->cbbRemark->currentText(), h->cbbDecoctionRoom->currentText()};
        };
        // The first prescription page is brought to the front before printing, since
        // therapyUsage() leaves the therapy page open. Without a print form, or with other than
        // one prescription on it, the result is empty and the comparison fails instead of reading
        // a missing entry.
        auto printed = [](TAiMainFrm &f) {
            f.pnlPR1Click();
            testsupport::click(child<TPanel>(f, "pnlPRT"));
            TPrintRPFrm *p = PrintRP::form();
            return p && p->LstObj.size() == 1 ? p->LstObj.first().Useway : QString();
        };
        auto therapyUsage = [](TAiMainFrm &f) {
            f.pnlPr4Click();
            return therapy(f)->arrOpe_MModFra[1]->cbbUseway->currentText();
        };
        const demovisit::Staff doctor{2, QStringLiteral("王明中"), QStringLiteral("中医师")};
        const demovisit::Patient zhang{1, QStringLiteral("张伟"), QStringLiteral("男"), QStringLiteral("56"),
                                       QStringLiteral("13911112222")};
        const demovisit::Patient li{2, QStringLiteral("李娜"), QStringLiteral("女"), QStringLiteral("29"),
                                    QStringLiteral("13822223333")};
        // This opens a visit in the form that already exists, where demovisit::open builds a new
        // one. Choices left over from the previous patient can only show up this way.
        auto open = [](TAiMainFrm &f, const QString &num, const demovisit::Patient &p) {
            VisitContext v;
            v.outpatNum = v.outpatNumP = num;
            v.prNo = num.left(17);
            v.patId = p.id;
            v.telNo = p.tel;
            f.OpenVisit(v, p.name, p.gender, p.age);
        };

        auto f = demovisit::open(*dict, doctor, kVisit, zhang);
        pick(*f, child<QLineEdit>(*f, "edtSearch"), QStringLiteral("TT"), QStringLiteral("头痛"));
        TPre_mfrm *h = herbal(*f);
        const int formula = dict->LstAliases.indexOf(QStringLiteral("天麻钩藤饮"));
        QVERIFY(h && formula >= 0);
        QCOMPARE(shown(h), defaults);
        h->setPreName(QStringLiteral("天麻钩藤饮"));
        h->SetHerbPre(dict->LstAliases.object(formula)->ids, QStringLiteral("1"));
        h->cbbDay->setCurrentText(QStringLiteral("7"));
        h->cbbUseway->setCurrentText(QStringLiteral("外用"));
        h->cbbFQ->setCurrentText(fq);
        h->cbbRemark->setCurrentText(QStringLiteral("睡前"));
        h->cbbDecoctionRoom->setCurrentText(QStringLiteral("代煎汤剂"));
        // An empty therapy group is given a usage and nothing else: nothing of it is stored.
        therapy(*f)->arrOpe_MModFra[1]->cbbUseway->setCurrentText(QStringLiteral("艾灸疗法"));
        save(*f);
        // Every herb row must carry all four choices, so their count has to equal the count of all
        // herb rows. The decoction charge stands in the same group as an item of its own and is
        // left out by its name.
        QCOMPARE(text("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND grpNo = 1 AND useway = '外用' "
                      "AND remark = '睡前' AND fq = '隔日1剂，水煎200ml，分一次' AND days = 7"),
                 text("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND grpNo = 1 AND itemName NOT LIKE '%代煎%'"));
        // The decoction choice is kept once for the prescription, in its list row, and not on each
        // herb.
        QCOMPARE(text("SELECT helpTisane FROM his_item_lst WHERE outpatNum = ? AND prType = 1"), QStringLiteral("代煎汤剂"));
        QCOMPARE(printed(*f), stored);

        // The next patient in the same form: every choice back to its default, also after a choice she was
        // given and never saved.
        open(*f, kOther, li);
        QCOMPARE(f->Visit.outpatNum, kOther);
        // `h` is still the page fetched for the first patient: the form keeps its pages when it
        // opens another visit.
        QCOMPARE(shown(h), defaults);
        QCOMPARE(therapyUsage(*f), QStringLiteral("毫针刺法"));
        // These choices are set and not saved. Opening the first patient again has to discard them
        // and load his own.
        h->cbbFQ->setCurrentText(QStringLiteral("每日1剂，水煎200ml，分一次"));
        h->cbbUseway->setCurrentText(QStringLiteral("外用"));
        therapy(*f)->arrOpe_MModFra[1]->cbbUseway->setCurrentText(QStringLiteral("电针疗法"));

        // 张伟 again: his stored choices, printed as first printed, also on paper.
        open(*f, kVisit, zhang);
        QCOMPARE(shown(h), (QStringList{"7", "外用", fq, "睡前", "代煎汤剂"}));
        // The therapy group is back at its default: neither the usage set before his save, which
        // had no item to belong to, nor the one set for the other patient has stayed.
        QCOMPARE(therapyUsage(*f), QStringLiteral("毫针刺法"));
        QCOMPARE(printed(*f), stored);
        const QString pdf = inst->dir() + QStringLiteral("/reprint.pdf");
        // While this variable is set, the print goes to the named file. It is removed right after
        // the click so that later printing is not redirected.
        qputenv("VORN_PRINT_PDF", pdf.toUtf8());
        testsupport::click(PrintRP::form()->btnAdd);
        qunsetenv("VORN_PRINT_PDF");
        QProcess p;
        // The test needs the pdftotext program on the machine; the dash sends the text to standard
        // output.
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        QString paper = QString::fromUtf8(p.readAllStandardOutput());
        // Line breaks and spaces of the page layout could split the usage line. The expected text
        // has no white space, so removing it all from the paper makes the two comparable.
        paper.remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(paper.contains(stored), qPrintable(paper));
        PrintRP::destroyForm();

        // The second herbal page opens empty, with the defaults.
        QVERIFY(h->pnlAdd->isVisible());
        // The button has to be visible for the click to count, so that is checked first. The
        // second page is a separate editor and must not copy the 7 doses and other choices shown
        // on the first.
        testsupport::click(h->pnlAdd);
        TPre_mfrm *second = dynamic_cast<TPre_mfrm *>(f->herbalEditor(2));
        QVERIFY(second && second->isVisible());
        QCOMPARE(shown(second), defaults);

        // The emptied form (the work list's reload) shows nobody's choices.
        f->imgClearClick();
        QCOMPARE(shown(h), defaults);
        QCOMPARE(therapyUsage(*f), QStringLiteral("毫针刺法"));
    }

    // The prompt of the pathogenesis note is shown, never stored.
    void notePromptIsNoData()
    {
        auto f = form();
        pick(*f, child<QLineEdit>(*f, "edtSearch"), QStringLiteral("TT"), QStringLiteral("头痛"));
        // The diagnosis group is made current before a syndrome is picked. The text goes into
        // another box this time, but the hits appear in the same list.
        f->pnlIllClick(Group::Diagnosis);
        pick(*f, child<QLineEdit>(*f, "edtSyn"), QStringLiteral("肝阳"), QStringLiteral("肝阳上亢证"));
        // The prompt must really stand in the note when the visit is saved; otherwise the checks
        // on the stored texts would pass without testing anything.
        QCOMPARE(child<QTextEdit>(*f, "edtSynBj")->toPlainText(), QStringLiteral("【双击添加辩证病机】"));
        save(*f);
        QCOMPARE(text(QStringLiteral("SELECT synBj FROM pat_med WHERE outpatNum = ?")), QString());
        const QString record = text(QStringLiteral("SELECT medRecord FROM pat_med WHERE outpatNum = ?"));
        QVERIFY2(!record.contains(QStringLiteral("双击")), qPrintable(record));
        // The heading of the treatment follows the syndrome after one blank line, so an empty note
        // leaves no line of its own in the record.
        QVERIFY(record.contains(QStringLiteral("【辩证】:肝阳上亢证；\r\n\r\n【治法】:")));
    }
};

// This main creates a QApplication, which the widgets of these tests need.
QTEST_MAIN(TestVisitEdits)
#include "tst_visitedits.moc"
