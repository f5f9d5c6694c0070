#include "frontdesk/Customer.h"

#include "core/Clock.h"
#include "core/Icons.h"
#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "core/Panel.h"
#include "core/Texts.h"
#include "core/UDMServer.h"
#include "frontdesk/AppList.h"
#include "frontdesk/FrontdeskLinks.h"
#include "frontdesk/RegAdd.h"
#include "frontdesk/RegApp.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const quint32 kOddRow = 15921906;
const quint32 kCurrent = 10114859;
const QString &kMissing = Texts::kNotInstalled;

TPanel *button(const char *name, const QString &text, QWidget *parent, int width)
{
    auto *b = new TPanel(QString::fromLatin1(name), parent, text);
    b->setFixedSize(width, 34);
    Gui::makeBlueButton(b);
    return b;
}
}

namespace {
// The lists alive; a money window reaches them through the main window's hook.
QList<TCustomerFrm *> &lists()
{
    static QList<TCustomerFrm *> all;
    return all;
}
}

TCustomerFrm::TCustomerFrm(QWidget *parent)
    : QWidget(parent)
{
    lists() << this;
    setObjectName(QStringLiteral("CustomerFrm"));
    Gui::fill(this, QColor(236, 239, 243));
    build();
    tmrInit = new QTimer(this);
    tmrInit->setObjectName(QStringLiteral("tmrInit"));
    tmrInit->setSingleShot(true);
    tmrInit->setInterval(10);
    connect(tmrInit, &QTimer::timeout, this, &TCustomerFrm::fitRows);
}

TCustomerFrm::~TCustomerFrm()
{
    lists().removeAll(this);
}

void TCustomerFrm::showMoneyOf(int patId)
{
    TDMServer *dm = TDMServer::current();
    if (!dm || lists().isEmpty())
        return;
    const auto f = CustomerList::readCardFigures(*dm, patId);
    if (!f)
        return;
    for (TCustomerFrm *list : lists())
        for (int i = 0; i < list->LstPat.size() && i < int(list->arrPatList.size()); ++i) {
            TPatList &c = list->LstPat[i];
            if (c.patId != patId)
                continue;
            c.packageTag = f->packageTag;
            c.vip = CustomerList::packageText(f->packageTag);
            c.pay = QString::number(f->pay);
            TPatListFrame *row = list->arrPatList[size_t(i)];
            row->packageTag = QString::number(f->packageTag);
            row->lblVIP->setText(c.vip);
            row->lblPay->setText(CustomerList::balanceText(f->pay));
        }
}

