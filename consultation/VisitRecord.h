#pragma once
// The stored texts of a visit, built from its chips and boxes at the save and read back at the load:
// the chip list (pat_med.symIds), the medical record (medRecord), the diagnosis (syn, his_reg.tcmDisease)
// and the prescriptions in words (prContent), plus the small texts for print and the formula window.
// The formats are exact: the medical records and the visit comparison parse them.
// "," and "|" in a chip name are stored as "，" and "｜", so a reload gives the same chips.
#include "consultation/ChipLists.h"

#include <QList>
#include <QString>
#include <functional>

namespace VisitRecord {

// A chip's caption as stored: trimmed, cut before its first blank, else without one trailing "，".
QString GetName(const QString &caption);
// Packed ids of chief complaints, history, tongue and pulse (SetIds with tag 1).
QString PackIds(const QString &id, const QString &ids);
// Unpacking (SetIds with tag 2): "17-31-42" gives id 17 and ids "31,42"; a value without "-" is the id
// with empty ids.
void UnpackIds(const QString &packed, QString &id, QString &ids);
// Packed ids of a Western or TCM diagnosis: its id, followed by the ids its text named after "-" when it
// named any ("0-1616" for a free text 妊娠8周), so the id stays the disease's or term's own.
QString PackDiagnosisIds(const QString &id, const QString &ids);
// A name as it may stand in a stored list (no "," or "|").
QString StoredName(const QString &name);

// The prompt the pathogenesis note shows while it is empty.
inline const QString kNotePrompt = QStringLiteral("【双击添加辩证病机】");
// The note's value: its text without the prompt, empty when nothing else is written. A prompt is shown,
// never stored.
QString NoteValue(const QString &noteText);

// GetMed's four texts.
struct Texts {
    QString chiefComplaints; // chief-complaint names joined by "，"
    QString medRecord;       // MedRecordText: seven labelled lines, each ended by CR LF
    QString symList;         // VisitSymList
    QString tcmDisease;      // TcmDiseaseText
};
Texts GetMed(const Chips::ChipLists &chips, const QString &synBj, const QString &tre);

// T + "(" + S + ")", or either alone, or empty.
QString TcmDiseaseText(const QString &tcm, const QString &syndromes);

// The prescriptions in words from the editors' summaries and the herbal formula names.
struct PrParts {
    QString n1, h1; // first herbal page: formula name, summary (empty: not taking part)
    QString n2, h2; // second herbal page
    QString f;      // patent medicines
    QString a;      // therapy
};
QString PrContentText(const PrParts &p);

// The diagnosis line of a printed prescription: like TcmDiseaseText, from the captions as they are.
QString GetTCM(const Chips::ChipLists &chips);
// The syndrome names joined by "，".
QString GetMed_1(const Chips::ChipLists &chips);
// The syndrome ids joined by ","; "0" without syndrome.
QString GetSynId(const Chips::ChipLists &chips);
// Five-digit ids of the chief-complaint, history, tongue and pulse chips joined by ",".
QString GetSymIds(const Chips::ChipLists &chips);
// The findings the herb cautions are asked for: five-digit ids joined by ",", each once, of every
// finding row (chief complaint, history, tongue, pulse, Western and TCM diagnosis) as the save stores it
// and a reload reads it back: a chip's own id (not a TCM term's) and the ids a free text named ("妊娠12周"
// stands for 妊娠 wherever it was typed). A diagnosis also stands for what its text names (namedIds, the
// free-text extraction: 妊娠恶阻 is a pregnancy), and so does a free text stored without ids. The
// patient's age group follows as the AI run's age code (a child's cautions name the children's codes)
// when the age text holds a number. Therapy items are no findings.
QString CautionSymIds(const Chips::ChipLists &chips,
                      const std::function<QString(const QString &text)> &namedIds = {},
                      const QString &ageText = QString());

// One entry of a stored chip list.
struct StoredChip {
    QString classId;
    QString id;
    QString ids;
    QString name;
    QString gender;
    bool primary = false;
};
// Blanks removed, split at "|" and ","; the first five fields of an entry (shorter entries are skipped).
QList<StoredChip> ParseSymList(const QString &symList);

// Puts the chips of a stored list back, group by group in the stored order (classes "1" and "11" into
// the history; unknown classes skipped; a full list drops the rest of its entries). childTagOf gives the
// dictionary's child tag of an id (history chips get "0"). The primary flag comes back as the chip's
// highlight and primary tag. Returns the number of chips restored.
int RestoreChips(const QString &symList, Chips::ChipLists &chips,
                 const std::function<QString(const QString &id)> &childTagOf);

} // namespace VisitRecord
