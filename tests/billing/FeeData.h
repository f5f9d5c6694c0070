/*
 * Inserts the rows a billing test starts from and hands back the key that the next call needs: the
 * patient id goes into addVisit, and the visit number it returns goes into addItem. Each row
 * belongs to clinic 1 and is written through TestInstall to the tcm file. deskPurchase is the
 * exception, as it touches no file and only fills the input of the purchase logic.
 */
#pragma once
// Rows the billing tests arrange on the clinic file: patients, visits, prescription headers, items and
// packages, written straight into the file (the prescription pages that write items are elsewhere).
#include "billing/BuyVipLogic.h"
#include "common/TestInstall.h"

#include <QDateTime>
#include <QtTest>

namespace feedata {

// The phone is stored encrypted with the install's cipher, while tel1 stays 2222 whatever phone is
// passed. Returns 0 when the insert fails, so callers can test the id.
inline int addPat(TestInstall &inst, const QString &name, double pay = 0, double payAdd = 0,
                  const QString &tel = QStringLiteral("13911112222"))
{
    const bool ok = inst.exec(QStringLiteral("tcm"),
                              QStringLiteral("INSERT INTO pat (shopId, name, gender, age, tel, tel1, pay, payAdd) "
                                             "VALUES (1, ?, '女', 40, ?, 2222, ?, ?)"),
                              {name, inst.dm().cipher().EnCrypt(tel), pay, payAdd});
    if (!ok)
        return 0;
    const auto r = inst.query(QStringLiteral("tcm"), QStringLiteral("SELECT MAX(patId) FROM pat"));
    return r ? r->toInt(0, 0) : 0;
}

// A visit of the clinic registered at `at`; its number is "V<n>" and its prescription number "P<n>".
inline QString addVisit(TestInstall &inst, int patId, const QDateTime &at, int feeState = 0, int drId = 3)
{
    // Shared by all tests of the process and not reset with a new install, so a visit number can't
    // be predicted; use the returned one.
    static int n = 0;
    ++n;
    // Patient 5 on the third call gets V5_3 and the prescription number PV5_3.
    const QString num = QStringLiteral("V%1_%2").arg(patId).arg(n);
    inst.exec(QStringLiteral("tcm"),
              QStringLiteral("INSERT INTO his_reg (outpatNum, PrNo, shopId, patId, drId, Tag, wrdate, feeState) "
                             "VALUES (?, ?, 1, ?, ?, 1, ?, ?)"),
              {num, QStringLiteral("P") + num, patId, drId, at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), feeState});
    inst.exec(QStringLiteral("tcm"),
              QStringLiteral("INSERT INTO his_item_lst (shopid, outpatNum, prNo, patid, feeState, prType) "
                             "VALUES (1, ?, ?, ?, ?, 1)"),
              {num, QStringLiteral("P") + num + QStringLiteral("1"), patId, feeState});
    return num;
}

// Tests fill this by position, as in {name, 1, 300, {}, 1}, so the order of the fields matters.
struct ItemSpec {
    QString name;
    double qty = 1;
    double price = 0;
    QString remark{};
    int feeState = 0;
    qint64 packageId = 0;
    QString prNo{}; // default: the visit's prescription number with "1"
};

inline qint64 addItem(TestInstall &inst, const QString &outpatNum, const ItemSpec &s)
{
    // The same number that addVisit gave the prescription header, PV5_31 for visit V5_3, so items
    // join their header by default.
    const QString prNo = s.prNo.isEmpty() ? QStringLiteral("P") + outpatNum + QStringLiteral("1") : s.prNo;
    inst.exec(QStringLiteral("tcm"),
              QStringLiteral("INSERT INTO his_item (shopid, outpatNum, prNo, grpName, itemName, itemBigUnit, itemNum, "
                             "itemPrice, itemDisPrice, itemRecPrice, itemSum, itemRemark, prType, grpNo, feeState, "
                             "packageId, drId) VALUES (1, ?, ?, '中药', ?, '剂', ?, ?, 0, ?, ?, ?, 1, 1, ?, ?, 3)"),
              {outpatNum, prNo, s.name, s.qty, s.price, s.price, s.qty * s.price, s.remark, s.feeState, s.packageId});
    const auto r = inst.query(QStringLiteral("tcm"), QStringLiteral("SELECT MAX(id) FROM his_item"));
    return r ? r->value(0, 0).toLongLong() : 0;
}

// times is the number of uses bought and distimes the number left. perPrice is the plain quotient,
// not rounded to the cent, and 0 for a package of 0 times, which avoids the division.
inline qint64 addPackage(TestInstall &inst, int patId, const QString &name, double price, int times, int distimes,
                         int feeState, const QString &prNo = QStringLiteral("PK"))
{
    inst.exec(QStringLiteral("tcm"),
              QStringLiteral("INSERT INTO ope_package_pat (shopid, packageid, patid, itemid, itemname, price, perPrice, "
                             "times, distimes, feeState, prNo) VALUES (1, 1, ?, 7, ?, ?, ?, ?, ?, ?, ?)"),
              {patId, name, price, times > 0 ? price / times : 0, times, distimes, feeState, prNo});
    const auto r = inst.query(QStringLiteral("tcm"), QStringLiteral("SELECT MAX(id) FROM ope_package_pat"));
    return r ? r->value(0, 0).toLongLong() : 0;
}

// A package purchase at the front desk (role 前台) of clinic 1, numbered when it is stored.
inline BuyVip::Purchase deskPurchase(int patId, const BuyVip::Choice &choice, const QDateTime &now,
                                     const QString &userId = QStringLiteral("1"))
{
    BuyVip::Purchase p;
    p.patId = patId;
    p.role = QStringLiteral("前台");
    p.shopId = QStringLiteral("1");
    p.userId = userId;
    p.choices = {choice};
    p.now = now;
    return p;
}

} // namespace feedata
