#pragma once
// The classical formula library ("专科验方") of tcm.mdb: directories, formulas with their function and
// indication texts, and each formula's herbs. Read a level at a time, as the tree is opened.
#include "core/Texts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TDMServer;

namespace QKFDbLogic {
inline const QString &kMsgSaved = Texts::kSaved;
inline const QString &kMsgFailed = Texts::kSaveFailed;

// Node kinds of the tree.
enum Kind { Dir = 0, FormulaDir = 1, Formula = 2 };

struct Row {
    QString id;
    QString name;
};

// A directory whose name holds one of the numbering markers lists formulas, not directories.
bool isFormulaDirName(const QString &name);

std::optional<QList<Row>> topDirs(TDMServer &dm);
std::optional<QList<Row>> subDirs(TDMServer &dm, const QString &parentId);
std::optional<QList<Row>> formulas(TDMServer &dm, const QString &dirId);

struct FormulaText {
    QString name;
    QString function;
    QString mainFunction;
};
std::optional<FormulaText> formula(TDMServer &dm, const QString &id);
// Detail rows: id, herb name, dosage, unit.
std::optional<QList<QStringList>> details(TDMServer &dm, const QString &formulaId);

// The formula window's herb list: each row's four cells joined by ",", rows joined by "|".
QString herbIds(const QList<QStringList> &rows);
// The label's text before its first blank, then before its first "（".
QString formulaName(const QString &label);

// Stores the two texts of the formula; false when the write failed or no formula has that id.
bool saveTexts(TDMServer &dm, const QString &id, const QString &function, const QString &mainFunction);
}
