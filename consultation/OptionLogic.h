#pragma once
// The inquiry options of the knowledge base as the option window reads them: which follow-up list a
// chip opens, the option rows of a class, of the examination of minors, of a finding, a department or
// the common list, and what a pick of an option does to the consultation's chips. A row whose name
// cannot be deciphered is left out; the list goes on.
#include "consultation/ChipLists.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TDMServer;

namespace OptionLogic {

extern const QString kMinorExam;      // "未成年查体"
extern const QString kMsgWrongSex;    // "性别与症状矛盾"

// The nine inquiry classes of the assisted inquiry, in the order of its title column.
const QStringList &classes();

// "1" for "男", "2" for any other text.
QString sexCode(const QString &gender);
// The age box without "岁" as a whole number; any other text counts as 0.
int wholeAge(const QString &ageText);
// The age box up to its first "岁" as a real number; any other text counts as 0.
double realAge(const QString &ageText);

struct FollowUp {
    QString table;   // symptom_option_dep, symptom_option_com or symptom_option_sub
    QString parentId;
};
// The follow-up list of a chip (SelectOption); nullopt: no window opens.
std::optional<FollowUp> ChooseFollowUp(const QString &id, const QString &classId, const QString &childTag, int depId,
                                       int depId1, const QString &ageText);

struct OptionRow {
    QString title;   // title rows: symId 0
    int symId = 0;
    QString name;    // deciphered
    QString gender;
    QString mutex;
    QString childTag;
    QString tongTag;
    QString classId;
    bool isTitle() const { return symId == 0; }
};

// Rows read by the option window; nullopt when the read failed. Rows with a negative symId and rows
// whose name cannot be deciphered are left out.
std::optional<QList<OptionRow>> ReadClass(TDMServer &dm, const QString &className, const QString &sexCode, int limit = 150);
std::optional<int> CountClass(TDMServer &dm, const QString &className);
std::optional<QList<OptionRow>> ReadFollowUp(TDMServer &dm, const QString &table, const QString &parentId);
std::optional<QList<OptionRow>> ReadTongueAndPulse(TDMServer &dm);

// The consultation group an option goes to by its class; nullopt for a class without one.
std::optional<Chips::Group> targetGroup(const QString &classId);

// What a click on an option does (AddSelSym_1).
enum class Pick {
    Excluded,     // a chip named in the option's mutex is on the consultation: nothing
    WrongSex,     // "性别与症状矛盾"
    Full,         // the list the check names is full: its limit message
    AlreadyThere, // the same chip is on the consultation: nothing
    NoGroup,      // a class without a target list
    Add,
    Remove,
};
struct PickDecision {
    Pick pick = Pick::NoGroup;
    Chips::Group group = Chips::Group::SelSym;
    Chips::Group fullGroup = Chips::Group::SelSym; // whose limit message (Full)
    Chips::Chip chip;                              // the chip to add
};
PickDecision decidePick(const Chips::ChipLists &chips, const OptionRow &option, bool picked, const QString &patientSexCode);

} // namespace OptionLogic
