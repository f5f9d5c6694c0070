/*
 * Builds and runs the clinic workstation's frameless main window: title bar, hidden-tab page area,
 * start tiles, drop-down menu, quick search and loading panel. The constructor only creates the
 * widgets and their connections; sizes and places are set on the first show, when showEvent leads
 * through FormShow to Init. setUser then supplies the shop, role and rights string that later
 * clicks are judged by. Tiles and most menu items end in openEntry, which tests the right, reuses
 * or makes the form, puts it on a page or in a window and runs its hook. Typing in the title bar
 * fills ten fixed result rows, and closing passes a guard before the grids' column widths are
 * saved.
 */
#include "MainWin.h"

#include "GuiParts.h"

#include "AppSetup.h"
#include "ClearSg.h"
#include "Helpers.h"
#include "Icons.h"
#include "Interaction.h"
#include "base.h"
#include "LoginLogic.h"
#include "Panel.h"
#include "PowerList.h"
#include "QuickSearchFra.h"
#include "Settings.h"
#include "Shell.h"
#include "ToExcel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QMetaObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>
#include <exception>

#include "UDMServer.h"
#include "core/Roles.h"
#include "core/Texts.h"

// Set by the constructor and cleared by the destructor, so it is null before the window exists and
// after it has gone.
TMainWinFrm *MainWinFrm = nullptr;

namespace {
// Red sits in the low byte and blue in the high one: 158 * 65536 + 77 * 256 + 10 = 10374410. Such
// a number has to pass through Gui::winColor; read as 0xRRGGBB it would swap red and blue.
const quint32 kWinColor = 5129798;   // 70, 70, 78
const quint32 kTopColor = 10374410;  // 10, 77, 158
const quint32 kHoverGrey = 13027272; // 200, 199, 198
const QString kDenied = QStringLiteral("无此模块权限");



// The primary screen without the room taken by task bars and docks. With no screen at all it falls
// back to 1280 x 800, the size the constructor also starts from.
QRect workArea()
{
    QScreen *s = QApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1280, 800);
}
}

// ---------------------------------------------------------------------------------------------
// TAIBarFra

TAIBarFra::TAIBarFra(const QString &name, const QString &caption, const QIcon &icon, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
    Gui::fill(this, Qt::white);
    imgMember = new QLabel(this);
    imgMember->setObjectName(QStringLiteral("imgMember"));
    imgMember1 = new QLabel(this);
    imgMember1->setObjectName(QStringLiteral("imgMember1"));
    lblMember = new QLabel(caption, this);
    lblMember->setObjectName(QStringLiteral("lblMember"));
    lblMember->setAlignment(Qt::AlignCenter);
    // The same badge is drawn once in each colour and the two labels lie exactly on top of each
    // other, the hover one above because it was created later. Entering and leaving then only
    // shows or hides the upper label, with no drawing of icons under the mouse.
    imgMember->setPixmap(Gui::badge(icon, 56, Gui::winColor(Gui::kBlue), Qt::white));
    imgMember1->setPixmap(Gui::badge(icon, 56, Gui::winColor(Gui::kBlueHover), Qt::white));
    imgMember1->hide();
}

// The caption is more than decoration: powerCaption returns it as the name of the right to look
// up, so rewording a tile also changes which right is tested.
QString TAIBarFra::caption() const
{
    return lblMember->text();
}

// Sets the fixed 180 x 120 size that resizeEvent also assumes when it spaces the tiles; change
// both together. The size comes first because the picture, the caption and the mask are all worked
// out from it.
void TAIBarFra::Init()
{
    resize(180, 120);
    // Centres the 56 px badge: (180 - 56) / 2 leaves 62 px on either side.
    imgMember->setGeometry((width() - 56) / 2, 15, 56, 56);
    imgMember1->setGeometry(imgMember->geometry());
    QFont f = lblMember->font();
    f.setPointSize(12);
    lblMember->setFont(f);
    // Asked for after the font is set, since the hint depends on it. The caption then ends 15 px
    // above the bottom edge whatever height the font gives.
    const int lh = lblMember->sizeHint().height();
    lblMember->setGeometry(0, height() - 15 - lh, width(), lh);
    setMask(Gui::roundRegion(0, 0, width(), height(), 10));
}

// A click counts when the left button is released inside the tile, so dragging off before letting
// go cancels it. The signal is sent last, and nothing here touches the tile after the slots have
// run.
void TAIBarFra::mouseReleaseEvent(QMouseEvent *e)
{
    QFrame::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void TAIBarFra::enterEvent(QEnterEvent *e)
{
    imgMember1->show();
    QFrame::enterEvent(e);
}

void TAIBarFra::leaveEvent(QEvent *e)
{
    imgMember1->hide();
    QFrame::leaveEvent(e);
}

// ---------------------------------------------------------------------------------------------
// TMainWinFrm: construction

TMainWinFrm::TMainWinFrm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    MainWinFrm = this;
    setObjectName(QStringLiteral("MainWinFrm"));
    setWindowTitle(QStringLiteral("VORN 中医馆智能工作站"));
    Gui::fill(this, Gui::winColor(kWinColor));
    // A provisional size until Init. The window is still hidden, so Qt holds the resize event back
    // until the show, and resizeEvent does not run while its widgets are unbuilt.
    resize(1280, 800);

    // Siblings stack in the order they are created, so the loading and search panels, made after
    // the pages, lie above them.
    buildTop();
    buildPages();
    buildLoadPanel();
    buildSearchPanel();
    buildMenu();

    // Fires once, 10 ms after Init starts it, so its work begins from the event loop and not
    // inside the show event.
    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setSingleShot(true);
    tmr1->setInterval(10);
    connect(tmr1, &QTimer::timeout, this, &TMainWinFrm::tmr1Timer);

    MainWinPages::installDefaults();
    // Dict is handed the address of a member, so that source lives no longer than this window.
    Dict.setSource(&m_dictSource);
}

TMainWinFrm::~TMainWinFrm()
{
    // Compared first, so that destroying this window does not clear the pointer when another
    // instance has taken it over.
    if (MainWinFrm == this)
        MainWinFrm = nullptr;
    // A start-up worker holds database connections of its own; they close before the window goes.
    for (QFuture<void> &f : m_loads)
        f.waitForFinished();
}

