#pragma once
// The sign-in dialog: version check after showing, sign-in against the remote accounts, remembered
// login. Hidden (kept) after a successful sign-in; closing it before ends the program.
#include "LoginLogic.h"

#include <QDialog>
#include <QFuture>
#include <QFutureWatcher>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimer;
class TPanel;

class TLoginFrm : public QDialog {
    Q_OBJECT
public:
    explicit TLoginFrm(QWidget *parent = nullptr);
    ~TLoginFrm() override;

    void GetVersion();
    void pnlLoginClick();
    void edtNameClick();
    void edtPwdClick();

    // The password typed at sign-in (the password change compares with it).
    QString typedPassword() const;
    bool signedIn() const { return m_signedIn; }
    // The password is being checked in the background: the dialog takes no input meanwhile.
    bool checking() const { return m_checking; }
    // The check under way (finished when none is); tests and the bench wait on it.
    QFuture<SignIn::Check> checkFuture() const { return m_check; }
    inline static const QString kChecking = QStringLiteral("正在验证…");
    // The version check accepted an update and started the updater: the program ends.
    bool endRequested() const { return m_endRequested; }

    QWidget *pnlLeft = nullptr;
    QLabel *imgLogo = nullptr;
    QWidget *pnlRight = nullptr;
    QWidget *pnlTopR = nullptr;
    QLabel *imgClose = nullptr;
    QLabel *lblTitle = nullptr;
    QGroupBox *gbName = nullptr;
    QGroupBox *gbPwd = nullptr;
    QLabel *imgName = nullptr;
    QLabel *imgName1 = nullptr;
    QLabel *imgPwd = nullptr;
    QLabel *imgPwd1 = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtPwd = nullptr;
    QCheckBox *chkMember = nullptr;
    TPanel *pnlLogin = nullptr;
    QLabel *lblPro = nullptr;
    QWidget *pnlBottom = nullptr;
    TPanel *pnlChk = nullptr;
    QTimer *tmr1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build();
    void highlight(bool nameBox);
    void setPwdMasked(bool masked);
    void setChecking(bool on);
    void failed(SignIn::Outcome outcome);
    void enterMain(const SignedInUser &user, const QString &name, const QString &pwd);

    bool m_signedIn = false;
    bool m_endRequested = false;
    bool m_checking = false;
    QFuture<SignIn::Check> m_check;
};

// The sign-in dialog of the run (global LoginFrm); null when none exists.
extern TLoginFrm *LoginFrm;
