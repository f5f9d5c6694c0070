/*
 * Turns prescription pages into text blocks and lays them out as a page, once for the preview
 * picture and once for paper. The block builders pack items into strings with separators, and the
 * body functions split them at the same characters, so both sides must change together. While
 * drawing, header, mark and bodies push a shared y downwards in steps taken from H and W, the size
 * of one character. The layout draws on a Canvas; a RecordingCanvas stores the calls as ops and
 * replay() paints them. Measuring and painting must use the same device, since positions are in
 * its units.
 */
#include "prescriptions/PrintRPLogic.h"

#include "consultation/PrescriptionEditor.h"
#include "core/Dictionary.h"
#include "core/Rounding.h"
#include "prescriptions/CFLogic.h"
#include "prescriptions/PrintFonts.h"
#include "prescriptions/pre_mLogic.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace PrintRP {

// None leaves the switch and gets the herbal title, so a page of each kind has a heading. The
// switch has no default label, which lets a compiler with switch warnings on point out a newly
// added kind.
QString title(Kind kind)
{
    switch (kind) {
    case Kind::Herbal: return kTitleHerbal;
    case Kind::Patent: return kTitlePatent;
    case Kind::Acupuncture: return kTitleAcu;
    case Kind::None: break;
    }
    return kTitleHerbal;
}

// Copies the texts out, so a page can be drawn later without the host. The diagnosis is asked from
// the host itself, the other fields come from its visit data; the doctor's name on the footer is
// the visit's drName.
Sheet sheetOf(const PrescriptionHost &host)
{
    const VisitContext &v = host.visit();
    Sheet s;
    s.shopName = v.shopName;
    s.outpatNum = v.outpatNum;
    s.patName = v.patName;
    s.gender = v.gender;
    s.age = v.age;
    s.telNo = v.telNo;
    s.diagnosis = host.GetTCM();
    s.userName = v.drName;
    return s;
}

// Month and day carry no leading zero. An invalid date gives an empty string, so the header then
// shows its label alone.
QString dateText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy/M/d"));
}

// The hour has no leading zero, while minutes and seconds keep two digits, as in 9:05:07.
QString printTimeText(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy/M/d H:mm:ss"));
}

QString feeText(double fee)
{
    // The figure the fee page shows: whole amounts without decimals, else with their cents.
    QString s = Rounding::format(fee, 2);
    // Only the exact ending is cut: "12.00" becomes "12", while "12.50" keeps both digits.
    if (s.endsWith(QStringLiteral(".00")))
        s.chop(3);
    return s;
}

// ---- blocks ---------------------------------------------------------------------------------------------

TPerFood herbalBlock(const PreM::HerbPrescription &page, const TDictionary *dict)
{
    TPerFood b;
    b.PreName = page.preName;
    QStringList entries;
    for (const PreM::HerbCell &c : page.cells) {
        // Hidden and empty cells leave no gap on the page, because the layout places herbs by
        // their position in this list and not by cell number.
        if (!c.visible || !c.filled())
            continue;
        // The body functions split this at the commas again and the paper page draws only entries
        // of exactly three parts, so none of the three may contain a comma or "|".
        entries << c.name.trimmed() + QLatin1Char(',') + c.dosage.trimmed() + QLatin1Char(',') + c.unit;
        const QString sp = dict ? dict->GetHerbUseway(c.id) : QString();
        if (!sp.isEmpty())
            b.UsewaySP += b.UsewaySP.isEmpty() ? sp : QStringLiteral("；") + sp;
    }
    b.FoodHer = entries.join(QLatin1Char('|'));
    const QString sep = QStringLiteral("，");
    // The separators are fixed, whatever the parts hold: an empty remark leaves two "，" in a row
    // between frequency and decoction.
    b.Useway = page.day + QStringLiteral("剂，") + page.useway + sep + page.fq + sep + page.remark + sep +
               page.decoction;
    return b;
}

