#pragma once
// Reads straight from an SQLite connection's handle into a DbResult, skipping the Qt driver's
// row-by-row QVariant building. Values come out as the Qt driver gives them: INTEGER as qlonglong,
// REAL as double, TEXT as QString, BLOB as QByteArray, NULL as a null QString variant.
#include "DbResult.h"
#include "DbRow.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

struct sqlite3;

namespace SqliteRead {

enum class Outcome { Done, Failed, NotHandled };

// The sqlite3* behind an open QSQLITE connection, or nullptr.
sqlite3 *handleOf(const QString &connectionName);

// values are bound as the Qt driver binds them. NotHandled (nothing run) for a statement the Qt
// driver answers with its own error or rewrites: one it cannot prepare, several statements,
// named placeholders, a count of values that does not match. Failed: *error holds the database's text.
Outcome run(sqlite3 *db, const QString &sql, const QVariantList &values, std::optional<DbResult> *result,
            QString *error);

// As run, handing each row to onRow as it is stepped instead of collecting a DbResult. A failure
// halfway gives Failed after onRow has seen the rows before it.
Outcome each(sqlite3 *db, const QString &sql, const QVariantList &values, const DbRowFn &onRow, QString *error);

// The rows of rowsSql, whose first column is the table's rowid (not handed on), in the order in which
// orderSql gives rowids (one integer column); a rowid rowsSql does not give is passed over. For an ORDER
// BY that an index covers: orderSql walks that index alone and rowsSql scans the table once, where one
// statement would look every row up in the table from the index. Both run in one read transaction, so
// they see the same rows. Neither takes values. NotHandled as for run (nothing handed on then).
Outcome eachInOrder(sqlite3 *db, const QString &orderSql, const QString &rowsSql, const DbRowFn &onRow,
                    QString *error);

// The rows of rowsSql (first column the rowid, not handed on) as one scan of the table gives them, each
// with its place in the order in which orderSql gives rowids; a row orderSql does not give is passed
// over. The caller puts them in order. SQLite steps on a thread of its own meanwhile, so onRow must not
// use db (nor anything on its connection) while it runs. onRow runs on this thread and on up to
// workers - 1 others at once, each call naming its worker (0 is this thread); every row is handed on
// once. With more than one worker a large read may also step part of the table on a second, read-only
// connection to the file; it then holds the file's write lock while it reads (only when it can take it
// at once), so that both connections see one state of the file. A failure halfway gives Failed after
// onRow has seen the rows before it (in a split read, perhaps some of the other part's too). Otherwise
// as eachInOrder.
Outcome eachPlaced(sqlite3 *db, const QString &orderSql, const QString &rowsSql, int workers,
                   const DbPlacedRowFn &onRow, QString *error);

// Tests only, set while no read runs: called on a stepping thread of eachPlaced for every row it copies,
// so a test can make that thread throw (what it throws ends the read as a handler's exception does).
void setStepProbe(std::function<void()> probe);

} // namespace SqliteRead
