#pragma once
// Lab results as findings: the six lab groups, the tests of a group from the knowledge table `test`,
// the value as typed ("5，2" becomes "5.2"), its grade against the reference range of the patient's
// sex ("下降", "正常", "升高") and the chips "确定" adds; blood pressure becomes one chip
// "血压：120/80mmHg".
#include "consultation/ChipLists.h"
#include "core/ClassUnit.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TDMServer;

namespace LabLogic {

// The group buttons in order (pnlTest1 to pnlTest6).
const QStringList &groups();
extern const QString kBloodPressure; // "血压"

// Every "。", "，" and "," becomes "."; then every ".." becomes ".".
QString normalise(const QString &typed);
// The value of a typed text; a text that is no number counts as 0.
double valueOf(const QString &text);
// A typed value that is a finite number ("5..2", "abc" and "nan" are not).
bool isValue(const QString &text);
// "<test>只能填写数字": a value that is no number grades nothing and is refused on "确定".
QString notNumberMessage(const QString &item);
// Below lower: "下降"; lower to upper, both included: "正常"; above upper: "升高".
QString grade(double value, double lower, double upper);

struct Finding {
    QString id;
    QString name;
};
// testResult: entries "id,name" joined by "|"; an entry that does not split into two parts is left out.
QList<Finding> parseResults(const QString &testResult);

struct Test {
    QString item;
    QString unit;
    double maleLow = 0, maleHigh = 0, femaleLow = 0, femaleHigh = 0;
    QList<Finding> results;
};
// The bounds of the patient's sex: a man's for "男", a woman's otherwise.
QString gradeFor(const Test &t, const QString &gender, double value);
// The group's tests in ascending id; nullopt when the read failed.
std::optional<QList<Test>> ReadTests(TDMServer &dm, const QString &group);

// "血压：" + systolic + "/" + diastolic + "mmHg".
QString bloodPressureCaption(const QString &systolic, const QString &diastolic);

// One row of the window as "确定" reads it.
struct Row {
    bool visible = false;
    QString item;
    QString unit;
    QString value;     // as shown
    QString findingId; // the selected finding's id; empty when none is selected
};
// The chips "确定" adds to the history list, in order. Blood pressure with values in the first two
// rows gives the one pressure chip (bpOnly set); otherwise the title chip ("<group>：") before the
// first counting row, then one chip per row with a value, a selected finding and a dictionary entry.
struct Confirm {
    QList<Chips::Chip> chips;
    bool bpOnly = false;
    QString message; // a shown value that is no number: nothing is added
};
Confirm confirm(const QString &group, const QList<Row> &rows,
                const std::function<std::optional<TAliease>(const QString &id)> &entryOf);

} // namespace LabLogic
