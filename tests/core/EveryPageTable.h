/*
 * Builds a table of named rows, each with a function that brings up one page or dialog and returns
 * the widget to examine. setUpTable starts the demo clinic, creates the main window and fills the
 * table; nothing in the table opens until a row's function is called. The openers share one main
 * window and one consultation, and visit() replaces the consultation, so a widget returned by one
 * row may be gone after the next. Call setUpTable first and tearDownTable last, since the openers
 * work on these shared members.
 */
#pragma once
// The pages and dialogs of the workstation on the demo clinic, opened as the user opens them: the table
// the page tests walk (the layout check offscreen, the paint check on an X server).
#include "admin/Pages.h"
#include "admin/SetParam.h"
#include "billing/Fee.h"
#include "billing/Pages.h"
#include "common/DemoFixture.h"
#include "common/TestSupport.h"
#include "consultation/AIMain.h"
#include "consultation/ConsultationAids.h"
#include "consultation/Pages.h"
#include "consultation/HelpAsk.h"
#include "consultation/SelSym.h"
#include "consultation/SymOption.h"
#include "consultation/SynBJ.h"
#include "consultation/SynPre.h"
#include "consultation/TestResult.h"
#include "consultation/TonguePic.h"
#include "consultation/diseaseFra.h"
#include "core/Clock.h"
#include "core/GuiParts.h"
#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "core/Panel.h"
#include "core/UptPwd.h"
#include "core/msgBox.h"
#include "frontdesk/AppList.h"
#include "frontdesk/MedCmp.h"
#include "frontdesk/MedRcd.h"
#include "frontdesk/Pages.h"
#include "frontdesk/ReClinic.h"
#include "frontdesk/RegAdd.h"
#include "frontdesk/RegApp.h"
#include "frontdesk/ReturnClinic.h"
#include "frontdesk/ReturnVisit.h"
#include "knowledge/ImgView.h"
#include "knowledge/Pages.h"
#include "knowledge/Search.h"
#include "knowledge/SymMM.h"
#include "knowledge/TJPrSelf.h"
#include "pharmacy/AddGoods.h"
#include "pharmacy/CP.h"
#include "pharmacy/Pages.h"
#include "pharmacy/StockInOd.h"
#include "pharmacy/Wastage.h"
#include "pharmacy/pharmacy.h"
#include "prescriptions/BGQZ.h"
#include "prescriptions/DemoVisit.h"
#include "prescriptions/OpeRcd.h"
#include "prescriptions/OpeTree.h"
#include "prescriptions/OpeView.h"
#include "prescriptions/Ope_M.h"
#include "prescriptions/Pages.h"
#include "prescriptions/Pre.h"
#include "prescriptions/PreView.h"
#include "prescriptions/PrintRPUnit.h"
#include "prescriptions/ViewAcu.h"
#include "billing/BackFee.h"
#include "billing/BuyVip.h"
#include "billing/Pay.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
const QString kDoctorVisit = QStringLiteral("000101_00001090000");  // 张伟, today, doctor 2
const QString kTherapyVisit = QStringLiteral("000101_00001103000"); // 陈静, today, therapist 3
const QString kCourse = QStringLiteral("000101_00001200830");       // 陈静's therapy episode
// One-character texts that are words: genders, grams, the money sign, the arrival mark, "from ... 至 ...",
// the unit 元 after an amount, the inquiry group 汗, the answers 是 and 否.
const QStringList kWords{QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("g"), QStringLiteral("￥"),
                         QStringLiteral("到"), QStringLiteral("至"), QStringLiteral("元"), QStringLiteral("汗"),
                         QStringLiteral("是"), QStringLiteral("否")};

// Loads started by a single-shot timer of the window (most dialogs read their lists that way) have run.
bool settled(QWidget *w)
{
    // findChildren goes through all levels below the window. Repeating timers are passed over,
    // because a window with one would never count as settled.
    for (QTimer *t : w->findChildren<QTimer *>())
        if (t->isActive() && t->isSingleShot())
            return false;
    // True means that no load is waiting at this moment; a caller that waits has to ask again
    // after the event loop has run.
    return true;
}
}


