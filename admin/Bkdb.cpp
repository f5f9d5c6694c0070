#include "admin/Bkdb.h"

#include "admin/AdminGui.h"
#include "admin/BkdbLogic.h"
#include "core/AppSetup.h"
#include "core/ClearSg.h"
#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/Settings.h"
#include "core/UDMServer.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

using namespace AdminGui;

TBkdbFrm::TBkdbFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("数据库备份"))
{
    setObjectName(QStringLiteral("TBkdbFrm"));
    setModal(false);
    resize(885, 540);

    caption(pnlBaseCenter, QStringLiteral("备份记录"), QRect(20, 8, 100, 28), Qt::AlignLeft | Qt::AlignVCenter);
    sgDate = grid(pnlBaseCenter, "sgDate", {QString(), QStringLiteral("备份日期"), QStringLiteral("备份人"),
                                            QStringLiteral("备份路径"), QStringLiteral("文件名")},
                  {33, 118, 87, 465, 121}, false);
    sgDate->setGeometry(20, 38, 840, 360);
    sgDate->horizontalHeader()->setStretchLastSection(true);

    caption(pnlBaseCenter, QStringLiteral("保存路径"), QRect(20, 416, 70, 30));
    edtPath = edit(pnlBaseCenter, "edtPath", QRect(100, 416, 620, 30));
    pnlBk = button(pnlBaseCenter, "pnlBk", QStringLiteral("备份"), QRect(740, 415, 120, 32));
    auto *note = caption(pnlBaseCenter, QStringLiteral("每天一份，文件名为 tcm_年月日.mdb；程序运行中也可备份。"),
                         QRect(100, 452, 620, 24), Qt::AlignLeft | Qt::AlignVCenter);
    note->setStyleSheet(QStringLiteral("color: #888888;"));
    connect(pnlBk, &TPanel::clicked, this, &TBkdbFrm::pnlBkClick);
}

void TBkdbFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    TMainWinFrm::SetPnlRgn(pnlBk);
    FormShow();
}

void TBkdbFrm::FormShow()
{
    TDMServer *dm = TDMServer::current();
    edtPath->setText(Settings(dm ? dm->programDir() : AppSetup::programDir()).backupPath());
    if (!dm)
        return;
    const auto rows = BkdbLogic::latest(*dm);
    if (!rows)
        return;
    ClearSg(sgDate, int(rows->size()) + 1, 0);
    for (int i = 0; i < rows->size(); ++i) {
        const BkdbLogic::Entry &r = rows->at(i);
        setCell(sgDate, i, 0, QString::number(i + 1));
        setCell(sgDate, i, 1, r.date);
        setCell(sgDate, i, 2, r.user);
        setCell(sgDate, i, 3, r.path);
        setCell(sgDate, i, 4, r.fname);
    }
}

void TBkdbFrm::pnlBkClick()
{
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    QString msg;
    {
        Busy busy;
        msg = BkdbLogic::backup(*dm, edtPath->text().trimmed(), role, UserName);
    }
    Interaction::current().showMessage(msg);
}
