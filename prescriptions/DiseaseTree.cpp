/*
 * Shows formulas in a tree that fills as it is clicked, and edits the herbs and text of the one on
 * show. GetDiseaseTree lays down four roots with their first level; a click then loads a node's
 * children or, at a formula, calls GetPR to fill sgHerb and edtPr. GetPR also sets SelfType and
 * m_gridKey, which tell the save where the page belongs; clearGrid takes the key back to 0.
 * Depending on m_maintenance, the button hands the selected node to the prescribe callback or
 * passes the page to Save. Queries and save rules come from DiseaseTreeLogic.
 */
#include "prescriptions/DiseaseTree.h"

#include "core/Dictionary.h"
#include "core/Icons.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/UDMServer.h"
#include "knowledge/EditorGrid.h"
#include "knowledge/Search.h"
#include "prescriptions/DiseaseTreeLogic.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace DiseaseTreeLogic;

TDiseaseTreeFrm *DiseaseTreeFrm = nullptr;

namespace {
// The key is a RootKey on first-level nodes and a table id deeper down, so it can be read
// correctly only together with depth and kind.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
}

TDiseaseTreeFrm::TDiseaseTreeFrm(TDictionary *dict, QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("经验方")), m_dict(dict)
{
    setObjectName(QStringLiteral("DiseaseTreeFrm"));
    resize(1000, 640);
    build();
    // The first window built becomes the shared one; a second instance leaves the pointer as it
    // is.
    if (!DiseaseTreeFrm)
        DiseaseTreeFrm = this;
}

void TDiseaseTreeFrm::build()
{
    auto *lay = new QVBoxLayout(center());
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(5, 5, 5, 5);
    body->setSpacing(8);
    lay->addLayout(body, 1);

    QFont f12 = font();
    f12.setPointSize(12);
    tvDisease = new QTreeWidget(center());
    tvDisease->setObjectName(QStringLiteral("tvDisease"));
    tvDisease->setFixedWidth(300);
    tvDisease->setHeaderHidden(true);
    tvDisease->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvDisease->setFont(f12);
    body->addWidget(tvDisease);

    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    edtPr = new QTextEdit(center());
    edtPr->setObjectName(QStringLiteral("edtPr"));
    edtPr->setFont(f12);
    edtPr->setFixedHeight(190);
    right->addWidget(edtPr);
    // Column 0 holds the herb id and columns 1 to 3 the name, dosage and unit, the order in which
    // N3Click writes them.
    sgHerb = EditorGrid::make(center(), QStringLiteral("sgHerb"), 2, {56, 159, 118, 118}, true);
    sgHerb->verticalHeader()->setDefaultSectionSize(30);
    sgHerb->setFont(f12);
    sgHerb->installEventFilter(this);
    right->addWidget(sgHerb, 1);
    body->addLayout(right, 1);

    auto *bar = new QWidget(center());
    bar->setObjectName(QStringLiteral("pnlBar"));
    bar->setFixedHeight(50);
    Gui::fill(bar, QColor(245, 247, 250));
    auto *lb = new QHBoxLayout(bar);
    lb->setContentsMargins(10, 0, 10, 0);
    lb->addStretch(1);
    pnlSave = new TPanel(QStringLiteral("pnlSave"), bar, kPrescribeCaption);
    pnlSave->setFont(f12);
    pnlSave->setFixedSize(110, 30);
    Gui::makeBlueButton(pnlSave);
    lb->addWidget(pnlSave);
    lay->addWidget(bar);

    pm = new QMenu(this);
    pm->setObjectName(QStringLiteral("pm"));
    QAction *n1 = pm->addAction(Gui::icon(QStringLiteral("list-add")), QStringLiteral("添加一行"));
    n1->setObjectName(QStringLiteral("N1"));
    pm->addSeparator();
    QAction *n3 = pm->addAction(Gui::icon(QStringLiteral("edit-paste")), QStringLiteral("粘贴处方"));
    n3->setObjectName(QStringLiteral("N3"));
    pm->addSeparator();
    QAction *n5 = pm->addAction(Gui::icon(QStringLiteral("edit-delete")), QStringLiteral("删除"));
    n5->setObjectName(QStringLiteral("N5"));
    sgHerb->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, while popup needs screen coordinates.
    connect(sgHerb, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pm->popup(sgHerb->viewport()->mapToGlobal(p)); });
    connect(n1, &QAction::triggered, this, &TDiseaseTreeFrm::N1Click);
    connect(n3, &QAction::triggered, this, &TDiseaseTreeFrm::N3Click);
    connect(n5, &QAction::triggered, this, &TDiseaseTreeFrm::N5Click);
    connect(tvDisease, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) {
        // tvDiseaseClick reads the current item, not the clicked one, so the two are made equal
        // first.
        tvDisease->setCurrentItem(it);
        tvDiseaseClick();
    });
    connect(pnlSave, &TPanel::clicked, this, &TDiseaseTreeFrm::pnlSaveClick);
    clearGrid();
}

void TDiseaseTreeFrm::setMaintenance(bool on)
{
    m_maintenance = on;
    pnlSave->setText(on ? kSaveCaption : kPrescribeCaption);
}

