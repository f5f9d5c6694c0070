/*
 * Turns the chip groups of a visit into its saved texts and the saved chip list back into chips.
 * GetMed writes one entry per chip, with five fields in a fixed order; RestoreChips reads them by
 * position through ParseSymList, so both sides must change together. The same holds for PackIds
 * and PackDiagnosisIds, whose two forms are both read by UnpackIds. CautionSymIds runs that
 * packing and unpacking on the current chips, so its answer is the same before a save and after a
 * reload. The functions keep no state between calls.
 */
#include "consultation/VisitRecord.h"

#include "core/DocNumbers.h"

#include <QRegularExpression>

namespace VisitRecord {

namespace {
const QString kComma = QStringLiteral("，");
const QString kCrLf = QStringLiteral("\r\n");

// asStored picks the shortened name that goes into the record; false keeps the whole caption,
// including what follows a blank.
QString names(const Chips::ChipLists &chips, Chips::Group g, bool asStored = true)
{
    QStringList out;
    for (const Chips::Chip &c : chips.list(g))
        out << (asStored ? GetName(c.caption) : c.caption);
    return out.join(kComma);
}
} // namespace

QString GetName(const QString &caption)
{
    QString s = caption.trimmed();
    // The text is already trimmed, so a blank found here has at least one character before it and
    // the cut never leaves an empty name.
    const int blank = s.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        return s.left(blank).trimmed();
    if (s.endsWith(kComma))
        return s.left(s.size() - 1).trimmed();
    return s;
}

QString PackIds(const QString &id, const QString &ids)
{
    if (Chips::noEntry(ids))
        return id;
    // Several ids follow the chip's own id, but a single one takes its place: id 17 with ids "31"
    // is stored as "31" and reads back as id 31 with empty ids.
    if (ids.contains(QLatin1Char(',')))
        return id + QLatin1Char('-') + QString(ids).replace(QLatin1Char(','), QLatin1Char('-'));
    return ids;
}

void UnpackIds(const QString &packed, QString &id, QString &ids)
{
    // Only the first "-" parts id from ids; the later ones stand for the commas of the list.
    const int p = packed.indexOf(QLatin1Char('-'));
    if (p < 0) {
        id = packed;
        ids.clear();
        return;
    }
    id = packed.left(p);
    ids = packed.mid(p + 1).replace(QLatin1Char('-'), QLatin1Char(','));
}

QString PackDiagnosisIds(const QString &id, const QString &ids)
{
    if (Chips::noEntry(ids))
        return id;
    // An empty id is replaced before packing, so something always stands before the "-". Unlike
    // PackIds, a single named id does not push out the chip's own.
    return (id.isEmpty() ? kNoEntryId : id) + QLatin1Char('-') + QString(ids).replace(QLatin1Char(','), QLatin1Char('-'));
}

QString StoredName(const QString &name)
{
    QString s = name;
    // Both characters are separators in the chip list, which is split without any escape; left in
    // a name they would shift the fields or break the entry in two.
    s.replace(QLatin1Char(','), kComma);
    s.replace(QLatin1Char('|'), QStringLiteral("｜"));
    return s;
}

QString TcmDiseaseText(const QString &tcm, const QString &syndromes)
{
    if (!tcm.isEmpty() && !syndromes.isEmpty())
        return tcm + QLatin1Char('(') + syndromes + QLatin1Char(')');
    return tcm.isEmpty() ? syndromes : tcm;
}

QString NoteValue(const QString &noteText)
{
    QString value = noteText;
    // Trimming serves the emptiness test only: a note with real text keeps its own blanks and line
    // breaks.
    value.remove(kNotePrompt);
    return value.trimmed().isEmpty() ? QString() : value;
}

Texts GetMed(const Chips::ChipLists &chips, const QString &synBj, const QString &tre)
{
    using Chips::Group;
    QStringList entries;
    auto entry = [&entries](const QString &cls, const QString &ids, const QString &name, const QString &gender,
                            bool primary) {
        // The name is made storable here, at the one place where entries are built, so no group
        // can miss it.
        entries << QStringList{cls, ids, StoredName(name), gender, primary ? QStringLiteral("1") : QStringLiteral("0")}
                       .join(QLatin1Char(','));
    };
    const QString both = QStringLiteral("3");
    // Chief complaints, symptoms, tongue and pulse carry packed ids; their class is the group's, but a
    // therapy item keeps its own: read back, its id must not pass for a symptom's.
    for (Group g : {Group::ZhuSu, Group::SelSym}) {
        for (const Chips::Chip &c : chips.list(g))
            entry(c.therapyItem() ? c.classId : Chips::groupClass(g), PackIds(c.id, c.ids), GetName(c.caption),
                  c.gender, c.primary);
    }
    for (Group g : {Group::Tongue, Group::Pulse})
        for (const Chips::Chip &c : chips.list(g))
            entry(Chips::groupClass(g), PackIds(c.id, c.ids), GetName(c.caption), both, false);
    // A syndrome chip stores its plain id; its ids are not written, unlike those of the other
    // groups.
    for (const Chips::Chip &c : chips.list(Group::Diagnosis))
        entry(c.classId.isEmpty() ? Chips::groupClass(Group::Diagnosis) : c.classId, c.id, GetName(c.caption), both, false);
    for (const Chips::Chip &c : chips.list(Group::TCM))
        entry(c.classId.isEmpty() ? Chips::groupClass(Group::TCM) : c.classId, PackDiagnosisIds(c.id, c.ids),
              GetName(c.caption), both, false);
    for (const Chips::Chip &c : chips.list(Group::Ill))
        entry(Chips::groupClass(Group::Ill), PackDiagnosisIds(c.id, c.ids), GetName(c.caption), c.gender, c.primary);

    Texts t;
    t.chiefComplaints = names(chips, Group::ZhuSu);
    t.symList = entries.join(QLatin1Char('|'));
    const QString syn = names(chips, Group::Diagnosis);
    const QString tcm = names(chips, Group::TCM);
    // Labels and separators are written even for empty groups, and an empty synBj leaves a blank
    // line, so each label keeps its place.
    t.medRecord = QStringLiteral("【病史】:") + t.chiefComplaints + QStringLiteral("；") + names(chips, Group::SelSym) + kCrLf
                  + QStringLiteral("【检查】:") + names(chips, Group::Tongue) + QStringLiteral("；")
                  + names(chips, Group::Pulse) + kCrLf
                  + QStringLiteral("【西医诊断】:") + names(chips, Group::Ill) + kCrLf
                  + QStringLiteral("【中医诊断】:") + tcm + kCrLf
                  + QStringLiteral("【辩证】:") + syn + QStringLiteral("；") + kCrLf
                  + synBj + kCrLf
                  + QStringLiteral("【治法】:") + tre + kCrLf;
    t.tcmDisease = TcmDiseaseText(tcm, syn);
    return t;
}

QString PrContentText(const PrParts &p)
{
    QString out;
    // With two herbal pages the text ends in CR LF, and the sections below start with another,
    // which gives a blank line between them. A single page has no such ending.
    if (!p.h1.isEmpty() && !p.h2.isEmpty())
        out = p.n1 + QStringLiteral("。") + p.h1 + kCrLf + p.n2 + QStringLiteral("。") + p.h2 + kCrLf;
    else if (!p.h1.isEmpty())
        out = p.n1 + QStringLiteral("。") + p.h1;
    else if (!p.h2.isEmpty())
        out = p.n2 + QStringLiteral("。") + p.h2;
    if (!p.f.isEmpty())
        out += kCrLf + QStringLiteral("【成药】") + kCrLf + p.f;
    if (!p.a.isEmpty())
        out += kCrLf + QStringLiteral("【处置】") + kCrLf + p.a;
    return out;
}

QString GetTCM(const Chips::ChipLists &chips)
{
    // Takes the captions uncut, so the result can differ from the tcmDisease text of GetMed.
    return TcmDiseaseText(names(chips, Chips::Group::TCM, false), names(chips, Chips::Group::Diagnosis, false));
}

QString GetMed_1(const Chips::ChipLists &chips)
{
    return names(chips, Chips::Group::Diagnosis);
}

QString GetSynId(const Chips::ChipLists &chips)
{
    QStringList ids;
    for (const Chips::Chip &c : chips.list(Chips::Group::Diagnosis))
        ids << c.id;
    return ids.isEmpty() ? kNoEntryId : ids.join(QLatin1Char(','));
}

QString GetSymIds(const Chips::ChipLists &chips)
{
    using Chips::Group;
    QStringList ids;
    // Lists the chips' own ids only, in this group order and with repeats kept; ids named by a
    // free text are not included.
    for (Group g : {Group::ZhuSu, Group::SelSym, Group::Tongue, Group::Pulse})
        for (const Chips::Chip &c : chips.list(g))
            if (!c.therapyItem())
                ids << FmtId(c.id);
    return ids.join(QLatin1Char(','));
}

QString CautionSymIds(const Chips::ChipLists &chips, const std::function<QString(const QString &text)> &namedIds,
                      const QString &ageText)
{
    using Chips::Group;
    QStringList out;
    // Ids are compared in their five-digit form, after formatting, so the same id from two chips
    // is listed once, at its first place.
    auto take = [&out](const QString &list) {
        for (const QString &one : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (Chips::noEntry(one.trimmed()))
                continue;
            const QString five = FmtId(one.trimmed());
            if (!out.contains(five))
                out << five;
        }
    };
    for (Group g : {Group::ZhuSu, Group::SelSym, Group::Tongue, Group::Pulse, Group::Ill, Group::TCM}) {
        const bool diagnosis = g == Group::Ill || g == Group::TCM;
        for (const Chips::Chip &c : chips.list(g)) {
            if (c.therapyItem())
                continue;
            // The ids as stored: a free text's extracted ids stand where a picked entry's id does; a
            // TCM term's id is no finding's.
            QString id, ids;
            // For a symptom with id 17 and ids "31" this gives id 31 and no ids, just as a reload
            // would; a diagnosis with the same values keeps 17 and 31 apart.
            UnpackIds(diagnosis ? PackDiagnosisIds(c.id, c.ids) : PackIds(c.id, c.ids), id, ids);
            if (g != Group::TCM)
                take(id);
            take(ids);
            // The extraction gets the whole caption, not the shortened name, so words after a
            // blank count too.
            if (namedIds && (diagnosis || c.italic()))
                take(namedIds(c.caption));
        }
    }
    // Only the first character is tested, and the emptiness check must come before it because
    // at(0) needs a character.
    if (!ageText.isEmpty() && ageText.at(0) >= u'0' && ageText.at(0) <= u'9')
        take(AiRun::getAgeCode(ageText));
    return out.join(QLatin1Char(','));
}

QList<StoredChip> ParseSymList(const QString &symList)
{
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    QString text = symList;
    // Removes line breaks and tabs as well, inside names too, before splitting.
    text.remove(blanks);
    QList<StoredChip> out;
    for (const QString &entry : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        // Empty fields are kept here, unlike empty entries above: the fields are read by position,
        // so an entry with no gender must still have its flag at index 4.
        const QStringList f = entry.split(QLatin1Char(','));
        if (f.size() < 5)
            continue;
        StoredChip c;
        c.classId = f[0];
        UnpackIds(f[1], c.id, c.ids);
        c.name = f[2];
        c.gender = f[3];
        c.primary = f[4] == kFlagSet;
        out << c;
    }
    return out;
}

int RestoreChips(const QString &symList, Chips::ChipLists &chips,
                 const std::function<QString(const QString &id)> &childTagOf)
{
    int n = 0;
    for (const StoredChip &s : ParseSymList(symList)) {
        const auto g = Chips::groupOfClass(s.classId);
        if (!g)
            continue;
        Chips::Chip c;
        c.id = s.id;
        c.ids = s.ids;
        c.caption = s.name;
        c.classId = s.classId;
        c.gender = s.gender;
        c.mdTag = QStringLiteral("0");
        const bool symptom = *g == Chips::Group::SelSym;
        // Without a childTagOf function the tag stays empty for every group but the history.
        c.childTag = symptom ? QStringLiteral("0") : (childTagOf ? childTagOf(s.id) : QString());
        // Chips of other groups keep their default primary tag; a Western diagnosis gets the
        // highlight below but no tag.
        if (*g == Chips::Group::ZhuSu || symptom)
            c.primaryTag = s.primary ? QStringLiteral("1") : QStringLiteral("0");
        c.primary = s.primary && (*g == Chips::Group::ZhuSu || symptom || *g == Chips::Group::Ill);
        // A negative result means the list did not take the chip, so it is not counted and the
        // loop goes on with the next entry.
        if (chips.add(*g, c) >= 0)
            ++n;
    }
    return n;
}

} // namespace VisitRecord
