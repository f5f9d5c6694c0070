#include "core/Icons.h"

#include <QApplication>
#include <QtTest>

// Every icon name the forms use must find a picture: a missing one would leave a blank button.
class TestIcons : public QObject {
    Q_OBJECT
private slots:
    void namesResolve_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *n : {"vorn-logo", "document-save", "edit-delete", "list-add", "edit-find", "go-next",
                              "go-previous", "document-print", "window-close", "view-refresh", "user-identity", "help-contextual"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void namesResolve()
    {
        QFETCH(QString, name);
        QVERIFY2(Gui::hasIcon(name), qPrintable(name));
        QVERIFY(!Gui::iconPixmap(name, 24).isNull());
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
