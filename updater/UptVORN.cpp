// UptVORN: installs a new version of the workstation and its knowledge file, then starts it again.
#include "updater/UptMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Upt::installAppLook(app);
    TForm1 form;
    form.show();
    return app.exec();
}
