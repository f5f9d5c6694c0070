#include "admin/SetParam.h"

#include "admin/AdminGui.h"
#include "admin/PriceLogic.h"
#include "admin/SetParamLogic.h"
#include "admin/OpePackage.h"
#include "core/Figures.h"
#include "core/GuiParts.h"
#include "core/ClearSg.h"
#include "core/Icons.h"
#include "core/Clock.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "core/Panel.h"
#include "core/Roles.h"
#include "core/Texts.h"
#include "core/UDMServer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace AdminGui;

namespace {
// Unseen values of a grid row, kept on its first cell.
enum UserData { RoleId = Qt::UserRole, RolePower, RoleFee, RolePer, RoleRole };
enum HerbData { RoleHerbId = Qt::UserRole, RoleHerbAid, RoleSupplier, RoleStock };
// The text of a goods cell as loaded.
constexpr int RoleLoaded = Qt::UserRole + 10;
// First grid column of the editable goods cells (column 0 is the row number).
constexpr int kHerbFirst = 1;
const QColor kChanged(255, 246, 214);

TDMServer *dm()
{
    return TDMServer::current();
}

void say(const QString &text)
{
    if (!text.isEmpty())
        Interaction::current().showMessage(text);
}

QGroupBox *group(QWidget *parent, const QString &title, const QRect &geo)
{
    auto *g = new QGroupBox(title, parent);
    g->setGeometry(geo);
    return g;
}
} // namespace

TSetParamFrm::TSetParamFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("员工管理"))
{
    setObjectName(QStringLiteral("TSetParamFrm"));
    setModal(false);
    resize(1010, 700);

    pgParam = new QTabWidget(pnlBaseCenter);
    pgParam->setObjectName(QStringLiteral("pgParam"));
    tsHerb = buildHerbTab();
    tsOpe = buildOpeTab();
    tsUser = buildStaffTab();
    pgParam->addTab(tsHerb, QStringLiteral("药品价格维护"));
    pgParam->addTab(tsOpe, QStringLiteral("理疗项目价格维护"));
    pgParam->addTab(tsUser, QStringLiteral("员工管理"));
    auto *lay = new QVBoxLayout(pnlBaseCenter);
    lay->setContentsMargins(10, 8, 10, 10);
    lay->addWidget(pgParam);

    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setSingleShot(true);
    tmr1->setInterval(10);
    connect(tmr1, &QTimer::timeout, this, &TSetParamFrm::tmr1Timer);
}

// ---------------------------------------------------------------------------------------------------
// Building