TPerFood patentBlock(const CF::PatentPrescription &page)
{
    // PreName and Useway stay empty for this kind; the product line and the usage line of a drug
    // both travel in FoodHer.
    TPerFood b;
    QStringList entries;
    // Rows count from 1 up to and including kRows; element 0 is not read.
    for (int i = 1; i <= CF::PatentPrescription::kRows; ++i) {
        const CF::DrugRow &r = page.rows[size_t(i)];
        if (!r.isDrug())
            continue;
        QString e = r.name;
        // The listed name already carries the specification in full-width parentheses.
        if (!r.spec.isEmpty() && !r.name.endsWith(QStringLiteral("（") + r.spec + QStringLiteral("）")))
            e += QLatin1Char('(') + r.spec + QLatin1Char(')');
        // Name "A", specification "10g", number 2 and unit "盒" give "A(10g)×2盒" before the "|".
        // patentBody draws the part before the bar and the part after it as separate lines, and
        // needs exactly one bar per entry.
        e += QStringLiteral("×") + r.num + r.bigUnit + QStringLiteral("|用法：") + r.dosage + r.unit +
             QStringLiteral("，") + r.useway + QStringLiteral("，") + r.fq;
        if (!r.remark.isEmpty())
            e += QStringLiteral("，") + r.remark;
        entries << e;
    }
    b.FoodHer = entries.join(QLatin1Char('&'));
    return b;
}

TPerFood acupunctureBlock(const QString &groupTitle, const QStringList &itemNames, const QString &useway,
                          const QString &fq, const QString &days)
{
    TPerFood b;
    b.PreName = groupTitle;
    // The "、" between the names are also the places where wrapLine may break this line. Two items
    // "A" and "B" become "A、B × 1次"; the count follows the whole list once.
    b.FoodHer = itemNames.join(QStringLiteral("、")) + QStringLiteral(" × ") + QStringLiteral("1次");
    b.Useway = useway + QStringLiteral("，") + fq + QStringLiteral("，共") + days + QStringLiteral("天");
    return b;
}

QStringList splitItems(const QString &text, QChar separator)
{
    // QString::split would return one empty piece for an empty text. The early return gives no
    // pieces at all, so the loops over the result neither draw a blank line nor move y.
    if (text.isEmpty())
        return {};
    return text.split(separator);
}

// ---- canvas ---------------------------------------------------------------------------------------------

FixedMetrics::FixedMetrics(int height11, int charWidth11) : m_h11(height11), m_w11(charWidth11) {}

// Lookups take the first entry with a matching size, so a second call for the same size changes
// nothing.
void FixedMetrics::set(int size, int height, int charWidth)
{
    m_sizes << Size{size, height, charWidth};
}

// Sizes without an entry scale from size 11 in whole numbers: with a height of 15, size 13 gives
// 15 * 13 / 11 = 17. The text plays no part in it.
int FixedMetrics::height(const CanvasFont &font, const QString &) const
{
    for (const Size &s : m_sizes)
        if (s.size == font.size)
            return s.height;
    return m_h11 * font.size / 11;
}

int FixedMetrics::width(const CanvasFont &font, const QString &text) const
{
    for (const Size &s : m_sizes)
        if (s.size == font.size)
            return s.charWidth * int(text.size());
    // Evaluated from left to right, so the width of one character is cut to a whole number before
    // it is multiplied: size 13 gives 17 per character and 68 for four. Text width therefore grows
    // evenly with its length.
    return m_w11 * font.size / 11 * int(text.size());
}

// Both DeviceMetrics and replay() build their fonts here, which keeps the measured widths equal to
// the painted ones. A size of zero or less falls back to 11, since Qt accepts only positive point
// sizes.
QFont qfont(const CanvasFont &f)
{
    QFont q(PrintFonts::familyFor(f.family));
    q.setPointSize(f.size > 0 ? f.size : 11);
    q.setBold(f.bold);
    // Shaped Latin runs take glyph variants that a PDF's text layer cannot map back: digits next to
    // letters ("ID：2403...") would be printed but not found or copied.
    q.setStyleStrategy(QFont::PreferNoShaping);
    return q;
}

