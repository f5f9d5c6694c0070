#pragma once
// The experience formula editor "个人经验方" (menu "数据维护" > "经验收集"): the clinic's own formulas by
// main symptom, each with its symptom rule, syndrome, herbs, taboo symptoms, acupoints and notes. The
// main window creates it once and calls btnAllClick at every opening; "方剂加减" opens the adjustments.
#include "core/SaveState.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class FormulaEditorCore;
class TDictionary;
class TPanel;
class TTjPrFrmSelf;

class TSymTreeFrm : public QWidget {
    Q_OBJECT
public:
    explicit TSymTreeFrm(TDictionary *dict, QWidget *parent = nullptr);

    void btnAllClick();
    void SearchBox1Change();
    void sgSymClick();
    void sgNameClick();
    void btn25Click();
    void btnClearClick();
    void btn29Click();
    void N17Click();
    void Button4Click();
    void btnAddSymClick();
    void Button2Click();
    void Panel20Click();
    void edtNameChange();
    void lstSymDblClick();
    void lblSymCloseClick();
    void FormShow();

    // The signed-in user's name, stored as the author.
    QString UserName;
    SaveState SaveFlag = SaveState::New;

    FormulaEditorCore *core = nullptr;
    TTjPrFrmSelf *adjustEditor() const { return m_tjpr; }

    // Left: main symptoms.
    QLineEdit *SearchBox1 = nullptr;
    QPushButton *btnAll = nullptr;
    QTableWidget *sgSym = nullptr;
    // Formula list and title bar.
    QTableWidget *sgName = nullptr;
    QMenu *pmName = nullptr;
    QWidget *pnlTitle = nullptr;
    QLabel *lblTitle = nullptr;
    QPushButton *btn25 = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btn29 = nullptr;
    QPushButton *btnAddSym = nullptr;
    // Fields.
    QLineEdit *edtName = nullptr;
    QLineEdit *edtSyn = nullptr;
    QLineEdit *edtTre = nullptr;
    QLineEdit *edtID = nullptr;
    QPlainTextEdit *mmo = nullptr;
    QTableWidget *sgSyms = nullptr;
    QTabWidget *pgPre = nullptr;
    QTableWidget *sgHerb = nullptr;
    QLineEdit *edtPre = nullptr;
    QLabel *lblPre1 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *lblNum = nullptr;
    QLineEdit *edtuseway = nullptr;
    QComboBox *cbbPrType = nullptr;
    QLineEdit *edtAuthor = nullptr;
    QPushButton *Button4 = nullptr;
    QLineEdit *edtPre1 = nullptr, *edtPre2 = nullptr, *edtPre3 = nullptr;
    QLabel *lblNum1 = nullptr, *lblNum2 = nullptr, *lblNum3 = nullptr;
    QTableWidget *sgherb1 = nullptr, *sgherb2 = nullptr, *sgherb3 = nullptr;
    QTableWidget *sgHerbSub = nullptr;
    QLineEdit *edtPreSub = nullptr;
    QLabel *lblNumSub = nullptr;
    QLineEdit *edtUsewaySub = nullptr;
    QTableWidget *sgTaboo = nullptr;
    QTableWidget *sgAcu = nullptr;
    QLineEdit *edtacuUseway = nullptr;
    // Add-symptom panel and the main-symptom pick list.
    QWidget *pnlAddSym = nullptr;
    QLineEdit *edtSymName = nullptr;
    QPushButton *Button2 = nullptr;
    TPanel *Panel20 = nullptr;
    QWidget *pnlLstSym = nullptr;
    QListWidget *lstSym = nullptr;
    TPanel *lblSymClose = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void build();
    QWidget *buildLeft();
    QWidget *buildEditor();
    QWidget *herbTab(QTableWidget *&grid, const QString &gridName, const QList<int> &widths, QLineEdit *&nameEdit,
                     QLabel *&countLabel, const QStringList &referenceNames);
    void fillMainSymptoms(const QString &filter);
    void listFormulasOf(int row);
    void GetDB();
    void clearGrids();

    TDictionary *m_dict;
    TTjPrFrmSelf *m_tjpr = nullptr;
};
