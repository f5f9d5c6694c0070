#include "Panel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWindow>
#include <array>
#include <map>

TPanel::TPanel(const QString &name, QWidget *parent, const QString &caption)
    : QLabel(caption, parent)
{
    setObjectName(name);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
}

void TPanel::setColors(const QColor &bg, const QColor &fg)
{
    if (bg.isValid())
        m_bg = bg;
    if (fg.isValid())
        m_fg = fg;
    applyStyle();
}

void TPanel::applyStyle()
{
    QPalette p = palette();
    if (m_bg.isValid()) {
        p.setColor(QPalette::Window, m_bg);
        p.setColor(QPalette::Base, m_bg);
    }
    if (m_fg.isValid())
        p.setColor(QPalette::WindowText, m_fg);
    setPalette(p);
    update();
}

void TPanel::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_down = true;
        emit pressed(e->globalPosition().toPoint());
    }
    QLabel::mousePressEvent(e);
}

void TPanel::mouseReleaseEvent(QMouseEvent *e)
{
    QPointer<TPanel> self(this);
    const bool wasDown = m_down;
    m_down = false;
    if (e->button() == Qt::LeftButton && wasDown && rect().contains(e->position().toPoint()))
        emit clicked();
    if (self)
        QLabel::mouseReleaseEvent(e);
}

void TPanel::enterEvent(QEnterEvent *e)
{
    emit mouseEntered();
    QLabel::enterEvent(e);
}

void TPanel::leaveEvent(QEvent *e)
{
    emit mouseLeft();
    QLabel::leaveEvent(e);
}

namespace Gui {

QColor winColor(quint32 bgr)
{
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

void makeBlueButton(TPanel *button)
{
    button->setColors(winColor(kBlue), Qt::white);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &TPanel::mouseEntered, button, [button] { button->setColors(winColor(kBlueHover)); });
    QObject::connect(button, &TPanel::mouseLeft, button, [button] { button->setColors(winColor(kBlue)); });
}

void fill(QWidget *w, const QColor &color)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
}

QRegion roundRegion(int x0, int y0, int w, int h, int ellipse)
{
    if (w <= x0 || h <= y0)
        return QRegion();
    // Drawing the bitmap and tracing it costs far more than a lookup, and a page of cards asks for
    // the same few sizes over and over: each shape is made once (window thread only).
    static std::map<std::array<int, 5>, QRegion> shapes;
    const std::array<int, 5> key{x0, y0, w, h, ellipse};
    if (const auto it = shapes.find(key); it != shapes.end())
        return it->second;
    QBitmap bm(w, h);
    bm.fill(Qt::color0);
    QPainter p(&bm);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::color1);
    const qreal r = ellipse / 2.0;
    p.drawRoundedRect(QRectF(x0, y0, w - x0, h - y0), r, r);
    p.end();
    const QRegion region(bm);
    if (shapes.size() < 1024)
        shapes.emplace(key, region);
    return region;
}

void setRoundMask(QWidget *w, const QRegion &region)
{
    if (w->isWindow() && QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    w->setMask(region);
}

namespace {
// Manual drag for platforms without a system move (offscreen, some X servers).
class DragFilter : public QObject {
public:
    DragFilter(QWidget *handle, const QPoint &start)
        : QObject(handle), m_handle(handle), m_start(start), m_origin(handle->window()->pos())
    {
        handle->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *ev) override
    {
        if (ev->type() == QEvent::MouseMove) {
            auto *me = static_cast<QMouseEvent *>(ev);
            m_handle->window()->move(m_origin + me->globalPosition().toPoint() - m_start);
            return false;
        }
        if (ev->type() == QEvent::MouseButtonRelease)
            deleteLater();
        return false;
    }

private:
    QWidget *m_handle;
    QPoint m_start;
    QPoint m_origin;
};
}

void startDrag(QWidget *handle, const QPoint &globalPos)
{
    QWidget *win = handle->window();
    if (win->windowHandle() && win->windowHandle()->startSystemMove())
        return;
    new DragFilter(handle, globalPos);
}

}
