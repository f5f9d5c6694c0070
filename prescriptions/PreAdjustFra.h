#pragma once
// One adjustment line under the first formula of the formula composition window (795 x 40, rounded):
// the symptoms it answers, the herbs it adds (or the formula it combines with) and its button "添加" /
// "取消". The window keeps the line's data in its model (PreLogic::AdjustLine).
#include <QFrame>

class QLabel;
class TPanel;

class TPreAdjustFra : public QFrame {
    Q_OBJECT
public:
    explicit TPreAdjustFra(const QString &name, QWidget *parent = nullptr);

    // Height 40, button 60 x 30 five pixels from the right edge, texts vertically centred.
    void Init();
    void showLine(const QString &symText, const QString &herbText, const QString &button);

    QLabel *lblSym = nullptr;
    QLabel *lblHerb = nullptr;
    TPanel *pnlAdd = nullptr;

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void paintBack(const QColor &c);
};