QWidget *TSetParamFrm::buildStaffTab()
{
    auto *ts = new QWidget;
    ts->setObjectName(QStringLiteral("tsUser"));
    Gui::fill(ts, Qt::white);

    sgUser = grid(ts, "sgUser", {QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("生日"),
                                 QStringLiteral("手机号码"), QStringLiteral("地址")},
                  {101, 73, 63, 117, 78}, false);
    sgUser->setGeometry(10, 10, 450, 590);
    sgUser->horizontalHeader()->setStretchLastSection(true);
    connect(sgUser, &QTableWidget::cellClicked, this, [this] { sgUserClick(); });

    const int x = 475;
    grpLogin = group(ts, QStringLiteral("登陆信息"), QRect(x, 4, 490, 70));
    grpLogin->setObjectName(QStringLiteral("grpLogin"));
    caption(grpLogin, QStringLiteral("手机"), QRect(10, 28, 40, 28));
    edtTel1 = edit(grpLogin, "edtTel1", QRect(55, 28, 160, 28));
    caption(grpLogin, QStringLiteral("登陆密码"), QRect(230, 28, 70, 28));
    edtPwd1 = edit(grpLogin, "edtPwd1", QRect(305, 28, 170, 28));
    edtPwd1->setEchoMode(QLineEdit::Password);
    edtPwd1->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));

    auto *grpBase = group(ts, QStringLiteral("基本信息"), QRect(x, 80, 490, 70));
    caption(grpBase, QStringLiteral("姓名"), QRect(10, 28, 40, 28));
    edtName1 = edit(grpBase, "edtName1", QRect(55, 28, 160, 28));
    caption(grpBase, QStringLiteral("性别"), QRect(230, 28, 70, 28));
    cbbGender1 = choice(grpBase, "cbbGender1", SetParamLogic::kGenders, QStringLiteral("男"), false,
                        QRect(305, 28, 170, 28));

    auto *grpPower = group(ts, QStringLiteral("权限"), QRect(x, 156, 490, 96));
    // Two rows as the form shows them; the list keeps the order of the stored rights.
    const QStringList &caps = SetParamLogic::rightCaptions();
    const QList<QPoint> at = {{15, 28}, {135, 28}, {15, 60}, {255, 28}, {135, 60}, {375, 28}, {255, 60}};
    for (int i = 0; i < caps.size(); ++i) {
        auto *c = new QCheckBox(caps.at(i), grpPower);
        c->setObjectName(QStringLiteral("chkPower%1").arg(i + 1));
        c->setGeometry(at.at(i).x(), at.at(i).y(), 115, 26);
        chkPower << c;
    }

    auto *grpFee = group(ts, QStringLiteral("挂号费"), QRect(x, 258, 240, 70));
    caption(grpFee, QStringLiteral("挂号费"), QRect(10, 28, 50, 28));
    edtFee = edit(grpFee, "edtFee", QRect(65, 28, 120, 28));
    edtFee->setText(QStringLiteral("0"));
    caption(grpFee, QStringLiteral("元"), QRect(190, 28, 20, 28), Qt::AlignLeft | Qt::AlignVCenter);
    auto *grpRole = group(ts, QStringLiteral("角色"), QRect(x + 250, 258, 240, 70));
    cbbRole = choice(grpRole, "cbbRole", SetParamLogic::roles(), Roles::kFrontDesk, true, QRect(15, 28, 170, 28));

    auto *grpPer = group(ts, QStringLiteral("业绩提成比例设置"), QRect(x, 334, 490, 200));
    sgPer = grid(grpPer, "sgPer", {QStringLiteral("业绩范围1(元)"), QStringLiteral("业绩范围2(元)"),
                                   QStringLiteral("提成百分比(%)")},
                 {150, 129, 149}, true);
    sgPer->setGeometry(12, 28, 466, 160);
    sgPer->horizontalHeader()->setStretchLastSection(true);
    clearTiers();

    pnl1 = button(ts, "pnl1", QStringLiteral("保存"), QRect(x + 130, 552, 100, 32));
    pnl21 = button(ts, "pnl21", QStringLiteral("清除"), QRect(x + 260, 552, 100, 32));
    connect(pnl1, &TPanel::clicked, this, &TSetParamFrm::pnl1Click);
    connect(pnl21, &TPanel::clicked, this, &TSetParamFrm::pnl21Click);
    return ts;
}

QWidget *TSetParamFrm::buildHerbTab()
{
    auto *ts = new QWidget;
    ts->setObjectName(QStringLiteral("tsHerb"));
    Gui::fill(ts, Qt::white);
    auto *bar = new QWidget(ts);
    bar->setFixedHeight(48);
    caption(bar, QStringLiteral("分类"), QRect(0, 10, 40, 28));
    cbbType = choice(bar, "cbbType", PriceLogic::herbClasses(), QStringLiteral("中药"), false, QRect(45, 10, 110, 28));
    caption(bar, QStringLiteral("药名"), QRect(170, 10, 40, 28));
    edtHerName = edit(bar, "edtHerName", QRect(215, 10, 200, 28));
    edtHerName->setPlaceholderText(QStringLiteral("输入名称查找"));
    pnlAdd = button(bar, "pnlAdd", QStringLiteral("添加新物品"), QRect(450, 8, 110, 32));
    pnl10 = button(bar, "pnl10", QStringLiteral("保存"), QRect(575, 8, 100, 32));
    auto *hint = caption(bar, QStringLiteral("双击单元格修改；删除方法：选择物品右键"), QRect(695, 10, 270, 28),
                         Qt::AlignLeft | Qt::AlignVCenter);
    hint->setStyleSheet(QStringLiteral("color: #888888;"));
    // In a row, at their designed widths: the hint takes what is left of the tab's width.
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    for (QWidget *w : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w != hint)
            w->setFixedSize(w->size());
        row->addWidget(w, w == hint ? 1 : 0);
        if (w == edtHerName || w == pnl10)
            row->addSpacing(w == edtHerName ? 30 : 15);
    }
    hint->setMinimumWidth(hint->fontMetrics().horizontalAdvance(hint->text()) + 4);

    sgHerbLst = grid(ts, "sgHerbLst", {QString(), QStringLiteral("药名"), QStringLiteral("价格"), QStringLiteral("库存"),
                                       QStringLiteral("剂量单位"), QStringLiteral("参考剂量"), QStringLiteral("规格")},
                     {42, 153, 73, 71, 75, 98, 117}, true);
    sgHerbLst->horizontalHeader()->setStretchLastSection(true);
    sgHerbLst->setContextMenuPolicy(Qt::CustomContextMenu);
    pmHerb = new QMenu(sgHerbLst);
    pmHerb->setObjectName(QStringLiteral("pmHerb"));
    N3 = pmHerb->addAction(Gui::icon(QStringLiteral("edit-delete")), QStringLiteral("删除"));
    N3->setObjectName(QStringLiteral("N3"));
    connect(sgHerbLst, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (QTableWidgetItem *it = sgHerbLst->itemAt(p))
            sgHerbLst->setCurrentCell(it->row(), it->column());
        pmHerb->popup(sgHerbLst->viewport()->mapToGlobal(p));
    });
    connect(N3, &QAction::triggered, this, &TSetParamFrm::N3Click);

    auto *lay = new QVBoxLayout(ts);
    lay->setContentsMargins(10, 4, 10, 10);
    lay->setSpacing(4);
    lay->addWidget(bar);
    lay->addWidget(sgHerbLst);

    connect(cbbType, &QComboBox::currentIndexChanged, this, [this] { pnlGetHerbClick(); });
    connect(edtHerName, &QLineEdit::textEdited, this, &TSetParamFrm::edtHerNameChange);
    connect(sgHerbLst, &QTableWidget::cellChanged, this, &TSetParamFrm::sgHerbLstSetEditText);
    connect(pnlAdd, &TPanel::clicked, this, &TSetParamFrm::pnlAddClick);
    connect(pnl10, &TPanel::clicked, this, &TSetParamFrm::pnl10Click);
    return ts;
}

