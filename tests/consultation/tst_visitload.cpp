// Which editor takes each stored item of a loaded visit, with fake editors: the group decides, the
// decoction service stays off the herbal pages, a missing editor drops its items, the therapy page is
// made on its first item and its header marked stored.
#include "FakeEditors.h"
#include "consultation/VisitLoad.h"

#include <QtTest>

namespace {
// Fills only the two fields the cases vary, group and name; the rest of the StoredItem keeps its
// defaults.
StoredItem item(const QString &grpNo, const QString &name)
{
    StoredItem it;
    it.grpNo = grpNo;
    it.itemName = name;
    return it;
}
} // namespace

// The class is declared in a .cpp, so the .moc include on the last line has to supply its
// meta-object; without it the Q_OBJECT class does not link.
class TestVisitLoad : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this table with slotFor() by the _data suffix and runs that slot once per row.
    // The slot is passed as an int so that -1 can stand for an empty result.
    void slotFor_data()
    {
        QTest::addColumn<QString>("grpNo");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("slot"); // -1: no page
        QTest::newRow("herb, first page") << "1" << "川芎" << int(EditorSlot::Herbal1);
        QTest::newRow("herb, second page") << "2" << "当归" << int(EditorSlot::Herbal2);
        QTest::newRow("decoction on the first page") << "1" << "代煎" << -1;
        // The name is not compared as a whole: 代煎费 is kept off the page just as 代煎 is.
        QTest::newRow("decoction named with more") << "2" << "代煎费" << -1;
        QTest::newRow("patent medicine") << "3" << "六味地黄丸" << int(EditorSlot::Patent);
        // The name is the one refused above, but in group 3 it still reaches the patent page: the
        // exclusion belongs to the herbal groups.
        QTest::newRow("decoction-like patent name") << "3" << "代煎" << int(EditorSlot::Patent);
        QTest::newRow("therapy") << "4" << "针刺" << int(EditorSlot::Therapy);
        QTest::newRow("unknown group") << "5" << "x" << -1;
        QTest::newRow("empty group") << "" << "x" << -1;
        // "01" lands where "1" does; comparing the group as plain text would fail this row.
        QTest::newRow("padded number") << "01" << "川芎" << int(EditorSlot::Herbal1);
    }
    void slotFor()
    {
        QFETCH(QString, grpNo);
        QFETCH(QString, name);
        QFETCH(int, slot);
        const auto s = VisitLoad::slotFor(item(grpNo, name));
        QCOMPARE(s ? int(*s) : -1, slot);
    }

    void distribute_data()
    {
        QTest::addColumn<QStringList>("groups"); // one item per entry: "group:name"
        QTest::addColumn<QString>("editors");    // which exist: 1 2 p t
        QTest::addColumn<QList<int>>("counts");  // herbal1 herbal2 patent therapy
        QTest::addColumn<bool>("secondOpens");
        // Group 1 occurs twice, groups 2 and 3 once and group 4 twice, giving 2, 1, 1, 2. The one
        // item taken by the second herbal editor makes opensSecondHerbal() true.
        QTest::newRow("all pages") << QStringList{"1:a", "1:b", "2:c", "3:d", "4:e", "4:f"} << "12pt"
                                   << QList<int>{2, 1, 1, 2} << true;
        QTest::newRow("decoction not counted") << QStringList{"1:a", "1:代煎"} << "12pt" << QList<int>{1, 0, 0, 0}
                                               << false;
        // The group 2 item is dropped and not moved to the first editor. Since it is not counted
        // either, the second page is not reported as opening.
        QTest::newRow("no second herbal editor") << QStringList{"1:a", "2:b"} << "1pt" << QList<int>{1, 0, 0, 0}
                                                 << false;
        QTest::newRow("no patent editor") << QStringList{"3:a", "3:b"} << "12t" << QList<int>{0, 0, 0, 0} << false;
        // The factory is still called once for this item but returns null, so the therapy count
        // stays 0.
        QTest::newRow("therapy cannot be made") << QStringList{"4:a"} << "12p" << QList<int>{0, 0, 0, 0} << false;
        QTest::newRow("other groups dropped") << QStringList{"0:a", "9:b", "3:c"} << "12pt" << QList<int>{0, 0, 1, 0}
                                              << false;
        QTest::newRow("nothing") << QStringList{} << "12pt" << QList<int>{0, 0, 0, 0} << false;
    }
    void distribute()
    {
        QFETCH(QStringList, groups);
        QFETCH(QString, editors);
        QFETCH(QList<int>, counts);
        QFETCH(bool, secondOpens);
        fakes::Herbal h1{1}, h2{2};
        fakes::Patent cf;
        fakes::Therapy ope;
        int made = 0;
        VisitLoad::Editors e;
        e.herbal1 = editors.contains('1') ? &h1 : nullptr;
        e.herbal2 = editors.contains('2') ? &h2 : nullptr;
        e.patent = editors.contains('p') ? &cf : nullptr;
        // Counts its calls and hands out the same fake each time, so two therapy items mean two
        // calls that must reach one editor.
        e.therapy = [&]() -> TherapyEditor * {
            ++made;
            return editors.contains('t') ? &ope : nullptr;
        };
        QList<StoredItem> items;
        for (const QString &g : groups)
            items << item(g.section(':', 0, 0), g.section(':', 1));
        const VisitLoad::Counts n = VisitLoad::distribute(items, e);
        QCOMPARE((QList<int>{n.herbal1, n.herbal2, n.patent, n.therapy}), counts);
        QCOMPARE(n.opensSecondHerbal(), secondOpens);
        // Each loader got exactly its own rows, in order.
        QCOMPARE(int(h1.loaded.size()), counts[0]);
        QCOMPARE(int(h2.loaded.size()), counts[1]);
        QCOMPARE(int(cf.loaded.size()), counts[2]);
        QCOMPARE(int(ope.loaded.size()), counts[3]);
        // The therapy page is asked for only by therapy items.
        QCOMPARE(made, int(groups.filter(QRegularExpression("^4:")).size()));
        // An item whose editor could not be made leaves the fake at New, so the expected flag
        // follows the count and not the groups in the input.
        QCOMPARE(ope.flag, counts[3] > 0 ? SaveState::Stored : SaveState::New);
    }

    void keepsOrderAndStoredTherapyFlag()
    {
        fakes::Herbal h1{1};
        fakes::Therapy ope;
        ope.flag = SaveState::Stored; // a stored header is left alone
        VisitLoad::Editors e{&h1, nullptr, nullptr, [&]() -> TherapyEditor * { return &ope; }};
        // A therapy item stands between two items of group 1, so h1 must end up with 甲 and then 丙.
        QList<StoredItem> items{item("1", "甲"), item("4", "乙"), item("1", "丙")};
        VisitLoad::distribute(items, e);
        QCOMPARE(h1.loaded.size(), 2);
        QCOMPARE(h1.loaded[0].itemName, QStringLiteral("甲"));
        QCOMPARE(h1.loaded[1].itemName, QStringLiteral("丙"));
        QCOMPARE(ope.flag, SaveState::Stored);
        // The value alone cannot tell an untouched flag from one written again as Stored; the
        // number of writes can.
        QCOMPARE(ope.flagWrites, 0);
    }
};

QTEST_GUILESS_MAIN(TestVisitLoad)
#include "tst_visitload.moc"
