#pragma once
// Hands this folder's pages and dialogs to the main window; called once at program start.

#include <functional>

class QWidget;
class TAiMainFrm;
class TMainWinFrm;

void registerConsultationPages();

// The one consultation form, created on first use and docked into `sheet` (the work list's tsAI; the
// main window's sheet tsAI when none is given). A form docked elsewhere moves into a sheet given.
// While the sign-in's build is under way, it is finished at once first.
TAiMainFrm *consultationForm(TMainWinFrm &mainWin, QWidget *sheet = nullptr);

// The sign-in's way to the same form: built a part a turn of the event loop (a slice of about 15 ms a
// turn), so the window paints and takes input meanwhile; then docked into sheet and shown, and then
// done runs with it (with null when the form went meanwhile). Nothing starts when the form exists or is
// being built.
void buildConsultationInTurns(TMainWinFrm &mainWin, QWidget *sheet, std::function<void(TAiMainFrm *)> done);
