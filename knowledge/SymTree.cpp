/*
 * Lets the doctor browse the stored formulas by main symptom, edit one and save it. A click on a
 * main symptom lists its formulas, and a click on a formula loads it into the fields and grids;
 * both steps read through SymTreeLogic and also run directly from code, which sets the current row
 * first. Saving goes through the FormulaEditorCore, after which the lists are read again. SaveFlag
 * and the hidden edtID together tell which stored row the fields belong to, so loading, clearing
 * and saving as another formula each have to leave SaveFlag right.
 */
#include "knowledge/SymTree.h"

#include "core/GuiParts.h"
#include "core/Dictionary.h"
#include "core/Icons.h"
#include "core/Interaction.h"
#include "core/Panel.h"
#include "core/UDMServer.h"
#include "knowledge/EditorGrid.h"
#include "knowledge/Search.h"
#include "knowledge/SymDictLogic.h"
#include "knowledge/SymTreeLogic.h"
#include "knowledge/TJPrSelf.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace KnowledgeFormats;
using namespace SymTreeLogic;
using EditorGrid::button;
using EditorGrid::field;
using EditorGrid::tell;

namespace {
const QString kTitleStyle = QStringLiteral("background:#267EF0; color:white; font-weight:bold; padding-left:8px;");

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Asked anew at each use instead of being kept in a member. The result can be null, so the
// handlers test it before they dereference it.
TDMServer *dm()
{
    return TDMServer::current();
}
} // namespace

TSymTreeFrm::TSymTreeFrm(TDictionary *dict, QWidget *parent)
    : QWidget(parent)
    , m_dict(dict)
{
    setObjectName(QStringLiteral("SymTreeFrm"));
    setWindowTitle(QStringLiteral("个人经验方"));
    // Has to run before the connects below: each sender there is a member that build() creates.
    build();
    // Its own window: as large as it was designed, but not larger than the screen (a laptop's 768 lines
    // less the window's title bar).
    QSize size(1320, 860);
    // Without a primary screen the designed size stays. With 1366 x 728 available the limit is
    // 1346 x 688, so the window opens at 1320 x 688.
    if (QScreen *sc = QGuiApplication::primaryScreen())
        size = size.boundedTo(sc->availableGeometry().size() - QSize(20, 40));
    resize(size);

    connect(btnAll, &QPushButton::clicked, this, &TSymTreeFrm::btnAllClick);
    connect(SearchBox1, &QLineEdit::textChanged, this, &TSymTreeFrm::SearchBox1Change);
    // The row and column that the signal passes are dropped: the handlers read the grid's current
    // row, so code can call them directly after setCurrentCell.
    connect(sgSym, &QTableWidget::cellClicked, this, [this] { sgSymClick(); });
    connect(sgName, &QTableWidget::cellClicked, this, [this] { sgNameClick(); });
    connect(btn25, &QPushButton::clicked, this, &TSymTreeFrm::btn25Click);
    connect(btnClear, &QPushButton::clicked, this, &TSymTreeFrm::btnClearClick);
    connect(btn29, &QPushButton::clicked, this, &TSymTreeFrm::btn29Click);
    connect(btnAddSym, &QPushButton::clicked, this, &TSymTreeFrm::btnAddSymClick);
    connect(Button2, &QPushButton::clicked, this, &TSymTreeFrm::Button2Click);
    connect(Panel20, &TPanel::clicked, this, &TSymTreeFrm::Panel20Click);
    connect(Button4, &QPushButton::clicked, this, &TSymTreeFrm::Button4Click);
    // textChanged also fires when code sets the text. Places that fill or clear edtName themselves
    // therefore block its signals, or normalising and the pick list would run.
    connect(edtName, &QLineEdit::textChanged, this, &TSymTreeFrm::edtNameChange);
    connect(lstSym, &QListWidget::itemDoubleClicked, this, &TSymTreeFrm::lstSymDblClick);
    connect(lblSymClose, &TPanel::clicked, this, &TSymTreeFrm::lblSymCloseClick);
}

