// A boy's cough on the shipped knowledge, with the windows as the program registers them: the syndrome
// card lists the adult 止嗽散 and its children's version under two names, the proposal list shows the
// children's version with its marker, and the formula window opened from either is captioned with it.
#include "common/DemoFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "DemoVisit.h"
#include "consultation/AIMain.h"
#include "consultation/ResultColumn.h"
#include "consultation/diseaseFra.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "prescriptions/Pages.h"
#include "prescriptions/Pre.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using Chips::Group;
using testsupport::child;

namespace {
const QString kVisit = QStringLiteral("000101_00001100000"); // 刘子轩, 8, today, doctor 2
const QString kChild = QStringLiteral("止嗽散（小儿）");
}

class TestChildVersions : public QObject, public DemoFixture {
    Q_OBJECT

    std::unique_ptr<TMainWinFrm> main;

    void pick(TAiMainFrm &f, const QString &typed, const QString &name)
    {
        child<QLineEdit>(f, "edtSearch")->setText(typed);
        const auto hits = child<QListWidget>(f, "LstSym")->findItems(name, Qt::MatchExactly);
        QVERIFY2(!hits.isEmpty(), qPrintable(name));
        child<QListWidget>(f, "LstSym")->setCurrentItem(hits[0]);
        f.LstSymDblClick();
    }
    QString windowCaption(QString *caution = nullptr)
    {
        [&] { QTRY_VERIFY(PreFrm && PreFrm->isVisible() && !PreFrm->tmr1->isActive()); }();
        const QString caption = PreFrm ? PreFrm->pgPR->tabText(0) : QString();
        // The formula's caution is in view, whatever way the window was opened.
        if (caution && PreFrm) {
            *caution = PreFrm->memTaboo->isVisible() ? PreFrm->memTaboo->toPlainText() : QString();
            testsupport::grabIfAsked(PreFrm, QStringLiteral("formula_window_") + caption.section(QLatin1Char('('), 0, 0));
        }
        if (PreFrm)
            PreFrm->imgCloseClick();
        return caption;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startDemo());
        main = std::make_unique<TMainWinFrm>();
        QVERIFY(main->GetAliases() && main->GetHerbPriceList());
        registerPrescriptionPages();
        // The rule store the engine runs on, as the start-up loads it.
        QVERIFY(inst->dm().LoadData());
    }
    void cleanupTestCase()
    {
        clearEditors();
        delete PreFrm;
        main.reset();
    }

    void coughOfABoy()
    {
        auto f = demovisit::open(main->Dict, {2, QStringLiteral("王明中"), QStringLiteral("中医师")}, kVisit,
                                 {4, QStringLiteral("刘子轩"), QStringLiteral("男"), QStringLiteral("8"),
                                  QStringLiteral("13644445555")});
        pick(*f, QStringLiteral("KS"), QStringLiteral("咳嗽"));
        f->lblAIClick(f->chipWidgets(Group::ZhuSu).at(0));
        f->pnlZhuSuClick(Group::SelSym);
        pick(*f, QStringLiteral("KTQX"), QStringLiteral("咳痰清稀"));
        pick(*f, QStringLiteral("BLQT"), QStringLiteral("鼻流清涕"));
        testsupport::click(child<TPanel>(*f, "pnlAI"));

        TDiseaseItemFra *card = nullptr;
        for (TDiseaseItemFra *c : f->results()->arrSyn)
            if (!c->isHidden() && c->lblSyn->text() == QStringLiteral("风寒袭肺证"))
                card = c;
        QVERIFY(card);
        QStringList links;
        for (int k = 0; k < 3; ++k)
            if (!card->pnlL[size_t(k)]->isHidden())
                links << card->lblPre[size_t(k)]->text();
        QCOMPARE(links, (QStringList{QStringLiteral("三拗汤"), QStringLiteral("止嗽散"), kChild}));

        TPreNameFrame *row = nullptr;
        for (TPreNameFrame *r : f->results()->ArrPre)
            if (!r->isHidden() && r->lblName->text().startsWith(kChild + QLatin1Char(' ')))
                row = r;
        QVERIFY(row);
        // The children's version tells its band, the adult formula the age fractions of a child's dose,
        // opened from the proposal as from the card.
        const QString band = QStringLiteral("此为小儿用量（约成人量的1/2");
        const QString fractions = QStringLiteral("4～13岁约2/3");
        QString caution;
        testsupport::click(row);
        QVERIFY2(windowCaption(&caution).startsWith(kChild + QLatin1Char('(')), qPrintable(PreFrm->pgPR->tabText(0)));
        QVERIFY2(caution.contains(band), qPrintable(caution));

        testsupport::click(card->imgCur[2]);
        QVERIFY2(windowCaption(&caution).startsWith(kChild + QLatin1Char('(')), qPrintable(PreFrm->pgPR->tabText(0)));
        QVERIFY2(caution.contains(band), qPrintable(caution));
        testsupport::click(card->imgCur[1]);
        const QString adult = windowCaption(&caution);
        QVERIFY2(adult.startsWith(QStringLiteral("止嗽散(")), qPrintable(adult));
        QVERIFY2(caution.contains(fractions) && !caution.contains(band), qPrintable(caution));
    }
};

QTEST_MAIN(TestChildVersions)
#include "tst_childversions.moc"
