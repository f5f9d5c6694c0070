#pragma once
// The printed prescription without widgets: the blocks the pages hand over (TPerFood), the page layout
// of the three kinds (herbal, patent medicine, acupuncture) for the preview picture and for paper, and
// the canvases it is drawn on. The layout is written once against Canvas; a RecordingCanvas keeps what
// was drawn, measured by fixed metrics (tests) or by a device's font metrics, and replay() puts it on a
// QPainter (the preview QImage, the printer). Paper is recorded completely before the printer sees
// anything, so a failure while laying out prints nothing.
//
// Item texts are split only at their separators ("|", ",", "&"), never at blanks.
#include "core/ClassUnit.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class PrescriptionHost;
class QPaintDevice;
class QPainter;
class TDictionary;
namespace PreM {
class HerbPrescription;
}
namespace CF {
class PatentPrescription;
}

namespace PrintRP {

// PrType of the print form.
enum class Kind { None = 0, Herbal = 1, Patent = 2, Acupuncture = 3 };

inline const QString kTitleHerbal = QStringLiteral("中药处方笺");
inline const QString kTitlePatent = QStringLiteral("中成药处方笺");
inline const QString kTitleAcu = QStringLiteral("针灸处方笺");
inline const QString kEndMark = QStringLiteral("（以下为空白）");
inline const QString kMsgPrintError = QStringLiteral("打印出现错误，错误原因：");
inline const QString kMsgNoPrinter = QStringLiteral("没有找到默认打印机，请先安装打印机");
inline const QString kMsgPictureFailed = QStringLiteral("图片保存失败：");

QString title(Kind kind);

// The texts around the body, read from the consultation and the signed-in user.
struct Sheet {
    QString shopName;
    QString outpatNum;
    QString patName;
    QString gender;
    QString age;
    QString telNo;
    QString diagnosis; // GetTCM
    QString userName;
};
Sheet sheetOf(const PrescriptionHost &host);

// One page to draw: kind, texts, blocks and the fee text ("0" pattern), with the moment of drawing.
struct Page {
    Kind kind = Kind::None;
    Sheet sheet;
    QList<TPerFood> blocks;
    QString fee;
    QDateTime now;
};

// Date on the header ("日期：") and the print time of the footer ("打印时间：").
QString dateText(const QDate &day);
QString printTimeText(const QDateTime &when);
// The fee as a page hands it over: whole without decimals, else with two (half away from zero), as the
// fee page shows it.
QString feeText(double fee);

// ---- blocks -----------------------------------------------------------------------------------------

// The herbal page's block: PreName the formula name; FoodHer "name,dosage,unit" of each shown filled cell
// joined by "|"; Useway doses, "剂，", usage, frequency, timing and decoction joined by "，"; UsewaySP the
// herbs' own usage notes joined by "；" (dict may be null: none).
TPerFood herbalBlock(const PreM::HerbPrescription &page, const TDictionary *dict);
// The patent-medicine page's block: FoodHer one entry per drug joined by "&", an entry the product line
// and the "用法：" line joined by "|". The specification is added in parentheses unless the listed name
// already ends with it.
TPerFood patentBlock(const CF::PatentPrescription &page);
// One acupuncture group: PreName its title, FoodHer the item names joined by "、" then " × 1次",
// Useway usage, "，", frequency, "，共", days, "天".
TPerFood acupunctureBlock(const QString &groupTitle, const QStringList &itemNames, const QString &useway,
                          const QString &fq, const QString &days);

// The separator rule of the printed texts: pieces between separators, blanks kept.
QStringList splitItems(const QString &text, QChar separator);

// ---- canvas -----------------------------------------------------------------------------------------

struct CanvasFont {
    QString family = QStringLiteral("宋体");
    int size = 11; // points
    bool bold = false;
    bool operator==(const CanvasFont &o) const = default;
};

// Where the layout draws: the current font as on a printer canvas (name, size, style set one by one),
// text with its top left corner at the point, lines with the thinnest pen, pictures stretched into a
// rectangle. Coordinates are device units.
class Canvas {
public:
    virtual ~Canvas() = default;
    CanvasFont font;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual int textHeight(const QString &text) const = 0;
    virtual int textWidth(const QString &text) const = 0;
    virtual void fillPage() = 0;
    virtual void drawText(int x, int y, const QString &text) = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void drawPicture(const QRect &target, const QImage &picture) = 0;
};

// Text sizes for a font.
class Metrics {
public:
    virtual ~Metrics() = default;
    virtual int height(const CanvasFont &font, const QString &text) const = 0;
    virtual int width(const CanvasFont &font, const QString &text) const = 0;
};

// Fixed sizes by point size: height h and a width w per character; sizes not listed scale from size 11.
class FixedMetrics : public Metrics {
public:
    FixedMetrics(int height11 = 15, int charWidth11 = 15);
    void set(int size, int height, int charWidth);
    int height(const CanvasFont &font, const QString &text) const override;
    int width(const CanvasFont &font, const QString &text) const override;

private:
    struct Size {
        int size, height, charWidth;
    };
    QList<Size> m_sizes;
    int m_h11, m_w11;
};

// The font metrics of a paint device (its resolution decides the units); a text's height is the em size.
class DeviceMetrics : public Metrics {
public:
    explicit DeviceMetrics(QPaintDevice *device) : m_device(device) {}
    int height(const CanvasFont &font, const QString &text) const override;
    int width(const CanvasFont &font, const QString &text) const override;

private:
    QPaintDevice *m_device;
};

// What was drawn, in order.
struct Op {
    enum Type { Fill, Text, Line, Picture };
    Type type = Fill;
    QRect rect;   // Text: top left; Line: from topLeft to bottomRight as points; Picture: target
    QString text;
    CanvasFont font;
    QImage picture;
    QPoint from() const { return rect.topLeft(); }
    QPoint to() const { return QPoint(rect.left() + rect.width(), rect.top() + rect.height()); }
};

class RecordingCanvas : public Canvas {
public:
    RecordingCanvas(int width, int height, const Metrics &metrics) : m_w(width), m_h(height), m_metrics(metrics) {}
    int width() const override { return m_w; }
    int height() const override { return m_h; }
    int textHeight(const QString &text) const override { return m_metrics.height(font, text); }
    int textWidth(const QString &text) const override { return m_metrics.width(font, text); }
    void fillPage() override;
    void drawText(int x, int y, const QString &text) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawPicture(const QRect &target, const QImage &picture) override;

