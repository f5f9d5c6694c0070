#pragma once
// The frame both lists of due reminders share (1000 x 550): a header card, 30 cards of the appointment
// card frame in a scrolling area, a loading notice that turns into "[刷新]" after a failed read, and a
// help panel behind the "?" icon of the title bar. TReturnClinicFrm and TReturnVisitFrm fill it.
#include "core/base.h"
#include "frontdesk/ReClinicLogic.h"

#include <array>

class QLabel;
class QScrollArea;
class QTimer;
class TAppModFra;

class TDueListFrm : public TBaseFrm {
    Q_OBJECT
public:
    void Init();
    void GetList();
    // Cards in use.
    int visibleCards() const;

    TAppModFra *AppModFraTitle = nullptr;
    QScrollArea *sb = nullptr;
    std::array<TAppModFra *, 30> arrAppMod{};
    QLabel *pnlLoad = nullptr;
    QLabel *imgHelp = nullptr;
    QWidget *pnlHelp = nullptr;
    TPanel *pnlHelpClose = nullptr;
    QTimer *tmr1 = nullptr;

protected:
    TDueListFrm(QWidget *parent, const QString &title, Reminders::Kind kind, const QStringList &heads,
                const QStringList &help);
    virtual void AppModFra1pnlViewClick(TAppModFra *card) = 0;
    // The list's own card layout (InitRC / InitRV).
    virtual void layoutCard(TAppModFra *card) = 0;
    // A loaded card's state and button.
    virtual void showState(TAppModFra *card, const Reminders::Due &due) = 0;

    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    Reminders::Kind m_kind;
    QStringList m_heads;
};
