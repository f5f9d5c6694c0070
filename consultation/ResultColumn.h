#pragma once
// The result column of the consultation form (pnlSyn): the page tabs "方剂推荐" and "针灸方案", the six
// proposal rows, the five syndrome cards and the ten acupuncture rows, filled from an AI run. What a
// click on a row opens is the form's business: the column only says which row was clicked.
#include "consultation/AiRun.h"

#include <QWidget>
#include <array>

class QLabel;
class QScrollArea;
class TDiseaseItemFra;
class TPanel;
class TPreNameFrame;

class TResultColumn : public QWidget {
    Q_OBJECT
public:
    explicit TResultColumn(QWidget *parent = nullptr);

    // The run's proposals, cards and plans (each list emptied first).
    void showResult(const AiRun::Result &r);
    void clearResult();
    // The tab "方剂推荐" in front (proposals and cards) or "针灸方案" (plans).
    void pnlPreTitleClick();
    void pnlAcuTitleClick();
    // Proposals and cards stacked under their headings.
    void SetPreGrpHeight();
    // The names of the shown syndrome cards as the formula window takes them.
    QString GeySynName() const;
    // The tab row (hidden for a therapist).
    void setTabsVisible(bool visible);
    void setAcuCaption(const QString &caption);

    TPanel *pnlPreTitle = nullptr, *pnlAcuTitle = nullptr;
    QWidget *pnlSynAll = nullptr;
    QLabel *pnlTJFTit = nullptr, *pnlJFTit = nullptr;
    std::array<TDiseaseItemFra *, 5> arrSyn{};
    std::array<TPreNameFrame *, 6> ArrPre{};
    std::array<TPreNameFrame *, 10> ArrAcu{};
    QWidget *pnlAcu = nullptr;

signals:
    void proposalClicked(TPreNameFrame *row);
    void cardLinkClicked(TDiseaseItemFra *card, int link);
    void planClicked(TPreNameFrame *row);

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void fitWidth();

    QWidget *pnlSynAITit = nullptr;
    QWidget *pnlCurrPre = nullptr;
    QScrollArea *sb = nullptr;
};
