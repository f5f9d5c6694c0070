#include "TreeOutline.h"

#include "Gbk.h"

namespace TreeOutline {

std::optional<QByteArray> write(const QList<OutlineNode> &nodes, QString *error)
{
    QByteArray out;
    for (const OutlineNode &n : nodes) {
        QString caption = n.text;
        caption.replace(QLatin1String("\r\n"), QLatin1String(" "));
        caption.replace(QLatin1Char('\r'), QLatin1Char(' '));
        caption.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (caption.isEmpty()) {
            if (error)
                *error = kMsgEmptyCaption;
            return std::nullopt;
        }
        const auto bytes = Gbk::encode(caption);
        if (!bytes) {
            if (error)
                *error = kMsgBadCaption;
            return std::nullopt;
        }
        out.append(qMax(0, n.depth), '\t');
        out.append(*bytes);
        out.append("\r\n");
    }
    return out;
}

QList<OutlineNode> read(const QByteArray &bytes)
{
    QList<OutlineNode> nodes;
    int previous = -1;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        int tabs = 0;
        while (tabs < line.size() && line.at(tabs) == '\t')
            ++tabs;
        const int depth = qMin(tabs, previous + 1);
        nodes.append({Gbk::decode(line.mid(tabs)), depth});
        previous = depth;
    }
    return nodes;
}

} // namespace TreeOutline
