#pragma once
// Helpers of the tests that open forms; the widget-free ones are in SourceTree.h.
#include "SourceTree.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QPixmap;
class QTableWidget;
class RecordingInteraction;
class QTemporaryFile;
class QWidget;

namespace testsupport {
// A left click in the middle of the widget.
void click(QWidget *w);
// The text of a grid's cell; empty when the cell has no item.
QString cellText(const QTableWidget *grid, int row, int col);
// Types the text into the widget that has the keyboard there: ASCII as keys, other characters (full-width
// digits, Chinese) as an input method commits them.
void typeText(QWidget *w, const QString &text);
// A double click in the middle of the widget.
void doubleClick(QWidget *w);
// Registers a bare page for each main-window sheet page whose subsystem has no form in this build,
// so tests of the shell can open every sheet; real pages registered earlier are kept.
void stubMissingSheetPages();
// Every folder's pages, as the program's main registers them.
void registerAllPages();
// True when the picture has at least minPixels clearly drawn (not transparent) pixels.
bool drawnPixels(const QPixmap &pm, int minPixels = 1);
// Problems of the visible widgets under root, as a 1366 x 768 screen shows them: a window larger than the
// screen, texts cut off, controls outside their parent or their window, two inputs on top of each other,
// a grid column that can be neither seen nor scrolled to, a single character where a picture belongs
// (words: one-character texts that are words, such as 男 and 女).
QStringList layoutProblems(QWidget *root, const QStringList &words = {});
// Before the QApplication: an offscreen platform shows a 1366 x 768 screen instead of its 800 x 600. The
// returned file holds the screen's description and must live as long as the application.
QTemporaryFile *useLaptopScreen();
// A widget (or timer, menu) under root by its objectName; null when there is none.
template <class T = QWidget>
T *child(const QObject &root, const char *name)
{
    return root.findChild<T *>(QString::fromLatin1(name));
}
// Saves a grab of the widget when VORN_GRAB_DIR names a folder (for looking at forms by eye).
void grabIfAsked(QWidget *w, const QString &name);
// True when every question recorded had 否 as its default button (none asked: true).
bool questionsDefaultNo(const RecordingInteraction &r);
}
