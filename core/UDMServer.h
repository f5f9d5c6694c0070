#pragma once
// The data module: owns every database connection of the workstation and runs every statement.
//
//   knowledge file  数据/loc.mdb          (SQLite)
//   clinic file     数据/tcm.mdb          (SQLite, synchronous=FULL)
//   remote tcm, ai_tcm, img               driver named in 数据/server.ini: embedded SQLite files under
//                                         数据/remote/ or one PostgreSQL database per catalog
//
// Reads return an owned DbResult (nullopt on failure, after the message each read names below was shown);
// writes return success. Values always travel as bound parameters ("?" placeholders, in order).
// No exception leaves this class.
#include "ClassUnit.h"
#include "DbResult.h"
#include "DbRow.h"
#include "FieldCipher.h"
#include "ServerSettings.h"
#include "SqliteRead.h"
#include "TreeOutline.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>
#include <type_traits>

class QSqlDatabase;

struct SqlStatement {
    QString sql;
    QVariantList values;
    // Rows the statement must touch; a miss rolls the whole list back. NoRow: a query whose result must
    // be empty, a check of what the list relies on inside its own transaction.
    enum Guard { None, ExactlyOne, AtLeastOne, NoRow } guard = None;
};

class TDMServer {
    // Only a real bool selects the webSql overloads: GetDB(sql, {"text"}) must bind "text", not turn
    // into a pointer-to-bool conversion.
    template <class B>
    using IfBool = std::enable_if_t<std::is_same_v<B, bool>, int>;

public:
    enum class Db { Loc, Tcm, RemoteTcm, RemoteAi, RemoteImg };

    // Window: the program's own data module; it tells the user what is wrong with the installation.
    // Worker: a job's own data module (start-up loads, reports); it leaves that to the window's one.
    enum class Role { Window, Worker };

    // programDir: the installation folder (the one holding "数据").
    explicit TDMServer(const QString &programDir, Role role = Role::Window);
    ~TDMServer();
    TDMServer(const TDMServer &) = delete;
    TDMServer &operator=(const TDMServer &) = delete;

    static TDMServer *current();
    static void setCurrent(TDMServer *dm);

    // The program folder: $VORN_HOME when set (demo installations, tests), else the folder of the
    // running program, never the working folder.
    static QString defaultProgramDir();

    QString programDir() const { return m_programDir; }
    QString dataDir() const;  // <program>/数据

    // --- reads -------------------------------------------------------------------------------
    // Remote tcm (webSql true, reconnecting first) or loc.mdb; failure: own message box
    // "网络异常，获取数据失败".
    std::optional<DbResult> GetDB(const QString &sql, const QVariantList &values = {}, bool webSql = true);
    template <class B, IfBool<B> = 0>
    std::optional<DbResult> GetDB(const QString &sql, B webSql) { return GetDB(sql, QVariantList(), webSql); }
    // Remote ai_tcm; failure: connection dropped, standard dialog "网络异常，获取数据失败".
    std::optional<DbResult> GetDBAPI(const QString &sql, const QVariantList &values = {});
    // As GetDBAPI, remembering its one last result by primaryId: the same primaryId with the same
    // statement and values gives the remembered rows without a query. A failure forgets it.
    std::optional<DbResult> getDBAPIPreHerbGrp(const QString &sql, const QVariantList &values, int primaryId);
    std::optional<DbResult> getDBAPIPreHerbGrp(const QString &sql, int primaryId) { return getDBAPIPreHerbGrp(sql, {}, primaryId); }
    int preHerbGrpTag() const { return m_preHerbGrpTag; }  // 0 when nothing is remembered
    // webSql true: loc.mdb, false: tcm.mdb; failure: standard dialog with the database's text.
    std::optional<DbResult> GetDB_Loc(const QString &sql, const QVariantList &values, bool webSql);
    template <class B, IfBool<B> = 0>
    std::optional<DbResult> GetDB_Loc(const QString &sql, B webSql) { return GetDB_Loc(sql, QVariantList(), webSql); }
    std::optional<DbResult> GetDB_Loc_1(const QString &sql, const QVariantList &values, bool webSql);
    template <class B, IfBool<B> = 0>
    std::optional<DbResult> GetDB_Loc_1(const QString &sql, B webSql) { return GetDB_Loc_1(sql, QVariantList(), webSql); }
    // tcm.mdb; failure as GetDB_Loc.
    std::optional<DbResult> GetDBSqlLite_Self(const QString &sql, const QVariantList &values = {});
    std::optional<DbResult> GetDBSqlLite_Self1(const QString &sql, const QVariantList &values = {});
    // Remote img (the clinic's licence picture); failure: own message box "网络异常，获取数据失败".
    std::optional<DbResult> GetDBImg(const QString &sql, const QVariantList &values = {});

