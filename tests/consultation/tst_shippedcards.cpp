// The shipped knowledge as the result column shows it: a card's formula links keep the cautions the
// knowledge stores whoever the patient is, and a children's version is told apart from the adult formula
// of the same name on the card, in the proposal list and in the formula window's caption.
#include "common/DemoDb.h"
#include "common/TestInstall.h"
#include "consultation/AiRun.h"
#include "core/FieldCipher.h"
#include "prescriptions/PreLogic.h"

#include <QRegularExpression>
#include <QtTest>

using namespace AiRun;

namespace {
const QString kKey = QString::fromLatin1(TestInstall::Key);
const QString kChild = QStringLiteral("（小儿）");

struct Record {
    QString name;
    QString taboo;
};
// The formula records of a syndrome's formula list, read apart from the card's own parser: the name and
// the caution text with its blanks dropped.
QList<Record> records(const QString &pre)
{
    static const QRegularExpression re(QStringLiteral("\"name\":\"([^\"]*)\".*?\"taboo\":\"([^\"]*)\""));
    QList<Record> out;
    for (auto it = re.globalMatch(pre); it.hasNext();) {
        const auto m = it.next();
        QString taboo = m.captured(2);
        taboo.remove(QLatin1Char(' '));
        out << Record{m.captured(1), taboo.replace(QStringLiteral("\r\n"), QStringLiteral("|"))};
    }
    return out;
}
} // namespace

class TestShippedCards : public QObject {
    Q_OBJECT

    FieldCipher m_cipher{kKey};
    QList<TIll> m_syns;
    QList<QPair<QString, PreHerbGrpRow>> m_proposals; // primary symptom id, row
    QList<QPair<QString, QString>> m_formulas; // name, composition

private slots:
    void initTestCase()
    {
        testsupport::DemoDb ai(QStringLiteral("remote_ai_tcm"), m_cipher);
        QVERIFY2(ai.error().isEmpty(), qPrintable(ai.error()));
        for (const auto &r : ai.rows(QStringLiteral("SELECT Name, Pre FROM syn WHERE IsOpen = 1 ORDER BY id"))) {
            TIll ill;
            ill.Name = r.value(0).toString();
            ill.Pre = r.value(1).toString();
            m_syns << ill;
        }
        QVERIFY(m_syns.size() >= 40);
        for (const auto &r : ai.rows(QStringLiteral("SELECT id, symId, type, ids, idsNum, taboo, herIds, pre, syn "
                                                    "FROM pre_herb_grp ORDER BY symLen DESC, id"))) {
            PreHerbGrpRow p;
            p.id = r.value(0).toString();
            p.type = r.value(2).toInt();
            p.ids = r.value(3).toString();
            p.idsNum = r.value(4).toString();
            p.taboo = r.value(5).toString();
            p.herIds = r.value(6).toString();
            p.pre = r.value(7).toString();
            p.syn = r.value(8).toString();
            m_proposals << qMakePair(r.value(1).toString(), p);
        }
        testsupport::DemoDb loc(QStringLiteral("loc"), m_cipher);
        QVERIFY2(loc.error().isEmpty(), qPrintable(loc.error()));
        for (const auto &r : loc.rows(QStringLiteral("SELECT name, herbIds FROM pre"))) {
            bool ok = false;
            const QString herbs = m_cipher.DeCrypt(r.value(1).toString(), &ok);
            QVERIFY(ok);
            m_formulas << qMakePair(r.value(0).toString(), herbs);
        }
    }

    // Every card shows its formulas' cautions as stored: a man, a child, a girl of 12 and a woman of 70
    // are told of pregnancy as a woman of 30 is.
    void cautionsAsStored_data()
    {
        QTest::addColumn<QString>("codes");
        QTest::newRow("woman of 30") << "01295,01084";
        QTest::newRow("man of 40") << "01294,01084";
        QTest::newRow("boy of 8") << "01294,01293";
        QTest::newRow("girl of 12") << "01295,01293";
        QTest::newRow("girl of 3") << "01295,01292";
        QTest::newRow("woman of 70") << "01295,00997";
    }
    void cautionsAsStored()
    {
        QFETCH(QString, codes);
        int pregnancy = 0;
        int wutou = 0;
        for (const TIll &ill : std::as_const(m_syns)) {
            const SynCard card = SetName(ill, codes);
            const QList<Record> stored = records(ill.Pre);
            for (int j = 0; j < 3 && j < stored.size(); ++j) {
                QVERIFY2(card.Links[j], qPrintable(ill.Name));
                QCOMPARE(card.Links[j]->taboo, stored[j].taboo);
                if (card.Links[j]->taboo.contains(QStringLiteral("孕妇")))
                    ++pregnancy;
                // 制川乌 is forbidden in pregnancy: its formula's link says so in the same word.
                if (stored[j].name == QStringLiteral("乌头汤")) {
                    ++wutou;
                    QVERIFY2(card.Links[j]->taboo.contains(QStringLiteral("孕妇禁用（含制川乌）")), qPrintable(card.Links[j]->taboo));
                }
            }
        }
        QVERIFY(pregnancy >= 10);
        QVERIFY(wutou >= 1);
    }