QWidget *TSetParamFrm::buildOpeTab()
{
    auto *ts = new QWidget;
    ts->setObjectName(QStringLiteral("tsOpe"));
    Gui::fill(ts, Qt::white);

    tvOpe = new QTreeWidget(ts);
    tvOpe->setObjectName(QStringLiteral("tvOpe"));
    tvOpe->setHeaderHidden(true);
    tvOpe->setGeometry(10, 10, 300, 590);
    for (const QString &cls : PriceLogic::opeClasses()) {
        auto *r = new QTreeWidgetItem(tvOpe, {cls});
        r->setIcon(0, Gui::icon(QStringLiteral("folder")));
    }
    tvOpe->setContextMenuPolicy(Qt::CustomContextMenu);
    pmOpe = new QMenu(tvOpe);
    pmOpe->setObjectName(QStringLiteral("pmOpe"));
    N1 = pmOpe->addAction(Gui::icon(QStringLiteral("edit-delete")), QStringLiteral("删除"));
    N1->setObjectName(QStringLiteral("N1"));
    connect(tvOpe, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (QTreeWidgetItem *it = tvOpe->itemAt(p))
            tvOpe->setCurrentItem(it);
        pmOpe->popup(tvOpe->viewport()->mapToGlobal(p));
    });
    connect(N1, &QAction::triggered, this, &TSetParamFrm::N1Click);
    connect(tvOpe, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) { tvOpeClick(it); });

    auto *box = group(ts, QStringLiteral("项目价格"), QRect(330, 4, 460, 330));
    const int lx = 15, ex = 100;
    caption(box, QStringLiteral("分类"), QRect(lx, 32, 75, 28));
    cbbClass = choice(box, "cbbClass", PriceLogic::opeClasses(), QStringLiteral("护理"), false, QRect(ex, 32, 160, 28));
    caption(box, QStringLiteral("名称"), QRect(lx, 74, 75, 28));
    edtOpeName = edit(box, "edtOpeName", QRect(ex, 74, 300, 28));
    caption(box, QStringLiteral("售价"), QRect(lx, 116, 75, 28));
    edtOpePrice = edit(box, "edtOpePrice", QRect(ex, 116, 120, 28));
    edtOpePrice->setText(QStringLiteral("0"));
    caption(box, QStringLiteral("元"), QRect(ex + 125, 116, 20, 28), Qt::AlignLeft | Qt::AlignVCenter);
    caption(box, QStringLiteral("特惠价"), QRect(lx, 158, 75, 28));
    edtOpeDisPrice = edit(box, "edtOpeDisPrice", QRect(ex, 158, 120, 28));
    edtOpeDisPrice->setText(QStringLiteral("0"));
    caption(box, QStringLiteral("元"), QRect(ex + 125, 158, 20, 28), Qt::AlignLeft | Qt::AlignVCenter);
    lblDt1 = caption(box, QStringLiteral("优惠日期"), QRect(lx, 200, 75, 28));
    lblDt1->setObjectName(QStringLiteral("lblDt1"));
    const QDate today = Clock::today();
    auto date = [box](const char *name, const QDate &d, const QRect &geo) {
        auto *e = new QDateEdit(d, box);
        e->setObjectName(QString::fromLatin1(name));
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        e->setGeometry(geo);
        return e;
    };
    dtp1 = date("dtp1", today, QRect(ex, 200, 130, 28));
    lblDt2 = caption(box, QStringLiteral("到"), QRect(ex + 135, 200, 25, 28), Qt::AlignCenter);
    lblDt2->setObjectName(QStringLiteral("lblDt2"));
    dtp2 = date("dtp2", today.addDays(7), QRect(ex + 165, 200, 130, 28));
    for (QWidget *w : {static_cast<QWidget *>(lblDt1), static_cast<QWidget *>(dtp1), static_cast<QWidget *>(lblDt2),
                       static_cast<QWidget *>(dtp2)})
        w->hide();
    chkAcuFee = new QCheckBox(QStringLiteral("每个穴位价格相同"), box);
    chkAcuFee->setObjectName(QStringLiteral("chkAcuFee"));
    chkAcuFee->setGeometry(ex, 240, 200, 26);
    chkAcuFee->hide();
    pnl14 = button(box, "pnl14", QStringLiteral("保存"), QRect(ex, 282, 100, 32));
    pnl15 = button(box, "pnl15", QStringLiteral("清除"), QRect(ex + 120, 282, 100, 32));

    auto *hint = caption(ts, QStringLiteral("点击左侧分类读取项目，选择项目后修改价格；删除方法：选择项目右键"),
                         QRect(330, 345, 460, 28), Qt::AlignLeft | Qt::AlignVCenter);
    hint->setStyleSheet(QStringLiteral("color: #888888;"));

    fraPackage = new TOpePackageFra(ts);
    // Its bottom in line with the tree's: the page is a few pixels shorter than 606 where the tab bar
    // takes the program's font.
    fraPackage->setGeometry(330, 378, 650, tvOpe->geometry().bottom() + 1 - 378);
    fraPackage->setAddPanelHost(ts);
    fraPackage->itemNameText = [this] { return edtOpeName->text(); };

    connect(cbbClass, &QComboBox::currentIndexChanged, this, [this] { cbbClassChange(); });
    connect(edtOpeDisPrice, &QLineEdit::textChanged, this, &TSetParamFrm::edtOpeDisPriceChange);
    connect(pnl14, &TPanel::clicked, this, &TSetParamFrm::pnl14Click);
    connect(pnl15, &TPanel::clicked, this, &TSetParamFrm::pnl15Click);
    return ts;
}

void TSetParamFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    applyWidths(sgHerbLst, QStringLiteral("SetParamHerbLst"));
    applyWidths(sgUser, QStringLiteral("SetParamUser"));
    applyWidths(sgPer, QStringLiteral("SetParamPer"));
    applyWidths(fraPackage->sgPackage, QStringLiteral("SetParamPackage"));
    for (TPanel *p : findChildren<TPanel *>())
        if (p != pnlBaseTop && p != pnlBaseClose && p != pnlPBM)
            TMainWinFrm::SetPnlRgn(p);
    tmr1->start();
}

void TSetParamFrm::showStaff()
{
    pgParam->setTabVisible(pgParam->indexOf(tsHerb), false);
    pgParam->setTabVisible(pgParam->indexOf(tsOpe), false);
    pgParam->setTabVisible(pgParam->indexOf(tsUser), true);
    pgParam->setCurrentWidget(tsUser);
    tmr1->start();
}

void TSetParamFrm::showPrices()
{
    pgParam->setTabVisible(pgParam->indexOf(tsUser), false);
    pgParam->setTabVisible(pgParam->indexOf(tsHerb), true);
    pgParam->setTabVisible(pgParam->indexOf(tsOpe), true);
    pgParam->setCurrentWidget(tsHerb);
    fraPackage->ShopId = ShopId;
    fraPackage->UserName = MainWinFrm ? MainWinFrm->UserName : QString();
    pnlGetHerbClick();
}

// ---------------------------------------------------------------------------------------------------
// Staff

void TSetParamFrm::tmr1Timer()
{
    tmr1->stop();
    GetUser(ShopId);
}

