#include "admin/AdminGui.h"

#include "core/Panel.h"

#include <QLabel>
#include <QLineEdit>

namespace AdminGui {

QLabel *caption(QWidget *parent, const QString &text, const QRect &geo, Qt::Alignment align)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(geo);
    l->setAlignment(align);
    return l;
}

QLineEdit *edit(QWidget *parent, const char *name, const QRect &geo)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(geo);
    return e;
}

TPanel *button(QWidget *parent, const char *name, const QString &text, const QRect &geo)
{
    auto *b = new TPanel(QString::fromLatin1(name), parent, text);
    b->setGeometry(geo);
    b->setAlignment(Qt::AlignCenter);
    Gui::makeBlueButton(b);
    return b;
}

QTableWidget *grid(QWidget *parent, const char *name, const QStringList &titles, const QList<int> &widths,
                   bool editable)
{
    return Grid::make(parent, name, titles, widths, int(titles.size()), editable ? Grid::kTyped : Grid::kReadOnly);
}

} // namespace AdminGui
