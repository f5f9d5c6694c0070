#pragma once
// The consultation form TAiMainFrm: the doctor's and the therapist's workspace for one visit. The work
// list creates it once, docks it and opens visits in it (OpenVisit, or the visit fields, ClearSym and
// GetItems). It holds the findings as chips in seven rows with two search boxes, the AI bar and the
// result column, and hosts the four prescription editors (PrescriptionEditor.h) in its page control;
// its save writes the record, the registration and the editors' statements in one transaction.
// Other windows use it through Consultation (Consultation.h), the work list through WorkListForm
// (WorkListForm.h); its widgets are its own.
//
// One class, one file per section: AIMain.cpp building, set-up and the AI bar; AIMainFindings.cpp the
// chips and the search boxes; AIMainPages.cpp the prescription tabs and editors; AIMainSave.cpp opening,
// loading, saving and emptying a visit; the result column is a class of its own (ResultColumn.h).
//
// The chief-complaint limit message names 10. A visit number is reused only while its visit is open;
// a saved visit is updated, never inserted twice. Items are read by visit. A therapist's visit loads
// its record and therapy items even without the herbal pages. "," and "|" in chip names are stored
// as "，" and "｜".
//
// The form shows exactly the visit it would save: whatever empties it also unbinds the visit (then "保存"
// says "未选择客户"). Every input the save writes and every change of a prescription page marks a saved
// visit changed, and the save also compares the record it would write with the stored one, so no edit
// after a save is lost. A prompt shown in the pathogenesis note is never part of the record.
// Unsaved work is never dropped without a question: whatever would drop it (another visit, the work
// list's reload, completion, closing the window) asks first, 否 keeping it; completion marks the card
// done only for a stored visit.
#include "consultation/AiRun.h"
#include "consultation/ChipLists.h"
#include "consultation/Consultation.h"
#include "consultation/PrescriptionEditor.h"
#include "consultation/SymSearch.h"
#include "consultation/VisitSave.h"
#include "consultation/WorkListForm.h"

#include <QDate>
#include <QWidget>
#include <array>
#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QScrollArea;
class QTabWidget;
class QTextEdit;
class QTimer;
class QVBoxLayout;
class TDictionary;
class TDiseaseItemFra;
class TPreNameFrame;
class TEdtSelSymFrm;
class TPanel;
class TResultColumn;
class TSelSymFra;

// The inquiry aids and result views that other forms provide; unset hooks do nothing.
struct ConsultationAids {
    std::function<void()> helpAsk;                         // "辅助问诊"
    std::function<void()> diseaseTree;                     // "名医验方"
    std::function<void()> shareExperience;                 // "共享当前诊疗经验"
    std::function<void(Chips::Group group, const QString &labGroup)> labResults; // "添加检验结果", menu lab groups
    std::function<void()> imaging;                         // "影像检查"
    std::function<void()> tonguePictureAdd;                // "添加舌苔图片"
    std::function<void()> tonguePictureView;               // "查看舌苔图片"
    std::function<void()> pathogenesis;                    // "添加辩证记录", double click on the note
    std::function<void(const Chips::Chip &chip)> selectOption; // a chip's inquiry hints
    std::function<void(const Chips::Chip &chip)> chipFormulas; // a chip's formula icon
    std::function<void(const Chips::Chip &chip)> optionUnpicked; // a deleted chip's option shown unpicked
    std::function<void()> visitOpened;                     // a visit was opened (the tongue thumbnail)
    std::function<void()> entryCleared;                    // ClearSym (the tongue thumbnail hidden)
};

class TAiMainFrm : public QWidget, public WorkListForm {
    Q_OBJECT
public:
    explicit TAiMainFrm(TDictionary &dict, QWidget *parent = nullptr);
    // Parts::InSteps makes an empty form that buildPart() builds a part a call (a turn of the event loop
    // each, for the sign-in); it is usable, and AiMainFrm, once built() says so.
    enum class Parts { Whole, InSteps };
    TAiMainFrm(TDictionary &dict, Parts parts, QWidget *parent = nullptr);
    ~TAiMainFrm() override;
    // Builds the next part; true once the form is whole (after kPartCount calls).
    static constexpr int kPartCount = 6;
    bool buildPart();
    bool built() const;

    // ---- the signed-in user ----
    void setUser(int shopId, const QString &shopName, int userId, const QString &userName, const QString &role);

    // ---- the open visit (PatId, OutpatNum, outpatNumP, PrNo, TelNo, SaveFlag, UptFlag, FromType) ----
    VisitContext Visit;
    QString PrimaryId;
    bool AutoAi = false; // the automatic-analysis setting: a picked finding runs the analysis
    int SelSymCount = 0;
    QString SymIdsPre; // codes of the last AI run
    ConsultationAids aids;

