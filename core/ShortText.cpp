#include "ShortText.h"

#include <array>

namespace {
// The one-character texts (nearly every flag) as shared strings, so reading one allocates nothing.
const QString &oneChar(char c)
{
    static const std::array<QString, 128> table = [] {
        std::array<QString, 128> t;
        for (int i = 0; i < 128; ++i)
            t[size_t(i)] = QString(QChar(i));
        return t;
    }();
    return table[size_t(uchar(c))];
}
} // namespace

QString ShortText::toString() const
{
    if (w == 0)
        return QString();
    if (isHeap())
        return *heap();
    const int n = inlineSize();
    if (n == 1)
        return oneChar(inlineAt(0));
    char buf[kInline];
    for (int i = 0; i < n; ++i)
        buf[i] = inlineAt(i);
    return n == 0 ? QString(QLatin1String("")) : QString::fromLatin1(buf, n);
}

bool ShortText::equals(QStringView s) const
{
    if (isHeap())
        return QStringView(*heap()) == s;
    const int n = inlineSize();
    if (s.size() != n)
        return false;
    for (int i = 0; i < n; ++i)
        if (s[i].unicode() != uchar(inlineAt(i)))
            return false;
    return true;
}

bool ShortText::equalsLatin1(QLatin1String s) const
{
    if (isHeap())
        return *heap() == s;
    // Inline texts are short ASCII: build the word the other text would have and compare words.
    if (s.size() > kInline)
        return false;
    quintptr v = 1 | (quintptr(s.size()) << 1);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const uchar c = uchar(s.data()[i]);
        if (c == 0 || c >= 0x80)
            return false;
        v |= quintptr(c) << (8 * (i + 1));
    }
    return (w | 1) == v;
}

void ShortText::assignUtf8(const char *s)
{
    // An ASCII literal ("0", the defaults) needs no conversion.
    for (const char *c = s; c && *c; ++c)
        if (uchar(*c) >= 0x80) {
            assign(QString::fromUtf8(s));
            return;
        }
    assignLatin1(QLatin1String(s));
}

bool ShortText::equalsUtf8(const char *s) const
{
    for (const char *c = s; c && *c; ++c)
        if (uchar(*c) >= 0x80)
            return equals(QStringView(QString::fromUtf8(s)));
    return equalsLatin1(QLatin1String(s));
}

bool ShortText::equalsText(const ShortText &o) const
{
    if (o.isHeap())
        return equals(QStringView(*o.heap()));
    if (isHeap())
        return o.equals(QStringView(*heap()));
    // Null and empty compare equal, as QString's do.
    return (w | 1) == (o.w | 1);
}

void ShortText::assign(const QString &s)
{
    release();
    if (s.isNull())
        return;
    bool ascii = s.size() <= kInline;
    for (qsizetype i = 0; ascii && i < s.size(); ++i)
        ascii = s[i].unicode() > 0 && s[i].unicode() < 0x80;
    if (!ascii) {
        w = quintptr(new QString(s));
        return;
    }
    quintptr v = 1 | (quintptr(s.size()) << 1);
    for (qsizetype i = 0; i < s.size(); ++i)
        v |= quintptr(s[i].unicode()) << (8 * (i + 1));
    w = v;
}

void ShortText::assignLatin1(QLatin1String s)
{
    if (s.data() == nullptr) {
        release();
        return;
    }
    bool ascii = s.size() <= kInline;
    for (qsizetype i = 0; ascii && i < s.size(); ++i)
        ascii = uchar(s[i].toLatin1()) > 0 && uchar(s[i].toLatin1()) < 0x80;
    if (!ascii) {
        release();
        w = quintptr(new QString(s));
        return;
    }
    release();
    quintptr v = 1 | (quintptr(s.size()) << 1);
    for (qsizetype i = 0; i < s.size(); ++i)
        v |= quintptr(uchar(s[i].toLatin1())) << (8 * (i + 1));
    w = v;
}
