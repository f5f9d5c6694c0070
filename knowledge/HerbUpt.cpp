/*
 * Edits the herb dictionary: a tree of names at the left, the details and aliases of the selected
 * herb at the right. A change of the current node runs tvDrugClick, which finds the herb by the
 * node's text and fills the fields; edtId then tells the save and delete handlers which herb is
 * loaded, and empty means none. The handlers pass the field texts to HerbUptLogic and, after a
 * change, have the main window reload its lists. The tree is kept apart from the herb records:
 * drags, additions and renames alter the view, and N2Click writes it to the server as it stands.
 */
#include "knowledge/HerbUpt.h"

#include "core/Icons.h"
#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/Texts.h"
#include "core/TreeOutline.h"
#include "core/UDMServer.h"
#include "knowledge/HerbUptLogic.h"

#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Asked for anew at each use and null without a connection, so the handlers test it before they
// dereference it.
TDMServer *dm() { return TDMServer::current(); }
void say(const QString &text) { Interaction::current().standardMessage(text); }

// A QTableWidget has no item in a cell that was never filled or was cleared by clearContents, so
// writing has to create it first. The grid owns the new item.
QTableWidgetItem *cell(QTableWidget *g, int r, int c)
{
    QTableWidgetItem *it = g->item(r, c);
    if (!it) {
        it = new QTableWidgetItem;
        g->setItem(r, c, it);
    }
    return it;
}
// Reads a cell without an item as empty and, unlike cell, does not create one.
QString text(QTableWidget *g, int r, int c) { return g->item(r, c) ? g->item(r, c)->text() : QString(); }
} // namespace

THerbTree::THerbTree(QWidget *parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
}

// Moves the dragged node, with its whole subtree, to the end of the target's children. A drop
// between two nodes gets no treatment of its own: the node under the pointer becomes the parent,
// and a drop on empty space changes nothing.
void THerbTree::dropEvent(QDropEvent *e)
{
    QTreeWidgetItem *target = itemAt(e->position().toPoint());
    QTreeWidgetItem *moved = currentItem();
    // The move is done by hand below. Were the drag to end as a MoveAction, the view would
    // afterwards remove the dragged rows itself, so each drop, a refused one too, is reported as
    // ignored.
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
    if (e->source() != this || !target || !moved || target == moved)
        return;
    // Walks from the target up to the root. If A holds B and B holds C, dropping A on C passes C
    // and B, meets A and stops; otherwise the branch would be cut off from the tree and hang in
    // itself.
    for (QTreeWidgetItem *p = target; p; p = p->parent())
        if (p == moved)
            return; // a node cannot become its own descendant
    // A top-level node has a null parent and is taken from the invisible root instead. removeChild
    // only detaches the node, so its children stay with it for addChild.
    QTreeWidgetItem *from = moved->parent();
    (from ? from : invisibleRootItem())->removeChild(moved);
    target->addChild(moved);
    target->setExpanded(true);
    // Detaching the node can make another one current, so the moved node is selected again and its
    // herb is the one shown.
    setCurrentItem(moved);
}

