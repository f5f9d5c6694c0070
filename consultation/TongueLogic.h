#pragma once
// Tongue pictures as files: the reference picture of a tongue finding ("舌脉图片/tongue", the caption
// + ".jpg") and the patients' own photographs ("舌脉图片/tongue_add", patient id, "_", the day as
// yyyymmdd, "_n" from the second picture of a day, the chosen file's extension). A caption or stored
// name with a path separator or ".." is refused; the target folder is created; a failed copy says
// "保存失败". Pictures are listed newest first: by day, then by the day's running number read as a number.
#include "core/Texts.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace TongueLogic {

extern const QString kMsgNoPatient;  // "未选择患者"
inline const QString &kMsgSaveFailed = Texts::kSaveFailed;
extern const QString kMsgNoPicture;  // "无法读取图片文件"

// Folders beside the program.
QString pictureRoot(const QString &programDir);     // 舌脉图片
QString referenceDir(const QString &programDir);    // 舌脉图片/tongue
QString patientDir(const QString &programDir);      // 舌脉图片/tongue_add

// False for an empty name, a name with "/" or "\" and a name holding "..".
bool safeName(const QString &name);
// The reference picture of a finding; empty when the caption is refused.
QString referenceFile(const QString &programDir, const QString &caption);

// The name a new picture of the patient gets on that day: "<patId>_<yyyymmdd><suffix>", then
// "_1", "_2" ... before the suffix while exists() says the name is taken. suffix keeps its point
// ("" when the chosen file has none).
QString targetName(int patId, const QDate &day, const QString &suffix, const std::function<bool(const QString &)> &exists);

struct Picture {
    QString fileName;
    QString date; // the eight characters after the first "_"
    int dateNumber = 0;
    int dayNumber = 0; // the day's running number ("_n"); 0 for the day's first picture
};
// The patient's pictures among file names (only names beginning with the id and "_"), newest first:
// newest day first, then the day's highest running number first.
QList<Picture> patientPictures(const QStringList &fileNames, const QString &patId);
// The same read from the folder (files lying directly in it); empty when the folder is missing.
QList<Picture> listPictures(const QString &dir, const QString &patId);

enum class AddResult { Added, NoPatient, Cancelled, NotAPicture, Refused, Failed };
// Copies the chosen file into 舌脉图片/tongue_add under the next free name of the day (never
// overwriting); the folder is created. *stored gets the new file's path.
AddResult addPicture(const QString &programDir, int patId, const QString &chosenFile, const QDate &day,
                     QString *stored = nullptr);

} // namespace TongueLogic
