#include "pharmacy/PharmacyGrid.h"

#include "core/AppSetup.h"
#include "core/Clock.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/Settings.h"
#include "core/ToExcel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableWidget>

namespace PharmacyGrid {

QTableWidget *make(QWidget *parent, const char *name, const QStringList &titles, const QList<int> &widths, int columns,
                   bool editable)
{
    auto *sg = new QTableWidget(1, columns, parent);
    sg->setObjectName(QString::fromLatin1(name));
    QStringList labels = titles;
    while (labels.size() < columns)
        labels << QString();
    sg->setHorizontalHeaderLabels(labels);
    sg->verticalHeader()->hide();
    sg->verticalHeader()->setDefaultSectionSize(26);
    sg->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    sg->setSelectionBehavior(editable ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    sg->setSelectionMode(QAbstractItemView::SingleSelection);
    sg->setWordWrap(false);
    sg->horizontalHeader()->setHighlightSections(false);
    sg->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    sg->horizontalHeader()->setStretchLastSection(false);
    for (int c = 0; c < columns; ++c) {
        if (c < widths.size())
            sg->setColumnWidth(c, widths.at(c));
        else
            sg->setColumnHidden(c, true);
    }
    return sg;
}

QString cell(const QTableWidget *sg, int row, int col)
{
    const QTableWidgetItem *it = sg ? sg->item(row, col) : nullptr;
    return it ? it->text() : QString();
}

void setCell(QTableWidget *sg, int row, int col, const QString &text)
{
    if (QTableWidgetItem *it = sg->item(row, col))
        it->setText(text);
    else
        sg->setItem(row, col, new QTableWidgetItem(text));
}

void setRow(QTableWidget *sg, int row, const QStringList &texts, int from)
{
    for (int i = 0; i < texts.size(); ++i)
        setCell(sg, row, from + i, texts.at(i));
}

void clear(QTableWidget *sg)
{
    // Removing the rows drops their items at once; emptying cell by cell costs a signal per cell.
    sg->setRowCount(0);
    sg->setRowCount(1);
}

void fill(QTableWidget *sg, const QList<QStringList> &rows, int extra)
{
    sg->setRowCount(0);
    sg->setRowCount(qMax(1, int(rows.size()) + extra));
    {
        // One repaint after the last cell instead of a change signal per cell.
        const QSignalBlocker quiet(sg->model());
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList &texts = rows.at(r);
            for (int c = 0; c < texts.size(); ++c)
                if (!texts.at(c).isEmpty())
                    sg->setItem(r, c, new QTableWidgetItem(texts.at(c)));
        }
    }
    sg->viewport()->update();
}

void setRows(QTableWidget *sg, int rows)
{
    sg->setRowCount(qMax(1, rows));
}

int currentRow(const QTableWidget *sg)
{
    return sg ? sg->currentRow() : -1;
}

void applyWidths(QTableWidget *sg, const QString &key)
{
    // A set.ini that cannot be read leaves the widths as built.
    TMainWinFrm::SetSgCol(Settings(AppSetup::programDir()).colWidths(key), sg);
}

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

Busy::Busy()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

Busy::~Busy()
{
    QApplication::restoreOverrideCursor();
}

QList<QStringList> visibleRows(const QTableWidget *sg)
{
    QList<int> cols;
    for (int c = 0; c < sg->columnCount(); ++c)
        if (!sg->isColumnHidden(c))
            cols << c;
    QList<QStringList> rows;
    QStringList title;
    for (int c : cols) {
        const QTableWidgetItem *h = sg->horizontalHeaderItem(c);
        title << (h ? h->text() : QString());
    }
    rows << title;
    for (int r = 0; r < sg->rowCount(); ++r) {
        QStringList row;
        for (int c : cols)
            row << cell(sg, r, c);
        rows << row;
    }
    return rows;
}

void exportGrid(const QTableWidget *sg, const QString &what)
{
    const QString name = Clock::today().toString(QStringLiteral("yyyyMMdd")) + what + QStringLiteral(".xlsx");
    ExcelExport::exportRows(name, visibleRows(sg), [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

} // namespace PharmacyGrid
