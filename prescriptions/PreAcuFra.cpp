#include "prescriptions/PreAcuFra.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

namespace {
constexpr int kHead = 34;
constexpr int kRowH = 26;
}

TPreAcuFra::TPreAcuFra(const QString &name, QWidget *parent) : QFrame(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("TPreAcuFra { background: #f5f7fa; border: 1px solid #d3dbe8; border-radius: 5px; }"));
    chkSel = new QCheckBox(this);
    chkSel->setObjectName(QStringLiteral("chkSel"));
    lblMethod = new QLabel(this);
    lblMethod->setObjectName(QStringLiteral("lblMethod"));
    lblMethod->setStyleSheet(QStringLiteral("color: #555;"));
    sg = new QTableWidget(this);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setColumnCount(kCols);
    sg->setHorizontalHeaderLabels({QStringLiteral("项目名称"), QStringLiteral("数量"), QStringLiteral("单位"),
                                   QStringLiteral("单价"), QStringLiteral("优惠"), QStringLiteral("现价"),
                                   QStringLiteral("备注"), QStringLiteral("操作方法"), QString(), QString(), QString()});
    sg->verticalHeader()->hide();
    sg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg->setSelectionMode(QAbstractItemView::NoSelection);
    sg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(chkSel, &QCheckBox::toggled, this, &TPreAcuFra::tickChanged);
    Init();
}

void TPreAcuFra::Init()
{
    QFont f = font();
    f.setPointSize(11);
    chkSel->setFont(f);
    lblMethod->setFont(f);
    for (int c = 0; c < kCols; ++c)
        sg->setColumnHidden(c, c > ColNum);
    sg->setColumnWidth(ColName, 166);
    sg->setColumnWidth(ColNum, 69);
    sg->verticalHeader()->setDefaultSectionSize(kRowH);
    sg->horizontalHeader()->setFixedHeight(kRowH);
    resize(800, height());
    chkSel->move(10, (kHead - chkSel->sizeHint().height()) / 2);
}

void TPreAcuFra::showGroup(const QString &title, const QString &method, const QList<QStringList> &rows, bool ticked)
{
    {
        const QSignalBlocker b(chkSel);
        chkSel->setText(title.isEmpty() ? QStringLiteral("针灸") : title);
        chkSel->setChecked(ticked);
    }
    chkSel->adjustSize();
    lblMethod->setText(method.isEmpty() ? QString() : QStringLiteral("操作方法：") + method);
    lblMethod->adjustSize();
    lblMethod->move(chkSel->geometry().right() + 20, (kHead - lblMethod->height()) / 2);
    sg->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < kCols; ++c)
            sg->setItem(r, c, new QTableWidgetItem(c < rows[r].size() ? rows[r][c] : QString()));
    const int gridH = kRowH * (int(rows.size()) + 1) + 2;
    sg->setGeometry(10, kHead, 166 + 69 + 2, gridH);
    resize(800, kHead + gridH + 8);
}
