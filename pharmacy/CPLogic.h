#pragma once
// Suppliers of the clinic (shop_cp): the list, adding and changing one. A name that equals another's
// once the blanks around it are gone is a duplicate.
#include "core/Texts.h"

#include <QList>
#include <QString>
#include <optional>

class TDMServer;

namespace CPLogic {

inline const QString kMsgNoName = QStringLiteral("供应商名称没有填写");
inline const QString kMsgDuplicate = QStringLiteral("供应商名称重复");
inline const QString &kMsgSaved = Texts::kSaved;
inline const QString &kMsgSaveFailed = Texts::kSaveFailed;
inline const QString kMsgModified = QStringLiteral("修改成功");
inline const QString kMsgModifyFailed = QStringLiteral("修改失败");

struct Supplier {
    QString id; // empty for a new one
    QString name;
    QString contact;
    QString tel;
    QString addr;
};
std::optional<QList<Supplier>> list(TDMServer &dm, const QString &shopId);

struct Outcome {
    bool saved = false;
    QString message;
};
// Adds (no id) or changes (id) a supplier. Adding refuses a name the clinic already has; a change
// refuses a supplier equal in name, telephone, contact and address to one the clinic has.
Outcome save(TDMServer &dm, const QString &shopId, const Supplier &supplier);

} // namespace CPLogic
