#include "prescriptions/Pre.h"

#include "consultation/Consultation.h"
#include "core/Dictionary.h"
#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/Rounding.h"
#include "core/Texts.h"
#include "core/UDMServer.h"
#include "prescriptions/PreAcuFra.h"
#include "prescriptions/PreAdjustFra.h"
#include "prescriptions/PreHerFra.h"
#include "prescriptions/PreView.h"
#include "prescriptions/pre_m.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

TPreFrm *PreFrm = nullptr;

namespace {
constexpr int kWidth = 1150;
constexpr int kHeight = 720;
constexpr int kListW = 260;
constexpr int kChipW = 200;
constexpr int kChipH = 35;
constexpr int kGap = 10;
const QColor kLinkNormal(236, 236, 236);
const QColor kLinkSelected(208, 208, 208);
const QColor kLinkHover(193, 193, 193);
const QString &kNotInstalled = Texts::kNotInstalled;

QComboBox *combo(QWidget *parent, const QString &name, const QStringList &items, const QString &current)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    c->setCurrentText(current);
    return c;
}

TPre_mfrm *herbalPage(HerbalEditor *ed)
{
    return dynamic_cast<TPre_mfrm *>(ed);
}
} // namespace

TPreFrm::TPreFrm(const TDictionary &dict, QWidget *parent)
    : TBaseFrm(parent, PreLogic::kTitle), m_dict(dict)
{
    setObjectName(QStringLiteral("PreFrm"));
    setWindowTitle(QStringLiteral("治疗方剂"));
    resize(kWidth, kHeight);
    build();
    // Closing resets the window (imgCloseClick), whichever way it is closed.
    disconnect(pnlBaseClose, &TPanel::clicked, this, nullptr);
    connect(pnlBaseClose, &TPanel::clicked, this, &TPreFrm::imgCloseClick);
    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setSingleShot(true);
    tmr1->setInterval(5);
    connect(tmr1, &QTimer::timeout, this, &TPreFrm::tmr1Timer);
    if (!PreFrm)
        PreFrm = this;
}

TPreFrm::~TPreFrm()
{
    if (PreFrm == this)
        PreFrm = nullptr;
}

Consultation *TPreFrm::consultation() const
{
    return m_ai ? m_ai : Consultation::current();
}

// ---- building ----------------------------------------------------------------------------------------