// Creates the title bar's widgets without placing them; layoutTop does that at every resize
// because most positions depend on the window's width.
void TMainWinFrm::buildTop()
{
    pnlTop = new TPanel(QStringLiteral("pnlTop"), this);
    pnlTop->setColors(Gui::winColor(kTopColor), Qt::white);
    // Stands in for the system title bar that a frameless window lacks. Dragging works only at the
    // smaller size; a window filling the work area stays where it is.
    connect(pnlTop, &TPanel::pressed, this, [this](const QPoint &pos) {
        if (m_windowSize == WindowSize::Smaller)
            Gui::startDrag(pnlTop, pos);
    });

    imgLogo = new QLabel(pnlTop);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(Gui::iconPixmap(QStringLiteral("vorn-logo"), 40));
    imgLogo->resize(40, 40);

    lblVersion = new QLabel(QStringLiteral("VORN 中医馆智能工作站"), pnlTop);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QPalette wp = lblVersion->palette();
    wp.setColor(QPalette::WindowText, Qt::white);
    lblVersion->setPalette(wp);

    // Merely the white rounded backdrop of the search box. The edit field and the magnifier are
    // its siblings, not its children, and are made after it so that they lie on top; layoutTop has
    // to move all three together.
    gbs = new QGroupBox(pnlTop);
    gbs->setObjectName(QStringLiteral("gbs"));
    gbs->setStyleSheet(QStringLiteral("QGroupBox#gbs { background: white; border: none; border-radius: 5px; margin: 0; }"));
    edtS = new QLineEdit(pnlTop);
    edtS->setObjectName(QStringLiteral("edtS"));
    edtS->setPlaceholderText(QStringLiteral("症状、证型、中药、方剂"));
    edtS->setFrame(false);
    edtS->setStyleSheet(QStringLiteral("QLineEdit#edtS { background: white; border: none; }"));
    // textChanged also fires when the program changes the text, so the clear in Panel2Click comes
    // back through edtSChange.
    connect(edtS, &QLineEdit::textChanged, this, &TMainWinFrm::edtSChange);
    // Lets eventFilter offer each key press to searchKey before the line edit handles it.
    edtS->installEventFilter(this);
    imgS = new QLabel(pnlTop);
    imgS->setObjectName(QStringLiteral("imgS"));
    imgS->setPixmap(Gui::tinted(Gui::icon(QStringLiteral("edit-find")), 20, QColor(120, 124, 130)));
    imgS->resize(20, 20);

    imgSet = new QLabel(pnlTop);
    imgSet->setObjectName(QStringLiteral("imgSet"));
    imgSet->setToolTip(QStringLiteral("查看帮助说明"));
    imgSet->setPixmap(Gui::tinted(Gui::icon(QStringLiteral("application-menu")), 24, Qt::white));
    imgSet->resize(24, 24);
    imgSet->setCursor(Qt::PointingHandCursor);
    imgSet->installEventFilter(this);
    lblSet = new TPanel(QStringLiteral("lblSet"), pnlTop, QStringLiteral("功能菜单"));
    lblSet->setColors(Gui::winColor(kTopColor), Qt::white);
    lblSet->setCursor(Qt::PointingHandCursor);
    connect(lblSet, &TPanel::clicked, this, &TMainWinFrm::imgSetClick);
    connect(lblSet, &TPanel::mouseEntered, this, [this] { lblSet->setColors(QColor(), Gui::winColor(16776960)); });
    connect(lblSet, &TPanel::mouseLeft, this, [this] { lblSet->setColors(QColor(), Qt::white); });

    // The connected lambdas copy the button pointer and the hover colour, because the locals of
    // this helper are gone by the time the mouse signals arrive. A null icon leaves the button
    // without a picture.
    auto winButton = [this](const char *name, const QIcon &picture, bool isClose) {
        auto *b = new TPanel(QString::fromLatin1(name), pnlTop);
        b->setColors(Gui::winColor(kTopColor), Qt::white);
        if (!picture.isNull())
            b->setPixmap(Gui::tinted(picture, 16, Qt::white));
        const QColor hover = isClose ? Gui::winColor(255) : Gui::winColor(kHoverGrey);
        connect(b, &TPanel::mouseEntered, this, [b, hover] { b->setColors(hover); });
        connect(b, &TPanel::mouseLeft, this, [b] { b->setColors(Gui::winColor(kTopColor)); });
        return b;
    };
    pnlMin = winButton("pnlMin", Gui::icon(QStringLiteral("window-minimize")), false);
    // Gets no picture of its own, since it carries two labels that take turns with the window's
    // size.
    pnlMAx = winButton("pnlMAx", QIcon(), false);
    pnlClose = winButton("pnlClose", Gui::icon(QStringLiteral("edit-delete-remove")), true);
    connect(pnlMin, &TPanel::clicked, this, &TMainWinFrm::pnlMinClick);
    connect(pnlMAx, &TPanel::clicked, this, &TMainWinFrm::pnlMAxClick);
    connect(pnlClose, &TPanel::clicked, this, &TMainWinFrm::pnlCloseClick);

    auto maxPicture = [this](const char *name, const QIcon &picture) {
        auto *l = new QLabel(pnlMAx);
        l->setObjectName(QString::fromLatin1(name));
        l->setPixmap(Gui::tinted(picture, 16, Qt::white));
        l->resize(16, 16);
        // Without this the label would take the mouse in the middle of the button, and clicks and
        // hovering there would not reach pnlMAx.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        return l;
    };
    imgMax = maxPicture("imgMax", Gui::icon(QStringLiteral("window-maximize")));
    imgNoraml = maxPicture("imgNoraml", Gui::icon(QStringLiteral("window-restore")));
    // The picture shows what a click will do: restore while the window fills the work area,
    // maximize while it is smaller. Init fills the work area, so the restore picture is the one to
    // begin with.
    imgMax->hide();
}

void TMainWinFrm::buildPages()
{
    pgMain = new QTabWidget(this);
    pgMain->setObjectName(QStringLiteral("pgMain"));
    // Pages change only under program control.
    pgMain->tabBar()->hide();
    pgMain->setDocumentMode(true);
    // The object name matters: sheet() finds a page by it when openEntry places a form. The tab
    // text stays empty because the tab bar is hidden. addTab gives the page to pgMain, hence no
    // parent here.
    auto page = [this](const char *name) {
        auto *w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        Gui::fill(w, QColor(236, 239, 243));
        pgMain->addTab(w, QString());
        return w;
    };
    tsAI = page("tsAI");
    tsHome = page("tsHome");
    tsCustomer = page("tsCustomer");
    tsRegList = page("tsRegList");
    tsFee = page("tsFee");
    tsPharmacy = page("tsPharmacy");
    pgMain->setCurrentWidget(tsAI);

    // The order is fixed by use: position i becomes ArrBar[i], and the connections below tie each
    // index to its own handler. Reordering the table alone would make a tile open another tile's
    // entry.
    const struct {
        const char *name;
        const char *caption;
        QIcon icon;
    } tiles[] = {
        {"AIBarFra0", "客户", Gui::icon(QStringLiteral("system-users"))},
        {"AIBarFra1", "诊疗", Gui::icon(QStringLiteral("view-pim-tasks"))},
        {"AIBarFra2", "收费", Gui::icon(QStringLiteral("wallet-open"))},
        {"AIBarFra3", "药房管理", Gui::icon(QStringLiteral("vorn-pharmacy"))},
        {"AIBarFra4", "员工管理", Gui::icon(QStringLiteral("user-group-properties"))},
        {"AIBarFra5", "价格维护", Gui::icon(QStringLiteral("tag"))},
    };
    for (int i = 0; i < 6; ++i) {
        ArrBar[size_t(i)] = new TAIBarFra(QString::fromLatin1(tiles[i].name), QString::fromUtf8(tiles[i].caption),
                                          tiles[i].icon, tsHome);
    }
    connect(ArrBar[0], &TAIBarFra::clicked, this, &TMainWinFrm::AIBarFra0Click);
    connect(ArrBar[1], &TAIBarFra::clicked, this, &TMainWinFrm::AIBarFra1Click);
    connect(ArrBar[2], &TAIBarFra::clicked, this, &TMainWinFrm::AIBarFra2Click);
    connect(ArrBar[3], &TAIBarFra::clicked, this, &TMainWinFrm::AIBarFra3Click);
    connect(ArrBar[4], &TAIBarFra::clicked, this, &TMainWinFrm::AIBarFra4Click);
    connect(ArrBar[5], &TAIBarFra::clicked, this, &TMainWinFrm::AIBarFra5Click);
}

