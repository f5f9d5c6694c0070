#pragma once
// The signed-in clinic's master data (remote tcm, table shop) and its business-licence picture (remote
// img, table img_bs), read only.
#include <QImage>
#include <QString>
#include <optional>

class TDMServer;

namespace DpInfoLogic {

inline const QString kMsgReadFailed = QStringLiteral("读取失败");

struct Clinic {
    QString name;
    QString tel;
    QString contactName;
    QString address;
};
// The clinic's row (empty fields when there is none); nullopt when the read failed (the data module has
// said so).
std::optional<Clinic> clinic(TDMServer &dm, const QString &shopId);

enum class Picture { Loaded, None, Failed };
// The licence picture: None when the clinic has none or 100 bytes or fewer are stored, Failed when the
// read failed or the bytes are no picture.
Picture licence(TDMServer &dm, const QString &shopId, QImage *image);

} // namespace DpInfoLogic