void TPreFrm::build()
{
    QWidget *c = center();
    auto *outer = new QVBoxLayout(c);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    outer->addLayout(body, 1);

    // Reference formulas of a syndrome.
    pnlRelPreLst = new QWidget(c);
    pnlRelPreLst->setObjectName(QStringLiteral("pnlRelPreLst"));
    pnlRelPreLst->setFixedWidth(kListW);
    Gui::fill(pnlRelPreLst, QColor(250, 250, 250));
    QFont f12 = font();
    f12.setPointSize(12);
    lblRelTit = new QLabel(QStringLiteral("参考方剂"), pnlRelPreLst);
    lblRelTit->setObjectName(QStringLiteral("lblRelTit"));
    lblRelTit->setFont(f12);
    lblRelTit->adjustSize();
    lblRelTit->move(10, 10);
    for (int i = 0; i < PreLogic::Composer::kLinks; ++i) {
        auto *l = new TPanel(QStringLiteral("lblPre%1").arg(i + 1), pnlRelPreLst);
        l->setFont(f12);
        l->setCursor(Qt::PointingHandCursor);
        l->setColors(kLinkNormal, Qt::black);
        l->setGeometry((kListW - 230) / 2, lblRelTit->geometry().bottom() + 6 + i * 37, 230, 35);
        Gui::setRoundMask(l, Gui::roundRegion(0, 0, 230, 35, 5));
        l->hide();
        connect(l, &TPanel::clicked, this, [this, i] { lblPre1Click(i); });
        connect(l, &TPanel::mouseEntered, this, [this, l, i] {
            if (i != model.selectedLink)
                l->setColors(kLinkHover);
        });
        connect(l, &TPanel::mouseLeft, this, [this, l, i] {
            l->setColors(i == model.selectedLink ? kLinkSelected : kLinkNormal);
        });
        ArrLblPre[size_t(i)] = l;
    }
    memTaboo = new QTextEdit(pnlRelPreLst);
    memTaboo->setObjectName(QStringLiteral("memTaboo"));
    memTaboo->setReadOnly(true);
    memTaboo->setFrameShape(QFrame::NoFrame);
    memTaboo->setFont(f12);
    memTaboo->setStyleSheet(QStringLiteral("QTextEdit { color: red; background: transparent; }"));
    pnlRelPreLst->hide();
    body->addWidget(pnlRelPreLst);

    pgPR = new QTabWidget(c);
    pgPR->setObjectName(QStringLiteral("pgPR"));
    QFont tabFont = font();
    tabFont.setPointSize(11);
    pgPR->setFont(tabFont);
    body->addWidget(pgPR, 1);

    // First tab: chips, the adjustment panel, the usage block (kept hidden).
    tsPre1 = new QWidget;
    tsPre1->setObjectName(QStringLiteral("tsPre1"));
    Gui::fill(tsPre1, Qt::white);
    auto *l1 = new QVBoxLayout(tsPre1);
    l1->setContentsMargins(0, 0, 0, 0);
    l1->setSpacing(0);
    pnlHer1 = new QWidget(tsPre1);
    pnlHer1->setObjectName(QStringLiteral("pnlHer1"));
    buildChips(pnlHer1, ArrHer, QStringLiteral("Her"), true);
    l1->addWidget(pnlHer1);
    pnlAddjust = new QWidget(tsPre1);
    pnlAddjust->setObjectName(QStringLiteral("pnlAddjust"));
    auto *la = new QVBoxLayout(pnlAddjust);
    la->setContentsMargins(10, 5, 10, 5);
    la->setSpacing(4);
    lblAdjustTit = new QLabel(QStringLiteral("【加减与合方】"), pnlAddjust);
    lblAdjustTit->setObjectName(QStringLiteral("lblAdjustTit"));
    QFont tb = f12;
    tb.setBold(true);
    lblAdjustTit->setFont(tb);
    la->addWidget(lblAdjustTit);
    sb = new QScrollArea(pnlAddjust);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setFrameShape(QFrame::NoFrame);
    sb->setWidgetResizable(false);
    auto *sbContent = new QWidget;
    sbContent->setObjectName(QStringLiteral("sbContent"));
    Gui::fill(sbContent, Qt::white);
    for (int i = 0; i < PreLogic::AdjustPanel::kLines; ++i) {
        auto *line = new TPreAdjustFra(QStringLiteral("PreAdjustFra%1").arg(i + 1), sbContent);
        line->hide();
        connect(line->pnlAdd, &TPanel::clicked, this, [this, i] { PreAdjustFra1pnlAddClick(i); });
        ArrHerbAdjust[size_t(i)] = line;
    }
    sb->setWidget(sbContent);
    la->addWidget(sb, 1);
    pnlAddjust->hide();
    l1->addWidget(pnlAddjust, 1);
    l1->addStretch(0);
    pnlUserway1 = buildUseway(tsPre1, QStringLiteral("pnlUserway1"), true);
    pgPR->addTab(tsPre1, QStringLiteral("方剂 1"));

    tsPre2 = new QWidget;
    tsPre2->setObjectName(QStringLiteral("tsPre2"));
    Gui::fill(tsPre2, Qt::white);
    auto *l2 = new QVBoxLayout(tsPre2);
    l2->setContentsMargins(0, 0, 0, 0);
    pnlHer2 = new QWidget(tsPre2);
    pnlHer2->setObjectName(QStringLiteral("pnlHer2"));
    buildChips(pnlHer2, ArrHer_2, QStringLiteral("PreHer2_"), false);
    l2->addWidget(pnlHer2);
    l2->addStretch(1);
    pnlUserway2 = buildUseway(tsPre2, QStringLiteral("pnlUserway2"), false);
    pgPR->addTab(tsPre2, QStringLiteral("方剂 2"));

    tsAcu = new QWidget;
    tsAcu->setObjectName(QStringLiteral("tsAcu"));
    auto *l3 = new QVBoxLayout(tsAcu);
    l3->setContentsMargins(0, 0, 0, 0);
    sbAcu = new QScrollArea(tsAcu);
    sbAcu->setObjectName(QStringLiteral("sbAcu"));
    sbAcu->setFrameShape(QFrame::NoFrame);
    auto *acuContent = new QWidget;
    acuContent->setObjectName(QStringLiteral("sbAcuContent"));
    Gui::fill(acuContent, Qt::white);
    for (int i = 0; i < PreLogic::Composer::kAcuGroups; ++i) {
        auto *g = new TPreAcuFra(QStringLiteral("Ope_MModFra%1").arg(i + 1), acuContent);
        connect(g, &TPreAcuFra::tickChanged, this, [this, i](bool on) { model.acu[size_t(i)].ticked = on; });
        g->hide();
        arrOpe_MModFra[size_t(i)] = g;
    }
    sbAcu->setWidget(acuContent);
    l3->addWidget(sbAcu);
    pgPR->addTab(tsAcu, QStringLiteral("针灸"));

    // Bottom bar.
    pnlBar = new QWidget(c);
    pnlBar->setObjectName(QStringLiteral("pnlBar"));
    pnlBar->setFixedHeight(50);
    Gui::fill(pnlBar, QColor(245, 247, 250));
    auto *lb = new QHBoxLayout(pnlBar);
    lb->setContentsMargins(10, 0, 10, 0);
    lb->setSpacing(10);
    lblHint = new QLabel(pnlBar);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setFont(f12);
    lblHint->setStyleSheet(QStringLiteral("color: red;"));
    lblHint->hide();
    lb->addWidget(lblHint);
    lb->addStretch(1);
    pnlHF = new TPanel(QStringLiteral("pnlHF"), pnlBar, QStringLiteral("合方"));
    pnlSave = new TPanel(QStringLiteral("pnlSave"), pnlBar, QStringLiteral("应用方剂"));
    for (TPanel *b : {pnlHF, pnlSave}) {
        b->setFixedSize(b == pnlSave ? 110 : 80, 30);
        b->setFont(f12);
        Gui::makeBlueButton(b);
        Gui::setRoundMask(b, Gui::roundRegion(0, 0, b->width(), b->height(), 5));
    }
    lb->addWidget(pnlHF);
    lb->addWidget(pnlSave);
    pnlHF->hide();
    outer->addWidget(pnlBar);

    connect(pnlSave, &TPanel::clicked, this, &TPreFrm::pnlSaveClick);
    connect(pnlHF, &TPanel::clicked, this, &TPreFrm::pnlHFClick);
    Init();
}

