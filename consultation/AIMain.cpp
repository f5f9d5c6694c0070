#include "consultation/AIMain.h"

#include "consultation/AIMainParts.h"
#include "consultation/AiRunReader.h"
#include "consultation/ConsultationAids.h"
#include "consultation/diseaseFra.h"
#include "consultation/ResultColumn.h"
#include "consultation/SelSym.h"
#include "consultation/VisitSave.h"
#include "core/GuiParts.h"
#include "core/AppSetup.h"
#include "core/Dictionary.h"
#include "core/Icons.h"
#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/Roles.h"
#include "core/Settings.h"
#include "core/UDMServer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QPointer>
#include <iterator>
#include <QTimer>

TAiMainFrm *AiMainFrm = nullptr;

using Chips::Group;

namespace AiMainParts {

void noteMessage(const QString &text)
{
    if (!text.isEmpty())
        Interaction::current().showMessage(text);
}

QLabel *label(const QString &text, QWidget *parent, int pointSize)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(pointSize);
    l->setFont(f);
    return l;
}

QLineEdit *box(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedHeight(kBoxHeight);
    return e;
}

TPanel *greyButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new TPanel(QString::fromLatin1(name), parent, caption);
    b->setColors(Gui::winColor(16053491), Gui::winColor(2038038));
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &TPanel::mouseEntered, b, [b] { b->setColors(Gui::winColor(14605531)); });
    QObject::connect(b, &TPanel::mouseLeft, b, [b] { b->setColors(Gui::winColor(16053491)); });
    return b;
}

TPanel *iconButton(const char *name, const QPixmap &picture, const QString &hint, QWidget *parent, int w, int h)
{
    auto *b = new TPanel(QString::fromLatin1(name), parent);
    b->setPixmap(picture);
    b->setToolTip(hint);
    b->setCursor(Qt::PointingHandCursor);
    b->resize(w, h);
    b->setColors(Qt::white);
    QObject::connect(b, &TPanel::mouseEntered, b, [b] { b->setColors(Gui::winColor(16119285)); });
    QObject::connect(b, &TPanel::mouseLeft, b, [b] { b->setColors(Qt::white); });
    return b;
}

} // namespace AiMainParts

using namespace AiMainParts;

// ---------------------------------------------------------------------------------------------
// Construction

TAiMainFrm::TAiMainFrm(TDictionary &dict, QWidget *parent) : TAiMainFrm(dict, Parts::Whole, parent) {}

TAiMainFrm::TAiMainFrm(TDictionary &dict, Parts parts, QWidget *parent)
    : QWidget(parent), m_dict(dict), m_search(dict)
{
    setObjectName(QStringLiteral("AiMainFrm"));
    resize(1280, 800);
    if (parts == Parts::Whole)
        while (!buildPart()) {
        }
}

bool TAiMainFrm::buildPart()
{
    // The parts in the order the form's layouts take them; the last makes the form usable.
    switch (m_builtParts++) {
    case 0: buildFrame(); break;
    case 1: buildRows(m_contentLay); break;
    case 2: buildPrescription(m_contentLay); break;
    case 3: buildBottomAndColumn(); break;
    case 4:
        buildSearch();
        buildMenu();
        buildLoadNote();
        break;
    case 5:
        wire();
        tmr1 = new QTimer(this);
        tmr1->setObjectName(QStringLiteral("tmr1"));
        tmr1->setSingleShot(true);
        tmr1->setInterval(1000);
        connect(tmr1, &QTimer::timeout, this, &TAiMainFrm::tmr1Timer);
        AiMainFrm = this;
        installConsultationAids(*this, m_dict);
        break;
    default: break;
    }
    return built();
}

bool TAiMainFrm::built() const
{
    return m_builtParts >= kPartCount;
}

TAiMainFrm::~TAiMainFrm()
{
    // A grid cell still being edited on a page commits when the window goes: let it while the form is
    // whole, not from QWidget's destructor, when the pages' host is half gone. An editor made but not yet
    // docked is deleted, not docked: docking reparents, and the windows around may be half gone already.
    hide();
    m_placeEditor = {};
    if (m_pendingEditor)
        delete m_pendingEditor->page();
    if (AiMainFrm == this)
        AiMainFrm = nullptr;
}

void TAiMainFrm::setUser(int shopId, const QString &shopName, int userId, const QString &userName, const QString &role)
{
    Visit.shopId = shopId;
    Visit.shopName = shopName;
    Visit.drId = userId;
    Visit.drName = userName;
    Visit.role = role;
}