void TSetParamFrm::GetUser(const QString &shopId)
{
    if (!dm())
        return;
    const auto rows = SetParamLogic::load(*dm(), shopId);
    if (!rows)
        return;
    ClearSg(sgUser, int(rows->size()) + 1, 0);
    for (int i = 0; i < rows->size(); ++i) {
        const SetParamLogic::Row &r = rows->at(i);
        Grid::setCell(sgUser, i, 0, r.name, false);
        Grid::setCell(sgUser, i, 1, r.gender, false);
        Grid::setCell(sgUser, i, 2, QString(), false);
        Grid::setCell(sgUser, i, 3, r.phone, false);
        Grid::setCell(sgUser, i, 4, r.address, false);
        QTableWidgetItem *it = sgUser->item(i, 0);
        it->setData(RoleId, r.id);
        it->setData(RolePower, r.power);
        it->setData(RoleFee, r.fee);
        it->setData(RolePer, r.per);
        it->setData(RoleRole, r.role);
    }
}

void TSetParamFrm::clearTiers()
{
    ClearSg(sgPer, SetParamLogic::kTierRows, 0);
    for (int r = 0; r < SetParamLogic::kTierRows; ++r)
        for (int c = 0; c < 3; ++c)
            Grid::setCell(sgPer, r, c, QString(), true);
}

void TSetParamFrm::sgUserClick()
{
    const int row = sgUser->currentRow();
    const QTableWidgetItem *it = sgUser->item(row, 0);
    if (!it || it->text().isEmpty())
        return;
    for (QCheckBox *c : chkPower)
        c->setChecked(false);
    edtName1->setText(it->text());
    cbbGender1->setCurrentText(cell(sgUser, row, 1));
    edtTel1->setText(cell(sgUser, row, 3));
    // The sign-in name of a stored account is not changed by a save: shown, not editable.
    edtTel1->setReadOnly(true);
    edtFee->setText(it->data(RoleFee).toString());
    cbbRole->setCurrentText(it->data(RoleRole).toString());
    // The stored password is never shown: an empty edit keeps it.
    edtPwd1->clear();
    edtPwd1->setPlaceholderText(QStringLiteral("不修改请留空"));
    m_userId = it->data(RoleId).toLongLong();
    const QList<bool> ticked = SetParamLogic::tickedBoxes(it->data(RolePower).toString());
    for (int i = 0; i < chkPower.size(); ++i)
        chkPower.at(i)->setChecked(ticked.value(i));
    clearTiers();
    const auto tiers = SetParamLogic::parseTiers(it->data(RolePer).toString());
    for (int r = 0; r < tiers.size(); ++r) {
        Grid::setCell(sgPer, r, 0, tiers.at(r).from, true);
        Grid::setCell(sgPer, r, 1, tiers.at(r).to, true);
        Grid::setCell(sgPer, r, 2, tiers.at(r).percent, true);
    }
}

void TSetParamFrm::pnl1Click()
{
    if (!dm())
        return;
    commitEditor(sgPer);
    QList<bool> ticked;
    for (QCheckBox *c : chkPower)
        ticked << c->isChecked();
    QList<SetParamLogic::Tier> rows;
    for (int r = 0; r < SetParamLogic::kTierRows; ++r)
        rows << SetParamLogic::Tier{cell(sgPer, r, 0).trimmed(), cell(sgPer, r, 1).trimmed(), cell(sgPer, r, 2).trimmed()};
    SetParamLogic::Account a;
    a.power = SetParamLogic::powerList(ticked);
    if (const QString m = SetParamLogic::checkTiers(rows, &a.per); !m.isEmpty()) {
        say(m);
        return;
    }
    a.id = m_userId;
    a.name = edtName1->text().trimmed();
    a.gender = cbbGender1->currentText();
    a.phone = edtTel1->text().trimmed();
    a.password = edtPwd1->text();
    a.fee = edtFee->text();
    a.role = cbbRole->currentText().trimmed();
    if (const QString m = SetParamLogic::checkAccount(a); !m.isEmpty()) {
        say(m);
        return;
    }
    bool saved = false;
    QString msg;
    {
        Busy busy;
        msg = SetParamLogic::save(*dm(), a, ShopId, ShopName, &saved);
    }
    say(msg);
    if (saved)
        GetUser(ShopId);
}

void TSetParamFrm::pnl21Click()
{
    edtName1->clear();
    edtTel1->clear();
    edtTel1->setReadOnly(false);
    edtPwd1->clear();
    edtPwd1->setPlaceholderText(QString());
    m_userId = 0;
}

