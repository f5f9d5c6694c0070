#include "core/AppSetup.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppSetup::install(app);
    QMainWindow win;
    win.setWindowTitle(QStringLiteral("中医馆工作站"));
    win.resize(1280, 800);
    win.show();
    return app.exec();
}
