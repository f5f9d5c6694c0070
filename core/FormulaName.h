#pragma once
// Formula names as the knowledge stores them. A children's version carries its marker ("荆防败毒散（小儿）"),
// and the places that show a name cut short before its first bracket keep that marker, so the physician
// never takes the children's version for the adult formula of the same name, or the other way round.
#include <QString>

namespace FormulaName {

inline const QString kChildMarker = QStringLiteral("（小儿）");

inline bool isChildVersion(const QString &name)
{
    return name.contains(kChildMarker);
}

// `shown`, a shortened form of `name`, with the children's marker of `name` when it lost it.
inline QString keepChildMarker(const QString &name, const QString &shown)
{
    return isChildVersion(name) && !isChildVersion(shown) ? shown + kChildMarker : shown;
}

// The kind of a formula (pre_herb_grp.type); any other stored number is a whole-body formula. The shared
// formulas offered by the matching are those from Recommended up.
enum class FormulaType { Recommended = 8, Master = 9 };

inline int stored(FormulaType t)
{
    return int(t);
}

// "推荐方", "名医方" or, for any other stored number, "全息汤".
inline QString typeCaption(int storedType)
{
    if (storedType == stored(FormulaType::Recommended))
        return QStringLiteral("推荐方");
    if (storedType == stored(FormulaType::Master))
        return QStringLiteral("名医方");
    return QStringLiteral("全息汤");
}

} // namespace FormulaName
