#pragma once
// The formula composition window TPreFrm ("治疗方剂", title bar "方剂"): the window every formula opens in,
// from the consultation's proposals, result cards and syndrome chips, from the herbal page's formula
// pick and from the formula tree. An opener hands it one request (Open), which shows it and starts its
// one-shot timer; the timer loads the formula by its source into herb chips (a second formula on the
// second tab), the reference links of a syndrome, the adjustment lines whose conditions the visit's
// findings meet and an acupuncture proposal. "应用方剂" puts the composition into the consultation's
// current herbal page (and ticked acupuncture groups into its therapy page); "合方" previews the
// combination with the page's herbs. Created once, closing hides and resets it.
//
// Applying over stored herbs queues their deletion into the visit's save (refused while one is paid);
// doses must be positive numbers; each opening starts from the opener's request alone.
#include "core/base.h"
#include "prescriptions/PreLogic.h"

#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QScrollArea;
class QTabWidget;
class QTextEdit;
class QTimer;
class Consultation;
class TDictionary;
class TPanel;
class TPreAcuFra;
class TPreAdjustFra;
class TPreHerFra;
class TPreViewFrm;

class TPreFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TPreFrm(const TDictionary &dict, QWidget *parent = nullptr);
    ~TPreFrm() override;

    // The opening: takes the request, shows the window and starts tmr1 (the loading runs from the event
    // loop after the opener has returned).
    void Open(const PreLogic::OpenRequest &request);

    // The consultation the window works for; null: the program's one.
    void setConsultation(Consultation *form) { m_ai = form; }
    Consultation *consultation() const;

    PreLogic::Composer model;

    // ---- operations ----
    void tmr1Timer();
    void Init();
    void lblPre1Click(int link);
    void showTabCaptions();
    void PreAdjustFra1pnlAddClick(int line);
    void pnlSaveClick();
    void pnlHFClick();
    void imgCloseClick();
    // Model -> widgets.
    void sync();

    // ---- components ----
    QTabWidget *pgPR = nullptr;
    QWidget *tsPre1 = nullptr;
    QWidget *tsPre2 = nullptr;
    QWidget *tsAcu = nullptr;
    QWidget *pnlHer1 = nullptr; // chip area of the first tab
    QWidget *pnlHer2 = nullptr;
    std::array<TPreHerFra *, PreLogic::ChipSet::kChips> ArrHer{};
    std::array<TPreHerFra *, PreLogic::ChipSet::kChips> ArrHer_2{};
    QWidget *pnlAddjust = nullptr;
    QLabel *lblAdjustTit = nullptr;
    QScrollArea *sb = nullptr;
    std::array<TPreAdjustFra *, PreLogic::AdjustPanel::kLines> ArrHerbAdjust{};
    QScrollArea *sbAcu = nullptr;
    std::array<TPreAcuFra *, PreLogic::Composer::kAcuGroups> arrOpe_MModFra{};
    QWidget *pnlRelPreLst = nullptr;
    QLabel *lblRelTit = nullptr;
    std::array<TPanel *, PreLogic::Composer::kLinks> ArrLblPre{};
    QTextEdit *memTaboo = nullptr;
    QWidget *pnlBar = nullptr;
    QLabel *lblHint = nullptr;
    TPanel *pnlSave = nullptr;
    TPanel *pnlHF = nullptr;
    QWidget *pnlUserway1 = nullptr;
    QWidget *pnlUserway2 = nullptr;
    QComboBox *cbbDay = nullptr, *cbbUseway = nullptr, *cbbFQ = nullptr, *cbbRemark = nullptr,
              *cbbDecoctionRoom = nullptr;
    QComboBox *cbbDay1 = nullptr, *cbbUseway1 = nullptr, *cbbFQ1 = nullptr, *cbbRemark1 = nullptr,
              *cbbDecoctionRoom1 = nullptr;
    QTimer *tmr1 = nullptr;
    TPreViewFrm *PreViewFrm = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void build();
    void buildChips(QWidget *area, std::array<TPreHerFra *, PreLogic::ChipSet::kChips> &arr, const QString &prefix,
                    bool first);
    QWidget *buildUseway(QWidget *parent, const QString &name, bool first);
    void layoutBody();
    void syncChips(const PreLogic::ChipSet &set, std::array<TPreHerFra *, PreLogic::ChipSet::kChips> &arr,
                   QWidget *area);
    void usageFromBoxes();
    int currentHerbalPage() const; // 1, 2 or 0 (neither herbal tab shown)

    const TDictionary &m_dict;
    std::unique_ptr<PreLogic::Source> m_source;
    Consultation *m_ai = nullptr;
    bool m_syncing = false;
};

// The program's one formula window; null before its first opening.
extern TPreFrm *PreFrm;