void TCustomerFrm::build()
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(10, 8, 10, 6);
    lay->setSpacing(6);

    // Search bar and buttons.
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(46);
    auto *top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(10);
    auto *searchBox = new QWidget(pnlTop);
    searchBox->setObjectName(QStringLiteral("pnlSearch"));
    searchBox->setFixedSize(300, 34);
    searchBox->setStyleSheet(QStringLiteral("QWidget#pnlSearch { background: white; border: 1px solid #c9cbcd; border-radius: 5px; }"));
    imgSearch = new QLabel(searchBox);
    imgSearch->setObjectName(QStringLiteral("imgSearch"));
    imgSearch->setPixmap(Gui::iconPixmap(QStringLiteral("edit-find"), 20));
    imgSearch->setGeometry(8, 7, 20, 20);
    edtPatName = new QLineEdit(searchBox);
    edtPatName->setObjectName(QStringLiteral("edtPatName"));
    edtPatName->setPlaceholderText(QStringLiteral("姓名/手机尾号后4位"));
    edtPatName->setFrame(false);
    edtPatName->setGeometry(34, 3, 258, 28);
    top->addWidget(searchBox);
    pnlAdd = button("pnlAdd", QStringLiteral("+ 登 记"), pnlTop, 100);
    top->addWidget(pnlAdd);
    top->addStretch(1);
    pnlApp = button("pnlApp", QStringLiteral("已预约客户"), pnlTop, 110);
    pnlRV = button("pnlRV", QStringLiteral("待回访客户"), pnlTop, 110);
    pnlRC = button("pnlRC", QStringLiteral("复诊客户"), pnlTop, 110);
    top->addWidget(pnlApp);
    top->addWidget(pnlRV);
    top->addWidget(pnlRC);
    lay->addWidget(pnlTop);

    // Heading bar over the rows' columns.
    pnlTitle = new QWidget(this);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    pnlTitle->setFixedHeight(40);
    Gui::fill(pnlTitle, QColor(221, 226, 233));
    const QStringList heads = {QStringLiteral("姓名"), QStringLiteral("性别"),     QStringLiteral("年龄"),
                               QStringLiteral("手机"), QStringLiteral("地址"),     QStringLiteral("登记日期"),
                               QStringLiteral("服务套餐"), QStringLiteral("会员余额")};
    QFont hf = font();
    hf.setPointSize(12);
    hf.setBold(true);
    const auto &cols = TPatListFrame::columns();
    for (int i = 0; i < heads.size(); ++i) {
        auto *l = new QLabel(heads.at(i), pnlTitle);
        l->setFont(hf);
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(cols[i].first, 0, cols[i].second, 40);
    }
    auto *ops = new QLabel(QStringLiteral("操作"), pnlTitle);
    ops->setFont(hf);
    ops->setAlignment(Qt::AlignCenter);
    ops->setGeometry(cols[8].first, 0, cols[11].first + cols[11].second - cols[8].first, 40);
    lay->addWidget(pnlTitle);

    // The ten rows, stacked without gaps.
    sb = new QScrollArea(this);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setFrameShape(QFrame::NoFrame);
    sb->setWidgetResizable(true);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("sbInner"));
    Gui::fill(inner, Qt::white);
    // Rows as wide as the scrolling area (less 4 px), never narrower than their columns.
    inner->setMinimumWidth(TPatListFrame::rowWidth());
    auto *rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, 4, 0);
    rows->setSpacing(0);
    for (int i = 0; i < 10; ++i) {
        auto *row = new TPatListFrame(QStringLiteral("PatListFrame%1").arg(i + 1), inner);
        row->setFixedHeight(50);
        row->setBgColor(i % 2 == 0 ? Gui::winColor(kOddRow) : QColor(Qt::white));
        row->hide();
        connect(row, &TPatListFrame::action, this, &TCustomerFrm::rowAction);
        arrPatList[size_t(i)] = row;
        rows->addWidget(row);
    }
    rows->addStretch(1);
    sb->setWidget(inner);
    Gui::fill(sb->viewport(), Qt::white);
    lay->addWidget(sb, 1);

    // Footer: count, page choice, range labels.
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(44);
    auto *bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(6);
    lblTotalPage = new QLabel(QStringLiteral("0条"), pnlBottom);
    lblTotalPage->setObjectName(QStringLiteral("lblTotalPage"));
    lblTotalPage->setMinimumWidth(70);
    bottom->addWidget(lblTotalPage);
    cbbTotalPage = new QComboBox(pnlBottom);
    cbbTotalPage->setObjectName(QStringLiteral("cbbTotalPage"));
    cbbTotalPage->setMinimumWidth(90);
    // Pages read "第1页", "第2页" ...: the choice stands between "第" and "页".
    cbbTotalPage->addItem(QStringLiteral("第1页"));
    bottom->addWidget(cbbTotalPage);
    bottom->addStretch(1);
    pnlDay = new QWidget(pnlBottom);
    pnlDay->setObjectName(QStringLiteral("pnlDay"));
    const QStringList &captions = CustomerList::rangeCaptions();
    for (int i = 0; i < 7; ++i) {
        auto *l = new QLabel(captions.at(i), pnlDay);
        l->setObjectName(QStringLiteral("lblToday%1").arg(i + 1));
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        arrLblDay[size_t(i)] = l;
    }
    bottom->addWidget(pnlDay);
    lay->addWidget(pnlBottom);

    pnlLoading = new QLabel(QStringLiteral("正在读取数据... ..."), this);
    pnlLoading->setObjectName(QStringLiteral("pnlLoading"));
    pnlLoading->setAlignment(Qt::AlignCenter);
    pnlLoading->setAutoFillBackground(true);
    Gui::fill(pnlLoading, Gui::winColor(10969886));
    QPalette wp = pnlLoading->palette();
    wp.setColor(QPalette::WindowText, Qt::white);
    pnlLoading->setPalette(wp);
    pnlLoading->resize(260, 44);
    pnlLoading->hide();

    connect(edtPatName, &QLineEdit::textChanged, this, &TCustomerFrm::edtPatNameChange);
    connect(cbbTotalPage, &QComboBox::currentIndexChanged, this, &TCustomerFrm::cbbTotalPageChange);
    connect(pnlAdd, &TPanel::clicked, this, &TCustomerFrm::pnlAddClick);
    connect(pnlApp, &TPanel::clicked, this, &TCustomerFrm::pnlAppClick);
    connect(pnlRV, &TPanel::clicked, this, &TCustomerFrm::pnlRVClick);
    connect(pnlRC, &TPanel::clicked, this, &TCustomerFrm::pnlRCClick);
}

