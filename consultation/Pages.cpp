#include "consultation/UAnalyzeShare.h"
#include "consultation/Pages.h"

#include "consultation/AIMain.h"
#include "consultation/ConsultationAids.h"
#include "core/MainWin.h"
#include "core/MainWinPages.h"

#include "core/GuiParts.h"

#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace {
void dockInto(TAiMainFrm *f, QWidget *sheet)
{
    auto *lay = qobject_cast<QVBoxLayout *>(sheet->layout());
    if (!lay) {
        lay = new QVBoxLayout(sheet);
        lay->setContentsMargins(0, 0, 0, 0);
    }
    f->setParent(sheet);
    lay->addWidget(f);
}
} // namespace

namespace {
// The form being built over turns for the sign-in, while it is.
QPointer<Gui::Steps> g_build;

TAiMainFrm *newForm(TMainWinFrm &mw, TAiMainFrm::Parts parts, QWidget *parent = nullptr)
{
    auto *f = new TAiMainFrm(mw.Dict, parts, parent);
    f->setUser(mw.ShopId.toInt(), mw.ShopName, mw.UserId.toInt(), mw.UserName, mw.role);
    return f;
}

void placeNewForm(TAiMainFrm *f, QWidget *sheet)
{
    dockInto(f, sheet);
    f->Init();
    f->show();
    // "名医验方": the formula tree of prescriptions/, when it is there.
    if (!f->aids.diseaseTree)
        f->aids.diseaseTree = [] {
            if (auto open = PrescriptionEditors::formulaTreeOpener.get())
                open();
        };
}
} // namespace

TAiMainFrm *consultationForm(TMainWinFrm &mw, QWidget *sheet)
{
    // Needed now: what the sign-in's build has left is done at once, its follow-up included.
    if (g_build)
        g_build->finish();
    if (AiMainFrm) {
        if (sheet && AiMainFrm->parentWidget() != sheet) {
            dockInto(AiMainFrm, sheet);
            AiMainFrm->show();
        }
        AiMainFrm->finishStaged();
        return AiMainFrm;
    }
    TAiMainFrm *f = newForm(mw, TAiMainFrm::Parts::Whole);
    placeNewForm(f, sheet ? sheet : mw.tsAI);
    return f;
}

void buildConsultationInTurns(TMainWinFrm &mw, QWidget *sheet, std::function<void(TAiMainFrm *)> done)
{
    if (AiMainFrm || g_build)
        return;
    auto form = std::make_shared<QPointer<TAiMainFrm>>();
    TMainWinFrm *main = &mw;
    QPointer<QWidget> into(sheet);
    QList<std::function<void()>> steps;
    // A hidden child of the sheet from the start: its parts resolve the sheet's font and palette once,
    // and it goes with the sheet should that go first.
    steps << [form, main, into] { *form = newForm(*main, TAiMainFrm::Parts::InSteps, into); };
    for (int i = 0; i < TAiMainFrm::kPartCount; ++i)
        steps << [form] {
            if (*form)
                (*form)->buildPart();
        };
    // Polished while hidden, so that showing it does not polish every control at once.
    steps << [form] {
        if (*form)
            (*form)->ensurePolished();
    };
    // Laid out while hidden, at the size the sheet gives it: the size hints of every control are worked
    // out in a turn of their own, not in the first layout after it shows.
    steps << [form, into] {
        if (*form && into && (*form)->layout()) {
            (*form)->resize(into->size());
            (*form)->layout()->activate();
        }
    };
    steps << [form, into, main] {
        if (*form)
            placeNewForm(*form, into ? into.data() : main->tsAI);
    };
    steps << [form, done = std::move(done)] {
        if (done)
            done(*form);
    };
    g_build = new Gui::Steps(sheet ? static_cast<QObject *>(sheet) : main, std::move(steps));
    g_build->start();
}

void registerConsultationPages()
{
    // The work list's consultation.
    WorkListForms::forms.set({[]() -> WorkListForm * { return AiMainFrm; },
                              [](TMainWinFrm &mw, QWidget *sheet) -> WorkListForm * { return consultationForm(mw, sheet); },
                              [](TMainWinFrm &mw, QWidget *sheet, std::function<void(WorkListForm *)> done) {
                                  buildConsultationInTurns(mw, sheet, [done = std::move(done)](TAiMainFrm *f) {
                                      if (done)
                                          done(f);
                                  });
                              }});
    // The rule store is compiled in the start-up worker, not by the first AI run.
    MainWinPages::ruleCompiler.set(
        {[](const QVector<TDisease> &rules, int maxId) -> std::shared_ptr<void> {
             return std::make_shared<UAnalyzeShare::TSynIndex>(rules, maxId);
         },
         [](const std::shared_ptr<void> &compiled, const QVector<TDisease> &rules, int maxId) {
             UAnalyzeShare::InstallIndex(std::static_pointer_cast<UAnalyzeShare::TSynIndex>(compiled), rules, maxId);
         }});
    // The quick search's "个人经验方": the related formulas of the entry, beside the main window's corner.
    MainWinPages::personalFormulaHook.set([](TMainWinFrm &mw, const QString &id, const QString &name) {
        if (TConsultationAids *aids = consultationAids(*consultationForm(mw)))
            aids->GetSynPreSelf(id, name);
    });
    // The function menu drops over the page: the therapy item tree goes first.
    MainWinPages::menuHook.set([](TMainWinFrm &) {
        if (AiMainFrm)
            AiMainFrm->CloseOpeTree();
    });
    // Closing the window with unsaved work in the consultation asks first; 否 keeps the window open.
    MainWinPages::closeGuard.set([](TMainWinFrm &) { return !AiMainFrm || AiMainFrm->mayDropUnsavedWork(); });
    MainWinPages::resizeHook.set([](TMainWinFrm &) {
        if (!AiMainFrm)
            return;
        for (HerbalEditor *ed : {AiMainFrm->herbalEditor(1), AiMainFrm->herbalEditor(2)})
            if (ed)
                ed->SetPos();
    });
}