namespace {
// The em size of the font on the device. The layout's text height is the em (as the Windows fonts the
// forms name report it): the line height of the Noto CJK fonts (1.45 em) would push a full prescription
// into the footer.
qreal emSize(const QFont &f, const QPaintDevice *device)
{
    // A point is 1/72 inch, so 11 points at 96 dpi are 11 * 96 / 72 = 14.67 pixels, which
    // DeviceMetrics::height rounds to 15.
    return f.pointSizeF() * device->logicalDpiY() / 72.0;
}
// Distance from a text's top to its baseline: the font's own box centred on the em.
int baseline(const QFont &f, const QPaintDevice *device)
{
    // With an em of 15, an ascent of 17 and a descent of 4, the baseline lies 7.5 + 6.5 = 14 below
    // the top. Ascent and descent may exceed the em; centring spreads the excess evenly above and
    // below.
    const QFontMetricsF fm(f, const_cast<QPaintDevice *>(device));
    return qRound(emSize(f, device) / 2 + (fm.ascent() - fm.descent()) / 2);
}
}

int DeviceMetrics::height(const CanvasFont &font, const QString &) const
{
    return qRound(emSize(qfont(font), m_device));
}

int DeviceMetrics::width(const CanvasFont &font, const QString &text) const
{
    return QFontMetrics(qfont(font), m_device).horizontalAdvance(text);
}

void RecordingCanvas::fillPage()
{
    Op op;
    op.type = Op::Fill;
    op.rect = QRect(0, 0, m_w, m_h);
    ops << op;
}

// The rectangle is measured with the font current at this moment and the font is stored by value,
// so later font changes in the layout do not touch texts already recorded.
void RecordingCanvas::drawText(int x, int y, const QString &text)
{
    Op op;
    op.type = Op::Text;
    op.rect = QRect(x, y, textWidth(text), textHeight(text));
    op.text = text;
    op.font = font;
    ops << op;
}

// Stores the differences as width and height, so a horizontal rule has height 0. Op::to() adds
// them back to the corner: a rule from 30 to 558 is kept with width 528 and ends at 558 again.
// QRect::bottomRight() would be one unit short.
void RecordingCanvas::drawLine(int x1, int y1, int x2, int y2)
{
    Op op;
    op.type = Op::Line;
    op.rect = QRect(x1, y1, x2 - x1, y2 - y1);
    ops << op;
}

void RecordingCanvas::drawPicture(const QRect &target, const QImage &picture)
{
    Op op;
    op.type = Op::Picture;
    op.rect = target;
    op.picture = picture;
    ops << op;
}

QStringList RecordingCanvas::texts() const
{
    QStringList out;
    for (const Op &op : ops)
        if (op.type == Op::Text)
            out << op.text;
    return out;
}

// The pointer leads into ops, so it holds only until the next drawing call or other change of that
// list. Without a match it is null.
const Op *RecordingCanvas::findText(const QString &startsWith) const
{
    for (const Op &op : ops)
        if (op.type == Op::Text && op.text.startsWith(startsWith))
            return &op;
    return nullptr;
}

QList<Op> RecordingCanvas::lines() const
{
    QList<Op> out;
    for (const Op &op : ops)
        if (op.type == Op::Line)
            out << op;
    return out;
}

// Paints in recorded order, so the page fill has to be the first op or it would cover what came
// before it. A pen of width 0 is cosmetic in Qt: one device pixel at any resolution.
void replay(const QList<Op> &ops, QPainter &p)
{
    QPen pen(Qt::black);
    pen.setWidth(0);
    pen.setStyle(Qt::SolidLine);
    for (const Op &op : ops) {
        switch (op.type) {
        case Op::Fill:
            p.fillRect(op.rect, Qt::white);
            break;
        case Op::Text: {
            const QFont f = qfont(op.font);
            p.setFont(f);
            p.setPen(pen);
            // Ops keep the top of a text, while QPainter places a text by its baseline, hence the
            // shift.
            p.drawText(QPoint(op.rect.left(), op.rect.top() + baseline(f, p.device())), op.text);
            break;
        }
        case Op::Line:
            p.setPen(pen);
            p.drawLine(op.from(), op.to());
            break;
        case Op::Picture:
            p.drawImage(op.rect, op.picture);
            break;
        }
    }
}

// ---- layout ---------------------------------------------------------------------------------------------

