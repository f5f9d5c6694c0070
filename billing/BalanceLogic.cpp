/*
 * Builds the SQL of a balance move without running it: the move's expressions are spliced into an
 * INSERT ... SELECT and an UPDATE over the same patient row. Placeholders bind by position, so a
 * text and its values must be appended in the same order.
 */
#include "billing/BalanceLogic.h"

namespace BalanceLogic {

namespace {
// No move leaves a balance below zero: the new principal and gift, from the stored row.
Sql neverBelowZero(const Move &m, bool gift)
{
    // To the cent, so that the float residue of an emptied balance is no refusal.
    Sql s{QStringLiteral(" AND ROUND(pay + (") + m.pay.text + QStringLiteral("), 2) >= 0"), m.pay.values};
    // With a change of "-pay" on a stored 379.5 the first test is 379.5 - 379.5 = 0, which passes.
    // An empty gift change would make invalid SQL here, hence the switch.
    if (gift) {
        s.text += QStringLiteral(" AND ROUND(payAdd + (") + m.payAdd.text + QStringLiteral("), 2) >= 0");
        s.values << m.payAdd.values;
    }
    s.text += m.guard.text;
    s.values << m.guard.values;
    return s;
}
} // namespace

QList<SqlStatement> statements(const Move &m)
{
    const bool gift = !m.payAdd.text.isEmpty();
    const Sql guard = neverBelowZero(m, gift);
    SqlStatement log;
    log.sql = QStringLiteral("INSERT INTO pat_balance_log (shopid, patid, pay, payAdd, kind, ref, employeeId, wrDate) "
                             "SELECT ?, patId, ") +
              m.pay.text + QStringLiteral(", ") + (gift ? m.payAdd.text : QStringLiteral("0")) +
              QStringLiteral(", ?, ?, ?, ? FROM pat WHERE patId = ?") + guard.text + m.logOnlyIf.text;
    log.values << m.shopId << m.pay.values;
    if (gift)
        log.values << m.payAdd.values;
    log.values << stored(m.kind) << m.ref << m.employeeId << m.wrDate << m.patId << guard.values << m.logOnlyIf.values;
    log.guard = m.logCheck;

    SqlStatement balance;
    balance.sql = QStringLiteral("UPDATE pat SET pay = pay + (") + m.pay.text + QStringLiteral(")");
    balance.values << m.pay.values;
    if (gift) {
        balance.sql += QStringLiteral(", payAdd = payAdd + (") + m.payAdd.text + QStringLiteral(")");
        balance.values << m.payAdd.values;
    }
    balance.sql += QStringLiteral(" WHERE patId = ?") + guard.text;
    balance.values << m.patId << guard.values;
    balance.guard = m.balanceCheck;
    // The order matters: an expression such as "-pay" reads the stored row, so after the update it
    // would log 0 instead of the amount moved.
    return {log, balance};
}

} // namespace BalanceLogic
