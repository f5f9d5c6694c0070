/*
 * Keeps a visit's findings in one list per group, indexed by the enum value, and applies the rules
 * for what may enter, leave or be marked. Adding a chip may write a separator into the caption
 * before it, which is why name checks go through cutName. Toggling the primary symptom gives the
 * caller an id; that id and a name then drive the first TCM chip through deriveTcm. visitChips
 * finally copies five of the groups into the form the AI run reads.
 */
#include "consultation/ChipLists.h"

#include <QRegularExpression>

namespace Chips {

namespace {
// The full-width comma that parts captions; ids are joined by the ASCII "," instead.
const QString kSep = QStringLiteral("，");
} // namespace

bool noEntry(const QString &id)
{
    return id.isEmpty() || id == kNoEntryId;
}

int capacity(Group g)
{
    // There is no default label, so a compiler can warn about a group added without a limit. The
    // numbers must agree with those spelled out in limitMessage.
    switch (g) {
    case Group::ZhuSu: return 10;
    case Group::SelSym: return 50;
    case Group::Tongue: return 20;
    case Group::Pulse: return 10;
    case Group::Ill: return 10;
    case Group::TCM: return 5;
    case Group::Diagnosis: return 5;
    }
    return 0;
}

QString limitMessage(Group g)
{
    switch (g) {
    case Group::ZhuSu: return QStringLiteral("主诉数量不能超过10个");
    case Group::SelSym: return QStringLiteral("症状数量不能超过50个");
    case Group::Tongue: return QStringLiteral("舌苔及舌质数量不能超过20个");
    case Group::Pulse: return QStringLiteral("脉象数量不能超过10个");
    case Group::Ill: return QStringLiteral("疾病数量不能超过10个");
    case Group::TCM: return QStringLiteral("中医诊断不能超过5个");
    case Group::Diagnosis: return QStringLiteral("辩证数量不能超过5个");
    }
    return QString();
}

QString groupClass(Group g)
{
    switch (g) {
    case Group::ZhuSu: return FindingClass::ChiefComplaint;
    case Group::SelSym: return FindingClass::Symptom;
    case Group::Tongue: return FindingClass::Tongue;
    case Group::Pulse: return FindingClass::Pulse;
    case Group::Ill: return FindingClass::Disease;
    case Group::TCM: return FindingClass::Tcm;
    case Group::Diagnosis: return FindingClass::Syndrome;
    }
    return QString();
}

std::optional<Group> groupOfClass(const QString &classId)
{
    // groupClass yields a single class per group, Symptom for SelSym, so these two classes need
    // their own test before the loop.
    if (classId == FindingClass::History || classId == FindingClass::TherapyItem)
        return Group::SelSym;
    for (const Group g : kAllGroups)
        if (classId == groupClass(g))
            return g;
    return std::nullopt;
}

bool Chip::italic() const
{
    // A chip with id "0" but ids "12,15" still stands for known entries and is not italic.
    return noEntry(ids) && noEntry(id);
}

bool Chip::therapyItem() const
{
    return classId == FindingClass::TherapyItem;
}

Chip packageChip(const QString &aid, const QString &name)
{
    Chip c;
    c.id = aid.isEmpty() ? QStringLiteral("0") : aid;
    c.caption = name;
    c.classId = FindingClass::TherapyItem;
    c.gender = QStringLiteral("3");
    c.childTag = QStringLiteral("11");
    c.mdTag = QStringLiteral("0");
    return c;
}

bool ChipLists::renamePackageChip(const QString &name)
{
    QList<Chip> &l = m_lists[size_t(Group::SelSym)];
    if (l.isEmpty() || !l.first().therapyItem())
        return false;
    Chip &c = l.first();
    // The old caption has a separator if another symptom followed it: "A，" renamed to B becomes
    // "B，", a bare "A" becomes "B".
    c.caption = c.caption.endsWith(kSep) ? name + kSep : name;
    return true;
}

QString cutName(const QString &caption)
{
    QString s = caption.trimmed();
    // Both "头痛，" and "头痛，2天" give "头痛"; the second trim drops blanks that stood before the
    // separator.
    const int p = s.indexOf(kSep);
    if (p >= 0)
        s = s.left(p);
    return s.trimmed();
}

bool ChipLists::isEmpty() const
{
    for (const auto &l : m_lists)
        if (!l.isEmpty())
            return false;
    return true;
}

int ChipLists::add(Group g, Chip chip)
{
    QList<Chip> &l = m_lists[size_t(g)];
    // Tested before anything changes, so a refused chip leaves the previous caption as it was.
    if (l.size() >= capacity(g))
        return -1;
    if (chip.classId.isEmpty())
        chip.classId = groupClass(g);
    if (!l.isEmpty()) {
        Chip &prev = l.last();
        // A chip gets its separator only once another follows it. Removal does not touch captions,
        // so a chip that became last may still carry one; the contains tests below keep it from
        // getting a second.
        bool takesSep = prev.childTag != kFlagSet;
        switch (g) {
        case Group::TCM:
            takesSep = false;
            break;
        case Group::SelSym:
            takesSep = takesSep && !prev.caption.contains(kSep) && !prev.caption.contains(QStringLiteral("："));
            break;
        default:
            takesSep = takesSep && !prev.caption.contains(kSep);
            break;
        }
        if (takesSep)
            prev.caption += kSep;
    }
    l.append(std::move(chip));
    return int(l.size()) - 1;
}

bool ChipLists::contains(Group g, const QString &name, const QString &id) const
{
    if (noEntry(id))
        return false;
    // The name is compared as given, so it must come without a separator, unlike in remove, which
    // cuts it itself.
    for (const Chip &c : list(g))
        if (c.id == id && cutName(c.caption) == name)
            return true;
    return false;
}

bool ChipLists::excluded(const QString &mutex) const
{
    static const QRegularExpression sep(QStringLiteral("[,\\s]+"));
    // Runs of commas and blanks count as one break: "12, 15" gives the ids 12 and 15, and a blank
    // string excludes nothing.
    const QStringList ids = mutex.split(sep, Qt::SkipEmptyParts);
    if (ids.isEmpty())
        return false;
    for (Group g : {Group::SelSym, Group::Tongue, Group::Pulse})
        for (const Chip &c : list(g))
            if (ids.contains(c.id))
                return true;
    return false;
}

int ChipLists::remove(Group g, const QString &name, const QString &id)
{
    // Both sides are cut, so a caption passed with its separator still finds the chip.
    const QString wanted = cutName(name);
    QList<Chip> &l = m_lists[size_t(g)];
    for (int i = 0; i < l.size(); ++i)
        if (l[i].id == id && cutName(l[i].caption) == wanted) {
            l.removeAt(i);
            return i;
        }
    return -1;
}

void ChipLists::removeAt(Group g, int slot)
{
    QList<Chip> &l = m_lists[size_t(g)];
    if (slot >= 0 && slot < l.size())
        l.removeAt(slot);
}

void ChipLists::clear()
{
    for (auto &l : m_lists)
        l.clear();
}

bool ChipLists::togglePrimary(Group g, int slot, const std::function<bool(const QString &)> &isPrimary,
                              QString &primaryId)
{
    // The range is tested first because chip() indexes without a check. A therapy item's id
    // belongs to an item row and must not be looked up as a finding.
    if (slot < 0 || slot >= count(g) || chip(g, slot).therapyItem())
        return false;
    Chip &c = chip(g, slot);
    // With ids "12,15" both are tried in that order; with a single entry in ids the chip's own id
    // is used.
    const QStringList candidates = c.ids.contains(QLatin1Char(','))
                                       ? c.ids.split(QLatin1Char(','), Qt::SkipEmptyParts)
                                       : QStringList{c.id};
    for (const QString &cand : candidates) {
        if (!isPrimary || !isPrimary(cand.trimmed()))
            continue;
        // Read before the loop clears the flags: the clicked chip is usually in one of those two
        // lists, and afterwards it would look unmarked, so a second click could never unmark it.
        const bool mark = !c.primary;
        for (Group other : {Group::ZhuSu, Group::SelSym})
            for (Chip &o : m_lists[size_t(other)])
                o.primary = false;
        c.primary = mark;
        primaryId = mark ? cand.trimmed() : QString();
        return true;
    }
    return false;
}

bool ChipLists::deriveTcm(const QString &primaryId, const QString &tcmName)
{
    QList<Chip> &tcm = m_lists[size_t(Group::TCM)];
    // The derived diagnosis has its place at the front of the list, so that is the chip removed
    // here; later TCM chips move up.
    if (primaryId.isEmpty() || tcmName.isEmpty()) {
        if (tcm.isEmpty())
            return false;
        tcm.removeFirst();
        return true;
    }
    if (tcm.isEmpty()) {
        Chip c;
        c.id = primaryId;
        c.caption = tcmName;
        c.classId = FindingClass::Tcm;
        c.gender = QStringLiteral("3");
        c.primaryTag = QStringLiteral("2");
        c.mdTag = QStringLiteral("0");
        add(Group::TCM, c);
        return true;
    }
    // Only the id, ids and caption are replaced; the class and the tags of the chip stay.
    tcm.first().id = primaryId;
    tcm.first().ids.clear(); // what the former text named goes with it
    tcm.first().caption = tcmName;
    return true;
}

AiRun::VisitChips ChipLists::visitChips() const
{
    // Only the id, the ids and the primary mark are copied, so the AI run gets neither captions
    // nor classes from here.
    auto conv = [this](Group g) {
        QList<AiRun::Chip> out;
        for (const Chip &c : list(g))
            if (!c.therapyItem())
                out.append(AiRun::Chip{c.id, c.ids, c.primary});
        return out;
    };
    AiRun::VisitChips v;
    v.zhuSu = conv(Group::ZhuSu);
    v.selSym = conv(Group::SelSym);
    v.tongue = conv(Group::Tongue);
    v.pulse = conv(Group::Pulse);
    v.ill = conv(Group::Ill);
    return v;
}

} // namespace Chips