// Two dictionaries are in play: the consultations get dict from the fixture, while the main window
// and the knowledge editors use win->Dict. Loading a list in one does not fill the other.
class EveryPageTable : public DemoFixture {
public:
    // The opener is kept as a function and may return null when the page did not come up as
    // expected, so test the result before using it.
    struct Row {
        QString name;
        // Opens the page or dialog and returns the widget to check (a window, or a page in the main window).
        std::function<QWidget *()> open;
        enum Kind { Page, Dialog } kind = Dialog; // in the main window; a window one Esc closes
    };
    // buildRows appends without clearing, so a second setUpTable on the same object would double
    // every row.
    QList<Row> m_rows;
    // Declared before consult, so if tearDownTable is not reached the consultation is still
    // destroyed before the main window.
    std::unique_ptr<TMainWinFrm> win;
    std::unique_ptr<TAiMainFrm> consult;

    TMainWinFrm &mw() { return *win; }

    // Opens the entry the way the main window does, then looks the form up by its class name.
    QWidget *entry(MainWinPages::Entry e)
    {
        win->openEntry(e, nullptr);
        return win->form(MainWinPages::info(e).className);
    }
    // The cast gives null when the entry's form is of another class. The openers use the result at
    // once, so T has to be the class that belongs to the entry.
    template <class T>
    T *page(MainWinPages::Entry e)
    {
        return qobject_cast<T *>(entry(e));
    }
    // Returns the sheet and not the tab widget, so the row examines only the part it brought to
    // the front.
    QWidget *tab(QTabWidget *tabs, QWidget *sheet)
    {
        tabs->setCurrentWidget(sheet);
        return sheet;
    }
    // The formula window over the doctor's visit, with the demo's 天麻钩藤饮 (11 herbs).
    void openDemoFormula()
    {
        // Starts from a new consultation, so no prescription entered by an earlier row is mixed
        // in.
        visit(false);
        PreLogic::OpenRequest r;
        r.FromType = PreLogic::FormulaFrom::Knowledge;
        r.SynId = QStringLiteral("0");
        r.preId = QStringLiteral("3001");
        r.preName = QStringLiteral("天麻钩藤饮");
        // The window is not returned here; the rows that need it read PreFrm after this call.
        openFormulaWindow(r);
    }
    // Replaces the shared consultation with a new one for the doctor or the therapist. References
    // and editor pointers from an earlier call are invalid afterwards.
    TAiMainFrm &visit(bool therapist)
    {
        // Destroys the old consultation first. The assignment below would otherwise build the new
        // one while the old one still exists.
        consult.reset();
        if (therapist)
            consult = demovisit::open(*dict, {3, QStringLiteral("赵立伟"), QStringLiteral("理疗师")}, kTherapyVisit,
                                      {5, QStringLiteral("陈静"), QStringLiteral("女"), QStringLiteral("34"),
                                       QStringLiteral("13555556666")});
        else
            consult = demovisit::open(*dict, {2, QStringLiteral("王明中"), QStringLiteral("中医师")}, kDoctorVisit,
                                      {1, QStringLiteral("张伟"), QStringLiteral("男"), QStringLiteral("56"),
                                       QStringLiteral("13911112222")});
        // The result column as the work list gives it on this screen, then the size: the window's least
        // width follows the narrower column once its layout has run.
        const QSize size(1366 - 260, 768 - 55);
        // The size is 1106 by 713. The width left for the result column is 1106 - 710 = 396, which
        // lies between the bounds 300 and 480 and is used as it is.
        consult->setResultWidth(qBound(300, size.width() - 710, 480));
        QCoreApplication::processEvents();
        consult->resize(size);
        return *consult;
    }
    // The therapist's visit on its therapy page with three groups.
    TAiMainFrm &therapyGroups()
    {
        // Each call begins with a new visit, so the three groups do not pile up when several rows
        // ask for them.
        TAiMainFrm &f = visit(true);
        f.pnlPr4Click();
        demovisit::addThreeTherapyGroups(*f.therapyEditor());
        return f;
    }
    // Keeps the window's own type, so an opener can call further methods on the result. Raising it
    // matters because windows of earlier rows may still lie on top.
    template <class T>
    static T *shown(T *w)
    {
        w->show();
        w->raise();
        return w;
    }

