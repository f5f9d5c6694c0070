#include "consultation/PrescriptionEditor.h"

namespace PrescriptionEditors {

Hook<CourseRecordOpener> courseRecordOpener("PrescriptionEditors::courseRecordOpener");
Hook<HerbalFactory> herbalFactory("PrescriptionEditors::herbalFactory");
Hook<PatentFactory> patentFactory("PrescriptionEditors::patentFactory");
Hook<TherapyFactory> therapyFactory("PrescriptionEditors::therapyFactory");
Hook<WindowOpener> formulaTreeOpener("PrescriptionEditors::formulaTreeOpener");
Hook<WindowOpener> itemTreeCloser("PrescriptionEditors::itemTreeCloser");

} // namespace PrescriptionEditors
