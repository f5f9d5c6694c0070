#include "billing/FeeLogic.h"

#include "billing/BalanceLogic.h"
#include "billing/BuyVipLogic.h"
#include "core/DbColumns.h"
#include "core/Figures.h"
#include "core/Money.h"
#include "core/PackageWorth.h"
#include "core/Rounding.h"

#include <QtMath>
#include <cmath>

namespace FeeLogic {

double num(const QString &text)
{
    return parseNumber(text).value_or(0);
}

namespace {
// An amount as the cashier types it, read as every typed figure is (full-width digits too), either sign.
Figures::Figure typedAmount(const QString &text)
{
    return Figures::read(text, {-Money::kMaxAmount, true, Money::kMaxAmount, true, 15});
}
} // namespace

std::optional<double> parseNumber(const QString &text)
{
    const Figures::Figure f = typedAmount(text);
    if (!f.ok())
        return std::nullopt;
    return f.value;
}

qint64 cents(double amount)
{
    return qint64(std::llround(Rounding::round(amount, 2) * 100));
}

QString moneyText(double amount)
{
    return Money::text(amount);
}

QString checkYear(const QDate &day, const QDate &today)
{
    if (day.year() > today.year())
        return kMsgFuture;
    if (day.year() <= today.year() - 2)
        return kMsgTooOld;
    return {};
}

QString stateText(FeeState state)
{
    if (state == FeeState::Refunded)
        return kStateRefunded;
    if (state == FeeState::Unpaid)
        return kStateUnpaid;
    return kStatePaid;
}

FeeState Visit::state() const
{
    const FeeState s = feeStateOf(feeState);
    return s == FeeState::Refunded || s == FeeState::Unpaid ? s : FeeState::Paid;
}

bool Open::notByCard() const
{
    return !items.isEmpty() && (items.first().name == kTopUpName || items.first().remark == kPackageBuy);
}

QString isoTime(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QList<Visit>> readVisits(TDMServer &dm, const QString &shopId, const QDate &day, const QString &patId)
{
    QString sql = QStringLiteral(
        "SELECT r.outpatNum, r.PrNo, r.patId, p.name, p.gender, p.age, p.tel, r.drId, r.feeState "
        "FROM his_reg r JOIN pat p ON p.patId = r.patId "
        "WHERE r.shopId = ? AND r.wrdate >= ? AND r.wrdate < ? AND r.feeState > -2");
    QVariantList values{shopId, isoTime(day.startOfDay()), isoTime(day.addDays(1).startOfDay())};
    if (!patId.isEmpty()) {
        sql += QStringLiteral(" AND r.patId = ?");
        values << patId;
    }
    sql += QStringLiteral(" ORDER BY r.feeState, r.wrdate, r.id");
    QList<Visit> out;
    DbColumns c;
    const bool ok = dm.GetDBSqlLite_SelfEach(sql, values, [&](const DbRow &row) {
        Visit v;
        v.outpatNum = c.text(row, "outpatNum");
        v.prNo = c.text(row, "PrNo");
        v.patId = c.text(row, "patId");
        v.name = c.text(row, "name");
        v.gender = c.text(row, "gender");
        v.age = c.text(row, "age");
        bool deciphered = false;
        const QString tel = c.text(row, "tel");
        v.tel = dm.cipher().DeCrypt(tel, &deciphered);
        if (!deciphered)
            v.tel = tel; // older rows hold the number as it stands
        v.drId = c.text(row, "drId");
        v.feeState = c.value(row, "feeState").toInt();
        out << v;
    });
    if (!ok)
        return std::nullopt;
    return out;
}

std::optional<QList<Item>> readItems(TDMServer &dm, const QString &outpatNum, FeeState state)
{
    const auto r = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT prNo, id, itemName, itemNum, itemBigUnit, itemPrice, itemDisPrice, itemRecPrice, "
                       "itemSum, itemRemark, packageId, CASE WHEN itemRemark = ? THEN COALESCE("
                       "(SELECT times FROM ope_package_pat p WHERE p.id = his_item.packageId), "
                       "(SELECT times FROM ope_package_pat p WHERE his_item.packageId = 0 AND p.prNo = his_item.prNo "
                       "AND p.itemname = his_item.itemName AND p.feeState = 0 ORDER BY p.id LIMIT 1), 0) ELSE 0 END AS packageUses "
                       "FROM his_item WHERE outpatNum = ? AND feeState = ? ORDER BY id"),
        {kPackageBuy, outpatNum, stored(state)});
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<Item> out;
    for (int i = 0; i < r->rowCount(); ++i) {
        Item it;
        it.prNo = c.text(i, "prNo");
        it.id = c.value(i, "id").toLongLong();
        it.name = c.text(i, "itemName");
        it.qty = c.toDouble(i, "itemNum");
        it.bigUnit = c.text(i, "itemBigUnit");
        it.price = c.toDouble(i, "itemPrice");
        it.dis = c.toDouble(i, "itemDisPrice");
        it.recPrice = c.toDouble(i, "itemRecPrice");
        it.amount = c.toDouble(i, "itemSum");
        it.remark = c.text(i, "itemRemark");
        it.packageId = c.value(i, "packageId").toLongLong();
        it.packageUses = c.toInt(i, "packageUses");
        out << it;
    }
    return out;
}

