#include "Gbk.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

// iconv descriptors are reused: the dictionary load converts tens of thousands of names. A descriptor
// keeps conversion state, so every thread has its own.
class Converter {
public:
    Converter(const char *to, const char *from) : cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
    iconv_t cd;
};

iconv_t toGbk()
{
    thread_local Converter c("CP936", "UTF-8");
    return c.cd;
}

iconv_t fromGbk()
{
    thread_local Converter c("UTF-8", "CP936");
    return c.cd;
}

// GBK bytes to UTF-16 by table: one byte is ASCII, a character of its own, the lead of a pair, or
// invalid; a pair maps to one character or is invalid. The table is filled once through iconv, so it
// says exactly what iconv says, without an iconv call per name.
struct DecodeTable {
    enum : char16_t { Invalid = 0, Lead = 1 };
    char16_t single[256] = {};
    char16_t pair[126][192] = {};  // lead 0x81..0xFE, trail 0x40..0xFF
    bool usable = true;

    DecodeTable()
    {
        iconv_t cd = iconv_open("UTF-16LE", "CP936");
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            usable = false;
            return;
        }
        for (int b = 0x80; b < 0x100; ++b) {
            char in[1] = {char(b)};
            single[b] = one(cd, in, 1, true);
        }
        for (int l = 0x81; l <= 0xFE; ++l) {
            if (single[l] != Lead)
                continue;
            for (int t = 0x40; t < 0x100; ++t) {
                char in[2] = {char(l), char(t)};
                pair[l - 0x81][t - 0x40] = one(cd, in, 2, false);
            }
        }
        iconv_close(cd);
    }

    // The one UTF-16 unit the bytes give; Lead for a cut pair when asked; anything else Invalid,
    // or the whole table unusable when iconv gives more than one unit (then iconv decodes).
    char16_t one(iconv_t cd, char *in, size_t len, bool leadWanted)
    {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char16_t out[4];
        char *ip = in, *op = reinterpret_cast<char *>(out);
        size_t il = len, ol = sizeof out;
        const size_t rc = iconv(cd, &ip, &il, &op, &ol);
        if (rc == size_t(-1))
            return leadWanted && errno == EINVAL ? char16_t(Lead) : char16_t(Invalid);
        const size_t units = (sizeof out - ol) / 2;
        if (units != 1 || out[0] == Invalid || out[0] == Lead) {
            usable = false;
            return Invalid;
        }
        return out[0];
    }
};

const DecodeTable &decodeTable()
{
    static const DecodeTable t;
    return t;
}

} // namespace

namespace Gbk {

std::optional<QByteArray> encode(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    // A lone surrogate would reach iconv as U+FFFD, or as "?" elsewhere: never a character of the text.
    if (!text.isValidUtf16())
        return std::nullopt;
    QByteArray in = text.toUtf8();
    // Fast path: plain ASCII is the same in both.
    bool ascii = true;
    for (char c : in)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return in;
    iconv_t cd = toGbk();
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QByteArray out(in.size() * 2 + 4, Qt::Uninitialized);
    char *ip = in.data();
    size_t il = size_t(in.size());
    char *op = out.data();
    size_t ol = size_t(out.size());
    if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1))
        return std::nullopt;
    out.truncate(int(out.size() - qsizetype(ol)));
    return out;
}

QString decode(QByteArrayView bytes, bool *clean)
{
    if (clean)
        *clean = true;
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes);
    const DecodeTable &table = decodeTable();
    if (table.usable) {
        QString text(bytes.size(), Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(text.data());
        qsizetype o = 0;
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
        const qsizetype n = bytes.size();
        for (qsizetype i = 0; i < n; ++i) {
            const unsigned char b = p[i];
            if (b < 0x80) {
                out[o++] = b;
                continue;
            }
            char16_t c = table.single[b];
            if (c == DecodeTable::Lead) {
                c = i + 1 < n && p[i + 1] >= 0x40 ? table.pair[b - 0x81][p[i + 1] - 0x40] : char16_t(DecodeTable::Invalid);
                if (c != DecodeTable::Invalid)
                    ++i;
            }
            // An invalid or cut sequence: one replacement character, then go on after the byte.
            if (c == DecodeTable::Invalid) {
                c = char16_t(0xFFFD);
                if (clean)
                    *clean = false;
            }
            out[o++] = c;
        }
        text.resize(o);
        return text;
    }
    iconv_t cd = fromGbk();
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (clean)
            *clean = false;
        return QString();
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // A name fits the buffer on the stack; the dictionary load decodes tens of thousands of them.
    char stackOut[512];
    QByteArray heapOut;
    char *out = stackOut;
    size_t cap = sizeof stackOut;
    const size_t need = size_t(bytes.size()) * 2 + 4;
    if (need > cap) {
        heapOut.resize(qsizetype(need));
        out = heapOut.data();
        cap = need;
    }
    char *ip = const_cast<char *>(bytes.data());  // iconv does not write to its input
    size_t il = size_t(bytes.size());
    char *op = out;
    size_t ol = cap;
    QByteArray result;  // only with invalid sequences
    while (il > 0) {
        if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1))
            break;
        const size_t used = cap - ol;
        if (errno == E2BIG) {
            QByteArray bigger(qsizetype(cap * 2), Qt::Uninitialized);
            std::memcpy(bigger.data(), out, used);
            heapOut = std::move(bigger);
            out = heapOut.data();
            cap *= 2;
            op = out + used;
            ol = cap - used;
            continue;
        }
        // An invalid or cut sequence: one replacement character, then go on after the byte.
        if (clean)
            *clean = false;
        result.append(out, qsizetype(used));
        result.append("\xEF\xBF\xBD");
        op = out;
        ol = cap;
        ++ip;
        --il;
    }
    const qsizetype used = qsizetype(cap - ol);
    if (result.isEmpty())
        return QString::fromUtf8(out, used);
    result.append(out, used);
    return QString::fromUtf8(result);
}

} // namespace Gbk
