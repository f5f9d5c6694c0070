#pragma once
// The result views of the AI run: the syndrome card TDiseaseItemFra (name, score bar, treatment and up
// to three formula links with their cautions), the row TPreNameFrame of a formula proposal or an
// acupuncture plan, and the caution popup TTabooFrm ("用药注意事项"). The consultation fills them from
// AiRun's result and answers their clicks.
#include "consultation/AiRun.h"
#include "core/base.h"

#include <QFrame>
#include <array>

class QLabel;
class QCheckBox;
class QTextEdit;

// A panel painted as a rounded rectangle in one colour.
class TRoundPanel : public QFrame {
    Q_OBJECT
public:
    explicit TRoundPanel(QWidget *parent = nullptr, int radius = 5);
    void setColor(const QColor &c);
    QColor color() const { return m_color; }

signals:
    void clicked();
    void entered();
    void left();

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    QColor m_color;
    int m_radius;
};

class TDiseaseItemFra : public TRoundPanel {
    Q_OBJECT
public:
    explicit TDiseaseItemFra(const QString &name, QWidget *parent = nullptr);

    void Init();
    void Clear();
    // Fills the card from a result card (SetName of the consultation).
    void setCard(const AiRun::SynCard &card);
    const AiRun::SynCard &card() const { return m_card; }
    void SetHight();
    void SetPnlRgn();
    void imgHelpClick();
    void imgTabooClick(int k);
    // The formula id (hint) of link k (0..2).
    QString linkId(int k) const { return m_linkIds[size_t(k)]; }
    QString taboo(int k) const;

    int Id = 0;
    int FromType = -1;
    QString Pre, Tre, AcuId, SymIds, Syn, OutpatNum, ModPreId;
    QString SynId = QStringLiteral("0");
    QString taboo1, taboo2, taboo3;

    QLabel *lblSynTitle = nullptr, *lblSyn = nullptr, *imgHelp = nullptr;
    TRoundPanel *pnlPre1 = nullptr; // score track
    QFrame *pnlPer = nullptr;       // the bar
    QLabel *lblTreTitle = nullptr, *lblTre = nullptr, *lblPreTitle = nullptr;
    std::array<TRoundPanel *, 3> pnlL{};
    std::array<QLabel *, 3> lblPre{};
    std::array<QLabel *, 3> imgTaboo{};
    std::array<QLabel *, 3> imgCur{};

signals:
    // A formula link (its label, panel or arrow) was clicked.
    void linkClicked(int k);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void placeParts();
    AiRun::SynCard m_card;
    std::array<QString, 3> m_linkIds;
};

class TPreNameFrame : public TRoundPanel {
    Q_OBJECT
public:
    explicit TPreNameFrame(const QString &name, QWidget *parent = nullptr);

    void Init();
    void Clear();
    void setProposal(const AiRun::PreRow &row);
    void setAcu(const AiRun::AcuRow &row);
    void imgTabooClick();
    const AiRun::PreRow &proposal() const { return m_row; }
    const AiRun::AcuRow &acu() const { return m_acu; }

    QString Id = QStringLiteral("0"), SynId = QStringLiteral("0"), Syn, Tre, Pre, PreSub, HerIds, HerIdsSub, acuIds,
            Useway, taboo;
    int FType = 0, FromType = 0, HerCount = 0, Score = 0, PrSelf = 0;

    QLabel *lblName = nullptr, *lblScore = nullptr, *lblHerCount = nullptr, *imgCurr = nullptr, *lblHint = nullptr,
           *imgTaboo = nullptr;
    QCheckBox *chk = nullptr;

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void place();
    AiRun::PreRow m_row;
    AiRun::AcuRow m_acu;
};

class TTabooFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TTabooFrm(QWidget *parent = nullptr);
    // Shows the popup 5 pixels from the screen's right edge with the caution lines (TabooLines).
    void showLines(const QString &taboo);
    void imgCloseClick();

    QTextEdit *edtTaboo = nullptr;
};

// The one caution popup, created on first use.
TTabooFrm *tabooFrm();