void TPreFrm::buildChips(QWidget *area, std::array<TPreHerFra *, PreLogic::ChipSet::kChips> &arr,
                         const QString &prefix, bool first)
{
    Gui::fill(area, Qt::white);
    for (int i = 0; i < PreLogic::ChipSet::kChips; ++i) {
        auto *chip = new TPreHerFra(prefix + QString::number(i + 1), area);
        chip->hide();
        PreLogic::ChipSet *set = first ? &model.herbs : &model.herbsSub;
        connect(chip, &TPreHerFra::dosageEdited, this, [this, set, i](const QString &t) {
            if (m_syncing)
                return;
            set->setDosage(i, t);
            showTabCaptions();
        });
        connect(chip, &TPreHerFra::deleteClicked, this, [this, set, i] {
            set->remove(i);
            sync();
        });
        connect(chip, &TPreHerFra::moveClicked, this, [this, set, i](int step) {
            if (set->move(i, step))
                sync();
        });
        arr[size_t(i)] = chip;
    }
}

QWidget *TPreFrm::buildUseway(QWidget *parent, const QString &name, bool first)
{
    auto *p = new QWidget(parent);
    p->setObjectName(name);
    const QString s = first ? QString() : QStringLiteral("1");
    const PreLogic::Usage u;
    auto *day = combo(p, QStringLiteral("cbbDay") + s, first ? PreLogic::UsageDays() : PreLogic::UsageDaysSub(),
                      first ? u.day : QStringLiteral("0"));
    auto *useway = combo(p, QStringLiteral("cbbUseway") + s, {QStringLiteral("口服"), QStringLiteral("外用")}, u.useway);
    auto *fq = combo(p, QStringLiteral("cbbFQ") + s, PreLogic::UsageFq(), u.fq);
    auto *remark = combo(p, QStringLiteral("cbbRemark") + s,
                         {QStringLiteral("餐前"), QStringLiteral("餐后"), QStringLiteral("不限"), QStringLiteral("睡前")},
                         u.remark);
    auto *dec = combo(p, QStringLiteral("cbbDecoctionRoom") + s,
                      {QStringLiteral("不代煎"), QStringLiteral("代煎汤剂"), QStringLiteral("代煎颗粒剂"),
                       QStringLiteral("代煎膏剂")},
                      u.decoction);
    (first ? cbbDay : cbbDay1) = day;
    (first ? cbbUseway : cbbUseway1) = useway;
    (first ? cbbFQ : cbbFQ1) = fq;
    (first ? cbbRemark : cbbRemark1) = remark;
    (first ? cbbDecoctionRoom : cbbDecoctionRoom1) = dec;
    p->hide();
    return p;
}

