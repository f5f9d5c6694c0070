#include "core/FieldCipher.h"
#include "core/PasswordHash.h"

#include <QRegularExpression>
#include <openssl/evp.h>
#include <QtTest>

class TestPasswordHash : public QObject {
    Q_OBJECT
    FieldCipher cipher{QStringLiteral("TestKey-VORN-2024-abcde")};

private slots:
    void format()
    {
        const QString h = PasswordHash::hash(QStringLiteral("abc123"));
        static const QRegularExpression re(
            QStringLiteral("^\\$pbkdf2-sha256\\$600000\\$[A-Za-z0-9+/=]{24}\\$[A-Za-z0-9+/=]{44}$"));
        QVERIFY2(re.match(h).hasMatch(), qPrintable(h));
        QVERIFY(PasswordHash::isHash(h));
        QVERIFY(!PasswordHash::needsRehash(h));
        // A fresh salt every time: equal passwords never give equal stored values.
        QVERIFY(PasswordHash::hash(QStringLiteral("abc123")) != h);
    }

    void verify_data()
    {
        QTest::addColumn<QString>("stored");  // "hash:<pwd>", "cipher:<pwd>" or the stored text itself
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<bool>("rehash");
        QTest::newRow("hash, same") << "hash:abc123" << "abc123" << true << false;
        QTest::newRow("hash, other") << "hash:abc123" << "abc124" << false << false;
        QTest::newRow("hash, blanks count") << "hash: abc123 " << "abc123" << false << false;
        QTest::newRow("hash, blanks typed") << "hash: abc123 " << " abc123 " << true << false;
        QTest::newRow("hash, outside GBK") << "hash:密码😀" << "密码😀" << true << false;
        QTest::newRow("older cipher row") << "cipher:abc123" << "abc123" << true << true;
        QTest::newRow("older cipher row, other") << "cipher:abc123" << "abc124" << false << true;
        QTest::newRow("fewer iterations") << "$pbkdf2-sha256$1000$c2FsdHNhbHRzYWx0c2FsdA==$" << "x" << false << true;
        QTest::newRow("empty stored") << "" << "" << false << true;
        QTest::newRow("marker only") << "$pbkdf2-sha256$" << "abc123" << false << true;
        QTest::newRow("bad base64") << "$pbkdf2-sha256$600000$!!$!!" << "abc123" << false << true;
        QTest::newRow("huge count") << "$pbkdf2-sha256$2000000000$c2FsdA==$aGFzaA==" << "abc123" << false << true;
    }
    void verify()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QFETCH(bool, rehash);
        if (stored.startsWith(QLatin1String("hash:")))
            stored = PasswordHash::hash(stored.mid(5));
        else if (stored.startsWith(QLatin1String("cipher:")))
            stored = cipher.EnCrypt(stored.mid(7));
        QCOMPARE(PasswordHash::verify(typed, stored, cipher), matches);
        QCOMPARE(PasswordHash::needsRehash(stored), rehash);
    }

    void fewerIterationsStillVerify()
    {
        // A hash made with another count keeps signing in (the count travels with it) and asks to be redone.
        const QByteArray salt = "0123456789abcdef";
        QByteArray out(32, '\0');
        QVERIFY(PKCS5_PBKDF2_HMAC("abc123", 6, reinterpret_cast<const unsigned char *>(salt.constData()), 16, 1000,
                                  EVP_sha256(), 32, reinterpret_cast<unsigned char *>(out.data())) == 1);
        const QString stored = QStringLiteral("$pbkdf2-sha256$1000$") + QString::fromLatin1(salt.toBase64())
                               + QLatin1Char('$') + QString::fromLatin1(out.toBase64());
        QVERIFY(PasswordHash::verify(QStringLiteral("abc123"), stored, cipher));
        QVERIFY(!PasswordHash::verify(QStringLiteral("abc12"), stored, cipher));
        QVERIFY(PasswordHash::needsRehash(stored));
    }
};

QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
