#include "billing/Pages.h"

#include "core/MainWinPages.h"

void registerBillingPages()
{
    // Each form of this folder that the main window opens: MainWinPages::setFactory / setOpenHook.
}
