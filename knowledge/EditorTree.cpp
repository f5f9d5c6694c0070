#include "knowledge/EditorTree.h"

#include "core/GetPY.h"
#include "core/TreeOutline.h"
#include "core/UDMServer.h"

#include <QFile>
#include <QTreeWidget>
#include <functional>

namespace EditorTree {

namespace {
void fill(QTreeWidget *tv, const QList<OutlineNode> &list)
{
    tv->clear();
    QList<QTreeWidgetItem *> stack;
    for (const OutlineNode &n : list) {
        while (stack.size() > n.depth)
            stack.removeLast();
        auto *item = stack.isEmpty() ? new QTreeWidgetItem(tv) : new QTreeWidgetItem(stack.last());
        item->setText(0, n.text);
        stack << item;
    }
}

QList<OutlineNode> outline(QTreeWidget *tv)
{
    QList<OutlineNode> out;
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *n, int d) {
        out << OutlineNode{n->text(0), d};
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i), d + 1);
    };
    for (int i = 0; i < tv->topLevelItemCount(); ++i)
        walk(tv->topLevelItem(i), 0);
    return out;
}
} // namespace

bool load(QTreeWidget *tv, const QString &name)
{
    TDMServer *dm = TDMServer::current();
    const auto list = dm ? dm->getTree(name) : std::nullopt;
    if (!list)
        return false;
    fill(tv, *list);
    return true;
}

bool store(QTreeWidget *tv, const QString &name)
{
    TDMServer *dm = TDMServer::current();
    return dm && dm->UptTree(outline(tv), name);
}

bool saveFile(QTreeWidget *tv, const QString &fileName)
{
    const auto bytes = TreeOutline::write(outline(tv));
    QFile f(fileName);
    return bytes && f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(*bytes) == bytes->size();
}

bool loadFile(QTreeWidget *tv, const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    fill(tv, TreeOutline::read(f.readAll()));
    return true;
}

QList<QTreeWidgetItem *> nodes(QTreeWidget *tv)
{
    QList<QTreeWidgetItem *> out;
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *n) {
        out << n;
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i));
    };
    for (int i = 0; i < tv->topLevelItemCount(); ++i)
        walk(tv->topLevelItem(i));
    return out;
}

int find(QTreeWidget *tv, const QString &text, int after)
{
    if (text.isEmpty())
        return -1;
    const auto all = nodes(tv);
    for (int i = qMax(1, after + 1); i < all.size(); ++i)
        if (NameOrInitialsHold(all[i]->text(0), text)) {
            tv->setCurrentItem(all[i]);
            tv->setFocus();
            return i;
        }
    return -1;
}

} // namespace EditorTree
