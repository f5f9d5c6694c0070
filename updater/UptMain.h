#pragma once
// The updater's only window: the warning line, the progress bar, "获取新版本" and "更新". It shows the
// logic's messages and progress; the work itself is TUptLogic's. Started by the workstation's version
// check after the user accepted an update; closes itself once the new workstation has started.
#include "updater/UptLogic.h"

#include <QMessageBox>
#include <QWidget>
#include <functional>
#include <memory>

class QApplication;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(const QString &programDir = Upt::defaultProgramDir(), QWidget *parent = nullptr);

    QLabel *lbl1 = nullptr;
    QProgressBar *pb = nullptr;
    QPushButton *btn1 = nullptr;
    QPushButton *btnUpt = nullptr;
    QTimer *tmr1 = nullptr;

    Upt::TUptLogic &logic() { return m_logic; }

    // Shows one message in a box with an OK button; tests put a recorder here.
    std::function<void(const QString &)> showMessage;

    void FormShow();
    void btn1Click();
    void btnUptClick();
    void tmr1Timer();

    static const QString kCaption;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void build();
    void setProgress(qint64 received, qint64 total);

    Upt::TUptLogic m_logic;
    bool m_shown = false;
};

namespace Upt {
// Room a title bar takes beside its title: the window icon and the close button, with their gaps.
inline constexpr int kTitleBarButtons = 120;
// The updater's message box with an OK button, wide enough that its title bar shows the title whole.
std::unique_ptr<QMessageBox> messageBox(QMessageBox::Icon icon, const QString &text, QWidget *parent = nullptr);
// Qt's Chinese texts and the font the window names, mapped onto an installed CJK family.
void installAppLook(QApplication &app);
}