void TAiMainFrm::buildFrame()
{
    Gui::fill(this, kFormBg);
    QFont base = font();
    base.setPointSize(11);
    setFont(base);
    m_rootLay = new QHBoxLayout(this);
    m_rootLay->setContentsMargins(0, 0, 0, 0);
    m_rootLay->setSpacing(0);

    pnlSyms = new QWidget(this);
    pnlSyms->setObjectName(QStringLiteral("pnlSyms"));
    Gui::fill(pnlSyms, Qt::white);
    m_leftLay = new QVBoxLayout(pnlSyms);
    m_leftLay->setContentsMargins(0, 0, 0, 0);
    m_leftLay->setSpacing(0);
    m_rootLay->addWidget(pnlSyms, 1);

    buildTitle();
    m_leftLay->addWidget(pnlBLTit1);
    buildInfo();
    m_leftLay->addWidget(gbInfo);

    sbSym = new QScrollArea(pnlSyms);
    sbSym->setObjectName(QStringLiteral("sbSym"));
    sbSym->setFrameShape(QFrame::NoFrame);
    sbSym->setWidgetResizable(true);
    sbSym->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget;
    Gui::fill(m_content, Qt::white);
    m_contentLay = new QVBoxLayout(m_content);
    m_contentLay->setContentsMargins(0, 0, 0, 0);
    m_contentLay->setSpacing(0);
    sbSym->setWidget(m_content);
    m_leftLay->addWidget(sbSym, 1);
}

void TAiMainFrm::buildBottomAndColumn()
{
    buildBottom();
    m_leftLay->addWidget(pnlBar2);

    auto *divider = new QFrame(this);
    divider->setFixedWidth(1);
    Gui::fill(divider, kLine);
    m_rootLay->addWidget(divider);

    pnlSyn = new TResultColumn(this);
    connect(pnlSyn, &TResultColumn::proposalClicked, this, &TAiMainFrm::Pre1lblNameClick);
    connect(pnlSyn, &TResultColumn::cardLinkClicked, this, &TAiMainFrm::lblPre1Click);
    connect(pnlSyn, &TResultColumn::planClicked, this, &TAiMainFrm::Acu1lblNameClick);
    m_rootLay->addWidget(pnlSyn);
}

void TAiMainFrm::buildLoadNote()
{
    pnlLoadData = new QLabel(QStringLiteral("   正在初始化数据..."), this);
    pnlLoadData->setObjectName(QStringLiteral("pnlLoadData"));
    pnlLoadData->setAutoFillBackground(true);
    QPalette lp = pnlLoadData->palette();
    lp.setColor(QPalette::Window, Gui::winColor(15760934));
    lp.setColor(QPalette::WindowText, Qt::white);
    pnlLoadData->setPalette(lp);
    pnlLoadData->resize(250, 40);
    pnlLoadData->hide();
}

void TAiMainFrm::buildTitle()
{
    pnlBLTit1 = new QWidget(pnlSyms);
    pnlBLTit1->setObjectName(QStringLiteral("pnlBLTit1"));
    pnlBLTit1->setFixedHeight(40);
    auto *lay = new QHBoxLayout(pnlBLTit1);
    lay->setContentsMargins(10, 0, 0, 0);
    lblTitle = label(QStringLiteral("门诊电子病历"), pnlBLTit1, 13);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont f = lblTitle->font();
    f.setBold(true);
    lblTitle->setFont(f);
    lay->addWidget(lblTitle);
    lay->addStretch(1);

    pnlAIBar = new QWidget(pnlBLTit1);
    pnlAIBar->setObjectName(QStringLiteral("pnlAIBar"));
    pnlHelpAsk = iconButton("pnlHelpAsk", Gui::iconPixmap(QStringLiteral("help-contents"), 22),
        QStringLiteral("辅助问诊"), pnlAIBar);
    pnlAI = iconButton("pnlAI", Gui::iconPixmap(QStringLiteral("tools-wizard"), 22),
        QStringLiteral("AI 推荐方剂"), pnlAIBar);
    pnlDiseaseTree = iconButton("pnlDiseaseTree", Gui::iconPixmap(QStringLiteral("view-list-tree"), 22),
        QStringLiteral("名医验方"), pnlAIBar);
    pnlMod = iconButton("pnlMod", Gui::iconPixmap(QStringLiteral("document-share"), 22),
        QStringLiteral("共享当前诊疗经验"), pnlAIBar);
    pnlClear = iconButton("pnlClear", Gui::iconPixmap(QStringLiteral("edit-clear-all"), 22),
        QStringLiteral("清除数据"), pnlAIBar);
    int x = 0;
    for (TPanel *b : {pnlHelpAsk, pnlAI, pnlDiseaseTree, pnlMod, pnlClear}) {
        b->move(x, 5);
        x = b->x() + b->width() + 10;
    }
    pnlAIBar->setFixedSize(pnlClear->x() + pnlClear->width() + 15, 40);
    lay->addWidget(pnlAIBar);
    pnlAddFJ = iconButton("pnlAddFJ", Gui::iconPixmap(QStringLiteral("list-add"), 22),
        QStringLiteral("添加一组方剂"), pnlBLTit1);
    pnlAddFJ->hide();
}