THerbUptFrm::THerbUptFrm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HerbUptFrm"));
    setWindowTitle(QStringLiteral("药品"));
    resize(980, 640);
    // The widgets have to exist before the connections below. The initial values build sets, such
    // as the checked wrap box, reach no handler for the same reason.
    build();
    // Both signals are needed: currentItemChanged covers the keys and selections made by code,
    // itemClicked a click on the node that is already current, which loads its herb afresh.
    connect(tvDrug, &QTreeWidget::itemClicked, this, [this] { tvDrugClick(); });
    connect(tvDrug, &QTreeWidget::currentItemChanged, this, [this] { tvDrugClick(); });
    // textEdited reports typing only, so a setText from code would not start a search.
    connect(edtSrc, &QLineEdit::textEdited, this, [this] { edtSrcChange(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnAddSave, &QPushButton::clicked, this, [this] { btnAddSaveClick(); });
    connect(imgClose, &QToolButton::clicked, this, [this] { imgCloseClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnSaveAlias, &QPushButton::clicked, this, [this] { btnSaveAliasClick(); });
    connect(chkWrap, &QCheckBox::toggled, this, [this](bool on) {
        edtExplain->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        edtExplain->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    });
}

void THerbUptFrm::build()
{
    auto *root = new QHBoxLayout(this);

    // Left: search, tree, add panel, help.
    auto *left = new QVBoxLayout;
    auto *srcRow = new QHBoxLayout;
    srcRow->addWidget(new QLabel(QStringLiteral("名称"), this));
    edtSrc = new QLineEdit(this);
    edtSrc->setObjectName(QStringLiteral("edtSrc"));
    srcRow->addWidget(edtSrc, 1);
    btnNext = new QPushButton(Gui::icon("go-next"), QStringLiteral("下一个"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    srcRow->addWidget(btnNext);
    left->addLayout(srcRow);

    tvDrug = new THerbTree(this);
    tvDrug->setObjectName(QStringLiteral("tvDrug"));
    tvDrug->setHeaderHidden(true);
    tvDrug->setContextMenuPolicy(Qt::CustomContextMenu);
    left->addWidget(tvDrug, 1);
    pmTree = new QMenu(this);
    pmTree->setObjectName(QStringLiteral("pmTree"));
    auto addAct = [](QMenu *m, const char *name, const QString &t, const QIcon &icon) {
        QAction *a = m->addAction(icon, t);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    connect(addAct(pmTree, "N1", QStringLiteral("添加"), Gui::icon("list-add")), &QAction::triggered, this, [this] { N1Click(); });
    connect(addAct(pmTree, "N2", QStringLiteral("保存"), Gui::icon("document-save")), &QAction::triggered, this, [this] { N2Click(); });
    connect(addAct(pmTree, "N3", QStringLiteral("删除"), Gui::icon("edit-delete")), &QAction::triggered, this, [this] { N3Click(); });
    connect(addAct(pmTree, "Save1", QStringLiteral("Save"), Gui::icon("document-export")), &QAction::triggered, this, [this] { Save1Click(); });
    connect(tvDrug, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmTree->popup(tvDrug->viewport()->mapToGlobal(p)); });

    // Part of the left column's layout, hidden until N1Click shows it; the tree gives up the room.
    // Its two radio buttons exclude each other because they share this parent.
    pnlAdd = new QGroupBox(QStringLiteral("添加"), this);
    pnlAdd->setObjectName(QStringLiteral("pnlAdd"));
    auto *addLay = new QGridLayout(pnlAdd);
    rbSame = new QRadioButton(QStringLiteral("同根"), pnlAdd);
    rbSame->setObjectName(QStringLiteral("rbSame"));
    rbChild = new QRadioButton(QStringLiteral("子结点"), pnlAdd);
    rbChild->setObjectName(QStringLiteral("rbChild"));
    rbChild->setChecked(true);
    imgClose = new QToolButton(pnlAdd);
    imgClose->setObjectName(QStringLiteral("imgClose"));
    imgClose->setIcon(Gui::icon("window-close"));
    imgClose->setAutoRaise(true);
    edtNode = new QLineEdit(pnlAdd);
    edtNode->setObjectName(QStringLiteral("edtNode"));
    btnAddSave = new QPushButton(Gui::icon("document-save"), QStringLiteral("保存"), pnlAdd);
    btnAddSave->setObjectName(QStringLiteral("btnAddSave"));
    addLay->addWidget(rbSame, 0, 0);
    addLay->addWidget(rbChild, 0, 1);
    addLay->addWidget(imgClose, 0, 2, Qt::AlignRight);
    addLay->addWidget(edtNode, 1, 0, 1, 2);
    addLay->addWidget(btnAddSave, 1, 2);
    pnlAdd->hide();
    left->addWidget(pnlAdd);

    auto *help = new QLabel(QStringLiteral("添加中药流程\n1：选择一个结点\n2：右键选择【添加】\n3：选择【同根】或【子结点】"), this);
    help->setObjectName(QStringLiteral("lblHelp"));
    help->setStyleSheet(QStringLiteral("color: #606060;"));
    left->addWidget(help);
    // The left column's widgets were made with the form as parent; setLayout hands them to this
    // box, whose fixed width leaves all further room to the right side.
    auto *leftBox = new QWidget(this);
    leftBox->setLayout(left);
    leftBox->setFixedWidth(300);
    root->addWidget(leftBox);

    // Right: id, name, tabs.
    auto *right = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("ID"), this));
    edtId = new QLineEdit(this);
    edtId->setObjectName(QStringLiteral("edtId"));
    edtId->setReadOnly(true);
    edtId->setFixedWidth(90);
    top->addWidget(edtId);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("名称"), this));
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setFixedWidth(260);
    top->addWidget(edtName);
    btnSave = new QPushButton(Gui::icon("document-save"), QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    top->addWidget(btnSave);
    top->addStretch(1);
    right->addLayout(top);

    pgInfo = new QTabWidget(this);
    pgInfo->setObjectName(QStringLiteral("pgInfo"));
    auto *tsExplain = new QWidget;
    tsExplain->setObjectName(QStringLiteral("tsExplain"));
    auto *ex = new QVBoxLayout(tsExplain);
    edtExplain = new QPlainTextEdit(tsExplain);
    edtExplain->setObjectName(QStringLiteral("edtExplain"));
    ex->addWidget(edtExplain, 1);
    auto *exRow = new QHBoxLayout;
    chkWrap = new QCheckBox(QStringLiteral("自动换行"), tsExplain);
    chkWrap->setObjectName(QStringLiteral("chkWrap"));
    chkWrap->setChecked(true);
    exRow->addWidget(chkWrap);
    exRow->addSpacing(20);
    exRow->addWidget(new QLabel(QStringLiteral("默认剂量"), tsExplain));
    edtDosage = new QLineEdit(tsExplain);
    edtDosage->setObjectName(QStringLiteral("edtDosage"));
    edtDosage->setFixedWidth(120);
    exRow->addWidget(edtDosage);
    exRow->addSpacing(20);
    exRow->addWidget(new QLabel(QStringLiteral("价格"), tsExplain));
    edtprice = new QLineEdit(QStringLiteral("0"), tsExplain);
    edtprice->setObjectName(QStringLiteral("edtprice"));
    edtprice->setFixedWidth(100);
    exRow->addWidget(edtprice);
    exRow->addStretch(1);
    ex->addLayout(exRow);
    pgInfo->addTab(tsExplain, QStringLiteral("说明"));

    auto *tsAlias = new QWidget;
    tsAlias->setObjectName(QStringLiteral("tsAlias"));
    auto *al = new QVBoxLayout(tsAlias);
    // Column 0 holds the herb id, 1 the alias to edit, 2 the alias id and 3 the alias as loaded.
    // Only column 1 is meant for the eye: 2 and 3 are hidden and 0 is a 3 pixel strip.
    // loadAliases, DelAliasClick and btnSaveAliasClick all rely on this order.
    sgAliase = new QTableWidget(10, 4, tsAlias);
    sgAliase->setObjectName(QStringLiteral("sgAliase"));
    sgAliase->setHorizontalHeaderLabels({QString(), QStringLiteral("别名"), QStringLiteral("aId"), QString()});
    // The header does not go below its minimum section size, so this has to come down before
    // column 0 can be 3 pixels wide.
    sgAliase->horizontalHeader()->setMinimumSectionSize(3);
    sgAliase->setColumnWidth(0, 3);
    sgAliase->setColumnWidth(1, 260);
    sgAliase->setColumnHidden(2, true);
    sgAliase->setColumnHidden(3, true);
    sgAliase->verticalHeader()->hide();
    sgAliase->setContextMenuPolicy(Qt::CustomContextMenu);
    al->addWidget(sgAliase, 1);
    pmAlias = new QMenu(this);
    pmAlias->setObjectName(QStringLiteral("pmAlias"));
    connect(addAct(pmAlias, "N5", QStringLiteral("删除"), Gui::icon("edit-delete")), &QAction::triggered, this, [this] { DelAliasClick(); });
    connect(addAct(pmAlias, "N6", QStringLiteral("添加一行"), Gui::icon("list-add")), &QAction::triggered, this, [this] { AddRowClick(1); });
    connect(addAct(pmAlias, "N7", QStringLiteral("添加五行"), Gui::icon("list-add")), &QAction::triggered, this, [this] { AddRowClick(5); });
    connect(sgAliase, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmAlias->popup(sgAliase->viewport()->mapToGlobal(p)); });
    // The alias save sits under the grid it saves.
    pnlStd = new QWidget(tsAlias);
    pnlStd->setObjectName(QStringLiteral("pnlStd"));
    auto *stdRow = new QHBoxLayout(pnlStd);
    stdRow->setContentsMargins(0, 0, 0, 0);
    stdRow->addStretch(1);
    btnSaveAlias = new QPushButton(Gui::icon("document-save"), QStringLiteral("保存别名"), pnlStd);
    btnSaveAlias->setObjectName(QStringLiteral("btnSaveAlias"));
    stdRow->addWidget(btnSaveAlias);
    al->addWidget(pnlStd);
    pgInfo->addTab(tsAlias, QStringLiteral("别名"));
    right->addWidget(pgInfo, 1);
    root->addLayout(right, 1);
}