void TSymTreeFrm::build()
{
    // The left column has a fixed width; the stretch of 1 gives all further width to the editor.
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(6);
    root->addWidget(buildLeft());
    root->addWidget(buildEditor(), 1);

    // Both halves must exist by now, since the core is handed pointers to their widgets. Creating
    // it earlier would give it null pointers.
    core = new FormulaEditorCore(this);
    core->dict = m_dict;
    core->attach(*this);
    core->edtTre = edtTre;
    core->mmo = mmo;
    core->pgPre = pgPre;
    core->install();

    // The add-symptom panel and the main-symptom pick list float in front.
    pnlAddSym = new QFrame(this);
    pnlAddSym->setObjectName(QStringLiteral("pnlAddSym"));
    // The member is declared as QWidget, so setting the frame shape needs a cast back to the
    // QFrame just created.
    static_cast<QFrame *>(pnlAddSym)->setFrameShape(QFrame::Box);
    Gui::fill(pnlAddSym, QColor(0xF7, 0xF9, 0xFC));
    auto *al = new QGridLayout(pnlAddSym);
    auto *at = new QLabel(QStringLiteral("添加新症状/疾病"), pnlAddSym);
    at->setStyleSheet(kTitleStyle);
    at->setMinimumHeight(28);
    Panel20 = new TPanel(QStringLiteral("Panel20"), pnlAddSym);
    Panel20->setPixmap(Gui::tinted(Gui::icon(QStringLiteral("edit-delete-remove")), 16, Qt::white));
    Panel20->setAlignment(Qt::AlignCenter);
    Panel20->setFixedSize(28, 28);
    Panel20->setColors(Gui::winColor(Gui::kBlue));
    Panel20->setCursor(Qt::PointingHandCursor);
    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(at, 1);
    top->addWidget(Panel20);
    al->addLayout(top, 0, 0, 1, 3);
    al->addWidget(caption(QStringLiteral("症状名/病名"), pnlAddSym), 1, 0);
    edtSymName = field(pnlAddSym, "edtSymName");
    al->addWidget(edtSymName, 1, 1);
    Button2 = button(pnlAddSym, "Button2", QStringLiteral("保存"), Gui::icon(QStringLiteral("document-save")));
    al->addWidget(Button2, 1, 2);
    // Only a starting position, as btnAddSymClick moves the panel before showing it. The width
    // matters there: it is used to line up the right edges.
    pnlAddSym->setGeometry(560, 140, 420, 90);
    pnlAddSym->hide();

    pnlLstSym = new QFrame(this);
    pnlLstSym->setObjectName(QStringLiteral("pnlLstSym"));
    static_cast<QFrame *>(pnlLstSym)->setFrameShape(QFrame::Box);
    Gui::fill(pnlLstSym, Qt::white);
    auto *ll = new QVBoxLayout(pnlLstSym);
    ll->setContentsMargins(2, 2, 2, 2);
    lstSym = new QListWidget(pnlLstSym);
    lstSym->setObjectName(QStringLiteral("lstSym"));
    ll->addWidget(lstSym);
    lblSymClose = new TPanel(QStringLiteral("lblSymClose"), pnlLstSym, QStringLiteral("关闭"));
    lblSymClose->setAlignment(Qt::AlignCenter);
    lblSymClose->setCursor(Qt::PointingHandCursor);
    lblSymClose->setFixedHeight(24);
    ll->addWidget(lblSymClose);
    // Only the size is set here; edtNameChange places the list under the name field each time it
    // shows it.
    pnlLstSym->resize(200, 260);
    pnlLstSym->hide();
}

