#pragma once
// "添加新症状" of the experience formula editor: a symptom the dictionary lacks becomes an entry of the
// clinic file (ids from 20001 up) and of the in-memory dictionary, so that it can be used at once.
#include "core/Texts.h"

#include <QString>

class TDMServer;
class TDictionary;

namespace SymDictLogic {

inline const QString kDuplicate = QStringLiteral("症状名重复");
inline const QString &kCheckFailed = Texts::kSaveFailedRetry;
inline const QString kNoName = QStringLiteral("症状名未填写");
inline const QString kBadText = QStringLiteral("症状名含有无法保存的字符");
inline constexpr int kFirstOwnId = 20001;

struct AddResult {
    bool ok = false;
    QString message; // shown in the standard message box ("保存成功" on success)
    QString id;      // the new id
};

// Refuses an empty name, a name GBK cannot hold and a symptom name already in either dictionary file.
// The new id is one above the clinic's largest symptom id and never below 20001, taken inside the
// insert itself, so that two workstations cannot get the same id.
AddResult AddSymptom(TDMServer &dm, TDictionary &dict, const QString &typed);

}
