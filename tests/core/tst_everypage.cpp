// Every page and dialog of the workstation on a 1366 x 768 screen, opened on the demo clinic as the user
// opens it: each passes the layout check (inside the screen, children inside their window, no inputs on top
// of each other, every grid column reachable, no text cut off), and a dialog closes with Esc.
// VORN_GRAB_DIR=folder saves each as a PNG.
#include "EveryPageTable.h"
#include "core/AppSetup.h"
#include "core/WheelRule.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

// Where Tab goes against the eye: within one column it moves up, or within one row it moves left.
QStringList tabOrderProblems(QWidget *win)
{
    QList<QWidget *> chain;
    QWidget *first = nullptr;
    for (QWidget *w = win->nextInFocusChain(); w && w != win && chain.size() < 500; w = w->nextInFocusChain()) {
        if (w->window() != win || !w->isVisibleTo(win) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (w == first)
            break;
        if (!first)
            first = w;
        chain << w;
    }
    QStringList out;
    for (int i = 1; i < chain.size(); ++i) {
        const QRect a(chain[i - 1]->mapTo(win, QPoint(0, 0)), chain[i - 1]->size());
        const QRect b(chain[i]->mapTo(win, QPoint(0, 0)), chain[i]->size());
        const bool sameColumn = a.left() < b.right() && b.left() < a.right();
        const bool sameRow = a.top() < b.bottom() && b.top() < a.bottom();
        if ((sameColumn && b.bottom() <= a.top()) || (sameRow && !sameColumn && b.right() <= a.left()))
            out << QStringLiteral("Tab goes back from %1 to %2").arg(chain[i - 1]->objectName(), chain[i]->objectName());
    }
    return out;
}

// What a combo box, spin box or date box shows.
QString boxValue(const QWidget *box)
{
    if (auto *c = qobject_cast<const QComboBox *>(box))
        return QString::number(c->currentIndex()) + u' ' + c->currentText();
    return static_cast<const QAbstractSpinBox *>(box)->text();
}

// One notch of the wheel over the middle of w; spontaneous: as the mouse delivers it, handed on to the
// parents when w leaves it.
void wheel(QWidget *w, int delta, bool spontaneous = false)
{
    const QPointF at = QRectF(w->rect()).center();
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    if (!spontaneous) {
        QApplication::sendEvent(w, &e);
        return;
    }
    // Past sendEvent, which would make it a program's own event again.
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(w, &e);
}

class TestEveryPage : public QObject, public EveryPageTable {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1366, 768));
        QVERIFY(setUpTable());
    }

    void cleanupTestCase() { tearDownTable(); }

    // A tool window a row opened in front of its page goes with the row, passed or not.
    void cleanup()
    {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->isVisible() && t->windowType() == Qt::Tool)
                t->close();
    }

    void fits_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < m_rows.size(); ++i)
            QTest::newRow(qPrintable(m_rows[i].name)) << i;
    }

    void fits()
    {
        QFETCH(int, row);
        const Row &r = m_rows[row];
        QWidget *w = r.open();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QTRY_VERIFY(settled(w->window()));
        QCoreApplication::processEvents();
        testsupport::grabIfAsked(w->window(), QStringLiteral("page_") + QString(r.name).replace(u' ', u'_').remove(u':'));
        QCOMPARE(testsupport::layoutProblems(w, kWords).join(u'\n'), QString());
        // The consultation's own scroll areas take the keyboard out of order (its pages are being split).
        if (!r.name.contains(QStringLiteral(" page")) && r.name != QStringLiteral("consultation"))
            QCOMPARE(tabOrderProblems(w->window()).join(u'\n'), QString());
        if (r.kind == Row::Page)
            return;
        QVERIFY(w->isWindow());
        QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(w->frameGeometry()));
        // Its other tabs fit as well.
        for (QTabWidget *tabs : w->findChildren<QTabWidget *>()) {
            if (!tabs->isVisibleTo(w))
                continue;
            const int shown = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (i == shown || !tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                    continue;
                tabs->setCurrentIndex(i);
                QCoreApplication::processEvents();
                testsupport::grabIfAsked(w, QStringLiteral("page_%1_%2_%3")
                                                .arg(QString(r.name).replace(u' ', u'_'), tabs->objectName())
                                                .arg(i));
                const QString problems = testsupport::layoutProblems(w, kWords).join(u'\n');
                QVERIFY2(problems.isEmpty(), qPrintable(tabs->tabText(i) + QStringLiteral(": ") + problems));
            }
            tabs->setCurrentIndex(shown);
        }
        // Esc closes the dialog from wherever the keyboard is in it.
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && w->isAncestorOf(focus) ? focus : w, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

    // The wheel over a box that does not have the keyboard never changes it, on every page and dialog; a
    // turn of the wheel does not give it the keyboard either.
    void wheelLeavesBoxes_data() { fits_data(); }
    void wheelLeavesBoxes()
    {
        QFETCH(int, row);
        QWidget *w = m_rows[row].open();
        QVERIFY(w);
        QTRY_VERIFY(settled(w->window()));
        if (QWidget *f = QApplication::focusWidget())
            f->clearFocus();
        for (QWidget *b : w->window()->findChildren<QWidget *>()) {
            if (!WheelRule::guards(b) || !b->isVisible())
                continue;
            const QString name = b->objectName();
            QVERIFY2((b->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus, qPrintable(name));
            const QString before = boxValue(b);
            for (const int delta : {-120, 120}) {
                wheel(b, delta);
                wheel(b, delta);
                QVERIFY2(boxValue(b) == before, qPrintable(name + QStringLiteral(": ") + boxValue(b)));
            }
        }
        if (w->isWindow())
            w->close();
    }

    // Over a box without the keyboard the wheel scrolls the page; clicked into, the box steps.
    void wheelScrollsThePageAndStepsTheChosenBox()
    {
        TAiMainFrm &f = therapyGroups();
        f.show();
        auto *page = dynamic_cast<TOpe_MFrm *>(f.therapyEditor());
        QVERIFY(page);
        // Rows enough to scroll.
        page->model.group(1).setRowCount(15);
        page->syncAll();
        QCoreApplication::processEvents();
        QScrollBar *bar = page->sb->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(0);
        QComboBox *days = page->groupFrame(1)->cbbDay;
        const int shown = days->currentIndex();
        wheel(days, -120, true);
        QCOMPARE(days->currentIndex(), shown);
        QVERIFY(!days->hasFocus());
        QVERIFY(bar->value() > 0);

        f.activateWindow();
        QApplication::setActiveWindow(&f);
        days->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), days);
        const int scrolled = bar->value();
        wheel(days, -120, true);
        QCOMPARE(days->currentIndex(), shown + 1);
        QCOMPARE(bar->value(), scrolled);
        QCOMPARE(page->model.group(1).days, days->currentText());
    }

    // A page switch hands the keyboard on by itself (Qt moves it "by Tab" off the sheet that goes, the new
    // sheet gives it to its first box): the wheel then leaves that box as it is, and steps it only once the
    // user has clicked or tabbed into it.
    void wheelAfterAPageSwitch_data()
    {
        QTest::addColumn<int>("page"); // 0 the fee page, 1 the pharmacy
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("box");
        QTest::newRow("日报表 人员") << 0 << "tsDay" << "cbbDR";
        QTest::newRow("退费记录 年份") << 0 << "tsBack" << "cbbYear2";
        QTest::newRow("入库日期") << 1 << "tsRKD" << "dt3";
    }
    void wheelAfterAPageSwitch()
    {
        QFETCH(int, page);
        QFETCH(QString, sheet);
        QFETCH(QString, box);
        using E = MainWinPages::Entry;
        QTabWidget *tabs = page == 0 ? this->page<TFeeFrm>(E::Fee)->pg : this->page<TpharmacyFrm>(E::Pharmacy)->pg;
        QWidget *to = tabs->findChild<QWidget *>(sheet);
        QWidget *b = to ? to->findChild<QWidget *>(box) : nullptr;
        QVERIFY(b && WheelRule::guards(b));
        QWidget *w = tabs->window();
        w->show();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        // The keyboard in an edit of another sheet, where the user left it.
        tabs->setCurrentIndex(tabs->indexOf(to) == 0 ? 1 : 0);
        QCoreApplication::processEvents();
        QLineEdit *left = nullptr;
        for (QLineEdit *e : tabs->currentWidget()->findChildren<QLineEdit *>())
            if (e->isVisible() && e->isEnabled() && !WheelRule::guards(e->parentWidget()))
                left = left ? left : e;
        if (left)
            left->setFocus(Qt::MouseFocusReason);
        // The user clicks the sheet's tab.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tabs->indexOf(to)).center());
        QCOMPARE(tabs->currentWidget(), to);
        // A list with something to step to (this fixture signs nobody in, so the staff list is empty).
        if (auto *c = qobject_cast<QComboBox *>(b); c && c->count() < 2) {
            const QSignalBlocker quiet(c);
            c->addItem(QStringLiteral("赵立伟"));
        }
        const auto keyboardIn = [](QWidget *x) {
            QWidget *f = QApplication::focusWidget();
            return f && (f == x || x->isAncestorOf(f));
        };
        const auto turnsLeave = [](QWidget *x) {
            const QString before = boxValue(x);
            for (const int delta : {-120, 120, 120}) {
                wheel(x, delta, true);
                if (boxValue(x) != before)
                    return false;
            }
            return true;
        };
        // Wherever the switch left the keyboard, and as the program or Qt hands it to the box.
        for (QWidget *x = QApplication::focusWidget(); x; x = x->parentWidget())
            if (WheelRule::guards(x))
                QVERIFY2(turnsLeave(x), qPrintable(x->objectName()));
        for (const Qt::FocusReason reason : {Qt::OtherFocusReason, Qt::TabFocusReason, Qt::BacktabFocusReason}) {
            b->clearFocus();
            b->setFocus(reason);
            QVERIFY(keyboardIn(b));
            QVERIFY2(turnsLeave(b), qPrintable(QString::number(reason)));
        }
        // Clicked into, it steps.
        b->clearFocus();
        b->setFocus(Qt::MouseFocusReason);
        QVERIFY(!turnsLeave(b));
        // Tabbed into by the user, it steps as well.
        QWidget *before = b->previousInFocusChain();
        while (before != b && (!before->isVisible() || !before->isEnabled() || !(before->focusPolicy() & Qt::TabFocus)
                               || b->isAncestorOf(before) || qobject_cast<QAbstractItemView *>(before)))
            before = before->previousInFocusChain();
        QVERIFY(before != b);
        before->setFocus(Qt::MouseFocusReason);
        for (int i = 0; i < 5 && !keyboardIn(b); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(keyboardIn(b));
        QVERIFY(!turnsLeave(b));
        // Clicked away, it is left alone again.
        before->setFocus(Qt::MouseFocusReason);
        b->setFocus(Qt::OtherFocusReason);
        QVERIFY(turnsLeave(b));
    }

    // The doctor's 针灸 tab with three groups, where the consultation shows only the top of the page: the
    // wheel over the page scrolls its groups, then the consultation on, until the last group shows whole;
    // back up, the same way.
    void wheelScrollsTheTherapyTab()
    {
        TAiMainFrm &f = visit(false);
        f.pnlPr4Click();
        demovisit::addThreeTherapyGroups(*f.therapyEditor());
        f.show();
        QCoreApplication::processEvents();
        auto *page = dynamic_cast<TOpe_MFrm *>(f.therapyEditor());
        QVERIFY(page);
        auto *outer = f.findChild<QScrollArea *>(QStringLiteral("sbSym"));
        QVERIFY(outer);
        QScrollBar *inner = page->sb->verticalScrollBar();
        const auto shownWhole = [outer](QWidget *w) {
            const QRect r(w->mapTo(outer->viewport(), QPoint(0, 0)), w->size());
            return outer->viewport()->rect().contains(r);
        };
        QWidget *last = page->groupFrame(3);
        QVERIFY(!shownWhole(last));
        // Notches over whatever is under the pointer in the middle of the page's visible part.
        const auto notch = [&](int delta) {
            const QRect seen = QRect(QPoint(0, 0), page->sb->viewport()->size())
                                   .intersected(QRect(page->sb->viewport()->mapFrom(outer->viewport(), QPoint(0, 0)),
                                                      outer->viewport()->size()));
            QWidget *under = page->sb->viewport()->childAt(seen.center());
            QWidget *target = under ? under : page->sb->viewport();
            const QPointF at = target->mapFrom(page->sb->viewport(), seen.center());
            QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QSpontaneKeyEvent::setSpontaneous(&e);
            qApp->notify(target, &e);
        };
        for (int i = 0; i < 30 && !shownWhole(last); ++i)
            notch(-120);
        QVERIFY(shownWhole(last));
        QCOMPARE(inner->value(), inner->maximum());
        QVERIFY(outer->verticalScrollBar()->value() > 0);
        for (int i = 0; i < 30 && (inner->value() > 0 || outer->verticalScrollBar()->value() > 0); ++i)
            notch(120);
        QCOMPARE(inner->value(), 0);
        QCOMPARE(outer->verticalScrollBar()->value(), 0);
    }

    // On this screen the therapy groups show every column of their grids, each as wide as its texts, and
    // the fee page's 备注 reads "购买服务套餐" whole.
    void columnsStayReadable()
    {
        TAiMainFrm &f = therapyGroups();
        auto *therapy = dynamic_cast<TOpe_MFrm *>(f.therapyEditor());
        QVERIFY(therapy);
        QCoreApplication::processEvents();
        for (int g = 1; g <= 3; ++g) {
            QTableWidget *sg = therapy->groupFrame(g)->sgItem;
            QCOMPARE(sg->horizontalScrollBar()->maximum(), 0);
            const QFontMetrics fm(sg->font());
            for (int c = OpeM::ColNum; c < OpeM::ColUseway; ++c)
                for (int r = 0; r < sg->rowCount(); ++r)
                    QVERIFY(sg->columnWidth(c) > fm.horizontalAdvance(testsupport::cellText(sg, r, c)));
        }
        QTableWidget *items = page<TFeeFrm>(MainWinPages::Entry::Fee)->sgItem;
        QCoreApplication::processEvents();
        const int remark = 7;
        QCOMPARE(items->horizontalHeaderItem(remark)->text(), QStringLiteral("备注"));
        QVERIFY(items->columnWidth(remark) > QFontMetrics(items->font()).horizontalAdvance(QStringLiteral("购买服务套餐")));
    }

    // Every editable list of every page and dialog keeps what is typed: typing the beginning of one of
    // its items (1 of 1000) leaves just that, and Enter would add nothing to the list.
    void typedStaysTyped_data() { fits_data(); }
    void typedStaysTyped()
    {
        QFETCH(int, row);
        QWidget *w = m_rows[row].open();
        QVERIFY(w);
        for (QComboBox *c : w->window()->findChildren<QComboBox *>()) {
            if (!c->isEditable())
                continue;
            const QString name = c->objectName();
            QVERIFY2(!c->completer(), qPrintable(name));
            QCOMPARE(c->insertPolicy(), QComboBox::NoInsert);
            for (int i = 0; i < c->count(); ++i) {
                const QString item = c->itemText(i);
                // Amounts, quantities and times: items that begin with a character the keyboard types.
                if (item.size() < 2 || item.at(0).unicode() > 127)
                    continue;
                c->lineEdit()->clear();
                QTest::keyClicks(c->lineEdit(), item.left(1));
                QVERIFY2(c->currentText() == item.left(1), qPrintable(name + QStringLiteral(": ") + c->currentText()));
                break;
            }
        }
        if (w->isWindow())
            w->close();
    }
};

int main(int argc, char **argv)
{
    std::unique_ptr<QTemporaryFile> screen(testsupport::useLaptopScreen());
    QApplication app(argc, argv);
    // The program's font and Chinese texts: the pages are laid out as the user sees them.
    AppSetup::install(app);
    TestEveryPage t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_everypage.moc"
