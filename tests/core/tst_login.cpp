// Sign-in, remembered password, version check and password change, driven through the dialogs.
#include "common/InstallFixture.h"
#include "common/TestInstall.h"
#include "core/Clock.h"
#include "core/LoginLogic.h"
#include "core/MainWin.h"
#include "core/PasswordHash.h"
#include "core/Panel.h"
#include "core/Settings.h"
#include "core/Shell.h"
#include "core/UptPwd.h"
#include "core/login.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QtTest>
#include <sqlite3.h>

#include "common/TestSupport.h"

using testsupport::click;

namespace {
// A keyring that is there but takes nothing (locked, refused).
class RefusingStore : public PasswordStore {
public:
    // Both calls answer nullopt, so a caller finds a store installed but gets neither a password
    // nor a stored entry from it. That is a different case from no store at all, and
    // rememberWithoutKeyring runs both.
    std::optional<QString> read(const QString &) override { return std::nullopt; }
    std::optional<QString> store(const QString &, const QString &) override { return std::nullopt; }
};

// Digits alone, because the sign-in refuses a name with other characters before it looks for the
// account. The wrong-password rows use "abc124", which differs from kPwd in its last character, so
// a near miss is what gets refused.
const QString kPhone = QStringLiteral("13800000001");
const QString kPwd = QStringLiteral("abc123");

}

// QtTest calls init and cleanup around each data row, so a row starts from a new installation, an
// empty keyring and a fixed date, and leaves nothing to the next one. Messages and questions are
// recorded instead of shown, and programs are not really started. Tests therefore clear the
// recorder just before the step they judge and then compare the whole list, which also catches a
// message too many.
class TstLogin : public QObject, public InstallFixture {
    Q_OBJECT

private:
    // Installed by address in init and taken out again in cleanup. The tests look into its entries
    // directly to see what was put in the keyring and under which reference.
    MemoryPasswordStore store;
    // Paths given to the start hook, in order. An empty list proves that no program would have
    // been launched.
    QStringList started;
    // Set by the quit hook in place of ending the program, so a test can see the request and still
    // go on.
    bool quitRequested = false;

    // Stores the password as cipher text, not as a hash, so an account made here begins in the
    // older form and its first successful sign-in turns it into a hash. A test that needs a hash
    // from the start has to update the row itself, as checkRunsInBackground does. The row must be
    // written while the installation still has its right key and a writable account file.
    void addUser(const QString &userid, const QString &pwd, const QString &role, const QString &power,
                 const QString &name = QStringLiteral("张医生"))
    {
        QVERIFY(inst->exec(QStringLiteral("remote_tcm"),
                           QStringLiteral("INSERT INTO \"user\" (shopId, shopName, userid, pwd, name, power, role) "
                                          "VALUES (7, '仁心堂', ?, ?, ?, ?, ?)"),
                           {userid, inst->dm().cipher().EnCrypt(pwd), name, power, role}));
    }
    // Made anew at each call, so a test that looks after a sign-in does not read through an object
    // it made before it.
    Settings settings() { return Settings(inst->dir()); }
    QString storedPwd(const QString &userid)
    {
        const auto rows = inst->query(QStringLiteral("remote_tcm"), QStringLiteral("SELECT pwd FROM \"user\" WHERE userid = ?"),
                                      {userid});
        return rows && rows->rowCount() == 1 ? rows->text(0, 0) : QStringLiteral("<none>");
    }
    // Sets the three values the version check starts from: the day of the last check, the version
    // known here, and whether it was installed ("1") or is still pending ("0").
    void writeVersion(const QString &date, const QString &version, const QString &upted)
    {
        Settings s = settings();
        QVERIFY(s.setVersionDate(date));
        QVERIFY(s.setVersion(version));
        QVERIFY(s.setUpted(upted));
    }
    // The table is emptied first, so the version given here is the one row the check can find.
    void setServerVersion(const QString &v)
    {
        QVERIFY(inst->exec(QStringLiteral("remote_tcm"), QStringLiteral("DELETE FROM version")));
        QVERIFY(inst->exec(QStringLiteral("remote_tcm"),
                           QStringLiteral("INSERT INTO version (version, flag) VALUES (?, 1)"), {v}));
    }
    // Sign-in dialog shown without its version check running (set.ini says: checked today, installed).
    void quietVersion() { writeVersion(Clock::today().toString(QStringLiteral("yyyyMMdd")), QStringLiteral("1.0"), QStringLiteral("1")); }

    // Goes through the widgets as a user would and returns when no check is running any more, so
    // the caller can assert at once. It also returns when the input was refused and no check
    // began. A test that wants to see the busy state must click by itself, because that state is
    // over when this returns.
    void signIn(TLoginFrm &login, const QString &name, const QString &pwd)
    {
        login.edtName->setText(name);
        login.edtPwd->setText(pwd);
        click(login.pnlLogin);
        waitChecked(login);
    }
    // The password check runs in the background: its outcome arrives through the event loop.
    static void waitChecked(TLoginFrm &login) { QTRY_VERIFY_WITH_TIMEOUT(!login.checking(), 30000); }

private slots:
    void init()
    {
        testsupport::stubMissingSheetPages();
        // Today is 20260310 for every test. quietVersion writes this same day, and the rows of
        // versionCheck tell "checked today" from an earlier day by it.
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        inst = std::make_unique<TestInstall>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        store.entries.clear();
        // The store is a member and lives on between tests, so its entries are emptied before it
        // is installed again. Otherwise a password remembered in one test would be found by the
        // next.
        PasswordStore::install(&store);
        started.clear();
        quitRequested = false;
        // Answering true means "started": the caller goes on as after a successful launch, though
        // nothing runs. The path is kept for the test to compare.
        Shell::setStartHook([this](const QString &p) {
            started << p;
            return true;
        });
        Shell::setQuitHook([this] { quitRequested = true; });
    }

    // The hooks capture this object and the keyring is known by its address, so both are withdrawn
    // here. The installation goes before the clock is released, so it lives its whole life under
    // the fixed date. This runs after a failed test as well, which is why no test undoes these
    // settings itself.
    void cleanup()
    {
        Shell::setStartHook({});
        Shell::setQuitHook({});
        PasswordStore::install(nullptr);
        inst.reset();
        Clock::reset();
    }

