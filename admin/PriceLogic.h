#pragma once
// The two price tabs of the settings form without widgets: the clinic's goods by class (table herb) with
// their editable cells and the statements of a save, and the therapy items (table ope) of the classes
// 护理, 艾灸 and 针灸 with their prices, special prices and windows.
// A deleted good is withdrawn (flag -1), never removed, so its item id is never given again; a new
// therapy item gets an id above every id a therapy row or package has used.
#include "core/ClassUnit.h"
#include "core/Texts.h"
#include "core/UDMServer.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace PriceLogic {

// ---- goods (herb) ------------------------------------------------------------------------------------

inline const QString kMsgHerbPriceNumber = QStringLiteral("药品价格只能填写数字");
inline const QString kMsgHerbPriceHigh = QStringLiteral("药品价格太大");
inline const QString kMsgHerbPriceLow = QStringLiteral("药品价格不能小于0");
inline const QString kMsgHerbPricePlaces = QStringLiteral("药品价格最多四位小数");
inline const QString kMsgStockNumber = QStringLiteral("库存只能填写数字");
inline const QString kMsgStockNegative = QStringLiteral("库存不能为负数");
inline const QString kMsgStockTooLarge = QStringLiteral("库存过大");
inline const QString kMsgStockPlaces = QStringLiteral("库存最多两位小数");
// The stock cell was typed over a stock that a document moved since the grid was read.
inline const QString kMsgStockMoved = QStringLiteral("库存已变动，请重新查询后填写");
inline const QString kMsgNoName = QStringLiteral("名称没有填写");
inline const QString &kMsgSaved = Texts::kSaved;
inline const QString &kMsgFailed = Texts::kSaveFailed;

// "中药", "成药", "耗材": class id = position + 1.
const QStringList &herbClasses();

struct HerbItem {
    qlonglong aid = 0;
    qlonglong id = 0;
    QString name;
    double price = 0;
    double stock = 0;
    QString unit;
    QString bigUnit;
    QString dosage;
    QString spec;
    QString supplier;
    int flag = 0;
};
// The clinic's goods of a class that are not withdrawn, in use first; with a name part only those whose
// name holds it (taken as plain text).
std::optional<QList<HerbItem>> herbList(TDMServer &dm, const QString &shopId, int classId,
                                        const QString &namePart = QString());

// The editable cells of a grid row, in column order.
enum HerbCell { CellName, CellPrice, CellStock, CellUnit, CellDosage, CellSpec, kHerbCells };
QStringList herbCells(const HerbItem &item);
// A stock cell may be edited only while it reads as 0 (or as no number): stock is moved by documents.
bool stockEditable(const QString &loadedStock);

struct HerbEdit {
    qlonglong id = 0;
    QStringList loaded; // the cells as loaded
    QStringList cells;  // the cells now
    // The stock as read with the row: a typed stock is written only over that stock, so it never undoes
    // a movement made since. Unknown: written over any stock.
    std::optional<double> stock;
};
bool changed(const HerbEdit &e);

// The check of a goods price (0 to 1000, up to four places: a gram costs a fraction of a cent), also for
// a new stock item; empty when it passes.
QString checkHerbPrice(const QString &text);
// The check of a typed stock (Figures::quantity, 0 allowed); empty when it passes.
QString checkStock(const QString &text);

// A saved row's cells as the grid shows them read again: a typed price and stock as stored.
QStringList savedCells(const HerbEdit &e);

// The statements of the changed rows; the first failing row's message, or empty.
QString herbStatements(const QList<HerbEdit> &edits, const QString &shopId, QList<SqlStatement> *out);
// Saves the changed rows in one transaction. Empty when no row changed (nothing is shown then).
QString saveHerbs(TDMServer &dm, const QList<HerbEdit> &edits, const QString &shopId, bool *saved = nullptr);
// Withdraws the item from the clinic's goods.
bool withdrawHerb(TDMServer &dm, const QString &shopId, qlonglong id);

// ---- therapy items (ope) -----------------------------------------------------------------------------

inline const QString kMsgPriceNumber = QStringLiteral("价格只能填写数字");
inline const QString kMsgPriceHigh = QStringLiteral("价格太大");
inline const QString kMsgPriceLow = QStringLiteral("价格不能小于0");
inline const QString kMsgDisNumber = QStringLiteral("特惠价只能填写数字");
inline const QString kMsgDisHigh = QStringLiteral("特惠价太大");
inline const QString kMsgDisLow = QStringLiteral("特惠价不能小于0");
inline const QString kMsgPricePlaces = QStringLiteral("价格最多两位小数");
inline const QString kMsgDisPlaces = QStringLiteral("特惠价最多两位小数");
inline const QString kMsgDisAbovePrice = QStringLiteral("特惠价不能大于售价");
inline const QString kMsgNameTaken = QStringLiteral("名称重复");
inline const QString &kMsgRetry = Texts::kSaveFailedRetry;
inline const QString kMsgNameChars = QStringLiteral("名称中有不能保存的字符");

// "护理", "艾灸", "针灸".
const QStringList &opeClasses();
inline const QString kAcupuncture = QStringLiteral("针灸");
// The navel-needle directions: items of class "针灸" with the fixed ids of the picker's picture, points
// without an acupoint record of their own.
inline constexpr int kNavelFirstId = 2280;
inline constexpr int kNavelLastId = 2287;

// The clinic's items of a class in row order; a name that does not decipher shows empty.
std::optional<QList<TOpeAndHerb>> opeList(TDMServer &dm, const QString &shopId, const QString &cls);

// A price as the tab shows it: whole yuan, or with two decimals when it has cents.
QString shownPrice(double price);
// The special price shown for a stored item: while its window has not ended (last day today or later).
QString shownSpecialPrice(const TOpeAndHerb &item, const QDate &today);
// The window days of a stored item; yesterday for a missing one.
QDate windowDay(const QString &stored, const QDate &today);

// The rule of the special-price text: a text that begins with a whole number above 0 shows the window
// (set to today .. today + 7); any other text becomes "0" and hides it.
struct SpecialPriceText {
    bool window = false;
    QString text;
};
SpecialPriceText specialPriceText(const QString &typed);

struct OpeInput {
    qlonglong aid = 0;   // 0: a new item
    QString name;        // the name edit
    QString compareName; // the name as selected
    QString cls;         // the class choice
    QString price;
    QString disPrice;
    int times = 0;
    bool window = false; // the window pickers are shown
    QDate dt1, dt2;
    bool sameForAcu = false; // "每个穴位价格相同" shown and ticked
};
struct OpeSaved {
    QString message;
    bool saved = false;
    TOpeAndHerb item;      // as stored (a new one with its row and item ids)
    // "每个穴位价格相同": every acupoint item of the clinic took the price (the item of an acupoint, a
    // navel-needle direction); the needle techniques of the class keep theirs. Their item ids.
    bool allAcu = false;
    QList<int> acuOpeIds;
};
// The price checks in their order (money: 0 to 20000, in cents); empty when they pass.
QString checkOpePrices(const QString &price, const QString &disPrice);
OpeSaved saveOpe(TDMServer &dm, const QString &shopId, const OpeInput &in);
bool deleteOpe(TDMServer &dm, const QString &shopId, qlonglong aid);

} // namespace PriceLogic
