// The consultation and its prescription pages, and the windows they open, on a 1366 x 768 screen: each
// passes the layout check (nothing outside its window, no inputs on top of each other, every grid column
// reachable, no text cut off); VORN_GRAB_DIR=folder saves each as a PNG.
#include "DemoVisit.h"
#include "common/DemoFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "consultation/AIMain.h"
#include "consultation/ResultColumn.h"
#include "consultation/PrescriptionEditor.h"
#include "consultation/diseaseFra.h"
#include "core/Dictionary.h"
#include "core/Icons.h"
#include "core/UDMServer.h"
#include "core/msgBox.h"
#include "prescriptions/CF.h"
#include "prescriptions/OpeRcd.h"
#include "prescriptions/OpeView.h"
#include "prescriptions/Ope_M.h"
#include "prescriptions/Pages.h"
#include "prescriptions/pre_m.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {
const QString kDoctorVisit = QStringLiteral("000101_00001090000");    // 张伟, today, doctor 2
const QString kTherapyVisit = QStringLiteral("000101_00001103000");   // 陈静, today, therapist 3
const QString kCourse = QStringLiteral("000101_00001200830");         // 陈静's therapy episode
// The consultation as the main window docks it on a 1366 x 768 screen: beside the 260-pixel list of the
// day, below the 55-pixel top bar.
const QSize kDocked(1366 - 260, 768 - 55);
const QStringList kWords{QStringLiteral("g"), QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("￥")};
}

class TestPageLayouts : public QObject, public DemoFixture {
    Q_OBJECT

