#include "pharmacy/CP.h"

#include "core/Grid.h"
#include "core/Icons.h"
#include "core/Interaction.h"
#include "core/Panel.h"
#include "core/UDMServer.h"
#include "pharmacy/PharmacyGrid.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>

using namespace Grid;
using namespace PharmacyGrid;

namespace {
enum { ColName, ColContact, ColTel, ColAddr, ColId, Cols };
}

TCPFrm::TCPFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("供应商"))
{
    setObjectName(QStringLiteral("CPFrm"));
    setModal(false);
    resize(730, 500);
    build();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &TCPFrm::Timer1Timer);
    connect(pnlSave, &TPanel::clicked, this, &TCPFrm::pnlSaveClick);
    connect(Panel56, &TPanel::clicked, this, &TCPFrm::Panel56Click);
    connect(N1, &QAction::triggered, this, &TCPFrm::N1Click);
    connect(sgCP, &QTableWidget::cellDoubleClicked, this, [this] { sgCPDblClick(); });
    disconnect(pnlBaseClose, &TPanel::clicked, this, nullptr);
    connect(pnlBaseClose, &TPanel::clicked, this, &TCPFrm::imgCloseClick);
}

void TCPFrm::build()
{
    QWidget *c = center();
    imgAdd = new QLabel(pnlBaseTop);
    imgAdd->setObjectName(QStringLiteral("imgAdd"));
    imgAdd->setToolTip(QStringLiteral("添加新供应商"));
    imgAdd->setPixmap(Gui::tinted(Gui::icon(QStringLiteral("list-add")), 20, Gui::winColor(Gui::kBlue)));
    imgAdd->setAlignment(Qt::AlignCenter);
    imgAdd->setCursor(Qt::PointingHandCursor);
    imgAdd->installEventFilter(this);

    sgCP = make(c, "sgCP", {QStringLiteral("供应商名称"), QStringLiteral("联系人"), QStringLiteral("联系电话"),
                            QStringLiteral("地址")},
                {233, 110, 112, 233}, Cols);
    sgCP->setContextMenuPolicy(Qt::CustomContextMenu);
    pm = new QMenu(sgCP);
    pm->setObjectName(QStringLiteral("pm"));
    N1 = pm->addAction(QStringLiteral("修改"));
    N1->setObjectName(QStringLiteral("N1"));
    connect(sgCP, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pm->popup(sgCP->viewport()->mapToGlobal(p)); });

    pnlPro = new TPanel(QStringLiteral("pnlPro"), c, QStringLiteral("正在读取数据"));
    pnlPro->setColors(Gui::winColor(Gui::kBlue), Qt::white);
    pnlPro->hide();
    connect(pnlPro, &TPanel::clicked, this, [this] {
        if (m_readFailed)
            GetShopCP();
    });

    pnlHint = new TPanel(QStringLiteral("pnlHint"), c, QStringLiteral(" 提示：双击添加到采购单"));
    pnlHint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pnlHint->setColors(QColor(255, 250, 230), QColor(150, 100, 0));
    pnlHint->hide();

    pnlAddCp = new QFrame(c);
    pnlAddCp->setObjectName(QStringLiteral("pnlAddCp"));
    pnlAddCp->setStyleSheet(QStringLiteral("#pnlAddCp { background: white; border: 1px solid #c9cbcd; }"));
    pnlAddCp->resize(340, 270);
    pnlTitle = new QLabel(QStringLiteral("添加供应商"), pnlAddCp);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    pnlTitle->setGeometry(1, 1, 338, 36);
    pnlTitle->setIndent(12);
    pnlTitle->setStyleSheet(QStringLiteral("background: #f5f7fa; font-size: 14px;"));
    Panel56 = new TPanel(QStringLiteral("Panel56"), pnlAddCp);
    Panel56->setGeometry(300, 1, 38, 36);
    Panel56->setPixmap(Gui::tinted(Gui::icon(QStringLiteral("edit-delete-remove")), 14, QColor(60, 60, 60)));
    Panel56->setCursor(Qt::PointingHandCursor);
    Panel56->setColors(QColor(245, 247, 250));
    auto row = [this](const QString &text, const char *name, int top) {
        auto *l = caption(pnlAddCp, text);
        l->setGeometry(10, top, 80, 28);
        auto *e = new QLineEdit(pnlAddCp);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(100, top, 220, 28);
        return e;
    };
    edtCpName = row(QStringLiteral("供应商名称"), "edtCpName", 50);
    edtTel = row(QStringLiteral("电话"), "edtTel", 88);
    edtContact = row(QStringLiteral("联系人"), "edtContact", 126);
    edtAddr = row(QStringLiteral("地址"), "edtAddr", 164);
    pnlSave = button(pnlAddCp, "pnlSave", QStringLiteral("保存"), 100);
    pnlSave->move(120, 218);
    pnlAddCp->hide();
    layoutContent();
}