// ---------------------------------------------------------------------------------------------------
// Goods

void TSetParamFrm::fillHerbGrid(const QString &namePart)
{
    if (!dm())
        return;
    const int classId = qMax(0, cbbType->currentIndex()) + 1;
    const auto items = PriceLogic::herbList(*dm(), ShopId, classId, namePart);
    m_loadingHerbs = true;
    ClearSg(sgHerbLst, 1, 0);
    if (items) {
        sgHerbLst->setRowCount(int(items->size()) + 1);
        for (int i = 0; i < items->size(); ++i) {
            const PriceLogic::HerbItem &h = items->at(i);
            Grid::setCell(sgHerbLst, i, 0, QString::number(i + 1), false);
            QTableWidgetItem *num = sgHerbLst->item(i, 0);
            num->setBackground(QColor(240, 240, 240));
            num->setData(RoleHerbId, h.id);
            num->setData(RoleHerbAid, h.aid);
            num->setData(RoleSupplier, h.supplier);
            num->setData(RoleStock, h.stock);
            const QStringList cells = PriceLogic::herbCells(h);
            for (int c = 0; c < cells.size(); ++c) {
                const bool editable = c != PriceLogic::CellStock || PriceLogic::stockEditable(cells.at(c));
                Grid::setCell(sgHerbLst, i, kHerbFirst + c, cells.at(c), editable);
                sgHerbLst->item(i, kHerbFirst + c)->setData(RoleLoaded, cells.at(c));
            }
        }
    }
    // The empty last row takes nothing.
    const int last = sgHerbLst->rowCount() - 1;
    for (int c = 0; c < sgHerbLst->columnCount(); ++c)
        Grid::setCell(sgHerbLst, last, c, QString(), false);
    m_loadingHerbs = false;
}

void TSetParamFrm::pnlGetHerbClick()
{
    fillHerbGrid(QString());
}

void TSetParamFrm::edtHerNameChange(const QString &text)
{
    if (ChkChr(text))
        return;
    fillHerbGrid(text.trimmed());
}

bool TSetParamFrm::herbRowChanged(int row) const
{
    for (int c = 0; c < PriceLogic::kHerbCells; ++c) {
        const QTableWidgetItem *it = sgHerbLst->item(row, kHerbFirst + c);
        if (it && it->text() != it->data(RoleLoaded).toString())
            return true;
    }
    return false;
}

void TSetParamFrm::markHerbRow(int row)
{
    const bool changed = herbRowChanged(row);
    m_loadingHerbs = true;
    for (int c = kHerbFirst; c < sgHerbLst->columnCount(); ++c)
        if (QTableWidgetItem *it = sgHerbLst->item(row, c))
            it->setBackground(changed ? QBrush(kChanged) : QBrush());
    m_loadingHerbs = false;
}

void TSetParamFrm::sgHerbLstSetEditText(int row, int col)
{
    if (m_loadingHerbs || col < kHerbFirst)
        return;
    markHerbRow(row);
}

void TSetParamFrm::pnl10Click()
{
    if (!dm())
        return;
    commitEditor(sgHerbLst);
    QList<PriceLogic::HerbEdit> edits;
    QList<int> rows;
    for (int r = 0; r < sgHerbLst->rowCount(); ++r) {
        const QTableWidgetItem *num = sgHerbLst->item(r, 0);
        if (!num || num->data(RoleHerbId).isNull())
            continue;
        PriceLogic::HerbEdit e;
        e.id = num->data(RoleHerbId).toLongLong();
        e.stock = num->data(RoleStock).toDouble();
        for (int c = 0; c < PriceLogic::kHerbCells; ++c) {
            const QTableWidgetItem *it = sgHerbLst->item(r, kHerbFirst + c);
            e.cells << (it ? it->text() : QString());
            e.loaded << (it ? it->data(RoleLoaded).toString() : QString());
        }
        if (PriceLogic::changed(e)) {
            edits << e;
            rows << r;
        }
    }
    bool saved = false;
    say(PriceLogic::saveHerbs(*dm(), edits, ShopId, &saved));
    if (!saved)
        return;
    // What is stored now is what the rows were loaded with; a typed figure shows as stored.
    m_loadingHerbs = true;
    for (int i = 0; i < rows.size(); ++i) {
        const int r = rows.at(i);
        const PriceLogic::HerbEdit &e = edits.at(i);
        const QStringList shown = PriceLogic::savedCells(e);
        if (e.cells.value(PriceLogic::CellStock) != e.loaded.value(PriceLogic::CellStock))
            sgHerbLst->item(r, 0)->setData(RoleStock, Figures::quantity(e.cells.value(PriceLogic::CellStock), true).value);
        for (int c = 0; c < PriceLogic::kHerbCells; ++c) {
            QTableWidgetItem *it = sgHerbLst->item(r, kHerbFirst + c);
            it->setText(shown.value(c));
            it->setData(RoleLoaded, it->text());
            if (c == PriceLogic::CellStock && !PriceLogic::stockEditable(it->text()))
                it->setFlags(it->flags() & ~Qt::ItemIsEditable);
        }
    }
    m_loadingHerbs = false;
    for (int r : rows)
        markHerbRow(r);
    reloadPriceList();
}

