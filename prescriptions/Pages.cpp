#include "prescriptions/Pages.h"

#include "core/MainWinPages.h"

void registerPrescriptionPages()
{
    // Each form of this folder that the main window opens: MainWinPages::setFactory / setOpenHook.
}