void TAiMainFrm::buildInfo()
{
    gbInfo = new QWidget(pnlSyms);
    gbInfo->setObjectName(QStringLiteral("gbInfo"));
    gbInfo->setFixedHeight(40);
    Gui::fill(gbInfo, kEntryBg);
    // One row: each caption before its box, the growth note taking what is left.
    auto *row = new QHBoxLayout(gbInfo);
    row->setContentsMargins(10, 5, 5, 5);
    row->setSpacing(0);
    auto pair = [this, row](const QString &caption, const char *name, int width) {
        QLabel *l = label(caption, gbInfo);
        l->adjustSize();
        l->setFixedWidth(l->width());
        row->addWidget(l);
        row->addSpacing(5);
        QLineEdit *e = box(name, gbInfo);
        e->setFixedSize(width, kBoxHeight);
        row->addWidget(e);
        row->addSpacing(10);
        return e;
    };
    edtPatName = pair(QStringLiteral("姓名："), "edtPatName", 90);
    edtGender = pair(QStringLiteral("性别："), "edtGender", 50);
    edtAge = pair(QStringLiteral("年龄："), "edtAge", 60);
    edtHeight = pair(QStringLiteral("身高(cm)："), "edtHeight", 50);
    edtWeight = pair(QStringLiteral("体重(Kg)："), "edtWeight", 50);
    for (QLineEdit *e : {edtPatName, edtGender, edtAge})
        e->setReadOnly(true);
    lblWHHInt = label(QString(), gbInfo, 10);
    lblWHHInt->setObjectName(QStringLiteral("lblWHHInt"));
    lblWHHInt->setFixedHeight(kBoxHeight);
    lblWHHInt->setMinimumWidth(0);
    lblWHHInt->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(lblWHHInt, 1);
}

