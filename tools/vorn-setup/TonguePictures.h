#pragma once
// The reference tongue pictures of a demo installation, drawn from data/demo/tongue_pictures.txt
// (caption|body RGB|coating RGB|coating 0-3|marks) into 舌脉图片/tongue/<caption>.jpg. Drawn, not
// photographed: licence-free and small.
#include <QImage>
#include <QString>
#include <QStringList>

namespace Setup {

struct TongueStyle {
    QString caption;
    QColor body;
    QColor coating;
    int thickness = 0;   // 0 none .. 3 thick
    QStringList marks;   // fat, teeth, tip, wet, dry
};

// One line of the table; false for a comment, an empty or a malformed line.
bool parseTongueLine(const QString &line, TongueStyle *out);
QImage drawTongue(const TongueStyle &style, const QSize &size = QSize(480, 396));
// Draws every picture of the table into the folder (created); a missing table draws nothing.
// A caption with a path separator or ".." is refused.
bool drawTonguePictures(const QString &tableFile, const QString &targetDir, QString *error);

}
