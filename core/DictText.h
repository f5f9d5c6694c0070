#pragma once
// Small text rules of the dictionary: list splitting, the five-digit id form, leading zeros.
#include <QString>
#include <QStringList>

namespace DictText {
// Splits a delimited list: besides sep, blanks separate too (a run of blanks counts once), a piece in
// double quotes runs to its closing quote, and a separator at the very end adds one empty item.
// The empty text gives no items.
QStringList split(const QString &text, QChar sep);
// "7" -> "00007"; five or more characters unchanged; "" -> "00000".
QString fmtId(const QString &id);
// "00123" -> "123", "00000" -> "".
QString dropLeadingZeros(const QString &id);
}
