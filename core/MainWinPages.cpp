#include "MainWinPages.h"

#include "PowerList.h"
#include "UptPwd.h"

#include <QHash>
#include <QMap>

namespace MainWinPages {

namespace {
QHash<QString, Factory> &factories()
{
    static QHash<QString, Factory> f;
    return f;
}
QMap<int, OpenHook> &hooks()
{
    static QMap<int, OpenHook> h;
    return h;
}
std::function<void(TMainWinFrm &)> g_resize;
RuleCompiler g_ruleCompiler;
std::function<void(TMainWinFrm &)> g_menu;
PersonalFormulaHook g_personal;
CustomerCardHook g_topUp;
CustomerCardHook g_package;
}

const EntryInfo &info(Entry e)
{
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
    factories().insert(className, std::move(f));
}

Factory factory(const QString &className)
{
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

void setRuleCompiler(RuleCompiler compiler)
{
    g_ruleCompiler = std::move(compiler);
}

RuleCompiler ruleCompiler()
{
    return g_ruleCompiler;
}

void setResizeHook(std::function<void(TMainWinFrm &)> hook)
{
    g_resize = std::move(hook);
}

std::function<void(TMainWinFrm &)> resizeHook()
{
    return g_resize;
}

void setMenuHook(std::function<void(TMainWinFrm &)> hook)
{
    g_menu = std::move(hook);
}

std::function<void(TMainWinFrm &)> menuHook()
{
    return g_menu;
}

void setPersonalFormulaHook(PersonalFormulaHook hook)
{
    g_personal = std::move(hook);
}

PersonalFormulaHook personalFormulaHook()
{
    return g_personal;
}

void setTopUpHook(CustomerCardHook hook)
{
    g_topUp = std::move(hook);
}

CustomerCardHook topUpHook()
{
    return g_topUp;
}

void setPackageHook(CustomerCardHook hook)
{
    g_package = std::move(hook);
}

CustomerCardHook packageHook()
{
    return g_package;
}

void installDefaults()
{
    if (!factory(QStringLiteral("TUptPwdFrm")))
        setFactory(QStringLiteral("TUptPwdFrm"), [](TMainWinFrm &) -> QWidget * { return new TUptPwdFrm(); });
}

}
