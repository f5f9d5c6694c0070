#pragma once
// One card of the registration log: date, visit label, name, gender, age, occupation, address,
// telephone, diagnosis and the serving staff member. The log's title row is one such card too.
#include <QFrame>

class QLabel;

class TRegTodayModFra : public QFrame {
    Q_OBJECT
public:
    explicit TRegTodayModFra(const QString &name, QWidget *parent = nullptr);

    void Init();
    void Clear();

    QLabel *lblDate = nullptr;
    QLabel *lblType = nullptr;
    QLabel *lblPatName = nullptr;
    QLabel *lblGender = nullptr;
    QLabel *lblAge = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblAddress = nullptr;
    QLabel *lblTel = nullptr;
    QLabel *lblTCM = nullptr;
    QLabel *lblDr = nullptr;

    // Width of the card's columns, left to right.
    static int rowWidth();

    // Sets a text, cut to its column with the whole text as tooltip.
    static void setCell(QLabel *l, const QString &text);

protected:
    void resizeEvent(QResizeEvent *e) override;
};
