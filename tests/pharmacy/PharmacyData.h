#pragma once
// Rows the pharmacy tests arrange on the clinic file: stock items, patients, paid prescriptions with
// their items, decoction orders, written straight into the file (the visit save and the settlement that
// write them are elsewhere), and readers of stocks and states.
#include "common/TestInstall.h"
#include "core/Clock.h"

#include <QDateTime>
#include <QtTest>

namespace pharmacydata {

inline const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 0));
inline const QString kShop = QStringLiteral("1");

inline QString iso(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

inline bool addHerb(TestInstall &inst, qlonglong id, const QString &name, double stock, int classId = 1, int flag = 1,
                    int shop = 1, const QString &spec = QStringLiteral("饮片"), const QString &unit = QStringLiteral("g"),
                    const QString &bigUnit = QStringLiteral("g"))
{
    return inst.exec(QStringLiteral("tcm"),
                     QStringLiteral("INSERT INTO herb (id, shopId, name, pinyin, price, dosage, bigUnit, unit, classId, "
                                    "spec, strlen, flag, stock, supplier) VALUES (?, ?, ?, '', 0.1, '6', ?, ?, ?, ?, ?, "
                                    "?, ?, '同仁堂')"),
                     {id, shop, name, bigUnit, unit, classId, spec, int(name.size()), flag, stock});
}

inline int addPat(TestInstall &inst, const QString &name, const QString &tel = QStringLiteral("13911112222"))
{
    inst.exec(QStringLiteral("tcm"),
              QStringLiteral("INSERT INTO pat (shopId, name, gender, age, tel, tel1) VALUES (1, ?, '女', 40, ?, ?)"),
              {name, inst.dm().cipher().EnCrypt(tel), tel.right(4).toInt()});
    const auto r = inst.query(QStringLiteral("tcm"), QStringLiteral("SELECT MAX(patId) FROM pat"));
    return r ? r->toInt(0, 0) : 0;
}

struct Item {
    qlonglong itemId;
    QString name;
    double dosage; // per dose
    int days;
};

// A prescription header of prType 1 with its items; paid marks header and items paid (feeState 1).
// The visit is the number without its page suffix unless given (older rows share numbers between visits).
inline void addPrescription(TestInstall &inst, const QString &prNo, int patId, bool paid, const QList<Item> &items,
                            const QDateTime &at = kNow, const QString &decoction = QString(), int shop = 1,
                            const QString &outpatNum = QString())
{
    const QString visit = outpatNum.isEmpty() ? prNo.left(prNo.size() - 1) : outpatNum;
    inst.exec(QStringLiteral("tcm"),
              QStringLiteral("INSERT INTO his_item_lst (shopid, outpatNum, prNo, patid, feeState, helpTisane, drId, "
                             "prType, outState, wrDate) VALUES (?, ?, ?, ?, ?, ?, 2, 1, 0, ?)"),
              {shop, visit, prNo, patId, paid ? 1 : 0, decoction, iso(at)});
    for (const Item &it : items)
        inst.exec(QStringLiteral("tcm"),
                  QStringLiteral("INSERT INTO his_item (shopid, outpatNum, prNo, grpName, itemId, itemName, itemDosage, "
                                 "itemUnit, itemBigUnit, days, itemNum, itemPrice, prType, grpNo, feeState, drId, wrDate) "
                                 "VALUES (?, ?, ?, '中药', ?, ?, ?, 'g', 'g', ?, ?, 0.1, 1, 1, ?, 2, ?)"),
                  {shop, visit, prNo, it.itemId, it.name, QString::number(it.dosage), it.days,
                   it.dosage * it.days, paid ? 1 : 0, iso(at)});
}

inline void addDecoction(TestInstall &inst, const QString &prNo, int patId, const QString &name, const QString &tel,
                         bool encipher = true, int state = 0)
{
    inst.exec(QStringLiteral("tcm"),
              QStringLiteral("INSERT INTO his_decoction_room (shopid, prNo, patid, patName, gender, tel, state, type, "
                             "wrDate) VALUES (1, ?, ?, ?, '女', ?, ?, '代煎', ?)"),
              {prNo, patId, name, encipher ? inst.dm().cipher().EnCrypt(tel) : tel, state, iso(kNow)});
}

inline double stock(TestInstall &inst, qlonglong id, int shop = 1)
{
    return inst.scalar(QStringLiteral("SELECT stock FROM herb WHERE id = ? AND shopId = ?"), {id, shop}).toDouble();
}

inline int count(TestInstall &inst, const QString &table)
{
    return inst.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

// Moves the fixed clock on, so the next document number is new.
inline void later(int seconds = 1)
{
    Clock::setFixed(Clock::now().addSecs(seconds));
}

} // namespace pharmacydata
