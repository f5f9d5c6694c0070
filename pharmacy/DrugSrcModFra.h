#pragma once
// One row of the item search of the stock-in and wastage dialogs (TDrugSrcModFra: name, specification,
// "添加"), and the search box with its ten rows that both dialogs carry (edtDrug, imgSrc, imgDel,
// pnlDrugSrc).
#include "pharmacy/StockLogic.h"

#include <QFrame>
#include <QList>
#include <QObject>

class QLabel;
class QLineEdit;
class TPanel;

class TDrugSrcModFra : public QFrame {
    Q_OBJECT
public:
    explicit TDrugSrcModFra(QWidget *parent = nullptr);

    // Shows the item in this row and keeps its keys.
    void setItem(const StockLogic::Found &item);

    QLabel *lblName = nullptr;
    QLabel *lblSpec = nullptr;
    TPanel *lblAdd = nullptr;

    QString DrugId;
    QString Bigunit;
    QString supplier;
    QString units;
    QString classid;

signals:
    void addClicked(TDrugSrcModFra *row);
};

// The search box of a dialog: typing lists up to ten items in use of the clinic below it.
class TDrugSearch : public QObject {
    Q_OBJECT
public:
    // refuseSymbols: a text with a forbidden character lists nothing (the wastage dialog).
    TDrugSearch(QWidget *parent, bool refuseSymbols);

    // Lays the box at (x, y) with the given width; the result panel opens below it.
    void place(int x, int y, int width);
    // The search for the box's text (edtDrugChange).
    void search(const QString &shopId);
    // Hides the results and empties the box.
    void reset();

    QLineEdit *edtDrug = nullptr;
    QLabel *imgSrc = nullptr;
    TPanel *imgDel = nullptr;
    QFrame *pnlDrugSrc = nullptr;
    QList<TDrugSrcModFra *> rows;

signals:
    void picked(TDrugSrcModFra *row);

private:
    void hideRows();
    bool m_refuseSymbols = false;
};
