#pragma once
// The print form TPrintRPFrm ("打印预览"): the prescription of the active page as the clinic's form
// (clinic name, title, QR picture above the preview picture), "打印" on the system's default printer and
// "保存图片". One form serves the herbal, patent-medicine and acupuncture pages; each page's print action
// goes through PrintRP::preview with its TPerFood blocks. The layout itself is PrintRPLogic.
//
// Printing goes to the default CUPS printer, or to a PDF file named by $VORN_PRINT_PDF; no printer gives
// a message; the page is laid out completely before the printer starts, so an error prints nothing.
#include "prescriptions/PrintRPLogic.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPrinter;
class QPushButton;

class TPrintRPFrm : public QWidget {
    Q_OBJECT
public:
    // shopName: the clinic's name, taken once; programDir: the installation (set.ini, the folder "PR").
    TPrintRPFrm(const QString &shopName, const QString &programDir, QWidget *owner = nullptr);

    // Previews: replace the copies and the fee, draw the picture.
    void PrtPRView(const QList<TPerFood> &blocks, const QString &fee);
    void PrtCFView(const QList<TPerFood> &blocks, const QString &fee);
    void PrtAcuView(const QList<TPerFood> &blocks, const QString &fee);
    // Paper; true when the page went to the printer.
    bool PrtPR(const QList<TPerFood> &blocks, const QString &fee);
    bool PrtCF(const QList<TPerFood> &blocks, const QString &fee);
    bool PrtAcu(const QList<TPerFood> &blocks, const QString &fee);

    void btnAddClick();     // "打印", then the form hides
    void RzButton1Click();  // "保存图片"

    // The patient, diagnosis and doctor printed with the page (the consultation's at preview time).
    void setSheet(const PrintRP::Sheet &sheet) { m_sheet = sheet; }
    const PrintRP::Sheet &sheet() const { return m_sheet; }
    void setTitle(const QString &title);
    // The preview picture.
    const QImage &picture() const { return m_picture; }
    // The picture a save writes: clinic name, title, QR picture and the preview.
    QImage formPicture();
    PrintRP::PaperFonts paperFonts() const;

    QLabel *lblShopName = nullptr;
    QLabel *imgWX = nullptr;
    QLabel *lblCFTitle = nullptr;
    QLabel *Img = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *RzButton1 = nullptr;

    QList<TPerFood> LstObj;
    QString Fee;
    QString ID; // names the saved picture: visit number and page
    int PrType = 0;
    QString CFont_Name, MFont_Name, HerbFont_Name, DosgeFont_Name;
    int CFont_Size = 12, MFont_Size = 12, HerbFont_Size = 12, DosgeFont_Size = 12;

protected:
    void showEvent(QShowEvent *e) override;
    // Esc closes the preview; Enter (off the buttons) and Ctrl+P print, as "打印" does.
    void keyPressEvent(QKeyEvent *e) override;

private:
    void build();
    void FormShow();
    void view(PrintRP::Kind kind, const QList<TPerFood> &blocks, const QString &fee);
    bool print(PrintRP::Kind kind, const QList<TPerFood> &blocks, const QString &fee);

    QString m_programDir;
    PrintRP::Sheet m_sheet;
    QImage m_picture;
    QImage m_qr;
};

namespace PrintRP {

// A page's print action: creates the form on first use, shows it, sets kind and title, takes the
// consultation's texts and draws the preview of the blocks with the fee. pageId names the saved
// picture with the visit number ("1", "2" herbal pages, "3" patent medicine, "4" acupuncture).
void preview(const PrescriptionHost &host, Kind kind, const QList<TPerFood> &blocks, double fee,
             const QString &pageId);
// The acupuncture page's print action: its blocks (acupunctureBlock, one per filled group) and its fee,
// printed with the open consultation's visit (pageId "4").
void previewAcupuncture(const QList<TPerFood> &blocks, double fee);
// The same for any page, with the texts given.
void previewSheet(const Sheet &sheet, Kind kind, const QList<TPerFood> &blocks, double fee, const QString &pageId);
// The form once created, else nullptr.
TPrintRPFrm *form();
// Ends the form (program end, tests).
void destroyForm();

// The printer of a print job: a PDF file when $VORN_PRINT_PDF names one, else the default printer;
// nullptr when there is none.
std::unique_ptr<QPrinter> makePrinter();
// Tests: the name of the default printer (empty: none) instead of asking CUPS; empty function resets.
void setDefaultPrinterLookup(std::function<QString()> lookup);

} // namespace PrintRP
