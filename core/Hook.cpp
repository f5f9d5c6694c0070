#include "core/Hook.h"

namespace {
QList<const HookBase *> &registry()
{
    static QList<const HookBase *> hooks;
    return hooks;
}
}

HookBase::HookBase(const char *name)
    : m_name(name)
{
    // Hooks are static objects, constructed before main() runs; the registration reads them later.
    registry().append(this);
}

QList<const HookBase *> Hooks::all()
{
    return registry();
}
