#include "prescriptions/PrintFonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QtEndian>

#include <algorithm>
#include <map>

namespace PrintFonts {
namespace {

constexpr quint32 kRadicalsFirst = 0x2E80;
constexpr quint32 kRadicalsLast = 0x2FDF;

quint16 u16(const QByteArray &d, qsizetype at)
{
    return at >= 0 && at + 2 <= d.size() ? qFromBigEndian<quint16>(d.constData() + at) : 0;
}

quint32 u32(const QByteArray &d, qsizetype at)
{
    return at >= 0 && at + 4 <= d.size() ? qFromBigEndian<quint32>(d.constData() + at) : 0;
}

void put16(QByteArray &d, quint16 v)
{
    char b[2];
    qToBigEndian(v, b);
    d.append(b, 2);
}

void put32(QByteArray &d, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    d.append(b, 4);
}

// The offsets of the faces: one for a single font, several for a collection.
QList<quint32> faceOffsets(const QByteArray &d)
{
    if (d.startsWith("ttcf")) {
        QList<quint32> out;
        const quint32 n = u32(d, 8);
        for (quint32 i = 0; i < n && i < 64; ++i)
            out << u32(d, 12 + 4 * i);
        return out;
    }
    return d.size() >= 12 ? QList<quint32>{0} : QList<quint32>{};
}

struct Table {
    quint32 offset = 0;
    quint32 length = 0;
};

std::map<QByteArray, Table> tablesOf(const QByteArray &d, quint32 face)
{
    std::map<QByteArray, Table> out;
    const quint16 n = u16(d, face + 4);
    for (quint16 i = 0; i < n; ++i) {
        const qsizetype rec = face + 12 + 16 * i;
        if (rec + 16 > d.size())
            return {};
        const Table t{u32(d, rec + 8), u32(d, rec + 12)};
        if (qsizetype(t.offset) + t.length > d.size())
            return {};
        out[d.mid(rec, 4)] = t;
    }
    return out;
}

// Character to glyph of the best Unicode subtable (format 12, else format 4).
std::map<quint32, quint16> readCmap(const QByteArray &c)
{
    std::map<quint32, quint16> out;
    const quint16 n = u16(c, 2);
    qsizetype best = -1;
    int bestScore = 0;
    for (quint16 i = 0; i < n; ++i) {
        const quint16 platform = u16(c, 4 + 8 * i), encoding = u16(c, 6 + 8 * i);
        const qsizetype at = u32(c, 8 + 8 * i);
        const quint16 format = u16(c, at);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        const int score = !unicode ? 0 : format == 12 ? 2 : format == 4 ? 1 : 0;
        if (score > bestScore) {
            bestScore = score;
            best = at;
        }
    }
    if (best < 0)
        return out;
    if (bestScore == 2) {
        const quint32 groups = u32(c, best + 12);
        for (quint32 g = 0; g < groups; ++g) {
            const qsizetype at = best + 16 + 12 * qsizetype(g);
            const quint32 first = u32(c, at), last = u32(c, at + 4), glyph = u32(c, at + 8);
            if (last < first || last - first > 0x10FFFF)
                return {};
            for (quint32 ch = first; ch <= last; ++ch)
                out[ch] = quint16(glyph + (ch - first));
        }
        return out;
    }
    const quint16 segX2 = u16(c, best + 6);
    const qsizetype ends = best + 14, starts = ends + segX2 + 2, deltas = starts + segX2, ranges = deltas + segX2;
    for (quint16 s = 0; s < segX2 / 2; ++s) {
        const quint16 first = u16(c, starts + 2 * s), last = u16(c, ends + 2 * s);
        const quint16 delta = u16(c, deltas + 2 * s), range = u16(c, ranges + 2 * s);
        for (quint32 ch = first; ch <= last && ch != 0xFFFF; ++ch) {
            quint16 glyph = 0;
            if (range == 0) {
                glyph = quint16(ch + delta);
            } else {
                const quint16 g = u16(c, ranges + 2 * s + range + 2 * (ch - first));
                glyph = g ? quint16(g + delta) : 0;
            }
            if (glyph)
                out[ch] = glyph;
        }
    }
    return out;
}

// One format 12 subtable, for both Unicode encoding records.
QByteArray writeCmap(const std::map<quint32, quint16> &map)
{
    struct Group {
        quint32 first, last, glyph;
    };
    QList<Group> groups;
    for (const auto &[ch, glyph] : map) {
        if (!groups.isEmpty()) {
            Group &g = groups.last();
            if (ch == g.last + 1 && glyph == g.glyph + (ch - g.first)) {
                g.last = ch;
                continue;
            }
        }
        groups << Group{ch, ch, glyph};
    }
    QByteArray sub;
    put16(sub, 12);
    put16(sub, 0);
    put32(sub, quint32(16 + 12 * groups.size()));
    put32(sub, 0);
    put32(sub, quint32(groups.size()));
    for (const Group &g : groups) {
        put32(sub, g.first);
        put32(sub, g.last);
        put32(sub, g.glyph);
    }
    QByteArray out;
    put16(out, 0);
    put16(out, 2);
    const quint32 at = 4 + 2 * 8;
    put16(out, 0), put16(out, 4), put32(out, at);
    put16(out, 3), put16(out, 10), put32(out, at);
    return out + sub;
}

QByteArray writeName(const QString &family, const QString &style)
{
    const QString full = family + QLatin1Char(' ') + style;
    QString ps = full;
    ps.remove(QLatin1Char(' '));
    const QList<QPair<quint16, QString>> names{{1, family}, {2, style}, {4, full}, {6, ps}};
    QByteArray strings;
    QByteArray out;
    put16(out, 0);
    put16(out, quint16(names.size()));
    put16(out, quint16(6 + 12 * names.size()));
    for (const auto &[id, text] : names) {
        QByteArray utf16;
        for (const QChar ch : text)
            put16(utf16, ch.unicode());
        put16(out, 3), put16(out, 1), put16(out, 0x409), put16(out, id);
        put16(out, quint16(utf16.size()));
        put16(out, quint16(strings.size()));
        strings += utf16;
    }
    return out + strings;
}

quint32 checksum(const QByteArray &t)
{
    quint32 sum = 0;
    QByteArray p = t;
    while (p.size() % 4)
        p.append('\0');
    for (qsizetype i = 0; i < p.size(); i += 4)
        sum += u32(p, i);
    return sum;
}

// Family name (name id 1, Windows Unicode) of a face.
QString familyOf(const QByteArray &d, quint32 face)
{
    const auto tables = tablesOf(d, face);
    const auto it = tables.find(QByteArrayLiteral("name"));
    if (it == tables.end())
        return {};
    const QByteArray n = d.mid(it->second.offset, it->second.length);
    const quint16 count = u16(n, 2), strings = u16(n, 4);
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype r = 6 + 12 * i;
        if (u16(n, r) != 3 || u16(n, r + 2) != 1 || u16(n, r + 6) != 1)
            continue;
        const quint16 len = u16(n, r + 8), off = u16(n, r + 10);
        QString s;
        for (quint16 k = 0; k + 1 < len; k += 2)
            s += QChar(u16(n, strings + off + k));
        if (u16(n, r + 4) == 0x409)
            return s;
    }
    return {};
}

} // namespace