    std::unique_ptr<TAiMainFrm> doctor()
    {
        auto f = demovisit::open(*dict, {2, QStringLiteral("王明中"), QStringLiteral("中医师")}, kDoctorVisit,
                                 {1, QStringLiteral("张伟"), QStringLiteral("男"), QStringLiteral("56"),
                                  QStringLiteral("13911112222")});
        f->resize(kDocked);
        return f;
    }
    std::unique_ptr<TAiMainFrm> therapist()
    {
        auto f = demovisit::open(*dict, {3, QStringLiteral("赵立伟"), QStringLiteral("理疗师")}, kTherapyVisit,
                                 {5, QStringLiteral("陈静"), QStringLiteral("女"), QStringLiteral("34"),
                                  QStringLiteral("13555556666")});
        f->resize(kDocked);
        return f;
    }
    void fits(QWidget *w, const QString &name)
    {
        QCoreApplication::processEvents();
        testsupport::grabIfAsked(w, QStringLiteral("layout_") + name);
        QCOMPARE(testsupport::layoutProblems(w, kWords).join(u'\n'), QString());
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1366, 768));
        QVERIFY(startDemo());
        dict->GetDrInfo(QStringLiteral("1"));
        useRealEditors();
        registerTherapyWindows();
    }

    void consultationWithResults()
    {
        auto f = doctor();
        QVERIFY(inst->dm().LoadData());
        auto chip = [this](const QString &name, bool primary) {
            Chips::Chip c;
            c.id = dict->GetSymIdByName(name);
            c.caption = name;
            c.primary = primary;
            return c;
        };
        const Chips::Chip main = chip(QStringLiteral("头痛"), true);
        QVERIFY(f->AddSelSym(Chips::Group::ZhuSu, main));
        f->PrimaryId = main.id;
        for (const QString &n : {QStringLiteral("头胀痛"), QStringLiteral("急躁易怒"), QStringLiteral("面红目赤")})
            QVERIFY(f->AddSelSym(Chips::Group::SelSym, chip(n, false)));
        f->imgAIClick();
        QVERIFY(!f->results()->arrSyn[0]->isHidden());
        fits(f.get(), QStringLiteral("consultation_results"));
    }

    void herbalPage()
    {
        auto f = doctor();
        f->pnlPR1Click();
        QCoreApplication::processEvents();
        // The usage row stays within the page: nothing of it needs sideways scrolling.
        QComboBox *dec = nullptr;
        for (QComboBox *c : f->findChildren<QComboBox *>(QStringLiteral("cbbDecoctionRoom")))
            if (c->isVisibleTo(f.get()))
                dec = c;
        QVERIFY(dec);
        QScrollArea *area = nullptr;
        for (QWidget *p = dec->parentWidget(); p && !area; p = p->parentWidget())
            area = qobject_cast<QScrollArea *>(p);
        QVERIFY(area);
        area->ensureWidgetVisible(dec);
        const QRect r(dec->mapTo(area->viewport(), QPoint(0, 0)), dec->size());
        QVERIFY2(area->viewport()->rect().contains(r), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5")
                                                                   .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                                                                   .arg(area->viewport()->width())));
        QCOMPARE(area->horizontalScrollBar()->value(), 0);
        testsupport::grabIfAsked(area, QStringLiteral("layout_herbal_usage"));
        fits(f.get(), QStringLiteral("herbal"));
    }

    void patentPage()
    {
        auto f = doctor();
        f->pnlPr3Click();
        fits(f.get(), QStringLiteral("patent"));
    }

    void therapyPage()
    {
        auto f = therapist();
        f->pnlPr4Click();
        auto *page = dynamic_cast<TOpe_MFrm *>(f->therapyEditor());
        QVERIFY(page);
        QVERIFY(page->addTreeItem({QStringLiteral("艾条灸"), QStringLiteral("艾灸"), QStringLiteral("7006"), 30, 0, {}}));
        fits(f.get(), QStringLiteral("therapy"));
    }

    void planWindow()
    {
        auto f = therapist();
        auto *page = dynamic_cast<TOpe_MFrm *>(f->therapyEditor());
        QVERIFY(page);
        page->GetAcu(QStringLiteral("头痛针灸方案"));
        TOpeViewFrm *v = TOpeViewFrm::instance(*dict, nullptr);
        QVERIFY(v->isVisible());
        QCoreApplication::processEvents();
        // Each group fits the page's width: nothing to scroll sideways for.
        QScrollArea *area = v->Ope_MFrm3->sb;
        int groups = 0;
        for (TOpe_MModFra *g : v->Ope_MFrm3->findChildren<TOpe_MModFra *>()) {
            if (!g->isVisibleTo(v))
                continue;
            ++groups;
            const QRect r(g->mapTo(area->viewport(), QPoint(0, 0)), g->size());
            QVERIFY2(r.left() >= 0 && r.right() < area->viewport()->width(),
                     qPrintable(QStringLiteral("%1 %2..%3 in %4").arg(g->objectName()).arg(r.left()).arg(r.right()).arg(area->viewport()->width())));
            // A loaded plan shows its points and their numbers only.
            for (int c = 2; c < OpeM::ColCount; ++c)
                QVERIFY(g->sgItem->isColumnHidden(c));
        }
        QVERIFY(groups >= 1);
        fits(v, QStringLiteral("plan_window"));
        v->close();
    }

    void courseRecord()
    {
        QWidget owner;
        owner.setGeometry(200, 100, 1000, 600);
        owner.show();
        TOpeRcdFrm rcd(*dict, &owner);
        rcd.open({kCourse, kCourse.left(17) + "4", QStringLiteral("陈静"), QStringLiteral("13555556666"), {}});
        rcd.tmrTimer();
        // Over the window that opened it, and so are its messages.
        QVERIFY((rcd.geometry().center() - owner.frameGeometry().center()).manhattanLength() <= 2);
        QApplication::setActiveWindow(&rcd);
        TMsgBoxFrm box;
        box.placeOverActiveWindow();
        QVERIFY((box.geometry().center() - rcd.frameGeometry().center()).manhattanLength() <= 2);
        // The program's message box and its questions, as the interaction service prepares them: child
        // windows of the course record, centred over it, not of the main window nor at the screen's corner.
        TMsgBoxFrm *msg = msgBoxInstance();
        msg->prepareMessage(QStringLiteral("保存成功"));
        QCOMPARE(msg->parentWidget(), &rcd);
        QVERIFY(msg->isWindow());
        QVERIFY((msg->geometry().center() - rcd.frameGeometry().center()).manhattanLength() <= 2);
        auto question = std::make_unique<TMsgBoxFrm>();
        question->prepareQuestion(QStringLiteral("确定结束疗程吗？"), QStringLiteral("询问"), QStringLiteral("是"),
                                  QStringLiteral("否"));
        QCOMPARE(question->parentWidget(), &rcd);
        QVERIFY((question->geometry().center() - rcd.frameGeometry().center()).manhattanLength() <= 2);
        question.reset();
        fits(&rcd, QStringLiteral("course_record"));
    }
};

int main(int argc, char **argv)
{
    std::unique_ptr<QTemporaryFile> screen(testsupport::useLaptopScreen());
    QApplication app(argc, argv);
    TestPageLayouts t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_pagelayouts.moc"