int TDiseaseTreeFrm::keyOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, kKeyRole).toInt() : 0;
}

int TDiseaseTreeFrm::kindOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, kKindRole).toInt() : 0;
}

int TDiseaseTreeFrm::depthOf(const QTreeWidgetItem *node)
{
    // A root has depth 0. A formula reached through root, department and disease therefore has
    // depth 3. A null node also gives 0.
    int d = 0;
    for (const QTreeWidgetItem *p = node ? node->parent() : nullptr; p; p = p->parent())
        ++d;
    return d;
}

QTreeWidgetItem *TDiseaseTreeFrm::addNode(QTreeWidgetItem *parent, const QString &caption, int key, int kind)
{
    auto *it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvDisease);
    it->setText(0, caption);
    it->setData(0, kKeyRole, key);
    it->setData(0, kKindRole, kind);
    return it;
}

void TDiseaseTreeFrm::clearGrid()
{
    EditorGrid::clearRows(sgHerb);
    EditorGrid::setRowCount(sgHerb, 2);
    EditorGrid::setTitles(sgHerb, {QStringLiteral("药名"), QStringLiteral("剂量"), QStringLiteral("单位")}, 1);
    // Key 0 means that no stored formula stands behind the grid; Save then answers Nothing.
    m_gridKey = 0;
}

// ---- the tree ----------------------------------------------------------------------------------------

void TDiseaseTreeFrm::GetDiseaseTree()
{
    tvDisease->clear();
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    struct Root {
        QString caption;
        RootKey key;
    };
    // The clinic's own formulas are offered in both modes: the formula window takes their own mark.
    for (const Root &r : {Root{kRootDisease, Department}, Root{kRootFamous, Class}, Root{kRootMain, MainSymptom},
                          Root{kRootOwn, OwnName}}) {
        QTreeWidgetItem *root = addNode(nullptr, r.caption, 0, 0);
        root->setIcon(0, Gui::icon(QStringLiteral("folder")));
        // First-level nodes carry the RootKey as both key and kind, and SecondLevel later needs it
        // to choose its query. A failed query leaves this root without children and the loop goes
        // on to the next.
        if (const auto children = RootChildren(*dm, r.key))
            for (const QString &c : *children)
                addNode(root, c, r.key, r.key)->setIcon(0, Gui::icon(QStringLiteral("folder")));
    }
}

void TDiseaseTreeFrm::tvDiseaseClick()
{
    QTreeWidgetItem *node = tvDisease->currentItem();
    TDMServer *dm = TDMServer::current();
    if (!node || !dm)
        return;
    // Cleared before the branches, so a click on a folder also drops the herbs on show and their
    // key.
    clearGrid();
    const int depth = depthOf(node);
    const int kind = kindOf(node);
    if (depth == 1) {
        // Children are loaded at the first click and kept. A node whose query failed or found
        // nothing is asked again at the next click.
        if (node->childCount() == 0) {
            if (const auto nodes = SecondLevel(*dm, RootKey(keyOf(node)), node->text(0))) {
                for (const Node &n : *nodes) {
                    QTreeWidgetItem *it = addNode(node, n.caption, n.key, n.kind);
                    if (n.kind == MainFormula || n.kind == Own)
                        it->setIcon(0, Gui::icon(QStringLiteral("text-x-generic")));
                    else
                        it->setIcon(0, Gui::icon(QStringLiteral("folder")));
                }
            }
            node->setExpanded(true);
        }
    } else if (depth == 2) {
        // Main-symptom and own formulas already sit at this depth, while disease and class entries
        // are folders with one more level, so the kind has to decide.
        if (kind == MainFormula || kind == Own) {
            GetPR(node);
        } else if (node->childCount() == 0) {
            // The parent's caption is the class name, which the lookup needs beside the entry's
            // own caption when the node is a class entry.
            if (const auto nodes = MasterFormulas(*dm, kind, node->text(0), node->parent()->text(0)))
                for (const Node &n : *nodes)
                    addNode(node, n.caption, n.key, n.kind)->setIcon(0, Gui::icon(QStringLiteral("text-x-generic")));
            node->setExpanded(true);
        }
    } else if (depth >= 3) {
        GetPR(node);
    }
}

void TDiseaseTreeFrm::GetPR(QTreeWidgetItem *node)
{
    clearGrid();
    TDMServer *dm = TDMServer::current();
    if (!node || !dm)
        return;
    const auto f = ReadFormula(*dm, keyOf(node), kindOf(node));
    // This is the same test by which ReadFormula chooses its tables. The two must stay in step,
    // because Save picks the table to write from SelfType.
    SelfType = kindOf(node) != Master && kindOf(node) != MainFormula;
    if (!f)
        return;
    edtPr->setPlainText(f->text);
    // Two rows more than herbs: the title row and an empty one at the end. Nine herbs give 11
    // rows.
    EditorGrid::setRowCount(sgHerb, int(f->rows.size()) + 2);
    EditorGrid::setHerbRows(sgHerb, f->rows);
    // Set last: a failed read has returned by now with the key still 0, so a save after it writes
    // nothing.
    m_gridKey = keyOf(node);
}

