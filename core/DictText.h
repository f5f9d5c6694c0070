#pragma once
// Id text rules of the dictionary, and the keys its substring searches index entries by.
#include <QString>
#include <vector>

namespace DictText {
// The dictionary keeps ids without leading zeros: "00123" -> "123", "00000" -> "".
QString dropLeadingZeros(const QString &id);

// Two adjacent characters as one key.
quint32 bigram(QChar a, QChar b);
// The characters and adjacent character pairs of the texts (each text on its own), each once and
// sorted: a text holding a key of two or more characters holds all of its pairs.
void charKeys(std::initializer_list<const QString *> texts, std::vector<char16_t> &uni, std::vector<quint32> &bi);
}
