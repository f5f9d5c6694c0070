/*
 * Holds the therapy page's decisions without widgets: which groups are in use, what a picked,
 * typed or copied row contains, what it costs, and which SQL saves it. Rows enter through pick,
 * loadPlan, addTreeItem, addGroup, addNavel, copyChecked or, for stored ones, SetOpe. ChkDosage
 * judges them and GetSql turns the visible groups into statements without running them.
 * SetSaveTag(Saved) belongs after those statements have succeeded: it moves the model to the
 * stored state using what GetSql noted in m_taken. The save tag of a row and the queue m_deletes
 * carry pending changes between these calls.
 */
#include "prescriptions/Ope_MLogic.h"

#include "core/DbColumns.h"
#include "core/Dates.h"
#include "core/Figures.h"
#include "core/Money.h"
#include "core/PackageWorth.h"
#include "core/Rounding.h"
#include "core/UDMServer.h"
#include "knowledge/AcuPlan.h"

#include <cmath>

namespace OpeM {

namespace {
// The save tag decides what GetSql does with a row: empty means not stored yet and gives an
// INSERT, "1" means stored and unchanged and gives nothing, "2" means stored and edited and gives
// an UPDATE while the row is unpaid.
const QString kTag1 = QStringLiteral("1");
const QString kTag2 = QStringLiteral("2");

// A whole number above 0 of a cell, else 0.
int positiveInt(const QString &text)
{
    return PrItems::positiveCount(text);
}

// A price cell as every typed figure is read; beyond the money bound it is a number too large.
Figures::Fault priceFault(const QString &text)
{
    // The bounds run from minus to plus the money maximum, so a negative figure is not a fault by
    // itself. The kind of fault matters to callers: isNumber looks only at whether the text can be
    // read, and ChkDosage reports the size faults with their own message.
    return Figures::read(text, {-Money::kMaxAmount, true, Money::kMaxAmount, true, 15}).fault;
}

bool isNumber(const QString &text)
{
    // A figure that is too large or too small still counts as a number here. ChkDosage relies on
    // this to tell an unreadable price from one that is out of range.
    const Figures::Fault f = priceFault(text);
    return f != Figures::Fault::NotNumber && f != Figures::Fault::TooPrecise;
}

// The usage a row is stored with: its group's, or its own while the group names none (rows stored with
// different usages).
const QString &rowUsage(const Group &grp, const Row &r)
{
    return grp.usage.isEmpty() ? r[ColUseway] : grp.usage;
}

// A price as the list's "0.0" pattern shows it; two decimals when it has cents.
QString oneDecimal(double v)
{
    // The extra decimal appears only when rounding to one place would lose something: 12.5 is the
    // same at one and two places and keeps one, while 12.55 would become 12.6 and so keeps two.
    return Rounding::round(v, 1) == Rounding::round(v, 2) ? Rounding::format(v, 1) : Rounding::format(v, 2);
}

// A stored price at full precision (a reload never rewrites it).
QString fullText(double v)
{
    return QString::number(v, 'g', 15);
}

QVariant integer(const QString &text)
{
    // These values are bound to numeric columns, so text that does not parse, blank included,
    // becomes the number 0 instead of being passed on as text.
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(0);
}
} // namespace

QStringList titles()
{
    return {QStringLiteral("穴位"), QStringLiteral("数量"), QStringLiteral("单位"), QStringLiteral("单价"),
            QStringLiteral("优惠"), QStringLiteral("现价"), QStringLiteral("备注"), QStringLiteral("操作方法")};
}

QStringList dayItems()
{
    QStringList out;
    for (int i = 1; i <= 15; ++i)
        out << QString::number(i);
    return out;
}

QStringList fqItems()
{
    return {QStringLiteral("一天1次"), QStringLiteral("一天2次"), QStringLiteral("两天1次"),
            QStringLiteral("三天1次"), QStringLiteral("一周1次"), QStringLiteral("一周2次")};
}

// usageForItem compares a group's usage with these exact texts. A usage missing from the list is
// taken as left over from an earlier item and is reset, so changing a wording here also changes
// which usages survive there.
QStringList usageItems()
{
    return {QStringLiteral("毫针刺法"),
            QStringLiteral("电针疗法"),
            QStringLiteral("艾灸疗法"),
            QStringLiteral("脐针灸30分钟，每次留针30分钟"),
            QStringLiteral("脐针灸60分钟，每次留针30分钟"),
            QStringLiteral("脐针灸90分钟，每次留针30分钟"),
            QStringLiteral("温针灸30分钟，每次留针30分钟"),
            QStringLiteral("温针灸60分钟，每次留针30分钟"),
            QStringLiteral("倒马针灸30分钟，每次留针30分钟")};
}

// ---------------------------------------------------------------------------------------------
// Group

void Group::setRowCount(int n)
{
    // Row 0 holds no item: the loops over items start at index 1 and a count of 3 leaves two
    // usable rows. At least row 0 therefore has to remain, whatever count is asked for.
    n = qMax(1, n);
    while (rows.size() < n)
        rows.append(Row());
    while (rows.size() > n)
        rows.removeLast();
}

int Group::firstEmptyName() const
{
    for (int i = 1; i < rows.size(); ++i)
        if (!rows[i].named())
            return i;
    return -1;
}

int Group::firstEmptyItem() const
{
    // Unlike firstEmptyName, this also finds a row where a name was typed but no item was picked,
    // so addTreeItem may overwrite such a row.
    for (int i = 1; i < rows.size(); ++i)
        if (!rows[i].hasItem())
            return i;
    return -1;
}

int Group::firstEmptyNum() const
{
    for (int i = 1; i < rows.size(); ++i)
        if (rows[i][ColNum].isEmpty())
            return i;
    return -1;
}

int Group::targetRow()
{
    // A new row is appended when each one has a name, so the index returned is valid and at least
    // 1. The append may move the rows in memory; take a reference to a row only after this call.
    int r = firstEmptyName();
    if (r < 0) {
        rows.append(Row());
        r = int(rows.size()) - 1;
    }
    return r;
}

int Group::namedCount() const
{
    int n = 0;
    for (int i = 1; i < rows.size(); ++i)
        n += rows[i].named() ? 1 : 0;
    return n;
}

QStringList Group::names() const
{
    QStringList out;
    for (int i = 1; i < rows.size(); ++i)
        if (rows[i].named())
            out << rows[i][ColName];
    return out;
}

// ---------------------------------------------------------------------------------------------
// Prices, search, packages

QString money(double v)
{
    return Money::text(v);
}

QString shownCell(const Row &r, int col)
{
    // Only the three price columns are formatted. Text that is not a number is shown as it stands,
    // so the user sees the entry that ChkDosage will refuse.
    if ((col == ColPrice || col == ColDis || col == ColRec) && isNumber(r[col]))
        return money(r[col].trimmed().toDouble());
    return r[col];
}

double sessionWorth(const Row &r, int days)
{
    // A session uses quantity x days of the package: 2 a day for 5 days draws 10 uses. The product
    // is formed in 64 bits and capped at 1000000 before it is narrowed to int, so a huge typed
    // quantity cannot wrap round to a small or negative one.
    const qint64 k = qint64(positiveInt(r[ColNum])) * days;
    return PackageWorth::draw(PrItems::numberOr0(r[ColPerUse]), positiveInt(r[ColRemain]),
                              PrItems::numberOr0(r[ColLeftWorth]), int(qMin<qint64>(k, 1000000)));
}

namespace {
// A package session shows what a use of it is worth, no discount: paid by the package.
void showSession(Row &r, int days)
{
    // With no valid quantity or no days there is nothing to divide by, so the row keeps the prices
    // it last showed until a usable figure arrives.
    const qint64 k = qint64(positiveInt(r[ColNum])) * days;
    if (k <= 0)
        return;
    // The worth of the whole session is spread over its uses: a worth of 100 for 4 uses shows 25
    // as both price and current price.
    r[ColPrice] = r[ColRec] = money(sessionWorth(r, days) / double(k));
    r[ColDis] = money(0);
}
} // namespace

double rowFee(const Row &r, int days)
{
    // The order of the cases matters. A paid row answers with the amount it was stored with, or 0
    // once refunded, so later price or day changes cannot alter it. An unsaved package row is
    // worth its share of the package. Other rows cost days x quantity x current price, rounded to
    // a whole amount: 3 days x 1 x 12.4 = 37.2 gives 37.
    if (r.paid())
        return r.refunded() ? 0 : PrItems::numberOr0(r[ColStoredSum]);
    if (r.packagePaid() && !r.stored())
        return sessionWorth(r, days);
    return Rounding::round(double(days) * positiveInt(r[ColNum]) * PrItems::numberOr0(r[ColRec]), 0);
}

Prices specialPrice(double price, const QString &disPrice, const QString &disDt2, const QDate &today,
                    bool wholeListPrice)
{
    // The special price is the price to pay, not the reduction: a list price of 100 with a special
    // price of 80 gives a discount of 20 and a current price of 80. It counts through its last
    // day, since only the dates are compared. A blank or unreadable end date, or a special price
    // of 0, leaves the list price in force.
    Prices p;
    p.price = wholeListPrice ? money(price) : oneDecimal(price);
    bool ok = false;
    const QDateTime end = disDt2.trimmed().isEmpty() ? QDateTime() : Dates::FormatDate(disDt2, &ok);
    const double dis = PrItems::numberOr0(disPrice);
    if (ok && end.isValid() && end.date() >= today && dis != 0) {
        p.dis = money(price - dis);
        p.rec = money(dis);
    } else {
        p.dis = QStringLiteral("0");
        p.rec = wholeListPrice ? money(price) : oneDecimal(price);
    }
    return p;
}

QList<TAliease> SearchOpe(const TObjList<TAliease> &priceList, const QString &text, SearchScope scope)
{
    QList<TAliease> out;
    // Blank text gives no hits instead of the whole list. The entries are copied into the result,
    // so a hit stays usable independently of the price list, and the scan stops as soon as
    // kMaxHits are found.
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return out;
    for (int i = 0; i < priceList.count() && out.size() < kMaxHits; ++i) {
        const TAliease *e = priceList.object(i);
        if (!e || e->classId != QLatin1String("3"))
            continue;
        if (!e->pinyin.contains(t, Qt::CaseInsensitive) && !e->name.contains(t, Qt::CaseInsensitive))
            continue;
        // An entry with ids is a plan made of other items; one without is a single item. AdjustAcu
        // uses the same distinction the other way round.
        if (scope == SearchScope::PlansOnly && e->ids.isEmpty())
            continue;
        out << *e;
    }
    return out;
}

std::optional<Package> GetPackage(TDMServer &dm, int patId, const QString &itemId)
{
    // Of several paid packages for the item that still have uses, the one with the lowest id is
    // taken, so an older row is used up before the next. No match and a failed read both give
    // nullopt, and a caller cannot tell them apart.
    const auto r = PackageWorth::read(dm, QStringLiteral("p.patid = ? AND p.itemid = ? AND p.feeState = ? AND p.distimes > 0 "
                                                         "ORDER BY p.id LIMIT 1"),
                                      {patId, integer(itemId), stored(FeeState::Paid)});
    if (!r || r->isEmpty())
        return std::nullopt;
    const PackageWorth::Package &k = r->first();
    return Package{k.id, k.left, k.per(), k.leftWorth()};
}

std::optional<StoredPlan> ReadPlan(TDMServer &dm, const QString &planName)
{
    bool ok = false;
    // The name is searched for in its encrypted form, which works only as long as the cipher gives
    // the same text for the same name.
    const QString enc = dm.cipher().EnCrypt(planName, &ok);
    if (!ok)
        return std::nullopt;
    const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT aid, ids, content1, adjust FROM ope WHERE name2 = ? "
                                                       "AND class = ? ORDER BY aid LIMIT 1"),
                                        {enc, kPlanClass});
    if (!r || r->rowCount() == 0)
        return std::nullopt;
    // The two encrypted fields are judged separately: one that cannot be decrypted is blanked and
    // the other is still returned. The adjust column is read without decryption. A plan can
    // therefore come back with empty ids, which is different from nullopt.
    bool okIds = false, okContent = false;
    const DbColumns c(*r);
    StoredPlan p;
    p.ids = dm.cipher().DeCrypt(c.text(0, "ids"), &okIds);
    p.content = dm.cipher().DeCrypt(c.text(0, "content1"), &okContent);
    if (!okIds)
        p.ids.clear();
    if (!okContent)
        p.content.clear();
    p.adjust = c.text(0, "adjust");
    return p;
}

