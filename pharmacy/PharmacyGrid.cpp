#include "pharmacy/PharmacyGrid.h"

#include "core/GuiParts.h"
#include "core/MainWin.h"
#include "core/Panel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>

namespace PharmacyGrid {

TPanel *button(QWidget *parent, const char *name, const QString &caption, int width)
{
    auto *b = new TPanel(QString::fromLatin1(name), parent, caption);
    b->setFixedSize(width, 28);
    b->setAlignment(Qt::AlignCenter);
    Gui::makeBlueButton(b);
    return b;
}

QDateEdit *dateEdit(QWidget *parent, const char *name, const QDate &date)
{
    auto *d = new QDateEdit(date, parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setFixedSize(120, 28);
    return d;
}

QLabel *caption(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QComboBox *choice(QWidget *parent, const char *name, const QStringList &entries, int current, bool editable)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    if (editable)
        Gui::keepTyped(c);
    c->addItems(entries);
    c->setPlaceholderText(QStringLiteral("请选择"));
    c->setCurrentIndex(current);
    c->setFixedHeight(28);
    return c;
}

void fillStaff(QComboBox *cbb)
{
    // Emptied first: the choice is filled at every showing and must not repeat names.
    cbb->clear();
    if (MainWinFrm)
        for (const auto &dr : MainWinFrm->GetDrLst())
            cbb->addItem(dr.first, dr.second.drID);
    cbb->setCurrentIndex(-1);
}

} // namespace PharmacyGrid
