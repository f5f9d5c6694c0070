#include "prescriptions/OpeRcd.h"

#include "core/Clock.h"
#include "core/Dictionary.h"
#include "core/GuiParts.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/UDMServer.h"
#include "prescriptions/OpeRcdLogic.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>

TOpeRcdFrm *TOpeRcdFrm::instance(const TDictionary &dict, QWidget *parent)
{
    static QPointer<TOpeRcdFrm> frm;
    if (!frm)
        frm = new TOpeRcdFrm(dict, parent);
    return frm;
}

TOpeRcdFrm::TOpeRcdFrm(const TDictionary &dict, QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("理疗/针灸执行记录")), m_dict(dict)
{
    setObjectName(QStringLiteral("OpeRcdFrm"));
    resize(700, 442);
    build();
    tmr = new QTimer(this);
    tmr->setObjectName(QStringLiteral("tmr"));
    tmr->setSingleShot(true);
    tmr->setInterval(10);
    connect(tmr, &QTimer::timeout, this, &TOpeRcdFrm::tmrTimer);
    connect(pnlSave, &TPanel::clicked, this, &TOpeRcdFrm::pnlSaveClick);
    connect(pnlComp, &TPanel::clicked, this, &TOpeRcdFrm::pnlCompClick);
}

void TOpeRcdFrm::build()
{
    QWidget *c = center();
    QFont f12 = font();
    f12.setPointSize(12);
    sgRcd = new QTableWidget(2, 2, c);
    sgRcd->setObjectName(QStringLiteral("sgRcd"));
    sgRcd->setFont(f12);
    sgRcd->verticalHeader()->hide();
    sgRcd->horizontalHeader()->hide();
    sgRcd->verticalHeader()->setDefaultSectionSize(30);
    sgRcd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgRcd->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgRcd->setColumnWidth(0, 195);
    sgRcd->setColumnWidth(1, 118);
    sgRcd->setGeometry(10, 10, 335, 370);

    auto *pnl = new QWidget(c);
    pnl->setObjectName(QStringLiteral("pnlAdd"));
    pnl->setGeometry(360, 10, 320, 370);
    Gui::fill(pnl, QColor(246, 248, 251));
    auto *head = new QLabel(QStringLiteral("添加理疗/针灸执行记录"), pnl);
    QFont fb = f12;
    fb.setBold(true);
    head->setFont(fb);
    head->setGeometry(15, 15, 290, 30);
    auto *l1 = new QLabel(QStringLiteral("执行人"), pnl);
    l1->setFont(f12);
    l1->setGeometry(15, 70, 80, 30);
    cbbDr = new QComboBox(pnl);
    cbbDr->setObjectName(QStringLiteral("cbbDr"));
    cbbDr->setEditable(true);
    Gui::keepTyped(cbbDr);
    cbbDr->setFont(f12);
    cbbDr->setGeometry(100, 70, 185, 30);
    auto *l2 = new QLabel(QStringLiteral("执行日期"), pnl);
    l2->setFont(f12);
    l2->setGeometry(15, 120, 80, 30);
    dt = new QDateEdit(pnl);
    dt->setObjectName(QStringLiteral("dt"));
    dt->setFont(f12);
    dt->setCalendarPopup(true);
    dt->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dt->setGeometry(100, 120, 185, 30);
    pnlComp = new TPanel(QStringLiteral("pnlComp"), pnl, QStringLiteral("本疗程结束"));
    pnlComp->setGeometry(15, 200, 130, 28);
    pnlComp->setColors(QColor(243, 244, 244), Qt::black);
    pnlComp->setCursor(Qt::PointingHandCursor);
    connect(pnlComp, &TPanel::mouseEntered, this, [this] { pnlComp->setColors(QColor(219, 220, 222)); });
    connect(pnlComp, &TPanel::mouseLeft, this, [this] { pnlComp->setColors(QColor(243, 244, 244)); });
    pnlSave = new TPanel(QStringLiteral("pnlSave"), pnl, QStringLiteral("保存"));
    pnlSave->setGeometry(164, 200, 121, 28);
    Gui::makeBlueButton(pnlSave);
}

void TOpeRcdFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    sgRcd->setItem(0, 0, new QTableWidgetItem(QStringLiteral("执行日期")));
    sgRcd->setItem(0, 1, new QTableWidgetItem(QStringLiteral("执行人")));
    if (cbbDr->count() == 0) {
        for (const auto &d : m_dict.GetDrLst())
            cbbDr->addItem(d.first);
        cbbDr->setCurrentIndex(-1);
    }
    TMainWinFrm::SetPnlRgn(pnlComp);
    TMainWinFrm::SetPnlRgn(pnlSave);
    dt->setDate(Clock::today());
}

void TOpeRcdFrm::open(const CourseCard &c)
{
    if (!isVisible()) {
        // Over the window that opens it (else mid-screen), placed before it shows: the messages of
        // its timer and buttons are put over it.
        const QWidget *w = parentWidget() ? parentWidget()->window() : nullptr;
        const QRect area = w && w->isVisible() ? w->frameGeometry()
                           : screen()                 ? screen()->availableGeometry()
                                                      : QRect();
        if (area.isValid())
            move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
    card = c;
    OutpatNum = c.outpatNum;
    prno = c.prNo;
    tmr->start();
}

void TOpeRcdFrm::tmrTimer()
{
    tmr->stop();
    sgRcd->setRowCount(2);
    sgRcd->setItem(1, 0, new QTableWidgetItem);
    sgRcd->setItem(1, 1, new QTableWidgetItem);
    TDMServer *dm = TDMServer::current();
    const auto rows = dm ? OpeRcd::List(*dm, OutpatNum) : std::nullopt;
    if (!rows)
        return;
    sgRcd->setRowCount(int(rows->size()) + 2);
    for (int k = 0; k < rows->size(); ++k) {
        sgRcd->setItem(k + 1, 0, new QTableWidgetItem(rows->at(k).date));
        sgRcd->setItem(k + 1, 1, new QTableWidgetItem(rows->at(k).name));
    }
    const int last = sgRcd->rowCount() - 1;
    sgRcd->setItem(last, 0, new QTableWidgetItem);
    sgRcd->setItem(last, 1, new QTableWidgetItem);
}

void TOpeRcdFrm::pnlSaveClick()
{
    const QString name = cbbDr->currentText().trimmed();
    if (name.isEmpty() || cbbDr->findText(name) < 0) {
        TMainWinFrm::ShowMessage(OpeRcd::kMsgNoDr);
        return;
    }
    TDMServer *dm = TDMServer::current();
    const int shop = MainWinFrm ? MainWinFrm->ShopId.toInt() : 0;
    const int user = MainWinFrm ? MainWinFrm->UserId.toInt() : 0;
    if (!dm || !OpeRcd::Add(*dm, shop, OutpatNum, dt->date(), name, user, Clock::now())) {
        TMainWinFrm::ShowMessage(OpeRcd::kMsgSaveFailed);
        return;
    }
    TMainWinFrm::ShowMessage(OpeRcd::kMsgSaved);
    int row = -1;
    for (int r = 1; r < sgRcd->rowCount() && row < 0; ++r)
        if (!sgRcd->item(r, 1) || sgRcd->item(r, 1)->text().isEmpty())
            row = r;
    if (row < 0) {
        row = sgRcd->rowCount();
        sgRcd->setRowCount(row + 1);
    }
    sgRcd->setItem(row, 0, new QTableWidgetItem(dt->date().toString(QStringLiteral("yyyy-MM-dd"))));
    sgRcd->setItem(row, 1, new QTableWidgetItem(name));
}

void TOpeRcdFrm::pnlCompClick()
{
    TDMServer *dm = TDMServer::current();
    const OpeRcd::EndResult r = dm ? OpeRcd::End(*dm, prno, OutpatNum) : OpeRcd::EndResult::Failed;
    if (r == OpeRcd::EndResult::Closed && card.markComplete)
        card.markComplete();
    TMainWinFrm::ShowMessage(OpeRcd::endMessage(r));
    if (r == OpeRcd::EndResult::Closed)
        close();
}