    // Opens a registered visit as a work-list card does: resets the entry, sets the visit and the
    // patient boxes and loads what was saved. Returns GetItems' result.
    bool OpenVisit(const VisitContext &v, const QString &name, const QString &gender, const QString &age) override;
    // Sets the visit fields (numbers, patient, telephone) and the patient boxes; loads nothing.
    void SetVisit(const VisitContext &v, const QString &name, const QString &gender, const QString &age);

    // ---- set-up ----
    void Init();
    void tmr1Timer() override;
    // The start-up step for the sign-in: the doctor's first herbal page at once, the other editors in the
    // next turns of the event loop so the window paints in between.
    void startStaged() override;
    // The editors startStaged left, made now where still missing (a visit opens at once).
    void finishStaged() override;
    // Editors startStaged left are still to come.
    bool staging() const { return m_stagedPending; }
    void SetPrBarPos(PrBarLayout layout) override;
    void pnlPR1Click() override;
    void pnlPr2Click();
    void pnlPr3Click();
    void pnlPr4Click() override;
    void CreatePre_mfrm1();
    void CreatePre_mfrm2();
    void CreateCF();
    void CreateOpe_MFrm();
    // The therapy item tree closed when it is shown (the tab buttons, the AI button, the main menu).
    void CloseOpeTree();
    void imgAddFJClick();
    double computeTotalFeeAndShow() override;
    void pnlPRTClick();
    void SetSynBjWidth();
    // The pathogenesis note as the record takes it: its prompt is never part of it.
    QString synBjText() const;

    // ---- chips ----
    const Chips::ChipLists &chips() const override { return m_chips; }
    const QList<TSelSymFra *> &chipWidgets(Chips::Group g) const { return m_chipW[size_t(g)]; }
    // Adds a chip to its group (AddSelSym); null when the list is full (its message shown).
    TSelSymFra *AddSelSym(Chips::Group g, const Chips::Chip &chip);
    void Del(Chips::Group g, const QString &name, const QString &id);
    void lblAIClick(TSelSymFra *chip);
    void SetGbHeight();
    void SetSymsPnlHeight();
    void SetEDTSearcPos();
    void SetEDTSynPos() override;

    // ---- search ----
    void edtSearchChange();
    void edtSynChange();
    void pnlZhuSuClick(Chips::Group g);
    void pnlIllClick(Chips::Group g);
    void LstSymDblClick();
    void pnlCloseSrcClick();
    const QList<SymSearch::Row> &searchRows() const { return m_rows; }

    // ---- AI ----
    int GetPrimaryId();
    void Ai(const QString &primaryId);
    void imgAIClick();
    int aiRuns() const { return m_aiRuns; }
    // The result column's clicks (ResultColumn.cpp).
    void lblPre1Click(TDiseaseItemFra *card, int k);
    void Pre1lblNameClick(TPreNameFrame *row);
    void Acu1lblNameClick(TPreNameFrame *row);
    void lblPreJFClick(const Chips::Chip &chip);
    const AiRun::Result &lastRun() const { return m_lastRun; }

    // ---- save, load, clear, completion ----
    void pnlSaveClick();  // "保存"
    void pnlNewPRClick(); // "复诊"
    void pnlCZClick();    // "初诊"
    bool GetItems(const QString &outpatNum) override;
    void GetSymBySymIds(const QString &symIds);
    void ClearItem();
    void ClearSym() override;
    void ClearPat();
    void imgClearClick() override;
    void edtTreChange();
    void pnlCompClick();

    // ---- PrescriptionHost ----
    const VisitContext &visit() const override;
    void markChanged() override;
    void setTabCount(EditorSlot slot, int count) override;
    QString tabHint(EditorSlot slot) const override;
    void addSecondHerbalPage() override { imgAddFJClick(); }
    QString GetTCM() const override;
    QString GetMed_1() const override;
    QString GetSymIds() const override;
    QString cautionSymIds() const override;
    QString primaryId() const override { return PrimaryId; }
    QString symIdsPre() const override { return SymIdsPre; }