QStringList wrapLine(const Canvas &c, const QString &text, int available)
{
    // Widths depend on the canvas's current font, so the caller sets the font before wrapping and
    // keeps it until the lines are drawn.
    auto fits = [&](const QString &t) { return c.textWidth(t) <= available; };
    if (text.isEmpty() || fits(text))
        return {text};
    // Pieces ending with their separator.
    QStringList pieces;
    QString piece;
    for (const QChar ch : text) {
        piece += ch;
        if (ch == QChar(0x3001) || ch == QChar(0xFF0C)) {
            pieces << piece;
            piece.clear();
        }
    }
    if (!piece.isEmpty())
        pieces << piece;
    QStringList out;
    QString line;
    for (const QString &pc : pieces) {
        // Fills each line with as many whole pieces as fit. With 15 units per character and 60
        // available, "甲、乙、丙" becomes "甲、乙、" (60) and "丙", because adding the last piece would need
        // 75.
        if (fits(line + pc)) {
            line += pc;
            continue;
        }
        if (!line.isEmpty()) {
            out << line;
            line.clear();
        }
        if (fits(pc)) {
            line = pc;
            continue;
        }
        // Too wide alone: by characters, at least one per line.
        for (const QChar ch : pc) {
            // The check for an empty line lets one character through even when nothing fits, so a
            // tiny or negative width still ends with the full text. What remains of the piece
            // stays in line, and the next piece may continue it.
            if (!line.isEmpty() && !fits(line + ch)) {
                out << line;
                line.clear();
            }
            line += ch;
        }
    }
    if (!line.isEmpty())
        out << line;
    return out;
}

namespace {

const QString kSong = QStringLiteral("宋体");
const QString kLi = QStringLiteral("隶书");

// H and W of the current font.
struct Measure {
    // Size of one full-width character. The layout's columns and steps are multiples of these two,
    // which is why it suits both a 96 dpi picture and a printer.
    int H = 0;
    int W = 0;
    int oneAndHalf() const { return H + H / 2; }
};

// A snapshot of the font set at the time of the call; changing c.font afterwards does not alter
// it. The functions below rely on this to keep one grid while they switch sizes.
Measure measure(const Canvas &c)
{
    return {c.textHeight(QStringLiteral("高")), c.textWidth(QStringLiteral("宽"))};
}

// Draws a text from x, wrapped inside the right margin (2W, as the rules); each further line `step` lower.
void drawWrapped(Canvas &c, int x, int &y, const QString &text, const Measure &m, int step)
{
    // On return y is the top of the last line drawn, not the row below it, so callers add their
    // own step afterwards.
    const QStringList lines = wrapLine(c, text, c.width() - 2 * m.W - x);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            y += step;
        c.drawText(x, y, lines[i]);
    }
}

// H1-H4: visit, patient, rules and diagnosis. dateX is 25 (preview) or 24 (paper).
void drawHeader(Canvas &c, const Page &page, const Measure &m, int &y, int dateX, bool paper)
{
    // With H = 15 and y = 30 on entry, the rows lie at 30 and 52, the first rule at 76, the
    // diagnosis at 83 and the second rule at 105. Each further diagnosis line moves the second
    // rule and the body down by 22. drawPaper repeats the distance to the first rule when it sizes
    // the picture, so both must change together.
    const Sheet &s = page.sheet;
    const int H = m.H, W = m.W;
    c.font.bold = false;
    c.drawText(2 * W, y, QStringLiteral("ID：") + s.outpatNum);
    c.drawText(dateX * W, y, QStringLiteral("日期：") + dateText(page.now.date()));
    y += m.oneAndHalf();
    c.drawText(2 * W, y, QStringLiteral("姓名：") + s.patName);
    c.drawText(12 * W, y, QStringLiteral("性别：") + s.gender);
    c.drawText(18 * W, y, QStringLiteral("年龄：") + s.age);
    c.drawText(dateX * W, y, QStringLiteral("电话：") + s.telNo);
    y += m.oneAndHalf();
    y += 2;
    c.drawLine(2 * W, y, c.width() - 2 * W, y);
    y += H / 2;
    drawWrapped(c, 2 * W, y, QStringLiteral("诊断：") + s.diagnosis, m, m.oneAndHalf());
    y += m.oneAndHalf();
    c.drawLine(2 * W, y, c.width() - 2 * W, y);
    y += paper ? H / 2 : H / 3;
}

