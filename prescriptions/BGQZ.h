#pragma once
// The navel-needle picker TBGQZFrm ("八卦脐针"): the eight trigrams around the navel; a click on a
// direction adds its point (a therapy item of a fixed id) to one group of the consultation's therapy
// page, a second click removes it. Ticks show what was picked since the picker opened; points already
// in the group are ticked when it opens, so none is added twice.
#include "core/base.h"

#include <array>

class QLabel;
class TOpe_MFrm;

class TBGQZFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TBGQZFrm(QWidget *parent = nullptr);
    static TBGQZFrm *instance(QWidget *parent);

    struct Direction {
        int id;
        const char *name;
        QRect area; // relative to the centre panel
        QPoint tick;
    };
    static const std::array<Direction, 8> &directions();

    // Works on group opeIdx of the page.
    void open(TOpe_MFrm *page, int opeIdx);
    void areaClick(int id);
    bool ticked(int id) const;

    int OpeIdx = 0;
    QWidget *imgBG = nullptr;
    std::array<QWidget *, 8> areas{};
    std::array<QLabel *, 8> ticks{};

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void setTicked(size_t k, bool on);

    TOpe_MFrm *m_page = nullptr;
    std::array<bool, 8> m_ticked{}; // the ticks show it
};
