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
// The stored bytes of a pre-order node list. A line break inside a caption becomes a blank (it would
// split the node in two). nullopt when a caption holds a character GBK cannot store.
std::optional<QByteArray> write(const QList<OutlineNode> &nodes);
// The nodes of stored bytes; lines may end in CR LF or LF alone, empty lines are skipped. A node
// deeper than one below the node before it is taken as that node's child, the first node as a root.
QList<OutlineNode> read(const QByteArray &bytes);
}
