#pragma once
// Small pieces the front-desk reads share: literal name prefixes, day bounds, deciphering of list fields.
// A range covers [from 00:00, day after to 00:00); a bad cipher field shows empty; prefix searches take
// % and _ as plain characters.
#include <QDate>
#include <QString>
#include <QVariant>

namespace FrontdeskData {

// The smallest text greater than every text that begins with prefix (binary order): a prefix search is
// "name >= prefix AND name < bound", in which % and _ are plain characters and the index serves.
// Empty for an empty prefix.
QString prefixBound(const QString &prefix);

// The start of a day as the bound value of a date range.
QVariant dayStart(const QDate &day);
// The moment as stored (yyyy-MM-dd HH:mm:ss).
QVariant moment(const QDateTime &at);

// A customer's enciphered field for a list: the plain text, or empty when it is not cipher text.
QString plainOrEmpty(const QString &stored);
// A copied telephone (appointments, reminders): the plain text, or the value as it stands when it is
// not cipher text (rows written before telephones were enciphered there).
QString plainOrAsStored(const QString &stored);

// The day part of a stored date ("yyyy-MM-dd"), empty for an empty value.
QString dayText(const QString &stored);

}
