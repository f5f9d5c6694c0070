#pragma once
// The inquiry option window TSymOptionFrm: answer options of the knowledge base as rows of option
// chips under title rows. One floating instance is the hint window ("【…】问诊提示", the follow-up
// options of one chip of the consultation); docked instances are the option pages of the assisted
// inquiry, one per inquiry class. A click on an option puts its finding on the consultation or takes
// it off again (the consultation's AddSelSym_1, in ConsultationAids).
#include "consultation/OptionLogic.h"
#include "consultation/SelSym.h"

#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QScrollArea;
class QTimer;
class TPanel;

// An option chip: a TSelSymFra that carries its option row and shows the picked mark.
class TOptionSelSymFra : public TSelSymFra {
    Q_OBJECT
public:
    explicit TOptionSelSymFra(const QString &name, QWidget *parent = nullptr);

    OptionLogic::OptionRow row;
    bool picked() const { return m_picked; }
    // Brush 13158600 picked, 15197668 unpicked.
    void setPicked(bool on);
    static QColor pickedColor();
    static QColor unpickedColor();

signals:
    void pickClicked();     // the chip or its name
    void tongueClicked();   // imgHelp "查看舌象图片"

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool m_picked = false;
};

class TSymOptionFrm : public QWidget {
    Q_OBJECT
public:
    // hint: the floating hint window (title bar, border, check box); otherwise an option page.
    explicit TSymOptionFrm(bool hint, QWidget *parent = nullptr);

    void Init();
    void CreateSelSym(int C);
    int GetCount(const QString &className);
    void GetSymptom(const QString &className);
    void GetSymptomHint(const QString &title, const QString &fid, const QString &tbl);
    void SetSelSym(TOptionSelSymFra *chip, const OptionLogic::OptionRow &row, int top, int left);
    void tmr1Timer();
    void chkMouseUp();
    // The shown option chip with this id, or null.
    TOptionSelSymFra *chipById(const QString &id) const;
    int shownChips() const;

    QWidget *pnlTitle = nullptr;
    QLabel *lblTitle = nullptr;
    TPanel *imgClose = nullptr;
    QScrollArea *cbSelSym = nullptr;
    QWidget *content = nullptr;
    std::array<QLabel *, 20> arrLblSelSym{};
    QList<TOptionSelSymFra *> ArrSelSym;
    QWidget *pnlChk = nullptr;
    QCheckBox *chk = nullptr;
    QWidget *pnlLeft = nullptr, *pnlRight = nullptr, *pnlTop = nullptr, *pnlBtm = nullptr;
    QTimer *tmr1 = nullptr;
    QString className, gtitle, gTbl, gId;

    // The patient's sex code ("1" or "2") for the page "未成年查体".
    std::function<QString()> patientSexCode;
    // Clicks, set by the opener: pick, hint icon (follow-up options), tongue picture.
    std::function<void(TOptionSelSymFra *)> onPick;
    std::function<void(TOptionSelSymFra *)> onHint;
    std::function<void(TOptionSelSymFra *)> onTongue;

protected:
    // Esc closes the hint window, as its close picture does.
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void reset();
    // Lays out rows after what is already shown (title numbering and flow continue).
    void layoutRows(const QList<OptionLogic::OptionRow> &rows);
    void finishLayout();
    int gap() const { return m_hint ? 10 : 5; }
    int flowWidth() const;
    void bind(TOptionSelSymFra *chip);

    bool m_hint;
    int m_titles = 0;
    QLabel *m_lastTitle = nullptr;
    TOptionSelSymFra *m_prev = nullptr;
    bool m_sectionStart = true;
    int m_bottom = 0;
};
