/*
 * Puts a field cipher through fixed cipher texts, refused input, round trips and use from several
 * threads, and holds the GBK decoder beside it against iconv. Qt Test runs a _data slot before the
 * slot of the same name, which then runs once per row and fetches the columns by name. Most slots
 * share one cipher with a fixed key, while rawCipher reaches OpenSSL directly, so expected blocks
 * do not depend on the class under test. Where a slot checks a success flag, it presets the flag
 * to the opposite of the expected answer at least once, so that a call leaving it untouched is
 * noticed.
 */
#include "core/FieldCipher.h"
#include "core/Gbk.h"

#include <atomic>
#include <barrier>
#include <cerrno>
#include <set>
#include <thread>
#include <vector>
#include <iconv.h>
#include <openssl/evp.h>

#include <QtTest>

class TestFieldCipher : public QObject {
    Q_OBJECT
    FieldCipher cipher{QStringLiteral("TestKey-VORN-2024-abcde")};

    // Any whole blocks of bytes enciphered under the test key, as upper-case hex.
    static QString rawCipher(const QByteArray &plain)
    {
        // AES-256 takes 32 key bytes. The 23 characters are copied over a zeroed array, so nine
        // zero bytes follow them.
        unsigned char key[32] = {};
        const QByteArray k("TestKey-VORN-2024-abcde");
        memcpy(key, k.constData(), size_t(k.size()));
        EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key, nullptr);
        // Without padding the output is as long as the input and no final call is needed. The
        // input must therefore be a multiple of 16 bytes: a partial block would stay in the
        // context and leave zero bytes at the end of out.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        QByteArray out(plain.size(), '\0');
        int n = 0;
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n,
                          reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size()));
        EVP_CIPHER_CTX_free(ctx);
        // Upper case matters, because zeroFillIsInvisible compares this text directly with what
        // EnCrypt returns.
        return QString::fromLatin1(out.toHex().toUpper());
    }

