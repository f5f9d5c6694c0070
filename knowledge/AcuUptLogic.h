#pragma once
// The acupoint editor TAcuUptFrm without its widgets: reading, creating, saving and deleting an
// acupoint. A new acupoint gets one id for its acu row, its dictionary entry (aliases, type 4) and its
// therapy item (ope, class "针灸"), written in one transaction; the id is above every opeId, so it never
// meets a therapy item's or plan's id. Names are unique and compared enciphered. Picture names are
// file names only.
#include "core/Texts.h"

#include <QString>
#include <optional>

class TDMServer;

namespace AcuUpt {

inline const QString kMsgExists = QStringLiteral("名称重新");
inline const QString kMsgDuplicate = QStringLiteral("名称重复");
inline const QString &kMsgSaveFailed = Texts::kSaveFailedRetry;
inline const QString kMsgBadName = QStringLiteral("名称含有无法保存的字符");
inline const QString kMsgEmptyName = QStringLiteral("名称不能为空");
inline const QString kMsgBadPicture = QStringLiteral("图片名称只能是文件名");
inline const QString kPictureFolder = QStringLiteral("舌脉图片/acu");

struct Acupoint {
    int aid = 0;
    QString name;
    QString content; // 说明
    QString pos;     // 定位
    QString oper;    // 操作
    QString imgUrl;  // picture file name
};

// The name a tree node stands for: its text cut before the first "(" and then before the first "[".
QString lookupKey(const QString &nodeText);
// A picture name from the user or the database: a plain file name (no separator, no "..").
bool plainFileName(const QString &name);
// The picture file of an acupoint, empty when the name is not a plain file name.
QString picturePath(const QString &programDir, const QString &imgUrl);

struct Found {
    bool ok = false; // the read succeeded
    std::optional<Acupoint> point;
};
Found FindByName(TDMServer &dm, const QString &name);
Found FindById(TDMServer &dm, int aid);

enum class Result { Done, Exists, Refused, Failed };
// A new acupoint with the trimmed name; message holds what to show for anything but Done. a.aid is set.
Result Add(TDMServer &dm, Acupoint &a, QString *message);
// The acupoint a.aid takes the fields (its dictionary entry and item keep their names).
Result Update(TDMServer &dm, const Acupoint &a, QString *message);
// The acupoint, its dictionary entry and its item go in one transaction.
bool Delete(TDMServer &dm, int aid);

} // namespace AcuUpt
