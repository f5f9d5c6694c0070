#include "pharmacy/DrugSrcModFra.h"

#include "core/Helpers.h"
#include "core/Icons.h"
#include "core/Panel.h"
#include "core/UDMServer.h"

#include <QLabel>
#include <QLineEdit>

namespace {
const int kRowHeight = 30;
const int kRowGap = 2;
}

TDrugSrcModFra::TDrugSrcModFra(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("DrugSrcModFra"));
    resize(380, kRowHeight);
    Gui::fill(this, Qt::white);
    lblName = new QLabel(QStringLiteral("药品名称"), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setGeometry(8, 0, 190, kRowHeight);
    lblSpec = new QLabel(QStringLiteral("规格"), this);
    lblSpec->setObjectName(QStringLiteral("lblSpec"));
    lblSpec->setGeometry(200, 0, 110, kRowHeight);
    lblSpec->setStyleSheet(QStringLiteral("color: #666666;"));
    lblAdd = new TPanel(QStringLiteral("lblAdd"), this, QStringLiteral("添加"));
    lblAdd->setGeometry(318, 3, 54, kRowHeight - 6);
    Gui::makeBlueButton(lblAdd);
    connect(lblAdd, &TPanel::clicked, this, [this] { emit addClicked(this); });
}

void TDrugSrcModFra::setItem(const StockLogic::Found &item)
{
    lblName->setText(item.name);
    lblSpec->setText(item.spec);
    DrugId = item.id;
    Bigunit = item.bigUnit;
    supplier = item.supplier;
    units = item.unit;
    classid = item.classId;
}

TDrugSearch::TDrugSearch(QWidget *parent, bool refuseSymbols)
    : QObject(parent), m_refuseSymbols(refuseSymbols)
{
    edtDrug = new QLineEdit(parent);
    edtDrug->setObjectName(QStringLiteral("edtDrug"));
    edtDrug->setPlaceholderText(QStringLiteral("输入汉字查询物品"));
    edtDrug->setTextMargins(4, 0, 28, 0);
    imgSrc = new QLabel(edtDrug);
    imgSrc->setObjectName(QStringLiteral("imgSrc"));
    imgSrc->setPixmap(Gui::tinted(Gui::icon(QStringLiteral("edit-find")), 16, QColor(120, 120, 120)));
    imgSrc->setAlignment(Qt::AlignCenter);
    imgDel = new TPanel(QStringLiteral("imgDel"), edtDrug);
    imgDel->setPixmap(Gui::tinted(Gui::icon(QStringLiteral("edit-clear")), 16, QColor(120, 120, 120)));
    imgDel->setAutoFillBackground(false);
    imgDel->setCursor(Qt::PointingHandCursor);
    imgDel->hide();
    connect(imgDel, &TPanel::clicked, this, &TDrugSearch::reset);

    pnlDrugSrc = new QFrame(parent);
    pnlDrugSrc->setObjectName(QStringLiteral("pnlDrugSrc"));
    pnlDrugSrc->setFrameShape(QFrame::Box);
    pnlDrugSrc->setStyleSheet(QStringLiteral("#pnlDrugSrc { border: 1px solid #c9cbcd; background: #f5f7fa; }"));
    for (int i = 0; i < 10; ++i) {
        auto *row = new TDrugSrcModFra(pnlDrugSrc);
        row->setObjectName(QStringLiteral("DrugSrcModFra%1").arg(i + 1));
        row->move(2, 2 + i * (kRowHeight + kRowGap));
        row->hide();
        connect(row, &TDrugSrcModFra::addClicked, this, &TDrugSearch::picked);
        rows << row;
    }
    pnlDrugSrc->hide();
}

void TDrugSearch::place(int x, int y, int width)
{
    edtDrug->setGeometry(x, y, width, 30);
    imgSrc->setGeometry(width - 26, 3, 24, 24);
    imgDel->setGeometry(width - 26, 3, 24, 24);
    pnlDrugSrc->setGeometry(x, y + 32, 384, 4 + 10 * (kRowHeight + kRowGap));
}

void TDrugSearch::hideRows()
{
    for (TDrugSrcModFra *r : rows)
        r->hide();
}

void TDrugSearch::search(const QString &shopId)
{
    hideRows();
    const QString text = edtDrug->text();
    if (m_refuseSymbols && ChkChr(text))
        return;
    if (text.trimmed().isEmpty()) {
        imgSrc->show();
        imgDel->hide();
        pnlDrugSrc->hide();
        return;
    }
    imgSrc->hide();
    imgDel->show();
    TDMServer *dm = TDMServer::current();
    const auto found = dm ? StockLogic::search(*dm, shopId, text) : std::nullopt;
    if (!found)
        return;
    for (int i = 0; i < found->size() && i < rows.size(); ++i) {
        rows.at(i)->setItem(found->at(i));
        rows.at(i)->show();
    }
    pnlDrugSrc->show();
    pnlDrugSrc->raise();
}

void TDrugSearch::reset()
{
    hideRows();
    pnlDrugSrc->hide();
    edtDrug->clear(); // a change signal runs search(), which shows the search icon again
    imgSrc->show();
    imgDel->hide();
}
