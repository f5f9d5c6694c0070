/*
 * Shows a prescription in a preview form, prints it and saves it as a picture. previewSheet()
 * creates the one form on demand, shows it, hands it kind, title, sheet and page id, and then
 * calls the view for the kind. view() keeps copies of the blocks and the fee, which the print
 * button later lays out again for paper, so that button depends on a preview having run. Both
 * paths record the page first and then replay it on the device that measured it. makePrinter()
 * decides between a PDF file and a real printer.
 */
#include "prescriptions/PrintRPUnit.h"

#include "consultation/Consultation.h"
#include "core/AppSetup.h"
#include "core/Clock.h"
#include "core/Icons.h"
#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>

namespace {

// The picture area ends at 110 + 539 = 649, above the buttons at 671. formPicture() saves exactly
// this upper part, so moving the picture changes the saved file too.
constexpr int kFormW = 588;
constexpr int kFormH = 710;
constexpr int kImgTop = 110;
constexpr int kImgH = 539;
// The preview is drawn at the screen resolution the layout's point sizes were made for.
constexpr int kDotsPerMeter96 = 3780;
// The QR picture is as large on paper as on the form (80 pixels at 96 dpi).
constexpr int kQrPixels = 80;

// Created on the first print request; the owner (the main window) ends it with itself.
QPointer<TPrintRPFrm> g_form;
// When empty, makePrinter() asks the system for its default printer.
std::function<QString()> g_printerLookup;

// Sized in pixels, so the headings keep their place in the fixed form at any screen resolution.
QFont liFont(int pixels)
{
    QFont f(QStringLiteral("隶书"));
    f.setPixelSize(pixels);
    return f;
}

} // namespace

TPrintRPFrm::TPrintRPFrm(const QString &shopName, const QString &programDir, QWidget *owner)
    // A dialog of its owner, so the window manager places it over the owner and keeps it in front.
    : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_programDir(programDir)
{
    setObjectName(QStringLiteral("PrintRPFrm"));
    setWindowTitle(QStringLiteral("打印预览"));
    setFixedSize(kFormW, kFormH);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Creates the labels and buttons that the lines below fill and connect, so it has to run
    // first.
    build();

    // Taken once: the clinic's name and its QR picture.
    lblShopName->setText(shopName);
    const QString wxSetting = Settings(m_programDir).wxPicture();
    // A relative setting is resolved against the program directory, an absolute one is kept.
    const QString wx = wxSetting.isEmpty() ? QString() : QDir(m_programDir).absoluteFilePath(wxSetting);
    // Loading the picture is what makes imgWX visible, and print() later reads that state to
    // decide whether the paper gets the picture too.
    if (!wx.isEmpty() && QFileInfo(wx).isFile() && m_qr.load(wx)) {
        imgWX->setPixmap(QPixmap::fromImage(m_qr));
        imgWX->show();
    }
    m_picture = QImage(kFormW, kImgH, QImage::Format_RGB32);
    // 3780 dots per metre are 96 dpi, so 11 points come out as about 15 pixels. This must be set
    // before anything is measured, because DeviceMetrics takes its resolution from the image.
    m_picture.setDotsPerMeterX(kDotsPerMeter96);
    m_picture.setDotsPerMeterY(kDotsPerMeter96);
    m_picture.fill(Qt::white);
    Img->setPixmap(QPixmap::fromImage(m_picture));

    connect(btnAdd, &QPushButton::clicked, this, &TPrintRPFrm::btnAddClick);
    // The keyboard prints as well: Ctrl+P anywhere in the preview, Enter on a button presses it.
    auto *print = new QShortcut(QKeySequence::Print, this);
    print->setObjectName(QStringLiteral("scPrint"));
    connect(print, &QShortcut::activated, btnAdd, &QPushButton::click);
    btnAdd->setToolTip(QStringLiteral("打印 (Ctrl+P)"));
    btnAdd->setDefault(true);
    btnAdd->setAutoDefault(true);
    // A focused button with this property handles Enter itself. Without it, Enter on the save
    // button would pass on to keyPressEvent and print.
    RzButton1->setAutoDefault(true);
    connect(RzButton1, &QPushButton::clicked, this, &TPrintRPFrm::RzButton1Click);
}

