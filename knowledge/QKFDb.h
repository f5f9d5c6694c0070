#pragma once
// The classical formula library "专科验方": directories and formulas on the right, read a level at a
// time; the selected formula's texts (editable) and herbs on the left; "生成处方" hands its herbs to
// the formula window.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

class TQKFDbFrm : public QWidget {
    Q_OBJECT
public:
    explicit TQKFDbFrm(QWidget *parent = nullptr);

    void FormShow();
    void tvClick(QTreeWidgetItem *node);
    void Button2Click(); // 保存修改
    void Button1Click(); // 生成处方

    // Rows 1.. of the herb grid as the formula window receives them.
    QString herbIds() const;

    QTreeWidget *tv = nullptr;
    QPlainTextEdit *memFunction = nullptr;
    QPlainTextEdit *memMainFunction = nullptr;
    QLabel *lblPre = nullptr;
    QPushButton *Button2 = nullptr;
    QTableWidget *sgHerb = nullptr;
    QPushButton *Button1 = nullptr;
    QLineEdit *edtId = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void build();
    void clearGrid();
};
