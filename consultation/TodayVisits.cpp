#include "consultation/TodayVisits.h"

#include "consultation/AIMain.h"
#include "consultation/Pages.h"
#include "consultation/VisitSave.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/UDMServer.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>

namespace {
const QStringList kHeads{QStringLiteral("时间"), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("年龄"),
                         QStringLiteral("电话"), QStringLiteral("诊次"), QStringLiteral("状态"), QStringLiteral("诊断")};
}

TTodayVisitsFrm::TTodayVisitsFrm(TMainWinFrm &mainWin, QWidget *parent) : QWidget(parent), m_main(mainWin)
{
    setObjectName(QStringLiteral("TodayVisitsFrm"));
    Gui::fill(this, Qt::white);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 15, 20, 15);
    auto *bar = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("今日就诊客户"), this);
    QFont f = title->font();
    f.setPointSize(13);
    f.setBold(true);
    title->setFont(f);
    bar->addWidget(title);
    bar->addStretch(1);
    pnlRefresh = new TPanel(QStringLiteral("pnlRefresh"), this, QStringLiteral("刷新"));
    pnlRefresh->setFixedSize(80, 30);
    Gui::makeBlueButton(pnlRefresh);
    bar->addWidget(pnlRefresh);
    v->addLayout(bar);
    auto *hint = new QLabel(QStringLiteral("双击一行打开就诊"), this);
    hint->setStyleSheet(QStringLiteral("color: #7a808a;"));
    v->addWidget(hint);

    sgToday = new QTableWidget(0, int(kHeads.size()), this);
    sgToday->setObjectName(QStringLiteral("sgToday"));
    sgToday->setHorizontalHeaderLabels(kHeads);
    sgToday->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgToday->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgToday->setSelectionMode(QAbstractItemView::SingleSelection);
    sgToday->verticalHeader()->hide();
    sgToday->verticalHeader()->setDefaultSectionSize(34);
    sgToday->horizontalHeader()->setStretchLastSection(true);
    const int widths[] = {70, 100, 60, 70, 130, 80, 80};
    for (int c = 0; c < 7; ++c)
        sgToday->setColumnWidth(c, widths[c]);
    v->addWidget(sgToday, 1);

    connect(pnlRefresh, &TPanel::clicked, this, &TTodayVisitsFrm::lblTodayClick);
    connect(sgToday, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { open(row); });
}

void TTodayVisitsFrm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    lblTodayClick();
}

void TTodayVisitsFrm::lblTodayClick()
{
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    const int tag = m_main.role == VisitSave::kRoleTherapist ? 2 : 1;
    const auto rows = VisitSave::DayVisits(*dm, m_main.ShopId.toInt(), m_main.UserId.toInt(), tag);
    if (!rows)
        return;
    sgToday->setRowCount(int(rows->size()));
    for (int i = 0; i < rows->size(); ++i) {
        const VisitSave::DayVisit &d = rows->at(i);
        const QStringList cells{d.time, d.name, d.gender, d.age.isEmpty() ? QString() : d.age + QStringLiteral("岁"),
                                d.visit.telNo, d.clinicTimes, d.clinicState ? QStringLiteral("已诊") : QStringLiteral("待诊"),
                                d.tcmDisease};
        for (int c = 0; c < cells.size(); ++c) {
            auto *it = new QTableWidgetItem(cells[c]);
            if (c == 0)
                it->setData(Qt::UserRole, QVariant::fromValue(i));
            sgToday->setItem(i, c, it);
        }
        sgToday->item(i, 0)->setData(Qt::UserRole + 1, d.visit.outpatNum);
        sgToday->item(i, 0)->setData(Qt::UserRole + 2, d.visit.outpatNumP);
        sgToday->item(i, 0)->setData(Qt::UserRole + 3, d.visit.prNo);
        sgToday->item(i, 0)->setData(Qt::UserRole + 4, d.visit.patId);
    }
}

void TTodayVisitsFrm::open(int row)
{
    QTableWidgetItem *it = sgToday->item(row, 0);
    if (!it)
        return;
    TAiMainFrm *f = consultationForm(m_main);
    VisitContext v;
    v.outpatNum = it->data(Qt::UserRole + 1).toString();
    v.outpatNumP = it->data(Qt::UserRole + 2).toString();
    v.prNo = it->data(Qt::UserRole + 3).toString();
    v.patId = it->data(Qt::UserRole + 4).toInt();
    v.telNo = sgToday->item(row, 4)->text();
    QString age = sgToday->item(row, 3)->text();
    m_main.pgMain->setCurrentWidget(m_main.tsAI);
    f->OpenVisit(v, sgToday->item(row, 1)->text(), sgToday->item(row, 2)->text(), age);
}