void THerbUptFrm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. Loading the tree then would throw away changes not yet stored; only a show made by
    // the program loads it.
    if (!e->spontaneous())
        FormShow();
}

void THerbUptFrm::FormShow()
{
    if (!dm())
        return;
    // When the read fails the view keeps the nodes it has.
    if (const auto n = dm()->getTree(HerbUptLogic::kTreeName))
        setNodes(*n);
}

// The tree as a flat list in tree order, depth 0 at the top level, as UptTree and
// TreeOutline::write take it. The depth is found by counting parents: a node two levels below a
// root gets 2.
QList<OutlineNode> THerbUptFrm::nodes() const
{
    QList<OutlineNode> out;
    for (QTreeWidgetItem *it : flat()) {
        int depth = 0;
        for (QTreeWidgetItem *p = it->parent(); p; p = p->parent())
            ++depth;
        out << OutlineNode{it->text(0), depth};
    }
    return out;
}

void THerbUptFrm::setNodes(const QList<OutlineNode> &nodes)
{
    tvDrug->clear();
    QList<QTreeWidgetItem *> stack;
    for (const OutlineNode &n : nodes) {
        // The stack is the path to the node before, so its size is the greatest depth possible
        // here. Depths 0, 3, 1 are read as 0, 1, 1, and a negative depth as 0. The cut path ends
        // with the new node's parent.
        const int depth = qBound(0, n.depth, int(stack.size()));
        stack.resize(depth);
        auto *it = stack.isEmpty() ? new QTreeWidgetItem(tvDrug) : new QTreeWidgetItem(stack.last());
        it->setText(0, n.text);
        stack << it;
    }
    // The position counts in the old list of nodes and means nothing in the new tree.
    m_searchPos = -1;
}

