#pragma once
// The fonts that printed prescriptions are drawn with. The Noto CJK faces map a CJK radical and its
// ideograph (⽩ U+2F69 and 白 U+767D) to one glyph, and a PDF's text layer names each glyph by the lowest
// character that maps to it: a saved prescription would hold radicals and could not be searched by herb
// name. Printing therefore uses copies of those faces whose character maps leave out the two radical
// blocks (U+2E80 to U+2FDF); the glyphs drawn are the same.
#include <QByteArray>
#include <QString>

namespace PrintFonts {

// The font file of one face of a font file or collection, with the radical blocks taken out of its
// character map and the names replaced by `family` and `style`; empty when the data is no OpenType or
// TrueType font with a Unicode character map.
QByteArray withoutRadicals(const QByteArray &fontFile, int face, const QString &family, const QString &style);

// The index of the face whose family name is `family` in a font file or collection, or -1.
int faceNamed(const QByteArray &fontFile, const QString &family);

// The family to print a requested family with: for a family that resolves to a Noto CJK SC face, its
// radical-free copy (registered with the application on first use); otherwise the family as asked.
QString familyFor(const QString &requested);

} // namespace PrintFonts
