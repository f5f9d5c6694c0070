/*
 * Turns a column name into its position and remembers the answer in two parallel vectors, so each
 * later read skips the text comparison. A miss scans the column list and stores the outcome, even
 * -1, so a missing column is reported once for each stored name.
 */
#include "DbColumns.h"

#include <QLatin1StringView>
#include <QtDebug>

namespace {
constexpr int kNotSeen = -2;
}

int DbColumns::cached(const char *name) const
{
    const size_t n = m_names.size();
    // Pointers are compared, not text. With names A, B, C read per row, m_next is 3 after C; the
    // next A falls to the scan, which sets it back to 1.
    if (m_next < n && m_names[m_next] == name)
        return m_indexes[m_next++];
    for (size_t k = 0; k < n; ++k) {
        if (m_names[k] == name) {
            m_next = k + 1;
            return m_indexes[k];
        }
    }
    return kNotSeen;
}

int DbColumns::resolve(const char *name, const QStringList &columns) const
{
    const QLatin1StringView wanted(name);
    int at = -1;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(wanted, Qt::CaseInsensitive) == 0) {
            at = i;
            break;
        }
    }
    if (at < 0)
        qCritical("DbColumns: no column \"%s\" among (%s)", name, qPrintable(columns.join(QLatin1String(", "))));
    m_names.push_back(name);
    m_indexes.push_back(at);
    m_next = m_names.size();
    return at;
}

int DbColumns::index(DbCol c) const
{
    const int at = cached(c.name);
    if (at != kNotSeen)
        return at;
    return resolve(c.name, m_result ? m_result->columnNames() : QStringList());
}

int DbColumns::index(const DbRow &row, DbCol c) const
{
    const int at = cached(c.name);
    if (at != kNotSeen)
        return at;
    QStringList columns;
    for (int i = 0; i < row.columnCount(); ++i)
        columns << row.columnName(i);
    return resolve(c.name, columns);
}
