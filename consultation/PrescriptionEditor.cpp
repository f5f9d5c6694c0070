#include "consultation/PrescriptionEditor.h"

#include "consultation/AiRun.h"

bool childPatient(const VisitContext &visit)
{
    return visit.patId != 0 && AiRun::isChildAge(visit.age);
}

namespace PrescriptionEditors {

Hook<CourseRecordOpener> courseRecordOpener("PrescriptionEditors::courseRecordOpener");
Hook<HerbalFactory> herbalFactory("PrescriptionEditors::herbalFactory");
Hook<PatentFactory> patentFactory("PrescriptionEditors::patentFactory");
Hook<TherapyFactory> therapyFactory("PrescriptionEditors::therapyFactory");
Hook<WindowOpener> formulaTreeOpener("PrescriptionEditors::formulaTreeOpener");
Hook<WindowOpener> itemTreeCloser("PrescriptionEditors::itemTreeCloser");

} // namespace PrescriptionEditors
