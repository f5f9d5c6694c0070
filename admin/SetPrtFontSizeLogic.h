#pragma once
// The print fonts of the herbal prescription (set.ini PRTFONTSIZE) and the QR picture printed with it
// (IMAGE WX, a copy in the folder 舌脉图片 beside the program).
#include "core/Settings.h"
#include "core/Texts.h"

#include <QList>
#include <QString>

namespace SetPrtFontSizeLogic {

inline const QString &kMsgSaved = Texts::kSaved;
inline const QString &kMsgFailed = Texts::kSaveFailed;
inline const QString kMsgReplace = QStringLiteral("舌脉图片中已有同名图片，是否替换？");
inline const QString kMsgNoPicture = QStringLiteral("所选文件不是图片");
inline const QString kPictureFolder = QStringLiteral("舌脉图片");

// The four rows in the order of the form: clinic name, title, herb names, dosages.
const QList<Settings::PrintFont> &rows();

// Writes the four fonts; false when one could not be written (those before it stay written).
bool saveFonts(Settings &settings, const QList<Settings::Font> &fonts);

// Where the copy of a chosen picture goes: <program>/舌脉图片/<its file name>.
QString qrTarget(const QString &programDir, const QString &chosen);

enum class Place { Placed, Exists, Failed };
// Copies the chosen picture to its target (creating the folder). An existing different file of that name
// gives Exists unless replace is set; the same file, or the target itself chosen, counts as placed.
Place placeQr(const QString &programDir, const QString &chosen, bool replace);

} // namespace SetPrtFontSizeLogic
