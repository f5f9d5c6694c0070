#pragma once
// "建立个人经验方案" (TSymMMFrm): the case on the consultation page becomes an experience formula of the
// clinic. The consultation's "共享当前诊疗经验" checks the case (SymTreeLogic::CheckCase), creates this
// window once, shows it and calls Prefill; the doctor edits the rule and the prescription and saves.
#include "core/base.h"
#include "knowledge/SymTreeLogic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class FormulaEditorCore;
class TDictionary;

class TSymMMFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TSymMMFrm(TDictionary *dict, QWidget *parent = nullptr);

    // Fills main symptom, syndrome, the first prescription's name, the rule grid and the first herb
    // grid from the case and makes the next save a new row. Other fields keep what they hold.
    void Prefill(const SymTreeLogic::CaseInput &c);

    void btn25Click();
    void btn28Click();
    void btn29Click();
    void imgCloseClick();
    void edtNameChange();
    void FormShow();

    QString UserName;
    QString PrimaryId;
    SaveState SaveFlag = SaveState::New;
    FormulaEditorCore *core = nullptr;

    QLineEdit *edtName = nullptr;
    QLineEdit *edtSyn = nullptr;
    QPushButton *btn25 = nullptr;
    QPushButton *btn28 = nullptr;
    QPushButton *btn29 = nullptr;
    QLineEdit *edtID = nullptr;
    QTabWidget *pgRule = nullptr;
    QTableWidget *sgSyms = nullptr;
    QTabWidget *pgPre = nullptr;
    QTableWidget *sgHerb = nullptr;
    QLineEdit *edtPre = nullptr;
    QLabel *lblNum = nullptr;
    QLineEdit *edtuseway = nullptr;
    QComboBox *cbbPrType = nullptr;
    QLineEdit *edtAuthor = nullptr;
    QLineEdit *edtPre1 = nullptr, *edtPre2 = nullptr, *edtPre3 = nullptr;
    QLabel *lblNum1 = nullptr, *lblNum2 = nullptr, *lblNum3 = nullptr;
    QTableWidget *sgherb1 = nullptr, *sgherb2 = nullptr, *sgherb3 = nullptr;
    QTableWidget *sgHerbSub = nullptr;
    QLineEdit *edtPreSub = nullptr;
    QLineEdit *edtUsewaySub = nullptr;
    QTableWidget *sgTaboo = nullptr;
    QTableWidget *sgAcu = nullptr;
    QLineEdit *edtacuUseway = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void build();
    TDictionary *m_dict;
};
