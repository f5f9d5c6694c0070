#include "core/RegisterPages.h"

#include "admin/Pages.h"
#include "billing/Pages.h"
#include "consultation/Pages.h"
#include "frontdesk/Pages.h"
#include "knowledge/Pages.h"
#include "pharmacy/Pages.h"
#include "prescriptions/Pages.h"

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
