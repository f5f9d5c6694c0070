#pragma once
// The therapy course record without its widgets: the executions of a visit (Ope_rcd), a new execution,
// and the end of the course (the therapy prescription's header leaves the therapist's work list).
//
// Execution dates are stored as ISO dates. The end of a course reports success only when it closed an
// open course of that visit.
#include "core/Texts.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class TDMServer;

namespace OpeRcd {

inline const QString kMsgNoDr = QStringLiteral("执行人未填写");
inline const QString &kMsgSaved = Texts::kSaved;
inline const QString &kMsgSaveFailed = Texts::kSaveFailedRetry;
inline const QString kMsgDone = QStringLiteral("本疗程记录已完成");
inline const QString kMsgFailed = QStringLiteral("数据保存失败");
inline const QString kMsgNoOpen = QStringLiteral("没有未结束的疗程");

struct Execution {
    QString date; // yyyy-MM-dd
    QString name;
};

// The executions of a visit in the order stored; nullopt when the read failed.
std::optional<QList<Execution>> List(TDMServer &dm, const QString &outpatNum);
// One execution; false when the insert failed.
bool Add(TDMServer &dm, int shopId, const QString &outpatNum, const QDate &date, const QString &name, int drId,
         const QDateTime &now);

enum class EndResult { Closed, NothingOpen, Failed };
// The open therapy header of the prescription (and visit, when given) is closed.
EndResult End(TDMServer &dm, const QString &prNo, const QString &outpatNum);
QString endMessage(EndResult r);

} // namespace OpeRcd
