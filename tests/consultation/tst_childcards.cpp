// A child reaches every syndrome of the shipped knowledge (a child's age only lowers the score of the
// adult ones): at 5 and at 10, every formula a result card or a proposal shows is a children's version
// dosed for its band, or says with its caution how a child is dosed (the age fractions), or that a child
// should not take it at all.
#include "common/TestInstall.h"
#include "consultation/AiRunReader.h"
#include "consultation/UAnalyzeShare.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace AiRun;

namespace {
const QString kChild = QStringLiteral("（小儿）");

struct Formula {
    QString name;
    QString caution;
};

QSet<QString> entries(const QString &herbs)
{
    QSet<QString> out;
    for (const QString &e : herbs.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        out << e.section(QLatin1Char(','), 0, 2);
    return out;
}
} // namespace

class TestChildCards : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestInstall> m_inst;
    QHash<QString, Formula> m_formula;           // formula id -> name and caution
    QList<std::pair<QSet<QString>, QString>> m_composition; // herb entries -> formula name
    QHash<int, QString> m_gender;                // finding id -> dictionary sex

    // How a child is dosed: a children's version's band, or the age fractions, or "not for children".
    static bool saysHowAChildIsDosed(const QString &caution)
    {
        static const QRegularExpression line(QStringLiteral("小儿[^；|]*成人量的1/\\d|小儿不宜"));
        return line.match(caution).hasMatch();
    }

private slots:
    void initTestCase()
    {
        TestInstall::Options o;
        o.knowledge = true;
        m_inst = std::make_unique<TestInstall>(o);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->dm().LoadData());
        QVERIFY(m_inst->dm().DiseaseStuc.size() >= 40);
        const auto pre = m_inst->query(QStringLiteral("loc"), QStringLiteral("SELECT preid, name, herbIds, taboo FROM pre"));
        QVERIFY(pre);
        for (int i = 0; i < pre->rowCount(); ++i) {
            const QString name = pre->value(i, 1).toString();
            m_formula.insert(pre->value(i, 0).toString(), Formula{name, pre->value(i, 3).toString()});
            bool ok = false;
            const QString herbs = m_inst->dm().cipher().DeCrypt(pre->value(i, 2).toString(), &ok);
            QVERIFY(ok);
            m_composition << std::make_pair(entries(herbs), name);
        }
        const auto sex = m_inst->query(QStringLiteral("loc"), QStringLiteral("SELECT id, gender FROM aliases WHERE type = 1"));
        QVERIFY(sex);
        for (int i = 0; i < sex->rowCount(); ++i)
            m_gender.insert(sex->value(i, 0).toInt(), sex->value(i, 1).toString());
    }
    void cleanupTestCase() { UAnalyzeShare::ResetIndexCache(); }

    // Every syndrome's typical presentation (its main findings, first accompanying finding, tongue, pulse
    // and chief complaint), as the consultation's chips of a child of 5 and of 10.
    void everySyndromeAtFiveAndTen_data()
    {
        QTest::addColumn<int>("syndrome");
        QTest::addColumn<int>("age");
        const auto &store = m_inst->dm().DiseaseStuc;
        for (int i = 0; i < store.size(); ++i)
            for (int age : {5, 10})
                QTest::addRow("%s %d", qPrintable(store.at(i).Name), age) << i << age;
    }
    void everySyndromeAtFiveAndTen()
    {
        QFETCH(int, syndrome);
        QFETCH(int, age);
        TDMServer &dm = m_inst->dm();
        const TDisease d = dm.DiseaseStuc.at(syndrome);
        Input in;
        bool female = d.Dep1 == QStringLiteral("3");
        for (const QString &e : d.SymIdStr.split(QLatin1Char('-'))) {
            const QChar g = e.at(0);
            if (g > QLatin1Char('5') || (g != QLatin1Char('1') && e.at(1) != QLatin1Char('1')))
                continue;
            const int id = e.mid(5, 5).toInt();
            female = female || m_gender.value(id) == QStringLiteral("2");
            const Chip chip{QString::number(id), QString(), g == QLatin1Char('5')};
            if (g == QLatin1Char('5')) {
                in.chips.zhuSu << chip;
                in.primaryId = chip.id;
            } else {
                in.chips.selSym << chip;
            }
        }
        in.gender = female ? QStringLiteral("女") : QStringLiteral("男");
        in.age = QString::number(age) + QStringLiteral("岁");
        const Result r = Ai(in, MakeSources(dm, {}));

        bool reached = false;
        int links = 0;
        for (const SynCard &card : r.cards) {
            reached = reached || card.Name == d.Name;
            for (const auto &link : card.Links) {
                if (!link)
                    continue;
                ++links;
                const QString where = card.Name + QLatin1Char(' ') + m_formula.value(link->id).name;
                QVERIFY2(m_formula.contains(link->id), qPrintable(where));
                // The caution icon shows, and its text says how a child is dosed.
                QVERIFY2(!link->taboo.isEmpty() && saysHowAChildIsDosed(link->taboo), qPrintable(where + ": " + link->taboo));
                QVERIFY2(saysHowAChildIsDosed(m_formula.value(link->id).caution), qPrintable(where));
                if (m_formula.value(link->id).name == QStringLiteral("乌头汤"))
                    QVERIFY2(link->taboo.contains(QStringLiteral("小儿不宜")), qPrintable(where));
            }
        }
        QVERIFY2(reached, qPrintable(d.Name));
        QVERIFY(links > 0);
        // The proposals a child is shown are children's versions (their alternatives too).
        for (const PreRow &row : r.proposals.rows()) {
            for (const QString &herbs : {row.HerIds, row.HerIdsSub}) {
                if (herbs.isEmpty())
                    continue;
                QString name;
                for (const auto &[composition, formula] : std::as_const(m_composition))
                    if (composition == entries(herbs) && (name.isEmpty() || formula.endsWith(kChild)))
                        name = formula;
                QVERIFY2(name.endsWith(kChild), qPrintable(d.Name + QLatin1Char(' ') + row.Caption + QLatin1Char(' ') + name));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestChildCards)
#include "tst_childcards.moc"
