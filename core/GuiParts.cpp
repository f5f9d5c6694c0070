#include "core/GuiParts.h"

#include <QApplication>
#include <QComboBox>

namespace Gui {

QComboBox *choice(QWidget *parent, const char *name, const QStringList &items, const QString &current, bool editable,
                  const QRect &geo)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    c->addItems(items);
    c->setCurrentText(current);
    c->setGeometry(geo);
    return c;
}

Busy::Busy()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

Busy::~Busy()
{
    QApplication::restoreOverrideCursor();
}

} // namespace Gui
