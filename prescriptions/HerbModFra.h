#pragma once
// One herb cell of the herbal prescription page (190 x 40, rounded): name, dosage, unit and a delete
// picture shown while the mouse is over a cell with a name. The page keeps the cell's data in its
// model (PreM::HerbCell); the cell only shows it and reports the user's edits.
#include <QFrame>

class QLabel;
class QLineEdit;

class THerbModFra : public QFrame {
    Q_OBJECT
public:
    explicit THerbModFra(const QString &name, QWidget *parent = nullptr);

    // Sizes and places the parts: name at left 5 (110 wide), dosage right of it (50), unit 5 px further.
    void init();
    // Shows a cell's data (texts only when they differ, so the caret stays where the user typed).
    void showCell(const QString &name, const QString &dosage, const QString &unit, bool red, bool hint);

    QLineEdit *edtName = nullptr;
    QLineEdit *edtDosage = nullptr;
    QLabel *lblUnit = nullptr;
    QLabel *imgDel = nullptr;

signals:
    void deleteClicked();

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
};
