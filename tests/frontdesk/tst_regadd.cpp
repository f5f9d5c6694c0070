// Registration dialog and its rules: the checks, a new customer with its first registration in one
// transaction, the kind by role and opener and the work list it lands in, one visit of a kind a day,
// known customers' first and return visits, the search while typing, the edit.
#include "DeskFixture.h"
#include "billing/BuyVipLogic.h"
#include "billing/PayLogic.h"
#include "core/Panel.h"
#include "frontdesk/AppList.h"
#include "frontdesk/AppMod.h"
#include "frontdesk/Customer.h"
#include "frontdesk/PatListF.h"
#include "frontdesk/RegAdd.h"
#include "frontdesk/RegAddLogic.h"
#include "frontdesk/RegListLogic.h"
#include "frontdesk/ReturnClinic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <algorithm>

using testsupport::click;

namespace {
// Chinese text arrives as an input method's commit, as a user types it.
void typeText(QLineEdit *e, const QString &text)
{
    // keyClicks cannot produce Chinese characters, and setText emits textChanged but no
    // textEdited. A commit is handled as the user's own edit and is inserted at the cursor, so
    // successive calls append: "张" and then "伟" leave "张伟" in an edit that was empty.
    QInputMethodEvent ev;
    ev.setCommitString(text);
    QApplication::sendEvent(e, &ev);
}

// How the dialog was opened: the customer list's "+ 登 记", the work list's "+ 登记", a customer row's
// "理疗登记", an appointment's "接待", a due return visit's "接诊登记".
enum class Opener { CustomerAdd, WorkListAdd, TherapyRow, Appointment, ReturnVisit };

// These strings are the roles given to the fixture when it starts, and the expectations below are
// chosen by comparing with them, so they must stay exactly as the program spells its roles.
const QString kFront = QStringLiteral("前台");
const QString kDoctor = QStringLiteral("中医师");
const QString kTherapist = QStringLiteral("理疗师");
}

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data fills a table. The helpers above the slots are therefore not tests. A test that needs the
// database starts the fixture itself with the role it wants, and cleanup() stops it after each
// row. The dialog is reached through instance(), so the tests work on one shared object whose
// state carries over from one opening to the next.
class TestRegAdd : public QObject {
    Q_OBJECT

    desk::Fixture fx;
    // Held here because the list is built by openBy() but has to live on after it returns, while
    // the dialog it opened is filled in and saved. cleanup() destroys it.
    std::unique_ptr<TCustomerFrm> customers;

    // Opens the dialog for adding a customer, with the purpose left at its default; the edit test
    // passes EditCustomer as a third argument. The pointer returned is the shared instance, which
    // the caller must not delete.
    TRegAddFrm *newCustomerDialog()
    {
        TRegAddFrm *f = TRegAddFrm::instance();
        f->open(QStringLiteral("添加新客户"), RegAddOpener::CustomerPage);
        f->show();
        return f;
    }
    // Fills the edits without saving; the caller clicks pnlSave. As setText emits no textEdited,
    // the fields are set here the way a program sets them, and the search tests send keys or
    // commits instead.
    void type(TRegAddFrm *f, const QString &name, const QString &gender, const QString &age, const QString &tel,
              const QString &address)
    {
        f->edtPatName->setText(name);
        // Any gender other than 女 ticks the male box.
        click(gender == QStringLiteral("女") ? f->chkFemale : f->chkMale);
        f->edtAge->setText(age);
        f->edtTel->setText(tel);
        f->edtAddress->setText(address);
    }
    // Opens the dialog as the opener does, for customer `pat` where the opener has one (an appointment
    // booked for the type with 王明中, or 赵立伟 for 理疗; a return visit 王明中 set for today).
    TRegAddFrm *openBy(Opener opener, const QString &appType, int pat)
    {
        // The app and return_clinic rows below hold the telephone enciphered. The plain number has
        // to be the one the test gave the customer, and its last four digits are the default that
        // pickFromList() types.
        const QString tel = fx.inst->dm().cipher().EnCrypt(QStringLiteral("13900005678"));
        switch (opener) {
        case Opener::CustomerAdd:
        case Opener::TherapyRow: {
            // The list has to be built after the fixture has started, since it works on the
            // fixture's data. Assigning here also destroys a list left from an earlier call.
            customers = std::make_unique<TCustomerFrm>();
            customers->show();
            if (opener == Opener::CustomerAdd) {
                click(customers->pnlAdd);
            } else {
                // Looks the customer up by name with two null dates, so no date range is given.
                // Row 0 is the right one because the calling test stores a single customer before
                // this point.
                customers->GetPatLstByDate(QStringLiteral("郑秀英"), QDate(), QDate());
                click(customers->arrPatList[0]->lblLL);
            }
            break;
        }
        case Opener::WorkListAdd: {
            // What the work list's "+ 登记" does.
            TRegAddFrm *f = TRegAddFrm::instance();
            // This opener brings no customer, so `pat` is not used here; the test picks one from
            // the search list or types a new one.
            f->open(QStringLiteral("服务登记"), RegAddOpener::WorkList);
            f->show();
            break;
        }
        case Opener::Appointment: {
            // Any type other than 理疗 is booked with doctor 2, and that includes 未分类. The expected
            // staff of the appointment rows in kindByRoleAndOpener_data() depends on this.
            const bool therapy = appType == QStringLiteral("理疗");
            // Flag 0 marks the appointment as still open; after the save the test counts the rows
            // with flag 0 and expects none. The date is the fixture's day, 2026-03-10, so the
            // booking is due today.
            if (!fx.inst->exec(QStringLiteral("tcm"), QStringLiteral(
                    "INSERT INTO app (shopId, patid, name, gender, age, tel, type, appDate, apptime, appDrId, appDr, drid, flag, wrDate) "
                    "VALUES (1, ?, '郑秀英', '男', '40', ?, ?, '2026-03-10 00:00:00', '9:30', ?, ?, 1, 0, '2026-03-01 10:00:00')"),
                    {pat, tel, appType, therapy ? 3 : 2, therapy ? QStringLiteral("赵立伟") : QStringLiteral("王明中")}))
                return nullptr;
            TAppListFrm *list = TAppListFrm::instance();
            list->show();
            // The list is read after the insert, otherwise there would be no card at index 0 to
            // click.
            list->GetLst();
            click(list->arrAppMod[0]->pnlView);
            break;
        }
        case Opener::ReturnVisit: {
            // A reminder carries a doctor, here 2, but no type, so the dialog has to preset the
            // kind itself. Flag 0 means still open, as for an appointment.
            if (!fx.inst->exec(QStringLiteral("tcm"), QStringLiteral(
                    "INSERT INTO return_clinic (shopId, patid, name, gender, age, tel, appDate, drid, flag, wrDate) "
                    "VALUES (1, ?, '郑秀英', '男', '40', ?, '2026-03-10 00:00:00', 2, 0, '2026-03-03 10:00:00')"),
                    {pat, tel}))
                return nullptr;
            TReturnClinicFrm *list = TReturnClinicFrm::instance();
            list->show();
            list->GetList();
            click(list->arrAppMod[0]->pnlView);
            break;
        }
        }
        // Whichever way it was opened, the dialog is the one shared instance. A null return means
        // that a seed row could not be inserted, which the caller has to check before using the
        // pointer.
        return TRegAddFrm::instance();
    }
    // Takes the customer from the search list after typing the telephone's last four digits, as the desk does.
    void pickFromList(TRegAddFrm *f, int pat, const QString &tail = QStringLiteral("5678"))
    {
        // The search answers to typing, so real key events are sent to the edit instead of setting
        // its text.
        f->edtTel->setFocus();
        QTest::keyClicks(f->edtTel, tail);
        // A failed QCOMPARE in a helper returns from the helper alone. The test is marked as
        // failed but runs on, so later failures may be mere consequences of this one.
        QCOMPARE(f->sgPat->rowCount(), 1);
        f->sgPatClick(0);
        QCOMPARE(f->chosenCustomer(), pat);
    }

