#pragma once
// A small INI reader/writer for set.ini and server.ini (QSettings caches and turns comma lists into lists).
// The file is opened anew for every read and every write; a read never creates it. Sections and keys
// compare without regard to case; a write changes only its own line and keeps every other line.
// The file is UTF-8 without BOM; a file that is not valid UTF-8 is read as GBK (it becomes UTF-8 on
// the next write).
#include <QFileDevice>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

class IniFile {
public:
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }
    bool exists() const;

    // nullopt when the file, the section or the key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    // def also for a value that is not a whole decimal number.
    int readInteger(const QString &section, const QString &key, int def) const;
    bool hasSection(const QString &section) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Creates the file, the section and the key when missing. False when the file cannot be written
    // (the old file is then untouched) or when a name or value holds a line break.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    // Several keys of one section in one write.
    bool writeStrings(const QString &section, const QList<QPair<QString, QString>> &values);

    // Permissions given to a file that a write creates (server.ini: owner only).
    void setCreatePermissions(QFileDevice::Permissions permissions) { m_createPermissions = permissions; }

    // The text of INI file bytes: UTF-8 (BOM dropped) or, when not valid UTF-8, GBK.
    static QString decodeBytes(const QByteArray &bytes);

private:
    std::optional<QStringList> readLines() const;

    QString m_path;
    std::optional<QFileDevice::Permissions> m_createPermissions;
};