// ---- layout ------------------------------------------------------------------------------------------

void TPreFrm::Init()
{
    for (auto *arr : {&ArrHer, &ArrHer_2}) {
        for (int i = 0; i < PreLogic::ChipSet::kChips; ++i) {
            TPreHerFra *chip = (*arr)[size_t(i)];
            chip->hide();
            chip->Init();
            chip->move(kGap + (i % 4) * (kChipW + kGap), kGap + (i / 4) * (kChipH + kGap));
        }
    }
    for (TPanel *l : ArrLblPre)
        l->hide();
    for (TPreAdjustFra *line : ArrHerbAdjust) {
        line->hide();
        line->Init();
    }
    for (TPreAcuFra *g : arrOpe_MModFra) {
        g->Init();
        g->hide();
    }
    layoutBody();
}

void TPreFrm::layoutBody()
{
    // Adjustment lines as wide as the scroll box allows, stacked 2 px apart from top 5.
    const int lineW = qMax(600, sb->viewport()->width() - 10);
    int y = 5;
    for (TPreAdjustFra *line : ArrHerbAdjust) {
        line->resize(lineW, 40);
        line->move(0, y);
        if (line->isVisibleTo(sb->widget()))
            y += 42;
    }
    sb->widget()->resize(lineW, qMax(y, 10));
    int ay = 10;
    for (TPreAcuFra *g : arrOpe_MModFra) {
        g->move(10, ay);
        if (g->isVisibleTo(sbAcu->widget()))
            ay = g->geometry().bottom() + 6;
    }
    sbAcu->widget()->resize(820, qMax(ay, 10));
    // Links restacked 5 px apart, the caution memo below the last shown one (at the top without a list).
    int ly = lblRelTit->isVisibleTo(pnlRelPreLst) ? lblRelTit->geometry().bottom() + 6 : 0;
    for (TPanel *l : ArrLblPre) {
        l->move(l->x(), ly);
        if (l->isVisibleTo(pnlRelPreLst))
            ly += l->height() + 5;
    }
    memTaboo->setGeometry(10, ly + 10, kListW - 20, qMax(60, pnlRelPreLst->height() - ly - 20));
}

