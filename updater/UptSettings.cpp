/*
 * Reads the installation's settings into a Settings value, judges whether they can be used, builds
 * the download addresses from them and records a finished install. IniText does the file work:
 * lines() decodes the text, value() looks up one key, and write() edits the decoded lines and
 * replaces the file. Settings::read() reports no failure itself, since a missing file or key just
 * leaves an empty field, so call problem() or usable() before relying on the values or the
 * addresses.
 */
#include "updater/UptSettings.h"

#include "updater/UptPackage.h"
#include "updater/UptSignature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace Upt {

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// "[ UPDATE ]" gives "UPDATE", and "[]" gives an empty name that still ends the section before it.
// A line with text after the bracket is no header.
std::optional<QString> sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return std::nullopt;
}

// Splits at the first "=", so "a=b=c" gives key "a" and value "b=c". Lines starting with ";" and
// lines without a key give nullopt, which lets write() pass over them unchanged.
std::optional<std::pair<QString, QString>> entryOf(const QString &line)
{
    if (line.trimmed().startsWith(QLatin1Char(';')))
        return std::nullopt;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return std::nullopt;
    const QString key = line.left(eq).trimmed();
    if (key.isEmpty())
        return std::nullopt;
    return std::make_pair(key, line.mid(eq + 1).trimmed());
}

QString decode(QByteArray data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    // Stateless makes a sequence cut off at the end of the data count as an error too, so such
    // text goes on to GB18030.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb("GB18030");
    if (gb.isValid())
        return gb.decode(data);
    return QString::fromLatin1(data);
}

bool hasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// A plain file name: no separator, not "." or "..".
bool plainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..");
}

}

std::optional<QStringList> IniText::lines(QByteArray *eol) const
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray raw = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    // One CRLF anywhere makes write() end every line with CRLF, even if the file mixed both kinds.
    if (eol)
        *eol = raw.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    QStringList out = decode(raw).split(QLatin1Char('\n'));
    for (QString &l : out)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // Text ending in a line break splits into one extra empty piece; kept, it would add a blank
    // line at every write. An empty file becomes an empty list.
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

std::optional<QString> IniText::value(const QString &section, const QString &key) const
{
    const auto all = lines();
    if (!all)
        return std::nullopt;
    bool inSection = false;
    for (const QString &line : *all) {
        if (const auto s = sectionOf(line)) {
            // The next header ends the search even if it repeats the name, so a key found only in
            // a second section of that name is not seen.
            if (inSection)
                return std::nullopt;
            inSection = sameName(*s, section);
            continue;
        }
        if (inSection)
            if (const auto e = entryOf(line); e && sameName(e->first, key))
                return e->second;
    }
    return std::nullopt;
}

bool IniText::write(const QList<Entry> &entries) const
{
    // Checked before the file is touched. A line break would smuggle in further lines, and a key
    // "a=b" would be read back as key "a".
    for (const Entry &e : entries)
        if (e.section.isEmpty() || e.key.isEmpty() || hasLineBreak(e.section) || hasLineBreak(e.key)
            || hasLineBreak(e.value) || e.key.contains(QLatin1Char('=')))
            return false;
    QByteArray eol = "\n";
    QStringList text;
    if (QFile::exists(m_path)) {
        // An existing file that cannot be read stops the write; going on would replace it with the
        // new entries alone.
        const auto read = lines(&eol);
        if (!read)
            return false;
        text = *read;
    }
    // Entries are applied in turn to the same list, so a later entry finds a section that an
    // earlier one created.
    for (const Entry &e : entries) {
        // The section's first line and one past its last non-empty line.
        qsizetype start = -1, end = -1;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (const auto s = sectionOf(text[i])) {
                if (start >= 0)
                    break;
                if (sameName(*s, e.section))
                    start = end = i + 1;
                continue;
            }
            if (start >= 0 && !text[i].trimmed().isEmpty())
                end = i + 1;
        }
        if (start < 0) {
            if (!text.isEmpty() && !text.last().trimmed().isEmpty())
                text << QString();
            text << QLatin1Char('[') + e.section + QLatin1Char(']');
            // The empty range skips the key search, and the insert below then appends right after
            // the new header.
            start = end = text.size();
        }
        bool done = false;
        for (qsizetype i = start; i < end && !done; ++i) {
            const auto kv = entryOf(text[i]);
            if (kv && sameName(kv->first, e.key)) {
                // The key keeps the file's own spelling, though blanks around it and around the
                // value are lost.
                text[i] = kv->first + QLatin1Char('=') + e.value;
                done = true;
            }
        }
        // For "[A]", "x=1", "", "[B]" the range is 1 to 2, so a new key goes in at index 2, ahead
        // of the blank line that separates the sections.
        if (!done)
            text.insert(end, e.key + QLatin1Char('=') + e.value);
    }
    // Output is UTF-8 without a byte order mark, so a GB18030 file is converted by its first
    // write.
    QByteArray out;
    for (const QString &l : text)
        out += l.toUtf8() + eol;
    // Replaced whole or not at all; an existing file keeps its permissions.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(out) != out.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

