#pragma once
// The list of booked appointments "已预约客户" from today on (30 cards), opened by the customer list's
// "已预约客户"; a card's "接待" opens the registration dialog, whose transaction closes the appointment.
#include "core/base.h"

#include <array>

class QLabel;
class QScrollArea;
class QTimer;
class TAppModFra;

class TAppListFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TAppListFrm(QWidget *parent = nullptr);
    static TAppListFrm *instance();

    void Init();
    void GetLst();
    void pnlProClick();
    void AppModFra1pnlViewClick(TAppModFra *card);
    void imgHelpClick();

    TAppModFra *AppModFraTitle = nullptr;
    QScrollArea *sb = nullptr;
    std::array<TAppModFra *, 30> arrAppMod{};
    TPanel *pnlPro = nullptr; // "[刷新]"
    QLabel *imgHelp = nullptr;
    QWidget *pnlHelp = nullptr;
    TPanel *pnlHelpClose = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
};
