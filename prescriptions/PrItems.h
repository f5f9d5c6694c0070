#pragma once
// The prescription tables of the clinic file (his_item_lst headers, his_item items, his_decoction_room
// requests) as the prescription pages write them: statement builders shared by the herbal and the
// patent-medicine page. Nothing here runs a statement except the row-id read after a save.
//
// Stored rows change only inside the visit's save transaction: deletes and updates name the visit, the
// prescription, the row and feeState=0 and must touch exactly that row. Prices are written at full
// precision, quantities and sums rounded half away from zero. The telephone of a decoction
// request is enciphered.
#include "consultation/PrescriptionEditor.h"
#include "core/UDMServer.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class FieldCipher;
class TDictionary;

namespace PrItems {

inline const QString kMsgPaid = QStringLiteral("已收费，不能删除");
// A row whose name is no known item (typed, never picked): the save stops on it rather than drop it.
inline QString notListed(const QString &name)
{
    return name + QStringLiteral("没有收录");
}

// The open visit as the consultation holds it, with the day of the save and the installation's cipher.
struct Visit : VisitContext {
    Visit() = default;
    Visit(const VisitContext &ctx, const QDate &day, const FieldCipher *fieldCipher)
        : VisitContext(ctx), today(day), cipher(fieldCipher)
    {
    }
    QDate today;
    const FieldCipher *cipher = nullptr;
};

// One his_item row as the pages insert it.
struct ItemRow {
    QString prNo;
    QString grpName;
    QString itemId;
    QString itemName;
    QString itemDosage;
    QString itemUnit;
    QString itemBigUnit;
    int days = 0;
    double itemNum = 0;   // rounded to one decimal on writing
    double itemPrice = 0; // full precision
    double itemSum = 0;   // rounded to one decimal on writing
    QString useway;
    QString fq;
    QString remark;
    int grpNo = 0;
    bool withDays = true; // the patent-medicine rows leave days as the column's default
};

// A typed dosage or quantity as every typed figure is read (Figures::read: above 0 and below the quantity
// limit, full-width digits too, no exponent), else nullopt.
std::optional<double> positiveNumber(const QString &text);
// A typed whole count above 0 (a quantity of packs, a number of doses or days; Figures::count), else 0.
int positiveCount(const QString &text);
// The number a text reads as (Figures::read, either sign), 0 when it is no number (the statements' rule
// for unreadable text).
double numberOr0(const QString &text);
// A typed dosage as it is stored and printed: trimmed, full-width digits and point in ASCII, so every
// later reader of the text reads the figure the page read.
QString storedDosage(const QString &text);
// A herbal or patent-medicine row's amount as it is stored: quantity × full-precision price, rounded once
// to one decimal. The pages' fee totals add these, so they show what the cashier will charge.
double rowSum(double qty, double price);
// A price as shown in a page: two decimals, half away from zero.
QString priceText(double price);

// The day of the save as bound into date columns.
QVariant dayValue(const QDate &day);

// Header of a prescription (prType 1 herbal or patent medicine); helpTisane only on herbal headers.
SqlStatement headerInsert(const Visit &v, const QString &prNo, const QString *helpTisane);
// The decoction request of a herbal prescription, telephone enciphered.
SqlStatement decoctionRequest(const Visit &v, const QString &prNo, const QString &type);
// A stored herbal prescription takes another decoction option: the header names it (unpaid and not
// dispensed, exactly its row), the open request and the unpaid decoction fee of the old option go, and
// with `request` the new option's request is written. A request the decoction room has finished stops the
// list. The new option's fee row is the caller's (it is priced by the price list).
QList<SqlStatement> decoctionSwitch(const Visit &v, const QString &prNo, const QString &type, bool request);
SqlStatement itemInsert(const Visit &v, const ItemRow &row);
// The visit's registration shows unpaid again (new or changed items of a stored visit).
SqlStatement reopen(const Visit &v);

// Where a stored row is: its row id, or (when a save made it stored and no id was read back) its item id.
struct StoredRow {
    QString prNo;
    QString rowId;
    QString itemId;
};
// WHERE part and values naming one stored, unpaid row of the visit.
QString rowWhere(const Visit &v, const StoredRow &r, int grpNo, QVariantList &values);
SqlStatement itemDelete(const Visit &v, const StoredRow &r, int grpNo);

// A stored prescription whose every item was removed: its remaining unpaid decoction fee (herbal), its open
// decoction request and its header go too, so that no header stays without items.
QList<SqlStatement> dropEmptyPrescription(const Visit &v, const QString &prNo, bool herbal);

// The row ids of a stored prescription by item id (read back after a save, so that later deletes and
// updates name their row). nullopt when the read failed.
std::optional<QHash<QString, QString>> storedRowIds(TDMServer &dm, const QString &outpatNum, const QString &prNo,
                                                     int grpNo);

// The herb cautions of the items for the patient's findings (symptom ids joined by ","): a line for each
// finding that cautions against an item (GetHerbTaboos), in item order, each text once. The pages show them and the save
// asks before it goes ahead; nothing is refused.
QStringList cautions(const TDictionary &dict, const QString &symIds, const QStringList &itemIds);

} // namespace PrItems
