#pragma once
// Turns one stored row into dictionary entries. Plain functions: no database, testable on hand-built rows.
// The *Columns structs resolve the column names of a result once; the overloads without them resolve
// per call.
#include "ClassUnit.h"
#include "DictRows.h"

#include <QString>
#include <utility>

class FieldCipher;

namespace DictConvert {

enum class AliasOrigin { Clinic, Knowledge };

struct AliasColumns {
    explicit AliasColumns(const DictRowSource &rows);
    explicit AliasColumns(const DictRow &row);
    int id, ids, name2, pinyin, classid, mutex, stdTag, gender, childTag, type, exTag, primaryTag, dosage, mdTag,
        useTag, depid, depId1;
};

// One aliases row. nameOk is false when name2 does not decipher; the entry then has an empty name.
TAliease aliasFromRow(const DictRowSource &rows, int row, const AliasColumns &cols, AliasOrigin origin,
                      const FieldCipher &cipher, bool *nameOk = nullptr);
// The same, filling a new entry in place (a streamed row).
void fillAlias(TAliease &a, const DictRow &row, const AliasColumns &cols, AliasOrigin origin,
               const FieldCipher &cipher, bool *nameOk = nullptr);
TAliease aliasFromRow(const DictRowSource &rows, int row, AliasOrigin origin, const FieldCipher &cipher,
                      bool *nameOk = nullptr);

// The two entries of one herb_hint row, each naming its partner's id in ids: (key, entry) pairs.
std::pair<std::pair<QString, TAliease>, std::pair<QString, TAliease>> herbHintFromRow(const DictRowSource &rows,
                                                                                         int row);

struct PriceColumns {
    explicit PriceColumns(const DictRowSource &rows);
    int src, id, opeId, name, name2, pinyin, price, taboo, sbf, dosage, bigUnit, unit, classId, spec, useway,
        disPrice, disDt1, disDt2, cls, ids, items, flag;
};

struct PriceRow {
    enum Outcome { Ok, Skip, Undecipherable };
    Outcome outcome = Ok;
    QString key;
    TAliease entry;
    QString storedName; // for the message of an undecipherable row
};

// One price-list row: a herb or patent medicine (src "herb") or a therapy item (src "ope").
// Consumables (herb class "3") and withdrawn goods (negative flag) are skipped: class "3" in the list
// means a therapy item.
PriceRow priceFromRow(const DictRowSource &rows, int row, const PriceColumns &cols, const FieldCipher &cipher);
PriceRow priceFromRow(const DictRowSource &rows, int row, const FieldCipher &cipher);

// The key of a therapy item: "针灸 2组方案".
QString therapyKey(const QString &name, const QString &items);

// One staff row: (name, TDrInfo).
std::pair<QString, TDrInfo> drFromRow(const DictRowSource &rows, int row);

} // namespace DictConvert
