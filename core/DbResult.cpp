/*
 * Copies a query's rows into one flat block of cells and reads them back by row and column number.
 * fromQuery() turns dates and times into text on the way in. Reads by position all pass the bounds
 * check in cell(), so a position outside the result gives an invalid value, empty text or 0.
 */
#include "DbResult.h"

#include <QDateTime>
#include <array>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
QVariant normalise(const QVariant &v)
{
    if (v.isNull())
        return v;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return v;
    }
}

// Integer text such as "12" or "12.0" and real numbers alike; anything else is 0.
double numberOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Bool:
        return v.toDouble();
    default:
        break;
    }
    bool ok = false;
    // The whole trimmed text must be a number: " 12.0 " gives 12, while "12 g" fails and gives 0.
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0;
}
}

DbResult DbResult::fromQuery(QSqlQuery &query)
{
    DbResult r;
    const QSqlRecord rec = query.record();
    const int n = rec.count();
    r.m_columns.reserve(n);
    for (int i = 0; i < n; ++i)
        r.m_columns.append(rec.fieldName(i));
    // next() moves before the first read, so a row the query already stands on is not copied.
    while (query.next()) {
        QVariant *row = r.addRow();
        for (int i = 0; i < n; ++i)
            row[i] = normalise(query.value(i));
    }
    return r;
}

QVariant *DbResult::addRow()
{
    const qsizetype at = m_cells.size();
    // Growing the block may move it, so a pointer from an earlier addRow() must not be used after
    // this call.
    m_cells.resize(at + m_columns.size());
    ++m_rowCount;
    return m_cells.data() + at;
}

const QVariant *DbResult::cell(int row, int col) const
{
    if (row < 0 || row >= m_rowCount || col < 0 || col >= m_columns.size())
        return nullptr;
    // With 5 columns, row 2 and column 3 is cell 2 * 5 + 3 = 13. The product is taken in qsizetype
    // so a large result does not overflow int.
    return m_cells.constData() + qsizetype(row) * m_columns.size() + col;
}

int DbResult::columnIndex(const QString &column) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DbResult::value(int row, int col) const
{
    const QVariant *v = cell(row, col);
    return v ? *v : QVariant();
}

QVariant DbResult::normalised(const QVariant &v)
{
    return normalise(v);
}

QString DbResult::text(int row, int col) const
{
    const QVariant *p = cell(row, col);
    return p ? textOf(*p) : QString();
}

QString DbResult::textOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)  // the common case, without a copy of the variant
        return v.isNull() ? QString() : *static_cast<const QString *>(v.constData());
    if (v.typeId() == QMetaType::LongLong && !v.isNull())
        return numberText(*static_cast<const qlonglong *>(v.constData()));
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    // Fifteen significant digits hide binary rounding: a stored 0.30000000000000004 reads as
    // "0.3".
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

int DbResult::toInt(int row, int col) const
{
    const QVariant v = value(row, col);
    bool ok = false;
    const int i = v.toInt(&ok);
    if (ok)
        return i;
    // Text such as "12.7" is refused by toInt(); it is read as a real number here and cut to 12.
    return int(numberOf(v));
}

double DbResult::toDouble(int row, int col) const
{
    return numberOf(value(row, col));
}

QString DbResult::numberText(qlonglong n)
{
    // Built once, on the first call; the strings are implicitly shared, so handing out 0 to 255
    // allocates nothing. Negative numbers and those from 256 up are formatted each time.
    static const auto table = [] {
        std::array<QString, 256> t;
        for (int i = 0; i < int(t.size()); ++i)
            t[size_t(i)] = QString::number(i);
        return t;
    }();
    if (n >= 0 && n < qlonglong(table.size()))
        return table[size_t(n)];
    return QString::number(n);
}
