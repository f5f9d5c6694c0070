#include "Gbk.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

// iconv descriptors are reused: the dictionary load converts tens of thousands of names.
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
    static Converter c("CP936", "UTF-8");
    return c.cd;
}

iconv_t fromGbk()
{
    static Converter c("UTF-8", "CP936");
    return c.cd;
}

} // namespace

namespace Gbk {

std::optional<QByteArray> encode(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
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

QString decode(QByteArrayView bytes)
{
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes);
    iconv_t cd = fromGbk();
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString();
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
