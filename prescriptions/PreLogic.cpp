#include "prescriptions/PreLogic.h"

#include "consultation/ConsultationHooks.h"
#include "core/DbColumns.h"
#include "core/DelimitedList.h"
#include "core/FormulaName.h"
#include "core/Dictionary.h"
#include "core/Rounding.h"
#include "core/UDMServer.h"
#include "knowledge/AcuPlan.h"
#include "prescriptions/PrItems.h"

#include <QRegularExpression>

#include <cmath>

namespace PreLogic {

// ---- herb lists ------------------------------------------------------------------------------------

QList<HerbEntry> ParseHerbList(const QString &list)
{
    QList<HerbEntry> out;
    for (const QString &entry : list.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList f = DelimitedList::fields(entry, QLatin1Char(','));
        if (f.size() != 4)
            continue;
        out << HerbEntry{f[0], f[1], f[2], f[3]};
    }
    return out;
}

QString JoinHerbList(const QList<HerbEntry> &entries)
{
    QStringList parts;
    for (const HerbEntry &e : entries)
        parts << QStringList{DelimitedList::plainItem(e.id), DelimitedList::plainItem(e.name),
                             DelimitedList::plainItem(e.dosage), DelimitedList::plainItem(e.unit)}
                     .join(QLatin1Char(','));
    return parts.join(QLatin1Char('|'));
}

QStringList HerbIdsOf(const QString &list)
{
    QStringList ids;
    for (const QString &entry : list.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QString id = entry.section(QLatin1Char(','), 0, 0).trimmed();
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

QString HerbNames(const QString &herIds)
{
    QStringList names;
    for (const QString &entry : herIds.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList f = entry.split(QLatin1Char(','));
        if (f.size() > 1)
            names << f[1];
    }
    return names.join(QLatin1Char(','));
}

int ChildBandDivisor(const QString &name, const QString &storedBand)
{
    const QString band = storedBand.trimmed();
    if (band.isEmpty())
        return FormulaName::isChildVersion(name) ? 0 : 1;
    static const QRegularExpression share(QStringLiteral("^1/(\\d{1,2})$"));
    const int n = share.match(band).captured(1).toInt();
    return n >= 2 && n <= 10 ? n : 0;
}

QString ScaleHerbList(const QString &list, int divisor)
{
    if (divisor <= 1)
        return list;
    QList<HerbEntry> entries = ParseHerbList(list);
    for (HerbEntry &e : entries) {
        if (const auto d = PrItems::positiveNumber(e.dosage))
            e.dosage = QString::number(std::floor(*d / divisor * 10 + 1e-9) / 10, 'g', 6);
    }
    return JoinHerbList(entries);
}

bool IsDosage(const QString &text)
{
    return PrItems::positiveNumber(text).has_value();
}

namespace {

QString cutAt(const QString &name, const QString &first, const QString &second)
{
    qsizetype at = name.indexOf(first);
    if (at < 0)
        at = name.indexOf(second);
    return at > 0 ? name.left(at) : name;
}
} // namespace

// ---- names ---------------------------------------------------------------------------------------

QString CaptionName(const QString &name)
{
    return FormulaName::keepChildMarker(name, cutAt(name, QStringLiteral("("), QStringLiteral("（")));
}

QString RefLinkName(const QString &prename)
{
    return FormulaName::keepChildMarker(prename, cutAt(prename, QStringLiteral("（"), QStringLiteral("(")));
}

QString CombinedName(const QString &pageName, const QString &preName)
{
    const bool pagePair = pageName == kPairName;
    const bool prePair = preName == kPairName;
    if (pagePair && prePair)
        return kPairName;
    if (pagePair)
        return preName + QStringLiteral("加减");
    if (prePair)
        return pageName + QStringLiteral("加减");
    return pageName + QStringLiteral("合") + preName;
}

// ---- chips ---------------------------------------------------------------------------------------

int ChipSet::freeChip() const
{
    for (int i = 0; i < kChips; ++i)
        if (!chips[size_t(i)].shown)
            return i;
    return -1;
}

void ChipSet::place(const HerbEntry &e)
{
    const int i = freeChip();
    if (i < 0)
        return;
    Chip &c = chips[size_t(i)];
    c.shown = true;
    c.id = e.id;
    c.name = e.name;
    c.dosage = e.dosage;
    c.unit = e.unit;
    c.price = m_price ? m_price(e.id) : 0;
}

void ChipSet::SetPreItem(const QString &list, const QString &delHerb)
{
    for (const HerbEntry &e : ParseHerbList(list)) {
        bool found = false;
        for (Chip &c : chips) {
            if (c.shown && c.id == e.id) {
                c.dosage = e.dosage;
                found = true;
                break;
            }
        }
        if (!found)
            place(e);
    }
    if (delHerb.trimmed().isEmpty())
        return;
    for (const QString &id : HerbIdsOf(delHerb)) {
        for (Chip &c : chips) {
            if (c.shown && c.id == id) {
                c = Chip();
                break;
            }
        }
    }
    MoveHerb();
}

void ChipSet::SetPreItemSub(const QString &list)
{
    for (const HerbEntry &e : ParseHerbList(list)) {
        bool there = false;
        for (const Chip &c : chips)
            there = there || (c.shown && c.name == e.name);
        if (!there)
            place(e);
    }
}

void ChipSet::DelPreItem(const QString &list, const QString &base)
{
    const QStringList baseIds = HerbIdsOf(base);
    for (const QString &id : HerbIdsOf(list)) {
        if (baseIds.contains(id))
            continue;
        for (Chip &c : chips) {
            if (c.shown && c.id == id) {
                c = Chip();
                break;
            }
        }
    }
    MoveHerb();
}

void ChipSet::MoveHerb()
{
    const QString list = herbList();
    ClearArrHerb();
    SetPreItem(list);
}

void ChipSet::ClearArrHerb()
{
    for (Chip &c : chips)
        c = Chip();
}

void ChipSet::setDosage(int i, const QString &dosage)
{
    if (i >= 0 && i < kChips && chips[size_t(i)].shown)
        chips[size_t(i)].dosage = dosage;
}

void ChipSet::remove(int i)
{
    if (i < 0 || i >= kChips || !chips[size_t(i)].shown)
        return;
    chips[size_t(i)] = Chip();
    MoveHerb();
}

bool ChipSet::move(int i, int step)
{
    if (i < 0 || i >= kChips || !chips[size_t(i)].shown || (step != -1 && step != 1))
        return false;
    int j = i + step;
    while (j >= 0 && j < kChips && !chips[size_t(j)].shown)
        j += step;
    if (j < 0 || j >= kChips)
        return false;
    std::swap(chips[size_t(i)], chips[size_t(j)]);
    return true;
}

QList<HerbEntry> ChipSet::shownEntries() const
{
    QList<HerbEntry> out;
    for (const Chip &c : chips)
        if (c.shown)
            out << HerbEntry{c.id, c.name, PrItems::storedDosage(c.dosage), c.unit};
    return out;
}

int ChipSet::count() const
{
    int n = 0;
    for (const Chip &c : chips)
        n += c.shown ? 1 : 0;
    return n;
}

double ChipSet::weight() const
{
    double w = 0;
    for (const Chip &c : chips)
        if (c.shown)
            w += PrItems::numberOr0(c.dosage);
    return w;
}

QString ChipSet::firstBadDosage() const
{
    for (const Chip &c : chips)
        if (c.shown && !IsDosage(c.dosage))
            return c.name;
    return {};
}

QString ChipSet::caption(const QString &name) const
{
    return CaptionName(name) + QLatin1Char('(') + QString::number(count()) + QStringLiteral("味/") +
           Rounding::format(weight(), 0) + QStringLiteral("克)");
}

// ---- adjustments ---------------------------------------------------------------------------------

void AdjustPanel::clear(Clear what)
{
    for (AdjustLine &l : lines) {
        if (what == Clear::Lines)
            l = AdjustLine();
        else
            l.applied = false;
    }
    if (what == Clear::Lines)
        divisor = 1;
    pjAddTimes = 0;
    preNameTmp.clear();
}

bool AdjustPanel::SetHerbAdjust(const QString &symText, const QString &herbNames, const QString &delHerb,
                                const QString &preName, const QString &preId, const QString &herIds)
{
    for (AdjustLine &l : lines) {
        if (l.shown)
            continue;
        l = AdjustLine();
        l.shown = true;
        l.symText = symText;
        l.herbText = preName.isEmpty() ? herbNames : preName + QStringLiteral("加 ") + herbNames;
        l.adjustHerIds = herIds;
        l.PreId = preId;
        l.delHerb = delHerb;
        l.preName = preName;
        return true;
    }
    return false;
}

void AdjustPanel::addConditional(const QList<AdjustRow> &rows, const CondText &condText)
{
    for (const AdjustRow &r : rows) {
        const QString text = condText ? condText(r.symid, r.symName) : r.symName;
        if (text.isEmpty())
            continue;
        SetHerbAdjust(text, HerbNames(r.herIds), r.delHerb, r.preName, r.preId, r.herIds);
    }
}

void AdjustPanel::addAll(const QList<AdjustRow> &rows)
{
    for (const AdjustRow &r : rows)
        SetHerbAdjust(r.symName, HerbNames(r.herIds), QString(), r.preName, r.preId, r.herIds);
}

bool AdjustPanel::anyShown() const
{
    for (const AdjustLine &l : lines)
        if (l.shown)
            return true;
    return false;
}

QString AdjustPanel::toggle(int i, ChipSet &chips, const QString &baseHerbIds,
                            const std::function<QString(const QString &)> &herbsOf)
{
    if (i < 0 || i >= kLines || !lines[size_t(i)].shown)
        return {};
    AdjustLine &l = lines[size_t(i)];
    if (!l.applied) {
        if (pjAddTimes >= kMaxApplied)
            return kMsgMaxAdjust;
        // A children's version whose band is unknown takes no herb at a dose nobody scaled.
        if (divisor <= 0)
            return kMsgNoChildBand;
        preNameTmp.clear();
        if (!l.combining()) {
            chips.SetPreItem(ScaleHerbList(l.adjustHerIds, divisor), l.delHerb);
        } else {
            chips.ClearArrHerb();
            preNameTmp = l.preName;
            const QString other = herbsOf ? herbsOf(l.PreId) : QString();
            chips.SetPreItem(ScaleHerbList(other + QLatin1Char('|') + l.adjustHerIds, divisor), l.delHerb);
            for (AdjustLine &o : lines)
                if (o.shown && o.symText != l.symText)
                    o.applied = false;
            pjAddTimes = 0;
        }
        l.applied = true;
        ++pjAddTimes;
        return {};
    }
    preNameTmp.clear();
    chips.DelPreItem(l.adjustHerIds, baseHerbIds);
    if (l.combining()) {
        chips.ClearArrHerb();
        chips.SetPreItem(baseHerbIds);
    }
    l.applied = false;
    pjAddTimes = qMax(0, pjAddTimes - 1);
    return {};
}

// ---- openers ------------------------------------------------------------------------------------

OpenRequest RequestFor(const ConsultationHooks::PreWindowOpen &o)
{
    using From = ConsultationHooks::PreWindowOpen::From;
    OpenRequest r;
    r.title = o.title;
    r.SynId = o.args.SynId;
    r.synName = o.args.synName;
    r.preId = o.args.preId;
    r.preName = o.args.preName;
    r.preSubName = o.args.preSubName;
    r.gHerbIds = o.args.gHerbIds;
    r.gHerbIdsSub = o.args.gHerbIdsSub;
    r.tre = o.args.tre;
    r.Useway = o.args.Useway;
    r.symIds = o.args.symIds;
    r.FromType = formulaFrom(o.args.FromType);
    r.PrimaryId = o.PrimaryId;
    r.PreType = o.PreType == 1 ? OpenKind::SyndromeRefs : OpenKind::Formula;
    r.PrSelf = o.PrSelf;
    r.showHF = o.showHF;
    if (o.from == From::Proposal && o.args.PreGrpId == 1)
        r.PrSelf = 1;
    if (o.from == From::Card) {
        r.gHerbIds.clear();
        r.preSubName.clear();
    }
    return r;
}

// ---- usage ---------------------------------------------------------------------------------------

QStringList UsageDays()
{
    QStringList l;
    for (int i = 1; i <= 15; ++i)
        l << QString::number(i);
    return l;
}

QStringList UsageDaysSub()
{
    return QStringList{QStringLiteral("0")} + UsageDays();
}

QStringList UsageFq()
{
    return {QStringLiteral("每日1剂，水煎400ml，分2次服"), QStringLiteral("每日1剂，水煎400ml，少量多次服")};
}

// ---- the data module as source ---------------------------------------------------------------------

namespace {
QVariantList idValues(const QStringList &ids, QStringList &marks)
{
    QVariantList values;
    for (const QString &raw : ids) {
        bool ok = false;
        const qlonglong n = raw.trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        values << n;
        marks << QStringLiteral("?");
    }
    return values;
}

QVariant idValue(const QString &id)
{
    bool ok = false;
    const qlonglong n = id.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(qlonglong(-1));
}

QList<AdjustRow> adjustRowsOf(const DbResult &r)
{
    const DbColumns c(r);
    QList<AdjustRow> out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << AdjustRow{c.text(i, "symid"), c.text(i, "symName"), c.text(i, "herIds"), c.text(i, "preName"),
                         c.text(i, "preId"), c.text(i, "delHerb")};
    return out;
}
} // namespace

QString DbSource::decipher(const QString &stored) const
{
    if (stored.isEmpty())
        return {};
    bool ok = false;
    const QString plain = m_dm.cipher().DeCrypt(stored, &ok);
    return ok ? plain : QString();
}

std::optional<QList<RefLink>> DbSource::refFormulas(const QString &synId)
{
    const auto r = m_dm.GetDBAPI(QStringLiteral("SELECT s.preid, p.prename, p.herbIds FROM syn_pre s "
                                                "INNER JOIN pre p ON p.preid = s.preid WHERE s.synid = ? "
                                                "ORDER BY s.id LIMIT 6"),
                                 {idValue(synId)});
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<RefLink> out;
    for (int i = 0; i < r->rowCount() && i < Composer::kLinks; ++i)
        out << RefLink{RefLinkName(c.text(i, "prename")), decipher(c.text(i, "herbIds")), c.text(i, "preid")};
    return out;
}

std::optional<FormulaNote> DbSource::note(const QString &preId, const QString &name)
{
    const bool byId = idValue(preId).toLongLong() > 0;
    if (!byId && name.trimmed().isEmpty())
        return std::nullopt;
    // Every column: a knowledge file of an older release has no band, and its children's versions then
    // refuse to scale instead of failing the read.
    const auto r = byId ? m_dm.GetDB_Loc_1(QStringLiteral("SELECT * FROM pre WHERE preid = ?"), {idValue(preId)}, true)
                        : m_dm.GetDB_Loc_1(QStringLiteral("SELECT * FROM pre WHERE name = ? ORDER BY preid LIMIT 1"),
                                           {name.trimmed()}, true);
    if (!r || r->isEmpty())
        return std::nullopt;
    const DbColumns c(*r);
    FormulaNote n;
    n.name = c.text(0, "name");
    n.taboo = c.text(0, "taboo");
    const int band = r->columnIndex(QStringLiteral("childBand"));
    n.childBand = band >= 0 ? r->text(0, band) : QString();
    return n;
}

std::optional<std::pair<QString, QString>> DbSource::ownFormula(const QString &id)
{
    const auto r = m_dm.GetDBSqlLite_Self1(QStringLiteral("SELECT herIds, pre FROM pre_herb_grp WHERE id = ?"),
                                           {idValue(id)});
    if (!r || r->isEmpty())
        return std::nullopt;
    const DbColumns c(*r);
    return std::make_pair(c.text(0, "herIds"), c.text(0, "pre"));
}

QList<std::pair<QString, QString>> DbSource::knowledgeFormulas(const QStringList &ids)
{
    QStringList marks;
    const QVariantList values = idValues(ids, marks);
    QList<std::pair<QString, QString>> out;
    if (values.isEmpty())
        return out;
    const QString sql = QStringLiteral("SELECT herbIds, useway FROM pre WHERE preid IN (%1) ORDER BY preid")
                            .arg(marks.join(QLatin1Char(',')));
    auto r = m_dm.GetDB_Loc(sql, values, true);
    if (!r || r->isEmpty())
        r = m_dm.GetDBAPI(sql, values);
    if (!r)
        return out;
    const DbColumns c(*r);
    for (int i = 0; i < r->rowCount(); ++i)
        out << std::make_pair(decipher(c.text(i, "herbIds")), c.text(i, "useway"));
    return out;
}

QStringList DbSource::masterHerbs(const QString &synId)
{
    const auto r = m_dm.GetDBSqlLite_Self1(QStringLiteral("SELECT herbIds FROM syn_master_her WHERE synid = ?"),
                                           {idValue(synId)});
    QStringList out;
    if (r) {
        const DbColumns c(*r);
        for (int i = 0; i < r->rowCount(); ++i)
            out << decipher(c.text(i, "herbIds"));
    }
    return out;
}

std::optional<RefLink> DbSource::localFormula(const QString &preId, const QString &name)
{
    const auto r = m_dm.GetDB_Loc_1(QStringLiteral("SELECT herbIds FROM pre WHERE preid = ?"), {idValue(preId)}, true);
    if (!r || r->isEmpty())
        return std::nullopt;
    return RefLink{name, decipher(DbColumns(*r).text(0, "herbIds")), preId};
}

std::optional<QList<AdjustRow>> DbSource::adjustments(bool own, const QString &synId, FormulaFrom type)
{
    const QString sql = QStringLiteral("SELECT symid, symName, herIds, preName, preId, delHerb FROM pre_adjust "
                                       "WHERE synId = ? AND Type = ? ORDER BY id");
    const auto r = own ? m_dm.GetDBSqlLite_Self1(sql, {idValue(synId), 0})
                       : m_dm.GetDBAPI(sql, {idValue(synId), stored(type)});
    if (!r)
        return std::nullopt;
    return adjustRowsOf(*r);
}

std::optional<std::pair<QString, QString>> DbSource::acuPlan(const QString &synId, const QStringList &ids)
{
    QStringList marks;
    QVariantList values{idValue(synId)};
    values << idValues(ids, marks);
    marks << QStringLiteral("0");
    values << QStringLiteral("疾病针灸");
    const auto r = m_dm.GetDBSqlLite_Self1(
        QStringLiteral("SELECT o.name2, o.ids FROM ope_acu a INNER JOIN ope o ON o.opeId = a.Opeid "
                       "WHERE a.synid = ? AND a.symid IN (%1) AND o.class = ? ORDER BY a.aid LIMIT 1")
            .arg(marks.join(QLatin1Char(','))),
        values);
    if (!r || r->isEmpty())
        return std::nullopt;
    const DbColumns c(*r);
    return std::make_pair(decipher(c.text(0, "name2")), decipher(c.text(0, "ids")));
}

QString DbSource::formulaHerbs(const QString &preId)
{
    return m_dict.GetherbIds(preId);
}

double DbSource::herbPrice(const QString &id)
{
    return m_dict.GetHerbPriceById(id, QStringLiteral("1"));
}

double DbSource::itemPrice(const QString &id)
{
    return m_dict.GetHerbPriceById(id, QStringLiteral("3"));
}

QString DbSource::adjustText(const QString &patientIds, const QString &cond, const QString &symName)
{
    return m_dict.GetPrAdjustSym(patientIds, cond, symName);
}

// ---- the window's model --------------------------------------------------------------------------

Composer::Composer(Source *source)
    : herbs([this](const QString &id) { return m_src ? m_src->herbPrice(id) : 0.0; }),
      herbsSub([this](const QString &id) { return m_src ? m_src->herbPrice(id) : 0.0; }), m_src(source)
{
    clearAcu();
}

void Composer::setSource(Source *source)
{
    m_src = source;
}

void Composer::open(const OpenRequest &r)
{
    title = r.title.isEmpty() ? kTitle : r.title;
    SynId = r.SynId;
    synName = r.synName;
    preId = r.preId;
    preName = r.preName;
    preSubName = r.preSubName;
    gHerbIds = r.gHerbIds;
    gHerbIdsSub = r.gHerbIdsSub;
    tre = r.tre;
    Useway = r.Useway;
    PrimaryId = r.PrimaryId;
    symIds = r.symIds;
    FromType = r.FromType;
    PreType = r.PreType;
    PrSelf = r.PrSelf;
    showHF = r.showHF;
    listPanel = r.PreType == OpenKind::SyndromeRefs;
    secondTab = false;
    acuTab = false;
}

void Composer::clearAcu()
{
    for (int i = 0; i < kAcuGroups; ++i) {
        acu[size_t(i)] = AcuGroup();
        acu[size_t(i)].shown = i == 0;
    }
}

void Composer::load()
{
    herbs.ClearArrHerb();
    herbsSub.ClearArrHerb();
    adjust.clear(AdjustPanel::Clear::Lines);
    links.clear();
    selectedLink = -1;
    taboo.clear();
    clearAcu();
    if (PreType == OpenKind::SyndromeRefs)
        GetPreBySynId(SynId);
    else
        GetPreHerb();
    GetAcu_1(PrimaryId.isEmpty() ? symIds : PrimaryId);
}

void Composer::GetPreBySynId(const QString &synId)
{
    links.clear();
    selectedLink = -1;
    SynId = synId;
    const auto rows = m_src ? m_src->refFormulas(synId) : std::nullopt;
    if (rows && !rows->isEmpty()) {
        listPanel = true;
        links = rows->mid(0, kLinks);
        selectLink(0);
    }
    GetAdjustAll(synId);
}

void Composer::selectLink(int i)
{
    if (i < 0 || i >= links.size())
        return;
    selectedLink = i;
    adjust.clear(AdjustPanel::Clear::Buttons);
    herbs.ClearArrHerb();
    herbsSub.ClearArrHerb();
    herbs.SetPreItem(links[i].herbIds);
    gHerbIds = links[i].herbIds;
    preName = links[i].caption;
    noteFormulas({links[i].preId}, preName);
}

void Composer::noteFormulas(const QStringList &ids, const QString &name)
{
    QList<FormulaNote> notes;
    if (m_src) {
        for (const QString &id : ids)
            if (const auto n = m_src->note(id, ids.size() == 1 ? name : QString()))
                notes << *n;
        if (ids.isEmpty())
            if (const auto n = m_src->note(QString(), name))
                notes << *n;
    }
    int divisor = notes.isEmpty() ? ChildBandDivisor(name, QString()) : -1;
    QStringList lines;
    for (const FormulaNote &n : notes) {
        const QString known = n.name.isEmpty() ? name : n.name;
        const int d = ChildBandDivisor(FormulaName::isChildVersion(name) ? name : known, n.childBand);
        // Formulas of different bands on one set of chips: no band fits them all.
        divisor = divisor < 0 || divisor == d ? d : 0;
        if (!n.taboo.isEmpty())
            lines << (notes.size() == 1 && !name.isEmpty() ? name : known) + QLatin1Char('\n') + n.taboo;
    }
    adjust.divisor = divisor;
    taboo = lines.isEmpty() ? QString() : QStringLiteral("【注意事项】\n") + lines.join(QLatin1Char('\n'));
}

void Composer::GetPreHerb()
{
    hint.clear();
    adjust.clear(AdjustPanel::Clear::Lines);
    herbs.ClearArrHerb();
    herbsSub.ClearArrHerb();
    bool own = false;
    if (PrSelf == 1 && m_src) {
        if (const auto f = m_src->ownFormula(preId); f && !f->first.isEmpty()) {
            own = true;
            gHerbIds = f->first;
            preName = f->second;
            herbs.SetPreItem(gHerbIds);
            secondTab = false;
            // The clinic's own formula has no band stored: a children's one scales nothing.
            adjust.divisor = ChildBandDivisor(preName, QString());
        }
    }
    if (!own) {
        QStringList found;
        bool read = true;
        switch (FromType) {
        case FormulaFrom::Knowledge:
            if (m_src) {
                const QStringList ids = preId.split(QLatin1Char(','));
                for (const auto &f : m_src->knowledgeFormulas(ids))
                    found << f.first;
                noteFormulas(ids, preName);
            }
            break;
        case FormulaFrom::Master:
            if (m_src)
                found = m_src->masterHerbs(preId);
            adjust.divisor = ChildBandDivisor(preName, QString());
            break;
        case FormulaFrom::RefLink:
            listPanel = true;
            if (m_src)
                if (const auto l = m_src->localFormula(preId, preName)) {
                    links = {*l};
                    selectLink(0);
                }
            break;
        default:
            // Herbs handed in (a proposal): the knowledge formula of that name tells its caution and band.
            read = false;
            noteFormulas({}, preName);
            break;
        }
        if (read) {
            for (const QString &h : found) {
                if (h.isEmpty())
                    continue;
                gHerbIds = gHerbIds.isEmpty() ? h : gHerbIds + QLatin1Char('|') + h;
            }
            if (!gHerbIds.isEmpty())
                herbs.SetPreItem(gHerbIds);
            secondTab = false;
        } else {
            herbs.SetPreItem(gHerbIds);
            if (!gHerbIdsSub.isEmpty()) {
                herbsSub.SetPreItemSub(gHerbIdsSub);
                secondTab = true;
            }
            if (!Useway.isEmpty())
                hint = QStringLiteral("用法：") + Useway;
        }
    }
    if (PrSelf != 0)
        GetAdjust_Self();
    else
        GetAdjust();
}

void Composer::GetAdjust_Self()
{
    if (!m_src)
        return;
    if (const auto rows = m_src->adjustments(true, SynId, FormulaFrom::Herbs))
        adjust.addConditional(*rows, [this](const QString &cond, const QString &name) {
            return m_src->adjustText(patientSymIds, cond, name);
        });
}

void Composer::GetAdjust()
{
    if (!m_src)
        return;
    if (const auto rows = m_src->adjustments(false, SynId, FromType))
        adjust.addConditional(*rows, [this](const QString &cond, const QString &name) {
            return m_src->adjustText(patientSymIds, cond, name);
        });
}

void Composer::GetAdjustAll(const QString &synId)
{
    if (!m_src)
        return;
    if (const auto rows = m_src->adjustments(false, synId, FormulaFrom::Knowledge))
        adjust.addAll(*rows);
}

void Composer::GetAcu_1(const QString &ids)
{
    if (ids.isEmpty() || ids == QLatin1String("0") || !m_src)
        return;
    const auto plan = m_src->acuPlan(SynId, ids.split(QLatin1Char(','), Qt::SkipEmptyParts));
    if (!plan)
        return;
    bool lastFilled = false;
    for (const QString &group : plan->second.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        AcuGroup *g = nullptr;
        for (AcuGroup &a : acu)
            if (a.shown && a.items.isEmpty()) {
                g = &a;
                break;
            }
        if (!g)
            for (AcuGroup &a : acu)
                if (!a.shown) {
                    g = &a;
                    g->shown = true;
                    break;
                }
        if (!g)
            continue;
        g->title = plan->first;
        lastFilled = false;
        for (const QString &item : group.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const QString id = item.section(QLatin1Char(','), 0, 0).trimmed();
            const QString name = item.section(QLatin1Char(','), 1);
            if (id == QLatin1String("-1")) {
                g->title = name;
            } else if (id == QLatin1String("-2")) {
                g->method = name;
            } else if (!id.isEmpty() && !(onTherapyPage && onTherapyPage(id))) {
                g->items << AcuItem{id, name, m_src->itemPrice(id)};
                lastFilled = true;
            }
        }
        if (childPatient)
            g->method = AcuPlan::withChildRule(g->method);
    }
    if (lastFilled)
        acuTab = true;
}

QString Composer::toggleAdjust(int line)
{
    return adjust.toggle(line, herbs, gHerbIds, [this](const QString &id) {
        return m_src ? m_src->formulaHerbs(id) : QString();
    });
}

void Composer::reset()
{
    adjust.clear(AdjustPanel::Clear::Lines);
    gHerbIds.clear();
    gHerbIdsSub.clear();
    preName.clear();
    herbs.ClearArrHerb();
    herbsSub.ClearArrHerb();
    acuTab = false;
    hint.clear();
    showHF = false;
    PreType = OpenKind::Formula;
    listPanel = false;
    title = kTitle;
    taboo.clear();
}

QString Composer::caption1() const
{
    return herbs.caption(adjust.preNameTmp.isEmpty() ? preName : adjust.preNameTmp);
}

QString Composer::caption2() const
{
    return herbsSub.anyShown() ? herbsSub.caption(preSubName) : QString();
}

QString Composer::checkDosages() const
{
    for (const ChipSet *set : {&herbs, &herbsSub}) {
        const QString bad = set->firstBadDosage();
        if (!bad.isEmpty())
            return bad + kMsgDosageNumber;
    }
    return {};
}

QList<AcuGroup> Composer::tickedGroups() const
{
    QList<AcuGroup> out;
    for (const AcuGroup &g : acu)
        if (g.shown && g.ticked && !g.items.isEmpty())
            out << g;
    return out;
}

Chips::Chip SyndromeChip(const QString &synId, const QString &synName)
{
    Chips::Chip c;
    c.id = synId;
    c.ids = synId;
    c.caption = synName;
    c.classId = Chips::groupClass(Chips::Group::Diagnosis);
    c.gender = QStringLiteral("3");
    c.childTag = QStringLiteral("0");
    c.primaryTag = QStringLiteral("0");
    return c;
}

ApplyRules Composer::applyRules(const Findings &now) const
{
    ApplyRules a;
    a.pageName = FromType == FormulaFrom::RefLink && preName.isEmpty() ? title : preName;
    if (FromType == FormulaFrom::Herbs || FromType == FormulaFrom::Knowledge)
        a.pageOrigin = stored(FromType);
    if (synName.isEmpty())
        return a;
    a.placeSyndrome = true;
    if (PreType == OpenKind::SyndromeRefs)
        return a;
    if (now.diagnoses == 0)
        a.diagnosis = SyndromeChip(SynId, synName);
    // The prompt only where no pathogenesis note is written yet.
    if (now.synBj.trimmed().isEmpty())
        a.synBj = kSynBjPrompt;
    a.synOrigin = stored(FromType);
    return a;
}

} // namespace PreLogic
