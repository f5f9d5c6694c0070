/*
 * Runs the dictionary's SQL through the data module and hands the rows on, either as a whole
 * result behind DictRowSource or one at a time as a DictRow. Each read asks dm() for the data
 * module, then wraps the result or passes down an adapter around the caller's callback. A missing
 * data module looks the same to callers as a failed read: null or false. The column names selected
 * here are those the DictConvert functions look up, so the two must change together.
 */
#include "DictDbSource.h"

#include "ClassUnit.h"
#include "DbResult.h"
#include "FieldCipher.h"
#include "UDMServer.h"

namespace {

// Moves the result into the returned source, which then owns the rows and can outlive the call
// that read them.
std::unique_ptr<DictRowSource> wrap(std::optional<DbResult> r)
{
    if (!r)
        return nullptr;
    return std::make_unique<DictRowsOf<DbResult>>(std::move(*r));
}

// Ids are stored as integers; a numeric text is bound as a number so the comparison never depends on
// the column's affinity.
QVariant idValue(const QString &id)
{
    // " 42 " is bound as the number 42; text that is no whole number, such as "a7", is bound
    // unchanged.
    bool ok = false;
    const qlonglong n = id.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(id);
}

// A data module row as the loaders read it.
class RowOfDb : public DictRow {
public:
    // Keeps only a reference, so the object must not be used after the callback that received the
    // DbRow.
    explicit RowOfDb(const DbRow &r) : r(r) {}
    int columnIndex(const QString &column) const override { return r.columnIndex(column); }
    // A column of -1 is answered here and never reaches the DbRow.
    QString text(int col) const override { return col < 0 ? QString() : r.text(col); }
    bool utf8(int col, QByteArrayView *out) const override { return r.utf8(col, out); }
    bool integer(int col, qint64 *out) const override { return r.integer(col, out); }

private:
    const DbRow &r;
};

DbRowFn adapt(const DictRowFn &onRow)
{
    // Captures the caller's function by reference: the adapter must not be kept beyond the read it
    // is passed to.
    return [&onRow](const DbRow &r) { onRow(RowOfDb(r)); };
}

// Shared by the clinic statement and both knowledge statements that select rows. Readers find
// columns by name, so the order is free, but every column that AliasColumns requires must be
// listed.
const char *const kAliasColumns =
    "id, type, ids, name2, pinyin, classid, mutex, gender, childTag, PrimaryTag, stdTag, exTag, mdTag, dosage";

} // namespace

DictDbSource::DictDbSource(TDMServer *dm) : fixed(dm) {}

// The result may be null, so callers fetch it once into a local and test it before use.
TDMServer *DictDbSource::dm() const
{
    return fixed ? fixed : TDMServer::current();
}

namespace {
// The entry types the knowledge dictionary loads, as the statement's list of stored codes.
QString knowledgeTypes()
{
    // These codes come from the enum and not from a caller, which is why they can be put into the
    // statement as text.
    QStringList codes;
    for (EntryType t : {EntryType::Symptom, EntryType::Syndrome, EntryType::Formula, EntryType::Term})
        codes << storedText(t);
    return codes.join(QLatin1String(", "));
}
} // namespace

// Row id last, so that entries of equal length and pinyin keep one stable order.
QString DictDbSource::clinicAliasesSql()
{
    // useTag is added here because fillAlias reads it for entries of clinic origin.
    return QStringLiteral("SELECT %1, useTag FROM aliases ORDER BY strLen, pinyin, rowid")
        .arg(QLatin1String(kAliasColumns));
}

QString DictDbSource::knowledgeAliasesSql()
{
    // "+type": most rows match, so walking the (strLen, pinyin) index in order beats picking rows
    // through the type index and sorting them all afterwards.
    return QStringLiteral("SELECT %1, depid, depId1 FROM aliases WHERE +type IN (%2) "
                          "ORDER BY strLen, pinyin, rowid")
        .arg(QLatin1String(kAliasColumns), knowledgeTypes());
}

QString DictDbSource::priceListSql()
{
    // UNION ALL matches the halves by position and takes the column names from the first, so a
    // column added to one half needs a partner at the same place in the other. Constants fill what
    // a kind lacks, such as classId 3 for ope rows. The outer SELECT sorts both halves together:
    // at equal length kind puts herb (0) before ope (1), then id decides.
    return QStringLiteral(
        "SELECT * FROM ("
        " SELECT 'herb' AS src, 0 AS kind, id, id AS opeId, name, '' AS name2, pinyin, price, taboo, sbf, dosage,"
        " bigUnit, unit, classId, spec, useway, 0 AS disPrice, '' AS disDt1, '' AS disDt2, '' AS class,"
        " '' AS ids, 0 AS items, flag, strlen AS sl FROM herb WHERE flag >= 0"
        " UNION ALL"
        " SELECT 'ope', 1, opeId, opeId, '', name2, pinyin, price, '', '', '', '', '', 3, '', '', disPrice,"
        " disDt1, disDt2, class, ids, items, 0, strlen FROM ope"
        ") ORDER BY sl, kind, id");
}

std::unique_ptr<DictRowSource> DictDbSource::readClinicAliases()
{
    TDMServer *d = dm();
    return d ? wrap(d->GetDBSqlLite_Self(clinicAliasesSql())) : nullptr;
}

