#pragma once
// The visit's findings as seven fixed chip lists (chief complaint, history, tongue, pulse, Western
// diagnosis, TCM diagnosis, syndrome): capacities and limit messages, the "，" separator added to the
// previous chip, the same-entry and exclusion checks, deletion, and the primary highlight as state.
// The consultation form shows these lists as chip widgets; the record texts and the AI run read them.
// The chief-complaint message names the limit it enforces (10).
#include "consultation/AiRun.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace Chips {

// In the order of the form's rows.
enum class Group { ZhuSu, SelSym, Tongue, Pulse, Ill, TCM, Diagnosis };
constexpr int kGroups = 7;
constexpr std::array<Group, kGroups> kAllGroups{Group::ZhuSu, Group::SelSym, Group::Tongue, Group::Pulse,
                                                Group::Ill,   Group::TCM,    Group::Diagnosis};

int capacity(Group g);
// Shown in the standard message dialog when the list is full.
QString limitMessage(Group g);
// The class a chip of the group gets from the consultation (FindingClass).
QString groupClass(Group g);
// The group of a chip class; History and TherapyItem chips are symptoms. nullopt: no group.
std::optional<Group> groupOfClass(const QString &classId);

// The id names no dictionary entry: empty or kNoEntryId.
bool noEntry(const QString &id);

struct Chip {
    QString id = kNoEntryId;          // dictionary id without leading zeros; kNoEntryId free text
    QString ids;                      // ids the chip stands for, joined by ","; kNoEntryId none recognised
    QString exp;
    QString childTag;
    QString mutex;
    QString classId;
    QString gender;
    QString primaryTag;
    QString mdTag;
    int depId = 0;
    int depId1 = 0;
    QString caption;     // the name shown (may end with the separator "，")
    bool primary = false; // highlighted as the visit's primary symptom

    // Free text: both ids and id empty or "0" (shown italic).
    bool italic() const;
    // A package-paid therapy item noted among the symptoms (class "11"): its id is an item's, no finding's.
    bool therapyItem() const;
};

// The chip a package-paid therapy item leaves among the symptoms: id = the item row's aid, class "11".
Chip packageChip(const QString &aid, const QString &name);

// The caption cut before its first "，" and trimmed (how checks and deletion compare names).
QString cutName(const QString &caption);

class ChipLists {
public:
    const QList<Chip> &list(Group g) const { return m_lists[size_t(g)]; }
    int count(Group g) const { return int(list(g).size()); }
    bool full(Group g) const { return count(g) >= capacity(g); }
    bool isEmpty() const;
    Chip &chip(Group g, int slot) { return m_lists[size_t(g)][slot]; }
    const Chip &chip(Group g, int slot) const { return list(g)[slot]; }

    // Adds the chip in the first free slot (its classId set from the group when empty) and appends
    // "，" to the previous chip's caption when that chip takes a separator. -1 when the list is full;
    // the caller shows limitMessage.
    int add(Group g, Chip chip);
    // Same entry (ChkSelSym): never for free text (id empty or "0"); otherwise a chip with this id
    // whose cut caption equals the cut name.
    bool contains(Group g, const QString &name, const QString &id) const;
    // Exclusion (GetMutexSym): a history, tongue or pulse chip whose id is one of the ids (split at ","
    // and blanks).
    bool excluded(const QString &mutex) const;
    // Del: the first chip with this id and this cut name; later chips move down. Its slot, or -1.
    int remove(Group g, const QString &name, const QString &id);
    void removeAt(Group g, int slot);
    void clear();

    // The primary toggle of a click on a chip's name (chief complaint, history, Western diagnosis).
    // Candidates are the chip's ids (when they hold ",") or its id; the first whose dictionary primary
    // tag is "1" decides: it highlights an unmarked chip (primaryId := the candidate) and unmarks a
    // marked one (primaryId emptied); every other chief-complaint and history chip is unmarked. False
    // when no candidate has the tag (nothing changed).
    bool togglePrimary(Group g, int slot, const std::function<bool(const QString &id)> &isPrimary,
                       QString &primaryId);
    // The TCM-diagnosis chip the primary symptom derives: a name adds it (or renames the first one),
    // no name (or no primary id) removes the first one. True when the TCM list changed.
    bool deriveTcm(const QString &primaryId, const QString &tcmName);

    // A first symptom chip of a therapy item takes the name of the next package-paid item (its separator
    // kept); false when the first symptom chip is of another class or there is none.
    bool renamePackageChip(const QString &name);

    // The chips the AI run reads (therapy items left out).
    AiRun::VisitChips visitChips() const;

private:
    std::array<QList<Chip>, kGroups> m_lists;
};

} // namespace Chips