    // Registers a known customer through the dialog as its customer-row opener does.
    void registerKnown(int patId, bool returnVisit, bool therapy = false)
    {
        // Name and telephone are fixed, so a test using this helper should add its customer as 李四
        // with 13900005678. Only the id varies. setCustomer() comes after open(), as in the other
        // tests that hand the dialog a customer.
        TRegAddFrm *f = TRegAddFrm::instance();
        f->open(QStringLiteral("服务登记"), RegAddOpener::CustomerTherapy);
        f->show();
        f->setCustomer(patId, QStringLiteral("李四"), QStringLiteral("男"), QStringLiteral("40"),
                       QStringLiteral("13900005678"));
        // For a doctor or a therapist these boxes are hidden and the role decides the kind, so the
        // tests pass the value of `therapy` that fits the role.
        click(therapy ? f->chkLL : f->chkJZ);
        // Ticked after the kind, because changing the kind sets 初诊 or 复诊 anew from the customer's
        // visits. In the other order the choice asked for here could be overwritten.
        click(returnVisit ? f->chkFZ : f->chkCZ);
        // Nothing is returned; the caller reads the outcome from the recorded messages and the
        // rows of his_reg.
        click(f->pnlSave);
    }

private slots:
    void cleanup()
    {
        // The customer list goes first, while the fixture it was built on is still running. Qt
        // calls this after each data row, failed ones included, so counts such as "no row in pat"
        // start afresh each time.
        customers.reset();
        fx.stop();
    }

