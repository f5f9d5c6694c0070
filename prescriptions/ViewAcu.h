#pragma once
// The acupoint viewer TViewAcuFrm ("穴位"): an acupoint's description and picture, opened by a double
// click on a therapy row or on an acupoint cell of the plan editor. Picture names from the database
// are file names only; the description cannot be copied.
#include "core/base.h"

class QLabel;
class QTextEdit;

class TViewAcuFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TViewAcuFrm(QWidget *parent = nullptr);
    static TViewAcuFrm *instance(QWidget *parent);

    // Shows the acupoint of that id; false, the window left as it was, when no acupoint has it (a therapy
    // item's id).
    bool GetAcu(const QString &acuId);
    void imgAcuDblClick();

    QString id;
    QString path;
    QTextEdit *edtContent = nullptr;
    QLabel *imgAcu = nullptr;
    QLabel *lblNote = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};