void TPreFrm::resizeEvent(QResizeEvent *e)
{
    TBaseFrm::resizeEvent(e);
    if (sb)
        layoutBody();
}

// ---- model to widgets --------------------------------------------------------------------------------

void TPreFrm::syncChips(const PreLogic::ChipSet &set, std::array<TPreHerFra *, PreLogic::ChipSet::kChips> &arr,
                        QWidget *area)
{
    int last = -1;
    for (int i = 0; i < PreLogic::ChipSet::kChips; ++i) {
        const PreLogic::Chip &c = set.chips[size_t(i)];
        TPreHerFra *w = arr[size_t(i)];
        w->id = c.id;
        w->price = c.price;
        w->showChip(c.name, c.dosage, c.unit);
        w->setVisible(c.shown);
        if (c.shown)
            last = i;
    }
    const int rows = qMax(1, last / 4 + 1);
    area->setFixedHeight(kGap + rows * (kChipH + kGap));
}

void TPreFrm::sync()
{
    m_syncing = true;
    setTitle(model.title);
    setWindowTitle(QStringLiteral("治疗方剂"));
    syncChips(model.herbs, ArrHer, pnlHer1);
    syncChips(model.herbsSub, ArrHer_2, pnlHer2);
    pgPR->setTabVisible(1, model.secondTab);
    pgPR->setTabVisible(2, model.acuTab);

    // The formula's caution shows in every opening; the panel's list only with a syndrome's references.
    pnlRelPreLst->setVisible(model.listPanel || !model.taboo.isEmpty());
    lblRelTit->setVisible(model.listPanel);
    for (int i = 0; i < PreLogic::Composer::kLinks; ++i) {
        TPanel *l = ArrLblPre[size_t(i)];
        const bool shown = i < model.links.size();
        l->setText(shown ? model.links[i].caption : QString());
        l->setToolTip(shown ? model.links[i].herbIds : QString());
        l->setColors(i == model.selectedLink ? kLinkSelected : kLinkNormal);
        QFont f = l->font();
        f.setBold(i == model.selectedLink);
        l->setFont(f);
        l->setVisible(shown);
    }
    memTaboo->setPlainText(model.taboo);

    bool anyLine = false;
    for (int i = 0; i < PreLogic::AdjustPanel::kLines; ++i) {
        const PreLogic::AdjustLine &a = model.adjust.lines[size_t(i)];
        TPreAdjustFra *w = ArrHerbAdjust[size_t(i)];
        if (a.shown)
            w->showLine(a.symText, a.herbText, a.button());
        w->setVisible(a.shown);
        anyLine = anyLine || a.shown;
    }
    pnlAddjust->setVisible(anyLine);

    for (int i = 0; i < PreLogic::Composer::kAcuGroups; ++i) {
        const PreLogic::AcuGroup &g = model.acu[size_t(i)];
        QList<QStringList> rows;
        for (const PreLogic::AcuItem &it : g.items) {
            QStringList cells(TPreAcuFra::kCols);
            const QString price = Rounding::format(it.price, 2);
            cells[TPreAcuFra::ColName] = it.name;
            cells[TPreAcuFra::ColNum] = QStringLiteral("1");
            cells[TPreAcuFra::ColUnit] = QStringLiteral("次");
            cells[TPreAcuFra::ColPrice] = price;
            cells[TPreAcuFra::ColDis] = QStringLiteral("0");
            cells[TPreAcuFra::ColRec] = price;
            cells[TPreAcuFra::ColClass] = QStringLiteral("疾病针灸");
            cells[TPreAcuFra::ColId] = it.id;
            rows << cells;
        }
        arrOpe_MModFra[size_t(i)]->showGroup(g.title, g.method, rows, g.ticked);
        arrOpe_MModFra[size_t(i)]->setVisible(g.shown);
    }

    lblHint->setText(model.hint);
    lblHint->setVisible(!model.hint.isEmpty());
    pnlHF->setVisible(model.showHF);
    m_syncing = false;
    layoutBody();
    showTabCaptions();
}

