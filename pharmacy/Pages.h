#pragma once
// Hands the pharmacy page to the main window; called once at program start.
class QWidget;
class TAddGoodsFrm;

void registerPharmacyPages();

namespace Pharmacy {
// The new-item dialog for other openers (the price settings): created once and shown without waiting;
// null without a main window.
TAddGoodsFrm *openAddGoods();
}
