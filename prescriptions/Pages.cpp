#include "prescriptions/Pages.h"

#include "consultation/Consultation.h"
#include "consultation/ConsultationHooks.h"
#include "consultation/PrescriptionEditor.h"
#include "core/Dictionary.h"
#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "prescriptions/BGQZ.h"
#include "knowledge/KnowledgeHooks.h"
#include "prescriptions/CF.h"
#include "prescriptions/DiseaseTree.h"
#include "prescriptions/Pre.h"
#include "prescriptions/PrintRPUnit.h"
#include "prescriptions/OpeRcd.h"
#include "prescriptions/OpeTree.h"
#include "prescriptions/OpeView.h"
#include "prescriptions/Ope_M.h"
#include "prescriptions/ViewAcu.h"
#include "prescriptions/pre_m.h"

#include "core/Panel.h"
#include "core/Texts.h"

#include <QAbstractScrollArea>
#include <QTabWidget>

namespace {
// The main window's dictionaries; an empty one before it exists (nothing to search, no prices).
TDictionary &dictionary()
{
    static TDictionary empty;
    return MainWinFrm ? MainWinFrm->Dict : empty;
}
QWidget *owner()
{
    return MainWinFrm;
}

// Whether the consultation's current herbal page holds herbs ("合方" is offered then).
bool currentPageHasHerbs()
{
    Consultation *f = Consultation::current();
    HerbalEditor *page = f ? f->herbalEditor(f->shownHerbalPage()) : nullptr;
    return page && page->ChkHerb();
}

TDiseaseTreeFrm *formulaTree()
{
    if (!DiseaseTreeFrm) {
        auto *t = new TDiseaseTreeFrm(&dictionary(), MainWinFrm);
        t->prescribe = [](const PreLogic::OpenRequest &r) { openFormulaWindow(r); };
        t->pageHasHerbs = &currentPageHasHerbs;
    }
    return DiseaseTreeFrm;
}
} // namespace

void openFormulaWindow(const PreLogic::OpenRequest &request)
{
    if (!PreFrm)
        new TPreFrm(dictionary(), MainWinFrm);
    PreFrm->Open(request);
}

void openFormulaTree(bool maintenance)
{
    TDiseaseTreeFrm *t = formulaTree();
    t->setMaintenance(maintenance);
    t->show();
    t->raise();
    if (MainWinFrm) {
        const QRect g = MainWinFrm->frameGeometry();
        if (maintenance)
            t->move(g.center() - t->rect().center());
        else
            t->move(g.right() + 1 - t->width(), g.top() + 130);
    }
    t->GetDiseaseTree();
}

void registerPrescriptionPages()
{
    // "生成处方" of the classical library: its herbs as handed in, under the formula's name.
    KnowledgeHooks::formulaOpener.set([](const QString &herbIds, const QString &preName) {
        PreLogic::OpenRequest r;
        r.FromType = PreLogic::FormulaFrom::Herbs;
        r.gHerbIds = herbIds;
        r.SynId = QStringLiteral("0");
        r.preName = preName;
        openFormulaWindow(r);
    });
    PrescriptionEditors::herbalFactory.set([](PrescriptionHost &host, int pageNo) -> HerbalEditor * {
        return new TPre_mfrm(host, pageNo, dictionary());
    });
    PrescriptionEditors::patentFactory.set([](PrescriptionHost &host) -> PatentEditor * {
        return new TCFFrm(host, dictionary());
    });
    // A formula picked on a herbal page opens in the formula window as one reference formula.
    TPre_mfrm::formulaHook.set([](TPre_mfrm &, const TAliease &formula) {
        PreLogic::OpenRequest r;
        r.title = formula.name;
        r.preName = formula.name;
        r.SynId = r.preId = formula.id;
        r.FromType = PreLogic::FormulaFrom::RefLink;
        r.showHF = currentPageHasHerbs();
        openFormulaWindow(r);
    });
    // The consultation's cards, proposals, syndrome chips and related formulas.
    ConsultationHooks::preWindow.set([](const ConsultationHooks::PreWindowOpen &open) {
        openFormulaWindow(PreLogic::RequestFor(open));
    });
    // "名医验方" of the consultation.
    PrescriptionEditors::formulaTreeOpener.set([] { openFormulaTree(false); });
    // "知识库维护" > "名医验方维护": the tree's maintenance, the manager's only.
    MainWinPages::setFactory(QStringLiteral("TDiseaseTreeFrm"), [](TMainWinFrm &) -> QWidget * { return formulaTree(); });
    MainWinPages::setOpenHook(MainWinPages::Entry::FormulaTree, [](TMainWinFrm &, QWidget *, bool) { openFormulaTree(true); });
    // "打印" of the pages: their blocks to the print form.
    TPre_mfrm::printHook.set([](TPre_mfrm &page) {
        const double fee = page.computeFeeAndShowCount();
        PrintRP::preview(page.host(), PrintRP::Kind::Herbal, {PrintRP::herbalBlock(page.model, &dictionary())}, fee,
                         QString::number(page.pageNo()));
    });
    TCFFrm::printHook.set([](TCFFrm &page) {
        const double fee = page.computeFeeAndShowCount();
        PrintRP::preview(page.host(), PrintRP::Kind::Patent, {PrintRP::patentBlock(page.model)}, fee,
                         QStringLiteral("3"));
    });
    PrescriptionEditors::therapyFactory.set([](PrescriptionHost &host) -> TherapyEditor * {
        return new TOpe_MFrm(&host, dictionary());
    });
    // "打印" of the therapy page: its acupuncture blocks to the print form.
    TOpe_MFrm::printHook.set(PrintRP::previewAcupuncture);
    registerTherapyWindows();
}

