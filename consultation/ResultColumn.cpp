#include "consultation/ResultColumn.h"

#include "consultation/AIMain.h"

#include "consultation/ConsultationHooks.h"
#include "consultation/diseaseFra.h"
#include "core/Icons.h"
#include "core/Panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
QLabel *heading(const char *name, const QString &caption, QWidget *parent)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setPointSize(12);
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(22, 25, 31));
    l->setPalette(p);
    l->resize(400, 30);
    l->hide();
    return l;
}
constexpr int kLeft = 25;
} // namespace

TResultColumn::TResultColumn(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlSyn"));
    setFixedWidth(450);
    Gui::fill(this, Qt::white);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    pnlSynAITit = new QWidget(this);
    pnlSynAITit->setObjectName(QStringLiteral("pnlSynAITit"));
    pnlSynAITit->setFixedHeight(70);
    auto title = [this](const char *name, const QString &caption) {
        auto *b = new TPanel(QString::fromLatin1(name), pnlSynAITit, caption);
        b->setColors(Qt::white, Gui::winColor(2038038));
        b->setCursor(Qt::PointingHandCursor);
        QFont f = b->font();
        f.setPointSize(12);
        b->setFont(f);
        b->resize(150, 35);
        connect(b, &TPanel::mouseEntered, b, [b] { b->setColors(Gui::winColor(16119285)); });
        connect(b, &TPanel::mouseLeft, b, [b] { b->setColors(Qt::white); });
        return b;
    };
    pnlPreTitle = title("pnlPreTitle", QStringLiteral("方剂推荐"));
    pnlPreTitle->move(60, 25);
    pnlAcuTitle = title("pnlAcuTitle", QStringLiteral("针灸方案"));
    pnlAcuTitle->move(450 - 60 - 150, 25);
    pnlCurrPre = new QWidget(pnlSynAITit);
    pnlCurrPre->setObjectName(QStringLiteral("pnlCurrPre"));
    Gui::fill(pnlCurrPre, Gui::winColor(Gui::kBlue));
    pnlCurrPre->setGeometry(pnlPreTitle->x() + 25, pnlPreTitle->y() + 35 + 3, 100, 2);
    v->addWidget(pnlSynAITit);

    auto *stack = new QWidget(this);
    auto *grid = new QGridLayout(stack);
    grid->setContentsMargins(0, 0, 0, 0);
    sb = new QScrollArea(stack);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setFrameShape(QFrame::NoFrame);
    sb->setWidgetResizable(false);
    sb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pnlSynAll = new QWidget;
    pnlSynAll->setObjectName(QStringLiteral("pnlSynAll"));
    Gui::fill(pnlSynAll, Qt::white);
    pnlSynAll->resize(440, 100);
    pnlTJFTit = heading("pnlTJFTit", QStringLiteral("组方/名医方"), pnlSynAll);
    for (int i = 0; i < 6; ++i) {
        auto *row = new TPreNameFrame(QStringLiteral("Pre%1").arg(i + 1), pnlSynAll);
        row->move(kLeft, 0);
        connect(row, &TRoundPanel::clicked, this, [this, row] { emit proposalClicked(row); });
        ArrPre[size_t(i)] = row;
    }
    pnlJFTit = heading("pnlJFTit", QStringLiteral("经方/时方"), pnlSynAll);
    for (int i = 0; i < 5; ++i) {
        auto *card = new TDiseaseItemFra(QStringLiteral("Syn%1").arg(i + 1), pnlSynAll);
        card->move(kLeft, 0);
        connect(card, &TDiseaseItemFra::linkClicked, this, [this, card](int k) { emit cardLinkClicked(card, k); });
        arrSyn[size_t(i)] = card;
    }
    sb->setWidget(pnlSynAll);
    grid->addWidget(sb, 0, 0);

    pnlAcu = new QWidget(stack);
    pnlAcu->setObjectName(QStringLiteral("pnlAcu"));
    Gui::fill(pnlAcu, Qt::white);
    for (int i = 0; i < 10; ++i) {
        auto *row = new TPreNameFrame(QStringLiteral("Acu%1").arg(i + 1), pnlAcu);
        row->move(kLeft, 5 + i * 45);
        connect(row, &TRoundPanel::clicked, this, [this, row] { emit planClicked(row); });
        ArrAcu[size_t(i)] = row;
    }
    pnlAcu->hide();
    grid->addWidget(pnlAcu, 0, 0);
    v->addWidget(stack, 1);

    // The content follows the viewport, which narrows when the vertical bar comes.
    sb->viewport()->installEventFilter(this);
    pnlAcu->installEventFilter(this);
    connect(pnlPreTitle, &TPanel::clicked, this, &TResultColumn::pnlPreTitleClick);
    connect(pnlAcuTitle, &TPanel::clicked, this, &TResultColumn::pnlAcuTitleClick);
}

