#pragma once
// The text formats of the clinic's own knowledge, as the experience formula, adjustment and personal
// plan editors write and read them: symptom rules (ids / idsNum / remark / SymLen), herb lists,
// acupoint lists, adjustment conditions and take-out lists, and the herb pastes from the clipboard.
// Also the editors' grid operations on a plain text model (rows of cells, row 0 the title row), so
// that pastes and row moves are tested without widgets.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace KnowledgeFormats {

// Name to dictionary id ("0" when unknown) and id to name ("" when unknown).
using IdOfName = std::function<QString(const QString &name)>;
using NameOfId = std::function<QString(const QString &id)>;

// A LIKE pattern (with ESCAPE '\\') that finds the text anywhere, "%" and "_" taken as they are.
QString LikeContains(const QString &text);
// An id or count text as a number to bind; 0 when it is none.
int NumberOrZero(const QString &text);

// ---- herb lists ------------------------------------------------------------------------------------

struct HerbRow {
    QString id;
    QString name;
    QString dosage;
    QString unit;
    bool operator==(const HerbRow &o) const = default;
};

// One entry per row whose name is filled, the four cells joined by ",", entries by "|"; each cell as
// DelimitedList::plainItem gives it, so a name with a blank reads back as one herb.
// emptyUnit replaces an empty unit (the adjustment editor stores "g").
QString BuildHerbList(const QList<HerbRow> &rows, const QString &emptyUnit = QString());
// Entries split at "|", fields at "," (never at blanks); missing fields stay empty.
QList<HerbRow> ParseHerbList(const QString &text);
// Herbs to take out of a formula: id and name joined by ",", entries by "|".
QString BuildDelHerb(const QList<HerbRow> &rows);
QList<HerbRow> ParseDelHerb(const QString &text);

// How the clipboard text of a herb paste is read.
enum class PasteStyle {
    Editor, // no-break spaces dropped; without any "," every "g" ends an entry (黄芪30g当归10g)
    Plan,   // ordinary blanks dropped; no "g" rule
};
// "黄芪30克，当归10克" -> (黄芪, 30, g), (当归, 10, g): name up to the first digit, the dosage, a
// one-character unit at the end; id from herbIdOf ("0" for an unknown name). Every piece gives a row,
// so a trailing separator gives an empty last row.
QList<HerbRow> ParseHerbPaste(const QString &clipboard, PasteStyle style, const IdOfName &herbIdOf);
// Pasted rows that have a name ("N味" labels).
int NamedCount(const QList<HerbRow> &rows);

// ---- acupoint list ---------------------------------------------------------------------------------

struct AcuRow {
    QString first;  // the narrow fixed column
    QString point;  // the acupoint as the lookup writes it
    bool operator==(const AcuRow &o) const = default;
};
// Rows whose first cell is filled: first and point joined by ",", entries by "|".
QString BuildAcuPointList(const QList<AcuRow> &rows);
// Each entry split at its first ","; the point is cut to 20 characters.
QList<AcuRow> ParseAcuPointList(const QString &text);

// ---- symptom rules ---------------------------------------------------------------------------------

constexpr int kSymCols = 9; // symptom columns 1..9 of a rule grid

struct RuleRow {
    QString count;      // column 0
    QStringList cells;  // columns 1..9 (fewer is fine)
    int filled() const; // symptom cells holding text
    QString cell(int i) const { return i < cells.size() ? cells.at(i).trimmed() : QString(); }
    bool operator==(const RuleRow &o) const = default;
};

struct SymGroupRule {
    QString ids;
    QString idsNum;
    QString remark;
    int SymLen = 0;
    bool operator==(const SymGroupRule &o) const = default;
};

// Where a rule check stopped: the text to show and the cell to select (row from 1, column 0..9).
struct RuleProblem {
    QString text;
    int row = 0;
    int col = 0;
};

// The name and count checks of a rule grid, in grid order: an unknown name ("X无收录"), a row of
// symptoms without count (missingCount(row)), then a count that is not a whole number above 0 (the
// engine would read it as 0 and the group would always match) or above the row's symptoms
// ("第N行的 症状个数 不能大于n"). Empty when the rule passes.
QString MissingCountFormula(int row);  // "第N行的 症状个数 未录入"
QString MissingCountAdjust(int row);   // "  N 行的 症状个数 未录入"
QString CountTooLarge(int row, int n); // "第N行的 症状个数 不能大于n"
QString CountNotWhole(int row);        // "第N行的 症状个数 必须是大于0的整数"
std::optional<RuleProblem> CheckRuleNames(const QList<RuleRow> &rows, const IdOfName &symIdOf,
                                          const std::function<QString(int)> &missingCount);
