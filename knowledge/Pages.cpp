#include "knowledge/Pages.h"

#include "core/MainWinPages.h"

void registerKnowledgePages()
{
    // Each form of this folder that the main window opens: MainWinPages::setFactory / setOpenHook.
}
