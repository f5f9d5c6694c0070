#include "frontdesk/FrontdeskLinks.h"

namespace FrontdeskLinks {
Hook<Registered> workListRegistered("FrontdeskLinks::workListRegistered");
Hook<ReturnVisitDone> returnVisitRegistered("FrontdeskLinks::returnVisitRegistered");
Hook<OpenRecords> openRecords("FrontdeskLinks::openRecords");
Hook<OpenList> openFollowUps("FrontdeskLinks::openFollowUps");
Hook<OpenList> openReturnVisits("FrontdeskLinks::openReturnVisits");
Hook<OpenTherapyRecord> openTherapyRecord("FrontdeskLinks::openTherapyRecord");
Hook<Registered> workListCourseDone("FrontdeskLinks::workListCourseDone");
}
