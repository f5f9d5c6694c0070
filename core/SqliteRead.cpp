#include "SqliteRead.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTime>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <limits>
#include <system_error>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace SqliteRead {

namespace {

struct Stmt {
    sqlite3_stmt *p = nullptr;
    ~Stmt() { sqlite3_finalize(p); }
};

QString errorOf(sqlite3 *db)
{
    return QString(reinterpret_cast<const QChar *>(sqlite3_errmsg16(db))).trimmed();
}

// As the Qt driver: a null string, byte array or invalid date/time is NULL.
bool isNullValue(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    case QMetaType::QDate:
        return !v.toDate().isValid();
    case QMetaType::QTime:
        return !v.toTime().isValid();
    default:
        return false;
    }
}

int bind(sqlite3_stmt *st, int i, const QVariant &v)
{
    if (isNullValue(v))
        return sqlite3_bind_null(st, i);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray *b = static_cast<const QByteArray *>(v.constData());
        return sqlite3_bind_blob(st, i, b->constData(), int(b->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(st, i, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(st, i, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(st, i, v.toLongLong());
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        break;  // the data module binds these as text before they get here
    case QMetaType::QTime: {
        const QString t = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        return sqlite3_bind_text16(st, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    case QMetaType::QString: {
        const QString *s = static_cast<const QString *>(v.constData());
        return sqlite3_bind_text16(st, i, s->utf16(), int(s->size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    default:
        break;
    }
    const QString t = v.toString();
    return sqlite3_bind_text16(st, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
}

// The Qt driver sends "?" as ":0", ":1", ... (outside quotes); the text matters where it shows, as
// in the name of a column "SELECT ?".
QString namedPlaceholders(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar closing;
    int count = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar ch = sql.at(i);
        if (!closing.isNull()) {
            if (ch == closing) {
                if (closing == u']' && i + 1 < sql.size() && sql.at(i + 1) == closing) {
                    ++i;
                    out += ch;
                } else {
                    closing = QChar();
                }
            }
            out += ch;
        } else if (ch == u'?') {
            out += QLatin1Char(':') + QString::number(count++);
        } else {
            if (ch == u'\'' || ch == u'"' || ch == u'`')
                closing = ch;
            else if (ch == u'[')
                closing = u']';
            out += ch;
        }
    }
    return out;
}

bool onlySpace(const void *tail, const QString &sql)
{
    if (!tail)
        return true;
    const QChar *from = reinterpret_cast<const QChar *>(tail);
    const QChar *end = sql.constData() + sql.size();
    for (const QChar *c = from; c < end; ++c)
        if (!c->isSpace())
            return false;
    return true;
}

// Short texts repeat down a column ("0", "1", codes): rows share one copy of each instead of one
// allocation per cell. Implicit sharing keeps every row's value its own.
class ShortTexts {
public:
    QString get(const char *t, int n)
    {
        if (n == 0)
            return QString(reinterpret_cast<const QChar *>(u""), 0);  // empty, not null, as the Qt driver
        if (n > kMaxLen || off)
            return QString::fromUtf8(t, n);
        for (int i = 0; i < used; ++i)
            if (cache[i].len == n && std::memcmp(cache[i].bytes, t, size_t(n)) == 0) {
                ++hits;
                return cache[i].text;
            }
        // A column of mostly different texts (names, pinyin) gains nothing: its own copy per cell
        // is cheaper than the search, and lets a caller change it without a second copy.
        if (++misses >= 64 && misses > 4 * hits)
            off = true;
        Slot &s = cache[used < kSlots ? used++ : (next++ % kSlots)];
        s.len = n;
        std::memcpy(s.bytes, t, size_t(n));
        s.text = QString::fromUtf8(t, n);
        return s.text;
    }

private:
    static constexpr int kMaxLen = 12, kSlots = 6;
    struct Slot {
        int len = 0;
        char bytes[kMaxLen];
        QString text;
    } cache[kSlots];
    int used = 0;
    unsigned next = 0;
    int hits = 0, misses = 0;
    bool off = false;
};

} // namespace

sqlite3 *handleOf(const QString &connectionName)
{
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

namespace {

// Prepares and binds; Done with *st ready to step.
Outcome prepare(sqlite3 *db, const QString &sql, const QVariantList &values, Stmt *st, QString *error)
{
    const void *tail = nullptr;
    const QString text = values.isEmpty() ? sql : namedPlaceholders(sql);
    if (sqlite3_prepare16_v2(db, text.utf16(), int(text.size() * sizeof(QChar)), &st->p, &tail) != SQLITE_OK
        || !onlySpace(tail, text))
        return Outcome::NotHandled;
    if (!st->p)
        return Outcome::NotHandled;  // nothing but a comment or blanks
    const int params = sqlite3_bind_parameter_count(st->p);
    if (params != values.size())
        return Outcome::NotHandled;
    for (int i = 1; i <= params; ++i) {
        const char *name = sqlite3_bind_parameter_name(st->p, i);
        if (!name || QLatin1StringView(name) != QLatin1Char(':') + QString::number(i - 1))
            return Outcome::NotHandled;  // placeholders of the caller's own naming: the Qt driver maps them
    }
    for (int i = 0; i < params; ++i) {
        if (bind(st->p, i + 1, values.at(i)) != SQLITE_OK) {
            *error = errorOf(db);
            return Outcome::Failed;
        }
    }
    return Outcome::Done;
}

QStringList columnsOf(sqlite3_stmt *st)
{
    const int n = sqlite3_column_count(st);
    QStringList columns;
    columns.reserve(n);
    for (int i = 0; i < n; ++i)
        columns.append(QString(reinterpret_cast<const QChar *>(sqlite3_column_name16(st, i))).remove(u'"'));
    return columns;
}

// Steps to the next row: End at the end, Failed (with *error) on an error.
enum class Step { Row, End, Failed };
Step step(sqlite3 *db, sqlite3_stmt *st, QString *error)
{
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        return Step::Row;
    if (rc == SQLITE_DONE)
        return Step::End;
    // A failure halfway is a failure: no result that silently misses rows.
    sqlite3_reset(st);
    *error = errorOf(db);
    return Step::Failed;
}

QVariant valueAt(sqlite3_stmt *st, int i, ShortTexts &texts)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const char *b = static_cast<const char *>(sqlite3_column_blob(st, i));
        return QVariant(QByteArray(b, sqlite3_column_bytes(st, i)));
    }
    default: {
        const char *t = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
        return QVariant(texts.get(t, sqlite3_column_bytes(st, i)));
    }
    }
}


// The statement's current row from column `first` on; text() skips the variant for the common kinds.
class Row : public DbRow {
public:
    Row(sqlite3_stmt *st, QStringList columns, int first = 0)
        : st(st), columns(std::move(columns)), first(first), texts(size_t(this->columns.size()))
    {
    }
    int columnCount() const override { return int(columns.size()); }
    QString columnName(int col) const override { return col < 0 || col >= columns.size() ? QString() : columns.at(col); }
    QVariant value(int col) const override
    {
        return col < 0 || col >= columns.size() ? QVariant() : valueAt(st, col + first, texts[size_t(col)]);
    }
    QString text(int col) const override
    {
        if (col < 0 || col >= columns.size())
            return QString();
        const int at = col + first;
        switch (sqlite3_column_type(st, at)) {
        case SQLITE_NULL:
            return QString();
        case SQLITE_TEXT: {
            const char *t = reinterpret_cast<const char *>(sqlite3_column_text(st, at));
            return texts[size_t(col)].get(t, sqlite3_column_bytes(st, at));
        }
        case SQLITE_INTEGER:
            return DbResult::numberText(sqlite3_column_int64(st, at));
        default:
            return DbResult::textOf(valueAt(st, at, texts[size_t(col)]));
        }
    }
    bool utf8(int col, QByteArrayView *out) const override
    {
        if (col < 0 || col >= columns.size() || sqlite3_column_type(st, col + first) != SQLITE_TEXT)
            return false;
        const char *t = reinterpret_cast<const char *>(sqlite3_column_text(st, col + first));
        *out = QByteArrayView(t, sqlite3_column_bytes(st, col + first));
        return true;
    }
    bool integer(int col, qint64 *out) const override
    {
        if (col < 0 || col >= columns.size() || sqlite3_column_type(st, col + first) != SQLITE_INTEGER)
            return false;
        *out = sqlite3_column_int64(st, col + first);
        return true;
    }

private:
    sqlite3_stmt *st;
    QStringList columns;
    int first;
    mutable std::vector<ShortTexts> texts;
};

} // namespace

Outcome run(sqlite3 *db, const QString &sql, const QVariantList &values, std::optional<DbResult> *result,
            QString *error)
{
    Stmt st;
    const Outcome prepared = prepare(db, sql, values, &st, error);
    if (prepared != Outcome::Done)
        return prepared;
    DbResult r(columnsOf(st.p));
    const int n = r.columnCount();
    std::vector<ShortTexts> texts(static_cast<size_t>(n));
    for (;;) {
        const Step s = step(db, st.p, error);
        if (s == Step::End)
            break;
        if (s == Step::Failed)
            return Outcome::Failed;
        QVariant *row = r.addRow();
        for (int i = 0; i < n; ++i)
            row[i] = valueAt(st.p, i, texts[size_t(i)]);
    }
    *result = std::move(r);
    return Outcome::Done;
}

Outcome each(sqlite3 *db, const QString &sql, const QVariantList &values, const DbRowFn &onRow, QString *error)
{
    Stmt st;
    const Outcome prepared = prepare(db, sql, values, &st, error);
    if (prepared != Outcome::Done)
        return prepared;
    const Row row(st.p, columnsOf(st.p));
    for (;;) {
        const Step s = step(db, st.p, error);
        if (s == Step::End)
            return Outcome::Done;
        if (s == Step::Failed)
            return Outcome::Failed;
        onRow(row);
    }
}

namespace {

// Rows kept in a byte arena in the order they were read: per cell one type byte, then an 8-byte
// integer or double, or a 4-byte length and the bytes of a text or blob.
class RowArena {
public:
    explicit RowArena(size_t expectedRows) { reserve(expectedRows * 64); rowStart.reserve(expectedRows); }
    void addRow(sqlite3_stmt *st, int firstCol, int colCount)
    {
        rowStart.push_back(used);
        for (int c = firstCol; c < colCount; ++c) {
            const int type = sqlite3_column_type(st, c);
            switch (type) {
            case SQLITE_INTEGER: {
                const qint64 v = sqlite3_column_int64(st, c);
                char *p = room(1 + sizeof v);
                *p = char(type);
                std::memcpy(p + 1, &v, sizeof v);
                break;
            }
            case SQLITE_FLOAT: {
                const double v = sqlite3_column_double(st, c);
                char *p = room(1 + sizeof v);
                *p = char(type);
                std::memcpy(p + 1, &v, sizeof v);
                break;
            }
            case SQLITE_NULL:
                *room(1) = char(type);
                break;
            default: {
                const void *data = type == SQLITE_BLOB ? sqlite3_column_blob(st, c) : sqlite3_column_text(st, c);
                const qint32 n = sqlite3_column_bytes(st, c);
                char *p = room(1 + sizeof n + size_t(n));
                *p = char(type);
                std::memcpy(p + 1, &n, sizeof n);
                if (n > 0)
                    std::memcpy(p + 1 + sizeof n, data, size_t(n));
            }
            }
        }
    }
    int rowCount() const { return int(rowStart.size()); }
    const char *row(int i) const { return buf.get() + rowStart[size_t(i)]; }

private:
    // n bytes at the end, growing the buffer by doubling.
    char *room(size_t n)
    {
        if (used + n > cap)
            reserve(std::max(cap * 2, used + n));
        char *p = buf.get() + used;
        used += n;
        return p;
    }
    void reserve(size_t n)
    {
        std::unique_ptr<char[]> bigger(new char[n]);
        if (used)
            std::memcpy(bigger.get(), buf.get(), used);
        buf = std::move(bigger);
        cap = n;
    }
    std::unique_ptr<char[]> buf;
    size_t used = 0, cap = 0;
    std::vector<size_t> rowStart;
};

// One row of the arena, as the stepped row gives it.
class ArenaRow : public DbRow {
public:
    explicit ArenaRow(QStringList columns) : columns(std::move(columns)), cells(size_t(this->columns.size())),
                                              texts(size_t(this->columns.size())) {}
    void point(const char *p)
    {
        for (Cell &cell : cells) {
            cell.type = *p++;
            cell.data = p;
            switch (cell.type) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                p += 8;
                break;
            case SQLITE_NULL:
                break;
            default: {
                qint32 n;
                std::memcpy(&n, p, sizeof n);
                cell.data = p + sizeof n;
                cell.len = n;
                p += sizeof n + size_t(n);
            }
            }
        }
    }
    int columnCount() const override { return int(columns.size()); }
    QString columnName(int col) const override { return col < 0 || col >= columns.size() ? QString() : columns.at(col); }
    QVariant value(int col) const override
    {
        if (col < 0 || col >= columns.size())
            return QVariant();
        const Cell &c = cells[size_t(col)];
        switch (c.type) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(integer(c)));
        case SQLITE_FLOAT: {
            double d;
            std::memcpy(&d, c.data, sizeof d);
            return QVariant(d);
        }
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        case SQLITE_BLOB:
            return QVariant(QByteArray(c.data, c.len));
        default:
            return QVariant(texts[size_t(col)].get(c.data, c.len));
        }
    }
    QString text(int col) const override
    {
        if (col < 0 || col >= columns.size())
            return QString();
        const Cell &c = cells[size_t(col)];
        switch (c.type) {
        case SQLITE_NULL:
            return QString();
        case SQLITE_TEXT:
            return texts[size_t(col)].get(c.data, c.len);
        case SQLITE_INTEGER:
            return DbResult::numberText(integer(c));
        default:
            return DbResult::textOf(value(col));
        }
    }

private:
    struct Cell {
        int type = SQLITE_NULL;
        const char *data = nullptr;
        int len = 0;
    };
    static qint64 integer(const Cell &c)
    {
        qint64 v;
        std::memcpy(&v, c.data, sizeof v);
        return v;
    }
    QStringList columns;
    std::vector<Cell> cells;
    mutable std::vector<ShortTexts> texts;
};

} // namespace

namespace {

// The rowids of orderSql in its order, as a map rowid -> place.
class Places {
public:
    // Steps orderSql; false (with *error) when it fails.
    bool read(sqlite3 *db, sqlite3_stmt *order, QString *error)
    {
        for (;;) {
            const Step s = step(db, order, error);
            if (s == Step::End)
                break;
            if (s == Step::Failed)
                return false;
            wanted.push_back(sqlite3_column_int64(order, 0));
        }
        // A table where the rowids are dense (the usual case), else a hash.
        bool positive = true;
        for (qint64 id : wanted) {
            maxId = std::max(maxId, id);
            positive = positive && id >= 0;
        }
        dense = positive && maxId < qint64(wanted.size()) * 4 + 1024;
        placeOf.assign(dense ? size_t(maxId + 1) : 0, -1);
        for (size_t i = 0; i < wanted.size(); ++i) {
            if (dense)
                placeOf[size_t(wanted[i])] = int(i);
            else
                placeHash.insert(wanted[i], int(i));
        }
        return true;
    }
    int count() const { return int(wanted.size()); }
    // The rowid with as many wanted rowids below it as above.
    qint64 medianRowid() const
    {
        std::vector<qint64> ids = wanted;
        auto mid = ids.begin() + ptrdiff_t(ids.size() / 2);
        std::nth_element(ids.begin(), mid, ids.end());
        return ids.empty() ? 0 : *mid;
    }
    // -1 for a rowid the order does not give.
    int of(qint64 id) const
    {
        return dense ? (id >= 0 && id <= maxId ? placeOf[size_t(id)] : -1) : placeHash.value(id, -1);
    }

private:
    std::vector<qint64> wanted;
    qint64 maxId = -1;
    bool dense = false;
    std::vector<int> placeOf;
    QHash<qint64, int> placeHash;
};

// BEGIN IMMEDIATE without waiting for another writer: false (nothing begun) when the lock is taken or
// the file cannot be written.
bool beginImmediateAtOnce(sqlite3 *db)
{
    int timeout = 0;
    {
        Stmt q;
        if (sqlite3_prepare_v2(db, "PRAGMA busy_timeout", -1, &q.p, nullptr) == SQLITE_OK
            && sqlite3_step(q.p) == SQLITE_ROW)
            timeout = sqlite3_column_int(q.p, 0);
    }
    sqlite3_busy_timeout(db, 0);
    const bool begun = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_busy_timeout(db, timeout);
    return begun;
}

// Prepares the two statements of an ordered read and opens its read transaction.
struct OrderedRead {
    Stmt order, rows;
    sqlite3 *db = nullptr;
    bool own = false;
    // gated: the read also holds the file's write lock if it can have it at once, so that other
    // connections opened during the read see the same snapshot (no commit can come between).
    bool gated = false;
    Outcome open(sqlite3 *handle, const QString &orderSql, const QString &rowsSql, QString *error,
                 bool wantGate = false)
    {
        db = handle;
        Outcome o = prepare(db, orderSql, {}, &order, error);
        if (o != Outcome::Done)
            return o;
        o = prepare(db, rowsSql, {}, &rows, error);
        if (o != Outcome::Done)
            return o;
        if (sqlite3_column_count(order.p) != 1 || sqlite3_column_count(rows.p) < 1)
            return Outcome::NotHandled;
        // One snapshot for both statements, unless the caller's transaction already gives one.
        own = sqlite3_get_autocommit(db) != 0;
        if (own && wantGate)
            gated = beginImmediateAtOnce(db);
        if (own && !gated && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            own = false;
            *error = errorOf(db);
            return Outcome::Failed;
        }
        return Outcome::Done;
    }
    ~OrderedRead()
    {
        // Left early (a handler threw): the read transaction ends with the statements.
        if (own) {
            sqlite3_finalize(rows.p);
            sqlite3_finalize(order.p);
            rows.p = order.p = nullptr;
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    Outcome finish(Outcome result)
    {
        if (own)
            sqlite3_exec(db, result == Outcome::Failed ? "ROLLBACK" : "COMMIT", nullptr, nullptr, nullptr);
        own = false;
        return result;
    }
};

} // namespace

Outcome eachInOrder(sqlite3 *db, const QString &orderSql, const QString &rowsSql, const DbRowFn &onRow,
                    QString *error)
{
    OrderedRead rd;
    const Outcome o = rd.open(db, orderSql, rowsSql, error);
    if (o != Outcome::Done)
        return o;
    Places places;
    if (!places.read(db, rd.order.p, error))
        return rd.finish(Outcome::Failed);

    const int colCount = sqlite3_column_count(rd.rows.p);
    RowArena arena(size_t(places.count()));
    std::vector<int> arenaRowAt(size_t(places.count()), -1);
    for (;;) {
        const Step s = step(db, rd.rows.p, error);
        if (s == Step::End)
            break;
        if (s == Step::Failed)
            return rd.finish(Outcome::Failed);
        const int place = places.of(sqlite3_column_int64(rd.rows.p, 0));
        if (place < 0 || arenaRowAt[size_t(place)] >= 0)
            continue;
        arenaRowAt[size_t(place)] = arena.rowCount();
        arena.addRow(rd.rows.p, 1, colCount);
    }
    rd.finish(Outcome::Done);

    QStringList columns = columnsOf(rd.rows.p);
    columns.removeFirst();
    ArenaRow row(std::move(columns));
    for (int at : arenaRowAt) {
        if (at < 0)
            continue;
        row.point(arena.row(at));
        onRow(row);
    }
    return Outcome::Done;
}

namespace {

// A second connection to the file behind db, for reading only; nullptr when there is none to be had.
sqlite3 *openReader(sqlite3 *db)
{
    const char *file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        return nullptr;  // in memory or temporary: no other connection sees it
    sqlite3 *reader = nullptr;
    if (sqlite3_open_v2(file, &reader, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(reader);
        return nullptr;
    }
    sqlite3_busy_timeout(reader, 10000);
    return reader;
}

// rowsSql limited to rowids lo..hi, or nullptr when it cannot be.
sqlite3_stmt *rangeOf(sqlite3 *db, const QString &rowsSql, const QString &rowidColumn, qint64 lo, qint64 hi)
{
    QString quoted = rowidColumn;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    const QString text = QStringLiteral("SELECT * FROM (%1) WHERE \"%2\" BETWEEN ?1 AND ?2").arg(rowsSql, quoted);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare16_v2(db, text.utf16(), int(text.size() * sizeof(QChar)), &st, nullptr) != SQLITE_OK || !st
        || sqlite3_bind_int64(st, 1, lo) != SQLITE_OK || sqlite3_bind_int64(st, 2, hi) != SQLITE_OK) {
        sqlite3_finalize(st);
        return nullptr;
    }
    return st;
}

} // namespace

namespace {

// Who steps which rows of a placed read: the connection's own statement all of them, or ranges of
// rowids split among this connection and a second one. Statements and connections opened for the read
// close with it.
class ReadParts {
public:
    struct Part {
        sqlite3 *db;
        sqlite3_stmt *st;
        bool ownStatement = false;
        bool ownDb = false;
    };
    ReadParts() = default;
    ReadParts(const ReadParts &) = delete;
    ReadParts &operator=(const ReadParts &) = delete;
    ~ReadParts()
    {
        for (Part &p : parts) {
            if (p.ownStatement)
                sqlite3_finalize(p.st);
            if (p.ownDb)
                sqlite3_close(p.db);
        }
    }
    size_t size() const { return parts.size(); }
    const Part &operator[](size_t i) const { return parts[i]; }

    // A large read that holds the write lock (rd.gated) steps the rowids below the median on db and the
    // rest on a second connection, which sees what db sees: it starts its read while db holds the lock.
    // Otherwise, or when the split cannot be had, db's own statement steps every row.
    void plan(const OrderedRead &rd, const Places &places, const QString &rowsSql, const QString &rowidColumn)
    {
        constexpr int kSplitFrom = 8192;
        if (rd.gated && places.count() >= kSplitFrom) {
            const qint64 mid = places.medianRowid();
            sqlite3 *reader = openReader(rd.db);
            sqlite3_stmt *low =
                reader ? rangeOf(rd.db, rowsSql, rowidColumn, std::numeric_limits<qint64>::min(), mid - 1) : nullptr;
            sqlite3_stmt *high =
                low ? rangeOf(reader, rowsSql, rowidColumn, mid, std::numeric_limits<qint64>::max()) : nullptr;
            if (high) {
                parts.push_back({rd.db, low, true, false});
                parts.push_back({reader, high, true, true});
            } else {
                sqlite3_finalize(low);
                sqlite3_close(reader);
            }
        }
        if (parts.empty())
            parts.push_back({rd.db, rd.rows.p});
    }

private:
    std::vector<Part> parts;
};

// Rows copied out of a stepped statement, with their places, handed on together.
struct Batch {
    static constexpr int kRows = 512;
    RowArena rows = RowArena(size_t(kRows));
    std::vector<int> placeOf;
};

// The batches between the threads stepping the parts and those handing rows on, and how the read
// ends: a step that failed, a handler that threw, or a read abandoned.
class BatchQueue {
public:
    explicit BatchQueue(size_t parts) : parts(parts) {}

    // A part's batch (nothing when empty); last when the part has no more rows.
    void push(std::unique_ptr<Batch> batch, bool last)
    {
        std::lock_guard<std::mutex> g(lock);
        if (batch && batch->rows.rowCount() > 0)
            queue.push_back(std::move(batch));
        if (last && ++partsEnded == parts)
            ready.notify_all();
        else
            ready.notify_one();
    }
    // The next batch, waiting for one; nullptr when no more will come or the read is over.
    std::unique_ptr<Batch> pop()
    {
        std::unique_lock<std::mutex> g(lock);
        ready.wait(g, [&] { return partsEnded == parts || thrown || abandoned || !queue.empty(); });
        if (queue.empty() || thrown || abandoned)
            return nullptr;
        std::unique_ptr<Batch> batch = std::move(queue.front());
        queue.pop_front();
        return batch;
    }
    // The steppers stop at their next row; the first failure's text is kept.
    void stepFailed(const QString &e)
    {
        std::lock_guard<std::mutex> g(lock);
        if (!failed)
            stepError = e;
        failed = true;
        stop = true;
    }
    // A thread of the read threw: the first exception is kept and thrown on by the read.
    void threw(std::exception_ptr e)
    {
        std::lock_guard<std::mutex> g(lock);
        if (!thrown)
            thrown = e;
        stop = true;
        ready.notify_all();
    }
    // The read is left by an exception of its own: every thread ends as soon as it can.
    void abandon()
    {
        std::lock_guard<std::mutex> g(lock);
        abandoned = true;
        stop = true;
        ready.notify_all();
    }
    bool stopping() const { return stop.load(std::memory_order_relaxed); }

    // Read once every thread has ended.
    std::exception_ptr firstThrown() const { return thrown; }
    std::optional<QString> failure() const { return failed ? std::optional<QString>(stepError) : std::nullopt; }

private:
    const size_t parts;
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::unique_ptr<Batch>> queue;
    size_t partsEnded = 0;
    bool failed = false;
    bool abandoned = false;
    std::atomic<bool> stop{false};
    std::exception_ptr thrown;
    QString stepError;
};

std::function<void()> g_stepProbe;

// Steps one part, copying its wanted rows into batches; the part ends (last batch) however it stops.
// What it throws (memory for a batch) ends the read as a handler's exception does: the exception would
// otherwise end the program from its thread.
void stepPart(const ReadParts::Part &part, const Places &places, int colCount, BatchQueue &queue)
{
    bool ended = false;
    try {
        // A rowid falls in one part only, so each part keeps its own record of the places it gave.
        std::vector<bool> seen(size_t(places.count()), false);
        auto batch = std::make_unique<Batch>();
        while (!queue.stopping()) {
            QString e;
            const Step st = step(part.db, part.st, &e);
            if (st == Step::Failed)
                queue.stepFailed(e);
            if (st != Step::Row)
                break;
            const int place = places.of(sqlite3_column_int64(part.st, 0));
            if (place < 0 || seen[size_t(place)])
                continue;
            seen[size_t(place)] = true;
            if (g_stepProbe)
                g_stepProbe();
            batch->rows.addRow(part.st, 1, colCount);
            batch->placeOf.push_back(place);
            if (batch->rows.rowCount() == Batch::kRows) {
                queue.push(std::move(batch), false);
                batch = std::make_unique<Batch>();
            }
        }
        queue.push(std::move(batch), true);
        ended = true;
    } catch (...) {
        queue.threw(std::current_exception());
        if (!ended)
            queue.push(nullptr, true);
    }
}

// Hands the queued rows on to onRow as worker until no more come; what onRow throws ends the read.
void handOn(BatchQueue &queue, const QStringList &columns, const DbPlacedRowFn &onRow, int worker)
{
    try {
        ArenaRow row(columns);
        while (std::unique_ptr<Batch> batch = queue.pop()) {
            for (int i = 0; i < batch->rows.rowCount(); ++i) {
                row.point(batch->rows.row(i));
                onRow(row, batch->placeOf[size_t(i)], worker);
            }
        }
    } catch (...) {
        queue.threw(std::current_exception());
    }
}

// Ends every thread started for a read, however the read is left.
class JoinGuard {
public:
    explicit JoinGuard(BatchQueue &queue) : queue(queue) {}
    JoinGuard(const JoinGuard &) = delete;
    JoinGuard &operator=(const JoinGuard &) = delete;
    ~JoinGuard()
    {
        if (std::uncaught_exceptions() > 0)
            queue.abandon();
        joinAll();
    }
    template <class F, class... Args>
    void start(F &&f, Args &&...args)
    {
        threads.emplace_back(std::forward<F>(f), std::forward<Args>(args)...);
    }
    void joinAll()
    {
        for (auto &t : threads)
            if (t.joinable())
                t.join();
    }

private:
    BatchQueue &queue;
    std::vector<std::thread> threads;
};

} // namespace

void setStepProbe(std::function<void()> probe)
{
    g_stepProbe = std::move(probe);
}

Outcome eachPlaced(sqlite3 *db, const QString &orderSql, const QString &rowsSql, int workers,
                   const DbPlacedRowFn &onRow, QString *error)
{
    OrderedRead rd;
    const Outcome o = rd.open(db, orderSql, rowsSql, error, workers > 1);
    if (o != Outcome::Done)
        return o;
    Places places;
    if (!places.read(db, rd.order.p, error))
        return rd.finish(Outcome::Failed);
    QStringList columns = columnsOf(rd.rows.p);
    const QString rowidColumn = columns.takeFirst();
    const int colCount = sqlite3_column_count(rd.rows.p);
    ReadParts parts;
    parts.plan(rd, places, rowsSql, rowidColumn);

    // SQLite steps the parts on threads of their own, copying the rows in batches, while this thread
    // and up to workers - 1 more hand the batches before them on: a bulk load costs about the longest
    // of these, not their sum. Nothing else uses the connection meanwhile; every thread started here
    // ends before this returns, also when onRow throws (the first exception is thrown on from here).
    BatchQueue queue(parts.size());
    JoinGuard threads(queue);
    size_t partsStarted = 0;
    try {
        for (; partsStarted < parts.size(); ++partsStarted)
            threads.start(stepPart, std::cref(parts[partsStarted]), std::cref(places), colCount, std::ref(queue));
        for (int w = 1; w < std::max(1, workers); ++w)
            threads.start(handOn, std::ref(queue), std::cref(columns), std::cref(onRow), w);
    } catch (const std::system_error &) {
        // No more threads to be had: what was started carries on, parts not started are stepped here.
        for (; partsStarted < parts.size(); ++partsStarted)
            stepPart(parts[partsStarted], places, colCount, queue);
    }
    handOn(queue, columns, onRow, 0);
    threads.joinAll();
    if (std::exception_ptr thrown = queue.firstThrown())
        std::rethrow_exception(thrown);
    if (const std::optional<QString> failed = queue.failure()) {
        *error = *failed;
        return rd.finish(Outcome::Failed);
    }
    return rd.finish(Outcome::Done);
}

} // namespace SqliteRead
