#pragma once
// One herb chip of the formula composition window (200 x 35, rounded): herb name, dosage edit, unit, a
// hidden change marker. The visit comparison cards use it as well. Pointing at the name, the unit or the
// edit puts the focus into the dosage with its text selected. The window keeps the chip's data in its
// model (PreLogic::Chip); the chip shows it and reports edits, deletes and moves.
#include <QFrame>

class QLabel;
class QLineEdit;
class QMenu;

class TPreHerFra : public QFrame {
    Q_OBJECT
public:
    explicit TPreHerFra(const QString &name, QWidget *parent = nullptr);

    // Lays out the chip: name at left 5, dosage edit 60 wide at left 90, unit 10 px after it.
    void Init();
    void showChip(const QString &name, const QString &dosage, const QString &unit);

    QString id = QStringLiteral("0");
    double price = 0;
    int changTag = 0;

    QLabel *lblName = nullptr;
    QLineEdit *edtDosage = nullptr;
    QLabel *lblUnit = nullptr;
    QLabel *imgChange = nullptr;
    QFrame *Shape1 = nullptr;
    QLabel *imgDel = nullptr;
    QMenu *pm = nullptr;

signals:
    void dosageEdited(const QString &text);
    void deleteClicked();
    void moveClicked(int step);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
};
