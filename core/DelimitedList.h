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
}