QWidget *TSymTreeFrm::buildLeft()
{
    auto *left = new QWidget(this);
    left->setFixedWidth(215);
    auto *lay = new QVBoxLayout(left);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);
    auto *title = new QLabel(QStringLiteral("主症"), left);
    title->setStyleSheet(kTitleStyle);
    title->setMinimumHeight(30);
    lay->addWidget(title);
    auto *row = new QHBoxLayout;
    SearchBox1 = field(left, "SearchBox1");
    SearchBox1->setPlaceholderText(QStringLiteral("查找主症"));
    SearchBox1->addAction(Gui::icon(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
    row->addWidget(SearchBox1, 1);
    btnAll = button(left, "btnAll", QStringLiteral("全部"), Gui::icon(QStringLiteral("view-list-details")));
    row->addWidget(btnAll);
    lay->addLayout(row);
    // The first column is only 1 wide: it carries the symid that listFormulasOf reads back, while
    // the doctor sees the name in the second.
    sgSym = EditorGrid::make(left, QStringLiteral("sgSym"), 2, {1, 177});
    sgSym->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgSym->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EditorGrid::stretchLast(sgSym);
    lay->addWidget(sgSym, 1);
    return left;
}

// Builds one prescription page and hands the grid, name field and count label back through the
// reference parameters, so the caller's members are set on return. The page has no parent until
// the caller adds it to the tab widget. The name field and the count label get their object names
// from the caller. An empty referenceNames leaves out the two links.
QWidget *TSymTreeFrm::herbTab(QTableWidget *&grid, const QString &gridName, const QList<int> &widths,
                              QLineEdit *&nameEdit, QLabel *&countLabel, const QStringList &referenceNames)
{
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    lay->setContentsMargins(4, 4, 4, 4);
    auto *row = new QHBoxLayout;
    row->addWidget(caption(QStringLiteral("方剂名"), page));
    nameEdit = new QLineEdit(page);
    nameEdit->setMinimumHeight(26);
    row->addWidget(nameEdit, 1);
    countLabel = new QLabel(page);
    countLabel->setMinimumWidth(40);
    row->addWidget(countLabel);
    if (!referenceNames.isEmpty()) {
        // "药对组方" and "个人验方": a click copies the caption into this tab's name field.
        row->addWidget(new QLabel(QStringLiteral("参考名(点击添加)："), page));
        const QStringList refs{QStringLiteral("药对组方"), QStringLiteral("个人验方")};
        for (int i = 0; i < refs.size(); ++i) {
            // value(i) gives an empty name if the list has fewer than two entries, where at(i)
            // would be out of range.
            TPanel *l = EditorGrid::linkLabel(page, referenceNames.value(i), refs.at(i));
            QLineEdit *target = nameEdit;
            // The lambda runs long after herbTab has returned, so it holds copies of the two
            // pointers and no reference to a local.
            connect(l, &TPanel::clicked, this, [l, target] { target->setText(l->text()); });
            row->addWidget(l);
        }
    }
    lay->addLayout(row);
    grid = EditorGrid::make(page, gridName, 50, widths, true);
    lay->addWidget(grid, 1);
    return page;
}

// Stacks the formula list, title bar, fields, rule grid and prescription tabs from top to bottom.
// Rule grid and tabs share the spare height equally until the grid reaches its maximum.
QWidget *TSymTreeFrm::buildEditor()
{
    auto *right = new QWidget(this);
    auto *lay = new QVBoxLayout(right);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);

    // As in sgSym, the first column is 1 wide and holds the formula's id. sgNameClick and N17Click
    // take the id from there, so the column must stay first.
    sgName = EditorGrid::make(right, QStringLiteral("sgName"), 2, {1, 78, 139 + 120, 122, 102 + 60});
    sgName->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgName->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgName->setFixedHeight(150);
    EditorGrid::stretchLast(sgName);
    pmName = new QMenu(this);
    QAction *del = pmName->addAction(Gui::icon(QStringLiteral("edit-delete")), QStringLiteral("删除"));
    del->setObjectName(QStringLiteral("N17"));
    connect(del, &QAction::triggered, this, &TSymTreeFrm::N17Click);
    sgName->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area this position is relative to the viewport and not to the grid's frame,
    // hence the mapping through viewport(). The menu's action later works on the current row, not
    // on this position.
    connect(sgName, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmName->popup(sgName->viewport()->mapToGlobal(p)); });
    lay->addWidget(sgName);

    pnlTitle = new QWidget(right);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    Gui::fill(pnlTitle, Gui::winColor(Gui::kBlue));
    auto *tl = new QHBoxLayout(pnlTitle);
    tl->setContentsMargins(8, 3, 8, 3);
    lblTitle = new QLabel(QStringLiteral("处方"), pnlTitle);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setStyleSheet(QStringLiteral("color:white; font-weight:bold;"));
    tl->addWidget(lblTitle, 1);
    btn25 = button(pnlTitle, "btn25", QStringLiteral("保存"), Gui::icon(QStringLiteral("document-save")));
    btnClear = button(pnlTitle, "btnClear", QStringLiteral("清除"), Gui::icon(QStringLiteral("edit-clear")));
    btn29 = button(pnlTitle, "btn29", QStringLiteral("另存为其他方案"), Gui::icon(QStringLiteral("document-save-as")));
    btnAddSym = button(pnlTitle, "btnAddSym", QStringLiteral("添加新症状"), Gui::icon(QStringLiteral("list-add")));
    for (QPushButton *b : {btn25, btnClear, btn29, btnAddSym})
        tl->addWidget(b);
    lay->addWidget(pnlTitle);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    edtName = field(right, "edtName");
    edtSyn = field(right, "edtSyn");
    edtTre = field(right, "edtTre");
    edtID = field(right, "edtID");
    // Never shown, but it holds the id of the loaded formula, which Button4Click needs to open the
    // adjustments.
    edtID->hide();
    fields->addWidget(caption(QStringLiteral("主症"), right), 0, 0);
    fields->addWidget(edtName, 0, 1);
    auto *hintLbl = new QLabel(QStringLiteral("主症可以是症状或病名"), right);
    hintLbl->setStyleSheet(QStringLiteral("color:gray;"));
    fields->addWidget(hintLbl, 0, 2);
    fields->addWidget(caption(QStringLiteral("辩证"), right), 1, 0);
    fields->addWidget(edtSyn, 1, 1, 1, 2);
    fields->addWidget(caption(QStringLiteral("治法"), right), 2, 0);
    fields->addWidget(edtTre, 2, 1, 1, 2);
    fields->addWidget(caption(QStringLiteral("资料"), right), 0, 3, Qt::AlignTop | Qt::AlignRight);
    mmo = new QPlainTextEdit(right);
    mmo->setObjectName(QStringLiteral("mmo"));
    mmo->setFixedHeight(90);
    fields->addWidget(mmo, 0, 4, 3, 1);
    fields->setColumnStretch(1, 2);
    fields->setColumnStretch(4, 3);
    lay->addLayout(fields);

    auto *ruleCaption = new QLabel(QStringLiteral("辩证依据（根据自己的经验组合症状及舌脉）"), right);
    ruleCaption->setStyleSheet(QStringLiteral("font-weight:bold; color:#267EF0;"));
    lay->addWidget(ruleCaption);
    sgSyms = EditorGrid::make(right, QStringLiteral("sgSyms"), 10, {92, 87, 84, 81, 80, 64, 74, 76, 82, 60});
    // Its ten rows where the screen has room; on a laptop it shares the height with the formula tabs.
    sgSyms->setMinimumHeight(5 * 24 + 4);
    // At most 10 * 24 + 4 = 244 pixels and at least 124; height beyond the maximum goes to the
    // tabs.
    sgSyms->setMaximumHeight(10 * 24 + 4);
    lay->addWidget(sgSyms, 1);

    pgPre = new QTabWidget(right);
    pgPre->setObjectName(QStringLiteral("pgPre"));
    QWidget *t1 = herbTab(sgHerb, QStringLiteral("sgHerb"), {38, 164, 78, 78}, edtPre, lblNum,
                          {QStringLiteral("lblPre1"), QStringLiteral("Label7")});
    // herbTab returns the two links through no parameter, so they are found by the object names
    // passed to it just above.
    lblPre1 = t1->findChild<QLabel *>(QStringLiteral("lblPre1"));
    Label7 = t1->findChild<QLabel *>(QStringLiteral("Label7"));
    edtPre->setObjectName(QStringLiteral("edtPre"));
    lblNum->setObjectName(QStringLiteral("lblNum"));
    lblNum->hide();
    edtuseway = field(t1, "edtuseway");
    // This field, the type box, the author and edtUsewaySub below are hidden, yet sgNameClick
    // fills them: they hold values of the loaded formula that the doctor does not edit here.
    edtuseway->hide();
    cbbPrType = new QComboBox(t1);
    cbbPrType->setObjectName(QStringLiteral("cbbPrType"));
    cbbPrType->addItems({QStringLiteral("推荐方"), QStringLiteral("名医方"), QStringLiteral("全息汤")});
    cbbPrType->hide();
    edtAuthor = field(t1, "edtAuthor");
    edtAuthor->hide();
    Button4 = button(t1, "Button4", QStringLiteral("方剂加减"), Gui::icon(QStringLiteral("document-edit")));
    // Relies on herbTab adding the name row to the page's layout first and on that row being a
    // QHBoxLayout. The cast is not checked, so a change of order there has to be followed here.
    static_cast<QHBoxLayout *>(t1->layout()->itemAt(0)->layout())->addWidget(Button4);
    // In the order shown: the name, its button, then the herbs below.
    QWidget::setTabOrder(edtPre, Button4);
    // Button4 is created after the grid, so by order of creation Tab would reach the herbs before
    // the button.
    QWidget::setTabOrder(Button4, sgHerb);
    pgPre->addTab(t1, QStringLiteral("处方1"));

    // Addresses of the members, so that one loop can pass them to herbTab's reference parameters.
    // The pass with i = 0 sets sgherb1, edtPre1 and lblNum1 and adds the tab 组合方1.
    QLineEdit **combNames[3] = {&edtPre1, &edtPre2, &edtPre3};
    QLabel **combCounts[3] = {&lblNum1, &lblNum2, &lblNum3};
    QTableWidget **combGrids[3] = {&sgherb1, &sgherb2, &sgherb3};
    for (int i = 0; i < 3; ++i) {
        QWidget *t = herbTab(*combGrids[i], QStringLiteral("sgherb%1").arg(i + 1), {38, 117, 58, 57, 52}, *combNames[i],
                             *combCounts[i], {});
        (*combNames[i])->setObjectName(QStringLiteral("edtPre%1").arg(i + 1));
        (*combCounts[i])->setObjectName(QStringLiteral("lblNum%1").arg(i + 1));
        pgPre->addTab(t, QStringLiteral("组合方%1").arg(i + 1));
    }

    // The second prescription has the same build as the first, but its two links are not kept in
    // members.
    QWidget *t2 = herbTab(sgHerbSub, QStringLiteral("sgHerbSub"), {38, 150, 80, 85}, edtPreSub, lblNumSub,
                          {QStringLiteral("lblPreSub1"), QStringLiteral("LabelSub7")});
    edtPreSub->setObjectName(QStringLiteral("edtPreSub"));
    lblNumSub->setObjectName(QStringLiteral("lblNumSub"));
    edtUsewaySub = field(t2, "edtUsewaySub");
    edtUsewaySub->hide();
    pgPre->addTab(t2, QStringLiteral("处方2"));

    // Despite its caption this tab holds the taboo symptoms in sgTaboo, not a third set of herbs.
    pgPre->addTab(EditorGrid::tabooPage(sgTaboo, QStringLiteral("患者有这些症状时不推荐本方")), QStringLiteral("处方3"));
    pgPre->addTab(EditorGrid::acuPage(sgAcu, edtacuUseway, false), QStringLiteral("针灸"));
    lay->addWidget(pgPre, 1);
    return right;
}

