#include "admin/AdminGui.h"

#include "core/AppSetup.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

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
    auto *sg = new QTableWidget(1, int(titles.size()), parent);
    sg->setObjectName(QString::fromLatin1(name));
    sg->setHorizontalHeaderLabels(titles);
    sg->verticalHeader()->hide();
    sg->verticalHeader()->setDefaultSectionSize(26);
    sg->horizontalHeader()->setHighlightSections(false);
    sg->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    sg->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                       | QAbstractItemView::AnyKeyPressed
                                 : QAbstractItemView::NoEditTriggers);
    sg->setSelectionBehavior(editable ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    sg->setSelectionMode(QAbstractItemView::SingleSelection);
    sg->setWordWrap(false);
    for (int c = 0; c < widths.size() && c < sg->columnCount(); ++c)
        sg->setColumnWidth(c, widths.at(c));
    return sg;
}

QString cell(const QTableWidget *sg, int row, int col)
{
    const QTableWidgetItem *it = sg ? sg->item(row, col) : nullptr;
    return it ? it->text() : QString();
}

void setCell(QTableWidget *sg, int row, int col, const QString &text, bool editable)
{
    QTableWidgetItem *it = sg->item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        if (!editable)
            it->setFlags(it->flags() & ~Qt::ItemIsEditable);
        sg->setItem(row, col, it);
    }
    it->setText(text);
}

void commitEditor(QTableWidget *sg)
{
    QWidget *focus = QApplication::focusWidget();
    if (sg && focus && sg->viewport()->isAncestorOf(focus))
        sg->setCurrentIndex(QModelIndex()); // a change of the current cell commits its editor
}

void applyWidths(QTableWidget *sg, const QString &key)
{
    TMainWinFrm::SetSgCol(Settings(AppSetup::programDir()).colWidths(key), sg);
}

Busy::Busy()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

Busy::~Busy()
{
    QApplication::restoreOverrideCursor();
}

} // namespace AdminGui
