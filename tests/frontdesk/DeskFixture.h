#pragma once
// The front-desk tests' common ground: a temporary installation (optionally with the demo data), a main
// window signed in as a role of clinic 1 with two staff members, a fixed clock, and small readers.
#include "common/InstallFixture.h"
#include "common/TestSupport.h"
#include "core/Clock.h"
#include "core/MainWin.h"

#include <QtTest>
#include <memory>
#include <tuple>

namespace desk {

inline const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 0));

struct Fixture : InstallFixture {
    std::unique_ptr<TMainWinFrm> win;

    bool start(const QString &role, bool demo = false, const QString &userId = QStringLiteral("1"))
    {
        Clock::setFixed(kNow);
        TestInstall::Options o;
        o.demo = demo;
        inst = std::make_unique<TestInstall>(o);
        if (!inst->ok())
            return false;
        win = std::make_unique<TMainWinFrm>();
        win->ShopId = QStringLiteral("1");
        win->ShopName = QStringLiteral("仁心堂");
        win->UserId = userId;
        win->UserName = QStringLiteral("周晓梅");
        win->role = role;
        win->Power = QStringLiteral("诊疗/理疗:1,药房管理:1,收费:1,价格维护:1,日报表:1,员工管理:1,年报表:1");
        TDrInfo a;
        a.drID = QStringLiteral("2");
        win->lstDr.add(QStringLiteral("王明中"), a);
        TDrInfo b;
        b.drID = QStringLiteral("3");
        win->lstDr.add(QStringLiteral("赵立伟"), b);
        // The same two in the staff catalog, with their roles (the demo has its own staff).
        if (!demo)
            for (const auto &[id, name, staffRole] : {std::tuple{2, "王明中", "中医师"}, std::tuple{3, "赵立伟", "理疗师"}})
                if (!inst->exec(QStringLiteral("remote_tcm"),
                                QStringLiteral("INSERT INTO \"user\" (id, shopId, userid, pwd, name, role) VALUES (?, 1, ?, '', ?, ?)"),
                                {id, QStringLiteral("1390000000%1").arg(id), QString::fromUtf8(name), QString::fromUtf8(staffRole)}))
                    return false;
        return true;
    }

    void stop()
    {
        win.reset();
        inst.reset();
        Clock::reset();
    }

    // Moves the fixed clock on (a new visit number needs a new second, a prescription number ten).
    static void later(int seconds) { Clock::setFixed(Clock::now().addSecs(seconds)); }

    std::optional<DbResult> rows(const QString &sql, const QVariantList &values = {})
    {
        return inst->query(QStringLiteral("tcm"), sql, values);
    }
    QString dec(const QString &cipherText) { return inst->dm().cipher().DeCrypt(cipherText); }

    // A customer of clinic `shop` as the registration stores one; returns its id.
    int addPatient(const QString &name, const QString &tel, const QString &wrDate = QStringLiteral("2026-03-01 10:00:00"),
                   int age = 40, int shop = 1, const QString &address = QStringLiteral("北京市海淀区"),
                   const QString &gender = QStringLiteral("男"))
    {
        const FieldCipher &c = inst->dm().cipher();
        inst->exec(QStringLiteral("tcm"),
                   QStringLiteral("INSERT INTO pat (shopId, name, gender, age, tel, tel1, address, clinicTimes, wrDate) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?)"),
                   {shop, name, gender, age, c.EnCrypt(tel), tel.right(4).toInt(), c.EnCrypt(address), wrDate});
        const auto r = rows(QStringLiteral("SELECT MAX(patId) FROM pat"));
        return r ? r->toInt(0, 0) : 0;
    }
};

}