std::optional<RuleProblem> CheckRuleCounts(const QList<RuleRow> &rows);

// ids (padded, "-" within a group, brackets around groups of several), idsNum (every row with a
// count), remark and SymLen. Cells equal to mainText are left out of ids and remark. Unknown names
// give an id "00000"; check the names first.
SymGroupRule BuildSymGroupRule(const QList<RuleRow> &rows, const QString &mainText, const IdOfName &symIdOf);
// Sum of the counts of rows with a first symptom and a count; a count below 2 or not a number is 1.
int RuleSize(const QList<RuleRow> &rows);
// Back to rows: the names of each group's ids, the counts of idsNum by position.
QList<RuleRow> ParseSymGroupRule(const QString &ids, const QString &idsNum, const NameOfId &nameOf);

// Adjustment condition: per row with known symptoms its ids (unpadded) joined by "|", groups by ",";
// idsNum gets the counts of those rows.
struct AdjustCond {
    QString symid;
    QString idsNum;
    bool operator==(const AdjustCond &o) const = default;
};
AdjustCond BuildAdjustCond(const QList<RuleRow> &rows, const IdOfName &symIdOf);
// Group k fills row k+1 with names and count "1"; idsNum entries then replace the counts.
QList<RuleRow> ParseAdjustCond(const QString &symid, const QString &idsNum, const NameOfId &nameOf);

// Taboo ids: the ids of the filled names, padded, joined by ","; the first unknown name in unknown. The
// kept ids (those ParseTaboo could not name) follow as they were, so a save never drops them.
QString BuildTaboo(const QStringList &names, const IdOfName &symIdOf, QString *unknown = nullptr,
                   const QStringList &kept = {});
// The names of the taboo ids. An id the dictionary has no name for (an age code, say) is not shown but
// handed back in unnamed.
QStringList ParseTaboo(const QString &taboo, const NameOfId &nameOf, QStringList *unnamed = nullptr);

// The main-symptom field as typed: "，", "、" and "。" become ",", blanks go.
QString NormaliseMainSymptoms(const QString &text);
// The main symptoms of that field (empty pieces dropped).
QStringList SplitMainSymptoms(const QString &text);

// ---- grid model and its row operations ----------------------------------------------------------

// Row 0 is the title row; every row has the same number of cells.
struct GridText {
    QVector<QStringList> rows;
    int columns = 0;
    GridText() = default;
    GridText(int rowCount, int columnCount);
    QString at(int r, int c) const;
    void set(int r, int c, const QString &v);
    bool rowHasText(int r, int fromCol = 0) const;
    void clearRow(int r);
    int rowCount() const { return int(rows.size()); }
};

// "插入一行": nothing when the last row holds text (a count alone included, as it could not move);
// otherwise the rows from the current one down to the lowest filled one move one row down, leaving
// the current row empty.
void InsertRow(GridText &g, int current);
// "上移" / "下移" of the rule grid: swap with the row above / below when that row has a count
// (current row between 1 and 15). Counts stay in column 0, symptoms close up from column 1.
// Returns the row the moved row went to (current when nothing moved).
int MoveRowUp(GridText &g, int current);
int MoveRowDown(GridText &g, int current);
void DeleteRow(GridText &g, int current);
void DeleteAllRows(GridText &g);

// "粘贴症状": the pasted names, through the dictionary, into the symptom columns from the current row:
// other symptoms fill columns 1..8 row after row, tongue signs ("舌", "苔") a row of count 1 and pulse
// signs ("脉") a row whose count is their number, each in the first row whose first symptom is empty.
void PasteSymptoms(GridText &g, int currentRow, int currentCol, const QString &clipboard,
                   const std::function<QString(const QString &)> &symIdsOf, const NameOfId &nameOf);

// The consultation's case as the personal plan window starts from it.
struct CaseRuleInput {
    QList<QStringList> symptomIds; // per chip other than the primary one: its id list, else its id
    QStringList tongueNames;
    QStringList pulseNames;
};
// Symptom names nine a row from row 1 (row 1 count "2"), then the tongue row, then the pulse row.
QList<RuleRow> CaseRuleRows(const CaseRuleInput &in, const NameOfId &nameOf);

} // namespace KnowledgeFormats
