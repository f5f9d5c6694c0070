#include "frontdesk/RegTodayMod.h"

#include "core/Panel.h"

#include <QLabel>

namespace {
// Column widths: date, visit, name, gender, age, occupation, address, telephone, diagnosis, staff.
const int kWidths[] = {104, 64, 80, 40, 50, 80, 200, 132, 190, 80};
}

TRegTodayModFra::TRegTodayModFra(const QString &name, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(name);
    setAutoFillBackground(true);
    Gui::fill(this, Qt::white);
    const char *names[] = {"lblDate", "lblType", "lblPatName", "lblGender", "lblAge",
                           "lblTitle", "lblAddress", "lblTel", "lblTCM", "lblDr"};
    QLabel **fields[] = {&lblDate, &lblType, &lblPatName, &lblGender, &lblAge,
                        &lblTitle, &lblAddress, &lblTel, &lblTCM, &lblDr};
    for (int i = 0; i < 10; ++i) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(names[i]));
        *fields[i] = l;
    }
    resize(rowWidth(), 40);
}

int TRegTodayModFra::rowWidth()
{
    int x = 5;
    for (int i = 0; i < 10; ++i)
        x += kWidths[i] + (i == 9 ? 5 : (i == 8 ? 50 : 15));
    return x;
}

void TRegTodayModFra::Init()
{
    resize(width(), 40);
    QFont f = font();
    f.setPointSize(12);
    QLabel *labels[] = {lblDate, lblType, lblPatName, lblGender, lblAge, lblTitle, lblAddress, lblTel, lblTCM, lblDr};
    int x = 5;
    for (int i = 0; i < 10; ++i) {
        labels[i]->setFont(f);
        labels[i]->setGeometry(x, 0, kWidths[i], 40);
        labels[i]->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        // The staff column stands 50 px after the diagnosis, the others 15 px after their neighbour.
        x += kWidths[i] + (i == 8 ? 50 : 15);
    }
    setMask(Gui::roundRegion(0, 0, width(), height(), 10));
}

void TRegTodayModFra::Clear()
{
    resize(width(), 35);
    for (QLabel *l : {lblDate, lblType, lblPatName, lblGender, lblAge, lblTitle, lblAddress, lblTel, lblTCM, lblDr}) {
        l->clear();
        l->setToolTip(QString());
    }
}

void TRegTodayModFra::setCell(QLabel *l, const QString &text)
{
    l->setText(l->fontMetrics().elidedText(text, Qt::ElideRight, l->width()));
    l->setToolTip(l->text() == text ? QString() : text);
}

void TRegTodayModFra::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    setMask(Gui::roundRegion(0, 0, width(), height(), 10));
}