void TSetParamFrm::N3Click()
{
    const int row = sgHerbLst->currentRow();
    const QTableWidgetItem *num = sgHerbLst->item(row, 0);
    if (!dm() || !num || num->data(RoleHerbId).isNull())
        return;
    const QString name = cell(sgHerbLst, row, kHerbFirst + PriceLogic::CellName);
    if (!Interaction::current().question(QStringLiteral("确定删除“%1”吗？").arg(name)))
        return;
    if (!PriceLogic::withdrawHerb(*dm(), ShopId, num->data(RoleHerbId).toLongLong())) {
        say(Texts::kDeleteFailed);
        return;
    }
    m_loadingHerbs = true;
    for (int c = 0; c < sgHerbLst->columnCount(); ++c)
        delete sgHerbLst->takeItem(row, c);
    m_loadingHerbs = false;
    reloadPriceList();
}

void TSetParamFrm::pnlAddClick()
{
    if (!m_addGoods) {
        const MainWinPages::Factory make = MainWinPages::factory(QStringLiteral("TAddGoodsFrm"));
        if (!make || !MainWinFrm || !(m_addGoods = make(*MainWinFrm))) {
            say(Texts::kNotInstalled);
            return;
        }
        if (!m_addGoods->parent())
            Gui::ownWindow(m_addGoods, this);
    }
    m_addGoods->show();
    m_addGoods->raise();
    m_addGoods->activateWindow();
}

void TSetParamFrm::reloadPriceList()
{
    if (MainWinFrm)
        MainWinFrm->GetHerbPriceList();
}

// ---------------------------------------------------------------------------------------------------
// Therapy items

QTreeWidgetItem *TSetParamFrm::root(const QString &cls) const
{
    for (int i = 0; i < tvOpe->topLevelItemCount(); ++i)
        if (tvOpe->topLevelItem(i)->text(0) == cls)
            return tvOpe->topLevelItem(i);
    return nullptr;
}

const TOpeAndHerb *TSetParamFrm::record(QTreeWidgetItem *node) const
{
    const auto it = m_records.constFind(node);
    return it == m_records.constEnd() ? nullptr : &it.value();
}

QTreeWidgetItem *TSetParamFrm::addItemNode(QTreeWidgetItem *r, const TOpeAndHerb &rec)
{
    auto *n = new QTreeWidgetItem(r, {rec.name});
    m_records.insert(n, rec);
    return n;
}

void TSetParamFrm::loadRoot(QTreeWidgetItem *r)
{
    if (!dm())
        return;
    const auto items = PriceLogic::opeList(*dm(), ShopId, r->text(0));
    if (!items)
        return;
    for (QTreeWidgetItem *c : r->takeChildren()) {
        m_records.remove(c);
        if (c == m_opeNode)
            m_opeNode = nullptr;
        delete c;
    }
    for (const TOpeAndHerb &rec : *items)
        addItemNode(r, rec);
    r->setData(0, Qt::UserRole, true); // read
    tvOpe->expandAll();
}

void TSetParamFrm::tvOpeClick(QTreeWidgetItem *node)
{
    OpeId = 0;
    if (!node)
        return;
    if (!node->parent()) {
        fraPackage->selectRoot(node->text(0));
        if (!node->data(0, Qt::UserRole).toBool()) {
            cbbClass->setCurrentText(node->text(0));
            loadRoot(node);
        }
        return;
    }
    const TOpeAndHerb *rec = record(node);
    if (!rec)
        return;
    m_opeNode = node;
    cbbClass->setCurrentText(node->parent()->text(0));
    cbbClassChange();
    edtOpeName->setText(node->text(0));
    m_compareName = node->text(0);
    m_opeKey = rec->id;
    OpeId = rec->OpeId;
    const QDate today = Clock::today();
    edtOpePrice->setText(PriceLogic::shownPrice(rec->price));
    edtOpeDisPrice->setText(PriceLogic::shownSpecialPrice(*rec, today));
    m_opeTimes = rec->times;
    dtp1->setDate(PriceLogic::windowDay(rec->dt1, today));
    dtp2->setDate(PriceLogic::windowDay(rec->dt2, today));
    fraPackage->selectItem(*rec, node->parent()->text(0));
}

