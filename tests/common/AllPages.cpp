// Kept apart from TestSupport.cpp: a static library's object is linked only when a test calls into it,
// and this one pulls in every folder's pages.
#include "TestSupport.h"

#include "admin/Pages.h"
#include "billing/Pages.h"
#include "consultation/Pages.h"
#include "frontdesk/Pages.h"
#include "knowledge/Pages.h"
#include "pharmacy/Pages.h"
#include "prescriptions/Pages.h"

namespace testsupport {
void registerAllPages()
{
    registerConsultationPages();
    registerFrontdeskPages();
    registerPrescriptionPages();
    registerBillingPages();
    registerPharmacyPages();
    registerAdminPages();
    registerKnowledgePages();
}
}
