#pragma once
// The clickable panel every form uses as a button, a label with hover and a caption.
#include <QColor>
#include <QLabel>
#include <QRegion>

class QPainterPath;

class TPanel : public QLabel {
    Q_OBJECT
public:
    explicit TPanel(const QString &name, QWidget *parent = nullptr, const QString &caption = QString());

    // Background and text colour; an invalid colour leaves that part as it is.
    void setColors(const QColor &bg, const QColor &fg = QColor());
    QColor background() const { return m_bg; }

    // A panel keeps no state of its owner's: views, retry states, save paths and places in a row are
    // the forms' own members.

signals:
    void clicked();
    void mouseEntered();
    void mouseLeft();
    void pressed(const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    void applyStyle();
    QColor m_bg;
    QColor m_fg;
    bool m_down = false;
};

namespace Gui {
// Windows colour numbers are blue-green-red.
QColor winColor(quint32 bgr);
// The program's button blue and its lighter shade under the mouse.
constexpr quint32 kBlue = 15760934;      // 38, 126, 240
constexpr quint32 kBlueHover = 15963467; // 75, 149, 243
// A blue button: white caption, hand cursor, lighter while the mouse is over it.
void makeBlueButton(TPanel *button);
// Paints the widget's background in one colour.
void fill(QWidget *w, const QColor &color);
// Region of a rounded rectangle from (x0, y0) to (w, h) with corner ellipses of the given size.
QRegion roundRegion(int x0, int y0, int w, int h, int ellipse);
// Window mask of a top-level window or control (skipped where the platform has none, as offscreen).
void setRoundMask(QWidget *w, const QRegion &region);
// Moves a top-level window while the mouse is held on one of its parts.
void startDrag(QWidget *handle, const QPoint &globalPos);
}
