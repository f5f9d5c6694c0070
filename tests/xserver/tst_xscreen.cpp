// Every page and dialog of the page table on a real X server with a window manager (with-xserver starts
// Xvfb at 1366 x 768 and openbox): each, taken from the screen's memory and not from the widget, shows
// what it paints; the therapy item tree stays in front of the main window it belongs to.
// VORN_GRAB_DIR=folder saves the screen's picture and the window's own of each that fails.
#include "core/EveryPageTable.h"
#include "core/AppSetup.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <QPixmap>

namespace {
// The part of the widget the screen shows, in global coordinates.
QRect onScreen(QWidget *w)
{
    const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
    return r & QGuiApplication::primaryScreen()->geometry();
}

// The screen's memory as Xvfb keeps it in VORN_XSCREEN (an XWD file: a big-endian header of 25 words,
// the window name, the colour table, then the pixels), or a null picture when it cannot be read.
QImage screenMemory(const QRect &global)
{
    QFile file(qEnvironmentVariable("VORN_XSCREEN"));
    if (!file.open(QIODevice::ReadOnly) || file.size() < 100)
        return {};
    const uchar *data = file.map(0, file.size());
    if (!data)
        return {};
    const auto word = [data](int i) { return qFromBigEndian<quint32>(data + 4 * i); };
    const quint32 headerSize = word(0), depth = word(3), width = word(4), height = word(5), byteOrder = word(7),
                  bitsPerPixel = word(11), bytesPerLine = word(12), colours = word(19);
    const qint64 pixels = qint64(headerSize) + qint64(colours) * 12;
    // Pixels of 32 bits holding 0x00RRGGBB, least significant byte first, as on this machine.
    if (depth != 24 || bitsPerPixel != 32 || byteOrder != 0 || QSysInfo::ByteOrder != QSysInfo::LittleEndian
        || pixels + qint64(bytesPerLine) * height > file.size())
        return {};
    const QImage whole(data + pixels, int(width), int(height), int(bytesPerLine), QImage::Format_RGB32);
    return whole.copy(global);
}

// What the screen shows there: the screen's memory when the X server keeps it in a file, else the root
// window's picture (which shows windows lying over earlier ones of this program black).
QImage fromScreen(const QRect &global)
{
    if (qEnvironmentVariableIsSet("VORN_XSCREEN"))
        return screenMemory(global);
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, global.x(), global.y(), global.width(), global.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage ownPicture(QWidget *w, const QRect &global)
{
    const QRect local(w->mapFromGlobal(global.topLeft()), global.size());
    return w->grab(local).toImage().convertToFormat(QImage::Format_RGB32).scaled(global.size());
}

bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 16 && qAbs(qGreen(a) - qGreen(b)) <= 16 && qAbs(qBlue(a) - qBlue(b)) <= 16;
}

// Share of the pixels where the screen shows what the widget paints.
double sameShare(const QImage &screen, const QImage &own)
{
    if (screen.size() != own.size() || screen.isNull())
        return 0;
    qint64 same = 0;
    for (int y = 0; y < screen.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(own.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x)
            same += near(a[x], b[x]);
    }
    return double(same) / (qint64(screen.width()) * screen.height());
}

// True when one colour covers nearly all of the picture (a window that was never painted).
bool oneColour(const QImage &img)
{
    if (img.isNull())
        return true;
    const QRgb first = img.pixel(0, 0);
    qint64 same = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            same += near(p[x], first);
    }
    return same >= qint64(img.width()) * img.height() * 99 / 100;
}

void keep(const QImage &screen, const QImage &own, const QString &name)
{
    const QString dir = qEnvironmentVariable("VORN_GRAB_DIR");
    if (dir.isEmpty())
        return;
    const QString base = dir + QStringLiteral("/x_") + QString(name).replace(u' ', u'_').remove(u':');
    screen.save(base + QStringLiteral("_screen.png"));
    own.save(base + QStringLiteral("_own.png"));
}