void TCustomerFrm::init()
{
    // Range labels side by side from 15 px, 15 px apart, their panel as wide as they need.
    int x = 15;
    for (QLabel *l : arrLblDay) {
        l->adjustSize();
        l->move(x, 0);
        x += l->width() + 15;
    }
    const int h = arrLblDay[0]->height() + 6;
    for (QLabel *l : arrLblDay)
        l->move(l->x(), (h - l->height()) / 2);
    pnlDay->setFixedSize(x, h);
    pnlBottom->layout()->activate();
    for (TPanel *b : {pnlAdd, pnlApp, pnlRV, pnlRC})
        TMainWinFrm::SetPnlRgn(b);
}

void TCustomerFrm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_inited) {
        m_inited = true;
        init();
    }
    tmrInit->start();
}

void TCustomerFrm::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    pnlLoading->move((width() - pnlLoading->width()) / 2, (height() - pnlLoading->height()) / 2);
}

void TCustomerFrm::fitRows()
{
    // The heading bar follows the rows' width.
    pnlTitle->setMinimumWidth(TPatListFrame::rowWidth());
    // The front desk's first look: today's new customers, unless a search came first.
    if (!m_cond)
        lblToday1Click();
}

// ---------------------------------------------------------------------------------------------
// Search and pages

void TCustomerFrm::GetPatLstByDate(const QString &name, const QDate &dt1, const QDate &dt2)
{
    const QString shop = MainWinFrm ? MainWinFrm->ShopId : QString();
    std::optional<CustomerList::Condition> c;
    if (!name.isEmpty()) {
        c = CustomerList::forText(shop, name);
        if (!c)
            return; // nothing searched: the rows stay as they are
    } else {
        c = CustomerList::byAdded(shop, dt1, dt2);
    }
    m_cond = c;
    pnlLoading->show();
    pnlLoading->raise();
    pnlLoading->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showPage(1);
    m_filling = true;
    cbbTotalPage->clear();
    for (int p = 1; p <= CustomerList::pageCount(m_total); ++p)
        cbbTotalPage->addItem(QStringLiteral("第%1页").arg(p));
    cbbTotalPage->setCurrentIndex(0);
    m_filling = false;
    lblTotalPage->setText(QString::number(m_total) + QStringLiteral("条"));
    QApplication::restoreOverrideCursor();
    pnlLoading->hide();
}

void TCustomerFrm::showPage(int page)
{
    for (TPatListFrame *row : arrPatList)
        row->hide();
    LstPat.clear();
    m_total = 0;
    TDMServer *dm = TDMServer::current();
    if (!dm || !m_cond)
        return;
    const CustomerList::Page p = CustomerList::read(*dm, *m_cond, page);
    m_total = p.total;
    LstPat = p.rows;
    for (int i = 0; i < LstPat.size() && i < 10; ++i) {
        const TPatList &c = LstPat.at(i);
        TPatListFrame *row = arrPatList[size_t(i)];
        row->showCustomer(c.patId, c.name, c.gender, c.age, c.tel, c.address, c.wrdate,
                          c.packageTag, c.vip,
                          CustomerList::balanceText(c.pay.toDouble()));
        row->show();
    }
}

void TCustomerFrm::cbbTotalPageChange()
{
    if (m_filling || cbbTotalPage->currentIndex() < 0)
        return;
    showPage(cbbTotalPage->currentIndex() + 1);
}

void TCustomerFrm::edtPatNameChange()
{
    // An emptied box goes back to today's customers.
    const QString text = edtPatName->text();
    if (text.isEmpty()) {
        lblToday1Click();
        return;
    }
    if (text.contains(QLatin1Char('\'')))
        return;
    GetPatLstByDate(text, QDate(), QDate());
}

