#pragma once
// Purchase plans of the pharmacy page "采购计划单": the plans of a period and their items, the
// candidates whose stock fell to a threshold, and saving a new plan (plan lines and header in one
// transaction). A plan is open (0) until stock-in books it in (StockInOdLogic).
#include "core/Texts.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class TDMServer;

namespace PurchaseLogic {

inline const QString kMsgThreshold = QStringLiteral("库存量选择错误");
inline const QString kMsgNoApplicant = QStringLiteral("未选择采购单申请人");
inline const QString kMsgQtyNumber = QStringLiteral("采购量填写数字");
inline const QString kMsgQtyPositive = QStringLiteral("采购量必须大于0");
inline const QString &kMsgSaved = Texts::kSaved;
inline const QString &kMsgSaveFailed = Texts::kSaveFailedPleaseRetry;
inline const QString kMsgNoData = QStringLiteral("没有采购单数据");
inline const QString kMsgDeleteAsk = QStringLiteral("确定删除该采购计划单吗？");
inline const QString kMsgDeleted = QStringLiteral("删除成功");
inline const QString kMsgNotDeletable = QStringLiteral("已入库的采购计划单不能删除");
inline const QString kStateOpen = QStringLiteral("未入库");
inline const QString kStateDone = QStringLiteral("已入库");
// The thresholds offered in the plan panel.
const QStringList &thresholds();

struct Plan {
    QString purchaseNo;
    QString applicant;
    QString status; // kStateOpen or kStateDone
    QString date;
};
// The plans of the clinic dated from `from` to `to` (both included), in the order they were made.
std::optional<QList<Plan>> plans(TDMServer &dm, const QString &shopId, const QDate &from, const QDate &to);

struct PlanItem {
    QString name;
    QString num; // planned quantity
    QString unit;
    QString spec;
    QString supplier;
    QString classId;
    QString id;
    QString aid;
};
std::optional<QList<PlanItem>> planItems(TDMServer &dm, const QString &shopId, const QString &purchaseNo);

// The threshold as typed, when it is a whole number.
std::optional<int> threshold(const QString &text);

struct Candidate {
    QString name;
    QString stock;
    QString spec;
    QString unit; // the sale unit
    QString supplier;
    QString id;
};
// At most 200 items in use of the class whose stock is at most the threshold.
std::optional<QList<Candidate>> candidates(TDMServer &dm, const QString &shopId, int threshold, int classId);

// One row of the candidate grid as the user left it.
struct Line {
    QString id;
    QString name;
    QString qty;
    QString spec{};
    QString unit{};
    QString supplier{};
};

struct Request {
    QString shopId;
    QString userName;  // the signed-in user (Employee)
    QString applicant; // empty when none is chosen
    int classId = 1;
    QList<Line> lines;
};

struct Outcome {
    bool saved = false;
    QString message; // empty: nothing was saved and nothing is to be shown
    QString purchaseNo;
};
// Rows with a name and a quantity become the plan; the quantity must be a number above 0.
Outcome save(TDMServer &dm, const Request &request);

// An open plan of which nothing was received yet, with its items, in one transaction.
QString remove(TDMServer &dm, const QString &shopId, const QString &purchaseNo);

} // namespace PurchaseLogic