// The title spans 100 to 488 and the QR picture starts at 500, so the two never overlap. The
// clinic name uses the full width; imgWX is created after it and therefore lies on top. The
// picture stays hidden until the constructor has loaded one.
void TPrintRPFrm::build()
{
    // The labels span the form, so every title stays centred.
    lblShopName = new QLabel(this);
    lblShopName->setObjectName(QStringLiteral("lblShopName"));
    lblShopName->setFont(liFont(29));
    lblShopName->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblShopName->setGeometry(0, 13, kFormW, 44);

    imgWX = new QLabel(this);
    imgWX->setObjectName(QStringLiteral("imgWX"));
    imgWX->setGeometry(kFormW - kQrPixels - 8, 24, kQrPixels, kQrPixels);
    imgWX->setScaledContents(true);
    imgWX->hide();

    lblCFTitle = new QLabel(PrintRP::kTitleHerbal, this);
    lblCFTitle->setObjectName(QStringLiteral("lblCFTitle"));
    lblCFTitle->setFont(liFont(29));
    lblCFTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblCFTitle->setGeometry(100, 64, kFormW - 200, 44);

    Img = new QLabel(this);
    Img->setObjectName(QStringLiteral("Img"));
    Img->setGeometry(0, kImgTop, kFormW, kImgH);

    btnAdd = new QPushButton(Gui::icon(QStringLiteral("document-print")), QStringLiteral("打印"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setGeometry(352, 671, 82, 30);

    RzButton1 = new QPushButton(Gui::icon(QStringLiteral("document-save")), QStringLiteral("保存图片"), this);
    RzButton1->setObjectName(QStringLiteral("RzButton1"));
    RzButton1->setGeometry(452, 671, 105, 30);
}

// Spontaneous events come from the window system, for example when a minimised window is restored.
// Running FormShow() then would empty LstObj, and the print button would print a page without its
// blocks. show() on a form already visible sends no event, so the fonts stay as last read.
void TPrintRPFrm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

// Enter goes through the button's click, so it takes the same path as the mouse. Escape closes the
// form, which only hides it; the next preview uses it again.
void TPrintRPFrm::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        btnAdd->click();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

// Reads the four print fonts anew, so changed settings count from the next showing. It also
// empties the block list and must therefore run before view() fills it.
void TPrintRPFrm::FormShow()
{
    const Settings s(m_programDir);
    const auto c = s.printFont(Settings::PrintFont::Title);
    const auto m = s.printFont(Settings::PrintFont::Clinic);
    const auto h = s.printFont(Settings::PrintFont::Herb);
    const auto d = s.printFont(Settings::PrintFont::Dosage);
    CFont_Name = c.name;
    CFont_Size = c.size;
    MFont_Name = m.name;
    MFont_Size = m.size;
    HerbFont_Name = h.name;
    HerbFont_Size = h.size;
    DosgeFont_Name = d.name;
    DosgeFont_Size = d.size;
    LstObj.clear();
}

PrintRP::PaperFonts TPrintRPFrm::paperFonts() const
{
    auto font = [](const QString &name, int size) {
        return PrintRP::CanvasFont{name.isEmpty() ? QStringLiteral("宋体") : name, size > 0 ? size : 12, false};
    };
    // The order has to match the fields of PaperFonts: clinic, title, herb, dosage. All four have
    // the same type, so a swap would still compile. Bold is left off here; drawPaper sets it for
    // the clinic name and the title.
    return {font(MFont_Name, MFont_Size), font(CFont_Name, CFont_Size), font(HerbFont_Name, HerbFont_Size),
            font(DosgeFont_Name, DosgeFont_Size)};
}

void TPrintRPFrm::setTitle(const QString &title)
{
    lblCFTitle->setText(title);
}

// Draws the preview and stores what the print button will use. The blocks passed in must not be
// LstObj itself, since that list is cleared before they are read.
void TPrintRPFrm::view(PrintRP::Kind kind, const QList<TPerFood> &blocks, const QString &fee)
{
    // The form keeps its own copies; only what the kind draws is copied.
    LstObj.clear();
    for (const TPerFood &b : blocks) {
        TPerFood copy;
        copy.FoodHer = b.FoodHer;
        if (kind != PrintRP::Kind::Patent) {
            copy.PreName = b.PreName;
            copy.Useway = b.Useway;
        }
        LstObj << copy;
    }
    Fee = fee;

    PrintRP::Page page{kind, m_sheet, LstObj, Fee, Clock::now()};
    // The metrics measure on the very image that is painted below, so wrapped lines and columns
    // fit when replayed.
    PrintRP::DeviceMetrics metrics(&m_picture);
    PrintRP::RecordingCanvas canvas(m_picture.width(), m_picture.height(), metrics);
    PrintRP::drawPreview(canvas, page);
    QPainter p(&m_picture);
    p.setRenderHint(QPainter::TextAntialiasing);
    PrintRP::replay(canvas.ops, p);
    p.end();
    // The pixmap is a copy of the image, so the label has to get a new one after each drawing.
    Img->setPixmap(QPixmap::fromImage(m_picture));
}

void TPrintRPFrm::PrtPRView(const QList<TPerFood> &blocks, const QString &fee)
{
    view(PrintRP::Kind::Herbal, blocks, fee);
}

void TPrintRPFrm::PrtCFView(const QList<TPerFood> &blocks, const QString &fee)
{
    view(PrintRP::Kind::Patent, blocks, fee);
}

void TPrintRPFrm::PrtAcuView(const QList<TPerFood> &blocks, const QString &fee)
{
    view(PrintRP::Kind::Acupuncture, blocks, fee);
}

// Returns true only if the job was begun and ended without an error state; each failure shows its
// message here, so callers need not report it. Kind, sheet and blocks take the same route as in
// the preview, but the print time is taken anew.
bool TPrintRPFrm::print(PrintRP::Kind kind, const QList<TPerFood> &blocks, const QString &fee)
{
    std::unique_ptr<QPrinter> printer = PrintRP::makePrinter();
    if (!printer) {
        TMainWinFrm::ShowMessage(PrintRP::kMsgNoPrinter);
        return false;
    }
    auto fail = [](const QString &why) {
        Interaction::current().standardMessage(PrintRP::kMsgPrintError + why);
        return false;
    };
    if (!printer->isValid())
        return fail(QStringLiteral("打印机不可用"));

    // The whole page is laid out before the printer sees anything.
    PrintRP::Page page{kind, m_sheet, blocks, fee, Clock::now()};
    PrintRP::DeviceMetrics metrics(printer.get());
    PrintRP::RecordingCanvas canvas(printer->width(), printer->height(), metrics);
    // Keeps the 80 pixels at 96 dpi in real size: 80 * 600 / 96 = 500 dots on a 600 dpi printer.
    const int qrSide = kQrPixels * printer->logicalDpiX() / 96;
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false while
    // the whole form is hidden, and the paper would lose its picture.
    const bool withQr = kind == PrintRP::Kind::Herbal && !imgWX->isHidden();
    PrintRP::drawPaper(canvas, page, paperFonts(), withQr ? m_qr : QImage(), QSize(qrSide, qrSide));
    if (canvas.width() <= 0 || canvas.height() <= 0)
        return fail(QStringLiteral("打印纸张大小无效"));

    QPainter p;
    if (!p.begin(printer.get()))
        return fail(QStringLiteral("无法开始打印作业"));
    PrintRP::replay(canvas.ops, p);
    // The last part of a job may fail only when it is finished, so the state is read after end().
    if (!p.end() || printer->printerState() == QPrinter::Error)
        return fail(QStringLiteral("打印作业没有完成"));
    return true;
}

bool TPrintRPFrm::PrtPR(const QList<TPerFood> &blocks, const QString &fee)
{
    return print(PrintRP::Kind::Herbal, blocks, fee);
}

bool TPrintRPFrm::PrtCF(const QList<TPerFood> &blocks, const QString &fee)
{
    return print(PrintRP::Kind::Patent, blocks, fee);
}

bool TPrintRPFrm::PrtAcu(const QList<TPerFood> &blocks, const QString &fee)
{
    return print(PrintRP::Kind::Acupuncture, blocks, fee);
}

void TPrintRPFrm::btnAddClick()
{
    // PrType holds the numeric value of Kind as set by previewSheet(); 0 prints nothing. The form
    // hides whatever print() returned.
    switch (PrType) {
    case 1: PrtPR(LstObj, Fee); break;
    case 2: PrtCF(LstObj, Fee); break;
    case 3: PrtAcu(LstObj, Fee); break;
    default: break;
    }
    hide();
}

QImage TPrintRPFrm::formPicture()
{
    QImage out(kFormW, kImgTop + kImgH, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    // Paints the headings at their places on the form, then the preview below them. A picture
    // label that never got a picture is hidden and skipped; the buttons are left out.
    for (QWidget *w : {static_cast<QWidget *>(lblShopName), static_cast<QWidget *>(lblCFTitle),
                       static_cast<QWidget *>(imgWX)})
        if (!w->isHidden())
            w->render(&p, w->pos(), QRegion(), QWidget::DrawChildren);
    p.drawImage(QPoint(0, kImgTop), m_picture);
    return out;
}

void TPrintRPFrm::RzButton1Click()
{
    const QString file = PrintRP::pictureFile(m_programDir, m_sheet.outpatNum, ID);
    if (file.isEmpty()) {
        TMainWinFrm::ShowMessage(PrintRP::kMsgPictureFailed + QStringLiteral("就诊号不能作为文件名"));
        return;
    }
    // Saving an image does not create directories, so PR is made first; mkpath also succeeds if it
    // exists. Saving the same visit and page again replaces the file, and success is silent.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !formPicture().save(file, "PNG"))
        TMainWinFrm::ShowMessage(PrintRP::kMsgPictureFailed + QDir::toNativeSeparators(file));
}

namespace PrintRP {

void preview(const PrescriptionHost &host, Kind kind, const QList<TPerFood> &blocks, double fee,
             const QString &pageId)
{
    previewSheet(sheetOf(host), kind, blocks, fee, pageId);
}

// Without an open consultation the sheet stays empty and the header shows its labels alone.
void previewAcupuncture(const QList<TPerFood> &blocks, double fee)
{
    Sheet sheet;
    if (Consultation *f = Consultation::current())
        sheet = sheetOf(*f);
    previewSheet(sheet, Kind::Acupuncture, blocks, fee, QStringLiteral("4"));
}

void previewSheet(const Sheet &sheet, Kind kind, const QList<TPerFood> &blocks, double fee, const QString &pageId)
{
    // The pointer turns null by itself when the main window deletes the form, so a later call
    // builds a new one. The position is set only at creation; afterwards the form stays where the
    // user moved it.
    if (!g_form) {
        g_form = new TPrintRPFrm(sheet.shopName, AppSetup::programDir(), MainWinFrm);
        if (QWidget *owner = g_form->parentWidget())
            g_form->move(owner->mapToGlobal(owner->rect().center()) - g_form->rect().center());
        else if (QScreen *screen = g_form->screen())
            g_form->move(screen->availableGeometry().center() - g_form->rect().center());
    }
    TPrintRPFrm &f = *g_form;
    // Showing re-reads the fonts and starts a new copy list, so it comes before the preview.
    f.show();
    f.raise();
    f.PrType = int(kind);
    f.setTitle(title(kind));
    // view() builds its page from the stored sheet, so this has to precede the Prt calls below.
    f.setSheet(sheet);
    f.ID = pageId;
    const QString feeShown = feeText(fee);
    switch (kind) {
    case Kind::Herbal: f.PrtPRView(blocks, feeShown); break;
    case Kind::Patent: f.PrtCFView(blocks, feeShown); break;
    case Kind::Acupuncture: f.PrtAcuView(blocks, feeShown); break;
    case Kind::None: break;
    }
}

// Null until the first preview and after destroyForm(); it never creates the form.
TPrintRPFrm *form()
{
    return g_form;
}

void destroyForm()
{
    delete g_form.data();
}

// Gives the caller its own printer, or null if there is no default or no printer of that name is
// known. With VORN_PRINT_PDF set, output goes to that file and no installed printer is needed.
std::unique_ptr<QPrinter> makePrinter()
{
    const QString pdf = qEnvironmentVariable("VORN_PRINT_PDF");
    if (!pdf.isEmpty()) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setDocName(QStringLiteral("处方"));
        return printer;
    }
    const QString name = g_printerLookup ? g_printerLookup() : QPrinterInfo::defaultPrinterName();
    if (name.isEmpty())
        return nullptr;
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setDocName(QStringLiteral("处方"));
    return printer;
}

// Passing an empty function restores the system's default printer.
void setDefaultPrinterLookup(std::function<QString()> lookup)
{
    g_printerLookup = std::move(lookup);
}

} // namespace PrintRP