    // Only stores the openers and opens nothing. Many of them capture this, so the rows must not
    // be used once the object is gone.
    void buildRows()
    {
        using E = MainWinPages::Entry;
        // The openers return different window classes, and the wrapper turns each result into a
        // QWidget pointer. The opener is captured by copy, because the parameter no longer exists
        // when the row runs.
        auto add = [this](const QString &name, auto open, Row::Kind kind = Row::Dialog) {
            m_rows << Row{name, [open]() -> QWidget * { return open(); }, kind};
        };
        // ---- the pages of the main window's sheets ----
        add(QStringLiteral("customer list"), [this] { return entry(E::Customer); }, Row::Page);
        add(QStringLiteral("work list"), [this] { return entry(E::WorkList); }, Row::Page);
        add(QStringLiteral("fee: charge"), [this] { auto *f = page<TFeeFrm>(E::Fee); return tab(f->pg, f->tsFee); }, Row::Page);
        add(QStringLiteral("fee: daily report"), [this] { auto *f = page<TFeeFrm>(E::Fee); return tab(f->pg, f->tsDay); }, Row::Page);
        add(QStringLiteral("fee: daily chart"), [this] {
            // The chart is on the same sheet as the daily report, so both rows return tsDay and
            // only the click tells them apart.
            auto *f = page<TFeeFrm>(E::Fee);
            tab(f->pg, f->tsDay);
            f->Image1Click();
            return f->tsDay;
        }, Row::Page);
        add(QStringLiteral("fee: yearly report"), [this] { auto *f = page<TFeeFrm>(E::Fee); return tab(f->pg, f->tsYear); }, Row::Page);
        add(QStringLiteral("fee: refunds"), [this] { auto *f = page<TFeeFrm>(E::Fee); return tab(f->pg, f->tsBack); }, Row::Page);
        // The index is captured by value, since the opener runs long after the loop has ended.
        // Keep the 5 in step with the tabs: setCurrentIndex ignores an index out of range, and the
        // row would then examine whichever tab is current.
        for (int i = 0; i < 5; ++i)
            add(QStringLiteral("pharmacy: tab %1").arg(i), [this, i] {
                auto *f = page<TpharmacyFrm>(E::Pharmacy);
                f->pg->setCurrentIndex(i);
                return f->pg->currentWidget();
            }, Row::Page);
        // ---- the main window's dialogs ----
        add(QStringLiteral("staff"), [this] { return entry(E::Staff); });
        add(QStringLiteral("prices"), [this] { return entry(E::Prices); });
        add(QStringLiteral("registration log"), [this] { return entry(E::RegLog); });
        add(QStringLiteral("backup"), [this] { return entry(E::Backup); });
        add(QStringLiteral("experience"), [this] { return entry(E::Experience); });
        add(QStringLiteral("password"), [this] { return entry(E::Password); });
        add(QStringLiteral("clinic"), [this] { return entry(E::Clinic); });
        add(QStringLiteral("print fonts"), [this] { return entry(E::PrintFont); });
        add(QStringLiteral("formula tree"), [this] { return entry(E::FormulaTree); });
        add(QStringLiteral("acupuncture plans"), [this] { return entry(E::OpePlans); });
        add(QStringLiteral("acupoints"), [this] { return entry(E::Acupoints); });
        add(QStringLiteral("herb editor"), [this] { return entry(E::HerbEditor); });
        add(QStringLiteral("classic library"), [this] { return entry(E::ClassicLibrary); });
        add(QStringLiteral("message box"), [this] {
            // As the interaction service shows it: a child window of the window that asks.
            QApplication::setActiveWindow(win.get());
            // This is the shared box. It has to end up as a child of the main window, which was
            // made the active one just before; with any other parent the row returns null and
            // counts as not opened.
            TMsgBoxFrm *b = msgBoxInstance();
            b->prepareMessage(QStringLiteral("保存成功"));
            return b->parentWidget() == win.get() ? shown(b) : nullptr;
        });
        add(QStringLiteral("question"), [this] {
            QApplication::setActiveWindow(win.get());
            // A separate box instead of the shared one. It deletes itself on closing, so the
            // returned pointer must not be used after that.
            auto *b = new TMsgBoxFrm;
            b->setAttribute(Qt::WA_DeleteOnClose);
            b->prepareQuestion(QStringLiteral("确定删除该物品吗？"), QStringLiteral("询问"), QStringLiteral("是"),
                               QStringLiteral("否"));
            return b->parentWidget() == win.get() ? shown(b) : nullptr;
        });
        // ---- the front desk's dialogs ----
        add(QStringLiteral("registration"), [] { return shown(TRegAddFrm::instance()); });
        add(QStringLiteral("appointment"), [] { return shown(TRegAppFrm::instance()); });
        add(QStringLiteral("appointment list"), [] { return shown(TAppListFrm::instance()); });
        add(QStringLiteral("records of a customer"), [] {
            TPatMedFrm *f = TPatMedFrm::instance();
            // The customer is set before the window is shown; id 1 is 张伟, the patient of the
            // doctor's visit.
            f->openFor(1, QString(), false);
            return shown(f);
        });
        add(QStringLiteral("record comparison"), [] { return shown(TMedCmpFrm::instance()); });
        add(QStringLiteral("return visit booking"), [] { return shown(TReClinicFrm::instance()); });
        add(QStringLiteral("return visits"), [] { return shown(TReturnClinicFrm::instance()); });
        add(QStringLiteral("follow-ups"), [] { return shown(TReturnVisitFrm::instance()); });
        // ---- billing's dialogs ----
        add(QStringLiteral("top-up"), [] { return Billing::openTopUp(1, QStringLiteral("张伟"), QStringLiteral("13911112222"), nullptr); });
        add(QStringLiteral("packages"), [] { return Billing::openPackages(1, QStringLiteral("张伟"), nullptr); });
        add(QStringLiteral("refund of a package"), [] {
            return Billing::openBackFee(1, QStringLiteral("针灸套餐"), QStringLiteral("针灸"), {});
        });
        // ---- the pharmacy's dialogs ----
        add(QStringLiteral("new goods"), [this] { return shown(page<TpharmacyFrm>(E::Pharmacy)->addGoods()); });
        add(QStringLiteral("suppliers"), [this] { return shown(page<TpharmacyFrm>(E::Pharmacy)->suppliers()); });
        add(QStringLiteral("stock-in"), [this] { return shown(page<TpharmacyFrm>(E::Pharmacy)->stockIn()); });
        add(QStringLiteral("wastage"), [this] { return shown(page<TpharmacyFrm>(E::Pharmacy)->wastage()); });
        // ---- the consultation, its prescription pages and their windows ----
        add(QStringLiteral("consultation"), [this] { return &visit(false); }, Row::Page);
        // Returns the whole consultation and not just the prescription page, so the page is
        // examined within its surroundings.
        add(QStringLiteral("herbal page"), [this] { TAiMainFrm &f = visit(false); f.pnlPR1Click(); return &f; }, Row::Page);
        add(QStringLiteral("patent page"), [this] { TAiMainFrm &f = visit(false); f.pnlPr3Click(); return &f; }, Row::Page);
        add(QStringLiteral("therapy page"), [this] { TAiMainFrm &f = visit(true); f.pnlPr4Click(); return &f; }, Row::Page);
        add(QStringLiteral("therapy page with three groups"), [this] { return &therapyGroups(); }, Row::Page);
        add(QStringLiteral("therapy page with three groups and the item tree"), [this] {
            TAiMainFrm &f = therapyGroups();
            // Where the work list shows it, beside its cards and under the main window's top bar; the tree
            // opens at the main window's right edge, in front of it.
            f.move(260, 55);
            // Lets the move and the pending layout take effect before the click is sent.
            QCoreApplication::processEvents();
            // groupFrame belongs to the concrete page and not to the editor type that
            // therapyEditor() returns.
            auto *page = dynamic_cast<TOpe_MFrm *>(f.therapyEditor());
            testsupport::click(page->groupFrame(1)->pnlAcuLst);
            // The consultation is the widget examined, but only with the tree open; if the click
            // did not bring it up, the row gives null.
            return TOpeTreeFrm::instance(win.get())->isVisible() ? &f : nullptr;
        }, Row::Page);
        add(QStringLiteral("formula search of the herbal page"), [this] {
            // The search needs the alias list of dict, which is separate from the one setUpTable
            // loads into win->Dict. It is read here if still empty, and a failed read ends the
            // row. The casts are needed because all returns of a lambda must have the same type.
            if (dict->LstAliases.count() == 0 && !dict->GetAliases())
                return static_cast<QWidget *>(nullptr);
            TAiMainFrm &f = visit(false);
            f.pnlPR1Click();
            QWidget *herbal = f.herbalEditor(1)->page();
            auto *name = herbal->findChild<QLineEdit *>(QStringLiteral("edtPreName"));
            if (!name)
                return static_cast<QWidget *>(nullptr);
            // As typed (the test's keyboard has no Chinese).
            name->setText(QStringLiteral("天麻"));
            // setText does not send textEdited, which Qt reserves for the user's typing, so the
            // signal is sent by hand to start the search.
            emit name->textEdited(name->text());
            auto *popup = herbal->findChild<QWidget *>(QStringLiteral("pnlSearch"));
            return popup && popup->isVisible() ? static_cast<QWidget *>(&f) : nullptr;
        }, Row::Page);
        add(QStringLiteral("inquiry aid"), [this] {
            TAiMainFrm &f = visit(false);
            f.aids.helpAsk();
            // The window is opened through f.aids and then fetched from the aids object, which
            // keeps a pointer to it. The following rows work the same way.
            return consultationAids(f)->HelpAskFrm;
        });
        add(QStringLiteral("lab results"), [this] {
            TAiMainFrm &f = visit(false);
            f.aids.labResults(Chips::Group::SelSym, QStringLiteral("血脂"));
            return consultationAids(f)->TestResultFrm;
        });
        add(QStringLiteral("pathogenesis"), [this] {
            TAiMainFrm &f = visit(false);
            f.aids.pathogenesis();
            return consultationAids(f)->SynBJFrm;
        });
        add(QStringLiteral("tongue pictures"), [this] {
            TAiMainFrm &f = visit(false);
            f.aids.tonguePictureView();
            return consultationAids(f)->TongueViewFrm;
        });
        add(QStringLiteral("tongue reference"), [this] {
            TAiMainFrm &f = visit(false);
            TConsultationAids *a = consultationAids(f);
            a->showReferencePicture(QStringLiteral("舌淡胖"));
            return a->TonguePicFrm;
        });
        add(QStringLiteral("own formulas of a symptom"), [this] {
            TAiMainFrm &f = visit(false);
            TConsultationAids *a = consultationAids(f);
            // The id is looked up by name, so the row does not depend on the numbering of the
            // demo's symptoms.
            a->GetSynPreSelf(dict->GetSymIdByName(QStringLiteral("头晕")), QStringLiteral("头晕"));
            return a->SynPreFrm;
        });
        add(QStringLiteral("hints of a chip"), [this] {
            TAiMainFrm &f = visit(false);
            Chips::Chip c;
            c.id = dict->GetSymIdByName(QStringLiteral("头晕"));
            c.caption = QStringLiteral("头晕");
            // If the dictionary has no entry for the id, the chip keeps the default values of
            // these three fields.
            if (const auto e = dict->GetAlieaseById(c.id)) {
                c.childTag = e->childTag;
                c.gender = e->gender;
                c.ids = e->ids;
            }
            c.primary = true;
            f.AddSelSym(Chips::Group::ZhuSu, c);
            // Hands over the chip as the consultation holds it in its list, not the local copy c.
            f.aids.selectOption(f.chips().list(Chips::Group::ZhuSu).first());
            return consultationAids(f)->SymOptionFrm;
        });
        add(QStringLiteral("chip text"), [this] {
            TAiMainFrm &f = visit(false);
            return shown(new TEdtSelSymFrm(&f));
        });
        add(QStringLiteral("taboos"), [this] { return shown(tabooFrm()); });
        add(QStringLiteral("formula window"), [this] {
            // PreFrm is read only after the window has been opened, so the pointer is the current
            // one.
            openDemoFormula();
            return PreFrm;
        });
        add(QStringLiteral("formula combination"), [this] {
            openDemoFormula();
            // The window loads the formula in its own turn, before anyone can reach "合方".
            QTest::qWait(50);
            PreFrm->pnlHFClick();
            return PreFrm->PreViewFrm;
        });
        add(QStringLiteral("print preview"), [this] {
            TAiMainFrm &f = visit(false);
            f.pnlPR1Click();
            // The preview keeps its own form, which is reached through PrintRP::form() and which
            // tearDownTable destroys separately.
            PrintRP::preview(f, PrintRP::Kind::Herbal, {}, 0, QStringLiteral("1"));
            return PrintRP::form();
        });
        add(QStringLiteral("acupuncture plan"), [this] {
            TAiMainFrm &f = visit(true);
            dynamic_cast<TOpe_MFrm *>(f.therapyEditor())->GetAcu(QStringLiteral("头痛针灸方案"));
            // GetAcu fills the plan window, and this call fetches that single instance for
            // examination.
            return TOpeViewFrm::instance(*dict, nullptr);
        });
        add(QStringLiteral("therapy items"), [this] {
            TAiMainFrm &f = visit(true);
            TOpeTreeFrm *t = TOpeTreeFrm::instance(win.get());
            // The tree is a single instance and may outlive a consultation, so it gets the page of
            // the new visit each time before it is shown.
            t->setPage(dynamic_cast<TOpe_MFrm *>(f.therapyEditor()));
            return shown(t);
        });
        add(QStringLiteral("navel points"), [this] {
            TAiMainFrm &f = visit(true);
            TBGQZFrm *b = TBGQZFrm::instance(win.get());
            b->open(dynamic_cast<TOpe_MFrm *>(f.therapyEditor()), 0);
            return b;
        });
        add(QStringLiteral("acupoint"), [this] {
            TViewAcuFrm *v = TViewAcuFrm::instance(win.get());
            shown(v)->GetAcu(QStringLiteral("1"));
            return v;
        });
        add(QStringLiteral("course record"), [this] {
            TOpeRcdFrm *r = TOpeRcdFrm::instance(*dict, win.get());
            // The prescription number comes from the 18 characters of the course's number: the
            // last one is cut off and "4" is added, so 000101_00001200830 gives
            // 000101_00001200834.
            r->open({kCourse, kCourse.left(17) + "4", QStringLiteral("陈静"), QStringLiteral("13555556666"), {}});
            // Runs the timer's work directly, so the row need not wait for the timer to fire.
            r->tmrTimer();
            return r;
        });
        // ---- the knowledge editors' windows ----
        add(QStringLiteral("personal plan"), [this] { return shown(new TSymMMFrm(&win->Dict, win.get())); });
        // These editors get the main window's dictionary, not the fixture's dict that the
        // consultations use.
        add(QStringLiteral("own formula editor"), [this] {
            auto *f = new TTjPrFrmSelf(&win->Dict, win.get());
            Gui::ownWindow(f, win.get());
            return shown(f);
        });
        add(QStringLiteral("search"), [this] {
            auto *f = new TSearchFrm(&win->Dict, win.get());
            // Without the window flag a widget with a parent is drawn inside that parent. Changing
            // the flags hides a widget, so showing it has to come afterwards.
            f->setWindowFlags(f->windowFlags() | Qt::Window);
            return shown(f);
        });
        add(QStringLiteral("picture"), [this] { return shown(TImgViewFrm::instance(win.get())); });
    }

