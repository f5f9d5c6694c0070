#pragma once
// The program's own message box: one instance, created on first use and kept.
#include "base.h"

class TMsgBoxFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TMsgBoxFrm(QWidget *parent = nullptr);

    // Puts msg into the box and shows it modally, centred on the active window (or the screen).
    void showModal(const QString &msg);

    QLabel *lblMsg = nullptr;
    TPanel *pnlViewMore = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
};

// The global instance (MsgBoxFrm), created on first use.
TMsgBoxFrm *msgBoxInstance();
