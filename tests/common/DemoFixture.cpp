/*
 * Sets up a demo installation with a loaded dictionary, and can place the real prescription
 * editors in the shared factories. The factories outlive a fixture and their lambdas capture it,
 * so clearEditors() has to run before the fixture goes away.
 */
#include "DemoFixture.h"

#include "consultation/PrescriptionEditor.h"
#include "core/Icons.h"
#include "core/WheelRule.h"
#include "prescriptions/CF.h"
#include "prescriptions/Ope_M.h"
#include "prescriptions/pre_m.h"

#include <QApplication>
#include <QtDebug>

bool DemoFixture::startDemo()
{
    Gui::initIcons();
    // The forms under test take the wheel as the program's do.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        WheelRule::install(*app);
    TestInstall::Options o;
    o.demo = true;
    inst = std::make_unique<TestInstall>(o);
    // On this path inst stays set, so its error can still be read, while dict is left as it was.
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

void DemoFixture::useRealEditors()
{
    // The lambdas read dict when an editor is opened, not here, so startDemo() must have succeeded
    // by then.
    PrescriptionEditors::herbalFactory.set([this](PrescriptionHost &host, int page) -> HerbalEditor * {
        return new TPre_mfrm(host, page, *dict);
    });
    PrescriptionEditors::patentFactory.set([this](PrescriptionHost &host) -> PatentEditor * { return new TCFFrm(host, *dict); });
    PrescriptionEditors::therapyFactory.set(
        [this](PrescriptionHost &host) -> TherapyEditor * { return new TOpe_MFrm(&host, *dict); });
}

void DemoFixture::clearEditors()
{
    PrescriptionEditors::herbalFactory.set({});
    PrescriptionEditors::patentFactory.set({});
    PrescriptionEditors::therapyFactory.set({});
}
