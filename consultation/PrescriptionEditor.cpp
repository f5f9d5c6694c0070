#include "consultation/PrescriptionEditor.h"

namespace PrescriptionEditors {

namespace {
HerbalFactory &herbal()
{
    static HerbalFactory f;
    return f;
}
PatentFactory &patent()
{
    static PatentFactory f;
    return f;
}
TherapyFactory &therapy()
{
    static TherapyFactory f;
    return f;
}
WindowOpener &tree()
{
    static WindowOpener f;
    return f;
}
WindowOpener &treeCloser()
{
    static WindowOpener f;
    return f;
}
CourseRecordOpener &courseRecord()
{
    static CourseRecordOpener f;
    return f;
}
} // namespace

void setCourseRecordOpener(CourseRecordOpener opener) { courseRecord() = std::move(opener); }
CourseRecordOpener courseRecordOpener() { return courseRecord(); }
void setHerbalFactory(HerbalFactory factory) { herbal() = std::move(factory); }
void setPatentFactory(PatentFactory factory) { patent() = std::move(factory); }
void setTherapyFactory(TherapyFactory factory) { therapy() = std::move(factory); }
HerbalFactory herbalFactory() { return herbal(); }
PatentFactory patentFactory() { return patent(); }
TherapyFactory therapyFactory() { return therapy(); }
void setFormulaTreeOpener(WindowOpener opener) { tree() = std::move(opener); }
WindowOpener formulaTreeOpener() { return tree(); }
void setItemTreeCloser(WindowOpener closer) { treeCloser() = std::move(closer); }
WindowOpener itemTreeCloser() { return treeCloser(); }

} // namespace PrescriptionEditors
