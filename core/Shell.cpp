#include "Shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace {
std::function<bool(const QString &)> g_start;
std::function<bool(const QUrl &)> g_open;
std::function<void()> g_quit;
}

namespace Shell {

bool startDetached(const QString &program)
{
    if (g_start)
        return g_start(program);
    return QProcess::startDetached(program, {}, QFileInfo(program).absolutePath());
}

bool openUrl(const QUrl &url)
{
    if (g_open)
        return g_open(url);
    return QDesktopServices::openUrl(url);
}

void setStartHook(std::function<bool(const QString &)> hook)
{
    g_start = std::move(hook);
}

void setOpenUrlHook(std::function<bool(const QUrl &)> hook)
{
    g_open = std::move(hook);
}

void requestQuit()
{
    if (g_quit) {
        g_quit();
        return;
    }
    QCoreApplication::quit();
}

void setQuitHook(std::function<void()> hook)
{
    g_quit = std::move(hook);
}

}