void TSymTreeFrm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Runs at each show event, not only the first, so FormShow may contain only what can be
    // repeated without loss. It sets titles and leaves the entries alone.
    FormShow();
}

void TSymTreeFrm::FormShow()
{
    // Titles are cells of row 0 in these grids. Entries start at row 1, which is why the handlers
    // here ignore a current row below 1.
    EditorGrid::setTitles(sgSym, {QStringLiteral("编号"), QStringLiteral("主症")});
    // One count column and nine symptom columns, matching the ten widths given to sgSyms in
    // buildEditor.
    QStringList ruleTitles{QStringLiteral("症状个数")};
    for (int i = 1; i <= 9; ++i)
        ruleTitles << QStringLiteral("症状%1").arg(i);
    EditorGrid::setTitles(sgSyms, ruleTitles);
    EditorGrid::setTitles(sgName, {QString(), QStringLiteral("主症"), QStringLiteral("辩证依据"), QStringLiteral("辩证"),
                                   QStringLiteral("方剂")});
    // The last argument starts the titles at column 1, so the first column of the herb grids gets
    // none.
    for (QTableWidget *g : {sgHerb, sgherb1, sgherb2, sgherb3, sgHerbSub})
        EditorGrid::setTitles(g, {QStringLiteral("中药名"), QStringLiteral("剂量"), QStringLiteral("单位")}, 1);
}