    // ---- Consultation ----
    int shownHerbalPage() const override;
    HerbalEditor *herbalEditor(int pageNo) const override { return pageNo == 1 ? Pre_mfrm1 : pageNo == 2 ? Pre_mfrm2 : nullptr; }
    PatentEditor *patentEditor() const override { return CFFrm; }
    TherapyEditor *therapyEditor() const override { return Ope_MFrm; }
    HerbalEditor *createHerbalEditor(int pageNo) override;
    TherapyEditor *createTherapyEditor() override;
    bool addChip(Chips::Group g, const Chips::Chip &chip) override { return AddSelSym(g, chip) != nullptr; }
    void notePackageItem(const QString &aid, const QString &name) override;
    // The editors made by the staged start come in parts, a part a turn.
    bool editorsInParts() const override { return m_stagedPending; }
    void setTreatment(const QString &text) override;
    QString pathogenesisNote() const override;
    void setPathogenesisNote(const QString &text) override;
    void setFromType(int fromType) override { Visit.fromType = fromType; }
    void bindVisit(int patId, const QString &outpatNum, const QString &outpatNumP, const QString &prNo) override;
    void markAllUnsaved() override;
    bool hasUnsavedWork() const override { return m_unsaved; }
    bool mayDropUnsavedWork() override;

    // ---- what the work list hosting the form switches ----
    bool dockedIn(const QWidget *sheet) const override { return parentWidget() == sheet; }
    void showTongue(int patId) override;
    void setResultWidth(int width) override;
    void showResultColumn() override;
    void setAiBarVisible(bool visible) override;
    void showSearchBox() override;     // the findings' search box back in its row
    void hideSearchBoxes() override;   // both search boxes (views that take no findings)
    void focusSearchBox() override;    // when it is shown
    void setCompleteHint(const QString &hint) override; // "就诊完成" button's hint
    void showReturnButton() override;                   // "复诊"
    void setFirstVisitButtonVisible(bool visible) override; // "初诊"
    void setSaveCaption(const QString &caption) override;
    void setTongueAddVisible(bool visible) override;        // "添加舌苔图片"

    // The result column (its rows are read by tests and the layout check).
    TResultColumn *results() const { return pnlSyn; }

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // The aids are a section of this form that lives in its own file.
    friend class TConsultationAids;

    // ---- editors (null until created) ----
    HerbalEditor *Pre_mfrm1 = nullptr;
    HerbalEditor *Pre_mfrm2 = nullptr;
    PatentEditor *CFFrm = nullptr;
    TherapyEditor *Ope_MFrm = nullptr;

    // ---- components ----
    QWidget *pnlSyms = nullptr;
    QWidget *pnlBLTit1 = nullptr;
    QLabel *lblTitle = nullptr;
    QWidget *pnlAIBar = nullptr;
    TPanel *pnlHelpAsk = nullptr, *pnlAI = nullptr, *pnlDiseaseTree = nullptr, *pnlMod = nullptr, *pnlClear = nullptr;
    TPanel *pnlAddFJ = nullptr;
    QWidget *gbInfo = nullptr;
    QLineEdit *edtPatName = nullptr, *edtGender = nullptr, *edtAge = nullptr, *edtHeight = nullptr, *edtWeight = nullptr;
    QLabel *lblWHHInt = nullptr;
    QScrollArea *sbSym = nullptr;
    QWidget *pnlSymOption = nullptr;
    QWidget *gbZhuSu = nullptr, *gbSym = nullptr, *gbTongue = nullptr, *gbPulse = nullptr, *gbIll = nullptr,
            *gbTCM = nullptr, *gbDiagnosis = nullptr;
    QWidget *pnlZhuSu = nullptr, *pnlSym = nullptr, *pnlTongue = nullptr, *pnlPulse = nullptr, *pnlIll = nullptr,
            *pnlTCM = nullptr, *pnlDiagnosis = nullptr;
    QLabel *lblSymTitle = nullptr; // "病史：" / "理疗备注："
    QLineEdit *edtSearch = nullptr;
    QLineEdit *edtSyn = nullptr;
    QTextEdit *edtSynBj = nullptr;
    QLabel *lblFW = nullptr;
    QWidget *pnlPrAll = nullptr;
    QWidget *pnlPrBar = nullptr;
    QWidget *pnlPre = nullptr;
    QLineEdit *edtTre = nullptr;
    TPanel *pnlPR1 = nullptr, *pnlPr2 = nullptr, *pnlPr3 = nullptr, *pnlPr4 = nullptr;
    QWidget *pnlPrCurr = nullptr;
    QTabWidget *pgOper = nullptr;
    QWidget *tsFJ1 = nullptr, *tsFJ2 = nullptr, *tsCF = nullptr, *tsCZ = nullptr;
    QWidget *pnlBar2 = nullptr;
    QLineEdit *edtPrice = nullptr;
    QWidget *pnlBar1 = nullptr;
    TPanel *pnlCZ = nullptr, *pnlNewPR = nullptr, *pnlSave = nullptr, *pnlPRT = nullptr, *pnlComp = nullptr;
    TResultColumn *pnlSyn = nullptr; // the result column
    QWidget *pnlSearch = nullptr;
    QListWidget *LstSym = nullptr;
    TPanel *pnlCloseSrc = nullptr;
    QLabel *pnlLoadData = nullptr;
    QMenu *pm2 = nullptr;
    TEdtSelSymFrm *EdtSelSymFrm = nullptr;
    QTimer *tmr1 = nullptr;

