#pragma once
// The child growth check: weight and height of a patient up to 18 years graded against the clinic's
// growth table `wh` (thresholds by age in months and sex); the hint behind the patient row, in red for
// an alarming grade.
#include <QString>
#include <functional>
#include <optional>

class TDMServer;

namespace GrowthLogic {

struct Row {
    double WL3 = 0, WL2 = 0, WL1 = 0, WN = 0, WH1 = 0, WH2 = 0, WH3 = 0;
    double HL3 = 0, HL2 = 0, HL1 = 0, HN = 0, HH1 = 0, HH2 = 0, HH3 = 0;
};

struct Grade {
    QString weight; // w1
    QString height; // h1
    bool red = false;
    QString label;  // weight, a blank, height; a single blank when not graded
};

// The grades of weight w (kg) and height h (cm) against one row.
Grade grade(double w, double h, const Row &row);

// A text read as a real number; anything else counts as 0. The age text drops "岁" first.
double number(const QString &text);
double ageYears(const QString &ageText);

// The first row (ascending id) whose age in months reaches the patient's and whose sex is the given
// text; nullopt without such a row or when the read failed.
using RowSource = std::function<std::optional<Row>(double ageMonths, const QString &gender)>;
std::optional<Row> ReadRow(TDMServer &dm, double ageMonths, const QString &gender);

// GetWH: graded only for a weight above 2, a height above 40 and an age of at most 18 years.
Grade GetWH(const QString &weightText, const QString &heightText, const QString &ageText, const QString &gender,
            const RowSource &source);

} // namespace GrowthLogic
