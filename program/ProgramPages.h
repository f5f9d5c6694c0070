#pragma once
// Every folder's pages and dialogs handed to the main window, as the program's start registers them.
void registerProgramPages();
