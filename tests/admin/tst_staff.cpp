// Staff accounts of the settings form: rights list, commission tiers, the editors' checks, and saving
// through the form on the embedded catalog and, when $VORN_TEST_PG names a server, on PostgreSQL.
#include "admin/SetParam.h"
#include "admin/SetParamLogic.h"
#include "common/InstallFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "core/DbColumns.h"
#include "core/Figures.h"
#include "core/LoginLogic.h"
#include "core/Money.h"
#include "core/PasswordHash.h"
#include "core/Panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QRegularExpression>
#include <QtTest>

using namespace SetParamLogic;
using testsupport::click;

namespace {
const QString kShop = QStringLiteral("7");
const QString kPhone = QStringLiteral("13900000011");
const QString kPwd = QStringLiteral("mima2024");

// Each text is "from,to,percent". value() gives an empty string for a missing part, so "0,5000,"
// becomes a tier without a percent and ",," a wholly blank one, as rows left unfilled in the form
// would be.
QList<Tier> tiers(const QStringList &rows)
{
    QList<Tier> out;
    for (const QString &r : rows) {
        const QStringList p = r.split(QLatin1Char(','));
        out << Tier{p.value(0), p.value(1), p.value(2)};
    }
    return out;
}

// An account that passes checkAccount as it stands, so a test can spoil one field and know where
// the message comes from. Id 0 means a new account, another id a stored one. Rights and tiers stay
// empty unless the test sets them.
Account account(qlonglong id = 0)
{
    Account a;
    a.id = id;
    a.name = QStringLiteral("李娜");
    a.gender = QStringLiteral("女");
    a.phone = kPhone;
    a.password = kPwd;
    a.fee = QStringLiteral("0");
    a.role = QStringLiteral("中医师");
    return a;
}
} // namespace

