/*
 * Shows a round chart of eight directions and turns clicks on it into items added to or removed
 * from one group of a page's model. The chart is mere background: clicks land on plain widgets
 * laid over it, and each has a tick label. The areas, ticks and flags share the index of
 * directions(), so the three must stay in step with that table. open() has to name the page and
 * group first; after that the event filter finds the clicked direction and areaClick() changes the
 * model, then the tick, then informs the page.
 */
#include "prescriptions/BGQZ.h"

#include "core/Dictionary.h"
#include "prescriptions/Ope_M.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QtMath>

namespace {
// The trigram chart: the eight trigrams in the later-heaven order around the navel, 离 at the top.
class TrigramChart : public QWidget {
public:
    explicit TrigramChart(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("imgBG")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(width() / 2.0, height() / 2.0);
        // Nearly all sizes below are fractions of R, so the drawing scales with the widget; the
        // font and the label boxes are fixed. At the 507 by 509 given by the form, R is 253.5 - 4
        // = 249.5, and the margin keeps the outline inside.
        const double R = qMin(width(), height()) / 2.0 - 4;
        p.setPen(QPen(QColor(120, 90, 50), 2));
        p.setBrush(QColor(250, 243, 228));
        p.drawEllipse(c, R, R);
        p.setBrush(QColor(244, 232, 206));
        p.drawEllipse(c, R * 0.42, R * 0.42);
        // Sector lines between the directions.
        p.setPen(QPen(QColor(190, 160, 120), 1));
        for (int k = 0; k < 8; ++k) {
            // The directions lie at multiples of 45 degrees, so the offset of 22.5 puts each line
            // midway between two of them.
            const double a = qDegreesToRadians(22.5 + 45.0 * k);
            p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * R * 0.42, c + QPointF(std::cos(a), std::sin(a)) * R);
        }
        // The navel: a small yin-yang.
        const double r = R * 0.16;
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(Qt::white);
        p.drawEllipse(c, r, r);
        QPainterPath dark;
        dark.moveTo(c + QPointF(0, -r));
        // Qt counts arc angles counterclockwise from three o'clock. The outline runs from the top
        // down the left side, back to the centre round the left of the lower lobe, then up round
        // the right of the upper lobe.
        dark.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90, 180);
        dark.arcTo(QRectF(c.x() - r / 2, c.y(), r, r), 270, -180);
        dark.arcTo(QRectF(c.x() - r / 2, c.y() - r, r, r), 270, 180);
        p.fillPath(dark, Qt::black);
        p.setBrush(Qt::white);
        p.drawEllipse(c + QPointF(0, r / 2), r / 7, r / 7);
        p.setBrush(Qt::black);
        p.drawEllipse(c + QPointF(0, -r / 2), r / 7, r / 7);
        // Trigrams: lines from the inside out, true = unbroken (bottom line first).
        struct T {
            double angle; // degrees, 0 = top, clockwise
            const char *name;
            bool l[3];
        };
        const T tri[] = {{0, "离", {true, false, true}},   {45, "坤", {false, false, false}},
                         {90, "兑", {true, true, false}},  {135, "乾", {true, true, true}},
                         {180, "坎", {false, true, false}}, {225, "艮", {false, false, true}},
                         {270, "震", {true, false, false}}, {315, "巽", {false, true, true}}};
        QFont f = font();
        f.setPointSize(16);
        f.setBold(true);
        p.setFont(f);
        for (const T &t : tri) {
            // Each trigram is drawn as if it stood at the top and is turned into place about the
            // centre. The restore comes before the name is written, so the names stay upright.
            p.save();
            p.translate(c);
            p.rotate(t.angle);
            const double len = R * 0.34;
            for (int i = 0; i < 3; ++i) {
                // Negative y points outwards here. The three lines lie at 0.50, 0.57 and 0.64 of
                // R, and a thickness of 0.044 leaves a gap of 0.026 between them.
                const double y = -(R * 0.50 + i * R * 0.07);
                const QRectF full(-len / 2, y - R * 0.022, len, R * 0.044);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(60, 45, 30));
                if (t.l[i]) {
                    p.drawRect(full);
                } else {
                    // Two pieces of 0.42 leave a gap of 0.16 of the length in the middle.
                    p.drawRect(QRectF(full.left(), full.top(), len * 0.42, full.height()));
                    p.drawRect(QRectF(full.right() - len * 0.42, full.top(), len * 0.42, full.height()));
                }
            }
            p.restore();
            // The table counts from the top but cosine and sine from the right, hence the 90
            // degrees: angle 0 gives the point straight above the centre.
            const double a = qDegreesToRadians(t.angle - 90);
            const QPointF at = c + QPointF(std::cos(a), std::sin(a)) * R * 0.84;
            p.setPen(QColor(150, 40, 30));
            p.drawText(QRectF(at.x() - 20, at.y() - 16, 40, 32), Qt::AlignCenter, QString::fromUtf8(t.name));
        }
    }
};

