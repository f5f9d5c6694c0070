#pragma once
// A hook: a function of a fixed signature that one folder's registration sets at start and another
// folder calls. Every hook is a static object that enlists itself when it is constructed, so the
// program's registration is checked by walking them all (Hooks::all()), and a hook added later is
// checked without a list kept by hand. Unset, a hook is empty and its caller says "该功能模块未安装" or
// does nothing, as the caller documents.
#include <QList>
#include <utility>

class HookBase {
public:
    HookBase(const HookBase &) = delete;
    HookBase &operator=(const HookBase &) = delete;
    virtual ~HookBase() = default;

    // The hook's qualified name, for a test's report.
    const char *name() const { return m_name; }
    virtual bool isSet() const = 0;

protected:
    explicit HookBase(const char *name);

private:
    const char *m_name;
};

namespace Hooks {
// Every hook of the program, in the order they were constructed.
QList<const HookBase *> all();
}

// F: a std::function, or a struct of them that converts to bool when it is complete.
template <class F>
class Hook final : public HookBase {
public:
    explicit Hook(const char *name) : HookBase(name) {}

    void set(F f) { m_f = std::move(f); }
    // Callers take a copy (`if (auto f = hook.get())`): a hook reset while it runs stays whole.
    const F &get() const { return m_f; }
    bool isSet() const override { return static_cast<bool>(m_f); }
    explicit operator bool() const { return isSet(); }

private:
    F m_f;
};