std::optional<QList<ClassItem>> ReadClassItems(TDMServer &dm, const QString &cls)
{
    // A failed query gives nullopt, while a class without items gives an empty list. A row whose
    // name cannot be decrypted, or is empty, is skipped and does not spoil the rest.
    const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT aid, opeId, name2, price, disPrice, disDt1, disDt2, times "
                                                       "FROM ope WHERE class = ? ORDER BY opeId"),
                                        {cls});
    if (!r)
        return std::nullopt;
    QList<ClassItem> out;
    const DbColumns c(*r);
    for (int i = 0; i < r->rowCount(); ++i) {
        bool ok = false;
        ClassItem it;
        it.name = dm.cipher().DeCrypt(c.text(i, "name2"), &ok);
        if (!ok || it.name.isEmpty())
            continue;
        it.aid = c.text(i, "aid");
        it.opeId = c.text(i, "opeId");
        it.price = c.toDouble(i, "price");
        it.disPrice = c.toDouble(i, "disPrice");
        it.disDt2 = c.text(i, "disDt2");
        it.times = c.toInt(i, "times");
        out << it;
    }
    return out;
}

std::optional<QHash<QString, QString>> storedRowIds(TDMServer &dm, const QString &outpatNum, const QString &prNo)
{
    // The key is group ordinal and item id, for example "2:153", and attachRowIds builds the same
    // one. Rows are read in id order and insert overwrites, so if a key occurs twice the highest
    // row id wins.
    const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT id, itemId, grpNo1 FROM his_item WHERE outpatNum = ? AND "
                                                       "prNo = ? AND grpNo = 4 ORDER BY id"),
                                        {outpatNum, prNo});
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QHash<QString, QString> ids;
    for (int i = 0; i < r->rowCount(); ++i)
        ids.insert(c.text(i, "grpNo1") + QLatin1Char(':') + c.text(i, "itemId"), c.text(i, "id"));
    return ids;
}