void TSymTreeFrm::mousePressEvent(QMouseEvent *e)
{
    // A click on the background closes the lookup popup.
    if (auto *s = findChild<TSearchFrm *>())
        s->hide();
    // Reached only by presses that no child widget has taken, so a click into a field or grid does
    // not close the popup here.
    QWidget::mousePressEvent(e);
}

// ---- lists ------------------------------------------------------------------------------------------

void TSymTreeFrm::fillMainSymptoms(const QString &filter)
{
    if (!dm())
        return;
    const auto rows = ListMainSymptoms(*dm(), filter);
    // An empty optional means that the read failed. The grid then keeps its former list, whereas a
    // successful read without rows empties it.
    if (!rows)
        return;
    EditorGrid::clearRows(sgSym);
    // The title row plus one row for each symptom, but never fewer than two: no symptoms give 2
    // rows, five give 6.
    EditorGrid::setRowCount(sgSym, qMax(2, int(rows->size()) + 1));
    for (int i = 0; i < rows->size(); ++i) {
        EditorGrid::setText(sgSym, i + 1, 0, rows->at(i).symid);
        EditorGrid::setText(sgSym, i + 1, 1, rows->at(i).name);
    }
}

void TSymTreeFrm::btnAllClick()
{
    // The full list comes from the call at the end, not from clearing the box: signals are
    // blocked, and SearchBox1Change ignores an empty text in any case.
    SearchBox1->blockSignals(true);
    SearchBox1->clear();
    SearchBox1->blockSignals(false);
    fillMainSymptoms(QString());
}