    void inputChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<QString>("message");
        // A name of blanks alone counts as not filled in.
        QTest::newRow("no name") << QStringLiteral("   ") << kPwd << QStringLiteral("用户名没有填写");
        QTest::newRow("no password") << kPhone << QString() << QStringLiteral("密码没有填写");
        QTest::newRow("blank password") << kPhone << QStringLiteral("  ") << QStringLiteral("密码没有填写");
        // The word "密码" is what the password box itself shows as text after a click into the name
        // box (see placeholders), so as a password it counts as nothing typed.
        QTest::newRow("placeholder password") << kPhone << QStringLiteral("密码") << QStringLiteral("密码没有填写");
        QTest::newRow("letter in name") << QStringLiteral("1380000000a") << kPwd << QStringLiteral("用户名为手机号码");
        // The same for the name: the box starts with this hint as its text. It is not empty, so it
        // meets the digits rule and gets that message, not the one for a missing name.
        QTest::newRow("name placeholder") << QStringLiteral("手机号码") << kPwd << QStringLiteral("用户名为手机号码");
        QTest::newRow("wrong password") << kPhone << QStringLiteral("abc124") << QStringLiteral("用户名或密码错误");
        // The leading blank passes the input checks but is not trimmed away: " 13800000001" is not
        // the stored "13800000001", so no account matches and the answer is the one for a wrong
        // password.
        QTest::newRow("padded name is sent as typed") << (QStringLiteral(" ") + kPhone) << kPwd
                                                      << QStringLiteral("用户名或密码错误");
        QTest::newRow("quote in name") << QStringLiteral("1' OR '1'='1") << kPwd << QStringLiteral("用户名为手机号码");
        // A password has no format to keep, so this text goes on to the real comparison and fails
        // there like any other wrong password.
        QTest::newRow("password with quote") << kPhone << QStringLiteral("' OR '1'='1") << QStringLiteral("用户名或密码错误");
    }

    void inputChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, pwd);
        QFETCH(QString, message);
        // The account exists in every row, so a refusal comes from what was typed and not from an
        // empty table.
        addUser(kPhone, kPwd, QStringLiteral("管理"), QString());
        quietVersion();
        // The window is not handed to the dialog, yet a sign-in shows it and fills its fields. It
        // is therefore made before the dialog, here and in the tests below.
        TMainWinFrm main;
        TLoginFrm login;
        login.show();
        rec().clear();
        signIn(login, name, pwd);
        // One message and no more: the first check that fails ends the attempt.
        QCOMPARE(rec().messages(), QStringList{message});
        QVERIFY(!login.signedIn());
        QVERIFY(!main.isVisible());
        QVERIFY(login.lblPro->isHidden());
    }

    void signInLandsByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("power");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("front desk") << QStringLiteral("前台") << QString() << QStringLiteral("tsCustomer") << QStringList();
        QTest::newRow("doctor") << QStringLiteral("中医师") << QStringLiteral("诊疗/理疗:1") << QStringLiteral("tsRegList")
                                << QStringList();
        // The rights are pairs of a module and a flag, joined by commas. The therapist's module
        // stands second here, so a reader that looked at the first pair alone would fail this row.
        QTest::newRow("therapist") << QStringLiteral("理疗师") << QStringLiteral("收费:1,诊疗/理疗:1")
                                   << QStringLiteral("tsRegList") << QStringList();
        // With flag 0 the account still signs in. It is told that it lacks the right and lands on
        // tsAI instead of its own page.
        QTest::newRow("pharmacy denied") << QStringLiteral("药房") << QStringLiteral("药房管理:0,收费:1")
                                         << QStringLiteral("tsAI") << QStringList{QStringLiteral("无此模块权限")};
        QTest::newRow("pharmacy") << QStringLiteral("药房") << QStringLiteral("药房管理:1") << QStringLiteral("tsPharmacy")
                                  << QStringList();
        // An empty rights text does not hold a manager back from the home page.
        QTest::newRow("manager") << QStringLiteral("管理") << QString() << QStringLiteral("tsHome") << QStringList();
        // A role without a page of its own also ends on tsAI, but silently, because nothing was
        // denied.
        QTest::newRow("unknown role") << QStringLiteral("保洁") << QString() << QStringLiteral("tsAI") << QStringList();
    }

    void signInLandsByRole()
    {
        QFETCH(QString, role);
        QFETCH(QString, power);
        QFETCH(QString, page);
        QFETCH(QStringList, messages);
        addUser(kPhone, kPwd, role, power);
        quietVersion();
        TMainWinFrm main;
        // The three loads are replaced by ones that succeed at once. Where a role lands must not
        // depend on data being read, and a message from a load would spoil the exact comparison
        // below.
        main.setStepLoader(TMainWinFrm::Step::BaseData, [] { return true; });
        main.setStepLoader(TMainWinFrm::Step::Herb, [] { return true; });
        main.setStepLoader(TMainWinFrm::Step::AI, [] { return true; });
        TLoginFrm login;
        login.show();
        rec().clear();
        signIn(login, kPhone, kPwd);
        QVERIFY(login.signedIn());
        QVERIFY(login.isHidden());
        QVERIFY(main.isVisible());
        QCOMPARE(rec().messages(), messages);
        QCOMPARE(main.pgMain->currentWidget()->objectName(), page);
        // addUser writes the shop number 7 as a number; the window holds it as text.
        QCOMPARE(main.ShopId, QStringLiteral("7"));
        QCOMPARE(main.ShopName, QStringLiteral("仁心堂"));
        QCOMPARE(main.UserName, QStringLiteral("张医生"));
        QCOMPARE(main.role, role);
        QCOMPARE(main.Power, power);
        // The database gives the id when the row is inserted, so the test can ask for no more than
        // that there is one.
        QVERIFY(!main.UserId.isEmpty());
        QCOMPARE(main.nUser->text(), QStringLiteral("仁心堂/张医生"));
    }

    void enterKeys()
    {
        addUser(kPhone, kPwd, QStringLiteral("管理"), QString());
        quietVersion();
        TMainWinFrm main;
        TLoginFrm login;
        login.show();
        rec().clear();
        // Enter in the name box signs in only when both boxes hold text.
        login.edtName->setText(kPhone);
        login.edtPwd->clear();
        // Return and the keypad's Enter are separate key codes in Qt. This test uses both, Return
        // here and Enter further down, so handling one of them alone would not pass.
        QTest::keyClick(login.edtName, Qt::Key_Return);
        QVERIFY(rec().messages().isEmpty());
        // Enter in the password box always tries.
        QTest::keyClick(login.edtPwd, Qt::Key_Return);
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("密码没有填写")});
        login.edtPwd->setText(kPwd);
        QTest::keyClick(login.edtName, Qt::Key_Enter);
        // The key press does not go through signIn, so the wait for the background check has to be
        // made here.
        waitChecked(login);
        QVERIFY(login.signedIn());
    }

    void checkRunsInBackground_data()
    {
        QTest::addColumn<bool>("hashed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("signsIn");
        // The rows cross the two stored forms with a right and a wrong password. The dialog has to
        // behave alike in all four; what differs is the stored value afterwards.
        QTest::newRow("hash, right") << true << kPwd << true;
        QTest::newRow("hash, wrong") << true << QStringLiteral("abc124") << false;
        QTest::newRow("older row, right") << false << kPwd << true;
        QTest::newRow("older row, wrong") << false << QStringLiteral("abc124") << false;
    }

    void checkRunsInBackground()
    {
        QFETCH(bool, hashed);
        QFETCH(QString, typed);
        QFETCH(bool, signsIn);
        addUser(kPhone, kPwd, QStringLiteral("管理"), QString());
        // addUser left cipher text; for the hash rows it is replaced before the dialog exists, so
        // the check meets a hash the first time it reads the account.
        if (hashed)
            QVERIFY(inst->exec(QStringLiteral("remote_tcm"), QStringLiteral("UPDATE \"user\" SET pwd = ?"),
                               {PasswordHash::hash(kPwd)}));
        quietVersion();
        TMainWinFrm main;
        TLoginFrm login;
        login.show();
        rec().clear();
        login.edtName->setText(kPhone);
        login.edtPwd->setText(typed);
        // A bare click, not signIn: the helper would wait until the check is over and the busy
        // state could not be seen.
        click(login.pnlLogin);
        // Until the worker's result is taken in, the dialog is busy and takes nothing.
        QVERIFY(login.checking());
        QVERIFY(!login.pnlLogin->isEnabled());
        QCOMPARE(login.pnlLogin->text(), QStringLiteral("正在验证…"));
        QVERIFY(login.edtName->isReadOnly());
        QVERIFY(login.edtPwd->isReadOnly());
        QVERIFY(!login.chkMember->isEnabled());
        QVERIFY(!login.signedIn());
        QVERIFY(!main.isVisible());
        // A second try meanwhile does nothing, not even the input checks.
        login.edtName->clear();
        // The name box was emptied just before. Had this call been taken, the input checks would
        // have answered "用户名没有填写", so an empty message list shows that the attempt was dropped
        // ahead of them.
        login.pnlLoginClick();
        QTest::keyClick(login.edtPwd, Qt::Key_Return);
        QVERIFY(rec().messages().isEmpty());
        QVERIFY(login.checking());
        waitChecked(login);
        QCOMPARE(login.signedIn(), signsIn);
        QCOMPARE(main.isVisible(), signsIn);
        QCOMPARE(rec().messages(), signsIn ? QStringList() : QStringList{QStringLiteral("用户名或密码错误")});
        if (!signsIn) {
            // Back to taking input.
            QVERIFY(login.pnlLogin->isEnabled());
            QCOMPARE(login.pnlLogin->text(), QStringLiteral("登 陆"));
            QVERIFY(!login.edtPwd->isReadOnly());
            QVERIFY(login.lblPro->isHidden());
        }
        // A hash is expected if there was one already or if the sign-in succeeded. For an older
        // row with the right password that is false or true, so a hash; with the wrong one it is
        // false or false, and the cipher text must still be there.
        QVERIFY(PasswordHash::isHash(storedPwd(kPhone)) == (hashed || signsIn));
    }

    void closedWhileChecking()
    {
        addUser(kPhone, kPwd, QStringLiteral("管理"), QString());
        quietVersion();
        TMainWinFrm main;
        TLoginFrm login;
        login.show();
        login.edtName->setText(kPhone);
        login.edtPwd->setText(kPwd);
        click(login.pnlLogin);
        QVERIFY(login.checking());
        // Closing gives up the check at once, so checking() is false although the worker may still
        // be busy.
        login.reject();
        QVERIFY(!login.checking());
        // First the worker is allowed to finish, then the event loop runs for a moment so that a
        // result already on its way would be delivered. Without both steps the assertions below
        // could pass merely because the result had not arrived yet.
        login.checkFuture().waitForFinished();
        QTest::qWait(50);
        QVERIFY(!login.signedIn());
        QVERIFY(!main.isVisible());
    }

    void placeholders()
    {
        quietVersion();
        TMainWinFrm main;
        TLoginFrm login;
        login.show();
        // With no user remembered, the name box carries its hint as real text, while the password
        // box uses Qt's placeholder and is really empty. The clicks below show how the two change.
        QCOMPARE(login.edtName->text(), QStringLiteral("手机号码"));
        QCOMPARE(login.edtPwd->placeholderText(), QStringLiteral("输入密码"));
        QCOMPARE(login.edtPwd->echoMode(), QLineEdit::Password);
        click(login.edtName);
        QCOMPARE(login.edtName->text(), QString());
        // Clicking the name box clears its hint and puts "密码" as text into the empty password box.
        // The echo mode has to change to Normal with it, or the hint would appear as dots.
        QCOMPARE(login.edtPwd->text(), QStringLiteral("密码"));
        QCOMPARE(login.edtPwd->echoMode(), QLineEdit::Normal);
        QVERIFY(login.imgName1->isVisibleTo(&login));
        // Now the other way round: the hint goes, and the box must hide its text again before a
        // password is typed into it.
        click(login.edtPwd);
        QCOMPARE(login.edtPwd->text(), QString());
        QCOMPARE(login.edtPwd->echoMode(), QLineEdit::Password);
        QVERIFY(login.imgPwd1->isVisibleTo(&login));
        // A typed name stays when the box is clicked again.
        login.edtName->setText(kPhone);
        click(login.edtName);
        QCOMPARE(login.edtName->text(), kPhone);
    }

    void remoteDown()
    {
        quietVersion();
        QVERIFY(QFile::remove(inst->dataDir() + QStringLiteral("/remote/tcm.db")));
        // The file is removed first and the server started again after it, so the new server never
        // has the account file open.
        inst->restart();
        TMainWinFrm main;
        TLoginFrm login;
        login.show();
        rec().clear();
        signIn(login, kPhone, kPwd);
        // Two messages in this order: the failed read reports itself first, then the sign-in says
        // what that means for the user.
        QCOMPARE(rec().messages(), (QStringList{QStringLiteral("网络异常，获取数据失败"),
                                                QStringLiteral("登陆过程发生网络连接错误，请重新登陆")}));
        QVERIFY(!login.signedIn());
        QVERIFY(login.lblPro->isHidden());
    }

    void readOnlyAccountCatalog()
    {
        // The account is written while the file still allows it, and the password typed later is
        // the right one. What stops the sign-in is therefore the file alone.
        addUser(kPhone, kPwd, QStringLiteral("管理"), QString());
        quietVersion();
        const QString file = inst->dataDir() + QStringLiteral("/remote/tcm.db");
        const auto before = QFile::permissions(file);
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        TMainWinFrm main;
        TLoginFrm login;
        login.show();
        rec().clear();
        signIn(login, kPhone, kPwd);
        // The old permissions come back before the comparisons, because a failed QCOMPARE leaves
        // the test at once and would skip this.
        QFile::setPermissions(file, before);
        QCOMPARE(rec().messages(),
                 QStringList{QStringLiteral("数据/remote/tcm.db 无法写入，请检查文件权限")});
        QVERIFY(!login.signedIn());
    }

    // A server.ini whose key is not the clinic file's: the dialog says so and nobody signs in.
    void wrongKey()
    {
        // Must come before the key is changed: the stored password is enciphered with the key in
        // force at this moment, and the second attempt below needs it to fit the right one.
        addUser(kPhone, kPwd, QStringLiteral("管理"), QString());
        quietVersion();
        QVERIFY(inst->setKey(QStringLiteral("OtherKey-VORN-2025-zyxwv")));
        TMainWinFrm main;
        // The second attempt succeeds and opens the window, so the loads are replaced here too.
        for (auto step : {TMainWinFrm::Step::BaseData, TMainWinFrm::Step::Herb, TMainWinFrm::Step::AI})
            main.setStepLoader(step, [] { return true; });
        TLoginFrm login;
        login.show();
        rec().clear();
        signIn(login, kPhone, kPwd);
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("数据密钥不符，请与服务商联系")});
        QVERIFY(!login.signedIn());
        // The same dialog is used again once the right key is back, which shows that a refusal for
        // the key does not stick to it.
        QVERIFY(inst->setKey(QString::fromLatin1(TestInstall::Key)));
        rec().clear();
        signIn(login, kPhone, kPwd);
        QVERIFY(login.signedIn());
    }

    // server.ini without its key: the sign-in names the configuration, no talk of the network.
    void emptyKey()
    {
        addUser(kPhone, kPwd, QStringLiteral("管理"), QString());
        quietVersion();
        rec().clear();
        // An empty key is reported as a failure here and told at once. The recorder is cleared
        // afterwards, so the same sentence found below comes from the sign-in attempt and not from
        // this call.
        QVERIFY(!inst->setKey(QString()));
        const QString says = QStringLiteral("数据/server.ini 中缺少加密密钥，请与服务商联系");
        QCOMPARE(rec().messages(), QStringList{says});
        TMainWinFrm main;
        TLoginFrm login;
        login.show();
        rec().clear();
        signIn(login, kPhone, kPwd);
        QCOMPARE(rec().messages(), QStringList{says});
        QVERIFY(!login.signedIn());
        QVERIFY(inst->setKey(QString::fromLatin1(TestInstall::Key)));
    }

    void rememberedPassword()
    {
        addUser(kPhone, kPwd, QStringLiteral("管理"), QString());
        quietVersion();
        {
            // The inner blocks stand for separate runs of the program: window and dialog are gone
            // at the end of each, so the next dialog can know the user only from the settings and
            // the keyring.
            TMainWinFrm main;
            TLoginFrm login;
            login.show();
            login.chkMember->setChecked(true);
            rec().clear();
            signIn(login, kPhone, kPwd);
            QVERIFY(login.signedIn());
            QVERIFY(rec().messages().isEmpty());
        }
        // The settings hold a reference of 32 upper-case hexadecimal digits, and the password lies
        // in the keyring under it. Either one without the other gives back nothing.
        const QString ref = settings().loginPwd();
        QCOMPARE(settings().loginUser(), kPhone);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(ref).hasMatch());
        QCOMPARE(store.entries.value(ref), kPwd);
        // The file is read as raw bytes, so a password written under any key or section would be
        // found, whether in plain text or as the cipher text used in the older account rows.
        QFile f(Settings::filePath(inst->dir()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray ini = f.readAll();
        QVERIFY(!ini.contains(kPwd.toUtf8()));
        QVERIFY(!ini.contains(inst->dm().cipher().EnCrypt(kPwd).toUtf8()));
        {
            TMainWinFrm main;
            TLoginFrm login;
            login.show();
            QCOMPARE(login.edtName->text(), kPhone);
            QCOMPARE(login.edtPwd->text(), kPwd);
            QVERIFY(login.chkMember->isChecked());
            QCOMPARE(login.edtPwd->echoMode(), QLineEdit::Password);
            // The password box should have the focus, but a window system may leave a test window
            // inactive, and then there is no focus to judge. In that case the line accepts the
            // inactive window instead.
            QCOMPARE(QApplication::focusWidget() == login.edtPwd || !login.isActiveWindow(), true);
            // An unticked sign-in leaves the remembered values alone.
            login.chkMember->setChecked(false);
            signIn(login, kPhone, kPwd);
            QVERIFY(login.signedIn());
        }
        // The same reference as after the first run: the unticked sign-in neither removed it nor
        // made a new one.
        QCOMPARE(settings().loginPwd(), ref);
        // No keyring reachable, or a reference the keyring does not know: nothing remembered, no message.
        for (bool withStore : {false, true}) {
            // The first pass has no keyring at all; the second has one that was emptied, so the
            // reference in the settings leads nowhere. In both the name is still filled in, since
            // it comes from the settings.
            PasswordStore::install(withStore ? &store : nullptr);
            if (withStore)
                store.entries.clear();
            rec().clear();
            TMainWinFrm main;
            TLoginFrm login;
            login.show();
            QCOMPARE(login.edtName->text(), kPhone);
            QCOMPARE(login.edtPwd->text(), QString());
            QVERIFY(!login.chkMember->isChecked());
            QVERIFY(rec().messages().isEmpty());
        }
    }

    void rememberWithoutKeyring_data()
    {
        QTest::addColumn<bool>("keyringThere");
        QTest::newRow("no keyring") << false;
        QTest::newRow("keyring refuses") << true;
    }

    void rememberWithoutKeyring()
    {
        // A ticked sign-in that no keyring takes: the user is told, keeps the name, loses the old reference,
        // and is signed in all the same.
        QFETCH(bool, keyringThere);
        addUser(kPhone, kPwd, QStringLiteral("管理"), QString());
        quietVersion();
        // A reference is put in beforehand. Without it, the empty value at the end would prove
        // nothing, because there would have been no old reference to remove.
        QVERIFY(settings().setLoginPwd(PasswordStore::newReference()));
        // Declared before the window and the dialog, so it is destroyed after them and its address
        // stays good as long as they live.
        RefusingStore refusing;
        PasswordStore::install(keyringThere ? static_cast<PasswordStore *>(&refusing) : nullptr);
        TMainWinFrm main;
        TLoginFrm login;
        login.show();
        login.chkMember->setChecked(true);
        rec().clear();
        signIn(login, kPhone, kPwd);
        QVERIFY(login.signedIn());
        QCOMPARE(rec().messages(), QStringList{RememberedLogin::kMsgNotRemembered});
        // The message about the keyring does not hold up the sign-in: the manager still reaches
        // the home page.
        QCOMPARE(main.pgMain->currentWidget(), main.tsHome);
        QCOMPARE(settings().loginUser(), kPhone);
        QCOMPARE(settings().loginPwd(), QString());
    }

    void showWritesProgramName()
    {
        quietVersion();
        TMainWinFrm main;
        TLoginFrm login;
        login.show();
        // The expected name is that of the running test program. The second setting is the same
        // name without its last suffix, so the two are equal where programs have none.
        const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QCOMPARE(settings().fExe(), exe);
        QCOMPARE(settings().exTit(), QFileInfo(exe).completeBaseName());
        // Without set.ini nothing is written.
        QVERIFY(QFile::remove(Settings::filePath(inst->dir())));
        // A second dialog is needed because the first already did its writing when it was shown.
        // Showing this one must not bring the file back.
        TLoginFrm again;
        again.show();
        QVERIFY(!QFile::exists(Settings::filePath(inst->dir())));
    }

    void versionCheck_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("upted");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("versionAfter");
        QTest::addColumn<QString>("uptedAfter");
        QTest::addColumn<bool>("updaterStarted");
        // today is 20260310
        QTest::newRow("checked today, installed") << "20260310" << "1.0" << "1" << "2.0" << true << false << "1.0" << "1" << false;
        // "v1.0" and "V1.0" count as the same version, and the local spelling is left as it was.
        QTest::newRow("same version, other case") << "20260301" << "v1.0" << "1" << "V1.0" << true << false << "v1.0" << "1" << false;
        // Accepting writes the server's version with "0", meaning chosen but not installed yet,
        // and then starts the updater.
        QTest::newRow("new version accepted") << "20260301" << "1.0" << "1" << "2.0" << true << true << "2.0" << "0" << true;
        // Declining writes nothing, so both values stay as they were.
        QTest::newRow("new version declined") << "20260301" << "1.0" << "1" << "2.0" << false << true << "1.0" << "1" << false;
        // The versions are equal, 2.0 here and on the server, but the "0" says the update was
        // never completed, so the question comes again.
        QTest::newRow("accepted earlier, not installed, later day") << "20260301" << "2.0" << "0" << "2.0" << true << true << "2.0" << "0" << true;
        // An update still pending is asked about even if the check was made today. Unlike the row
        // above with a new version accepted, the updater starts but the stored version stays 1.0
        // and is not raised to 2.0.
        QTest::newRow("pending today writes nothing") << "20260310" << "1.0" << "0" << "2.0" << true << true << "1.0" << "0" << true;
    }

    void versionCheck()
    {
        QFETCH(QString, date);
        QFETCH(QString, version);
        QFETCH(QString, upted);
        QFETCH(QString, server);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(QString, versionAfter);
        QFETCH(QString, uptedAfter);
        QFETCH(bool, updaterStarted);
        writeVersion(date, version, upted);
        setServerVersion(server);
        // An empty file is enough, since the start hook keeps the path and never runs it. It does
        // have to exist: without it the dialog reports the updater as missing, which
        // versionCheckEdges covers.
        QFile upt(inst->dir() + QStringLiteral("/UptVORN"));
        QVERIFY(upt.open(QIODevice::WriteOnly));
        upt.close();
        TMainWinFrm main;
        TLoginFrm login;
        rec().clear();
        rec().answers = {answer};
        // Called directly on a dialog that was not shown, so the check runs within this call and
        // the results can be compared right after it.
        login.GetVersion();
        QCOMPARE(rec().questions(), asked ? QStringList{QStringLiteral("有新版是否更新")} : QStringList());
        QCOMPARE(settings().version(), versionAfter);
        QCOMPARE(settings().upted(), uptedAfter);
        // The check leaves the date alone in all rows, accepted or not.
        QCOMPARE(settings().versionDate(), date);
        QCOMPARE(started, updaterStarted ? QStringList{inst->dir() + QStringLiteral("/UptVORN")} : QStringList());
        QCOMPARE(login.endRequested(), updaterStarted);
        QCOMPARE(quitRequested, updaterStarted);
        QVERIFY(login.pnlChk->isHidden());
    }

    void versionCheckEdges()
    {
        // No Version section: date reads as today and upted as "0": the question comes.
        {
            // The whole file is replaced by one with a SET section alone, so the version values
            // are absent rather than empty.
            QFile ini(Settings::filePath(inst->dir()));
            QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write("[SET]\nMDTAG=0\n");
            ini.close();
            TMainWinFrm main;
            TLoginFrm login;
            rec().clear();
            login.GetVersion();
            QCOMPARE(rec().questions(), QStringList{QStringLiteral("有新版是否更新")});
            QCOMPARE(rec().log.last().title, QStringLiteral("版本升级提示"));
        }
        // The updater missing: a clear message, the program goes on.
        writeVersion(QStringLiteral("20260301"), QStringLiteral("1.0"), QStringLiteral("1"));
        // The server now offers 2.0 against the installed 1.0, so the question is certain to come.
        // No UptVORN file is made in this test, so the accepted update finds nothing to start.
        setServerVersion(QStringLiteral("2.0"));
        {
            TMainWinFrm main;
            TLoginFrm login;
            rec().clear();
            rec().answers = {true};
            login.GetVersion();
            QCOMPARE(rec().messages(), QStringList{Updater::kMsgMissing});
            QVERIFY(!login.endRequested());
            QVERIFY(!quitRequested);
            QVERIFY(started.isEmpty());
        }
        // Server unreachable: its message, no question, nothing written; sign-in stays possible.
        writeVersion(QStringLiteral("20260301"), QStringLiteral("1.0"), QStringLiteral("1"));
        // The local values were just written again, so the comparison with 1.0 below does not
        // depend on what the accepted question before it left behind.
        QVERIFY(QFile::remove(inst->dataDir() + QStringLiteral("/remote/tcm.db")));
        inst->restart();
        {
            TMainWinFrm main;
            TLoginFrm login;
            rec().clear();
            login.GetVersion();
            QVERIFY(rec().questions().isEmpty());
            QCOMPARE(rec().messages(), QStringList{QStringLiteral("网络异常，获取数据失败")});
            QCOMPARE(settings().version(), QStringLiteral("1.0"));
            QVERIFY(!login.endRequested());
        }
    }

    void versionCheckRunsAfterShow()
    {
        writeVersion(QStringLiteral("20260301"), QStringLiteral("1.0"), QStringLiteral("1"));
        setServerVersion(QStringLiteral("2.0"));
        TMainWinFrm main;
        TLoginFrm login;
        rec().clear();
        login.show();
        // show() returns before anything is asked. The check waits for the event loop, which
        // QTRY_COMPARE then runs until the question has arrived.
        QVERIFY(rec().questions().isEmpty());
        QTRY_COMPARE(rec().questions(), QStringList{QStringLiteral("有新版是否更新")});
    }

    void passwordChange_data()
    {
        QTest::addColumn<QString>("oldPwd");
        QTest::addColumn<QString>("newPwd");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("changed");
        // Seven characters as typed, but five without the blanks at the ends. The length is judged
        // without them, so this is too short.
        QTest::newRow("too short") << kPwd << QStringLiteral(" 12345 ") << QStringLiteral("密码长度不能小于6位") << false;
        QTest::newRow("empty") << kPwd << QString() << QStringLiteral("密码长度不能小于6位") << false;
        QTest::newRow("wrong old") << QStringLiteral("abc12") << QStringLiteral("newpass1") << QStringLiteral("旧密码不相符") << false;
        // The NUL is added as a QChar so that it becomes part of the string instead of ending it.
        // The password is long enough and the old one is right, so the character itself is the
        // reason for the refusal.
        QTest::newRow("NUL inside") << kPwd << QStringLiteral("newpa") + QChar(0) + QStringLiteral("ss1")
                                    << QStringLiteral("新密码中有不能保存的字符") << false;
        // 0xD800 is the first half of a surrogate pair without its second half. It is no character
        // by itself and has no valid UTF-8 form.
        QTest::newRow("lone surrogate") << kPwd << QStringLiteral("newpass") + QChar(0xD800)
                                        << QStringLiteral("新密码中有不能保存的字符") << false;
        QTest::newRow("saved") << kPwd << QStringLiteral("newpass1") << QStringLiteral("保存成功") << true;
        // The blanks do not count towards the length, but they are part of the password that is
        // saved. The end of the test signs in without them and must be refused.
        QTest::newRow("blanks at both ends kept") << kPwd << QStringLiteral(" newpass1 ") << QStringLiteral("保存成功") << true;
        // The emoji has no place in GBK. The text has six characters, or seven UTF-16 units
        // because the emoji takes two, so it is long enough by either count.
        QTest::newRow("outside GBK") << kPwd << QStringLiteral("密码😀abc") << QStringLiteral("保存成功") << true;
    }

    void passwordChange()
    {
        QFETCH(QString, oldPwd);
        QFETCH(QString, newPwd);
        QFETCH(QString, message);
        QFETCH(bool, changed);
        addUser(kPhone, kPwd, QStringLiteral("管理"), QString());
        // Another account with the same password must stay untouched.
        addUser(QStringLiteral("13800000002"), kPwd, QStringLiteral("管理"), QString(), QStringLiteral("李医生"));
        quietVersion();
        TMainWinFrm main;
        TLoginFrm login;
        login.show();
        signIn(login, kPhone, kPwd);
        QVERIFY(login.signedIn());
        // Taken after the sign-in, because the sign-in itself turns the stored cipher text into a
        // hash. A value read before it would differ even if the change of password were refused.
        const QString hashAfterSignIn = storedPwd(kPhone);
        main.N20Click();
        // The window creates this dialog as its own child on N20Click, so it can be found through
        // the window.
        auto *dlg = main.findChild<TUptPwdFrm *>();
        QVERIFY(dlg);
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->title(), QStringLiteral("密码修改"));
        rec().clear();
        dlg->edtPwd_old->setText(oldPwd);
        dlg->edtPwd_new->setText(newPwd);
        click(dlg->pnlSave);
        QCOMPARE(rec().messages(), QStringList{message});
        const QString stored = storedPwd(kPhone);
        QVERIFY(PasswordHash::isHash(stored));
        QCOMPARE(stored == hashAfterSignIn, !changed);
        QVERIFY(PasswordHash::verify(changed ? newPwd : kPwd, stored, inst->dm().cipher()));
        // The second account never signed in, so it must still hold the cipher text addUser gave
        // it. The comparison works because enciphering the same text under the same key gives the
        // same result.
        QCOMPARE(storedPwd(QStringLiteral("13800000002")), inst->dm().cipher().EnCrypt(kPwd));
        // The dialog is created once; the old password stays the one typed at sign-in.
        main.N20Click();
        QCOMPARE(main.findChildren<TUptPwdFrm *>().size(), 1);
        if (changed) {
            // The new password is now the one stored, yet giving it as the old one is refused: the
            // dialog compares with what was typed at sign-in, and no new sign-in has happened.
            rec().clear();
            dlg->edtPwd_old->setText(newPwd);
            dlg->edtPwd_new->setText(QStringLiteral("third333"));
            click(dlg->pnlSave);
            QCOMPARE(rec().messages(), QStringList{QStringLiteral("旧密码不相符")});
            QCOMPARE(login.edtPwd->text(), kPwd);
        }
        // The next sign-in takes exactly the password now stored, as typed.
        TLoginFrm again;
        again.show();
        rec().clear();
        signIn(again, kPhone, changed ? newPwd : kPwd);
        QVERIFY2(again.signedIn(), qPrintable(rec().messages().join(u'|')));
        // True for the row with blanks at both ends: " newpass1 " signs in above, and "newpass1"
        // must not.
        if (changed && newPwd.trimmed() != newPwd) {
            TLoginFrm trimmed;
            trimmed.show();
            rec().clear();
            signIn(trimmed, kPhone, newPwd.trimmed());
            QCOMPARE(rec().messages(), QStringList{QStringLiteral("用户名或密码错误")});
        }
    }

    // Older rows hold the password's cipher text: they sign in once that way and hold a hash after.
    void olderRowIsRehashedAtSignIn()
    {
        addUser(kPhone, kPwd, QStringLiteral("管理"), QString());
        quietVersion();
        TMainWinFrm main;
        const QString cipherText = inst->dm().cipher().EnCrypt(kPwd);
        // Makes sure the test really starts from cipher text; otherwise the change to a hash
        // further down would show nothing.
        QCOMPARE(storedPwd(kPhone), cipherText);
        {
            TLoginFrm login;
            login.show();
            rec().clear();
            signIn(login, kPhone, QStringLiteral("abc124"));
            QCOMPARE(rec().messages(), QStringList{QStringLiteral("用户名或密码错误")});
            QCOMPARE(storedPwd(kPhone), cipherText);  // a failed sign-in changes nothing
            // The same dialog is used after its failed attempt, so the refusal has to leave it
            // ready for another try.
            signIn(login, kPhone, kPwd);
            QVERIFY(login.signedIn());
        }
        const QString hashed = storedPwd(kPhone);
        QVERIFY(PasswordHash::isHash(hashed));
        QVERIFY(!hashed.contains(cipherText));
        // The hash just made must count as current. If it did not, the sign-ins below would
        // rewrite it and the last comparison would fail.
        QVERIFY(!PasswordHash::needsRehash(hashed));
        for (const auto &[pwd, ok] : {std::pair{kPwd, true}, std::pair{QStringLiteral("abc124"), false}}) {
            TLoginFrm login;
            login.show();
            rec().clear();
            signIn(login, kPhone, pwd);
            QCOMPARE(login.signedIn(), ok);
        }
        QCOMPARE(storedPwd(kPhone), hashed);  // a current hash is not rewritten
    }

    void demoDoctorSignsInAndLoads()
    {
        // The whole start on the demo installation: sign-in, staff list, dictionary, prices, rules.
        TestInstall demo(TestInstall::Options{true});
        QVERIFY2(demo.ok(), qPrintable(demo.error()));
        // Writing today's date is enough to keep the version check from asking here; the other
        // version values stay as the demo setup made them.
        Settings(demo.dir()).setVersionDate(Clock::today().toString(QStringLiteral("yyyyMMdd")));
        TMainWinFrm main;
        TLoginFrm login;
        login.show();
        // The fixture's own installation still exists beside the demo one. This account belongs to
        // the demo, so the sign-in also shows that the dialogs work on the installation made last.
        signIn(login, QStringLiteral("13800000002"), QStringLiteral("ys123456"));
        QVERIFY(login.signedIn());
        QCOMPARE(main.role, QStringLiteral("中医师"));
        QVERIFY(main.lstDr.count() > 0);
        QCOMPARE(main.pgMain->currentWidget(), main.tsRegList);
        // The loads finish in workers in any order.
        QTRY_COMPARE(main.lblAI->text(), QStringLiteral("AI数据  √"));
        QTRY_COMPARE(main.lblReBaseData->text(), QStringLiteral("基础数据  √"));
        QTRY_COMPARE(main.lblReHerb->text(), QStringLiteral("中药数据  √"));
        QTRY_VERIFY(!main.loading());
        QVERIFY(!main.pnlLoadData->isVisible());
        QVERIFY(main.LstAliases.count() > 0);
        QVERIFY(!demo.dm().DiseaseStuc.isEmpty());
        QCOMPARE(Settings(demo.dir()).mdTag(), QStringLiteral("1"));
        QVERIFY(demo.recorder().messages().isEmpty());
    }

    // Every way a database file can be damaged, in either local file, through the real start and the
    // sign-in: told once, naming the file, before anything reads it further; nobody signs in into an empty
    // window; the file is not written, nor anything made beside it.
    void damagedFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("damage");
        for (const char *file : {"tcm.mdb", "loc.mdb"})
            for (const char *damage : {"cut short", "cut to 2000 bytes", "cut to 100 bytes", "header zeroed",
                                       "page size 512", "page size 768", "random bytes", "empty", "page zeroed"})
                QTest::addRow("%s %s", file, damage) << QString::fromLatin1(file) << QString::fromLatin1(damage);
    }

    void damagedFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, damage);
        addUser(kPhone, kPwd, QStringLiteral("管理"), QString());
        quietVersion();
        // "tcm.mdb" becomes "tcm" and "loc.mdb" becomes "loc", the names by which the helpers
        // address the two databases.
        const QString which = file.section(QLatin1Char('.'), 0, 0);
        const QString path = inst->dataDir() + QLatin1Char('/') + file;
        // The highest root page is certain to be in use by a table or an index, so zeroing it
        // later hits real content and not a free page.
        const auto root = inst->query(which, QStringLiteral("SELECT max(rootpage) FROM sqlite_master"));
        QVERIFY(root && root->rowCount() == 1);
        const qint64 rootPage = root->toInt(0, 0);
        // Moves everything from the write-ahead log into the main file and empties the log.
        // Together with stopping the server and removing the side files, this makes the main file
        // the whole database. A log left over could otherwise supply good pages in place of the
        // damaged ones.
        QVERIFY(inst->exec(which, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        inst->stopServer();
        for (const char *side : {"-wal", "-shm", "-journal"})
            QFile::remove(path + QLatin1String(side));

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // SQLite keeps the page size at offset 16, high byte first: the bytes 16 and 0 give 16 *
        // 256 = 4096. The casts are needed because char may be signed, and a byte above 127 would
        // then turn negative.
        const qint64 pageSize = (quint8(bytes.at(16)) << 8) | quint8(bytes.at(17));
        QVERIFY(bytes.size() > 3 * pageSize);
        // Each case changes the copy in memory. For the page sizes, the bytes 2 and 0 read as 512,
        // a size SQLite allows, while 3 and 0 read as 768, which is no power of two and so not
        // allowed. The last case counts pages from 1: with pages of 4096 bytes, root page 5 starts
        // at 4 * 4096 = 16384.
        if (damage == QLatin1String("cut short"))
            bytes.truncate(qMin<qint64>(50000, bytes.size() / 2));
        else if (damage == QLatin1String("cut to 2000 bytes"))
            bytes.truncate(2000);
        else if (damage == QLatin1String("cut to 100 bytes"))
            bytes.truncate(100);
        else if (damage == QLatin1String("header zeroed"))
            bytes.replace(0, 100, QByteArray(100, '\0'));
        else if (damage == QLatin1String("page size 512"))
            bytes[16] = 2, bytes[17] = 0;
        else if (damage == QLatin1String("page size 768"))
            bytes[16] = 3, bytes[17] = 0;
        else if (damage == QLatin1String("random bytes"))
            for (char &c : bytes)
                c = char(QRandomGenerator::global()->bounded(256));
        else if (damage == QLatin1String("empty"))
            bytes.clear();
        else
            bytes.replace((rootPage - 1) * pageSize, pageSize, QByteArray(pageSize, '\0'));
        // The file is cut to nothing first, so a shorter version leaves no old bytes behind it.
        // The empty case writes 0 bytes, which equals its size and passes too.
        QVERIFY(f.resize(0) && f.seek(0) && f.write(bytes) == bytes.size());
        f.close();
        // Taken from the damaged bytes, not from the original ones. The end of the test compares
        // with it to show that the start neither repaired nor changed the file.
        const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);

        rec().clear();
        TDMServer &dm = inst->restart();
        const QStringList told{QStringLiteral("数据/%1 已损坏，请与服务商联系").arg(file)};
        QCOMPARE(rec().messages(), told);
        QCOMPARE(rec().log.first().kind, RecordingInteraction::Kind::Message);
        // The program ends here; a sign-in tried all the same goes nowhere and tells nothing new.
        QVERIFY(dm.localDamaged());
        {
            TMainWinFrm main;
            TLoginFrm login;
            login.show();
            signIn(login, kPhone, kPwd);
            QVERIFY(!login.signedIn());
            QVERIFY(!main.isVisible());
        }
        // The recorder was not cleared after the restart, so this one list covers both the start
        // and the sign-in attempt.
        QCOMPARE(rec().messages(), told);

        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), digest);
        for (const char *side : {"-wal", "-shm", "-journal"})
            QVERIFY2(!QFileInfo::exists(path + QLatin1String(side)), side);
    }

    // A local file this user may not write, or a folder in its place, through the real start and the
    // sign-in: told once at start, naming it and what is wrong; nobody signs in; nothing is written into
    // the file or made beside it. (As root the mode decides; the start as another user is tst_dmserver's.)
    void unusableFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("told");
        QTest::newRow("tcm.mdb read-only") << "tcm.mdb" << false << "数据/tcm.mdb 无法写入，请检查文件权限";
        QTest::newRow("loc.mdb read-only") << "loc.mdb" << false << "数据/loc.mdb 无法写入，请检查文件权限";
        QTest::newRow("loc.mdb a folder") << "loc.mdb" << true << "数据/loc.mdb 是文件夹，不是数据库文件，请与服务商联系";
    }

    void unusableFile()
    {
        QFETCH(QString, file);
        QFETCH(bool, folder);
        QFETCH(QString, told);
        addUser(kPhone, kPwd, QStringLiteral("管理"), QString());
        quietVersion();
        // The server is stopped before the file is touched, so no open connection keeps working on
        // the old one.
        inst->stopServer();
        const QString path = inst->dataDir() + QLatin1Char('/') + file;
        QByteArray digest;
        if (folder) {
            // The folder is made only if the file could be removed, since both bear the same name.
            QVERIFY(QFile::remove(path) && QDir().mkdir(path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        }
        rec().clear();
        TDMServer &dm = inst->restart();
        QCOMPARE(rec().messages(), QStringList{told});
        QVERIFY(dm.startRefused());
        {
            TMainWinFrm main;
            TLoginFrm login;
            login.show();
            signIn(login, kPhone, kPwd);
            QVERIFY(!login.signedIn());
            QVERIFY(!main.isVisible());
        }
        // Still the one message from the start: the attempt to sign in adds none.
        QCOMPARE(rec().messages(), QStringList{told});
        // An open SQLite database may keep its side files for as long as it is in use, so the
        // server is stopped before they are looked for. Both databases are checked, including the
        // one that was left in order.
        inst->stopServer();
        for (const QString &db : {QStringLiteral("tcm.mdb"), QStringLiteral("loc.mdb")})
            for (const char *side : {"-wal", "-shm", "-journal"})
                QVERIFY2(!QFileInfo::exists(inst->dataDir() + QLatin1Char('/') + db + QLatin1String(side)), side);
        if (!folder) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), digest);
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
    }

    // A clinic file another program holds locked: the sign-in says so within about two seconds (its
    // reads wait that long), naming the file, and signs in once the file is free.
    void fileHeldByAnotherProgram()
    {
        addUser(kPhone, kPwd, QStringLiteral("管理"), QString());
        quietVersion();
        inst->stopServer();
        sqlite3 *other = nullptr;
        const QByteArray path = QFile::encodeName(inst->dataDir() + QStringLiteral("/tcm.mdb"));
        QCOMPARE(sqlite3_open_v2(path.constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // BEGIN EXCLUSIVE takes the lock at once, and the exclusive locking mode keeps it for this
        // connection. The server was stopped above, so nothing competes for the file at this
        // point.
        QCOMPARE(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM sqlite_master;",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        rec().clear();
        QElapsedTimer clock;
        clock.start();
        inst->restart();
        // The start itself says nothing about the lock; the sign-in is where the user hears of it.
        QVERIFY(rec().messages().isEmpty());
        TMainWinFrm main;
        TLoginFrm login;
        login.show();
        signIn(login, kPhone, kPwd);
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("数据/tcm.mdb 正被其他程序使用，请关闭该程序后重试")});
        // From the start to the message; a generous bound for a loaded machine.
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!login.signedIn());
        QVERIFY(login.pnlLogin->isEnabled());
        QCOMPARE(login.pnlLogin->text(), QStringLiteral("登 陆"));

        QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        // In exclusive locking mode the end of a transaction does not give up the lock, so it is
        // closing the connection that frees the file.
        sqlite3_close(other);
        rec().clear();
        // The same dialog and the same running server: no restart is needed once the other program
        // has let go.
        signIn(login, kPhone, kPwd);
        QVERIFY(login.signedIn());
        QVERIFY(rec().messages().isEmpty());
    }

    // The real start-up on a missing knowledge file: told once before the sign-in by the window's data
    // module (the start-up workers do not repeat it), and the line of the load that failed offers its
    // retry, which works once the file is back.
    void missingKnowledgeFile()
    {
        addUser(kPhone, kPwd, QStringLiteral("中医师"), QStringLiteral("诊疗/理疗:1"));
        quietVersion();
        const QString loc = inst->dataDir() + QStringLiteral("/loc.mdb");
        const QString aside = inst->dataDir() + QStringLiteral("/loc.aside");
        QVERIFY(QFile::rename(loc, aside));
        rec().clear();
        inst->restart();
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("缺少loc.mdb文件，请与服务商联系")});

        rec().clear();
        TMainWinFrm main;
        TLoginFrm login;
        login.show();
        signIn(login, kPhone, kPwd);
        QVERIFY(login.signedIn());
        // Waits for both the timer and the loads. No load is replaced in this test, so what the
        // labels show below comes from the real ones.
        QTRY_VERIFY(!main.tmr1->isActive() && !main.loading());
        // Gives events still queued a chance to be handled, so that a late message would be in the
        // recorder before it is found empty.
        QCoreApplication::processEvents();
        QVERIFY2(rec().messages().isEmpty(), qPrintable(rec().messages().join(u'|')));
        QVERIFY(main.pnlLoadData->isVisible());
        QCOMPARE(main.lblReBaseData->text(), QStringLiteral("基础数据读取失败[重新读取]"));
        QVERIFY(main.stepPending(TMainWinFrm::Step::BaseData));
        // The failure stays with its own line; the AI data does not share it and still loads.
        QCOMPARE(main.lblAI->text(), QStringLiteral("AI数据  √"));
        QVERIFY(!main.lblProUpt->text().startsWith(QStringLiteral("读取【")));

        // A retry is the user's own action: its failure is told.
        rec().clear();
        click(main.lblReBaseData);
        // The same sentence may be told more than once during a retry. What counts is that the
        // user hears one thing, so repeats are dropped before counting.
        QStringList told = rec().messages();
        told.removeDuplicates();
        QCOMPARE(told.size(), 1);
        QCOMPARE(main.lblReBaseData->text(), QStringLiteral("基础数据读取失败[重新读取]"));

        // The file returns without a restart, so the retry has to open it by itself.
        QVERIFY(QFile::rename(aside, loc));
        rec().clear();
        click(main.lblReBaseData);
        // Read straight after the click without waiting: a retry runs to its end within the click,
        // unlike the loads at start-up.
        QCOMPARE(main.lblReBaseData->text(), QStringLiteral("基础数据  √"));
        QVERIFY(!main.stepPending(TMainWinFrm::Step::BaseData));
        QVERIFY(rec().messages().isEmpty());
    }

    void demoAccountsLandByRole_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        QTest::newRow("front desk") << "13800000001" << "qt123456" << "tsCustomer" << none;
        QTest::newRow("doctor") << "13800000002" << "ys123456" << "tsRegList" << none;
        QTest::newRow("therapist") << "13800000003" << "ll123456" << "tsRegList" << none;
        QTest::newRow("pharmacy") << "13800000004" << "yf123456" << "tsPharmacy" << none;
        QTest::newRow("manager") << "13800000005" << "gl123456" << "tsHome" << none;
        // Its limited rights do not touch the page it lands on, so it arrives there without a
        // message, unlike the pharmacy account below.
        QTest::newRow("restricted doctor") << "13800000006" << "ys654321" << "tsRegList" << none;
        QTest::newRow("pharmacy without right") << "13800000007" << "yf654321" << "tsAI"
                                                << QStringList{QStringLiteral("无此模块权限")};
    }

    void demoAccountsLandByRole()
    {
        // The accounts the README lists must work on a fresh demo installation.
        QFETCH(QString, phone);
        QFETCH(QString, pwd);
        QFETCH(QString, page);
        QFETCH(QStringList, messages);
        TestInstall demo(TestInstall::Options{true});
        QVERIFY2(demo.ok(), qPrintable(demo.error()));
        Settings(demo.dir()).setVersionDate(Clock::today().toString(QStringLiteral("yyyyMMdd")));
        TMainWinFrm main;
        // The loads are replaced because this test is about the accounts and their pages;
        // demoDoctorSignsInAndLoads covers the real ones.
        main.setStepLoader(TMainWinFrm::Step::BaseData, [] { return true; });
        main.setStepLoader(TMainWinFrm::Step::Herb, [] { return true; });
        main.setStepLoader(TMainWinFrm::Step::AI, [] { return true; });
        TLoginFrm login;
        login.show();
        demo.recorder().clear();
        signIn(login, phone, pwd);
        QVERIFY(login.signedIn());
        QCOMPARE(demo.recorder().messages(), messages);
        QCOMPARE(main.pgMain->currentWidget()->objectName(), page);
        QCOMPARE(main.ShopName, QStringLiteral("维恩示范中医诊所"));
    }

    void passwordChangeOfVanishedAccount()
    {
        addUser(kPhone, kPwd, QStringLiteral("管理"), QString());
        quietVersion();
        TMainWinFrm main;
        TLoginFrm login;
        login.show();
        signIn(login, kPhone, kPwd);
        // Removed after the sign-in, so the window still holds the id of an account that is no
        // longer there.
        QVERIFY(inst->exec(QStringLiteral("remote_tcm"), QStringLiteral("DELETE FROM \"user\"")));
        rec().clear();
        // The old password matches the one typed and the new one is long enough, so the checks on
        // the input pass and it is the saving that fails. An update that reaches no row must not
        // be reported as saved.
        QCOMPARE(PasswordChange::save(kPwd, QStringLiteral("newpass1"), login.typedPassword(), main.UserId),
                 QStringLiteral("保存失败"));
    }
};

// The dialogs are widgets and need a QApplication, which this macro creates.
QTEST_MAIN(TstLogin)
#include "tst_login.moc"