void TAiMainFrm::buildRows(QVBoxLayout *lay)
{
    pnlSymOption = new QWidget(m_content);
    pnlSymOption->setObjectName(QStringLiteral("pnlSymOption"));
    auto *rows = new QVBoxLayout(pnlSymOption);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    struct Def {
        Group g;
        const char *gb;
        const char *pnl;
        const char *title;
    };
    const Def defs[] = {
        {Group::ZhuSu, "gbZhuSu", "pnlZhuSu", "主诉："},         {Group::SelSym, "gbSym", "pnlSym", "病史："},
        {Group::Tongue, "gbTongue", "pnlTongue", "舌象："},      {Group::Pulse, "gbPulse", "pnlPulse", "脉象："},
        {Group::Ill, "gbIll", "pnlIll", "西医诊断："},           {Group::TCM, "gbTCM", "pnlTCM", "中医诊断："},
        {Group::Diagnosis, "gbDiagnosis", "pnlDiagnosis", "辩证："},
    };
    for (const Def &d : defs) {
        auto *gb = new QWidget(pnlSymOption);
        gb->setObjectName(QString::fromLatin1(d.gb));
        gb->setFixedHeight(kRowHeight);
        QLabel *title = label(QString::fromUtf8(d.title), gb);
        title->setObjectName(QString::fromLatin1(d.gb) + QStringLiteral("Title"));
        title->setGeometry(10, 5, 80, kBoxHeight);
        auto *pnl = new QWidget(gb);
        pnl->setObjectName(QString::fromLatin1(d.pnl));
        auto *line = new QFrame(gb);
        line->setObjectName(QString::fromLatin1(d.pnl) + QStringLiteral("Line"));
        Gui::fill(line, kLine);
        gb->installEventFilter(this);
        pnl->installEventFilter(this);
        m_gb[size_t(d.g)] = gb;
        m_pnl[size_t(d.g)] = pnl;
        m_line[size_t(d.g)] = line;
        rows->addWidget(gb);
        if (d.g == Group::SelSym)
            lblSymTitle = title;
    }
    gbZhuSu = m_gb[0], gbSym = m_gb[1], gbTongue = m_gb[2], gbPulse = m_gb[3], gbIll = m_gb[4], gbTCM = m_gb[5],
    gbDiagnosis = m_gb[6];
    pnlZhuSu = m_pnl[0], pnlSym = m_pnl[1], pnlTongue = m_pnl[2], pnlPulse = m_pnl[3], pnlIll = m_pnl[4],
    pnlTCM = m_pnl[5], pnlDiagnosis = m_pnl[6];

    // The title columns' icons: lab results, tongue pictures, pathogenesis record.
    auto titleIcon = [this](QWidget *gb, const char *name, const QPixmap &icon, const QString &hint, int right) {
        TPanel *b = iconButton(name, icon, hint, gb, 35, 35);
        b->move(kTitleColumn - right, 2);
        return b;
    };
    TPanel *lab = titleIcon(gbSym, "imgTest", Gui::iconPixmap(QStringLiteral("office-chart-line"), 22),
        QStringLiteral("添加检验结果"), 37);
    TPanel *tongueAdd = titleIcon(gbTongue, "imgTongueAdd", Gui::iconPixmap(QStringLiteral("insert-image"), 22),
        QStringLiteral("添加舌苔图片"), 74);
    TPanel *tongueView = titleIcon(gbTongue, "imgTongueView", Gui::iconPixmap(QStringLiteral("view-preview"), 22),
        QStringLiteral("查看舌苔图片"), 37);
    TPanel *synRecord = titleIcon(gbDiagnosis, "imgSynBj", Gui::iconPixmap(QStringLiteral("document-edit"), 22),
        QStringLiteral("添加辩证记录"), 37);
    synRecord->hide();
    connect(lab, &TPanel::clicked, this, [this] {
        if (aids.labResults)
            aids.labResults(m_searchGroup, QString());
    });
    connect(tongueAdd, &TPanel::clicked, this, [this] {
        if (aids.tonguePictureAdd)
            aids.tonguePictureAdd();
    });
    connect(tongueView, &TPanel::clicked, this, [this] {
        if (aids.tonguePictureView)
            aids.tonguePictureView();
    });

    edtSearch = box("edtSearch", pnlZhuSu);
    edtSearch->setPlaceholderText(kHint);
    edtSearch->setGeometry(0, 5, 200, kBoxHeight);
    edtSearch->installEventFilter(this);
    edtSyn = box("edtSyn", pnlDiagnosis);
    edtSyn->setGeometry(0, 5, 100, kBoxHeight);
    edtSyn->installEventFilter(this);
    edtSyn->hide();
    edtSynBj = new QTextEdit(pnlDiagnosis);
    edtSynBj->setObjectName(QStringLiteral("edtSynBj"));
    edtSynBj->setFixedHeight(kBoxHeight);
    edtSynBj->setPlaceholderText(QStringLiteral("辩证病机"));
    edtSynBj->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edtSynBj->viewport()->installEventFilter(this);
    lblFW = new QLabel(this);
    lblFW->setObjectName(QStringLiteral("lblFW"));
    lblFW->hide();
    lay->addWidget(pnlSymOption);
}

void TAiMainFrm::buildPrescription(QVBoxLayout *lay)
{
    pnlPrAll = new QWidget(m_content);
    pnlPrAll->setObjectName(QStringLiteral("pnlPrAll"));
    auto *v = new QVBoxLayout(pnlPrAll);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    pnlPrBar = new QWidget(pnlPrAll);
    pnlPrBar->setObjectName(QStringLiteral("pnlPrBar"));
    pnlPrBar->setFixedHeight(90);
    pnlPre = new QWidget(pnlPrBar);
    pnlPre->setObjectName(QStringLiteral("pnlPre"));
    pnlPre->setFixedHeight(40);
    label(QStringLiteral("治法："), pnlPre)->setGeometry(10, 5, 80, kBoxHeight);
    edtTre = box("edtTre", pnlPre);
    edtTre->setGeometry(kTitleColumn, 5, 400, kBoxHeight);
    label(QStringLiteral("处方："), pnlPrBar)->setGeometry(10, 50, 80, kBoxHeight);
    auto tab = [this](const char *name, const QString &caption) {
        auto *b = new TPanel(QString::fromLatin1(name), pnlPrBar, caption);
        b->setToolTip(caption);
        b->setCursor(Qt::PointingHandCursor);
        b->setColors(Qt::white, Gui::winColor(2038038));
        QFont f = b->font();
        f.setPointSize(11);
        b->setFont(f);
        b->setGeometry(0, 50, 100, 36);
        return b;
    };
    pnlPR1 = tab("pnlPR1", QStringLiteral("方剂"));
    pnlPr2 = tab("pnlPr2", QStringLiteral("方剂1"));
    pnlPr3 = tab("pnlPr3", QStringLiteral("成方"));
    pnlPr4 = tab("pnlPr4", QStringLiteral("针灸"));
    pnlPrCurr = new QWidget(pnlPrBar);
    pnlPrCurr->setObjectName(QStringLiteral("pnlPrCurr"));
    Gui::fill(pnlPrCurr, Gui::winColor(Gui::kBlue));
    auto *barLine = new QFrame(pnlPrBar);
    barLine->setFixedHeight(1);
    Gui::fill(barLine, kLine);
    // The treatment row on top and the rule at the bottom span the bar; the tab buttons stay placed.
    auto *barLay = new QVBoxLayout(pnlPrBar);
    barLay->setContentsMargins(0, 0, 0, 0);
    barLay->setSpacing(0);
    barLay->addWidget(pnlPre);
    barLay->addStretch(1);
    barLay->addWidget(barLine);
    v->addWidget(pnlPrBar);

    pgOper = new QTabWidget(pnlPrAll);
    pgOper->setObjectName(QStringLiteral("pgOper"));
    pgOper->tabBar()->hide();
    pgOper->setDocumentMode(true);
    auto page = [this](const char *name, const QString &caption) {
        auto *w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        Gui::fill(w, Qt::white);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        pgOper->addTab(w, caption);
        return w;
    };
    tsFJ1 = page("tsFJ1", QStringLiteral("方剂"));
    tsFJ2 = page("tsFJ2", QStringLiteral("方剂1"));
    tsCF = page("tsCF", QStringLiteral("成方"));
    tsCZ = page("tsCZ", QStringLiteral("理疗"));
    v->addWidget(pgOper, 1);
    pnlPrAll->setMinimumHeight(400);
    lay->addWidget(pnlPrAll, 1);
    SetPrBarPos(PrBarLayout::Doctor);
}

