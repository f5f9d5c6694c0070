#pragma once
// Print font settings ("打印字体设置"), opened from the function menu "处方打印字体设置": the four fonts of
// the printed herbal prescription (set.ini PRTFONTSIZE, written by "保存") and the QR picture printed at
// its top right (IMAGE WX, written at once). An existing picture of the same name in 舌脉图片 is replaced
// only when the user says so.
#include "core/Settings.h"
#include "core/base.h"

#include <QFont>
#include <QList>

class QLabel;

class TSetPrtFontSizeFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TSetPrtFontSizeFrm(QWidget *parent = nullptr);

    void FormCreate();
    void FormShow();
    void lblMFontSetClick() { chooseRow(0); }
    void lblCFontSetClick() { chooseRow(1); }
    void lblHerbSetClick() { chooseRow(2); }
    void lblDosgeSetClick() { chooseRow(3); }
    void lblSetQRDClick();
    void btnAddClick();

    // The fonts the four rows show now (clinic name, title, herb names, dosages).
    QList<Settings::Font> fonts() const { return m_fonts; }

    QLabel *lblMFont = nullptr, *lblMFontName = nullptr, *lblMFontSize = nullptr;
    QLabel *lblCFont = nullptr, *lblCFontName = nullptr, *lblCFontSize = nullptr;
    QLabel *lblHerb = nullptr, *lblHerbName = nullptr, *lblHerbSize = nullptr;
    QLabel *lblDosage = nullptr, *lblDosageName = nullptr, *lblDosageSize = nullptr;
    TPanel *lblMFontSet = nullptr, *lblCFontSet = nullptr, *lblHerbSet = nullptr, *lblDosgeSet = nullptr;
    QLabel *lblQRD = nullptr;
    QLabel *imgWX = nullptr;
    TPanel *lblSetQRD = nullptr;
    TPanel *btnAdd = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    struct Row {
        QLabel *sample;
        QLabel *name;
        QLabel *size;
    };
    void chooseRow(int row);
    void showFont(int row, const Settings::Font &f);
    QString programDir() const;

    QList<Row> m_rows;
    QList<Settings::Font> m_fonts;
    QFont m_lastChosen; // the font dialog opens with the font last chosen in it
};
