#include "consultation/SymPick.h"
#include "core/Roles.h"

namespace SymPick {

namespace {
using Chips::Group;

// The picked entry as the chip-building steps read it.
struct Picked {
    QString id = QStringLiteral("0");
    QString classId = QStringLiteral("0");
    QString gender = QStringLiteral("3");
    QString mutex;
    QString ids;
    QString childTag = QStringLiteral("0");
    QString mdTag;
    QString primaryTag = QStringLiteral("0");
    int depId = 0;
    int depId1 = 0;
    QString name;
};

Chips::Chip makeChip(const Picked &p, const QString &classId, const QString &primaryTag, const QString &mdTag,
                     int depId)
{
    Chips::Chip c;
    c.id = p.id;
    c.caption = p.name;
    c.classId = classId;
    c.gender = p.gender;
    c.ids = p.ids;
    c.childTag = p.childTag;
    c.primaryTag = primaryTag;
    c.mdTag = mdTag;
    c.depId = depId;
    return c;
}

int leadingNumber(const QString &s)
{
    int i = 0;
    while (i < s.size() && s[i].isDigit())
        ++i;
    return i ? s.left(i).toInt() : 0;
}
} // namespace

Outcome Pick(Chips::ChipLists &chips, const Input &in)
{
    Outcome o;
    auto full = [&](Group g) {
        if (!chips.full(g))
            return false;
        o.message = Chips::limitMessage(g);
        o.standardDialog = true;
        return true;
    };
    auto add = [&](Group g, const Chips::Chip &c) {
        if (full(g))
            return -1;
        const int slot = chips.add(g, c);
        o.changedGroups.insert(int(g));
        return slot;
    };
    auto stop = [&o]() {
        o.stopped = true;
        return o;
    };

    if (!in.row) {
        o.closeList = true;
        o.runAnalysis = true;
        return o;
    }

    Picked p;
    p.name = in.row->name;
    if (const TAliease *e = in.row->entry.get()) {
        p.id = e->id;
        p.classId = e->classId;
        p.gender = e->gender;
        p.mutex = e->mutex;
        p.ids = e->ids;
        p.childTag = e->childTag;
        p.mdTag = QString::number(e->mdTag);
        p.primaryTag = e->PrimaryTag;
        p.depId = e->depId;
        p.depId1 = e->depId1;
    } else {
        p.mdTag.clear();
    }
    // Free text of a findings or diagnosis box: the ids it names (it stays a free-text chip, id "0"). A
    // TCM diagnosis takes only the ids, no inquiry hints or department.
    if (p.id == kNoEntryId && in.list != Group::Diagnosis && in.extract) {
        QString childTag = p.childTag;
        qint32 depId = p.depId;
        p.ids = in.extract(in.boxText, childTag, depId);
        if (in.list != Group::TCM) {
            p.childTag = childTag;
            p.depId = depId;
        }
    }
    const bool doctor = in.role == Roles::kDoctor;
    if (!doctor)
        p.childTag = QStringLiteral("0");

    // Diagnosis boxes.
    if (in.list == Group::Ill || in.list == Group::TCM || in.list == Group::Diagnosis) {
        const Group g = in.list;
        o.synPicked = g == Group::Diagnosis;
        if (chips.contains(g, p.name, p.id))
            return stop(); // the list stays open
        add(g, makeChip(p, Chips::groupClass(g), QString(), QStringLiteral("0"), g == Group::Ill ? p.depId : 0));
        o.closeList = true;
        return stop();
    }

    if (chips.excluded(p.mutex))
        return stop();
    if (const auto g = Chips::groupOfClass(p.classId); g && p.classId != FindingClass::History
        && p.classId != FindingClass::TherapyItem && full(*g))
        return stop();

    std::optional<std::pair<Group, int>> last; // the chip the department rule and the hints look at
    if (in.list == Group::ZhuSu || p.classId == FindingClass::ChiefComplaint) {
        int len = int(p.name.size());
        for (const Chips::Chip &c : chips.list(Group::ZhuSu))
            len += int(c.caption.size());
        if (len > 20) {
            o.message = kMsgZhuSuTooLong;
            return stop();
        }
        auto keyIds = [](const QString &ids) { return !Chips::noEntry(ids) && ids != QLatin1String("00000"); };
        bool key = p.id != kNoEntryId || keyIds(p.ids);
        for (const Chips::Chip &c : chips.list(Group::ZhuSu))
            key = key || c.id != kNoEntryId || keyIds(c.ids);
        if (!key) {
            o.message = kMsgZhuSuNoKey;
            return stop();
        }
        if (full(Group::ZhuSu))
            return stop();
        if (const auto g = Chips::groupOfClass(p.classId); g == Group::Tongue || g == Group::Pulse) {
            if (!chips.contains(*g, p.name, p.id))
                add(*g, makeChip(p, p.classId, QString(), QStringLiteral("0"), 0));
            return stop();
        }
        if (p.classId == FindingClass::Disease && !chips.contains(Group::Ill, p.name, p.id))
            add(Group::Ill, makeChip(p, FindingClass::Disease, QStringLiteral("0"), QStringLiteral("0"), p.depId));
        if (chips.contains(Group::ZhuSu, p.name, p.id))
            return stop();
        const int slot = add(Group::ZhuSu, makeChip(p, FindingClass::ChiefComplaint, p.primaryTag, p.mdTag, p.depId));
        if (slot >= 0)
            last = std::make_pair(Group::ZhuSu, slot);
    }
    if (in.list != Group::ZhuSu
        && ((in.list == Group::SelSym && p.classId == FindingClass::Symptom) || p.classId == FindingClass::Disease)) {
        if (chips.contains(Group::SelSym, p.name, p.id))
            return stop();
        const int slot = add(Group::SelSym, makeChip(p, FindingClass::Symptom, p.primaryTag, p.mdTag, p.depId));
        if (slot >= 0)
            last = std::make_pair(Group::SelSym, slot);
        if (p.classId == FindingClass::Disease && !chips.contains(Group::Ill, p.name, p.id)) {
            const int ill = add(Group::Ill, makeChip(p, FindingClass::Disease, QString(), QStringLiteral("0"), 0));
            if (ill >= 0)
                last = std::make_pair(Group::Ill, ill);
        }
    }
    for (const Group g : {Group::Tongue, Group::Pulse}) {
        if (in.list == g || Chips::groupOfClass(p.classId) == g) {
            if (chips.contains(g, p.name, p.id))
                return stop();
            add(g, makeChip(p, Chips::groupClass(g), QString(), QStringLiteral("0"), 0));
        }
    }

    o.closeList = true;
    if (doctor && last) {
        Chips::Chip &c = chips.chip(last->first, last->second);
        c.depId1 = p.depId1;
        if (in.gender == QStringLiteral("女") && leadingNumber(in.age) > 52 && c.depId == 7)
            c.depId = 70;
        if (!in.therapyPage && in.list == Group::ZhuSu && last->first == Group::ZhuSu && c.id != kNoEntryId
            && chips.count(Group::ZhuSu) == 1)
            o.hintsZhuSuSlot = last->second;
    }
    o.runAnalysis = true;
    return o;
}

QString CompletionText(const QString &caption)
{
    QString t = caption;
    const QString lower = t.toLower();
    if ((t.contains(QStringLiteral("肌瘤")) || t.contains(QStringLiteral("结节"))) && !lower.contains(QLatin1String("mm"))
        && !lower.contains(QLatin1String("cm")))
        t += QStringLiteral("，数量1个，最大 mm× mm× mm");
    return t;
}

bool ApplyCompletion(Chips::Chip &chip, const QString &text,
                     const std::function<QString(const QString &text)> &extractIds)
{
    if (text.isEmpty())
        return false;
    const QString sep = QStringLiteral("，");
    if (!text.endsWith(sep) && text.indexOf(sep, 1) >= 1 && extractIds) {
        const QString ids = extractIds(text);
        if (ids.contains(QLatin1Char(',')))
            chip.ids = ids;
    }
    chip.caption = QString(text).remove(QLatin1Char(' '));
    return true;
}

} // namespace SymPick
