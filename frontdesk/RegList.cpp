/*
 * Runs the front desk's work list: a column of visit cards on the left and the consultation form
 * docked beside it. A click on a view, a picked date range or typed digits ends in GetRegList(),
 * which reads the rows on a worker; showRows() and fillCards() put them on reused cards, a slice a
 * turn, and loadDone() closes the load. Calls that look for a card while a load runs are queued by
 * deferWhileLoading(). The consultation answers through the call-backs set in wireConsultation().
 * Handlers that would replace the open visit ask consultationMayChange() first.
 */
#include "frontdesk/RegList.h"

#include "consultation/WorkListForm.h"
#include "core/GuiParts.h"
#include "core/Clock.h"
#include "core/DataWorker.h"
#include "core/Icons.h"
#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/Roles.h"
#include "core/Texts.h"
#include "core/UDMServer.h"
#include "frontdesk/FrontdeskLinks.h"
#include "frontdesk/MedCmp.h"
#include "frontdesk/MedRcd.h"
#include "frontdesk/PatMod.h"
#include "frontdesk/ReClinic.h"
#include "frontdesk/RegAdd.h"
#include "frontdesk/RegListLogic.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace {
// A guarded pointer, so current() gives null once the form is destroyed. The form constructed last
// is the one it names.
QPointer<TRegListFrm> g_current;
const QColor kBlue(38, 126, 240);
const QColor kBack(236, 239, 243);
constexpr int kLeft = 260;
constexpr int kCardsTop = 150;
constexpr int kCardX = 6;
// The column less the 8-pixel scroll bar: 252 pixels. A 240-pixel card at x 6 ends at 246 and
// stays clear of the bar.
constexpr int kInnerW = kLeft - 8;
const QString &kMissing = Texts::kNotInstalled;

// The consultation form as it stands; null while none is made, or with no consultation installed.
WorkListForm *currentForm()
{
    const auto &forms = WorkListForms::forms.get();
    return forms.current ? forms.current() : nullptr;
}

QString headerText(int n)
{
    return QStringLiteral("查询结果(%1条)").arg(n);
}
} // namespace

TRegListFrm *TRegListFrm::current()
{
    return g_current;
}

TRegListFrm::TRegListFrm(TMainWinFrm &mainWin, QWidget *parent)
    : QWidget(parent)
    , m_main(mainWin)
{
    setObjectName(QStringLiteral("RegListFrm"));
    Gui::fill(this, kBack);
    build();
    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    // Fires once per start. Its slot does the start-up work that needs the finished widgets: the
    // first load and the consultation.
    tmr1->setSingleShot(true);
    tmr1->setInterval(1);
    connect(tmr1, &QTimer::timeout, this, &TRegListFrm::tmr1Timer);
    g_current = this;
}

TRegListFrm::~TRegListFrm()
{
    // A load still running reads files the caller may remove next.
    for (QFuture<void> &f : m_loads)
        f.waitForFinished();
    // The override cursor belongs to the whole application. A load cut off here no longer reaches
    // loadDone(), so the cursor is given back at this point.
    if (m_waitCursor)
        QApplication::restoreOverrideCursor();
    // The consultation lives in tsAI and goes with it; its call-backs must not reach this form after.
    if (WorkListForm *f = currentForm(); f && f->workList.todayView)
        f->workList = WorkListLink{};
}

bool TRegListFrm::doctor() const
{
    // For a role that is neither this nor the therapist's, both questions answer false: today's
    // cards then offer Consult, without the doctor's badge for finished visits.
    return m_main.role == Roles::kDoctor;
}

bool TRegListFrm::therapist() const
{
    return m_main.role == Roles::kTherapist;
}

