#pragma once
// The staff roles as an account stores them (user.role) and the staff editor offers them. The texts are
// stored and compared by every desk, so they never change; every comparison uses these names.
#include <QString>
#include <QStringList>

namespace Roles {

inline const QString kFrontDesk = QStringLiteral("前台");
inline const QString kPharmacy = QStringLiteral("药房");
inline const QString kDoctor = QStringLiteral("中医师");
inline const QString kTherapist = QStringLiteral("理疗师");
inline const QString kManager = QStringLiteral("管理");

// In the staff editor's order.
inline const QStringList &all()
{
    static const QStringList r = {kFrontDesk, kPharmacy, kDoctor, kTherapist, kManager};
    return r;
}

} // namespace Roles
