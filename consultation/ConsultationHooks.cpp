#include "consultation/ConsultationHooks.h"

#include "core/Interaction.h"
#include "core/Texts.h"

namespace ConsultationHooks {

const QString kMsgNotInstalled = Texts::kNotInstalled;

Hook<PreWindowHook> preWindow("ConsultationHooks::preWindow");
Hook<PlanViewerHook> planViewer("ConsultationHooks::planViewer");
Hook<ExperienceHook> experienceEditor("ConsultationHooks::experienceEditor");

namespace {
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

bool openPreWindow(const PreWindowOpen &open) { return run(preWindow.get(), open); }
bool openPlanViewer(const PlanViewerOpen &open) { return run(planViewer.get(), open); }
bool openExperienceEditor(const CaseShare &share) { return run(experienceEditor.get(), share); }

} // namespace ConsultationHooks