    QList<Op> ops;
    // The texts in drawing order, and the first op that draws a text starting with `text`.
    QStringList texts() const;
    const Op *findText(const QString &startsWith) const;
    QList<Op> lines() const;

private:
    int m_w, m_h;
    const Metrics &m_metrics;
};

// The QFont of a canvas font.
QFont qfont(const CanvasFont &f);
// Draws the recorded ops on a painter whose device is the one that measured them.
void replay(const QList<Op> &ops, QPainter &painter);

// ---- layout -----------------------------------------------------------------------------------------

// A printed line cut into lines no wider than `available` in the canvas's current font: breaks follow
// the item separators (、，), which stay at the end of their line; a piece that alone is too wide breaks
// between characters. Nothing of the text is left out.
QStringList wrapLine(const Canvas &canvas, const QString &text, int available);

// The preview picture of a page (PrtPRView, PrtCFView, PrtAcuView).
void drawPreview(Canvas &canvas, const Page &page);

// The fonts of the herbal paper page (PRTFONTSIZE).
struct PaperFonts {
    CanvasFont clinic;  // MFont
    CanvasFont title;   // CFont
    CanvasFont herb;    // HerbFont
    CanvasFont dosage;  // DosgeFont
};
// The paper page (PrtPR, PrtCF, PrtAcu). qr: the clinic's picture at the top right of the herbal page,
// drawn at qrSize (device units) or smaller, so that it ends above the header's first rule; a null picture
// draws none.
void drawPaper(Canvas &canvas, const Page &page, const PaperFonts &fonts, const QImage &qr = {},
               const QSize &qrSize = {});

// The file of a saved preview picture: "<dir>/PR/<visit>_<page>.png"; empty when the visit number is no
// plain file name.
QString pictureFile(const QString &programDir, const QString &outpatNum, const QString &pageId);

} // namespace PrintRP
