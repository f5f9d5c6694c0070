#include "login.h"

#include "AppSetup.h"
#include "GuiInteraction.h"
#include "Icons.h"
#include "Interaction.h"
#include "KeyCheck.h"
#include "LoginLogic.h"
#include "MainWin.h"
#include "Panel.h"
#include "Settings.h"
#include "Shell.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <QVBoxLayout>

TLoginFrm *LoginFrm = nullptr;

namespace {
QLabel *text(QWidget *parent, const QString &t, int px, const QColor &color, bool bold = false)
{
    auto *l = new QLabel(t, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    l->setAlignment(Qt::AlignCenter);
    return l;
}
}

TLoginFrm::TLoginFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    LoginFrm = this;
    setObjectName(QStringLiteral("LoginFrm"));
    setWindowTitle(QStringLiteral("用户登陆"));
    resize(868, 618);
    build();

    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setSingleShot(true);
    tmr1->setInterval(10);
    connect(tmr1, &QTimer::timeout, this, [this] {
        tmr1->stop();
        GetVersion();
    });
}

TLoginFrm::~TLoginFrm()
{
    if (LoginFrm == this)
        LoginFrm = nullptr;
}

void TLoginFrm::build()
{
    Gui::fill(this, Qt::white);

    // Left: product panel.
    pnlLeft = new QWidget(this);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    pnlLeft->setGeometry(0, 0, 368, 618);
    Gui::fill(pnlLeft, Gui::winColor(Gui::kBlue));
    imgLogo = new QLabel(pnlLeft);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(Gui::iconPixmap(QStringLiteral("vorn-logo"), 55));
    imgLogo->setGeometry((368 - 55) / 2, 20, 55, 55);
    int y = 20 + 55 + 10;
    auto stack = [&](const QString &t, int px, int gap, bool bold = false) {
        QLabel *l = text(pnlLeft, t, px, Qt::white, bold);
        l->setWordWrap(true);
        const int h = l->heightForWidth(320) > 0 ? l->heightForWidth(320) : l->sizeHint().height();
        l->setGeometry(24, y, 320, h);
        y += h + gap;
        return l;
    };
    QLabel *name = stack(QStringLiteral("VORN 中医馆智能工作站"), 22, 15, true);
    name->setObjectName(QStringLiteral("lblProduct"));
    stack(QStringLiteral("中医辅助诊疗 · 诊所运营一体化"), 14, 30);
    const char *features[] = {"智能辨证：症状录入，证型方剂推荐", "电子病历：四诊信息，处方一体保存",
                              "前台管理：挂号预约，回访随访", "药房收费：库存进销，收费统计"};
    for (const char *f : features)
        stack(QString::fromUtf8(f), 13, 10);

    // Right: the sign-in part.
    pnlRight = new QWidget(this);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    pnlRight->setGeometry(368, 0, 500, 618);
    Gui::fill(pnlRight, Qt::white);
    pnlTopR = new QWidget(pnlRight);
    pnlTopR->setObjectName(QStringLiteral("pnlTopR"));
    pnlTopR->setGeometry(0, 0, 500, 185);
    Gui::fill(pnlTopR, Qt::white);
    imgClose = new QLabel(pnlTopR);
    imgClose->setObjectName(QStringLiteral("imgClose"));
    imgClose->setPixmap(Gui::tinted(Gui::icon(QStringLiteral("edit-delete-remove")), 20, QColor(120, 120, 120)));
    imgClose->setGeometry(500 - 5 - 20, 5, 20, 20);
    imgClose->setCursor(Qt::PointingHandCursor);
    imgClose->installEventFilter(this);
    lblTitle = text(pnlTopR, QStringLiteral("用 户 登 陆"), 24, QColor(50, 50, 50), true);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(0, 110, 500, 40);

    auto group = [this](const char *name, int top) {
        auto *g = new QGroupBox(pnlRight);
        g->setObjectName(QString::fromLatin1(name));
        g->setGeometry((500 - 320) / 2, top, 320, 46);
        g->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid #c9cbcd; border-radius: 5px; margin: 0; }"));
        return g;
    };
    // Each box has its picture twice: grey while another box is in use, blue while this one is.
    auto icon = [](QGroupBox *g, const char *name, const QIcon &picture, const QColor &color) {
        auto *l = new QLabel(g);
        l->setObjectName(QString::fromLatin1(name));
        l->setPixmap(Gui::tinted(picture, 24, color));
        l->setGeometry(12, 11, 24, 24);
        return l;
    };
    const QColor grey(150, 154, 160);
    const QIcon nameIcon = Gui::icon(QStringLiteral("user-identity"));
    const QIcon pwdIcon = Gui::icon(QStringLiteral("object-locked"));
    gbName = group("gbName", 200);
    imgName = icon(gbName, "imgName", nameIcon, grey);
    imgName1 = icon(gbName, "imgName1", nameIcon, Gui::winColor(Gui::kBlue));
    imgName1->hide();
    edtName = new QLineEdit(QStringLiteral("手机号码"), gbName);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setFrame(false);
    edtName->setGeometry(48, 8, 260, 30);
    gbPwd = group("gbPwd", 266);
    imgPwd = icon(gbPwd, "imgPwd", pwdIcon, grey);
    imgPwd1 = icon(gbPwd, "imgPwd1", pwdIcon, Gui::winColor(Gui::kBlue));
    imgPwd1->hide();
    edtPwd = new QLineEdit(gbPwd);
    edtPwd->setObjectName(QStringLiteral("edtPwd"));
    edtPwd->setFrame(false);
    edtPwd->setGeometry(48, 8, 260, 30);
    edtPwd->setPlaceholderText(QStringLiteral("输入密码"));
    setPwdMasked(true);
    QFont inputFont = edtName->font();
    inputFont.setPixelSize(15);
    edtName->setFont(inputFont);
    edtPwd->setFont(inputFont);
    edtName->installEventFilter(this);
    edtPwd->installEventFilter(this);

    chkMember = new QCheckBox(QStringLiteral("记住密码"), pnlRight);
    chkMember->setObjectName(QStringLiteral("chkMember"));
    chkMember->setGeometry(gbPwd->x(), 322, 120, 24);

    pnlLogin = new TPanel(QStringLiteral("pnlLogin"), pnlRight, QStringLiteral("登 陆"));
    Gui::makeBlueButton(pnlLogin);
    pnlLogin->setGeometry((500 - 320) / 2, 370, 320, 44);
    QFont lf = pnlLogin->font();
    lf.setPixelSize(18);
    pnlLogin->setFont(lf);
    connect(pnlLogin, &TPanel::clicked, this, &TLoginFrm::pnlLoginClick);
    lblPro = text(pnlLogin, QStringLiteral("......"), 18, Qt::white, true);
    lblPro->setObjectName(QStringLiteral("lblPro"));
    lblPro->setGeometry(320 - 80, 0, 70, 44);
    lblPro->hide();

    pnlBottom = new QWidget(pnlRight);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setGeometry(0, 618 - 40, 500, 40);
    Gui::fill(pnlBottom, Qt::white);
    pnlChk = new TPanel(QStringLiteral("pnlChk"), pnlBottom, QStringLiteral("正在检测新版本"));
    pnlChk->setColors(Qt::white, QColor(120, 120, 120));
    QFont cf = pnlChk->font();
    cf.setPixelSize(12);
    pnlChk->setFont(cf);
    pnlChk->setGeometry(0, 0, 500, 40);
    pnlChk->hide();
}