void TCustomerFrm::setCurrent(int index)
{
    for (int i = 0; i < 7; ++i) {
        QLabel *l = arrLblDay[size_t(i)];
        QFont f = l->font();
        f.setBold(i == index);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, i == index ? Gui::winColor(kCurrent) : QColor(Qt::black));
        l->setPalette(p);
    }
    init();
}

void TCustomerFrm::lblTodayClick(int index)
{
    setCurrent(index);
    const auto b = CustomerList::bounds(CustomerList::Range(index), Clock::today());
    GetPatLstByDate(QString(), b.first, b.second);
}

void TCustomerFrm::lblToday1Click()
{
    lblTodayClick(0);
}

bool TCustomerFrm::eventFilter(QObject *o, QEvent *e)
{
    for (int i = 0; i < 7; ++i) {
        if (o != arrLblDay[size_t(i)])
            continue;
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
            lblTodayClick(i);
            return true;
        }
        if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
            QFont f = arrLblDay[size_t(i)]->font();
            f.setUnderline(e->type() == QEvent::Enter);
            arrLblDay[size_t(i)]->setFont(f);
        }
    }
    return QWidget::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------------
// Buttons and row actions

void TCustomerFrm::pnlAddClick()
{
    TRegAddFrm *f = TRegAddFrm::instance();
    f->open(QStringLiteral("添加新客户"), RegAddOpener::CustomerPage);
    f->setCustomer(0, QString(), QStringLiteral("男"), QString(), QString());
    f->edtAddress->clear();
    f->show();
    f->raise();
    f->edtTel->setFocus();
}

void TCustomerFrm::pnlAppClick()
{
    TAppListFrm *f = TAppListFrm::instance();
    f->show();
    f->raise();
    f->Timer1->start();
}

void TCustomerFrm::pnlRVClick()
{
    if (auto hook = FrontdeskLinks::openFollowUps.get())
        hook();
    else
        TMainWinFrm::ShowMessage(kMissing);
}

void TCustomerFrm::pnlRCClick()
{
    if (auto hook = FrontdeskLinks::openReturnVisits.get())
        hook();
    else
        TMainWinFrm::ShowMessage(kMissing);
}

void TCustomerFrm::rowAction(TPatListFrame *row, TPatListFrame::Action a)
{
    using A = TPatListFrame::Action;
    switch (a) {
    case A::Address:
        TMainWinFrm::ShowMessage(row->address());
        break;
    case A::Records:
        if (auto hook = FrontdeskLinks::openRecords.get())
            hook(row->PatId);
        else
            TMainWinFrm::ShowMessage(kMissing);
        break;
    case A::Package:
    case A::Balance: {
        const auto hook = a == A::Package ? MainWinPages::packageHook.get() : MainWinPages::topUpHook.get();
        if (!hook || !MainWinFrm) {
            TMainWinFrm::ShowMessage(kMissing);
            break;
        }
        hook(*MainWinFrm, MainWinPages::CustomerCard{row->PatId, row->lblName->text(), row->lblTel->text(),
                                                     row->lblPay, row->lblVIP});
        break;
    }
    case A::Edit:
    case A::Therapy: {
        TRegAddFrm *f = TRegAddFrm::instance();
        const bool edit = a == A::Edit;
        f->open(edit ? QStringLiteral("修改个人资料") : QStringLiteral("服务登记"),
                edit ? RegAddOpener::CustomerPage : RegAddOpener::CustomerTherapy,
                edit ? RegAddPurpose::EditCustomer : RegAddPurpose::Register);
        f->PatListFrame = edit ? row : nullptr;
        f->setCustomer(row->PatId, row->lblName->text(), row->lblGender->text(), row->lblAge->text(),
                       row->lblTel->text());
        f->edtAddress->setText(edit ? row->address() : QString());
        f->show();
        f->raise();
        f->edtPatName->setFocus();
        break;
    }
    case A::Appointment: {
        TRegAppFrm *f = TRegAppFrm::instance();
        f->setCustomer(row, row->PatId, row->lblName->text(), row->lblGender->text(), row->lblAge->text(),
                       row->lblTel->text());
        f->show();
        f->raise();
        break;
    }
    }
}
