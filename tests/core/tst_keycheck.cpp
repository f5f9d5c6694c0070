// The key of server.ini against the clinic file: a wrong key stops the sign-in before anything is
// written; the right one signs in, and an installation made before the check value gets one.
#include "common/TestInstall.h"
#include "core/KeyCheck.h"
#include "core/LoginLogic.h"
#include "core/PasswordHash.h"

#include <QtTest>

namespace {
const QString kOtherKey = QStringLiteral("OtherKey-VORN-2025-zyxwv");
const QString kPhone = QStringLiteral("13800000009");
const QString kPwd = QStringLiteral("mima1234");

bool hasCheckValue(TestInstall &inst)
{
    return inst.count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'cipher_check'")) == 1
           && inst.count(QStringLiteral("SELECT COUNT(*) FROM cipher_check")) == 1;
}
}

class TstKeyCheck : public QObject {
    Q_OBJECT

private slots:
    // Signed in first under a wrong key, then the right one, then the wrong one again (refused by the
    // check value by then): a new installation (check value from the setup) and older ones without it,
    // judged by the enciphered values they hold.
    void twoKeys_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("older");      // made before the check value
        QTest::addColumn<QString>("arrange");  // a customer row of the clinic file
        QTest::newRow("new installation") << false << false << QString();
        QTest::newRow("older demo clinic") << true << true << QString();
        QTest::newRow("older clinic, a customer") << false << true << QStringLiteral("customer");
        QTest::newRow("older clinic, a control character stored") << false << true << QStringLiteral("control");
    }

    void twoKeys()
    {
        QFETCH(bool, demo);
        QFETCH(bool, older);
        QFETCH(QString, arrange);
        TestInstall::Options o;
        o.demo = demo;
        TestInstall inst(o);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(hasCheckValue(inst));
        if (older)
            QVERIFY(inst.exec(QStringLiteral("tcm"), QStringLiteral("DROP TABLE cipher_check")));
        const FieldCipher &right = inst.dm().cipher();
        const QString storedPwd = right.EnCrypt(kPwd);
        QVERIFY(inst.exec(QStringLiteral("remote_tcm"),
                          QStringLiteral("INSERT INTO \"user\" (shopId, shopName, userid, pwd, name, power, role) "
                                         "VALUES (1, '仁心堂', ?, ?, '张医生', '', '管理')"),
                          {kPhone, storedPwd}));
        if (!arrange.isEmpty())
            QVERIFY(inst.exec(QStringLiteral("tcm"),
                              QStringLiteral("INSERT INTO pat (shopId, name, tel, tel1, address) VALUES (1, ?, ?, ?, ?)"),
                              {QStringLiteral("李四"), right.EnCrypt(QStringLiteral("13900005678")), 5678,
                               right.EnCrypt(arrange == QLatin1String("control") ? QStringLiteral("城南路\f1号")
                                                                                : QStringLiteral("北京市朝阳区"))}));
        const int customers = inst.count(QStringLiteral("SELECT COUNT(*) FROM pat"));
        const auto pwd = [&] {
            const auto r = inst.query(QStringLiteral("remote_tcm"), QStringLiteral("SELECT pwd FROM \"user\" WHERE userid = ?"), {kPhone});
            return r && r->rowCount() == 1 ? r->text(0, 0) : QString();
        };

        // A wrong key: refused before the account is read; nothing written, no check value taken from it.
        QVERIFY(inst.setKey(kOtherKey));
        inst.recorder().clear();
        QCOMPARE(KeyCheck::verify(inst.dm()), KeyCheck::kMsgMismatch);
        QCOMPARE(SignIn::authenticate(kPhone, kPwd, nullptr), SignIn::Outcome::KeyMismatch);
        QCOMPARE(hasCheckValue(inst), !older);
        QCOMPARE(pwd(), storedPwd);
        QCOMPARE(inst.count(QStringLiteral("SELECT COUNT(*) FROM pat")), customers);
        QCOMPARE(inst.recorder().messages(), QStringList());

        // The right key signs in (the older password becomes a hash) and leaves the check value.
        QVERIFY(inst.setKey(QString::fromLatin1(TestInstall::Key)));
        SignedInUser user;
        QCOMPARE(SignIn::authenticate(kPhone, kPwd, &user), SignIn::Outcome::Ok);
        QCOMPARE(user.name, QStringLiteral("张医生"));
        QVERIFY(hasCheckValue(inst));
        QVERIFY(PasswordHash::verify(kPwd, pwd(), inst.dm().cipher()));
        QCOMPARE(inst.recorder().messages(), QStringList());

        // From now on the check value decides, whatever the other rows hold.
        QVERIFY(inst.exec(QStringLiteral("tcm"), QStringLiteral("DELETE FROM pat")));
        QVERIFY(inst.setKey(kOtherKey));
        QCOMPARE(SignIn::authenticate(kPhone, kPwd, nullptr), SignIn::Outcome::KeyMismatch);
        QVERIFY(inst.setKey(QString::fromLatin1(TestInstall::Key)));
        QCOMPARE(SignIn::authenticate(kPhone, kPwd, nullptr), SignIn::Outcome::Ok);
    }

    // An older file with nothing enciphered yet (a telephone stored as it stands says nothing about the
    // key): no key is refused and no check value taken, until a value to judge by is there.
    void nothingToJudgeBy()
    {
        TestInstall inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(inst.exec(QStringLiteral("tcm"), QStringLiteral("DROP TABLE cipher_check")));
        for (const char *table : {"aliases", "ope_acu", "ope", "acu"})
            QVERIFY(inst.exec(QStringLiteral("tcm"), QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
        QVERIFY(inst.exec(QStringLiteral("loc"), QStringLiteral("DELETE FROM aliases")));
        QVERIFY(inst.exec(QStringLiteral("tcm"), QStringLiteral("INSERT INTO pat (shopId, name, tel, tel1) VALUES (1, '李四', '13900005678', 5678)")));
        QVERIFY(inst.setKey(kOtherKey));
        QCOMPARE(KeyCheck::verify(inst.dm()), QString());
        QVERIFY(!hasCheckValue(inst));
        QVERIFY(inst.setKey(QString::fromLatin1(TestInstall::Key)));
        QVERIFY(inst.exec(QStringLiteral("tcm"), QStringLiteral("UPDATE pat SET address = ?"), {inst.dm().cipher().EnCrypt(QStringLiteral("北京"))}));
        QCOMPARE(KeyCheck::verify(inst.dm()), QString());
        QVERIFY(hasCheckValue(inst));
    }

    // A check value that does not decipher under the key, or deciphers to another text, is a wrong key;
    // one that is no cipher text at all, or a check table without its columns, is damaged and said so,
    // never in the database's words. Nobody signs in either way.
    void foreignCheckValue_data()
    {
        QTest::addColumn<QString>("table");  // the check table made anew; empty: the setup's
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("message");
        const QString right = FieldCipher(QString::fromLatin1(TestInstall::Key)).EnCrypt(KeyCheck::kProbe);
        QTest::newRow("another key's") << QString() << FieldCipher(kOtherKey).EnCrypt(KeyCheck::kProbe) << KeyCheck::kMsgMismatch;
        QTest::newRow("another text") << QString()
                                      << FieldCipher(QString::fromLatin1(TestInstall::Key)).EnCrypt(QStringLiteral("别的文字"))
                                      << KeyCheck::kMsgMismatch;
        QTest::newRow("no cipher text") << QString() << QStringLiteral("VORN") << KeyCheck::kMsgDamaged;
        QTest::newRow("cut short") << QString() << right.left(right.size() - 1) << KeyCheck::kMsgDamaged;
        QTest::newRow("empty") << QStringLiteral("id INTEGER PRIMARY KEY, probe TEXT") << QString() << KeyCheck::kMsgDamaged;
        QTest::newRow("no probe column") << QStringLiteral("id INTEGER PRIMARY KEY, value TEXT") << QString()
                                         << KeyCheck::kMsgDamaged;
    }

    void foreignCheckValue()
    {
        QFETCH(QString, table);
        QFETCH(QString, probe);
        QFETCH(QString, message);
        TestInstall inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(inst.exec(QStringLiteral("remote_tcm"),
                          QStringLiteral("INSERT INTO \"user\" (shopId, shopName, userid, pwd, name, power, role) "
                                         "VALUES (1, '仁心堂', ?, ?, '张医生', '', '管理')"),
                          {kPhone, PasswordHash::hash(kPwd)}));
        if (!table.isEmpty()) {
            QVERIFY(inst.exec(QStringLiteral("tcm"), QStringLiteral("DROP TABLE cipher_check")));
            QVERIFY(inst.exec(QStringLiteral("tcm"), QStringLiteral("CREATE TABLE cipher_check (%1)").arg(table)));
            QVERIFY(inst.exec(QStringLiteral("tcm"), QStringLiteral("INSERT INTO cipher_check (id) VALUES (1)")));
        } else {
            QVERIFY(inst.exec(QStringLiteral("tcm"), QStringLiteral("UPDATE cipher_check SET probe = ? WHERE id = 1"), {probe}));
        }
        QCOMPARE(KeyCheck::verify(inst.dm()), message);
        QCOMPARE(SignIn::authenticate(kPhone, kPwd, nullptr),
                 message == KeyCheck::kMsgDamaged ? SignIn::Outcome::KeyDamaged : SignIn::Outcome::KeyMismatch);
        QVERIFY2(inst.recorder().messages().isEmpty(), qPrintable(inst.recorder().messages().join(u'|')));
        if (table.isEmpty())
            QCOMPARE(inst.text(QStringLiteral("SELECT probe FROM cipher_check")), probe);
    }
};

QTEST_GUILESS_MAIN(TstKeyCheck)
#include "tst_keycheck.moc"