std::unique_ptr<DictRowSource> DictDbSource::readKnowledgeAliases()
{
    TDMServer *d = dm();
    return d ? wrap(d->GetDB_Loc(knowledgeAliasesSql(), {}, true)) : nullptr;
}

bool DictDbSource::eachClinicAlias(const DictRowFn &onRow)
{
    TDMServer *d = dm();
    return d && d->GetDBSqlLite_SelfEach(clinicAliasesSql(), {}, adapt(onRow));
}

// The index (strLen, pinyin) covers the order: its walk gives the rowids, one scan of the table the
// rows, instead of a lookup in the table for every row of the index.
const QString &DictDbSource::knowledgeOrderSql()
{
    // Lists the rowids of all aliases without the type filter, so some of them have no row in
    // knowledgeRowsSql().
    static const QString order = QStringLiteral("SELECT rowid FROM aliases ORDER BY strLen, pinyin, rowid");
    return order;
}

const QString &DictDbSource::knowledgeRowsSql()
{
    // rowid comes along so that a row can be matched to its position in knowledgeOrderSql().
    static const QString rows = QStringLiteral("SELECT rowid, %1, depid, depId1 FROM aliases WHERE +type IN (%2)")
                                    .arg(QLatin1String(kAliasColumns), knowledgeTypes());
    return rows;
}

bool DictDbSource::eachKnowledgeAlias(const DictRowFn &onRow)
{
    TDMServer *d = dm();
    // The first two statements together describe the same rows and order as the third. A change to
    // the filter, the columns or the sort has to be made in all of them.
    return d && d->GetDB_LocEachInOrder(knowledgeOrderSql(), knowledgeRowsSql(), knowledgeAliasesSql(), true, adapt(onRow));
}

bool DictDbSource::eachKnowledgeAliasPlaced(int workers, const DictPlacedRowFn &onRow)
{
    TDMServer *d = dm();
    // Each call makes its own RowOfDb, so the worker threads share nothing here but onRow, which
    // must cope with running on several threads at once.
    return d
        && d->GetDB_LocEachPlaced(knowledgeOrderSql(), knowledgeRowsSql(), knowledgeAliasesSql(), true, workers,
                                  [&onRow](const DbRow &r, int place, int worker) { onRow(RowOfDb(r), place, worker); });
}

std::unique_ptr<DictRowSource> DictDbSource::readHerbHints()
{
    TDMServer *d = dm();
    return d ? wrap(d->GetDB_Loc(QStringLiteral("SELECT herbid1, herbname1, herbid2, herbname2 FROM herb_hint "
                                                "ORDER BY id"),
                                 {}, true))
             : nullptr;
}

std::unique_ptr<DictRowSource> DictDbSource::readPriceList()
{
    TDMServer *d = dm();
    return d ? wrap(d->GetDBSqlLite_Self(priceListSql())) : nullptr;
}

std::unique_ptr<DictRowSource> DictDbSource::readStaff(const QString &shopId)
{
    TDMServer *d = dm();
    // The table name is quoted because USER is a reserved word in SQL.
    return d ? wrap(d->GetDB(QStringLiteral("SELECT id, name, per FROM \"user\" WHERE shopId = ? ORDER BY id"),
                             {idValue(shopId)}, true))
             : nullptr;
}

std::unique_ptr<DictRowSource> DictDbSource::readPersonalFormulaSymIds()
{
    TDMServer *d = dm();
    return d ? wrap(d->GetDBSqlLite_Self(QStringLiteral("SELECT DISTINCT symId AS symid FROM pre_herb_grp "
                                                        "ORDER BY symId")))
             : nullptr;
}

bool DictDbSource::markPersonalFormulaSymptoms(const QStringList &symIds)
{
    TDMServer *d = dm();
    // An empty list returns false without touching the database, so false does not always mean a
    // failed write.
    if (!d || symIds.isEmpty())
        return false;
    // The type goes first because its placeholder comes first in the statement. Ids "5" and "9"
    // then give "IN (?,?)" with the values type, 5, 9; marks and values must grow together.
    QVariantList values{stored(EntryType::Symptom)};
    QStringList marks;
    for (const QString &id : symIds) {
        values << idValue(id);
        marks << QStringLiteral("?");
    }
    return d->ExecSql_Loc(QStringLiteral("UPDATE aliases SET mdTag = 1 WHERE type = ? AND id IN (%1)")
                              .arg(marks.join(QLatin1Char(','))),
                          values);
}

std::unique_ptr<DictRowSource> DictDbSource::readFormula(const QString &preId)
{
    TDMServer *d = dm();
    return d ? wrap(d->GetDB_Loc(QStringLiteral("SELECT herbIds, useway FROM pre WHERE preid = ?"),
                                 {idValue(preId)}, true))
             : nullptr;
}

std::unique_ptr<DictRowSource> DictDbSource::readPersonalFormulasOf(const QString &symId)
{
    TDMServer *d = dm();
    return d ? wrap(d->GetDB_Loc(QStringLiteral("SELECT symId AS symid FROM pre_herb_grp WHERE symId = ?"),
                                 {idValue(symId)}, true))
             : nullptr;
}

const FieldCipher &DictDbSource::cipher() const
{
    // The function returns a reference, so the cipher used without a data module has to be static
    // to outlive the call.
    static const FieldCipher none;
    TDMServer *d = dm();
    return d ? d->cipher() : none;
}
