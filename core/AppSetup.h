#pragma once

class QApplication;

namespace AppSetup {
// Qt's Chinese texts and the CJK font substitutions every window relies on.
void install(QApplication &app);
}