// Painted once and shared by the eight labels; its 32 by 32 must match the label size set in the
// constructor.
QPixmap tickPixmap()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(39, 174, 96));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{QPointF(9, 16.5), QPointF(14, 21.5), QPointF(23, 11)});
    return pm;
}
} // namespace

const std::array<TBGQZFrm::Direction, 8> &TBGQZFrm::directions()
{
    // Positions are relative to the form's centre widget, not to the chart. Some neighbouring
    // areas overlap, and the one created later lies on top: the point (550, 235) is inside both
    // 2280 and 2284 and goes to 2284. The ids are also what open() looks for in a group's rows.
    static const std::array<Direction, 8> d{{
        {2280, "坤地", QRect(470, 94, 144, 147), QPoint(599, 94)},
        {2281, "艮山", QRect(186, 360, 144, 153), QPoint(175, 470)},
        {2282, "坎水", QRect(336, 408, 144, 147), QPoint(391, 561)},
        {2283, "巽风", QRect(186, 94, 144, 147), QPoint(175, 94)},
        {2284, "兑泽", QRect(504, 232, 177, 137), QPoint(657, 278)},
        {2285, "震雷", QRect(120, 232, 177, 137), QPoint(106, 278)},
        {2286, "离火", QRect(320, 44, 144, 147), QPoint(375, 6)},
        {2287, "乾天", QRect(470, 375, 144, 153), QPoint(599, 481)},
    }};
    return d;
}

TBGQZFrm *TBGQZFrm::instance(QWidget *parent)
{
    // The QPointer turns null when the form is destroyed, for instance with its parent, and the
    // next call then builds a new one. While the form lives, the parent passed in is ignored.
    static QPointer<TBGQZFrm> frm;
    if (!frm)
        frm = new TBGQZFrm(parent);
    return frm;
}

TBGQZFrm::TBGQZFrm(QWidget *parent) : TBaseFrm(parent, QStringLiteral("八卦脐针"))
{
    setObjectName(QStringLiteral("BGQZFrm"));
    resize(800, 660);
    QWidget *c = center();
    // The chart must be created before the areas, since later siblings lie above earlier ones and
    // would otherwise be covered by it.
    imgBG = new TrigramChart(c);
    imgBG->setGeometry(144, 46, 507, 509);
    const QPixmap tick = tickPixmap();
    for (size_t i = 0; i < 8; ++i) {
        const Direction &d = directions()[i];
        auto *a = new QWidget(c);
        a->setObjectName(QStringLiteral("area%1").arg(d.id));
        a->setGeometry(d.area);
        a->setToolTip(QString::fromUtf8(d.name));
        a->setCursor(Qt::PointingHandCursor);
        a->installEventFilter(this);
        areas[i] = a;
        auto *t = new QLabel(c);
        t->setObjectName(QStringLiteral("tick%1").arg(d.id));
        t->setPixmap(tick);
        t->setGeometry(QRect(d.tick, QSize(32, 32)));
        t->setCursor(Qt::PointingHandCursor);
        // A shown tick may cover part of an area and takes the click itself, so it needs the same
        // filter.
        t->installEventFilter(this);
        t->hide();
        ticks[i] = t;
    }
    auto *note = new QLabel(QStringLiteral("说明：点击方位添加穴位"), c);
    note->setObjectName(QStringLiteral("lblNote"));
    note->move(16, 576);
    note->adjustSize();
}

