/*
 * Routes the stored items of a visit to the page editors and prices the ones no page takes.
 * slotFor is the single routing rule: distribute loads by it and unshownFee adds up the items it
 * turns away, so a change there moves both results together.
 */
#include "consultation/VisitLoad.h"

#include "core/Rounding.h"

#include <cmath>

namespace VisitLoad {

std::optional<EditorSlot> slotFor(const StoredItem &item)
{
    // toInt gives 0 for a text that is no number, so such a group ends in the default case.
    switch (item.grpNo.toInt()) {
    case 1:
    case 2:
        if (item.itemName.contains(QStringLiteral("代煎")))
            return std::nullopt;
        return item.grpNo.toInt() == 1 ? EditorSlot::Herbal1 : EditorSlot::Herbal2;
    case 3: return EditorSlot::Patent;
    case 4: return EditorSlot::Therapy;
    default: return std::nullopt;
    }
}

int Counts::of(EditorSlot s) const
{
    switch (s) {
    case EditorSlot::Herbal1: return herbal1;
    case EditorSlot::Herbal2: return herbal2;
    case EditorSlot::Patent: return patent;
    case EditorSlot::Therapy: return therapy;
    }
    return 0;
}

Counts distribute(const QList<StoredItem> &items, const Editors &e)
{
    Counts n;
    for (const StoredItem &it : items) {
        const auto slot = slotFor(it);
        if (!slot)
            continue;
        switch (*slot) {
        case EditorSlot::Herbal1:
        case EditorSlot::Herbal2:
            if (HerbalEditor *ed = *slot == EditorSlot::Herbal1 ? e.herbal1 : e.herbal2) {
                ed->SetHerb(it);
                ++(*slot == EditorSlot::Herbal1 ? n.herbal1 : n.herbal2);
            }
            break;
        case EditorSlot::Patent:
            if (e.patent) {
                e.patent->SetFMU(it);
                ++n.patent;
            }
            break;
        case EditorSlot::Therapy:
            // Asked again for each therapy item, so the function must hand back the page it
            // already made. An empty function counts as no page.
            if (TherapyEditor *ed = e.therapy ? e.therapy() : nullptr) {
                if (ed->saveFlag() == SaveState::New)
                    ed->setSaveFlag(SaveState::Stored);
                ed->SetOpe(it);
                ++n.therapy;
            }
            break;
        }
    }
    return n;
}

double unshownFee(const QList<StoredItem> &items)
{
    // Whole cents keep binary fractions from piling up: 0.10 and 0.20 add as 10 + 20 = 30 and
    // return 0.30. A negative feeState leaves the item out.
    qint64 cents = 0;
    for (const StoredItem &it : items)
        if (!slotFor(it) && it.feeState >= 0)
            cents += std::llround(Rounding::round(it.itemSum, 2) * 100);
    return cents / 100.0;
}

} // namespace VisitLoad