void TSetParamFrm::cbbClassChange()
{
    chkAcuFee->setVisible(cbbClass->currentText() == PriceLogic::kAcupuncture);
}

void TSetParamFrm::edtOpeDisPriceChange(const QString &text)
{
    if (m_settingDisPrice)
        return;
    const PriceLogic::SpecialPriceText rule = PriceLogic::specialPriceText(text);
    for (QWidget *w : {static_cast<QWidget *>(lblDt1), static_cast<QWidget *>(dtp1), static_cast<QWidget *>(lblDt2),
                       static_cast<QWidget *>(dtp2)})
        w->setVisible(rule.window);
    if (rule.window) {
        const QDate today = Clock::today();
        dtp1->setDate(today);
        dtp2->setDate(today.addDays(7));
    }
    if (rule.text != text) {
        m_settingDisPrice = true;
        edtOpeDisPrice->setText(rule.text);
        m_settingDisPrice = false;
    }
}

void TSetParamFrm::pnl14Click()
{
    if (!dm())
        return;
    PriceLogic::OpeInput in;
    in.aid = m_opeKey;
    in.name = edtOpeName->text();
    in.compareName = m_compareName;
    in.cls = cbbClass->currentText();
    in.price = edtOpePrice->text();
    in.disPrice = edtOpeDisPrice->text();
    in.times = m_opeTimes;
    in.window = !dtp1->isHidden();
    in.dt1 = dtp1->date();
    in.dt2 = dtp2->date();
    in.sameForAcu = !chkAcuFee->isHidden() && chkAcuFee->isChecked();
    const PriceLogic::OpeSaved out = PriceLogic::saveOpe(*dm(), ShopId, in);
    if (!out.saved) {
        say(out.message);
        return;
    }
    if (in.aid > 0) {
        QTreeWidgetItem *node = m_opeNode;
        if (node && m_records.contains(node) && m_records[node].id == in.aid) {
            TOpeAndHerb &rec = m_records[node];
            node->setText(0, out.item.name);
            rec.name = out.item.name;
            rec.price = out.item.price;
            rec.disPrice = out.item.disPrice;
            rec.times = out.item.times;
            rec.dt1 = out.item.dt1;
            rec.dt2 = out.item.dt2;
        }
        if (out.allAcu)
            if (QTreeWidgetItem *acu = root(PriceLogic::kAcupuncture))
                for (int i = 0; i < acu->childCount(); ++i)
                    if (m_records.contains(acu->child(i)) && out.acuOpeIds.contains(m_records[acu->child(i)].OpeId))
                        m_records[acu->child(i)].price = out.item.price;
        // The name now stored is the one the next save compares with.
        m_compareName = in.name;
    } else if (QTreeWidgetItem *r = root(in.cls)) {
        // A class not read yet is read whole, the new item with it.
        if (r->data(0, Qt::UserRole).toBool())
            addItemNode(r, out.item);
        else
            loadRoot(r);
        r->setExpanded(true);
    }
    say(out.message);
    reloadPriceList();
}

void TSetParamFrm::pnl15Click()
{
    m_opeKey = 0;
    m_compareName.clear();
    m_opeTimes = 0;
    edtOpeName->clear();
    edtOpePrice->setText(QStringLiteral("0"));
    edtOpeDisPrice->setText(QStringLiteral("0"));
}

void TSetParamFrm::N1Click()
{
    QTreeWidgetItem *node = tvOpe->currentItem();
    const TOpeAndHerb *rec = record(node);
    if (!dm() || !rec)
        return;
    if (!Interaction::current().question(QStringLiteral("确定删除“%1”吗？").arg(node->text(0))))
        return;
    const qlonglong aid = rec->id;
    if (!PriceLogic::deleteOpe(*dm(), ShopId, aid)) {
        say(Texts::kDeleteFailed);
        return;
    }
    m_records.remove(node);
    if (node == m_opeNode)
        m_opeNode = nullptr;
    delete node;
    if (m_opeKey == aid) {
        pnl15Click();
        fraPackage->selectRoot(QString());
    }
    reloadPriceList();
}
