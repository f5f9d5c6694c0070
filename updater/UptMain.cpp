/*
 * Builds the fixed-size updater window and ties its buttons, timer and progress bar to the logic
 * object. The first showing queues FormShow, which runs the logic's checks; btn1 starts a
 * download, and a successful one starts tmr1, whose timeout runs the installation. btnUpt starts
 * the same timer, so both ways meet in tmr1Timer. Everything happens on the GUI thread, and the
 * buttons are disabled while a download or installation runs so that neither can be started twice.
 * The helpers at the end build the message box and set up language and fonts.
 */
#include "updater/UptMain.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <QTranslator>

const QString TForm1::kCaption = QStringLiteral("岚禾中医馆系统UptVORN");

TForm1::TForm1(const QString &programDir, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      m_logic(programDir)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(kCaption);
    setFixedSize(484, 231);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(16);
    setFont(f);
    build();

    // The icon is chosen by comparing the text: only kMsgDone counts as information, everything
    // else is a warning. exec blocks, so the logic goes on only after the user has closed the box.
    showMessage = [this](const QString &text) {
        Upt::messageBox(text == Upt::kMsgDone ? QMessageBox::Information : QMessageBox::Warning, text, this)->exec();
    };
    connect(btn1, &QPushButton::clicked, this, &TForm1::btn1Click);
    connect(btnUpt, &QPushButton::clicked, this, &TForm1::btnUptClick);
    connect(tmr1, &QTimer::timeout, this, &TForm1::tmr1Timer);
    connect(&m_logic, &Upt::TUptLogic::message, this, [this](const QString &text) {
        if (showMessage)
            showMessage(text);
    });
    connect(&m_logic, &Upt::TUptLogic::programRunning, btnUpt, &QPushButton::show);
    connect(&m_logic, &Upt::TUptLogic::progress, this, &TForm1::setProgress);
    connect(&m_logic, &Upt::TUptLogic::busyChanged, this, [this](bool busy) {
        btn1->setEnabled(!busy);
        btnUpt->setEnabled(!busy);
    });
    // Once the new workstation runs, the updater would only stand behind it.
    connect(&m_logic, &Upt::TUptLogic::programStarted, this, &QWidget::close);
    connect(&m_logic, &Upt::TUptLogic::downloadFinished, this, [this](bool ok) {
        if (ok) {
            tmr1->start();
        } else {
            // Leaves the moving "unknown size" state or a half-filled bar. The logic sends its
            // error message first, so the bar is reset after that box is closed.
            pb->setRange(0, 100);
            pb->setValue(0);
        }
    });
}

void TForm1::build()
{
    lbl1 = new QLabel(QStringLiteral("升级过程中不能关闭UptVORN(可能出现卡顿状态)"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->move(56, 45);
    lbl1->adjustSize();

    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setGeometry(56, 69, 346, 25);
    pb->setTextVisible(false);
    pb->setRange(0, 100);
    pb->setValue(0);

    btn1 = new QPushButton(QStringLiteral("获取新版本"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setGeometry(56, 112, 346, 33);

    btnUpt = new QPushButton(QStringLiteral("更新"), this);
    btnUpt->setObjectName(QStringLiteral("btnUpt"));
    btnUpt->setGeometry(304, 160, 98, 33);
    // Hidden until the logic reports programRunning: the user closes the workstation and then
    // installs the package at hand with this button.
    btnUpt->hide();

    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    // The short delay returns control to the event loop, so the window can repaint before the
    // blocking installation begins.
    tmr1->setInterval(100);
    tmr1->setSingleShot(true);
}

void TForm1::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Qt sends a show event each time the window appears again, for example after being minimized;
    // centring and the startup checks belong to the first one only.
    if (m_shown)
        return;
    m_shown = true;
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // After the window is drawn, so that a message box stands over it.
    QTimer::singleShot(0, this, &TForm1::FormShow);
}

void TForm1::FormShow()
{
    m_logic.FormShow();
}

void TForm1::btn1Click()
{
    // A total of -1 means the size is not known yet, so the bar shows movement until the first
    // real progress arrives.
    if (m_logic.btn1Click())
        setProgress(0, -1);
}

void TForm1::btnUptClick()
{
    tmr1->start();
}

void TForm1::tmr1Timer()
{
    tmr1->stop();
    // install may open message boxes, whose event loops would still deliver clicks; with the
    // buttons disabled a second installation cannot start inside the first.
    btn1->setEnabled(false);
    btnUpt->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Blocks this thread until the files are replaced or the attempt has failed, so the window may
    // not repaint meanwhile.
    const bool ok = m_logic.install();
    QApplication::restoreOverrideCursor();
    if (ok)
        pb->setValue(pb->maximum());
    // Enabled again after a failure too, so that the user can retry.
    btn1->setEnabled(true);
    btnUpt->setEnabled(true);
}

void TForm1::setProgress(qint64 received, qint64 total)
{
    // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a share.
    if (total <= 0) {
        pb->setRange(0, 0);
        return;
    }
    // The bar counts in int; a package beyond its range counts in larger steps.
    int shift = 0;
    // Halves the scale until the total fits. For 5368709120 bytes one shift gives 2684354560,
    // still above 2147483647; two give 1342177280, and received is shifted by the same 2, so the
    // proportion stays.
    while ((total >> shift) > std::numeric_limits<int>::max())
        ++shift;
    pb->setRange(0, int(total >> shift));
    pb->setValue(int(std::min(received, total) >> shift));
}

namespace Upt {

std::unique_ptr<QMessageBox> messageBox(QMessageBox::Icon icon, const QString &text, QWidget *parent)
{
    auto box = std::make_unique<QMessageBox>(icon, TForm1::kCaption, text, QMessageBox::Ok, parent);
    // A box is as wide as its text and buttons, and the window manager cuts a title wider than the box:
    // the box keeps room for the title in a title bar's bold font, beside the bar's icon and buttons.
    QFont titleFont = box->font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(TForm1::kCaption) + kTitleBarButtons;
    // An empty item in a new last row, spanning all columns, forces the minimum width; its height
    // of 0 adds no content. Setting a width on the box itself would not last, as QMessageBox fixes
    // its own size from its layout.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    return box;
}

void installAppLook(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *name : {"qtbase_zh_CN", "qt_zh_CN"}) {
        // An installed translator must outlive this function, so the application owns it; one that
        // fails to load is deleted at once.
        auto *tr = new QTranslator(&app);
        if (tr->load(QString::fromLatin1(name), dir))
            QCoreApplication::installTranslator(tr);
        else
            delete tr;
    }
    for (const char *f : {"微软雅黑", "Microsoft YaHei"})
        QFont::insertSubstitution(QString::fromUtf8(f), QStringLiteral("Noto Sans CJK SC"));
}

}
