#pragma once
// "数据/server.ini": what set.ini must not hold. The remote server's driver, address, port, login and
// password, the field cipher's key text and the site addresses. The file is written with mode 0600;
// one that group or others may read is refused (as libpq does with .pgpass). Nothing read here is
// ever shown or logged.
//
//   [Server]
//   driver=sqlite          sqlite (数据/remote/tcm.db, ai_tcm.db, img.db) or postgres
//   host=127.0.0.1         postgres only: one server, one login for the three catalogs
//   port=5432
//   user=vorn
//   password=...
//   dbprefix=              the catalogs are the databases <dbprefix>tcm, <dbprefix>ai_tcm, <dbprefix>img
//   [Cipher]
//   key=...                the field cipher's key text
//   [Sites]
//   knowledge=https://...  knowledge site (pages /syn/, /herb/, /pre/)
//   update=https://...     update site (/upt/)
#include <QString>

class ServerSettings {
public:
    enum class Driver { Sqlite, Postgres };

    // Reads the file; on failure ok() is false and error() holds a message for the user.
    static ServerSettings load(const QString &path);

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    Driver driver = Driver::Sqlite;
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString dbPrefix;
    QString key;
    QString knowledgeSite;
    QString updateSite;

    // Database name of a remote catalog ("tcm", "ai_tcm", "img") on the PostgreSQL server.
    QString databaseOf(const QString &catalog) const { return dbPrefix + catalog; }

    // The file's text with the given values; written by the setup tool.
    QString toText() const;
    // Writes a new file with mode 0600 (created so, never widened afterwards). False when it exists or
    // when a value would not read back as written.
    bool writeNew(const QString &path, QString *error) const;
    // True when a value reads back from the file as written: no line break, no blank at either end.
    static bool storable(const QString &value);

    // True when the file's mode lets group or others read or write it.
    static bool tooOpen(const QString &path);

private:
    QString m_error;
};