    // Streaming forms of GetDB, GetDB_Loc and GetDBSqlLite_Self: each row goes to onRow as it is read,
    // with no DbResult in between. Same connections, bound values and failure reports; false when the
    // read failed, also halfway (onRow has seen the rows before the failure then).
    bool GetDBEach(const QString &sql, const QVariantList &values, bool webSql, const DbRowFn &onRow);
    bool GetDB_LocEach(const QString &sql, const QVariantList &values, bool webSql, const DbRowFn &onRow);
    bool GetDBSqlLite_SelfEach(const QString &sql, const QVariantList &values, const DbRowFn &onRow);
    // GetDB_LocEach of a read in the order of an index that covers its ORDER BY: the rows of rowsSql (its
    // first column the rowid, not handed on) in the order in which orderSql gives rowids, read by one
    // pass over the table (SqliteRead::eachInOrder). fallbackSql is the same read as one statement, run
    // where that way is not open. Rows go to onRow only after the whole read succeeded.
    bool GetDB_LocEachInOrder(const QString &orderSql, const QString &rowsSql, const QString &fallbackSql,
                              bool webSql, const DbRowFn &onRow);
    // The same read handing each row with its place in that order, as one pass over the table gives it
    // (SqliteRead::eachPlaced): the caller orders them. onRow must not read or write through this data
    // module while it runs (the file is being stepped on another thread), and may run on up to workers
    // threads at once. A failure halfway gives false after onRow saw the rows before it.
    bool GetDB_LocEachPlaced(const QString &orderSql, const QString &rowsSql, const QString &fallbackSql,
                             bool webSql, int workers, const DbPlacedRowFn &onRow);

    // --- writes (false on any error, no message) -------------------------------------------------
    // webSql true: remote tcm, false: loc.mdb.
    bool ExecSql(const QString &sql, const QVariantList &values, bool webSql);
    template <class B, IfBool<B> = 0>
    bool ExecSql(const QString &sql, B webSql) { return ExecSql(sql, QVariantList(), webSql); }
    bool ExecSqlTCM(const QString &sql, const QVariantList &values = {});
    bool ExecSql_Loc(const QString &sql, const QVariantList &values = {});
    bool ExecMSSql(const QString &sql, const QVariantList &values = {});
    // One transaction on tcm.mdb (webSql false) or remote tcm (true); empty statements are skipped;
    // a failing statement or a missed guard rolls everything back and gives false.
    bool ExecLstSql(const QList<SqlStatement> &list, bool webSql = false);
    // Rows touched by the last write helper; row id of the last insert on an SQLite database
    // (remote inserts that need their key use "INSERT ... RETURNING id" through a read helper).
    int lastRowsAffected() const { return m_lastRows; }
    QVariant lastInsertId() const { return m_lastInsertId; }
    // The database's text of the last failed read or write (never holds a password); for diagnostics.
    QString lastError() const { return m_lastError; }
    // The last read or write failed because a database file of the installation cannot be used (its
    // message named the file).
    bool lastFailureWasFile() const { return m_fileProblem; }

    // --- editor trees (tbltree in tcm.mdb) -------------------------------------------------------
    // nullopt: the read failed and was reported (leave the view as it was); empty: no row or no value.
    std::optional<QList<OutlineNode>> getTree(const QString &tbl);
    // Stores the nodes as TreeOutline text (tab per depth, CR LF, GBK). A failure shows the database's
    // text in the standard dialog, a caption that cannot be stored (empty, or outside GBK) its own
    // message; false then, and nothing is stored.
    bool UptTree(const QList<OutlineNode> &nodes, const QString &tbl);

    // --- installation ---------------------------------------------------------------------------
    const FieldCipher &cipher() const { return m_cipher; }
    bool serverSettingsOk() const { return m_settings.ok(); }
    QString knowledgeSite() const { return m_settings.knowledgeSite; }
    QString updateSite() const { return m_settings.updateSite; }
    bool remoteIsPostgres() const { return m_settings.driver == ServerSettings::Driver::Postgres; }
    // False when the local file (Db::Loc, Db::Tcm) is missing, damaged or no database.
    bool localBound(Db db) const;
    // A local file was found damaged (at start, or by a read since): it was told, and nothing may read
    // it further, so nobody signs in.
    bool localDamaged() const;
    // A local file was found damaged, or one could not be read and written at start (told, naming what
    // is at fault: the file, a file beside it, their folder, a read-only disk): the program ends.
    bool startRefused() const;
    // Before the sign-in reads anything: false when the start was refused, or a local file cannot be
    // read now (damaged, held by another program: told, naming the file). A missing file is no hindrance.
    bool localFilesReady();
    // Why an SQLite file of the installation cannot be used (missing, damaged, no database, not to be
    // read or written by this user), naming what is at fault; empty when it can.
    QString fileProblem(const QString &path) const;
    // A problem of the installation's file path (a database file, server.ini) found by a worker's data
    // module: shown in the own box (else the standard dialog) unless this data module has told it
    // already and the file has not opened since.
    void reportInstallationProblem(const QString &path, const QString &text, bool ownBox);