// ---------------------------------------------------------------------------------------------
// TherapyPlan: layout state

TherapyPlan::TherapyPlan()
{
    Init(PageMode::Main);
}

void TherapyPlan::Init(PageMode mode)
{
    OpeTag = mode;
    // Each group starts with row 0 and two free rows, but only group 1 is shown; the others wait
    // hidden until GetOpe_MModFra or GetOpe_MModFra_1 brings them in. Queued deletes and the notes
    // of the last GetSql go too, so nothing of an earlier prescription can reach the next save.
    for (int i = 1; i <= kGroups; ++i) {
        Group &grp = group(i);
        grp = Group();
        grp.OpeIdx = i;
        grp.setRowCount(3);
        grp.visible = i == 1;
        grp.titleButtons = i == 1 && isMain();
    }
    prno.clear();
    SaveFlag = SaveState::New;
    m_deletes.clear();
    m_taken = {};
}

void TherapyPlan::Clear()
{
    const Group fresh;
    // Hidden groups get only their default choices back. Their old rows may stay, because both
    // functions that show a hidden group replace it with a fresh one first. Group 1 keeps its
    // place and its number of rows, with the cells blanked.
    for (int i = 1; i <= kGroups; ++i) {
        Group &grp = group(i);
        // An empty page starts from the default choices, never from the last patient's.
        grp.days = fresh.days;
        grp.fq = fresh.fq;
        grp.usage = fresh.usage;
        if (grp.visible) {
            grp.grpNo = -1;
            grp.title.clear();
            grp.oper.clear();
            grp.checked = false;
            for (Row &r : grp.rows)
                r.clear();
            grp.addShown = true;
        }
        if (i > 1)
            grp.visible = false;
    }
    prno.clear();
    SaveFlag = SaveState::New;
    m_deletes.clear();
    m_taken = {};
}

void TherapyPlan::forgetStored()
{
    // The rows keep their items and prices but lose their link to the database, so the next GetSql
    // inserts them as new ones. The delete queue has to go as well, or that save would still
    // remove rows of the prescription being left behind.
    prno.clear();
    m_deletes.clear();
    m_taken = {};
    for (int i = 1; i <= kGroups; ++i)
        for (Row &r : group(i).rows) {
            r[ColSaveTag].clear();
            r[ColRowId].clear();
            r[ColPrNo].clear();
            r[ColOutpat].clear();
            r[ColFeeState].clear();
        }
}

void TherapyPlan::Clear_1()
{
    forgetStored();
    SaveFlag = SaveState::New;
}

Group *TherapyPlan::GetOpe_MModFra(bool titleButtons)
{
    // A visible group with nothing picked in row 1 is used before another one is shown. Its rows,
    // title and operation text are left as they are, so callers must fill or replace what they
    // need. Setting grpNo to -1 cuts its tie to a stored group number.
    for (int i = 1; i <= kGroups; ++i) {
        Group &grp = group(i);
        if (grp.visible && !grp.hasItemInRow1()) {
            grp.grpNo = -1;
            return &grp;
        }
    }
    for (int i = 1; i <= kGroups; ++i) {
        Group &grp = group(i);
        if (grp.visible)
            continue;
        // The group is rebuilt so that no old rows, title or check mark come back, but the days,
        // frequency and usage set on it are carried over. An empty usage is not carried over,
        // which leaves the default in place. When all groups are visible the result is null, and
        // callers must expect that.
        const int idx = grp.OpeIdx;
        const QString days = grp.days, fq = grp.fq, usage = grp.usage;
        grp = Group();
        grp.OpeIdx = idx;
        grp.days = days;
        grp.fq = fq;
        if (!usage.isEmpty())
            grp.usage = usage;
        grp.setRowCount(3);
        grp.titleButtons = titleButtons;
        grp.visible = true;
        return &grp;
    }
    return nullptr;
}

Group *TherapyPlan::GetOpe_MModFra_1(int grpNo)
{
    // Rows with the same stored group number have to land in the same group. A visible group with
    // number -1 is unclaimed and also accepts the row; SetOpe then gives it the number, so later
    // rows of that group find it again. The lowest index of either kind wins.
    for (int i = 1; i <= kGroups; ++i) {
        Group &grp = group(i);
        if (grp.visible && (grp.grpNo == grpNo || grp.grpNo == -1))
            return &grp;
    }
    for (int i = 1; i <= kGroups; ++i) {
        Group &grp = group(i);
        if (!grp.visible) {
            const int idx = grp.OpeIdx;
            grp = Group();
            grp.OpeIdx = idx;
            grp.setRowCount(3);
            grp.visible = true;
            return &grp;
        }
    }
    return nullptr;
}

bool TherapyPlan::chk(const QString &id) const
{
    // An empty id means no item was picked, and such rows must not count as duplicates of each
    // other. Hidden groups are passed over because they may still hold rows from before a Clear.
    if (id.isEmpty())
        return false;
    for (int i = 1; i <= kGroups; ++i) {
        const Group &grp = group(i);
        if (!grp.visible)
            continue;
        for (int r = 1; r < grp.rows.size(); ++r)
            if (grp.rows[r].named() && grp.rows[r][ColItemId] == id)
                return true;
    }
    return false;
}

bool TherapyPlan::ChkReDate(const Group &fra) const
{
    const QStringList theirs = fra.names();
    for (int i = 1; i <= kGroups; ++i) {
        const Group &grp = group(i);
        // A group is recognised as itself by its address. One that belongs to this plan is not
        // compared with itself, while one from another plan, such as a preview, is compared with
        // each visible group. Two shared names are enough to count as a repeat; a single one is
        // not.
        if (!grp.visible || &grp == &fra)
            continue;
        int shared = 0;
        for (const QString &n : grp.names())
            shared += theirs.contains(n) ? 1 : 0;
        if (shared >= 2)
            return true;
    }
    return false;
}

void TherapyPlan::SetOpe_MModFraPnlAdd()
{
    // The search runs from the end, so the add button comes up on the last visible group. The
    // buttons of the other groups are not switched off here.
    for (int i = kGroups; i >= 1; --i) {
        if (group(i).visible) {
            group(i).addShown = true;
            return;
        }
    }
}

