#include "knowledge/KnowledgeHooks.h"

namespace KnowledgeHooks {
namespace {
FormulaOpener &opener()
{
    static FormulaOpener o;
    return o;
}
} // namespace

void setFormulaOpener(FormulaOpener o) { opener() = std::move(o); }
FormulaOpener formulaOpener() { return opener(); }
}