// F1-F2: the end mark, the amount, the doctor, the checker and the print time.
void drawFooter(Canvas &c, const Page &page, const Measure &m, int y)
{
    // Only the end mark follows the body. The rest hangs from the bottom edge: on a picture 539
    // high with H = 15, the rule lies at 509, the amount at 487 and the doctor's line at 516.
    const int H = m.H, W = m.W;
    c.drawText((c.width() - 4 * W) / 2, y, kEndMark);
    y = c.height() - 2 * H;
    c.drawLine(2 * W, y, c.width() - 2 * W, y);
    c.drawText(2 * W, y - m.oneAndHalf(), QStringLiteral("金额：￥") + page.fee);
    y += H / 2;
    c.font.bold = false;
    c.drawText(2 * W, y, QStringLiteral("医生：") + page.sheet.userName);
    c.drawText(10 * W, y, QStringLiteral("审核："));
    c.drawText(16 * W, y, QStringLiteral("打印时间：") + printTimeText(page.now));
}

void herbalPreviewBody(Canvas &c, const TPerFood &b, const Measure &m, int &y)
{
    const int H = m.H, W = m.W;
    c.font.size = 12;
    c.font.bold = true;
    c.drawText(4 * W, y, b.PreName);
    y += H + W / 2;
    c.font.bold = false;
    c.font.size = 11;
    const int left = 4 * W;
    int x = left;
    const QStringList entries = splitItems(b.FoodHer, QLatin1Char('|'));
    for (int i = 0; i < entries.size(); ++i) {
        QStringList f = splitItems(entries[i], QLatin1Char(','));
        // A name containing "--" opens a new row wherever the previous one stood, and each dash in
        // it turns into four blanks. The entry still counts in the three-per-row index.
        if (!f.isEmpty() && f[0].contains(QStringLiteral("--"))) {
            y += m.oneAndHalf();
            x = left;
            f[0].replace(QLatin1Char('-'), QStringLiteral("    "));
        } else if (i > 0 && i % 3 == 0) {
            y += m.oneAndHalf();
            x = left;
        }
        QString text;
        if (f.size() == 3)
            text = f[0] + QStringLiteral("  ") + f[1] + f[2];
        else if (f.size() == 2)
            text = f[0] + QStringLiteral("  ") + f[1];
        // An entry wider than its column pushes the next one on, and one that would leave the picture
        // starts a row: entries never run into each other.
        const int w = c.textWidth(text.trimmed());
        // The test for x > left keeps an entry at the start of a row in place, however wide it is;
        // otherwise it would leave an empty row above itself.
        if (w > 0 && x > left && x + w > c.width() - 2 * W) {
            y += m.oneAndHalf();
            x = left;
        }
        if (!text.isEmpty())
            c.drawText(x, y, text);
        // Columns are 10W apart, or wider for a long entry: with W = 15 an entry of 120 moves x by
        // 150, one of 160 by 175.
        x += qMax(10 * W, w + W);
    }
    y += H + W / 2;
    for (const QString &line : splitItems(b.Useway, QLatin1Char('|'))) {
        drawWrapped(c, 4 * W, y, line, m, H + W / 2);
        y += H + W / 2;
    }
}

void patentBody(Canvas &c, const TPerFood &b, const Measure &m, int &y, int x)
{
    for (const QString &entry : splitItems(b.FoodHer, QLatin1Char('&'))) {
        const QStringList p = splitItems(entry, QLatin1Char('|'));
        // An entry that does not split into exactly two lines is passed over and takes up no row.
        if (p.size() != 2)
            continue;
        drawWrapped(c, x, y, p[0], m, m.oneAndHalf());
        y += m.oneAndHalf();
        drawWrapped(c, x, y, p[1], m, m.oneAndHalf());
        y += m.oneAndHalf();
    }
}

// x: the block's left edge (4W preview, 3W paper); useX where the use text starts; step after the use line.
void acuBody(Canvas &c, const TPerFood &b, const Measure &m, int &y, int x, int useX, int lastStep)
{
    const int H = m.H;
    c.font.size = 11;
    c.font.bold = true;
    c.drawText(x, y, b.PreName);
    y += H + H / 3;
    c.font.bold = false;
    drawWrapped(c, x, y, b.FoodHer, m, H + H / 3);
    y += H + H / 3;
    c.font.bold = true;
    // The label is three characters wide, and callers pass a useX of x + 3W, so the usage text
    // starts right behind it and its further lines align there.
    c.drawText(x, y, QStringLiteral("用法："));
    c.font.bold = false;
    drawWrapped(c, useX, y, b.Useway, m, H + H / 3);
    y += lastStep;
}

