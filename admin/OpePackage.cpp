#include "admin/OpePackage.h"

#include "billing/OpePackageLogic.h"
#include "core/ClearSg.h"
#include "core/Clock.h"
#include "core/Grid.h"
#include "core/GuiParts.h"
#include "core/Icons.h"
#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/Money.h"
#include "core/Texts.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace OpePackage;

namespace {
enum { ColName, ColFee, ColTimes, ColEmployee };
const int kIdRole = Qt::UserRole + 1;

QComboBox *choice(QWidget *parent, const char *name, const QStringList &items, const QString &current)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    Gui::keepTyped(c);
    c->addItems(items);
    c->setCurrentText(current);
    return c;
}
} // namespace

TOpePackageFra::TOpePackageFra(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TOpePackageFra"));
    resize(620, 400);
    Gui::fill(this, Qt::white);
    build();
    buildAddPanel();
    connect(pnlAddGrpBtn, &TPanel::clicked, this, &TOpePackageFra::pnlAddGrpBtnClick);
    connect(pnlCloseGrp, &TPanel::clicked, this, &TOpePackageFra::pnlCloseGrpClick);
    connect(pnl20, &TPanel::clicked, this, &TOpePackageFra::pnl20Click);
    connect(N2, &QAction::triggered, this, &TOpePackageFra::N2Click);
    connect(sgPackage, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const int row = sgPackage->rowAt(pos.y());
        if (row >= 0)
            sgPackage->setCurrentCell(row, 0);
        pmPackage->popup(sgPackage->viewport()->mapToGlobal(pos));
    });
}

void TOpePackageFra::build()
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    grpTitle = new QGroupBox(QStringLiteral("【】套餐"), this);
    grpTitle->setObjectName(QStringLiteral("grpTitle"));
    // The full-width brackets come from a fallback font, wider than the title's measure.
    grpTitle->setStyleSheet(QStringLiteral("QGroupBox::title { padding-right: 12px; }"));
    lay->addWidget(grpTitle);
    auto *gl = new QVBoxLayout(grpTitle);
    gl->setContentsMargins(8, 12, 8, 8);

    sgPackage = Grid::make(grpTitle, "sgPackage",
                           {QStringLiteral("套餐名称"), QStringLiteral("套餐费用"), QStringLiteral("服务次数"),
                            QStringLiteral("设置人")},
                           {166, 131, 133, 143}, 4);
    sgPackage->setContextMenuPolicy(Qt::CustomContextMenu);
    const int widths[] = {166, 131, 133, 143};
    for (int c = 0; c < 4; ++c)
        sgPackage->setColumnWidth(c, widths[c]);
    gl->addWidget(sgPackage, 1);
    pmPackage = new QMenu(sgPackage);
    pmPackage->setObjectName(QStringLiteral("pmPackage"));
    N2 = pmPackage->addAction(Gui::icon(QStringLiteral("edit-delete")), QStringLiteral("删除"));
    N2->setObjectName(QStringLiteral("N2"));

    auto *bar = new QHBoxLayout;
    lblHint = new QLabel(QStringLiteral("删除方法：选择套餐右键"), grpTitle);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setStyleSheet(QStringLiteral("color: rgb(120, 120, 120);"));
    bar->addWidget(lblHint);
    bar->addStretch();
    pnlAddGrpBtn = new TPanel(QStringLiteral("pnlAddGrpBtn"), grpTitle, QStringLiteral("添加套餐"));
    pnlAddGrpBtn->setFixedSize(100, 30);
    pnlAddGrpBtn->setAlignment(Qt::AlignCenter);
    Gui::makeBlueButton(pnlAddGrpBtn);
    bar->addWidget(pnlAddGrpBtn);
    gl->addLayout(bar);
    // Shown while an item of a class that sells packages is selected.
    grpTitle->hide();
}

