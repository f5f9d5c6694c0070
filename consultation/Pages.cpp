#include "consultation/Pages.h"

#include "core/MainWinPages.h"

void registerConsultationPages()
{
    // Each form of this folder that the main window opens: MainWinPages::setFactory / setOpenHook.
}
