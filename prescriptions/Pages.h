#pragma once
// Hands this folder's pages and dialogs to the main window; called once at program start.

void registerPrescriptionPages();
// The windows of the therapy page (plan preview, item tree, navel-needle picker, acupoint viewer) and
// the course record's opener; part of registerPrescriptionPages.
void registerTherapyWindows();
