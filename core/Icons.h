#pragma once
// Icons of every form: the Breeze theme first, our own SVGs (core/icons/) for pictures no theme has.
// No text character ever stands in for an icon.
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace Gui {

// Registers the Breeze theme's resource file and our own icons; called once at start (idempotent).
void initIcons();
// The icon of that name: the theme's, else ":/icons/<name>.svg"; a null icon when neither has it.
QIcon icon(const QString &name);
// True when icon(name) finds a picture.
bool hasIcon(const QString &name);
// The icon drawn at size x size pixels.
QPixmap iconPixmap(const QString &name, int size);

}