void TLoginFrm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    Gui::setRoundMask(this, Gui::roundRegion(0, 0, width(), height(), 10));
    TMainWinFrm::SetPnlRgn(pnlLogin);

    Settings settings(AppSetup::programDir());
    if (settings.exists()) {
        const RememberedLogin::Values remembered = RememberedLogin::read(settings);
        settings.setProgramFile(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        if (!remembered.password.isEmpty()) {
            edtPwd->setText(remembered.password);
            setPwdMasked(true);
            chkMember->setChecked(true);
        }
        if (!remembered.user.isEmpty())
            edtName->setText(remembered.user);
    }
    if (!edtPwd->text().isEmpty()) {
        edtPwd->setFocus();
        edtPwd->setCursorPosition(edtPwd->text().length());
    } else {
        edtName->setFocus();
    }
    tmr1->start();
}

void TLoginFrm::setPwdMasked(bool masked)
{
    if (masked) {
        edtPwd->setEchoMode(QLineEdit::Password);
        edtPwd->setStyleSheet(QStringLiteral("QLineEdit#edtPwd { lineedit-password-character: 35; }"));
    } else {
        edtPwd->setEchoMode(QLineEdit::Normal);
        edtPwd->setStyleSheet(QString());
    }
}

void TLoginFrm::highlight(bool nameBox)
{
    imgName1->setVisible(nameBox);
    imgName->setVisible(!nameBox);
    imgPwd1->setVisible(!nameBox);
    imgPwd->setVisible(nameBox);
}

void TLoginFrm::edtNameClick()
{
    if (edtName->text() == QStringLiteral("手机号码"))
        edtName->clear();
    highlight(true);
    if (edtPwd->text().isEmpty()) {
        setPwdMasked(false);
        edtPwd->setText(QStringLiteral("密码"));
    }
}

void TLoginFrm::edtPwdClick()
{
    if (edtPwd->text() == QStringLiteral("密码"))
        edtPwd->clear();
    setPwdMasked(true);
    highlight(false);
}

QString TLoginFrm::typedPassword() const
{
    return edtPwd->text();
}

bool TLoginFrm::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        if (o == edtName)
            edtNameClick();
        else if (o == edtPwd)
            edtPwdClick();
    } else if (e->type() == QEvent::MouseButtonRelease && o == imgClose) {
        // Closing before a sign-in ends the program.
        reject();
        return true;
    } else if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == edtPwd || (o == edtName && !edtName->text().isEmpty() && !edtPwd->text().isEmpty()))
                pnlLoginClick();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TLoginFrm::mousePressEvent(QMouseEvent *e)
{
    // Any background part drags the window.
    if (e->button() == Qt::LeftButton)
        Gui::startDrag(this, e->globalPosition().toPoint());
    QDialog::mousePressEvent(e);
}