// A 298 x 193 box that starts hidden, with a progress line at the top and one clickable line for
// each kind of data that can be read again.
void TMainWinFrm::buildLoadPanel()
{
    pnlLoadData = new QWidget(this);
    pnlLoadData->setObjectName(QStringLiteral("pnlLoadData"));
    Gui::fill(pnlLoadData, Gui::winColor(kWinColor));
    pnlLoadData->resize(298, 193);
    pnlLoadData->hide();

    QPalette white = pnlLoadData->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    lblProUpt = new QLabel(pnlLoadData);
    lblProUpt->setObjectName(QStringLiteral("lblProUpt"));
    lblProUpt->setPalette(white);
    lblProUpt->setGeometry(20, 25, 250, 24);

    auto retry = [this](const char *name, const QString &text, int top) {
        auto *l = new TPanel(QString::fromLatin1(name), pnlLoadData, text);
        l->setColors(Gui::winColor(kWinColor), Qt::white);
        l->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        l->setGeometry(40, top, 240, 26);
        l->setCursor(Qt::PointingHandCursor);
        return l;
    };
    lblReBaseData = retry("lblReBaseData", QStringLiteral("读取基础词条"), 70);
    lblReHerb = retry("lblReHerb", QStringLiteral("读取中药数据"), 105);
    lblAI = retry("lblAI", QStringLiteral("读取辅助诊断数据"), 140);
    connect(lblReBaseData, &TPanel::clicked, this, &TMainWinFrm::lblReBaseDataClick);
    connect(lblReHerb, &TPanel::clicked, this, &TMainWinFrm::lblReHerbClick);
    connect(lblAI, &TPanel::clicked, this, &TMainWinFrm::lblAIClick);

    pnlLoadClose = new TPanel(QStringLiteral("pnlLoadClose"), pnlLoadData);
    pnlLoadClose->setColors(Gui::winColor(kWinColor), Qt::white);
    pnlLoadClose->setPixmap(Gui::tinted(Gui::icon(QStringLiteral("edit-delete-remove")), 14, Qt::white));
    // 298 - 35 = 263 puts the button flush with the panel's right edge; it has to follow if the
    // panel's width changes.
    pnlLoadClose->setGeometry(298 - 35, 0, 35, 30);
    connect(pnlLoadClose, &TPanel::clicked, this, &TMainWinFrm::pnlLoadCloseClick);
    connect(pnlLoadClose, &TPanel::mouseEntered, this, [this] { pnlLoadClose->setColors(Gui::winColor(255)); });
    connect(pnlLoadClose, &TPanel::mouseLeft, this, [this] { pnlLoadClose->setColors(Gui::winColor(kWinColor)); });
}

// The panel is a child of the window and not a popup, so showing it does not take the focus from
// the search box.
void TMainWinFrm::buildSearchPanel()
{
    pnlS1 = new QWidget(this);
    pnlS1->setObjectName(QStringLiteral("pnlS1"));
    Gui::fill(pnlS1, Qt::white);
    pnlS1->resize(380, 445);
    pnlS1->hide();

    Panel2 = new TPanel(QStringLiteral("Panel2"), pnlS1);
    Panel2->setColors(Qt::white, QColor(80, 80, 80));
    Panel2->setPixmap(Gui::tinted(Gui::icon(QStringLiteral("edit-delete-remove")), 14, QColor(80, 80, 80)));
    Panel2->setCursor(Qt::PointingHandCursor);
    Panel2->setGeometry(380 - 30, 0, 30, 24);
    connect(Panel2, &TPanel::clicked, this, &TMainWinFrm::Panel2Click);

    lblSNote = new QLabel(pnlS1);
    lblSNote->setObjectName(QStringLiteral("lblSNote"));
    lblSNote->setWordWrap(true);
    lblSNote->setAlignment(Qt::AlignCenter);
    lblSNote->setGeometry(20, 30, 340, 60);
    QPalette np = lblSNote->palette();
    np.setColor(QPalette::WindowText, QColor(100, 100, 100));
    lblSNote->setPalette(np);
    lblSNote->hide();

    sbS = new QScrollArea(pnlS1);
    sbS->setObjectName(QStringLiteral("sbS"));
    sbS->setFrameShape(QFrame::NoFrame);
    // The keys stay with the search box while the user walks the rows.
    sbS->setFocusPolicy(Qt::NoFocus);
    sbS->setGeometry(0, 24, 380, 445 - 24);
    auto *inner = new QWidget;
    Gui::fill(inner, Qt::white);
    // Allows 37 px a row, 35 for the row and 2 for the gap that Init leaves. At that height the
    // tenth row starts at 2 + 9 * 37 = 335 and ends at 370, inside the 380 reserved.
    inner->resize(370, 10 * 37 + 10);
    // Ten rows are made once and reused for every search; edtSChange fills and shows as many as it
    // has results for. The same limit of 10 is written into Init, edtSChange and searchKey.
    for (int i = 0; i < 10; ++i) {
        auto *row = new TSearchModFra(QStringLiteral("SearchModFra%1").arg(i + 1), inner);
        ArrSearchMod[size_t(i)] = row;
        // The role is read when the signal arrives, not when it is connected, since setUser can
        // run after the window is built. The hook is likewise fetched at that moment, and nothing
        // happens while none is set.
        connect(row, &TSearchModFra::personalFormulas, this, [this](const QString &id, const QString &name) {
            // Only a doctor with the consultation open sees the clinic's own formulas.
            if (role != Roles::kDoctor)
                return;
            if (auto hook = MainWinPages::personalFormulaHook.get())
                hook(*this, id, name);
        });
    }
    // The scroll area becomes the owner of the inner widget and, through it, of the rows.
    sbS->setWidget(inner);
}

