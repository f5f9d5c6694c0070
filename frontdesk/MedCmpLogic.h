#pragma once
// The comparison of an episode's visits: each visit with a record, oldest first, with its entries (no
// TCM diagnoses, no syndromes), its diagnosis line and its two herbal prescriptions (without the
// decoction service line); and what of the first visit comes back in a later one, marked on both.
// An entry with a dictionary id matches the same id, a free-text entry (id "0") the same name; herbs
// likewise by id or, without id, by name; only the first prescriptions are compared.
#include <QList>
#include <QString>
#include <optional>

class TDMServer;

namespace VisitCompare {

constexpr int kCards = 30;     // card slots of the window
constexpr int kChips = 100;    // chips of one card
constexpr int kHerbs = 30;     // herb cells of one prescription

struct Entry {
    QString id;   // the stored id field (several ids joined by "-"), "0" for free text
    QString name;
};
struct Herb {
    QString id;
    QString name;
    QString dosage;
    QString unit;
};
struct Visit {
    QString outpatNum;
    QString clinicTimes;
    QString date;         // the registration time as stored
    QString tcm;          // the diagnosis line
    QString prename1, prename2;
    QList<Entry> entries; // at most kChips
    QList<Herb> herbs1;   // at most kHerbs each
    QList<Herb> herbs2;
};

// The entries a stored chip list shows (blanks removed, classes "9" and "10" left out).
QList<Entry> entriesOf(const QString &symList);
// The diagnosis line: tcmDisease + "(" + syn + ")" when both are set, else whichever is set.
QString diagnosisLine(const QString &tcmDisease, const QString &syn);

// The episode's visits that have a record, oldest first; nullopt when the registrations cannot be read.
// A visit whose record cannot be read has no card.
std::optional<QList<Visit>> readEpisode(TDMServer &dm, const QString &outpatNumP, int patId);

// Red marks per visit, parallel to its entries and first-prescription herbs.
struct Marks {
    QList<QList<bool>> entries;
    QList<QList<bool>> herbs;
};
Marks compare(const QList<Visit> &visits);

}
