/*
 * Builds a complete installation folder from the SQL scripts of a data folder: the local and
 * server databases, server.ini, set.ini, pictures, and optionally an update key and a first
 * account. createInstallation checks the options before it touches the disk, then runs its steps
 * in a fixed order and removes what it made when one of them fails. Script text passes through
 * splitSql, demoStatements and replaceEnc, for some installations also knowledgeStatements and
 * rewriteForPostgres, and ends in runScript as one transaction. The later steps reopen the new
 * server catalog through openDatabase, which reads server.ini, so that file has to exist by then.
 * Functions report failure by their return value and put the message into the caller's error
 * string.
 */
#include "Installer.h"

#include "TonguePictures.h"

#include "admin/SetParamLogic.h"
#include "core/Clock.h"
#include "core/FileReasons.h"
#include "core/IniFile.h"
#include "core/KeyCheck.h"
#include "core/LoginLogic.h"
#include "core/PasswordHash.h"
#include "core/Roles.h"
#include "core/ServerSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <memory>

namespace Setup {

namespace {

// Numbers the connection names from uniqueName. Qt keeps connections in a registry by name and
// replaces an existing one when the same name is added again, so two connections alive together
// must not share a name.
int g_connections = 0;

// Each name serves three times: as script name (remote_tcm.sql), as SQLite file (remote/tcm.db)
// and, after the prefix, as PostgreSQL database name. A name added here needs its scripts as well
// when the schema is required.
const char *const kCatalogs[] = {"tcm", "ai_tcm", "img"};

QString uniqueName(const char *what)
{
    return QStringLiteral("vorn_setup_%1_%2").arg(QLatin1String(what)).arg(++g_connections);
}

// The database's failure in Chinese: the drivers report in English.
QString sqlError(const QSqlError &e)
{
    // Server and driver text are joined and lowered, because a connection failure and a failed
    // statement may carry their wording in different halves of the error.
    const QString t = (e.databaseText() + QLatin1Char(' ') + e.driverText()).toLower();
    const struct {
        const char *says;
        const char *means;
    } known[] = {
        {"password authentication failed", "口令验证失败"},
        {"no password supplied", "没有提供口令"},
        {"connection refused", "连接被拒绝（服务器没有运行，或地址、端口不对）"},
        {"could not translate host name", "无法解析服务器地址"},
        {"timeout expired", "连接超时"},
        {"role", "数据库用户不存在或没有权限"},
        {"permission denied", "没有权限"},
        {"already exists", "同名数据库或对象已存在"},
        {"does not exist", "数据库不存在"},
        {"database or disk is full", "磁盘空间不足"},
        {"disk i/o error", "磁盘读写错误"},
        {"unable to open database file", "无法打开数据库文件"},
        {"readonly database", "数据库文件是只读的"},
        {"database is locked", "数据库文件正被其他程序使用"},
    };
    // The first match wins, so the order of the table matters: a PostgreSQL message like 'role "x"
    // does not exist' contains two of the phrases and is reported as a user problem because "role"
    // stands before "does not exist".
    for (const auto &k : known)
        if (t.contains(QLatin1String(k.says)))
            return QString::fromUtf8(k.means);
    // An unrecognised failure is shown by its code alone, which keeps the drivers' English wording
    // out of the message; without a code only the general sentence is left.
    const QString code = e.nativeErrorCode().trimmed();
    return code.isEmpty() ? QStringLiteral("数据库报告错误") : QStringLiteral("数据库报告错误（代码 %1）").arg(code);
}

// Tells replaceEnc whether the character before "enc" belongs to the same word: in my_enc( the
// underscore does, so that is another function's name and stays as it is.
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Reads a quoted run starting at s[i] (the opening quote); returns the index after the closing one.
int skipQuoted(const QString &s, int i)
{
    const QChar q = s.at(i);
    ++i;
    while (i < s.size()) {
        if (s.at(i) == q) {
            // A doubled quote stands for one quote inside the run and does not end it. For 'it''s'
            // starting at index 0, the pair at 3 and 4 is stepped over, the quote at 6 closes, and
            // 7 is returned.
            if (i + 1 < s.size() && s.at(i + 1) == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // Without a closing quote the run reaches to the end of the text, so callers get s.size() and
    // their loops stop.
    return i;
}

// Returns nullopt when the file cannot be opened. An empty file gives an empty text, which
// splitSql turns into no statements and so is no failure.
std::optional<QString> readText(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取 %1：%2").arg(path, FileReasons::unreadable(path));
        return std::nullopt;
    }
    return QString::fromUtf8(f.readAll());
}

// An empty prefix matches too; the databases are then called tcm, ai_tcm and img. The check
// matters because the name is pasted into CREATE DATABASE and DROP DATABASE, where PostgreSQL
// takes no bound value.
bool validPrefix(const QString &p)
{
    static const QRegularExpression re(QStringLiteral("^[a-z0-9_]*$"));
    return re.match(p).hasMatch();
}

// Registers the connection without opening it; the caller opens it and so sees the error. It must
// also let go of its handle before it calls removeDatabase with the same name.
QSqlDatabase pgConnection(const QString &host, int port, const QString &user, const QString &password,
                          const QString &dbName, const QString &connName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connName);
    db.setHostName(host);
    db.setPort(port);
    db.setUserName(user);
    db.setPassword(password);
    db.setDatabaseName(dbName);
    // The value is in seconds: a server that does not answer is given up after about five instead
    // of the much longer wait of the system's own network timeout.
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    return db;
}

QSqlDatabase pgConnection(const QHash<QString, QString> &ci, const QString &dbName, const QString &connName)
{
    return pgConnection(ci.value(QStringLiteral("host"), QStringLiteral("127.0.0.1")),
                        ci.value(QStringLiteral("port"), QStringLiteral("5432")).toInt(),
                        ci.value(QStringLiteral("user")), ci.value(QStringLiteral("password")), dbName, connName);
}

// Statements of one database: schema, then the demo file's rows with enc() replaced: all of them for a
// demo, its knowledge for any other installation.
std::optional<QStringList> statementsFor(const Options &o, const QString &base, const FieldCipher &cipher,
                                         QString *error)
{
    const QDir data(o.dataDir);
    QStringList out;
    const QString schema = data.filePath(QStringLiteral("schema/%1.sql").arg(base));
    if (QFileInfo::exists(schema)) {
        auto text = readText(schema, error);
        if (!text)
            return std::nullopt;
        // The schema goes first, since the rows that follow need its tables. A missing schema file
        // is an error only under requireSchema; otherwise the list just starts empty.
        out += splitSql(*text);
    } else if (o.requireSchema) {
        *error = QStringLiteral("缺少数据库结构文件：%1").arg(schema);
        return std::nullopt;
    }
    const QString demoFile = data.filePath(QStringLiteral("demo/%1.sql").arg(base));
    // A database without a demo file simply gets no rows; not each one has to have such a file.
    if ((o.demo || o.knowledge) && QFileInfo::exists(demoFile)) {
        auto text = readText(demoFile, error);
        if (!text)
            return std::nullopt;
        auto statements = demoStatements(*text, cipher, error);
        if (!statements) {
            *error = QStringLiteral("%1：%2").arg(demoFile, *error);
            return std::nullopt;
        }
        // With both flags set, demo wins and every row is loaded; the knowledge filter applies
        // only to an installation that is not a demo.
        out += o.demo ? *statements : knowledgeStatements(*statements);
    }
    return out;
}

// An empty file that only the owner may read or write; SQLite takes an empty file as a new database
// and gives its journal files the same mode.
bool createOwnerOnly(const QString &path, QString *error)
{
    QFile f(path);
    // NewOnly makes the open fail on an existing file, so a database already there is not written
    // into. Giving the permissions with the open means the file has the narrow mode from its
    // creation and not after a later change.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = QStringLiteral("无法创建 %1：%2").arg(path, FileReasons::notWritten(path));
        return false;
    }
    return true;
}

// Creates the file, runs the statements as one transaction and closes it again. On failure the
// partly made file stays where it is; createInstallation clears the whole folder.
bool buildSqlite(const QString &path, const QStringList &statements, bool durable, QString *error)
{
    if (!createOwnerOnly(path, error))
        return false;
    const QString name = uniqueName("sqlite");
    bool ok = false;
    {
        // The handle lives in an inner block so that it is gone before removeDatabase below. Qt
        // warns that the connection is still in use, and its queries stop working, when a handle
        // outlives the removal.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            *error = QStringLiteral("无法创建 %1：%2").arg(path, sqlError(db.lastError()));
        } else {
            // One sync at the end instead of one per statement; a failed setup is removed anyway.
            QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=OFF"));
            // The journal mode has to be set before runScript opens its transaction, as SQLite
            // does not switch to WAL inside one. The mode is stored in the database file, so later
            // programs open it in WAL as well.
            QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            ok = runScript(db, statements, error);
            if (durable) {
                QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=FULL"));
                QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            }
            if (!ok)
                *error = QStringLiteral("%1：%2").arg(QFileInfo(path).fileName(), *error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Runs one statement without opening a transaction. CREATE DATABASE and DROP DATABASE depend on
// that, because PostgreSQL refuses both inside a transaction block.
bool execOn(QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        *error = sqlError(q.lastError());
        return false;
    }
    return true;
}

// Statements with bound values in one transaction.
bool runPrepared(QSqlDatabase &db, const QList<QPair<QString, QVariantList>> &statements, QString *error)
{
    if (!db.transaction()) {
        *error = sqlError(db.lastError());
        return false;
    }
    // The values are bound in the order of the question marks in their statement. The first
    // failing statement rolls back those before it, so offerVersion cannot leave the old version
    // withdrawn with no new one in its place.
    for (const auto &[sql, values] : statements) {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            *error = sqlError(q.lastError());
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        *error = sqlError(db.lastError());
        db.rollback();
        return false;
    }
    return true;
}

// Gives a column name the way PostgreSQL stores it: Id becomes id, while "Id" loses its quotes and
// keeps its case. pg_get_serial_sequence needs this because it takes its column argument
// literally, whereas it reads the table argument by the usual identifier rules.
QString unquoted(const QString &ident)
{
    if (ident.startsWith(QLatin1Char('"')))
        return ident.mid(1, ident.size() - 2);
    return ident.toLower();
}

// Builds the three catalogs on PostgreSQL; *created lists the databases made so far (for cleanup).
bool buildPostgres(const Options &o, const FieldCipher &cipher, QStringList *created, QString *error)
{
    const auto ci = parseConnInfo(o.pgConnInfo);
    const QString admin = uniqueName("pgadmin");
    bool ok = true;
    {
        // Databases can only be created from a connection to another existing one, so this first
        // connection goes to the dbname of the connection text, or to postgres when none is given.
        QSqlDatabase db = pgConnection(ci, ci.value(QStringLiteral("dbname"), QStringLiteral("postgres")), admin);
        if (!db.open()) {
            *error = QStringLiteral("无法连接数据库服务器：%1").arg(sqlError(db.lastError()));
            ok = false;
        }
        // Check all three first: an existing database is never touched, nor dropped by the cleanup.
        for (const char *cat : kCatalogs) {
            if (!ok)
                break;
            const QString name = o.pgPrefix + QLatin1String(cat);
            QSqlQuery q(db);
            // This asks the server's own list of databases, where the name is an ordinary value
            // and can be bound; in CREATE DATABASE below it has to be part of the text.
            q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
            q.addBindValue(name);
            if (!q.exec()) {
                *error = sqlError(q.lastError());
                ok = false;
            } else if (q.next()) {
                *error = QStringLiteral("数据库服务器上已有数据库 %1，未做任何改动").arg(name);
                ok = false;
            }
        }
        for (const char *cat : kCatalogs) {
            if (!ok)
                break;
            const QString name = o.pgPrefix + QLatin1String(cat);
            // template0 is needed because PostgreSQL lets a new database differ from its template
            // in encoding and collation only when copying that one. The C locale compares text by
            // bytes, as SQLite does by default, so sorting agrees on both.
            if (!execOn(db, QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' TEMPLATE template0 "
                                           "LC_COLLATE 'C' LC_CTYPE 'C'").arg(name), error)) {
                *error = QStringLiteral("无法创建数据库 %1：%2").arg(name, *error);
                ok = false;
            } else {
                // Recorded right after each creation: if the second database fails, the list holds
                // only the first, and the cleanup in createInstallation drops just that one.
                created->append(name);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(admin);
    // The catalogs are filled only when all three were created. Those already made stay listed in
    // *created for the caller to drop.
    if (!ok)
        return false;

    for (const char *cat : kCatalogs) {
        const QString base = QStringLiteral("remote_") + QLatin1String(cat);
        auto statements = statementsFor(o, base, cipher, error);
        if (!statements)
            return false;
        // rewriteForPostgres fills this list while it rewrites, so the setval statements can be
        // formed only after the loop over the statements. With a highest id of 7 the sequence is
        // set to 8 and, because of the false, hands out 8 next; for an empty table COALESCE gives
        // 0 and the next id is 1.
        IdentityList identities;
        QStringList pg;
        for (const QString &st : *statements)
            pg += rewriteForPostgres(st, &identities);
        // Rows loaded with explicit ids leave the identity behind them; move it past the highest id.
        for (const auto &[table, column] : identities)
            pg += QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                 "COALESCE((SELECT MAX(%3) FROM %1), 0) + 1, false)")
                      .arg(table, unquoted(column), column);
        const QString name = uniqueName("pg");
        {
            // A PostgreSQL connection is tied to one database, so each catalog gets a connection
            // of its own.
            QSqlDatabase db = pgConnection(ci, o.pgPrefix + QLatin1String(cat), name);
            if (!db.open()) {
                *error = QStringLiteral("无法连接数据库服务器：%1").arg(sqlError(db.lastError()));
                ok = false;
            } else {
                // The rows and the setval statements share one transaction, so a catalog is either
                // filled with its sequences moved on or left without either.
                ok = runScript(db, pg, error);
                if (!ok)
                    *error = QStringLiteral("%1：%2").arg(base, *error);
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
        if (!ok)
            return false;
    }
    return true;
}

// Connects to the maintenance database, since PostgreSQL does not drop the database a session is
// connected to.
bool dropDatabases(const QString &conninfo, const QStringList &names, QString *error)
{
    const auto ci = parseConnInfo(conninfo);
    const QString conn = uniqueName("pgdrop");
    bool ok = true;
    {
        QSqlDatabase db = pgConnection(ci, ci.value(QStringLiteral("dbname"), QStringLiteral("postgres")), conn);
        if (!db.open()) {
            *error = sqlError(db.lastError());
            ok = false;
        } else {
            // execOn stands before the && so that it runs for each name even after an earlier
            // failure; with the operands swapped, the first failure would leave the remaining
            // databases in place. The error text is that of the last failure. FORCE ends sessions
            // still connected to the database, which would otherwise block the drop.
            for (const QString &n : names)
                ok = execOn(db, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(n), error) && ok;
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

} // namespace

// Returns 23 characters, all ASCII and therefore 23 bytes in UTF-8, which stays within the 32
// bytes mentioned in createInstallation.
QString generateKey()
{
    // Printable ASCII without blank, quotes, backslash and the INI characters ; # = [ ].
    static const QByteArray alphabet = [] {
        QByteArray a;
        // The range 0x21 to 0x7e holds 94 characters; the nine left out here bring the alphabet to
        // 85.
        for (char c = 0x21; c < 0x7f; ++c)
            if (!QByteArray("\"'\\;#=[]`").contains(c))
                a.append(c);
        return a;
    }();
    QString key;
    while (key.size() < 23) {
        unsigned char b[32];
        // The program stops here when the random generator fails, because the caller has no way to
        // tell a poor key from a good one.
        if (RAND_bytes(b, sizeof b) != 1)
            qFatal("no random bytes");
        // Rejection sampling keeps every character equally likely.
        const int limit = 256 - 256 % alphabet.size();
        // With 85 characters the limit is 256 - 256 % 85 = 255, so only the byte 255 is thrown
        // away and each character answers to exactly three byte values. Without the limit, 255 %
        // 85 = 0 would give the first character a fourth. A further 32 bytes are drawn if one
        // round does not fill the key.
        for (unsigned char v : b)
            if (v < limit && key.size() < 23)
                key.append(QLatin1Char(alphabet.at(v % alphabet.size())));
    }
    return key;
}

// An empty address is valid and means that no site is set. Anything else must pass the checks
// below, and createInstallation has already cut trailing slashes before asking.
bool validSite(const QString &address)
{
    if (address.isEmpty())
        return true;
    if (!ServerSettings::storable(address) || address.contains(QLatin1Char(' ')))
        return false;
    const QUrl url(address, QUrl::StrictMode);
    // A bare host name has no scheme and fails, as does any scheme other than http and https.
    // Query, fragment and user information are refused too, so what remains is scheme, host, and
    // optionally port and path.
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
           && !url.host().isEmpty() && url.query().isEmpty() && url.fragment().isEmpty() && url.userInfo().isEmpty();
}

// Reads connection text of the form key=value into pairs. For example host=db port = 5433
// password='a b' gives db, 5433 and "a b"; blanks around the equals sign are allowed, and keys are
// lowered.
QHash<QString, QString> parseConnInfo(const QString &conninfo)
{
    QHash<QString, QString> out;
    int i = 0;
    const QString &s = conninfo;
    while (i < s.size()) {
        while (i < s.size() && s.at(i).isSpace())
            ++i;
        const int keyStart = i;
        while (i < s.size() && s.at(i) != QLatin1Char('=') && !s.at(i).isSpace())
            ++i;
        const QString key = s.mid(keyStart, i - keyStart).trimmed().toLower();
        while (i < s.size() && s.at(i).isSpace())
            ++i;
        // A word without an equals sign ends the reading here; the pairs found before it are still
        // returned.
        if (i >= s.size() || s.at(i) != QLatin1Char('='))
            break;
        ++i;
        while (i < s.size() && s.at(i).isSpace())
            ++i;
        QString value;
        // A quoted value may hold blanks, and a backslash takes the next character as it is, so \'
        // gives a quote. An empty value has to be written as '' because blanks after the equals
        // sign are skipped and the next word would be taken for the value.
        if (i < s.size() && s.at(i) == QLatin1Char('\'')) {
            ++i;
            while (i < s.size() && s.at(i) != QLatin1Char('\'')) {
                if (s.at(i) == QLatin1Char('\\') && i + 1 < s.size())
                    ++i;
                value.append(s.at(i++));
            }
            // Steps over the closing quote. When it is absent, the index passes the end by one,
            // which the outer loop's condition takes as finished.
            ++i;
        } else {
            while (i < s.size() && !s.at(i).isSpace()) {
                if (s.at(i) == QLatin1Char('\\') && i + 1 < s.size())
                    ++i;
                value.append(s.at(i++));
            }
        }
        // insert replaces an earlier value of the same key. createInstallation relies on this when
        // it appends the separately given password to the end of the text.
        if (!key.isEmpty())
            out.insert(key, value);
    }
    return out;
}

// Splits a script at the semicolons that end statements and drops comments. It exists because the
// database drivers are given one statement at a time by runScript.
QStringList splitSql(const QString &s)
{
    static const QRegularExpression trigger(QStringLiteral("^CREATE\\s+(TEMP\\s+|TEMPORARY\\s+)?TRIGGER\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression endWord(QStringLiteral("\\bEND\\s*$"), QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    QString cur;
    int i = 0;
    // Blank pieces are dropped here, so a doubled semicolon or a comment after the last statement
    // yields no empty statement.
    const auto flush = [&] {
        const QString st = cur.trimmed();
        if (!st.isEmpty())
            out.append(st);
        cur.clear();
    };
    while (i < s.size()) {
        const QChar c = s.at(i);
        // Quoted runs are copied whole, so a semicolon, a double hyphen or a comment mark inside a
        // text value has no effect on the splitting.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int j = skipQuoted(s, i);
            cur += s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < s.size() && s.at(i + 1) == QLatin1Char('-')) {
            // Stops at the line break without consuming it; the break is then copied as ordinary
            // text and keeps the words before and after the comment apart.
            while (i < s.size() && s.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < s.size() && s.at(i + 1) == QLatin1Char('*')) {
            // An unclosed block comment swallows the rest of the script.
            const int j = s.indexOf(QStringLiteral("*/"), i + 2);
            i = j < 0 ? s.size() : j + 2;
        } else if (c == QLatin1Char(';')) {
            const QString st = cur.trimmed();
            // A trigger's body has semicolons of its own. In CREATE TRIGGER ... BEGIN DELETE FROM
            // a; DELETE FROM b; END; the first two are kept as text because what was collected
            // does not yet end in END, and the third closes the statement.
            if (trigger.match(st).hasMatch() && !endWord.match(st).hasMatch()) {
                cur += c;
            } else {
                flush();
            }
            ++i;
        } else {
            cur += c;
            ++i;
        }
    }
    // The last statement needs no semicolon after it.
    flush();
    return out;
}

// Replaces each enc('text') in a statement by a literal with the encrypted text, so that scripts
// can hold readable values while the database receives ciphertext made with this installation's
// key. Returns nullopt with a message when an argument is not a single literal or cannot be
// encrypted.
std::optional<QString> replaceEnc(const QString &s, const FieldCipher &cipher, QString *error)
{
    QString out;
    int i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        // Quoted runs are copied unread, so the letters enc( inside a text value are not taken for
        // a call.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int j = skipQuoted(s, i);
            out += s.mid(i, j - i);
            i = j;
            continue;
        }
        // The word must begin here and be followed by an opening parenthesis. A name such as
        // encounter matches the three letters but has no parenthesis after them, so it falls
        // through and is copied character by character.
        if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && s.mid(i, 3).compare(QLatin1String("enc"), Qt::CaseInsensitive) == 0
            && (i == 0 || !isIdentChar(s.at(i - 1)))) {
            int j = i + 3;
            while (j < s.size() && s.at(j).isSpace())
                ++j;
            if (j < s.size() && s.at(j) == QLatin1Char('(')) {
                ++j;
                while (j < s.size() && s.at(j).isSpace())
                    ++j;
                if (j >= s.size() || s.at(j) != QLatin1Char('\'')) {
                    *error = QStringLiteral("enc() 只接受一个文字常量");
                    return std::nullopt;
                }
                const int end = skipQuoted(s, j);
                // j is at the opening quote and end just past the closing one, so the content is
                // end - j - 2 long. In enc('it''s') j is 4 and end is 11, which gives the five
                // characters it''s, and undoubling the quote makes them it's.
                QString plain = s.mid(j + 1, end - j - 2);
                plain.replace(QStringLiteral("''"), QStringLiteral("'"));
                int k = end;
                while (k < s.size() && s.at(k).isSpace())
                    ++k;
                // Anything but a closing parenthesis here, such as a comma or a || operator, means
                // the argument was more than one literal; it is refused because only finished text
                // can be encrypted at this point.
                if (k >= s.size() || s.at(k) != QLatin1Char(')')) {
                    *error = QStringLiteral("enc() 只接受一个文字常量");
                    return std::nullopt;
                }
                bool ok = true;
                const QString cipherText = cipher.EnCrypt(plain, &ok);
                if (!ok) {
                    *error = QStringLiteral("“%1”含有GBK无法表示的字符").arg(plain);
                    return std::nullopt;
                }
                // The ciphertext is put between the quotes without any doubling, so this relies on
                // EnCrypt returning text without single quotes.
                out += QLatin1Char('\'') + cipherText + QLatin1Char('\'');
                i = k + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// The acupoint pictures, drawn here (no picture file of anyone else is shipped): a plain figure,
// front or back, with the point marked. demo/acu_pictures.tsv: file, view, x, y (parts of the figure).
static bool drawAcupointPictures(const QDir &root, const QString &dataDir, QString *error)
{
    QFile list(QDir(dataDir).filePath(QStringLiteral("demo/acu_pictures.tsv")));
    // Without a list there is nothing to draw, which counts as success; no folder is made then.
    if (!list.exists())
        return true;
    if (!list.open(QIODevice::ReadOnly) || !root.mkpath(QStringLiteral("舌脉图片/acu"))) {
        *error = QStringLiteral("无法创建穴位图片文件夹");
        return false;
    }
    const QDir out(root.filePath(QStringLiteral("舌脉图片/acu")));
    for (const QByteArray &raw : list.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        // Rows with fewer than four fields are passed over, as are names with a slash or two dots,
        // so the pictures are written into the acu folder itself.
        if (f.size() < 4 || f[0].contains(QLatin1Char('/')) || f[0].contains(QStringLiteral("..")))
            continue;
        const bool back = f[1] == QLatin1String("back");
        QImage img(480, 640, QImage::Format_RGB32);
        img.fill(QColor(252, 250, 245));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor skin = back ? QColor(236, 214, 190) : QColor(244, 224, 200);
        p.setPen(QPen(QColor(150, 110, 80), 3));
        p.setBrush(skin);
        // Figure 300 x 600 at (90, 20): head, neck, trunk, arms, legs.
        const QRectF fig(90, 20, 300, 600);
        // Turns parts of the figure into pixels: at(0.50, 0.40) is 90 + 0.50 * 300 = 240 across
        // and 20 + 0.40 * 600 = 260 down. The points in the list use the same scale, so resizing
        // the figure moves them along with it.
        auto at = [&](double x, double y) { return QPointF(fig.left() + x * fig.width(), fig.top() + y * fig.height()); };
        p.drawEllipse(QRectF(at(0.40, 0.0), at(0.60, 0.12)));
        p.drawRect(QRectF(at(0.46, 0.11), at(0.54, 0.15)));
        QPainterPath trunk;
        trunk.addRoundedRect(QRectF(at(0.30, 0.15), at(0.70, 0.50)), 18, 18);
        p.drawPath(trunk);
        // The second pass mirrors the first about the middle at 0.5: the arm from 0.13 to 0.28
        // becomes 0.72 to 0.87, and the leg from 0.33 to 0.48 becomes 0.52 to 0.67.
        for (double side : {0.0, 1.0}) {
            const double x0 = side == 0.0 ? 0.13 : 0.72, x1 = side == 0.0 ? 0.28 : 0.87;
            p.drawRoundedRect(QRectF(at(x0, 0.16), at(x1, 0.52)), 14, 14);
            const double l0 = side == 0.0 ? 0.33 : 0.52, l1 = side == 0.0 ? 0.48 : 0.67;
            p.drawRoundedRect(QRectF(at(l0, 0.49), at(l1, 0.97)), 16, 16);
        }
        // Besides the skin tone this tells the views apart: the back gets a dashed line down the
        // middle of the trunk, the front a small circle at (240, 260).
        if (back) {
            p.setPen(QPen(QColor(170, 130, 100), 2, Qt::DashLine));
            p.drawLine(at(0.50, 0.16), at(0.50, 0.49));
        } else {
            p.setPen(QPen(QColor(170, 130, 100), 2));
            p.drawEllipse(at(0.50, 0.40), 4, 4);
        }
        // The mark is drawn last so that no part of the figure covers it: a filled disc of radius
        // 9 inside an open ring of radius 18.
        const QPointF pt = at(f[2].toDouble(), f[3].toDouble());
        p.setPen(QPen(QColor(200, 30, 30), 3));
        p.setBrush(QColor(230, 60, 50));
        p.drawEllipse(pt, 9, 9);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(pt, 18, 18);
        p.end();
        // The format is fixed to PNG, whatever ending the name in the list has.
        if (!img.save(out.filePath(f[0]), "PNG")) {
            *error = QStringLiteral("无法写入穴位图片 %1").arg(f[0]);
            return false;
        }
    }
    return true;
}

std::optional<QStringList> demoStatements(const QString &script, const FieldCipher &cipher, QString *error)
{
    // The demo's visits are dated from the installation day: {{TODAY}}, {{TODAY-14}}, {{TODAY+3}} (days).
    static const QRegularExpression day(QStringLiteral("\\{\\{TODAY(?:([+-])(\\d{1,4}))?\\}\\}"));
    const QDate today = Clock::today();
    // The dates are filled in before the script is split and encrypted, so a placeholder inside
    // enc('...') is already a real date when it is encrypted.
    QString text;
    qsizetype last = 0;
    for (auto it = day.globalMatch(script); it.hasNext();) {
        const auto m = it.next();
        // {{TODAY-14}} captures "-" and "14" and gives addDays(-14). A plain {{TODAY}} captures
        // neither; toInt on the empty text gives 0, hence the installation day itself.
        const int n = m.captured(2).toInt();
        text += script.mid(last, m.capturedStart() - last);
        text += today.addDays(m.captured(1) == QLatin1String("-") ? -n : n).toString(QStringLiteral("yyyy-MM-dd"));
        last = m.capturedEnd();
    }
    text += script.mid(last);
    QStringList out;
    for (const QString &st : splitSql(text)) {
        // One statement that cannot be encrypted fails the whole script, so a database is not
        // built from part of its rows.
        auto replaced = replaceEnc(st, cipher, error);
        if (!replaced)
            return std::nullopt;
        out += *replaced;
    }
    return out;
}

// The tables whose demo rows also go into an installation that is not a demo. Names are in lower
// case because writtenTable lowers what it finds. A new knowledge table has to be added here, or
// knowledgeStatements drops its rows.
const QStringList &knowledgeTables()
{
    static const QStringList tables = {
        // knowledge file: dictionary, formulas, incompatible pairs, inquiry options, lab tests, pathogenesis
        QStringLiteral("aliases"), QStringLiteral("disease"), QStringLiteral("herb_hint"), QStringLiteral("pre"),
        QStringLiteral("sym_dir"), QStringLiteral("symptom_option"), QStringLiteral("symptom_option_com"),
        QStringLiteral("symptom_option_dep"), QStringLiteral("symptom_option_sub"), QStringLiteral("symptom_option_tp"),
        QStringLiteral("symptom_y"), QStringLiteral("syn_bj"), QStringLiteral("test"),
        // syndrome rules, formulas and their proposals and adjustments
        QStringLiteral("syn"), QStringLiteral("syn_pre"), QStringLiteral("pre_herb_grp"), QStringLiteral("pre_adjust"),
        QStringLiteral("pre_herb"), QStringLiteral("symptom_child"),
        // clinic file: price list, acupoints, therapy items and plans, formula trees and library, growth table
        QStringLiteral("herb"), QStringLiteral("acu"), QStringLiteral("ope"), QStringLiteral("ope_acu"),
        QStringLiteral("ope_shop"), QStringLiteral("sym_pre"), QStringLiteral("syn_master_her"),
        QStringLiteral("syn_master_medical"), QStringLiteral("syn_master_medical_1"), QStringLiteral("tbltree"),
        QStringLiteral("dirchsformulae"), QStringLiteral("chsformulae"), QStringLiteral("chsformulaedetail"),
        QStringLiteral("wh"),
    };
    return tables;
}

// The tables with the demo clinic's own records. No name stands in both lists; knowledgeStatements
// goes by the other one, so rows of a table named here reach only a demo.
const QStringList &demoRecordTables()
{
    static const QStringList tables = {
        QStringLiteral("version"), QStringLiteral("shop"), QStringLiteral("user"), QStringLiteral("pat"),
        QStringLiteral("pat_balance_log"), QStringLiteral("pat_med"), QStringLiteral("his_reg"),
        QStringLiteral("his_item_lst"), QStringLiteral("his_item"), QStringLiteral("his_fee"), QStringLiteral("his_fee_vip"),
        QStringLiteral("pay_lst"),
        QStringLiteral("app"), QStringLiteral("return_clinic"), QStringLiteral("return_visit"),
        QStringLiteral("ope_package"), QStringLiteral("ope_package_pat"), QStringLiteral("ope_rcd"),
        QStringLiteral("shop_cp"),
    };
    return tables;
}

// Returns the table an INSERT INTO or UPDATE writes, unquoted and in lower case: INSERT INTO
// "User" gives user. Any other beginning, DELETE or INSERT OR REPLACE for example, gives an empty
// text, and knowledgeStatements then leaves the statement out.
QString writtenTable(const QString &statement)
{
    static const QRegularExpression head(QStringLiteral("^\\s*(?:INSERT\\s+INTO|UPDATE)\\s+(\"[^\"]+\"|[A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = head.match(statement);
    if (!m.hasMatch())
        return {};
    QString table = m.captured(1);
    if (table.startsWith(QLatin1Char('"')))
        table = table.mid(1, table.size() - 2);
    return table.toLower();
}

QStringList knowledgeStatements(const QStringList &statements)
{
    QStringList out;
    // These remember whether the script wrote to herb or ope. The corrections at the end are added
    // only then, because the function runs once per database and an UPDATE of a table that the
    // database lacks would fail its whole script.
    bool herbs = false;
    bool ope = false;
    for (const QString &st : statements) {
        const QString table = writtenTable(st);
        if (!knowledgeTables().contains(table))
            continue;
        herbs = herbs || table == QLatin1String("herb");
        ope = ope || table == QLatin1String("ope");
        out << st;
    }
    // The demo's stock is the demo clinic's: a new clinic has received nothing yet.
    if (herbs)
        out << QStringLiteral("UPDATE herb SET stock = 0");
    // So is the demo's special offer: a new clinic's therapy prices are its list prices.
    if (ope)
        out << QStringLiteral("UPDATE ope SET disPrice = 0, disDt1 = NULL, disDt2 = NULL");
    return out;
}

// Translates a CREATE TABLE from SQLite's dialect and appends its self-numbering columns to
// *identities. Other statements come back unchanged, so they have to be written in SQL that both
// databases accept.
QString rewriteForPostgres(const QString &statement, IdentityList *identities)
{
    static const QRegularExpression create(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(IF\\s+NOT\\s+EXISTS\\s+)?([A-Za-z_][A-Za-z0-9_]*|\"[^\"]+\")"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression identity(
        QStringLiteral("([A-Za-z_][A-Za-z0-9_]*|\"[^\"]+\")\\s+INTEGER\\s+PRIMARY\\s+KEY\\s+AUTOINCREMENT"),
        QRegularExpression::CaseInsensitiveOption);
    // The word boundaries in these patterns keep longer names intact: a column called realname
    // does not match REAL.
    static const QRegularExpression datetime(QStringLiteral("\\bDATETIME\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blob(QStringLiteral("\\bBLOB\\b"), QRegularExpression::CaseInsensitiveOption);
    // PostgreSQL's REAL is 4 bytes: amounts need the 8 bytes SQLite gives.
    static const QRegularExpression real(QStringLiteral("\\bREAL\\b"), QRegularExpression::CaseInsensitiveOption);

    const auto m = create.match(statement);
    if (!m.hasMatch())
        return statement;
    // Kept as written, including any quotes, because buildPostgres puts it both into a FROM clause
    // and into the table argument of pg_get_serial_sequence.
    const QString table = m.captured(2);
    QString out;
    // Rewrite outside quoted names and literals only.
    int i = 0;
    // Collects the text between string literals. Double-quoted names stay in it, since the
    // identity pattern has to be able to match a quoted column name.
    QString plain;
    const auto flushPlain = [&] {
        // The columns have to be noted before the replacement, which removes the very words the
        // pattern looks for. id INTEGER PRIMARY KEY AUTOINCREMENT becomes id INTEGER GENERATED BY
        // DEFAULT AS IDENTITY PRIMARY KEY; BY DEFAULT lets the scripts insert rows with explicit
        // ids, which GENERATED ALWAYS would refuse.
        auto it = identity.globalMatch(plain);
        while (it.hasNext())
            identities->append({table, it.next().captured(1)});
        plain.replace(identity, QStringLiteral("\\1 INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
        plain.replace(datetime, QStringLiteral("timestamp"));
        plain.replace(blob, QStringLiteral("bytea"));
        plain.replace(real, QStringLiteral("double precision"));
        out += plain;
        plain.clear();
    };
    while (i < statement.size()) {
        const QChar c = statement.at(i);
        // A literal, such as a column's default text, is copied unchanged, so a word like REAL
        // inside it survives. What was collected before it is rewritten first to keep the order.
        if (c == QLatin1Char('\'')) {
            flushPlain();
            const int j = skipQuoted(statement, i);
            out += statement.mid(i, j - i);
            i = j;
        } else {
            plain += c;
            ++i;
        }
    }
    flushPlain();
    return out;
}

// Runs the statements in one transaction: either the whole script takes effect or none of it. The
// database must be open and without a transaction of its own.
bool runScript(QSqlDatabase &db, const QStringList &statements, QString *error)
{
    const bool pg = db.driverName() == QLatin1String("QPSQL");
    if (!db.transaction()) {
        *error = sqlError(db.lastError());
        return false;
    }
    for (const QString &st : statements) {
        if (pg && st.startsWith(QLatin1String("PRAGMA"), Qt::CaseInsensitive))
            continue;
        QSqlQuery q(db);
        // The message carries the first 200 characters of the failing statement on a second line,
        // since the reason alone would not tell which of many statements it was.
        if (!q.exec(st)) {
            *error = QStringLiteral("%1\n%2").arg(sqlError(q.lastError()), st.left(200));
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        *error = sqlError(db.lastError());
        db.rollback();
        return false;
    }
    return true;
}

// Drops the three databases with this prefix and their data, whoever created them, unlike the
// cleanup in createInstallation, which keeps to its own list. A database that does not exist is no
// error.
bool dropPostgresCatalogs(const QString &conninfo, const QString &prefix, QString *error)
{
    if (!validPrefix(prefix)) {
        *error = QStringLiteral("数据库名前缀只能含小写字母、数字和下划线");
        return false;
    }
    QStringList names;
    for (const char *cat : kCatalogs)
        names += prefix + QLatin1String(cat);
    return dropDatabases(conninfo, names, error);
}

// Opens loc, tcm or remote_ followed by a catalog name, and finds out from server.ini whether the
// catalog is a PostgreSQL database or a file. The caller closes it, lets go of the handle and then
// calls removeDatabase with its connection name, also after a failure, because the name may
// already be registered by then.
std::optional<QSqlDatabase> openDatabase(const QString &installDir, const QString &which,
                                         const QString &connectionName, QString *error)
{
    const QDir data(QDir(installDir).filePath(QStringLiteral("数据")));
    QString file;
    if (which == QLatin1String("loc") || which == QLatin1String("tcm")) {
        file = data.filePath(which + QStringLiteral(".mdb"));
    } else if (which.startsWith(QLatin1String("remote_"))) {
        // Cuts the seven characters of "remote_": remote_ai_tcm leaves ai_tcm.
        const QString cat = which.mid(7);
        const ServerSettings s = ServerSettings::load(data.filePath(QStringLiteral("server.ini")));
        if (!s.ok()) {
            *error = s.error();
            return std::nullopt;
        }
        if (s.driver == ServerSettings::Driver::Postgres) {
            QSqlDatabase db = pgConnection(s.host, s.port, s.user, s.password, s.databaseOf(cat), connectionName);
            if (!db.open()) {
                *error = sqlError(db.lastError());
                return std::nullopt;
            }
            return db;
        }
        file = data.filePath(QStringLiteral("remote/%1.db").arg(cat));
    } else {
        *error = QStringLiteral("unknown database %1").arg(which);
        return std::nullopt;
    }
    // Checked beforehand because SQLite would create an empty database at a path where none
    // exists, and the mistake would show up only later as missing tables.
    if (!QFileInfo(file).isFile()) {
        *error = QStringLiteral("missing %1").arg(file);
        return std::nullopt;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(file);
    // In milliseconds: a statement waits up to ten seconds for another program's lock before it
    // fails as locked.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        *error = sqlError(db.lastError());
        return std::nullopt;
    }
    return db;
}

namespace {
// The version the server offers now (its row with flag 1), read from the catalog just made; empty when
// there is none.
QString currentServerVersion(const QString &installDir)
{
    const QString name = uniqueName("version");
    QString version, ignored;
    // An unopened database and a missing row both lead to the same empty result, so the message in
    // ignored is not passed on.
    if (auto db = openDatabase(installDir, QStringLiteral("remote_tcm"), name, &ignored)) {
        {
            // The query sits in a block of its own so that it is finished before the database is
            // closed and its name removed.
            QSqlQuery q(*db);
            if (q.exec(QStringLiteral("SELECT version FROM version WHERE flag = 1")) && q.next())
                version = q.value(0).toString();
        }
        db->close();
    }
    QSqlDatabase::removeDatabase(name);
    return version;
}

// set.ini as an installation must have it: the installed version checked today and complete, and the
// two UPDATE keys the updater needs besides the program's name (written at every sign-in dialog).
bool writeSettings(const QString &installDir, QString *error)
{
    const QString path = QDir(installDir).filePath(QStringLiteral("数据/set.ini"));
    IniFile ini(path);
    // Needs server.ini and the version row to be there already, which is why createInstallation
    // calls this function last.
    const QString version = currentServerVersion(installDir);
    const struct {
        const char *section, *key;
        QString value;
    } values[] = {
        {"Version", "version", version},
        {"Version", "installed", kInstalledVersion},
        {"Version", "date", Clock::today().toString(QStringLiteral("yyyyMMdd"))},
        {"Version", "upted", QStringLiteral("1")},
        {"UPDATE", "fdb", kKnowledgeFile},
        {"UPDATE", "furl", kPackageFile},
    };
    for (const auto &v : values) {
        if (!ini.writeString(QLatin1String(v.section), QLatin1String(v.key), v.value)) {
            *error = QStringLiteral("无法写入 %1").arg(path);
            return false;
        }
    }
    return true;
}
} // namespace

// Returns the first problem found as a message for the user, or an empty text when the account can
// be created. createInstallation calls it before anything is made.
QString checkAccount(const FirstAccount &a)
{
    if (a.clinic.trimmed().isEmpty())
        return QStringLiteral("诊所名称没有填写");
    if (a.name.trimmed().isEmpty())
        return SetParamLogic::kMsgNoName;
    // The phone is tested untrimmed, unlike clinic and name, because createFirstAccount stores it
    // exactly as given.
    if (a.phone.isEmpty())
        return SetParamLogic::kMsgNoPhone;
    // The same rule as the staff editor's: the phone is the sign-in name.
    if (!SetParamLogic::validPhone(a.phone))
        return SetParamLogic::kMsgBadPhone + QStringLiteral("：") + a.phone;
    // The sign-in refuses a password that is blank once trimmed, and the password change one shorter
    // than six once trimmed: such a password would lock the only account out.
    if (a.password.trimmed().isEmpty())
        return SetParamLogic::kMsgNoPwd;
    // Counted after trimming: five letters with a blank on each side have length seven but count
    // as five and are refused. The password is nevertheless hashed with its blanks.
    if (a.password.trimmed().size() < 6)
        return SetParamLogic::kMsgShortPwd;
    if (!PasswordChange::storable(a.password))
        return SetParamLogic::kMsgBadPwd;
    return {};
}

// Sets one right for each caption that the staff editor has, so a right added there reaches new
// managers without a change here.
QString managerRights()
{
    return SetParamLogic::powerList(QList<bool>(SetParamLogic::rightCaptions().size(), true));
}

// Reads the key and writes it out afresh, so that the installation receives a plain PEM block
// without whatever text stood around it in the file. An empty result means that the input was not
// a usable Ed25519 public key.
QByteArray publicUpdateKey(const QByteArray &pem)
{
    // Answers OpenSSL's question for a passphrase with an empty one; without a callback OpenSSL
    // would prompt on the terminal and wait.
    const auto noPassphrase = [](char *, int, int, void *) { return 0; };
    std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
    if (!in || pem.isEmpty())
        return {};
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PUBKEY(in.get(), nullptr, noPassphrase, nullptr),
                                                            &EVP_PKEY_free);
    // A well-formed key of another kind, RSA for example, is refused here as well.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return {};
    std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), &BIO_free);
    if (!out || PEM_write_bio_PUBKEY(out.get(), key.get()) != 1)
        return {};
    char *data = nullptr;
    const long n = BIO_get_mem_data(out.get(), &data);
    // The pointer leads into memory owned by the BIO, which is freed on return, so the bytes are
    // copied into the result first.
    return n > 0 ? QByteArray(data, n) : QByteArray();
}

namespace {
// The clinic and its manager, in one transaction on the remote catalog just made.
bool createFirstAccount(const QString &installDir, const FirstAccount &a, QString *error)
{
    // Done before the database is opened, so a failure here leaves no connection or transaction to
    // clear up.
    const QString hash = PasswordHash::hash(a.password);
    if (hash.isEmpty()) {
        *error = QStringLiteral("无法生成密码的散列值");
        return false;
    }
    const QString clinic = a.clinic.trimmed(), name = a.name.trimmed();
    const QString conn = uniqueName("account");
    bool ok = false;
    {
        auto db = openDatabase(installDir, QStringLiteral("remote_tcm"), conn, error);
        if (db) {
            // Reports the failed query, rolls back and returns false, so that each step below can
            // end with a single return. The message is taken before the rollback.
            const auto fail = [&](const QSqlQuery &q) {
                *error = QStringLiteral("无法创建诊所和管理账号：%1").arg(sqlError(q.lastError()));
                db->rollback();
                return false;
            };
            // The steps are in a lambda called on the spot: a return leaves only the lambda, its
            // queries are destroyed, and the close below still runs on each path.
            ok = [&] {
                if (!db->transaction()) {
                    *error = QStringLiteral("无法创建诊所和管理账号：%1").arg(sqlError(db->lastError()));
                    return false;
                }
                QSqlQuery shop(*db);
                shop.prepare(QStringLiteral("INSERT INTO shop (name, tel, contactName, address) VALUES (?, ?, ?, '')"));
                shop.addBindValue(clinic);
                shop.addBindValue(a.phone);
                shop.addBindValue(name);
                if (!shop.exec())
                    return fail(shop);
                QSqlQuery id(*db);
                // The new clinic's number is read back with ordinary SQL that works on both kinds
                // of server. The descending order picks the newest row should the name occur more
                // than once.
                id.prepare(QStringLiteral("SELECT id FROM shop WHERE name = ? ORDER BY id DESC LIMIT 1"));
                id.addBindValue(clinic);
                if (!id.exec() || !id.next())
                    return fail(id);
                QSqlQuery user(*db);
                // user is a reserved word in PostgreSQL and has to be quoted. The phone goes into
                // userid, the name used to sign in, and the password is stored as its hash.
                user.prepare(QStringLiteral("INSERT INTO \"user\" (shopId, shopName, userid, pwd, name, gender, fee, power, "
                                            "address, per, \"role\") VALUES (?, ?, ?, ?, ?, '', 0, ?, '', '', ?)"));
                // The order must follow the question marks above: shopId, shopName, userid, pwd,
                // name, power, role. The other columns have fixed values in the statement.
                for (const QVariant &v : {id.value(0), QVariant(clinic), QVariant(a.phone), QVariant(hash), QVariant(name),
                                          QVariant(managerRights()), QVariant(Roles::kManager)})
                    user.addBindValue(v);
                if (!user.exec())
                    return fail(user);
                // The version installed is the one the new server offers: an update is offered once a
                // newer one is.
                QSqlQuery version(*db);
                // The condition keeps a version that the scripts already marked as offered, so
                // there are not two rows with flag 1. writeSettings reads this row afterwards.
                version.prepare(QStringLiteral("INSERT INTO version (version, flag) SELECT ?, 1 "
                                               "WHERE NOT EXISTS (SELECT 1 FROM version WHERE flag = 1)"));
                version.addBindValue(kInstalledVersion);
                if (!version.exec())
                    return fail(version);
                if (!db->commit()) {
                    *error = QStringLiteral("无法创建诊所和管理账号：%1").arg(sqlError(db->lastError()));
                    db->rollback();
                    return false;
                }
                return true;
            }();
            db->close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

// Writes the PEM text that publicUpdateKey has already checked. An existing file is not replaced,
// and a short write or a failed flush counts as failure, so a full disk does not pass as success.
bool writeUpdateKey(const QString &installDir, const QByteArray &pem, QString *error)
{
    const QString path = QDir(installDir).filePath(kUpdateKeyFile);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || f.write(pem) != pem.size() || !f.flush()) {
        *error = QStringLiteral("无法写入 %1").arg(path);
        return false;
    }
    return true;
}
} // namespace

// Returns true with a finished installation, or false with the reason in *error and the folder as
// it was before. The checks come first, and an existing folder has to be empty, which is what
// allows the cleanup to delete everything it finds there.
bool createInstallation(const Options &given, QString *error)
{
    // A copy, because the defaults, the generated key, the trimmed sites and the added password
    // are written into it.
    Options o = given;
    if (o.dataDir.isEmpty())
        o.dataDir = QStringLiteral(VORN_DATA_DIR);
    if (o.dir.isEmpty()) {
        *error = QStringLiteral("请指定安装文件夹");
        return false;
    }
    if (!validPrefix(o.pgPrefix)) {
        *error = QStringLiteral("数据库名前缀只能含小写字母、数字和下划线");
        return false;
    }
    if (!o.pgPassword.isEmpty()) {
        // Later keys win in a connection text: the password given apart replaces one in the text.
        QString quoted = o.pgPassword;
        // Backslashes have to be doubled before the quotes are escaped, or the backslashes added
        // for the quotes would be doubled as well. a'b\c becomes a\'b\\c, and parseConnInfo turns
        // that back into a'b\c.
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
        o.pgConnInfo += QStringLiteral(" password='%1'").arg(quoted);
    }
    if (o.demo && o.knowledgeSite.isEmpty())
        o.knowledgeSite = kDemoKnowledgeSite;
    if (o.demo && o.updateSite.isEmpty())
        o.updateSite = kDemoUpdateSite;
    for (QString *site : {&o.knowledgeSite, &o.updateSite}) {
        // Trailing slashes are cut before the check, so the same site is stored in one form
        // whether or not it was typed with one.
        while (site->endsWith(QLatin1Char('/')))
            site->chop(1);
        if (!validSite(*site)) {
            *error = QStringLiteral("网站地址“%1”无效（应为 http:// 或 https:// 开头的地址）").arg(*site);
            return false;
        }
    }
    // A generated key passes through the same checks as one that was given.
    if (o.key.isEmpty())
        o.key = generateKey();
    if (!ServerSettings::storable(o.key)) {
        *error = QStringLiteral("密钥不能含换行，首尾不能有空白");
        return false;
    }
    // The cipher takes up to 32 bytes of the key and fills the rest with zeros: a short key is
    // mostly zeros and easily guessed.
    if (o.key.toUtf8().size() < kMinKeyBytes) {
        *error = QStringLiteral("密钥太短：至少需要%1个字节（一个英文字母或数字为1个字节）").arg(kMinKeyBytes);
        return false;
    }
    if (o.key.contains(QChar(0))) {
        *error = QStringLiteral("密钥中不能有空字符（NUL）");
        return false;
    }
    if (o.demo && o.account) {
        *error = QStringLiteral("演示安装自带演示账号，不能再创建管理账号");
        return false;
    }
    if (o.account) {
        // Checked here although the account is created near the end: a bad phone number or
        // password should not surface after all the databases have been built.
        if (const QString problem = checkAccount(*o.account); !problem.isEmpty()) {
            *error = QStringLiteral("管理账号：%1").arg(problem);
            return false;
        }
    }
    if (!o.updateKey.isEmpty()) {
        o.updateKey = publicUpdateKey(o.updateKey);
        if (o.updateKey.isEmpty()) {
            *error = QStringLiteral("更新公钥文件不是 Ed25519 公钥（应为 vorn-package --new-key 写出的公钥）");
            return false;
        }
    }
    if (o.requireSchema && !QFileInfo(o.dataDir).isDir()) {
        *error = QStringLiteral("找不到数据文件夹：%1").arg(o.dataDir);
        return false;
    }

    const QFileInfo target(o.dir);
    bool madeDir = false;
    if (target.exists()) {
        if (!target.isDir()) {
            *error = QStringLiteral("%1 已存在且不是文件夹").arg(o.dir);
            return false;
        }
        // Hidden and system entries count as well. Since the folder must be empty, whatever is in
        // it after a failure comes from this run.
        if (!QDir(o.dir).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            *error = QStringLiteral("安装文件夹 %1 不是空的，未做任何改动").arg(o.dir);
            return false;
        }
    } else {
        if (!QDir().mkpath(o.dir)) {
            *error = QStringLiteral("无法创建文件夹 %1").arg(o.dir);
            return false;
        }
        // Tells the cleanup whether to remove the folder itself or just its contents.
        madeDir = true;
    }
    const QDir root(QFileInfo(o.dir).absoluteFilePath());
    QStringList pgCreated;
    // One cipher made from the key serves the encrypted fields in all scripts, and the same key is
    // written to server.ini.
    const FieldCipher cipher(o.key);

    const auto work = [&]() -> bool {
        // mkpath makes the parent folders too, so these four paths produce the six folders whose
        // permissions are set below.
        for (const QString &sub : {QStringLiteral("数据/remote"), QStringLiteral("舌脉图片/tongue"),
                                   QStringLiteral("舌脉图片/tongue_add"), QStringLiteral("数据备份")}) {
            if (!root.mkpath(sub)) {
                *error = QStringLiteral("无法创建文件夹 %1").arg(root.filePath(sub));
                return false;
            }
        }
        const QDir data(root.filePath(QStringLiteral("数据")));
        // The data folder holds the clinic's records and the installation's secrets, the backups and the
        // pictures hold patients' data: owner only.
        for (const QString &sub : {QStringLiteral("数据"), QStringLiteral("数据/remote"), QStringLiteral("舌脉图片"),
                                   QStringLiteral("舌脉图片/tongue"), QStringLiteral("舌脉图片/tongue_add"),
                                   QStringLiteral("数据备份")}) {
            // Done while the folders are still empty, so no file is ever in them under wider
            // permissions. The execute right is what lets the owner enter a folder.
            if (!QFile::setPermissions(root.filePath(sub), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                 | QFileDevice::ExeOwner)) {
                *error = QStringLiteral("无法设置文件夹 %1 的权限").arg(root.filePath(sub));
                return false;
            }
        }
        for (const char *base : {"loc", "tcm"}) {
            auto st = statementsFor(o, QLatin1String(base), cipher, error);
            // The key's check values go into tcm only, made with the cipher that encrypted the
            // fields. st may be empty after an error, hence the test before it is used.
            if (st && qstrcmp(base, "tcm") == 0)
                *st += KeyCheck::checkValueStatements(cipher);
            if (!st || !buildSqlite(data.filePath(QLatin1String(base) + QStringLiteral(".mdb")), *st, o.durable, error))
                return false;
        }
        ServerSettings s;
        s.key = o.key;
        s.knowledgeSite = o.knowledgeSite;
        s.updateSite = o.updateSite;
        if (o.pgConnInfo.isEmpty()) {
            for (const char *cat : kCatalogs) {
                auto st = statementsFor(o, QStringLiteral("remote_") + QLatin1String(cat), cipher, error);
                if (!st || !buildSqlite(data.filePath(QStringLiteral("remote/%1.db").arg(QLatin1String(cat))), *st, o.durable, error))
                    return false;
            }
        } else {
            if (!buildPostgres(o, cipher, &pgCreated, error))
                return false;
            // The text is read again for server.ini; it already contains the separately given
            // password, so the programs will connect with the same values used here.
            const auto ci = parseConnInfo(o.pgConnInfo);
            s.driver = ServerSettings::Driver::Postgres;
            s.host = ci.value(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
            s.port = ci.value(QStringLiteral("port"), QStringLiteral("5432")).toInt();
            s.user = ci.value(QStringLiteral("user"));
            s.password = ci.value(QStringLiteral("password"));
            s.dbPrefix = o.pgPrefix;
        }
        // The tongue and acupoint pictures belong to the knowledge: the inquiry options and the
        // acupoints show them.
        const bool knowledge = o.demo || o.knowledge;
        if (knowledge && !drawTonguePictures(QDir(o.dataDir).filePath(QStringLiteral("demo/tongue_pictures.txt")),
                                          root.filePath(QStringLiteral("舌脉图片/tongue")), error))
            return false;
        // Must come before the account and set.ini: both open the server catalog through
        // openDatabase, which learns from this file where the catalog is.
        if (!s.writeNew(data.filePath(QStringLiteral("server.ini")), error))
            return false;
        if (!o.updateKey.isEmpty() && !writeUpdateKey(root.path(), o.updateKey, error))
            return false;
        if (o.account && !createFirstAccount(root.path(), *o.account, error))
            return false;
        if (knowledge && !drawAcupointPictures(root, o.dataDir, error))
            return false;
        return writeSettings(root.path(), error);
    };
    if (work())
        return true;

    // Nothing half-made stays behind.
    if (!pgCreated.isEmpty()) {
        // The result of the drop is put aside so that *error keeps the reason why the installation
        // failed.
        QString ignored;
        dropDatabases(o.pgConnInfo, pgCreated, &ignored);
    }
    if (madeDir) {
        QDir(root).removeRecursively();
    } else {
        for (const QString &e : root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            const QFileInfo fi(root.filePath(e));
            // A link to a folder is removed as a link; treating it as a folder would delete the
            // contents of the place it points to.
            if (fi.isDir() && !fi.isSymLink())
                QDir(fi.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(fi.absoluteFilePath());
        }
    }
    return false;
}

// Makes the given version the one the server offers. The text must be 1 to 32 characters long, so
// an empty version is refused along with one containing blanks.
bool offerVersion(const QString &installDir, const QString &version, QString *error)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9._+-]{1,32}$"));
    if (!form.match(version).hasMatch()) {
        *error = QStringLiteral("版本号“%1”无效（1～32个字母、数字或 . - _ +）").arg(version);
        return false;
    }
    const QString conn = uniqueName("offer");
    bool ok = false;
    {
        auto db = openDatabase(installDir, QStringLiteral("remote_tcm"), conn, error);
        if (!db) {
            *error = QStringLiteral("无法打开安装 %1 的服务器数据库：%2").arg(installDir, *error);
        } else {
            // The old mark is cleared first and the new row added second, in one transaction, so
            // readers see either the former offer or the new one. Former versions stay in the
            // table with flag 0.
            ok = runPrepared(*db,
                             {{QStringLiteral("UPDATE version SET flag = 0 WHERE flag = 1"), {}},
                              {QStringLiteral("INSERT INTO version (version, flag) VALUES (?, 1)"), {version}}},
                             error);
            if (!ok)
                *error = QStringLiteral("无法记录提供的版本：%1").arg(*error);
            db->close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

}