void TSymTreeFrm::SearchBox1Change()
{
    // Emptying the box by hand leaves the last filtered list in place; btnAll brings back the
    // whole one.
    if (!SearchBox1->text().isEmpty())
        fillMainSymptoms(SearchBox1->text());
}

void TSymTreeFrm::listFormulasOf(int row)
{
    const QString symid = EditorGrid::text(sgSym, row, 0);
    // Blank rows have no symid. Returning before anything is cleared keeps the present formula on
    // screen.
    if (symid.isEmpty() || !dm())
        return;
    // Cleared before the read, so that after a failed read no formulas of the previously chosen
    // symptom stand under the new one.
    EditorGrid::clearRows(sgName);
    EditorGrid::setRowCount(sgName, 2);
    EditorGrid::clearRows(sgSyms);
    EditorGrid::clearRows(sgHerb);
    const auto rows = ListFormulas(*dm(), symid);
    if (!rows)
        return;
    for (const FormulaListRow &f : *rows) {
        // The list starts with the title row and one blank row, and grows only when its last row
        // already has an id. Three formulas thus end in rows 1 to 3 of a four-row grid.
        if (!EditorGrid::text(sgName, sgName->rowCount() - 1, 0).isEmpty())
            EditorGrid::setRowCount(sgName, sgName->rowCount() + 1);
        const int r = sgName->rowCount() - 1;
        // In the order of the titles set in FormShow, with the id under the empty title. The
        // author is read too but has no column.
        const QStringList cells{f.id, f.name, f.remark, f.syn, f.pre};
        for (int c = 0; c < cells.size(); ++c)
            EditorGrid::setText(sgName, r, c, cells.at(c));
    }
    if (!EditorGrid::text(sgName, 1, 1).isEmpty()) {
        // sgNameClick reads the current row, so this must come first. setCurrentCell does not emit
        // cellClicked, which is why the handler is then called directly.
        sgName->setCurrentCell(1, 1);
        lblTitle->setText(QStringLiteral("主症【") + EditorGrid::text(sgName, 1, 1) + QStringLiteral("】辩证方"));
        sgNameClick();
    }
}

void TSymTreeFrm::sgSymClick()
{
    // Leaves out the title row as well as -1, which means that no cell is current.
    if (sgSym->currentRow() >= 1)
        listFormulasOf(sgSym->currentRow());
}

void TSymTreeFrm::clearGrids()
{
    for (QTableWidget *g : {sgTaboo, sgSyms, sgHerb, sgHerbSub, sgherb1, sgherb2, sgherb3, sgAcu})
        EditorGrid::clearRows(g);
    // These entries belong to the contents of sgTaboo. Left behind, those of one formula would
    // still be held when the next is loaded.
    core->tabooKept.clear();
}