int TherapyPlan::ordinalOf(const Group &grp) const
{
    // The number counts visible groups only: with groups 1, 2 and 4 visible, group 4 has ordinal
    // 3. GetSql stores it as grpNo1 and counts in the same way, as does attachRowIds, so the three
    // must stay in step.
    int n = 0;
    for (int i = 1; i <= kGroups; ++i) {
        if (group(i).visible)
            ++n;
        if (&group(i) == &grp)
            return n;
    }
    return 0;
}

void TherapyPlan::queueDelete(const Row &r, int ordinal)
{
    // Only a stored row has something to delete in the database. The identifying cells are copied
    // at this point, so a caller must queue the row before clearing it. The ordinal is kept for
    // rows without a row id, which GetSql finds by item and group.
    if (!r.stored() || !r.hasItem())
        return;
    m_deletes.append({r[ColPrNo].isEmpty() ? prno : r[ColPrNo], r[ColRowId], r[ColItemId], ordinal});
}

// ---------------------------------------------------------------------------------------------
// Edits

namespace {
// A group that holds nothing but a moxibustion item, or an item of massage, cupping, scraping or care
// (熏蒸, 足浴 ...), is not done with needles: its usage says so (the item names its own way), unless the
// user chose one of the list (a usage an earlier item of a reused group named gives way).
void usageForItem(Group &grp, const QString &cls, const QString &name)
{
    // Callers fill the row first, so a count of 1 means that the new item is the only one in the
    // group. In a mixed group the usage stays as it is.
    if (grp.namedCount() != 1)
        return;
    if (!usageItems().contains(grp.usage))
        grp.usage = Group().usage;
    // A usage equal to the default counts as not chosen, even if the user picked it from the list
    // on purpose, and may be replaced below.
    if (grp.usage != Group().usage)
        return;
    if (cls == QStringLiteral("艾灸"))
        grp.usage = QStringLiteral("艾灸疗法");
    else if (cls == QStringLiteral("推拿") || cls == QStringLiteral("拔罐") || cls == QStringLiteral("刮痧")
             || cls == QStringLiteral("护理"))
        grp.usage = name;
}
} // namespace

bool TherapyPlan::pick(Group &grp, int row, const TAliease &e, const QDate &today)
{
    // An item may occur once in the visible groups, so picking it again is refused, even for the
    // row that already holds it. Nothing has been changed when false is returned.
    if (row < 1 || row >= grp.rows.size() || chk(e.id))
        return false;
    Row &r = grp.rows[row];
    if (r.paid())
        return false;
    if (r.stored()) {
        // A stored row is not turned into another item by an update: the old one is queued for
        // deletion and the cleared row, now without a save tag, is inserted as new. The queue
        // reads the cells, so it must come before the clear.
        queueDelete(r, ordinalOf(grp));
        r.clear();
    }
    r[ColName] = e.name;
    r[ColNum] = QStringLiteral("1");
    r[ColUnit] = kUnit;
    const Prices p = specialPrice(e.price, e.disPrice, e.disDt2, today, false);
    r[ColPrice] = p.price;
    r[ColDis] = p.dis;
    r[ColRec] = p.rec;
    r[ColRemark] = e.className;
    r[ColUseway] = e.useway;
    r[ColClass] = e.className;
    r[ColItemId] = e.id;
    // A row that was not stored is overwritten without being cleared, so the package cells of an
    // earlier entry are removed here.
    r[ColRemain].clear();
    r[ColPackageId].clear();
    usageForItem(grp, e.className, e.name);
    return true;
}

bool editable(const Row &r, int col)
{
    // Prices come from the price list (and the special price or the package) only; the remark of a
    // package row is what marks it package-paid.
    switch (col) {
    // Whether the row is paid is not asked here; cellEdited refuses paid rows itself, and other
    // callers have to look at paid() as well.
    case ColName:
    case ColRemark:
        return !r.packagePaid();
    case ColNum:
    case ColUseway:
        return true;
    default:
        return false;
    }
}

bool TherapyPlan::cellEdited(Group &grp, int row, int col, const QString &text)
{
    if (row < 1 || row >= grp.rows.size() || col < 0 || col >= ColCount)
        return false;
    Row &r = grp.rows[row];
    // Typing the package mark as a remark is refused because that text would turn an ordinary row
    // into a package-paid one with no package behind it.
    if (r.paid() || !editable(r, col) || (col == ColRemark && text.trimmed() == kPackagePaid))
        return false;
    const QString before = r[col];
    r[col] = text;
    if (col != ColName) {
        // Only a real change moves a stored row to tag "2"; writing the same text back leaves it
        // at "1" and costs no UPDATE.
        if (r[ColSaveTag] == kTag1 && before != text)
            r[ColSaveTag] = kTag2;
        // The uses drawn depend on the quantity, so the shown price of an unsaved package row is
        // worked out again. A stored one has already drawn its uses and keeps its amounts.
        if (col == ColNum && r.packagePaid() && !r.stored())
            showSession(r, positiveInt(grp.days));
        return false;
    }
    if (r.packagePaid())
        return false;
    if (text != before && r.hasItem()) {
        // Another name: the picked item goes (a stored one with the next save).
        if (r.stored()) {
            // The delete is queued while the row still has its ids; then the link cells are
            // cleared so that the row counts as new. Without that, the next save would update a
            // record that it has just deleted.
            queueDelete(r, ordinalOf(grp));
            for (int c : {ColSaveTag, ColRowId, ColPrNo, ColOutpat, ColFeeState})
                r[c].clear();
        }
        r[ColItemId].clear();
    }
    // True means that a name stands in the row without an item behind it, so one still has to be
    // picked. ChkDosage holds back the save while that is so.
    return !r.hasItem() && !text.trimmed().isEmpty();
}

void TherapyPlan::choiceChanged(Group &grp)
{
    // Days, frequency, usage, title and operation text are stored with each row, so one change at
    // the group makes its stored unpaid rows due for an UPDATE. New days also change how many uses
    // a package session draws, so unsaved package rows get new prices.
    for (int i = 1; i < grp.rows.size(); ++i) {
        Row &r = grp.rows[i];
        if (r[ColSaveTag] == kTag1 && !r.paid())
            r[ColSaveTag] = kTag2;
        if (r.packagePaid() && !r.stored())
            showSession(r, positiveInt(grp.days));
    }
}

// The row is blanked, not taken out, so the indexes of the rows after it stay valid. An empty
// result means that no message is needed, which includes a row number out of range; a paid row is
// left untouched and gives its message.
QString TherapyPlan::deleteRow(Group &grp, int row)
{
    if (row < 1 || row >= grp.rows.size())
        return {};
    Row &r = grp.rows[row];
    if (r.paid())
        return kMsgPaidRow;
    queueDelete(r, ordinalOf(grp));
    r.clear();
    return {};
}

QStringList TherapyPlan::deleteAll(Group &grp)
{
    QStringList msgs;
    // deleteRow keeps the number of rows, so the loop can run forwards. Each paid row stays and
    // adds one message, while the title and operation text are cleared even then.
    for (int i = 1; i < grp.rows.size(); ++i) {
        const QString m = deleteRow(grp, i);
        if (!m.isEmpty())
            msgs << m;
    }
    grp.title.clear();
    grp.oper.clear();
    return msgs;
}

