#pragma once
// What the uses of a service package (ope_package_pat) are worth: a use is what was received for the
// package over its uses, to the cent, and the session that takes the last use takes what remains of what
// was received, so the sessions of a package add up to it exactly and a refund of the uses left pays back
// the rest. 100 for 3 uses: 33.33, 33.33, 33.34.
//
// What was taken so far is what the package's sessions stored (his_item rows paid by the package that
// name its row); uses drawn by sessions stored before they named their package count at the per-use
// value. A package of 0 uses is worth 0 a use.
#include "core/UDMServer.h"

#include <QList>
#include <QString>
#include <optional>

namespace PackageWorth {

// The remark of a therapy row paid from a package.
inline const QString kSessionRemark = QStringLiteral("套餐支付");

// received / uses, half away from zero to the cent; 0 for a package of 0 uses.
double perUse(double received, int uses);
// What a session taking k of the `left` uses is worth: k uses at the per-use value, or `leftWorth` (what
// the uses left are worth) when it takes the last.
double draw(double per, int left, double leftWorth, int k);

struct Package {
    qint64 id = 0;
    double received = 0; // price: what the settlement received for it
    int uses = 0;        // times
    int left = 0;        // distimes
    double sessionWorth = 0; // what its paid sessions that name it stored
    int sessionUses = 0;     // the uses those sessions took

    double per() const { return perUse(received, uses); }
    // What the uses drawn so far are worth.
    double taken() const;
    // What the uses left are worth: what was received less what was taken, never below 0; 0 when no use
    // is left.
    double leftWorth() const;
    // What a session taking k of the uses left is worth: k uses at the per-use value, or what is left
    // when it takes the last.
    double draw(int k) const { return PackageWorth::draw(per(), left, leftWorth(), k); }
};

// The packages of ope_package_pat (alias p) that match `where` (its values bound in order; it may end in
// ORDER BY / LIMIT), with what their sessions took. nullopt: the read failed (reported).
std::optional<QList<Package>> read(TDMServer &dm, const QString &where, const QVariantList &values);

// After a package session's draw and insert (the insert the last statement before it): when that draw
// took the package's last use, the session is worth what remained, and its unit prices follow. Two
// statements, to append right after the insert; `per` is the package's per-use value.
QList<SqlStatement> lastUseStatements(qint64 packageId, double per);

} // namespace PackageWorth