void TCPFrm::layoutContent()
{
    if (!sgCP)
        return;
    QWidget *c = center();
    const int w = c->width();
    const int h = c->height();
    const int hint = pnlHint->isVisible() ? 30 : 0;
    sgCP->setGeometry(8, 8, w - 16, h - 16 - hint);
    pnlHint->setGeometry(0, h - hint, w, hint);
    pnlPro->setGeometry((w - 200) / 2, (h - 36) / 2, 200, 36);
    pnlAddCp->move((w - pnlAddCp->width()) / 2, qMax(8, (h - pnlAddCp->height()) / 2));
    imgAdd->setGeometry(pnlBaseTop->width() - 80, 0, 36, pnlBaseTop->height());
}

void TCPFrm::resizeEvent(QResizeEvent *e)
{
    TBaseFrm::resizeEvent(e);
    layoutContent();
}

void TCPFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    layoutContent();
}

bool TCPFrm::eventFilter(QObject *o, QEvent *e)
{
    if (o == imgAdd && e->type() == QEvent::MouseButtonRelease) {
        imgAddClick();
        return true;
    }
    return TBaseFrm::eventFilter(o, e);
}

void TCPFrm::setTarget(QTableWidget *sg, Target target)
{
    sgStockIn = sg;
    targetTag = target;
    pnlHint->setVisible(target == Target::Candidates);
    layoutContent();
}

void TCPFrm::Timer1Timer()
{
    Timer1->stop();
    GetShopCP();
}

void TCPFrm::GetShopCP()
{
    clear(sgCP);
    pnlPro->setText(QStringLiteral("正在读取数据"));
    pnlPro->show();
    pnlPro->raise();
    TDMServer *dm = TDMServer::current();
    const auto rows = dm ? CPLogic::list(*dm, ShopId) : std::nullopt;
    m_readFailed = !rows;
    if (!rows) {
        pnlPro->setText(QStringLiteral("[刷新]"));
        return;
    }
    setRows(sgCP, rows->size());
    for (int r = 0; r < rows->size(); ++r) {
        const CPLogic::Supplier &s = rows->at(r);
        setRow(sgCP, r, {s.name, s.contact, s.tel, s.addr, s.id});
    }
    pnlPro->hide();
}

void TCPFrm::imgAddClick()
{
    pnlTitle->setText(QStringLiteral("添加供应商"));
    m_editedId.clear();
    pnlAddCp->show();
    pnlAddCp->raise();
}

void TCPFrm::N1Click()
{
    const int r = currentRow(sgCP);
    const QString id = r >= 0 ? cell(sgCP, r, ColId) : QString();
    if (id.isEmpty())
        return;
    pnlTitle->setText(QStringLiteral("修改供应商"));
    edtCpName->setText(cell(sgCP, r, ColName));
    edtContact->setText(cell(sgCP, r, ColContact));
    edtTel->setText(cell(sgCP, r, ColTel));
    edtAddr->setText(cell(sgCP, r, ColAddr));
    m_editedId = id;
    pnlAddCp->show();
    pnlAddCp->raise();
}

void TCPFrm::pnlSaveClick()
{
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    const CPLogic::Outcome out = CPLogic::save(
        *dm, ShopId, {editedId(), edtCpName->text(), edtContact->text(), edtTel->text(), edtAddr->text()});
    if (!out.message.isEmpty())
        Interaction::current().showMessage(out.message);
    if (out.saved)
        GetShopCP();
}

void TCPFrm::Panel56Click()
{
    pnlAddCp->hide();
    m_editedId.clear();
}

void TCPFrm::sgCPDblClick()
{
    if (!sgStockIn)
        return;
    const int r = currentRow(sgCP);
    const int target = currentRow(sgStockIn);
    if (r < 0 || target < 0)
        return;
    setCell(sgStockIn, target, targetTag == Target::Candidates ? 5 : 8, cell(sgCP, r, ColName));
    close();
}

void TCPFrm::imgCloseClick()
{
    pnlHint->hide();
    close();
}
