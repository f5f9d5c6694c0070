#include "consultation/ConsultationHooks.h"

#include "core/Interaction.h"
#include "core/Texts.h"

namespace ConsultationHooks {

const QString kMsgNotInstalled = Texts::kNotInstalled;

namespace {
PreWindowHook &preHook()
{
    static PreWindowHook h;
    return h;
}
PlanViewerHook &planHook()
{
    static PlanViewerHook h;
    return h;
}
ExperienceHook &experienceHook()
{
    static ExperienceHook h;
    return h;
}

template <class Hook, class Arg>
bool run(const Hook &hook, const Arg &arg)
{
    if (!hook) {
        Interaction::current().showMessage(kMsgNotInstalled);
        return false;
    }
    hook(arg);
    return true;
}
} // namespace

void setPreWindow(PreWindowHook hook) { preHook() = std::move(hook); }
PreWindowHook preWindow() { return preHook(); }
void setPlanViewer(PlanViewerHook hook) { planHook() = std::move(hook); }
PlanViewerHook planViewer() { return planHook(); }
void setExperienceEditor(ExperienceHook hook) { experienceHook() = std::move(hook); }
ExperienceHook experienceEditor() { return experienceHook(); }

bool openPreWindow(const PreWindowOpen &open) { return run(preHook(), open); }
bool openPlanViewer(const PlanViewerOpen &open) { return run(planHook(), open); }
bool openExperienceEditor(const CaseShare &share) { return run(experienceHook(), share); }

} // namespace ConsultationHooks
