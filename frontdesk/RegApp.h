#pragma once
// The appointment form "预约登记", opened from a customer row's "添加预约": books a known customer for a
// day, time and staff member. Checks and insert in RegAppLogic (the telephone is stored enciphered).
#include "core/base.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class TPatListFrame;

class TRegAppFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TRegAppFrm(QWidget *parent = nullptr);
    static TRegAppFrm *instance();

    // The opener's customer (from a customer-list row).
    void setCustomer(TPatListFrame *row, int patId, const QString &name, const QString &gender, const QString &age,
                     const QString &tel);
    int chosenCustomer() const { return patTag; }

    void pnlSaveClick();
    bool SavePatInfo();
    void imgCloseClick();

    TPatListFrame *PatListFrame = nullptr;

    QLineEdit *edtTel = nullptr;
    QLineEdit *edtPatName = nullptr;
    QComboBox *cbbGender = nullptr;
    QLineEdit *edtAge = nullptr;
    QComboBox *cbbType = nullptr;
    QDateEdit *dtpApp = nullptr;
    QComboBox *cbbTime = nullptr;
    QComboBox *cbbDr = nullptr;
    TPanel *pnlSave = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    int patTag = 0;
};
