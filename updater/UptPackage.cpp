/*
 * Checks, unpacks and builds update packages: zip files that hold the program, the knowledge file
 * and a version entry, with a digest and a signature beside them. checkPackage compares digest and
 * signature before it opens the zip, then judges names, sizes and version without writing
 * anything. extractPackage is meant to follow a successful check, yet tests names and sizes again
 * while it writes. writePackage is the counterpart and produces the three files that checkPackage
 * expects. Failures come back as message texts, and an empty text from the last two means success.
 */
#include "updater/UptPackage.h"

#include "updater/UptSettings.h"
#include "updater/UptSignature.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QVersionNumber>

#include <algorithm>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>
#include <unzip.h>
#include <zip.h>

namespace Upt {

namespace {

// Names stored without the UTF-8 flag are read as UTF-8 too.
void openForReading(QuaZip &zip)
{
    zip.setFileNameCodec("UTF-8");
}

// The version entry holds one short line; anything longer is no version.
constexpr qint64 kVersionEntryLimit = 64;

// The version in the zip's current entry; empty when it holds none.
QString readVersion(QuaZip &zip, const QuaZipFileInfo64 &info)
{
    // The declared size is tested first, so an oversized entry is not even opened.
    if (info.uncompressedSize > quint64(kVersionEntryLimit))
        return QString();
    QuaZipFile in(&zip);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    // Asks for one byte more than allowed: an entry that declares 64 bytes or fewer but yields 65
    // is noticed below.
    const QByteArray bytes = in.read(kVersionEntryLimit + 1);
    in.close();
    // The error is read after close because QuaZip reports a checksum mismatch only then.
    if (in.getZipError() != UNZ_OK || bytes.size() > kVersionEntryLimit)
        return QString();
    const QString text = QString::fromUtf8(bytes).trimmed();
    return isVersion(text) ? text : QString();
}

}

// Accepts 1 to 32 ASCII letters, digits, dots, underscores, plus and minus signs. Used both when a
// package is written and when it is read, so the two sides agree on the form.
bool isVersion(const QString &version)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9._+-]{1,32}$"));
    return form.match(version).hasMatch();
}

// Compares number by number, not as text: 1.9 is older than 1.10. A suffix is ignored, so 1.2-a
// and 1.2-b count as equal and neither is older. When either side has no leading number the answer
// is false, which means "not known to be older".
bool olderVersion(const QString &a, const QString &b)
{
    qsizetype ignored = 0;
    const QVersionNumber va = QVersionNumber::fromString(a, &ignored);
    const QVersionNumber vb = QVersionNumber::fromString(b, &ignored);
    // A version without leading numbers cannot be ordered; "1.2" and "1.2.0" are one version.
    if (va.isNull() || vb.isNull())
        return false;
    return QVersionNumber::compare(va.normalized(), vb.normalized()) < 0;
}

// Lower-case hex of the file's SHA-256, read as a stream so that a large package is not held in
// memory. Empty when the file cannot be opened or read; callers must treat that as a failure.
QString sha256Hex(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        return QString();
    return QString::fromLatin1(h.result().toHex());
}

PackageCheck checkPackage(const QString &packagePath, const Expected &expected, qint64 maxUnpacked)
{
    PackageCheck c;
    if (!QFileInfo(packagePath).isFile()) {
        c.message = kMsgNoPackage;
        return c;
    }
    const QString digest = sha256Hex(packagePath);
    // An unreadable package or a missing expected digest is refused like a wrong one. Case is
    // ignored because hex digits may be written either way.
    if (digest.isEmpty() || expected.digest.isEmpty() || digest.compare(expected.digest, Qt::CaseInsensitive) != 0) {
        c.message = kMsgDigest;
        return c;
    }
    // Whatever the site's scheme: only the publisher's key makes a package installable.
    if (!verifyDigest(digest, expected.signature, expected.publicKey)) {
        c.message = kMsgSignature;
        return c;
    }
    QuaZip zip(packagePath);
    openForReading(zip);
    if (!zip.open(QuaZip::mdUnzip)) {
        c.message = kMsgNotZip;
        return c;
    }
    quint64 unpacked = 0;
    QStringList versions;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            c.message = kMsgNotZip;
            return c;
        }
        // The names are tested for the whole package, including entries that are not needed,
        // because extractPackage unpacks all of them.
        const auto name = safeRelativePath(info.name);
        // A link could point anywhere once unpacked.
        if (!name || info.isSymbolicLink()) {
            c.message = kMsgUnsafe.arg(info.name);
            c.entries.clear();
            return c;
        }
        c.entries << *name;
        // An unreadable version is added as an empty text, so it still counts: one good and one
        // bad version entry make two, and the package is refused.
        if (*name == kVersionEntry)
            versions << readVersion(zip, info);
        // Each entry adds at most one more than the limit, so a huge declared size cannot wrap the
        // sum. With a limit of 100, an entry declaring 2^63 adds 101, which is already enough to
        // fail.
        unpacked += std::min<quint64>(info.uncompressedSize, quint64(maxUnpacked) + 1);
        if (unpacked > quint64(maxUnpacked)) {
            c.message = kMsgUnpackedTooLarge.arg(maxUnpacked >> 20);
            c.entries.clear();
            return c;
        }
    }
    // goToNextFile returns false at the end of the list and on an error alike; only the error code
    // tells a complete list from a broken one.
    if (zip.getZipError() != UNZ_OK) {
        c.message = kMsgNotZip;
        c.entries.clear();
        return c;
    }
    for (const QString &needed : {kProgramEntry, kKnowledgeEntry}) {
        if (!c.entries.contains(needed)) {
            c.message = kMsgMissingEntry.arg(needed);
            c.entries.clear();
            return c;
        }
    }
    // The version signed with the package is the one installed and recorded: it must be the one the
    // user accepted, never one older than what runs now. Two version entries name no version.
    const auto refuse = [&](const QString &message) {
        c.message = message;
        c.entries.clear();
        return c;
    };
    if (versions.size() != 1 || versions.first().isEmpty())
        return refuse(kMsgNoVersion);
    const QString version = versions.first();
    // Without an offered version nothing can match, so the package is refused.
    if (expected.offered.isEmpty() || version.compare(expected.offered, Qt::CaseInsensitive) != 0)
        return refuse(kMsgOtherVersion.arg(version, expected.offered));
    // An equal version passes, so the same one can be installed again. So does one that
    // olderVersion cannot order, for instance when no installed version is recorded.
    if (olderVersion(version, expected.installed))
        return refuse(kMsgOlderVersion.arg(version, expected.installed));
    c.version = version;
    return c;
}

