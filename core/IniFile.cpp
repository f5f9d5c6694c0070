#include "IniFile.h"

#include "Gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A section header "[name]" gives its name; any other line nullopt.
std::optional<QString> sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return std::nullopt;
}

bool isComment(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char(';'));
}

// "key=value" gives key and value, both trimmed.
std::optional<QPair<QString, QString>> entryOf(const QString &line)
{
    if (isComment(line))
        return std::nullopt;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return std::nullopt;
    const QString key = line.left(eq).trimmed();
    if (key.isEmpty())
        return std::nullopt;
    return qMakePair(key, line.mid(eq + 1).trimmed());
}

bool hasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path) {}

bool IniFile::exists() const
{
    return QFileInfo(m_path).isFile();
}

QString IniFile::decodeBytes(const QByteArray &bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    return Gbk::decode(data);
}

std::optional<QStringList> IniFile::readLines() const
{
    QFile f(m_path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = decodeBytes(f.readAll());
    f.close();
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // A final line break leaves one empty piece behind; it is not a line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const auto lines = readLines();
    if (!lines)
        return std::nullopt;
    bool inSection = false;
    for (const QString &line : *lines) {
        if (const auto s = sectionOf(line)) {
            // The first section of that name is the one that counts, as with the profile functions.
            if (inSection)
                return std::nullopt;
            inSection = sameName(*s, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto e = entryOf(line); e && sameName(e->first, key))
            return e->second;
    }
    return std::nullopt;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    return value(section, key).value_or(def);
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const auto v = value(section, key);
    if (!v)
        return def;
    bool ok = false;
    const int n = v->toInt(&ok, 10);
    return ok ? n : def;
}

bool IniFile::hasSection(const QString &section) const
{
    const auto lines = readLines();
    if (!lines)
        return false;
    for (const QString &line : *lines)
        if (const auto s = sectionOf(line); s && sameName(*s, section))
            return true;
    return false;
}

QStringList IniFile::sections() const
{
    QStringList out;
    const auto lines = readLines();
    if (!lines)
        return out;
    for (const QString &line : *lines)
        if (const auto s = sectionOf(line))
            out << *s;
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    const auto lines = readLines();
    if (!lines)
        return out;
    bool inSection = false;
    for (const QString &line : *lines) {
        if (const auto s = sectionOf(line)) {
            if (inSection)
                break;
            inSection = sameName(*s, section);
            continue;
        }
        if (inSection)
            if (const auto e = entryOf(line))
                out << e->first;
    }
    return out;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    return writeStrings(section, {qMakePair(key, value)});
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeStrings(const QString &section, const QList<QPair<QString, QString>> &values)
{
    const QString sec = section.trimmed();
    if (sec.isEmpty() || hasLineBreak(sec) || sec.contains(QLatin1Char(']')))
        return false;
    for (const auto &kv : values) {
        const QString k = kv.first.trimmed();
        if (k.isEmpty() || hasLineBreak(k) || k.contains(QLatin1Char('=')) || hasLineBreak(kv.second))
            return false;
    }

    QFile probe(m_path);
    const bool existed = probe.exists();
    QByteArray eol = "\n";
    QStringList lines;
    if (existed) {
        if (!probe.open(QIODevice::ReadOnly))
            return false;
        const QByteArray raw = probe.readAll();
        probe.close();
        if (raw.contains("\r\n"))
            eol = "\r\n";
        QString text = decodeBytes(raw);
        lines = text.split(QLatin1Char('\n'));
        for (QString &l : lines)
            if (l.endsWith(QLatin1Char('\r')))
                l.chop(1);
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }

    // Where the section starts and ends (the end is one past its last key or non-empty line).
    qsizetype start = -1, end = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto s = sectionOf(lines[i])) {
            if (start >= 0)
                break;
            if (sameName(*s, sec)) {
                start = i;
                end = i + 1;
            }
            continue;
        }
        if (start >= 0 && !lines[i].trimmed().isEmpty())
            end = i + 1;
    }
    if (start < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + sec + QLatin1Char(']');
        start = lines.size() - 1;
        end = lines.size();
    }
    for (const auto &kv : values) {
        const QString k = kv.first.trimmed();
        bool done = false;
        for (qsizetype i = start + 1; i < end; ++i) {
            const auto e = entryOf(lines[i]);
            if (e && sameName(e->first, k)) {
                lines[i] = e->first + QLatin1Char('=') + kv.second;
                done = true;
                break;
            }
        }
        if (!done) {
            lines.insert(end, k + QLatin1Char('=') + kv.second);
            ++end;
        }
    }

    QByteArray out;
    for (const QString &l : lines) {
        out += l.toUtf8();
        out += eol;
    }

    if (!existed && m_createPermissions) {
        // Set the permissions before any content lands in the file; the save below keeps them.
        QFile f(m_path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        f.close();
        if (!f.setPermissions(*m_createPermissions)) {
            f.remove();
            return false;
        }
    }
    QSaveFile save(m_path);
    if (!save.open(QIODevice::WriteOnly))
        return false;
    if (save.write(out) != out.size()) {
        save.cancelWriting();
        return false;
    }
    return save.commit();
}
