#pragma once
// Hands the manager's pages to the main window; called once at program start.

void registerAdminPages();
