#pragma once
// A new stock item ("添加新物品"): the checks of the typed fields in their order, the name as it is
// stored, and the insert. The item id is the clinic's largest id plus one, taken inside the insert, so
// two desks never get the same id and a withdrawn item's id is never given again.
#include "core/Texts.h"

#include <QString>
#include <QStringList>

class TDMServer;

namespace AddGoodsLogic {

inline const QString kMsgNoName = QStringLiteral("名称没有填写");
inline const QString kMsgBracketFirst = QStringLiteral("括号不能为名称的第一个字符");
inline const QString kMsgNameChars = QStringLiteral("名称中有符号");
inline const QString kMsgNoPrice = QStringLiteral("价格没有填写");
inline const QString kMsgPriceNumber = QStringLiteral("价格只能填写数字");
inline const QString kMsgSpecChars = QStringLiteral("规格中有符号");
inline const QString kMsgNoStock = QStringLiteral("库存没有填写");
inline const QString kMsgStockNumber = QStringLiteral("库存只能填写数字");
inline const QString kMsgStockNegative = QStringLiteral("库存不能为负数");
inline const QString &kMsgSaved = Texts::kSaved;
inline const QString &kMsgFailed = Texts::kSaveFailed;

const QStringList &useUnits();
const QStringList &saleUnits();

struct Input {
    int classIndex = 0; // 0 中药, 1 成药, 2 耗材
    QString name;       // the name box as typed
    QString price;
    QString spec;
    QString useUnit;
    QString saleUnit;
    QString stock;
};

// The first failing check's message, or empty when every check passes.
QString check(const Input &in);

enum class Saved { Yes, Duplicate, Failed };
struct Outcome {
    Saved saved = Saved::Failed;
    QString message; // empty for a duplicate: nothing is saved and nothing is shown
    qlonglong id = 0;
};
// Checks, then inserts the item unless the clinic has one in use with that name and specification.
Outcome save(TDMServer &dm, const QString &shopId, const Input &in);

} // namespace AddGoodsLogic
