/*
 * Carries a tree between a QTreeWidget and its two stores, the server and a file, through one flat
 * form: a list of nodes in tree order, each with its depth. fill builds the view from that list
 * and outline reads it back, so load, store, loadFile and saveFile differ only in where the list
 * comes from or goes. find and showKeyedNode work on the view itself and meet in
 * currentItemChanged, which a search hit fires too. makeLayout places the shared widgets at fixed
 * pixel positions and leaves the wiring to the form, apart from the popup of the tree's menu.
 */
#include "knowledge/EditorTree.h"

#include "core/GetPY.h"
#include "core/Panel.h"
#include "core/TreeOutline.h"
#include "core/UDMServer.h"

#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTreeWidget>
#include <functional>

namespace EditorTree {

namespace {
void fill(QTreeWidget *tv, const QList<OutlineNode> &list)
{
    tv->clear();
    // Holds the path from the top level to the node made last, so its size is the depth the next
    // node gets when nothing is taken off. Depths 0, 1, 1, 0 give a root with two children and
    // then a second root. A depth that skips a level, such as 0 then 3, takes nothing off and the
    // node becomes a child of the one before it.
    QList<QTreeWidgetItem *> stack;
    for (const OutlineNode &n : list) {
        while (stack.size() > n.depth)
            stack.removeLast();
        auto *item = stack.isEmpty() ? new QTreeWidgetItem(tv) : new QTreeWidgetItem(stack.last());
        item->setText(0, n.text);
        stack << item;
    }
}

// The reverse of fill: a parent comes before its children and top-level nodes have depth 0, the
// order fill needs to rebuild the same tree.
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
    // No connection and a failed read both end here, before fill clears the view.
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
    // The bytes are made before the file is opened, and the && below keeps that order: a tree that
    // cannot be written out does not truncate the file already there.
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
    // An index counts in the order of nodes(), where 0 is the first node. With after = -1 the
    // search starts at 1, with after = 4 at 5, so passing the last result back in moves on to the
    // next hit.
    for (int i = qMax(1, after + 1); i < all.size(); ++i)
        if (NameOrInitialsHold(all[i]->text(0), text)) {
            // This fires currentItemChanged, but the handler of showKeyedNode ignores it while the
            // tree lacks the focus. A caller that wants the hit shown has to do so itself, on the
            // returned index.
            tv->setCurrentItem(all[i]);
            tv->scrollToItem(all[i]);
            return i;
        }
    return -1;
}

void showKeyedNode(QTreeWidget *tv, const std::function<void(QTreeWidgetItem *)> &show)
{
    // The current item also changes when the tree is cleared (now is null), when code selects a
    // node while the focus is elsewhere, and on a mouse press, when a button is still down. The
    // three conditions drop these cases and leave the moves made by key. With tv as the context
    // the connection ends with the tree.
    QObject::connect(tv, &QTreeWidget::currentItemChanged, tv, [tv, show](QTreeWidgetItem *now) {
        if (now && tv->hasFocus() && QGuiApplication::mouseButtons() == Qt::NoButton)
            show(now);
    });
}

namespace {
TPanel *blueButton(const char *name, const QString &caption, QWidget *parent, const QRect &geo)
{
    auto *b = new TPanel(QString::fromLatin1(name), parent, caption);
    Gui::makeBlueButton(b);
    b->setGeometry(geo);
    return b;
}

QLabel *label(const QString &text, QWidget *parent, const QRect &geo)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(geo);
    return l;
}

QLineEdit *edit(const char *name, QWidget *parent, const QRect &geo)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(geo);
    return e;
}

QRadioButton *radio(const char *name, const QString &text, QWidget *parent, int x)
{
    auto *r = new QRadioButton(text, parent);
    r->setObjectName(QString::fromLatin1(name));
    r->setGeometry(x, 35, 90, 26);
    return r;
}
} // namespace

Layout makeLayout(QWidget *form, QWidget *c, const LayoutSizes &sizes)
{
    Layout l;
    label(QStringLiteral("名称"), c, QRect(10, 10, 40, 30));
    l.edtSymSrc = edit("edtSymSrc", c, QRect(50, 10, 150, 30));
    l.btnSearch = blueButton("btnSearch", QStringLiteral("下一个"), c, QRect(210, 10, 90, 30));
    l.tree = new QTreeWidget(c);
    l.tree->setObjectName(QString::fromLatin1(sizes.tree));
    l.tree->setHeaderHidden(true);
    l.tree->setGeometry(10, 50, 290, sizes.treeHeight);
    l.tree->setContextMenuPolicy(Qt::CustomContextMenu);
    l.pmTree = new QMenu(form);
    // The position arrives in viewport coordinates, so it is the viewport that maps it to the
    // screen.
    QObject::connect(l.tree, &QTreeWidget::customContextMenuRequested, l.pmTree,
                     [tree = l.tree, menu = l.pmTree](const QPoint &p) { menu->popup(tree->viewport()->mapToGlobal(p)); });

    // Made after the tree and on the same parent, so it lies above the tree it overlaps when
    // shown.
    auto *add = new QFrame(c);
    l.pnlAdd = add;
    add->setObjectName(QStringLiteral("pnlAdd"));
    add->setAttribute(Qt::WA_StyledBackground, true);
    add->setStyleSheet(QStringLiteral("#pnlAdd { background: white; border: 1px solid #9ab8e8; }"));
    add->setGeometry(20, sizes.addTop, 270, 150);
    label(QStringLiteral(" 添加"), add, QRect(1, 1, 268, 26))->setStyleSheet(QStringLiteral("background: #e8eef8;"));
    // Made in the order shown, which is the order of the tab key.
    if (sizes.childFirst) {
        l.rbChild = radio("rbChild", QStringLiteral("子结点"), add, 15);
        l.rbSibling = radio("rbSibling", QStringLiteral("同根"), add, 120);
    } else {
        l.rbSibling = radio("rbSibling", QStringLiteral("同根"), add, 15);
        l.rbChild = radio("rbChild", QStringLiteral("子结点"), add, 120);
    }
    // Both radio buttons have the add panel as parent, which makes them exclude each other without
    // a button group.
    l.rbChild->setChecked(true);
    l.edtNode = edit("edtNode", add, QRect(15, 68, 240, 30));
    l.addSave = blueButton("Button1", QStringLiteral("保存"), add, QRect(15, 108, 110, 30));
    l.addClose = blueButton("imgCloseAdd", QStringLiteral("关闭"), add, QRect(145, 108, 110, 30));
    add->hide();

    const int x = sizes.right;
    label(QStringLiteral("ID"), c, QRect(x, 10, 25, 30));
    l.edtId = edit("edtId", c, QRect(x + 25, 10, 90, 30));
    l.edtId->setReadOnly(true);
    label(QStringLiteral("名称"), c, QRect(x + 130, 10, 40, 30));
    l.edtName = edit("edtName", c, QRect(x + 170, 10, sizes.nameWidth, 30));
    // The save button starts 10 pixels after the name field: with right = 320 and nameWidth = 200
    // the field covers 490 to 690 and the button begins at 700.
    l.save = blueButton(sizes.save, QStringLiteral("保存"), c, QRect(x + 180 + sizes.nameWidth, 10, 90, 30));
    return l;
}

} // namespace EditorTree
