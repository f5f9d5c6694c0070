// Every icon name the forms use must find a picture: a missing one would leave a blank button. The
// names are read from the sources themselves (every Gui::icon / Gui::iconPixmap call names its icon
// with a literal), so a new form is checked without being listed here.
#include "common/TestSupport.h"
#include "core/Icons.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {
const QStringList kFolders{QStringLiteral("core"), QStringLiteral("consultation"), QStringLiteral("frontdesk"),
                           QStringLiteral("prescriptions"), QStringLiteral("billing"), QStringLiteral("pharmacy"), QStringLiteral("admin"),
                           QStringLiteral("knowledge"),
                           QStringLiteral("updater"), QStringLiteral("tools")};

struct Use {
    QString file;
    int line = 0;
    QString name; // empty when the call names its icon otherwise than by a literal
};

// Every Gui::icon( / Gui::iconPixmap( call of the program's sources.
QList<Use> iconUses()
{
    static const QRegularExpression call(QStringLiteral(R"(\bGui::icon(?:Pixmap)?\(\s*)"));
    static const QRegularExpression literal(
        QStringLiteral(R"(^(?:QStringLiteral\(|QLatin1String\(|QString::fromLatin1\(|u)?"([^"]*)\")"));
    QList<Use> out;
    const QString top = testsupport::sourceDir();
    for (const QString &folder : kFolders) {
        QDirIterator it(top + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = path.mid(top.size() + 1);
            if (rel == QLatin1String("core/Icons.cpp") || rel == QLatin1String("core/Icons.h"))
                continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            auto m = call.globalMatch(text);
            while (m.hasNext()) {
                const auto hit = m.next();
                Use u;
                u.file = rel;
                u.line = int(text.left(hit.capturedStart()).count(QLatin1Char('\n'))) + 1;
                const auto lit = literal.match(text.mid(hit.capturedEnd(), 200));
                if (lit.hasMatch())
                    u.name = lit.captured(1);
                out << u;
            }
        }
    }
    return out;
}

}

class TestIcons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Gui::initIcons(); }

    void everyCallNamesItsIcon()
    {
        const QList<Use> uses = iconUses();
        // The shell's own forms alone use more than a dozen; finding none means the scan is broken.
        QVERIFY(uses.size() >= 12);
        QStringList unnamed;
        for (const Use &u : uses)
            if (u.name.isEmpty())
                unnamed << QStringLiteral("%1:%2").arg(u.file).arg(u.line);
        QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("name the icon with a literal: ") + unnamed.join(u' ')));
        // The shell's own pictures are among them.
        QSet<QString> names;
        for (const Use &u : uses)
            names.insert(u.name);
        for (const char *n : {"vorn-logo", "vorn-pharmacy", "user-identity", "object-locked", "edit-find",
                              "application-menu", "edit-delete-remove", "window-minimize", "window-maximize",
                              "window-restore", "system-users", "wallet-open"})
            QVERIFY2(names.contains(QString::fromLatin1(n)), n);
    }

    void namesResolve_data()
    {
        QTest::addColumn<QString>("name");
        QSet<QString> seen;
        for (const Use &u : iconUses())
            if (!u.name.isEmpty() && !seen.contains(u.name)) {
                seen.insert(u.name);
                QTest::newRow(qPrintable(u.name)) << u.name;
            }
    }

    void namesResolve()
    {
        QFETCH(QString, name);
        QVERIFY2(Gui::hasIcon(name), qPrintable(name));
        for (int size : {16, 24, 56})
            QVERIFY2(testsupport::drawnPixels(Gui::iconPixmap(name, size)),
                     qPrintable(QStringLiteral("%1 at %2").arg(name).arg(size)));
        QVERIFY(testsupport::drawnPixels(Gui::tinted(Gui::icon(name), 24, Qt::white)));
    }

    void ownPicturesAreListed()
    {
        // Each SVG of core/icons is in the resource file and found under its name.
        const QString qrc = testsupport::sourceText(QStringLiteral("core/icons.qrc"));
        QDirIterator it(testsupport::sourceDir() + QStringLiteral("/core/icons"), {QStringLiteral("*.svg")});
        int n = 0;
        while (it.hasNext()) {
            const QFileInfo fi(it.next());
            ++n;
            QVERIFY2(qrc.contains(QStringLiteral("icons/") + fi.fileName()), qPrintable(fi.fileName()));
            QVERIFY2(testsupport::drawnPixels(Gui::iconPixmap(fi.completeBaseName(), 32)), qPrintable(fi.fileName()));
        }
        QVERIFY(n >= 2);
    }

    void tintAndBadge()
    {
        const QIcon find = Gui::icon(QStringLiteral("edit-find"));
        const QImage t = Gui::tinted(find, 24, QColor(10, 20, 30)).toImage().convertToFormat(QImage::Format_ARGB32);
        bool any = false;
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x)
                if (qAlpha(t.pixel(x, y)) > 200) {
                    any = true;
                    const QRgb c = t.pixel(x, y);
                    QVERIFY(qAbs(qRed(c) - 10) <= 2 && qAbs(qGreen(c) - 20) <= 2 && qAbs(qBlue(c) - 30) <= 2);
                }
        QVERIFY(any);
        const QImage b = Gui::badge(find, 56, Qt::blue, Qt::white).toImage();
        QCOMPARE(b.size(), QSize(56, 56));
        QCOMPARE(QColor(b.pixel(4, 28)), QColor(Qt::blue));
        QVERIFY(!Gui::hasIcon(QStringLiteral("no-such-icon-anywhere")));
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
