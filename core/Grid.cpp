#include "core/Grid.h"

#include "core/AppSetup.h"
#include "core/Clock.h"
#include "core/MainWin.h"
#include "core/Settings.h"
#include "core/ToExcel.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>

namespace Grid {

QTableWidget *make(QWidget *parent, const char *name, const QStringList &titles, const QList<int> &widths, int columns,
                   QAbstractItemView::EditTriggers edit)
{
    auto *sg = new QTableWidget(1, columns, parent);
    sg->setObjectName(QString::fromLatin1(name));
    QStringList labels = titles;
    while (labels.size() < columns)
        labels << QString();
    sg->setHorizontalHeaderLabels(labels);
    sg->verticalHeader()->hide();
    sg->verticalHeader()->setDefaultSectionSize(26);
    sg->setEditTriggers(edit);
    sg->setSelectionBehavior(edit == kReadOnly ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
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

void setCell(QTableWidget *sg, int row, int col, const QString &text, bool editable)
{
    if (QTableWidgetItem *it = sg->item(row, col)) {
        it->setText(text);
        return;
    }
    auto *it = new QTableWidgetItem(text);
    if (!editable)
        it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    sg->setItem(row, col, it);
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

void commitEditor(QTableWidget *sg)
{
    QWidget *focus = QApplication::focusWidget();
    if (sg && focus && sg->viewport()->isAncestorOf(focus))
        sg->setCurrentIndex(QModelIndex()); // a change of the current cell commits its editor
}

void applyWidths(QTableWidget *sg, const QString &key)
{
    // A set.ini that cannot be read leaves the widths as built.
    TMainWinFrm::SetSgCol(Settings(AppSetup::programDir()).colWidths(key), sg);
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

} // namespace Grid