QList<QTreeWidgetItem *> THerbUptFrm::flat() const
{
    QList<QTreeWidgetItem *> out;
    for (QTreeWidgetItemIterator it(tvDrug); *it; ++it)
        out << *it;
    return out;
}

// Puts the form into the state of no herb loaded, which the empty edtId marks. Explanation, dosage
// and price are left alone; tvDrugClick resets those itself.
void THerbUptFrm::clearFields()
{
    sgAliase->clearContents();
    sgAliase->setRowCount(10);
    edtId->clear();
    edtName->clear();
}

// Shows the herb of the current node. The old id is cleared first, so whichever return is taken
// below, a later save cannot hit the herb shown before.
void THerbUptFrm::tvDrugClick()
{
    QTreeWidgetItem *node = tvDrug->currentItem();
    clearFields();
    if (!node || !dm())
        return;
    edtExplain->clear();
    edtDosage->clear();
    edtprice->setText(HerbUptLogic::priceText(0));
    // Top-level nodes are not looked up: they show empty fields and have no id.
    if (!node->parent())
        return;
    // The node's text is the only link from the tree to the herb. A text that matches no herb
    // leaves the fields empty.
    const auto h = HerbUptLogic::findByName(*dm(), node->text(0));
    if (!h)
        return;
    edtId->setText(h->id);
    edtName->setText(h->name);
    edtExplain->setPlainText(h->explain);
    edtDosage->setText(h->dosage);
    edtprice->setText(HerbUptLogic::priceText(h->price));
    loadAliases(h->id);
}

