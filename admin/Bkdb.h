#pragma once
// Backup of the clinic file ("数据库备份"), opened from the function menu "数据备份". Each showing lists
// the latest 50 backups and proposes the remembered folder; "备份" needs the manager's role (BkdbLogic).
#include "core/base.h"

class QLineEdit;
class QTableWidget;

class TBkdbFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TBkdbFrm(QWidget *parent = nullptr);

    // The signed-in user (set by the opener).
    QString role;
    QString UserName;

    void FormShow();
    void pnlBkClick();

    QTableWidget *sgDate = nullptr;
    QLineEdit *edtPath = nullptr;
    TPanel *pnlBk = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
};
