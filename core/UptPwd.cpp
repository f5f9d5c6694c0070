#include "UptPwd.h"

#include "Interaction.h"
#include "LoginLogic.h"
#include "MainWin.h"
#include "Panel.h"
#include "login.h"

#include <QLabel>
#include <QLineEdit>

TUptPwdFrm::TUptPwdFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("密码修改"))
{
    setObjectName(QStringLiteral("UptPwdFrm"));
    setModal(false);
    resize(380, 260);

    auto makeRow = [this](const char *caption, const char *name, int top) {
        auto *lbl = new QLabel(QString::fromUtf8(caption), pnlBaseCenter);
        lbl->setGeometry(30, top, 70, 30);
        lbl->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
        auto *edt = new QLineEdit(pnlBaseCenter);
        edt->setObjectName(QString::fromLatin1(name));
        edt->setEchoMode(QLineEdit::Password);
        edt->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
        edt->setGeometry(110, top, 220, 30);
        return edt;
    };
    edtPwd_old = makeRow("旧密码", "edtPwd_old", 30);
    edtPwd_new = makeRow("新密码", "edtPwd_new", 80);

    pnlSave = new TPanel(QStringLiteral("pnlSave"), pnlBaseCenter, QStringLiteral("保存"));
    pnlSave->setGeometry(130, 140, 100, 30);
    Gui::makeBlueButton(pnlSave);
    connect(pnlSave, &TPanel::clicked, this, &TUptPwdFrm::pnlSaveClick);
}

void TUptPwdFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    TMainWinFrm::SetPnlRgn(pnlSave);
}

void TUptPwdFrm::pnlSaveClick()
{
    const QString signInPwd = LoginFrm ? LoginFrm->typedPassword() : QString();
    const QString userId = MainWinFrm ? MainWinFrm->UserId : QString();
    Interaction::current().showMessage(
        PasswordChange::save(edtPwd_old->text(), edtPwd_new->text(), signInPwd, userId));
}