void TResultColumn::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The tabs keep their places in a column of 450, and close in as it narrows.
    const int gap = qBound(0, (width() - 300) / 2, 60);
    pnlPreTitle->move(gap, pnlPreTitle->y());
    pnlAcuTitle->move(width() - gap - pnlAcuTitle->width(), pnlAcuTitle->y());
    const TPanel *current = pnlAcu->isVisible() ? pnlAcuTitle : pnlPreTitle;
    pnlCurrPre->move(current->x() + (current->width() - pnlCurrPre->width()) / 2, pnlCurrPre->y());
    fitWidth();
}

bool TResultColumn::eventFilter(QObject *o, QEvent *e)
{
    if ((o == sb->viewport() || o == pnlAcu) && e->type() == QEvent::Resize)
        fitWidth();
    return QWidget::eventFilter(o, e);
}

void TResultColumn::fitWidth()
{
    // Cards and rows as wide as the column leaves them (at most their own 400), so nothing is cut at the
    // right edge of a narrow column.
    const int w = qMax(kLeft + 200, sb->viewport()->width());
    const int rowW = qMin(400, w - kLeft - 10);
    pnlSynAll->resize(w, pnlSynAll->height());
    for (TPreNameFrame *r : ArrPre)
        r->resize(rowW, r->height());
    for (TDiseaseItemFra *c : arrSyn)
        c->resize(rowW, c->height());
    const int acuW = qMin(400, qMax(200, pnlAcu->width() - kLeft - 10));
    for (TPreNameFrame *r : ArrAcu)
        r->resize(acuW, r->height());
}

void TResultColumn::pnlPreTitleClick()
{
    pnlAcu->hide();
    sb->show();
    sb->raise();
    pnlSynAll->show();
    pnlCurrPre->move(pnlPreTitle->x() + (pnlPreTitle->width() - pnlCurrPre->width()) / 2, pnlCurrPre->y());
}

void TResultColumn::pnlAcuTitleClick()
{
    pnlAcu->show();
    pnlAcu->raise();
    pnlCurrPre->move(pnlAcuTitle->x() + (pnlAcuTitle->width() - pnlCurrPre->width()) / 2, pnlCurrPre->y());
}

void TResultColumn::clearResult()
{
    pnlJFTit->hide();
    pnlTJFTit->hide();
    pnlAcu->hide();
    for (TPreNameFrame *r : ArrPre)
        r->Clear();
    for (TPreNameFrame *r : ArrAcu)
        r->Clear();
    for (TDiseaseItemFra *c : arrSyn)
        c->Clear();
    pnlAcuTitle->setText(QStringLiteral("针灸方案"));
    SetPreGrpHeight();
}

void TResultColumn::showResult(const AiRun::Result &r)
{
    clearResult();
    for (int i = 0; i < r.proposals.rows().size() && i < int(ArrPre.size()); ++i)
        ArrPre[size_t(i)]->setProposal(r.proposals.rows()[i]);
    for (int i = 0; i < r.cards.size() && i < int(arrSyn.size()); ++i)
        arrSyn[size_t(i)]->setCard(r.cards[i]);
    for (int i = 0; i < r.acu.rows.size() && i < int(ArrAcu.size()); ++i)
        ArrAcu[size_t(i)]->setAcu(r.acu.rows[i]);
    pnlAcuTitle->setText(r.acu.tabCaption);
    SetPreGrpHeight();
}