// ---- the button --------------------------------------------------------------------------------------

void TDiseaseTreeFrm::pnlSaveClick()
{
    QTreeWidgetItem *node = tvDisease->currentItem();
    if (!maintenance()) {
        if (!node)
            return;
        if (node->childCount() > 0 || depthOf(node) < 2) {
            TMainWinFrm::ShowMessage(kMsgChooseFormula);
            return;
        }
        PreLogic::OpenRequest r;
        r.synName = node->parent() ? node->parent()->text(0) : QString();
        // The request identifies the formula by key and captions and carries no grid content, so
        // herbs edited on this page do not travel with it.
        r.SynId = r.preId = QString::number(keyOf(node));
        r.PrSelf = kindOf(node) == Own ? 1 : 0;
        r.FromType = PreLogic::FormulaFrom::Master;
        r.preName = node->text(0);
        // Without the callback the page counts as holding no herbs.
        r.showHF = pageHasHerbs && pageHasHerbs();
        if (prescribe)
            prescribe(r);
        return;
    }
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    // The key is that of the formula loaded into the grid, not of the selected node, so the herbs
    // go back to the formula they were read for.
    const SaveOutcome o = Save(*dm, SelfType, m_gridKey, EditorGrid::herbRows(sgHerb), edtPr->toPlainText());
    if (o.kind == SaveOutcome::Nothing)
        return;
    // The row number starts at 1 and the title row is grid row 0, so it serves directly as the
    // grid row: a refused third herb row puts the cursor on row 3, in the name column.
    if (o.kind == SaveOutcome::Refused && o.row > 0)
        sgHerb->setCurrentCell(o.row, 1);
    TMainWinFrm::ShowMessage(o.message);
}

// ---- grid editing ------------------------------------------------------------------------------------

void TDiseaseTreeFrm::N1Click()
{
    EditorGrid::setRowCount(sgHerb, sgHerb->rowCount() + 1);
}

void TDiseaseTreeFrm::N5Click()
{
    const int r = sgHerb->currentRow();
    // Row 0 holds the titles, and -1 means that no cell is current.
    if (r < 1)
        return;
    // The row is emptied but stays in the grid; BuildList leaves it out of the saved list because
    // its fields are blank.
    for (int c = 0; c < sgHerb->columnCount(); ++c)
        EditorGrid::setText(sgHerb, r, c, QString());
}

void TDiseaseTreeFrm::N3Click()
{
    const Paste p = PasteHerbs(QApplication::clipboard()->text(), [this](const QString &name) {
        // Without a dictionary the answer is "0", which PasteHerbs takes for an unknown herb, so
        // the paste is refused with a message.
        return m_dict ? m_dict->GetHerbIdByName(name) : QStringLiteral("0");
    });
    // A refused paste returns before the grid is touched, so the herbs on show stay.
    if (!p.message.isEmpty()) {
        TMainWinFrm::ShowMessage(p.message);
        return;
    }
    if (p.rows.isEmpty())
        return;
    // The grid grows to the pasted herbs, so none is left unseen or unsaved.
    if (sgHerb->rowCount() < p.rows.size() + 2)
        EditorGrid::setRowCount(sgHerb, int(p.rows.size()) + 2);
    for (int k = 0; k < p.rows.size(); ++k) {
        EditorGrid::setText(sgHerb, k + 1, 0, p.rows[k].id);
        EditorGrid::setText(sgHerb, k + 1, 1, p.rows[k].name);
        EditorGrid::setText(sgHerb, k + 1, 2, p.rows[k].dosage);
        EditorGrid::setText(sgHerb, k + 1, 3, p.rows[k].unit);
    }
}

bool TDiseaseTreeFrm::eventFilter(QObject *o, QEvent *e)
{
    if (o == sgHerb && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const QString t = k->text();
        // Arrow keys bring no text, and Enter or Backspace bring a control character that isPrint
        // rejects, so these go on to the base class.
        if (sgHerb->currentColumn() == 1 && sgHerb->currentRow() >= 1 && !t.isEmpty() && t.at(0).isPrint()) {
            if (!m_search)
                m_search = new TSearchFrm(m_dict, this);
            // The typed character becomes the start of the search text. Returning true afterwards
            // keeps the grid from handling the same key as cell input.
            m_search->openFor(sgHerb, SearchLogic::Grid::Herbs, t);
            return true;
        }
    }
    return TBaseFrm::eventFilter(o, e);
}

void TDiseaseTreeFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    EditorGrid::setTitles(sgHerb, {QStringLiteral("药名"), QStringLiteral("剂量"), QStringLiteral("单位")}, 1);
    // The mask is cut from the button's current size, so it has to be rebuilt if that size
    // changes.
    Gui::setRoundMask(pnlSave, Gui::roundRegion(0, 0, pnlSave->width(), pnlSave->height(), 5));
}

void TDiseaseTreeFrm::closeEvent(QCloseEvent *e)
{
    // The window object outlives its closing, so text, herbs and key are dropped here; the tree
    // keeps its nodes.
    edtPr->clear();
    clearGrid();
    TBaseFrm::closeEvent(e);
}
