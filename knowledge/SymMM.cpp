#include "knowledge/SymMM.h"

#include "core/Dictionary.h"
#include "core/Icons.h"
#include "core/Interaction.h"
#include "core/Panel.h"
#include "core/UDMServer.h"
#include "knowledge/EditorGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace KnowledgeFormats;
using namespace SymTreeLogic;
using EditorGrid::button;
using EditorGrid::field;
using EditorGrid::tell;

namespace {
// A herb tab: name field (with its caption), count label, grid.
QWidget *herbPage(QTableWidget *&grid, const QString &gridName, const QList<int> &widths, const QString &nameCaption,
                  QLineEdit *&nameEdit, const QString &nameEditName, QLabel **count, const QString &countName)
{
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    lay->setContentsMargins(4, 4, 4, 4);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(nameCaption, page));
    nameEdit = new QLineEdit(page);
    nameEdit->setObjectName(nameEditName);
    nameEdit->setMinimumHeight(26);
    row->addWidget(nameEdit, 1);
    if (count) {
        *count = new QLabel(page);
        (*count)->setObjectName(countName);
        (*count)->setMinimumWidth(40);
        row->addWidget(*count);
    }
    lay->addLayout(row);
    grid = EditorGrid::make(page, gridName, 50, widths, true);
    lay->addWidget(grid, 1);
    return page;
}
} // namespace

TSymMMFrm::TSymMMFrm(TDictionary *dict, QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("建立个人经验方案"))
    , m_dict(dict)
{
    setObjectName(QStringLiteral("SymMMFrm"));
    setModal(false);
    resize(1000, 760);
    build();
    connect(btn25, &QPushButton::clicked, this, &TSymMMFrm::btn25Click);
    connect(btn28, &QPushButton::clicked, this, &TSymMMFrm::btn28Click);
    connect(btn29, &QPushButton::clicked, this, &TSymMMFrm::btn29Click);
    connect(edtName, &QLineEdit::textChanged, this, &TSymMMFrm::edtNameChange);
    connect(pnlBaseClose, &TPanel::clicked, this, &TSymMMFrm::imgCloseClick);
}

void TSymMMFrm::build()
{
    QWidget *c = center();
    auto *lay = new QVBoxLayout(c);
    lay->setContentsMargins(10, 8, 10, 8);
    lay->setSpacing(6);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("主症"), c));
    edtName = field(c, "edtName");
    top->addWidget(edtName, 1);
    top->addWidget(new QLabel(QStringLiteral("证候"), c));
    edtSyn = field(c, "edtSyn");
    top->addWidget(edtSyn, 2);
    btn25 = button(c, "btn25", QStringLiteral("保存"), Gui::icon(QStringLiteral("document-save")));
    btn28 = button(c, "btn28", QStringLiteral("清除"), Gui::icon(QStringLiteral("edit-clear")));
    btn29 = button(c, "btn29", QStringLiteral("另存为其他方案"), Gui::icon(QStringLiteral("document-save-as")));
    for (QPushButton *b : {btn25, btn28, btn29})
        top->addWidget(b);
    edtID = field(c, "edtID");
    edtID->hide();
    lay->addLayout(top);

    pgRule = new QTabWidget(c);
    pgRule->setObjectName(QStringLiteral("pgRule"));
    auto *rulePage = new QWidget;
    auto *rl = new QVBoxLayout(rulePage);
    rl->setContentsMargins(4, 4, 4, 4);
    sgSyms = EditorGrid::make(rulePage, QStringLiteral("sgSyms"), 10, {88, 87, 84, 81, 80, 64, 74, 76, 82, 60});
    sgSyms->setFixedHeight(10 * 24 + 4);
    rl->addWidget(sgSyms);

    pgPre = new QTabWidget(rulePage);
    pgPre->setObjectName(QStringLiteral("pgPre"));
    QWidget *t1 = herbPage(sgHerb, QStringLiteral("sgHerb"), {38, 164, 78, 78}, QStringLiteral("自拟方剂名"), edtPre,
                           QStringLiteral("edtPre"), &lblNum, QStringLiteral("lblNum"));
    auto *refs = static_cast<QHBoxLayout *>(t1->layout()->itemAt(0)->layout());
    refs->addWidget(new QLabel(QStringLiteral("参考名(点击添加)："), t1));
    for (const QString &ref : {QStringLiteral("药对组方"), QStringLiteral("个人验方")}) {
        TPanel *l = EditorGrid::linkLabel(
            t1, ref == QStringLiteral("药对组方") ? QStringLiteral("lblPre1") : QStringLiteral("Label7"), ref);
        connect(l, &TPanel::clicked, this, [this, l] { edtPre->setText(l->text()); });
        refs->addWidget(l);
    }
    // The usage, kind and author of a formula stay hidden here.
    edtuseway = field(t1, "edtuseway");
    cbbPrType = new QComboBox(t1);
    cbbPrType->setObjectName(QStringLiteral("cbbPrType"));
    cbbPrType->addItems({QStringLiteral("推荐方"), QStringLiteral("名医方"), QStringLiteral("全息汤")});
    edtAuthor = field(t1, "edtAuthor");
    for (QWidget *w : std::initializer_list<QWidget *>{edtuseway, cbbPrType, edtAuthor})
        w->hide();
    pgPre->addTab(t1, QStringLiteral("处方"));

    QLineEdit **names[3] = {&edtPre1, &edtPre2, &edtPre3};
    QLabel **counts[3] = {&lblNum1, &lblNum2, &lblNum3};
    QTableWidget **grids[3] = {&sgherb1, &sgherb2, &sgherb3};
    for (int i = 0; i < 3; ++i)
        pgPre->addTab(herbPage(*grids[i], QStringLiteral("sgherb%1").arg(i + 1), {38, 117, 58, 57, 52},
                               QStringLiteral("方剂名"), *names[i], QStringLiteral("edtPre%1").arg(i + 1), counts[i],
                               QStringLiteral("lblNum%1").arg(i + 1)),
                      QStringLiteral("组合方%1").arg(i + 1));

    QWidget *t2 = herbPage(sgHerbSub, QStringLiteral("sgHerbSub"), {38, 150, 80, 85}, QStringLiteral("方剂名"), edtPreSub,
                           QStringLiteral("edtPreSub"), nullptr, QString());
    auto *use = static_cast<QHBoxLayout *>(t2->layout()->itemAt(0)->layout());
    use->addWidget(new QLabel(QStringLiteral("用法"), t2));
    edtUsewaySub = field(t2, "edtUsewaySub");
    use->addWidget(edtUsewaySub, 1);
    pgPre->addTab(t2, QStringLiteral("乙方"));

    pgPre->addTab(EditorGrid::tabooPage(sgTaboo, QString()), QStringLiteral("禁忌"));
    pgPre->addTab(EditorGrid::acuPage(sgAcu, edtacuUseway, true), QStringLiteral("针灸"));
    rl->addWidget(pgPre, 1);
    pgRule->addTab(rulePage, QStringLiteral("辩证依据"));
    lay->addWidget(pgRule, 1);

    auto *hint = new QLabel(QStringLiteral("（1）右键：删除/插入行/行上下移动   （2）移动症状：选中症状不松开鼠标移动到需要的空格中"), c);
    hint->setStyleSheet(QStringLiteral("color:gray;"));
    lay->addWidget(hint);

    core = new FormulaEditorCore(this);
    core->dict = m_dict;
    core->attach(*this);
    core->pasteStyle = PasteStyle::Plan;
    core->symptomPaste = false;
    core->letterKeysOnRule = false;
    core->acuFirstCellOnDrop = true;
    core->install();
}

void TSymMMFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    FormShow();
}

void TSymMMFrm::FormShow()
{
    QStringList titles{QStringLiteral("症状个数")};
    for (int i = 1; i <= 9; ++i)
        titles << QStringLiteral("症状%1").arg(i);
    EditorGrid::setTitles(sgSyms, titles);
    for (QTableWidget *g : {sgHerb, sgherb1, sgHerbSub})
        EditorGrid::setTitles(g, {QStringLiteral("中药名"), QStringLiteral("剂量"), QStringLiteral("单位")}, 1);
}

void TSymMMFrm::Prefill(const CaseInput &c)
{
    edtName->setText(CaseMainName(c.primaryName));
    PrimaryId = c.primaryId;
    edtSyn->setText(CaseSyndrome(c.diagnoses));
    SaveFlag = SaveState::New;
    edtPre->setText(c.preName);
    EditorGrid::clearRows(sgSyms);
    if (m_dict)
        EditorGrid::setRuleRows(sgSyms, CaseRuleRows(c.rule, [this](const QString &id) { return m_dict->GetSymNameById(id); }));
    EditorGrid::clearRows(sgHerb);
    const QList<HerbRow> herbs = CaseHerbs(c.herbs);
    EditorGrid::setHerbRows(sgHerb, herbs);
    lblNum->setText(QString::number(herbs.size()) + QStringLiteral("味"));
}

void TSymMMFrm::btn25Click()
{
    if (TDMServer *dm = TDMServer::current())
        core->save(*dm, SaveFlag, UserName, kPlan);
}

void TSymMMFrm::btn28Click()
{
    for (QTableWidget *g : {sgSyms, sgHerb, sgherb1, sgherb2, sgherb3})
        EditorGrid::clearRows(g);
    for (QLineEdit *e : {edtPre1, edtPre2, edtPre3})
        e->clear();
    SaveFlag = SaveState::New;
}

void TSymMMFrm::btn29Click()
{
    SaveFlag = SaveState::New;
    edtName->clear();
    tell(kSaveAsHint, false);
    edtName->setFocus();
}

void TSymMMFrm::imgCloseClick()
{
    EditorGrid::clearRows(sgSyms);
    EditorGrid::clearRows(sgHerb);
    hide();
}

void TSymMMFrm::edtNameChange()
{
    core->normaliseName();
}