void registerTherapyWindows()
{
    TOpe_MFrm::Windows w;
    w.planPreview = [](TOpe_MFrm &page, const QString &name, const QString &content, const QString &ids,
                       const QString &adjust) {
        // The preview feeds the consultation's page; a plan picked inside the preview feeds it too.
        Consultation *f = Consultation::current();
        TOpe_MFrm *main = page.host() ? &page : f ? dynamic_cast<TOpe_MFrm *>(f->therapyEditor()) : nullptr;
        TOpeViewFrm::instance(page.dict(), owner())->showPlan(main, name, content, ids, adjust);
    };
    w.itemTree = [](TOpe_MFrm &page) {
        TOpeTreeFrm *t = TOpeTreeFrm::instance(owner());
        t->setPage(&page);
        if (owner()) {
            // At the main window's right edge, but not over the page or the bars that scroll it: in front
            // of them the tree would leave the last groups out of the mouse's reach while plans are added.
            int left = page.mapToGlobal(QPoint(page.width(), 0)).x();
            for (QWidget *w = page.parentWidget(); w && !w->isWindow(); w = w->parentWidget())
                if (qobject_cast<QAbstractScrollArea *>(w))
                    left = qMax(left, w->mapToGlobal(QPoint(w->width(), 0)).x());
            const QRect o = owner()->geometry();
            const int right = o.right() - 10;
            const int w = qBound(int(TOpeTreeFrm::kMinWidth), right - left, int(TOpeTreeFrm::kWidth));
            t->setGeometry(right - w, o.top() + 57, w, qMax(400, o.height() - 120));
        }
        t->show();
        t->raise();
    };
    w.navel = [](TOpe_MFrm &page, int idx) { TBGQZFrm::instance(owner())->open(&page, idx); };
    // Only an acupoint has something to show: the row of another therapy item opens nothing.
    w.acuViewer = [](const QString &id) {
        TViewAcuFrm *v = TViewAcuFrm::instance(owner());
        if (!v->GetAcu(id))
            return;
        v->show();
        v->raise();
    };
    KnowledgeHooks::acuViewer.set(w.acuViewer);
    TOpe_MFrm::windows.set(std::move(w));
    // A plan the consultation proposes: the preview, 1000 wide and the consultation's height less 110,
    // loaded by the therapy page that takes its ticked groups.
    ConsultationHooks::planViewer.set([](const ConsultationHooks::PlanViewerOpen &open) {
        Consultation *f = Consultation::current();
        TherapyEditor *page = f ? f->createTherapyEditor() : nullptr;
        if (!page) {
            TMainWinFrm::ShowMessage(Texts::kNotInstalled);
            return;
        }
        TOpeViewFrm *v = TOpeViewFrm::instance(dictionary(), owner());
        if (open.height > 0)
            v->resize(1000, open.height);
        page->GetAcu(open.planName);
    });
    PrescriptionEditors::itemTreeCloser.set(&TOpeTreeFrm::closeShown);
    PrescriptionEditors::courseRecordOpener.set(
        [](const CourseCard &card) { TOpeRcdFrm::instance(dictionary(), owner())->open(card); });
}
