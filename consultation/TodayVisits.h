#pragma once
// A small interim work list: today's registrations of the signed-in doctor (or therapist); a double
// click opens the visit in the consultation form docked in the main window's sheet tsAI. The work list
// proper replaces it.
#include <QWidget>

class QTableWidget;
class TMainWinFrm;
class TPanel;

class TTodayVisitsFrm : public QWidget {
    Q_OBJECT
public:
    explicit TTodayVisitsFrm(TMainWinFrm &mainWin, QWidget *parent = nullptr);

    // Reads today's registrations anew.
    void lblTodayClick();
    // Opens the visit of a row in the consultation form.
    void open(int row);

    QTableWidget *sgToday = nullptr;
    TPanel *pnlRefresh = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    TMainWinFrm &m_main;
};