// Makes the widgets first, connects them next and calls FormShow() last, since that sets the
// calendars, the date caption and the refresh icon. Nothing is read from the database here.
void TRegListFrm::build()
{
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    pnlLeft = new QWidget(this);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    pnlLeft->setFixedWidth(kLeft);
    Gui::fill(pnlLeft, kBack);
    root->addWidget(pnlLeft);

    QFont f = font();
    f.setPointSize(12);

    pnlSearchBox = new QWidget(pnlLeft);
    pnlSearchBox->setObjectName(QStringLiteral("pnlSearchBox"));
    pnlSearchBox->setGeometry(10, 10, 155, 35);
    // The selector names the object, so the border and the white ground stay off the label and the
    // edit inside the box.
    pnlSearchBox->setStyleSheet(
        QStringLiteral("QWidget#pnlSearchBox { background: white; border: 1px solid #c9cbcd; border-radius: 5px; }"));
    auto *imgSearch = new QLabel(pnlSearchBox);
    imgSearch->setObjectName(QStringLiteral("imgSearch"));
    imgSearch->setPixmap(Gui::iconPixmap(QStringLiteral("edit-find"), 16));
    imgSearch->setGeometry(7, 9, 16, 16);
    edtTel = new QLineEdit(pnlSearchBox);
    edtTel->setObjectName(QStringLiteral("edtTel"));
    edtTel->setPlaceholderText(QStringLiteral("手机尾号后4位"));
    edtTel->setFrame(false);
    edtTel->setFont(f);
    edtTel->setGeometry(27, 4, 123, 27);

    pnlDJ = new TPanel(QStringLiteral("pnlDJ"), pnlLeft, QStringLiteral("+ 登记"));
    pnlDJ->setFont(f);
    pnlDJ->setGeometry(170, 10, 80, 35);
    Gui::makeBlueButton(pnlDJ);

    pnlDt = new TPanel(QStringLiteral("pnlDt"), pnlLeft);
    pnlDt->setFont(f);
    pnlDt->setGeometry(10, 55, 240, 35);
    pnlDt->setColors(Qt::white, Qt::black);
    pnlDt->setCursor(Qt::PointingHandCursor);
    pnlDt->setIndent(12);
    imgDt = new QLabel(pnlDt);
    imgDt->setObjectName(QStringLiteral("imgDt"));
    imgDt->setPixmap(Gui::iconPixmap(QStringLiteral("view-calendar"), 20));
    imgDt->setGeometry(210, 7, 20, 20);
    // Lets a click on the icon fall through to pnlDt, so the whole field opens the date picker.
    imgDt->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto viewLabel = [this, &f](const char *name, const QString &text, const QString &hint, int x) {
        auto *l = new TPanel(QString::fromLatin1(name), pnlLeft, text);
        l->setFont(f);
        l->setToolTip(hint);
        l->setCursor(Qt::PointingHandCursor);
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(x, 108, 76, 28);
        l->setColors(kBack, Qt::black);
        return l;
    };
    // Room for the refresh icon right after each label.
    lblToday = viewLabel("lblToday", QStringLiteral("今日客户"), QStringLiteral("今日就诊/理疗客户"), 6);
    lblLL = viewLabel("lblLL", QStringLiteral("理疗"), QStringLiteral("按疗程理疗的客户"), 112);
    lblre = viewLabel("lblre", QStringLiteral("待复诊"), QStringLiteral("待复诊的客户"), 170);
    // With these widths the 24-pixel icon fits in each gap: after lblToday it takes 86 to 110 and
    // lblLL starts at 112; after lblLL 162 to 186, lying over the start of lblre; after lblre 236
    // to 260, the column's edge.
    lblToday->resize(80, 28);
    lblLL->resize(50, 28);
    lblre->resize(66, 28);

    pnlCurr = new QWidget(pnlLeft);
    pnlCurr->setObjectName(QStringLiteral("pnlCurr"));
    // The underline sits 10 pixels in from both ends of its label, here x 16 and 60 wide.
    // markView() uses the same arithmetic when it moves it.
    pnlCurr->setGeometry(lblToday->x() + 10, 140, lblToday->width() - 20, 3);
    Gui::fill(pnlCurr, kBlue);

    imgRefresh = new TPanel(QStringLiteral("imgRefresh"), pnlLeft);
    imgRefresh->setPixmap(Gui::iconPixmap(QStringLiteral("view-refresh"), 18));
    imgRefresh->setAlignment(Qt::AlignCenter);
    imgRefresh->setToolTip(QStringLiteral("刷新"));
    imgRefresh->setCursor(Qt::PointingHandCursor);
    imgRefresh->resize(24, 24);
    imgRefresh->setColors(kBack);

    pnlSearchRlt = new QWidget(pnlLeft);
    pnlSearchRlt->setObjectName(QStringLiteral("pnlSearchRlt"));
    // Lies over the view labels, y 105 to 140 against their 108 to 136. Showing it puts the search
    // result's header in their place, hiding it brings them back.
    pnlSearchRlt->setGeometry(10, 105, 240, 35);
    Gui::fill(pnlSearchRlt, Qt::white);
    lblSearchRlt = new QLabel(QStringLiteral("查询结果"), pnlSearchRlt);
    lblSearchRlt->setObjectName(QStringLiteral("lblSearchRlt"));
    lblSearchRlt->setFont(f);
    lblSearchRlt->setGeometry(12, 0, 190, 35);
    imgCloseSrc = new TPanel(QStringLiteral("imgCloseSrc"), pnlSearchRlt);
    imgCloseSrc->setPixmap(Gui::iconPixmap(QStringLiteral("window-close"), 16));
    imgCloseSrc->setAlignment(Qt::AlignCenter);
    imgCloseSrc->setCursor(Qt::PointingHandCursor);
    imgCloseSrc->setGeometry(208, 6, 24, 24);
    imgCloseSrc->setColors(Qt::white);
    pnlSearchRlt->hide();

    sb = new QScrollArea(pnlLeft);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setFrameShape(QFrame::NoFrame);
    sb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sb->verticalScrollBar()->setSingleStep(35);
    // A slim bar, so the 240-pixel cards fit the 260-pixel column beside it.
    sb->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 8px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: #c3c8d0; border-radius: 4px; min-height: 30px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    // The cards are made as the rows come (cardAt): a hundred of them up front held the window thread
    // at sign-in.
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("sbInner"));
    Gui::fill(inner, kBack);
    m_cards = inner;
    inner->resize(kInnerW, 10);
    sb->setWidget(inner);
    Gui::fill(sb->viewport(), kBack);
    // The viewport is watched for the mouse entering it; eventFilter() then gives the keyboard to
    // the telephone box.
    sb->viewport()->installEventFilter(this);

    pg = new QTabWidget(this);
    pg->setObjectName(QStringLiteral("pg"));
    pg->setDocumentMode(true);
    // With the bar hidden, the page is chosen by code alone.
    pg->tabBar()->hide();
    tsAI = new QWidget;
    tsAI->setObjectName(QStringLiteral("tsAI"));
    Gui::fill(tsAI, Qt::white);
    pg->addTab(tsAI, QStringLiteral("诊疗"));
    root->addWidget(pg, 1);

    // The date picker over everything.
    pnlMDT = new QWidget(this);
    pnlMDT->setObjectName(QStringLiteral("pnlMDT"));
    // At 590 pixels wide it reaches far beyond the 260-pixel column, so it must be a child of the
    // form and not of pnlLeft, which would clip it.
    pnlMDT->setGeometry(10, 92, 590, 300);
    pnlMDT->setStyleSheet(QStringLiteral("QWidget#pnlMDT { background: white; border: 1px solid #c9cbcd; }"));
    mdt1 = new QCalendarWidget(pnlMDT);
    mdt1->setObjectName(QStringLiteral("mdt1"));
    mdt1->setGeometry(10, 10, 270, 230);
    mdt1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    mdt1->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    auto *lblTo = new QLabel(QStringLiteral("到"), pnlMDT);
    lblTo->setObjectName(QStringLiteral("lblTo"));
    lblTo->setFont(f);
    lblTo->setAlignment(Qt::AlignCenter);
    lblTo->setGeometry(282, 110, 26, 26);
    mdt2 = new QCalendarWidget(pnlMDT);
    mdt2->setObjectName(QStringLiteral("mdt2"));
    mdt2->setGeometry(310, 10, 270, 230);
    mdt2->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    mdt2->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    pnlDTOK = new TPanel(QStringLiteral("pnlDTOK"), pnlMDT, QStringLiteral("确定"));
    pnlDTOK->setFont(f);
    pnlDTOK->setGeometry(380, 254, 90, 32);
    Gui::makeBlueButton(pnlDTOK);
    pnlDTClose = new TPanel(QStringLiteral("pnlDTClose"), pnlMDT, QStringLiteral("关闭"));
    pnlDTClose->setFont(f);
    pnlDTClose->setGeometry(484, 254, 90, 32);
    pnlDTClose->setAlignment(Qt::AlignCenter);
    pnlDTClose->setColors(QColor(209, 210, 212), Qt::black);
    pnlDTClose->setCursor(Qt::PointingHandCursor);
    pnlMDT->hide();
    // Esc closes the picker while the keyboard is in it (it takes the keyboard when it opens).
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), pnlMDT, this, &TRegListFrm::pnlDTCloseClick,
                              Qt::WidgetWithChildrenShortcut);
    esc->setObjectName(QStringLiteral("scDTClose"));

    pnlLoadData = new QLabel(QStringLiteral("   正在初始化数据..."), this);
    pnlLoadData->setObjectName(QStringLiteral("pnlLoadData"));
    pnlLoadData->setFont(f);
    pnlLoadData->setAlignment(Qt::AlignCenter);
    pnlLoadData->setAutoFillBackground(true);
    Gui::fill(pnlLoadData, kBlue);
    QPalette lp = pnlLoadData->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    pnlLoadData->setPalette(lp);
    pnlLoadData->resize(260, 44);
    pnlLoadData->hide();

    connect(edtTel, &QLineEdit::textChanged, this, &TRegListFrm::edtTelChange);
    connect(pnlDJ, &TPanel::clicked, this, &TRegListFrm::pnlDJClick);
    connect(pnlDt, &TPanel::clicked, this, &TRegListFrm::pnlDtClick);
    connect(lblToday, &TPanel::clicked, this, &TRegListFrm::lblTodayClick);
    connect(lblLL, &TPanel::clicked, this, &TRegListFrm::lblLLClick);
    connect(lblre, &TPanel::clicked, this, &TRegListFrm::lblreClick);
    connect(imgRefresh, &TPanel::clicked, this, &TRegListFrm::imgRefreshClick);
    connect(imgCloseSrc, &TPanel::clicked, this, &TRegListFrm::imgCloseSrcClick);
    connect(pnlDTOK, &TPanel::clicked, this, &TRegListFrm::pnlDTOKClick);
    connect(pnlDTClose, &TPanel::clicked, this, &TRegListFrm::pnlDTCloseClick);
    // These five get the hover highlight drawn in eventFilter().
    for (TPanel *p : {lblToday, lblLL, lblre, imgRefresh, imgCloseSrc})
        p->installEventFilter(this);
    FormShow();
}

