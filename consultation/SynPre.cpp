#include "consultation/SynPre.h"

#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/UDMServer.h"

#include <QHeaderView>
#include <QTextEdit>
#include <QTreeWidget>

TSynPreFrm::TSynPreFrm(QWidget *parent) : TBaseFrm(parent, QStringLiteral("相关辩证/方剂"))
{
    setObjectName(QStringLiteral("SynPreFrm"));
    resize(1000, 600);
    layoutFrame();
    const QRect c = pnlBaseCenter->rect();
    tv = new QTreeWidget(pnlBaseCenter);
    tv->setObjectName(QStringLiteral("tv"));
    tv->header()->hide();
    tv->setFrameShape(QFrame::NoFrame);
    QFont f = tv->font();
    f.setPointSize(11);
    tv->setFont(f);
    tv->setGeometry(0, 0, 299, c.height());
    auto *line = new QWidget(pnlBaseCenter);
    Gui::fill(line, Gui::winColor(13487049));
    line->setGeometry(299, 0, 1, c.height());
    edtPr = new QTextEdit(pnlBaseCenter);
    edtPr->setObjectName(QStringLiteral("edtPr"));
    edtPr->setFrameShape(QFrame::NoFrame);
    edtPr->setFont(f);
    edtPr->setGeometry(310, 10, c.width() - 320, c.height() - 65);
    pnlSave = new TPanel(QStringLiteral("pnlSave"), pnlBaseCenter, QStringLiteral("生成处方"));
    Gui::makeBlueButton(pnlSave);
    pnlSave->setGeometry(c.width() - 110, c.height() - 45, 100, 30);
    connect(tv, &QTreeWidget::itemClicked, this, [this] { tvClick(); });
    connect(tv, &QTreeWidget::currentItemChanged, this, [this] { tvClick(); });
    connect(pnlSave, &TPanel::clicked, this, &TSynPreFrm::pnlSaveClick);
    connect(pnlBaseClose, &TPanel::clicked, this, &TSynPreFrm::imgCloseClick);
}

void TSynPreFrm::SetSyn(const QList<SynPreLogic::Relation> &rows, int PrSelf)
{
    const QSignalBlocker block(tv);
    tv->clear();
    for (const SynPreLogic::SynNode &n : SynPreLogic::BuildTree(rows)) {
        auto *top = new QTreeWidgetItem(tv, QStringList{n.syn});
        for (const SynPreLogic::FormulaLeaf &leaf : n.formulas) {
            auto *item = new QTreeWidgetItem(top, QStringList{leaf.pre});
            item->setData(0, kStateIndex, leaf.id);
            item->setData(0, kSelectedIndex, PrSelf);
        }
    }
    tv->expandAll();
    if (tv->topLevelItemCount() > 0 && tv->topLevelItem(0)->childCount() > 0) {
        tv->setCurrentItem(tv->topLevelItem(0)->child(0));
        tvClick();
    }
}

void TSynPreFrm::tvClick()
{
    QTreeWidgetItem *item = tv->currentItem();
    if (!item || !item->parent())
        return;
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    const auto text = SynPreLogic::FormulaText(*dm, item->data(0, kStateIndex).toString(),
                                               item->data(0, kSelectedIndex).toInt());
    if (text)
        edtPr->setPlainText(*text);
}

void TSynPreFrm::pnlSaveClick()
{
    QTreeWidgetItem *item = tv->currentItem();
    if (!item)
        return;
    if (item->childCount() > 0 || !item->parent()) {
        Interaction::current().showMessage(SynPreLogic::kMsgChooseFormula);
        return;
    }
    ConsultationHooks::PreWindowOpen open;
    open.from = ConsultationHooks::PreWindowOpen::From::Related;
    open.args.synName = item->parent()->text(0);
    open.args.SynId = item->data(0, kStateIndex).toString();
    open.args.preId = open.args.SynId;
    open.args.preName = item->text(0);
    open.args.FromType = 2;
    open.PrSelf = item->data(0, kSelectedIndex).toInt();
    open.patId = patId ? patId() : 0;
    open.PrimaryId = primaryId ? primaryId() : QString();
    open.showHF = showHF && showHF();
    if (ConsultationHooks::openPreWindow(open))
        close();
}

void TSynPreFrm::imgCloseClick()
{
    edtPr->clear();
    tv->clear();
    close();
}