void TLoginFrm::GetVersion()
{
    pnlChk->show();
    pnlChk->raise();
    pnlChk->repaint();
    // The check reports its failure as an outcome (an unreachable server, no version row): only an
    // accepted update ends the sign-in, any other outcome lets it go on.
    Settings settings(AppSetup::programDir());
    VersionCheck::Io io;
    io.serverVersion = [] { return VersionCheck::queryServerVersion(); };
    io.ask = [] {
        return Interaction::current().question(VersionCheck::kQuestion, VersionCheck::kTitle,
                                               Interaction::Buttons::OkCancel);
    };
    if (VersionCheck::run(settings, io) == VersionCheck::Result::Accepted && Updater::start(AppSetup::programDir())) {
        m_endRequested = true;
        pnlChk->hide();
        Shell::requestQuit();
        reject();
        return;
    }
    pnlChk->hide();
}

void TLoginFrm::setChecking(bool on)
{
    m_checking = on;
    // The buttons and boxes take nothing while the password is checked; the dialog keeps painting.
    pnlLogin->setEnabled(!on);
    pnlLogin->setText(on ? kChecking : QStringLiteral("登 陆"));
    edtName->setReadOnly(on);
    edtPwd->setReadOnly(on);
    chkMember->setEnabled(!on);
    lblPro->setVisible(on);
}

void TLoginFrm::pnlLoginClick()
{
    if (m_checking)
        return;
    const QString name = edtName->text();
    const QString pwd = edtPwd->text();
    const QString problem = SignIn::checkInput(name, pwd);
    if (!problem.isEmpty()) {
        TMainWinFrm::ShowMessage(problem);
        return;
    }

    // The account row is one indexed read; the password check is the slow part and runs in a worker,
    // which reads nothing of the database.
    auto account = std::make_shared<SignIn::Account>();
    const SignIn::Outcome found = SignIn::lookUp(name, pwd, account.get());
    if (found != SignIn::Outcome::Ok) {
        failed(found);
        return;
    }
    setChecking(true);
    auto *watcher = new QFutureWatcher<SignIn::Check>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, account, name, pwd] {
        watcher->deleteLater();
        if (!m_checking)
            return; // closed meanwhile
        const SignIn::Check c = watcher->result();
        const SignIn::Outcome outcome = SignIn::finish(*account, c);
        setChecking(false);
        if (outcome != SignIn::Outcome::Ok) {
            failed(outcome);
            return;
        }
        enterMain(account->user, name, pwd);
    });
    m_check = QtConcurrent::run([pwd, account] { return SignIn::check(pwd, *account); });
    watcher->setFuture(m_check);
}

void TLoginFrm::failed(SignIn::Outcome outcome)
{
    // A file of the installation that cannot be used has been named already: no network talk.
    if (outcome == SignIn::Outcome::KeyMismatch)
        TMainWinFrm::ShowMessage(KeyCheck::kMsgMismatch);
    else if (outcome == SignIn::Outcome::KeyDamaged)
        TMainWinFrm::ShowMessage(KeyCheck::kMsgDamaged);
    else if (outcome != SignIn::Outcome::FileError)
        TMainWinFrm::ShowMessage(outcome == SignIn::Outcome::NetworkError ? SignIn::kMsgNetwork : SignIn::kMsgWrong);
}

void TLoginFrm::done(int r)
{
    // Closed while checking: the check's result is dropped.
    if (m_checking)
        setChecking(false);
    QDialog::done(r);
}

void TLoginFrm::enterMain(const SignedInUser &user, const QString &name, const QString &pwd)
{
    m_signedIn = true;
    setResult(QDialog::Accepted);
    TMainWinFrm *main = MainWinFrm;
    if (main)
        main->show();
    hide();
    if (main) {
        main->setUser(user);
        main->GetDrInfo();
        main->setEnabled(true);
        main->pgMain->setEnabled(true);
    }
    if (chkMember->isChecked()) {
        Settings settings(AppSetup::programDir());
        if (!RememberedLogin::write(settings, name, pwd))
            TMainWinFrm::ShowMessage(RememberedLogin::kMsgNotRemembered);
    }
    if (main) {
        switch (SignIn::landingFor(user.role)) {
        case SignIn::Landing::Customer:
            main->AIBarFra0Click();
            break;
        case SignIn::Landing::Pharmacy:
            main->AIBarFra3Click();
            break;
        case SignIn::Landing::WorkList:
            main->AIBarFra1Click();
            break;
        case SignIn::Landing::Home:
            main->pgMain->setCurrentWidget(main->tsHome);
            break;
        case SignIn::Landing::None:
            break;
        }
    }
    accept();
}
