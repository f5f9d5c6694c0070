#pragma once
// What the knowledge editors' trees share: loading a stored tree (tbltree) into a tree view, storing it
// back, writing and reading the tree file of the current folder, the search that starts at the
// second node and never wraps, and the layout of the editors built around a tree.
#include <QList>
#include <QString>
#include <functional>

class QLineEdit;
class QMenu;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TPanel;

namespace EditorTree {
// False when the read failed (the view stays as it was).
bool load(QTreeWidget *tv, const QString &name);
bool store(QTreeWidget *tv, const QString &name);
bool saveFile(QTreeWidget *tv, const QString &fileName);
bool loadFile(QTreeWidget *tv, const QString &fileName);
// Nodes in tree order.
QList<QTreeWidgetItem *> nodes(QTreeWidget *tv);
// The first node after index `after` (from the second node on) whose text holds the text; its index
// or -1. The node is selected; the keyboard stays where it is, so a search line keeps the rest of a
// name typed into it.
int find(QTreeWidget *tv, const QString &text, int after);
// A node the keys move to in the tree (arrows, the tree's own type-ahead) is shown as a click shows
// it: the node highlighted is always the node shown. Mouse clicks are left to the click handler.
void showKeyedNode(QTreeWidget *tv, const std::function<void(QTreeWidgetItem *)> &show);

// The layout the acupoint and acupuncture plan editors share: on the left a "名称" search line with
// "下一个" above the tree (its menu opens at a right click) and the hidden add panel over the tree; at
// the top of the right side the read-only id, the name and the save button.
struct Layout {
    QLineEdit *edtSymSrc = nullptr;
    TPanel *btnSearch = nullptr;
    QTreeWidget *tree = nullptr;
    QMenu *pmTree = nullptr;
    QWidget *pnlAdd = nullptr;
    QRadioButton *rbSibling = nullptr;
    QRadioButton *rbChild = nullptr; // chosen at first
    QLineEdit *edtNode = nullptr;
    TPanel *addSave = nullptr;
    TPanel *addClose = nullptr;
    QLineEdit *edtId = nullptr;
    QLineEdit *edtName = nullptr;
    TPanel *save = nullptr;
};
struct LayoutSizes {
    const char *tree;   // the tree's name
    int treeHeight;
    int addTop;         // the add panel's top
    bool childFirst;    // "子结点" left of "同根"
    int right;          // the right side's left edge
    int nameWidth;
    const char *save;   // the save button's name
};
// On c; the menu belongs to the form.
Layout makeLayout(QWidget *form, QWidget *c, const LayoutSizes &sizes);

// The same, kept in the form's members of the same names; the tree and the save button are the form's
// to take.
template <class Form>
Layout layOut(Form &f, QWidget *c, const LayoutSizes &sizes)
{
    const Layout l = makeLayout(&f, c, sizes);
    f.edtSymSrc = l.edtSymSrc;
    f.btnSearch = l.btnSearch;
    f.pmTree = l.pmTree;
    f.pnlAdd = l.pnlAdd;
    f.rbSibling = l.rbSibling;
    f.rbChild = l.rbChild;
    f.edtNode = l.edtNode;
    f.edtId = l.edtId;
    f.edtName = l.edtName;
    return l;
}
} // namespace EditorTree
