#pragma once
// The update package: a zip archive with the workstation program "VORN_Acc" at its root, the
// knowledge file "数据/loc.mdb" and the file "VERSION" holding the version of the build it was made from,
// entry names in UTF-8. The signature covers the package's bytes, so it covers that version as well.
// Checked before anything is unpacked (its SHA-256 digest against the published one, the publisher's
// signature of that digest under the installation's public key, every name relative and inside the
// target, the entries there, the unpacked size within bounds, its version the one offered and not older
// than the one installed), then unpacked whole into a fresh staging folder, every entry's checksum and
// size verified.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Upt {

inline const QString kProgramEntry = QStringLiteral("VORN_Acc");
inline const QString kKnowledgeEntry = QStringLiteral("数据/loc.mdb");
// One line: the package's version.
inline const QString kVersionEntry = QStringLiteral("VERSION");

inline const QString kMsgNoPackage = QStringLiteral("没有找到更新包，请先获取新版本");
inline const QString kMsgDigest = QStringLiteral("更新包校验失败（与发布的校验值不符），未作任何更改，请重新获取新版本");
inline const QString kMsgNotZip = QStringLiteral("更新包无法打开（不是有效的压缩包），未作任何更改，请重新获取新版本");
inline const QString kMsgUnsafe = QStringLiteral("更新包中有不安全的文件名“%1”，已拒绝安装，未作任何更改");
inline const QString kMsgMissingEntry = QStringLiteral("更新包中缺少%1，已拒绝安装，未作任何更改");
inline const QString kMsgCorrupt = QStringLiteral("更新包已损坏（%1 解压失败），未作任何更改，请重新获取新版本");
inline const QString kMsgStaging = QStringLiteral("无法解压更新包：%1，未作任何更改");
inline const QString kMsgSignature =
    QStringLiteral("更新包没有发布者的有效签名，已拒绝安装，未作任何更改，请与服务商联系");
inline const QString kMsgUnpackedTooLarge = QStringLiteral("更新包解压后超过 %1 MB，已拒绝安装，未作任何更改");
inline const QString kMsgNoVersion =
    QStringLiteral("更新包中没有有效的版本号，无法确认是哪个版本，已拒绝安装，未作任何更改，请与服务商联系");
inline const QString kMsgOtherVersion =
    QStringLiteral("更新包是 %1 版，不是要安装的 %2 版，已拒绝安装，未作任何更改，请与服务商联系");
inline const QString kMsgOlderVersion =
    QStringLiteral("更新包是 %1 版，比已安装的 %2 版旧，已拒绝安装，未作任何更改，请与服务商联系");

// A package holds a program and a knowledge file; far more than this unpacked is no package of ours,
// and it would fill the disk.
inline constexpr qint64 kMaxUnpackedBytes = qint64(768) << 20;

// The SHA-256 of a file as 64 lower-case hex digits; empty when it cannot be read.
QString sha256Hex(const QString &path);

// A version as the server offers it: 1 to 32 letters, digits, ".", "-", "_" or "+".
bool isVersion(const QString &version);
// True when both versions begin with numbers ("1.2.0", "1.10-rc1") and a's are lower than b's; what
// follows the numbers is not compared.
bool olderVersion(const QString &a, const QString &b);

struct PackageCheck {
    QString message;        // empty when the package may be unpacked
    QStringList entries;    // the entries' safe relative names, "/" separated, as they will be unpacked
    QString version;        // the version the package carries
    bool ok() const { return message.isEmpty(); }
};

// What a package must match.
struct Expected {
    QString digest;        // the published SHA-256, 64 hex digits
    QByteArray signature;  // the publisher's signature of that digest
    QByteArray publicKey;  // the installation's public key (PEM)
    QString offered;       // the version the user accepted to install (compared without regard to case)
    QString installed;     // the version installed now; empty when unknown
};

// Checks the package against the expected digest and signature, its names, its entries, the sum of its
// entries' sizes (at most maxUnpacked bytes) and its version.
PackageCheck checkPackage(const QString &packagePath, const Expected &expected,
                          qint64 maxUnpacked = kMaxUnpackedBytes);

// Unpacks the whole package into stagingDir (emptied first; created when missing), never more than
// each entry declares nor more than maxUnpacked bytes in all. Empty on success, else the message; on
// failure the staging folder is removed again.
QString extractPackage(const QString &packagePath, const QString &stagingDir, qint64 maxUnpacked = kMaxUnpackedBytes);

// Writes a package of the given version from a built program and a knowledge file, its digest file
// beside it ("<package>.sha256": the digest, two blanks and the package's file name) and its signature
// file ("<package>.sig") under the publisher's private key (PEM). Empty on success, else the problem; on
// a problem none of the three files is left. The publishing tool uses it.
QString writePackage(const QString &programFile, const QString &knowledgeFile, const QString &version,
                     const QString &packagePath, const QByteArray &privateKeyPem);

}
