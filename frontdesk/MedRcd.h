#pragma once
// The records window TPatMedFrm "处方记录": a patient's 14 newest medical records as cards, the text of
// the selected one, the result of a follow-up call ("保存回访结果") and, opened from a first visit of
// the work list, "生成新处方": the selected record copied into a new return visit of the episode in
// the consultation. Opened by the customer list, the due follow-up calls and the work list; created
// once and kept.
// A visit number is reused only while its visit is open; the numbers reach the consultation only
// after the registration was stored; nothing is registered when the record has nothing to copy.
#include "core/base.h"

#include <array>

class QLabel;
class QLineEdit;
class QScrollArea;
class QTextEdit;
class QTimer;
class TMedModFra;
class TPanel;

class TPatMedFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TPatMedFrm(QWidget *parent = nullptr);
    static TPatMedFrm *instance();
    // The window if it was created.
    static TPatMedFrm *existing();

    // What the openers set: the patient, the follow-up call answered (empty: none), whether the work
    // list opened it ("生成新处方" shown) and the visit it came from. Shows the window and starts tmr1.
    void openFor(int patient, const QString &followUpId, bool fromWorkList, const QString &visit = QString());

    void tmr1Timer();
    void selectCard(TMedModFra *card);
    void pnlSaveClick();
    void pnlImportMedClick();
    void lblAClick(QLabel *choice);
    // Cards in use.
    int visibleCards() const;

    int patId = 0;
    int medId = 0;
    int FromType = 0;
    QString outpatNum;
    QString rvId;
    std::array<TMedModFra *, 15> arrMed{};

    QScrollArea *sb = nullptr;
    QTextEdit *edtMed = nullptr;
    QLineEdit *edtOther = nullptr;
    QLabel *lblA1 = nullptr;
    QLabel *lblA2 = nullptr;
    QLabel *lblA3 = nullptr;
    QLabel *lblA4 = nullptr;
    TPanel *pnlSave = nullptr;
    TPanel *pnlImportMed = nullptr;
    QLabel *pnlLoadData = nullptr;
    QTimer *tmr1 = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build();
    void layoutCards();
};
