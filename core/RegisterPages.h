#pragma once
// Every subsystem folder's pages and dialogs, handed to the main window once at program start.

void registerAllPages();
