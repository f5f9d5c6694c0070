#pragma once
// The patent-medicine page TCFFrm (tab "成方" of the consultation): the grid sgFmu with one drug a row,
// the drug list that searches the price list, the drop-downs over the usage cells and the popup menu
// "删除" / "全部删除". Created once by the consultation through the editor factory of Pages.cpp and
// driven through PatentEditor; everything it decides lives in CF::PatentPrescription.
//
// Stored drugs change only with the visit's save, paid ones never; the header goes with its items
//; quantities are positive whole numbers, prices keep full precision.
#include "consultation/PrescriptionEditor.h"
#include "prescriptions/CFLogic.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QTableWidget;
class TDictionary;
class TPanel;

class TCFFrm : public QWidget, public PatentEditor {
    Q_OBJECT
public:
    TCFFrm(PrescriptionHost &host, const TDictionary &dict, QWidget *parent = nullptr);

    // The print preview; unset, "打印" says the module is not installed.
    using PrintHook = std::function<void(TCFFrm &page)>;
    static inline Hook<PrintHook> printHook{"TCFFrm::printHook"};
    // The consultation the page belongs to (its visit, for prints).
    const PrescriptionHost &host() const { return m_host; }

    // ---- PatentEditor ----
    QWidget *page() override { return this; }
    QString ChkDosage() override;
    QString GetPr() override;
    QList<SqlStatement> GetSQL() override;
    void SetSaveTag(SaveTag tag) override;
    void Clear() override;
    void Clear_1() override;
    double computeFeeAndShowCount() override;
    void Print() override { pnlPRTClick(); }
    bool hasPendingChanges() const override { return model.hasPendingChanges(); }
    QStringList cautions() override { return showCautions(); }
    void findingsChanged() override { showCautions(); }
    QString prNo() const override { return model.prNo3; }
    void SetFMU(const StoredItem &row) override;

    void Init() {}
    void pnlPRTClick();
    // Popup menu
    void N1Click(); // 删除
    void N2Click(); // 全部删除
    // Drug list
    void searchDrug(int row, const QString &text);
    void pickLine(int line);
    void pnlCloseClick();

    CF::PatentPrescription model;

    QTableWidget *sgFmu = nullptr;
    QLabel *lblTaboo = nullptr; // the cautions for the patient, hidden while there are none
    QComboBox *cbbSel = nullptr;
    QWidget *pnlHerb = nullptr;
    QListWidget *lstHerb = nullptr;
    TPanel *pnlClose = nullptr;
    QMenu *pm = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    // The grid's columns made to fit its width where they can.
    void fitColumns();

private:
    friend class CFNameDelegate;
    void build();
    void syncRow(int row);
    void syncAll();
    // The caution area shows the cautions of the page's drugs for the patient's findings as they are now.
    QStringList showCautions();
    // open: the drop-down opens at once (a click); a cell reached by the keys shows it closed, so Tab
    // moves on, and F4 or Alt+Down opens it.
    void cellSelected(int row, int col, bool open = true);
    void cellChanged(int row, int col);
    void choiceActivated(int index);
    void nameTyped(int row, const QString &text);
    // The page's content changed (the consultation is told).
    void edited();

    PrescriptionHost &m_host;
    const TDictionary &m_dict;
    QList<TAliease> m_hits;
    int m_listRow = -1;  // the grid row the drug list serves
    int m_choiceRow = -1, m_choiceCol = -1;
    bool m_syncing = false;
    bool m_widthsRead = false;
    QList<int> m_baseWidths; // the shown columns' widths as set at the first show
};
