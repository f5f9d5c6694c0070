#include "frontdesk/FrontdeskLinks.h"

namespace FrontdeskLinks {

namespace {
Registered g_registered;
ReturnVisitDone g_returnVisit;
OpenRecords g_records;
OpenList g_followUps;
OpenList g_returnVisits;
OpenTherapyRecord g_therapyRecord;
Registered g_courseDone;
}

void setWorkListRegistered(Registered hook) { g_registered = std::move(hook); }
Registered workListRegistered() { return g_registered; }
void setReturnVisitRegistered(ReturnVisitDone hook) { g_returnVisit = std::move(hook); }
ReturnVisitDone returnVisitRegistered() { return g_returnVisit; }
void setOpenRecords(OpenRecords hook) { g_records = std::move(hook); }
OpenRecords openRecords() { return g_records; }
void setOpenFollowUps(OpenList hook) { g_followUps = std::move(hook); }
OpenList openFollowUps() { return g_followUps; }
void setOpenReturnVisits(OpenList hook) { g_returnVisits = std::move(hook); }
OpenList openReturnVisits() { return g_returnVisits; }
void setOpenTherapyRecord(OpenTherapyRecord hook) { g_therapyRecord = std::move(hook); }
OpenTherapyRecord openTherapyRecord() { return g_therapyRecord; }
void setWorkListCourseDone(Registered hook) { g_courseDone = std::move(hook); }
Registered workListCourseDone() { return g_courseDone; }

}
