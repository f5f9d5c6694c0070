#include "consultation/AIMain.h"

#include "consultation/AiRunReader.h"
#include "consultation/ConsultationAids.h"
#include "consultation/diseaseFra.h"
#include "consultation/ResultColumn.h"
#include "consultation/SelSym.h"
#include "consultation/SymPick.h"
#include "consultation/VisitLoad.h"
#include "consultation/VisitRecord.h"
#include "consultation/VisitSave.h"
#include "core/AppSetup.h"
#include "core/Clock.h"
#include "core/Dictionary.h"
#include "core/Icons.h"
#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/Rounding.h"
#include "core/Settings.h"
#include "core/UDMServer.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

TAiMainFrm *AiMainFrm = nullptr;

using Chips::Group;

namespace {

constexpr int kTitleColumn = 130; // row titles and their icons
constexpr int kRowHeight = 40;
constexpr int kBoxHeight = 30;
const QColor kFormBg(236, 239, 243);
const QColor kEntryBg(248, 249, 251);
const QColor kLine(226, 229, 234);
const QString kHint = QStringLiteral("输入汉字或拼音查询");
const QString kSynBjPrompt = QStringLiteral("【双击添加辩证病机】");

const QString kMsgNoPatient = QStringLiteral("未选择客户");

void noteMessage(const QString &text)
{
    if (!text.isEmpty())
        Interaction::current().showMessage(text);
}

QLabel *label(const QString &text, QWidget *parent, int pointSize = 11)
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

// A grey button of the bottom bar: lighter under the mouse.
TPanel *greyButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new TPanel(QString::fromLatin1(name), parent, caption);
    b->setColors(Gui::winColor(16053491), Gui::winColor(2038038));
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &TPanel::mouseEntered, b, [b] { b->setColors(Gui::winColor(14605531)); });
    QObject::connect(b, &TPanel::mouseLeft, b, [b] { b->setColors(Gui::winColor(16053491)); });
    return b;
}

// An icon button of 40 × 30 with its hint.
TPanel *iconButton(const char *name, const QPixmap &picture, const QString &hint, QWidget *parent, int w = 40,
                   int h = 30)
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

bool noneOrZero(const QString &s)
{
    return s.isEmpty() || s == QLatin1String("0");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TAiMainFrm::TAiMainFrm(TDictionary &dict, QWidget *parent)
    : QWidget(parent), m_dict(dict), m_search(dict.LstAliases)
{
    setObjectName(QStringLiteral("AiMainFrm"));
    resize(1280, 800);
    build();
    wire();
    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setSingleShot(true);
    tmr1->setInterval(1000);
    connect(tmr1, &QTimer::timeout, this, &TAiMainFrm::tmr1Timer);
    AiMainFrm = this;
    installConsultationAids(*this, m_dict);
}

TAiMainFrm::~TAiMainFrm()
{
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

void TAiMainFrm::build()
{
    Gui::fill(this, kFormBg);
    QFont base = font();
    base.setPointSize(11);
    setFont(base);
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    pnlSyms = new QWidget(this);
    pnlSyms->setObjectName(QStringLiteral("pnlSyms"));
    Gui::fill(pnlSyms, Qt::white);
    auto *left = new QVBoxLayout(pnlSyms);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    root->addWidget(pnlSyms, 1);

    buildTitle();
    left->addWidget(pnlBLTit1);
    buildInfo();
    left->addWidget(gbInfo);

    sbSym = new QScrollArea(pnlSyms);
    sbSym->setObjectName(QStringLiteral("sbSym"));
    sbSym->setFrameShape(QFrame::NoFrame);
    sbSym->setWidgetResizable(true);
    sbSym->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget;
    Gui::fill(m_content, Qt::white);
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    buildRows(content);
    buildPrescription(content);
    sbSym->setWidget(m_content);
    left->addWidget(sbSym, 1);

    buildBottom();
    left->addWidget(pnlBar2);

    auto *divider = new QFrame(this);
    divider->setFixedWidth(1);
    Gui::fill(divider, kLine);
    root->addWidget(divider);

    pnlSyn = new TResultColumn(this);
    connect(pnlSyn, &TResultColumn::proposalClicked, this, &TAiMainFrm::Pre1lblNameClick);
    connect(pnlSyn, &TResultColumn::cardLinkClicked, this, &TAiMainFrm::lblPre1Click);
    connect(pnlSyn, &TResultColumn::planClicked, this, &TAiMainFrm::Acu1lblNameClick);
    root->addWidget(pnlSyn);

    buildSearch();
    buildMenu();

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
        pnl->setProperty("Tag", Chips::groupClass(d.g).toInt());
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
            aids.labResults(m_searchTag, QString());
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
    SetPrBarPos(0);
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
    pnlSave->Tag = 9;
    pnlNewPR->Tag = 10;
    pnlCZ->Tag = 10;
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
            int tag = m_searchTag;
            if (m_menuChip) {
                if (const auto s = slotOf(m_menuChip))
                    tag = Chips::groupClass(s->first).toInt();
            } else if (m_menuSource && m_menuSource->property("Tag").isValid()) {
                tag = m_menuSource->property("Tag").toInt();
            }
            m_searchTag = tag;
            if (aids.labResults)
                aids.labResults(tag, a->text());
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
    connect(pnlSave, &TPanel::clicked, this, [this] { pnlSaveClick(pnlSave); });
    connect(pnlNewPR, &TPanel::clicked, this, [this] { pnlSaveClick(pnlNewPR); });
    connect(pnlCZ, &TPanel::clicked, this, [this] { pnlSaveClick(pnlCZ); });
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
    AutoAITag = Settings(AppSetup::programDir()).autoAi() ? QStringLiteral("1") : QStringLiteral("0");
    tmr1->start();
    QTimer::singleShot(0, this, [this] {
        for (Group g : Chips::kAllGroups)
            layoutRow(g);
    });
}

void TAiMainFrm::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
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
        lblSymTitle->setText(QStringLiteral("理疗备注："));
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
        lblSymTitle->setText(QStringLiteral("病史："));
        lblTitle->setText(QStringLiteral("门诊电子病历"));
        pnlComp->setToolTip(QStringLiteral("就诊完成"));
        CreatePre_mfrm1();
        CreatePre_mfrm2();
        CreateCF();
        CreateOpe_MFrm();
    }
    SetGbHeight();
    m_search.prepare();
    pnlLoadData->hide();
}