void TSymTreeFrm::sgNameClick()
{
    const int row = sgName->currentRow();
    const QString id = row >= 1 ? EditorGrid::text(sgName, row, 0) : QString();
    // An empty id means a blank row, such as the one N17Click leaves behind after deleting.
    if (id.isEmpty() || !dm() || !m_dict)
        return;
    sgSyms->setCurrentCell(1, 1);
    // Otherwise edtNameChange would run for a name that was loaded and not typed.
    edtName->blockSignals(true);
    edtName->setText(EditorGrid::text(sgName, row, 1));
    edtName->blockSignals(false);
    mmo->clear();
    const auto f = LoadFormula(*dm(), id, *m_dict);
    // Reached only when the read failed. A row that no longer exists comes back as a formula with
    // an empty id and is dealt with below.
    if (!f)
        return;
    edtSyn->setText(f->syn);
    edtacuUseway->setText(f->acuUseway);
    // When the row is gone, the id from the list is used instead.
    edtID->setText(f->id.isEmpty() ? id : f->id);
    // Must come before the fills: a shorter formula would otherwise leave rows of a longer one
    // below its own. It also empties the grids when the row no longer exists.
    clearGrids();
    if (!f->id.isEmpty()) {
        EditorGrid::setHerbRows(sgHerb, f->herbs);
        lblNum->setText(QString::number(f->herbs.size()) + QStringLiteral("味"));
        EditorGrid::setHerbRows(sgHerbSub, f->herbsSub);
        lblNumSub->setText(QString::number(f->herbsSub.size()) + QStringLiteral("味"));
        EditorGrid::setRuleRows(sgSyms, f->rule);
        EditorGrid::setColumn(sgTaboo, 0, f->taboo);
        core->tabooKept = f->tabooKept;
        // Filling the grid is not an edit, so whatever listens to its cell changes must not run.
        sgAcu->blockSignals(true);
        EditorGrid::setAcuRows(sgAcu, f->acu);
        sgAcu->blockSignals(false);
        mmo->setPlainText(f->content);
        edtTre->setText(f->tre);
        edtPre->setText(f->pre);
        edtPreSub->setText(f->preSub);
        edtuseway->setText(f->useway);
        edtUsewaySub->setText(f->usewaySub);
        edtAuthor->setText(f->author);
        // The box is not editable, so a caption it does not contain leaves the present choice
        // unchanged.
        cbbPrType->setCurrentText(TypeCaption(f->type));
    }
    // Set last, so the early returns above do not change it. With this state and an id, PlanSave
    // plans an update of that row instead of an insert.
    SaveFlag = SaveState::Stored;
}

// ---- save -------------------------------------------------------------------------------------------

void TSymTreeFrm::btn25Click()
{
    // The lists are read again only after a successful save; otherwise the entries stay as typed.
    if (dm() && core->save(*dm(), SaveFlag, UserName, kEditor))
        GetDB();
}

// Finds the saved main symptom again and opens the last formula in its list. If no row has exactly
// the name in edtName, nothing is opened.
void TSymTreeFrm::GetDB()
{
    // Also removes a search filter, which could keep the saved symptom out of the list.
    btnAllClick();
    // Copied before the loop, because listFormulasOf opens the first formula and thereby writes
    // its name into edtName.
    const QString name = edtName->text();
    for (int r = 1; r < sgSym->rowCount(); ++r)
        if (EditorGrid::text(sgSym, r, 1) == name) {
            sgSym->setCurrentCell(r, 1);
            listFormulasOf(r);
            // Steps back over blank rows at the end but never above row 1. ListFormulas sorts by
            // ascending id, so the row found has the highest id of this symptom.
            int last = sgName->rowCount() - 1;
            while (last > 1 && EditorGrid::text(sgName, last, 0).isEmpty())
                --last;
            sgName->setCurrentCell(last, 1);
            sgNameClick();
            return;
        }
}

void TSymTreeFrm::btnClearClick()
{
    for (QTableWidget *g : {sgSyms, sgHerb, sgherb1, sgherb2, sgherb3})
        EditorGrid::clearRows(g);
    edtSyn->clear();
    edtName->blockSignals(true);
    edtName->clear();
    edtName->blockSignals(false);
    for (QLineEdit *e : {edtPre1, edtPre2, edtPre3})
        e->clear();
    mmo->clear();
    // edtID is not touched, but PlanSave plans an insert for any state other than Stored, whatever
    // the id.
    SaveFlag = SaveState::New;
}

void TSymTreeFrm::btn29Click()
{
    // The other fields and grids keep the loaded formula as the starting point. Only the name has
    // to be entered anew, and the changed state turns the next save into a new row.
    SaveFlag = SaveState::New;
    edtName->blockSignals(true);
    edtName->clear();
    edtName->blockSignals(false);
    tell(kSaveAsHint, false);
    edtName->setFocus();
}

void TSymTreeFrm::N17Click()
{
    const int row = sgName->currentRow();
    const QString id = row >= 1 ? EditorGrid::text(sgName, row, 0) : QString();
    if (id.isEmpty() || !dm())
        return;
    if (DeleteFormula(*dm(), id))
        for (int c = 0; c < sgName->columnCount(); ++c)
            EditorGrid::setText(sgName, row, c, QString());
}

