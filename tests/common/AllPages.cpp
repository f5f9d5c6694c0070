// Kept apart from TestSupport.cpp: a static library's object is linked only when a test calls into it,
// and this one pulls in every folder's pages.
#include "TestSupport.h"

#include "program/ProgramPages.h"

namespace testsupport {
void registerAllPages()
{
    registerProgramPages();
}
}