// Waits until the screen shows the widget as it paints itself (three quarters of its pixels: a window
// still settling its size differs at an edge); the problem when it does not.
QString paintProblem(QWidget *w, const QString &name)
{
    QRect area;
    QImage screen;
    QImage own;
    double share = 0;
    // Up to 15 s: a loaded machine may leave the X server and the window manager behind for a while. The
    // window's place is read again each time: the window manager may still move it (placing, framing)
    // after it was first exposed, and a picture of the old place would never match.
    for (int i = 0; i < 300; ++i) {
        QTest::qWait(50);
        area = onScreen(w);
        if (area.isEmpty())
            continue;
        screen = fromScreen(area);
        own = ownPicture(w, area);
        share = sameShare(screen, own);
        if (share >= 0.75 && !oneColour(screen))
            return QString();
    }
    if (area.isEmpty())
        return QStringLiteral("%1: not on the screen").arg(name);
    keep(screen, own, name);
    return QStringLiteral("%1: the screen shows %2% of what the window paints%3")
        .arg(name)
        .arg(int(share * 100))
        .arg(oneColour(screen) ? QStringLiteral(", one colour over its whole area") : QString());
}
// A window that paints its own picture but puts nothing of it on the screen: the fault the check is for.
class Unflushed : public QWidget {
public:
    Unflushed()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const bool onScreen = p.device()->devType() != QInternal::Pixmap;
        p.fillRect(rect(), onScreen ? Qt::black : Qt::white);
        if (!onScreen)
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("药品"));
    }
};
} // namespace

class TestXScreen : public QObject, public EveryPageTable {
    Q_OBJECT

    // Every window but the main window goes, so the next one is not behind an earlier one.
    void hideOthers()
    {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t != win.get() && t->isVisible())
                t->hide();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (tests/xserver/with-xserver)");
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1366, 768));
        if (qEnvironmentVariableIsSet("VORN_XSCREEN"))
            QVERIFY2(!screenMemory(QRect(0, 0, 1366, 768)).isNull(), "the screen's memory (VORN_XSCREEN) cannot be read");
        QVERIFY(setUpTable());
        QVERIFY(QTest::qWaitForWindowExposed(win.get()));
    }

    void cleanupTestCase() { tearDownTable(); }

    void cleanup() { hideOthers(); }

    void painted_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < m_rows.size(); ++i)
            QTest::newRow(qPrintable(m_rows[i].name)) << i;
    }

    void painted()
    {
        QFETCH(int, row);
        const Row &r = m_rows[row];
        QWidget *w = r.open();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        QTRY_VERIFY(settled(w->window()));
        // A window of an owner is one the window manager keeps in front of it and places over it.
        if (r.kind != Row::Page && w->window()->parentWidget())
            QVERIFY2(w->window()->windowType() != Qt::Window,
                     qPrintable(r.name + QStringLiteral(": a plain window of its owner, neither kept in front nor placed over it")));
        QWidget *shown = r.kind == Row::Page ? w : w->window();
        const QString problem = paintProblem(shown, r.name);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The check itself: a dialog over the main window that shows black on the screen is caught.
    void blackWindowIsCaught()
    {
        Unflushed w;
        w.setParent(win.get(), Qt::Dialog);
        w.setWindowTitle(QStringLiteral("药品"));
        w.resize(500, 400);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!paintProblem(&w, QStringLiteral("unflushed")).isEmpty());
    }

    // The therapy item tree stays in front of the main window when the main window is raised.
    void itemTreeStaysInFront()
    {
        TAiMainFrm &f = visit(true);
        TOpeTreeFrm *t = TOpeTreeFrm::instance(win.get());
        t->setPage(dynamic_cast<TOpe_MFrm *>(f.therapyEditor()));
        t->move(win->geometry().right() - t->width() - 10, win->geometry().top() + 57);
        t->show();
        QVERIFY(QTest::qWaitForWindowExposed(t));
        QCOMPARE(paintProblem(t, QStringLiteral("item tree")), QString());
        win->raise();
        win->activateWindow();
        QTest::qWait(300);
        QCOMPARE(paintProblem(t, QStringLiteral("item tree after the main window was raised")), QString());
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The program's font and Chinese texts, as on the user's screen.
    AppSetup::install(app);
    TestXScreen t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_xscreen.moc"