class TestStaff : public QObject, public InstallFixture {
    Q_OBJECT

private:
    // Called by the tests themselves and not from an init slot, because the engine comes from the
    // data row and the tests of pure logic need no installation.
    void open(const QString &engine)
    {
        inst = std::make_unique<TestInstall>(TestInstall::Options{false, engine});
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
    }
    // Searches by telephone alone, without the clinic, so it also finds a row that another clinic
    // stored. The table name is quoted because user is a reserved word in PostgreSQL.
    std::optional<DbResult> userRow(const QString &phone)
    {
        return inst->query(QStringLiteral("remote_tcm"),
                           QStringLiteral("SELECT id, shopId, shopName, name, gender, pwd, fee, power, per, \"role\" "
                                          "FROM \"user\" WHERE userid = ?"),
                           {phone});
    }
    // Leaves rights and tiers alone; the test sets those itself. The password is a parameter so
    // that newAccount can begin with one that is refused.
    void fillEditors(TSetParamFrm &f, const QString &pwd)
    {
        f.edtTel1->setText(kPhone);
        f.edtPwd1->setText(pwd);
        f.edtName1->setText(QStringLiteral("李娜"));
        f.cbbGender1->setCurrentText(QStringLiteral("女"));
        f.edtFee->setText(QStringLiteral("15"));
        f.cbbRole->setCurrentText(QStringLiteral("中医师"));
    }
    // Writes into existing cells: the form must already have put an item in these three columns,
    // since QTableWidget::item gives null for a cell without one.
    void typeTier(TSetParamFrm &f, int row, const QString &tier)
    {
        const QStringList p = tier.split(QLatin1Char(','));
        for (int c = 0; c < 3; ++c)
            f.sgPer->item(row, c)->setText(p.value(c));
    }

private slots:
    // QtTest does not run a slot ending in _data as a test. The tests that need a server have a
    // data slot of their own that calls this one, and so run once per engine.
    void engines_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &e : TestInstall::engines())
            QTest::newRow(qPrintable(e)) << e;
    }

    // Also runs after tests that opened nothing; resetting an empty pointer does nothing.
    void cleanup() { inst.reset(); }

    void rightsList_data()
    {
        QTest::addColumn<QList<bool>>("ticked");
        QTest::addColumn<QString>("power");
        QTest::newRow("treatment and fee") << QList<bool>{true, false, true, false, false, false, false}
                                           << "诊疗/理疗:1,药房管理:0,收费:1,价格维护:0,日报表:0,员工管理:0,年报表:0";
        QTest::newRow("none") << QList<bool>(7, false)
                              << "诊疗/理疗:0,药房管理:0,收费:0,价格维护:0,日报表:0,员工管理:0,年报表:0";
        QTest::newRow("all") << QList<bool>(7, true)
                             << "诊疗/理疗:1,药房管理:1,收费:1,价格维护:1,日报表:1,员工管理:1,年报表:1";
    }
    // Checks both directions with the same row: the ticks give the text and the text gives the
    // ticks back. A caption changed in just one of the two functions would fail here.
    void rightsList()
    {
        QFETCH(QList<bool>, ticked);
        QFETCH(QString, power);
        QCOMPARE(powerList(ticked), power);
        QCOMPARE(tickedBoxes(power), ticked);
    }

    void rightsFromStoredList()
    {
        // A missing entry leaves its box unticked; an unknown caption ticks nothing; order is free.
        const QList<bool> t = tickedBoxes(QStringLiteral("年报表:1,收费:0,挂号:1,诊疗/理疗:1"));
        // 诊疗/理疗:1 ticks index 0 and 年报表:1 index 6, though they come last and first in the text.
        // The parentheses keep the commas of the list from being taken as macro arguments.
        QCOMPARE(t, (QList<bool>{true, false, false, false, false, false, true}));
    }

    // An empty message means the tiers are accepted, and text is then the form in which they are
    // stored. Refused rows leave text empty.
    void commissionTiers_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("two tiers") << QStringList{"0,5000,5", "5000,10000,8"} << "" << "0,5000,5|5000,10000,8";
        QTest::newRow("falling from") << QStringList{"1000,5000,5", "800,8000,8"} << kMsgRangeOrder << "";
        // The 900 is above the 0 just before it and is refused all the same: it is compared with
        // 1000, the last "from" that is not 0.
        QTest::newRow("from 0 not compared") << QStringList{"1000,5000,5", "0,300,2", "900,8000,8"} << kMsgRangeOrder << "";
        QTest::newRow("to equals from") << QStringList{"500,500,5"} << kMsgRangeOrder << "";
        // An unreadable upper bound gets the message about the range, while an unreadable lower
        // bound or percent gets the one about numbers. The "nan to" row below follows the same
        // rule.
        QTest::newRow("unreadable to") << QStringList{"500,abc,5"} << kMsgRangeOrder << "";
        QTest::newRow("unreadable from") << QStringList{"abc,5000,5"} << kMsgTierNumber << "";
        QTest::newRow("unreadable percent") << QStringList{"0,5000,5%"} << kMsgTierNumber << "";
        // The upper limit belongs to the range: 100 passes and 100.5 does not.
        QTest::newRow("percent 100") << QStringList{"0,100,100"} << "" << "0,100,100";
        QTest::newRow("percent 100.5") << QStringList{"0,100,100.5"} << kMsgPercent << "";
        // A row with a blank cell is dropped without a message and the complete row after it is
        // kept, so one unfinished row does not block the save.
        QTest::newRow("incomplete row left out") << QStringList{"0,5000,", "5000,9000,3"} << "" << "5000,9000,3";
        QTest::newRow("none") << QStringList{",,", ",,"} << "" << "";
        // Junk typed into the tiers: refused with its reason, never stored to be paid out.
        QTest::newRow("negative percent") << QStringList{"0,5000,-50"} << Figures::kMsgPercentRange << "";
        // This sign is the typographic minus, not the hyphen of the row above. It is still read as
        // a negative number, so the message names the range and not an unreadable figure.
        QTest::newRow("minus sign percent") << QStringList{"0,5000,−50"} << Figures::kMsgPercentRange << "";
        QTest::newRow("nan percent") << QStringList{"0,5000,nan"} << kMsgTierNumber << "";
        QTest::newRow("percent places") << QStringList{"0,5000,5.555"} << Figures::kMsgPercentPlaces << "";
        QTest::newRow("negative from") << QStringList{"-50,5000,5"} << kMsgTierNegative << "";
        QTest::newRow("exponent from") << QStringList{"1e9,5000,5"} << kMsgTierNumber << "";
        QTest::newRow("letters from") << QStringList{"abc,5000,5"} << kMsgTierNumber << "";
        // This is the largest signed 64-bit value, so it would still fit a qlonglong; the 20
        // digits of the next row would not. Both get the same message about size.
        QTest::newRow("19 digits to") << QStringList{"0,9223372036854775807,5"} << Money::kMsgTooLarge << "";
        QTest::newRow("20 digits from") << QStringList{"99999999999999999999,5000,5"} << Money::kMsgTooLarge << "";
        QTest::newRow("cents in from") << QStringList{"150.555,5000,5"} << Figures::kMsgCents << "";
        QTest::newRow("nan to") << QStringList{"0,nan,5"} << kMsgRangeOrder << "";
        // The digits are full-width but the commas are plain ones, because tiers() splits at the
        // plain comma. The stored text has ordinary digits.
        QTest::newRow("full-width") << QStringList{"０,５０００,１２.５"} << "" << "0,5000,12.5";
    }
    void commissionTiers()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, message);
        QFETCH(QString, text);
        // The marker shows that an accepted list is really written to out: for the row "none" the
        // right result is an empty string, which an untouched empty variable would match too.
        QString out = QStringLiteral("<unset>");
        QCOMPARE(checkTiers(tiers(rows), &out), message);
        if (message.isEmpty())
            QCOMPARE(out, text);
        // The stored text, parsed and checked again, must come out unchanged, so loading and
        // saving an account does not alter its tiers. For refused rows text is empty, and this
        // checks that no tiers at all are accepted.
        QCOMPARE(checkTiers(parseTiers(text), &out), QString());
        QCOMPARE(out, text);
    }

    void accountChecks_data()
    {
        QTest::addColumn<int>("field"); // 0 name 1 gender 2 phone 3 password 4 fee 5 role
        QTest::addColumn<QString>("value");
        QTest::addColumn<qlonglong>("id");
        QTest::addColumn<QString>("message");
        QTest::newRow("passes") << -1 << "" << 0LL << "";
        QTest::newRow("no name") << 0 << "" << 0LL << kMsgNoName;
        QTest::newRow("no gender") << 1 << "" << 0LL << kMsgNoGender;
        QTest::newRow("no phone") << 2 << "" << 0LL << kMsgNoPhone;
        // The telephone is the sign-in name, under the rule vorn-setup keeps for the first account.
        QTest::newRow("phone 12900000012") << 2 << "12900000012" << 0LL << kMsgBadPhone;
        QTest::newRow("phone of 10 digits") << 2 << "1390000001" << 0LL << kMsgBadPhone;
        QTest::newRow("phone of 12 digits") << 2 << "139000000111" << 0LL << kMsgBadPhone;
        QTest::newRow("phone with a letter") << 2 << "1390000001a" << 0LL << kMsgBadPhone;
        QTest::newRow("phone with blanks") << 2 << "139 0000 0011" << 0LL << kMsgBadPhone;
        // Full-width digits are refused here but accepted in the fee further down. The telephone
        // has to be typed exactly as it will be stored and searched for.
        QTest::newRow("phone in full-width digits") << 2 << "１３９００００００１１" << 0LL << kMsgBadPhone;
        QTest::newRow("phone 19900000000") << 2 << "19900000000" << 0LL << "";
        // A stored account made before the rule keeps its telephone: the save never rewrites it.
        QTest::newRow("stored landline") << 2 << "0571-8888888" << 5LL << "";
        QTest::newRow("stored without phone") << 2 << "" << 5LL << kMsgNoPhone;
        QTest::newRow("new without password") << 3 << "" << 0LL << kMsgNoPwd;
        QTest::newRow("stored keeps its password") << 3 << "" << 5LL << "";
        QTest::newRow("five characters") << 3 << "12345" << 0LL << kMsgShortPwd;
        // A stored account may leave the password empty to keep it, but once something is typed
        // the minimum length holds as for a new account.
        QTest::newRow("five characters, stored") << 3 << "12345" << 5LL << kMsgShortPwd;
        QTest::newRow("six blanks") << 3 << "      " << 0LL << kMsgShortPwd;
        // Eight characters with the blanks, five without them: the length is counted after
        // trimming, which is also why six blanks are too short.
        QTest::newRow("five characters padded") << 3 << " 12345  " << 5LL << kMsgShortPwd;
        QTest::newRow("fee -5") << 4 << "-5" << 0LL << kMsgFee;
        // The fee is a whole number; 0 is allowed, a fraction or an empty field is not.
        QTest::newRow("fee 1.5") << 4 << "1.5" << 0LL << kMsgFee;
        QTest::newRow("fee empty") << 4 << "" << 0LL << kMsgFee;
        QTest::newRow("fee 0") << 4 << "0" << 0LL << "";
        QTest::newRow("fee 19 digits") << 4 << "9223372036854775807" << 0LL << Money::kMsgTooLarge;
        QTest::newRow("fee nan") << 4 << "nan" << 0LL << kMsgFee;
        QTest::newRow("fee full-width") << 4 << "１２" << 0LL << "";
        // The role has to be one of the known ones; a free text such as 医生 is refused.
        QTest::newRow("role typed") << 5 << "医生" << 0LL << kMsgRole;
        QTest::newRow("role 管理") << 5 << "管理" << 0LL << "";
    }
    void accountChecks()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(qlonglong, id);
        QFETCH(QString, message);
        Account a = account(id);
        // The order of these pointers is the numbering of the field column in the data table, so
        // the two must change together. Field -1 leaves the account as it is.
        QString *fields[] = {&a.name, &a.gender, &a.phone, &a.password, &a.fee, &a.role};
        if (field >= 0)
            *fields[field] = value;
        QCOMPARE(checkAccount(a), message);
    }

    // The case that once failed: a new account with 诊疗/理疗 and 收费, saved through the form, signs in; saving it
    // again is a duplicate; a short password and falling tiers are refused with nothing written.
    void newAccount_data() { engines_data(); }
    void newAccount()
    {
        QFETCH(QString, engine);
        open(engine);
        TSetParamFrm f;
        f.ShopId = kShop;
        f.ShopName = QStringLiteral("仁心堂");
        f.show();
        f.showStaff();
        QVERIFY(f.pgParam->isTabVisible(f.pgParam->indexOf(f.tsUser)));
        QVERIFY(!f.pgParam->isTabVisible(f.pgParam->indexOf(f.tsHerb)));
        QCOMPARE(f.pgParam->currentWidget(), f.tsUser);

        fillEditors(f, QStringLiteral("12345"));
        // The index of a box is its place in the rights text, so 0 and 2 come back below as
        // 诊疗/理疗:1 and 收费:1.
        f.chkPower[0]->setChecked(true); // 诊疗/理疗
        f.chkPower[2]->setChecked(true); // 收费
        click(f.pnl1);
        QCOMPARE(rec().messages(), QStringList{kMsgShortPwd});

        rec().clear();
        // With the password put right, the tiers are the one thing left to refuse: the second
        // starts at 800, below the 1000 of the first.
        f.edtPwd1->setText(kPwd);
        typeTier(f, 0, QStringLiteral("1000,5000,5"));
        typeTier(f, 1, QStringLiteral("800,8000,8"));
        click(f.pnl1);
        QCOMPARE(rec().messages(), QStringList{kMsgRangeOrder});
        // One look at the table covers both refusals above, the short password and the falling
        // tiers.
        QCOMPARE(userRow(kPhone)->rowCount(), 0);

        rec().clear();
        // A tier may start where the one before it ends: 5000 closes the first row and opens the
        // second.
        typeTier(f, 1, QStringLiteral("5000,8000,8"));
        click(f.pnl1);
        QCOMPARE(rec().messages(), QStringList{kMsgSaved});
        const auto row = userRow(kPhone);
        QVERIFY(row && row->rowCount() == 1);
        const DbColumns rowCols(*row);
        QCOMPARE(rowCols.text(0, "power"), QStringLiteral("诊疗/理疗:1,药房管理:0,收费:1,价格维护:0,日报表:0,员工管理:0,年报表:0"));
        QCOMPARE(rowCols.text(0, "per"), QStringLiteral("1000,5000,5|5000,8000,8"));
        QCOMPARE(rowCols.toInt(0, "shopId"), 7);
        QCOMPARE(rowCols.text(0, "shopName"), QStringLiteral("仁心堂"));
        QCOMPARE(rowCols.text(0, "role"), QStringLiteral("中医师"));
        QCOMPARE(rowCols.toInt(0, "fee"), 15);
        const QString stored = rowCols.text(0, "pwd");
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(!stored.contains(kPwd));
        // The list is read again and shows the account, without a password anywhere.
        QCOMPARE(f.sgUser->item(0, 0)->text(), QStringLiteral("李娜"));
        QCOMPARE(f.sgUser->item(0, 3)->text(), kPhone);

        SignedInUser user;
        // Signs in with the typed password against the stored hash, which proves that saving and
        // signing in agree on its form.
        QCOMPARE(SignIn::authenticate(kPhone, kPwd, &user), SignIn::Outcome::Ok);
        QCOMPARE(user.power, rowCols.text(0, "power"));
        QCOMPARE(user.shopId, kShop);

        rec().clear();
        // The editors still hold the account just saved. The second click is taken as another new
        // account and not as an update, hence the duplicate.
        click(f.pnl1);
        QCOMPARE(rec().messages(), QStringList{kMsgDuplicate});
        QCOMPARE(userRow(kPhone)->rowCount(), 1);
        testsupport::grabIfAsked(&f, QStringLiteral("staff"));
    }

    // A stored account: the password edit stays empty and an empty one keeps the stored hash; the phone
    // stays; a typed password replaces the hash.
    void editAccount_data() { engines_data(); }
    void editAccount()
    {
        QFETCH(QString, engine);
        open(engine);
        bool saved = false;
        Account a = account();
        // Three flags for seven boxes: the rest of the list is left out, and the form below shows
        // the first and third box ticked.
        a.power = powerList({true, false, true});
        a.per = QStringLiteral("0,5000,5");
        // Stored through save() directly, so the form meets an account that it did not enter
        // itself.
        QCOMPARE(save(inst->dm(), a, kShop, QStringLiteral("仁心堂"), &saved), kMsgSaved);
        const QString hashBefore = DbColumns(*userRow(kPhone)).text(0, "pwd");

        TSetParamFrm f;
        f.ShopId = kShop;
        f.show();
        // Called directly, so the test need not wait for a timer. The two rows are the stored
        // account and an empty one.
        f.tmr1Timer();
        QCOMPARE(f.sgUser->rowCount(), 2);
        // An empty row changes nothing.
        f.sgUser->setCurrentCell(1, 0);
        f.sgUserClick();
        QCOMPARE(f.edtName1->text(), QString());
        QCOMPARE(f.editingUser(), 0);

        f.sgUser->setCurrentCell(0, 0);
        f.sgUserClick();
        QCOMPARE(f.edtName1->text(), QStringLiteral("李娜"));
        QCOMPARE(f.edtTel1->text(), kPhone);
        QVERIFY(f.edtTel1->isReadOnly());
        QCOMPARE(f.edtPwd1->text(), QString());
        QVERIFY(f.editingUser() > 0);
        QVERIFY(f.chkPower[0]->isChecked() && !f.chkPower[1]->isChecked() && f.chkPower[2]->isChecked());
        QCOMPARE(f.sgPer->item(0, 1)->text(), QStringLiteral("5000"));
        QCOMPARE(f.cbbRole->currentText(), QStringLiteral("中医师"));

        f.edtName1->setText(QStringLiteral("李娜娜"));
        // setText also works on a read-only edit, so this gets past the lock of the field. The row
        // must still be found under kPhone afterwards, which shows that the update leaves the
        // telephone out.
        f.edtTel1->setText(QStringLiteral("13900000099"));
        f.chkPower[6]->setChecked(true);
        click(f.pnl1);
        QCOMPARE(rec().messages(), QStringList{kMsgSaved});
        auto row = userRow(kPhone);
        QVERIFY(row && row->rowCount() == 1);
        const DbColumns rowCols(*row);
        QCOMPARE(rowCols.text(0, "name"), QStringLiteral("李娜娜"));
        QCOMPARE(rowCols.text(0, "pwd"), hashBefore);
        QVERIFY(rowCols.text(0, "power").endsWith(QStringLiteral("年报表:1")));
        QCOMPARE(f.sgUser->item(0, 3)->text(), kPhone);

        rec().clear();
        f.edtPwd1->setText(QStringLiteral("xinmima99"));
        click(f.pnl1);
        QCOMPARE(rec().messages(), QStringList{kMsgSaved});
        QCOMPARE(SignIn::authenticate(kPhone, QStringLiteral("xinmima99"), nullptr), SignIn::Outcome::Ok);
        // The old password has to stop working; the check above alone would not show that the hash
        // was replaced.
        QCOMPARE(SignIn::authenticate(kPhone, kPwd, nullptr), SignIn::Outcome::WrongCredentials);

        // "清除" starts a new account; gender, rights and tiers stay.
        f.pnl21Click();
        QCOMPARE(f.editingUser(), 0);
        QCOMPARE(f.edtName1->text(), QString());
        QVERIFY(!f.edtTel1->isReadOnly());
        QVERIFY(f.chkPower[6]->isChecked());
    }

    // An update names the clinic too: an account of another clinic is not changed from this one.
    void updateKeyedByClinic()
    {
        open(QStringLiteral("sqlite"));
        bool saved = false;
        QCOMPARE(save(inst->dm(), account(), QStringLiteral("8"), QStringLiteral("别家"), &saved), kMsgSaved);
        const qlonglong other = DbColumns(*userRow(kPhone)).value(0, "id").toLongLong();
        Account a = account(other);
        a.name = QStringLiteral("改名");
        // The id is right but the clinic is 7 where the row belongs to 8, so the update matches no
        // row. That counts as a failure, not as a save with nothing to do.
        QCOMPARE(save(inst->dm(), a, kShop, QString(), &saved), kMsgFailed);
        QVERIFY(!saved);
        QCOMPARE(DbColumns(*userRow(kPhone)).text(0, "name"), QStringLiteral("李娜"));
    }

    // The telephone passes the test of this clinic but the unique key refuses it (another desk or
    // clinic stored it first): the real reason is told, on either engine, and the failed statement is
    // rolled back without a warning about an aborted transaction.
    void uniqueKeyConflict_data() { engines_data(); }
    void uniqueKeyConflict()
    {
        QFETCH(QString, engine);
        open(engine);
        // Set after open(), so that warnings from starting the installation do not count. From
        // here on a matching warning fails the test even if each comparison holds.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("transaction|free statement"),
                                                QRegularExpression::CaseInsensitiveOption));
        bool saved = false;
        QCOMPARE(save(inst->dm(), account(), QStringLiteral("8"), QStringLiteral("别家"), &saved), kMsgSaved);
        // Set to true by hand, so that the check below proves that save() itself clears the flag
        // when it is refused.
        saved = true;
        QCOMPARE(save(inst->dm(), account(), kShop, QStringLiteral("仁心堂"), &saved), kMsgDuplicate);
        QVERIFY(!saved);
        QCOMPARE(userRow(kPhone)->rowCount(), 1);
        QCOMPARE(DbColumns(*userRow(kPhone)).toInt(0, "shopId"), 8);
        // The connection is usable afterwards.
        Account other = account();
        other.phone = QStringLiteral("13900000012");
        // PostgreSQL refuses further statements in a transaction that has failed until it is
        // rolled back, so this second insert would not succeed if the conflict had left one open.
        QCOMPARE(save(inst->dm(), other, kShop, QStringLiteral("仁心堂"), &saved), kMsgSaved);
    }

    // The duplicate test cannot be read: nothing is inserted and no success is reported.
    void duplicateReadFails()
    {
        open(QStringLiteral("sqlite"));
        // The server is stopped before the file is removed: a process that still has the database
        // open could go on using it, or keep it from being deleted. The restarted server then
        // meets the missing catalog.
        inst->stopServer();
        QVERIFY(QFile::remove(inst->dataDir() + QStringLiteral("/remote/tcm.db")));
        inst->restart();
        bool saved = true;
        // save() returns no text of its own here, yet one message is recorded: the failed read has
        // already been reported, and a second message would only repeat it.
        QCOMPARE(save(inst->dm(), account(), kShop, QString(), &saved), QString());
        QVERIFY(!saved);
        QCOMPARE(rec().messages().size(), 1);
        QVERIFY(!rec().messages().contains(kMsgSaved));
    }
};

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestStaff)
#include "tst_staff.moc"
