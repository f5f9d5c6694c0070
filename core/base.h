#pragma once
// The look every dialog shares: borderless, a title bar that drags, a close button, thin grey frame,
// white client area (pnlBaseCenter), a busy notice and rounded corners.
#include <QDialog>

class TPanel;
class QLabel;
class QWidget;

class TBaseFrm : public QDialog {
    Q_OBJECT
public:
    explicit TBaseFrm(QWidget *parent = nullptr, const QString &title = QString());

    // Derived dialogs put their content here.
    QWidget *center() const { return pnlBaseCenter; }

    void setTitle(const QString &title);
    QString title() const;

    void Init();
    void FormShow();
    // tag 1 hides the busy notice; anything else shows tit in front.
    void SetPBS(const QString &tit, int tag);

    void pnlBaseCloseClick();
    void pnlBaseCloseMouseEnter();
    void pnlBaseCloseMouseLeave();

    TPanel *pnlBaseTop = nullptr;
    TPanel *pnlBaseClose = nullptr;
    QLabel *imgClose = nullptr;
    QWidget *pnlBaseTop1 = nullptr;
    QWidget *pnlTopLL1 = nullptr;
    QWidget *pnlTopRL1 = nullptr;
    QWidget *pnlBaseLeft = nullptr;
    QWidget *pnlBaseRight = nullptr;
    QWidget *pnlBaseBtm = nullptr;
    QWidget *pnlBaseCenter = nullptr;
    TPanel *pnlPBM = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void layoutFrame();
};
