#pragma once
// Starting other programs and opening web pages, behind hooks that tests replace.
#include <QString>
#include <QUrl>
#include <functional>

namespace Shell {
// Starts program (a full path) detached, no arguments, in its own folder. False when it did not start.
bool startDetached(const QString &program);
// Opens an address in the default browser.
bool openUrl(const QUrl &url);

// Tests: capture instead of starting or opening; an empty function restores the real action.
void setStartHook(std::function<bool(const QString &)> hook);
void setOpenUrlHook(std::function<bool(const QUrl &)> hook);

// Tells the running program to end (the sign-in dialog and the main window react to it).
void requestQuit();
void setQuitHook(std::function<void()> hook);
}
