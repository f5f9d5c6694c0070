#pragma once
#include <QString>

class QApplication;

namespace AppSetup {
// Qt's Chinese texts and the CJK font substitutions every window relies on.
void install(QApplication &app);
// The installation folder: the data module's, else $VORN_HOME, else the folder of the program.
QString programDir();
}