QString extractPackage(const QString &packagePath, const QString &stagingDir, qint64 maxUnpacked)
{
    // Starts from an empty folder, so files of an earlier attempt cannot mix with this package.
    QDir staging(stagingDir);
    if (staging.exists() && !staging.removeRecursively())
        return kMsgStaging.arg(QStringLiteral("无法清空 %1").arg(stagingDir));
    if (!QDir().mkpath(stagingDir))
        return kMsgStaging.arg(QStringLiteral("无法创建 %1").arg(stagingDir));
    // Resolved only now, because canonicalFilePath is empty for a path that does not exist. Links
    // in the path to the staging folder are thereby followed on both sides of the comparison
    // below.
    const QString root = QFileInfo(stagingDir).canonicalFilePath();
    // Every failure from here on removes the whole folder, so a caller never finds a partly
    // unpacked package.
    const auto fail = [&](const QString &message) {
        QDir(stagingDir).removeRecursively();
        return message;
    };

    QuaZip zip(packagePath);
    openForReading(zip);
    if (!zip.open(QuaZip::mdUnzip))
        return fail(kMsgNotZip);
    qint64 unpacked = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return fail(kMsgNotZip);
        const auto name = safeRelativePath(info.name);
        if (!name || info.isSymbolicLink())
            return fail(kMsgUnsafe.arg(info.name));
        const QString target = root + QLatin1Char('/') + *name;
        // A directory entry ends in a slash; backslashes are accepted too, as some zip tools write
        // them.
        const bool isDir = info.name.endsWith(QLatin1Char('/')) || info.name.endsWith(QLatin1Char('\\'));
        const QString dir = isDir ? target : QFileInfo(target).absolutePath();
        if (!QDir().mkpath(dir))
            return fail(kMsgStaging.arg(QStringLiteral("无法创建 %1").arg(dir)));
        // Nothing that was already unpacked may lead out of the staging folder.
        const QString real = QFileInfo(dir).canonicalFilePath();
        // The slash matters: with the root /a/upt, a plain prefix test would also accept /a/upt2.
        if (real != root && !real.startsWith(root + QLatin1Char('/')))
            return fail(kMsgUnsafe.arg(info.name));
        if (isDir)
            continue;

        QuaZipFile in(&zip);
        if (!in.open(QIODevice::ReadOnly))
            return fail(kMsgCorrupt.arg(*name));
        // Written with default permissions; those stored in the zip are not applied. replaceFiles
        // makes the program executable when it copies it into place.
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(kMsgStaging.arg(out.errorString()));
        qint64 total = 0;
        char buf[65536];
        for (;;) {
            const qint64 n = in.read(buf, sizeof buf);
            if (n < 0)
                return fail(kMsgCorrupt.arg(*name));
            if (n == 0)
                break;
            // An entry yielding more than it declares is damaged; the whole never exceeds the bound.
            total += n;
            // total counts this entry and unpacked the whole package. Both count bytes really
            // produced, since the sizes declared in the zip, on which checkPackage relies, may be
            // wrong. They are tested before the block is written.
            unpacked += n;
            if (quint64(total) > info.uncompressedSize)
                return fail(kMsgCorrupt.arg(*name));
            if (unpacked > maxUnpacked)
                return fail(kMsgUnpackedTooLarge.arg(maxUnpacked >> 20));
            if (out.write(buf, n) != n)
                return fail(kMsgStaging.arg(out.errorString()));
        }
        in.close();
        // The checksum is compared when the entry is closed.
        if (in.getZipError() != UNZ_OK || total != qint64(info.uncompressedSize))
            return fail(kMsgCorrupt.arg(*name));
        // QFile buffers its writes, so a full disk may show up only here.
        if (!out.flush())
            return fail(kMsgStaging.arg(out.errorString()));
        out.close();
    }
    if (zip.getZipError() != UNZ_OK)
        return fail(kMsgNotZip);
    return QString();
}

