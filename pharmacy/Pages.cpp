#include "pharmacy/Pages.h"

#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "pharmacy/AddGoods.h"
#include "pharmacy/pharmacy.h"

#include <QPointer>

namespace {
void signIn(TpharmacyFrm *f, const TMainWinFrm &w)
{
    f->ShopId = w.ShopId;
    f->UserName = w.UserName;
}
} // namespace

void registerPharmacyPages()
{
    using namespace MainWinPages;
    setFactory(QStringLiteral("TpharmacyFrm"), [](TMainWinFrm &w) -> QWidget * {
        auto *f = new TpharmacyFrm;
        signIn(f, w);
        return f;
    });
    setOpenHook(Entry::Pharmacy, [](TMainWinFrm &w, QWidget *form, bool) {
        if (auto *f = qobject_cast<TpharmacyFrm *>(form))
            signIn(f, w);
    });
    // The price settings' "添加新物品" shows this one dialog.
    setFactory(QStringLiteral("TAddGoodsFrm"), [](TMainWinFrm &) -> QWidget * { return Pharmacy::addGoods(); });
}

namespace Pharmacy {

TAddGoodsFrm *addGoods()
{
    static QPointer<TAddGoodsFrm> dialog;
    if (!MainWinFrm)
        return nullptr;
    if (!dialog)
        dialog = new TAddGoodsFrm(MainWinFrm);
    dialog->ShopId = MainWinFrm->ShopId;
    return dialog;
}

TAddGoodsFrm *openAddGoods()
{
    TAddGoodsFrm *dialog = addGoods();
    if (!dialog)
        return nullptr;
    dialog->show();
    dialog->raise();
    return dialog;
}

} // namespace Pharmacy
