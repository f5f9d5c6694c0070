/*
 * Keeps the tables through which the main window reaches its pages: a fixed row of strings per
 * entry, and two run-time registries, one creating forms by class name, the other holding an open
 * hook per entry. The namespace-level hooks are further slots filled from outside. Registration
 * has to come before the lookup that needs it, as a lookup copies out what is held then.
 */
#include "MainWinPages.h"

#include "PowerList.h"
#include "UptPwd.h"

#include <QHash>
#include <QMap>

namespace MainWinPages {

namespace {
QHash<QString, Factory> &factories()
{
    // Built on the first call, so a registration made during static initialization of another
    // source finds the map ready.
    static QHash<QString, Factory> f;
    return f;
}
QMap<int, OpenHook> &hooks()
{
    static QMap<int, OpenHook> h;
    return h;
}
}

Hook<std::function<void(TMainWinFrm &)>> resizeHook("MainWinPages::resizeHook");
Hook<std::function<void(TMainWinFrm &)>> menuHook("MainWinPages::menuHook");
Hook<std::function<bool(TMainWinFrm &)>> closeGuard("MainWinPages::closeGuard");
// A start-up worker runs compile from a copy taken on the window thread; install is fetched again
// once the load is back.
Hook<RuleCompiler> ruleCompiler("MainWinPages::ruleCompiler");
Hook<PersonalFormulaHook> personalFormulaHook("MainWinPages::personalFormulaHook");
Hook<CustomerCardHook> topUpHook("MainWinPages::topUpHook");
Hook<CustomerCardHook> packageHook("MainWinPages::packageHook");
Hook<std::function<void(int)>> customerMoneyChanged("MainWinPages::customerMoneyChanged");

const EntryInfo &info(Entry e)
{
    // The entry's value is the index, so rows must keep the enum's order: values 4 and 5 share
    // TSetParamFrm and differ only in their PowerList constant.
    static const EntryInfo table[] = {
        {QString(), QStringLiteral("TCustomerFrm"), QStringLiteral("tsCustomer")},
        {PowerList::kTreatment, QStringLiteral("TRegListFrm"), QStringLiteral("tsRegList")},
        {PowerList::kFee, QStringLiteral("TFeeFrm"), QStringLiteral("tsFee")},
        {PowerList::kPharmacy, QStringLiteral("TpharmacyFrm"), QStringLiteral("tsPharmacy")},
        {PowerList::kStaff, QStringLiteral("TSetParamFrm"), QString()},
        {PowerList::kPrices, QStringLiteral("TSetParamFrm"), QString()},
        {QString(), QStringLiteral("TRegTodayFrm"), QString()},
        {QString(), QStringLiteral("TBkdbFrm"), QString()},
        {QString(), QStringLiteral("TSymTreeFrm"), QString()},
        {QString(), QStringLiteral("TUptPwdFrm"), QString()},
        {QString(), QStringLiteral("TDpInfoFrm"), QString()},
        {QString(), QStringLiteral("TSetPrtFontSizeFrm"), QString()},
        {QString(), QStringLiteral("TDiseaseTreeFrm"), QString()},
        {QString(), QStringLiteral("TOpeUptFrm"), QString()},
        {QString(), QStringLiteral("TAcuUptFrm"), QString()},
        {QString(), QStringLiteral("THerbUptFrm"), QString()},
        {QString(), QStringLiteral("TQKFDbFrm"), QString()},
    };
    return table[int(e)];
}

void setFactory(const QString &className, Factory f)
{
    // A second registration for the same class replaces the first.
    factories().insert(className, std::move(f));
}

Factory factory(const QString &className)
{
    // An unknown class gives an empty function, which installDefaults() tests for.
    return factories().value(className);
}

void setOpenHook(Entry e, OpenHook hook)
{
    hooks().insert(int(e), std::move(hook));
}

OpenHook openHook(Entry e)
{
    return hooks().value(int(e));
}

void installDefaults()
{
    // A factory registered earlier is kept.
    if (!factory(QStringLiteral("TUptPwdFrm")))
        setFactory(QStringLiteral("TUptPwdFrm"), [](TMainWinFrm &) -> QWidget * { return new TUptPwdFrm(); });
}

}
