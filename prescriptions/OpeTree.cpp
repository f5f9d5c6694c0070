#include "prescriptions/OpeTree.h"

#include "core/GetPY.h"
#include "core/Icons.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/UDMServer.h"
#include "prescriptions/Ope_M.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Item data of a loaded item node (the TOpeAndHerb record of the node).
enum Role { RoleItem = Qt::UserRole + 1, RoleOpeId, RolePrice, RoleDisPrice, RoleDt2, RoleTimes, RoleAid };
const QString kOwn = QStringLiteral("自定义");

QPointer<TOpeTreeFrm> &shared()
{
    static QPointer<TOpeTreeFrm> frm;
    return frm;
}
} // namespace

TOpeTreeFrm *TOpeTreeFrm::instance(QWidget *parent)
{
    QPointer<TOpeTreeFrm> &frm = shared();
    if (!frm) {
        frm = new TOpeTreeFrm(parent);
        frm->Init();
        frm->tmr1->start();
    }
    return frm;
}

void TOpeTreeFrm::closeShown()
{
    if (shared() && shared()->isVisible())
        shared()->close();
}

// A tool window of its owner: the window manager keeps it in front of the main window it belongs to.
TOpeTreeFrm::TOpeTreeFrm(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("OpeTreeFrm"));
    setWindowTitle(QStringLiteral("针灸方案"));
    resize(kWidth, 698);
    Gui::fill(this, Qt::white);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    top->setFixedHeight(70);
    Gui::fill(top, Gui::winColor(Gui::kBlue));
    imgClose = new TPanel(QStringLiteral("imgClose"), top);
    imgClose->setPixmap(Gui::tinted(Gui::icon(QStringLiteral("window-close")), 20, Qt::white));
    imgClose->setGeometry(15, 25, 20, 20);
    imgClose->setCursor(Qt::PointingHandCursor);
    auto *cap = new QLabel(QStringLiteral("针灸方案"), top);
    QFont fc = font();
    fc.setPointSize(15);
    cap->setFont(fc);
    cap->setStyleSheet(QStringLiteral("color: white;"));
    cap->adjustSize();
    m_caption = cap;
    lay->addWidget(top);

    auto *bar = new QWidget(this);
    bar->setFixedHeight(50);
    auto *box = new QFrame(bar);
    box->setObjectName(QStringLiteral("pnlSearch"));
    box->setStyleSheet(QStringLiteral("#pnlSearch { background: rgb(238,238,238); border-radius: 6px; }"));
    box->setGeometry(10, 8, 250, 35);
    m_searchBox = box;
    auto *icon = new QLabel(box);
    icon->setPixmap(Gui::iconPixmap(QStringLiteral("edit-find"), 18));
    icon->setGeometry(10, 8, 18, 18);
    edtSearch = new QLineEdit(box);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setFrame(false);
    edtSearch->setStyleSheet(QStringLiteral("background: transparent;"));
    edtSearch->setGeometry(36, 3, 200, 29);
    pnlNext = new TPanel(QStringLiteral("pnlNext"), bar, QStringLiteral("下一个"));
    pnlNext->setGeometry(270, 8, 100, 35);
    pnlNext->setColors(QColor(238, 238, 238), Qt::black);
    pnlNext->setCursor(Qt::PointingHandCursor);
    connect(pnlNext, &TPanel::mouseEntered, this, [this] { pnlNext->setColors(QColor(222, 222, 222)); });
    connect(pnlNext, &TPanel::mouseLeft, this, [this] { pnlNext->setColors(QColor(238, 238, 238)); });
    lay->addWidget(bar);

    tvOpe = new QTreeWidget(this);
    tvOpe->setObjectName(QStringLiteral("tvOpe"));
    tvOpe->setHeaderHidden(true);
    tvOpe->setIndentation(19);
    tvOpe->setFrameShape(QFrame::NoFrame);
    lay->addWidget(tvOpe, 1);
    auto *note = new QLabel(QStringLiteral("提示：双击添加方案到理疗/针灸模块"), this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setContentsMargins(10, 8, 10, 8);
    note->setStyleSheet(QStringLiteral("color: #7a869a;"));
    lay->addWidget(note);

    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setSingleShot(true);
    tmr1->setInterval(100);
    connect(tmr1, &QTimer::timeout, this, &TOpeTreeFrm::tmr1Timer);
    connect(imgClose, &TPanel::clicked, this, &QWidget::close);
    connect(edtSearch, &QLineEdit::textEdited, this, &TOpeTreeFrm::edtSearchChange);
    connect(pnlNext, &TPanel::clicked, this, &TOpeTreeFrm::pnlNextClick);
    connect(tvOpe, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { tvOpeClick(n); });
    connect(tvOpe, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *n) { tvOpeDblClick(n); });
}

void TOpeTreeFrm::Init()
{
    QFont f = tvOpe->font();
    f.setPointSize(12);
    tvOpe->setFont(f);
}

void TOpeTreeFrm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    Init();
    tvOpe->clearSelection();
}

void TOpeTreeFrm::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    m_caption->move((width() - m_caption->width()) / 2, (70 - m_caption->height()) / 2);
    const int next = qMin(270, width() - pnlNext->width() - 10);
    pnlNext->move(next, pnlNext->y());
    m_searchBox->resize(next - 20, m_searchBox->height());
    edtSearch->resize(m_searchBox->width() - 50, edtSearch->height());
}

