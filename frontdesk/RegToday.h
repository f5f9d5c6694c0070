#pragma once
// The registration log "门诊日志" from the main window's menu: the clinic's registrations of a period
// (today by default), ten cards a page, each with its own serving staff member. Read-only.
// Reads in RegTodayLogic (a period is [first day, day after the last)).
#include "core/ClassUnit.h"
#include "core/base.h"

#include <QDate>
#include <array>

class QComboBox;
class QLabel;
class QScrollArea;
class QTableWidget;
class QTimer;
class TRegTodayModFra;

class TRegTodayFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TRegTodayFrm(QWidget *parent = nullptr);

    Q_INVOKABLE void Init();
    void Timer1Timer();
    void GetReg(const QDate &dt1, const QDate &dt2);
    void cbbTotalPageChange();
    void lblTodayClick(int index); // 0..6: "[今日]" ... "[去年]"
    void imgCloseClick();
    TRegTodayModFra *GetRegTodayModFra();
    void Clear();
    void SetCurr(int index);

    // The rows of the shown page.
    QList<TPatList> LstRegToday;
    int total() const { return m_total; }

    TRegTodayModFra *RegTodayModFraTitle = nullptr;
    QScrollArea *sb = nullptr;
    std::array<TRegTodayModFra *, 10> arrRegTodayModFra{};
    QLabel *lblTotalPage = nullptr;
    QComboBox *cbbTotalPage = nullptr;
    QWidget *pnlDay = nullptr;
    std::array<QLabel *, 7> arrLblDay{};
    QWidget *spCurr = nullptr;
    QTableWidget *sgLst = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void showPage(int page);

    QDate m_from;
    QDate m_to;
    int m_total = 0;
    bool m_filling = false;
};
