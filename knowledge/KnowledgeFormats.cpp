#include "knowledge/KnowledgeFormats.h"

#include "core/ClassUnit.h"
#include "core/DelimitedList.h"
#include "core/DocNumbers.h"
#include "core/Figures.h"

namespace KnowledgeFormats {

namespace {
const QChar kFullComma(0xFF0C); // "，"

QString field(const QStringList &f, int i)
{
    return i < f.size() ? f.at(i) : QString();
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Whole number or nothing, read as every typed figure is (full-width digits too).
std::optional<int> wholeNumber(const QString &text)
{
    const Figures::Figure f = Figures::read(text, {-2147483647.0, true, 2147483647.0, true, 0});
    return f.ok() ? std::optional<int>(int(f.value)) : std::nullopt;
}

void appendWith(QString &to, const QString &sep, const QString &item)
{
    if (!to.isEmpty())
        to += sep;
    to += item;
}
} // namespace

QString LikeContains(const QString &text)
{
    QString t = text;
    t.replace(u'\\', QStringLiteral("\\\\"));
    t.replace(u'%', QStringLiteral("\\%"));
    t.replace(u'_', QStringLiteral("\\_"));
    return u'%' + t + u'%';
}

int NumberOrZero(const QString &text)
{
    return wholeNumber(text).value_or(0);
}

// ---- herb lists ------------------------------------------------------------------------------------

QString BuildHerbList(const QList<HerbRow> &rows, const QString &emptyUnit)
{
    QStringList out;
    for (const HerbRow &r : rows) {
        if (r.name.trimmed().isEmpty())
            continue;
        const QString unit = r.unit.trimmed().isEmpty() && !emptyUnit.isEmpty() ? emptyUnit : r.unit.trimmed();
        out << QStringList{DelimitedList::plainItem(r.id), DelimitedList::plainItem(r.name),
                           DelimitedList::plainItem(r.dosage), DelimitedList::plainItem(unit)}
                   .join(u',');
    }
    return out.join(u'|');
}

QList<HerbRow> ParseHerbList(const QString &text)
{
    QList<HerbRow> out;
    if (text.trimmed().isEmpty())
        return out;
    for (const QString &entry : DelimitedList::fields(text, u'|')) {
        const QStringList f = DelimitedList::fields(entry, u',');
        out << HerbRow{field(f, 0), field(f, 1), field(f, 2), field(f, 3)};
    }
    return out;
}

QString BuildDelHerb(const QList<HerbRow> &rows)
{
    QStringList out;
    for (const HerbRow &r : rows)
        if (!r.name.trimmed().isEmpty())
            out << DelimitedList::plainItem(r.id) + u',' + DelimitedList::plainItem(r.name);
    return out.join(u'|');
}

QList<HerbRow> ParseDelHerb(const QString &text)
{
    QList<HerbRow> out;
    if (text.trimmed().isEmpty())
        return out;
    for (const QString &entry : DelimitedList::fields(text, u'|')) {
        const QStringList f = DelimitedList::fields(entry, u',');
        out << HerbRow{field(f, 0), field(f, 1), QString(), QString()};
    }
    return out;
}

QList<HerbRow> ParseHerbPaste(const QString &clipboard, PasteStyle style, const IdOfName &herbIdOf)
{
    QString t = clipboard;
    t.remove(QChar(0x00A0));
    if (style == PasteStyle::Plan) {
        t.remove(u' ');
        t.remove(QChar(0x3000));
    }
    t.replace(QStringLiteral("克"), QStringLiteral("g"));
    t.replace(kFullComma, u',');
    t.replace(QChar(0x3001), u','); // "、"
    if (style == PasteStyle::Editor && !t.contains(u','))
        t.replace(QStringLiteral("g"), QStringLiteral("g,"));
    QList<HerbRow> out;
    if (t.trimmed().isEmpty())
        return out;
    for (const QString &piece : DelimitedList::fields(t, u',')) {
        HerbRow r;
        int i = 0;
        while (i < piece.size() && !isDigit(piece.at(i)))
            ++i;
        r.name = piece.left(i).trimmed();
        const QString rest = piece.mid(i);
        if (!rest.isEmpty()) {
            r.dosage = rest.left(rest.size() - 1);
            r.unit = rest.right(1);
        }
        if (!r.name.isEmpty())
            r.id = herbIdOf ? herbIdOf(r.name) : QStringLiteral("0");
        out << r;
    }
    return out;
}

int NamedCount(const QList<HerbRow> &rows)
{
    int n = 0;
    for (const HerbRow &r : rows)
        if (!r.name.isEmpty())
            ++n;
    return n;
}

// ---- acupoint list ---------------------------------------------------------------------------------

QString BuildAcuPointList(const QList<AcuRow> &rows)
{
    QStringList out;
    for (const AcuRow &r : rows)
        if (!r.first.trimmed().isEmpty())
            out << r.first.trimmed() + u',' + r.point.trimmed();
    return out.join(u'|');
}

QList<AcuRow> ParseAcuPointList(const QString &text)
{
    QList<AcuRow> out;
    if (text.trimmed().isEmpty())
        return out;
    for (const QString &entry : DelimitedList::split(text, u'|')) {
        const qsizetype comma = entry.indexOf(u',');
        if (comma < 0)
            out << AcuRow{entry, QString()};
        else
            out << AcuRow{entry.left(comma), entry.mid(comma + 1).left(20)};
    }
    return out;
}

// ---- symptom rules ---------------------------------------------------------------------------------

int RuleRow::filled() const
{
    int n = 0;
    for (int i = 0; i < kSymCols; ++i)
        if (!cell(i).isEmpty())
            ++n;
    return n;
}

QString MissingCountFormula(int row)
{
    return QStringLiteral("第") + QString::number(row) + QStringLiteral("行的 症状个数 未录入");
}

QString MissingCountAdjust(int row)
{
    return QStringLiteral("  ") + QString::number(row) + QStringLiteral(" 行的 症状个数 未录入");
}

QString CountTooLarge(int row, int n)
{
    return QStringLiteral("第") + QString::number(row) + QStringLiteral("行的 症状个数 不能大于") + QString::number(n);
}

QString CountNotWhole(int row)
{
    return QStringLiteral("第") + QString::number(row) + QStringLiteral("行的 症状个数 必须是大于0的整数");
}

std::optional<RuleProblem> CheckRuleNames(const QList<RuleRow> &rows, const IdOfName &symIdOf,
                                          const std::function<QString(int)> &missingCount)
{
    for (int r = 0; r < rows.size(); ++r) {
        const RuleRow &row = rows.at(r);
        bool known = false;
        for (int c = 0; c < kSymCols; ++c) {
            const QString name = row.cell(c);
            if (name.isEmpty())
                continue;
            if (symIdOf(name) == kNoEntryId)
                return RuleProblem{name + QStringLiteral("无收录"), r + 1, c + 1};
            known = true;
        }
        if (known && row.count.trimmed().isEmpty())
            return RuleProblem{missingCount(r + 1), r + 1, 0};
    }
    return std::nullopt;
}

std::optional<RuleProblem> CheckRuleCounts(const QList<RuleRow> &rows)
{
    for (int r = 0; r < rows.size(); ++r) {
        const RuleRow &row = rows.at(r);
        if (row.count.trimmed().isEmpty())
            continue;
        const int count = wholeNumber(row.count).value_or(0);
        if (count < 1)
            return RuleProblem{CountNotWhole(r + 1), r + 1, 0};
        const int n = row.filled();
        if (count > n)
            return RuleProblem{CountTooLarge(r + 1, n), r + 1, 0};
    }
    return std::nullopt;
}

SymGroupRule BuildSymGroupRule(const QList<RuleRow> &rows, const QString &mainText, const IdOfName &symIdOf)
{
    SymGroupRule rule;
    QStringList groups;
    QStringList nums;
    for (const RuleRow &row : rows) {
        if (!row.cell(0).isEmpty() && !rule.remark.isEmpty())
            rule.remark += u'/';
        if (!row.count.trimmed().isEmpty())
            nums << Figures::ascii(row.count);
        QString group;
        for (int c = 0; c < kSymCols; ++c) {
            const QString name = row.cell(c);
            if (name.isEmpty() || name == mainText)
                continue;
            appendWith(rule.remark, QString(kFullComma), name);
            appendWith(group, QStringLiteral("-"), FmtId(symIdOf(name)));
        }
        if (group.contains(u'-'))
            group = u'(' + group + u')';
        if (!group.isEmpty())
            groups << group;
    }
    rule.ids = groups.join(u',');
    rule.idsNum = nums.join(u',');
    rule.SymLen = RuleSize(rows);
    return rule;
}

int RuleSize(const QList<RuleRow> &rows)
{
    int size = 0;
    for (const RuleRow &row : rows) {
        if (row.cell(0).isEmpty() || row.count.trimmed().isEmpty())
            continue;
        const auto n = wholeNumber(row.count);
        size += (n && *n >= 2) ? *n : 1;
    }
    return size;
}

QList<RuleRow> ParseSymGroupRule(const QString &ids, const QString &idsNum, const NameOfId &nameOf)
{
    QList<RuleRow> rows;
    if (ids.trimmed().isEmpty() && idsNum.trimmed().isEmpty())
        return rows;
    const QStringList groups = ids.trimmed().isEmpty() ? QStringList() : DelimitedList::split(ids, u',');
    const QStringList nums = idsNum.trimmed().isEmpty() ? QStringList() : DelimitedList::split(idsNum, u',');
    for (int k = 0; k < groups.size(); ++k) {
        QString g = groups.at(k);
        if (g.contains(u'('))
            g.remove(u'(').remove(u')');
        RuleRow row;
        for (const QString &id : g.split(u'-'))
            row.cells << (id.trimmed().isEmpty() ? QString() : nameOf(id.trimmed()));
        row.count = field(nums, k);
        rows << row;
    }
    return rows;
}

AdjustCond BuildAdjustCond(const QList<RuleRow> &rows, const IdOfName &symIdOf)
{
    AdjustCond out;
    QStringList groups;
    QStringList nums;
    for (const RuleRow &row : rows) {
        QStringList ids;
        for (int c = 0; c < kSymCols; ++c) {
            const QString name = row.cell(c);
            if (name.isEmpty())
                continue;
            const QString id = symIdOf(name);
            if (id != kNoEntryId)
                ids << id;
        }
        if (ids.isEmpty())
            continue;
        groups << ids.join(u'|');
        if (!row.count.trimmed().isEmpty())
            nums << row.count.trimmed();
    }
    out.symid = groups.join(u',');
    out.idsNum = nums.join(u',');
    return out;
}

QList<RuleRow> ParseAdjustCond(const QString &symid, const QString &idsNum, const NameOfId &nameOf)
{
    QList<RuleRow> rows;
    if (!symid.trimmed().isEmpty()) {
        for (const QString &group : DelimitedList::split(symid, u',')) {
            RuleRow row;
            row.count = QStringLiteral("1");
            for (const QString &id : DelimitedList::split(group, u'|'))
                row.cells << (id.isEmpty() ? QString() : nameOf(id));
            rows << row;
        }
    }
    if (!idsNum.trimmed().isEmpty()) {
        const QStringList nums = DelimitedList::split(idsNum, u',');
        for (int k = 0; k < nums.size(); ++k) {
            while (rows.size() <= k)
                rows << RuleRow();
            rows[k].count = nums.at(k);
        }
    }
    return rows;
}

QString BuildTaboo(const QStringList &names, const IdOfName &symIdOf, QString *unknown, const QStringList &kept)
{
    QStringList ids;
    for (const QString &n : names) {
        const QString name = n.trimmed();
        if (name.isEmpty())
            continue;
        const QString id = symIdOf(name);
        if (id == kNoEntryId && unknown && unknown->isEmpty())
            *unknown = name;
        ids << FmtId(id);
    }
    for (const QString &id : kept)
        if (!ids.contains(id))
            ids << id;
    return ids.join(u',');
}

QStringList ParseTaboo(const QString &taboo, const NameOfId &nameOf, QStringList *unnamed)
{
    QStringList names;
    if (taboo.trimmed().isEmpty())
        return names;
    for (const QString &id : DelimitedList::split(taboo, u',')) {
        const QString name = id.isEmpty() ? QString() : nameOf(id);
        if (!id.isEmpty() && name.isEmpty() && unnamed)
            *unnamed << id;
        else
            names << name;
    }
    return names;
}

QString NormaliseMainSymptoms(const QString &text)
{
    QString t = text.trimmed();
    t.replace(kFullComma, u',');
    t.replace(QChar(0x3001), u',');
    t.replace(QChar(0x3002), u',');
    t.remove(u' ');
    t.remove(QChar(0x3000));
    return t;
}

QStringList SplitMainSymptoms(const QString &text)
{
    QStringList out;
    for (const QString &s : NormaliseMainSymptoms(text).split(u','))
        if (!s.isEmpty())
            out << s;
    return out;
}

// ---- grid model ------------------------------------------------------------------------------------

GridText::GridText(int rowCount, int columnCount)
    : columns(columnCount)
{
    rows.resize(rowCount);
    for (QStringList &r : rows)
        for (int c = 0; c < columnCount; ++c)
            r << QString();
}

QString GridText::at(int r, int c) const
{
    if (r < 0 || r >= rows.size() || c < 0 || c >= rows.at(r).size())
        return QString();
    return rows.at(r).at(c);
}

void GridText::set(int r, int c, const QString &v)
{
    if (r < 0 || r >= rows.size() || c < 0 || c >= rows.at(r).size())
        return;
    rows[r][c] = v;
}

bool GridText::rowHasText(int r, int fromCol) const
{
    for (int c = fromCol; c < columns; ++c)
        if (!at(r, c).trimmed().isEmpty())
            return true;
    return false;
}

void GridText::clearRow(int r)
{
    for (int c = 0; c < columns; ++c)
        set(r, c, QString());
}

void InsertRow(GridText &g, int current)
{
    const int last = g.rowCount() - 1;
    if (current < 1 || current > last)
        return;
    const int from = g.columns > 1 ? 1 : 0;
    if (g.rowHasText(last, from))
        return;
    int lowest = -1;
    for (int r = last; r >= current; --r)
        if (g.rowHasText(r)) {
            lowest = r;
            break;
        }
    // A last row holding only its count has nowhere to go: nothing moves.
    if (lowest < 0 || lowest == last)
        return;
    for (int r = lowest; r >= current; --r)
        g.rows[r + 1] = g.rows[r];
    g.clearRow(current);
}

namespace {
// Swaps two rule rows: the counts change places, the symptoms close up from column 1.
void swapRuleRows(GridText &g, int a, int b)
{
    auto compact = [&](int r) {
        QStringList syms;
        for (int c = 1; c < g.columns; ++c)
            if (!g.at(r, c).trimmed().isEmpty())
                syms << g.at(r, c);
        return syms;
    };
    const QString countA = g.at(a, 0), countB = g.at(b, 0);
    const QStringList symsA = compact(a), symsB = compact(b);
    g.clearRow(a);
    g.clearRow(b);
    g.set(a, 0, countB);
    g.set(b, 0, countA);
    for (int i = 0; i < symsB.size(); ++i)
        g.set(a, i + 1, symsB.at(i));
    for (int i = 0; i < symsA.size(); ++i)
        g.set(b, i + 1, symsA.at(i));
}
} // namespace

int MoveRowUp(GridText &g, int current)
{
    if (current <= 1 || current > 15 || current >= g.rowCount() || g.at(current - 1, 0).trimmed().isEmpty())
        return current;
    swapRuleRows(g, current, current - 1);
    return current - 1;
}

int MoveRowDown(GridText &g, int current)
{
    if (current < 1 || current >= 15 || current + 1 >= g.rowCount() || g.at(current + 1, 0).trimmed().isEmpty())
        return current;
    swapRuleRows(g, current, current + 1);
    return current + 1;
}

void DeleteRow(GridText &g, int current)
{
    if (current >= 1)
        g.clearRow(current);
}

void DeleteAllRows(GridText &g)
{
    for (int r = 1; r < g.rowCount(); ++r)
        g.clearRow(r);
}

void PasteSymptoms(GridText &g, int currentRow, int currentCol, const QString &clipboard,
                   const std::function<QString(const QString &)> &symIdsOf, const NameOfId &nameOf)
{
    QString t = clipboard;
    for (QChar c : {kFullComma, QChar(0xFF1B), QChar(0x3002), QChar(0x3001)})
        t.replace(c, u',');
    int row = currentRow;
    int col = 1;
    const bool placeOk = currentRow >= 1 && currentCol >= 1;
    auto present = [&](const QString &name) {
        for (int r = 1; r < g.rowCount(); ++r)
            for (int c = 1; c < g.columns; ++c)
                if (g.at(r, c) == name)
                    return true;
        return false;
    };
    auto write = [&](const QString &name) {
        if (present(name) || !placeOk || row < 1 || row >= g.rowCount() || !g.at(row, col).isEmpty())
            return;
        g.set(row, col, name);
        if (++col >= kSymCols) {
            col = 1;
            ++row;
        }
    };
    auto firstFreeRow = [&] {
        for (int r = 1; r < g.rowCount(); ++r)
            if (g.at(r, 1).trimmed().isEmpty())
                return r;
        return g.rowCount();
    };
    QStringList tongue, pulse;
    for (const QString &piece : t.split(u',')) {
        const QString p = piece.trimmed();
        if (p.isEmpty())
            continue;
        const QString ids = symIdsOf(p);
        if (ids == kNoEntryId)
            continue;
        for (const QString &id : ids.split(u',')) {
            const QString name = nameOf(id.trimmed());
            if (name.isEmpty())
                continue;
            if (name.contains(QStringLiteral("舌")) || name.contains(QStringLiteral("苔")))
                tongue << name;
            else if (name.contains(QStringLiteral("脉")))
                pulse << name;
            else
                write(name);
        }
    }
    row = firstFreeRow();
    col = 1;
    for (const QString &name : tongue) {
        g.set(row, 0, QStringLiteral("1"));
        write(name);
    }
    row = firstFreeRow();
    col = 1;
    for (const QString &name : pulse) {
        g.set(row, 0, QString::number(pulse.size()));
        write(name);
    }
}

QList<RuleRow> CaseRuleRows(const CaseRuleInput &in, const NameOfId &nameOf)
{
    QList<RuleRow> rows;
    for (const QStringList &chip : in.symptomIds)
        for (const QString &id : chip) {
            const QString name = nameOf(id.trimmed());
            if (rows.isEmpty() || rows.last().cells.size() >= kSymCols)
                rows << RuleRow();
            rows.last().cells << name;
        }
    if (!rows.isEmpty())
        rows.first().count = QStringLiteral("2");
    if (!in.tongueNames.isEmpty())
        rows << RuleRow{QString::number(in.tongueNames.size()), in.tongueNames};
    if (!in.pulseNames.isEmpty())
        rows << RuleRow{QString::number(in.pulseNames.size()), in.pulseNames};
    return rows;
}

} // namespace KnowledgeFormats
