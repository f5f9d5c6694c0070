#pragma once
// A temporary installation for one test: folders, the schema of data/schema (optionally the demo data),
// server.ini with the test key, a fresh TDMServer set as current and a RecordingInteraction installed.
// VORN_HOME points at the folder while the fixture lives. Remote catalogs are embedded SQLite files,
// or databases on the PostgreSQL server named by $VORN_TEST_PG when the engine is "postgres"
// (dropped again at the end).
#include "core/Interaction.h"
#include "core/UDMServer.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class TestInstall {
public:
    static constexpr const char *Key = "TestKey-VORN-2024-abcde";

    struct Options {
        bool demo = false;
        QString engine = QStringLiteral("sqlite");  // remote catalogs: "sqlite" or "postgres"
        bool startServer = true;                    // false: build the folder only
        QString dataDir{};                          // schema/ and demo/; the source tree's data/ when empty
        bool knowledge = false;                     // the shipped knowledge of a real installation (a demo has it)
    };

    TestInstall();
    explicit TestInstall(const Options &options);
    ~TestInstall();
    TestInstall(const TestInstall &) = delete;
    TestInstall &operator=(const TestInstall &) = delete;

    // False when the installation could not be built; error() says why.
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    QString dir() const { return m_dir.path(); }
    QString dataDir() const;
    TDMServer &dm() { return *m_dm; }
    RecordingInteraction &recorder() { return m_recorder; }
    // A fresh TDMServer on the same folder (the old one is destroyed first); set as current.
    TDMServer &restart();
    void stopServer();
    // Rewrites the cipher key of server.ini and restarts; false when the file could not be rewritten.
    bool setKey(const QString &key);

    // Runs one statement straight on a database of the installation, outside TDMServer: "loc", "tcm",
    // "remote_tcm", "remote_ai_tcm", "remote_img". For arranging rows a test needs.
    bool exec(const QString &which, const QString &sql, const QVariantList &values = {});
    // Rows of a query on such a database, for checks; nullopt on error (printed as a warning).
    std::optional<DbResult> query(const QString &which, const QString &sql, const QVariantList &values = {});
    // The first value of a query on the clinic file "tcm": as a number, -1 when the query failed; as text,
    // empty when it failed or found no row.
    int count(const QString &sql, const QVariantList &values = {});
    QString text(const QString &sql, const QVariantList &values = {});
    // The first value as it is read; empty when the query failed or found no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    // $VORN_TEST_PG, or empty.
    static QString pgConnInfo();
    // "sqlite", plus "postgres" when $VORN_TEST_PG is set.
    static QStringList engines();

private:
    QTemporaryDir m_dir;
    Options m_options;
    QString m_error;
    QString m_pgPrefix;
    QByteArray m_oldHome;
    bool m_hadHome = false;
    RecordingInteraction m_recorder;
    std::unique_ptr<TDMServer> m_dm;
};