QString writePackage(const QString &programFile, const QString &knowledgeFile, const QString &version,
                     const QString &packagePath, const QByteArray &privateKeyPem)
{
    for (const QString &f : {programFile, knowledgeFile})
        if (!QFileInfo(f).isFile())
            return QStringLiteral("找不到文件 %1").arg(f);
    if (!isVersion(version))
        return QStringLiteral("版本号“%1”无效（1～32个字母、数字或 . - _ +）").arg(version);
    const QString digestPath = packagePath + QStringLiteral(".sha256");
    const QString signaturePath = packagePath + QStringLiteral(".sig");
    // A package of before never stays beside a digest or signature of another.
    for (const QString &f : {packagePath, digestPath, signaturePath})
        QFile::remove(f);
    // The zip grows under this name and takes its final one only after it has been hashed and
    // signed.
    const QString part = packagePath + QStringLiteral(".part");
    QFile::remove(part);
    // Removes whatever exists of the four files, so a failure leaves no package without its digest
    // and signature.
    const auto fail = [&](const QString &problem) {
        for (const QString &f : {part, packagePath, digestPath, signaturePath})
            QFile::remove(f);
        return problem;
    };
    {
        QuaZip zip(part);
        // Marks the entry names as UTF-8, so that names outside ASCII are read back unchanged.
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate))
            return fail(QStringLiteral("无法创建 %1").arg(part));
        QBuffer versionText;
        // readVersion trims the line break off again.
        versionText.setData(version.toUtf8() + '\n');
        // An empty source marks the version entry, whose content comes from versionText and not
        // from a file.
        const QList<QPair<QString, QString>> entries{
            {kProgramEntry, programFile}, {kKnowledgeEntry, knowledgeFile}, {kVersionEntry, QString()}};
        for (const auto &[name, source] : entries) {
            QFile file(source);
            QIODevice &in = source.isEmpty() ? static_cast<QIODevice &>(versionText) : file;
            if (!in.open(QIODevice::ReadOnly)) {
                zip.close();
                return fail(QStringLiteral("无法读取 %1").arg(source));
            }
            QuaZipNewInfo info = source.isEmpty() ? QuaZipNewInfo(name) : QuaZipNewInfo(name, source);
            // This entry has no file on disk to take its attributes from, so they are given here.
            if (source.isEmpty())
                info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::ReadOther);
            QuaZipFile out(&zip);
            if (!out.open(QIODevice::WriteOnly, info)) {
                zip.close();
                return fail(QStringLiteral("无法写入 %1").arg(part));
            }
            while (!in.atEnd()) {
                const QByteArray chunk = in.read(1 << 20);
                if (out.write(chunk) != chunk.size()) {
                    out.close();
                    zip.close();
                    return fail(QStringLiteral("无法写入 %1").arg(part));
                }
            }
            out.close();
            // Errors from finishing the entry appear only after close, so successful writes alone
            // do not prove that it is complete.
            if (out.getZipError() != ZIP_OK) {
                zip.close();
                return fail(QStringLiteral("无法写入 %1").arg(part));
            }
        }
        zip.close();
        // Closing writes the zip's central directory, without which it cannot be read; this also
        // has to happen before the file is hashed below.
        if (zip.getZipError() != ZIP_OK)
            return fail(QStringLiteral("无法写入 %1").arg(part));
    }
    const QString digest = sha256Hex(part);
    if (digest.isEmpty())
        return fail(QStringLiteral("无法读取 %1").arg(part));
    QString problem;
    // Signs the hex text of the digest, the same form that checkPackage hands to verifyDigest.
    const QByteArray signature = signDigest(digest, privateKeyPem, &problem);
    if (signature.isEmpty())
        return fail(problem);
    if (!QFile::rename(part, packagePath))
        return fail(QStringLiteral("无法写入 %1").arg(packagePath));
    // The layout of sha256sum: digest, two spaces, file name. The bare name without a folder keeps
    // the line valid when the files are moved together.
    const QByteArray digestLine = digest.toLatin1() + "  " + QFileInfo(packagePath).fileName().toUtf8() + '\n';
    for (const auto &[path, text] : {qMakePair(digestPath, digestLine), qMakePair(signaturePath, signatureText(signature))}) {
        // QSaveFile puts the file under its name only on commit, so a failed write leaves no
        // shortened digest or signature.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit())
            return fail(QStringLiteral("无法写入 %1").arg(path));
    }
    return QString();
}

}
