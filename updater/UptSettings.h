#pragma once
// The updater's own small reader and writer of the installation's settings: "数据/set.ini" (UPDATE:
// fExe, exTit, fdb, furl; Version version, the one to install, and installed, the one installed; written
// after an install: Version version, installed, upted and date, SET MDTAG), the update
// site's address under [Sites] update in "数据/server.ini" and the publisher's public key in
// "数据/update.pub". The updater shares no code with the
// workstation, so it reads the same formats here: UTF-8 (a file that is not valid UTF-8 is read as
// GB18030), sections and keys without regard to case, the first section of a name counts.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace Upt {

// One INI file, read anew for every call.
class IniText {
public:
    explicit IniText(const QString &path) : m_path(path) {}
    QString path() const { return m_path; }

    // nullopt when the file, the section or the key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key) const { return value(section, key).value_or(QString()); }

    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    // Sets the keys (creating sections and keys as needed) in one write that replaces the file whole
    // or not at all; every other line stays. False when the file cannot be read or written.
    bool write(const QList<Entry> &entries) const;

private:
    std::optional<QStringList> lines(QByteArray *eol = nullptr) const;
    QString m_path;
};

// The installation's folder: $VORN_HOME when set (as the workstation that started us sees it),
// else the folder of the updater itself.
QString defaultProgramDir();

struct Settings {
    QString fExe;   // the workstation program's file name, in the program folder
    QString exTit;  // its name without extension, for messages
    QString fdb;    // the knowledge file relative to the program folder, "数据/loc.mdb"
    QString furl;   // the package's file name, at the site under /upt/ and in the program folder
    QString site;   // scheme, host and port of the update site
    QByteArray publicKey; // the publisher's Ed25519 public key (PEM)
    QString offered;      // Version version: the version the user accepted at sign-in
    QString installed;    // Version installed: the version installed now; empty when not recorded

    // Reads the three files of the installation in programDir.
    static Settings read(const QString &programDir);

    // Empty when the settings can be used; else what is wrong (for the log of a test, not for the
    // user, who is told "配置文件错误，不能更新"). Every value must be there, the site an http or https
    // address, fExe and furl plain file names, fdb a path inside the installation, the public key
    // an Ed25519 key and the offered version a version: without them no package could ever be installed.
    QString problem() const;
    bool usable() const { return problem().isEmpty(); }

    QUrl packageUrl() const;
    // The package's published SHA-256 digest and the publisher's signature of it lie beside it.
    QUrl digestUrl() const;
    QUrl signatureUrl() const;
};

// Paths inside the installation.
QString setIniPath(const QString &programDir);
QString serverIniPath(const QString &programDir);
QString publicKeyPath(const QString &programDir);

// After a complete install: Version version and installed the package's version, upted "1" and date as
// "yyyymmdd"; SET MDTAG "0", so the workstation marks the clinic's own formulas in the new knowledge file
// again at its next start.
bool writeInstalled(const QString &programDir, const QDate &day, const QString &version);

// A relative path with no drive, no leading separator and no ".." part ("/" and "\" both count as
// separators); its parts joined by "/" (empty and "." parts dropped). nullopt when unsafe or empty.
std::optional<QString> safeRelativePath(const QString &name);

}