void TAiMainFrm::buildBottom()
{
    pnlBar2 = new QWidget(pnlSyms);
    pnlBar2->setObjectName(QStringLiteral("pnlBar2"));
    pnlBar2->setFixedHeight(50);
    Gui::fill(pnlBar2, kEntryBg);
    auto *lay = new QHBoxLayout(pnlBar2);
    lay->setContentsMargins(10, 0, 10, 0);
    auto *fee = new QWidget(pnlBar2);
    fee->setFixedSize(120, 35);
    QLabel *yuan = label(QStringLiteral("￥"), fee, 13);
    yuan->setGeometry(0, 0, 30, 35);
    yuan->setAlignment(Qt::AlignCenter);
    edtPrice = box("edtPrice", fee);
    edtPrice->setGeometry(30, 2, 80, kBoxHeight);
    lay->addWidget(fee);
    lay->addStretch(1);
    pnlBar1 = new QWidget(pnlBar2);
    pnlBar1->setObjectName(QStringLiteral("pnlBar1"));
    pnlBar1->setFixedSize(550, 40);
    pnlCZ = greyButton("pnlCZ", QStringLiteral("初诊"), pnlBar1);
    pnlNewPR = greyButton("pnlNewPR", QStringLiteral("复诊"), pnlBar1);
    pnlSave = new TPanel(QStringLiteral("pnlSave"), pnlBar1, QStringLiteral("保存"));
    Gui::makeBlueButton(pnlSave);
    pnlPRT = greyButton("pnlPRT", QStringLiteral("打印"), pnlBar1);
    pnlComp = greyButton("pnlComp", QStringLiteral("就诊完成"), pnlBar1);
    pnlComp->setToolTip(QStringLiteral("就诊完成"));
    int x = 0;
    for (TPanel *b : {pnlCZ, pnlNewPR, pnlSave, pnlPRT, pnlComp}) {
        b->setGeometry(x, 5, 100, 30);
        x += 110;
    }
    pnlCZ->hide();
    pnlNewPR->hide();
    lay->addWidget(pnlBar1);
}

void TAiMainFrm::buildSearch()
{
    pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    Gui::fill(pnlSearch, Gui::winColor(16119285));
    pnlSearch->resize(200, 200);
    LstSym = new QListWidget(pnlSearch);
    LstSym->setObjectName(QStringLiteral("LstSym"));
    LstSym->setFrameShape(QFrame::NoFrame);
    LstSym->installEventFilter(this);
    pnlCloseSrc = new TPanel(QStringLiteral("pnlCloseSrc"), pnlSearch, QStringLiteral("关闭"));
    pnlCloseSrc->setCursor(Qt::PointingHandCursor);
    pnlCloseSrc->setColors(Gui::winColor(16119285), Gui::winColor(2038038));
    pnlSearch->installEventFilter(this);
    pnlSearch->hide();
}