// The herbal body on paper; returns the herb-size measures it used.
Measure herbalPaperBody(Canvas &c, const TPerFood &b, const PaperFonts &fonts, int &y)
{
    // Only the size changes before measuring; the family is still the "宋体" set by drawPaper, or by
    // the end of the previous block. The grid of this body is thus that font at the herb size.
    c.font.size = fonts.herb.size;
    const Measure m = measure(c);
    const int H = m.H, W = m.W;
    const int left = 3 * W;
    int x = left;
    c.font.bold = false;
    const QStringList entries = splitItems(b.FoodHer, QLatin1Char('|'));
    for (int i = 0; i < entries.size(); ++i) {
        if (i > 0 && i % 3 == 0) {
            y += m.oneAndHalf();
            x = left;
        }
        const QStringList f = splitItems(entries[i], QLatin1Char(','));
        // A skipped entry leaves x where it is but still counts towards the three per row, since
        // rows break by index.
        if (f.size() != 3)
            continue;
        // The dose follows the name and the unit follows the dose by their own widths (at least the
        // columns of the layout), so a dose with decimals or a long name never runs under the next part.
        c.font.family = fonts.herb.family;
        c.font.size = fonts.herb.size;
        const int nameW = c.textWidth(f[0]);
        c.font.family = fonts.dosage.family;
        c.font.size = fonts.dosage.size;
        const int doseW = c.textWidth(f[1]);
        // With W = 15, a name 45 wide puts the dose at its column 75, and a name 75 wide pushes it
        // to 82. Both offsets are relative to x, so they stay valid if the entry moves to a new
        // row below.
        const int doseAt = qMax(5 * W, nameW + W / 2);
        const int unitAt = doseAt + qMax(W + W / 8, doseW + W / 8);
        const int end = unitAt + c.textWidth(f[2]);
        // An entry that would leave the paper starts a row.
        if (x > left && x + end > c.width() - 2 * W) {
            y += m.oneAndHalf();
            x = left;
        }
        c.font.family = fonts.herb.family;
        c.font.size = fonts.herb.size;
        c.drawText(x, y, f[0]);
        c.font.family = fonts.dosage.family;
        c.font.size = fonts.dosage.size;
        c.drawText(x + doseAt, y, f[1]);
        c.drawText(x + unitAt, y + H / 5, f[2]);
        x += qMax(unitAt + 5 * W, end + W);
    }
    // The usage lines return to "宋体" 11, but their indent and steps keep the herb-size grid. The
    // caller takes over the same measures for the footer, so the lower part of the page lines up
    // with the herbs.
    y += 2 * H;
    c.font.family = kSong;
    c.font.size = 11;
    for (const QString &line : splitItems(b.Useway, QLatin1Char('|'))) {
        drawWrapped(c, 3 * W, y, line, m, m.oneAndHalf());
        y += m.oneAndHalf();
    }
    return m;
}

void drawCentred(Canvas &c, int y, const QString &text)
{
    c.drawText((c.width() - c.textWidth(text)) / 2, y, text);
}

} // namespace

void drawPreview(Canvas &c, const Page &page)
{
    c.font = CanvasFont{kSong, 11, false};
    const Measure m = measure(c);
    c.fillPage();
    int y = 2 * m.H;
    drawHeader(c, page, m, y, 25, false);

    c.font.size = 13;
    c.font.bold = true;
    c.drawText(2 * m.W, y, QStringLiteral("PR"));
    // Patent text starts at the mark's own left edge, 2W, and needs a full step below it. The
    // other kinds start at 4W, to the right of the mark, and begin half a line lower.
    y += page.kind == Kind::Patent ? m.oneAndHalf() : m.H / 2;
    c.font.bold = false;
    c.font.size = 11;

    for (const TPerFood &b : page.blocks) {
        switch (page.kind) {
        case Kind::Herbal: herbalPreviewBody(c, b, m, y); break;
        case Kind::Patent: patentBody(c, b, m, y, 2 * m.W); break;
        case Kind::Acupuncture: acuBody(c, b, m, y, 4 * m.W, 7 * m.W, m.H + m.H / 3); break;
        case Kind::None: break;
        }
    }
    drawFooter(c, page, m, y);
}