    // --- syndrome rules --------------------------------------------------------------------------
    QVector<TDisease> DiseaseStuc;
    int MaxId = 0;
    // Loads the open syndromes once (ascending id); true when loaded now or before.
    bool LoadData();
    // "更新AI数据": loads anew; the new rules replace the old ones only after a complete load. A failed
    // reload keeps the old rules and says so. True when the new rules are in place.
    bool ReloadData();
    // Copies the rows of ds from row `from` on into PIll[0], PIll[1], ... (columns by position).
    static void LoadDisease(const DbResult &ds, int from, TDisease *PIll);
    static QString synStatement();

private:
    struct Conn;
    Conn &conn(Db db);
    static bool isLocal(const Conn &c);
    bool ensureOpen(Conn &c, QString *error);
    void closeConn(Conn &c);
    std::optional<DbResult> read(Db db, const QString &sql, const QVariantList &values, QString *error);
    std::optional<DbResult> readRaw(Db db, const QString &sql, const QVariantList &values, QString *error);
    bool readEach(Db db, const QString &sql, const QVariantList &values, const DbRowFn &onRow, QString *error);
    bool readEachRaw(Db db, const QString &sql, const QVariantList &values, const DbRowFn &onRow, QString *error);
    // A failure SQLite blames on the file (damaged, held by another program) becomes a message naming
    // it; a damaged local file is closed and not read again.
    void noteFault(Conn &c, QString *error);
    void setWait(Conn &c, int ms);
    // An ordered read through SQLite's own fast path where the connection has one, else the fallback
    // statement collected first.
    bool readOrdered(Db db, const QString &fallbackSql,
                     const std::function<SqliteRead::Outcome(sqlite3 *, QString *)> &fast,
                     const DbPlacedRowFn &onFallbackRow, QString *error);
    bool readOrderedRaw(Db db, const QString &fallbackSql,
                        const std::function<SqliteRead::Outcome(sqlite3 *, QString *)> &fast,
                        const DbPlacedRowFn &onFallbackRow, QString *error);
    bool readEachInOrder(Db db, const QString &orderSql, const QString &rowsSql, const QString &fallbackSql,
                         const DbRowFn &onRow, QString *error);
    bool readEachPlaced(Db db, const QString &orderSql, const QString &rowsSql, const QString &fallbackSql,
                        int workers, const DbPlacedRowFn &onRow, QString *error);
    bool write(Db db, const QString &sql, const QVariantList &values, QString *error = nullptr);
    std::optional<DbResult> readRemoteOwnBox(Db db, const QString &sql, const QVariantList &values, bool reconnect);
    std::optional<DbResult> readAi(const QString &sql, const QVariantList &values);
    std::optional<DbResult> readLocal(Db db, const QString &sql, const QVariantList &values);
    std::optional<QVector<TDisease>> queryRules();
    // A failed read's message: in the own box or the standard dialog; a worker hands an installation
    // problem to the window's data module instead.
    void reportFailure(const QString &text, bool ownBox);
    void showProblem(const QString &path, const QString &text, bool ownBox);

    Role m_role;
    QString m_programDir;
    ServerSettings m_settings;
    FieldCipher m_cipher;
    QList<Conn *> m_conns;
    int m_lastRows = 0;
    QVariant m_lastInsertId;
    QString m_lastError;
    bool m_fileProblem = false;  // the last ensureOpen failed on the file itself (or on server.ini)
    QString m_problemPath;       // that file
    bool m_fileBusy = false;     // the last failure: that file held by another program
    QStringList m_told;          // files whose problem this data module has shown since they last opened
    QStringList m_refused;       // local files this user could not read and write at start

    std::optional<DbResult> m_preHerbGrp;
    int m_preHerbGrpTag = 0;
    QString m_preHerbGrpSql;
    QVariantList m_preHerbGrpValues;
};
