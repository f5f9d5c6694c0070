// The main window's start-up loads and the reload of the lists: the steps of the load panel, run in
// workers where they can, and what comes back taken over on the window thread.
#include "MainWin.h"

#include "AppSetup.h"
#include "DataWorker.h"
#include "Guarded.h"
#include "Panel.h"
#include "Roles.h"
#include "Settings.h"
#include "UDMServer.h"

#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QtConcurrent>
#include <utility>

void TMainWinFrm::setStepLoader(Step s, std::function<bool()> loader)
{
    m_steps.insert(int(s), std::move(loader));
}

bool TMainWinFrm::runStep(Step s)
{
    if (auto f = m_steps.value(int(s)))
        return f();
    // As in the workers' load: the search indexes come with the list.
    if (s == Step::BaseData || s == Step::Herb) {
        const bool loaded = s == Step::BaseData ? Dict.GetAliases() : Dict.GetHerbPriceList();
        Dict.buildIndexes();
        return loaded;
    }
    if (s == Step::AI)
        if (TDMServer *dm = TDMServer::current())
            return dm->LoadData();
    return false;
}

TMainWinFrm::StepResult TMainWinFrm::guardedStep(Step s)
{
    // A loader that throws (a broken file, a failed allocation) leaves its line offering a retry; the
    // line's "读取失败" is what the user is told, the log why.
    const std::optional<bool> loaded = Guarded::run("A start-up load", [&] { return runStep(s); });
    return !loaded ? StepResult::Failed : *loaded ? StepResult::Loaded : StepResult::NotLoaded;
}

TPanel *TMainWinFrm::stepLabel(Step s) const
{
    switch (s) {
    case Step::BaseData: return lblReBaseData;
    case Step::Herb: return lblReHerb;
    case Step::AI: return lblAI;
    }
    return nullptr;
}

namespace {
QString stepName(TMainWinFrm::Step s)
{
    switch (s) {
    case TMainWinFrm::Step::BaseData: return QStringLiteral("基础数据");
    case TMainWinFrm::Step::Herb: return QStringLiteral("中药数据");
    case TMainWinFrm::Step::AI: return QStringLiteral("AI数据");
    }
    return {};
}
}

namespace {
// What a start-up worker hands back to the window thread.
struct StartupLoad {
    bool loaded = false;
    std::shared_ptr<TDictionary> dict;
    QVector<TDisease> rules;
    std::shared_ptr<void> compiled;
};

// The names and/or price list loaded into a dictionary of their own, with what loaded.
struct ListsLoad {
    std::shared_ptr<TDictionary> dict;
    bool names = false;
    bool prices = false;
};

// Runs on a worker thread with the worker's data module; the search indexes come with the load.
ListsLoad loadLists(TDMServer &dm, unsigned kinds)
{
    ListsLoad out;
    DictDbSource source(&dm);
    out.dict = std::make_shared<TDictionary>();
    out.dict->setSource(&source);
    if (kinds & TMainWinFrm::NameLists)
        out.names = out.dict->GetAliases();
    if (kinds & TMainWinFrm::PriceList)
        out.prices = out.dict->GetHerbPriceList();
    out.dict->buildIndexes();
    out.dict->setSource(nullptr);
    return out;
}

// Runs on a worker thread with its own data module and its own dictionary; nothing of the window is
// touched.
StartupLoad loadInWorker(TMainWinFrm::Step s, TDMServer &dm, const MainWinPages::RuleCompiler &rc)
{
    StartupLoad out;
    if (s == TMainWinFrm::Step::AI) {
        out.loaded = dm.LoadData();
        out.rules = dm.DiseaseStuc;
        if (out.loaded && rc.compile)
            out.compiled = rc.compile(out.rules, dm.MaxId);
    } else {
        ListsLoad lists = loadLists(dm, s == TMainWinFrm::Step::BaseData ? TMainWinFrm::NameLists
                                                                          : TMainWinFrm::PriceList);
        out.loaded = lists.names || lists.prices;
        out.dict = std::move(lists.dict);
    }
    return out;
}
} // namespace

bool TMainWinFrm::loadStepInWorker(Step s)
{
    TDMServer *dm = TDMServer::current();
    if (m_steps.contains(int(s)) || !dm || Dict.source() != &m_dictSource)
        return false;
    ++m_pendingLoads;
    const MainWinPages::RuleCompiler rc = MainWinPages::ruleCompiler.get();
    const auto done = [this, s](std::optional<StartupLoad> r) {
        if (r && r->loaded) {
            if (s == Step::BaseData)
                Dict.adoptAliases(*r->dict);
            else if (s == Step::Herb)
                Dict.adoptPriceList(*r->dict);
            else if (TDMServer *dm = TDMServer::current()) {
                if (dm->MaxId == 0) {
                    dm->DiseaseStuc = r->rules;
                    dm->MaxId = int(r->rules.size());
                }
                const MainWinPages::RuleCompiler rc = MainWinPages::ruleCompiler.get();
                if (r->compiled && rc.install)
                    rc.install(r->compiled, dm->DiseaseStuc, dm->MaxId);
            }
        }
        showStepResult(s, !r ? StepResult::Failed : r->loaded ? StepResult::Loaded : StepResult::NotLoaded);
        if (--m_pendingLoads == 0) {
            startupLoadsBack();
            emit startupLoaded();
        }
    };
    m_loads << QFuture<void>(DataWorker::run<StartupLoad>(
        this, dm->programDir(), [s, rc](TDMServer &own) { return loadInWorker(s, own, rc); }, done));
    return true;
}