void TAiMainFrm::buildMenu()
{
    pm2 = new QMenu(this);
    pm2->setObjectName(QStringLiteral("pm2"));
    QAction *edit = pm2->addAction(QStringLiteral("修改(补充症状描述)"));
    edit->setObjectName(QStringLiteral("NEdt"));
    pm2->addSeparator();
    QAction *del = pm2->addAction(QStringLiteral("删除"));
    del->setObjectName(QStringLiteral("NDel"));
    pm2->addSeparator();
    for (const char *lab : {"血脂", "肾功能", "肝功能", "血常规", "血糖", "血压"}) {
        QAction *a = pm2->addAction(QString::fromUtf8(lab));
        a->setToolTip(a->text());
        connect(a, &QAction::triggered, this, [this, a] {
            Group g = m_searchGroup;
            if (m_menuChip) {
                if (const auto s = slotOf(m_menuChip))
                    g = s->first;
            } else if (m_menuSource) {
                for (Group o : Chips::kAllGroups)
                    if (m_pnl[size_t(o)] == m_menuSource)
                        g = o;
            }
            m_searchGroup = g;
            if (aids.labResults)
                aids.labResults(g, a->text());
        });
    }
    pm2->addSeparator();
    QAction *img = pm2->addAction(QStringLiteral("影像检查"));
    img->setObjectName(QStringLiteral("N9"));
    connect(edit, &QAction::triggered, this, &TAiMainFrm::NEdtClick);
    connect(del, &QAction::triggered, this, &TAiMainFrm::NDelClick);
    connect(img, &QAction::triggered, this, [this] {
        if (aids.imaging)
            aids.imaging();
    });
}

void TAiMainFrm::wire()
{
    connect(edtSearch, &QLineEdit::textChanged, this, &TAiMainFrm::edtSearchChange);
    connect(edtSyn, &QLineEdit::textChanged, this, &TAiMainFrm::edtSynChange);
    connect(LstSym, &QListWidget::itemDoubleClicked, this, &TAiMainFrm::LstSymDblClick);
    connect(pnlCloseSrc, &TPanel::clicked, this, &TAiMainFrm::pnlCloseSrcClick);
    // Every box whose value the save writes marks a saved visit changed.
    for (QLineEdit *e : {edtTre, edtPrice, edtHeight, edtWeight})
        connect(e, &QLineEdit::textChanged, this, &TAiMainFrm::edtTreChange);
    connect(edtSynBj, &QTextEdit::textChanged, this, [this] {
        if (!m_filling && edtSynBj->hasFocus() && edtSynBj->toPlainText().contains(kSynBjPrompt)) {
            m_filling = true;
            edtSynBj->setPlainText(edtSynBj->toPlainText().remove(kSynBjPrompt));
            m_filling = false;
        }
        if (!m_filling)
            edtTreChange();
    });
    connect(pnlPR1, &TPanel::clicked, this, &TAiMainFrm::pnlPR1Click);
    connect(pnlPr2, &TPanel::clicked, this, &TAiMainFrm::pnlPr2Click);
    connect(pnlPr3, &TPanel::clicked, this, &TAiMainFrm::pnlPr3Click);
    connect(pnlPr4, &TPanel::clicked, this, &TAiMainFrm::pnlPr4Click);
    connect(pnlSave, &TPanel::clicked, this, &TAiMainFrm::pnlSaveClick);
    connect(pnlNewPR, &TPanel::clicked, this, &TAiMainFrm::pnlNewPRClick);
    connect(pnlCZ, &TPanel::clicked, this, &TAiMainFrm::pnlCZClick);
    connect(pnlPRT, &TPanel::clicked, this, &TAiMainFrm::pnlPRTClick);
    connect(pnlComp, &TPanel::clicked, this, &TAiMainFrm::pnlCompClick);
    connect(pnlSave, &TPanel::mouseEntered, this, [this] { TMainWinFrm::SetPnlBtnBgColor(pnlSave, 1); });
    connect(pnlSave, &TPanel::mouseLeft, this, [this] { TMainWinFrm::SetPnlBtnBgColor(pnlSave, 2); });
    connect(pnlAI, &TPanel::clicked, this, &TAiMainFrm::imgAIClick);
    connect(pnlClear, &TPanel::clicked, this, &TAiMainFrm::imgClearClick);
    connect(pnlAddFJ, &TPanel::clicked, this, &TAiMainFrm::imgAddFJClick);
    connect(pnlHelpAsk, &TPanel::clicked, this, [this] {
        if (aids.helpAsk)
            aids.helpAsk();
    });
    connect(pnlDiseaseTree, &TPanel::clicked, this, [this] {
        if (aids.diseaseTree)
            aids.diseaseTree();
    });
    connect(pnlMod, &TPanel::clicked, this, [this] {
        if (aids.shareExperience)
            aids.shareExperience();
    });
}

