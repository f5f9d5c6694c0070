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
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPromise>
#include <QTableWidget>
#include <QtConcurrent/QtConcurrentRun>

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
    lblNote = caption(pnlBaseCenter, QStringLiteral("每天一份，文件名为 tcm_年月日.mdb；程序运行中也可备份。"),
                      QRect(100, 452, 620, 24), Qt::AlignLeft | Qt::AlignVCenter);
    lblNote->setStyleSheet(QStringLiteral("color: #888888;"));
    // In the note's place while a copy runs.
    pbBk = new QProgressBar(pnlBaseCenter);
    pbBk->setObjectName(QStringLiteral("pbBk"));
    pbBk->setGeometry(100, 454, 620, 20);
    pbBk->setFormat(QStringLiteral("正在备份 %p%"));
    pbBk->hide();
    connect(pnlBk, &TPanel::clicked, this, &TBkdbFrm::pnlBkClick);
    connect(&m_copy, &QFutureWatcher<QString>::progressRangeChanged, pbBk, &QProgressBar::setRange);
    connect(&m_copy, &QFutureWatcher<QString>::progressValueChanged, pbBk, &QProgressBar::setValue);
    connect(&m_copy, &QFutureWatcher<QString>::finished, this, &TBkdbFrm::copyDone);
}

TBkdbFrm::~TBkdbFrm()
{
    // The worker writes the copy's file; it is never left half done.
    m_copy.waitForFinished();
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
    loadList();
}

void TBkdbFrm::loadList()
{
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    const auto rows = BkdbLogic::latest(*dm);
    if (!rows)
        return;
    ClearSg(sgDate, int(rows->size()) + 1, 0);
    for (int i = 0; i < rows->size(); ++i) {
        const BkdbLogic::Entry &r = rows->at(i);
        Grid::setCell(sgDate, i, 0, QString::number(i + 1), false);
        Grid::setCell(sgDate, i, 1, r.date, false);
        Grid::setCell(sgDate, i, 2, r.user, false);
        Grid::setCell(sgDate, i, 3, r.path, false);
        Grid::setCell(sgDate, i, 4, r.fname, false);
    }
}

void TBkdbFrm::pnlBkClick()
{
    TDMServer *dm = TDMServer::current();
    if (!dm || backupRunning())
        return;
    BkdbLogic::Job job;
    const QString refused = BkdbLogic::prepare(*dm, edtPath->text().trimmed(), role, &job);
    if (!refused.isEmpty()) {
        Interaction::current().showMessage(refused);
        emit backupFinished(refused);
        return;
    }
    pnlBk->setEnabled(false);
    lblNote->hide();
    pbBk->setRange(0, 0);  // busy until the first step tells the size
    pbBk->setValue(0);
    pbBk->show();
    // The copy, the folder remembered and the log row all happen in the worker, the last two through a
    // data module of its own: the window thread only shows the outcome.
    m_job = job;
    m_copy.setFuture(QtConcurrent::run([job, user = UserName, programDir = dm->programDir()](QPromise<QString> &promise) {
        const bool ok = BkdbLogic::copyDatabase(job.source, job.target, nullptr, [&promise](int done, int total) {
            promise.setProgressRange(0, total);
            promise.setProgressValue(done);
        });
        if (!ok) {
            promise.addResult(BkdbLogic::kMsgFailed);
            return;
        }
        TDMServer own(programDir, TDMServer::Role::Worker);
        promise.addResult(BkdbLogic::finish(own, job, user, true));
    }));
}

void TBkdbFrm::copyDone()
{
    const QString msg = m_copy.future().resultCount() > 0 ? m_copy.result() : BkdbLogic::kMsgFailed;
    if (msg == BkdbLogic::kMsgFailed)
        if (TDMServer *dm = TDMServer::current())
            BkdbLogic::tellDamage(*dm, m_job);
    pbBk->hide();
    lblNote->show();
    pnlBk->setEnabled(true);
    // The new copy is listed at once; the folder as typed stays.
    loadList();
    Interaction::current().showMessage(msg);
    emit backupFinished(msg);
}
