#pragma once
// Backup of the clinic file ("数据库备份"), opened from the function menu "数据备份". Each showing lists
// the latest 50 backups and proposes the remembered folder; "备份" needs the manager's role (BkdbLogic).
// The copy runs in a worker with its own connections; the bar shows its progress and the window keeps
// working meanwhile.
#include "admin/BkdbLogic.h"
#include "core/base.h"

#include <QFutureWatcher>

class QLabel;
class QLineEdit;
class QProgressBar;
class QTableWidget;

class TBkdbFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TBkdbFrm(QWidget *parent = nullptr);
    ~TBkdbFrm() override;

    // The signed-in user (set by the opener).
    QString role;
    QString UserName;

    void FormShow();
    void pnlBkClick();
    // A copy is running in the worker.
    bool backupRunning() const { return m_copy.isRunning(); }

    QTableWidget *sgDate = nullptr;
    QLineEdit *edtPath = nullptr;
    TPanel *pnlBk = nullptr;
    QProgressBar *pbBk = nullptr;

signals:
    // After every "备份", with the message shown.
    void backupFinished(const QString &message);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void copyDone();
    // The latest backups into the list.
    void loadList();

    QLabel *lblNote = nullptr;
    QFutureWatcher<QString> m_copy;  // the message of the backup
    BkdbLogic::Job m_job;            // the one it runs
};