void TOpePackageFra::buildAddPanel()
{
    pnlAddGrp = new QWidget(this);
    pnlAddGrp->setObjectName(QStringLiteral("pnlAddGrp"));
    pnlAddGrp->setAttribute(Qt::WA_StyledBackground);
    pnlAddGrp->setStyleSheet(QStringLiteral("#pnlAddGrp { background: white; border: 1px solid rgb(190, 200, 215); }"));
    pnlAddGrp->resize(340, 250);

    auto *title = new TPanel(QStringLiteral("pnlAddGrpTitle"), pnlAddGrp, QStringLiteral("添加新套餐"));
    title->setGeometry(1, 1, 338, 40);
    title->setColors(Gui::winColor(Gui::kBlue), Qt::white);
    title->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    title->setIndent(12);
    QFont f = title->font();
    f.setPixelSize(15);
    title->setFont(f);
    pnlCloseGrp = new TPanel(QStringLiteral("pnlCloseGrp"), title);
    pnlCloseGrp->setGeometry(298, 0, 40, 40);
    pnlCloseGrp->setAlignment(Qt::AlignCenter);
    pnlCloseGrp->setColors(Gui::winColor(Gui::kBlue));
    connect(pnlCloseGrp, &TPanel::mouseEntered, this, [this] { pnlCloseGrp->setColors(Gui::winColor(Gui::kBlueHover)); });
    connect(pnlCloseGrp, &TPanel::mouseLeft, this, [this] { pnlCloseGrp->setColors(Gui::winColor(Gui::kBlue)); });
    pnlCloseGrp->setPixmap(Gui::tinted(Gui::icon(QStringLiteral("edit-delete-remove")), 16, Qt::white));
    pnlCloseGrp->setCursor(Qt::PointingHandCursor);
    pnlCloseGrp->setToolTip(QStringLiteral("关闭"));

    auto row = [this](const QString &text, int top) {
        auto *l = new QLabel(text, pnlAddGrp);
        l->setGeometry(16, top, 80, 30);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    row(QStringLiteral("套餐名称"), 60);
    edtPackgeName = new QLineEdit(pnlAddGrp);
    edtPackgeName->setObjectName(QStringLiteral("edtPackgeName"));
    edtPackgeName->setReadOnly(true);
    edtPackgeName->setGeometry(106, 60, 200, 30);
    row(QStringLiteral("套餐费用"), 102);
    cbbPackage = choice(pnlAddGrp, "cbbPackage",
                        {QStringLiteral("500"), QStringLiteral("1000"), QStringLiteral("1500"), QStringLiteral("2000")},
                        QStringLiteral("500"));
    cbbPackage->setGeometry(106, 102, 200, 30);
    row(QStringLiteral("服务次数"), 144);
    QStringList times;
    for (int i = 1; i <= 15; ++i)
        times << QString::number(i);
    cbbTimes = choice(pnlAddGrp, "cbbTimes", times, QStringLiteral("5"));
    cbbTimes->setGeometry(106, 144, 200, 30);
    pnl20 = new TPanel(QStringLiteral("pnl20"), pnlAddGrp, QStringLiteral("保存"));
    pnl20->setGeometry(126, 196, 100, 32);
    pnl20->setAlignment(Qt::AlignCenter);
    Gui::makeBlueButton(pnl20);
    pnlAddGrp->hide();
}

void TOpePackageFra::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    placeAddPanel();
}

void TOpePackageFra::placeAddPanel()
{
    const QWidget *host = pnlAddGrp->parentWidget();
    pnlAddGrp->move(qMax(0, (host->width() - pnlAddGrp->width()) / 2), qMax(0, (host->height() - pnlAddGrp->height()) / 2));
}

void TOpePackageFra::setAddPanelHost(QWidget *host)
{
    if (!host || host == pnlAddGrp->parentWidget())
        return;
    const bool shown = pnlAddGrp->isVisible();
    pnlAddGrp->setParent(host);
    host->installEventFilter(this);
    placeAddPanel();
    pnlAddGrp->setVisible(shown);
}

