#pragma once
// Id text rules of the dictionary, and the keys its substring searches index entries by.
#include "ClassUnit.h"
#include "DictList.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QVector>
#include <vector>

namespace DictText {
// The dictionary keeps ids without leading zeros: "00123" -> "123", "00000" -> "".
QString dropLeadingZeros(const QString &id);

// A finding's name holding the number mark is a pattern: the free-text extraction finds it wherever a
// number (digits or Chinese numerals) stands at the mark ("孕#周" in "孕12周"). The mark is a noise
// character of the extraction, so no typed text holds it, and the symptom search does not offer it.
inline constexpr QChar kNumberMark = QLatin1Char('#');
inline bool isPattern(const QString &name)
{
    return name.contains(kNumberMark);
}
// The expression a pattern name stands for.
QRegularExpression patternOf(const QString &name);

// Two adjacent characters as one key.
quint32 bigram(QChar a, QChar b);
// The characters and adjacent character pairs of the texts (each text on its own), each once and
// sorted: a text holding a key of two or more characters holds all of its pairs.
void charKeys(std::initializer_list<const QString *> texts, std::vector<char16_t> &uni, std::vector<quint32> &bi);

// The entries of a names list by the characters and character pairs of their pinyin and name: which
// entries may hold a key. It follows appends to the list by itself; anything else done to the list
// makes update() start over.
class CharIndex {
public:
    // Takes in what the list gained since the last call.
    void update(const TObjList<TAliease> &list);
    // Positions, ascending, of every entry that may hold the key (not empty) in its pinyin or name;
    // null when none can.
    const QVector<int> *candidates(const QString &key) const;

private:
    int covered = 0;
    const void *last = nullptr;
    QHash<char16_t, QVector<int>> uni;
    QHash<quint32, QVector<int>> bi;
};
}
