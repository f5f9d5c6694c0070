#pragma once
// Where the dictionary loaders and the database lookups read from. The production source reads through
// the data module (DictDbSource); tests hand in tables built in memory.
// A read returns nullptr when it failed as a whole (the data module has already reported it).
#include "DictRows.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class FieldCipher;

class DictDataSource {
public:
    virtual ~DictDataSource() = default;

    // aliases of the clinic file, ordered by strLen, pinyin, id.
    virtual std::unique_ptr<DictRowSource> readClinicAliases() = 0;
    // aliases of types 1, 2, 6, 8 of the knowledge file, same order.
    virtual std::unique_ptr<DictRowSource> readKnowledgeAliases() = 0;
    // The same two reads, row by row as they come: false when the read failed (also halfway, after
    // onRow saw the rows before). By default through the reads above.
    virtual bool eachClinicAlias(const DictRowFn &onRow) { return each(readClinicAliases(), onRow); }
    virtual bool eachKnowledgeAlias(const DictRowFn &onRow) { return each(readKnowledgeAliases(), onRow); }
    // The knowledge read once more, each row with its place in that order, in whatever order the rows
    // come cheapest (the loader puts them in order); onRow may run on up to `workers` threads at once.
    // By default in order on this thread, through eachKnowledgeAlias.
    virtual bool eachKnowledgeAliasPlaced(int workers, const DictPlacedRowFn &onRow)
    {
        Q_UNUSED(workers);
        int place = 0;
        return eachKnowledgeAlias([&](const DictRow &row) { onRow(row, place++, 0); });
    }
    // herb_hint rows (herbid1, herbname1, herbid2, herbname2).
    virtual std::unique_ptr<DictRowSource> readHerbHints() = 0;
    // herb rows with flag >= 0 and all ope rows, ordered by strlen; column src is "herb" or "ope".
    virtual std::unique_ptr<DictRowSource> readPriceList() = 0;
    // id, name, per of the staff of one clinic, in server order.
    virtual std::unique_ptr<DictRowSource> readStaff(const QString &shopId) = 0;
    // Distinct symid of the clinic's personal formulas.
    virtual std::unique_ptr<DictRowSource> readPersonalFormulaSymIds() = 0;
    // Sets mdTag = 1 on the type-1 knowledge rows with these ids, in one statement.
    virtual bool markPersonalFormulaSymptoms(const QStringList &symIds) = 0;
    // herbIds (enciphered) of the pre rows with this preid.
    virtual std::unique_ptr<DictRowSource> readFormula(const QString &preId) = 0;
    // pre_herb_grp rows whose symid equals the symptom id (column symid).
    virtual std::unique_ptr<DictRowSource> readPersonalFormulasOf(const QString &symId) = 0;

    virtual const FieldCipher &cipher() const = 0;

protected:
    static bool each(std::unique_ptr<DictRowSource> rows, const DictRowFn &onRow)
    {
        if (!rows)
            return false;
        for (int r = 0; r < rows->rowCount(); ++r)
            onRow(DictRowAt(*rows, r));
        return true;
    }
};
