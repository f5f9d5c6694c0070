// The prescription part of the consultation form: the tab buttons, the page control and the four
// editors docked in it, their fee total and prints.
#include "consultation/AIMain.h"

#include "consultation/AIMainParts.h"
#include "consultation/ResultColumn.h"
#include "consultation/VisitRecord.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/Rounding.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <utility>

using namespace AiMainParts;
using Chips::Group;

// ---------------------------------------------------------------------------------------------
// Prescription tabs and editors

TPanel *TAiMainFrm::buttonOf(EditorSlot s) const
{
    // Tab buttons and editors are two parallel sets keyed by the same slot, here and in
    // editorOf(), so a new slot needs a case in both. visibleSlots() and tabHint() use the button
    // returned here without a null check.
    switch (s) {
    case EditorSlot::Herbal1: return pnlPR1;
    case EditorSlot::Herbal2: return pnlPr2;
    case EditorSlot::Patent: return pnlPr3;
    case EditorSlot::Therapy: return pnlPr4;
    }
    return nullptr;
}

// The editor pointers stay null until placeEditor() has docked the editor, so null here means "not
// made yet" and callers test for it.
PrescriptionEditor *TAiMainFrm::editorOf(EditorSlot s) const
{
    switch (s) {
    case EditorSlot::Herbal1: return Pre_mfrm1;
    case EditorSlot::Herbal2: return Pre_mfrm2;
    case EditorSlot::Patent: return CFFrm;
    case EditorSlot::Therapy: return Ope_MFrm;
    }
    return nullptr;
}

// Lists the slots in tab order that have both an editor and a shown button; recordSave() hands
// just these pages to the save. isHidden() asks for the button's own hidden state, so a tab still
// counts while the window around it is not on screen.
QList<EditorSlot> TAiMainFrm::visibleSlots() const
{
    QList<EditorSlot> out;
    for (EditorSlot s : {EditorSlot::Herbal1, EditorSlot::Herbal2, EditorSlot::Patent, EditorSlot::Therapy})
        if (editorOf(s) && !buttonOf(s)->isHidden())
            out << s;
    return out;
}

void TAiMainFrm::SetPrBarPos(PrBarLayout layout)
{
    pnlPR1->resize(150, pnlPR1->height());
    pnlPr2->resize(150, pnlPr2->height());
    pnlPr3->resize(100, pnlPr3->height());
    pnlPr4->resize(100, pnlPr4->height());
    // Packs the shown buttons from left to right without gaps, each starting where the last one
    // ended. With the second herbal tab hidden the others start at 130, 280 and 380; with it shown
    // the four start at 130, 280, 430 and 530.
    auto row = [this](QList<TPanel *> buttons) {
        int x = kTitleColumn;
        for (TPanel *b : buttons) {
            if (b->isHidden())
                continue;
            b->move(x, b->y());
            x += b->width();
        }
    };
    switch (layout) {
    case PrBarLayout::Doctor:
        // The tooltip keeps the bare caption, because setTabCount() builds "caption(count)" from
        // it; caption and tooltip therefore have to be set together.
        for (auto [b, cap] : {std::pair{pnlPR1, "方剂"}, std::pair{pnlPr2, "方剂1"}, std::pair{pnlPr3, "成方"},
                              std::pair{pnlPr4, "针灸"}}) {
            b->setText(QString::fromUtf8(cap));
            b->setToolTip(QString::fromUtf8(cap));
        }
        // The captions have just lost their counts, so the remembered counts go to zero with them;
        // OpenVisit() picks its tab from these numbers.
        m_tabCounts.fill(0);
        pnlPR1->show();
        pnlPr2->hide();
        pnlPr3->show();
        pnlPr4->show();
        row({pnlPR1, pnlPr2, pnlPr3, pnlPr4});
        activateTab(pnlPR1, tsFJ1);
        break;
    case PrBarLayout::AddSecondHerbal:
        // This resets the caption to its bare form, so a count for the second herbal tab has to be
        // set after this layout, as GetItems() does.
        pnlPr2->setText(QStringLiteral("方剂1"));
        pnlPr2->setToolTip(QStringLiteral("方剂1"));
        pnlPr2->show();
        row({pnlPR1, pnlPr2, pnlPr3, pnlPr4});
        activateTab(pnlPR1, tsFJ1);
        break;
    case PrBarLayout::TherapyOnly:
        pnlPR1->hide();
        pnlPr2->hide();
        pnlPr3->hide();
        pnlPr4->show();
        row({pnlPR1, pnlPr2, pnlPr3, pnlPr4});
        // The click handler is used instead of activateTab(), so that the caption of pnlNewPR and
        // the side panel follow the therapy page too.
        pnlPr4Click();
        break;
    case PrBarLayout::Relayout:
        // Captions, counts and hidden states stay as they are; only positions are renewed and the
        // first herbal tab becomes current. Callers wanting another tab select it afterwards.
        row({pnlPR1, pnlPr2, pnlPr3, pnlPr4});
        activateTab(pnlPR1, tsFJ1);
        break;
    }
}

