#pragma once
// Hands this folder's pages and dialogs to the main window; called once at program start.
#include "prescriptions/PreLogic.h"

void registerPrescriptionPages();

// The formula composition window of the program (created on first use) opened with the request: every
// opener (the consultation's hook, the herbal page's formula pick, the formula tree) goes through here.
void openFormulaWindow(const PreLogic::OpenRequest &request);
// The formula tree in its prescription mode ("名医验方" of the consultation) or its maintenance mode.
void openFormulaTree(bool maintenance);
