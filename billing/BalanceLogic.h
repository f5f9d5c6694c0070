#pragma once
// The one place a member card's balance moves: each move writes its row of pat_balance_log and the
// change of pat from the same expressions, under the same conditions, so a balance always equals the
// sum of its history.
#include "core/UDMServer.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

namespace BalanceLogic {

// What a row of pat_balance_log records. The numbers are stored, so they never change.
enum class Kind { TopUp = 1, CardPayment = 2, CardRefund = 3, BalanceRefund = 4, TopUpRefund = 5 };
inline int stored(Kind k) { return int(k); }

// A piece of SQL and the values its placeholders bind, in order.
struct Sql {
    QString text;
    QVariantList values;
};

struct Move {
    Move(QVariant shopId, QVariant patId, Kind kind, QVariant ref, QVariant employeeId, QVariant wrDate)
        : shopId(std::move(shopId)), patId(std::move(patId)), kind(kind), ref(std::move(ref)),
          employeeId(std::move(employeeId)), wrDate(std::move(wrDate))
    {
    }
    QVariant shopId, patId;
    Kind kind;
    QVariant ref, employeeId, wrDate;
    // Signed changes of the principal and the gift, over the patient's stored row; an empty gift
    // change leaves the gift alone (its history row records 0).
    Sql pay, payAdd;
    // More conditions on the patient's row (" AND ..."): neither statement applies without them. Every
    // move also holds only while it leaves the principal and the gift at zero or above.
    Sql guard;
    // The history row is written only when this holds as well (" AND ..."): a move of nothing leaves none.
    Sql logOnlyIf;
    SqlStatement::Guard logCheck = SqlStatement::ExactlyOne;
    SqlStatement::Guard balanceCheck = SqlStatement::ExactlyOne;
};

// The history row, then the balance change it records.
QList<SqlStatement> statements(const Move &m);

} // namespace BalanceLogic
