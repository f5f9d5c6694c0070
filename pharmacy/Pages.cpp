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
}

namespace Pharmacy {

TAddGoodsFrm *openAddGoods()
{
    static QPointer<TAddGoodsFrm> dialog;
    if (!MainWinFrm)
        return nullptr;
    if (!dialog)
        dialog = new TAddGoodsFrm(MainWinFrm);
    dialog->ShopId = MainWinFrm->ShopId;
    dialog->show();
    dialog->raise();
    return dialog;
}

} // namespace Pharmacy