// Sets the column to today without loading anything; the rows come with GetRegList(). Both
// calendars are set because a day view reads its range from them.
void TRegListFrm::FormShow()
{
    const QDate today = Clock::today();
    mdt1->setSelectedDate(today);
    mdt2->setSelectedDate(today);
    pnlDt->setText(WorkList::dayCaption(today, today));
    for (TPatModFra *card : cards()) {
        card->Clear();
        card->Init();
    }
    layoutCards();
    placeRefresh(lblToday);
}

// Gives the card at position k, counted from 0, and makes it and any before it that are still
// missing. With one card made, cardAt(2) makes PatModFra2 and PatModFra3 and returns the latter.
// The signals are connected here once, so reusing a card in a later load must not connect them
// again. k has to be a valid index of ArrTPatMod.
TPatModFra *TRegListFrm::cardAt(int k)
{
    // Made in order, so the cards made are always the first ones (cards()).
    for (; m_madeCards <= k; ++m_madeCards) {
        auto *card = new TPatModFra(QStringLiteral("PatModFra%1").arg(m_madeCards + 1), m_cards);
        connect(card, &TPatModFra::zlClicked, this, &TRegListFrm::lblZLClick);
        connect(card, &TPatModFra::blClicked, this, &TRegListFrm::pnlBLClick);
        connect(card, &TPatModFra::clinicTimesClicked, this, &TRegListFrm::lblClinicTimesClick);
        card->Clear();
        card->Init();
        ArrTPatMod[size_t(m_madeCards)] = card;
    }
    return ArrTPatMod[size_t(k)];
}

void TRegListFrm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Only the first showing sets the geometry here; from then on resizeEvent() keeps the list as
    // high as the form allows.
    if (!m_shown) {
        m_shown = true;
        sb->setGeometry(0, kCardsTop, kLeft, pnlLeft->height() - kCardsTop);
    }
}

// Leaves 710 pixels to the rest of the form and gives the result column what remains, held between
// 300 and 480. A page of 1100 gives 390, one of 900 would give 190 and gets 300, one of 1400 would
// give 690 and gets 480. A form docked elsewhere is left alone.
void TRegListFrm::fitConsultation()
{
    // The result column gives way on narrow screens, so the record and its buttons keep their width.
    if (WorkListForm *f = currentForm(); f && f->dockedIn(tsAI))
        f->setResultWidth(qBound(300, tsAI->width() - 710, 480));
}

void TRegListFrm::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    fitConsultation();
    // On a form lower than 150 pixels the difference would be negative, so the height stops at 0.
    sb->setGeometry(0, kCardsTop, kLeft, qMax(0, height() - kCardsTop));
    pnlLoadData->move((width() - pnlLoadData->width()) / 2, (height() - pnlLoadData->height()) / 3);
}