// Shows the page and marks its button with bold text and colour. The page is passed separately and
// nothing checks that it belongs to the button.
void TAiMainFrm::activateTab(TPanel *button, QWidget *page)
{
    pgOper->setCurrentWidget(page);
    for (TPanel *b : {pnlPR1, pnlPr2, pnlPr3, pnlPr4}) {
        QFont f = b->font();
        f.setBold(b == button);
        b->setFont(f);
        b->setColors(QColor(), b == button ? Gui::winColor(Gui::kBlue) : Gui::winColor(2038038));
    }
    // The strip copies the button's present position and width, so the buttons must be laid out
    // before this runs; SetPrBarPos() calls row() first for that reason.
    pnlPrCurr->setGeometry(button->x(), 86, button->width(), 3);
    pnlPrCurr->raise();
}

void TAiMainFrm::pnlPR1Click()
{
    pnlNewPR->setText(QStringLiteral("复诊"));
    CloseOpeTree();
    activateTab(pnlPR1, tsFJ1);
}

void TAiMainFrm::pnlPr2Click()
{
    CloseOpeTree();
    activateTab(pnlPr2, tsFJ2);
}

void TAiMainFrm::pnlPr3Click()
{
    CloseOpeTree();
    activateTab(pnlPr3, tsCF);
}

// Unlike the other three handlers this one leaves the item tree open, and it brings up pnlSyn.
void TAiMainFrm::pnlPr4Click()
{
    activateTab(pnlPr4, tsCZ);
    pnlNewPR->setText(QStringLiteral("理疗记录"));
    pnlSyn->show();
}

// Adding the widget to the layout also makes it a child of the tab page. The tab page must already
// have a layout; an editor without a page widget is skipped.
void TAiMainFrm::dock(PrescriptionEditor *ed, QWidget *page)
{
    if (QWidget *w = ed->page()) {
        page->layout()->addWidget(w);
        w->show();
    }
}

void TAiMainFrm::CreatePre_mfrm1()
{
    createHerbal(1);
}

void TAiMainFrm::CreatePre_mfrm2()
{
    createHerbal(2);
}

// Makes and docks in one go. If the editor exists already, or no factory is set, makeEditor()
// stages nothing and placeEditor() has nothing to do, so repeated calls are harmless.
void TAiMainFrm::createHerbal(int pageNo)
{
    makeEditor(pageNo == 1 ? Editor::Herbal1 : Editor::Herbal2);
    placeEditor();
}

void TAiMainFrm::CreateCF()
{
    makeEditor(Editor::Patent);
    placeEditor();
}

void TAiMainFrm::CreateOpe_MFrm()
{
    makeEditor(Editor::Therapy);
    placeEditor();
}

