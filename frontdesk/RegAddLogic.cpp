/*
 * Checks the typed customer data, settles the visit kind and the staff by role, and writes
 * customers to pat and registrations to his_reg. Both registration paths run alike: a read asks
 * whether a visit of the kind exists today, then DocNumbers::claimVisit is given a lambda that
 * builds the statements for the numbers it offers. That list goes to ExecLstSql with the number
 * and visit checks ahead of the inserts. When no number comes back, the visit check is read once
 * more, just to choose the message. checkPatient has to run first for a new or edited customer,
 * because the statements bind the ciphers and the tel1 key it fills in.
 */
#include "frontdesk/RegAddLogic.h"

#include "core/Clock.h"
#include "core/Dates.h"
#include "core/DbColumns.h"
#include "core/FieldCipher.h"
#include "core/Helpers.h"
#include "core/Roles.h"
#include "core/Rounding.h"
#include "core/UDMServer.h"
#include "frontdesk/FrontdeskData.h"

namespace RegAdd {

namespace {
// Compares with ASCII '0' to '9', so full-width digits, which QChar::isDigit would accept, are
// refused; an empty string gives false.
bool digitsOnly(const QString &s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !s.isEmpty();
}

}

// Stops at the first failing check, so the order decides which message is shown when several
// fields are wrong. out is written after the last check has passed and may be null when only the
// verdict is wanted.
QString checkPatient(const PatientInput &in, const FieldCipher &cipher, PatientData *out)
{
    const QString name = in.name.trimmed();
    if (ChkChr(in.name))
        return kMsgNameChr;
    // Lengths count UTF-16 units after trimming: a two-character Chinese name just passes, and a
    // character outside the basic plane counts as two.
    if (name.size() < 2 || name.size() > 16)
        return kMsgName;
    const QString tel = in.tel.trimmed();
    if (tel.size() != 7 && tel.size() != 8 && tel.size() != 11)
        return kMsgTelLen;
    if (ChkChr(in.tel))
        return kMsgTelChr;
    // The last four digits are the search key: the telephone is digits only.
    if (!digitsOnly(tel))
        return kMsgTelDigits;
    // An age left empty is read as 0, so the user is told of the minimum age and not that the text
    // is no number.
    QString ageText = in.age.trimmed();
    if (ageText.isEmpty())
        ageText = QStringLiteral("0");
    if (ChkChr(ageText))
        return kMsgAgeChr;
    bool ok = false;
    const double age = ageText.toDouble(&ok);
    if (!ok)
        return kMsgAgeNumber;
    // Both limits test the number before it is rounded: 100.4 is refused although it would round
    // to 100, and 0.9 although it would round to 1.
    if (age > 100)
        return kMsgAgeMax;
    if (age < 1)
        return kMsgAgeMin;
    if (ChkChr(in.address))
        return kMsgAddressChr;
    if (in.address.trimmed().size() > 60)
        return kMsgAddressLen;
    // addrOk starts true because an empty address never reaches the cipher and must not count as a
    // failure.
    bool telOk = false;
    bool addrOk = true;
    const QString telCipher = cipher.EnCrypt(tel, &telOk);
    const QString addrCipher = in.address.isEmpty() ? QString() : cipher.EnCrypt(in.address, &addrOk);
    // An address that cannot be enciphered has a message of its own, since the user can change its
    // characters. The telephone is plain digits by now, so a failure there is no typing error and
    // gets the general message.
    if (!addrOk)
        return kMsgAddressGbk;
    if (!telOk)
        return kMsgFailed;
    if (out) {
        out->name = name;
        out->gender = in.female ? QStringLiteral("女") : QStringLiteral("男");
        out->shownAge = age;
        out->age = int(Rounding::round(age, 0));
        out->tel = tel;
        // As a number the key loses leading zeros: a telephone ending in 0012 is stored as 12, so
        // a search on tel1 has to convert its digits the same way.
        out->tel1 = tel.right(4).toInt();
        out->telCipher = telCipher;
        out->addressCipher = addrCipher;
    }
    return {};
}

std::optional<VisitKind> roleKind(const QString &role)
{
    if (role == Roles::kDoctor)
        return VisitKind::Consultation;
    if (role == Roles::kTherapist)
        return VisitKind::Therapy;
    return std::nullopt;
}

VisitKind visitKind(const QString &role, bool therapyShown)
{
    return roleKind(role).value_or(therapyShown ? VisitKind::Therapy : VisitKind::Consultation);
}

QString firstLabel(const QString &role)
{
    return role == Roles::kDoctor ? DocNumbers::VisitOrdinal(1) : QString();
}

int servingStaff(const QString &role, int chosenStaff, int userId)
{
    if (role == Roles::kDoctor || role == Roles::kTherapist)
        return userId;
    return role == Roles::kFrontDesk ? chosenStaff : 0;
}

int ageAsOf(double shownAge, const QDate &recorded, const QDate &today)
{
    // Without a valid record day there is no time to take off, so the shown age is only rounded.
    if (!recorded.isValid())
        return int(Rounding::round(shownAge, 0));
    // An adult loses the difference of the calendar years: 40 shown in 2024 on a record of 2020 is
    // stored as 36, whatever the months. For a child shown as 5 in April 2025 on a record of
    // October 2023, 2 * 12 + 4 - 10 gives 18 months, and 5 - 1.5 = 3.5 is stored as 4.
    const int years = today.year() - recorded.year();
    // Whole years from 17 on, months below.
    const double age = shownAge >= 17 ? shownAge - years
                                      : shownAge - (years * 12 + today.month() - recorded.month()) / 12.0;
    // An age below the time since the record day would turn negative: 2 shown three years after it
    // gives -1, which is stored as 0.
    return qMax(0, int(Rounding::round(age, 0)));
}

namespace {
// Builds the his_reg insert for both paths. An invalid patId means that the customer is inserted
// by the statement just before, and SQLite's last_insert_rowid() supplies the id. Without withFee
// the fee column is not named at all and keeps the table's default.
SqlStatement regInsert(const QString &episode, const QString &num, const QString &prNo, const Who &who,
                       const QVariant &patId, int staff, VisitKind kind, const QString &label, bool withFee)
{
    SqlStatement s;
    s.sql = QStringLiteral("INSERT INTO his_reg (outpatNumP, outpatNum, PrNo, shopId, patId, drId, regDrId, Tag, "
                           "clinicTimes, wrdate%1) VALUES (?, ?, ?, ?, %2, ?, ?, ?, ?, ?%3)")
                .arg(withFee ? QStringLiteral(", fee") : QString(),
                     patId.isValid() ? QStringLiteral("?") : QStringLiteral("last_insert_rowid()"),
                     withFee ? QStringLiteral(", 0") : QString());
    // The values follow the order of the placeholders; patId is added only when the statement has
    // a placeholder for it, or each later value would move by one column.
    s.values = {episode, num, prNo, who.shopId.toInt()};
    if (patId.isValid())
        s.values << patId;
    s.values << staff << who.userId.toInt() << stored(kind) << label << FrontdeskData::moment(Clock::now());
    return s;
}

// A registration of the kind dated today, as a check that must find none: read before the save to say
// why, and again inside the save's transaction, so that two desks cannot both register the visit. A
// purchase's own registration (no episode key) is no visit: a package bought today is used today.
const QString kVisitToday = QStringLiteral("r.shopId = ? AND r.Tag = ? AND r.wrdate >= ? "
                                           "AND r.outpatNumP IS NOT NULL AND r.outpatNumP <> ''");

// kVisitToday brings its own placeholders after patId: clinic, kind, start of the day. It sets no
// upper bound, so a registration dated later than today counts as well.
SqlStatement noVisitToday(const Who &who, int patId, VisitKind kind)
{
    return {QStringLiteral("SELECT 1 FROM his_reg r WHERE r.patId = ? AND ") + kVisitToday,
            {patId, who.shopId.toInt(), stored(kind), FrontdeskData::dayStart(Clock::today())},
            SqlStatement::NoRow};
}

// The same for a customer entered again as new: the clinic's customer of the name and telephone (an
// older row may hold the telephone unenciphered).
SqlStatement noVisitToday(const Who &who, const PatientData &p, VisitKind kind)
{
    // Comparing tel with the new cipher text relies on EnCrypt giving the same text for the same
    // telephone; with a cipher that varies from call to call, a customer entered twice would go
    // unnoticed.
    return {QStringLiteral("SELECT 1 FROM his_reg r JOIN pat p ON p.patId = r.patId AND p.shopId = r.shopId "
                           "WHERE p.name = ? AND p.tel1 = ? AND p.tel IN (?, ?) AND ") + kVisitToday,
            {p.name, p.tel1, p.telCipher, p.tel, who.shopId.toInt(), stored(kind),
             FrontdeskData::dayStart(Clock::today())},
            SqlStatement::NoRow};
}

// Whether the check finds a visit today; nullopt when the read failed.
std::optional<bool> visitToday(TDMServer &dm, const SqlStatement &check)
{
    // The LIMIT is appended to the text, so a check passed in must not end in a LIMIT of its own.
    const auto r = dm.GetDB_Loc(check.sql + QStringLiteral(" LIMIT 1"), check.values, false);
    if (!r)
        return std::nullopt;
    return !r->isEmpty();
}

// The message of a refused or failed save: a visit another desk registered meanwhile is told as such.
QString failure(TDMServer &dm, const SqlStatement &check)
{
    // If this second read fails too, it counts as no visit, so the user gets the general failure
    // message and not a claim about today.
    return visitToday(dm, check).value_or(false) ? kMsgToday : kMsgFailed;
}
}

Result addCustomer(TDMServer &dm, const Who &who, const PatientData &p, VisitKind kind, const QString &label,
                   int staff)
{
    Result res;
    const SqlStatement today = noVisitToday(who, p, kind);
    const auto seen = visitToday(dm, today);
    // A failed read stops the save just as a found visit does; only the message differs.
    if (!seen || *seen) {
        res.message = seen ? kMsgToday : kMsgFailed;
        return res;
    }
    // Numbers another desk stored first give way to the next free ones; nobody waits.
    const auto save = [&](const DocNumbers::VisitNumbers &n) {
        // The checks must precede the inserts: run after them, the visit check would find the very
        // registration being stored and refuse it.
        QList<SqlStatement> list = DocNumbers::numbersFree(n);
        list << today;
        SqlStatement pat;
        pat.sql = QStringLiteral("INSERT INTO pat (shopId, name, gender, age, tel, tel1, address, clinicTimes, wrDate) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?)");
        pat.values = {who.shopId.toInt(), p.name, p.gender, p.age, p.telCipher, p.tel1, p.addressCipher,
                      FrontdeskData::moment(Clock::now())};
        pat.guard = SqlStatement::ExactlyOne;
        // The registration takes the id the insert gave the customer, inside the same transaction.
        SqlStatement reg = regInsert(n.outpatNum, n.outpatNum, n.prNo, who, QVariant(), staff, kind, label, true);
        reg.guard = SqlStatement::ExactlyOne;
        // Nothing may be inserted between these two, as reg takes the id of the latest insert for
        // its patId.
        list << pat << reg;
        return dm.ExecLstSql(list);
    };
    const DocNumbers::VisitNumbers n = DocNumbers::claimVisit(dm, who.shopId, save);
    // Empty numbers mean that nothing was stored; usedUp tells an exhausted number range from a
    // refused or failed save.
    if (n.outpatNum.isEmpty()) {
        res.message = n.usedUp ? DocNumbers::kMsgNumbersUsedUp : failure(dm, today);
        return res;
    }
    res.ok = true;
    res.outpatNum = n.outpatNum;
    res.outpatNumP = n.outpatNum;
    res.prNo = n.prNo;
    res.label = label;
    return res;
}

// Among registrations of the same moment the higher id counts as the latest, so the episode chosen
// does not depend on row order.
std::optional<QString> latestEpisode(TDMServer &dm, const QString &shopId, int patId, VisitKind kind)
{
    // Registrations without an episode key (package purchases) open no episode to return to.
    const auto latest = dm.GetDB_Loc(
        QStringLiteral("SELECT outpatNumP FROM his_reg WHERE patId = ? AND shopId = ? AND Tag = ? "
                       "AND outpatNumP IS NOT NULL AND outpatNumP <> '' ORDER BY wrdate DESC, id DESC LIMIT 1"),
        {patId, shopId.toInt(), stored(kind)}, false);
    if (!latest)
        return std::nullopt;
    return latest->isEmpty() ? QString() : DbColumns(*latest).text(0, "outpatNumP");
}

std::optional<QList<Staff>> servingStaffOf(TDMServer &dm, const QString &shopId, VisitKind kind)
{
    const QString role = kind == VisitKind::Therapy ? Roles::kTherapist : Roles::kDoctor;
    const auto r = dm.GetDB(QStringLiteral("SELECT id, name FROM \"user\" WHERE shopId = ? AND role = ? ORDER BY id"),
                            {shopId.toInt(), role}, true);
    if (!r)
        return std::nullopt;
    QList<Staff> out;
    const DbColumns c(*r);
    for (int i = 0; i < r->rowCount(); ++i)
        out << Staff{c.text(i, "name"), c.toInt(i, "id")};
    return out;
}

Result registerKnown(TDMServer &dm, const Who &who, const KnownVisit &v)
{
    Result res;
    // One visit of a kind a day, first or return visit alike.
    const SqlStatement today = noVisitToday(who, v.patId, v.kind);
    const auto seen = visitToday(dm, today);
    if (!seen || *seen) {
        res.message = seen ? kMsgToday : kMsgFailed;
        return res;
    }
    QString episode;
    QString label;
    // A first visit leaves episode empty, which later makes its own outpatNum the episode key.
    if (!v.returnVisit) {
        label = DocNumbers::VisitOrdinal(1);
    } else {
        const auto latest = latestEpisode(dm, who.shopId, v.patId, v.kind);
        if (!latest) {
            res.message = kMsgFailed;
            return res;
        }
        if (latest->isEmpty()) {
            res.message = kMsgNoFirst;
            return res;
        }
        episode = *latest;
        // The new visit is not stored yet, hence the + 1: an episode with two registrations gives
        // ordinal 3. If the count cannot be read, the label stays empty and the registration goes
        // on.
        const auto count = dm.GetDB_Loc(QStringLiteral("SELECT COUNT(*) AS n FROM his_reg WHERE outpatNumP = ?"),
                                        {episode}, false);
        if (count)
            label = DocNumbers::GetClinicTimes(DbColumns(*count).toInt(0, "n") + 1);
    }
    // This may run again with other numbers when the first ones are taken, so it builds its list
    // afresh and leaves episode alone; setting episode here would tie a later attempt to a number
    // that was not stored.
    const auto save = [&](const DocNumbers::VisitNumbers &n) {
        QList<SqlStatement> list = DocNumbers::numbersFree(n);
        list << today;
        SqlStatement reg = regInsert(episode.isEmpty() ? n.outpatNum : episode, n.outpatNum, n.prNo, who, v.patId,
                                     v.staff, v.kind, label, false);
        reg.guard = SqlStatement::ExactlyOne;
        list << reg;
        // The appointment or due return visit closes with the registration, once.
        if (!v.appId.isEmpty())
            list << SqlStatement{QStringLiteral("UPDATE app SET flag = 1 WHERE patId = ? AND id = ? AND flag = 0"),
                                 {v.patId, v.appId.toInt()}, SqlStatement::ExactlyOne};
        // As with the appointment, an entry whose flag is already 1 matches no row, misses
        // ExactlyOne and fails the whole transaction, the registration included.
        if (!v.rcId.isEmpty())
            list << SqlStatement{QStringLiteral("UPDATE return_clinic SET flag = 1 WHERE id = ? AND flag = 0"),
                                 {v.rcId.toInt()}, SqlStatement::ExactlyOne};
        return dm.ExecLstSql(list);
    };
    const DocNumbers::VisitNumbers n = DocNumbers::claimVisit(dm, who.shopId, save);
    if (n.outpatNum.isEmpty()) {
        res.message = n.usedUp ? DocNumbers::kMsgNumbersUsedUp : failure(dm, today);
        return res;
    }
    // Only now is it settled which number was stored and so became the key of a new episode.
    if (episode.isEmpty())
        episode = n.outpatNum;
    res.ok = true;
    res.outpatNum = n.outpatNum;
    res.outpatNumP = episode;
    res.prNo = n.prNo;
    res.label = label;
    return res;
}

Result updateCustomer(TDMServer &dm, const Who &who, int patId, const PatientData &p)
{
    Result res;
    // Set in advance for the early returns below; success replaces it.
    res.message = kMsgFailed;
    const auto rec = dm.GetDB_Loc(QStringLiteral("SELECT wrDate FROM pat WHERE patId = ? AND shopId = ?"),
                                  {patId, who.shopId.toInt()}, false);
    if (!rec || rec->isEmpty())
        return res;
    // The update leaves wrDate as it is, so the age must be carried back to that day. p.age, the
    // age of today, suits only a new customer, whose record day is today.
    const int age = ageAsOf(p.shownAge, Dates::ConverDate(DbColumns(*rec).text(0, "wrDate")).date(), Clock::today());
    SqlStatement s{QStringLiteral("UPDATE pat SET name = ?, gender = ?, age = ?, tel = ?, tel1 = ?, address = ? "
                                  "WHERE patId = ? AND shopId = ?"),
                   {p.name, p.gender, age, p.telCipher, p.tel1, p.addressCipher, patId, who.shopId.toInt()},
                   SqlStatement::ExactlyOne};
    if (!dm.ExecLstSql({s}))
        return res;
    res.ok = true;
    res.message = kMsgSaved;
    return res;
}

}
