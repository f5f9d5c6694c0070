#pragma once
// What the knowledge editors' trees share: loading a stored tree (tbltree) into a tree view, storing it
// back, writing and reading the tree file of the current folder, and the search that starts at the
// second node and never wraps.
#include <QList>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace EditorTree {
// False when the read failed (the view stays as it was).
bool load(QTreeWidget *tv, const QString &name);
bool store(QTreeWidget *tv, const QString &name);
bool saveFile(QTreeWidget *tv, const QString &fileName);
bool loadFile(QTreeWidget *tv, const QString &fileName);
// Nodes in tree order.
QList<QTreeWidgetItem *> nodes(QTreeWidget *tv);
// The first node after index `after` (from the second node on) whose text holds the text; its index
// or -1. The node is selected.
int find(QTreeWidget *tv, const QString &text, int after);
}
