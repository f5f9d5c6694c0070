#include "core/AppSetup.h"
#include "core/GuiInteraction.h"
#include "core/LoginLogic.h"
#include "core/MainWin.h"
#include "program/ProgramPages.h"
#include "core/login.h"

#include <QApplication>
#include <memory>

#include "core/UDMServer.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppSetup::install(app);
    // Every folder hands its pages and dialogs to the main window; the core knows none of them.
    registerProgramPages();
    // The sign-in dialog is hidden, not closed, when the main window takes over.
    app.setQuitOnLastWindowClosed(false);

    GuiInteraction gui;
    Interaction::install(&gui);
    KeychainPasswordStore keyring;
    PasswordStore::install(&keyring);

    TDMServer dm(TDMServer::defaultProgramDir());
    TDMServer::setCurrent(&dm);

    int rc = 1;
    // A damaged database file, or one this user cannot read and write, was told as the data module
    // started; a sign-in could only lead into an empty window.
    if (!dm.startRefused()) {
        rc = 0;
        TMainWinFrm main;
        TLoginFrm login;
        login.exec();
        if (login.signedIn() && !login.endRequested())
            rc = app.exec();
    }
    TDMServer::setCurrent(nullptr);
    PasswordStore::install(nullptr);
    Interaction::install(nullptr);
    return rc;
}