// Builds the menu once; imgSetClick pops it up. An item's text also serves as the name of its
// right, because powerCaption returns the text of an action, so a caption is not free to change.
void TMainWinFrm::buildMenu()
{
    pm = new QMenu(this);
    pm->setObjectName(QStringLiteral("pm"));
    auto add = [](QMenu *m, const char *name, const QString &text) {
        QAction *a = m->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    N2 = add(pm, "N2", QStringLiteral("门诊日志"));
    pm->addSeparator();
    N4 = add(pm, "N4", QStringLiteral("诊疗/理疗"));
    pm->addSeparator();
    N9 = add(pm, "N9", QStringLiteral("收费"));
    N10 = add(pm, "N10", QStringLiteral("药房管理"));
    N11 = add(pm, "N11", QStringLiteral("客户资料 "));
    pm->addSeparator();
    N13 = add(pm, "N13", QStringLiteral("数据备份"));
    pm->addSeparator();
    QMenu *data = pm->addMenu(QStringLiteral("数据维护"));
    data->setObjectName(QStringLiteral("mnuData"));
    // A submenu appears in its parent through this action; keeping it gives the submenu a handle
    // by which it can be shown or hidden as a whole.
    N15 = data->menuAction();
    N15->setObjectName(QStringLiteral("N15"));
    nExp1 = add(data, "nExp1", QStringLiteral("经验收集"));
    N16 = add(data, "N16", QStringLiteral("价格维护"));
    mnuKnowledge = pm->addMenu(QStringLiteral("知识库维护"));
    mnuKnowledge->setObjectName(QStringLiteral("mnuKnowledge"));
    N27 = mnuKnowledge->menuAction();
    N27->setObjectName(QStringLiteral("N27"));
    // Hidden until setUser finds a manager, so nobody sees it before signing in.
    N27->setVisible(false);
    N23 = add(mnuKnowledge, "N23", QStringLiteral("名医验方维护"));
    nOpeUpt = add(mnuKnowledge, "nOpeUpt", QStringLiteral("针灸方案维护"));
    nAcuUpt = add(mnuKnowledge, "nAcuUpt", QStringLiteral("穴位维护"));
    connect(nOpeUpt, &QAction::triggered, this, &TMainWinFrm::nOpeUptClick);
    connect(nAcuUpt, &QAction::triggered, this, &TMainWinFrm::nAcuUptClick);
    nHerbUpt = add(mnuKnowledge, "nHerbUpt", QStringLiteral("中药维护"));
    nQKFDb = add(mnuKnowledge, "nQKFDb", QStringLiteral("专科验方"));
    pm->addSeparator();
    nUser1 = add(pm, "nUser1", QStringLiteral("员工管理"));
    pm->addSeparator();
    QMenu *other = pm->addMenu(QStringLiteral("其他"));
    other->setObjectName(QStringLiteral("mnuOther"));
    N17 = other->menuAction();
    N17->setObjectName(QStringLiteral("N17"));
    N19 = add(other, "N19", QStringLiteral("帮助"));
    other->addSeparator();
    N20 = add(other, "N20", QStringLiteral("修改密码"));
    other->addSeparator();
    N21 = add(other, "N21", QStringLiteral("医疗机构"));
    // Starts empty; setUser writes the shop and the user's name into it.
    nUser = add(other, "nUser", QString());
    other->addSeparator();
    N22 = add(other, "N22", QStringLiteral("处方打印字体设置"));
    N18 = add(pm, "N18", QStringLiteral("更新AI数据"));

    connect(N2, &QAction::triggered, this, &TMainWinFrm::N2Click);
    connect(N4, &QAction::triggered, this, &TMainWinFrm::N4Click);
    connect(N9, &QAction::triggered, this, &TMainWinFrm::N9Click);
    connect(N10, &QAction::triggered, this, &TMainWinFrm::N10Click);
    connect(N11, &QAction::triggered, this, &TMainWinFrm::N11Click);
    connect(N13, &QAction::triggered, this, &TMainWinFrm::N13Click);
    connect(nExp1, &QAction::triggered, this, &TMainWinFrm::nExp1Click);
    connect(N23, &QAction::triggered, this, &TMainWinFrm::N23Click);
    // These two go through openKnowledgeEditor, as the other items of this submenu do, so the
    // manager test applies to them as well.
    connect(nHerbUpt, &QAction::triggered, this, [this] { openKnowledgeEditor(MainWinPages::Entry::HerbEditor, nHerbUpt); });
    connect(nQKFDb, &QAction::triggered, this, [this] { openKnowledgeEditor(MainWinPages::Entry::ClassicLibrary, nQKFDb); });
    connect(N16, &QAction::triggered, this, &TMainWinFrm::N16Click);
    connect(nUser1, &QAction::triggered, this, &TMainWinFrm::nUser1Click);
    connect(N19, &QAction::triggered, this, &TMainWinFrm::N19Click);
    connect(N20, &QAction::triggered, this, &TMainWinFrm::N20Click);
    connect(N21, &QAction::triggered, this, &TMainWinFrm::N21Click);
    connect(N22, &QAction::triggered, this, &TMainWinFrm::N22Click);
    connect(N18, &QAction::triggered, this, &TMainWinFrm::N18Click);
}

// ---------------------------------------------------------------------------------------------
// Layout

void TMainWinFrm::layoutTop()
{
    // The title is laid out from the left and the buttons and menu from the right; the search box
    // gets what remains between them. Each step reads positions set just before it, so the order
    // of the lines matters.
    const int h = 55;
    pnlTop->setGeometry(0, 0, width(), h);
    imgLogo->move(10, (h - imgLogo->height()) / 2);
    QFont f = lblVersion->font();
    f.setPointSize(12);
    lblVersion->setFont(f);
    lblSet->setFont(f);
    // Must follow the font change, as the label's width decides where the search box may begin.
    lblVersion->adjustSize();
    lblVersion->move(imgLogo->x() + imgLogo->width() + 10, (h - lblVersion->height()) / 2);

    // The buttons are chained from the right edge: in a window 1280 px wide they start at 1235,
    // 1190 and 1145.
    pnlClose->setGeometry(width() - 45, 0, 45, h);
    pnlMAx->setGeometry(pnlClose->x() - 45, 0, 45, h);
    pnlMin->setGeometry(pnlMAx->x() - 45, 0, 45, h);
    imgMax->move((45 - 16) / 2, (h - 16) / 2);
    imgNoraml->move((45 - 16) / 2, (h - 16) / 2);

    lblSet->adjustSize();
    lblSet->resize(lblSet->width() + 6, 30);
    lblSet->move(pnlMin->x() - 20 - lblSet->width(), (h - lblSet->height()) / 2);
    imgSet->move(lblSet->x() - imgSet->width() - 4, (h - imgSet->height()) / 2);

    // The search group takes the room between title and menu, at most 300 px.
    const int gh = 32;
    // The free width between title and menu icon, less 30 px of air on each side. With the title
    // ending at 250 and the icon at 1000 it is 970 - 280 = 690, and the box takes its full 300.
    const int room = imgSet->x() - 30 - (lblVersion->x() + lblVersion->width() + 30);
    // The lower bound holds even when there is less room than that, so the box never shrinks below
    // 140 px.
    const int gw = qBound(140, room, 300);
    // Centred on the window if that keeps clear of the title, otherwise moved right. The next line
    // then pulls it back from the menu icon and has the last word when both cannot be met. In the
    // example (1280 - 300) / 2 = 490 satisfies both.
    int gx = qMax(lblVersion->x() + lblVersion->width() + 30, (width() - gw) / 2);
    gx = qMin(gx, imgSet->x() - gw - 30);
    gbs->setGeometry(gx, (h - gh) / 2, gw, gh);
    gbs->setMask(Gui::roundRegion(0, 0, gw, gh, 5));
    imgS->move(gx + 8, (h - imgS->height()) / 2);
    // The field starts 8 + 20 + 6 = 34 px into the box and is 42 px narrower than it, which leaves
    // 8 px at the right. A 300 px box holds a field of 258.
    edtS->setGeometry(imgS->x() + imgS->width() + 6, (h - 24) / 2, gw - imgS->width() - 22, 24);
    // The result panel hangs 2 px below the title bar, in line with the box, and moves along with
    // it.
    pnlS1->move(gbs->x(), pnlTop->height() + 2);
}

void TMainWinFrm::resizeEvent(QResizeEvent *e)
{
    // Init calls this function with a null event, so e may be passed on to the base class, which
    // does nothing with it, but must not be read here.
    QWidget::resizeEvent(e);
    layoutTop();
    pgMain->setGeometry(0, pnlTop->height(), width(), height() - pnlTop->height());
    // Tiles centred on the page area, in one row where the screen allows, else wrapped.
    const int tw = 180, th = 120, gap = 15;
    // n tiles need n * 195 - 15 px, hence the gap added before dividing; 20 px are kept for the
    // margins. A page 1280 px wide gives 1275 / 195 = 6 in one row, one of 1000 px gives 995 / 195
    // = 5.
    const int perRow = qBound(1, (pgMain->width() - 20 + gap) / (tw + gap), 6);
    // Rounds up: with five in a row, (6 + 4) / 5 = 2 rows.
    const int rows = (6 + perRow - 1) / perRow;
    const int blockH = rows * th + (rows - 1) * gap;
    int top = qMax(10, (pgMain->height() - blockH) / 2);
    for (int i = 0; i < 6; ++i) {
        TAIBarFra *t = ArrBar[size_t(i)];
        if (!t)
            continue;
        // The last row may be short and is centred by itself. With five in a row the sixth tile
        // stands alone: 6 - 1 * 5 = 1, and on a 1000 px page it starts at (1000 - 180) / 2 = 410.
        const int inRow = qMin(perRow, 6 - (i / perRow) * perRow);
        const int left0 = qMax(10, (pgMain->width() - inRow * tw - (inRow - 1) * gap) / 2);
        t->move(left0 + (i % perRow) * (tw + gap), top + (i / perRow) * (th + gap));
    }
    // A hidden panel is not moved, so whoever shows it has to place it first.
    if (pnlLoadData->isVisible())
        pnlLoadData->move(pgMain->x() + (pgMain->width() - pnlLoadData->width()) / 2,
                          pgMain->y() + (pgMain->height() - pnlLoadData->height()) / 2);
}

// Fills the screen by plain geometry instead of the system's maximized state, so m_windowSize is
// the only record of it. The flag and the two pictures have to change together.
void TMainWinFrm::fillWorkArea()
{
    setGeometry(workArea());
    m_windowSize = WindowSize::Filled;
    imgMax->hide();
    imgNoraml->show();
}

// Runs once, on the first show. The rows are initialised before their heights are used to stack
// them, and the tiles before resizeEvent places them.
void TMainWinFrm::Init()
{
    fillWorkArea();
    for (TSearchModFra *row : ArrSearchMod) {
        row->Init();
        row->hide();
    }
    for (int i = 0; i < 10; ++i)
        ArrSearchMod[size_t(i)]->move(5, 2 + i * (ArrSearchMod[size_t(i)]->height() + 2));
    for (TAIBarFra *t : ArrBar)
        t->Init();
    layoutTop();
    // Called directly because setting a geometry of unchanged size sends no resize event, and the
    // tiles still have to be placed after their Init.
    resizeEvent(nullptr);
    tmr1->start();
    pnlS1->move(gbs->x(), pnlTop->height() + 2);
    // A mask keeps the size it was made for; this panel's size is fixed, so once is enough.
    pnlLoadData->setMask(Gui::roundRegion(0, 0, pnlLoadData->width(), pnlLoadData->height(), 10));
}

void TMainWinFrm::FormShow()
{
    Init();
}

// Show events come again, for instance after the window was minimized. The flag keeps those from
// running Init, which would undo a size the user chose and start the timer again.
void TMainWinFrm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// ---------------------------------------------------------------------------------------------
// User

void TMainWinFrm::setUser(const SignedInUser &u)
{
    // Only stores the values. Rights and role are read at the moment of each click, so a new user
    // takes effect for the next entry opened, while forms already open are not touched here.
    ShopId = u.shopId;
    ShopName = u.shopName;
    nUser->setText(u.shopName + QStringLiteral("/") + u.name);
    UserName = u.name;
    UserId = u.id;
    Power = u.power;
    role = u.role;
    // Hides only the menu; openKnowledgeEditor tests the role itself.
    N27->setVisible(role == Roles::kManager);
}

// Uses the ShopId stored by setUser, so it has to come after it.
void TMainWinFrm::GetDrInfo()
{
    Dict.GetDrInfo(ShopId);
}

// Works only while a data module is current, because the cipher belongs to it. Without one the
// result is empty and ok, if given, is set to false. Callers should look at ok, since the function
// shows no message itself.
QString TMainWinFrm::EnCrypt(const QString &val, bool *ok)
{
    if (TDMServer *dm = TDMServer::current())
        return dm->cipher().EnCrypt(val, ok);
    if (ok)
        *ok = false;
    return {};
}

// The counterpart of EnCrypt, with the same dependence on the data module and the same result
// without it.
QString TMainWinFrm::DeCrypt(const QString &enstr, bool *ok)
{
    if (TDMServer *dm = TDMServer::current())
        return dm->cipher().DeCrypt(enstr, ok);
    if (ok)
        *ok = false;
    return {};
}

// ---------------------------------------------------------------------------------------------
// Shared helpers

void TMainWinFrm::ShowMessage(const QString &msg)
{
    // Goes through whatever Interaction object is current, so replacing that object changes how
    // messages reach the user.
    Interaction::current().showMessage(msg);
}

// The mask is cut to the panel's present size and does not follow later changes; call it again
// after a resize or part of the panel stays cut off.
void TMainWinFrm::SetPnlRgn(QWidget *pnl)
{
    if (pnl)
        pnl->setMask(Gui::roundRegion(0, 0, pnl->width(), pnl->height(), 5));
}

// Starts at 1,1, so the outermost pixels at the top and left are cut away along with the corners.
void TMainWinFrm::SetCbbRgn(QComboBox *cbb)
{
    if (cbb)
        cbb->setMask(Gui::roundRegion(1, 1, cbb->width(), cbb->height(), 5));
}

// A notice switched by tag: 0 shows it, anything else hides it. An empty text keeps the one shown
// last.
void TMainWinFrm::SetPBM(QLabel *pnl, const QString &tit, int tag)
{
    if (!pnl)
        return;
    if (tag != 0) {
        pnl->hide();
        return;
    }
    if (!tit.isEmpty())
        pnl->setText(tit);
    pnl->show();
    pnl->raise();
    // Paints at once rather than on the next turn of the event loop, so the notice can be seen
    // even if the caller goes straight on to long work.
    pnl->repaint();
}

void TMainWinFrm::SetPnlBtnBgColor(TPanel *pnl, int tag)
{
    if (pnl)
        pnl->setColors(Gui::winColor(tag == 1 ? Gui::kBlueHover : Gui::kBlue));
}

// Turns the column widths into the text that SetSgCol can read back; a null grid gives the text
// for an empty list.
QString TMainWinFrm::GetSgCol(const QTableWidget *sg)
{
    QList<int> widths;
    if (sg)
        for (int c = 0; c < sg->columnCount(); ++c)
            widths << sg->columnWidth(c);
    return ColWidthList::format(widths);
}

// An empty text leaves the grid as it is. The present widths go into the merge along with the
// saved text, and the loop is bounded by both counts, so a list of another length than the grid's
// cannot address a column that does not exist.
void TMainWinFrm::SetSgCol(const QString &col, QTableWidget *sg)
{
    if (!sg || col.isEmpty())
        return;
    QList<int> current;
    for (int c = 0; c < sg->columnCount(); ++c)
        current << sg->columnWidth(c);
    const QList<int> widths = ColWidthList::apply(current, col);
    for (int c = 0; c < widths.size() && c < sg->columnCount(); ++c)
        sg->setColumnWidth(c, widths.at(c));
}

void TMainWinFrm::ClearSg(QTableWidget *sg, int rc)
{
    ::ClearSg(sg, rc);
}

// The leading :: in the body picks the free function; without it the member would call itself
// endlessly. The same holds for ClearSg above.
bool TMainWinFrm::ChkChr(const QString &txt)
{
    return ::ChkChr(txt);
}

// Copies the grid into plain rows and hands them to ExcelExport, whose result it returns. Hidden
// rows and columns are exported too, and a null grid passes on an empty list.
bool TMainWinFrm::ToExcel(const QString &sfilename, const QTableWidget *sg)
{
    QList<QStringList> rows;
    if (sg) {
        // isHidden tells whether the header itself was switched off. isVisible would also be false
        // while the grid's page is not showing, and the titles would then be lost.
        if (sg->horizontalHeader() && !sg->horizontalHeader()->isHidden()) {
            QStringList title;
            for (int c = 0; c < sg->columnCount(); ++c) {
                const QTableWidgetItem *h = sg->horizontalHeaderItem(c);
                title << (h ? h->text() : QString());
            }
            rows << title;
        }
        for (int r = 0; r < sg->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < sg->columnCount(); ++c) {
                const QTableWidgetItem *it = sg->item(r, c);
                // Cells without an item become empty strings, so later values keep their columns.
                row << (it ? it->text() : QString());
            }
            rows << row;
        }
    }
    // Override cursors form a stack, so every call with true needs one with false to follow, or
    // the wait cursor stays.
    return ExcelExport::exportRows(sfilename, rows, [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

// ---------------------------------------------------------------------------------------------
// Rights

QString TMainWinFrm::powerCaption(QObject *obj)
{
    // Finds the text that names the right for a clicked object. The tests run from special to
    // general, because tiles, group boxes and labels are all widgets; with the QWidget test first
    // the others would never be reached. An object of no known kind gives an empty string.
    if (!obj)
        return {};
    if (auto *a = qobject_cast<QAction *>(obj))
        return a->text();
    if (auto *tile = qobject_cast<TAIBarFra *>(obj))
        return tile->caption();
    // The picture and caption labels inside a tile stand for the tile. This has to come before the
    // label test, which would take the picture's own tool tip.
    if (auto *tile = qobject_cast<TAIBarFra *>(obj->parent()))
        return tile->caption();
    if (auto *gb = qobject_cast<QGroupBox *>(obj))
        return gb->toolTip();
    if (auto *lbl = qobject_cast<QLabel *>(obj)) {
        // A picture has no text to go by, so its tool tip serves, or that of the group box it sits
        // in. A text label inside a group box gives its own tool tip, and elsewhere its text.
        const bool image = !lbl->pixmap().isNull();
        if (auto *gb = qobject_cast<QGroupBox *>(obj->parent()))
            return image ? gb->toolTip() : lbl->toolTip();
        return image ? lbl->toolTip() : lbl->text();
    }
    if (auto *w = qobject_cast<QWidget *>(obj)) {
        // A tab sheet: its tab's text.
        if (auto *stack = qobject_cast<QStackedWidget *>(w->parent()))
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parent()))
                return tabs->tabText(tabs->indexOf(w));
        return w->windowTitle();
    }
    return {};
}

bool TMainWinFrm::ChkPower(QObject *obj) const
{
    QString caption = powerCaption(obj);
    // The tile's short caption is translated into the name used by the rights list. The menu item
    // N4 has a longer caption and passes through unchanged.
    if (caption == QStringLiteral("诊疗"))
        caption = PowerList::kTreatment;
    return PowerList::allows(Power, caption);
}

// ---------------------------------------------------------------------------------------------
// Navigation

QWidget *TMainWinFrm::sheet(const QString &name) const
{
    // Searches all levels below pgMain, so a widget deep inside a form could answer to the name
    // too; page names should stay unique. An unknown name gives null.
    return pgMain->findChild<QWidget *>(name);
}

QWidget *TMainWinFrm::form(const QString &className) const
{
    // Registered forms come first, as this is cheaper and also settles which one is meant if
    // several share a class.
    if (QWidget *w = m_forms.value(className))
        return w;
    // Forms created elsewhere carry their class name in their meta-object.
    const QByteArray cn = className.toLatin1();
    // Takes the first widget whose class name matches exactly. The name comes from the
    // meta-object, so a class without Q_OBJECT would report that of its base class.
    for (QWidget *w : QApplication::allWidgets())
        if (qstrcmp(w->metaObject()->className(), cn.constData()) == 0)
            return w;
    return nullptr;
}

// Registers a form made elsewhere, replacing any earlier one of that class. openEntry then finds
// it and skips both the factory and the placing, so the form must already sit where it belongs.
void TMainWinFrm::noteForm(const QString &className, QWidget *f)
{
    m_forms.insert(className, f);
}

// Returns true once the form is shown and false if the right is missing or no form can be made; in
// both of those cases the user has been told. Created tells the open hook a new form from a reused
// one.
bool TMainWinFrm::openEntry(MainWinPages::Entry e, QObject *obj)
{
    using namespace MainWinPages;
    const EntryInfo &in = info(e);
    // An entry with no right named is open to every user.
    if (!in.right.isEmpty()) {
        // If an object is given, its caption decides and in.right only says that a test is needed;
        // without one, in.right itself is looked up.
        const bool allowed = obj ? ChkPower(obj) : PowerList::allows(Power, in.right);
        if (!allowed) {
            ShowMessage(kDenied);
            return false;
        }
    }
    QWidget *f = m_forms.value(in.className);
    bool created = false;
    if (!f) {
        // A missing factory and one that returns null are treated alike. Nothing is stored in that
        // case, so the next click tries again.
        Factory make = factory(in.className);
        f = make ? make(*this) : nullptr;
        if (!f) {
            ShowMessage(Texts::kNotInstalled);
            return false;
        }
        created = true;
        m_forms.insert(in.className, f);
        if (!in.sheet.isEmpty()) {
            QWidget *ts = sheet(in.sheet);
            // buildPages gives the pages no layout, so the first form placed on one adds it,
            // without margins, and any later form shares it.
            auto *lay = qobject_cast<QVBoxLayout *>(ts->layout());
            if (!lay) {
                lay = new QVBoxLayout(ts);
                lay->setContentsMargins(0, 0, 0, 0);
            }
            // Qt::Widget drops window flags, turning a form made as a window into part of the
            // page. Changing the parent also hides it, which is why it needs the show further
            // down.
            f->setParent(ts, Qt::Widget);
            lay->addWidget(f);
        } else if (!f->parent()) {
            // Placed over the main window and kept in front of it by the window manager.
            Gui::ownWindow(f, this);
        }
    }
    if (!in.sheet.isEmpty()) {
        pgMain->setCurrentWidget(sheet(in.sheet));
        // A page made now paints in the next turn, as an event of its own: the click holds the window
        // only as long as making the page takes.
        f->show();
    } else {
        switch (e) {
        case Entry::Staff:
        case Entry::Prices:
            // One form in two roles; which tabs it shows is set by its open hook.
            if (auto *dlg = qobject_cast<TBaseFrm *>(f))
                dlg->setTitle(e == Entry::Staff ? QStringLiteral("员工管理") : QStringLiteral("收费项目价格维护"));
            break;
        case Entry::Password:
        case Entry::Clinic: {
            // Both small forms open below the title bar near the right edge. For a window at 0
            // with a width of 1280, right() is 1279, so a form 400 px wide starts at 1279 - 400 -
            // 5 = 874.
            const QRect g = frameGeometry();
            f->move(g.right() - f->width() - 5, g.top() + pnlTop->height());
            break;
        }
        default:
            break;
        }
        // A form already open may lie behind others or have lost the focus; raising and activating
        // bring it back, so a second click is never without effect.
        f->show();
        f->raise();
        f->activateWindow();
        // The mask depends on the form's size, so it is made anew at every opening.
        if (e == Entry::Staff || e == Entry::Prices)
            Gui::setRoundMask(f, Gui::roundRegion(0, 0, f->width(), f->height(), 10));
    }
    // The form's own folder decides what opening it does (start its loading timer, pick its tabs...).
    if (OpenHook hook = openHook(e))
        hook(*this, f, created);
    return true;
}

// The handlers pass the object that was clicked, and its caption names the right to test. Two ways
// to one entry, such as AIBarFra1 and N4, are therefore judged by their own captions.
void TMainWinFrm::AIBarFra0Click() { openEntry(MainWinPages::Entry::Customer, ArrBar[0]); }
void TMainWinFrm::AIBarFra1Click() { openEntry(MainWinPages::Entry::WorkList, ArrBar[1]); }
void TMainWinFrm::AIBarFra2Click() { openEntry(MainWinPages::Entry::Fee, ArrBar[2]); }
void TMainWinFrm::AIBarFra3Click() { openEntry(MainWinPages::Entry::Pharmacy, ArrBar[3]); }
void TMainWinFrm::AIBarFra4Click() { openEntry(MainWinPages::Entry::Staff, ArrBar[4]); }
void TMainWinFrm::AIBarFra5Click() { openEntry(MainWinPages::Entry::Prices, ArrBar[5]); }
void TMainWinFrm::N2Click() { openEntry(MainWinPages::Entry::RegLog, N2); }
void TMainWinFrm::N4Click() { openEntry(MainWinPages::Entry::WorkList, N4); }
void TMainWinFrm::N9Click() { openEntry(MainWinPages::Entry::Fee, N9); }
void TMainWinFrm::N10Click() { openEntry(MainWinPages::Entry::Pharmacy, N10); }
void TMainWinFrm::N13Click() { openEntry(MainWinPages::Entry::Backup, N13); }
void TMainWinFrm::nExp1Click() { openEntry(MainWinPages::Entry::Experience, nExp1); }
void TMainWinFrm::N16Click() { openEntry(MainWinPages::Entry::Prices, N16); }
void TMainWinFrm::nUser1Click() { openEntry(MainWinPages::Entry::Staff, nUser1); }
void TMainWinFrm::N20Click() { openEntry(MainWinPages::Entry::Password, N20); }
void TMainWinFrm::N21Click() { openEntry(MainWinPages::Entry::Clinic, N21); }
void TMainWinFrm::N22Click() { openEntry(MainWinPages::Entry::PrintFont, N22); }
void TMainWinFrm::N23Click() { openKnowledgeEditor(MainWinPages::Entry::FormulaTree, N23); }
void TMainWinFrm::nOpeUptClick() { openKnowledgeEditor(MainWinPages::Entry::OpePlans, nOpeUpt); }
void TMainWinFrm::nAcuUptClick() { openKnowledgeEditor(MainWinPages::Entry::Acupoints, nAcuUpt); }

// The knowledge editors of the "知识库维护" menu are the manager's alone.
void TMainWinFrm::openKnowledgeEditor(MainWinPages::Entry e, QObject *obj)
{
    // Tested again although setUser hides the menu, because the handlers can be reached without
    // it. openEntry still applies the entry's own right afterwards.
    if (role != Roles::kManager) {
        ShowMessage(kDenied);
        return;
    }
    openEntry(e, obj);
}

// The focus moves after openEntry, and so after the page's open hook; if the entry is refused it
// stays where it was.
void TMainWinFrm::N11Click()
{
    if (openEntry(MainWinPages::Entry::Customer, N11))
        edtS->setFocus();
}

// Empty both without a data module and when the module has no address, so callers need only one
// test.
QString TMainWinFrm::knowledgeSite() const
{
    if (TDMServer *dm = TDMServer::current())
        return dm->knowledgeSite();
    return {};
}

void TMainWinFrm::N19Click()
{
    const QString site = knowledgeSite();
    if (site.isEmpty()) {
        ShowMessage(QStringLiteral("没有设置知识网站地址，无法打开帮助"));
        return;
    }
    // The path brings its own slash, so the address is expected without one at its end.
    Shell::openUrl(QUrl(site + QStringLiteral("/help.html")));
}

void TMainWinFrm::N18Click()
{
    if (TDMServer *dm = TDMServer::current())
        dm->ReloadData();
}

void TMainWinFrm::imgSetClick()
{
    // Runs before the menu opens, so a hook can still adjust its items.
    if (auto hook = MainWinPages::menuHook.get())
        hook(*this);
    // popup returns at once, unlike exec, so the event filter that calls this is not held up while
    // the menu is open.
    pm->popup(imgSet->mapToGlobal(QPoint(-30, imgSet->height())));
}

bool TMainWinFrm::eventFilter(QObject *o, QEvent *e)
{
    // Returning true keeps the key from the line edit; keys that searchKey declines go on to
    // normal editing.
    if (o == edtS && e->type() == QEvent::KeyPress && searchKey(static_cast<QKeyEvent *>(e)->key()))
        return true;
    // A QLabel has no click signal, so it is watched here. Hovering is enough to open the menu,
    // and the visibility test stops the release that follows from opening it again. The event
    // itself is passed on.
    if (o == imgSet && (e->type() == QEvent::Enter || e->type() == QEvent::MouseButtonRelease)) {
        if (!pm->isVisible())
            imgSetClick();
    }
    return QWidget::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------------
// Quick search

void TMainWinFrm::edtSChange()
{
    // Everything from the previous search is put away first; the selection is an index into the
    // old rows and would point at an unrelated result.
    for (TSearchModFra *row : ArrSearchMod)
        row->hide();
    m_searchSel = -1;
    lblSNote->hide();
    const QString site = knowledgeSite();
    const QuickSearchResult res = Dict.QuickSearch(edtS->text(), site);
    // There are only ten rows, so any results beyond the tenth are not shown.
    for (int i = 0; i < res.rows.size() && i < 10; ++i) {
        const QuickSearchRow &r = res.rows.at(i);
        // Without a site address a page address would be a bare path: the row says so when clicked.
        ArrSearchMod[size_t(i)]->setRow(r.name, r.id, r.types, r.mdTag, site.isEmpty() ? QString() : r.url,
                                        r.caption);
        ArrSearchMod[size_t(i)]->show();
    }
    if (res.matches == 0) {
        // Blanks search nothing and leave the panel out of the way; a real search says why it is empty.
        if (edtS->text().trimmed().isEmpty()) {
            pnlS1->hide();
            return;
        }
        // With no aliases in memory nothing could have matched, so the notice speaks of missing
        // data instead of a fruitless search: not loaded for a doctor, not offered to other roles.
        if (!LstAliases.count())
            lblSNote->setText(role == Roles::kDoctor ? QuickSearch::kMsgNotLoaded
                                                               : QuickSearch::kMsgNotForRole);
        else
            lblSNote->setText(QuickSearch::kMsgNoMatch);
        lblSNote->show();
        lblSNote->raise();
    }
    // A notice needs only its own lines; a list keeps the panel's designed height.
    sbS->setVisible(res.matches > 0);
    // The note's rectangle starts at 30 and is 60 high, so its bottom() is 89 and the panel
    // becomes 109 px high.
    pnlS1->resize(380, res.matches == 0 ? lblSNote->geometry().bottom() + 20 : 445);
    pnlS1->show();
    pnlS1->raise();
}

// Clearing a box that held text runs edtSChange, which puts the old rows away and leaves the panel
// hidden. With an empty box no signal comes, so the hide here is needed.
void TMainWinFrm::Panel2Click()
{
    pnlS1->hide();
    edtS->clear();
}

// Accepts -1 for no selection or the index of an existing row, and does not check the upper bound;
// searchKey limits the index to the rows shown.
void TMainWinFrm::selectSearchRow(int index)
{
    if (m_searchSel >= 0)
        ArrSearchMod[size_t(m_searchSel)]->setSelected(false);
    m_searchSel = index;
    if (index >= 0) {
        ArrSearchMod[size_t(index)]->setSelected(true);
        // Scrolls just as far as needed, with 2 px to spare above and below.
        sbS->ensureWidgetVisible(ArrSearchMod[size_t(index)], 0, 2);
    }
}

// Returns true when the key was used for the result list. While the panel is hidden every key
// belongs to the edit field.
bool TMainWinFrm::searchKey(int key)
{
    if (!pnlS1->isVisible())
        return false;
    int shown = 0;
    // Rows are filled from the top without gaps, so the first hidden one ends the count. When only
    // a notice is showing the count is 0, and the arrows and Enter do nothing.
    while (shown < 10 && ArrSearchMod[size_t(shown)]->isVisibleTo(pnlS1))
        ++shown;
    switch (key) {
    case Qt::Key_Escape:
        Panel2Click();
        return true;
    case Qt::Key_Down:
        // From -1 the first press picks row 0. There is no wrapping: with three rows and the last
        // one chosen, qMin(3, 2) stays at 2.
        if (shown)
            selectSearchRow(qMin(m_searchSel + 1, shown - 1));
        return true;
    case Qt::Key_Up:
        // Stops at the top, and with nothing chosen qMax(-2, 0) picks the first row as well.
        if (shown)
            selectSearchRow(qMax(m_searchSel - 1, 0));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The chosen row, or the first when none was chosen.
        if (shown)
            ArrSearchMod[size_t(qMax(m_searchSel, 0))]->pnlViewClick();
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Window buttons and closing

void TMainWinFrm::pnlMinClick()
{
    showMinimized();
}

void TMainWinFrm::pnlMAxClick()
{
    if (m_windowSize == WindowSize::Filled) {
        // Measured from the whole screen and not the work area, so the smaller window is centred
        // on the screen itself.
        const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry() : workArea();
        // Multiplied before dividing, as 8 / 10 alone is 0 in integers. A 1920 x 1080 screen gives
        // 1536 x 864, placed at 192, 108.
        const int w = screen.width() * 8 / 10;
        const int h = screen.height() * 8 / 10;
        setGeometry(screen.x() + (screen.width() - w) / 2, screen.y() + (screen.height() - h) / 2, w, h);
        // From here on the title bar can be dragged.
        m_windowSize = WindowSize::Smaller;
        imgNoraml->hide();
        imgMax->show();
    } else {
        fillWorkArea();
    }
    // Runs in both cases and after the geometry is set, so the hook sees the new size.
    if (auto hook = MainWinPages::resizeHook.get())
        hook(*this);
}

void TMainWinFrm::pnlCloseClick()
{
    // Goes through closeEvent, so the guard is asked here as it is for any other way of closing.
    close();
}

// Gives one pair for each grid in the settings list. A form never opened, or without that grid,
// yields an empty text in place of widths.
QList<QPair<QString, QString>> TMainWinFrm::columnWidths() const
{
    QList<QPair<QString, QString>> out;
    for (const Settings::ColwGrid &g : Settings::colwGrids()) {
        QString value;
        if (QWidget *f = form(g.form))
            if (auto *sg = f->findChild<QTableWidget *>(g.grid))
                value = GetSgCol(sg);
        out << qMakePair(g.key, value);
    }
    return out;
}

void TMainWinFrm::writeColumnWidths() const
{
    // Errors here are ignored: the widths are a convenience.
    Settings(AppSetup::programDir()).writeAllColWidths(columnWidths());
}

void TMainWinFrm::closeEvent(QCloseEvent *e)
{
    // Once closing has been agreed, further close events are accepted directly: the guard is not
    // asked twice and the widths are not written again.
    if (!m_closing) {
        // A guard that returns false keeps the window open, with nothing changed and the question
        // put again next time. With no guard set, closing goes ahead.
        if (auto guard = MainWinPages::closeGuard.get(); guard && !guard(*this)) {
            e->ignore();
            return;
        }
        // Set before the quit request, so a close event arriving during it already takes the short
        // way.
        m_closing = true;
        Shell::requestQuit();
        // Read while the forms still exist, since the widths are taken from the live grids.
        writeColumnWidths();
    }
    e->accept();
}
