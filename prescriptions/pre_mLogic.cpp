/*
 * Keeps the state of a herbal prescription page and decides on edits, picks, fees and saves
 * without touching a widget. A typed name runs through the search list, pick() turns a hit into a
 * herb cell, and stored rows or formula texts fill cells through SetHerb() and SetHerbPre(). The
 * cells carry a New, Stored or Changed tag, and stored herbs that leave the page go into a
 * deletion queue; GetSQL() turns both into statements. A save runs ChkDosage(), then GetSQL(),
 * then SetSaveTag(), because m_taken remembers between them what the statements covered.
 */
#include "prescriptions/pre_mLogic.h"

#include "core/Dictionary.h"
#include "core/Rounding.h"

#include <cmath>

namespace PreM {

namespace {

// The entries are compared case-sensitively with this upper-case key, so pinyin held in lower case
// would not match.
QString searchKey(const QString &text)
{
    return text.trimmed().toUpper().left(255);
}

// The class id "1" marks the hit as a herb. pick() treats "3" as a formula and whatever else it
// gets as a herb.
TAliease herbHit(const TAliease &a)
{
    TAliease h;
    h.id = a.id;
    h.name = a.name;
    h.taboo = a.taboo;
    h.sbf = a.sbf;
    h.tag = a.tag;
    h.dosage = a.dosage;
    h.classId = QStringLiteral("1");
    return h;
}

// Carries the composition in ids and the class id "3", by which pick() knows that no single herb
// is to be placed.
TAliease formulaHit(const TAliease &a)
{
    TAliease h;
    h.id = a.id;
    h.name = a.name;
    h.ids = a.ids;
    h.classId = QStringLiteral("3");
    return h;
}
}

// The texts "0" to "15". "0" means no day count chosen yet: ChkDosage() refuses it once a herb has
// passed, and SetHerb() takes it as leave to work the count out.
QStringList dayItems()
{
    QStringList l;
    for (int i = 0; i <= 15; ++i)
        l << QString::number(i);
    return l;
}

QStringList usewayItems()
{
    return {QStringLiteral("口服"), QStringLiteral("外用")};
}

QStringList fqItems()
{
    return {QStringLiteral("每日1剂，水煎400ml，分两次"), QStringLiteral("每日1剂，水煎200ml，分一次"),
            QStringLiteral("隔日1剂，水煎400ml，分两次"), QStringLiteral("隔日1剂，水煎200ml，分一次")};
}

QStringList remarkItems()
{
    return {QStringLiteral("餐前"), QStringLiteral("餐后"), QStringLiteral("不限"),
            QStringLiteral("睡前"), QStringLiteral("经前1周"), QStringLiteral("经期")};
}

QStringList decoctionItems()
{
    return {kNoDecoction, QStringLiteral("代煎汤剂"), QStringLiteral("代煎颗粒剂"), QStringLiteral("代煎膏剂")};
}

// The values go in by position: day, useway, fq, remark, decoction, as in usage().
UsageChoice UsageChoice::defaults()
{
    return {QStringLiteral("0"), usewayItems().first(), fqItems().first(), QStringLiteral("餐后"), kNoDecoction};
}

// Takes the herb and its stored state out of the cell. Visibility and unit stay as they are, so
// callers that need them reset do it themselves. Call queueDelete() first for a stored herb, since
// the id and prescription number it needs are wiped here.
void HerbCell::clear()
{
    prNo.clear();
    id.clear();
    name1.clear();
    dosage1.clear();
    remark.clear();
    name.clear();
    dosage.clear();
    red = false;
    saveTag = 0;
    uptTag = Upt::New;
    feestate = storedText(FeeState::Unpaid);
}

// ---- search list -----------------------------------------------------------------------------------

void SearchList::clear()
{
    lines.clear();
}

// Compares by herb id, so a herb listed under one alias is not listed again under another. The
// separator line has no entry and is passed over.
bool SearchList::ChkId(const QString &id) const
{
    for (const HitLine &l : lines)
        if (l.entry && l.entry->id == id)
            return true;
    return false;
}

bool SearchList::hasName(const QString &name) const
{
    for (const HitLine &l : lines)
        if (l.entry && l.text == name)
            return true;
    return false;
}

// Refills the list for the typed text, herbs first and formulas after them. Returns false when the
// normalised text equals the last one, so the caller need not redraw; an empty text empties the
// list and returns true.
bool SearchList::SearchHerb(const TObjList<TAliease> &aliases, const QString &text)
{
    const QString t = searchKey(text);
    if (t == lastText)
        return false;
    clear();
    lastText = t;
    if (t.isEmpty())
        return true;
    // The counter starts at 1, so the passes add five herbs at the most. A further pass needs a
    // counter below 5: after three hits it stands at 4 and the next pass runs, after four hits it
    // stands at 5 and the list stays at four.
    int counter = 1;
    auto pass = [&](auto test) {
        for (int i = 0; i < aliases.count() && counter <= 5; ++i) {
            const TAliease *a = aliases.object(i);
            if (!a || a->types != EntryType::Herb || !test(*a))
                continue;
            lines.append({a->name, herbHit(*a)});
            ++counter;
        }
    };
    auto prefix = [&](const TAliease &a) {
        return (a.pinyin.startsWith(t) || a.name.startsWith(t)) && !ChkId(a.id);
    };
    // Beginnings of pinyin or name come first, without the entries whose useTag is "0"; the second
    // pass lets those in when few others matched. ChkId() keeps the second pass from repeating the
    // hits of the first.
    pass([&](const TAliease &a) { return prefix(a) && a.useTag != QLatin1String("0"); });
    if (counter < 5)
        pass(prefix);
    // The last resort is a match further inside the word. The search starts at index 1 because
    // matches at index 0 belong to the prefix passes, and a name already listed is skipped even
    // under another id.
    if (counter < 5)
        pass([&](const TAliease &a) {
            return (a.pinyin.indexOf(t, 1) > 0 || a.name.indexOf(t, 1) > 0) && !hasName(a.name);
        });
    SearchPr(aliases, t);
    return true;
}

// Appends formulas below the herbs already found. A formula that shares its name with a listed
// line is left out, since hasName() looks at herbs and formulas alike.
void SearchList::SearchPr(const TObjList<TAliease> &aliases, const QString &text)
{
    const QString t = searchKey(text);
    if (t.isEmpty())
        return;
    if (!lines.isEmpty())
        lines.append({kSeparator, std::nullopt});
    // Unlike the herb counter this one starts at 0, so up to six formulas fit, and the second pass
    // runs after four hits or fewer.
    int counter = 0;
    auto pass = [&](auto test) {
        for (int i = 0; i < aliases.count() && counter <= 5; ++i) {
            const TAliease *a = aliases.object(i);
            if (!a || a->types != EntryType::Formula || hasName(a->name) || !test(*a))
                continue;
            lines.append({a->name, formulaHit(*a)});
            ++counter;
        }
    };
    pass([&](const TAliease &a) {
        if (!a.pinyin.startsWith(t) && !a.name.startsWith(t))
            return false;
        // A single typed character would match too many formulas, so this pass then takes just
        // those with a pinyin shorter than four: "G" finds "GZT" but not "GZTJ". The longer ones
        // can still come in through the second pass.
        return t.size() != 1 || a.pinyin.size() < 4;
    });
    if (counter < 5)
        pass([&](const TAliease &a) { return a.pinyin.contains(t) || a.name.contains(t); });
}

// ---- the page ----------------------------------------------------------------------------------------

HerbPrescription::HerbPrescription(const TDictionary &dict) : m_dict(dict)
{
    Clear();
}

void HerbPrescription::setDefaults()
{
    const UsageChoice d = UsageChoice::defaults();
    day = d.day;
    useway = d.useway;
    fq = d.fq;
    remark = d.remark;
    decoction = d.decoction;
}

// Brings the page to its empty state, with the first kShown cells visible. Queued deletions are
// dropped as well, so herbs removed but not yet saved stay stored.
void HerbPrescription::Clear()
{
    preName.clear();
    prNo.clear();
    ord.clear();
    // An empty page is nobody's prescription: no choice of the last one stays.
    setDefaults();
    storedDecoction.clear();
    for (int i = 0; i < kCells; ++i) {
        cells[i].clear();
        cells[i].unit = QStringLiteral("g");
        cells[i].visible = i < kShown;
    }
    current = -1;
    m_deletes.clear();
    m_taken = {};
}

// Keeps herbs, dosages and usage but cuts their tie to the stored prescription, so the next save
// writes them as new rows under a new number.
void HerbPrescription::Clear_1()
{
    ord.clear();
    preName.clear();
    forgetStored();
}

// Besides the tags, the number, row ids and queued deletions must go: left in place, they would
// direct the next save at rows of the former prescription.
void HerbPrescription::forgetStored()
{
    prNo.clear();
    storedDecoction.clear();
    for (HerbCell &c : cells) {
        c.uptTag = HerbCell::Upt::New;
        c.saveTag = 0;
        // New rows of another visit: unpaid, with no stored row behind them.
        c.feestate = storedText(FeeState::Unpaid);
        c.name1.clear();
        c.dosage1.clear();
        c.aid.clear();
        c.prNo.clear();
    }
    m_deletes.clear();
    m_taken = {};
}

// Closes a save. With Saved, the page takes over what GetSQL() put into m_taken; with another tag
// it forgets its stored rows and keeps the herbs as new ones.
void HerbPrescription::SetSaveTag(SaveTag tag)
{
    if (tag == SaveTag::Saved && m_taken.valid) {
        if (m_taken.dropsHeader)
            prNo.clear();
        else if (prNo.isEmpty())
            prNo = m_taken.headerPrNo;
        // The number is settled above first, because a page whose header was dropped has no stored
        // decoction option left either.
        storedDecoction = prNo.isEmpty() ? QString() : m_taken.decoction;
        // Takes off just the deletions that the statements contained. If GetSQL() took two and a
        // third was queued afterwards, the third stays for the next save.
        m_deletes.erase(m_deletes.begin(), m_deletes.begin() + qMin(m_taken.deletes, int(m_deletes.size())));
    }
    if (tag != SaveTag::Saved) {
        forgetStored();
        return;
    }
    m_taken = {};
    for (HerbCell &c : cells) {
        if (!c.filled())
            continue;
        // From here on the present name and dosage are the stored ones, against which later edits
        // are compared and to which paid cells revert.
        c.uptTag = HerbCell::Upt::Stored;
        c.saveTag = 1;
        c.name1 = c.name;
        c.dosage1 = c.dosage;
        if (c.prNo.isEmpty())
            c.prNo = prNo;
    }
}

bool HerbPrescription::GetSaveTag() const
{
    for (const HerbCell &c : cells)
        if (c.filled() && c.saveTag == 1)
            return true;
    return false;
}

// Gives freshly saved rows their database ids, looked up by herb id. Rows that already have one
// keep it, and a herb not in the map stays without.
void HerbPrescription::attachRowIds(const QHash<QString, QString> &idsByItem)
{
    for (HerbCell &c : cells)
        if (c.filled() && c.stored() && c.aid.isEmpty())
            c.aid = idsByItem.value(c.id);
}

// Finds the first cell without a herb, shows it and clears it, so a name typed there but not
// picked is lost. Returns -1 when every cell holds a herb.
int HerbPrescription::GetHerb()
{
    for (int i = 0; i < kCells; ++i) {
        if (!cells[i].hasHerb()) {
            cells[i].visible = true;
            cells[i].clear();
            return i;
        }
    }
    return -1;
}

// Makes sure a free row is open for typing. A visible free cell is returned untouched, with any
// text in it; otherwise the first hidden free one is shown and cleared. Returns -1 when there is
// none.
int HerbPrescription::GetHerbNext()
{
    for (int i = 0; i < kCells; ++i)
        if (cells[i].visible && !cells[i].hasHerb())
            return i;
    for (int i = 0; i < kCells; ++i) {
        if (!cells[i].visible) {
            cells[i].visible = true;
            cells[i].clear();
            return i;
        }
    }
    return -1;
}

// Keeps a herb from standing on the page twice; SetHerb(), SetHerbPre() and pick() ask it before
// placing one.
bool HerbPrescription::chkHerbId(const QString &id) const
{
    for (const HerbCell &c : cells)
        if (c.id == id && !c.name.isEmpty())
            return true;
    return false;
}

bool HerbPrescription::ChkHerb() const
{
    for (const HerbCell &c : cells)
        if (c.visible && c.hasHerb() && !c.name.isEmpty())
            return true;
    return false;
}

int HerbPrescription::lastVisible() const
{
    int last = -1;
    for (int i = 0; i < kCells; ++i)
        if (cells[i].visible)
            last = i;
    return last;
}

// Loads one stored row into the next free cell. A herb already on the page is not placed again,
// though its row can still supply the day count and usage; on a full page the row is ignored
// altogether.
void HerbPrescription::SetHerb(const StoredItem &row)
{
    const int i = GetHerb();
    if (i < 0)
        return;
    if (!chkHerbId(row.itemId)) {
        prNo = row.prNo;
        HerbCell &c = cells[i];
        c.prNo = row.prNo;
        c.name = c.name1 = row.itemName;
        c.dosage = c.dosage1 = row.itemDosage;
        c.unit = row.itemUnit;
        c.price = row.itemPrice;
        c.storedSum = row.itemSum;
        c.id = row.itemId;
        c.remark = row.itemRemark;
        c.feestate = QString::number(row.feeState);
        c.aid = row.id > 0 ? QString::number(row.id) : QString();
        c.uptTag = HerbCell::Upt::Stored;
        c.saveTag = 1;
    }
    // The day count is worked out from the quantity: 70 g in total at 10 g a dose gives "7". The
    // first row that yields a count decides, and a dosage that is not a positive number is passed
    // over, which also avoids a division by zero.
    if (day == QLatin1String("0")) {
        const auto d = PrItems::positiveNumber(row.itemDosage);
        if (d)
            day = Rounding::format(row.itemNum / *d, 0);
    }
    // The choices stored with the prescription; a row stored without them leaves the defaults.
    for (auto [to, from] : {std::pair<QString *, const QString *>{&useway, &row.useway}, {&fq, &row.fq},
                            {&remark, &row.remark}})
        if (!from->trimmed().isEmpty())
            *to = *from;
    // The option is kept twice: decoction follows the user's choice, while storedDecoction stays
    // at the stored one so that GetSQL() can see a change.
    if (!row.helpTisane.trimmed().isEmpty())
        decoction = storedDecoction = row.helpTisane;
}

// Adds herbs from a text such as "12,甘草,6,g|15,白芍,10,g", that is id, name, dosage and unit.
// Entries with fewer than four fields or without id or name are skipped, as are herbs already
// present and those that find no free cell. The page is not emptied first. Returns the cell open
// for the next herb, or -1.
int HerbPrescription::SetHerbPre(const QString &ids, const QString &newOrd)
{
    ord = newOrd;
    QString text = ids;
    text.remove(QLatin1Char(' '));
    for (const QString &entry : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList f = entry.split(QLatin1Char(','));
        if (f.size() < 4 || f[0].isEmpty() || f[1].isEmpty())
            continue;
        const int i = GetHerb();
        if (i < 0)
            continue;
        if (chkHerbId(f[0]))
            continue;
        HerbCell &c = cells[i];
        c.name = f[1];
        c.dosage = f[2];
        c.unit = f[3].isEmpty() ? QStringLiteral("g") : f[3];
        // The price comes from the dictionary, as the text carries none.
        c.price = m_dict.GetHerbPriceById(f[0], QStringLiteral("1"));
        c.id = f[0];
        c.uptTag = HerbCell::Upt::New;
    }
    return GetHerbNext();
}

// ---- edits -------------------------------------------------------------------------------------------

void HerbPrescription::queueDelete(const HerbCell &c)
{
    // A herb that was never saved has no row to delete and simply disappears from the page.
    if (!c.stored())
        return;
    m_deletes.append({c.prNo.isEmpty() ? prNo : c.prNo, c.aid, c.id});
}

// Takes a typed name. The outcome tells the page whether to put back the old text, whether the
// herb was dropped, and what to search for.
EditOutcome HerbPrescription::nameEdited(int i, const QString &text)
{
    EditOutcome out;
    if (i < 0 || i >= kCells)
        return out;
    current = i;
    HerbCell &c = cells[i];
    if (c.paid() && text != c.name1) {
        out.message = PrItems::kMsgPaid;
        out.revert = true;
        out.revertText = c.name1;
        c.name = c.name1;
        return out;
    }
    c.name = text;
    // The herb survives while the text is still part of its stored name: "甘草" keeps a stored
    // "炙甘草", "甘草片" drops it and queues its deletion. A herb picked but not yet saved has an empty
    // name1, so a changed name drops it.
    if (c.hasHerb() && (text.trimmed().isEmpty() || !c.name1.contains(text))) {
        queueDelete(c);
        c.clear();
        // clear() has just blanked the name, so the typed text is put back for the user to go on
        // with.
        c.name = text;
        out.cleared = true;
    }
    if (!text.isEmpty()) {
        out.search = true;
        out.searchText = text;
    }
    return out;
}

EditOutcome HerbPrescription::dosageEdited(int i, const QString &text)
{
    EditOutcome out;
    if (i < 0 || i >= kCells)
        return out;
    HerbCell &c = cells[i];
    if (c.paid()) {
        out.message = PrItems::kMsgPaid;
        out.revert = true;
        out.revertText = c.dosage1;
        c.dosage = c.dosage1;
        return out;
    }
    c.dosage = text;
    if (c.stored() && !c.dosage1.isEmpty()) {
        if (text != c.dosage1 && !text.trimmed().isEmpty())
            c.uptTag = HerbCell::Upt::Changed;
        else if (text == c.dosage1)
            c.uptTag = HerbCell::Upt::Stored;
    }
    // A warning only: the dosage is already taken over. "100" triggers it, "99" does not.
    if (PrItems::numberOr0(text) >= 100)
        out.message = QStringLiteral("注意") + c.name + QStringLiteral("使用剂量");
    return out;
}

// Removes the herb of one cell, or refuses and gives the stored name back when it is paid. The
// cell itself stays visible.
EditOutcome HerbPrescription::deleteCell(int i)
{
    EditOutcome out;
    if (i < 0 || i >= kCells)
        return out;
    HerbCell &c = cells[i];
    if (c.paid()) {
        out.message = PrItems::kMsgPaid;
        out.revert = true;
        out.revertText = c.name1;
        c.name = c.name1;
        return out;
    }
    if (c.hasHerb()) {
        queueDelete(c);
        c.clear();
        out.cleared = true;
    }
    return out;
}

// Looks for a paid herb before touching anything, so a refusal leaves the page whole. The
// prescription number and usage stay, and herbs entered afterwards are saved under the same
// number.
QString HerbPrescription::deleteAll()
{
    for (const HerbCell &c : cells)
        if (c.hasHerb() && c.paid())
            return PrItems::kMsgPaid;
    for (HerbCell &c : cells) {
        if (c.hasHerb())
            queueDelete(c);
        c.clear();
        c.unit = QStringLiteral("g");
    }
    for (int i = 0; i < kCells; ++i)
        cells[i].visible = i < kShown;
    current = -1;
    return {};
}

bool HerbPrescription::anyPaid() const
{
    for (const HerbCell &c : cells)
        if (c.hasHerb() && c.paid())
            return true;
    return false;
}

// Replaces the page's herbs by the formula's. The old ones must go first, because SetHerbPre()
// fills free cells and skips herbs already present. Usage fields the formula leaves empty keep
// their present value.
QString HerbPrescription::applyFormula(const QString &ids, const QString &newOrd, const QString &name,
                                       const UsageChoice &usage)
{
    const QString refused = deleteAll();
    if (!refused.isEmpty())
        return refused;
    preName = name;
    for (auto [to, from] : {std::pair<QString *, const QString *>{&day, &usage.day}, {&useway, &usage.useway},
                            {&fq, &usage.fq}, {&remark, &usage.remark}, {&decoction, &usage.decoction}})
        if (!from->isEmpty())
            *to = *from;
    SetHerbPre(ids, newOrd);
    return {};
}

// Usage is stored on the item rows themselves, so a changed choice means rewriting the stored,
// unpaid herbs. Unsaved ones need no mark, as their insert carries the usage anyway.
void HerbPrescription::SetUpt()
{
    for (HerbCell &c : cells)
        if (c.hasHerb() && !c.name.trimmed().isEmpty() && c.stored() && !c.paid())
            c.uptTag = HerbCell::Upt::Changed;
}

UsageChoice HerbPrescription::usage() const
{
    return {day, useway, fq, remark, decoction};
}

// All choices are taken or none: one paid herb refuses the change, and usage() still returns the
// former values for the page to show.
QString HerbPrescription::setUsage(const UsageChoice &u)
{
    if (anyPaid())
        return PrItems::kMsgPaid;
    day = u.day;
    useway = u.useway;
    fq = u.fq;
    remark = u.remark;
    decoction = u.decoction;
    SetUpt();
    return {};
}

// Builds the name after a formula pick. An empty name becomes "桂枝汤", the default name becomes
// "桂枝汤加味", and "桂枝汤加味" followed by a pick of "四物汤" becomes "桂枝汤合四物汤", the two characters "加味"
// being cut out first.
QString HerbPrescription::formulaPickName(const QString &currentName, const QString &formula)
{
    if (currentName.isEmpty())
        return formula;
    if (currentName == kDefaultName)
        return formula + QStringLiteral("加味");
    QString base = currentName;
    const qsizetype at = base.indexOf(QStringLiteral("加味"));
    if (at >= 0)
        base.remove(at, 2);
    return base + QStringLiteral("合") + formula;
}

PickOutcome HerbPrescription::pick(const TAliease &entry)
{
    PickOutcome out;
    if (entry.classId == QLatin1String("3")) {
        out.formula = true;
        out.raisedUpt = true;
        preName = formulaPickName(preName, entry.name);
        return out;
    }
    const QString pair = ChkHerbHint(entry.id);
    if (!pair.isEmpty()) {
        out.message = pair;
        return out;
    }
    if (chkHerbId(entry.id))
        return out;
    if (current >= 0 && current < kCells && cells[current].paid()) {
        out.message = PrItems::kMsgPaid;
        return out;
    }
    if (preName.isEmpty())
        preName = kDefaultName;
    out.added = true;
    if (current >= 0 && current < kCells) {
        out.raisedUpt = true;
        HerbCell &c = cells[current];
        // A stored herb replaced by the pick leaves the prescription with the save.
        if (c.hasHerb())
            queueDelete(c);
        c.clear();
        c.visible = true;
        c.id = entry.id;
        c.name = entry.name;
        c.dosage = entry.dosage;
        c.unit = QStringLiteral("g");
        c.price = m_dict.GetHerbPriceById(entry.id, QStringLiteral("1"));
        out.dosageCell = current;
        // Opens a free row for the next herb once this cell is taken.
        GetHerbNext();
    } else {
        out.raisedUpt = true;
        // Without a current cell the herb goes in as a one-entry list. The present ord is handed
        // back in because SetHerbPre() overwrites it.
        SetHerbPre(entry.id + QLatin1Char(',') + entry.name + QLatin1Char(',') + entry.dosage + QStringLiteral(",g"),
                   ord);
        GetHerbNext();
    }
    return out;
}

// Wipes a name that was typed but never picked, which ChkDosage() would otherwise stop at. Returns
// the cell to redraw, or -1 if nothing was wiped.
int HerbPrescription::closeSearch()
{
    search.clear();
    if (current >= 0 && current < kCells && !cells[current].hasHerb()) {
        cells[current].name.clear();
        return current;
    }
    return -1;
}

// ---- checks, texts, money ---------------------------------------------------------------------------

QString HerbPrescription::ChkHerbHint(const QString &herbId) const
{
    const TObjList<TAliease> &hints = m_dict.LstherbHint;
    for (int k = 0; k < hints.count(); ++k) {
        const TAliease *h = hints.object(k);
        // A hint row names one herb in id and its counterpart in ids, and is read in that
        // direction only. For the pair to be found from both sides the dictionary needs a row each
        // way.
        if (!h || h->id != herbId)
            continue;
        for (const HerbCell &c : cells)
            if (c.visible && c.id == h->ids && !c.name.isEmpty())
                return QStringLiteral("【") + h->name + QStringLiteral("】和【") + c.name + QStringLiteral("】选择其一");
    }
    return {};
}

// Checks the page before a save and returns the message to show, empty when it may go on. The
// first faulty herb ends the loop, and cells that conflict or have no herb are marked red. A page
// without herbs passes.
QString HerbPrescription::ChkDosage()
{
    // A save starts here: what an earlier, failed save took is forgotten.
    m_taken = {};
    for (HerbCell &c : cells)
        c.red = false;
    QString msg;
    bool passed = false;
    for (HerbCell &c : cells) {
        if (c.name.trimmed().isEmpty())
            continue;
        // A name typed on the page but never picked has no herb: the save could not write it, so it
        // stops here, whatever else the check finds.
        if (!c.hasHerb()) {
            if (!c.visible)
                continue;
            c.red = true;
            return PrItems::notListed(c.name.trimmed());
        }
        if (c.dosage.trimmed().isEmpty()) {
            msg = c.name + kMsgNoDosage;
            break;
        }
        if (!PrItems::positiveNumber(c.dosage)) {
            msg = c.name + kMsgDosageNumber;
            break;
        }
        passed = true;
        const QString pair = ChkHerbHint(c.id);
        if (!pair.isEmpty()) {
            c.red = true;
            msg = pair;
            break;
        }
    }
    // A missing day count replaces an earlier message as soon as one herb had a valid dosage. If
    // the very first herb lacks its dosage, that message stays.
    if (passed && PrItems::positiveCount(day) == 0)
        msg = kMsgNoDays;
    return msg;
}

QString HerbPrescription::GetPr() const
{
    QStringList parts;
    for (const HerbCell &c : cells)
        if (c.filled())
            parts << c.name + QLatin1Char(' ') + PrItems::storedDosage(c.dosage) + c.unit;
    return parts.join(QStringLiteral("，"));
}

int HerbPrescription::doseCount() const
{
    return PrItems::positiveCount(day);
}

// Sums what the page shows. An unpaid herb counts doses times dosage at the cell's price: 7 doses
// of 10 g are charged as 70 g.
double HerbPrescription::CalaFee() const
{
    double sum = 0;
    for (const HerbCell &c : cells) {
        if (!c.visible || !c.filled())
            continue;
        // A settled herb counts what it was charged: its amount as stored, nothing once refunded.
        if (c.paid())
            sum += c.feestate == storedText(FeeState::Refunded) ? 0 : c.storedSum;
        else
            sum += PrItems::rowSum(doseCount() * PrItems::numberOr0(c.dosage), c.price);
    }
    return sum;
}

int HerbPrescription::filledCount() const
{
    int n = 0;
    for (const HerbCell &c : cells)
        if (c.visible && c.filled())
            ++n;
    return n;
}

QStringList HerbPrescription::cautions(const QString &symIds) const
{
    QStringList ids;
    for (const HerbCell &c : cells)
        if (c.hasHerb())
            ids << c.id;
    return PrItems::cautions(m_dict, symIds, ids);
}

// ---- save --------------------------------------------------------------------------------------------

QList<SqlStatement> HerbPrescription::GetSQL(const QString &pageOrd, int grpNo, const PrItems::Visit &v)
{
    QList<SqlStatement> out;
    m_taken = {};
    m_taken.valid = true;
    m_taken.deletes = int(m_deletes.size());
    // Deletions come before the inserts, so a herb taken off and entered again is not removed by
    // its own deletion.
    for (const PrItems::StoredRow &r : m_deletes)
        out << PrItems::itemDelete(v, r, grpNo);

    // A first save forms the number from the visit's number and the page's suffix: "1001" and "2"
    // give "10012". A stored prescription keeps its own.
    const QString P = prNo.isEmpty() ? v.prNo + pageOrd : prNo;
    const int D = doseCount();
    bool hasFilled = false;
    for (const HerbCell &c : cells)
        hasFilled = hasFilled || c.filled();

    bool reopened = false;
    // Several rows may call for this, but the statement goes out once per save.
    auto addReopen = [&] {
        if (!reopened) {
            out << PrItems::reopen(v);
            reopened = true;
        }
    };
    // The decoction service is priced as the price list's herb entry of the option's name.
    auto addDecoctionFee = [&] {
        if (auto fee = m_dict.GetHerbPriceByName(decoction, QStringLiteral("1"))) {
            PrItems::ItemRow r;
            r.prNo = P;
            r.grpName = QStringLiteral("中药");
            r.itemId = fee->id;
            r.itemName = decoction;
            r.itemDosage = QStringLiteral("1");
            r.days = D;
            // The service is charged once per dose: 7 doses at a price of 3 make 21. Without a
            // price list entry of that name no fee row is written.
            r.itemNum = D;
            r.itemPrice = fee->price;
            r.itemSum = D * fee->price;
            r.grpNo = grpNo;
            out << PrItems::itemInsert(v, r);
        }
    };

    m_taken.decoction = storedDecoction;
    // A header is written only together with at least one filled herb, and ahead of the items that
    // carry its number.
    if (prNo.isEmpty() && hasFilled) {
        m_taken.headerPrNo = P;
        m_taken.decoction = decoction;
        out << PrItems::headerInsert(v, P, &decoction);
        if (decoction != kNoDecoction) {
            out << PrItems::decoctionRequest(v, P, decoction);
            addDecoctionFee();
        }
    } else if (hasFilled && !storedDecoction.isEmpty() && decoction != storedDecoction) {
        // The stored prescription takes the other option: header, request and fee follow it.
        m_taken.decoction = decoction;
        out << PrItems::decoctionSwitch(v, P, decoction, decoction != kNoDecoction);
        if (decoction != kNoDecoction)
            addDecoctionFee();
        addReopen();
    }
    bool anyStored = false;
    for (const HerbCell &c : cells) {
        if (!c.filled())
            continue;
        anyStored = anyStored || c.stored();
        // The dictionary's price at the time of the save counts here, not the cell's, which for a
        // loaded row is the stored one.
        const double p = m_dict.GetHerbPriceById(c.id, QStringLiteral("1"));
        const double d = PrItems::numberOr0(c.dosage);
        const double q = D * d;
        const double s = D * d * p;
        if (c.uptTag == HerbCell::Upt::New) {
            PrItems::ItemRow r;
            r.prNo = P;
            r.grpName = QStringLiteral("中药");
            r.itemId = c.id;
            // The herb's own remark travels inside the item name, as in "甘草(先煎)"; the remark
            // column holds the page's common one.
            r.itemName = c.remark.isEmpty() ? c.name : c.name + QLatin1Char('(') + c.remark + QLatin1Char(')');
            r.itemDosage = PrItems::storedDosage(c.dosage);
            r.itemUnit = c.unit;
            r.itemBigUnit = c.unit;
            r.days = D;
            r.itemNum = q;
            r.itemPrice = p;
            r.itemSum = s;
            r.useway = useway;
            r.fq = fq;
            r.remark = remark;
            r.grpNo = grpNo;
            out << PrItems::itemInsert(v, r);
            // Additions call for the reopening only when the visit itself has been stored before.
            if (v.saveFlag == SaveState::Stored)
                addReopen();
        } else if (c.uptTag == HerbCell::Upt::Changed && !c.paid()) {
            addReopen();
            SqlStatement u;
            u.sql = QStringLiteral("UPDATE his_item SET itemPrice = ?, itemRecPrice = ?, itemDosage = ?, itemNum = ?, "
                                   "itemSum = ?, days = ?, useway = ?, fq = ?, remark = ? WHERE ");
            // The quantity is rounded to one decimal, so 7 doses of 3.33 g are stored as 23.3,
            // while the sum is taken from the unrounded 23.31.
            u.values = {p, p, PrItems::storedDosage(c.dosage), Rounding::round(q, 1), PrItems::rowSum(q, p), D,
                        useway, fq, remark};
            // The nine SET values are in place before rowWhere() receives the list, which keeps
            // them in front in the order of their placeholders.
            u.sql += PrItems::rowWhere(v, {c.prNo.isEmpty() ? P : c.prNo, c.aid, c.id}, grpNo, u.values);
            u.guard = SqlStatement::ExactlyOne;
            out << u;
        }
    }

    // Every herb of a stored prescription removed: the decoction fee, the open request and the header
    // go with them, so no header is left without items.
    if (!prNo.isEmpty() && !hasFilled && !anyStored && !m_deletes.isEmpty()) {
        m_taken.dropsHeader = true;
        out << PrItems::dropEmptyPrescription(v, prNo, true);
    }
    return out;
}

} // namespace PreM
