#include "core/AppSetup.h"
#include "core/GuiInteraction.h"
#include "core/LoginLogic.h"
#include "core/MainWin.h"
#include "core/login.h"

#include <QApplication>
#include <memory>

#if __has_include("core/UDMServer.h")
#include "core/UDMServer.h"
#define VORN_HAVE_DMSERVER 1
#endif

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppSetup::install(app);
    // The sign-in dialog is hidden, not closed, when the main window takes over.
    app.setQuitOnLastWindowClosed(false);

    GuiInteraction gui;
    Interaction::install(&gui);
    KeychainPasswordStore keyring;
    PasswordStore::install(&keyring);

#ifdef VORN_HAVE_DMSERVER
    TDMServer dm(TDMServer::defaultProgramDir());
    TDMServer::setCurrent(&dm);
#endif

    int rc = 0;
    {
        TMainWinFrm main;
        TLoginFrm login;
        login.exec();
        if (login.signedIn() && !login.endRequested())
            rc = app.exec();
    }
#ifdef VORN_HAVE_DMSERVER
    TDMServer::setCurrent(nullptr);
#endif
    PasswordStore::install(nullptr);
    Interaction::install(nullptr);
    return rc;
}