// ---------------------------------------------------------------------------------------------
// Plans, adjustments, tree items, navel points

void TherapyPlan::loadPlan(const QString &planName, const QString &ids,
                           const std::function<double(const QString &)> &price, bool forChild)
{
    // The plan replaces what the page held. After Clear group 1 is visible and empty, so it takes
    // the first parsed group and later ones bring in hidden groups; once no group is free, the
    // rest of the plan is left out.
    Clear();
    for (const QList<AcuPlan::Item> &items : AcuPlan::parse(ids)) {
        Group *grp = GetOpe_MModFra(false);
        if (!grp)
            break;
        grp->addShown = false;
        // The size allows for row 0 and one row per entry. Title and operation entries take no
        // row, so a plan group with both and 5 points gets 8 rows, of which 1 to 5 are filled and
        // 6 and 7 stay free.
        grp->setRowCount(int(items.size()) + 1);
        for (Row &r : grp->rows)
            r.clear();
        int row = 1;
        for (const AcuPlan::Item &it : items) {
            if (it.id == AcuPlan::kTitleId) {
                grp->title = it.text;
            } else if (it.id == AcuPlan::kOperId) {
                grp->oper = it.text;
            } else {
                Row &r = grp->rows[row++];
                r[ColName] = it.text;
                r[ColNum] = QStringLiteral("1");
                r[ColUnit] = kUnit;
                // Without a price function the row shows 0.00, which still passes as a number.
                r[ColPrice] = Rounding::format(price ? price(it.id) : 0.0, 2);
                r[ColDis] = QStringLiteral("0");
                r[ColRec] = r[ColPrice];
                r[ColClass] = kPlanClass;
                r[ColItemId] = it.id;
            }
        }
        if (grp->title.isEmpty())
            grp->title = planName;
        if (forChild)
            grp->oper = AcuPlan::withChildRule(grp->oper);
    }
}

QString TherapyPlan::AdjustAcu(const TObjList<TAliease> &priceList, const QString &text)
{
    // Only the first checked visible group receives the points, even if several are checked.
    Group *grp = nullptr;
    for (int i = 1; i <= kGroups && !grp; ++i)
        if (group(i).visible && group(i).checked)
            grp = &group(i);
    if (!grp)
        return kMsgNoGroup;
    // A row counts as free when its quantity is empty, whatever its name cell says. If none is
    // free one is appended, so the index returned is valid.
    auto nextTarget = [grp](int from) {
        for (int i = from; i < grp->rows.size(); ++i)
            if (grp->rows[i][ColNum].isEmpty())
                return i;
        grp->rows.append(Row());
        return int(grp->rows.size()) - 1;
    };
    int row = nextTarget(1);
    QStringList added;
    for (const QString &point : AcuPlan::adjustPoints(text)) {
        // The scan does not stop at the first match: each single acupoint whose name or pinyin
        // contains the text is added. Items already on the page are skipped, which also keeps two
        // adjustment points from adding the same entry twice.
        for (int i = 0; i < priceList.count(); ++i) {
            const TAliease *e = priceList.object(i);
            if (!e || e->classId != QLatin1String("3") || e->className != kAcuClass || !e->ids.isEmpty())
                continue;
            // This comparison is case-sensitive, unlike the one in SearchOpe, so the text has to
            // match the list's own case.
            if (!e->pinyin.contains(point) && !e->name.contains(point))
                continue;
            if (chk(e->id))
                continue;
            Row &r = grp->rows[row];
            r.clear();
            r[ColName] = e->name;
            r[ColNum] = QStringLiteral("1");
            r[ColUnit] = kUnit;
            r[ColPrice] = oneDecimal(e->price);
            r[ColDis] = QStringLiteral("0");
            r[ColRec] = r[ColPrice];
            r[ColRemark] = e->className;
            r[ColClass] = e->className;
            r[ColUseway] = e->useway;
            r[ColItemId] = e->id;
            added << e->name;
            // The next free row is found right after each addition, so the group ends with at
            // least one free row.
            row = nextTarget(row + 1);
        }
    }
    grp->oper = AcuPlan::notePregnancyPoints(grp->oper, planText, added);
    return {};
}

bool TherapyPlan::copyChecked(const TherapyPlan &preview, const QString &planName)
{
    // The check comes before any change, so a false result leaves this plan as it was. True says
    // only that something was checked, not that each checked group found a place.
    bool any = false;
    for (int i = 1; i <= kGroups; ++i)
        any = any || (preview.group(i).visible && preview.group(i).checked);
    if (!any)
        return false;
    // Stored unpaid rows are marked as changed, so the next save writes them again with the group
    // ordinals that hold after the copy.
    for (int i = 1; i <= kGroups; ++i)
        for (Row &r : group(i).rows)
            if (r.named() && r.hasItem() && r[ColSaveTag] == kTag1 && !r.paid())
                r[ColSaveTag] = kTag2;
    for (int i = 1; i <= kGroups; ++i) {
        const Group &src = preview.group(i);
        // A checked group is passed over unless its first row has a picked item; later rows are
        // not looked at for this.
        if (!src.visible || !src.checked || src.rows.size() < 2 || !src.rows[1].named() || !src.rows[1].hasItem())
            continue;
        Group *dst = GetOpe_MModFra(true);
        if (!dst)
            break;
        dst->checked = true;
        dst->addShown = false;
        dst->title = planName;
        dst->oper = src.oper;
        dst->days = src.days;
        dst->fq = src.fq;
        dst->usage = src.usage;
        // The rows are built apart and then replace the target's, starting with the blank row 0.
        // Unnamed rows are dropped, so gaps in the preview close up. Columns not listed below stay
        // blank in the copy.
        QList<Row> rows{Row()};
        for (int r = 1; r < src.rows.size(); ++r) {
            if (!src.rows[r].named())
                continue;
            Row out;
            for (int c : {0, 1, 2, 3, 4, 5, 6, 8, 10})
                out[c] = src.rows[r][c];
            rows << out;
        }
        dst->rows = rows;
    }
    SetOpe_MModFraPnlAdd();
    return true;
}

