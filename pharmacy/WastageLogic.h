#pragma once
// Wastage ("损耗"): written-off lines lower the stock of their item, each line with its stock update in
// one transaction; the page lists the lines of a period with their amounts. Nothing is written off that
// is not in stock: the transaction checks that no item's stock went below zero, so two desks writing off
// the same goods at once cannot take more than there is.
#include "core/Texts.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class TDMServer;

namespace WastageLogic {

inline const QString kMsgNoEmployee = QStringLiteral("报损人没有选择");
inline const QString kMsgQty = QStringLiteral("数量填写数字");
inline const QString kMsgQtyPositive = QStringLiteral("数量必须大于0");
inline const QString kMsgPrice = QStringLiteral("价格填写数字");
inline const QString kMsgBatch = QStringLiteral("批号没有填写");
inline const QString kMsgNotPicked = QStringLiteral("报损物品没有选择，请查询后添加");
inline const QString kMsgAboveStock = QStringLiteral("%1的报损数量大于库存（%2）");
inline const QString &kMsgSaved = Texts::kSaved;
inline const QString &kMsgFailed = Texts::kSaveFailed;
inline const QString kMsgEmpty = QStringLiteral("损耗单数据");
inline const QString kTotalCaption = QStringLiteral("合计");

// One row of the entry grid.
struct Entry {
    QString name;
    QString qty;
    QString unit;
    QString price;
    QString spec;
    QString area;
    QString batch;
    QString producedDate;
    QString supplier;
    QString itemId;
};

struct Request {
    QString shopId;
    QString userName; // the signed-in user ("登记人")
    QString employee; // "报损人"; empty when none is chosen
    QList<Entry> rows;
};
struct Outcome {
    bool saved = false;
    QString message; // empty: no line, nothing saved and nothing to show
};
// Rows with a name and a quantity are the lines; each needs a picked item, a whole quantity above 0, a
// numeric price when one is given (an empty price is stored as 0) and a batch; the lines of an item
// together may not take more than its stock.
Outcome save(TDMServer &dm, const Request &request);

struct Row {
    QString name;
    QString qty;
    QString unit;
    QString price;  // "0.0"
    QString amount; // "0.0"
    QString spec;
    QString area;
    QString batch;
    QString producedDate;
    QString supplier;
    QString date;
    QString employee; // the registering user
    QString id;
    QString aid;
};
struct List {
    QList<Row> rows;
    double total = 0;
};
std::optional<List> list(TDMServer &dm, const QString &shopId, const QDate &from, const QDate &to);

} // namespace WastageLogic
