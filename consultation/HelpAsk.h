#pragma once
// The assisted inquiry THelpAskFrm ("辅助问诊"): nine inquiry classes in a title column, each with an
// option page (TSymOptionFrm) of the knowledge base's options; a pick puts the finding on the
// consultation. "未成年查体" is offered below 18 years and opened at once below 15. The check box
// "添加症状时自动推荐方剂" edits SET/AUTOAI in set.ini.
#include "core/base.h"

#include <QTimer>
#include <array>
#include <functional>

class QCheckBox;
class QStackedWidget;
class TPanel;
class TSymOptionFrm;
class TOptionSelSymFra;

// The option pages in the order of their titles (pnlTit1 to pnlTit9).
enum class AskPage { ZhuSu = 1, Look, Listen, Inquiry, Tongue, Pulse, Gynaecology, Lab, Minor };

class THelpAskFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit THelpAskFrm(QWidget *parent = nullptr);

    double age = 0;

    void Init();
    void FormShow();
    void Timer1Timer();
    void pnlTitClick(AskPage page); // pnlTit1Click .. pnlTit9Click
    void pnlTit4Click();
    void pnlTit8Click() { pnlTitClick(AskPage::Lab); }
    void pnlTit9Click() { pnlTitClick(AskPage::Minor); }
    void SetTitBgColor(TPanel *title);
    void chkAutoAIMouseDown(bool tickedBefore);
    void imgCloseClick();
    // Opens from the consultation with the age box's text: title 9 shown below 18, Timer1 started.
    void openWithAge(const QString &ageText);

    // The option page of a class, null before its first visit.
    TSymOptionFrm *page(AskPage p) const { return m_pages[at(p)]; }
    TPanel *title(AskPage p) const { return arrPnlTit[at(p)]; }
    AskPage currentPage() const { return m_current; }
    // The place of a page among the titles and pages.
    static size_t at(AskPage p) { return size_t(p) - 1; }

    std::array<TPanel *, 9> arrPnlTit{};
    std::array<QWidget *, 9> arrTs{};
    QWidget *pnlOptionTitle = nullptr;
    QWidget *pnlLine2 = nullptr;
    QWidget *pnlCurr = nullptr;
    QStackedWidget *pg = nullptr;
    QWidget *pnlSynChk = nullptr;
    QCheckBox *chkAutoAI = nullptr;
    QTimer *Timer1 = nullptr;

    // Set by the consultation: the patient's sex code, the pick and hint handlers, the tongue picture,
    // and the search box that takes the focus on a title click.
    std::function<QString()> patientSexCode;
    std::function<void(TOptionSelSymFra *)> onPick;
    std::function<void(TOptionSelSymFra *)> onHint;
    std::function<void(TOptionSelSymFra *)> onTongue;
    std::function<void()> focusSearch;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    TSymOptionFrm *makePage(AskPage page);
    void layoutTitles();
    std::array<TSymOptionFrm *, 9> m_pages{};
    AskPage m_current = AskPage::Inquiry;
    bool m_inited = false;
};
