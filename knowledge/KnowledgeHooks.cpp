#include "knowledge/KnowledgeHooks.h"

namespace KnowledgeHooks {
namespace {
FormulaOpener &opener()
{
    static FormulaOpener o;
    return o;
}
AcuViewer &viewer()
{
    static AcuViewer v;
    return v;
}
} // namespace

void setFormulaOpener(FormulaOpener o) { opener() = std::move(o); }
FormulaOpener formulaOpener() { return opener(); }
void setAcuViewer(AcuViewer v) { viewer() = std::move(v); }
AcuViewer acuViewer() { return viewer(); }
}