Totals totals(const QList<Item> &items)
{
    Totals t;
    qint64 dis = 0, rec = 0;
    for (const Item &it : items) {
        // Each row's amount as stored (computed from the full-precision price and rounded once when the
        // row was written) and its discount rounded once: the subtotal never differs from the amounts by
        // a rounding, so no discount appears that nobody gave.
        dis += cents(it.dis * it.qty);
        rec += cents(it.amount);
    }
    // Subtotal minus discount is the received amount, as the settlement stores it.
    t.fee = (rec + dis) / 100.0;
    t.rec = rec / 100.0;
    t.dis = dis / 100.0;
    return t;
}

std::optional<Balance> readBalance(TDMServer &dm, const QString &patId)
{
    const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT pay, payAdd FROM pat WHERE patId = ?"), {patId});
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    Balance b;
    if (!r->isEmpty()) {
        b.pay = c.toDouble(0, "pay");
        b.payAdd = c.toDouble(0, "payAdd");
    }
    return b;
}

std::optional<Payment> readPayment(TDMServer &dm, const Visit &visit, FeeState state)
{
    const auto r = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT COALESCE(SUM(vip), 0) AS vip, COALESCE(SUM(zfb), 0) AS zfb, COALESCE(SUM(wx), 0) AS wx, "
                       "COALESCE(SUM(yhk), 0) AS yhk, COALESCE(SUM(xj), 0) AS xj, COALESCE(SUM(sumfee), 0) AS sumfee, "
                       "COALESCE(SUM(disfee), 0) AS disfee, COALESCE(SUM(recfee), 0) AS recfee, COUNT(*) AS n, "
                       "MIN(wrDate) AS firstPaid FROM his_fee WHERE prNo = ? AND outpatNum = ? AND patid = ? AND state = ?"),
        {visit.prNo, visit.outpatNum, visit.patId, stored(state)});
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    Payment p;
    if (!r->isEmpty()) {
        p.vip = c.toDouble(0, "vip");
        p.zfb = c.toDouble(0, "zfb");
        p.wx = c.toDouble(0, "wx");
        p.yhk = c.toDouble(0, "yhk");
        p.xj = c.toDouble(0, "xj");
        p.sumfee = c.toDouble(0, "sumfee");
        p.disfee = c.toDouble(0, "disfee");
        p.recfee = c.toDouble(0, "recfee");
        p.rows = c.toInt(0, "n");
        p.firstPaid = c.text(0, "firstPaid");
    }
    if (state == FeeState::Refunded) {
        // What stays received (a package refunded on its own) was not taken back by the visit's refund.
        const auto kept = readPayment(dm, visit, FeeState::Paid);
        if (!kept)
            return std::nullopt;
        p.vip -= kept->vip;
        p.zfb -= kept->zfb;
        p.wx -= kept->wx;
        p.yhk -= kept->yhk;
        p.xj -= kept->xj;
        p.sumfee -= kept->sumfee;
        p.disfee -= kept->disfee;
        p.recfee -= kept->recfee;
    }
    return p;
}

RecChange receivedChanged(double fee, const QString &recText)
{
    const double diff = Rounding::round(fee, 2) - num(recText);
    if (cents(diff) >= 0)
        return {Rounding::format(diff, 1), QString()};
    return {QStringLiteral("0"), kMsgBadDiscount};
}