// A relative VORN_HOME is resolved against the current working directory.
QString defaultProgramDir()
{
    const QByteArray home = qgetenv("VORN_HOME");
    if (!home.isEmpty())
        return QDir(QFile::decodeName(home)).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString setIniPath(const QString &programDir)
{
    return QDir(programDir).filePath(QStringLiteral("数据/set.ini"));
}

QString serverIniPath(const QString &programDir)
{
    return QDir(programDir).filePath(QStringLiteral("数据/server.ini"));
}

QString publicKeyPath(const QString &programDir)
{
    return QDir(programDir).filePath(kPublicKeyFile);
}

Settings Settings::read(const QString &programDir)
{
    const IniText set(setIniPath(programDir));
    const QString update = QStringLiteral("UPDATE");
    Settings s;
    s.fExe = set.readString(update, QStringLiteral("fExe"));
    s.exTit = set.readString(update, QStringLiteral("exTit"));
    s.fdb = set.readString(update, QStringLiteral("fdb"));
    s.furl = set.readString(update, QStringLiteral("furl"));
    s.offered = set.readString(QStringLiteral("Version"), QStringLiteral("version"));
    s.installed = set.readString(QStringLiteral("Version"), QStringLiteral("installed"));
    s.site = IniText(serverIniPath(programDir)).readString(QStringLiteral("Sites"), QStringLiteral("update"));
    QFile key(publicKeyPath(programDir));
    // Reading stops one byte past kKeyFileLimit, which bounds the memory used however large the
    // file is.
    if (key.open(QIODevice::ReadOnly))
        s.publicKey = key.read(kKeyFileLimit + 1);
    return s;
}

// Reports the first problem found. An empty installed version is no problem, since it may not have
// been recorded yet.
QString Settings::problem() const
{
    if (fExe.isEmpty() || exTit.isEmpty() || fdb.isEmpty() || furl.isEmpty())
        return QStringLiteral("UPDATE is incomplete");
    if (site.isEmpty())
        return QStringLiteral("no update site");
    const QUrl u(site, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty()
        || (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https")))
        return QStringLiteral("update site is no http(s) address");
    if (!plainFileName(fExe) || !plainFileName(furl))
        return QStringLiteral("fExe or furl is no plain file name");
    // Only tested here; fdb itself keeps the spelling from the file.
    if (!safeRelativePath(fdb))
        return QStringLiteral("fdb leaves the installation");
    if (!isPublicKey(publicKey))
        return QStringLiteral("no Ed25519 public key of the publisher");
    if (!isVersion(offered))
        return QStringLiteral("no version to install");
    return QString();
}

QUrl Settings::packageUrl() const
{
    QUrl u(site);
    QString path = u.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    u.setPath(path + QStringLiteral("/upt/") + furl, QUrl::DecodedMode);
    u.setQuery(QString());
    u.setFragment(QString());
    return u;
}

QUrl Settings::digestUrl() const
{
    QUrl u = packageUrl();
    // Read fully decoded and set as decoded, so characters already encoded in the address are not
    // encoded twice.
    u.setPath(u.path(QUrl::FullyDecoded) + QStringLiteral(".sha256"), QUrl::DecodedMode);
    return u;
}

QUrl Settings::signatureUrl() const
{
    QUrl u = packageUrl();
    u.setPath(u.path(QUrl::FullyDecoded) + QStringLiteral(".sig"), QUrl::DecodedMode);
    return u;
}

bool writeInstalled(const QString &programDir, const QDate &day, const QString &version)
{
    // All five keys go through one write, so the file never shows the new version without the
    // matching flag and date.
    return IniText(setIniPath(programDir))
        .write({{QStringLiteral("Version"), QStringLiteral("version"), version},
                {QStringLiteral("Version"), QStringLiteral("installed"), version},
                {QStringLiteral("Version"), QStringLiteral("upted"), QStringLiteral("1")},
                {QStringLiteral("Version"), QStringLiteral("date"), day.toString(QStringLiteral("yyyyMMdd"))},
                {QStringLiteral("SET"), QStringLiteral("MDTAG"), QStringLiteral("0")}});
}

// Turns "a\.\b//c" into "a/b/c". It works on the text alone and never looks at the disk, and
// "a/../b" is refused although it would stay inside.
std::optional<QString> safeRelativePath(const QString &name)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // A zero character is refused because system file calls would end the name there.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || drive.match(name).hasMatch() || name.contains(QChar(0)))
        return std::nullopt;
    QStringList parts;
    for (const QString &p : name.split(QRegularExpression(QStringLiteral("[/\\\\]")))) {
        if (p == QLatin1String(".."))
            return std::nullopt;
        if (!p.isEmpty() && p != QLatin1String("."))
            parts << p;
    }
    // Names such as "." or "./" leave no part and would mean the folder itself.
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QLatin1Char('/'));
}

}