int faceNamed(const QByteArray &fontFile, const QString &family)
{
    const QList<quint32> faces = faceOffsets(fontFile);
    for (int i = 0; i < faces.size(); ++i)
        if (familyOf(fontFile, faces[i]) == family)
            return i;
    return -1;
}

QByteArray withoutRadicals(const QByteArray &d, int face, const QString &family, const QString &style)
{
    const QList<quint32> faces = faceOffsets(d);
    if (face < 0 || face >= faces.size())
        return {};
    const quint32 at = faces[face];
    auto tables = tablesOf(d, at);
    const auto cm = tables.find(QByteArrayLiteral("cmap"));
    if (tables.empty() || cm == tables.end())
        return {};
    std::map<quint32, quint16> map = readCmap(d.mid(cm->second.offset, cm->second.length));
    if (map.empty())
        return {};
    for (auto it = map.lower_bound(kRadicalsFirst); it != map.end() && it->first <= kRadicalsLast;)
        it = map.erase(it);

    std::map<QByteArray, QByteArray> out;
    for (const auto &[tag, t] : tables)
        out[tag] = d.mid(t.offset, t.length);
    out[QByteArrayLiteral("cmap")] = writeCmap(map);
    out[QByteArrayLiteral("name")] = writeName(family, style);

    const quint16 n = quint16(out.size());
    quint16 pow2 = 1, log2 = 0;
    while (pow2 * 2 <= n)
        pow2 *= 2, ++log2;
    QByteArray font;
    put32(font, u32(d, at));
    put16(font, n);
    put16(font, quint16(pow2 * 16));
    put16(font, log2);
    put16(font, quint16(n * 16 - pow2 * 16));
    quint32 offset = quint32(12 + 16 * n);
    QByteArray body;
    for (const auto &[tag, data] : out) {
        font += tag;
        put32(font, checksum(data));
        put32(font, offset + quint32(body.size()));
        put32(font, quint32(data.size()));
        body += data;
        while (body.size() % 4)
            body.append('\0');
    }
    return font + body;
}

QString familyFor(const QString &requested)
{
    struct Source {
        const char *family;
        const char *copy;
        const char *regular;
        const char *bold;
    };
    static const Source sources[] = {
        {"Noto Serif CJK SC", "VORN Print Serif", "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
         "/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc"},
        {"Noto Sans CJK SC", "VORN Print Sans", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
         "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"},
    };
    static QMutex lock;
    static QHash<QString, QString> asked;  // requested family -> family to print with
    static QHash<QString, QString> copies; // source family -> its copy, empty when it could not be made
    QMutexLocker guard(&lock);
    if (const auto it = asked.constFind(requested); it != asked.constEnd())
        return it.value();
    const QString actual = QFontInfo(QFont(requested)).family();
    QString use = requested;
    for (const Source &s : sources) {
        if (actual != QLatin1String(s.family))
            continue;
        if (const auto it = copies.constFind(actual); it != copies.constEnd()) {
            if (!it.value().isEmpty())
                use = it.value();
            break;
        }
        bool any = false;
        for (const auto &[file, style] : {std::pair{s.regular, "Regular"}, std::pair{s.bold, "Bold"}}) {
            QFile f(QString::fromLatin1(file));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray data = f.readAll();
            const QByteArray copy = withoutRadicals(data, faceNamed(data, actual), QString::fromLatin1(s.copy),
                                                    QString::fromLatin1(style));
            if (!copy.isEmpty() && QFontDatabase::addApplicationFontFromData(copy) >= 0)
                any = true;
        }
        copies.insert(actual, any ? QString::fromLatin1(s.copy) : QString());
        if (any)
            use = QString::fromLatin1(s.copy);
        break;
    }
    asked.insert(requested, use);
    return use;
}

} // namespace PrintFonts