// ---------------------------------------------------------------------------------------------
// Set-up

void TAiMainFrm::Init()
{
    Visit.patId = 0;
    SelSymCount = 0;
    pnlSyn->setFixedWidth(pnlSyn->width());
    for (QWidget *w : {static_cast<QWidget *>(pnlCZ), static_cast<QWidget *>(pnlNewPR),
                       static_cast<QWidget *>(pnlSave), static_cast<QWidget *>(pnlPRT),
                       static_cast<QWidget *>(pnlComp)})
        TMainWinFrm::SetPnlRgn(w);
    SetGbHeight();
}

void TAiMainFrm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    AutoAi = Settings(AppSetup::programDir()).autoAi();
    tmr1->start();
    Gui::nextTurn(this, [this] {
        for (Group g : Chips::kAllGroups)
            layoutRow(g);
    });
}

void TAiMainFrm::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (!built())
        return;
    pnlLoadData->move((width() - pnlLoadData->width()) / 2, (height() - pnlLoadData->height()) / 2);
    SetSymsPnlHeight();
}

void TAiMainFrm::tmr1Timer()
{
    tmr1->stop();
    pnlLoadData->setText(QStringLiteral("   正在初始化数据..."));
    pnlLoadData->show();
    pnlLoadData->raise();
    if (therapyRole()) {
        lblSymTitle->setText(kTherapyNotesTitle);
        pnlAIBar->hide();
        pnlSyn->setTabsVisible(false);
        pnlComp->setToolTip(QStringLiteral("本次疗程结束"));
        gbDiagnosis->hide();
        lblTitle->setText(QStringLiteral("理疗记录"));
        edtSearch->setPlaceholderText(QString());
        CreateOpe_MFrm();
        pnlComp->hide();
        pnlPr4Click();
        for (Group g : {Group::ZhuSu, Group::Tongue, Group::Pulse, Group::Diagnosis, Group::TCM})
            m_gb[size_t(g)]->hide();
    } else if (doctorRole()) {
        pnlSyn->show();
        pnlAIBar->show();
        pnlSyn->setTabsVisible(true);
        lblSymTitle->setText(kHistoryTitle);
        lblTitle->setText(QStringLiteral("门诊电子病历"));
        pnlComp->setToolTip(QStringLiteral("就诊完成"));
        if (m_staged) {
            // One editor a turn, so the window takes input and paints between them; a visit opened
            // meanwhile makes the rest at once (finishStaged).
            m_stagedPending = true;
            stageEditor(0);
        } else {
            ensureEditors();
        }
    }
    SetGbHeight();
    pnlLoadData->hide();
}

void TAiMainFrm::startStaged()
{
    m_staged = true;
    tmr1Timer();
    m_staged = false;
}

void TAiMainFrm::stageEditor(int step)
{
    // In the order a visit needs them: the two herbal pages, the patent medicines, the therapy page;
    // each made in one turn (an editor made in parts: its parts a turn each) and docked in the next.
    static constexpr Editor kEditors[] = {Editor::Herbal1, Editor::Herbal2, Editor::Patent, Editor::Therapy};
    QPointer<TAiMainFrm> self(this);
    Gui::nextTurn(this, [self, step] {
        if (!self || !self->m_stagedPending)
            return;
        if (step >= 2 * int(std::size(kEditors))) {
            self->finishStaged();
            return;
        }
        if (step % 2 == 0) {
            self->makeEditor(kEditors[step / 2]);
        } else if (self->m_pendingEditor && self->m_pendingEditor->buildPart()) {
            self->stageEditor(step);
            return;
        } else {
            self->placeEditor();
        }
        self->stageEditor(step + 1);
    });
}

void TAiMainFrm::finishStaged()
{
    if (!m_stagedPending)
        return;
    m_stagedPending = false;
    ensureEditors();
}

void TAiMainFrm::ensureEditors()
{
    if (doctorRole()) {
        CreatePre_mfrm1();
        CreatePre_mfrm2();
        CreateCF();
    }
    if (doctorRole() || therapyRole())
        CreateOpe_MFrm();
}

bool TAiMainFrm::therapyRole() const
{
    return Visit.role == Roles::kTherapist;
}

bool TAiMainFrm::doctorRole() const
{
    return Visit.role == Roles::kDoctor;
}

bool TAiMainFrm::todayView() const
{
    return workList.todayView ? workList.todayView() : true;
}

bool TAiMainFrm::therapyView() const
{
    return workList.therapyView && workList.therapyView();
}

bool TAiMainFrm::returnView() const
{
    return workList.returnView && workList.returnView();
}