void TBGQZFrm::open(TOpe_MFrm *page, int opeIdx)
{
    m_page = page;
    OpeIdx = opeIdx;
    // Right edge of the primary screen, centred in height, using the form's size of 800 by 660: on
    // 1920 by 1080 that is (1120, 210).
    if (const QScreen *s = QGuiApplication::primaryScreen())
        move(s->geometry().width() - 800, (s->geometry().height() - 660) / 2);
    // Points the group holds already are ticked, so a second click removes them instead of adding a copy.
    for (size_t i = 0; i < 8; ++i)
        setTicked(i, page && opeIdx >= 1 && opeIdx <= OpeM::kGroups && [&] {
            // Runs only after the page and the group number have passed the tests before it. Rows
            // are compared from index 1, so row 0 doesn't count as a point.
            const OpeM::Group &g = page->model.group(opeIdx);
            for (int r = 1; r < g.rows.size(); ++r)
                if (g.rows[r][OpeM::ColItemId] == QString::number(directions()[i].id))
                    return true;
            return false;
        }());
    show();
    raise();
}

bool TBGQZFrm::ticked(int id) const
{
    for (size_t i = 0; i < 8; ++i)
        if (directions()[i].id == id)
            return m_ticked[i];
    return false;
}

void TBGQZFrm::setTicked(size_t k, bool on)
{
    // Flag and label change together here. The flag is what the other methods read, because a
    // label's visibility also depends on whether the form is shown.
    m_ticked[k] = on;
    ticks[k]->setVisible(on);
}

// Toggles one point. Without a page or group, or with an id missing from the table, nothing
// changes.
void TBGQZFrm::areaClick(int id)
{
    if (OpeIdx < 1 || !m_page)
        return;
    size_t k = 0;
    while (k < 8 && directions()[k].id != id)
        ++k;
    if (k == 8)
        return;
    const QString sid = QString::number(id);
    if (m_ticked[k]) {
        m_page->model.removeItem(OpeIdx, sid);
        setTicked(k, false);
    } else {
        // The price is looked up at the moment of the click and handed over with the item.
        m_page->model.addNavel(OpeIdx, sid, QString::fromUtf8(directions()[k].name),
                               m_page->dict().GetHerbPriceById(sid, QStringLiteral("3")));
        setTicked(k, true);
    }
    // The page is told last, so that it works from the changed model after adding as well as after
    // removing.
    m_page->syncAll();
    m_page->edited();
}

bool TBGQZFrm::eventFilter(QObject *o, QEvent *e)
{
    // Reacts to the release of any mouse button and consumes it; other events go on to the base
    // class. The position isn't tested, so a press inside an area counts even if the pointer has
    // left it.
    if (e->type() == QEvent::MouseButtonRelease) {
        // A direction's area or its tick: the point of that direction.
        for (size_t i = 0; i < 8; ++i)
            if (o == areas[i] || o == ticks[i]) {
                areaClick(directions()[i].id);
                return true;
            }
    }
    return TBaseFrm::eventFilter(o, e);
}

void TBGQZFrm::closeEvent(QCloseEvent *e)
{
    // Clears the ticks alone: the points stay in the model, and open() works the ticks out again
    // from the group it is given.
    for (size_t i = 0; i < 8; ++i)
        setTicked(i, false);
    TBaseFrm::closeEvent(e);
}
