#pragma once
// The comparison window TMedCmpFrm "病历查看": every visit of one episode that has a record, oldest
// first, as a card (TMedCmpModFra); what of the first visit recurs in a later one is red on both. A
// card's "生成病历" copies that visit into the consultation as a new return visit of the episode.
// Opened by a work-list card's visit label or "历史记录"; created once and kept, cards reused.
// A visit number is reused only while its visit is open; nothing is registered when the visit has
// nothing to copy.
#include "core/base.h"

#include <array>

class QScrollArea;
class QTimer;
class TMedCmpModFra;

class TMedCmpFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TMedCmpFrm(QWidget *parent = nullptr);
    static TMedCmpFrm *instance();

    void Init();
    void Clear();
    void Timer1Timer();
    void GetItems();
    void pnlImportClick(TMedCmpModFra *card);
    // Cards in use, in slot order.
    QList<TMedCmpModFra *> shownCards() const;

    std::array<TMedCmpModFra *, 30> arrMedCmpModFra{};
    QString outpatNumP;
    int PatId = 0;

    QScrollArea *sb = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    TMedCmpModFra *makeCard(int slot);
    void stack();
    int cardWidth() const;
};