void TOpeTreeFrm::tmr1Timer()
{
    tmr1->stop();
    tvOpe->clear();
    if (TDMServer *dm = TDMServer::current()) {
        if (const auto nodes = dm->getTree(QStringLiteral("ope"))) {
            QList<QTreeWidgetItem *> stack;
            for (const OutlineNode &n : *nodes) {
                while (stack.size() > n.depth)
                    stack.removeLast();
                auto *item = stack.isEmpty() ? new QTreeWidgetItem(tvOpe) : new QTreeWidgetItem(stack.last());
                item->setText(0, n.text);
                stack << item;
            }
        }
    }
    auto *own = new QTreeWidgetItem(tvOpe, {kOwn});
    new QTreeWidgetItem(own, {QStringLiteral("护理")});
    new QTreeWidgetItem(own, {QStringLiteral("艾灸")});
}

bool TOpeTreeFrm::loadClass(QTreeWidgetItem *node)
{
    // A class node (level 1: a root's child) reads its items once.
    if (!node || !node->parent() || node->parent()->parent() || node->childCount() > 0)
        return false;
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return false;
    const auto items = OpeM::ReadClassItems(*dm, node->text(0));
    if (!items)
        return false;
    for (const OpeM::ClassItem &it : *items) {
        auto *c = new QTreeWidgetItem(node, {it.name});
        c->setData(0, RoleItem, true);
        c->setData(0, RoleOpeId, it.opeId);
        c->setData(0, RolePrice, it.price);
        c->setData(0, RoleDisPrice, it.disPrice);
        c->setData(0, RoleDt2, it.disDt2);
        c->setData(0, RoleTimes, it.times);
        c->setData(0, RoleAid, it.aid);
    }
    return true;
}

void TOpeTreeFrm::tvOpeClick(QTreeWidgetItem *node)
{
    if (loadClass(node))
        node->setExpanded(true);
}

void TOpeTreeFrm::tvOpeDblClick(QTreeWidgetItem *node)
{
    PrescriptionHost *host = m_page ? m_page->host() : nullptr;
    if (!host || host->visit().patId == 0) {
        TMainWinFrm::ShowMessage(QStringLiteral("未选择客户"));
        return;
    }
    if (!node || !m_page)
        return;
    if (node->data(0, RoleItem).toBool()) {
        OpeM::TherapyPlan::TreeItem it;
        it.name = node->text(0);
        it.cls = node->parent() ? node->parent()->text(0) : QString();
        it.opeId = node->data(0, RoleOpeId).toString();
        it.price = node->data(0, RolePrice).toDouble();
        it.disPrice = node->data(0, RoleDisPrice).toDouble();
        it.disDt2 = node->data(0, RoleDt2).toString();
        m_page->addTreeItem(it, node->data(0, RoleAid).toString());
        return;
    }
    if (node->parent() && node->childCount() == 0 && node->parent()->text(0) != kOwn)
        m_page->GetAcu(node->text(0));
}

QList<QTreeWidgetItem *> TOpeTreeFrm::allNodes() const
{
    QList<QTreeWidgetItem *> out;
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *n) {
        out << n;
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i));
    };
    for (int i = 0; i < tvOpe->topLevelItemCount(); ++i)
        walk(tvOpe->topLevelItem(i));
    return out;
}

QList<QTreeWidgetItem *> TOpeTreeFrm::matches(const QString &typed)
{
    // Best fits first (the name or its initials being or starting with the text), tree order among
    // equals; the first node is never searched. The items of classes not opened yet are searched too.
    for (QTreeWidgetItem *n : allNodes())
        loadClass(n);
    const auto nodes = allNodes();
    QList<std::pair<int, QTreeWidgetItem *>> ranked;
    for (int i = 1; i < nodes.size(); ++i) {
        const int rank = NameOrInitialsRank(nodes[i]->text(0), typed);
        if (rank >= 0)
            ranked.append({rank, nodes[i]});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QTreeWidgetItem *> out;
    for (const auto &r : ranked)
        out << r.second;
    return out;
}

void TOpeTreeFrm::edtSearchChange()
{
    // The keyboard stays in the search box while typing, so the next letters narrow the search
    // instead of going to the tree; Enter or "下一个" then goes to the match.
    m_pos = -1;
    const auto found = matches(edtSearch->text());
    if (found.isEmpty())
        tvOpe->setCurrentItem(nullptr);
    else
        tvOpe->setCurrentItem(found.first());
}

void TOpeTreeFrm::pnlNextClick()
{
    const auto found = matches(edtSearch->text());
    if (m_pos + 1 >= found.size())
        return;
    ++m_pos;
    tvOpe->setCurrentItem(found[m_pos]);
    tvOpe->setFocus();
}

void TOpeTreeFrm::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Enter: in the search field the next match, on a tree node what a double click does.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (edtSearch->hasFocus())
            pnlNextClick();
        else if (tvOpe->hasFocus() && tvOpe->currentItem())
            tvOpeDblClick(tvOpe->currentItem());
        return;
    }
    QWidget::keyPressEvent(e);
}
