#include "frontdesk/FrontdeskData.h"

#include "core/Dates.h"
#include "core/UDMServer.h"

namespace FrontdeskData {

QString prefixBound(const QString &prefix)
{
    QList<uint> cps = prefix.toUcs4();
    // Drop trailing code points that cannot grow, then raise the last one.
    while (!cps.isEmpty() && cps.last() >= 0x10FFFF)
        cps.removeLast();
    if (cps.isEmpty())
        return {};
    uint &last = cps.last();
    ++last;
    if (last >= 0xD800 && last <= 0xDFFF)
        last = 0xE000; // surrogates are no characters
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(cps.constData()), cps.size());
}

QVariant dayStart(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

QVariant moment(const QDateTime &at)
{
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {
QString decipher(const QString &stored, bool *ok)
{
    if (TDMServer *dm = TDMServer::current())
        return dm->cipher().DeCrypt(stored, ok);
    *ok = false;
    return {};
}
}

QString plainOrEmpty(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    bool ok = false;
    const QString plain = decipher(stored, &ok);
    return ok ? plain : QString();
}

QString plainOrAsStored(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    bool ok = false;
    const QString plain = decipher(stored, &ok);
    return ok ? plain : stored;
}

QString dayText(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    const QDate d = Dates::DateOf(stored);
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

}
