/*
 * Turns the chips of one visit into result cards, formula proposals and acupuncture plans, with
 * database rows coming in through the Sources callbacks. Ai drives it: GetCodeList collects padded
 * codes, sex and age codes are added, and the joined string is what formula conditions and
 * cautions are tested against. Proposals are gathered before the cards, and own and shared rows
 * compete for one PreProposals, so the order of the calls decides which formulas are shown.
 * CardLinkArgs and PreRowArgs later turn a clicked card or row into the formula window's
 * arguments.
 */
#include "consultation/AiRun.h"

#include "consultation/ChipLists.h"
#include "consultation/UAnalyzeShare.h"
#include "core/DocNumbers.h"
#include "core/FormulaName.h"

namespace AiRun {

namespace {
// The lists differ in one entry each: 15 stands only in the male list, 3 only in the female one.
const QString kMaleDeps = QStringLiteral(
    "16,7,10,13,6,5,4,14,15,17,18,12,11,9,2,1,19,21,20,8,33,34,35,36,37,38,39,40,41,42");
const QString kFemaleDeps = QStringLiteral(
    "16,7,10,13,6,5,4,3,14,17,18,12,11,9,2,1,19,21,20,8,33,34,35,36,37,38,39,40,41,42");
// The age codes of children: under 6, 6 to 13.
const QString kAgeUnder6 = QStringLiteral("01292");
const QString kAge6To13 = QStringLiteral("01293");

// An id read as a number ("0017" is 17); nullopt for a part that is no number.
std::optional<qint64> idNumber(QStringView s)
{
    bool ok = false;
    const qint64 n = s.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Whether a whole id is one of a comma list, compared by number ("12" is not in "01294", "0017" is 17); an
// id that is no number must equal a part as text. An empty id is never found.
bool occurs(const QString &id, const QString &list)
{
    const QStringView want = QStringView(id).trimmed();
    if (want.isEmpty())
        return false;
    const std::optional<qint64> n = idNumber(want);
    for (const QStringView part : QStringView(list).split(u',')) {
        if (n ? idNumber(part) == n : part.trimmed() == want)
            return true;
    }
    return false;
}

QString cutBeforeBlank(const QString &s)
{
    const qsizetype p = s.indexOf(u' ');
    return p < 0 ? s : s.left(p);
}
} // namespace

// --- codes -------------------------------------------------------------------------------------------

QString FmtCode(const QString &id)
{
    return FmtId(id);
}

// Ids are padded before the duplicate test, so "17" and "0017" add one code, "00017".
void GetCode(QStringList &codeLst, const QString &id)
{
    if (id == kNoEntryId)
        return;
    for (const QString &part : id.split(u',')) {
        if (part.isEmpty())
            continue;  // "1,,2" or a trailing comma would otherwise add the junk code "00000"
        const QString code = FmtCode(part);
        if (!codeLst.contains(code))
            codeLst << code;
    }
}

// A finding chip counts with its whole id list when it has one, else with its single id; a
// diagnosis chip counts only with its id.
QStringList GetCodeList(const VisitChips &chips)
{
    QStringList codes;
    for (const QList<Chip> *list : {&chips.zhuSu, &chips.selSym, &chips.tongue, &chips.pulse})
        for (const Chip &c : *list)
            GetCode(codes, !Chips::noEntry(c.ids) ? c.ids : c.id);
    for (const Chip &c : chips.ill)
        if (c.id != kNoEntryId)
            GetCode(codes, c.id);
    return codes;
}

// Reads the leading digits alone, so "45岁" is 45 and falls into the band up to 59. Text without a
// leading digit, empty text included, counts as 0 and gets the code for under 6.
QString getAgeCode(const QString &ageText)
{
    qsizetype n = 0;
    while (n < ageText.size() && ageText.at(n) >= u'0' && ageText.at(n) <= u'9')
        ++n;
    // a longer run of digits is no real age: count it as old
    const qint64 age = n == 0 ? 0 : (n > 9 ? 999 : ageText.left(n).toLongLong());
    if (age < 6)
        return kAgeUnder6;
    if (age <= 13)
        return kAge6To13;
    if (age <= 44)
        return QStringLiteral("01084");
    if (age <= 59)
        return QStringLiteral("00990");
    return QStringLiteral("00997");
}

bool isChildAge(const QString &ageText)
{
    const QString code = getAgeCode(ageText);
    return code == kAgeUnder6 || code == kAge6To13;
}

QString SexCode(const QString &sexText)
{
    return sexText == QStringLiteral("男") ? QStringLiteral("01294") : QStringLiteral("01295");
}

QString DepStrForSex(const QString &sexText)
{
    return sexText == QStringLiteral("男") ? kMaleDeps : kFemaleDeps;
}

// Once a primary id is known the result is 1, whatever was counted before. With neither an id nor
// a highlighted chip it is 0, 1 or 2: one for each list that holds chips, not one for each chip.
int GetPrimaryId(const VisitChips &chips, QString &primaryId)
{
    int c = chips.zhuSu.isEmpty() ? 0 : 1;
    if (!chips.selSym.isEmpty())
        ++c;
    if (primaryId.isEmpty()) {
        for (const QList<Chip> *list : {&chips.zhuSu, &chips.selSym}) {
            for (const Chip &chip : *list)
                if (chip.primary) {
                    primaryId = chip.id;
                    ++c;
                    break;
                }
            if (!primaryId.isEmpty())
                break;
        }
    }
    if (!primaryId.isEmpty())
        c = 1;
    return c;
}

// --- cards -------------------------------------------------------------------------------------------

QString CutName(const QString &str)
{
    qsizetype p = str.indexOf(QStringLiteral("（"));
    if (p < 0)
        p = str.indexOf(u'(');
    return p >= 0 ? FormulaName::keepChildMarker(str, str.left(p)) : str;
}

// Works without a JSON parser: quotes, blanks, keys and opening braces are removed and the rest is
// split at the closing braces. {"id":"12","name":"A(b)","remark":"","herCount":"5","taboo":"x"}
// becomes 12,A(b),,5,x and gives id 12, name A, taboo x. Values are taken by position, so the keys
// must come in this order.
std::array<std::optional<FormulaLink>, 3> ParseSynPreList(const QString &pre)
{
    std::array<std::optional<FormulaLink>, 3> links;
    QString s = pre;
    qsizetype p = s.indexOf(u'[');
    if (p >= 0)
        s.remove(p, 1);
    p = s.indexOf(u']');
    if (p >= 0)
        s.remove(p, 1);
    s.remove(u'"');
    s.remove(u' ');  // blanks first, so that a key written "id : " loses its blank before the key goes
    s.remove(QStringLiteral("id:"));
    s.remove(QStringLiteral("name:"));
    s.remove(QStringLiteral("remark:"));
    s.remove(QStringLiteral("herCount:"), Qt::CaseInsensitive);
    s.remove(QStringLiteral("taboo:"), Qt::CaseInsensitive);
    s.remove(u'{');
    s.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    // Otherwise the next piece would begin with a comma, split into six parts and be dropped by
    // the size test below.
    s.replace(QStringLiteral("},"), QStringLiteral("}"));
    const QStringList pieces = s.split(u'}');
    for (int j = 0; j < pieces.size() && j < 3; ++j) {
        const QStringList v = pieces.at(j).split(u',');
        // Drops the empty piece after the last brace, and a link with a comma inside a value. The
        // slot of a dropped link stays unset; later links keep their positions.
        if (v.size() != 5)
            continue;
        FormulaLink link;
        link.id = v.at(0);
        link.name = CutName(v.at(1));
        link.taboo = v.at(4).trimmed().isEmpty() ? QString() : v.at(4);
        links[j] = link;
    }
    return links;
}

QStringList TabooLines(const QString &taboo)
{
    return taboo.split(u'|');
}

// Score keeps the full weight while the bar is held within 0 to 100: a weight of 130 gives Score
// 130 and BarWidth 100.
SynCard SetName(const TIll &ill, const QString &symIds)
{
    SynCard card;
    card.Id = ill.Id;
    card.Name = ill.Name;
    card.Caption = CutName(ill.Name);
    card.Score = ill.SymWeight;
    card.SymCount = ill.SymCount;
    card.BarWidth = qBound(0, ill.SymWeight, 100);
    card.Tre = ill.Tre;
    card.Pre = ill.Pre;
    card.SymIds = symIds;
    card.AcuId = QString::number(ill.AcuId);
    card.reference = ill.reference;
    card.FromType = ill.FromType;
    card.ModPreId = ill.ModPreId;
    // The cautions as the knowledge holds them, whoever the patient: a girl of 12 may be pregnant.
    card.Links = ParseSynPreList(ill.Pre);
    return card;
}

// A slot past the last card counts as an empty name, which passes the test. With two cards that
// are both decoction syndromes, the third slot ends the search with empty text.
QString GeySynName(const QList<SynCard> &cards)
{
    for (int i = 0; i < 5; ++i) {
        const QString name = i < cards.size() ? cards.at(i).Caption : QString();
        if (!name.contains(QStringLiteral("汤证")) && !name.contains(QStringLiteral("散证")))
            return name;
    }
    return QString();
}

std::optional<PreFrmArgs> CardLinkArgs(const SynCard &card, int link)
{
    if (link < 0 || link > 2 || !card.Links[link])
        return std::nullopt;
    PreFrmArgs a;
    a.preId = card.Links[link]->id;
    a.preName = cutBeforeBlank(card.Links[link]->name);
    a.SynId = QString::number(card.Id);
    a.synName = card.Caption;
    a.tre = card.Tre;
    a.FromType = card.FromType;
    a.ModPreId = card.ModPreId;
    a.symIds = card.SymIds;
    return a;
}

// --- formula proposals -------------------------------------------------------------------------------

int chkIds_1(const QString &group, const QString &symIds)
{
    QString g = group;
    // Brackets are taken to be the first and last characters. "(12-17-30)" against "00012,00030"
    // gives 2.
    if (g.contains(u'('))
        g = g.mid(1, g.size() - 2);
    int n = 0;
    for (const QString &id : g.split(u'-'))
        if (occurs(id, symIds))
            ++n;
    return n;
}

// Entry i of idsNum says how many ids of group i the run must hold. With ids "(12-17-30),44" and
// idsNum "2,1", the codes "00012,00030,00044" give 2 and 1, so the row fits; without 00030 the
// first group falls short. For a row with conditions, one caution id among the codes is enough to
// refuse it.
bool ChkIds(const QString &ids, const QString &idsNum, const QString &symIds, const QString &taboo)
{
    if (ids.isEmpty())
        return true;
    for (const QString &t : taboo.split(u','))
        if (occurs(t, symIds))
            return false;
    const QStringList groups = ids.split(u',');
    const QStringList nums = idsNum.split(u',');
    // The longer list sets the length, so a count above 0 without its group is noticed and fails.
    // Positions after the fifteenth are not tested.
    const int n = int(qMin<qsizetype>(qMax(groups.size(), nums.size()), 15));
    for (int i = 0; i < n; ++i) {
        const int need = i < nums.size() ? nums.at(i).trimmed().toInt() : 0;  // no number: none needed
        if (i >= groups.size()) {
            if (need > 0)
                return false;
            continue;
        }
        if (chkIds_1(groups.at(i), symIds) < need)
            return false;
    }
    return true;
}

// Entries without an id are neither copied nor counted, so a trailing bar does no harm:
// "12,a,9,g,x|" gives "12,a,9,g" and count 1.
QString BuildHerbList(const QString &herIds, int &count)
{
    QStringList out;
    count = 0;
    for (const QString &entry : herIds.split(u'|')) {
        const QStringList f = entry.split(u',');
        if (f.at(0).isEmpty())
            continue;
        out << f.mid(0, 4).join(u',');
        ++count;
    }
    return out.join(u'|');
}

// Builds the caption, such as "A 12味_B" for author B, and appends the row. False means that the
// formula is already shown or the six rows are taken; the list is then unchanged. Rows are never
// replaced, so earlier calls have precedence.
bool PreProposals::SetPre(PreRow row)
{
    // Compared with the start of a caption, because there the name is followed by the herb count
    // and perhaps the author.
    const QString name = cutBeforeBlank(row.Pre.trimmed());
    // A children's version and the adult formula of the same name are two formulas.
    for (const PreRow &r : m_rows)
        if (r.Caption.startsWith(name)
            && FormulaName::isChildVersion(cutBeforeBlank(r.Caption)) == FormulaName::isChildVersion(name))
            return false;
    if (m_rows.size() >= kRows)
        return false;
    row.Id = QStringLiteral("0");
    row.FromType = 0;
    row.taboo.clear();
    row.Caption = row.author.isEmpty() ? row.Pre : row.Pre + QStringLiteral("_") + row.author;
    row.ownColour = row.PrSelf == 1;
    m_rows << row;
    return true;
}

namespace {
// The blank before the herb count in Pre is needed: SetPre and PreRowArgs get the bare name back
// by cutting at it.
PreRow rowFrom(const PreHerbGrpRow &r, bool withSub)
{
    PreRow row;
    int n = 0;
    row.HerIds = BuildHerbList(r.herIds, n);
    row.Pre = CutName(r.pre) + QStringLiteral(" ") + QString::number(n) + QStringLiteral("味");
    if (withSub) {
        int m = 0;
        row.HerIdsSub = BuildHerbList(r.herIdsSub, m);
        row.PreSub = CutName(r.preSub) + QString::number(m) + QStringLiteral("味");
    }
    row.SynId = r.id;
    row.Syn = r.syn;
    row.Tre = r.tre;
    row.author = r.author;
    return row;
}
} // namespace

// Shares out places by type: one for 8, three for 9 and two for 10, together as many as kRows. The
// counts start anew with each call, so for each primary id. Rows are tried in the source's order,
// which therefore decides between several that fit. A failed read adds nothing.
void GetHerbGrp(const QString &PrimaryId, const QString &SymIds, const PreRowSource &shared, PreProposals &out)
{
    if (PrimaryId.isEmpty() || !shared)
        return;
    const auto rows = shared(PrimaryId);
    if (!rows)
        return;
    int taken8 = 0, taken9 = 0, taken10 = 0;
    for (const PreHerbGrpRow &r : *rows) {
        int *taken = nullptr;
        int room = 0;
        switch (r.type) {
        case 8: taken = &taken8; room = 1; break;
        case 9: taken = &taken9; room = 3; break;
        case 10: taken = &taken10; room = 2; break;
        default: continue;
        }
        if (*taken >= room || !ChkIds(r.ids, r.idsNum, SymIds, r.taboo))
            continue;
        // Counted before SetPre is asked, so a row refused there still uses up a place of its
        // type.
        ++*taken;
        PreRow row = rowFrom(r, r.type != 10);
        row.Useway = r.Useway;
        if (r.type != 10) {
            row.PrSelf = r.PreGrpNum >= 1 ? r.id.toInt() : 0;
            row.acuIds = r.acuIds;
        }
        out.SetPre(row);
    }
}

void GetHerbGrp_Self(const QString &PrimaryId, const QString &SymIds, const PreRowSource &own, PreProposals &out)
{
    if (PrimaryId.isEmpty() || !own)
        return;
    const auto rows = own(PrimaryId);
    if (!rows)
        return;
    for (const PreHerbGrpRow &r : *rows) {
        if (!ChkIds(r.ids, r.idsNum, SymIds, r.taboo))
            continue;
        PreRow row = rowFrom(r, true);
        row.PrSelf = 1;
        row.acuIds = r.acuIds;
        out.SetPre(row);
    }
}

QStringList AutoPrimaryIds(const VisitChips &chips, const std::function<bool(const QString &)> &isPrimary)
{
    QStringList cands;
    auto addPrimary = [&](const QStringList &parts) {
        for (const QString &p : parts)
            if (cands.size() < 5 && !cands.contains(p) && isPrimary && isPrimary(p))
                cands << p;
    };
    auto partsOf = [](const Chip &c) {
        return c.ids.contains(u',') ? c.ids.split(u',') : QStringList{c.id};
    };
    QStringList lastParts;
    for (const Chip &c : chips.zhuSu) {
        const QStringList parts = partsOf(c);
        if (!parts.isEmpty())
            lastParts = parts;
        addPrimary(parts);
    }
    // No chief-complaint id was marked primary, so up to three ids of the last chief-complaint
    // chip are taken without asking isPrimary. Marked symptom and diagnosis ids can still follow,
    // up to five in all.
    if (cands.isEmpty())
        for (const QString &p : lastParts) {
            if (cands.size() >= 3)
                break;
            if (!cands.contains(p))
                cands << p;
        }
    for (const Chip &c : chips.selSym)
        addPrimary(partsOf(c));
    for (const Chip &c : chips.ill)
        addPrimary(c.id.split(u','));
    return cands;
}

// Two loops, not one: the own rows of all candidates are offered before the first shared row. In a
// single loop the first candidate's shared rows could take the places of the second one's own
// rows.
void GetHerbGrp_Self_Auto(const VisitChips &chips, const QString &SymIds,
                          const std::function<bool(const QString &)> &isPrimary, const PreRowSource &own,
                          const PreRowSource &shared, PreProposals &out)
{
    const QStringList cands = AutoPrimaryIds(chips, isPrimary);
    for (const QString &id : cands)
        GetHerbGrp_Self(id, SymIds, own, out);
    for (const QString &id : cands)
        GetHerbGrp(id, SymIds, shared, out);
}

// Gets the bare formula name back from the caption: "[A] 12味_B" becomes "A". A row without a
// syndrome name takes geySynName.
PreFrmArgs PreRowArgs(const PreRow &row, const QString &geySynName)
{
    PreFrmArgs a;
    a.SynId = row.SynId;
    a.synName = row.Syn.isEmpty() ? geySynName : row.Syn;
    a.FromType = row.FromType;
    a.gHerbIds = row.HerIds;
    a.gHerbIdsSub = row.HerIdsSub;
    a.preId = row.Id;
    QString name = row.Caption;
    const qsizetype comma = name.indexOf(QStringLiteral("，"));
    if (comma >= 0)
        name = name.left(comma);
    name.remove(u'[');
    name.remove(u']');
    a.preName = cutBeforeBlank(name);
    a.preSubName = row.PreSub;
    a.PreGrpId = row.PrSelf;
    a.acuIds = row.acuIds;
    a.tre = row.Tre;
    a.Useway = row.Useway;
    return a;
}

std::optional<SynChipOpen> SynChipArgs(const QString &chipClass, const QString &chipId, const QString &caption)
{
    if (chipClass != FindingClass::Syndrome || chipId == kNoEntryId)
        return std::nullopt;
    return SynChipOpen{cutBeforeBlank(caption) + QStringLiteral(" 方剂"), chipId};
}

// --- acupuncture -------------------------------------------------------------------------------------

AcuProposals GetAcuBySymId(const QStringList &codes, const AcuRowSource &source)
{
    AcuProposals out;
    if (codes.isEmpty() || !source)
        return out;
    const auto rows = source(codes);
    if (!rows || rows->isEmpty())
        return out;
    for (const AcuPlanRow &r : *rows) {
        if (out.rows.size() >= 10)
            break;
        out.rows << AcuRow{r.aid, r.name, r.ids, r.items + QStringLiteral("组方案")};
    }
    // Counts the plans read, not those shown: 14 plans give ten rows and "(14组)".
    out.tabCaption = QStringLiteral("针灸方案(") + QString::number(rows->size()) + QStringLiteral("组)");
    return out;
}

// --- the run -----------------------------------------------------------------------------------------

Result Ai(const Input &in, const Sources &src)
{
    Result res;
    res.codes = GetCodeList(in.chips);
    // Tested before sex and age are added, since those codes would make the list non-empty even
    // without findings.
    if (res.codes.isEmpty())
        return res;
    res.ran = true;
    res.codes << SexCode(in.gender);
    res.DepStr = DepStrForSex(in.gender);
    res.codes << getAgeCode(in.age);
    // Joined only now, so that conditions and cautions can name sex and age codes too.
    res.SymIds = res.codes.join(u',');

    if (in.therapyTab) {
        res.acuOnly = true;
        res.acu = GetAcuBySymId(res.codes, src.acuRows);
        return res;
    }

    if (!in.primaryId.isEmpty()) {
        GetHerbGrp_Self(in.primaryId, res.SymIds, src.ownRows, res.proposals);
        GetHerbGrp(in.primaryId, res.SymIds, src.sharedRows, res.proposals);
    } else {
        GetHerbGrp_Self_Auto(in.chips, res.SymIds, src.isPrimary, src.ownRows, src.sharedRows, res.proposals);
    }

    static const QVector<TDisease> noStore;
    const QVector<TDisease> &store = src.DiseaseStuc ? *src.DiseaseStuc : noStore;
    const int maxId = src.DiseaseStuc ? src.MaxId : 0;
    res.ChiefComplainStr = in.primaryId.isEmpty() ? QString() : FmtCode(in.primaryId);
    UAnalyzeShare::GetIllBySymLst(res.codes, 4, 20, 1, res.candidates, res.DepStr, res.ChiefComplainStr, store,
                                  maxId);
    if (!res.candidates.isEmpty()) {
        // The first candidate's weight sets the rule: from 100 up, candidates of 30 or less get no
        // card. Weights 120, 40, 25 give two cards; 90, 40, 25 give three.
        const int best = res.candidates.first().SymWeight;
        for (const TIll &ill : std::as_const(res.candidates))
            if ((best < 100 || ill.SymWeight > 30) && res.cards.size() < 5)
                res.cards << SetName(ill, res.SymIds);
    } else if (!in.primaryId.isEmpty()) {
        // Repeats the search without the chief complaint. With no primary id the first search
        // already ran without it, so there is nothing to repeat. The limit of 30 does not apply
        // here, and ChiefComplainStr keeps the code of the first search.
        res.secondRun = true;
        UAnalyzeShare::GetIllBySymLst(res.codes, 4, 20, 1, res.candidates, res.DepStr, QString(), store, maxId);
        for (const TIll &ill : std::as_const(res.candidates))
            if (res.cards.size() < 5)
                res.cards << SetName(ill, res.SymIds);
    }

    res.acu = GetAcuBySymId(res.codes, src.acuRows);
    return res;
}

} // namespace AiRun