bool TherapyPlan::addTreeItem(const TreeItem &item, const std::optional<Package> &package, const QDate &today)
{
    Group *grp = GetOpe_MModFra(true);
    // A refusal covers three cases that the caller cannot tell apart: no free group, an item
    // without an id, and an item that is already on the page.
    if (!grp || item.opeId.isEmpty() || chk(item.opeId))
        return false;
    int row = grp->firstEmptyItem();
    if (row < 0) {
        grp->rows.append(Row());
        row = int(grp->rows.size()) - 1;
    }
    Row &r = grp->rows[row];
    r.clear();
    r[ColName] = item.name;
    r[ColNum] = QStringLiteral("1");
    r[ColUnit] = kUnit;
    if (package && package->remaining > 0) {
        // One use per session; the therapist raises it when a session takes more. Paid by the package:
        // the session is worth what the package received for it, whatever the list price.
        r[ColRemark] = kPackagePaid;
        // These cells must be filled before showSession runs, because sessionWorth reads them from
        // the row. The two worths are kept at 15 digits, so the amount saved later does not start
        // from figures already rounded for display.
        r[ColRemain] = QString::number(package->remaining);
        r[ColPackageId] = QString::number(package->id);
        r[ColPerUse] = fullText(package->perPrice);
        r[ColLeftWorth] = fullText(package->leftWorth);
        showSession(r, positiveInt(grp->days));
    } else {
        // Tree items keep the cents of their list price, whereas pick shows one decimal where that
        // is exact.
        const Prices p = specialPrice(item.price, fullText(item.disPrice), item.disDt2, today, true);
        r[ColPrice] = p.price;
        r[ColDis] = p.dis;
        r[ColRec] = p.rec;
    }
    r[ColClass] = item.cls;
    r[ColItemId] = item.opeId;
    usageForItem(*grp, item.cls, item.name);
    return true;
}

bool TherapyPlan::addGroup(const TherapyGroup &tg)
{
    Group *grp = GetOpe_MModFra(true);
    if (!grp)
        return false;
    grp->title = tg.title;
    grp->oper = tg.oper;
    // An empty choice means that the source names none, so the group keeps the one it has.
    if (!tg.days.isEmpty())
        grp->days = tg.days;
    if (!tg.fq.isEmpty())
        grp->fq = tg.fq;
    if (!tg.usage.isEmpty())
        grp->usage = tg.usage;
    QList<Row> rows{Row()};
    for (const TherapyRow &t : tg.rows) {
        // Nameless rows and items already on the page are dropped silently, so the group may end
        // up with fewer rows than it was given, or with none. It still returns true then.
        if (t.name.isEmpty() || chk(t.itemId))
            continue;
        Row r;
        r[ColName] = t.name;
        r[ColNum] = t.num;
        r[ColUnit] = t.unit;
        r[ColPrice] = t.price;
        r[ColDis] = t.dis;
        r[ColRec] = t.rec;
        r[ColRemark] = t.remark;
        r[ColClass] = t.cls;
        r[ColItemId] = t.itemId;
        rows << r;
    }
    // Row 0 and at least two usable rows remain even when nothing was taken over, as in a fresh
    // group.
    while (rows.size() < 3)
        rows << Row();
    grp->rows = rows;
    SetOpe_MModFraPnlAdd();
    return true;
}

void TherapyPlan::addNavel(int idx, const QString &id, const QString &name, double price)
{
    if (idx < 1 || idx > kGroups)
        return;
    Group &grp = group(idx);
    // targetRow may append a row, so it is called before the reference is taken. The item goes
    // into the group named by idx whether or not that group is visible.
    Row &r = grp.rows[grp.targetRow()];
    r.clear();
    r[ColName] = name;
    r[ColNum] = QStringLiteral("1");
    r[ColUnit] = kUnit;
    r[ColPrice] = Rounding::format(price, 2);
    r[ColDis] = QStringLiteral("0");
    r[ColRec] = r[ColPrice];
    r[ColItemId] = id;
}

void TherapyPlan::removeItem(int idx, const QString &id)
{
    if (idx < 1 || idx > kGroups)
        return;
    Group &grp = group(idx);
    // Only the first row with this id goes. The message of deleteRow is not passed on, so a paid
    // row simply stays.
    for (int i = 1; i < grp.rows.size(); ++i)
        if (grp.rows[i][ColItemId] == id) {
            deleteRow(grp, i);
            return;
        }
}

// ---------------------------------------------------------------------------------------------
// Check, fee, record text, save

QString TherapyPlan::ChkDosage() const
{
    for (int i = 1; i <= kGroups; ++i) {
        const Group &grp = group(i);
        if (!grp.visible)
            continue;
        // The first problem found is returned and ends the check; an empty text means that the
        // page can be saved. Paid rows go through the same tests as the others, but hidden groups
        // do not.
        for (int k = 1; k < grp.rows.size(); ++k) {
            const Row &r = grp.rows[k];
            // Every named row: the save writes picked rows, so a typed name it could not write stops it.
            if (!r.named())
                continue;
            if (!r.hasItem())
                return PrItems::notListed(r[ColName]);
            const int days = positiveInt(grp.days);
            if (days == 0)
                return kMsgDays;
            // Blank text, words and negative figures all read as 0, so one message covers them.
            const int num = positiveInt(r[ColNum]);
            if (num == 0)
                return kMsgNum;
            if (num > kMaxNum)
                return kMsgNum30;
            if (r.packagePaid() && !r.stored()) {
                // The package is drawn by quantity x days; without a package row nothing can be drawn.
                if (r[ColPackageId].isEmpty())
                    return kMsgPackage;
                // With 2 a day for 5 days the session needs 10 uses, so a package with 8 left is
                // refused. The product is 64-bit so that it cannot overflow. A stored row is
                // exempt because its uses were drawn when it was saved.
                if (!r[ColRemain].isEmpty() && qint64(num) * days > r[ColRemain].toLongLong())
                    return kMsgPackage;
            }
            if (!isNumber(r[ColPrice]))
                return kMsgPrice;
            if (!isNumber(r[ColDis]))
                return kMsgDis;
            if (!isNumber(r[ColRec]))
                return kMsgRec;
            // The tests above have ruled out unreadable text but let figures beyond the money
            // bounds through; those are caught here.
            for (int col : {ColPrice, ColDis, ColRec})
                if (const Figures::Fault f = priceFault(r[col]); f == Figures::Fault::TooLarge || f == Figures::Fault::TooSmall)
                    return Money::kMsgTooLarge;
        }
    }
    return {};
}

double TherapyPlan::CalaFee(int *count) const
{
    double sum = 0;
    int n = 0;
    for (int i = 1; i <= kGroups; ++i) {
        const Group &grp = group(i);
        if (!grp.visible)
            continue;
        // Each row is rounded before it is added, so the total equals the sum of the amounts that
        // GetSql stores. Adding first and rounding once could differ from that. The count pointer
        // may be null.
        const int days = positiveInt(grp.days);
        for (int k = 1; k < grp.rows.size(); ++k) {
            const Row &r = grp.rows[k];
            if (!r.counted())
                continue;
            ++n;
            // As the save stores the row's amount, or as it was stored.
            sum += rowFee(r, days);
        }
    }
    if (count)
        *count = n;
    return sum;
}

QString TherapyPlan::GetPr() const
{
    QStringList out;
    // Each row reads as name, space, quantity and unit. The quantity is the one shown in the grid,
    // not multiplied by the days.
    for (int i = 1; i <= kGroups; ++i) {
        const Group &grp = group(i);
        if (!grp.visible)
            continue;
        for (int k = 1; k < grp.rows.size(); ++k)
            if (grp.rows[k].counted())
                out << grp.rows[k][ColName] + QLatin1Char(' ') + grp.rows[k][ColNum] + grp.rows[k][ColUnit];
    }
    return out.join(QStringLiteral("，"));
}

