#pragma once
// A tree stored as text (tbltree.tree): nodes in pre-order, one a line, as many TABs as the node's
// depth, then the caption and CR LF, in GBK bytes without BOM.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct OutlineNode {
    QString text;
    int depth = 0; // 0 for a root

    bool operator==(const OutlineNode &o) const { return text == o.text && depth == o.depth; }
};

namespace TreeOutline {
inline const QString kMsgEmptyCaption = QStringLiteral("节点名称不能为空");
inline const QString kMsgBadCaption = QStringLiteral("节点名称含有无法保存的字符");

// The stored bytes of a pre-order node list. A line break inside a caption becomes a blank (it would
// split the node in two). nullopt, with *error set to one of the messages above, when a caption is
// empty (its line would be skipped on reading: the node lost, its children a level up) or holds a
// character GBK cannot store.
std::optional<QByteArray> write(const QList<OutlineNode> &nodes, QString *error = nullptr);
// The nodes of stored bytes; lines may end in CR LF or LF alone, empty lines are skipped. A node
// deeper than one below the node before it is taken as that node's child, the first node as a root.
QList<OutlineNode> read(const QByteArray &bytes);
}