QList<SpreadRow> spread(const QList<Item> &items, double orig, double now)
{
    QList<SpreadRow> out;
    if (cents(orig) == 0 || cents(orig) < cents(now))
        return out;
    const double ratio = (orig - now) / orig;
    qint64 sumCents = 0;
    for (const Item &it : items) {
        const double cut = it.recPrice * ratio;
        SpreadRow row;
        // Unit prices to the cent, as shown; each amount from the unrounded price, rounded once.
        row.dis = Rounding::round(it.dis + cut, 2);
        row.recPrice = Rounding::round(it.recPrice - cut, 2);
        row.amount = Rounding::round(Rounding::round(it.qty, 2) * (it.recPrice - cut), 2);
        sumCents += cents(row.amount);
        out << row;
    }
    // The items must add up to what was received: rounding leaves at most a few cents, put on the last row.
    const qint64 rest = cents(now) - sumCents;
    if (!out.isEmpty() && rest != 0) {
        SpreadRow &last = out.last();
        last.amount = (cents(last.amount) + rest) / 100.0;
    }
    return out;
}

QString restText(double received, double othersSum)
{
    return moneyText(received - othersSum);
}

CardFill cardFill(double balance, double received, double othersSum)
{
    CardFill f;
    if (balance <= 0) {
        f.skip = true;
        return f;
    }
    const double rest = received - othersSum;
    if (rest <= balance) {
        f.value = moneyText(rest);
    } else {
        f.value = moneyText(balance);
        f.short_ = true;
    }
    return f;
}

CardSplit splitCard(double v, const Balance &b)
{
    CardSplit s;
    s.pay = qBound(0.0, b.pay, v);
    s.payAdd = v - s.pay;
    return s;
}

namespace {

bool isZeroText(const QString &t)
{
    const auto v = parseNumber(t);
    return v && cents(*v) == 0;
}

// The card's principal share of amount ? as the stored balance gives it (bound twice).
const char *kPrincipalShare = "MAX(0, MIN(pay, ?))";

} // namespace

QString checkSettle(const SettleInput &in)
{
    if (in.saveState)
        return kMsgPaid;
    // No visit opened, or one with nothing to charge.
    if (in.open.visit.outpatNum.isEmpty() || in.open.items.isEmpty())
        return kMsgNoFee;
    const QStringList pays{in.vip, in.zfb, in.wx, in.yhk, in.xj};
    bool allZero = true;
    for (const QString &p : pays)
        allZero = allZero && isZeroText(p);
    if (!isZeroText(in.recText) && allZero)
        return kMsgNoPayment;
    if (in.open.visit.state() == FeeState::Refunded)
        return kMsgRefunded;
    if (in.open.visit.state() == FeeState::Paid)
        return kMsgPaid;
    for (const QString &t : QStringList{in.recText, in.vip, in.zfb, in.wx, in.yhk, in.xj}) {
        if (const Figures::Fault f = typedAmount(t).fault; f == Figures::Fault::TooLarge || f == Figures::Fault::TooSmall)
            return Money::kMsgTooLarge;
        // Stored in cents: a third place would be stored other than shown.
        if (Figures::money(t, true).fault == Figures::Fault::TooPrecise)
            return Figures::kMsgCents;
    }
    const auto rec = parseNumber(in.recText);
    if (!rec || cents(*rec) < 0 || cents(*rec) > cents(in.fee))
        return kMsgBadDiscount;
    qint64 sum = 0;
    for (const QString &p : pays) {
        const auto v = parseNumber(p);
        if (!v || cents(*v) < 0)
            return kMsgBadPayment;
        sum += cents(*v);
    }
    if (sum != cents(*rec))
        return kMsgPaySum;
    if (cents(num(in.vip)) > 0 && in.open.notByCard())
        return kMsgBadPayment;
    return {};
}