void TSymTreeFrm::Button4Click()
{
    if (edtName->text().trimmed().isEmpty()) {
        tell(kNoMain, false);
        return;
    }
    // The adjustments are tied to a formula by its id, so one without an id cannot have them yet.
    if (edtID->text().trimmed().isEmpty()) {
        tell(kNotSaved, false);
        return;
    }
    // Created at the first use and kept for later ones. As a child of this form it is destroyed
    // together with it.
    if (!m_tjpr) {
        m_tjpr = new TTjPrFrmSelf(m_dict, this);
        Gui::ownWindow(m_tjpr, this);
    }
    m_tjpr->show();
    m_tjpr->raise();
    // Set before Timer1 is started, so that a timeout already finds the new id. start() on a
    // running timer begins its interval again.
    m_tjpr->SynId = edtID->text().trimmed();
    m_tjpr->Timer1->start();
    m_tjpr->setWindowTitle(edtName->text() + QStringLiteral("方剂加减"));
}

// ---- new symptoms -----------------------------------------------------------------------------------

void TSymTreeFrm::btnAddSymClick()
{
    // Under the title bar at its right end, over the notes, leaving the buttons free.
    pnlAddSym->move(pnlTitle->mapTo(this, QPoint(pnlTitle->width() - pnlAddSym->width(), pnlTitle->height() + 2)));
    // The right edges now line up: under a title bar 1080 wide, the panel of 420 starts 660 from
    // the bar's left end.
    pnlAddSym->show();
    pnlAddSym->raise();
    edtSymName->setFocus();
}

void TSymTreeFrm::Button2Click()
{
    if (!dm() || !m_dict)
        return;
    const SymDictLogic::AddResult r = SymDictLogic::AddSymptom(*dm(), *m_dict, edtSymName->text());
    // The message is shown whether or not the symptom was added. The panel stays open with its
    // text until Panel20Click closes it.
    tell(r.message, true);
}

void TSymTreeFrm::Panel20Click()
{
    pnlAddSym->hide();
    edtSymName->clear();
}

// ---- main-symptom pick list ------------------------------------------------------------------------

void TSymTreeFrm::edtNameChange()
{
    // Runs before the tests below, so the name is also normalised when the field has no focus.
    const QString t = core->normaliseName();
    lstSym->clear();
    // Without the focus the change did not come from typing, and no list should open over the
    // form.
    if (!edtName->hasFocus() || !m_dict || t.isEmpty())
        return;
    const auto &lst = m_dict->LstAliases;
    int n = 0;
    // Stops after 16 matches, taken in the order of the dictionary, so that a short input does not
    // flood the list.
    for (int i = 0; i < lst.count() && n < 16; ++i) {
        const TAliease *a = lst.object(i);
        // Offers only symptoms whose ids field is empty; other types and entries with ids are
        // passed over.
        if (!a || a->types != EntryType::Symptom || !a->ids.isEmpty())
            continue;
        // The input matches the start of the pinyin in either case, or the start of the name. An
        // input of tt finds an entry whose pinyin begins with TT.
        if (!a->pinyin.startsWith(t, Qt::CaseInsensitive) && !a->name.startsWith(t))
            continue;
        auto *it = new QListWidgetItem(a->name, lstSym);
        it->setData(Qt::UserRole, a->id);
        ++n;
    }
    // The list is a child of the window, so the field's lower left corner has to be converted into
    // window coordinates.
    const QPoint at = edtName->mapTo(this, QPoint(0, edtName->height()));
    pnlLstSym->move(at);
    pnlLstSym->show();
    pnlLstSym->raise();
}

void TSymTreeFrm::lstSymDblClick()
{
    if (QListWidgetItem *it = lstSym->currentItem()) {
        // With signals on, the new text would call edtNameChange, which clears lstSym, and with it
        // the item in use here, and could open the list again.
        edtName->blockSignals(true);
        edtName->setText(it->text());
        edtName->blockSignals(false);
    }
    // Comes after the text is taken, because closing clears the list and deletes its items.
    lblSymCloseClick();
}

void TSymTreeFrm::lblSymCloseClick()
{
    pnlLstSym->hide();
    lstSym->clear();
}