// First half of a two-step creation: the editor is built and remembered as pending, with the
// docking stored as a function. The slot pointer is still null until placeEditor() runs.
void TAiMainFrm::makeEditor(Editor e)
{
    // There is room for one pending editor only, so one staged earlier is finished and docked
    // before another takes its place.
    placeEditor();
    // A page without settings of its own: made now, docked into its tab by placeEditor().
    const auto stageOne = [this](auto *&slot, const auto &make, QWidget *tab) {
        if (slot || !make)
            return;
        if (auto *ed = make(*this)) {
            m_pendingEditor = ed;
            m_placeEditor = [this, ed, &slot, tab] {
                slot = ed;
                dock(ed, tab);
            };
        }
    };
    switch (e) {
    case Editor::Herbal1:
    case Editor::Herbal2: {
        const int pageNo = e == Editor::Herbal1 ? 1 : 2;
        HerbalEditor *&slot = pageNo == 1 ? Pre_mfrm1 : Pre_mfrm2;
        auto make = PrescriptionEditors::herbalFactory.get();
        if (slot || !make)
            return;
        HerbalEditor *ed = make(*this, pageNo);
        if (!ed)
            return;
        m_pendingEditor = ed;
        // The slot is captured by reference to the form's own member, so the later call fills
        // Pre_mfrm1 or Pre_mfrm2 itself. The slot is set before docking and positioning, so code
        // reached from those steps already finds the editor.
        m_placeEditor = [this, ed, pageNo, &slot] {
            slot = ed;
            dock(ed, pageNo == 1 ? tsFJ1 : tsFJ2);
            ed->SetPos();
            if (pageNo == 1)
                ed->setAddVisible(true);
            ed->SetUsewayPos();
        };
        break;
    }
    case Editor::Patent: stageOne(CFFrm, PrescriptionEditors::patentFactory.get(), tsCF); break;
    case Editor::Therapy: stageOne(Ope_MFrm, PrescriptionEditors::therapyFactory.get(), tsCZ); break;
    }
}

// Second half of the creation, and a no-op when nothing is pending. The parts are completed before
// the editor is shown in its tab.
void TAiMainFrm::placeEditor()
{
    // Docked and used from now on: whole.
    if (m_pendingEditor)
        m_pendingEditor->finishParts();
    m_pendingEditor = nullptr;
    // The stored function is taken out before it is called, so a nested call to placeEditor()
    // finds it empty and cannot dock the same editor twice.
    if (const std::function<void()> place = std::exchange(m_placeEditor, {}))
        place();
}

// Reached from the button and also from GetItems() when the loaded visit needs the second herbal
// page; both need a patient in Visit.
void TAiMainFrm::imgAddFJClick()
{
    if (Visit.patId == 0) {
        noteMessage(kMsgNoPatient);
        return;
    }
    if (Pre_mfrm1)
        Pre_mfrm1->setAddVisible(false);
    SetPrBarPos(PrBarLayout::AddSecondHerbal);
    pnlPr2Click();
}

// Returns the raw sum while the box shows the formatted one. With 12.5 unshown and pages of 30 and
// 8 the result is 50.5. Pages not made yet add nothing.
double TAiMainFrm::computeTotalFeeAndShow()
{
    // What the visit charges: each page's rows (settled ones as charged) and the items no page shows.
    double sum = m_unshownFee;
    for (PrescriptionEditor *ed : {static_cast<PrescriptionEditor *>(Pre_mfrm1), static_cast<PrescriptionEditor *>(Pre_mfrm2),
                                   static_cast<PrescriptionEditor *>(CFFrm), static_cast<PrescriptionEditor *>(Ope_MFrm)})
        if (ed)
            sum += ed->computeFeeAndShowCount();
    // The former value is put back instead of plain false, so a call made during a fill does not
    // end that fill early.
    const bool was = m_filling;
    m_filling = true;
    edtPrice->setText(Rounding::format(sum, 0));
    m_filling = was;
    return sum;
}