QList<SqlStatement> settleStatements(const SettleInput &in)
{
    const Visit &v = in.open.visit;
    const QString now = isoTime(in.now);
    const double fee = Rounding::round(in.fee, 2);
    const double rec = Rounding::round(num(in.recText), 2);
    const double vip = Rounding::round(num(in.vip), 2);
    QList<SqlStatement> l;
    // The visit moves 0 -> 1 only while its unpaid items are the ones loaded.
    l << SqlStatement{QStringLiteral("UPDATE his_reg SET feeState = 1 WHERE outpatNum = ? AND feeState = 0 "
                                     "AND (SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND feeState = 0) = ?"),
                      {v.outpatNum, v.outpatNum, qint64(in.open.items.size())}, SqlStatement::ExactlyOne};
    l << SqlStatement{QStringLiteral("INSERT INTO his_fee (shopid, outpatNum, prNo, patid, sumfee, disfee, recfee, vip, "
                                     "zfb, wx, yhk, xj, drid, drfeeid, state, wrDate) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
                      {in.open.shopId, v.outpatNum, v.prNo, v.patId, fee, Rounding::round(fee - rec, 2), rec, vip,
                       Rounding::round(num(in.zfb), 2), Rounding::round(num(in.wx), 2),
                       Rounding::round(num(in.yhk), 2), Rounding::round(num(in.xj), 2), v.drId, in.open.userId, now},
                      SqlStatement::ExactlyOne};
    // Any other text than the loaded total was typed: the spread item values are written back.
    const bool writeBack = in.recText != moneyText(in.recLoaded) && in.spreadRows.size() == in.open.items.size();
    for (int i = 0; i < in.open.items.size(); ++i) {
        const Item &it = in.open.items.at(i);
        if (writeBack) {
            const SpreadRow &s = in.spreadRows.at(i);
            l << SqlStatement{QStringLiteral("UPDATE his_item SET feeState = 1, itemDisPrice = ?, itemRecPrice = ?, "
                                             "itemSum = ? WHERE id = ? AND outpatNum = ? AND feeState = 0"),
                              {s.dis, s.recPrice, s.amount, it.id, v.outpatNum},
                              SqlStatement::ExactlyOne};
        } else {
            l << SqlStatement{QStringLiteral("UPDATE his_item SET feeState = 1 WHERE id = ? AND outpatNum = ? AND feeState = 0"),
                              {it.id, v.outpatNum}, SqlStatement::ExactlyOne};
        }
    }
    l << SqlStatement{QStringLiteral("UPDATE his_item_lst SET feeState = 1 WHERE outpatNum = ? AND feeState = 0"),
                      {v.outpatNum}};
    // A package bought in the visit (under its own prescription number) is paid with its item, and is
    // worth from now on what was received for it: its price becomes the item's amount (a discount over
    // the visit spread into it), a use what PackageWorth makes of that amount.
    const QString paid = QStringLiteral("feeState = 1, price = ?, perPrice = ?");
    for (int i = 0; i < in.open.items.size(); ++i) {
        const Item &it = in.open.items.at(i);
        if (it.remark != kPackageBuy)
            continue;
        const double received = Rounding::round(writeBack ? in.spreadRows.at(i).amount : it.amount, 2);
        const double per = PackageWorth::perUse(received, it.packageUses);
        if (it.packageId > 0)
            l << SqlStatement{QStringLiteral("UPDATE ope_package_pat SET %1 WHERE id = ? AND patid = ? AND feeState = 0").arg(paid),
                              {received, per, it.packageId, v.patId}, SqlStatement::ExactlyOne};
        else // items written before they named their package row: one unpaid row of the purchase each, so a
             // package bought twice in one purchase pays both rows
            l << SqlStatement{QStringLiteral("UPDATE ope_package_pat SET %1 WHERE feeState = 0 AND id = "
                                             "(SELECT id FROM ope_package_pat WHERE patid = ? AND prNo = ? "
                                             "AND itemname = ? AND feeState = 0 ORDER BY id LIMIT 1)").arg(paid),
                              {received, per, v.patId, it.prNo, it.name}, SqlStatement::ExactlyOne};
    }
    if (cents(vip) > 0) {
        const QString p = QString::fromLatin1(kPrincipalShare);
        // Principal first, then the gift, from the stored balance; the balance move refuses more than it holds.
        l << SqlStatement{QStringLiteral("INSERT INTO his_fee_vip (outpatNum, patid, pay, payAdd, feeState, wrDate) "
                                         "SELECT ?, patId, ") + p + QStringLiteral(", ? - ") + p +
                              QStringLiteral(", 1, ? FROM pat WHERE patId = ?"),
                          {v.outpatNum, vip, vip, vip, now, v.patId}, SqlStatement::ExactlyOne};
        BalanceLogic::Move m{in.open.shopId, v.patId, BalanceLogic::Kind::CardPayment, v.outpatNum, in.open.userId, now};
        m.pay = {QStringLiteral("-") + p, {vip}};
        m.payAdd = {QStringLiteral("-(? - ") + p + QStringLiteral(")"), {vip, vip}};
        l << BalanceLogic::statements(m);
    }
    return l;
}

std::optional<int> storedState(TDMServer &dm, const QString &outpatNum)
{
    const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT feeState FROM his_reg WHERE outpatNum = ?"), {outpatNum});
    if (!r || r->isEmpty())
        return std::nullopt;
    return DbColumns(*r).toInt(0, "feeState");
}

namespace {
// Why a guarded list missed: the visit moved, the items changed, or (for a settlement) the card.
Outcome diagnose(TDMServer &dm, const Open &open, FeeState from, double card)
{
    const auto raw = storedState(dm, open.visit.outpatNum);
    const std::optional<FeeState> state = raw ? std::optional(feeStateOf(*raw)) : std::nullopt;
    if (state && *state != from)
        return *state == FeeState::Paid       ? Outcome::AlreadyPaid
               : *state == FeeState::Refunded ? Outcome::AlreadyRefunded
                                              : Outcome::Changed;
    if (state) {
        const auto now = readItems(dm, open.visit.outpatNum, from);
        if (now) {
            QList<qint64> a, b;
            for (const Item &it : open.items)
                a << it.id;
            for (const Item &it : *now)
                b << it.id;
            if (a != b)
                return Outcome::Changed;
        }
    }
    if (cents(card) > 0) {
        const auto bal = readBalance(dm, open.visit.patId);
        if (bal && cents(bal->sum()) < cents(card))
            return Outcome::CardShort;
    }
    return Outcome::Failed;
}
} // namespace

Outcome settle(TDMServer &dm, const SettleInput &in)
{
    if (dm.ExecLstSql(settleStatements(in)))
        return Outcome::Ok;
    return diagnose(dm, in.open, FeeState::Unpaid, Rounding::round(num(in.vip), 2));
}

QString settleMessage(Outcome o)
{
    switch (o) {
    case Outcome::Ok: return kMsgSettled;
    case Outcome::AlreadyPaid: return kMsgPaid;
    case Outcome::AlreadyRefunded: return kMsgRefunded;
    case Outcome::Changed: return kMsgItemsChanged;
    case Outcome::CardShort: return kMsgCardShort;
    case Outcome::CardRecord: return kMsgCardRecord;
    case Outcome::PackageUsed:
    case Outcome::PackageSplit:
    case Outcome::NothingLeft:
    case Outcome::NothingToRefund:
    case Outcome::Failed: break;
    }
    return kMsgSettleFailed;
}

QString checkRefund(const RefundInput &in)
{
    if (in.saveState)
        return kMsgPaid;
    // A paid visit shows what it was paid with; received and means come from the same records.
    if (in.open.visit.state() == FeeState::Refunded)
        return kMsgRefunded;
    if (in.open.visit.state() == FeeState::Unpaid)
        return kMsgRefundFailed;
    return {};
}

std::optional<RefundPlan> planRefund(TDMServer &dm, const Open &open)
{
    RefundPlan plan;
    const auto paid = readPayment(dm, open.visit);
    if (!paid)
        return std::nullopt;
    plan.paid = *paid;
    for (const Item &it : open.items) {
        if (it.remark != kPackageBuy)
            continue;
        // The row the item bought; older items name it by the package name and their prescription number.
        const auto r = it.packageId > 0
                           ? dm.GetDBSqlLite_Self(QStringLiteral("SELECT id, times, distimes, feeState FROM ope_package_pat "
                                                                 "WHERE id = ? AND patid = ?"),
                                                  {it.packageId, open.visit.patId})
                           : dm.GetDBSqlLite_Self(QStringLiteral("SELECT id, times, distimes, feeState FROM ope_package_pat "
                                                                 "WHERE patid = ? AND itemname = ? AND prNo = ? ORDER BY id"),
                                                  {open.visit.patId, it.name, it.prNo});
        if (!r)
            return std::nullopt;
        bool refunded = r->rowCount() > 0;
        const DbColumns c(*r);
        for (int i = 0; i < r->rowCount(); ++i) {
            const int state = c.toInt(i, "feeState");
            if (feeStateOf(state) == FeeState::Paid && c.toInt(i, "distimes") < c.toInt(i, "times"))
                plan.refusal = Outcome::PackageUsed;
            if (feeStateOf(state) != FeeState::Refunded)
                refunded = false;
            if (feeStateOf(state) == FeeState::Paid && !plan.packagesBack.contains(c.value(i, "id").toLongLong()))
                plan.packagesBack << c.value(i, "id").toLongLong();
        }
        if (refunded) {
            plan.keptItems << it.id;
            plan.kept += Rounding::round(it.amount, 2);
        }
    }
    // Every item's money went back already, or the visit took nothing: a refund would move no money, only
    // undo what was done (package sessions given, which stay the giver's work), so it changes nothing.
    if (plan.refusal == Outcome::Ok
        && ((!open.items.isEmpty() && plan.keptItems.size() == open.items.size()) || cents(plan.refunded()) <= 0)) {
        plan.refusal = plan.keptItems.isEmpty() ? Outcome::NothingToRefund : Outcome::NothingLeft;
        return plan;
    }
    // What stays received comes from the means other than the card, cash first.
    qint64 rest = cents(plan.kept);
    for (auto [from, to] : {std::pair{&plan.paid.xj, &plan.keptPayment.xj}, {&plan.paid.yhk, &plan.keptPayment.yhk},
                            {&plan.paid.wx, &plan.keptPayment.wx}, {&plan.paid.zfb, &plan.keptPayment.zfb}}) {
        const qint64 take = std::min(rest, std::max<qint64>(0, cents(*from)));
        *to = take / 100.0;
        rest -= take;
    }
    if (rest > 0) {
        // The rest stays on the card: principal first, then the gift, row by row as the settlements took it.
        const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT id, pay, payAdd FROM his_fee_vip WHERE outpatNum = ? "
                                                           "AND patid = ? AND feeState = 1 ORDER BY id"),
                                            {open.visit.outpatNum, open.visit.patId});
        if (!r)
            return std::nullopt;
        const DbColumns c(*r);
        qint64 principal = 0, gift = 0;
        for (int i = 0; i < r->rowCount(); ++i) {
            principal += cents(c.toDouble(i, "pay"));
            gift += cents(c.toDouble(i, "payAdd"));
        }
        if (rest > principal + gift || rest > cents(plan.paid.vip)) {
            if (plan.refusal == Outcome::Ok)
                plan.refusal = Outcome::PackageSplit;
            return plan;
        }
        qint64 keepPay = std::min(rest, principal);
        qint64 keepAdd = rest - keepPay;
        plan.keptPayment.vip = rest / 100.0;
        for (int i = 0; i < r->rowCount(); ++i) {
            CardCut cut;
            cut.id = c.value(i, "id").toLongLong();
            cut.pay = c.toDouble(i, "pay");
            cut.payAdd = c.toDouble(i, "payAdd");
            const qint64 p = std::min(keepPay, cents(cut.pay));
            const qint64 a = std::min(keepAdd, cents(cut.payAdd));
            keepPay -= p;
            keepAdd -= a;
            cut.keepPay = p / 100.0;
            cut.keepPayAdd = a / 100.0;
            if (p > 0 || a > 0)
                plan.cardCuts << cut;
        }
    }
    return plan;
}

