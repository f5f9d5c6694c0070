#pragma once
// Plain records shared between the subsystems. No virtual operations; defaults as every caller expects.
#include "ShortText.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

// What an entry of the names dictionary is (aliases.type: 1 symptom, class "7" a disease; 2 syndrome;
// 4 acupoint; 5 herb name; 6 formula; 8 TCM term). The numbers are stored and shipped in the knowledge
// file, so they never change; a stored value is turned into the enum where a row is read.
enum class EntryType : quint8 { None = 0, Symptom = 1, Syndrome = 2, Acupoint = 4, Herb = 5, Formula = 6, Term = 8,
                                Other = 255 };

// The stored number: the listed ones give their type, any other Other.
inline EntryType entryTypeOf(qint64 stored)
{
    switch (stored) {
    case 0: case 1: case 2: case 4: case 5: case 6: case 8:
        return EntryType(stored);
    default:
        return EntryType::Other;
    }
}
// The stored text: exactly "0".."8" of the listed numbers, any other text (empty, "01", "3") Other.
inline EntryType entryTypeOf(QStringView stored)
{
    if (stored.size() != 1 || stored[0] < u'0' || stored[0] > u'9')
        return EntryType::Other;
    return entryTypeOf(qint64(stored[0].unicode() - u'0'));
}
// The stored number of a type, as a bound value of a statement.
inline int stored(EntryType t)
{
    return int(t);
}
// The stored text of a type; empty for Other.
inline QString storedText(EntryType t)
{
    return t == EntryType::Other ? QString() : QString::number(int(t));
}

// The class of a finding: a symptom entry's classId and a chip's class in a visit's stored records (the
// consultation's chip lists give each class its list, Chips::groupOfClass). The texts are stored and
// shipped in the knowledge file, so they never change; every comparison uses these names.
namespace FindingClass {
inline const QString Symptom = QStringLiteral("0");
inline const QString History = QStringLiteral("1"); // a history chip of an older stored visit
inline const QString Tongue = QStringLiteral("5");
inline const QString Pulse = QStringLiteral("6");
inline const QString Disease = QStringLiteral("7"); // a Western diagnosis
inline const QString ChiefComplaint = QStringLiteral("8");
inline const QString Tcm = QStringLiteral("9"); // a TCM diagnosis
inline const QString Syndrome = QStringLiteral("10");
inline const QString TherapyItem = QStringLiteral("11"); // a package-paid therapy item among the symptoms
}
// An entry's or a chip's flag as stored (childTag, PrimaryTag, mdTag, tongTag, stdTag): "1" set.
inline const QString kFlagSet = QStringLiteral("1");
// The id stored where a text names no dictionary entry: a free-text chip, ids none recognised.
inline const QString kNoEntryId = QStringLiteral("0");

// One entry of the names dictionary, the price list or the herb-pair list. Fifty thousand of them are
// loaded at start-up, so the flags and the texts only the price list fills are short texts.
class TAliease {
public:
    QString id = QStringLiteral("0");
    QString pinyin;
    QString name;
    QString ids;
    double price = 0;
    EntryType types = EntryType::None;
    ShortText classId = "0";
    ShortText mutex;
    ShortText gender;
    ShortText bigUnit;
    ShortText units;
    ShortText useway;
    ShortText taboo;
    ShortText sbf;
    ShortText tag;
    ShortText exTag;
    ShortText stdTag;
    ShortText toxicity;
    ShortText dosage;
    ShortText childTag = "0";
    ShortText PrimaryTag = "0";
    ShortText disPrice;
    ShortText disDt1;
    ShortText disDt2;
    ShortText className;
    ShortText useTag;
    ShortText spec;
    qint32 mdTag = 0;
    qint32 depId = 0;
    qint32 depId1 = 0;
};

// One member of staff.
class TDrInfo {
public:
    QString drID;
    QString drName;
    QString fee = QStringLiteral("0");
    QString per;
};

// One patient row kept for paging.
class TPatList {
public:
    qint32 id = 0;
    qint32 patId = 0;
    QString name;
    QString gender;
    QString age;
    QString tel;
    QString address;
    QString bodyType;
    QString disease;
    QString dm;
    QString wrdate;
    QString outpatNum;
    QString drName;
    int packageTag = 0;   // stored in pat.packageTag
    QString vip;          // its caption in the customer list
    QString pay = QStringLiteral("0");
    QString clinicType;
    QString title;
};

// One printable prescription block.
class TPerFood {
public:
    QString FoodHer;
    QString PreName;
    QString Useway;
    QString UsewaySP;
    QString Dosage;
    QString fee = QStringLiteral("0");
    QString JF;
    QString recommend;
    QString notRecommend;
};

// One candidate syndrome of a matching run.
class TIll {
public:
    qint32 Id = -1;
    QString Name;
    qint32 Medid1 = 0;
    qint32 HerId1 = 0;
    qint32 SymWeight = 0;
    qint32 SymCount = 0;
    QString ICD10;
    QString HintContent;
    double Age = 0;
    QString Allergy;
    qint32 ChiefComplainFlag = 0;
    QString InfectionFlag;
    qint32 MatchModFlag = 0;
    qint32 SurgeryTag = 0;
    QString ConditionIdStr;
    qint32 FromType = 1;
    QString Tre;
    QString Pre;
    QString ModPreId = QStringLiteral("0");
    qint32 AcuId = 0;
    QString notRecommendFood;
    QString recommendFood;
    QString reference;
};

// One item of a treatment plan.
class TBasicdata {
public:
    QString id = QStringLiteral("0");
    QString planIds;
    QString ids;
    QString name;
    QString aid;
    QString saveState;
    QString gender = QStringLiteral("3");
    QString age = QStringLiteral("3");
    QString url;
    QString linkId;
    QString longerCourse;
    QString timeUnit;
    QString isNegative = QStringLiteral("0");
    QString mem;
    QString tbl;
    qint32 readFlag = 0;
    QString useway;
    QString useFQ;
    QString useOther;
    QString useday;
    QString units;
    QString classes_id;
    QString pos;
    QString oper;
    QString dosage;
    QString numUnit;
};

// Data of one node of a therapy-item tree.
struct TOpeAndHerb {
    qint32 id = 0;
    QString cls;
    qint32 OpeId = 0;
    QString name;
    double price = 0;
    double disPrice = 0;
    double stock = 0;
    qint32 times = 0;
    QString dt1;
    QString dt2;
    QString useway;
};

// One syndrome of the knowledge base with its rule strings, as loaded from ai_tcm.syn.
struct TDisease {
    qint32 Id = 0;
    qint32 DiseaseId = 0;
    QString Name;
    QString ORValue;
    QString Weight;
    QString SymIdStr;
    QString DifferentialDiagnosis;
    QString CardinalSymptom;
    QString Dep1;
    QString Dep2;
    qint32 MedId1 = 0;
    qint32 HerId1 = 0;
    QString ICD10;
    QString CNDRG;
    QString Syn;
    QString Tre;
    QString Pre;
    QString SymModIdStr;
    QString HintContent;
    QString InfectionFlag;
    QString NegativeSymIdStr;
    QString DecWeightSymIdStr;
    QString MatchModFlagStr;
    qint32 SurgeryTag = 0;
    QString ConditionIdStr;
    QString TestResultSymIdStr;
    QString TestResultSource;
    QString MatchTestResultFlag;
    qint32 FromType = 0;
    qint32 MatchSymIdFlag = 0;
    QString ModPreIdStr;
    qint32 AcuId = 0;
    QString notRecommendFood;
    QString recommendFood;
    QString reference;
};
