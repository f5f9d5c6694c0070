// The one place that knows every folder: the program's start and the tests that stand in for it call
// this, so a hook the program does not set is not set in a test either.
#include "program/ProgramPages.h"

#include "admin/Pages.h"
#include "billing/Pages.h"
#include "consultation/Pages.h"
#include "frontdesk/Pages.h"
#include "knowledge/Pages.h"
#include "pharmacy/Pages.h"
#include "prescriptions/Pages.h"

void registerProgramPages()
{
    registerConsultationPages();
    registerFrontdeskPages();
    registerPrescriptionPages();
    registerBillingPages();
    registerPharmacyPages();
    registerAdminPages();
    registerKnowledgePages();
}