void TAiMainFrm::pnlPRTClick()
{
    QWidget *page = pgOper->currentWidget();
    // A page that is none of the first three counts as the therapy page. A tab whose editor was
    // never made prints nothing.
    PrescriptionEditor *ed = page == tsFJ1 ? static_cast<PrescriptionEditor *>(Pre_mfrm1)
                             : page == tsFJ2 ? static_cast<PrescriptionEditor *>(Pre_mfrm2)
                             : page == tsCF  ? static_cast<PrescriptionEditor *>(CFFrm)
                                             : static_cast<PrescriptionEditor *>(Ope_MFrm);
    if (ed)
        ed->Print();
}

// Five herbs turn "方剂" into "方剂(5味)"; zero brings back the bare caption. The text is rebuilt from
// the tooltip each time, so counts never pile up.
void TAiMainFrm::setTabCount(EditorSlot slot, int count)
{
    TPanel *b = buttonOf(slot);
    const QString hint = tabHint(slot);
    const char *unit = slot == EditorSlot::Patent ? "种)" : slot == EditorSlot::Therapy ? "项)" : "味)";
    b->setText(count > 0 ? hint + QLatin1Char('(') + QString::number(count) + QString::fromUtf8(unit) : hint);
    m_tabCounts[size_t(slot)] = count;
}

QString TAiMainFrm::tabHint(EditorSlot slot) const
{
    return buttonOf(slot)->toolTip();
}

// Overlays the three patient boxes on a copy of Visit, so edits in them reach the registrations
// while Visit stays untouched. The reference points to one shared member, which the next call
// overwrites.
const VisitContext &TAiMainFrm::visit() const
{
    m_visitView = Visit;
    m_visitView.patName = edtPatName->text();
    m_visitView.gender = edtGender->text();
    m_visitView.age = edtAge->text();
    return m_visitView;
}

void TAiMainFrm::markChanged()
{
    changed();
    // A prescription page changed: the total follows it at once (not during a load, which ends with it).
    if (!m_filling)
        computeTotalFeeAndShow();
}

// Two separate marks: uptFlag is set only for a record already stored, even during a fill, whereas
// m_unsaved covers new records too but ignores fills. GetItems() therefore resets uptFlag after
// loading.
void TAiMainFrm::changed()
{
    if (Visit.saveFlag == SaveState::Stored)
        Visit.uptFlag = true;
    if (!m_filling)
        m_unsaved = true;
}

QString TAiMainFrm::GetTCM() const
{
    return VisitRecord::GetTCM(m_chips);
}

QString TAiMainFrm::GetMed_1() const
{
    return VisitRecord::GetMed_1(m_chips);
}

QString TAiMainFrm::GetSymIds() const
{
    return VisitRecord::GetSymIds(m_chips);
}

QString TAiMainFrm::cautionSymIds() const
{
    return VisitRecord::CautionSymIds(
        m_chips, [this](const QString &text) { return m_dict.GetSymIds(text); }, edtAge->text());
}

QString TAiMainFrm::synBjText() const
{
    return VisitRecord::NoteValue(edtSynBj->toPlainText());
}

void TAiMainFrm::SetSynBjWidth()
{
    layoutRow(Group::Diagnosis);
}

// Returns 1 or 2 for the herbal tabs and 0 for any other page, or when there is no page control
// yet.
int TAiMainFrm::shownHerbalPage() const
{
    if (!pgOper)
        return 0;
    if (pgOper->currentWidget() == tsFJ1)
        return 1;
    if (pgOper->currentWidget() == tsFJ2)
        return 2;
    return 0;
}

// Returns the existing editor if there is one. The result can be null: for a page number other
// than 1 or 2, or when no editor could be made.
HerbalEditor *TAiMainFrm::createHerbalEditor(int pageNo)
{
    if (pageNo != 1 && pageNo != 2)
        return nullptr;
    createHerbal(pageNo);
    return herbalEditor(pageNo);
}

void TAiMainFrm::CloseOpeTree()
{
    if (auto close = PrescriptionEditors::itemTreeCloser.get())
        close();
}

TherapyEditor *TAiMainFrm::createTherapyEditor()
{
    CreateOpe_MFrm();
    return Ope_MFrm;
}