void TResultColumn::SetPreGrpHeight()
{
    int y = 10;
    if (!ArrPre[0]->isHidden()) {
        pnlSynAll->show();
        pnlTJFTit->move(kLeft, 5);
        pnlTJFTit->show();
        y = pnlTJFTit->y() + pnlTJFTit->height();
        for (TPreNameFrame *r : ArrPre) {
            if (r->isHidden())
                continue;
            r->move(kLeft, y + 5);
            y = r->y() + r->height();
        }
        y += 5;
    }
    if (!arrSyn[0]->isHidden()) {
        pnlSynAll->show();
        pnlJFTit->move(kLeft, y);
        pnlJFTit->show();
        y = pnlJFTit->y() + pnlJFTit->height();
        for (TDiseaseItemFra *c : arrSyn) {
            if (c->isHidden())
                continue;
            c->move(kLeft, y + 5);
            y = c->y() + c->height();
        }
    }
    pnlSynAll->resize(qMax(kLeft + 200, sb->viewport()->width()), y + 10);
}

QString TResultColumn::GeySynName() const
{
    QList<AiRun::SynCard> cards;
    for (TDiseaseItemFra *c : arrSyn)
        cards << (c->isHidden() ? AiRun::SynCard{} : c->card());
    return AiRun::GeySynName(cards);
}

void TResultColumn::setTabsVisible(bool visible)
{
    pnlSynAITit->setVisible(visible);
}

void TResultColumn::setAcuCaption(const QString &caption)
{
    pnlAcuTitle->setText(caption);
}

// ---------------------------------------------------------------------------------------------
// The form's answers to the column's clicks: the formula window, the plan viewer, the formulas of a
// syndrome chip.

bool TAiMainFrm::firstHerbalHasHerb() const
{
    return Pre_mfrm1 && Pre_mfrm1->ChkHerb();
}

void TAiMainFrm::lblPre1Click(TDiseaseItemFra *card, int k)
{
    const auto args = AiRun::CardLinkArgs(card->card(), k);
    if (!args)
        return;
    ConsultationHooks::PreWindowOpen open;
    open.from = ConsultationHooks::PreWindowOpen::From::Card;
    open.args = *args;
    open.patId = Visit.patId;
    GetPrimaryId();
    open.PrimaryId = PrimaryId;
    HerbalEditor *active = nullptr;
    if (pgOper->currentWidget() == tsFJ1)
        active = Pre_mfrm1;
    else if (pgOper->currentWidget() == tsFJ2)
        active = Pre_mfrm2;
    open.showHF = active && active->ChkHerb();
    ConsultationHooks::openPreWindow(open);
}

void TAiMainFrm::Pre1lblNameClick(TPreNameFrame *row)
{
    ConsultationHooks::PreWindowOpen open;
    open.from = ConsultationHooks::PreWindowOpen::From::Proposal;
    open.args = AiRun::PreRowArgs(row->proposal(), pnlSyn->GeySynName());
    open.patId = Visit.patId;
    open.PrimaryId = PrimaryId;
    open.showHF = firstHerbalHasHerb();
    ConsultationHooks::openPreWindow(open);
}

void TAiMainFrm::Acu1lblNameClick(TPreNameFrame *row)
{
    ConsultationHooks::PlanViewerOpen open;
    open.planName = row->acu().Caption;
    open.aid = row->acu().Id;
    open.acuIds = row->acu().acuIds;
    open.height = height() - 110;
    ConsultationHooks::openPlanViewer(open);
}

void TAiMainFrm::lblPreJFClick(const Chips::Chip &chip)
{
    const auto syn = AiRun::SynChipArgs(chip.classId, chip.id, chip.caption);
    if (!syn)
        return;
    ConsultationHooks::PreWindowOpen open;
    open.from = ConsultationHooks::PreWindowOpen::From::SynChip;
    open.title = syn->title;
    open.args.SynId = syn->SynId;
    open.PreType = 1;
    open.width = 1150;
    open.relatedList = true;
    GetPrimaryId();
    open.PrimaryId = PrimaryId;
    open.patId = Visit.patId;
    open.showHF = firstHerbalHasHerb();
    ConsultationHooks::openPreWindow(open);
}