QList<SqlStatement> refundStatements(const RefundInput &in, const RefundPlan &plan)
{
    const Visit &v = in.open.visit;
    const QString now = isoTime(in.now);
    QList<SqlStatement> l;
    l << SqlStatement{QStringLiteral("UPDATE his_reg SET feeState = -1 WHERE outpatNum = ? AND feeState = 1 "
                                     "AND (SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND feeState = 1) = ?"),
                      {v.outpatNum, v.outpatNum, qint64(in.open.items.size())}, SqlStatement::ExactlyOne};
    l << SqlStatement{QStringLiteral("UPDATE his_item_lst SET feeState = -1 WHERE outpatNum = ? AND feeState = 1"),
                      {v.outpatNum}};
    for (const Item &it : in.open.items)
        if (!plan.keptItems.contains(it.id))
            l << SqlStatement{QStringLiteral("UPDATE his_item SET feeState = -1 WHERE id = ? AND outpatNum = ? AND feeState = 1"),
                              {it.id, v.outpatNum}, SqlStatement::ExactlyOne};
    l << SqlStatement{QStringLiteral("UPDATE his_fee SET state = -1 WHERE prNo = ? AND outpatNum = ? AND patid = ? "
                                     "AND state = 1"),
                      {v.prNo, v.outpatNum, v.patId}};
    if (cents(plan.kept) > 0) {
        // The package refunded on its own keeps its amount received, on the day it was received: a refund
        // on a later day never adds it to that day's takings.
        const Payment &k = plan.keptPayment;
        l << SqlStatement{QStringLiteral("INSERT INTO his_fee (shopid, outpatNum, prNo, patid, sumfee, disfee, recfee, vip, "
                                         "zfb, wx, yhk, xj, drid, drfeeid, state, wrDate) "
                                         "VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
                          {in.open.shopId, v.outpatNum, v.prNo, v.patId, plan.kept, plan.kept, k.vip, k.zfb, k.wx, k.yhk,
                           k.xj, v.drId, in.open.userId, plan.paid.firstPaid.isEmpty() ? now : plan.paid.firstPaid},
                          SqlStatement::ExactlyOne};
    }
    // The card's part of it stays taken: each card row keeps that part apart, unchanged since it was read.
    for (const CardCut &c : plan.cardCuts) {
        l << SqlStatement{QStringLiteral("UPDATE his_fee_vip SET pay = pay - ?, payAdd = payAdd - ? WHERE id = ? "
                                         "AND outpatNum = ? AND patid = ? AND feeState = 1 AND pay = ? AND payAdd = ?"),
                          {c.keepPay, c.keepPayAdd, c.id, v.outpatNum, v.patId, c.pay, c.payAdd}, SqlStatement::ExactlyOne};
    }
    // The card shares of the visit go back where they came from.
    const QString share = QStringLiteral(
        "(SELECT COALESCE(SUM(%1), 0) FROM his_fee_vip WHERE outpatNum = ? AND patid = ? AND feeState = 1)");
    BalanceLogic::Move back{in.open.shopId, v.patId, BalanceLogic::Kind::CardRefund, v.outpatNum, in.open.userId, now};
    back.pay = {share.arg(QStringLiteral("pay")), {v.outpatNum, v.patId}};
    back.payAdd = {share.arg(QStringLiteral("payAdd")), {v.outpatNum, v.patId}};
    back.logOnlyIf = {QStringLiteral(" AND EXISTS (SELECT 1 FROM his_fee_vip WHERE outpatNum = ? AND patid = ? AND feeState = 1)"),
                      {v.outpatNum, v.patId}};
    back.logCheck = SqlStatement::None;
    l << BalanceLogic::statements(back);
    l << SqlStatement{QStringLiteral("UPDATE his_fee_vip SET feeState = -1 WHERE outpatNum = ? AND patid = ? AND feeState = 1"),
                      {v.outpatNum, v.patId}, cents(num(in.vip)) > 0 ? SqlStatement::AtLeastOne : SqlStatement::None};
    for (const CardCut &c : plan.cardCuts)
        l << SqlStatement{QStringLiteral("INSERT INTO his_fee_vip (outpatNum, patid, pay, payAdd, feeState, wrDate) "
                                         "VALUES (?, ?, ?, ?, 1, ?)"),
                          {v.outpatNum, v.patId, c.keepPay, c.keepPayAdd, now}, SqlStatement::ExactlyOne};
    // A package bought in this visit goes with it only while none of its uses is taken.
    for (qint64 id : plan.packagesBack)
        l << SqlStatement{QStringLiteral("DELETE FROM ope_package_pat WHERE id = ? AND patid = ? AND feeState = 1 "
                                         "AND distimes = times"),
                          {id, v.patId}, SqlStatement::ExactlyOne};
    for (const Item &it : in.open.items) {
        if (it.remark == kPackagePaid) {
            // Uses go back only to a package still paid: a refunded one was paid out already.
            const qint64 uses = qint64(std::llround(it.qty));
            if (it.packageId > 0)
                l << SqlStatement{QStringLiteral("UPDATE ope_package_pat SET distimes = distimes + ? WHERE id = ? AND patid = ? "
                                                 "AND feeState = 1"),
                                  {uses, it.packageId, v.patId}};
            else // rows written before the drawn package was recorded: the patient's latest paid one of that name
                l << SqlStatement{QStringLiteral("UPDATE ope_package_pat SET distimes = distimes + ? WHERE feeState = 1 AND id = "
                                                 "(SELECT id FROM ope_package_pat WHERE patid = ? AND itemname = ? "
                                                 "AND feeState = 1 ORDER BY id DESC LIMIT 1)"),
                                  {uses, v.patId, it.name}};
        }
        if (it.name == kTopUpName) {
            const double amount = Rounding::round(it.amount, 2);
            BalanceLogic::Move m{in.open.shopId, v.patId, BalanceLogic::Kind::TopUpRefund, it.prNo, in.open.userId, now};
            m.pay = {QStringLiteral("?"), {-amount}};
            l << BalanceLogic::statements(m);
        }
    }
    // A package taken back or given its uses again: the card's mark says what the customer holds now.
    l << BuyVip::followMark(v.patId.toInt());
    return l;
}

Outcome refund(TDMServer &dm, const RefundInput &in)
{
    if (cents(num(in.vip)) > 0) {
        const auto r = dm.GetDBSqlLite_Self(
            QStringLiteral("SELECT COUNT(*) AS n FROM his_fee_vip WHERE outpatNum = ? AND patid = ? AND feeState = 1"),
            {in.open.visit.outpatNum, in.open.visit.patId});
        if (!r || DbColumns(*r).toInt(0, "n") == 0) {
            // Refunded, or refunded and opened again by a new item, since the cashier looked.
            const auto state = storedState(dm, in.open.visit.outpatNum);
            if (state && feeStateOf(*state) == FeeState::Refunded)
                return Outcome::AlreadyRefunded;
            return state && feeStateOf(*state) == FeeState::Unpaid ? Outcome::Changed : Outcome::CardRecord;
        }
    }
    const auto plan = planRefund(dm, in.open);
    if (!plan)
        return Outcome::Failed;
    if (plan->refusal != Outcome::Ok)
        return plan->refusal;
    if (dm.ExecLstSql(refundStatements(in, *plan)))
        return Outcome::Ok;
    const Outcome why = diagnose(dm, in.open, FeeState::Paid, 0);
    if (why == Outcome::Failed) {
        // A use taken from the package since it was read.
        const auto again = planRefund(dm, in.open);
        if (again && again->refusal != Outcome::Ok)
            return again->refusal;
        // A package of the visit refunded on its own since it was read: the refund keeps its amount now.
        if (again && (again->packagesBack != plan->packagesBack || again->keptItems != plan->keptItems))
            return Outcome::Changed;
        // A top-up of the visit spent since: taking it back would leave the card below zero.
        qint64 topUps = 0;
        for (const Item &it : in.open.items)
            if (it.name == kTopUpName)
                topUps += cents(it.amount);
        const auto bal = readBalance(dm, in.open.visit.patId);
        if (topUps > 0 && bal && cents(bal->pay) < topUps)
            return Outcome::CardShort;
    }
    return why;
}

QString refundMessage(Outcome o)
{
    switch (o) {
    case Outcome::Ok: return kMsgRefundDone;
    case Outcome::AlreadyPaid: return kMsgPaid;
    case Outcome::AlreadyRefunded: return kMsgRefunded;
    case Outcome::Changed: return kMsgItemsChanged;
    case Outcome::CardRecord: return kMsgCardRecord;
    case Outcome::PackageUsed: return kMsgPackageUsed;
    case Outcome::PackageSplit: return kMsgPackageSplit;
    case Outcome::NothingLeft: return kMsgNothingLeft;
    case Outcome::NothingToRefund: return kMsgNothingToRefund;
    case Outcome::CardShort: return kMsgCardShort;
    case Outcome::Failed: break;
    }
    return kMsgRefundFailed;
}

} // namespace FeeLogic
