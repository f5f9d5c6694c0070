#pragma once
// GBK (code page 936) through iconv: the stored cipher texts and the pinyin ranges depend on these bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace Gbk {
// nullopt when the text holds a character GBK cannot represent.
std::optional<QByteArray> encode(const QString &text);
// Invalid sequences become U+FFFD.
QString decode(QByteArrayView bytes);
}
