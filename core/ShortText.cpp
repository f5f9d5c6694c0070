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

// The inline word of n characters (code(i) gives each), or 0 when they do not fit: more than kInline,
// or one that is not ASCII (NUL included).
template <class Code>
quintptr pack(qsizetype n, int kInline, Code code)
{
    if (n > kInline)
        return 0;
    quintptr v = 1 | (quintptr(n) << 1);
    for (qsizetype i = 0; i < n; ++i) {
        const uint c = code(i);
        if (c == 0 || c >= 0x80)
            return 0;
        v |= quintptr(c) << (8 * (i + 1));
    }
    return v;
}
quintptr pack(QStringView s, int kInline)
{
    return pack(s.size(), kInline, [s](qsizetype i) { return uint(s[i].unicode()); });
}
quintptr pack(QLatin1String s, int kInline)
{
    return pack(s.size(), kInline, [s](qsizetype i) { return uint(uchar(s.data()[i])); });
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
    // An inline text is short ASCII: compare the word the other text would have.
    return (w | 1) == pack(s, kInline);
}

bool ShortText::equalsLatin1(QLatin1String s) const
{
    if (isHeap())
        return *heap() == s;
    return (w | 1) == pack(s, kInline);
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
    const quintptr v = pack(QStringView(s), kInline);
    w = v ? v : quintptr(new QString(s));
}

void ShortText::assignLatin1(QLatin1String s)
{
    release();
    if (s.data() == nullptr)
        return;
    const quintptr v = pack(s, kInline);
    w = v ? v : quintptr(new QString(s));
}
