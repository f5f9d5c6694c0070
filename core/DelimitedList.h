#pragma once
// The one splitter of every delimited list (HerbList, AcuPlan, SymIdList, PowerList, COLW ...):
// besides the separator, blanks and control characters separate items too; a piece that starts with
// the quote runs to its closing quote (a doubled quote inside stands for one); a separator at the
// very end adds one empty item; two separators in a row give an empty item between them.
#include <QString>
#include <QStringList>

namespace DelimitedList {
QStringList split(const QString &text, QChar separator = QLatin1Char(','), QChar quote = QLatin1Char('"'));
// The reverse: items holding a blank, the separator or the quote are quoted, so split gives them back.
QString join(const QStringList &items, QChar separator = QLatin1Char(','), QChar quote = QLatin1Char('"'));

// Lists whose items are names (herb lists): split at the separator only, each item trimmed, so a
// name with a blank or a quote stays one item; a blank text gives no item; the text ends at a NUL.
QStringList fields(const QString &text, QChar separator);
// A name as such a list can carry it: trimmed, control characters dropped, "," and "|" as the
// full-width "，" and "｜", so fields() gives it back whole.
QString plainItem(const QString &text);
}
