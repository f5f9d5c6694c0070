#pragma once
// Password change of the signed-in account ("密码修改"), opened from the function menu.
#include "base.h"

class QLineEdit;

class TUptPwdFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TUptPwdFrm(QWidget *parent = nullptr);

    void pnlSaveClick();

    QLineEdit *edtPwd_old = nullptr;
    QLineEdit *edtPwd_new = nullptr;
    TPanel *pnlSave = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
};