// Serves two kinds of watched widget: the card list's viewport and the TPanel labels and icons.
// The event is passed on in each case, so clicks and painting work as before.
bool TRegListFrm::eventFilter(QObject *o, QEvent *e)
{
    if (o == sb->viewport() && e->type() == QEvent::Enter) {
        // Hovering over the list makes the telephone box ready for typing, which edtTelChange()
        // requires before it searches. The focus is not taken from another window or from the open
        // date picker, whose Esc key depends on it.
        if (!edtTel->hasFocus() && isActiveWindow() && !pnlMDT->isVisible())
            edtTel->setFocus();
    } else if (auto *p = qobject_cast<TPanel *>(o)) {
        // A rounded highlight behind the view labels and icons under the mouse.
        if (e->type() == QEvent::Enter) {
            p->setColors(QColor(221, 226, 233));
            p->setMask(Gui::roundRegion(0, 0, p->width(), p->height(), 10));
        } else if (e->type() == QEvent::Leave) {
            // The close icon stands on the white result header, the others on the column's grey,
            // so each goes back to its own ground.
            p->setColors(p == imgCloseSrc ? QColor(Qt::white) : kBack);
            p->clearMask();
        }
    }
    return QWidget::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------------
// Start and the consultation

void TRegListFrm::tmr1Timer()
{
    tmr1->stop();
    pnlLoadData->hide();
    pg->setTabText(0, QStringLiteral("诊疗"));
    pg->setCurrentWidget(tsAI);
    // A therapist gets no view of return visits.
    lblre->setVisible(!therapist());
    pnlLoadData->setText(QStringLiteral("   正在初始化数据..."));
    pnlLoadData->show();
    pnlLoadData->raise();
    // The timer may fire again when a consultation exists or is being built. Then only today's
    // view is restored, and no second build is started.
    if (currentForm() || m_building) {
        lblTodayClick();
        if (WorkListForm *f = consultationAsIs())
            f->showResultColumn();
        // Hides the notice after the last card if a load is running. With no load, or with one
        // that ended at once for want of a database, it is hidden straight away.
        if (!deferWhileLoading([this] { pnlLoadData->hide(); }))
            pnlLoadData->hide();
        return;
    }
    // The day's rows are read while the consultation is built, a part a turn, so that no turn holds
    // the window long.
    showTodayList();
    const auto build = WorkListForms::forms.get().buildInTurns;
    if (!build) {
        // Without an installed consultation the same closing step runs with null, so the notice
        // still goes away and the list works alone.
        consultationBuilt(nullptr);
        return;
    }
    m_building = true;
    // The build ends in a later turn, when this form may be gone; the guarded pointer turns the
    // call-back into nothing then.
    QPointer<TRegListFrm> self(this);
    build(m_main, tsAI, [self](WorkListForm *f) {
        if (self)
            self->consultationBuilt(f);
    });
}

// Ends the build started by tmr1Timer(). The flag is cleared whether or not a form came, so a
// failed build can be tried again by the next start.
void TRegListFrm::consultationBuilt(WorkListForm *f)
{
    m_building = false;
    if (f) {
        fitConsultation();
        f->startStaged();
        wireConsultation(f);
        // The list has been loading since showTodayList(), so just the consultation's half of the
        // Today view is applied; calling lblTodayClick() here would load the rows a second time.
        todayInConsultation(f);
        f->showResultColumn();
    }
    // The notice stands until both the form and the cards are there, whichever comes last.
    if (!deferWhileLoading([this] { pnlLoadData->hide(); }))
        pnlLoadData->hide();
}

// Gives the consultation docked in tsAI, made when there is none yet; null when none is installed.
// With staged set, a new form starts its editors in stages and an existing one is left at the
// stage it has reached. Without it, the editors are completed before the form is returned, which
// opening a visit relies on.
WorkListForm *TRegListFrm::consultation(bool staged)
{
    const auto make = WorkListForms::forms.get().form;
    if (!make)
        return nullptr;
    // Asked before make() runs, because afterwards a form exists either way and a new one could
    // not be told from an old one.
    const bool created = currentForm() == nullptr;
    WorkListForm *f = make(m_main, tsAI);
    if (created) {
        fitConsultation();
        // Its editors are made by its start-up step; run it now so a visit can open at once.
        if (staged)
            f->startStaged();
        else
            f->tmr1Timer();
    } else if (!staged) {
        // A visit opened before the sign-in's later editors came finds them all.
        f->finishStaged();
    }
    // A set todayView stands for the whole link being wired; the destructor uses the same mark
    // when it takes the link away.
    if (!f->workList.todayView)
        wireConsultation(f);
    return f;
}

// For the Today view, which can do with a form whose editors are still coming. A form docked here
// is returned untouched; otherwise consultation() fetches or makes one in stages.
WorkListForm *TRegListFrm::consultationAsIs()
{
    WorkListForm *f = currentForm();
    if (!f || !f->dockedIn(tsAI))
        return consultation(true);
    if (!f->workList.todayView)
        wireConsultation(f);
    return f;
}

// Gives the consultation its way back to this list. Every call-back holds a guarded pointer and
// not the bare form, so after the list is destroyed the questions answer false and the actions do
// nothing.
void TRegListFrm::wireConsultation(WorkListForm *f)
{
    QPointer<TRegListFrm> self(this);
    f->workList.todayView = [self] { return self && self->todayActive(); };
    f->workList.therapyView = [self] { return self && self->therapyActive(); };
    f->workList.returnView = [self] { return self && self->returnActive(); };
    f->workList.showToday = [self] {
        if (self)
            self->lblTodayClick();
    };
    f->workList.highlight = [self](const QString &outpatNum) {
        if (self)
            self->GetCurr_1(outpatNum);
    };
    // The last two arguments change places: the call-back gets the diagnosis before the fee,
    // GetCurr_2() takes the fee before the diagnosis. All four are strings, so the compiler would
    // not notice a mix-up.
    f->workList.updateCard = [self](const QString &name, const QString &tel, const QString &syn, const QString &fee) {
        if (self)
            self->GetCurr_2(name, tel, fee, syn);
    };
    f->workList.openReminder = [self](const QDate &date) {
        if (self)
            self->openReminder(date);
    };
    f->workList.visitSaved = [self](const QString &outpatNum) {
        if (self)
            self->refreshCard(outpatNum);
    };
}

void TRegListFrm::openReminder(const QDate &date)
{
    TReClinicFrm *dlg = TReClinicFrm::instance();
    dlg->setDates(date);
    dlg->show();
    dlg->raise();
}

bool TRegListFrm::todayActive() const
{
    return m_tab == Tab::Today;
}

bool TRegListFrm::therapyActive() const
{
    return m_tab == Tab::Therapy;
}

bool TRegListFrm::returnActive() const
{
    return m_tab == Tab::Return;
}

// ---------------------------------------------------------------------------------------------
// Loading the list

void TRegListFrm::GetRegList(const QString &name, const QString &redate)
{
    for (TPatModFra *card : cards())
        card->Clear();
    // Loading touches the open consultation as well as the cards, which is why the click handlers
    // ask consultationMayChange() before they come here.
    if (WorkListForm *f = currentForm())
        f->imgClearClick();

    WorkList::Query q;
    q.shopId = m_main.ShopId.toInt();
    q.userId = m_main.UserId.toInt();
    q.kind = therapist() ? VisitKind::Therapy : VisitKind::Consultation;
    q.today = Clock::today();
    if (redate == QLatin1String("redt")) {
        q.view = WorkList::View::Return;
    } else if (redate == QLatin1String("LL")) {
        q.view = WorkList::View::Therapy;
    } else if (!name.isEmpty()) {
        q.view = WorkList::View::Search;
        q.search = name;
    } else {
        q.view = WorkList::View::Day;
        // Taken from the calendars at this moment, so a caller that wants other days must set them
        // before the call, as showTodayList() does.
        q.from = mdt1->selectedDate();
        q.to = mdt2->selectedDate();
    }

    // Numbers the loads so that late answers can be told apart. Typing "1" and then "13" may start
    // loads 5 and 6; when 5 comes back, 6 is the newest and the rows of 5 are dropped.
    const quint64 load = ++m_newestLoad;
    m_loading = true;
    TDMServer *dm = TDMServer::current();
    if (!dm) {
        showRows(q, nullptr, load);
        return;
    }
    // Overlapping loads share one override cursor, because loadDone() runs for the newest load
    // alone and takes back just one.
    if (!m_waitCursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    m_waitCursor = true;
    // Drops the futures already done, so the list does not grow with each keystroke. The rest stay
    // for the destructor to wait on.
    m_loads.removeIf([](const QFuture<void> &f) { return f.isFinished(); });
    using Rows = std::optional<QList<WorkList::CardRow>>;
    // The read runs on a worker with a TDMServer of its own and a copy of the query, so it touches
    // no widget. The second function puts the rows on the cards.
    m_loads << QFuture<void>(DataWorker::run<Rows>(
        this, dm->programDir(), [q](TDMServer &own) { return WorkList::read(own, q); },
        [this, q, load](std::optional<Rows> rows) {
            // A newer load was asked for meanwhile: its rows are the ones to show.
            if (load != m_newestLoad)
                return;
            using Shared = std::shared_ptr<const QList<WorkList::CardRow>>;
            // There are two optionals to pass: the outer one from the worker, the inner one from
            // WorkList::read(). If either is empty, showRows() gets null and treats the load as
            // failed. The rows are shared so that the slices of fillCards() can use them over
            // several turns without copying the list.
            showRows(q, rows && *rows ? Shared(std::make_shared<QList<WorkList::CardRow>>(std::move(**rows))) : nullptr,
                     load);
        }));
}

// Returns true when f was queued, and the caller must then leave the work to it; false means no
// load is running and the caller goes on itself. Methods that search the cards queue a call to
// themselves this way. If a newer load starts meanwhile, the queue waits for that one.
bool TRegListFrm::deferWhileLoading(std::function<void()> f)
{
    if (!m_loading)
        return false;
    m_afterLoad << std::move(f);
    return true;
}

void TRegListFrm::showRows(const WorkList::Query &q, std::shared_ptr<const QList<WorkList::CardRow>> rows,
                           quint64 load)
{
    // A failed load leaves the cards as GetRegList() cleared them and offers the refresh icon,
    // even in views that hide it. loadDone() must run here too, or the wait cursor would stay and
    // queued calls would not be made.
    if (!rows) {
        imgRefresh->show();
        layoutCards();
        loadDone();
        return;
    }
    // placeRows() decides which row goes on which card; the cards are then filled from position 0.
    fillCards(q, rows, WorkList::placeRows(*rows, q.view), 0, load);
}

void TRegListFrm::fillCards(const WorkList::Query &q, std::shared_ptr<const QList<WorkList::CardRow>> rows,
                            const QList<int> &slots_, int from, quint64 load)
{
    // A slice of cards a turn, so that the window keeps painting and taking input while a long list
    // fills: at most a few cards, fewer when making them is slow (a card made the first time, a busy
    // machine), at least one.
    constexpr int kBatch = 8;
    constexpr qint64 kSliceMs = 15;
    QElapsedTimer slice;
    slice.start();
    // With 20 rows and quick cards the slices are 0 to 7, 8 to 15 and 16 to 19. When the 15 ms run
    // out earlier, the next slice starts at the first card not yet filled.
    const int last = qMin(from + kBatch, int(slots_.size()));
    const bool course = q.view == WorkList::View::Therapy;
    const bool due = q.view == WorkList::View::Return;
    int to = from;
    for (; to < last && (to == from || slice.elapsed() < kSliceMs); ++to) {
        const int k = to;
        // Two different indexes: k is the card's position, slots_[k] the row shown there. With
        // slots 2, 0, 1 the first card shows the third row.
        const WorkList::CardRow &r = rows->at(slots_[k]);
        TPatModFra *card = cardAt(k);
        // Cards are reused from load to load, so the badge is taken off first, along with the
        // caption "已完成" that SetCurrComplete() may have given it.
        card->showBadge(false, QStringLiteral("完成"));
        card->Id = r.id;
        card->DrId = r.drId;
        card->OutpatNum = r.outpatNum;
        card->outpatNumP = r.outpatNumP;
        card->PrNo = r.prNo;
        card->PatId = r.patId;
        card->Day = r.day;
        card->TherapyCourse = course;
        card->lblDate->setText(r.day.toString(QStringLiteral("yyyy-MM-dd")));
        card->PatName = r.name;
        card->Tel = r.tel;
        card->lblName->setText(r.name);
        card->lblGender->setText(r.gender);
        card->lblAge->setText(r.age + QStringLiteral("岁"));
        card->Age = r.age;
        card->lblTel->setText(r.tel);
        card->lblFee->setText(WorkList::feeLine(r.fee));
        card->Redate = r.redate;
        card->RtnDate = r.rtndate;
        card->lblSyn->setText(QStringLiteral("诊断：") + r.tcmDisease);
        card->lblClinicTimes->setText(r.clinicTimes);
        // Steers pnlBLClick(): a first visit opens the customer's record, a later one the
        // comparison of visits.
        card->FirstVisit = r.firstVisit();
        card->pnlBL->show();
        // A visit of another day can be viewed but not worked on. Today's starts as Consult,
        // becomes Therapy for a therapist, and for a doctor goes back to View once it is done.
        if (r.day != q.today) {
            card->setAction(TPatModFra::Action::View);
        } else {
            card->setAction(TPatModFra::Action::Consult);
            if (therapist()) {
                card->setAction(TPatModFra::Action::Therapy);
                card->lblSyn->setText(QStringLiteral("[理疗]"));
            } else if (doctor()) {
                // Kept on the card and not just drawn, since GetCurr() and GetCurr_1() draw the
                // badge anew from this state.
                card->clinicState = r.clinicState;
                if (r.clinicState == ClinicState::Done) {
                    card->showBadge(true);
                    card->setAction(TPatModFra::Action::View);
                }
            }
        }
        // True for the day and search views. Their cards show date, fee and visit count; courses
        // and return visits show the lblredt line in that place. refreshCard() later tells the two
        // kinds apart by the hidden fee label.
        const bool listed = !course && !due;
        for (QWidget *w : {static_cast<QWidget *>(card->lblDateTit), static_cast<QWidget *>(card->lblDate),
                           static_cast<QWidget *>(card->lblFee), static_cast<QWidget *>(card->lblClinicTimes)})
            w->setVisible(listed);
        card->lblredt->setVisible(!listed);
        card->pnlBL->setText(course ? QStringLiteral("理疗记录") : QStringLiteral("历史记录"));
        // Comes after the choice by day and role on purpose: a course or a return visit is View
        // without a badge even if its row is dated today.
        if (course) {
            card->lblredt->setText(QStringLiteral("开始日期: ") + r.day.toString(QStringLiteral("yyyy-MM-dd")));
            card->setAction(TPatModFra::Action::View);
            card->showBadge(false);
        } else if (due) {
            card->lblredt->setText(QStringLiteral("复诊日期: ") + r.redate);
            card->setAction(TPatModFra::Action::View);
            card->showBadge(false);
        }
        // The texts are set before Init(), and layoutCards() follows, as it reads the card's
        // height. GetCurr_2() and refreshCard() keep the same order.
        card->Init();
        card->show();
    }
    layoutCards();
    // The load is checked again in the next turn: if a newer one has started, it has cleared the
    // cards already and old rows must not be written over them. m_loading stays true between
    // slices, so queued calls find the complete list.
    if (to < slots_.size()) {
        Gui::nextTurn(this, [this, q, rows, slots_, to, load] {
            if (load == m_newestLoad)
                fillCards(q, rows, slots_, to, load);
        });
        return;
    }
    loadDone();
}

// Closes the newest load, whether it brought rows or failed. Superseded loads do not come here.
void TRegListFrm::loadDone()
{
    // Must be cleared before the queued calls run. They ask deferWhileLoading() again and would
    // otherwise just queue themselves once more.
    m_loading = false;
    if (m_waitCursor) {
        m_waitCursor = false;
        QApplication::restoreOverrideCursor();
    }
    // Asks whether the header is shown within its column, which also holds while the form itself
    // is not on the screen.
    if (pnlSearchRlt->isVisibleTo(pnlLeft))
        lblSearchRlt->setText(headerText(visibleCards()));
    // The queue is emptied before it is worked through. A call that starts a new load makes the
    // ones after it queue again, and they must go into a fresh list, not the one being walked.
    const QList<std::function<void()>> after = std::exchange(m_afterLoad, {});
    for (const auto &f : after)
        f();
    emit listLoaded();
}

// Stacks the shown cards with 10 pixels between them and leaves no gap for hidden ones. Heights of
// 100 and 120 put the cards at y 10 and 120 and make the inner widget 250 high, which sets the
// scroll range.
void TRegListFrm::layoutCards()
{
    int y = 10;
    for (TPatModFra *card : cards()) {
        if (card->isHidden())
            continue;
        card->move(kCardX, y);
        y += card->height() + 10;
    }
    sb->widget()->resize(kInnerW, qMax(y, 10));
}

// Counts by isHidden(), not by isVisible(), so the number is right even while the form is not on
// the screen.
int TRegListFrm::visibleCards() const
{
    int n = 0;
    for (TPatModFra *card : cards())
        n += card->isHidden() ? 0 : 1;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Views

void TRegListFrm::markView(TPanel *active)
{
    m_tab = active == lblToday ? Tab::Today : active == lblLL ? Tab::Therapy : active == lblre ? Tab::Return : Tab::None;
    for (TPanel *l : {lblToday, lblLL, lblre}) {
        const bool on = l == active;
        QFont f = l->font();
        f.setBold(on);
        l->setFont(f);
        l->setColors(QColor(), on ? kBlue : QColor(Qt::black));
    }
    if (active) {
        pnlCurr->setGeometry(active->x() + 10, 140, active->width() - 20, 3);
        pnlCurr->show();
    }
}

void TRegListFrm::placeRefresh(TPanel *after)
{
    // Directly right of the label and centred on its height: for lblToday x 86 and y 108 + (28 -
    // 24) / 2 = 110.
    imgRefresh->move(after->x() + after->width(), after->y() + (after->height() - imgRefresh->height()) / 2);
    imgRefresh->raise();
}

// Called just after a load was started, so the count is provisional; loadDone() writes it again
// when the cards are filled. Raising it keeps the labels and the refresh icon underneath.
void TRegListFrm::showSearchHeader()
{
    lblSearchRlt->setText(headerText(visibleCards()));
    pnlSearchRlt->show();
    pnlSearchRlt->raise();
}

// Without a consultation there is nothing to lose and the answer is yes. On a no the caller must
// stop before it changes the list, the marks or the form.
bool TRegListFrm::consultationMayChange()
{
    WorkListForm *f = currentForm();
    return !f || f->mayDropUnsavedWork();
}

void TRegListFrm::lblTodayClick()
{
    if (!consultationMayChange())
        return;
    showTodayList();
    todayInConsultation(consultationAsIs());
}

// The list's half of the Today view. It does not ask about unsaved work, so it is for callers who
// have asked or who have no consultation yet.
void TRegListFrm::showTodayList()
{
    const QDate today = Clock::today();
    mdt1->setSelectedDate(today);
    mdt2->setSelectedDate(today);
    {
        // Clearing the box would otherwise signal edtTelChange(), which, with the keyboard in the
        // box, starts a load of its own. m_telSearched is emptied along with it so that both keep
        // naming the same search.
        const QSignalBlocker quiet(edtTel);
        edtTel->clear();
    }
    m_telSearched.clear();
    pnlDt->setText(WorkList::dayCaption(today, today));
    markView(lblToday);
    GetRegList(QString(), QString());
    pnlSearchRlt->hide();
    placeRefresh(lblToday);
    imgRefresh->show();
    sb->widget()->update();
}

// The consultation's half of the Today view. For a doctor it brings back the AI bar, the search
// box and the hint that the therapy and return views change. The first two calls look up the form
// themselves, so they may stand before the null check.
void TRegListFrm::todayInConsultation(WorkListForm *f)
{
    SetImgAddVS(true);
    SetPnlTitle(QStringLiteral("保存"));
    if (!f)
        return;
    f->ClearSym();
    if (doctor()) {
        f->SetPrBarPos(PrBarLayout::Doctor);
        f->setAiBarVisible(true);
        f->showSearchBox();
        f->setCompleteHint(QStringLiteral("就诊完成"));
    } else {
        f->SetPrBarPos(PrBarLayout::TherapyOnly);
    }
}

void TRegListFrm::lblLLClick()
{
    if (!consultationMayChange())
        return;
    markView(lblLL);
    // Before the consultation is fetched, so that the courses are listed even where none is
    // installed.
    GetRegList(QString(), QStringLiteral("LL"));
    SetImgAddVS(false);
    WorkListForm *f = consultation();
    if (!f)
        return;
    f->ClearSym();
    f->setAiBarVisible(false);
    f->hideSearchBoxes();
    f->SetPrBarPos(PrBarLayout::TherapyOnly);
    pnlSearchRlt->hide();
    // The refresh icon leads to today's list and not back to this one, so it is hidden here.
    imgRefresh->hide();
    f->pnlPr4Click();
    f->setCompleteHint(QStringLiteral("本疗程结束"));
}

void TRegListFrm::lblreClick()
{
    if (!consultationMayChange())
        return;
    markView(lblre);
    SetImgAddVS(true);
    WorkListForm *f = consultation();
    if (!f) {
        // With no consultation installed the return visits are still listed, and the settings
        // below do not apply.
        GetRegList(QString(), QStringLiteral("redt"));
        return;
    }
    f->ClearSym();
    f->setAiBarVisible(false);
    f->hideSearchBoxes();
    GetRegList(QString(), QStringLiteral("redt"));
    f->SetPrBarPos(PrBarLayout::Doctor);
    f->showReturnButton();
    f->setFirstVisitButtonVisible(false);
    pnlSearchRlt->hide();
    imgRefresh->hide();
    f->pnlPR1Click();
}

void TRegListFrm::pnlDtClick()
{
    pnlMDT->show();
    pnlMDT->raise();
    mdt1->setFocus();
}

void TRegListFrm::pnlDTCloseClick()
{
    pnlMDT->hide();
}

void TRegListFrm::pnlDTOKClick()
{
    const QDate from = mdt1->selectedDate();
    const QDate to = mdt2->selectedDate();
    // A bad range is reported before unsaved work is asked about, and the picker stays open so the
    // dates can be corrected.
    if (!WorkList::rangeOk(from, to)) {
        Interaction::current().standardMessage(WorkList::kMsgRange);
        return;
    }
    if (!consultationMayChange())
        return;
    pnlDt->setText(WorkList::rangeCaption(from, to, Clock::today()));
    markView(lblToday);
    GetRegList(QString(), QString());
    pnlMDT->hide();
    pnlCurr->hide();
    imgRefresh->hide();
    showSearchHeader();
    // A picked range marks no label, which also sets m_tab to None. It is put back to Today right
    // after, because edtTelChange() searches in that view alone and todayActive() has to hold for
    // the range too.
    markView(nullptr);
    m_tab = Tab::Today;
}

void TRegListFrm::edtTelChange()
{
    // Lets through typing by the user in the Today view. Text set by code while the keyboard is
    // elsewhere starts no search.
    if (!edtTel->hasFocus() || m_tab != Tab::Today)
        return;
    if (!consultationMayChange()) {
        // The search waits: the box shows what the list was loaded for.
        const QSignalBlocker quiet(edtTel);
        edtTel->setText(m_telSearched);
        return;
    }
    m_telSearched = edtTel->text();
    // Just the look of the label changes; m_tab stays Today, or the next digit would be turned
    // away by the check at the top.
    QFont f = lblToday->font();
    f.setBold(false);
    lblToday->setFont(f);
    lblToday->setColors(QColor(), Qt::black);
    pnlCurr->hide();
    // An emptied box, or one with blanks only, gives an empty name, and GetRegList() then reads
    // the calendars' days again in place of a search.
    GetRegList(edtTel->text().trimmed(), QString());
    imgRefresh->hide();
    showSearchHeader();
}

void TRegListFrm::imgCloseSrcClick()
{
    lblTodayClick();
}

void TRegListFrm::imgRefreshClick()
{
    if (!consultationMayChange())
        return;
    lblTodayClick();
    GetRegList(QString(), QString());
}

void TRegListFrm::pnlDJClick()
{
    // A registration starts from today's plain list, so a search result or another view is left
    // first.
    if (!todayActive() || pnlSearchRlt->isVisible()) {
        // Asked here although lblTodayClick() asks too: that one returns nothing, and after a
        // refusal the registration must not open.
        if (!consultationMayChange())
            return;
        lblTodayClick();
    }
    TRegAddFrm *f = TRegAddFrm::instance();
    f->Init();
    f->open(QStringLiteral("服务登记"), RegAddOpener::WorkList);
    f->show();
    f->raise();
}

// ---------------------------------------------------------------------------------------------
// Cards

namespace {
// The card's visit as the consultation takes it.
VisitContext visitOf(const TPatModFra *card)
{
    VisitContext v;
    v.outpatNum = card->OutpatNum;
    v.outpatNumP = card->outpatNumP;
    v.prNo = card->PrNo;
    v.telNo = card->Tel;
    v.patId = card->PatId;
    return v;
}
} // namespace

void TRegListFrm::visitToConsultation(TPatModFra *card)
{
    // The consultation shows exactly the visit it would save: naming the card's visit in an emptied form
    // would let the next save write that empty form over the stored record, so the visit is opened.
    WorkListForm *f = consultation();
    if (!f) {
        TMainWinFrm::ShowMessage(kMissing);
        return;
    }
    // The therapy editor may be missing, so it is tested. The flag is set before the visit is
    // opened, as in lblZLClick().
    if (TherapyEditor *therapy = f->therapyEditor())
        therapy->setSaveFlag(SaveState::New);
    f->OpenVisit(visitOf(card), card->PatName, card->lblGender->text(), card->Age);
    f->showTongue(card->PatId);
}

// Opens the card's visit in the consultation. The card is marked first, so it is selected even
// when no consultation is installed and just the message appears.
void TRegListFrm::lblZLClick(TPatModFra *card)
{
    if (!consultationMayChange())
        return;
    GetCurr_1(card->OutpatNum);
    WorkListForm *f = consultation();
    if (!f) {
        TMainWinFrm::ShowMessage(kMissing);
        return;
    }
    pg->setCurrentWidget(tsAI);
    if (TherapyEditor *therapy = f->therapyEditor())
        therapy->setSaveFlag(SaveState::New);
    f->OpenVisit(visitOf(card), card->PatName, card->lblGender->text(), card->Age);
    f->showTongue(card->PatId);
    f->focusSearchBox();
    const bool today = card->Day == Clock::today();
    // For a visit of another day found by a search or a date range, the return and first-visit
    // buttons are offered. In the return view the return button appears whatever the day.
    if (!today && pnlSearchRlt->isVisible()) {
        f->showReturnButton();
        f->setFirstVisitButtonVisible(true);
    }
    if (returnActive())
        f->showReturnButton();
}

// Takes one of three ways: a therapy course goes to the hook for therapy records, a later visit to
// the comparison of visits, and a first visit is opened in the consultation together with the
// customer's record.
void TRegListFrm::pnlBLClick(TPatModFra *card)
{
    if (card->TherapyCourse) {
        if (auto hook = FrontdeskLinks::openTherapyRecord.get())
            hook(card->OutpatNum, card->PrNo);
        else
            TMainWinFrm::ShowMessage(kMissing);
        return;
    }
    if (!card->FirstVisit) {
        lblClinicTimesClick(card);
        return;
    }
    if (!consultationMayChange())
        return;
    consultation();
    GetCurr_1(card->OutpatNum);
    pg->setTabText(0, QStringLiteral("诊疗"));
    pg->setCurrentWidget(tsAI);
    visitToConsultation(card);
    TPatMedFrm *rec = TPatMedFrm::instance();
    rec->openFor(card->PatId, QString(), true, card->OutpatNum);
}

void TRegListFrm::lblClinicTimesClick(TPatModFra *card)
{
    if (!consultationMayChange())
        return;
    visitToConsultation(card);
    TMedCmpFrm *cmp = TMedCmpFrm::instance();
    // A visit with no outpatNumP is looked up under its own OutpatNum.
    cmp->outpatNumP = card->outpatNumP.isEmpty() ? card->OutpatNum : card->outpatNumP;
    cmp->PatId = card->PatId;
    cmp->show();
    cmp->raise();
    cmp->Clear();
    cmp->Timer1->start();
}

// Name and telephone must be equal to the card's, character for character. Hidden cards are not
// part of the current list and do not count.
static bool matches(const TPatModFra *card, const QString &name, const QString &tel)
{
    return !card->isHidden() && card->PatName == name && card->Tel == tel;
}

void TRegListFrm::GetCurr(const QString &patName, const QString &tel)
{
    if (deferWhileLoading([this, patName, tel] { GetCurr(patName, tel); }))
        return;
    // The matches are collected first and opened after the loop, because lblZLClick() itself goes
    // through the cards and changes their marks. A customer with two cards has both opened, one
    // after the other.
    QList<TPatModFra *> open;
    for (TPatModFra *card : cards()) {
        if (card->isHidden())
            continue;
        if (matches(card, patName, tel))
            open << card;
        else
            card->showBadge(card->clinicState == ClinicState::Done);
    }
    for (TPatModFra *card : open)
        lblZLClick(card);
}

// Gives the first match in card order, or null. It does not wait for a running load, so
// SetCurrComplete() defers before it asks.
TPatModFra *TRegListFrm::GetCurrPatMod(const QString &patName, const QString &tel) const
{
    for (TPatModFra *card : cards())
        if (matches(card, patName, tel))
            return card;
    return nullptr;
}

void TRegListFrm::SetCurrComplete(const QString &patName, const QString &tel)
{
    if (deferWhileLoading([this, patName, tel] { SetCurrComplete(patName, tel); }))
        return;
    if (TPatModFra *card = GetCurrPatMod(patName, tel)) {
        // The state is stored with the badge; otherwise the next GetCurr_1() would take the badge
        // off again.
        card->clinicState = ClinicState::Done;
        card->showBadge(true, QStringLiteral("已完成"));
    }
}

void TRegListFrm::GetCurr_1(const QString &outpatNum)
{
    if (deferWhileLoading([this, outpatNum] { GetCurr_1(outpatNum); }))
        return;
    for (TPatModFra *card : cards()) {
        if (card->isHidden())
            continue;
        // Cards with another number lose their selection in the same pass, so no separate clearing
        // is needed.
        card->setSelected(card->OutpatNum == outpatNum);
        card->showBadge(card->clinicState == ClinicState::Done);
    }
}

void TRegListFrm::GetCurr_2(const QString &patName, const QString &tel, const QString &fee, const QString &syn)
{
    if (deferWhileLoading([this, patName, tel, fee, syn] { GetCurr_2(patName, tel, fee, syn); }))
        return;
    // Changes one card at most: the first match still open for consulting. That card becomes View
    // below, so a second call for the same customer passes over it and takes the next open one, if
    // there is one. A fee that is not a number is shown as 0.
    for (TPatModFra *card : cards()) {
        if (!matches(card, patName, tel) || card->action() != TPatModFra::Action::Consult)
            continue;
        card->lblSyn->setText(QStringLiteral("诊断：") + syn);
        card->clinicState = ClinicState::Done;
        card->showBadge(true);
        // The fee as the list shows it after a load: whole yuan.
        card->lblFee->setText(WorkList::feeLine(fee.toDouble()));
        card->setAction(TPatModFra::Action::View);
        card->Init();
        layoutCards();
        return;
    }
}

void TRegListFrm::refreshCard(const QString &outpatNum)
{
    if (deferWhileLoading([this, outpatNum] { refreshCard(outpatNum); }))
        return;
    TDMServer *dm = TDMServer::current();
    // One visit is read directly on the window's thread, without the worker. With no database, a
    // failed read or an unknown number the card keeps what it shows.
    const auto stored = dm ? WorkList::readVisit(*dm, outpatNum) : std::nullopt;
    if (!stored)
        return;
    bool shown = false;
    for (TPatModFra *card : cards()) {
        // Only cards that list the fee and diagnosis (not a course or a therapist's card).
        if (card->isHidden() || card->OutpatNum != outpatNum || card->lblFee->isHidden())
            continue;
        card->lblFee->setText(WorkList::feeLine(stored->fee));
        // A therapist's card of today carries "[理疗]" in this label, so the diagnosis is not
        // written over it.
        if (!therapist())
            card->lblSyn->setText(QStringLiteral("诊断：") + stored->tcmDisease);
        card->Init();
        shown = true;
    }
    // The cards are stacked again only if one was changed, since its height may differ after
    // Init().
    if (shown)
        layoutCards();
}

void TRegListFrm::SetPnlTitle(const QString &tit)
{
    // Does nothing while there is no consultation, so callers need not test for one; the same goes
    // for SetImgAddVS().
    if (WorkListForm *f = currentForm())
        f->setSaveCaption(tit);
}

void TRegListFrm::SetImgAddVS(bool bl)
{
    // The consultation's "添加舌苔图片" icon: no pictures are added while a therapy course is open.
    if (WorkListForm *f = currentForm())
        f->setTongueAddVisible(bl);
}
