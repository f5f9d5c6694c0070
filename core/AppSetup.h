#pragma once
#include <QString>

class QApplication;

namespace AppSetup {
// Qt's Chinese texts, the CJK font substitutions and the wheel rule every window relies on.
void install(QApplication &app);
// The Windows font names of the forms and prints mapped onto the installed Noto CJK fonts (part of install).
void installFonts();
// The installation folder: the data module's, else $VORN_HOME, else the folder of the program.
QString programDir();
}
