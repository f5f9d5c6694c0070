#pragma once
// The herbal prescription page TPre_mfrm: formula name, 32 herb cells, the usage bar and the search
// popup. The consultation creates two (pages 1 and 2) through the editor factory of Pages.cpp, docks them
// into its tabs "方剂" and "方剂1" and drives them through HerbalEditor. Everything it decides lives in
// PreM::HerbPrescription; the page shows it and reports the user's edits.
//
// Stored herbs change only with the visit's save; the header goes with its items; positive
// numeric dosages, full-precision prices; the decoction request's telephone is enciphered.
#include "consultation/PrescriptionEditor.h"
#include "prescriptions/pre_mLogic.h"

#include <QWidget>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QScrollArea;
class TDictionary;
class THerbModFra;
class TPanel;

class TPre_mfrm : public QWidget, public HerbalEditor {
    Q_OBJECT
public:
    TPre_mfrm(PrescriptionHost &host, int pageNo, const TDictionary &dict, QWidget *parent = nullptr);

    // Opens the formula composition window for a formula picked from the search list. Unset, the formula's
    // own composition goes into the page.
    using FormulaHook = std::function<void(TPre_mfrm &page, const TAliease &formula)>;
    static inline Hook<FormulaHook> formulaHook{"TPre_mfrm::formulaHook"};
    // The print preview of the page; unset, "打印" says the module is not installed.
    using PrintHook = std::function<void(TPre_mfrm &page)>;
    static inline Hook<PrintHook> printHook{"TPre_mfrm::printHook"};
    // The consultation the page belongs to (its visit, for prints).
    const PrescriptionHost &host() const { return m_host; }

    // ---- HerbalEditor ----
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
    QStringList cautions() override;
    void findingsChanged() override { showCautions(); }
    int pageNo() const override { return m_pageNo; }
    QString prNo() const override { return model.prNo; }
    QString preName() const override;
    void setPreName(const QString &name) override;
    int doseCount() const override;
    void SetHerb(const StoredItem &row) override;
    void openFreeRowAndFocus() override;
    void showHerbCount() override;
    bool ChkHerb() const override { return model.ChkHerb(); }
    void SetPos() override;
    void SetUsewayPos() override;
    void hideSearch() override;
    void setAddVisible(bool visible) override;
    // Made while the host builds its editors in parts (PrescriptionHost::editorsInParts()): the constructor
    // makes the name bar and the scroll box, buildPart() a group of cells, then the usage bar, the search
    // and the set-up, then the polish, a part a call.
    bool buildPart() override;
    void finishParts() override;

    // ---- the page's own operations ----
    void Init();
    // A HerbList from the formula window or a pick.
    void SetHerbPre(const QString &ids, const QString &ord);
    // "应用方剂": the page's herbs give way to the formula's (PreM::HerbPrescription::applyFormula);
    // returns the refusal to show, empty when applied.
    QString ApplyFormula(const QString &ids, const QString &ord, const QString &name, const PreM::UsageChoice &usage);
    bool GetSaveTag() const { return model.GetSaveTag(); }
    // Shows the model again after a caller changed it (the combined-formula preview marks a pair red).
    void refresh() { syncAll(); }
    QString ChkHerbHint(const QString &herbId) const { return model.ChkHerbHint(herbId); }
    void pnlPRTClick();
    void pnlAddClick();
    // Search popup
    void SearchHerb(const QString &text);
    void pickLine(int row);
    void pnlCloseClick();

    PreM::HerbPrescription model;

    // ---- components ----
    QWidget *pnlTop = nullptr;
    QLineEdit *edtPreName = nullptr;
    TPanel *pnlAdd = nullptr;
    QLabel *lblTaboo = nullptr; // the herb cautions for the patient, hidden while there are none
    QScrollArea *sb = nullptr;
    QWidget *sbContent = nullptr;
    std::array<THerbModFra *, PreM::HerbPrescription::kCells> arrHerb{};
    QWidget *pnlUseway = nullptr;
    QComboBox *cbbDay = nullptr;
    QComboBox *cbbUseway = nullptr;
    QComboBox *cbbFQ = nullptr;
    QComboBox *cbbRemark = nullptr;
    QComboBox *cbbDecoctionRoom = nullptr;
    QWidget *pnlSearch = nullptr;
    QLineEdit *edtSearch = nullptr;
    QListWidget *lstHerb = nullptr;
    TPanel *pnlClose = nullptr;
    QMenu *pm = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void buildTop();
    void buildRest();
    void initCell(int i);
    void initRest();
    void buildUseway();
    void buildSearch();
    // Model -> widgets.
    void syncCell(int i);
    void syncAll();
    // The caution area shows the cautions of the page's herbs for the patient's findings as they are now.
    QStringList showCautions();
    void syncChoices();
    void focusName(int i);
    void focusDosage(int i, bool select);
    void showSearchAt(int cell);
    void showSearchBelowName();
    void fillList();
    void nameEdited(int i, const QString &text);
    void dosageEdited(int i, const QString &text);
    void deleteClicked(int i);
    void choiceChanged();
    void preNameEdited(const QString &text);
    void deleteAllClick();
    // The page's content changed (the consultation is told).
    void edited();
    EditorSlot slot() const { return m_pageNo == 2 ? EditorSlot::Herbal2 : EditorSlot::Herbal1; }
    int cellOf(QObject *o) const;

    PrescriptionHost &m_host;
    const TDictionary &m_dict;
    int m_pageNo;
    bool m_syncing = false;
    int m_part = 0; // the next part buildPart() makes
};
