#include "admin/SetParamLogic.h"

#include "core/DbColumns.h"
#include "core/Figures.h"
#include "core/LoginLogic.h"
#include "core/Money.h"
#include "core/PasswordHash.h"
#include "core/PowerList.h"
#include "core/Roles.h"
#include "core/Rounding.h"
#include "core/UDMServer.h"

#include <algorithm>

namespace SetParamLogic {

const QStringList &rightCaptions()
{
    static const QStringList c = {PowerList::kTreatment, PowerList::kPharmacy,    PowerList::kFee,
                                  PowerList::kPrices,    PowerList::kDailyReport, PowerList::kStaff,
                                  PowerList::kYearReport};
    return c;
}

const QStringList &roles()
{
    return Roles::all();
}

QString powerList(const QList<bool> &ticked)
{
    QList<QPair<QString, bool>> rights;
    for (int i = 0; i < rightCaptions().size(); ++i)
        rights << qMakePair(rightCaptions().at(i), i < ticked.size() && ticked.at(i));
    return PowerList::format(rights);
}

QList<bool> tickedBoxes(const QString &power)
{
    QList<bool> ticked(rightCaptions().size(), false);
    for (const PowerList::Entry &e : PowerList::parse(power)) {
        const int i = rightCaptions().indexOf(e.caption);
        if (i >= 0)
            ticked[i] = e.flag == QLatin1Char('1');
    }
    return ticked;
}

QList<Tier> parseTiers(const QString &per)
{
    QList<Tier> out;
    if (per.isEmpty())
        return out;
    for (const QString &t : per.split(QLatin1Char('|'))) {
        if (out.size() == kTierRows)
            break;
        const QStringList p = t.split(QLatin1Char(','));
        out << Tier{p.value(0), p.value(1), p.value(2)};
    }
    return out;
}

namespace {
// A cell as a decimal number; what does not read counts as 0.
double amount(const QString &cell)
{
    const Figures::Figure f = Figures::read(cell, {-Money::kMaxAmount, true, Money::kMaxAmount, true, 2});
    return f.ok() ? f.value : 0;
}
} // namespace

QString checkTiers(const QList<Tier> &rows, QString *text)
{
    QList<Tier> counted;
    QStringList parts;
    for (int i = 0; i < rows.size() && i < kTierRows; ++i) {
        const Tier &t = rows.at(i);
        if (t.from.isEmpty() || t.to.isEmpty() || t.percent.isEmpty())
            continue;
        // Amounts in cents, never negative; a percentage from 0 to 100. The fee reports read the text.
        const Figures::Messages amounts{kMsgTierNumber, kMsgTierNegative, Money::kMsgTooLarge, Figures::kMsgCents, {}};
        if (const QString bad = Figures::problem(Figures::money(t.from, true), amounts); !bad.isEmpty())
            return bad;
        // A "to" that is no number counts as 0, below every "from".
        if (const Figures::Figure to = Figures::money(t.to, true); to.fault != Figures::Fault::NotNumber)
            if (const QString bad = Figures::problem(to, amounts); !bad.isEmpty())
                return bad;
        const Figures::Figure percent = Figures::percent(t.percent);
        if (const QString bad = Figures::problem(percent, {kMsgTierNumber, Figures::kMsgPercentRange, kMsgPercent,
                                                           Figures::kMsgPercentPlaces, {}});
            !bad.isEmpty())
            return bad;
        const Tier plain{Figures::ascii(t.from), Figures::ascii(t.to), Figures::ascii(t.percent)};
        if (amount(plain.to) <= amount(plain.from))
            return kMsgRangeOrder;
        counted << plain;
        parts << QStringList{plain.from, plain.to, plain.percent}.join(QLatin1Char(','));
    }
    // Tiers from above 0 must rise; a tier from 0 is never compared.
    double last = 0;
    for (const Tier &t : counted) {
        const double from = amount(t.from);
        if (from <= 0)
            continue;
        if (last > 0 && from <= last)
            return kMsgRangeOrder;
        last = from;
    }
    if (text)
        *text = parts.join(QLatin1Char('|'));
    return {};
}

bool validPhone(const QString &phone)
{
    if (phone.size() != 11 || phone.front() != QLatin1Char('1') || phone.at(1) < QLatin1Char('3'))
        return false;
    return std::all_of(phone.cbegin(), phone.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QString checkAccount(const Account &a)
{
    if (a.name.isEmpty())
        return kMsgNoName;
    if (a.gender.isEmpty())
        return kMsgNoGender;
    if (a.phone.isEmpty())
        return kMsgNoPhone;
    // An existing account keeps the sign-in name it has (the save never rewrites it), whatever rule it
    // was made under.
    if (a.id == 0 && !validPhone(a.phone))
        return kMsgBadPhone;
    if (a.password.isEmpty()) {
        if (a.id == 0)
            return kMsgNoPwd;
    } else {
        // Counted as the sign-in sees it, trimmed: six blanks would be an account nobody can enter.
        if (a.password.trimmed().size() < 6)
            return kMsgShortPwd;
        if (!PasswordChange::storable(a.password))
            return kMsgBadPwd;
    }
    // Whole yuan, as stored.
    const Figures::Figure fee = Figures::read(a.fee, {0, true, Money::kMaxAmount, true, 0});
    if (const QString bad = Figures::problem(fee, {kMsgFee, kMsgFee, Money::kMsgTooLarge, {}, {}}); !bad.isEmpty())
        return bad;
    if (!roles().contains(a.role))
        return kMsgRole;
    return {};
}

std::optional<QList<Row>> load(TDMServer &dm, const QString &shopId)
{
    const auto r = dm.GetDB(QStringLiteral("SELECT id, name, gender, userid, fee, power, address, per, \"role\" "
                                           "FROM \"user\" WHERE shopId = ? ORDER BY id"),
                            {shopId.toLongLong()});
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<Row> out;
    for (int i = 0; i < r->rowCount(); ++i)
        out << Row{c.value(i, "id").toLongLong(), c.text(i, "name"), c.text(i, "gender"), c.text(i, "userid"),
                   feeText(c.text(i, "fee")), c.text(i, "power"), c.text(i, "address"), c.text(i, "per"),
                   c.text(i, "role")};
    return out;
}

QString feeText(const QString &stored)
{
    bool ok = false;
    const double v = stored.toDouble(&ok);
    return ok ? Rounding::format(v, 0) : QStringLiteral("0");
}

QString save(TDMServer &dm, const Account &a, const QString &shopId, const QString &shopName, bool *saved)
{
    if (saved)
        *saved = false;
    if (const QString m = checkAccount(a); !m.isEmpty())
        return m;
    const qlonglong shop = shopId.toLongLong();
    const qlonglong fee = qlonglong(Figures::read(a.fee, {0, true, Money::kMaxAmount, true, 0}).value);
    QString pwd;
    if (!a.password.isEmpty()) {
        pwd = PasswordHash::hash(a.password);
        if (pwd.isEmpty())
            return kMsgFailed;
    }

    SqlStatement st;
    st.guard = SqlStatement::ExactlyOne;
    if (a.id == 0) {
        // A read that fails has been reported; saving without the test could give a second account.
        const auto dup = dm.GetDB(QStringLiteral("SELECT id FROM \"user\" WHERE shopId = ? AND userid = ?"),
                                  {shop, a.phone});
        if (!dup)
            return {};
        if (!dup->isEmpty())
            return kMsgDuplicate;
        st.sql = QStringLiteral("INSERT INTO \"user\" (shopId, shopName, name, gender, userid, pwd, fee, power, per, "
                                "\"role\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        st.values = {shop, shopName, a.name, a.gender, a.phone, pwd, fee, a.power, a.per, a.role};
    } else {
        // The phone is the sign-in name and stays; the password only when one was typed.
        st.sql = QStringLiteral("UPDATE \"user\" SET name = ?, gender = ?, %1fee = ?, power = ?, per = ?, \"role\" = ? "
                                "WHERE id = ? AND shopId = ?")
                     .arg(pwd.isEmpty() ? QString() : QStringLiteral("pwd = ?, "));
        st.values = {a.name, a.gender};
        if (!pwd.isEmpty())
            st.values << pwd;
        st.values << fee << a.power << a.per << a.role << a.id << shop;
    }
    if (!dm.ExecLstSql({st}, true)) {
        // Another desk may have added the same telephone since the test (or another clinic holds it):
        // the unique key refused it.
        if (a.id == 0) {
            const auto dup = dm.GetDB(QStringLiteral("SELECT id FROM \"user\" WHERE userid = ?"), {a.phone});
            if (dup && !dup->isEmpty())
                return kMsgDuplicate;
        }
        return kMsgFailed;
    }
    if (saved)
        *saved = true;
    return kMsgSaved;
}

} // namespace SetParamLogic
