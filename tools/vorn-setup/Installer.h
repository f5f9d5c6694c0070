#pragma once
// Lays out an installation folder: folders, set.ini, server.ini (mode 0600, key), the two local
// SQLite files and the three remote catalogs (embedded SQLite files or PostgreSQL databases), from
// data/schema/*.sql and data/demo/*.sql: every installation gets the knowledge the program ships (the
// knowledge rows of the demo files and their pictures), a demo also the demo clinic's own records; a
// real installation gets its clinic and first manager account, and, when given, the update publisher's
// public key for the updater.
#include "core/FieldCipher.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace Setup {

// The clinic of a real installation and its first account, a manager with every right.
struct FirstAccount {
    QString clinic;    // the clinic's name
    QString name;      // the manager's name
    QString phone;     // the manager's mobile number: the sign-in name
    QString password;  // stored only as a salted hash
};

struct Options {
    QString dir;                     // the installation folder; must be missing or empty
    QString dataDir;                 // holds schema/ and demo/; VORN_DATA_DIR when empty
    bool demo = false;
    bool knowledge = true;           // false (tests): no shipped knowledge unless demo
    QString key;                     // cipher key text; a fresh one when empty
    QString pgConnInfo;              // "host=... port=... user=... password=..."; empty: embedded SQLite
    QString pgPassword;              // when not empty, the password of that connection (over the text's)
    QString pgPrefix;                // database names <prefix>tcm, <prefix>ai_tcm, <prefix>img
    QString knowledgeSite;           // site addresses for server.ini; the demo's when empty in a demo
    QString updateSite;
    QByteArray updateKey;            // the update publisher's Ed25519 public key (PEM); empty: none
    std::optional<FirstAccount> account; // a real installation's clinic and manager; never with demo
    bool requireSchema = true;       // false (tests): a missing schema file gives an empty database
    bool durable = true;             // false (tests): skip the final disk syncs of the SQLite files
};

// The shortest cipher key taken (bytes of its UTF-8 text); the generated one has 23.
inline constexpr int kMinKeyBytes = 16;
// The demo installation's site addresses (reserved example names: nothing answers there).
inline const QString kDemoKnowledgeSite = QStringLiteral("https://zhishi.vorn.example");
inline const QString kDemoUpdateSite = QStringLiteral("https://update.vorn.example");
// set.ini's UPDATE keys delivered with every installation: the knowledge file and the update package.
inline const QString kKnowledgeFile = QStringLiteral("数据/loc.mdb");
inline const QString kPackageFile = QStringLiteral("VORN_upt.zip");

// The version of the workstation this build installs. A real installation records it as the version its
// server offers and as its own, so the sign-in offers the next version once the server offers it.
inline const QString kInstalledVersion = QStringLiteral(VORN_VERSION);

// Runs the whole setup. The folders 数据 (and its remote/), 舌脉图片 and 数据备份 get mode 0700, every
// database file 0600.
// set.ini gets Version (the server's current version, kInstalledVersion as the one installed, which the
// updater never goes below, the installation day, upted 1) and UPDATE
// (fdb, furl), so the version check and the updater work on the installation as made. A real
// installation's server offers kInstalledVersion when its catalog offers none yet.
// Demo SQL may write {{TODAY}} for the installation day (yyyy-MM-dd).
// On failure *error holds a Chinese message and nothing is left behind.
bool createInstallation(const Options &options, QString *error);

// Makes version the one the installation's server offers (its row with flag 1, the earlier one's flag 0),
// in one transaction: the next sign-in on a later day offers the update that the update site holds.
// A version is 1 to 32 letters, digits, ".", "-", "_" or "+". On failure *error holds a Chinese message.
bool offerVersion(const QString &installDir, const QString &version, QString *error);

// The first failing check of a first account (clinic, name, phone, password), or empty.
QString checkAccount(const FirstAccount &account);

// The role and the rights of the first account.
QString managerRights();

// Where the updater finds the update publisher's public key, inside the installation.
inline const QString kUpdateKeyFile = QStringLiteral("数据/update.pub");
// The key as written: an Ed25519 public key in PEM; empty when the text is none.
QByteArray publicUpdateKey(const QByteArray &pem);

// 23 printable ASCII characters from the system's CSPRNG (no blanks or INI-special characters).
QString generateKey();

// A site address as server.ini takes it: empty, or http(s)://host[:port] with an optional path.
bool validSite(const QString &address);

// "key=value" pairs of a libpq connection text (values may be single-quoted).
QHash<QString, QString> parseConnInfo(const QString &conninfo);

// Statements of an SQL script: splits on ';' outside quotes and comments, keeps trigger bodies whole.
QStringList splitSql(const QString &script);

// Replaces every enc('…') outside string literals by the quoted cipher text of its literal.
std::optional<QString> replaceEnc(const QString &statement, const FieldCipher &cipher, QString *error);

// The statements of a demo script as they are run: {{TODAY}} the installation day (yyyy-MM-dd),
// {{TODAY-N}} and {{TODAY+N}} N days before or after it,
// every enc('…') enciphered.
std::optional<QStringList> demoStatements(const QString &script, const FieldCipher &cipher, QString *error);

// The demo files' tables: the knowledge the program ships (every installation) and the demo clinic's
// own records (its clinic, staff, patients, visits, fees, appointments, packages, suppliers; the demo
// only). Lower case, without quotes; every table the demo files write is in exactly one of them.
const QStringList &knowledgeTables();
const QStringList &demoRecordTables();
// The table an INSERT INTO or UPDATE statement writes, lower case without quotes; empty for others.
QString writtenTable(const QString &statement);
// The statements of a demo script that lay out shipped knowledge; a herb's stock starts at nothing.
QStringList knowledgeStatements(const QStringList &statements);

// Identity columns found while rewriting: (table as written, column as written).
using IdentityList = QList<QPair<QString, QString>>;
// The SQLite DDL in PostgreSQL form: INTEGER PRIMARY KEY AUTOINCREMENT -> identity, DATETIME ->
// timestamp, BLOB -> bytea, REAL -> double precision. Statements other than CREATE pass unchanged.
QString rewriteForPostgres(const QString &statement, IdentityList *identities);

// Drops the three catalogs <prefix>tcm, <prefix>ai_tcm, <prefix>img (tests' cleanup).
bool dropPostgresCatalogs(const QString &conninfo, const QString &prefix, QString *error);

// An open connection to one database of an installation: "loc", "tcm", "remote_tcm", "remote_ai_tcm",
// "remote_img" (through server.ini for the remote ones). Remove it with QSqlDatabase::removeDatabase.
std::optional<QSqlDatabase> openDatabase(const QString &installDir, const QString &which,
                                         const QString &connectionName, QString *error);

// Runs statements in one transaction; on PostgreSQL skips PRAGMA lines.
bool runScript(QSqlDatabase &db, const QStringList &statements, QString *error);

}