// Fills the grid from the server and drops whatever was typed but not saved. It needs a
// connection, which its callers have checked.
void THerbUptFrm::loadAliases(const QString &herbId)
{
    const auto list = HerbUptLogic::aliases(*dm(), herbId);
    sgAliase->clearContents();
    // One row more than there are aliases, for typing a new one: three aliases give four rows. The
    // last row has no items, so its column 0 reads empty, which sets it apart from a stored alias.
    sgAliase->setRowCount(int(list.size()) + 1);
    for (int i = 0; i < list.size(); ++i) {
        cell(sgAliase, i, 0)->setText(herbId);
        cell(sgAliase, i, 1)->setText(list[i].name);
        cell(sgAliase, i, 2)->setText(list[i].aId);
        // The name a second time: column 1 may be edited, while this copy still tells what was
        // loaded.
        cell(sgAliase, i, 3)->setText(list[i].name);
    }
}

void THerbUptFrm::reloadLists()
{
    // The search and the price list of the main window load the new state in a worker and take it
    // over when it is ready: the window never waits for the whole dictionary.
    if (MainWinFrm)
        MainWinFrm->reloadLists();
}

void THerbUptFrm::N1Click()
{
    pnlAdd->show();
    edtNode->setFocus();
}

void THerbUptFrm::imgCloseClick()
{
    pnlAdd->hide();
    edtNode->clear();
    if (rbChild->isChecked())
        edtName->clear();
}

// Adds a herb beside or below the current node, so one has to be selected. The name comes from the
// add panel, but explanation, dosage and price are taken from the fields at the right as they
// stand.
void THerbUptFrm::btnAddSaveClick()
{
    QTreeWidgetItem *node = tvDrug->currentItem();
    if (!node || !dm())
        return;
    const auto r = HerbUptLogic::add(*dm(), MainWinFrm ? MainWinFrm->ShopId : QStringLiteral("0"), edtNode->text(),
                                     edtExplain->toPlainText(), edtDosage->text(), edtprice->text());
    // A message means the herb was not added; the panel stays open with its text, to be corrected
    // and tried again.
    if (!r.message.isEmpty()) {
        say(r.message);
        return;
    }
    if (edtprice->text().trimmed().isEmpty())
        edtprice->setText(QStringLiteral("0"));
    edtId->setText(r.id);
    edtName->setText(r.name);
    // For a sibling of a top-level node the parent is null, and the new node goes to the top
    // level.
    QTreeWidgetItem *parent = rbChild->isChecked() ? node : node->parent();
    auto *added = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvDrug);
    added->setText(0, r.name);
    if (parent)
        parent->setExpanded(true);
    pnlAdd->hide();
    edtNode->clear();
    {
        // Selecting the new node would run tvDrugClick, which empties the fields and looks the
        // herb up again although they already show it. The block ends with the braces, so later
        // selections are reported as usual.
        const QSignalBlocker b(tvDrug);
        tvDrug->setCurrentItem(added);
    }
    // Replaces the alias rows of the herb shown before, whose ids must not stay beside the new
    // edtId.
    loadAliases(r.id);
    reloadLists();
}

void THerbUptFrm::N2Click()
{
    if (dm() && dm()->UptTree(nodes(), HerbUptLogic::kTreeName))
        say(Texts::kSaved);
}

void THerbUptFrm::N3Click()
{
    QTreeWidgetItem *node = tvDrug->currentItem();
    if (!node || !dm())
        return;
    // The herb record goes only when the fields show the herb of this node. For a group, or a node
    // without a herb, edtId is empty and just the node is removed.
    if (node->text(0) == edtName->text() && !edtId->text().isEmpty()) {
        // The record is removed before the node, so after a failure the node is still there for
        // another try.
        if (!HerbUptLogic::remove(*dm(), edtId->text())) {
            say(Texts::kDeleteFailedRetry);
            return;
        }
        clearFields();
        reloadLists();
    }
    // Deleting the current node makes another one current. With the signals blocked that does not
    // load a neighbour's herb; a click on the node does. The delete takes the child nodes along.
    const QSignalBlocker b(tvDrug);
    delete node;
}

void THerbUptFrm::Save1Click()
{
    QString error;
    // Done before the file is opened: if the tree cannot be written out, the reason is told and an
    // existing file is not truncated.
    const auto bytes = TreeOutline::write(nodes(), &error);
    if (!bytes) {
        say(error);
        return;
    }
    QFile f(QDir::current().filePath(HerbUptLogic::kTreeFile));
    // A short write counts as a failure as much as a file that cannot be opened.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(*bytes) != bytes->size())
        say(HerbUptLogic::kMsgQueryFailed);
}

