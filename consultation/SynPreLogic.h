#pragma once
// Knowledge around a finding: the syndromes and formulas related to it (knowledge relations
// `sym_pre` and the clinic's own formulas `pre_herb_grp`, both in the clinic file), the text of one
// of those formulas, the pathogenesis note of the visit's syndromes (`syn_bj`), and the case the
// consultation hands to the personal experience editor. A text that cannot be deciphered counts as
// no row.
#include "consultation/ChipLists.h"
#include "consultation/ConsultationHooks.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TDMServer;

namespace SynPreLogic {

extern const QString kNotePlaceholder; // "【双击添加辩证病机】"
extern const QString kNotePrefix;      // "【病机】："
extern const QString kMsgChooseFormula; // "选择一个方剂"

struct Relation {
    QString id;
    QString syn;
    QString pre;
};
// Knowledge relations of a finding (tag 1, by sym then syn) and the clinic's own formulas of it.
std::optional<QList<Relation>> ReadKnowledge(TDMServer &dm, const QString &symId);
std::optional<QList<Relation>> ReadOwn(TDMServer &dm, const QString &symId);

// The tree of the window: a syndrome node per distinct name (a later row joins the node of its name),
// its formulas below.
struct FormulaLeaf {
    QString pre;
    QString id;  // StateIndex
};
struct SynNode {
    QString syn;
    QList<FormulaLeaf> formulas;
};
QList<SynNode> BuildTree(const QList<Relation> &rows);

// Source 1: the own formula's plain description; 0: the knowledge formula's text deciphered.
std::optional<QString> FormulaText(TDMServer &dm, const QString &id, int source);

// The window title "【" + name + "】相关辩证/方剂".
QString Title(const QString &name);

// The pathogenesis text of the first syn_bj row of the ids (joined by ",") and source type, deciphered
// and prefixed with "【病机】："; empty without a row.
QString ReadSynBj(TDMServer &dm, const QString &synIds, const QString &fromType);
// The consultation's note after "确定" with the window's text.
QString NoteAfterConfirm(const QString &windowText);
// True when the note is to be refilled from the knowledge base (empty or the placeholder).
bool NoteNeedsFill(const QString &note);

// The case for the experience editor. symptoms: the history chips; the primary chip is taken among
// the chief-complaint and history chips (first highlighted one).
struct CaseInput {
    Chips::ChipLists chips;
    QString primaryId;
    QString preName;
    QList<ConsultationHooks::CaseShare::Herb> herbs; // counted rows of the first herbal page
};
extern const QString kMsgNoSymptom;    // "未录入症状"
extern const QString kMsgNoPrescription; // "未录入处方"
extern const QString kMsgNoPrimary;    // "选择一个【症状】或【病名】作为主症"
// Empty with the case filled; otherwise the message that stops the sharing.
QString BuildCase(const CaseInput &in, bool hasSymList, const std::function<QString(const QString &id)> &nameOf,
                  ConsultationHooks::CaseShare &out);
// The first highlighted chief-complaint chip's caption, else the first highlighted history chip's.
QString GetPrimaryName(const Chips::ChipLists &chips);

} // namespace SynPreLogic
