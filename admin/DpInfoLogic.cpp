#include "admin/DpInfoLogic.h"

#include "core/DbColumns.h"
#include "core/UDMServer.h"

namespace DpInfoLogic {

std::optional<Clinic> clinic(TDMServer &dm, const QString &shopId)
{
    const auto r = dm.GetDB(QStringLiteral("SELECT name, tel, contactName, address FROM shop WHERE id = ?"),
                            {shopId.toLongLong()});
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    return Clinic{c.text(0, "name"), c.text(0, "tel"), c.text(0, "contactName"), c.text(0, "address")};
}

Picture licence(TDMServer &dm, const QString &shopId, QImage *image)
{
    const auto r = dm.GetDBImg(QStringLiteral("SELECT img FROM img_bs WHERE shopid = ? ORDER BY id LIMIT 1"),
                               {shopId.toLongLong()});
    if (!r)
        return Picture::Failed;
    if (r->isEmpty())
        return Picture::None;
    const QByteArray bytes = DbColumns(*r).value(0, "img").toByteArray();
    if (bytes.size() <= 100)
        return Picture::None;
    QImage img;
    if (!img.loadFromData(bytes))
        return Picture::Failed;
    *image = img;
    return Picture::Loaded;
}

} // namespace DpInfoLogic
