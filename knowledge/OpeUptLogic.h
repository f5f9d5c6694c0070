#pragma once
// The acupuncture plan editor TOpeUptFrm without its widgets: loading a plan with its indications,
// saving it (new or known) with its indications and adjustment lines in one transaction, deleting it.
// Plans saved here carry the class "疾病针灸", so that the therapy page and the proposals open them.
#include "knowledge/AcuPlan.h"
#include "core/Texts.h"

#include <QList>
#include <QString>
#include <optional>

class TDMServer;

namespace OpeUpt {

inline const QString kMsgDuplicate = QStringLiteral("名称重复");
inline const QString &kMsgSaveFailed = Texts::kSaveFailedRetry;
inline const QString kMsgBadName = QStringLiteral("名称含有无法保存的字符");
inline const QString kMsgEmptyName = QStringLiteral("名称不能为空");
inline const QString kPlanClass = QStringLiteral("疾病针灸");

struct Indication {
    QString label;
    QString symId; // "0" or empty: none
    QString synId;
};

struct Plan {
    int opeId = 0;
    qint64 aid = 0;
    QString name;
    QString content; // explanation
    QString adjust;  // AdjustLines, plain
    QString ids;     // AcuPlan, deciphered
    QList<Indication> indications;
};

struct Loaded {
    bool ok = false;
    std::optional<Plan> plan;
};
// The plan named so (any stored plan: class empty or "疾病针灸").
Loaded Load(TDMServer &dm, const QString &name);
// Indications of a plan id; nullopt on a failed read.
std::optional<QList<Indication>> Indications(TDMServer &dm, int opeId);

// The editor's plan held (opeId 0: none yet).
struct Held {
    int opeId = 0;
    qint64 aid = 0;
};
enum class Result { Saved, Refused, Failed };
// Saves the grid rows as the held plan or a new one. A known plan whose new name is another plan's
// keeps its name and indications (explanation and groups are saved). withIndications false leaves
// them (the add panel's empty plan).
Result Save(TDMServer &dm, Held &held, const QString &name, const QString &explain, const QList<AcuPlan::Row> &rows,
            const QString &adjust, const QList<Indication> &indications, bool withIndications, QString *message);
// The plan row and its indications.
bool Delete(TDMServer &dm, int opeId);

} // namespace OpeUpt
