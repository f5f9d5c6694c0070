#pragma once
// Small builders of the forms' controls, shared by the folders that lay out their dialogs by hand.
#include <QRect>
#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

namespace Gui {

// A combo box named name at geo with the items, showing current.
QComboBox *choice(QWidget *parent, const char *name, const QStringList &items, const QString &current, bool editable,
                  const QRect &geo);

// Scrolls every scroll area around w so that w shows whole, as far as they can (a popup of a page that
// sits lower in a scrolled form).
void revealInScrollAreas(QWidget *w);

// Busy cursor for the lifetime of the object.
class Busy {
public:
    Busy();
    ~Busy();
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;
};

} // namespace Gui