QList<SqlStatement> TherapyPlan::GetSql(const PrItems::Visit &v)
{
    QList<SqlStatement> out;
    // The model's rows and queue are not changed here. m_taken only notes what these statements
    // cover, and a second call starts the notes again, so a failed save can be repeated without
    // losing a delete.
    m_taken = {};
    m_taken.valid = true;
    m_taken.deletes = int(m_deletes.size());
    const bool makes = prno.isEmpty();
    // A prescription without a number gets the visit's number with "4" added; an existing one
    // keeps its own.
    const QString P = makes ? v.prNo + QStringLiteral("4") : prno;
    m_taken.prNo = P;
    const QVariant today = PrItems::dayValue(v.today);

    for (const Stored &d : m_deletes) {
        SqlStatement s;
        // The condition feeState = 0 keeps a row that was paid in the meantime from being deleted:
        // the statement then matches nothing, and ExactlyOne marks that as not acceptable.
        s.sql = QStringLiteral("DELETE FROM his_item WHERE outpatNum = ? AND prNo = ? AND grpNo = 4 AND feeState = 0 AND ");
        s.values = {v.outpatNum, d.prNo};
        // The row id names the record exactly. Without it the item and the group ordinal at the
        // time of queueing have to do, and that ordinal may differ from the group's present one.
        if (!d.rowId.isEmpty()) {
            s.sql += QStringLiteral("id = ?");
            s.values << integer(d.rowId);
        } else {
            s.sql += QStringLiteral("itemId = ? AND grpNo1 = ?");
            s.values << integer(d.itemId) << d.grpNo1;
        }
        s.guard = SqlStatement::ExactlyOne;
        out << s;
    }

    bool reopened = false, headerReset = false, anyRow = false;
    int inserts = 0, packageInserts = 0;
    // Several rows can call for the visit to be reopened, but the statements for it go out once.
    auto reopen = [&] {
        if (!reopened) {
            out << PrItems::reopen(v);
            reopened = true;
        }
    };
    int ordinal = 0;
    for (int i = 1; i <= kGroups; ++i) {
        const Group &grp = group(i);
        if (!grp.visible)
            continue;
        ++ordinal;
        const int days = positiveInt(grp.days);
        for (int k = 1; k < grp.rows.size(); ++k) {
            const Row &r = grp.rows[k];
            if (!r.named() || !r.hasItem())
                continue;
            anyRow = true;
            // The database holds the total over all days: quantity 3 for 5 days is stored as 15.
            // SetOpe divides by the days again when it loads the row.
            const qint64 itemNum = qint64(positiveInt(r[ColNum])) * days;
            const bool pkg = r.packagePaid() && r[ColSaveTag].isEmpty();
            // A package session: worth what the package received for its uses, to the cent, no discount.
            const double itemSum = pkg ? sessionWorth(r, days) : rowFee(r, days);
            // The price per use follows from the session's worth, so price x number gives back the
            // stored sum. The test for a number above 0 avoids a division by zero.
            const double rec = pkg && itemNum > 0 ? itemSum / double(itemNum) : PrItems::numberOr0(r[ColRec]);
            const double price = pkg ? rec : PrItems::numberOr0(r[ColPrice]);
            const double dis = pkg ? 0 : PrItems::numberOr0(r[ColDis]);
            if (r[ColSaveTag].isEmpty()) {
                if (pkg) {
                    // The uses are drawn before the row is inserted. The condition distimes >= ?
                    // tests the database and not what the page read: if another session has used
                    // the package since, no row matches and the count cannot fall below 0.
                    SqlStatement draw;
                    draw.sql = QStringLiteral("UPDATE ope_package_pat SET distimes = distimes - ? WHERE id = ? AND patid = ? "
                                              "AND feeState = 1 AND distimes >= ?");
                    draw.values = {itemNum, integer(r[ColPackageId]), v.patId, itemNum};
                    draw.guard = SqlStatement::ExactlyOne;
                    out << draw;
                }
                SqlStatement ins;
                QString cols = QStringLiteral(
                    "shopid, outpatNum, prNo, grpName, itemId, itemName, itemUnit, itemBigUnit, itemNum, itemPrice, "
                    "itemDisPrice, itemRecPrice, itemRemark, itemSum, remark, prType, grpNo, grpNo1, planName, days, fq, "
                    "useway, drId, wrDate");
                // prType and grpNo are fixed as 2 and 4 in the text, so 24 columns take 22 bound
                // values. A new column must be added at the same place in the columns, the marks
                // and the values.
                QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 2, 4, ?, ?, ?, ?, ?, ?, ?");
                ins.values = {v.shopId, v.outpatNum, P, r[ColClass], integer(r[ColItemId]), r[ColName], r[ColUnit],
                              r[ColUnit], itemNum, price, dis, rec, r[ColRemark], itemSum, grp.oper, ordinal, grp.title,
                              days, grp.fq, rowUsage(grp, r), v.drId, today};
                // A package session is stored as paid at once and keeps its package id, which
                // links it to the row it drew on.
                if (pkg) {
                    cols += QStringLiteral(", feeState, packageId");
                    marks += QStringLiteral(", 1, ?");
                    ins.values << integer(r[ColPackageId]);
                }
                ins.sql = QStringLiteral("INSERT INTO his_item (%1) VALUES (%2)").arg(cols, marks);
                ins.guard = SqlStatement::ExactlyOne;
                out << ins;
                // The session that takes the last use takes what remains, whatever the page read.
                if (pkg)
                    out << PackageWorth::lastUseStatements(integer(r[ColPackageId]).toLongLong(),
                                                           PrItems::numberOr0(r[ColPerUse]));
                ++inserts;
                if (pkg) {
                    ++packageInserts;
                } else {
                    // Only an unpaid row leaves something to collect, so a package row does not
                    // reopen the visit.
                    if (v.saveFlag == SaveState::Stored)
                        reopen();
                    if (!makes && !headerReset) {
                        // An unpaid row under a header that a package paid: the header is open again.
                        out << SqlStatement{QStringLiteral("UPDATE his_item_lst SET feeState = 0 WHERE outpatNum = ? AND "
                                                           "prNo = ? AND prType = 2 AND feeState = 1"),
                                            {v.outpatNum, P}};
                        headerReset = true;
                    }
                }
            } else if (r[ColSaveTag] == kTag2 && !r.paid()) {
                // The update is limited to feeState = 0, so a row paid since it was loaded stays
                // as it is and the statement matches nothing. It looks in the prescription the row
                // came from, which may differ from the page's own.
                SqlStatement u;
                u.sql = QStringLiteral("UPDATE his_item SET itemPrice = ?, itemDisPrice = ?, itemRecPrice = ?, itemNum = ?, "
                                       "itemSum = ?, fq = ?, days = ?, useway = ?, grpNo1 = ?, planName = ?, remark = ? "
                                       "WHERE outpatNum = ? AND prNo = ? AND grpNo = 4 AND feeState = 0 AND ");
                u.values = {PrItems::numberOr0(r[ColPrice]), PrItems::numberOr0(r[ColDis]), rec, itemNum, itemSum, grp.fq,
                            days, rowUsage(grp, r), ordinal, grp.title, grp.oper, v.outpatNum,
                            r[ColPrNo].isEmpty() ? P : r[ColPrNo]};
                if (!r[ColRowId].isEmpty()) {
                    u.sql += QStringLiteral("id = ?");
                    u.values << integer(r[ColRowId]);
                } else {
                    u.sql += QStringLiteral("itemId = ? AND grpNo1 = ?");
                    // Without a row id the record is looked up under the group number it was
                    // loaded with, because the ordinal may have moved: a group loaded as 3 that
                    // now comes second is found by 3 and written back as 2.
                    u.values << integer(r[ColItemId]) << (grp.grpNo > 0 ? grp.grpNo : ordinal);
                }
                u.guard = SqlStatement::ExactlyOne;
                out << u;
                reopen();
            }
        }
    }
    // The header is written only with a first row. It counts as paid when all new rows came from
    // packages: 2 inserts with 1 from a package give 0, with both give 1.
    if (makes && inserts > 0) {
        SqlStatement h;
        h.sql = QStringLiteral("INSERT INTO his_item_lst (shopid, outpatNum, prNo, patid, drId, prType, feeState, wrDate) "
                               "VALUES (?, ?, ?, ?, ?, 2, ?, ?)");
        h.values = {v.shopId, v.outpatNum, P, v.patId, v.drId, packageInserts == inserts ? 1 : 0, today};
        h.guard = SqlStatement::ExactlyOne;
        out << h;
    }
    // When an existing prescription has lost its last row its header goes too. The flag tells
    // SetSaveTag to forget the number, so the next row starts a new prescription.
    if (!makes && !anyRow && !m_deletes.isEmpty()) {
        m_taken.dropsHeader = true;
        out << PrItems::dropEmptyPrescription(v, prno, false);
    }
    // Nothing was stored under the new number, so it is withdrawn; otherwise SetSaveTag would
    // adopt it and later saves would take the header as existing.
    if (makes && inserts == 0)
        m_taken.prNo.clear();
    return out;
}

