#pragma once
// Which prescription editor takes each stored item of a visit when the consultation loads it, and what
// the tab buttons show afterwards. Plain logic on the editor interfaces, so the rule is testable with
// fake editors.
//
// Groups "1" and "2" are the herbal pages (the decoction service "代煎" is billed with the herbs but no
// page shows it), "3" the patent-medicine page, "4" the therapy page; any other group is left out. An
// item whose editor does not exist is left out too. The therapy page is created on its first item; a
// therapy item marks its prescription header as stored.
#include "consultation/PrescriptionEditor.h"

#include <QList>
#include <functional>
#include <optional>

namespace VisitLoad {

// The slot whose editor takes the item; nullopt when no page shows it.
std::optional<EditorSlot> slotFor(const StoredItem &item);

// The editors as the load finds them; therapy() creates the therapy page when it is missing (null when
// it cannot be made).
struct Editors {
    HerbalEditor *herbal1 = nullptr;
    HerbalEditor *herbal2 = nullptr;
    PatentEditor *patent = nullptr;
    std::function<TherapyEditor *()> therapy;
};

// Rows handed to each editor.
struct Counts {
    int herbal1 = 0;
    int herbal2 = 0;
    int patent = 0;
    int therapy = 0;
    int of(EditorSlot s) const;
    // Rows on the second herbal page: the page is opened and its tab shown.
    bool opensSecondHerbal() const { return herbal2 > 0; }
    bool operator==(const Counts &) const = default;
};

// Hands every item, in the given order, to its editor's loader.
Counts distribute(const QList<StoredItem> &items, const Editors &e);

// What the visit charges for the items no page shows (the decoction service, a package bought in the
// visit): their stored amounts, refunded ones left out. With the pages' own fees it makes the visit's
// total, the figure its work-list card shows.
double unshownFee(const QList<StoredItem> &items);

} // namespace VisitLoad
