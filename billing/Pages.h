#pragma once
// Hands this folder's pages and dialogs to the main window; called once at program start.

void registerBillingPages();
