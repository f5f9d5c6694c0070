#pragma once
// Hands this folder's pages and dialogs to the main window; called once at program start.

class QWidget;
class TAiMainFrm;
class TMainWinFrm;

void registerConsultationPages();

// The one consultation form, created on first use and docked into `sheet` (the work list's tsAI; the
// main window's sheet tsAI when none is given). A form docked elsewhere moves into a sheet given.
TAiMainFrm *consultationForm(TMainWinFrm &mainWin, QWidget *sheet = nullptr);