    void buildFrame();
    void buildBottomAndColumn();
    void buildLoadNote();
    void buildTitle();
    void buildInfo();
    void buildRows(QVBoxLayout *lay);
    void buildPrescription(QVBoxLayout *lay);
    void buildBottom();
    void buildSearch();
    void buildMenu();
    void wire();

    // Shows the group's chips as the lists hold them and lays the row out.
    void syncGroup(Chips::Group g);
    void layoutRow(Chips::Group g);
    TSelSymFra *chipAt(Chips::Group g, int slot) const;
    std::optional<std::pair<Chips::Group, int>> slotOf(const TSelSymFra *w) const;
    void showChipMenu(TSelSymFra *chip, const QPoint &globalPos);
    void NDelClick();
    void NEdtClick();
    void placeSearchList(QLineEdit *box);
    void activateTab(TPanel *button, QWidget *page);
    bool therapyRole() const;
    bool doctorRole() const;
    bool todayView() const;
    bool therapyView() const;
    bool returnView() const;
    // The tab bar of the work at hand: the therapy tab alone for a therapist and in the course view.
    PrBarLayout ownBar() const;
    bool firstHerbalHasHerb() const;
    QList<EditorSlot> visibleSlots() const;
    PrescriptionEditor *editorOf(EditorSlot s) const;
    TPanel *buttonOf(EditorSlot s) const;
    void dock(PrescriptionEditor *ed, QWidget *page);
    void createHerbal(int pageNo);
    void ensureEditors();
    // The staged editors from the step-th step on (each made, then docked), one step a turn of the event
    // loop.
    void stageEditor(int step);
    bool saveAllowed() const;
    void saveReturnVisit();
    void recordSave(bool refreshAfter);
    void bindNewVisit(const VisitSave::NewVisit &n);
    void changed();
    // The bound visit again as it is stored (its unsaved work given up).
    void reopenStored();

    TDictionary &m_dict;
    Chips::ChipLists m_chips;
    std::array<QList<TSelSymFra *>, Chips::kGroups> m_chipW;
    std::array<QWidget *, Chips::kGroups> m_gb{};
    std::array<QWidget *, Chips::kGroups> m_pnl{};
    std::array<QWidget *, Chips::kGroups> m_line{};
    SymSearch::Searcher m_search;
    QList<SymSearch::Row> m_rows;
    // The rows the findings box and the diagnosis box edit (the chief complaint and the syndrome at
    // first; their chip class is what the box searches), and the row of the list last filled.
    Chips::Group m_searchGroup = Chips::Group::ZhuSu;
    Chips::Group m_synGroup = Chips::Group::Diagnosis;
    Chips::Group m_listGroup = Chips::Group::SelSym;
    // Items on each prescription tab as its caption counts them (EditorSlot order); opening a visit
    // shows the first visible tab that holds any.
    std::array<int, 4> m_tabCounts{};
    bool m_filling = false; // boxes set by the program: no search
    bool m_unsaved = false; // findings or prescriptions changed since the visit was opened, emptied or saved
    // What the open visit charges for items no page shows, as stored (VisitLoad::unshownFee).
    double m_unshownFee = 0;
    bool m_staged = false;  // tmr1Timer leaves the later editors to the event loop (startStaged)
    bool m_stagedPending = false;
    // An editor is made by one staged turn and docked by the next; every way to an editor docks the one
    // made first.
    enum class Editor { Herbal1, Herbal2, Patent, Therapy };
    std::function<void()> m_placeEditor;
    PrescriptionEditor *m_pendingEditor = nullptr; // made, not yet docked
    void makeEditor(Editor e);
    void placeEditor();
    TSelSymFra *m_menuChip = nullptr;
    QWidget *m_menuSource = nullptr;
    AiRun::Result m_lastRun;
    int m_aiRuns = 0;
    mutable VisitContext m_visitView;
    QWidget *m_content = nullptr;
    int m_builtParts = 0;
    QHBoxLayout *m_rootLay = nullptr;
    QVBoxLayout *m_leftLay = nullptr;
    QVBoxLayout *m_contentLay = nullptr;
};

// The one consultation form of the program; null before it is created.
extern TAiMainFrm *AiMainFrm;
