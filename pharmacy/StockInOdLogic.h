#pragma once
// Stock-in ("物品入库"): the open plans, a plan's open items as entry rows, booking in, and the page's
// documents, lines and statistics. Booking in raises every item's stock, records the document and its
// lines and marks every item of the plan and the plan booked in, all in one transaction: a plan is
// booked in once, with what came (goods that never came are not waited for), under a guard on the plan
// still being open, so a second desk's booking of it stores nothing. Items found by search close no plan.
#include "core/Texts.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class TDMServer;

namespace StockInOdLogic {

inline const QString kMsgNoItem = QStringLiteral("无入库药品");
inline const QString kMsgNoEmployee = QStringLiteral("入库人没有选择");
inline const QString kMsgQty = QStringLiteral("入库数量填写数字");
inline const QString kMsgQtyPositive = QStringLiteral("入库数量必须大于0");
inline const QString kMsgPrice = QStringLiteral("采购价格填写数字");
inline const QString kMsgNotPicked = QStringLiteral("入库物品没有选择，请查询后添加");
inline const QString kMsgPlanChanged = QStringLiteral("采购计划单已被入库，请刷新后重新选择");
inline const QString &kMsgSaved = Texts::kSaved;
inline const QString &kMsgFailed = Texts::kSaveFailed;
inline const QString kAmountCaption = QStringLiteral("   金额合计：");
inline const QString kTotalCaption = QStringLiteral("合计：");

struct OpenPlan {
    QString purchaseNo;
    QString applicant;
    QString date;
};
// The open plans of the clinic, newest first.
std::optional<QList<OpenPlan>> openPlans(TDMServer &dm, const QString &shopId);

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
    QString classId;
    QString itemId;
    // Of a plan item: its row key, its plan and the planned quantity.
    QString planAid;
    QString purchaseNo;
    QString planned;
};
// The open items of a plan as entry rows (quantity and price left to the user).
std::optional<QList<Entry>> planEntries(TDMServer &dm, const QString &shopId, const QString &purchaseNo);

struct Request {
    QString shopId;
    QString userName; // the signed-in user
    QString employee; // "入库人员"; empty when none is chosen
    QList<Entry> rows;
};
struct Outcome {
    bool saved = false;
    QString message;
    QString stockinNo;
};
// Every row is a line: it needs a picked item, a whole quantity above 0 and a numeric price.
Outcome bookIn(TDMServer &dm, const Request &request);

struct Document {
    QString stockinNo;
    QString employee;
    QString purchaseNo;
    QString date;
};
std::optional<QList<Document>> documents(TDMServer &dm, const QString &shopId, const QDate &from, const QDate &to);

struct Line {
    QString name;
    QString qty;
    QString unit;
    QString price; // "0.00"
    QString spec;
    QString area;
    QString batch;
    QString producedDate;
    QString supplier;
    QString id;
    QString aid;
};
struct Lines {
    QList<Line> rows;
    double amount = 0; // quantity times price over the lines
};
std::optional<Lines> lines(TDMServer &dm, const QString &shopId, const QString &stockinNo);

struct StatRow {
    QString name;
    QString qty;
    QString price;  // "0.00"
    QString unit;
    QString amount; // "0"
};
struct Statistics {
    QList<StatRow> rows;
    double total = 0;
};
// Totals by name, day, price and unit of the period.
std::optional<Statistics> statistics(TDMServer &dm, const QString &shopId, const QDate &from, const QDate &to);

} // namespace StockInOdLogic
