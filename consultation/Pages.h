#pragma once
// Hands this folder's pages and dialogs to the main window; called once at program start.

class TAiMainFrm;
class TMainWinFrm;

void registerConsultationPages();

// The one consultation form, created on first use and docked into the main window's sheet tsAI.
TAiMainFrm *consultationForm(TMainWinFrm &mainWin);
