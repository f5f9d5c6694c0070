#pragma once
// The consultation form as other windows use it (the formula window, the record copy, the work list, the
// reminder dialog): the open visit, its findings, its prescription pages and the few things the work
// list switches. Implemented by TAiMainFrm; nobody outside the form reaches into its widgets.
#include "consultation/ChipLists.h"
#include "consultation/PrescriptionEditor.h"

#include <QString>

// How SetPrBarPos lays the row of page tabs.
enum class PrBarLayout {
    Doctor,          // the doctor's tabs afresh: captions and counts reset, the second herbal tab hidden
    AddSecondHerbal, // the second herbal tab shown next to the first
    TherapyOnly,     // the therapy tab alone, in front
    Relayout,        // the tabs as they are, moved together, the first herbal page in front
};

class Consultation : public PrescriptionHost {
public:
    // The program's consultation form; null before it is created.
    static Consultation *current();

    // ---- prescription pages ----
    // The herbal page in front: 1 or 2; 0 when another page is shown.
    virtual int shownHerbalPage() const = 0;
    // The editors; null while not created (or not installed).
    virtual HerbalEditor *herbalEditor(int pageNo) const = 0;
    virtual PatentEditor *patentEditor() const = 0;
    virtual TherapyEditor *therapyEditor() const = 0;
    // The editors, created first when missing.
    virtual HerbalEditor *createHerbalEditor(int pageNo) = 0;
    virtual TherapyEditor *createTherapyEditor() = 0;
    // The total of every page into the fee box (each page's tab caption refreshed on the way); the total.
    virtual double computeTotalFeeAndShow() = 0;
    // The page tabs shown: "方剂" (and its first page) or the therapy page.
    virtual void pnlPR1Click() = 0;
    virtual void pnlPr4Click() = 0;
    // The tab row for a layout (see TAiMainFrm::SetPrBarPos).
    virtual void SetPrBarPos(PrBarLayout layout) = 0;

    // ---- the record ----
    virtual const Chips::ChipLists &chips() const = 0;
    // A chip into its group; false when the group is full (its message shown).
    virtual bool addChip(Chips::Group g, const Chips::Chip &chip) = 0;
    // Re-lays the diagnosis rows (after their chips changed).
    virtual void SetEDTSynPos() = 0;
    // The treatment box "治法".
    virtual void setTreatment(const QString &text) = 0;
    // The pathogenesis note as the box holds it (a prompt included).
    virtual QString pathogenesisNote() const = 0;
    virtual void setPathogenesisNote(const QString &text) = 0;
    // The origin of the content (FromType).
    virtual void setFromType(int fromType) = 0;

    // ---- the visit ----
    // Empties the findings and the pages (the visit stays bound).
    virtual void ClearSym() = 0;
    // Loads a stored visit into the form; false when it holds no record or no item.
    virtual bool GetItems(const QString &outpatNum) = 0;
    // Binds the form to a registered visit of the patient (numbers only; nothing loaded).
    virtual void bindVisit(int patId, const QString &outpatNum, const QString &outpatNumP, const QString &prNo) = 0;
    // What the form holds becomes new content of the bound visit: record and every page row unsaved.
    virtual void markAllUnsaved() = 0;
    // Findings or prescriptions changed since the visit was opened, emptied or saved.
    virtual bool hasUnsavedWork() const = 0;
    // Unsaved work is given up only when the doctor agrees: with some, asks "当前病历尚未保存，是否放弃修改？"
    // (否 the default). True when there is none or the answer was 是 (the work is then given up: the
    // caller goes on to replace or leave the form's content); false keeps the work open.
    virtual bool mayDropUnsavedWork() = 0;
};