bool TAiMainFrm::therapyRole() const
{
    return Visit.role == VisitSave::kRoleTherapist;
}

bool TAiMainFrm::doctorRole() const
{
    return Visit.role == VisitSave::kRoleDoctor;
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

// ---------------------------------------------------------------------------------------------
// Prescription tabs and editors

TPanel *TAiMainFrm::buttonOf(EditorSlot s) const
{
    switch (s) {
    case EditorSlot::Herbal1: return pnlPR1;
    case EditorSlot::Herbal2: return pnlPr2;
    case EditorSlot::Patent: return pnlPr3;
    case EditorSlot::Therapy: return pnlPr4;
    }
    return nullptr;
}

PrescriptionEditor *TAiMainFrm::editorOf(EditorSlot s) const
{
    switch (s) {
    case EditorSlot::Herbal1: return Pre_mfrm1;
    case EditorSlot::Herbal2: return Pre_mfrm2;
    case EditorSlot::Patent: return CFFrm;
    case EditorSlot::Therapy: return Ope_MFrm;
    }
    return nullptr;
}

QList<EditorSlot> TAiMainFrm::visibleSlots() const
{
    QList<EditorSlot> out;
    for (EditorSlot s : {EditorSlot::Herbal1, EditorSlot::Herbal2, EditorSlot::Patent, EditorSlot::Therapy})
        if (editorOf(s) && !buttonOf(s)->isHidden())
            out << s;
    return out;
}

void TAiMainFrm::SetPrBarPos(int tag)
{
    pnlPR1->resize(150, pnlPR1->height());
    pnlPr2->resize(150, pnlPr2->height());
    pnlPr3->resize(100, pnlPr3->height());
    pnlPr4->resize(100, pnlPr4->height());
    auto row = [this](QList<TPanel *> buttons) {
        int x = kTitleColumn;
        for (TPanel *b : buttons) {
            if (b->isHidden())
                continue;
            b->move(x, b->y());
            x += b->width();
        }
    };
    switch (tag) {
    case 0:
        for (auto [b, cap] : {std::pair{pnlPR1, "方剂"}, std::pair{pnlPr2, "方剂1"}, std::pair{pnlPr3, "成方"},
                              std::pair{pnlPr4, "针灸"}}) {
            b->setText(QString::fromUtf8(cap));
            b->setToolTip(QString::fromUtf8(cap));
            b->setProperty("HelpContext", 0);
        }
        pnlPR1->show();
        pnlPr2->hide();
        pnlPr3->show();
        pnlPr4->show();
        row({pnlPR1, pnlPr2, pnlPr3, pnlPr4});
        activateTab(pnlPR1, tsFJ1);
        break;
    case 1:
        pnlPr2->setText(QStringLiteral("方剂1"));
        pnlPr2->setToolTip(QStringLiteral("方剂1"));
        pnlPr2->show();
        row({pnlPR1, pnlPr2, pnlPr3, pnlPr4});
        activateTab(pnlPR1, tsFJ1);
        break;
    case 2:
        pnlPR1->hide();
        pnlPr2->hide();
        pnlPr3->hide();
        pnlPr4->show();
        row({pnlPR1, pnlPr2, pnlPr3, pnlPr4});
        pnlPr4Click();
        break;
    case 3:
        row({pnlPR1, pnlPr2, pnlPr3, pnlPr4});
        activateTab(pnlPR1, tsFJ1);
        break;
    default:
        break;
    }
}

void TAiMainFrm::activateTab(TPanel *button, QWidget *page)
{
    pgOper->setCurrentWidget(page);
    for (TPanel *b : {pnlPR1, pnlPr2, pnlPr3, pnlPr4}) {
        QFont f = b->font();
        f.setBold(b == button);
        b->setFont(f);
        b->setColors(QColor(), b == button ? Gui::winColor(Gui::kBlue) : Gui::winColor(2038038));
    }
    pnlPrCurr->setGeometry(button->x(), 86, button->width(), 3);
    pnlPrCurr->raise();
}

void TAiMainFrm::pnlPR1Click()
{
    pnlNewPR->setText(QStringLiteral("复诊"));
    closeOpeTree();
    activateTab(pnlPR1, tsFJ1);
}

void TAiMainFrm::pnlPr2Click()
{
    closeOpeTree();
    activateTab(pnlPr2, tsFJ2);
}

void TAiMainFrm::pnlPr3Click()
{
    closeOpeTree();
    activateTab(pnlPr3, tsCF);
}

void TAiMainFrm::pnlPr4Click()
{
    activateTab(pnlPr4, tsCZ);
    pnlNewPR->setText(QStringLiteral("理疗记录"));
    pnlSyn->show();
}

void TAiMainFrm::dock(PrescriptionEditor *ed, QWidget *page)
{
    if (QWidget *w = ed->page()) {
        page->layout()->addWidget(w);
        w->show();
    }
}

void TAiMainFrm::CreatePre_mfrm1()
{
    createHerbal(1);
}

void TAiMainFrm::CreatePre_mfrm2()
{
    createHerbal(2);
}

void TAiMainFrm::createHerbal(int pageNo)
{
    HerbalEditor *&ed = pageNo == 1 ? Pre_mfrm1 : Pre_mfrm2;
    if (ed)
        return;
    if (auto make = PrescriptionEditors::herbalFactory())
        ed = make(*this, pageNo);
    if (!ed)
        return;
    dock(ed, pageNo == 1 ? tsFJ1 : tsFJ2);
    ed->SetPos();
    if (pageNo == 1)
        ed->setAddVisible(true);
    ed->SetUsewayPos();
}

void TAiMainFrm::CreateCF()
{
    if (CFFrm)
        return;
    if (auto make = PrescriptionEditors::patentFactory())
        CFFrm = make(*this);
    if (CFFrm)
        dock(CFFrm, tsCF);
}

void TAiMainFrm::CreateOpe_MFrm()
{
    if (Ope_MFrm)
        return;
    if (auto make = PrescriptionEditors::therapyFactory())
        Ope_MFrm = make(*this);
    if (Ope_MFrm)
        dock(Ope_MFrm, tsCZ);
}

void TAiMainFrm::imgAddFJClick()
{
    if (Visit.patId == 0) {
        noteMessage(kMsgNoPatient);
        return;
    }
    if (Pre_mfrm1)
        Pre_mfrm1->setAddVisible(false);
    SetPrBarPos(1);
    pnlPr2Click();
}

double TAiMainFrm::CalaFee()
{
    double sum = 0;
    for (PrescriptionEditor *ed : {static_cast<PrescriptionEditor *>(Pre_mfrm1), static_cast<PrescriptionEditor *>(Pre_mfrm2),
                                   static_cast<PrescriptionEditor *>(CFFrm), static_cast<PrescriptionEditor *>(Ope_MFrm)})
        if (ed)
            sum += ed->CalaFee();
    const bool was = m_filling;
    m_filling = true;
    edtPrice->setText(Rounding::format(sum, 0));
    m_filling = was;
    return sum;
}

void TAiMainFrm::pnlPRTClick()
{
    QWidget *page = pgOper->currentWidget();
    PrescriptionEditor *ed = page == tsFJ1 ? static_cast<PrescriptionEditor *>(Pre_mfrm1)
                             : page == tsFJ2 ? static_cast<PrescriptionEditor *>(Pre_mfrm2)
                             : page == tsCF  ? static_cast<PrescriptionEditor *>(CFFrm)
                                             : static_cast<PrescriptionEditor *>(Ope_MFrm);
    if (ed)
        ed->Print();
}

void TAiMainFrm::setTabCount(EditorSlot slot, int count)
{
    TPanel *b = buttonOf(slot);
    const QString hint = tabHint(slot);
    const char *unit = slot == EditorSlot::Patent ? "种)" : slot == EditorSlot::Therapy ? "项)" : "味)";
    b->setText(count > 0 ? hint + QLatin1Char('(') + QString::number(count) + QString::fromUtf8(unit) : hint);
    b->setProperty("HelpContext", count);
}

QString TAiMainFrm::tabHint(EditorSlot slot) const
{
    return buttonOf(slot)->toolTip();
}

const VisitContext &TAiMainFrm::visit() const
{
    m_visitView = Visit;
    m_visitView.patName = edtPatName->text();
    m_visitView.gender = edtGender->text();
    m_visitView.age = edtAge->text();
    return m_visitView;
}

void TAiMainFrm::markChanged()
{
    changed();
    // A prescription page changed: the total follows it at once (not during a load, which ends with it).
    if (!m_filling)
        CalaFee();
}

void TAiMainFrm::changed()
{
    if (Visit.saveFlag == 1)
        Visit.uptFlag = 1;
}

QString TAiMainFrm::GetTCM() const
{
    return VisitRecord::GetTCM(m_chips);
}

QString TAiMainFrm::GetMed_1() const
{
    return VisitRecord::GetMed_1(m_chips);
}

QString TAiMainFrm::GetSymIds() const
{
    return VisitRecord::GetSymIds(m_chips);
}

QString TAiMainFrm::synBjText() const
{
    return VisitRecord::NoteValue(edtSynBj->toPlainText());
}

void TAiMainFrm::SetSynBjWidth()
{
    layoutRow(Group::Diagnosis);
}

// ---------------------------------------------------------------------------------------------
// Chips

TSelSymFra *TAiMainFrm::chipAt(Group g, int slot) const
{
    const auto &ws = m_chipW[size_t(g)];
    return slot >= 0 && slot < ws.size() ? ws[slot] : nullptr;
}

std::optional<std::pair<Group, int>> TAiMainFrm::slotOf(const TSelSymFra *w) const
{
    for (Group g : Chips::kAllGroups) {
        const int i = int(m_chipW[size_t(g)].indexOf(const_cast<TSelSymFra *>(w)));
        if (i >= 0)
            return std::make_pair(g, i);
    }
    return std::nullopt;
}

void TAiMainFrm::syncGroup(Group g)
{
    auto &ws = m_chipW[size_t(g)];
    const auto &list = m_chips.list(g);
    while (ws.size() > list.size()) {
        TSelSymFra *w = ws.takeLast();
        if (m_menuChip == w)
            m_menuChip = nullptr;
        w->hide();
        w->deleteLater();
    }
    for (int i = 0; i < list.size(); ++i) {
        if (i >= ws.size()) {
            auto *w = new TSelSymFra(QStringLiteral("gb_%1").arg(++SelSymCount), m_pnl[size_t(g)]);
            connect(w, &TSelSymFra::nameClicked, this, [this, w] { lblAIClick(w); });
            connect(w, &TSelSymFra::hintClicked, this, [this, w] {
                if (aids.selectOption)
                    aids.selectOption(w->chip());
            });
            connect(w, &TSelSymFra::formulaClicked, this, [this, w] {
                if (aids.chipFormulas)
                    aids.chipFormulas(w->chip());
            });
            connect(w, &TSelSymFra::menuRequested, this, [this, w](const QPoint &p) { showChipMenu(w, p); });
            ws << w;
            w->show();
        }
        ws[i]->setChip(list[i], Visit.fromType == 1);
    }
    layoutRow(g);
}

void TAiMainFrm::layoutRow(Group g)
{
    QWidget *gb = m_gb[size_t(g)];
    QWidget *pnl = m_pnl[size_t(g)];
    const int width = std::max(200, gb->width() - kTitleColumn - 10);
    const auto &ws = m_chipW[size_t(g)];
    // Chips flow left to right and wrap 5 pixels before the panel's edge.
    int bottom = 0;
    QRect prev;
    for (int i = 0; i < ws.size(); ++i) {
        TSelSymFra *w = ws[i];
        QPoint at(0, 5);
        if (i > 0) {
            at = prev.x() + prev.width() + w->width() >= width - 5 ? QPoint(0, prev.y() + prev.height() + 5)
                                                                   : QPoint(prev.x() + prev.width() + 2, prev.y());
        }
        w->move(at);
        prev = w->geometry();
        bottom = std::max(bottom, prev.bottom() + 1);
    }
    // The search box of the row goes behind its last chip.
    auto place = [&](QWidget *b) {
        if (b->parent() != pnl || b->isHidden())
            return;
        if (ws.isEmpty())
            b->move(0, 5);
        else if (prev.x() + prev.width() + 5 + b->width() <= width)
            b->move(prev.x() + prev.width() + 5, prev.y() + prev.height() - b->height());
        else
            b->move(0, prev.y() + prev.height() + 5);
        bottom = std::max(bottom, b->geometry().bottom() + 1);
    };
    place(edtSearch);
    place(edtSyn);
    if (g == Group::Diagnosis) {
        // The pathogenesis note fills the rest of the row, or a line of its own.
        int x = 0, y = 5;
        if (!ws.isEmpty())
            x = prev.x() + prev.width() + 5, y = prev.y();
        if (edtSyn->parent() == pnl && !edtSyn->isHidden())
            x = std::max(x, edtSyn->x() + edtSyn->width() + 5), y = edtSyn->y();
        if (width - x < 220)
            x = 0, y = bottom + 5;
        edtSynBj->setGeometry(x, y, width - x, kBoxHeight);
        bottom = std::max(bottom, edtSynBj->geometry().bottom() + 1);
    }
    const int h = std::max(kRowHeight, bottom + 5);
    pnl->setGeometry(kTitleColumn, 0, width, h);
    m_line[size_t(g)]->setGeometry(kTitleColumn, h - 1, width, 1);
    if (gb->height() != h) {
        gb->setFixedHeight(h);
        SetSymsPnlHeight();
    }
}

void TAiMainFrm::SetGbHeight()
{
    for (Group g : Chips::kAllGroups)
        layoutRow(g);
    SetSymsPnlHeight();
}

void TAiMainFrm::SetSymsPnlHeight()
{
    int sum = 0;
    for (QWidget *gb : m_gb)
        if (gb && !gb->isHidden())
            sum += gb->height();
    if (pnlSymOption)
        pnlSymOption->setFixedHeight(sum);
    if (pnlPrAll && sbSym)
        pnlPrAll->setMinimumHeight(std::max(400, sbSym->height() - sum));
}

TSelSymFra *TAiMainFrm::AddSelSym(Group g, const Chips::Chip &chip)
{
    if (m_chips.full(g)) {
        Interaction::current().standardMessage(Chips::limitMessage(g));
        return nullptr;
    }
    m_filling = true;
    edtSearch->clear();
    edtSyn->clear();
    m_filling = false;
    const int slot = m_chips.add(g, chip);
    syncGroup(g);
    changed();
    return chipAt(g, slot);
}

void TAiMainFrm::Del(Group g, const QString &name, const QString &id)
{
    const int slot = m_chips.remove(g, name, id);
    if (slot >= 0 && id != QLatin1String("00000") && id != QLatin1String("0") && aids.optionUnpicked) {
        Chips::Chip c;
        c.id = id;
        aids.optionUnpicked(c);
    }
    syncGroup(g);
    if (slot >= 0)
        changed();
}

void TAiMainFrm::lblAIClick(TSelSymFra *w)
{
    const auto s = slotOf(w);
    if (s && s->first == Group::Diagnosis && !w->imgYF->isHidden())
        lblPreJFClick(w->chip());
    if (!s || !(s->first == Group::ZhuSu || s->first == Group::SelSym || s->first == Group::Ill))
        return;
    edtSearch->hide();
    const bool marked = m_chips.togglePrimary(
        s->first, s->second, [this](const QString &id) { return m_dict.GetPrimaryTagById(id) == QLatin1String("1"); },
        PrimaryId);
    if (marked) {
        for (Group g : {Group::ZhuSu, Group::SelSym, s->first})
            syncGroup(g);
        changed();
    }
    GetPrimaryId();
    const QString name = PrimaryId.isEmpty() ? QString() : m_dict.GetTCMNameById(PrimaryId);
    if (m_chips.deriveTcm(PrimaryId, name)) {
        syncGroup(Group::TCM);
        changed();
    }
    SetEDTSynPos();
    Ai(PrimaryId);
}

void TAiMainFrm::showChipMenu(TSelSymFra *chip, const QPoint &globalPos)
{
    m_menuChip = chip;
    m_menuSource = chip;
    pm2->popup(globalPos);
}

void TAiMainFrm::NDelClick()
{
    TSelSymFra *w = m_menuChip;
    const auto s = w ? slotOf(w) : std::nullopt;
    if (!s)
        return;
    const Chips::Chip c = w->chip();
    Del(s->first, c.caption, c.id);
    if (s->first == Group::Ill || s->first == Group::TCM || s->first == Group::Diagnosis) {
        SetEDTSynPos();
        return;
    }
    SetEDTSearcPos(1);
    Ai(PrimaryId);
}

void TAiMainFrm::NEdtClick()
{
    TSelSymFra *w = m_menuChip;
    const auto s = w ? slotOf(w) : std::nullopt;
    if (!s)
        return;
    if (!EdtSelSymFrm) {
        EdtSelSymFrm = new TEdtSelSymFrm(this);
        EdtSelSymFrm->setWindowModality(Qt::ApplicationModal);
        connect(EdtSelSymFrm, &TEdtSelSymFrm::completed, this, [this](const QString &text) {
            const Group g = Group(EdtSelSymFrm->group);
            const int slot = EdtSelSymFrm->slot;
            if (slot < 0 || slot >= m_chips.count(g))
                return;
            SymPick::ApplyCompletion(m_chips.chip(g, slot), text,
                                     [this](const QString &t) { return m_dict.GetSymIds(t); });
            changed();
            syncGroup(g);
        });
    }
    EdtSelSymFrm->group = int(s->first);
    EdtSelSymFrm->slot = s->second;
    EdtSelSymFrm->edtName->setText(SymPick::CompletionText(w->chip().caption));
    const QPoint at = w->mapToGlobal(QPoint(0, w->height() + 60));
    EdtSelSymFrm->move(at.x(), at.y() - 60);
    EdtSelSymFrm->show();
    EdtSelSymFrm->raise();
}

// ---------------------------------------------------------------------------------------------
// Search boxes

void TAiMainFrm::SetEDTSearcPos(int)
{
    for (Group g : {Group::ZhuSu, Group::SelSym, Group::Tongue, Group::Pulse})
        if (edtSearch->parent() == m_pnl[size_t(g)])
            layoutRow(g);
}

void TAiMainFrm::SetEDTSynPos()
{
    for (Group g : {Group::Ill, Group::TCM, Group::Diagnosis})
        if (edtSyn->parent() == m_pnl[size_t(g)] || g == Group::Diagnosis)
            layoutRow(g);
}

void TAiMainFrm::pnlZhuSuClick(Group g)
{
    edtSyn->hide();
    QWidget *old = edtSearch->parentWidget();
    edtSearch->setParent(m_pnl[size_t(g)]);
    edtSearch->resize(100, kBoxHeight);
    edtSearch->show();
    m_searchTag = Chips::groupClass(g).toInt();
    for (Group o : Chips::kAllGroups)
        if (m_pnl[size_t(o)] == old)
            layoutRow(o);
    SetEDTSearcPos(1);
    edtSearch->setFocus();
}

void TAiMainFrm::pnlIllClick(Group g)
{
    QWidget *old = edtSyn->parentWidget();
    edtSyn->setParent(m_pnl[size_t(g)]);
    edtSyn->resize(100, kBoxHeight);
    edtSyn->show();
    m_synTag = Chips::groupClass(g).toInt();
    for (Group o : Chips::kAllGroups)
        if (m_pnl[size_t(o)] == old)
            layoutRow(o);
    SetEDTSynPos();
    edtSyn->setFocus();
}

void TAiMainFrm::placeSearchList(QLineEdit *b)
{
    const QPoint at = b->mapTo(this, QPoint(0, b->height() + 2));
    int x = at.x();
    if (x + pnlSearch->width() > pnlSyms->width() - 10)
        x = std::max(0, pnlSyms->width() - 10 - pnlSearch->width());
    int y = at.y();
    if (y + pnlSearch->height() > height())
        y = std::max(0, b->mapTo(this, QPoint(0, 0)).y() - pnlSearch->height() - 2);
    pnlSearch->move(x, y);
    LstSym->setGeometry(0, 0, pnlSearch->width(), pnlSearch->height() - 25);
    pnlCloseSrc->setGeometry(pnlSearch->width() - 50, pnlSearch->height() - 25, 50, 25);
}

void TAiMainFrm::edtSearchChange()
{
    if (m_filling)
        return;
    if (Visit.patId == 0) {
        noteMessage(kMsgNoPatient);
        m_filling = true;
        edtSearch->clear();
        m_filling = false;
        return;
    }
    if (therapyView())
        return;
    m_rows.clear();
    LstSym->clear();
    m_listTag = m_searchTag;
    if (m_searchTag == 8 || m_searchTag == 0) {
        lblFW->setText(edtSearch->text());
        const int w = lblFW->fontMetrics().horizontalAdvance(edtSearch->text()) + 10;
        edtSearch->resize(std::max(200, w), kBoxHeight);
        pnlSearch->resize(edtSearch->width(), 200);
        SetEDTSearcPos(1);
    }
    if (edtSearch->text().trimmed().isEmpty()) {
        pnlSearch->hide();
        return;
    }
    m_rows = m_search.findings(edtSearch->text(), m_searchTag, edtGender->text());
    for (const auto &r : m_rows) {
        auto *it = new QListWidgetItem(r.name, LstSym);
        it->setSizeHint(QSize(0, 30));
    }
    placeSearchList(edtSearch);
    pnlSearch->show();
    pnlSearch->raise();
}

void TAiMainFrm::edtSynChange()
{
    if (m_filling)
        return;
    if (Visit.patId == 0 && !edtSyn->text().trimmed().isEmpty()) {
        noteMessage(kMsgNoPatient);
        m_filling = true;
        edtSyn->clear();
        m_filling = false;
        return;
    }
    edtSyn->setPlaceholderText(QString());
    m_listTag = m_synTag;
    if (edtSyn->text().trimmed().isEmpty()) {
        pnlSearch->hide();
        return;
    }
    m_rows = m_search.diagnoses(edtSyn->text(), m_synTag);
    LstSym->clear();
    for (const auto &r : m_rows) {
        auto *it = new QListWidgetItem(r.name, LstSym);
        it->setSizeHint(QSize(0, 30));
    }
    pnlSearch->resize(std::max(200, edtSyn->width()), 200);
    placeSearchList(edtSyn);
    pnlSearch->show();
    pnlSearch->raise();
}

void TAiMainFrm::pnlCloseSrcClick()
{
    pnlSearch->hide();
    m_filling = true;
    if (!edtSearch->text().isEmpty())
        edtSearch->clear();
    if (!edtSyn->text().isEmpty())
        edtSyn->clear();
    m_filling = false;
}

void TAiMainFrm::LstSymDblClick()
{
    if (edtPatName->text().isEmpty()) {
        noteMessage(SymPick::kMsgNoPatientName);
        return;
    }
    const int current = LstSym->currentRow();
    const bool selected = current >= 0 && current < m_rows.size() && LstSym->currentItem()
                          && LstSym->currentItem()->isSelected();
    SymPick::Input in;
    in.listTag = m_listTag;
    in.row = selected ? &m_rows[current] : nullptr;
    const bool diagnosisBox = m_listTag == 7 || m_listTag == 9 || m_listTag == 10;
    in.boxText = diagnosisBox ? edtSyn->text() : edtSearch->text();
    in.role = Visit.role;
    in.gender = edtGender->text();
    in.age = edtAge->text();
    in.therapyPage = pgOper->currentWidget() == tsCZ;
    in.extract = [this](const QString &text, QString &childTag, qint32 &depId) {
        QString firstId;
        return m_dict.GetSymIds(text, firstId, childTag, depId);
    };
    const SymPick::Outcome o = SymPick::Pick(m_chips, in);
    if (!o.message.isEmpty()) {
        if (o.standardDialog)
            Interaction::current().standardMessage(o.message);
        else
            noteMessage(o.message);
    }
    if (o.synPicked)
        Visit.fromType = 1;
    if (!o.changedGroups.isEmpty()) {
        m_filling = true;
        edtSearch->clear();
        edtSyn->clear();
        m_filling = false;
        edtSearch->resize(100, kBoxHeight);
        edtSyn->resize(100, kBoxHeight);
        for (int g : o.changedGroups)
            syncGroup(Group(g));
        changed();
    }
    if (o.synPicked && edtSynBj->toPlainText().isEmpty()) {
        m_filling = true;
        edtSynBj->setPlainText(kSynBjPrompt);
        m_filling = false;
    }
    if (o.closeList) {
        m_rows.clear();
        LstSym->clear();
        pnlCloseSrcClick();
        if (diagnosisBox) {
            SetEDTSynPos();
        } else {
            edtSearch->resize(200, kBoxHeight);
            SetEDTSearcPos(1);
            edtSearch->setFocus();
        }
    }
    if (o.hintsZhuSuSlot >= 0 && aids.selectOption)
        aids.selectOption(m_chips.chip(Group::ZhuSu, o.hintsZhuSuSlot));
    if (o.runAnalysis && AutoAITag == QLatin1String("1")) {
        GetPrimaryId();
        Ai(PrimaryId);
    }
}

bool TAiMainFrm::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::Resize) {
        for (Group g : Chips::kAllGroups)
            if (o == m_gb[size_t(g)])
                layoutRow(g);
    }
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        for (Group g : Chips::kAllGroups) {
            if (o != m_pnl[size_t(g)])
                continue;
            if (g == Group::Ill || g == Group::TCM || g == Group::Diagnosis)
                pnlIllClick(g);
            else
                pnlZhuSuClick(g);
            return true;
        }
    }
    if (e->type() == QEvent::ContextMenu) {
        for (QWidget *w : {pnlZhuSu, pnlSym, static_cast<QWidget *>(edtSearch)}) {
            if (o == w) {
                m_menuChip = nullptr;
                m_menuSource = w;
                pm2->popup(static_cast<QContextMenuEvent *>(e)->globalPos());
                return true;
            }
        }
    }
    if (e->type() == QEvent::MouseButtonDblClick && o == edtSynBj->viewport()) {
        if (aids.pathogenesis)
            aids.pathogenesis();
        return true;
    }
    if (e->type() == QEvent::KeyPress && (o == edtSearch || o == edtSyn)) {
        auto *box = static_cast<QLineEdit *>(o);
        const int key = static_cast<QKeyEvent *>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && !pnlSearch->isHidden() && LstSym->count() > 0 && LstSym->item(0)->text() == box->text()) {
            LstSym->setCurrentRow(0);
            LstSymDblClick();
            return true;
        }
        if (enter && pnlSearch->isHidden() && box->text().isEmpty()) {
            // On to the next row.
            const int tag = box == edtSearch ? m_searchTag : m_synTag;
            switch (tag) {
            case 8: pnlZhuSuClick(Group::SelSym); break;
            case 0: pnlZhuSuClick(Group::Tongue); break;
            case 5: pnlZhuSuClick(Group::Pulse); break;
            case 6: pnlIllClick(Group::Ill); break;
            case 7: pnlIllClick(Group::TCM); break;
            case 9: pnlIllClick(Group::Diagnosis); break;
            default: edtTre->setFocus(); break;
            }
            return true;
        }
        if ((key == Qt::Key_Down || enter) && !pnlSearch->isHidden()) {
            LstSym->setFocus();
            if (LstSym->count() > 0)
                LstSym->setCurrentRow(0);
            return true;
        }
        if (key == Qt::Key_Escape) {
            pnlCloseSrcClick();
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress && o == LstSym) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            LstSymDblClick();
            return true;
        }
        if (key == Qt::Key_Escape) {
            pnlCloseSrcClick();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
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
    const auto isPrimary = [this](const QString &id) { return m_dict.GetPrimaryTagById(id) == QLatin1String("1"); };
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
    closeOpeTree();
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
// Save, load, clear, completion

void TAiMainFrm::pnlSaveClick(TPanel *sender)
{
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    // Only a form bound to a patient is saved; an emptied form holds none.
    if (Visit.patId == 0) {
        noteMessage(kMsgNoPatient);
        return;
    }
    if (sender && sender->text() == QStringLiteral("初诊")) {
        VisitSave::NewVisit n;
        switch (VisitSave::RegisterFirst(*dm, visit(), n)) {
        case VisitSave::RegResult::Failed:
            noteMessage(VisitSave::kMsgFailed);
            return;
        case VisitSave::RegResult::Registered:
            Visit.outpatNum = n.outpatNum;
            Visit.outpatNumP = n.outpatNumP;
            Visit.prNo = n.prNo;
            Visit.saveFlag = 0;
            for (EditorSlot s : {EditorSlot::Herbal1, EditorSlot::Herbal2, EditorSlot::Patent, EditorSlot::Therapy})
                if (PrescriptionEditor *ed = editorOf(s))
                    ed->Clear_1();
            if (workList.showToday)
                workList.showToday();
            if (workList.highlight)
                workList.highlight(n.outpatNum);
            return;
        default:
            return;
        }
    }
    bool refresh = false;
    if (returnView() || (sender && sender->Tag == 10)) {
        if (!Interaction::current().question(QStringLiteral("是否生成复诊处方 ?"), QStringLiteral("提示"),
                                             Interaction::Buttons::OkCancel))
            return;
        VisitSave::NewVisit n;
        switch (VisitSave::RegisterReturn(*dm, visit(), n)) {
        case VisitSave::RegResult::Failed:
            noteMessage(VisitSave::kMsgFailed);
            return;
        case VisitSave::RegResult::Reused:
            Visit.prNo = n.prNo;
            Visit.outpatNum = n.outpatNum;
            if (!n.outpatNumP.isEmpty())
                Visit.outpatNumP = n.outpatNumP;
            for (HerbalEditor *ed : {Pre_mfrm1, Pre_mfrm2})
                if (ed)
                    ed->Clear_1();
            Visit.saveFlag = 0;
            break;
        case VisitSave::RegResult::Registered:
            Visit.outpatNum = n.outpatNum;
            Visit.outpatNumP = n.outpatNumP;
            Visit.prNo = n.prNo;
            Visit.saveFlag = 0;
            for (EditorSlot s : {EditorSlot::Herbal1, EditorSlot::Herbal2, EditorSlot::Patent, EditorSlot::Therapy})
                if (PrescriptionEditor *ed = editorOf(s))
                    ed->Clear_1();
            refresh = true;
            if (workList.highlight)
                workList.highlight(n.outpatNum);
            break;
        case VisitSave::RegResult::Exists:
            break;
        }
    }
    recordSave(refresh);
}

void TAiMainFrm::recordSave(bool refreshAfter)
{
    TDMServer *dm = TDMServer::current();
    // The record belongs to a visit: without one there is nothing to save it to.
    if (Visit.patId == 0 || Visit.outpatNum.isEmpty()) {
        noteMessage(kMsgNoPatient);
        return;
    }
    VisitSave::Record r;
    r.synBj = synBjText();
    r.texts = VisitRecord::GetMed(m_chips, r.synBj, edtTre->text());
    r.height = edtHeight->text();
    r.weight = edtWeight->text();
    r.tre = edtTre->text();
    r.pnlZhusuHeight = gbZhuSu->height();
    r.pnlSymHeight = gbSym->height();
    VisitSave::Editors e;
    const QList<EditorSlot> slots_ = visibleSlots();
    if (slots_.contains(EditorSlot::Herbal1))
        e.herbal1 = Pre_mfrm1;
    if (slots_.contains(EditorSlot::Herbal2))
        e.herbal2 = Pre_mfrm2;
    if (slots_.contains(EditorSlot::Patent))
        e.patent = CFFrm;
    if (slots_.contains(EditorSlot::Therapy))
        e.therapy = Ope_MFrm;
    visit(); // the patient boxes into the context the editors read
    VisitContext &v = Visit;
    const VisitSave::Outcome o = VisitSave::Save(*dm, v, r, e);
    noteMessage(o.message);
    if (o.kind == VisitSave::Outcome::Saved) {
        CalaFee();
        if (workList.visitSaved)
            workList.visitSaved(Visit.outpatNum);
        if (refreshAfter && workList.showToday)
            workList.showToday();
    }
}

bool TAiMainFrm::OpenVisit(const VisitContext &v, const QString &name, const QString &gender, const QString &age)
{
    Visit.fromType = 0;
    ClearSym();
    SetPrBarPos(therapyRole() || therapyView() ? 2 : 0);
    SetVisit(v, name, gender, age);
    const bool loaded = GetItems(v.outpatNum);
    if (therapyRole() || therapyView()) {
        pnlPr4Click();
    } else {
        bool any = false;
        for (auto [b, s] : {std::pair{pnlPR1, 1}, std::pair{pnlPr2, 2}, std::pair{pnlPr3, 3}, std::pair{pnlPr4, 4}}) {
            if (!b->isHidden() && b->property("HelpContext").toInt() > 0) {
                s == 1 ? pnlPR1Click() : s == 2 ? pnlPr2Click() : s == 3 ? pnlPr3Click() : pnlPr4Click();
                any = true;
                break;
            }
        }
        if (!any)
            pnlPR1Click();
    }
    if (aids.visitOpened)
        aids.visitOpened();
    return loaded;
}

void TAiMainFrm::SetVisit(const VisitContext &v, const QString &name, const QString &gender, const QString &age)
{
    Visit.outpatNum = v.outpatNum;
    Visit.outpatNumP = v.outpatNumP;
    Visit.prNo = v.prNo;
    Visit.telNo = v.telNo;
    Visit.patId = v.patId;
    Visit.saveFlag = 0;
    Visit.uptFlag = 0;
    m_filling = true;
    edtPatName->setText(name);
    edtGender->setText(gender);
    edtAge->setText(age);
    // Height and weight belong to the visit's record: the load brings them back, another visit's stay out.
    edtHeight->clear();
    edtWeight->clear();
    m_filling = false;
}

bool TAiMainFrm::GetItems(const QString &outpatNum)
{
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ClearItem();
    m_filling = true;
    edtSynBj->clear();
    bool result = true;
    Visit.saveFlag = 0;
    m_listTag = 0;
    VisitLoad::Counts counts;
    if (edtSearch->parent() != pnlZhuSu) {
        QWidget *old = edtSearch->parentWidget();
        edtSearch->setParent(pnlZhuSu);
        edtSearch->show();
        for (Group o : Chips::kAllGroups)
            if (m_pnl[size_t(o)] == old)
                layoutRow(o);
    }
    m_searchTag = 8;
    if (edtSyn->parent() != pnlDiagnosis) {
        QWidget *old = edtSyn->parentWidget();
        edtSyn->setParent(pnlDiagnosis);
        edtSyn->hide();
        for (Group o : Chips::kAllGroups)
            if (m_pnl[size_t(o)] == old)
                layoutRow(o);
    }
    m_synTag = 10;
    const bool therapyOnly = therapyRole() || therapyView();

    if (const auto rec = VisitSave::ReadRecord(*dm, Visit.patId, outpatNum)) {
        GetSymBySymIds(rec->symIds);
        Visit.saveFlag = 1;
        edtTre->setText(rec->tre);
        if (Pre_mfrm1)
            Pre_mfrm1->setPreName(rec->prename1);
        if (Pre_mfrm2)
            Pre_mfrm2->setPreName(rec->prename2);
        edtSynBj->setPlainText(rec->synBj);
        edtSearch->setPlaceholderText(QString());
        edtHeight->setText(rec->height);
        edtWeight->setText(rec->weight);
        edtSyn->clear();
        SetEDTSearcPos(2);
        SetSynBjWidth();
        const auto items = VisitSave::ReadItems(*dm, outpatNum, therapyOnly);
        if (!items || items->isEmpty()) {
            result = false;
        } else {
            VisitLoad::Editors e{Pre_mfrm1, Pre_mfrm2, CFFrm, [this] {
                                     CreateOpe_MFrm();
                                     return Ope_MFrm;
                                 }};
            counts = VisitLoad::distribute(*items, e);
            for (HerbalEditor *ed : {Pre_mfrm1, Pre_mfrm2})
                if (ed) {
                    ed->SetUsewayPos();
                    ed->hideSearch();
                }
        }
    } else {
        result = false;
    }
    Visit.uptFlag = 0;
    m_filling = false;

    for (HerbalEditor *ed : {Pre_mfrm1, Pre_mfrm2})
        if (ed) {
            ed->GetHerb();
            ed->HerbCount();
            ed->SetUsewayPos();
        }
    if (counts.herbal1 > 0)
        setTabCount(EditorSlot::Herbal1, counts.herbal1);
    if (counts.opensSecondHerbal()) {
        imgAddFJClick();
        pnlPr2->show();
    }
    for (EditorSlot s : {EditorSlot::Herbal2, EditorSlot::Patent, EditorSlot::Therapy})
        if (counts.of(s) > 0)
            setTabCount(s, counts.of(s));
    if (Ope_MFrm)
        Ope_MFrm->SetOpe_MModFraPnlAdd();
    SetPrBarPos(3);
    CalaFee();
    QApplication::restoreOverrideCursor();
    return result;
}

void TAiMainFrm::GetSymBySymIds(const QString &symIds)
{
    VisitRecord::RestoreChips(symIds, m_chips, [this](const QString &id) { return m_dict.GetSymChildTag(id); });
    for (Group g : Chips::kAllGroups)
        syncGroup(g);
    SetEDTSynPos();
    SetEDTSearcPos(1);
}

void TAiMainFrm::ClearItem()
{
    for (EditorSlot s : {EditorSlot::Herbal1, EditorSlot::Herbal2, EditorSlot::Patent, EditorSlot::Therapy})
        if (PrescriptionEditor *ed = editorOf(s))
            ed->Clear();
}

void TAiMainFrm::ClearSym()
{
    pnlSyn->pnlPreTitleClick();
    PrimaryId.clear();
    m_filling = true;
    edtSynBj->clear();
    edtTre->clear();
    edtPrice->clear();
    m_filling = false;
    pnlSyn->clearResult();
    pnlCZ->hide();
    pnlNewPR->hide();
    Visit.saveFlag = 0;
    m_chips.clear();
    for (Group g : Chips::kAllGroups)
        syncGroup(g);
    if (Pre_mfrm1 && !pnlPR1->isHidden()) {
        Pre_mfrm1->Clear();
        Pre_mfrm1->setAddVisible(true);
    }
    if (Pre_mfrm2 && !pnlPr2->isHidden())
        Pre_mfrm2->Clear();
    if (CFFrm && !pnlPr3->isHidden())
        CFFrm->Clear();
    if (Ope_MFrm && !pnlPr4->isHidden())
        Ope_MFrm->Clear();
    if (!therapyRole()) {
        lblSymTitle->setText(QStringLiteral("病史："));
        pnlPR1Click();
    } else {
        lblSymTitle->setText(QStringLiteral("备注："));
        pnlPr4->setProperty("HelpContext", 0);
        pnlPr4->setText(QStringLiteral("理疗"));
        pnlPr4->setToolTip(QStringLiteral("理疗"));
        pnlPr4Click();
    }
    SetGbHeight();
    SetEDTSearcPos(1);
    if (aids.entryCleared)
        aids.entryCleared();
}

void TAiMainFrm::ClearPat()
{
    // The form forgets the visit as a whole, so that nothing of it can be saved over.
    Visit.outpatNum.clear();
    Visit.outpatNumP.clear();
    Visit.prNo.clear();
    Visit.telNo.clear();
    Visit.saveFlag = 0;
    Visit.uptFlag = 0;
    m_filling = true;
    for (QLineEdit *e : {edtPatName, edtAge, edtGender, edtHeight, edtWeight})
        e->clear();
    m_filling = false;
    Visit.patId = 0;
    Visit.fromType = 0;
}

void TAiMainFrm::imgClearClick()
{
    lblWHHInt->clear();
    pnlSyn->setAcuCaption(QStringLiteral("针灸方案"));
    ClearPat();
    ClearSym();
    SetPrBarPos(0);
    edtSearch->setPlaceholderText(QString());
    edtSyn->setPlaceholderText(QString());
}

void TAiMainFrm::edtTreChange()
{
    if (!m_filling)
        changed();
}

void TAiMainFrm::pnlCompClick()
{
    if (Visit.patId == 0) {
        noteMessage(kMsgNoPatient);
        return;
    }
    if (returnView())
        return;
    QStringList syn;
    for (const Chips::Chip &c : m_chips.list(Group::Diagnosis))
        syn << c.caption;
    const QString s = syn.join(QStringLiteral("，"));
    auto completeCourse = [this] {
        TDMServer *dm = TDMServer::current();
        noteMessage(VisitSave::courseMessage(dm ? VisitSave::CompleteCourse(*dm, Visit.prNo, Visit.patId)
                                                : VisitSave::CourseResult::Failed));
    };
    if (doctorRole()) {
        if (therapyView()) {
            completeCourse();
        } else if (todayView()) {
            const int days = Pre_mfrm1 ? Pre_mfrm1->doseCount() : 0;
            if (workList.openReminder)
                workList.openReminder(Clock::today().addDays(days));
            if (workList.updateCard)
                workList.updateCard(edtPatName->text(), Visit.telNo, s, edtPrice->text());
        }
    } else if (therapyView()) {
        completeCourse();
    }
}

// ---------------------------------------------------------------------------------------------
// The consultation as other windows use it

Consultation *Consultation::current()
{
    return AiMainFrm;
}

int TAiMainFrm::shownHerbalPage() const
{
    if (!pgOper)
        return 0;
    if (pgOper->currentWidget() == tsFJ1)
        return 1;
    if (pgOper->currentWidget() == tsFJ2)
        return 2;
    return 0;
}

HerbalEditor *TAiMainFrm::createHerbalEditor(int pageNo)
{
    if (pageNo != 1 && pageNo != 2)
        return nullptr;
    createHerbal(pageNo);
    return herbalEditor(pageNo);
}

TherapyEditor *TAiMainFrm::createTherapyEditor()
{
    CreateOpe_MFrm();
    return Ope_MFrm;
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
    Visit.saveFlag = 0;
    for (EditorSlot s : {EditorSlot::Herbal1, EditorSlot::Herbal2, EditorSlot::Patent, EditorSlot::Therapy})
        if (PrescriptionEditor *ed = editorOf(s))
            ed->SetSaveTag(0);
    if (Ope_MFrm)
        Ope_MFrm->setSaveFlag(0);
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