void TMainWinFrm::reloadLists(unsigned kinds)
{
    kinds &= AllLists;
    if (!kinds)
        return;
    TDMServer *dm = TDMServer::current();
    if (!dm || Dict.source() != &m_dictSource) {
        // Another source (or none): it is read here, as it always was.
        if (kinds & NameLists)
            Dict.GetAliases();
        if (kinds & PriceList)
            Dict.GetHerbPriceList();
        Dict.buildIndexes();
        emit listsReloaded();
        return;
    }
    if (m_reloading) {
        // The running load may have begun before the change asked for: one more follows it.
        m_reloadQueued |= kinds;
        return;
    }
    startListReload(kinds);
}

void TMainWinFrm::startListReload(unsigned kinds)
{
    TDMServer *dm = TDMServer::current();
    if (!dm) {
        m_reloading = 0;
        emit listsReloaded();
        return;
    }
    m_reloading = kinds;
    const auto done = [this](std::optional<ListsLoad> r) {
        // A list that did not load keeps the one held. The lists replaced end up in the worker's
        // dictionary, which the job's result still holds: they move to one of their own and are
        // freed off the window thread (tens of thousands of entries).
        if (r && r->names)
            Dict.adoptAliases(*r->dict);
        if (r && r->prices)
            Dict.adoptPriceList(*r->dict);
        if (r && r->dict) {
            auto old = std::make_shared<TDictionary>();
            old->adoptAliases(*r->dict);
            old->adoptPriceList(*r->dict);
            m_loads << QFuture<void>(QtConcurrent::run([old = std::move(old)]() mutable { old.reset(); }));
        }
        const unsigned next = std::exchange(m_reloadQueued, 0u);
        if (next && !m_closing) {
            startListReload(next);
            return;
        }
        m_reloading = 0;
        emit listsReloaded();
    };
    m_loads.removeIf([](const QFuture<void> &f) { return f.isFinished(); });
    m_loads << QFuture<void>(DataWorker::run<ListsLoad>(
        this, dm->programDir(), [kinds](TDMServer &own) { return loadLists(own, kinds); }, done));
}

void TMainWinFrm::showStepResult(Step s, StepResult result)
{
    TPanel *lbl = stepLabel(s);
    if (result == StepResult::Loaded) {
        lbl->setText(stepName(s) + QStringLiteral("  √"));
        setStepPending(s, false);
    } else {
        // A load that failed, by an error or by a read the data module refused, offers its retry: the
        // line must not look as if it were still loading.
        lbl->setText(stepName(s) + QStringLiteral("读取失败[重新读取]"));
        setStepPending(s, true);
    }
}

void TMainWinFrm::startupLoadsBack()
{
    if (loadPanelDone())
        pnlLoadData->hide();
    else
        lblProUpt->setText(QStringLiteral("读取未完成，点击失败的一行重新读取"));
}

bool TMainWinFrm::loadPanelDone() const
{
    return !stepPending(Step::BaseData) && !stepPending(Step::Herb) && !stepPending(Step::AI);
}

void TMainWinFrm::loadStep(Step s)
{
    lblProUpt->setText(QStringLiteral("读取【%1】...").arg(stepName(s)));
    if (loadStepInWorker(s))
        return;
    lblProUpt->repaint();
    showStepResult(s, guardedStep(s));
}

void TMainWinFrm::tmr1Timer()
{
    tmr1->stop();
    pnlLoadData->move(pgMain->x() + (pgMain->width() - pnlLoadData->width()) / 2,
                      pgMain->y() + (pgMain->height() - pnlLoadData->height()) / 2);
    pnlLoadData->show();
    pnlLoadData->raise();

    Settings settings(AppSetup::programDir());
    if (!settings.version().isEmpty())
        lblVersion->setText(ShopName);
    lblVersion->adjustSize();
    if (settings.mdTag() == QStringLiteral("0") && Dict.UptMdTag())
        settings.setMdTag(QStringLiteral("1"));
    if (role == Roles::kDoctor)
        loadStep(Step::BaseData);
    loadStep(Step::Herb);
    loadStep(Step::AI);
    // Loads in workers close the panel when the last one is back.
    if (m_pendingLoads == 0)
        startupLoadsBack();
}

void TMainWinFrm::retryStep(Step s)
{
    // Only a failed step is read again (a therapist's neutral base-data line loads nothing); a retry
    // that fails again leaves the line as it is.
    if (!stepPending(s))
        return;
    if (guardedStep(s) == StepResult::Loaded) {
        stepLabel(s)->setText(stepName(s) + QStringLiteral("  √"));
        setStepPending(s, false);
        if (m_pendingLoads == 0)
            startupLoadsBack();
    }
}

void TMainWinFrm::lblReBaseDataClick() { retryStep(Step::BaseData); }
void TMainWinFrm::lblReHerbClick() { retryStep(Step::Herb); }
void TMainWinFrm::lblAIClick() { retryStep(Step::AI); }

void TMainWinFrm::pnlLoadCloseClick()
{
    pnlLoadData->hide();
}
