/*
 * Measures the throughput of enciphering, deciphering and taking the initials of names. The names
 * are generated before any clock starts; the enciphered list then feeds the deciphering, and the
 * plain names feed the initials. The sums gathered in the loops are printed at the end or tested,
 * so the calls have a use.
 */
#include "Bench.h"

#include "core/FieldCipher.h"
#include "core/Gbk.h"
#include "core/GetPY.h"

#include <QElapsedTimer>
#include <QStringList>
#include <random>

namespace {

// 100,000 dictionary-like names of 2 to 12 GB2312 characters (mostly level one, some level two).
QStringList makeNames()
{
    QList<QChar> level1, level2;
    for (int hi = 0xB0; hi <= 0xF7; ++hi)
        for (int lo = 0xA1; lo <= 0xFE; ++lo) {
            QByteArray pair;
            pair.append(char(hi)).append(char(lo));
            const QString ch = Gbk::decode(pair);
            // Keeps a byte pair only if it decodes to one character at or above U+4E00. Lead bytes
            // below 0xD8 hold level one.
            if (ch.size() == 1 && ch.at(0).unicode() >= 0x4E00)
                (hi < 0xD8 ? level1 : level2) << ch.at(0);
        }
    // With a constant seed, one standard library yields the same names in each run; the
    // distributions may differ between libraries.
    std::mt19937 rng(20240315);
    std::uniform_int_distribution<int> len(2, 12), pick1(0, int(level1.size()) - 1),
        pick2(0, int(level2.size()) - 1), kind(0, 9);
    QStringList names;
    names.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        QString s;
        const int n = len(rng);
        // kind runs from 0 to 9, so about one character in ten is level two.
        for (int j = 0; j < n; ++j)
            s += kind(rng) == 0 ? level2[pick2(rng)] : level1[pick1(rng)];
        names << s;
    }
    return names;
}

double perSecond(qint64 count, qint64 nsecs)
{
    return nsecs > 0 ? double(count) * 1e9 / double(nsecs) : 0.0;
}

} // namespace

BENCH("core")
{
    const QStringList names = makeNames();
    FieldCipher cipher(QStringLiteral("TestKey-VORN-2024-abcde"));

    QStringList hex;
    hex.reserve(names.size());
    QElapsedTimer t;
    t.start();
    for (const QString &n : names)
        hex << cipher.EnCrypt(n);
    bench::report(QStringLiteral("EnCrypt"), perSecond(names.size(), t.nsecsElapsed()), QStringLiteral("names/s"));

    qint64 bad = 0;
    t.restart();
    // Compares lengths, not contents: each name that comes back with another length adds one to
    // bad.
    for (qsizetype i = 0; i < hex.size(); ++i)
        bad += cipher.DeCrypt(hex[i]).size() != names[i].size();
    bench::report(QStringLiteral("DeCrypt"), perSecond(hex.size(), t.nsecsElapsed()), QStringLiteral("names/s"));

    qint64 letters = 0;
    t.restart();
    for (const QString &n : names)
        letters += GetHZPYStr(n).size();
    bench::report(QStringLiteral("GetHZPYStr"), perSecond(names.size(), t.nsecsElapsed()), QStringLiteral("names/s"));

    if (bad)
        bench::report(QStringLiteral("round-trip failures"), double(bad), QStringLiteral("names"));
    bench::report(QStringLiteral("initials"), double(letters), QStringLiteral("letters"));
}
