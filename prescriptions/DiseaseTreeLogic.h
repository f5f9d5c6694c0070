#pragma once
// The formula tree without its widgets: the reads of its levels (diseases by department, famous-doctor
// classes, main symptoms, the clinic's own formulas), the formula on show with its herb rows, the herb
// paste and the maintenance save.
//
// The paste and the save refuse herbs the dictionary does not know; a save writes its statements in one
// transaction, compositions and texts of master formulas enciphered.
#include "knowledge/KnowledgeFormats.h"

#include "core/Texts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TDMServer;

namespace DiseaseTreeLogic {

inline const QString kMsgChooseFormula = QStringLiteral("选择一个方剂");
inline const QString &kMsgSaved = Texts::kSaved;
inline const QString &kMsgSaveFailed = Texts::kSaveFailedRetry;
inline const QString kSaveCaption = QStringLiteral("保存");
inline const QString kPrescribeCaption = QStringLiteral("生成处方");
inline const QString kRootDisease = QStringLiteral("疾病");
inline const QString kRootFamous = QStringLiteral("名医验方");
inline const QString kRootMain = QStringLiteral("主症");
inline const QString kRootOwn = QStringLiteral("本医馆自建验方");

// Kinds of the nodes below the roots' children; the children of the roots carry their root's kind in
// the key (Department, Class, MainSymptom, OwnName).
enum Kind {
    Master = 0,      // a master formula of a disease or a class entry
    Disease = 1,     // also: a department (child of "疾病")
    ClassEntry = 2,  // also: a famous-doctor class (child of "名医验方")
    MainFormula = 4, // a master formula of a main symptom; also: a main symptom (child of "主症")
    Own = 6,         // the clinic's own formula; also: its name (child of "本医馆自建验方")
};
enum RootKey { Department = 1, Class = 2, MainSymptom = 4, OwnName = 6 };

struct Node {
    QString caption;
    int key = 0;
    int kind = 0;
};

// The children of one root (read from the knowledge file, the own names from the clinic file).
std::optional<QStringList> RootChildren(TDMServer &dm, RootKey root);
// The nodes under a child of a root (its text; the root key says what it is).
std::optional<QList<Node>> SecondLevel(TDMServer &dm, RootKey root, const QString &text);
// The master formulas under a disease (kind 1) or a class entry (kind 2, parentText its class).
std::optional<QList<Node>> MasterFormulas(TDMServer &dm, int kind, const QString &text, const QString &parentText);

using HerbRow = KnowledgeFormats::HerbRow;

// A formula on show: the explanation and the grid rows from row 1 (an entry with other than four fields
// leaves its row empty).
struct Formula {
    bool own = false; // SelfType 1
    QString text;
    QList<HerbRow> rows;
};
std::optional<Formula> ReadFormula(TDMServer &dm, int key, int kind);
QList<HerbRow> GridRows(const QString &herbList);

// "粘贴处方": rows from the clipboard text (blanks dropped, "克" as g, "，" and "、" as ","), ids from
// the dictionary. A named herb the dictionary does not know refuses the whole paste (message).
struct Paste {
    QList<HerbRow> rows;
    QString message;
};
Paste PasteHerbs(const QString &clipboard, const KnowledgeFormats::IdOfName &herbIdOf);

// "保存": the rows whose four cells are filled form the list (none: nothing happens, no message). A row
// with an unknown herb ("第N行的中药未收录", rows numbered from 1) or a dose that is no positive number
// refuses the save.
struct SaveOutcome {
    enum Kind { Nothing, Refused, Saved, Failed } kind = Nothing;
    QString message;
    int row = 0; // grid row of a refusal
};
QString CheckRows(const QList<HerbRow> &rows, int *badRow = nullptr);
QString BuildList(const QList<HerbRow> &rows);
SaveOutcome Save(TDMServer &dm, bool own, int key, const QList<HerbRow> &rows, const QString &text);

} // namespace DiseaseTreeLogic
