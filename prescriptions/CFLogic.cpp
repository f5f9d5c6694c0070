/*
 * Holds the patent-medicine prescription as a fixed set of rows and turns it into checks, a fee,
 * printable text and the SQL of a save, without touching a widget. Each row carries a saveTag that
 * decides its part in the save: empty means insert, "1" stored and unchanged, "2" stored and to be
 * updated. Stored rows that are removed or replaced are queued in m_deletes. GetSQL builds the
 * statements and notes in m_taken what it used; SetSaveTag(Saved) settles the queue and the
 * prescription number from that note, so a failed save loses nothing. Usable rows start at 1,
 * matching the grid, whose row 0 holds captions.
 */
#include "prescriptions/CFLogic.h"

#include "core/GetPY.h"
#include "core/Money.h"
#include "core/Rounding.h"

namespace CF {

// 单位 appears twice: the first is the unit of a dose, the second that of the quantity. Columns
// without a caption keep an empty string.
QStringList titles()
{
    QStringList t(ColCount);
    t[ColName] = QStringLiteral("药名");
    t[ColDosage] = QStringLiteral("剂量");
    t[ColUnit] = QStringLiteral("单位");
    t[ColUseway] = QStringLiteral("用法");
    t[ColFq] = QStringLiteral("频次");
    t[ColRemark] = QStringLiteral("饭前/饭后");
    t[ColNum] = QStringLiteral("数量");
    t[ColBigUnit] = QStringLiteral("单位");
    t[ColPrice] = QStringLiteral("价格");
    t[ColSum] = QStringLiteral("金额");
    return t;
}

// One width for each shown column, 851 in all; the page hides the columns beyond this list.
QList<int> startWidths()
{
    return {29, 264, 89, 76, 89, 104, 90, 110};
}

// An empty list means that the column offers no choices. The page also measures these texts to
// find a column's least width, so a longer choice widens its column.
QStringList choices(int col)
{
    switch (col) {
    case ColDosage: return QStringLiteral("1,2,3,4,5,10,15,20,30").split(QLatin1Char(','));
    case ColUnit: return QStringLiteral("袋,支,粒,ml,片").split(QLatin1Char(','));
    case ColUseway: return QStringLiteral("口服,外用").split(QLatin1Char(','));
    case ColFq: return QStringLiteral("每日三次,每日两次,每日一次").split(QLatin1Char(','));
    case ColRemark: return QStringLiteral("饭前,饭中,饭后").split(QLatin1Char(','));
    case ColNum: return QStringLiteral("1,2,3,4,5,6,7,8,9,10").split(QLatin1Char(','));
    default: return {};
    }
}

QString DrugRow::cell(int col) const
{
    switch (col) {
    case ColName: return name;
    case ColDosage: return dosage;
    case ColUnit: return unit;
    case ColUseway: return useway;
    case ColFq: return fq;
    case ColRemark: return remark;
    case ColNum: return num;
    case ColBigUnit: return bigUnit;
    // A zero price is shown for a picked drug but left blank for a name that is merely typed.
    case ColPrice: return isDrug() && (price != 0 || !itemId.isEmpty()) ? PrItems::priceText(price) : QString();
    case ColSum: return sum;
    case ColItemId: return itemId;
    case ColSaveTag: return saveTag;
    case ColRowId: return rowId;
    case ColFeeState: return feeState;
    case ColSpec: return spec;
    default: return {};
    }
}

void PatentPrescription::Clear()
{
    for (DrugRow &r : rows)
        r = DrugRow();
    prNo3.clear();
    m_deletes.clear();
    m_taken = {};
}

// Cuts the link to the stored prescription but keeps the drugs. The queued deletes go as well,
// since they name rows of the prescription being let go.
void PatentPrescription::forgetStored()
{
    prNo3.clear();
    for (DrugRow &r : rows) {
        r.saveTag.clear();
        r.rowId.clear();
        r.prNo.clear();
        // New rows of another visit are unpaid.
        if (r.isDrug())
            r.feeState.clear();
    }
    m_deletes.clear();
    m_taken = {};
}

void PatentPrescription::Clear_1()
{
    forgetStored();
}

// Saved confirms the statements last built by GetSQL; any other tag turns the page into a new,
// unsaved prescription.
void PatentPrescription::SetSaveTag(SaveTag tag)
{
    if (tag != SaveTag::Saved) {
        forgetStored();
        return;
    }
    if (m_taken.valid) {
        if (m_taken.dropsHeader)
            prNo3.clear();
        else if (prNo3.isEmpty())
            prNo3 = m_taken.headerPrNo;
        // New deletes are appended, so the ones the save took stand at the front. If it took 2 and
        // a third was queued before the confirmation, the first 2 go and the third waits for the
        // next save.
        m_deletes.erase(m_deletes.begin(), m_deletes.begin() + qMin(m_taken.deletes, int(m_deletes.size())));
    }
    m_taken = {};
    for (int i = 1; i <= kRows; ++i) {
        DrugRow &r = rows[i];
        if (!r.isDrug())
            continue;
        r.saveTag = QStringLiteral("1");
        if (r.prNo.isEmpty())
            r.prNo = prNo3;
    }
}

// Matching by drug is enough because pick refuses a drug already on the page. Ids already known
// are kept, and a drug missing from the hash leaves its row without one.
void PatentPrescription::attachRowIds(const QHash<QString, QString> &idsByItem)
{
    for (int i = 1; i <= kRows; ++i)
        if (rows[i].isDrug() && rows[i].stored() && rows[i].rowId.isEmpty())
            rows[i].rowId = idsByItem.value(rows[i].itemId);
}

void PatentPrescription::SetFMU(const StoredItem &s)
{
    // The first item loaded gives the page its prescription number; each row still keeps its own
    // in prNo, which later updates and deletes use first.
    if (prNo3.isEmpty())
        prNo3 = s.prNo;
    for (int i = 1; i <= kRows; ++i) {
        DrugRow &r = rows[i];
        if (r.isDrug())
            continue;
        r = DrugRow();
        r.name = s.itemName;
        r.dosage = s.itemDosage;
        r.unit = s.itemUnit;
        r.useway = s.useway;
        r.fq = s.fq;
        r.remark = s.remark;
        r.num = Rounding::format(s.itemNum, 0);
        r.bigUnit = s.itemBigUnit;
        r.price = s.itemPrice;
        r.sum = Money::text(s.itemSum);
        r.itemId = s.itemId;
        // Marked as stored and unchanged, so the next save leaves the row alone unless it is
        // edited.
        r.saveTag = QStringLiteral("1");
        r.rowId = s.id > 0 ? QString::number(s.id) : QString();
        r.feeState = QString::number(s.feeState);
        r.prNo = s.prNo;
        return;
    }
}

// Only entries of class "2" are offered, matched anywhere in the pinyin or the name, ignoring
// case. An empty key gives no hits rather than the whole list.
QList<TAliease> PatentPrescription::search(const TObjList<TAliease> &priceList, const QString &text)
{
    QList<TAliease> hits;
    const QString key = PinyinSearchKey(text);
    if (key.isEmpty())
        return hits;
    for (int i = 0; i < priceList.count(); ++i) {
        const TAliease *a = priceList.object(i);
        if (!a || a->classId != QLatin1String("2"))
            continue;
        if (!a->pinyin.contains(key, Qt::CaseInsensitive) && !a->name.contains(key, Qt::CaseInsensitive))
            continue;
        TAliease h;
        h.id = a->id;
        // The name with its spec in brackets is what pick puts in the row, and so what a save
        // stores as the item's name.
        h.name = a->spec.isEmpty() ? a->name : a->name + QStringLiteral("（") + a->spec + QStringLiteral("）");
        h.price = a->price;
        h.bigUnit = a->bigUnit;
        h.dosage = a->dosage;
        h.units = a->units;
        h.useway = a->useway;
        h.spec = a->spec;
        h.classId = a->classId;
        hits << h;
    }
    return hits;
}

// Must run before the row's fields are cleared, because it copies the number, row id and drug id
// from them. Rows never stored need no delete and are skipped.
void PatentPrescription::queueDelete(const DrugRow &r)
{
    if (!r.stored() || r.itemId.isEmpty())
        return;
    m_deletes.append({r.prNo.isEmpty() ? prNo3 : r.prNo, r.rowId, r.itemId});
}

// Runs at each keystroke. The first one in a stored row queues the delete and clears the tags, so
// the following ones do not queue it again.
QString PatentPrescription::nameEdited(int row, const QString &text)
{
    if (row < 1 || row > kRows)
        return {};
    DrugRow &r = rows[row];
    if (r.paid()) {
        return PrItems::kMsgPaid;
    }
    if (r.stored()) {
        // Another drug in a stored row: the stored one leaves with the save, the row becomes new.
        queueDelete(r);
        r.saveTag.clear();
        r.rowId.clear();
        r.feeState.clear();
        r.prNo.clear();
    }
    // Without a drug id the row is left out of the fee and the count, and ChkDosage refuses it
    // until a drug is picked.
    r.itemId.clear();
    r.name = text;
    return {};
}

// Refusals come before any change, so a duplicate or a paid row leaves the prescription as it was.
bool PatentPrescription::pick(int row, const TAliease &d)
{
    if (row < 1 || row > kRows)
        return false;
    for (int i = 1; i <= kRows; ++i)
        if (rows[i].itemId == d.id)
            return false;
    DrugRow &r = rows[row];
    if (r.paid())
        return false;
    if (r.stored()) {
        queueDelete(r);
        r.saveTag.clear();
        r.rowId.clear();
        r.prNo.clear();
    }
    r.name = d.name;
    r.dosage = d.dosage;
    r.unit = d.units;
    r.useway = d.useway;
    r.fq.clear();
    r.remark = QStringLiteral("饭后");
    // The quantity starts empty and must be filled in, or ChkDosage stops the save.
    r.num.clear();
    r.bigUnit = d.bigUnit;
    r.price = d.price;
    r.sum.clear();
    r.itemId = d.id;
    r.spec = d.spec;
    r.feeState.clear();
    return true;
}

// False without a message means that there is nothing to choose for; the message is kept for a
// typed name with no drug behind it.
bool PatentPrescription::canChoose(int row, int col, QString *message) const
{
    if (row < 1 || row > kRows || col < ColDosage || col > ColNum || !rows[row].isDrug())
        return false;
    if (rows[row].itemId.isEmpty()) {
        if (message)
            *message = kMsgNotPicked;
        return false;
    }
    return true;
}

// Takes the text unchecked; ChkDosage judges dosage and quantity when a save starts.
QString PatentPrescription::setValue(int row, int col, const QString &value)
{
    if (row < 1 || row > kRows || col < ColDosage || col > ColNum)
        return {};
    DrugRow &r = rows[row];
    if (r.paid())
        return PrItems::kMsgPaid;
    switch (col) {
    case ColDosage: r.dosage = value; break;
    case ColUnit: r.unit = value; break;
    case ColUseway: r.useway = value; break;
    case ColFq: r.fq = value; break;
    case ColRemark: r.remark = value; break;
    case ColNum: r.num = value; break;
    default: break;
    }
    // A new row keeps its empty tag, so that it is inserted with its latest values and not updated
    // before it exists.
    if (r.saveTag == QLatin1String("1") && r.isDrug())
        r.saveTag = QStringLiteral("2");
    return {};
}

QString PatentPrescription::deleteRow(int row)
{
    if (row < 1 || row > kRows)
        return {};
    DrugRow &r = rows[row];
    if (r.paid())
        return PrItems::kMsgPaid;
    queueDelete(r);
    r = DrugRow();
    return {};
}

// Returns the first problem found, from the top row down, or an empty string when the save may go
// on.
QString PatentPrescription::ChkDosage()
{
    // A save starts here: what an earlier, failed save took is forgotten.
    m_taken = {};
    for (int i = 1; i <= kRows; ++i) {
        const DrugRow &r = rows[i];
        if (!r.isDrug())
            continue;
        if (r.itemId.isEmpty())
            return QStringLiteral("第 %1行录入的药名有误").arg(i);
        if (r.dosage.trimmed().isEmpty())
            return r.name + QStringLiteral("剂量没有填写");
        if (!PrItems::positiveNumber(r.dosage))
            return r.name + QStringLiteral("剂量只能为数字");
        if (r.num.trimmed().isEmpty())
            return r.name + QStringLiteral("数量没有填写");
        if (PrItems::positiveCount(r.num) == 0)
            return r.name + QStringLiteral("数量只能填写数字");
    }
    return {};
}

QString PatentPrescription::GetPr() const
{
    QStringList lines;
    for (int i = 1; i <= kRows; ++i) {
        const DrugRow &r = rows[i];
        if (!r.isDrug())
            continue;
        lines << r.name + QLatin1Char(' ') + PrItems::storedDosage(r.dosage) + r.unit + QLatin1Char(' ') + r.useway + QLatin1Char(' ') + r.fq +
                     QLatin1Char(' ') + r.remark + QLatin1Char(' ') + r.num + r.bigUnit;
    }
    return lines.join(QStringLiteral("\r\n"));
}

double PatentPrescription::CalaFee() const
{
    double sum = 0;
    for (int i = 1; i <= kRows; ++i) {
        const DrugRow &r = rows[i];
        if (!r.isDrug() || r.num.trimmed().isEmpty() || r.itemId.isEmpty())
            continue;
        // A settled row counts what it was charged: its amount as stored, nothing once refunded.
        if (r.paid())
            sum += r.feeState == storedText(FeeState::Refunded) ? 0 : PrItems::numberOr0(r.sum);
        else
            sum += PrItems::rowSum(PrItems::numberOr0(r.num), r.price);
    }
    return sum;
}

// Counts by the same conditions as CalaFee, so the number on the tab and the fee cover the same
// rows.
int PatentPrescription::drugCount() const
{
    int c = 0;
    for (int i = 1; i <= kRows; ++i) {
        const DrugRow &r = rows[i];
        if (r.isDrug() && !r.num.trimmed().isEmpty() && !r.itemId.isEmpty())
            ++c;
    }
    return c;
}

QStringList PatentPrescription::cautions(const TDictionary &dict, const QString &symIds) const
{
    QStringList ids;
    for (int i = 1; i <= kRows; ++i)
        if (rows[i].isDrug())
            ids << rows[i].itemId;
    return PrItems::cautions(dict, symIds, ids);
}

QString PatentPrescription::caption() const
{
    return kHint + QLatin1Char('(') + QString::number(drugCount()) + QStringLiteral("种)");
}

// Builds the statements in a fixed order: deletes, a header if one is needed, the items, and last
// the removal of an emptied prescription. Rows and queue stay untouched until SetSaveTag reports
// the result.
QList<SqlStatement> PatentPrescription::GetSQL(const PrItems::Visit &v)
{
    QList<SqlStatement> out;
    m_taken = {};
    m_taken.valid = true;
    m_taken.deletes = int(m_deletes.size());
    for (const PrItems::StoredRow &r : m_deletes)
        out << PrItems::itemDelete(v, r, 3);

    bool any = false;
    for (int i = 1; i <= kRows; ++i) {
        any = any || rows[i].isDrug();
    }
    // A prescription without a number gets the visit's number with "3" appended: visit number 120
    // gives 1203. It is noted in m_taken and reaches prNo3 only once the save is confirmed.
    const QString P = prNo3.isEmpty() ? v.prNo + QStringLiteral("3") : prNo3;
    if (prNo3.isEmpty() && any) {
        m_taken.headerPrNo = P;
        out << PrItems::headerInsert(v, P, nullptr);
    }

    bool reopened = false;
    // Adds the reopen statement at most once, however many rows call for it.
    auto addReopen = [&] {
        if (!reopened) {
            out << PrItems::reopen(v);
            reopened = true;
        }
    };
    for (int i = 1; i <= kRows; ++i) {
        const DrugRow &r = rows[i];
        if (!r.isDrug())
            continue;
        // After ChkDosage has passed, n is at least 1; a price of 12.5 and a quantity of 3 give an
        // amount of 37.5.
        const int n = PrItems::positiveCount(r.num);
        const double a = r.price * n;
        if (r.saveTag.isEmpty()) {
            PrItems::ItemRow row;
            row.prNo = P;
            row.grpName = QStringLiteral("成药");
            row.itemId = r.itemId;
            row.itemName = r.name;
            row.itemUnit = r.unit;
            row.itemBigUnit = r.bigUnit;
            row.itemDosage = PrItems::storedDosage(r.dosage);
            row.itemNum = n;
            row.itemPrice = r.price;
            row.itemSum = a;
            row.useway = r.useway;
            row.fq = r.fq;
            row.remark = r.remark;
            row.grpNo = 3;
            row.withDays = false;
            out << PrItems::itemInsert(v, row);
            // A new row reopens the visit only if the visit was already stored; a changed row
            // below does so in any case.
            if (v.saveFlag == SaveState::Stored)
                addReopen();
        } else if (r.saveTag == QLatin1String("2") && !r.paid()) {
            addReopen();
            SqlStatement u;
            u.sql = QStringLiteral("UPDATE his_item SET itemDosage = ?, itemUnit = ?, itemNum = ?, useway = ?, fq = ?, "
                                   "remark = ?, itemSum = ? WHERE ");
            // The values follow the order of the placeholders in SET. rowWhere is handed this list
            // afterwards, so it must already be filled.
            u.values = {PrItems::storedDosage(r.dosage), r.unit, n, r.useway, r.fq, r.remark, Rounding::round(a, 1)};
            u.sql += PrItems::rowWhere(v, {r.prNo.isEmpty() ? P : r.prNo, r.rowId, r.itemId}, 3, u.values);
            u.guard = SqlStatement::ExactlyOne;
            out << u;
        }
    }
    // Applies when a stored prescription has lost its last drug, for example after its two rows
    // were deleted. The note makes SetSaveTag clear prNo3, so a drug added later starts a new
    // header.
    if (!prNo3.isEmpty() && !any && !m_deletes.isEmpty()) {
        m_taken.dropsHeader = true;
        out << PrItems::dropEmptyPrescription(v, prNo3, false);
    }
    return out;
}

} // namespace CF
