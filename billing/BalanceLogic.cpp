#include "billing/BalanceLogic.h"

namespace BalanceLogic {

QList<SqlStatement> statements(const Move &m)
{
    const bool gift = !m.payAdd.text.isEmpty();
    SqlStatement log;
    log.sql = QStringLiteral("INSERT INTO pat_balance_log (shopid, patid, pay, payAdd, kind, ref, employeeId, wrDate) "
                             "SELECT ?, patId, ") +
              m.pay.text + QStringLiteral(", ") + (gift ? m.payAdd.text : QStringLiteral("0")) +
              QStringLiteral(", ?, ?, ?, ? FROM pat WHERE patId = ?") + m.guard.text + m.logOnlyIf.text;
    log.values << m.shopId << m.pay.values;
    if (gift)
        log.values << m.payAdd.values;
    log.values << m.kind << m.ref << m.employeeId << m.wrDate << m.patId << m.guard.values << m.logOnlyIf.values;
    log.guard = m.logCheck;

    SqlStatement balance;
    balance.sql = QStringLiteral("UPDATE pat SET pay = pay + (") + m.pay.text + QStringLiteral(")");
    balance.values << m.pay.values;
    if (gift) {
        balance.sql += QStringLiteral(", payAdd = payAdd + (") + m.payAdd.text + QStringLiteral(")");
        balance.values << m.payAdd.values;
    }
    balance.sql += QStringLiteral(" WHERE patId = ?") + m.guard.text;
    balance.values << m.patId << m.guard.values;
    balance.guard = m.balanceCheck;
    return {log, balance};
}

} // namespace BalanceLogic
