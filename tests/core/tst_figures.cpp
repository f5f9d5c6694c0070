// The one reading of typed figures: what each kind takes, and why it refuses the rest.
#include "core/Figures.h"

#include <QtTest>

using Figures::Fault;

// Tries each kind of figure through one table of typed texts, then checks which message a refusal
// leads to.
class TstFigures : public QObject {
    Q_OBJECT

private slots:
    void read_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fault");
        QTest::addColumn<double>("value");
        // The fault travels as an int, which Qt Test can store without registering the enum. The
        // value matters only in rows that are accepted, so refusals leave it at 0.
        const auto row = [](const char *kind, const char *text, Fault f, double v = 0) {
            QTest::addRow("%s %s", kind, text) << QString::fromLatin1(kind) << QString::fromUtf8(text) << int(f) << v;
        };
        row("count", "12", Fault::None, 12);
        row("count", " 12 ", Fault::None, 12);
        row("count", "+12", Fault::None, 12);
        row("count", "12.0", Fault::None, 12);
        row("count", "１２", Fault::None, 12);
        row("count", "0", Fault::TooSmall);
        // Minus zero counts as zero, which is too small here because read() calls count with
        // false.
        row("count", "-0", Fault::TooSmall);
        row("count", "-50", Fault::TooSmall);
        // This is the typographic minus sign, not the ASCII hyphen; it must give the same fault as
        // the row before.
        row("count", "−50", Fault::TooSmall);
        row("count", "2.5", Fault::NotWhole);
        row("count", "9999999", Fault::None, 9999999);
        row("count", "10000000", Fault::TooLarge);
        row("count", "9223372036854775807", Fault::TooLarge);
        // Twenty digits do not fit a 64-bit integer, but the answer must still be TooLarge rather
        // than NotNumber.
        row("count", "99999999999999999999", Fault::TooLarge);
        row("count", "-99999999999999999999", Fault::TooSmall);
        // Some of these, such as 1e9, nan and inf, are accepted by common number parsers, so the
        // reading has to refuse them itself.
        for (const char *junk : {"", " ", "abc", "1e9", "nan", "inf", "-inf", "1,5", "1.2.3", ".", "-", "0x10", "12abc"})
            row("count", junk, Fault::NotNumber);
        row("quantity", "0", Fault::None, 0);
        row("money", "150.55", Fault::None, 150.55);
        // A trailing zero is no extra precision: 150.550 passes as two places, while 150.555 has
        // three.
        row("money", "150.550", Fault::None, 150.55);
        row("money", "150.555", Fault::TooPrecise);
        row("money", ".5", Fault::None, 0.5);
        row("money", "0", Fault::None, 0);
        row("money", "10000000", Fault::None, 10000000);
        // The limit itself is accepted in the row above; one hundredth more is refused.
        row("money", "10000000.01", Fault::TooLarge);
        row("money", "-0.01", Fault::TooSmall);
        row("percent", "100", Fault::None, 100);
        row("percent", "100.01", Fault::TooLarge);
        row("percent", "12.5", Fault::None, 12.5);
        row("percent", "12.555", Fault::TooPrecise);
        row("percent", "-50", Fault::TooSmall);
        row("price", "0.0035", Fault::None, 0.0035);
        row("price", "0.00001", Fault::TooPrecise);
    }
    void read()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, fault);
        QFETCH(double, value);
        if (kind == QLatin1String("quantity")) {
            // Zero is a quantity only where the field allows it.
            QCOMPARE(int(Figures::quantity(text, true).fault), int(Fault::None));
            // The same "0" becomes too small once the second argument is false.
            QCOMPARE(int(Figures::quantity(text, false).fault), int(Fault::TooSmall));
            return;
        }
        // A kind not named here falls through to unitPrice, so a row of a new kind needs its own
        // branch.
        const Figures::Figure f = kind == QLatin1String("count")   ? Figures::count(text, false)
                                  : kind == QLatin1String("money")   ? Figures::money(text, true)
                                  : kind == QLatin1String("percent") ? Figures::percent(text)
                                                                     : Figures::unitPrice(text);
        QCOMPARE(int(f.fault), fault);
        // QCOMPARE allows doubles a small relative difference, so 150.55 need not match to the
        // last bit.
        if (f.ok())
            QCOMPARE(f.value, value);
    }

    void messages()
    {
        const Figures::Messages m{"nan", "small", "large", "places", {}};
        // The table above gives NotWhole for 2.5 as a count. With the last field of Messages left
        // empty, that yields the first message, just as "1e9" does.
        QCOMPARE(Figures::problem(Figures::count("2.5", false), m), QStringLiteral("nan"));
        QCOMPARE(Figures::problem(Figures::money("1.005", true), m), QStringLiteral("places"));
        QCOMPARE(Figures::problem(Figures::count("-1", false), m), QStringLiteral("small"));
        QCOMPARE(Figures::problem(Figures::count("1e9", false), m), QStringLiteral("nan"));
        QCOMPARE(Figures::problem(Figures::count("1000000000", false), m), QStringLiteral("large"));
        // An accepted figure yields an empty string, so callers can take empty as "no problem".
        QCOMPARE(Figures::problem(Figures::count("7", false), m), QString());
    }
};

QTEST_GUILESS_MAIN(TstFigures)
#include "tst_figures.moc"