    // The demo clinic, every folder's pages and the manager's main window over the screen's work area,
    // and the table; false when the demo cannot start.
    bool setUpTable()
    {
        // On this early return win stays null and the table empty, so no row may be used after a
        // false result.
        if (!startDemo())
            return false;
        useRealEditors();
        testsupport::registerAllPages();
        useRealEditors();
        // Has to follow the registration, because only then is it settled which pages are missing.
        testsupport::stubMissingSheetPages();
        win = std::make_unique<TMainWinFrm>();
        // The fields a login would fill are set directly, before the window is shown or any entry
        // is opened. Power is one text of name:1 pairs separated by commas.
        win->ShopId = QStringLiteral("1");
        win->ShopName = QStringLiteral("维恩示范中医诊所");
        win->UserId = QStringLiteral("5");
        win->UserName = QStringLiteral("刘芳");
        win->role = QStringLiteral("管理");
        win->Power = QStringLiteral("诊疗/理疗:1,药房管理:1,收费:1,价格维护:1,日报表:1,员工管理:1,年报表:1");
        // Loads the lists into the main window's own dictionary. A failure returns false with the
        // window created but no rows built.
        if (!win->Dict.GetAliases() || !win->Dict.GetHerbPriceList())
            return false;
        dict->GetDrInfo(QStringLiteral("1"));
        win->show();
        win->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        buildRows();
        return true;
    }

    // The consultation goes before the main window. The rows stay in the table, but their openers
    // need win and must not be called any more.
    void tearDownTable()
    {
        PrintRP::destroyForm();
        consult.reset();
        win.reset();
    }
};