    // Each row spoils one field and keeps the other three valid, so the message can come from that
    // field alone. A new row should do the same, since the test expects exactly one message.
    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        const QString n = QStringLiteral("张三"), a = QStringLiteral("30"), t = QStringLiteral("13800001234"),
                      ad = QStringLiteral("北京市朝阳区");
        // Three characters as typed but one after trimming, so this row shows that the length is
        // measured on the trimmed name.
        QTest::newRow("one character") << QStringLiteral(" 张 ") << a << t << ad << QStringLiteral("姓名不正确");
        QTest::newRow("17 characters") << QString(17, QChar(0x5F20)) << a << t << ad << QStringLiteral("姓名不正确");
        QTest::newRow("empty name") << QString() << a << t << ad << QStringLiteral("姓名不正确");
        QTest::newRow("quote in name") << QStringLiteral("张'三") << a << t << ad << QStringLiteral("姓名中有符号");
        // Nine and ten digits fall in the gap between the accepted lengths of 8 and 11.
        QTest::newRow("9 digits") << n << a << QStringLiteral("138000012") << ad << QStringLiteral("电话号码为7位、8位或11位");
        QTest::newRow("10 digits") << n << a << QStringLiteral("1380000123") << ad << QStringLiteral("电话号码为7位、8位或11位");
        // This number and the one in the next row are 11 characters long, so the length check
        // alone would let them through; the character checks have to catch them.
        QTest::newRow("hyphen in telephone") << n << a << QStringLiteral("010-6555123") << ad << QStringLiteral("电话中有符号");
        QTest::newRow("letter in telephone") << n << a << QStringLiteral("1380000123a") << ad << QStringLiteral("电话号码只能填写数字");
        QTest::newRow("empty age") << n << QString() << t << ad << QStringLiteral("年龄小于1岁");
        // 0.5 would round up to 1, so the lower limit must be tested on the age as typed, before
        // it is rounded for storing.
        QTest::newRow("half a year") << n << QStringLiteral("0.5") << t << ad << QStringLiteral("年龄小于1岁");
        QTest::newRow("letters in age") << n << QStringLiteral("三十") << t << ad << QStringLiteral("年龄只能填写数字");
        // The sign is reported as a symbol, not as an age below 1, so the check for symbols comes
        // before the one for the range.
        QTest::newRow("sign in age") << n << QStringLiteral("-5") << t << ad << QStringLiteral("年龄中有符号");
        QTest::newRow("101") << n << QStringLiteral("101") << t << ad << QStringLiteral("年龄不能大于100岁");
        QTest::newRow("100.5") << n << QStringLiteral("100.5") << t << ad << QStringLiteral("年龄不能大于100岁");
        QTest::newRow("comma in address") << n << a << t << QStringLiteral("北京,朝阳") << QStringLiteral("地址中有符号");
        // One character over the limit; accepted_data() has the matching address of exactly 60.
        QTest::newRow("61 characters") << n << a << t << QString(61, QChar(0x8DEF)) << QStringLiteral("地址不能超过60个字");
        // GBK has no code for this character, so it could not be read back as typed. The address
        // is short, 5 UTF-16 units, which rules out the length check as the cause.
        QTest::newRow("not GBK") << n << a << t << QStringLiteral("北京市\U0001F600") << QStringLiteral("地址中有无法保存的字");
    }

    // A refused save must show one message, write neither the customer nor a registration, and
    // leave the dialog open so that the entry can be corrected.
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, age);
        QFETCH(QString, tel);
        QFETCH(QString, address);
        QFETCH(QString, message);
        QVERIFY(fx.start(kFront));
        TRegAddFrm *f = newCustomerDialog();
        type(f, name, QStringLiteral("男"), age, tel, address);
        click(f->pnlSave);
        QCOMPARE(fx.rec().messages(), QStringList{message});
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM pat")), 0);
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM his_reg")), 0);
        QVERIFY(f->isVisible());
    }

    // Values on the accepted side of the limits: ages 1 and 100, telephones of 7, 8 and 11 digits,
    // an empty address and one of 60 characters. `stored` is the whole number expected in pat.age.
    void accepted_data()
    {
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("stored");
        QTest::newRow("1 year, 7 digits") << QStringLiteral("1") << QStringLiteral("6555123") << QString() << 1;
        QTest::newRow("100, 8 digits") << QStringLiteral("100") << QStringLiteral("65551234") << QString(60, QChar(0x8DEF)) << 100;
        // Two rules in one row: 2.5 is rounded up to 3, and the telephone has 13 characters with
        // its blanks but is accepted as 11 digits once trimmed.
        QTest::newRow("2.5 is 3") << QStringLiteral("2.5") << QStringLiteral(" 13800001234 ") << QStringLiteral("北京") << 3;
        // Pasted control characters are kept and read back as typed.
        QTest::newRow("form feed in the address") << QStringLiteral("30") << QStringLiteral("13800001234")
                                                  << QStringLiteral("城南路\f1号") << 30;
        // The control characters are given as QChar because a \x escape takes in all hex digits
        // that follow: \x7F directly before the 1 would be read as \x7F1. The + binds tighter than
        // <<, so the three parts make one column value.
        QTest::newRow("escape and DEL in the address") << QStringLiteral("30") << QStringLiteral("13800001234")
                                                       << QStringLiteral("城南路") + QChar(0x1B) + QChar(0x7F) + QStringLiteral("1号") << 30;
    }

    void accepted()
    {
        QFETCH(QString, age);
        QFETCH(QString, tel);
        QFETCH(QString, address);
        QFETCH(int, stored);
        QVERIFY(fx.start(kFront));
        TRegAddFrm *f = newCustomerDialog();
        type(f, QStringLiteral("王五"), QStringLiteral("女"), age, tel, address);
        click(f->pnlSave);
        // A new customer saved from this opener brings up no message at all. Opened from a
        // customer's row instead, the dialog reports 保存成功, as the tests using registerKnown()
        // expect.
        QCOMPARE(fx.rec().messages(), QStringList());
        const auto r = fx.rows(QStringLiteral("SELECT age, gender, tel, tel1, address FROM pat"));
        QVERIFY(r && r->rowCount() == 1);
        QCOMPARE(r->toInt(0, 0), stored);
        QCOMPARE(r->text(0, 1), QStringLiteral("女"));
        // Stored trimmed, enciphered; the last four digits are the search key.
        QCOMPARE(fx.dec(r->text(0, 2)), tel.trimmed());
        // The key is stored as a number: " 13800001234 " gives 1234 and "6555123" gives 5123.
        // Leading zeros are lost in it, so an ending of 0012 would be held as 12.
        QCOMPARE(r->toInt(0, 3), tel.trimmed().right(4).toInt());
        QCOMPARE(fx.dec(r->text(0, 4)), address);
    }

    // Follows one save into both tables: the customer in pat and the first registration in
    // his_reg, linked by patId.
    void newCustomerAtTheFrontDesk()
    {
        QVERIFY(fx.start(kFront));
        TRegAddFrm *f = newCustomerDialog();
        QVERIFY(f->chkJZ->isVisible() && f->cbbDr->isVisible());
        // A consultation is served by a doctor: the therapist is not offered.
        QCOMPARE(f->cbbDr->count(), 2);
        // Index 0 is 不限, nobody in particular, and is stored as drId 0 further down.
        QCOMPARE(f->cbbDr->itemText(0), QStringLiteral("不限"));
        QCOMPARE(f->cbbDr->itemText(1), QStringLiteral("王明中"));
        type(f, QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("30"), QStringLiteral("13800001234"),
             QStringLiteral("北京市朝阳区"));
        click(f->pnlSave);
        QCOMPARE(fx.rec().messages(), QStringList());
        QVERIFY(!f->isVisible());
        const auto p = fx.rows(QStringLiteral("SELECT patId, name, age, tel, tel1, address, clinicTimes, shopId FROM pat"));
        QVERIFY(p && p->rowCount() == 1);
        QCOMPARE(p->text(0, 1), QStringLiteral("张三"));
        QCOMPARE(p->toInt(0, 2), 30);
        QCOMPARE(fx.dec(p->text(0, 3)), QStringLiteral("13800001234"));
        QCOMPARE(p->toInt(0, 4), 1234);
        QCOMPARE(fx.dec(p->text(0, 5)), QStringLiteral("北京市朝阳区"));
        // The two tables use the column name clinicTimes differently: in pat it is a number, 1
        // after the first visit, while in his_reg it is a text label such as 初诊.
        QCOMPARE(p->toInt(0, 6), 1);
        const auto r = fx.rows(QStringLiteral("SELECT outpatNumP, outpatNum, Tag, clinicTimes, patId, drId, regDrId, PrNo, fee FROM his_reg"));
        QVERIFY(r && r->rowCount() == 1);
        // A first visit opens an episode, so its episode key outpatNumP is its own number. A
        // return visit carries the key of the visit it goes back to instead.
        QCOMPARE(r->text(0, 0), r->text(0, 1));
        // Built from the shop and the fixed clock: 260310 is the date 2026-03-10, 00001 is shop 1
        // and 090000 the time. A change of the fixture's moment changes this text.
        QCOMPARE(r->text(0, 1), QStringLiteral("260310_00001090000"));
        QCOMPARE(r->toInt(0, 2), 1);
        // A new customer registered by the desk gets no label, although 初诊 is the box ticked. A
        // doctor registering a new customer does store 初诊.
        QCOMPARE(r->text(0, 3), QString());
        QCOMPARE(r->toInt(0, 4), p->toInt(0, 0));
        // drId is who is to serve the visit, 0 for nobody chosen; regDrId is the user who
        // registered it, here the desk's own user 1.
        QCOMPARE(r->toInt(0, 5), 0);
        QCOMPARE(r->toInt(0, 6), 1);
        QCOMPARE(r->text(0, 7), QStringLiteral("260310_0000109000"));
        // Closing forgot the customer and emptied the edits.
        QCOMPARE(f->chosenCustomer(), 0);
        // The dialog is reused and not deleted on closing, so text left behind would turn up in
        // the next customer's registration.
        QVERIFY(f->edtPatName->text().isEmpty() && f->edtTel->text().isEmpty());
    }

    // What a registration stores and where the visit lands, by role, opener and customer: a doctor
    // registers a consultation and a therapist a therapy whatever opened the dialog; every other role the
    // kind the dialog shows, which the opener presets (理疗登记 理疗, an appointment its type, a return
    // visit and "+登记" 就诊) and the front desk may change for new and known customers alike. 服务人
    // offers the staff of the kind shown, the booked one or the reminder's doctor chosen; 初诊/复诊 follows
    // the customer's visits of that kind (the known customer came for a consultation before).
    void kindByRoleAndOpener_data()
    {
        // The first five columns are what the test does, the others what it expects. `shown` and
        // `tag` use the same numbers, 1 for a consultation and 2 for a therapy, and differ only
        // where the desk changes the kind.
        QTest::addColumn<QString>("role");
        QTest::addColumn<Opener>("opener");
        QTest::addColumn<QString>("appType"); // an appointment's type
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("change");     // the desk ticks the other kind
        QTest::addColumn<int>("shown");       // the kind ticked when the dialog opens
        QTest::addColumn<QString>("staff");   // 服务人 as the desk sees it after any change
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("drId");
        QTest::addColumn<QString>("workList"); // whose work list shows the visit
        // `none` is the combo box text 不限, whereas the empty `n` declared below stands for no
        // appointment type, no label, or no staff choice on show. Mixing them up breaks the
        // comparison with currentText().
        const QString manager = QStringLiteral("管理"), none = QStringLiteral("不限"), dr = QStringLiteral("王明中"),
                      th = QStringLiteral("赵立伟"), first = QStringLiteral("初诊"), second = QStringLiteral("二诊"),
                      zl = QStringLiteral("诊疗"), ll = QStringLiteral("理疗"), wfl = QStringLiteral("未分类"),
                      doctors = QStringLiteral("doctor"), therapists = QStringLiteral("therapist");
        const auto add = Opener::CustomerAdd, wl = Opener::WorkListAdd, row = Opener::TherapyRow,
                   app = Opener::Appointment, rv = Opener::ReturnVisit;
        const QString n;
        // role, opener, type, known, change | shown, staff, tag, label, drId, list
        QTest::newRow("desk, +登记, new") << kFront << add << n << false << false << 1 << none << 1 << n << 0 << doctors;
        // The dialog opens on 就诊 and the desk ticks 理疗, so the visit is stored with tag 2 and must
        // appear on the therapist's list and not on the doctor's.
        QTest::newRow("desk, +登记, new, 理疗") << kFront << add << n << false << true << 1 << none << 2 << n << 0 << therapists;
        QTest::newRow("desk, work list, new") << kFront << wl << n << false << false << 1 << none << 1 << n << 0 << doctors;
        QTest::newRow("desk, work list, known") << kFront << wl << n << true << false << 1 << none << 1 << second << 0 << doctors;
        // The customer's earlier visit was a consultation. For a therapy it does not count, so the
        // label falls back from 二诊 to 初诊 once the kind is changed.
        QTest::newRow("desk, work list, known, 理疗") << kFront << wl << n << true << true << 1 << none << 2 << first << 0 << therapists;
        QTest::newRow("desk, 理疗登记") << kFront << row << n << true << false << 2 << none << 2 << first << 0 << therapists;
        // The reverse change: opened for a therapy with 初诊 ticked, then switched to a
        // consultation, where the earlier visit counts and the label becomes 二诊.
        QTest::newRow("desk, 理疗登记, 就诊") << kFront << row << n << true << true << 2 << none << 1 << second << 0 << doctors;
        QTest::newRow("desk, appointment 诊疗") << kFront << app << zl << true << false << 1 << dr << 1 << second << 2 << doctors;
        QTest::newRow("desk, appointment 理疗") << kFront << app << ll << true << false << 2 << th << 2 << first << 3 << therapists;
        // An unclassified appointment opens as a consultation and keeps the doctor it was booked
        // with.
        QTest::newRow("desk, appointment 未分类") << kFront << app << wfl << true << false << 1 << dr << 1 << second << 2 << doctors;
        // Changing the kind drops the booked doctor, who does not do therapies: the choice falls
        // back to 不限 and drId to 0. The appointment is closed all the same.
        QTest::newRow("desk, appointment 诊疗, 理疗") << kFront << app << zl << true << true << 1 << none << 2 << first << 0 << therapists;
        QTest::newRow("desk, return visit") << kFront << rv << n << true << false << 1 << dr << 1 << second << 2 << doctors;
        QTest::newRow("desk, return visit, 理疗") << kFront << rv << n << true << true << 1 << none << 2 << first << 0 << therapists;
        // A role without the choices registers the preset kind, served by whoever takes it.
        QTest::newRow("manager, +登记, new") << manager << add << n << false << false << 1 << n << 1 << n << 0 << doctors;
        QTest::newRow("manager, work list, known") << manager << wl << n << true << false << 1 << n << 1 << second << 0 << doctors;
        QTest::newRow("manager, 理疗登记") << manager << row << n << true << false << 2 << n << 2 << first << 0 << therapists;
        // Booked with doctor 2, yet drId is 0: a manager is shown no staff choice, so the
        // booking's doctor is not carried into the visit.
        QTest::newRow("manager, appointment 诊疗") << manager << app << zl << true << false << 1 << n << 1 << second << 0 << doctors;
        QTest::newRow("manager, appointment 理疗") << manager << app << ll << true << false << 2 << n << 2 << first << 0 << therapists;
        QTest::newRow("manager, appointment 未分类") << manager << app << wfl << true << false << 1 << n << 1 << second << 0 << doctors;
        QTest::newRow("manager, return visit") << manager << rv << n << true << false << 1 << n << 1 << second << 0 << doctors;
        // The doctor and the therapist register their own kind, served by themselves.
        QTest::newRow("doctor, +登记, new") << kDoctor << add << n << false << false << 1 << n << 1 << first << 2 << doctors;
        // A doctor's new customer is labelled 初诊, where the desk and the therapist leave the label
        // empty for one.
        QTest::newRow("doctor, work list, new") << kDoctor << wl << n << false << false << 1 << n << 1 << first << 2 << doctors;
        QTest::newRow("doctor, work list, known") << kDoctor << wl << n << true << false << 1 << n << 1 << second << 2 << doctors;
        // The role outweighs the opener: 理疗登记 clicked by a doctor still gives a consultation,
        // served by the doctor who clicked.
        QTest::newRow("doctor, 理疗登记") << kDoctor << row << n << true << false << 1 << n << 1 << second << 2 << doctors;
        QTest::newRow("doctor, appointment 理疗") << kDoctor << app << ll << true << false << 1 << n << 1 << second << 2 << doctors;
        QTest::newRow("therapist, work list, new") << kTherapist << wl << n << false << false << 2 << n << 2 << n << 3 << therapists;
        QTest::newRow("therapist, work list, known") << kTherapist << wl << n << true << false << 2 << n << 2 << first << 3 << therapists;
        // The same the other way round: a doctor's appointment received by a therapist becomes a
        // therapy served by user 3, and a first one, because the earlier visit was a consultation.
        QTest::newRow("therapist, appointment 诊疗") << kTherapist << app << zl << true << false << 2 << n << 2 << first << 3 << therapists;
        QTest::newRow("therapist, return visit") << kTherapist << rv << n << true << false << 2 << n << 2 << first << 3 << therapists;
    }

    // Opens the dialog as the opener does, supplies a customer where the opener has none, checks
    // the choices before and after the desk's change, saves, and then compares the stored row, the
    // closed appointment and both work lists.
    void kindByRoleAndOpener()
    {
        QFETCH(QString, role);
        QFETCH(Opener, opener);
        QFETCH(QString, appType);
        QFETCH(bool, known);
        QFETCH(bool, change);
        QFETCH(int, shown);
        QFETCH(QString, staff);
        QFETCH(int, tag);
        QFETCH(QString, label);
        QFETCH(int, drId);
        QFETCH(QString, workList);
        // Signed in as the doctor (2) or the therapist (3) of the staff, else as the desk's own user.
        const int user = role == kDoctor ? 2 : role == kTherapist ? 3 : 1;
        // The user's id matters beyond signing in: it is expected in regDrId for each role, and in
        // drId as well when a doctor or a therapist registers.
        QVERIFY(fx.start(role, false, QString::number(user)));
        const int pat = fx.addPatient(QStringLiteral("郑秀英"), QStringLiteral("13900005678"));
        // One earlier consultation, eight days before the fixture's day, which opened episode C1.
        // It must exist before the dialog is opened, because the ticks for 初诊 and 复诊 are derived
        // from it.
        QVERIFY(fx.inst->exec(QStringLiteral("tcm"), QStringLiteral(
            "INSERT INTO his_reg (outpatNumP, outpatNum, shopId, patId, drId, Tag, clinicTimes, wrdate) "
            "VALUES ('C1', 'C1', 1, ?, 2, 1, '初诊', '2026-03-02 09:00:00')"), {pat}));

        TRegAddFrm *f = openBy(opener, appType, pat);
        QVERIFY(f && f->isVisible());
        // Of the openers used with a known customer, the work list's is the one that does not
        // bring the customer along, so here the search list has to supply it.
        if (opener == Opener::WorkListAdd && known)
            pickFromList(f, pat);
        else if (!known)
            type(f, QStringLiteral("赵六"), QStringLiteral("男"), QStringLiteral("45"), QStringLiteral("13700001111"), QString());
        QCOMPARE(f->chosenCustomer(), known ? pat : 0);
        // The choices of kind and staff are on show for the front desk alone; the other roles get
        // the kind from their role or from the opener.
        QCOMPARE(f->chkLL->isVisible(), role == kFront);
        QCOMPARE(f->cbbDr->isVisible(), role == kFront);
        QCOMPARE(f->chkLL->isChecked(), shown == 2);
        QCOMPARE(f->chkJZ->isChecked(), shown == 1);
        // Only rows of the front desk set `change`, as the boxes are hidden from the other roles.
        if (change) {
            QVERIFY(f->chkLL->isEnabled() && f->chkJZ->isEnabled());
            click(shown == 2 ? f->chkJZ : f->chkLL);
        }
        // From here on `tag` takes the place of `shown`: it is the kind ticked just before saving
        // and also the one expected in the database.
        QCOMPARE(f->chkLL->isChecked(), tag == 2);
        QCOMPARE(f->chkFZ->isChecked(), label == QStringLiteral("二诊"));
        // An empty label and 初诊 both go with a ticked 初诊, so the label has to be compared
        // separately in the stored row.
        QCOMPARE(f->chkCZ->isChecked(), label != QStringLiteral("二诊"));
        if (role == kFront) {
            QCOMPARE(f->cbbDr->currentText(), staff);
            // Only the staff of the kind are offered.
            QCOMPARE(f->cbbDr->count(), 2);
            QCOMPARE(f->cbbDr->itemText(1), tag == 1 ? QStringLiteral("王明中") : QStringLiteral("赵立伟"));
        }
        click(f->pnlSave);
        // Whether a success message appears depends on how the dialog was opened, so none at all
        // is accepted too; any other text fails the test.
        for (const QString &m : fx.rec().messages())
            QCOMPARE(m, QStringLiteral("保存成功"));
        QVERIFY(!f->isVisible());

        // Leaves out the seeded visit C1, so exactly one row, the one just saved, may remain.
        const auto r = fx.rows(QStringLiteral("SELECT Tag, clinicTimes, drId, regDrId, outpatNumP, outpatNum, patId "
                                              "FROM his_reg WHERE outpatNum <> 'C1'"));
        QVERIFY(r && r->rowCount() == 1);
        QCOMPARE(r->toInt(0, 0), tag);
        QCOMPARE(r->text(0, 1), label);
        QCOMPARE(r->toInt(0, 2), drId);
        QCOMPARE(r->toInt(0, 3), user);
        // A return visit joins the consultation's episode; any other opens its own.
        QCOMPARE(r->text(0, 4), label == QStringLiteral("二诊") ? QStringLiteral("C1") : r->text(0, 5));
        // Compares two truths: a known customer's visit must carry the id `pat`, and a new
        // customer's must carry some other id.
        QCOMPARE(r->toInt(0, 6) == pat, known);
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM pat")), known ? 1 : 2);
        // The appointment or reminder received is closed with it.
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM app WHERE flag = 0")), 0);
        // For openers that inserted no appointment or reminder both tables are empty, and these
        // counts hold without further ado.
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM return_clinic WHERE flag = 0")), 0);

        // Today's work list of the doctor (王明中) and of the therapist (赵立伟).
        const QString num = r->text(0, 5);
        // Tells whether the visit just saved is on today's list of one staff member for one kind.
        // A list that cannot be read counts as not showing it.
        const auto lists = [&](int staffId, VisitKind kind) {
            WorkList::Query q;
            q.shopId = 1;
            q.userId = staffId;
            q.kind = kind;
            q.from = q.to = q.today = Clock::today();
            const auto cards = WorkList::read(fx.inst->dm(), q);
            return cards && std::any_of(cards->begin(), cards->end(),
                                        [&](const WorkList::CardRow &c) { return c.outpatNum == num; });
        };
        // Both lists are checked in each row, so the visit must be on one and absent from the
        // other. Visits with drId 0 are expected as well: a visit for nobody in particular shows
        // on the list of the staff of its kind.
        QCOMPARE(lists(2, VisitKind::Consultation), workList == QStringLiteral("doctor"));
        QCOMPARE(lists(3, VisitKind::Therapy), workList == QStringLiteral("therapist"));
    }

    // One visit of a kind a day: a second registration of that kind is refused with "今日已登记" on
    // every path (a known customer's first visit, the return visit ticked for a customer who came before,
    // the same person typed in again as new) and nothing is written; a visit of the other kind is
    // registered.
    void secondVisitOfTheDay_data()
    {
        // The first registration is a consultation in all rows; `therapy` applies to the second
        // one. The accepted row is the one in which the two kinds differ.
        QTest::addColumn<bool>("known");     // taken from the list; else typed in as new both times
        QTest::addColumn<bool>("cameBefore"); // a consultation on an earlier day: 复诊 is ticked
        QTest::addColumn<bool>("therapy");   // the second registration is a therapy
        QTest::addColumn<bool>("refused");
        QTest::newRow("known, first visit") << true << false << false << true;
        QTest::newRow("known, return visit") << true << true << false << true;
        QTest::newRow("typed in again as new") << false << false << false << true;
        QTest::newRow("known, a therapy after the consultation") << true << true << true << false;
    }

    void secondVisitOfTheDay()
    {
        QFETCH(bool, known);
        QFETCH(bool, cameBefore);
        QFETCH(bool, therapy);
        QFETCH(bool, refused);
        QVERIFY(fx.start(kFront));
        // Stays 0 for a person typed in as new, which does no harm because the work list's opener
        // ignores the id.
        const int pat = known ? fx.addPatient(QStringLiteral("周敏"), QStringLiteral("13811231234")) : 0;
        if (cameBefore)
            QVERIFY(fx.inst->exec(QStringLiteral("tcm"), QStringLiteral(
                "INSERT INTO his_reg (outpatNumP, outpatNum, shopId, patId, Tag, clinicTimes, wrdate) "
                "VALUES ('C1', 'C1', 1, ?, 1, '初诊', '2026-03-02 09:00:00')"), {pat}));
        // Opens, fills and saves the dialog once. It returns the shared instance, so the caller
        // can see whether the save closed it.
        const auto registerOnce = [&](bool asTherapy) {
            TRegAddFrm *f = openBy(Opener::WorkListAdd, QString(), pat);
            if (known)
                pickFromList(f, pat, QStringLiteral("1234"));
            else
                type(f, QStringLiteral("周敏"), QStringLiteral("女"), QStringLiteral("35"), QStringLiteral("13811231234"),
                     QString());
            if (asTherapy)
                click(f->chkLL);
            click(f->pnlSave);
            return f;
        };
        registerOnce(false);
        QCOMPARE(fx.rec().messages(), QStringList());
        // Counted after the first registration instead of using fixed numbers, because the rows
        // with an earlier visit already hold one more: 2 visits there against 1.
        const int visits = fx.count(QStringLiteral("SELECT COUNT(*) FROM his_reg"));
        const int customers = fx.count(QStringLiteral("SELECT COUNT(*) FROM pat"));
        // Moves the clock on within the day, so that the refusal is shown to depend on the date
        // and not on two saves at the same moment.
        fx.later(3600);
        TRegAddFrm *f = registerOnce(therapy);
        if (refused) {
            QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("今日已登记")});
            QVERIFY(f->isVisible());
            QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM his_reg")), visits);
            // Matters most for the person typed in twice: the first save added the customer, and
            // the refused second one must not leave a duplicate.
            QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM pat")), customers);
            // The refused entry is still in the open dialog; closing clears it before
            // registerOnce() opens the same instance again.
            f->close();
            // The next day is a new visit.
            Clock::setFixed(desk::kNow.addDays(1));
            // Without clearing, the earlier 今日已登记 would still be recorded and the expectation of
            // no message would fail.
            fx.rec().clear();
            registerOnce(therapy);
            QCOMPARE(fx.rec().messages(), QStringList());
        } else {
            QCOMPARE(fx.rec().messages(), QStringList());
            QVERIFY(!f->isVisible());
        }
        // Both branches end with one visit more: in the refused rows it is the one of the next
        // day, in the other the therapy of the same day.
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM his_reg")), visits + 1);
    }

    void newCustomerIsOneTransaction()
    {
        QVERIFY(fx.start(kFront));
        // In SQLite, RAISE(ABORT) undoes the failing statement but leaves the transaction open. A
        // customer row inserted before it would survive unless the save rolls back, which is what
        // the count of pat below tests.
        QVERIFY(fx.inst->exec(QStringLiteral("tcm"), QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON his_reg BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        TRegAddFrm *f = newCustomerDialog();
        type(f, QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("30"), QStringLiteral("13800001234"), QString());
        click(f->pnlSave);
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("保存失败")});
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM pat")), 0);
        QVERIFY(f->isVisible());
    }

    // Three days' worth of rules in one customer: a first visit is accepted, another visit of the
    // same day is refused whichever box is ticked, and a return visit on the next day joins the
    // first visit's episode.
    void doctorRegistersKnownCustomer()
    {
        QVERIFY(fx.start(kDoctor, false, QStringLiteral("2")));
        const int pat = fx.addPatient(QStringLiteral("李四"), QStringLiteral("13900005678"));
        registerKnown(pat, false);
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("保存成功")});
        // Neither a first nor a return visit a second time the same day.
        fx.later(60);
        fx.rec().clear();
        registerKnown(pat, false);
        registerKnown(pat, true);
        // One refusal for each of the two calls above, the first visit and the return visit.
        QCOMPARE(fx.rec().messages(), QStringList(2, QStringLiteral("今日已登记")));
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM his_reg")), 1);
        Clock::setFixed(desk::kNow.addDays(1));
        fx.rec().clear();
        registerKnown(pat, true);
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("保存成功")});
        // Ordered by id, so row 0 is the first visit and row 1 the return visit a day later.
        const auto r = fx.rows(QStringLiteral("SELECT outpatNumP, outpatNum, clinicTimes, Tag, drId FROM his_reg ORDER BY id"));
        QVERIFY(r && r->rowCount() == 2);
        QCOMPARE(r->text(0, 2), QStringLiteral("初诊"));
        QCOMPARE(r->text(0, 0), r->text(0, 1));
        // The return visit takes the first visit's number as its episode key but, as the next
        // check shows, has a number of its own.
        QCOMPARE(r->text(1, 0), r->text(0, 1));
        QVERIFY(r->text(1, 1) != r->text(0, 1));
        QCOMPARE(r->text(1, 2), QStringLiteral("二诊"));
        QCOMPARE(r->toInt(1, 3), 1);
        QCOMPARE(r->toInt(1, 4), 2);
    }

    void returnVisitNeedsAVisitOfItsKind()
    {
        QVERIFY(fx.start(kDoctor, false, QStringLiteral("2")));
        const int pat = fx.addPatient(QStringLiteral("李四"), QStringLiteral("13900005678"));
        // The earlier visit has tag 2, a therapy, while a doctor registers consultations.
        QVERIFY(fx.inst->exec(QStringLiteral("tcm"), QStringLiteral(
            "INSERT INTO his_reg (outpatNumP, outpatNum, shopId, patId, Tag, wrdate) VALUES ('T1', 'T1', 1, ?, 2, '2026-03-02 09:00:00')"),
            {pat}));
        // A return visit of the other kind has no episode to join.
        registerKnown(pat, true);
        // The refusal names the way out, choosing 初诊, and the count below shows that T1 is still
        // the sole visit.
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("无初诊病历，选择初诊")});
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM his_reg")), 1);
    }

    // A package bought or a card topped up today is no visit of the day: the customer registers for a
    // consultation or a therapy right after, as a first visit; the registration itself then is the visit.
    void purchaseOrTopUpIsNoVisit_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("topUp");
        QTest::addColumn<bool>("therapy");
        QTest::addColumn<int>("tag");
        QTest::newRow("desk: purchase, therapy") << kFront << false << true << 2;
        QTest::newRow("desk: purchase, 就诊 ticked") << kFront << false << false << 1;
        QTest::newRow("desk: top-up, 就诊 ticked") << kFront << true << false << 1;
        QTest::newRow("therapist: purchase, therapy") << kTherapist << false << true << 2;
        QTest::newRow("doctor: purchase, consultation") << kDoctor << false << false << 1;
    }
    void purchaseOrTopUpIsNoVisit()
    {
        QFETCH(QString, role);
        QFETCH(bool, topUp);
        QFETCH(bool, therapy);
        QFETCH(int, tag);
        // User 3 is signed in for each role here, the same id that the purchase and the top-up
        // below are booked under.
        QVERIFY(fx.start(role, false, QStringLiteral("3")));
        const int pat = fx.addPatient(QStringLiteral("李四"), QStringLiteral("13900005678"));
        TDMServer &dm = fx.inst->dm();
        if (topUp) {
            PayLogic::Input in{pat, QStringLiteral("500"), QStringLiteral("0"), QStringLiteral("微信"), true,
                               QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("T3"), QStringLiteral("T1"),
                               Clock::now()};
            QVERIFY(PayLogic::save(dm, in));
        } else {
            BuyVip::Purchase p;
            p.patId = pat;
            p.role = role;
            p.shopId = QStringLiteral("1");
            p.userId = QStringLiteral("3");
            p.choices = {{QStringLiteral("艾条灸"), 260, 10, 7006, 1}};
            p.now = Clock::now();
            QCOMPARE(BuyVip::buy(dm, p).outcome, BuyVip::Outcome::Ok);
        }
        // Counted after the purchase or top-up, so a row either of them leaves in his_reg is not
        // taken for the visit registered next.
        const int before = fx.count(QStringLiteral("SELECT COUNT(*) FROM his_reg"));
        fx.later(60);
        fx.rec().clear();
        registerKnown(pat, false, therapy);
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("保存成功")});
        // The newest row by id is the registration just made. Its two numbers being equal shows
        // that it opens an episode of its own and is not attached to the purchase or the top-up.
        const auto r = fx.rows(QStringLiteral("SELECT outpatNumP, outpatNum, Tag FROM his_reg ORDER BY id DESC LIMIT 1"));
        QVERIFY(r && r->rowCount() == 1);
        QCOMPARE(r->text(0, 0), r->text(0, 1));
        QCOMPARE(r->toInt(0, 2), tag);
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM his_reg")), before + 1);
        // The visit registered now is one: a second first visit of the kind is refused.
        fx.later(60);
        // The log is cleared so that the comparison sees the refusal alone and not the earlier
        // success message.
        fx.rec().clear();
        registerKnown(pat, false, therapy);
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("今日已登记")});
    }

    // "理疗登记" of a customer row, after the dialog served someone else (复诊 and a doctor left chosen):
    // it opens with the choice its save accepts for this customer (初诊 without a therapy before, 复诊
    // with one) and nobody chosen among the therapists only.
    void therapyOpensWithAcceptedChoices_data()
    {
        // `label` is left empty in the first row; the test itself puts 初诊 in its place when no
        // therapy came before.
        QTest::addColumn<bool>("therapyBefore");
        QTest::addColumn<QString>("label");
        QTest::newRow("consultations only") << false << QString();
        QTest::newRow("a therapy before") << true << QStringLiteral("二诊");
    }
    void therapyOpensWithAcceptedChoices()
    {
        QFETCH(bool, therapyBefore);
        QFETCH(QString, label);
        QVERIFY(fx.start(kFront));
        const int pat = fx.addPatient(QStringLiteral("李四"), QStringLiteral("13900005678"));
        // The earlier visit is a therapy or a consultation depending on the row, so in one case
        // there is an episode of therapies to return to and in the other there is none.
        QVERIFY(fx.inst->exec(QStringLiteral("tcm"), QStringLiteral(
            "INSERT INTO his_reg (outpatNumP, outpatNum, shopId, patId, Tag, wrdate) VALUES ('E1', 'E1', 1, ?, ?, '2026-03-02 09:00:00')"),
            {pat, therapyBefore ? 2 : 1}));
        // Leaves traces on the shared instance on purpose: 复诊 ticked and a member of staff chosen,
        // then closed without saving. Index 1 is a doctor at this point, as the work list opens on
        // consultations.
        TRegAddFrm *f = TRegAddFrm::instance();
        f->open(QStringLiteral("服务登记"), RegAddOpener::WorkList);
        f->show();
        click(f->chkFZ);
        f->cbbDr->setCurrentIndex(1);
        f->close();

        f->open(QStringLiteral("服务登记"), RegAddOpener::CustomerTherapy);
        // Here the customer is set before the dialog is shown, so the choices checked next must
        // already be right at that stage.
        f->setCustomer(pat, QStringLiteral("李四"), QStringLiteral("男"), QStringLiteral("40"),
                       QStringLiteral("13900005678"));
        f->show();
        QCOMPARE(f->chkFZ->isChecked(), therapyBefore);
        QCOMPARE(f->chkCZ->isChecked(), !therapyBefore);
        QCOMPARE(f->cbbDr->currentIndex(), 0);
        QStringList offered;
        // Starts at 1 to skip 不限; what remains must be the therapist alone, with no doctor left
        // over from the first opening.
        for (int i = 1; i < f->cbbDr->count(); ++i)
            offered << f->cbbDr->itemText(i);
        QCOMPARE(offered, QStringList{QStringLiteral("赵立伟")});
        fx.rec().clear();
        // Saved without touching a choice: the preset ones have to be accepted as they stand.
        click(f->pnlSave);
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("保存成功")});
        const auto r = fx.rows(QStringLiteral("SELECT Tag, clinicTimes, drId FROM his_reg WHERE outpatNum <> 'E1'"));
        QVERIFY(r && r->rowCount() == 1);
        QCOMPARE(r->toInt(0, 0), 2);
        QCOMPARE(r->text(0, 1), therapyBefore ? label : QStringLiteral("初诊"));
        QCOMPARE(r->toInt(0, 2), 0);
    }

    void ordinalsOfAnEpisode()
    {
        QVERIFY(fx.start(kDoctor, false, QStringLiteral("2")));
        const int pat = fx.addPatient(QStringLiteral("李四"), QStringLiteral("13900005678"));
        // Twenty visits of episode E1, numbered E1 to E20, on 2026-02-01 to 2026-02-20. The day is
        // padded to two digits so that the dates stay well formed: i = 0 gives "01".
        for (int i = 0; i < 20; ++i)
            QVERIFY(fx.inst->exec(QStringLiteral("tcm"), QStringLiteral(
                "INSERT INTO his_reg (outpatNumP, outpatNum, shopId, patId, Tag, wrdate) VALUES ('E1', ?, 1, ?, 1, ?)"),
                {QStringLiteral("E%1").arg(i + 1), pat, QStringLiteral("2026-02-%1 09:00:00").arg(i + 1, 2, 10, QLatin1Char('0'))}));
        // A package registration without an episode key is no episode to return to.
        QVERIFY(fx.inst->exec(QStringLiteral("tcm"), QStringLiteral(
            "INSERT INTO his_reg (outpatNumP, outpatNum, shopId, patId, Tag, wrdate) VALUES ('', 'PK1', 1, ?, 1, '2026-03-09 09:00:00')"), {pat}));
        // Calls the logic directly, without the dialog. PK1 is the latest visit, but its episode
        // key is empty; if it were picked, outpatNumP would come back empty instead of as E1.
        RegAdd::KnownVisit v;
        v.patId = pat;
        v.returnVisit = true;
        const RegAdd::Result r = RegAdd::registerKnown(fx.inst->dm(), {QStringLiteral("1"), QStringLiteral("2")}, v);
        QVERIFY(r.ok);
        QCOMPARE(r.outpatNumP, QStringLiteral("E1"));
        // This would be the 21st visit of the episode, and for that there is no ordinal label. The
        // visit is still registered, with an empty one.
        QCOMPARE(r.label, QString());
    }

    // Registrations of one desk at one moment (the clock stands still): the first takes the stamps of
    // now, each later one the next number of their sequence, at once; nobody waits.
    void visitNumbersStayUnique()
    {
        QVERIFY(fx.start(kDoctor, false, QStringLiteral("2")));
        const RegAdd::Who who{QStringLiteral("1"), QStringLiteral("2")};
        QStringList nums, prs;
        for (int i = 0; i < 5; ++i) {
            // A customer of its own for each turn, since a second consultation of the same
            // customer on the same day would be refused before a number is drawn. The telephones
            // run from 13900005600 to 13900005604.
            const int pat = fx.addPatient(QStringLiteral("客户%1").arg(i), QStringLiteral("1390000560%1").arg(i));
            const RegAdd::Result r = RegAdd::registerKnown(fx.inst->dm(), who, {pat, VisitKind::Consultation, 2, false, {}, {}});
            QVERIFY(r.ok);
            nums << r.outpatNum;
            prs << r.prNo;
        }
        // Computed after the loop and still equal to what the first registration used, because the
        // clock stands still.
        const QString now = DocNumbers::NumberStamp(QStringLiteral("1"), Clock::now());
        const QString prNow = DocNumbers::PrNumberStamp(QStringLiteral("1"), Clock::now());
        QCOMPARE(nums.first(), now);
        QCOMPARE(prs.first(), prNow);
        // The second registration gets the suffix -0001 and the fifth -0004. The pattern has room
        // for one digit of i, so more than ten registrations would need another format.
        for (int i = 1; i < 5; ++i) {
            QCOMPARE(nums.at(i), now + QStringLiteral("-000%1").arg(i));
            QCOMPARE(prs.at(i), prNow + QStringLiteral("-000%1").arg(i));
        }
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(DISTINCT outpatNum) FROM his_reg")), 5);
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(DISTINCT PrNo) FROM his_reg")), 5);
    }

    // The search runs at exactly four digits, against the ending of the telephone. 孙丽 has another
    // ending, and 别家 has the right one but belongs to another shop, so two of the four customers
    // may be listed.
    void telephoneSearch()
    {
        QVERIFY(fx.start(kFront));
        fx.addPatient(QStringLiteral("张伟"), QStringLiteral("13911111234"));
        fx.addPatient(QStringLiteral("刘洋"), QStringLiteral("13522221234"));
        fx.addPatient(QStringLiteral("孙丽"), QStringLiteral("13522224321"));
        fx.addPatient(QStringLiteral("别家"), QStringLiteral("13533331234"), QStringLiteral("2026-03-01 10:00:00"), 40, 2);
        TRegAddFrm *f = newCustomerDialog();
        QTest::keyClicks(f->edtTel, QStringLiteral("123"));
        QVERIFY(f->pnlSearch->isHidden());
        QCOMPARE(f->sgPat->rowCount(), 0);
        QTest::keyClicks(f->edtTel, QStringLiteral("4"));
        QVERIFY(f->pnlSearch->isVisible());
        QCOMPARE(f->sgPat->rowCount(), 2);
        QStringList tels;
        for (int r = 0; r < 2; ++r)
            tels << f->sgPat->item(r, 4)->text();
        QCOMPARE(tels, (QStringList{QStringLiteral("13911111234"), QStringLiteral("13522221234")}));
        // A fifth digit means that a whole number is being typed, so the list is closed and
        // emptied again.
        QTest::keyClicks(f->edtTel, QStringLiteral("5"));
        QVERIFY(f->pnlSearch->isHidden());
        QCOMPARE(f->sgPat->rowCount(), 0);
        f->edtTel->clear();
        // Four characters, but not four digits, so no search is made.
        QTest::keyClicks(f->edtTel, QStringLiteral("12a4"));
        QCOMPARE(f->sgPat->rowCount(), 0);

        // Taking a customer copies name, age and telephone; emptying the telephone forgets it again.
        f->edtTel->clear();
        QTest::keyClicks(f->edtTel, QStringLiteral("1234"));
        // Row 1 is 刘洋, as the rows come in the order in which the customers were added.
        f->sgPatClick(1);
        QVERIFY(f->chosenCustomer() != 0);
        // A known customer keeps the kind shown, which the desk may change.
        QVERIFY(f->chkJZ->isChecked() && f->chkLL->isEnabled() && f->chkJZ->isEnabled());
        QCOMPARE(f->edtPatName->text(), QStringLiteral("刘洋"));
        QCOMPARE(f->edtTel->text(), QStringLiteral("13522221234"));
        QVERIFY(f->pnlSearch->isHidden());
        // Selecting and pressing Delete is an edit by the user and emits textEdited, which clear()
        // would not do.
        f->edtTel->selectAll();
        QTest::keyClick(f->edtTel, Qt::Key_Delete);
        QCOMPARE(f->chosenCustomer(), 0);
        // With the customer gone there are no visits to return to, so 初诊 is ticked.
        QVERIFY(f->chkCZ->isChecked());
    }

    // The search starts at two characters and matches from the beginning of the name: "张伟" finds
    // 张伟 and 张伟强 but not 李张伟.
    void nameSearch()
    {
        QVERIFY(fx.start(kFront));
        fx.addPatient(QStringLiteral("张伟"), QStringLiteral("13911111234"));
        fx.addPatient(QStringLiteral("张伟强"), QStringLiteral("13911115678"));
        fx.addPatient(QStringLiteral("李张伟"), QStringLiteral("13911119999"));
        TRegAddFrm *f = newCustomerDialog();
        typeText(f->edtPatName, QStringLiteral("张"));
        QCOMPARE(f->sgPat->rowCount(), 0);
        typeText(f->edtPatName, QStringLiteral("伟"));
        QCOMPARE(f->sgPat->rowCount(), 2);
        QCOMPARE(f->sgPat->item(0, 3)->text(), QStringLiteral("40"));
        f->edtPatName->clear();
        // In SQL's LIKE an underscore stands for any one character. It is refused as a symbol
        // while typing, before any save.
        typeText(f->edtPatName, QStringLiteral("张_"));
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("姓名中有符号")});
    }

    // The record says 30 as of 2023-03-01 and the dialog shows 33 as of today. Saving has to turn
    // the age shown back into the one of the record date, or the customer would age twice.
    void editKeepsTheAgeOfTheRecord()
    {
        QVERIFY(fx.start(kFront));
        const int pat = fx.addPatient(QStringLiteral("李四"), QStringLiteral("13900005678"), QStringLiteral("2023-03-01 10:00:00"), 30);
        // The test owns this row and the dialog merely gets its address, so the row has to outlive
        // both saves, which write the new name and address back to it.
        TPatListFrame row(QStringLiteral("PatListFrame1"));
        row.showCustomer(pat, QStringLiteral("李四"), QStringLiteral("男"), QStringLiteral("33"), QStringLiteral("13900005678"),
                         QStringLiteral("北京市海淀区"), QStringLiteral("2023-03-01"), 0, QStringLiteral("[购买]"), QStringLiteral("[充值]"));
        TRegAddFrm *f = TRegAddFrm::instance();
        f->open(QStringLiteral("修改个人资料"), RegAddOpener::CustomerPage, RegAddPurpose::EditCustomer);
        f->PatListFrame = &row;
        f->setCustomer(pat, QStringLiteral("李四"), QStringLiteral("男"), QStringLiteral("33"), QStringLiteral("13900005678"));
        // setCustomer() takes no address, so it has to be filled in separately.
        f->edtAddress->setText(QStringLiteral("北京市海淀区"));
        f->show();
        f->edtPatName->setText(QStringLiteral("李思"));
        f->edtAddress->setText(QStringLiteral("北京市西城区"));
        click(f->pnlSave);
        // Saved twice because an edit leaves the dialog open. A conversion that worked on an
        // already converted age would drift, for instance from 30 to 27.
        click(f->pnlSave);
        QCOMPARE(fx.rec().messages(), (QStringList{QStringLiteral("保存成功"), QStringLiteral("保存成功")}));
        QVERIFY(f->isVisible());
        const auto p = fx.rows(QStringLiteral("SELECT name, age, address FROM pat"));
        QCOMPARE(p->text(0, 0), QStringLiteral("李思"));
        QCOMPARE(p->toInt(0, 1), 30);
        QCOMPARE(fx.dec(p->text(0, 2)), QStringLiteral("北京市西城区"));
        // The customer's row shows the new data straight away, without the list being read again.
        QCOMPARE(row.lblName->text(), QStringLiteral("李思"));
        QCOMPARE(row.address(), QStringLiteral("北京市西城区"));
        // Emptying the telephone in an edit keeps the customer: the check refuses, nothing new is added.
        f->edtTel->selectAll();
        // The same key press that makes a registration forget its customer; while editing, the id
        // has to stay.
        QTest::keyClick(f->edtTel, Qt::Key_Delete);
        QCOMPARE(f->chosenCustomer(), pat);
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM his_reg")), 0);
    }

    // Today is 2026-03-10 in each row. For adults the calendar years count: 33 less 2026 - 2023 is
    // 30, even for a record of 20 December, little more than two years ago. For the child of 5.8
    // about 0.77 years have passed, which gives 5.03 and is stored as 5.
    void ageAsOfTheRecord_data()
    {
        QTest::addColumn<double>("shown");
        QTest::addColumn<QDate>("recorded");
        QTest::addColumn<int>("stored");
        QTest::newRow("adult three years on") << 33.0 << QDate(2023, 3, 1) << 30;
        QTest::newRow("adult across new year") << 33.0 << QDate(2023, 12, 20) << 30;
        QTest::newRow("child 9 months on") << 5.8 << QDate(2025, 6, 1) << 5;
        QTest::newRow("same year") << 40.0 << QDate(2026, 1, 5) << 40;
        QTest::newRow("child grown past 17") << 17.0 << QDate(2024, 3, 1) << 15;
    }

    // Works on plain values and is given today's date, so this is the one test that does not start
    // the fixture.
    void ageAsOfTheRecord()
    {
        QFETCH(double, shown);
        QFETCH(QDate, recorded);
        QFETCH(int, stored);
        QCOMPARE(RegAdd::ageAsOf(shown, recorded, QDate(2026, 3, 10)), stored);
    }
};

// The test class is defined in a .cpp file, so the code moc generates for it has to be included
// after the definition; without it the program would not link.
QTEST_MAIN(TestRegAdd)
#include "tst_regadd.moc"