void TherapyPlan::SetSaveTag(SaveTag tag)
{
    // Any tag other than Saved cuts the rows loose from the database, so they are inserted again
    // by the next save.
    if (tag != SaveTag::Saved) {
        forgetStored();
        return;
    }
    if (m_taken.valid) {
        if (m_taken.dropsHeader)
            prno.clear();
        else if (prno.isEmpty())
            prno = m_taken.prNo;
        // Only the deletes that GetSql handed out are dropped, and they stand at the front because
        // new ones are appended. A row deleted after GetSql ran therefore stays queued for the
        // next save.
        m_deletes.erase(m_deletes.begin(), m_deletes.begin() + qMin(m_taken.deletes, int(m_deletes.size())));
    }
    m_taken = {};
    for (int i = 1; i <= kGroups; ++i) {
        Group &grp = group(i);
        if (!grp.visible)
            continue;
        for (int k = 1; k < grp.rows.size(); ++k) {
            Row &r = grp.rows[k];
            if (!r.named() || !r.hasItem())
                continue;
            // This must happen before the tag is set, since the empty tag is what marks a session
            // stored just now. GetSql wrote it as paid, so the row takes over the same sum and
            // state and from here on is protected like any paid row.
            if (r[ColSaveTag].isEmpty() && r.packagePaid()) {
                r[ColStoredSum] = fullText(sessionWorth(r, positiveInt(grp.days)));
                r[ColFeeState] = storedText(FeeState::Paid);
            }
            r[ColSaveTag] = kTag1;
            if (r[ColPrNo].isEmpty())
                r[ColPrNo] = prno;
        }
    }
}

void TherapyPlan::attachRowIds(const QHash<QString, QString> &ids)
{
    // The ordinals must still be those of the save, so call this before groups are shown or hidden
    // again. A row that is not found keeps an empty id, and GetSql then falls back to item and
    // group.
    int ordinal = 0;
    for (int i = 1; i <= kGroups; ++i) {
        Group &grp = group(i);
        if (!grp.visible)
            continue;
        ++ordinal;
        for (int k = 1; k < grp.rows.size(); ++k) {
            Row &r = grp.rows[k];
            if (r.stored() && r[ColRowId].isEmpty())
                r[ColRowId] = ids.value(QString::number(ordinal) + QLatin1Char(':') + r[ColItemId]);
        }
    }
}

void TherapyPlan::SetOpe(const StoredItem &s, const QString &outpatNum)
{
    // Called once per stored row; the first one sets the prescription number for the page.
    if (prno.isEmpty())
        prno = s.prNo;
    Group *grp = GetOpe_MModFra_1(s.grpNo1);
    if (!grp)
        return;
    grp->grpNo = s.grpNo1;
    const int row = grp->targetRow();
    // The group's title, text and choices come from its first row only. Stored days of 0 or less
    // are shown as 1.
    if (row == 1) {
        grp->title = s.planName;
        grp->oper = s.remark;
        grp->days = QString::number(s.days > 0 ? s.days : 1);
        grp->fq = s.fq;
        grp->usage = s.useway;
        grp->titleButtons = isMain();
    } else if (s.useway != grp->usage) {
        // Rows stored with different usages: the group names none, each row keeps its own until one is chosen.
        grp->usage.clear();
    }
    Row &r = grp->rows[row];
    r.clear();
    const qint64 num = qint64(std::llround(s.itemNum));
    r[ColName] = s.itemName;
    // This undoes the multiplication of the save: 15 stored over 5 days shows 3. The division is
    // whole, so a remainder is dropped, and without valid days the stored number is shown as it
    // is.
    r[ColNum] = QString::number(s.days > 0 ? num / s.days : num);
    r[ColUnit] = s.itemBigUnit;
    // Prices are kept at full precision, so a row that is saved again without a price change
    // writes back the figure it was read with.
    r[ColPrice] = fullText(s.itemPrice);
    r[ColDis] = fullText(s.itemDisPrice);
    r[ColRec] = fullText(s.itemRecPrice);
    r[ColStoredSum] = fullText(s.itemSum);
    r[ColRemark] = s.itemRemark;
    r[ColUseway] = s.useway;
    r[ColClass] = s.grpName;
    r[ColFeeState] = QString::number(s.feeState);
    r[ColItemId] = s.itemId;
    r[ColOutpat] = outpatNum;
    r[ColPrNo] = s.prNo;
    // An id of 0 or less means that none is known. The cell then stays empty, which sends GetSql
    // to the lookup by item and group.
    r[ColRowId] = s.id > 0 ? QString::number(s.id) : QString();
    r[ColSaveTag] = kTag1;
    if (s.packageId > 0)
        r[ColPackageId] = QString::number(s.packageId);
    SaveFlag = SaveState::Stored;
}

} // namespace OpeM