bool TOpePackageFra::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == pnlAddGrp->parentWidget() && e->type() == QEvent::Resize)
        placeAddPanel();
    return QWidget::eventFilter(watched, e);
}

void TOpePackageFra::selectRoot(const QString &rootText)
{
    OpeId = 0;
    m_root = rootText;
    m_itemName.clear();
    edtPackgeName->clear();
    grpTitle->hide();
}

void TOpePackageFra::selectItem(const TOpeAndHerb &item, const QString &rootText)
{
    OpeId = item.OpeId;
    m_root.clear();
    m_itemName = item.name;
    edtPackgeName->setText(item.name);
    grpTitle->setTitle(QStringLiteral("【%1】套餐").arg(item.name));
    grpTitle->setVisible(kClasses.contains(rootText));
    GetOpePackage(QString::number(item.OpeId));
}

void TOpePackageFra::GetOpePackage(const QString &itemId)
{
    ClearSg(sgPackage, 1, 0);
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    const auto packages = readPackages(*dm, ShopId, itemId.toLongLong());
    if (!packages || packages->isEmpty())
        return;
    sgPackage->setRowCount(int(packages->size()));
    for (int r = 0; r < packages->size(); ++r) {
        const Package &p = packages->at(r);
        const QStringList cells{p.itemName, Money::text(p.price), QString::number(p.times), p.employee};
        for (int c = 0; c < cells.size(); ++c) {
            auto *it = new QTableWidgetItem(cells.at(c));
            if (c == ColName)
                it->setData(kIdRole, p.id);
            sgPackage->setItem(r, c, it);
        }
    }
}

void TOpePackageFra::pnlAddGrpBtnClick()
{
    if (m_root == kNursing) {
        Interaction::current().showMessage(kMsgPickNursing);
        return;
    }
    if (m_root == kMoxibustion) {
        Interaction::current().showMessage(kMsgPickMoxa);
        return;
    }
    placeAddPanel();
    pnlAddGrp->show();
    pnlAddGrp->raise();
}

void TOpePackageFra::pnlCloseGrpClick()
{
    pnlAddGrp->hide();
}

void TOpePackageFra::pnl20Click()
{
    const QString bad = check(OpeId, cbbPackage->currentText(), cbbTimes->currentText());
    if (!bad.isEmpty()) {
        Interaction::current().showMessage(bad);
        return;
    }
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    NewPackage p;
    p.shopId = ShopId;
    p.itemId = OpeId;
    p.itemName = itemNameText ? itemNameText() : m_itemName;
    p.feeText = cbbPackage->currentText();
    p.timesText = cbbTimes->currentText();
    p.employee = UserName;
    p.now = Clock::now();
    switch (add(*dm, p)) {
    case AddOutcome::SameFee:
        // One package per fee: nothing written, nothing said.
        return;
    case AddOutcome::Added:
        Interaction::current().showMessage(kMsgSaved);
        GetOpePackage(QString::number(OpeId));
        pnlAddGrp->hide();
        return;
    case AddOutcome::Failed:
        Interaction::current().showMessage(kMsgFailed);
        return;
    }
}

void TOpePackageFra::N2Click()
{
    const int row = sgPackage->currentRow();
    QTableWidgetItem *name = row < 0 ? nullptr : sgPackage->item(row, ColName);
    if (!name || name->text().isEmpty())
        return;
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    if (!remove(*dm, ShopId, name->data(kIdRole).toLongLong())) {
        Interaction::current().showMessage(Texts::kDeleteFailed);
        return;
    }
    for (int c = 0; c < sgPackage->columnCount(); ++c)
        if (QTableWidgetItem *it = sgPackage->item(row, c))
            it->setText(QString());
    name->setData(kIdRole, QVariant());
}
