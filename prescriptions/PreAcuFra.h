#pragma once
// One acupuncture group of the formula composition window's "针灸" tab: a tick that chooses the group
// for "应用方剂", its title and method text, and its items (name and quantity shown; unit, prices, class
// and item id kept in hidden columns, as the therapy page takes them).
#include <QFrame>

class QCheckBox;
class QLabel;
class QTableWidget;

class TPreAcuFra : public QFrame {
    Q_OBJECT
public:
    enum Col { ColName = 0, ColNum, ColUnit, ColPrice, ColDis, ColRec, ColRemark, ColMethod, ColClass, Col9, ColId, kCols };

    explicit TPreAcuFra(const QString &name, QWidget *parent = nullptr);

    // Width 800; grid titles "项目名称", "数量", "单位", "单价", "优惠", "现价", "备注", "操作方法"; only the
    // first two columns (166 and 69 wide) shown.
    void Init();
    // Rows: the cells of each item (kCols texts).
    void showGroup(const QString &title, const QString &method, const QList<QStringList> &rows, bool ticked);

    QCheckBox *chkSel = nullptr;
    QLabel *lblMethod = nullptr;
    QTableWidget *sg = nullptr;

signals:
    void tickChanged(bool ticked);
};
