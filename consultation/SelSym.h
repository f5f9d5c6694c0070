#pragma once
// The chip TSelSymFra: one finding of the consultation drawn as a small rounded box with its name and
// optional icons (inquiry hints, tongue picture, formulas); the primary symptom is drawn in the
// highlight colour. The chip shows a Chips::Chip; the consultation's chip lists own the data.
// TEdtSelSymFrm completes a chip's wording ("修改(补充症状描述)").
#include "consultation/ChipLists.h"
#include "core/base.h"

#include <QFrame>

class QLabel;
class QLineEdit;
class TPanel;

class TSelSymFra : public QFrame {
    Q_OBJECT
public:
    explicit TSelSymFra(const QString &name, QWidget *parent = nullptr);

    // Shows the chip's data: caption, italic free text, highlight, icons.
    void setChip(const Chips::Chip &chip, bool formulaIcon);
    const Chips::Chip &chip() const { return m_chip; }
    bool highlighted() const { return m_chip.primary; }
    // Sizes the chip to its caption and icons.
    void SetWidth();

    QLabel *lblName = nullptr;
    QLabel *imgAdd = nullptr;  // "查看问诊提示"
    QLabel *imgAdd1 = nullptr; // "点击查看问诊提示"
    QLabel *imgHelp = nullptr; // "查看舌象图片"
    QLabel *imgYF = nullptr;   // "查看名医验方" / "查看方剂"
    QFrame *pnlL = nullptr;

    static QColor primaryColor(); // 15197668

signals:
    void nameClicked();
    void hintClicked();
    void formulaClicked();
    void menuRequested(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    Chips::Chip m_chip;
};

class TEdtSelSymFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TEdtSelSymFrm(QWidget *parent = nullptr);

    QLineEdit *edtName = nullptr;
    TPanel *pnlComp = nullptr;
    QLabel *lblNote = nullptr;
    // The chip being completed (group and slot of the consultation's lists); -1 when none.
    int group = -1;
    int slot = -1;

    void pnlCompClick();

signals:
    // "确定" with a text: the consultation applies it to the chip.
    void completed(const QString &text);

protected:
    void showEvent(QShowEvent *e) override;
};