void TPreFrm::showTabCaptions()
{
    pgPR->setTabText(0, model.caption1());
    const QString second = model.caption2();
    pgPR->setTabText(1, second.isEmpty() ? QStringLiteral("方剂 2") : second);
}

// ---- opening and loading -----------------------------------------------------------------------------

void TPreFrm::Open(const PreLogic::OpenRequest &request)
{
    if (TDMServer *dm = TDMServer::current()) {
        m_source = std::make_unique<PreLogic::DbSource>(*dm, m_dict);
        model.setSource(m_source.get());
    }
    model.open(request);
    Consultation *f = consultation();
    model.patientSymIds = f ? f->GetSymIds() : QString();
    model.childPatient = f && childPatient(f->visit());
    model.onTherapyPage = [this](const QString &id) {
        Consultation *ai = consultation();
        return ai && ai->therapyEditor() && ai->therapyEditor()->chk(id);
    };
    setTitle(model.title);
    resize(kWidth, height());
    pgPR->setTabVisible(1, false);
    pgPR->setTabVisible(2, false);
    pnlRelPreLst->setVisible(model.listPanel);
    pnlHF->setVisible(model.showHF);
    show();
    raise();
    activateWindow();
    tmr1->start();
}

void TPreFrm::tmr1Timer()
{
    tmr1->stop();
    resize(kWidth, height());
    Init();
    model.load();
    sync();
    pgPR->setCurrentIndex(0);
    FormShow();
}

void TPreFrm::lblPre1Click(int link)
{
    model.selectLink(link);
    sync();
}

void TPreFrm::PreAdjustFra1pnlAddClick(int line)
{
    const QString msg = model.toggleAdjust(line);
    if (!msg.isEmpty())
        TMainWinFrm::ShowMessage(msg);
    sync();
}

void TPreFrm::usageFromBoxes()
{
    model.usage.day = cbbDay->currentText();
    model.usage.useway = cbbUseway->currentText();
    model.usage.fq = cbbFQ->currentText();
    model.usage.remark = cbbRemark->currentText();
    model.usage.decoction = cbbDecoctionRoom->currentText();
}

int TPreFrm::currentHerbalPage() const
{
    Consultation *f = consultation();
    return f ? f->shownHerbalPage() : 0;
}

// ---- "应用方剂" -------------------------------------------------------------------------------------------

