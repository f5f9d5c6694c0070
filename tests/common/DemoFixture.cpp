#include "DemoFixture.h"

#include "core/Icons.h"

#include <QtDebug>

bool DemoFixture::startDemo()
{
    Gui::initIcons();
    TestInstall::Options o;
    o.demo = true;
    inst = std::make_unique<TestInstall>(o);
    if (!inst->ok()) {
        qWarning() << "demo installation:" << inst->error();
        return false;
    }
    dict = std::make_unique<TDictionary>();
    if (!dict->GetAliases() || !dict->GetHerbPriceList()) {
        qWarning() << "demo dictionary: the aliases or the price list did not load";
        return false;
    }
    return true;
}
