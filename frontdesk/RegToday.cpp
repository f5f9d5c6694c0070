#include "frontdesk/RegToday.h"

#include "core/AppSetup.h"
#include "core/Clock.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/Settings.h"
#include "core/UDMServer.h"
#include "frontdesk/RegTodayLogic.h"
#include "frontdesk/RegTodayMod.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>

namespace {
const QColor kCurrent(43, 87, 154);
const int kBottomH = 50;
}

TRegTodayFrm::TRegTodayFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("门诊日志"))
{
    setObjectName(QStringLiteral("RegTodayFrm"));
    setModal(false);
    resize(TRegTodayModFra::rowWidth() + 50, 620);
    QWidget *c = pnlBaseCenter;
    Gui::fill(c, QColor(236, 239, 243));

    // Never filled: it keeps the registration log's column widths (COLW/RegTodayLst).
    sgLst = new QTableWidget(0, 5, c);
    sgLst->setObjectName(QStringLiteral("sgLst"));
    sgLst->lower();

    RegTodayModFraTitle = new TRegTodayModFra(QStringLiteral("RegTodayModFraTitle"), c);
    sb = new QScrollArea(c);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    Gui::fill(inner, QColor(236, 239, 243));
    for (int i = 0; i < 10; ++i)
        arrRegTodayModFra[size_t(i)] = new TRegTodayModFra(QStringLiteral("RegTodayModFra%1").arg(i + 1), inner);
    sb->setWidget(inner);
    Gui::fill(sb->viewport(), QColor(236, 239, 243));

    lblTotalPage = new QLabel(QStringLiteral("0条"), c);
    lblTotalPage->setObjectName(QStringLiteral("lblTotalPage"));
    cbbTotalPage = new QComboBox(c);
    cbbTotalPage->setObjectName(QStringLiteral("cbbTotalPage"));
    pnlDay = new QWidget(c);
    pnlDay->setObjectName(QStringLiteral("pnlDay"));
    spCurr = new QWidget(pnlDay);
    spCurr->setObjectName(QStringLiteral("spCurr"));
    spCurr->setStyleSheet(QStringLiteral("QWidget#spCurr { border: 1px solid rgb(209, 210, 212); border-radius: 5px; }"));
    spCurr->hide();
    const QStringList &captions = RegLog::periodCaptions();
    for (int i = 0; i < 7; ++i) {
        auto *l = new QLabel(captions.at(i), pnlDay);
        l->setObjectName(QStringLiteral("lblToday%1").arg(i + 1));
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        arrLblDay[size_t(i)] = l;
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &TRegTodayFrm::Timer1Timer);
    connect(cbbTotalPage, &QComboBox::currentIndexChanged, this, &TRegTodayFrm::cbbTotalPageChange);
}

void TRegTodayFrm::Init()
{
    TBaseFrm::Init();
    QWidget *c = pnlBaseCenter;
    const int bottomTop = c->height() - kBottomH;
    // Period labels in one row, 15 px apart, in a panel that ends 15 px after the last.
    int x = 15;
    for (QLabel *l : arrLblDay) {
        l->adjustSize();
        l->move(x, (kBottomH - l->height()) / 2);
        x += l->width() + 15;
    }
    pnlDay->setGeometry(c->width() - x - 10, bottomTop, x, kBottomH);
    lblTotalPage->setGeometry(15, bottomTop, 90, kBottomH);
    // Pages read "第1页", "第2页" ...: the choice stands between "第" and "页".
    cbbTotalPage->setGeometry(110, bottomTop + 10, 100, 30);

    const int cardW = TRegTodayModFra::rowWidth();
    RegTodayModFraTitle->setGeometry(10, 8, cardW, 40);
    RegTodayModFraTitle->Init();
    sb->setGeometry(5, 54, c->width() - 10, bottomTop - 58);
    sgLst->setGeometry(sb->geometry());
    sb->widget()->resize(cardW + 10, 5 + 10 * 43);
    for (int i = 0; i < 10; ++i) {
        TRegTodayModFra *card = arrRegTodayModFra[size_t(i)];
        card->setGeometry(5, 5 + i * 43, cardW, 40);
        card->Init();
    }
    // Titles: centred over date, telephone, address, diagnosis, occupation and staff; the others start
    // where their column starts.
    TRegTodayModFra *t = RegTodayModFraTitle;
    TRegTodayModFra *first = arrRegTodayModFra[0];
    const QList<QPair<QLabel *, QLabel *>> pairs = {
        {t->lblDate, first->lblDate}, {t->lblType, first->lblType}, {t->lblPatName, first->lblPatName},
        {t->lblGender, first->lblGender}, {t->lblAge, first->lblAge}, {t->lblTitle, first->lblTitle},
        {t->lblAddress, first->lblAddress}, {t->lblTel, first->lblTel}, {t->lblTCM, first->lblTCM},
        {t->lblDr, first->lblDr}};
    const QStringList titles = {QStringLiteral("就诊时间"), QStringLiteral("状态"), QStringLiteral("姓名"),
                                QStringLiteral("性别"),     QStringLiteral("年龄"), QStringLiteral("职业"),
                                QStringLiteral("地址"),     QStringLiteral("电话"), QStringLiteral("诊断"),
                                QStringLiteral("医生")};
    for (int i = 0; i < pairs.size(); ++i) {
        QLabel *title = pairs[i].first;
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        title->setText(titles.at(i));
        title->setGeometry(pairs[i].second->geometry());
        const bool centred = i == 0 || i == 5 || i == 6 || i == 7 || i == 8 || i == 9;
        title->setAlignment(Qt::AlignVCenter | (centred ? Qt::AlignHCenter : Qt::AlignLeft));
    }
    Clear();
}

void TRegTodayFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    // The log's grid keeps its widths between runs (an unreadable setting is ignored).
    TMainWinFrm::SetSgCol(Settings(AppSetup::programDir()).colWidths(QStringLiteral("RegTodayLst")), sgLst);
    sgLst->setHorizontalHeaderLabels({QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("年龄"),
                                      QStringLiteral("电话"), QStringLiteral("挂号/理疗人员")});
}

void TRegTodayFrm::Timer1Timer()
{
    Timer1->stop();
    LstRegToday.clear();
    lblTodayClick(0);
}

void TRegTodayFrm::imgCloseClick()
{
    close();
}

void TRegTodayFrm::Clear()
{
    for (TRegTodayModFra *card : arrRegTodayModFra) {
        card->Clear();
        card->hide();
    }
}

TRegTodayModFra *TRegTodayFrm::GetRegTodayModFra()
{
    for (TRegTodayModFra *card : arrRegTodayModFra) {
        if (card->isHidden()) {
            card->Init();
            card->show();
            return card;
        }
    }
    return nullptr;
}

void TRegTodayFrm::SetCurr(int index)
{
    for (int i = 0; i < 7; ++i) {
        if (i == index)
            continue;
        QLabel *l = arrLblDay[size_t(i)];
        QFont f = l->font();
        f.setBold(false);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(p);
    }
}

void TRegTodayFrm::lblTodayClick(int index)
{
    QLabel *l = arrLblDay[size_t(index)];
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kCurrent);
    l->setPalette(p);
    SetCurr(index);
    Init();
    const auto b = RegLog::bounds(RegLog::Period(index), Clock::today());
    GetReg(b.first, b.second);
}

void TRegTodayFrm::GetReg(const QDate &dt1, const QDate &dt2)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_from = dt1;
    m_to = dt2;
    showPage(1);
    m_filling = true;
    cbbTotalPage->clear();
    const int pages = RegLog::pageCount(m_total);
    for (int p = 1; p <= pages; ++p)
        cbbTotalPage->addItem(QStringLiteral("第%1页").arg(p));
    if (pages > 0)
        cbbTotalPage->setCurrentIndex(0);
    m_filling = false;
    sgLst->setRowCount(m_total + 1);
    lblTotalPage->setText(QString::number(m_total) + QStringLiteral("条"));
    QApplication::restoreOverrideCursor();
}

void TRegTodayFrm::showPage(int page)
{
    Clear();
    LstRegToday.clear();
    m_total = 0;
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    const RegLog::Page p = RegLog::read(*dm, MainWinFrm ? MainWinFrm->ShopId : QString(), m_from, m_to, page,
                                        [](const QString &drId) { return MainWinFrm ? MainWinFrm->GetDr(drId) : QString(); });
    if (!p.ok)
        return;
    m_total = p.total;
    LstRegToday = p.rows;
    for (const TPatList &r : LstRegToday) {
        TRegTodayModFra *card = GetRegTodayModFra();
        if (!card)
            break;
        TRegTodayModFra::setCell(card->lblDate, r.wrdate);
        TRegTodayModFra::setCell(card->lblType, r.clinicType);
        TRegTodayModFra::setCell(card->lblPatName, r.name);
        TRegTodayModFra::setCell(card->lblGender, r.gender);
        TRegTodayModFra::setCell(card->lblAge, r.age);
        TRegTodayModFra::setCell(card->lblTitle, r.title);
        TRegTodayModFra::setCell(card->lblAddress, r.address);
        TRegTodayModFra::setCell(card->lblTel, r.tel);
        TRegTodayModFra::setCell(card->lblTCM, r.disease);
        TRegTodayModFra::setCell(card->lblDr, r.drName);
    }
}

void TRegTodayFrm::cbbTotalPageChange()
{
    if (m_filling || cbbTotalPage->currentIndex() < 0)
        return;
    showPage(cbbTotalPage->currentIndex() + 1);
}

bool TRegTodayFrm::eventFilter(QObject *o, QEvent *e)
{
    for (int i = 0; i < 7; ++i) {
        QLabel *l = arrLblDay[size_t(i)];
        if (o != l)
            continue;
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
            lblTodayClick(i);
            return true;
        }
        if (e->type() == QEvent::Enter) {
            spCurr->setGeometry(l->x() - 5, l->y() - 3, l->width() + 10, l->height() + 6);
            spCurr->show();
            spCurr->lower();
        } else if (e->type() == QEvent::Leave) {
            spCurr->hide();
        }
    }
    return TBaseFrm::eventFilter(o, e);
}
