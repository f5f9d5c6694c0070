#include "TonguePictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QRadialGradient>

namespace Setup {

bool parseTongueLine(const QString &line, TongueStyle *out)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u'#'))
        return false;
    const QStringList f = t.split(u'|');
    if (f.size() != 5)
        return false;
    auto rgb = [](const QString &s, QColor *c) {
        const QStringList v = s.split(u',');
        if (v.size() != 3)
            return false;
        *c = QColor(v[0].toInt(), v[1].toInt(), v[2].toInt());
        return c->isValid();
    };
    TongueStyle s;
    s.caption = f[0].trimmed();
    bool ok = false;
    s.thickness = f[3].toInt(&ok);
    if (s.caption.isEmpty() || !ok || !rgb(f[1], &s.body) || !rgb(f[2], &s.coating))
        return false;
    s.marks = f[4].split(u',', Qt::SkipEmptyParts);
    *out = s;
    return true;
}

QImage drawTongue(const TongueStyle &s, const QSize &size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(246, 238, 232));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size.width() / 480.0, size.height() / 396.0);
    QRandomGenerator rnd(qHash(s.caption));

    // The open mouth behind the tongue.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(96, 34, 38));
    p.drawEllipse(QRectF(70, -60, 340, 170));
    p.setBrush(QColor(206, 128, 122));
    p.drawRoundedRect(QRectF(60, -20, 360, 36), 18, 18);

    const bool fat = s.marks.contains(QStringLiteral("fat"));
    const double w = fat ? 150 : 122;
    QPainterPath tongue;
    tongue.moveTo(240 - w, 24);
    tongue.cubicTo(240 - w - 22, 170, 240 - w + 10, 360, 240, 372);
    tongue.cubicTo(240 + w - 10, 360, 240 + w + 22, 170, 240 + w, 24);
    tongue.closeSubpath();
    QRadialGradient body(QPointF(240, 200), 220);
    body.setColorAt(0, s.body.lighter(112));
    body.setColorAt(1, s.body.darker(112));
    p.setBrush(body);
    p.setPen(QPen(s.body.darker(135), 2));
    p.drawPath(tongue);
    p.setClipPath(tongue);

    // Tooth marks along both edges.
    if (s.marks.contains(QStringLiteral("teeth"))) {
        p.setPen(QPen(s.body.darker(150), 3));
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 6; ++i) {
            const double y = 80 + i * 42;
            const double dx = w + 14 - i * 3;
            p.drawArc(QRectF(240 - dx - 12, y, 28, 30), -90 * 16, 180 * 16);
            p.drawArc(QRectF(240 + dx - 16, y, 28, 30), 90 * 16, 180 * 16);
        }
    }
    // The median groove.
    p.setPen(QPen(s.body.darker(125), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(240, 40), QPointF(240, 250));

    // Coating: denser and further to the tip the thicker it is.
    if (s.thickness > 0) {
        const int alpha[] = {0, 90, 160, 215};
        const double reach = 150 + s.thickness * 40;
        QColor c = s.coating;
        c.setAlpha(alpha[std::clamp(s.thickness, 0, 3)]);
        QRadialGradient coat(QPointF(240, 110), reach);
        coat.setColorAt(0, c);
        QColor edge = c;
        edge.setAlpha(0);
        coat.setColorAt(1, edge);
        p.setPen(Qt::NoPen);
        p.setBrush(coat);
        p.drawEllipse(QPointF(240, 120), w * 0.95, reach);
        QColor dot = s.coating.darker(104);
        dot.setAlpha(60 + 40 * s.thickness);
        p.setBrush(dot);
        for (int i = 0; i < 120 * s.thickness; ++i) {
            const double x = 240 + (rnd.generateDouble() - 0.5) * w * 1.5;
            const double y = 40 + rnd.generateDouble() * reach;
            p.drawEllipse(QPointF(x, y), 1.6, 1.6);
        }
    }
    // A red tip: small red points at the front.
    if (s.marks.contains(QStringLiteral("tip"))) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(196, 30, 40));
        for (int i = 0; i < 40; ++i) {
            const double a = rnd.generateDouble() * 3.14159;
            const double r = 30 + rnd.generateDouble() * 40;
            p.drawEllipse(QPointF(240 + std::cos(a) * r * 1.3, 352 - std::sin(a) * r), 2.4, 2.4);
        }
    }
    // Cracks of a dry tongue.
    if (s.marks.contains(QStringLiteral("dry"))) {
        p.setPen(QPen(s.body.darker(160), 2, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 7; ++i) {
            const double y = 80 + i * 32;
            p.drawLine(QPointF(240, y), QPointF(240 - 30 - rnd.bounded(40), y + 18));
            p.drawLine(QPointF(240, y + 10), QPointF(240 + 30 + rnd.bounded(40), y + 28));
        }
    }
    // A wet tongue glistens.
    if (s.marks.contains(QStringLiteral("wet"))) {
        p.setPen(QPen(QColor(255, 255, 255, 170), 5, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 5; ++i) {
            const double x = 170 + i * 34;
            p.drawLine(QPointF(x, 150 + (i % 2) * 30), QPointF(x + 14, 190 + (i % 2) * 30));
        }
    }
    p.end();
    return img;
}

bool drawTonguePictures(const QString &tableFile, const QString &targetDir, QString *error)
{
    QFile f(tableFile);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("无法读取 %1").arg(tableFile);
        return false;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    if (!QDir().mkpath(targetDir)) {
        *error = QStringLiteral("无法创建文件夹 %1").arg(targetDir);
        return false;
    }
    for (const QString &line : lines) {
        TongueStyle s;
        if (!parseTongueLine(line, &s))
            continue;
        if (s.caption.contains(u'/') || s.caption.contains(u'\\') || s.caption.contains(QStringLiteral(".."))) {
            *error = QStringLiteral("舌象图片名称无效：%1").arg(s.caption);
            return false;
        }
        const QString file = QDir(targetDir).filePath(s.caption + QStringLiteral(".jpg"));
        if (!drawTongue(s).save(file, "JPG", 88)) {
            *error = QStringLiteral("无法写入 %1").arg(file);
            return false;
        }
    }
    return true;
}

}
