#pragma once
// Pinyin initials of Chinese text, stored with new names so that searches find them by initials.
// Level-one GB2312 characters are ordered by pinyin, so their GBK code gives the initial; others
// come from the generated fallback table (tools/gen_pinyin_table.py), first row wins.
#include <QByteArray>
#include <QString>

// The initial of a character from its two GBK bytes (GB2312 level one only), or "".
QString GetHZPy1(const QByteArray &gbk);
// The initial from the fallback table, or "".
QString GetHZPy2(const QString &ch);
// The initial of one character (level one, then the table), or def.
QString GetHZPY(const QString &ch, const QString &def = QString());
// Characters up to U+0080 stay as they are (letters keep their case); every other character becomes
// its initial or def (with an empty def an unknown character is dropped).
QString GetHZPYStr(const QString &str, const QString &def = QString());
// A typed search text as searches compare it: trimmed, letters in upper case like the stored initials,
// so that "gm" finds what "GM" finds.
QString PinyinSearchKey(const QString &typed);
// True when the name holds the typed text, or its initials do (letters in either case).
bool NameOrInitialsHold(const QString &name, const QString &typed);
// How well the name fits the typed text, best first: 0 when the name or its initials are the text,
// 1 when they start with it, 2 when they hold it elsewhere; -1 when they do not hold it.
int NameOrInitialsRank(const QString &name, const QString &typed);
