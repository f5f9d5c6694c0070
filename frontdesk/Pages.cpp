#include "frontdesk/Pages.h"

#include "core/MainWinPages.h"

void registerFrontdeskPages()
{
    // Each form of this folder that the main window opens: MainWinPages::setFactory / setOpenHook.
}
