#include "Gbk.h"

#include <cerrno>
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

QString decode(const QByteArray &bytes)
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
    QByteArray in = bytes;
    QByteArray out(in.size() * 2 + 4, Qt::Uninitialized);
    char *ip = in.data();
    size_t il = size_t(in.size());
    char *op = out.data();
    size_t ol = size_t(out.size());
    QByteArray result;
    while (il > 0) {
        if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1))
            break;
        if (errno == E2BIG) {
            const qsizetype used = out.size() - qsizetype(ol);
            out.resize(out.size() * 2);
            op = out.data() + used;
            ol = size_t(out.size() - used);
            continue;
        }
        // An invalid or cut sequence: one replacement character, then go on after the byte.
        const qsizetype used = out.size() - qsizetype(ol);
        result.append(out.constData(), used);
        result.append("\xEF\xBF\xBD");
        op = out.data();
        ol = size_t(out.size());
        ++ip;
        --il;
    }
    result.append(out.constData(), out.size() - qsizetype(ol));
    return QString::fromUtf8(result);
}

} // namespace Gbk