private slots:
    // Names decode by table; every one- and two-byte sequence (and cut or broken pairs around them)
    // must read exactly as iconv reads it, a bad byte as one U+FFFD.
    void gbkDecodeAsIconv()
    {
        iconv_t cd = iconv_open("UTF-8", "CP936");
        QVERIFY(cd != reinterpret_cast<iconv_t>(-1));
        auto viaIconv = [cd](const QByteArray &in) {
            // The call with null buffers puts the descriptor back into its initial state, so one
            // descriptor can serve all the inputs.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Four output bytes per input byte, plus eight, is more than the UTF-8 can take. A
            // failing iconv call therefore means a bad or cut sequence, not a full buffer.
            QByteArray out(in.size() * 4 + 8, '\0'), result;
            char *ip = const_cast<char *>(in.constData()), *op = out.data();
            size_t il = size_t(in.size()), ol = size_t(out.size());
            // On a failure the text converted so far is kept, one U+FFFD is added, one input byte
            // is skipped and the output buffer starts afresh. For 0x81 0x20 this gives U+FFFD for
            // the first byte, and the second is then read on its own as a space.
            while (il > 0 && iconv(cd, &ip, &il, &op, &ol) == size_t(-1)) {
                result.append(out.constData(), out.size() - qsizetype(ol));
                result.append("\xEF\xBF\xBD");
                op = out.data();
                ol = size_t(out.size());
                ++ip;
                --il;
            }
            result.append(out.constData(), out.size() - qsizetype(ol));
            return QString::fromUtf8(result);
        };
        int checked = 0;
        for (int a = 0x80; a < 0x100; ++a) {
            const QByteArray one(1, char(a));
            QCOMPARE(Gbk::decode(one), viaIconv(one));
            for (int b = 0; b < 0x100; ++b) {
                const QByteArray two{char(a), char(b)};
                // The frame tests where reading resumes after a broken pair. The z (0x7A) is
                // itself in the range of trail bytes, so the lead byte before it may form a pair
                // with it: B0 A1 becomes 61 B0 A1 B0 7A. A decoder that skips one byte too many
                // would group the rest differently from iconv.
                const QByteArray framed = "a" + two + char(a) + "z";
                const QString got = Gbk::decode(two), want = viaIconv(two);
                if (got != want || Gbk::decode(framed) != viaIconv(framed))
                    QFAIL(qPrintable(QStringLiteral("%1 %2: %3 / iconv %4").arg(a, 0, 16).arg(b, 0, 16).arg(got, want)));
                ++checked;
            }
        }
        iconv_close(cd);
        // 128 lead bytes times 256 second bytes is 32768 pairs; the count shows that the loops ran
        // over the whole range.
        QCOMPARE(checked, 128 * 256);
        QCOMPARE(Gbk::decode(Gbk::encode(QStringLiteral("头痛 abc 咳嗽")).value()), QStringLiteral("头痛 abc 咳嗽"));
    }
    void knownValues_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("hex");
        // Fixed cipher texts pin the key handling, the GBK encoding and the block layout together.
        // The name is four GBK bytes, filled up to one block of 16, hence 32 hex digits.
        QTest::newRow("name") << QStringLiteral("张三") << QStringLiteral("1A17985572AC3D1AE75F3DF31D90645A");
        QTest::newRow("phone") << QStringLiteral("13800138000") << QStringLiteral("66E7391B404D447BBE7C6513BAF3F334");
        // Empty text stays empty in both directions and counts as success, not as a block of
        // zeros.
        QTest::newRow("empty") << QString() << QString();
    }
    void knownValues()
    {
        QFETCH(QString, plain);
        QFETCH(QString, hex);
        bool ok = false;
        QCOMPARE(cipher.EnCrypt(plain, &ok), hex);
        QVERIFY(ok);
        QCOMPARE(cipher.DeCrypt(hex, &ok), plain);
        QVERIFY(ok);
        QCOMPARE(cipher.DeCrypt(hex.toLower(), &ok), plain);
        QVERIFY(ok);
        // Straight from the stored UTF-8 bytes, as the dictionary load reads them.
        ok = false;
        // The flag is cleared first, so a true left by the previous call cannot pass for the
        // answer of this overload.
        QCOMPARE(cipher.DeCrypt(QByteArrayView(hex.toUtf8()), &ok), plain);
        QVERIFY(ok);
    }

    void blockLengths_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("hexLength");
        // Sixteen bytes fill one block exactly and no padding block follows, so the hex has 32
        // digits. One byte more needs a second block and gives 64.
        QTest::newRow("16 ascii bytes") << QString(16, QLatin1Char('a')) << 32;
        QTest::newRow("17 ascii bytes") << QString(17, QLatin1Char('a')) << 64;
        QTest::newRow("8 hanzi = 16 bytes") << QStringLiteral("头痛眩晕急躁易怒") << 32;
        QTest::newRow("9 hanzi = 18 bytes") << QStringLiteral("头痛眩晕急躁易怒口") << 64;
        // Seven hanzi and one digit are 15 GBK bytes, which fit one block.
        QTest::newRow("mixed") << QStringLiteral("北京市朝阳区1号") << 32;
    }
    void blockLengths()
    {
        QFETCH(QString, plain);
        QFETCH(int, hexLength);
        const QString hex = cipher.EnCrypt(plain);
        QCOMPARE(hex.size(), hexLength);
        QCOMPARE(hex, hex.toUpper());
        QCOMPARE(cipher.EnCrypt(plain), hex); // deterministic: lookups compare cipher texts
        QCOMPARE(cipher.DeCrypt(hex), plain);
    }

    void zeroFillIsInvisible()
    {
        // The last block's zero fill is not part of the text.
        QCOMPARE(cipher.DeCrypt(rawCipher(QByteArray("abc", 3) + QByteArray(13, '\0'))), QStringLiteral("abc"));
        // Comparing with the direct OpenSSL result pins the mode and the zero fill. A round trip
        // alone would also pass if both directions shared the same deviation.
        QCOMPARE(cipher.EnCrypt(QStringLiteral("abc")), rawCipher(QByteArray("abc", 3) + QByteArray(13, '\0')));
    }

    void badCipherText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << QStringLiteral("ABC");
        QTest::newRow("odd") << QString(33, QLatin1Char('A'));
        // Thirty digits are valid hex but only 15 bytes, one short of a block.
        QTest::newRow("not a block") << QString(30, QLatin1Char('A'));
        // The length is right for one block, so only the check of the digits can refuse the final
        // G.
        QTest::newRow("non-hex") << QStringLiteral("1A17985572AC3D1AE75F3DF31D90645G");
        QTest::newRow("plain chinese") << QStringLiteral("张三张三张三张三张三张三张三张三张三张三张三张三张三张三张三张三");
        // Bytes that decipher, but to no text this cipher writes.
        QTest::newRow("bytes after the NUL") << rawCipher(QByteArray("ab\0c", 4) + QByteArray(12, '\0'));
        // A reader that stopped at the first NUL would return "ab" and silently drop the second
        // block.
        QTest::newRow("NUL, then a later block") << rawCipher(QByteArray("ab", 2) + QByteArray(14, '\0') + QByteArray(16, 'x'));
        // 0x20 cannot be the second byte of a GBK pair, so the lead byte 0x81 has no partner.
        QTest::newRow("invalid GBK pair") << rawCipher(QByteArray("\x81\x20", 2) + QByteArray(14, '\0'));
        QTest::newRow("cut GBK pair") << rawCipher(QByteArray("a\xB6", 2) + QByteArray(14, '\0'));
        QTest::newRow("byte 0xFF") << rawCipher(QByteArray("\xFF", 1) + QByteArray(15, '\0'));
        // Key and text are both fixed, so this row has the same outcome on every run.
        QTest::newRow("wrong key") << FieldCipher(QStringLiteral("AnotherKey-0000000000000")).EnCrypt(QStringLiteral("头痛眩晕"));
    }
    void badCipherText()
    {
        QFETCH(QString, text);
        // The flag starts as true, so a failure that does not write it is caught.
        bool ok = true;
        QCOMPARE(cipher.DeCrypt(text, &ok), QString());
        QVERIFY(!ok);
        ok = true;
        QCOMPARE(cipher.DeCrypt(QByteArrayView(text.toUtf8()), &ok), QString());
        QVERIFY(!ok);
    }

    void wrongKeyNeverGivesText()
    {
        // Many names under another key fail instead of giving noise. A block of noise can still read as
        // a short clean GBK text now and then (about 9 in 100, control characters being text), so the
        // rule is "nearly all"; the sign-in refuses a wrong key outright.
        FieldCipher other(QStringLiteral("AnotherKey-0000000000000"));
        int bad = 0;
        // Each text is at most ten GBK bytes (two hanzi, up to four digits, one hanzi), so every
        // round deciphers a single block.
        for (int i = 0; i < 2000; ++i) {
            bool ok = true;
            const QString plain = cipher.DeCrypt(other.EnCrypt(QStringLiteral("症状%1号").arg(i)), &ok);
            // A round counts only if the flag is false and the text is empty; a failure that still
            // hands out text lowers the count.
            bad += !ok && plain.isEmpty();
        }
        // With about 9 in 100 slipping through, some 1820 of the 2000 fail. The floor of 1750
        // leaves room below that.
        QVERIFY2(bad >= 1750, qPrintable(QString::number(bad)));
    }

    void textThatCannotComeBackIsRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("emoji") << QStringLiteral("笑😀");
        QTest::newRow("lone high surrogate") << QStringLiteral("头") + QChar(0xD83D) + QStringLiteral("痛");
        QTest::newRow("lone low surrogate") << QStringLiteral("头痛") + QChar(0xDE00);
        QTest::newRow("NUL inside") << QStringLiteral("头") + QChar(0) + QStringLiteral("痛");
        // With the zero fill this would be the same block as "abc" alone, so the NUL could not be
        // told from the fill when read back.
        QTest::newRow("NUL at the end") << QStringLiteral("abc") + QChar(0);
        QTest::newRow("ASCII with NUL") << QStringLiteral("13800") + QChar(0) + QStringLiteral("138000");
    }
    void textThatCannotComeBackIsRefused()
    {
        QFETCH(QString, text);
        bool ok = true;
        QCOMPARE(cipher.EnCrypt(text, &ok), QString());
        QVERIFY(!ok);
        // Surrogates and emoji must already fail in the GBK encoder. For texts with a NUL the
        // encoder may succeed, and the refusal may come from the cipher.
        QVERIFY(!Gbk::encode(text) || text.contains(QChar(0)));
    }

    // Whatever the cipher takes comes back as it was: every character of the basic plane alone and
    // between Chinese text (control characters included), and a text running over several blocks.
    void everyAcceptedCharacterRoundTrips()
    {
        int accepted = 0;
        for (int u = 1; u <= 0xFFFF; ++u) {
            // Surrogate halves are not characters by themselves; the refusal tests cover them.
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            const QChar c = QChar(char16_t(u));
            // The three texts place the character alone, in the middle of a block, and after 20
            // letters, where it falls into the second block.
            for (const QString &text : {QString(c), QStringLiteral("城南路") + c + QStringLiteral("1号"),
                                        QString(20, QLatin1Char('a')) + c}) {
                bool ok = false;
                const QString enc = cipher.EnCrypt(text, &ok);
                if (!ok)
                    continue;
                ++accepted;
                bool back = false;
                if (cipher.DeCrypt(enc, &back) != text || !back)
                    QFAIL(qPrintable(QStringLiteral("U+%1 does not come back").arg(u, 4, 16, QLatin1Char('0'))));
            }
        }
        // Refused characters are skipped above, so a cipher that refused everything would get
        // through the loop. Three texts per character make this bound equal to 20000 fully
        // accepted characters.
        QVERIFY2(accepted > 3 * 20000, qPrintable(QString::number(accepted)));
    }

    // One rule for every enciphered field: a text is refused where it is typed (EnCrypt fails, the
    // dialog names it) or it reads back exactly.
    void acceptedTextRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("form feed in an address") << QStringLiteral("城南路\f1号") << true;
        QTest::newRow("tab, line breaks") << QStringLiteral("一\t二\r\n三") << true;
        for (int u = 1; u < 0x20; ++u)
            QTest::newRow(qPrintable(QStringLiteral("control U+%1").arg(u, 4, 16, QLatin1Char('0'))))
                << QStringLiteral("地址") + QChar(u) << true;
        QTest::newRow("DEL") << QStringLiteral("13800") + QChar(0x7F) << true;
        QTest::newRow("control only") << QString(QChar(0x1B)) << true;
        // Forty one-byte characters need three blocks, the last holding eight of them and eight
        // zero bytes.
        QTest::newRow("controls over blocks") << QString(40, QChar(0x0C)) << true;
        QTest::newRow("hanzi") << QStringLiteral("黄芪甘草当归") << true;
        // This character lies in the part of GBK that goes beyond GB2312, so an encoder limited to
        // GB2312 would fail here.
        QTest::newRow("rare hanzi in GBK") << QStringLiteral("龘") << true;
        QTest::newRow("full-width") << QStringLiteral("１２３（号）") << true;
        QTest::newRow("emoji") << QStringLiteral("城南路😀") << false;
        QTest::newRow("lone surrogate") << QStringLiteral("城") + QChar(0xD800) << false;
        QTest::newRow("private use") << QStringLiteral("城") + QChar(0xE000) << false;
        QTest::newRow("NUL") << QStringLiteral("城") + QChar(0) << false;
    }

    void acceptedTextRoundTrips()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        bool ok = false;
        const QString enc = cipher.EnCrypt(text, &ok);
        // The flag decides, not the returned text: an accepted empty text also enciphers to an
        // empty string.
        QCOMPARE(ok, accepted);
        // tryEnCrypt must hold a value in exactly the cases where EnCrypt sets its flag.
        QCOMPARE(cipher.tryEnCrypt(text).has_value(), accepted);
        if (!accepted)
            return;
        bool back = false;
        QCOMPARE(cipher.DeCrypt(enc, &back), text);
        QVERIFY(back);
        QCOMPARE(cipher.DeCrypt(QByteArrayView(enc.toUtf8()), &back), text);
        QVERIFY(back);
    }

    void otherKeyGivesOtherText()
    {
        FieldCipher other(QStringLiteral("AnotherKey-0000000000000"));
        QVERIFY(other.EnCrypt(QStringLiteral("张三")) != cipher.EnCrypt(QStringLiteral("张三")));
    }

    // The knowledge load deciphers on several threads at once through one cipher; two ciphers of other
    // keys are used on the same threads in between, and a key replaced while the threads live takes
    // effect on each of them.
    void concurrentUseOnSeveralThreads()
    {
        FieldCipher a(QStringLiteral("ThreadKey-A-000000000000")), b(QStringLiteral("ThreadKey-B-111111111111"));
        // The lengths run from 3 to 14 UTF-16 units, so one-block and two-block texts alternate.
        // Number 0 is cut to five bytes, while number 11 keeps its full 24.
        QStringList texts;
        for (int i = 0; i < 3000; ++i)
            texts << QStringLiteral("药名%1号之方剂文字较长者").arg(i).left(3 + i % 12);
        const auto encipherAll = [&texts](const FieldCipher &c) {
            QStringList out;
            for (const QString &t : texts)
                out << c.EnCrypt(t);
            return out;
        };
        // Not const, because it is filled again after the key change and the workers read it by
        // reference.
        QStringList encA = encipherAll(a);
        const QStringList encB = encipherAll(b);
        // Workers only count mismatches. A QCOMPARE inside a worker would return from the lambda
        // alone, so the verdict waits until the threads are joined.
        std::atomic<int> wrong{0};
        constexpr int kThreads = 4;
        // The extra place is for the main thread, which must arrive too before a phase can end.
        std::barrier sync(kThreads + 1);
        const auto checkAll = [&](int offset) {
            for (int rep = 0; rep < 3; ++rep)
                for (int k = 0; k < texts.size(); ++k) {
                    // The offset makes the threads work on different texts at the same time. With
                    // offset 2103, step 900 gives (900 + 2103) % 3000 = 3.
                    const int i = (k + offset) % int(texts.size());
                    bool ok = false;
                    if (a.DeCrypt(encA[i], &ok) != texts[i] || !ok
                        || a.DeCrypt(QByteArrayView(encA[i].toLatin1())) != texts[i] || b.DeCrypt(encB[i]) != texts[i]
                        || a.EnCrypt(texts[i]) != encA[i])
                        ++wrong;
                }
        };
        // Each thread's contexts, while all of them live: OpenSSL lets no two threads share one, so no
        // two threads may find the same one, whatever the outcome of the texts.
        std::vector<const void *> contexts(2 * kThreads + 2, nullptr);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                checkAll(t * 701);
                // Worker t writes only elements 2t and 2t + 1, so the vector needs no lock. Worker
                // 3 fills 6 and 7, and the main thread takes 8 and 9.
                contexts[size_t(2 * t)] = a.threadContext(true);
                contexts[size_t(2 * t + 1)] = a.threadContext(false);
                // Between the two waits the workers touch neither the cipher nor encA, which lets
                // the main thread change both.
                sync.arrive_and_wait(); // the key changes
                sync.arrive_and_wait();
                checkAll(t * 701);
            });
        sync.arrive_and_wait();
        contexts[size_t(2 * kThreads)] = a.threadContext(true);
        contexts[size_t(2 * kThreads + 1)] = a.threadContext(false);
        // A second request on the same thread must return the same context; this is compared after
        // the join.
        const void *again = a.threadContext(true);
        // The workers have already used this cipher under the old key, so their second round fails
        // if a thread goes on with it.
        a.setKey(QStringLiteral("ThreadKey-C-222222222222"));
        encA = encipherAll(a);
        QVERIFY(encA != encB);
        // Releases the workers. The barrier also orders the new key and the refilled encA before
        // their reads.
        sync.arrive_and_wait();
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(wrong.load(), 0);
        QCOMPARE(again, contexts[size_t(2 * kThreads)]);
        QVERIFY(!std::count(contexts.begin(), contexts.end(), nullptr));
        // A set drops duplicates, so equal sizes mean ten different contexts. The addresses were
        // taken while all threads were alive, so none can be a reused one.
        QCOMPARE(std::set<const void *>(contexts.begin(), contexts.end()).size(), contexts.size());
    }
};

QTEST_GUILESS_MAIN(TestFieldCipher)
#include "tst_fieldcipher.moc"