PrBarLayout TAiMainFrm::ownBar() const
{
    return therapyRole() || therapyView() ? PrBarLayout::TherapyOnly : PrBarLayout::Doctor;
}

// ---------------------------------------------------------------------------------------------
// AI

int TAiMainFrm::GetPrimaryId()
{
    return AiRun::GetPrimaryId(m_chips.visitChips(), PrimaryId);
}

void TAiMainFrm::Ai(const QString &primaryId)
{
    AiRun::Input in;
    in.chips = m_chips.visitChips();
    in.gender = edtGender->text();
    in.age = edtAge->text();
    in.primaryId = primaryId;
    in.therapyTab = pgOper->currentWidget() == tsCZ;
    const auto isPrimary = [this](const QString &id) { return m_dict.GetPrimaryTagById(id) == kFlagSet; };
    AiRun::Sources src;
    if (TDMServer *dm = TDMServer::current())
        src = AiRun::MakeSources(*dm, isPrimary);
    else
        src.isPrimary = isPrimary;
    m_lastRun = AiRun::Ai(in, src);
    ++m_aiRuns;
    SymIdsPre = m_lastRun.SymIds;
    pnlSyn->showResult(m_lastRun);
}

void TAiMainFrm::imgAIClick()
{
    CloseOpeTree();
    if (!doctorRole() || !todayView())
        return;
    if (GetPrimaryId() == 0) {
        noteMessage(QStringLiteral("未输入症状"));
        return;
    }
    pnlLoadData->setText(QStringLiteral("   正在分析中"));
    pnlLoadData->move(pnlSyn->x() + (pnlSyn->width() - pnlLoadData->width()) / 2, pnlLoadData->y());
    pnlLoadData->show();
    pnlLoadData->raise();
    pnlSyn->pnlPreTitleClick();
    Ai(PrimaryId);
    pnlLoadData->hide();
}

// ---------------------------------------------------------------------------------------------
// The consultation as other windows use it

Consultation *Consultation::current()
{
    return AiMainFrm;
}

void TAiMainFrm::setTreatment(const QString &text)
{
    edtTre->setText(text);
}

QString TAiMainFrm::pathogenesisNote() const
{
    return edtSynBj->toPlainText();
}

void TAiMainFrm::setPathogenesisNote(const QString &text)
{
    edtSynBj->setPlainText(text);
}

void TAiMainFrm::bindVisit(int patId, const QString &outpatNum, const QString &outpatNumP, const QString &prNo)
{
    Visit.outpatNum = outpatNum;
    Visit.outpatNumP = outpatNumP;
    Visit.prNo = prNo;
    Visit.patId = patId;
}

void TAiMainFrm::markAllUnsaved()
{
    Visit.saveFlag = SaveState::New;
    for (EditorSlot s : {EditorSlot::Herbal1, EditorSlot::Herbal2, EditorSlot::Patent, EditorSlot::Therapy})
        if (PrescriptionEditor *ed = editorOf(s))
            ed->SetSaveTag(SaveTag::New);
    if (Ope_MFrm)
        Ope_MFrm->setSaveFlag(SaveState::New);
}

void TAiMainFrm::setResultWidth(int width)
{
    pnlSyn->setFixedWidth(width);
}

void TAiMainFrm::showResultColumn()
{
    pnlSyn->show();
}

void TAiMainFrm::setAiBarVisible(bool visible)
{
    pnlAIBar->setVisible(visible);
}

void TAiMainFrm::showSearchBox()
{
    edtSearch->show();
}

void TAiMainFrm::hideSearchBoxes()
{
    edtSearch->hide();
    edtSyn->hide();
}

void TAiMainFrm::focusSearchBox()
{
    if (edtSearch->isVisible())
        edtSearch->setFocus();
}

void TAiMainFrm::setCompleteHint(const QString &hint)
{
    pnlComp->setToolTip(hint);
}

void TAiMainFrm::showReturnButton()
{
    pnlNewPR->show();
}

void TAiMainFrm::setFirstVisitButtonVisible(bool visible)
{
    pnlCZ->setVisible(visible);
}

void TAiMainFrm::setSaveCaption(const QString &caption)
{
    pnlSave->setText(caption);
}

void TAiMainFrm::setTongueAddVisible(bool visible)
{
    if (QWidget *add = findChild<QWidget *>(QStringLiteral("imgTongueAdd")))
        add->setVisible(visible);
}

void TAiMainFrm::showTongue(int patId)
{
    if (TConsultationAids *a = consultationAids(*this))
        a->GetTongue(QString::number(patId), QStringLiteral("tongue_add"), a->ImgTongueView);
}
