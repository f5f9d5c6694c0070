#pragma once
// Icons of every form: the Breeze theme first, our own SVGs (core/icons/) for pictures no theme has.
// No text character ever stands in for an icon. Name icons with a literal in Gui::icon("…") or
// Gui::iconPixmap("…", …): the icon test reads those calls and checks that every name resolves.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace Gui {

// Registers the Breeze theme's resource file and our own icons; called once at start (idempotent).
void initIcons();
// The icon of that name: our own ":/icons/<name>.svg" first, else the theme's; a null icon when
// neither has it.
QIcon icon(const QString &name);
// True when icon(name) finds a picture.
bool hasIcon(const QString &name);
// The icon drawn at size x size pixels.
QPixmap iconPixmap(const QString &name, int size);
// The icon drawn at size x size in one colour (the theme's pictures are single-colour line art), so
// one picture serves light and dark backgrounds and a normal and a highlighted state.
QPixmap tinted(const QIcon &icon, int size, const QColor &color);
// A rounded square of colour bg with the icon in colour fg inside (the home tiles).
QPixmap badge(const QIcon &icon, int size, const QColor &bg, const QColor &fg);

}