    // A card holding a formula and its children's version shows two names, the children's with its marker,
    // and hands the marked name to the formula window.
    void childVersionOnCards()
    {
        QStringList marked;
        for (const TIll &ill : std::as_const(m_syns)) {
            const SynCard card = SetName(ill, QStringLiteral("01294,01293"));
            const QList<Record> stored = records(ill.Pre);
            QStringList shown;
            for (int j = 0; j < 3 && j < stored.size(); ++j) {
                const QString name = card.Links[j]->name;
                QVERIFY2(!shown.contains(name), qPrintable(ill.Name + QLatin1Char(' ') + name));
                shown << name;
                QCOMPARE(name.endsWith(kChild), stored[j].name.contains(kChild));
                if (name.endsWith(kChild)) {
                    QCOMPARE(name, stored[j].name);
                    QCOMPARE(CardLinkArgs(card, j)->preName, name);
                    marked << name;
                }
            }
        }
        for (const char *name : {"荆防败毒散", "止嗽散", "桑菊饮", "参苓白术散", "葛根芩连汤"})
            QVERIFY2(marked.contains(QString::fromUtf8(name) + kChild), name);
    }

    // A child's proposal list shows the children's version with its marker and opens it under that name.
    void childVersionInProposals()
    {
        const PreRowSource shared = [this](const QString &primaryId) -> std::optional<QList<PreHerbGrpRow>> {
            QList<PreHerbGrpRow> rows;
            for (const auto &[symId, r] : std::as_const(m_proposals))
                if (symId.toInt() == primaryId.toInt())
                    rows << r;
            return rows;
        };
        int seen = 0;
        for (const auto &[symId, r] : std::as_const(m_proposals)) {
            if (!r.pre.endsWith(kChild) || r.type < 8)
                continue;
            // A boy of 8 with every finding the row asks for.
            QStringList codes{QStringLiteral("01294"), QStringLiteral("01293")};
            for (const QString &id : r.ids.split(QRegularExpression(QStringLiteral("[^0-9]+")), Qt::SkipEmptyParts))
                codes << id.rightJustified(5, QLatin1Char('0'));
            PreProposals out;
            GetHerbGrp(symId, codes.join(QLatin1Char(',')), shared, out);
            bool found = false;
            for (const PreRow &row : out.rows()) {
                if (row.SynId != r.id)
                    continue;
                found = true;
                QVERIFY2(row.Caption.startsWith(r.pre + QLatin1Char(' ')), qPrintable(row.Caption));
                QCOMPARE(PreRowArgs(row, QString()).preName, r.pre);
            }
            // An adult formula of the same name is never shown for a child beside it.
            for (const PreRow &row : out.rows())
                QVERIFY2(!row.Caption.startsWith(r.pre.chopped(kChild.size()) + QLatin1Char(' ')), qPrintable(row.Caption));
            seen += found ? 1 : 0;
        }
        QVERIFY(seen >= 5);
    }

    // The formula window's caption and reference link keep the marker: "止嗽散（小儿）(7味/…克)".
    void childVersionInTheFormulaWindow()
    {
        int seen = 0;
        for (const auto &[name, herbs] : std::as_const(m_formulas)) {
            if (!name.endsWith(kChild))
                continue;
            PreLogic::ChipSet chips;
            chips.SetPreItem(herbs);
            QVERIFY2(chips.count() > 0, qPrintable(name));
            QVERIFY2(chips.caption(name).startsWith(name + QStringLiteral("(") + QString::number(chips.count()) + QStringLiteral("味/")),
                     qPrintable(chips.caption(name)));
            QCOMPARE(PreLogic::RefLinkName(name), name);
            ++seen;
        }
        QVERIFY(seen >= 5);
        // An adult name stays as it was cut.
        QCOMPARE(PreLogic::CaptionName(QStringLiteral("六味地黄丸（小儿药证直诀）")), QStringLiteral("六味地黄丸"));
        QCOMPARE(CutName(QStringLiteral("六味地黄丸 （小儿药证直诀）")), QStringLiteral("六味地黄丸 "));
    }
};

QTEST_GUILESS_MAIN(TestShippedCards)
#include "tst_shippedcards.moc"