void THerbUptFrm::btnSaveClick()
{
    if (!dm())
        return;
    const QString id = edtId->text();
    const QString msg = HerbUptLogic::saveDetails(*dm(), id, edtName->text(), edtExplain->toPlainText(),
                                                  edtDosage->text(), edtprice->text());
    // An empty message means there was nothing to object to; otherwise the node and the lists stay
    // as they are.
    if (!msg.isEmpty()) {
        say(msg);
        return;
    }
    if (id.isEmpty())
        return;
    // The node follows a new name, else it would no longer find its herb.
    if (QTreeWidgetItem *node = tvDrug->currentItem(); node && node->parent())
        node->setText(0, edtName->text().trimmed());
    // Node and field get the same trimmed text, because N3Click compares the two to decide whether
    // the herb goes with its node.
    edtName->setText(edtName->text().trimmed());
    reloadLists();
}

void THerbUptFrm::edtSrcChange()
{
    // A changed text makes the old position void: btnNextClick then starts from qMax(1, -1 + 1) =
    // 1, the second node.
    m_searchPos = -1;
    const QString t = edtSrc->text();
    if (t.isEmpty())
        return;
    const auto all = flat();
    for (int i = 1; i < all.size(); ++i)
        if (all[i]->text(0).contains(t)) {
            // Also runs tvDrugClick through currentItemChanged, so the herb of the hit is loaded
            // while the focus stays in the search line and typing can go on.
            tvDrug->setCurrentItem(all[i]);
            tvDrug->scrollToItem(all[i]);
            return;
        }
}

void THerbUptFrm::btnNextClick()
{
    const QString t = edtSrc->text();
    if (t.isEmpty())
        return;
    const auto all = flat();
    // Continues behind the last hit and never tests node 0. With hits at 2 and 4 among five nodes,
    // the presses stop at 2 and then at 4.
    for (int i = qMax(1, m_searchPos + 1); i < all.size(); ++i)
        if (all[i]->text(0).contains(t)) {
            m_searchPos = i;
            tvDrug->setCurrentItem(all[i]);
            tvDrug->scrollToItem(all[i]);
            return;
        }
    // Past the end, so further presses find nothing instead of wrapping round, until the text is
    // edited or the tree loaded anew.
    m_searchPos = int(all.size());
}

void THerbUptFrm::AddRowClick(int count)
{
    const int first = sgAliase->rowCount();
    sgAliase->setRowCount(first + count);
    // The old row count is the index of the first new row: five rows added to four make nine, and
    // the cursor goes to row 4, in the alias column.
    sgAliase->setCurrentCell(first, 1);
}

void THerbUptFrm::DelAliasClick()
{
    const int r = sgAliase->currentRow();
    // Column 0 is filled by loadAliases alone, so a row typed by hand and not yet saved reads
    // empty here and is left untouched.
    if (r < 0 || text(sgAliase, r, 0).isEmpty() || !dm())
        return;
    HerbUptLogic::removeAlias(*dm(), text(sgAliase, r, 2));
    // The row stays but loses its ids and both names, so the next save passes it on as a blank row
    // and not as the alias just removed.
    for (int c = 0; c < 4; ++c)
        cell(sgAliase, r, c)->setText(QString());
    reloadLists();
}

void THerbUptFrm::btnSaveAliasClick()
{
    const QString id = edtId->text();
    if (id.isEmpty() || !dm())
        return;
    QList<HerbUptLogic::AliasRow> rows;
    // Every row is passed on, blank ones included. The values go in as herb id, alias id, present
    // name and loaded name, which are columns 0, 2, 1 and 3.
    for (int r = 0; r < sgAliase->rowCount(); ++r)
        rows << HerbUptLogic::AliasRow{text(sgAliase, r, 0), text(sgAliase, r, 2), text(sgAliase, r, 1),
                                       text(sgAliase, r, 3)};
    if (HerbUptLogic::saveAliases(*dm(), id, rows) > 0)
        reloadLists();
    // Read back even when nothing was saved, so that new rows get their alias ids and column 3
    // holds the names as they are now stored.
    loadAliases(id);
}