void drawPaper(Canvas &c, const Page &page, const PaperFonts &fonts, const QImage &qr, const QSize &qrSize)
{
    const bool herbal = page.kind == Kind::Herbal;
    // Step 2: the measuring font; the other kinds also take the title's step from "宋体" 16.
    int title16 = 0;
    if (!herbal) {
        c.font = CanvasFont{kSong, 16, false};
        // Read now because the next line replaces the font; the measure below has to come from
        // size 11.
        title16 = c.textHeight(QStringLiteral("高"));
        c.font = CanvasFont{kSong, 11, false};
    } else {
        c.font = CanvasFont{fonts.herb.family, fonts.herb.size, false};
    }
    Measure m = measure(c);
    c.fillPage();
    int y = page.kind == Kind::Patent ? 3 * m.H : 2 * m.H;

    // Clinic name, picture and title.
    c.font = herbal ? CanvasFont{fonts.clinic.family, fonts.clinic.size, true} : CanvasFont{kLi, 20, true};
    drawCentred(c, y, page.sheet.shopName);
    y += c.textHeight(page.sheet.shopName) + m.H;
    // The picture starts level with the title, below the clinic name.
    const int pictureTop = y;
    c.font = herbal ? CanvasFont{fonts.title.family, fonts.title.size, true} : CanvasFont{kLi, 20, true};
    drawCentred(c, y, title(page.kind));
    y += (herbal ? c.textHeight(QStringLiteral("中")) : title16) + m.H;

    c.font = CanvasFont{kSong, 11, false};
    // Header and mark use the grid of "宋体" 11, so the measures taken with the herb font end here.
    m = measure(c);
    // The picture's right edge on the page's; it ends above the first rule of the header.
    if (herbal && !qr.isNull() && qrSize.isValid()) {
        // Same distance as in drawHeader: two rows and 2 units. With H = 15 and y 42 below
        // pictureTop, the rule lies 88 below it and leaves 83 for the picture: a side of 80 stays,
        // one of 100 shrinks to 83. If no room is left, the picture is dropped.
        const int ruleY = y + 2 * m.oneAndHalf() + 2;
        const int side = qMin(qrSize.width(), ruleY - m.H / 3 - pictureTop);
        if (side > 0)
            c.drawPicture(QRect(c.width() - side, pictureTop, side, side), qr);
    }
    drawHeader(c, page, m, y, 24, true);

    c.font.size = 13;
    c.font.bold = true;
    // The mark stands alone: the paper page carries no formula name (the preview shows it above the herbs).
    c.drawText(2 * m.W, y, QStringLiteral("PR："));
    y += c.textHeight(QStringLiteral("PR")) + m.H / 3;
    c.font.bold = false;
    c.font.size = 11;

    for (const TPerFood &b : page.blocks) {
        switch (page.kind) {
        // Replaces the measures for the footer as well. A herbal page without blocks keeps those
        // of size 11.
        case Kind::Herbal: m = herbalPaperBody(c, b, fonts, y); break;
        case Kind::Patent: patentBody(c, b, m, y, 3 * m.W); break;
        case Kind::Acupuncture: acuBody(c, b, m, y, 3 * m.W, 6 * m.W, m.oneAndHalf()); break;
        case Kind::None: break;
        }
    }
    c.font.family = kSong;
    drawFooter(c, page, m, y);
}

QString pictureFile(const QString &programDir, const QString &outpatNum, const QString &pageId)
{
    // An empty visit number is written as "0", so page "4" gives "PR/0_4.png". Separators and ".."
    // are refused because the name must stay a single file inside PR; callers have to check for
    // the empty result.
    const QString id = (outpatNum.isEmpty() ? QStringLiteral("0") : outpatNum) + QLatin1Char('_') + pageId;
    if (id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('\\')) || id.contains(QStringLiteral("..")))
        return {};
    return QDir(programDir).filePath(QStringLiteral("PR/") + id + QStringLiteral(".png"));
}

} // namespace PrintRP