void TPreFrm::pnlSaveClick()
{
    const QString bad = model.checkDosages();
    if (!bad.isEmpty()) {
        TMainWinFrm::ShowMessage(bad);
        return;
    }
    Consultation *f = consultation();
    if (!f) {
        TMainWinFrm::ShowMessage(kNotInstalled);
        return;
    }
    usageFromBoxes();
    const PreLogic::Usage &u = model.usage;
    const QString list1 = model.herbs.herbList();
    const QString list2 = model.secondTab ? model.herbsSub.herbList() : QString();
    const int target = list1.isEmpty() ? 0 : currentHerbalPage();

    // A paid herb on a page that would give way refuses the whole apply before anything changes.
    TPre_mfrm *page = target == 1 || target == 2 ? herbalPage(f->createHerbalEditor(target)) : nullptr;
    TPre_mfrm *second = list2.isEmpty() ? nullptr : herbalPage(f->herbalEditor(2));
    for (TPre_mfrm *p : {page, second}) {
        if (p && p->model.anyPaid()) {
            TMainWinFrm::ShowMessage(PrItems::kMsgPaid);
            return;
        }
    }

    const PreLogic::ApplyRules rules = model.applyRules(
        {int(f->chips().count(Chips::Group::Diagnosis)), f->pathogenesisNote()});
    if (page) {
        const PreM::UsageChoice usage{u.day, u.useway, u.fq, u.remark, u.decoction};
        const QString refused = page->ApplyFormula(list1, QString::number(target), rules.pageName, usage);
        if (!refused.isEmpty()) {
            TMainWinFrm::ShowMessage(refused);
            return;
        }
        if (target == 1) {
            if (rules.pageOrigin)
                f->setFromType(*rules.pageOrigin);
            f->setTreatment(model.tre);
        }
    }

    if (!list2.isEmpty()) {
        f->addSecondHerbalPage();
        if (TPre_mfrm *p2 = herbalPage(f->createHerbalEditor(2))) {
            const PreM::UsageChoice usage{u.day, u.useway, u.fq, u.remark, QString()};
            const QString refused = p2->ApplyFormula(list2, QStringLiteral("2"), model.preSubName, usage);
            if (!refused.isEmpty())
                TMainWinFrm::ShowMessage(refused);
        }
    }

    if (rules.diagnosis)
        f->addChip(Chips::Group::Diagnosis, *rules.diagnosis);
    if (rules.synBj)
        f->setPathogenesisNote(*rules.synBj);
    if (rules.synOrigin)
        f->setFromType(*rules.synOrigin);
    if (rules.placeSyndrome)
        f->SetEDTSynPos();

    const QList<PreLogic::AcuGroup> ticked = model.tickedGroups();
    if (!ticked.isEmpty()) {
        if (TherapyEditor *therapy = f->createTherapyEditor()) {
            QList<TherapyGroup> groups;
            for (const PreLogic::AcuGroup &g : ticked) {
                TherapyGroup t;
                t.title = g.title;
                t.oper = g.method;
                for (const PreLogic::AcuItem &it : g.items) {
                    TherapyRow r;
                    r.name = it.name;
                    r.price = r.rec = Rounding::format(it.price, 2);
                    r.cls = QStringLiteral("疾病针灸");
                    r.itemId = it.id;
                    t.rows << r;
                }
                groups << t;
            }
            therapy->AddAcuGroups(groups);
        }
    }
    f->computeTotalFeeAndShow();
    imgCloseClick();
}

// ---- "合方" -------------------------------------------------------------------------------------------

void TPreFrm::pnlHFClick()
{
    if (!PreViewFrm)
        PreViewFrm = new TPreViewFrm(m_dict, this, parentWidget());
    PreViewFrm->resize(size());
    PreViewFrm->prepare();
    Consultation *f = consultation();
    const int current = currentHerbalPage();
    TPre_mfrm *page = f ? herbalPage(f->herbalEditor(current)) : nullptr;
    if (page)
        PreViewFrm->setPreName(PreLogic::CombinedName(page->preName(), model.preName));
    PreViewFrm->move(pos());
    PreViewFrm->show();
    PreViewFrm->raise();
    QStringList entries;
    if (!model.herbs.herbList().isEmpty())
        entries << model.herbs.herbList();
    if (page) {
        for (const PreM::HerbCell &c : page->model.cells)
            if (c.visible && c.hasHerb() && !c.name.trimmed().isEmpty() && !c.dosage.trimmed().isEmpty())
                entries << c.id + QLatin1Char(',') + c.name + QLatin1Char(',') + c.dosage + QLatin1Char(',') + c.unit;
    }
    PreViewFrm->setHerbs(entries.join(QLatin1Char('|')));
    hide();
}

// ---- closing -----------------------------------------------------------------------------------------

void TPreFrm::imgCloseClick()
{
    tmr1->stop();
    model.reset();
    sync();
    pgPR->setTabVisible(1, false);
    pgPR->setTabVisible(2, false);
    resize(kWidth, height());
    hide();
}

void TPreFrm::closeEvent(QCloseEvent *e)
{
    imgCloseClick();
    e->accept();
}

void TPreFrm::reject()
{
    imgCloseClick();
}
