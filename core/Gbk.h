#pragma once
// GBK (code page 936) through iconv: the stored cipher texts and the pinyin ranges depend on these bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace Gbk {
// nullopt when the text holds a character GBK cannot represent, or a broken surrogate pair.
std::optional<QByteArray> encode(const QString &text);
// Invalid sequences become U+FFFD; *clean (when given) says whether there was none.
QString decode(QByteArrayView bytes, bool *clean = nullptr);
}
