// The visit of the consultation form: opening and loading it, the save with the first-visit and
// return-visit registrations, emptying the form and completing the visit or course.
#include "consultation/AIMain.h"

#include "consultation/AIMainParts.h"
#include "consultation/ResultColumn.h"
#include "core/DocNumbers.h"
#include "consultation/VisitLoad.h"
#include "consultation/VisitRecord.h"
#include "consultation/VisitSave.h"
#include "core/Clock.h"
#include "core/Dictionary.h"
#include "core/Interaction.h"
#include "core/Panel.h"
#include "core/UDMServer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

using namespace AiMainParts;
using Chips::Group;

// ---------------------------------------------------------------------------------------------
// Save, load, clear, completion

bool TAiMainFrm::saveAllowed() const
{
    // Without a server the action stops silently, while a missing patient is reported. The save
    // and registration handlers dereference the server pointer unchecked afterwards, relying on
    // this test.
    if (!TDMServer::current())
        return false;
    // Only a form bound to a patient is saved; an emptied form holds none.
    if (Visit.patId == 0) {
        noteMessage(kMsgNoPatient);
        return false;
    }
    return true;
}

// "保存": the record of the open visit; in the return-visit view the visit is registered first.
void TAiMainFrm::pnlSaveClick()
{
    if (!saveAllowed())
        return;
    if (returnView())
        saveReturnVisit();
    else
        recordSave(false);
}

// "复诊" (captioned "理疗记录" on the therapy page): registers a return visit, then saves the record.
void TAiMainFrm::pnlNewPRClick()
{
    if (!saveAllowed())
        return;
    saveReturnVisit();
}

// "初诊": registers a first visit for the patient; the record is saved by "保存" afterwards.
void TAiMainFrm::pnlCZClick()
{
    if (!saveAllowed())
        return;
    TDMServer *dm = TDMServer::current();
    VisitSave::NewVisit n;
    // visit() rather than Visit is passed, so the registration sees the name, gender and age as
    // they stand in the boxes.
    switch (VisitSave::RegisterFirst(*dm, visit(), n)) {
    case VisitSave::RegResult::Failed:
        noteMessage(VisitSave::kMsgFailed);
        return;
    case VisitSave::RegResult::NumbersUsedUp:
        noteMessage(DocNumbers::kMsgNumbersUsedUp);
        return;
    case VisitSave::RegResult::Registered:
        // The new numbers are bound before the work list is refreshed and the card highlighted.
        // m_unsaved is left alone, since no record has been written yet.
        bindNewVisit(n);
        if (workList.showToday)
            workList.showToday();
        if (workList.highlight)
            workList.highlight(n.outpatNum);
        return;
    default:
        return;
    }
}

// Expects saveAllowed() to have passed. Declining the question or a failed registration ends here
// with nothing saved; the other results go on to recordSave().
void TAiMainFrm::saveReturnVisit()
{
    TDMServer *dm = TDMServer::current();
    if (!Interaction::current().question(QStringLiteral("是否生成复诊处方 ?"), QStringLiteral("提示"),
                                         Interaction::Buttons::OkCancel))
        return;
    bool refresh = false;
    VisitSave::NewVisit n;
    switch (VisitSave::RegisterReturn(*dm, visit(), n)) {
    case VisitSave::RegResult::Failed:
        noteMessage(VisitSave::kMsgFailed);
        return;
    case VisitSave::RegResult::NumbersUsedUp:
        noteMessage(DocNumbers::kMsgNumbersUsedUp);
        return;
    case VisitSave::RegResult::Reused:
        // An already existing visit is taken over: its numbers replace the open ones, but an empty
        // outpatNumP keeps the present value. Only the herbal pages get Clear_1() here, while
        // bindNewVisit() calls it on all four.
        Visit.prNo = n.prNo;
        Visit.outpatNum = n.outpatNum;
        if (!n.outpatNumP.isEmpty())
            Visit.outpatNumP = n.outpatNumP;
        for (HerbalEditor *ed : {Pre_mfrm1, Pre_mfrm2})
            if (ed)
                ed->Clear_1();
        Visit.saveFlag = SaveState::New;
        break;
    case VisitSave::RegResult::Registered:
        bindNewVisit(n);
        // Only a newly registered visit asks for the today list to be refreshed, and recordSave()
        // does that only after a successful save.
        refresh = true;
        if (workList.highlight)
            workList.highlight(n.outpatNum);
        break;
    // The numbers in Visit stay as they are, and the record is saved to the visit already open.
    case VisitSave::RegResult::Exists:
        break;
    }
    recordSave(refresh);
}

void TAiMainFrm::bindNewVisit(const VisitSave::NewVisit &n)
{
    // A newly registered visit: its numbers, and every page's rows new to it.
    Visit.outpatNum = n.outpatNum;
    Visit.outpatNumP = n.outpatNumP;
    Visit.prNo = n.prNo;
    Visit.saveFlag = SaveState::New;
    for (EditorSlot s : {EditorSlot::Herbal1, EditorSlot::Herbal2, EditorSlot::Patent, EditorSlot::Therapy})
        if (PrescriptionEditor *ed = editorOf(s))
            ed->Clear_1();
}

// Collects the form into a record, saves it with the shown pages, and brings flags, total and work
// list in line with the outcome. The server pointer is not tested here, so callers go through
// saveAllowed() first.
void TAiMainFrm::recordSave(bool refreshAfter)
{
    TDMServer *dm = TDMServer::current();
    // The record belongs to a visit: without one there is nothing to save it to.
    if (Visit.patId == 0 || Visit.outpatNum.isEmpty()) {
        noteMessage(kMsgNoPatient);
        return;
    }
    VisitSave::Record r;
    r.synBj = synBjText();
    r.texts = VisitRecord::GetMed(m_chips, r.synBj, edtTre->text());
    r.height = edtHeight->text();
    r.weight = edtWeight->text();
    r.tre = edtTre->text();
    r.pnlZhusuHeight = gbZhuSu->height();
    r.pnlSymHeight = gbSym->height();
    VisitSave::Editors e;
    // An editor outlives the hiding of its tab, so existence alone does not decide. Pages whose
    // tab is hidden are left out of the set given to the save.
    const QList<EditorSlot> slots_ = visibleSlots();
    if (slots_.contains(EditorSlot::Herbal1))
        e.herbal1 = Pre_mfrm1;
    if (slots_.contains(EditorSlot::Herbal2))
        e.herbal2 = Pre_mfrm2;
    if (slots_.contains(EditorSlot::Patent))
        e.patent = CFFrm;
    if (slots_.contains(EditorSlot::Therapy))
        e.therapy = Ope_MFrm;
    visit(); // the patient boxes into the context the editors read
    VisitContext &v = Visit;
    const VisitSave::Outcome o = VisitSave::Save(*dm, v, r, e);
    noteMessage(o.message);
    // A save that found everything up to date counts as saved for the unsaved mark, but skips the
    // re-reading and the work list below.
    if (o.kind == VisitSave::Outcome::Saved || o.upToDate)
        m_unsaved = false;
    if (o.kind == VisitSave::Outcome::Saved) {
        // The save may have dropped an unpaid decoction with its herbs: the total reads what is stored.
        if (const auto items = VisitSave::ReadItems(*dm, Visit.outpatNum, therapyRole() || therapyView()))
            m_unshownFee = VisitLoad::unshownFee(*items);
        computeTotalFeeAndShow();
        if (workList.visitSaved)
            workList.visitSaved(Visit.outpatNum);
        if (refreshAfter && workList.showToday)
            workList.showToday();
    }
}

// The order matters: the old visit is emptied, the tab bar is reset, the new numbers are bound,
// and only then are the items loaded, because GetItems() reads the patient from Visit. The tab is
// chosen last, since the load ends by selecting the first herbal tab.
bool TAiMainFrm::OpenVisit(const VisitContext &v, const QString &name, const QString &gender, const QString &age)
{
    Visit.fromType = 0;
    ClearSym();
    SetPrBarPos(ownBar());
    SetVisit(v, name, gender, age);
    const bool loaded = GetItems(v.outpatNum);
    if (therapyRole() || therapyView()) {
        pnlPr4Click();
    } else {
        // The first shown tab with rows wins. With counts of 0, 0, 3 and 1 the patent tab opens;
        // with no counts at all it is the first herbal tab.
        EditorSlot first = EditorSlot::Herbal1;
        for (EditorSlot s : {EditorSlot::Herbal1, EditorSlot::Herbal2, EditorSlot::Patent, EditorSlot::Therapy}) {
            if (!buttonOf(s)->isHidden() && m_tabCounts[size_t(s)] > 0) {
                first = s;
                break;
            }
        }
        switch (first) {
        case EditorSlot::Herbal1: pnlPR1Click(); break;
        case EditorSlot::Herbal2: pnlPr2Click(); break;
        case EditorSlot::Patent: pnlPr3Click(); break;
        case EditorSlot::Therapy: pnlPr4Click(); break;
        }
    }
    if (aids.visitOpened)
        aids.visitOpened();
    return loaded;
}

// Takes over the numbers but not the save state of v: the visit counts as new until GetItems()
// finds its record. m_filling keeps the box changes from being taken for the doctor's edits.
void TAiMainFrm::SetVisit(const VisitContext &v, const QString &name, const QString &gender, const QString &age)
{
    Visit.outpatNum = v.outpatNum;
    Visit.outpatNumP = v.outpatNumP;
    Visit.prNo = v.prNo;
    Visit.telNo = v.telNo;
    Visit.patId = v.patId;
    Visit.saveFlag = SaveState::New;
    Visit.uptFlag = false;
    m_filling = true;
    edtPatName->setText(name);
    edtGender->setText(gender);
    edtAge->setText(age);
    // Height and weight belong to the visit's record: the load brings them back, another visit's stay out.
    edtHeight->clear();
    edtWeight->clear();
    m_filling = false;
}

// Returns true only when both a record and at least one item were found. A visit with a record but
// no items still has its texts and chips loaded, although the result is false.
bool TAiMainFrm::GetItems(const QString &outpatNum)
{
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return false;
    // The cursor override is a stack in Qt, so each set needs its restore; there is no return
    // between here and the restore at the end, and an added one would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ClearItem();
    m_filling = true;
    edtSynBj->clear();
    bool result = true;
    Visit.saveFlag = SaveState::New;
    m_listGroup = Chips::Group::SelSym;
    VisitLoad::Counts counts;
    // The search box may sit in the row of another group. It goes back to its home row, and the
    // row it left is laid out again to close the gap. setParent() hides a widget, hence the
    // show().
    if (edtSearch->parent() != pnlZhuSu) {
        QWidget *old = edtSearch->parentWidget();
        edtSearch->setParent(pnlZhuSu);
        edtSearch->show();
        for (Group o : Chips::kAllGroups)
            if (m_pnl[size_t(o)] == old)
                layoutRow(o);
    }
    m_searchGroup = Chips::Group::ZhuSu;
    // The same return home for edtSyn, except that it stays hidden afterwards.
    if (edtSyn->parent() != pnlDiagnosis) {
        QWidget *old = edtSyn->parentWidget();
        edtSyn->setParent(pnlDiagnosis);
        edtSyn->hide();
        for (Group o : Chips::kAllGroups)
            if (m_pnl[size_t(o)] == old)
                layoutRow(o);
    }
    m_synGroup = Chips::Group::Diagnosis;
    const bool therapyOnly = therapyRole() || therapyView();

    if (const auto rec = VisitSave::ReadRecord(*dm, Visit.patId, outpatNum)) {
        GetSymBySymIds(rec->symIds);
        // Set only once a record was found; from here on a change marks uptFlag instead of
        // counting as part of a new record.
        Visit.saveFlag = SaveState::Stored;
        edtTre->setText(rec->tre);
        if (Pre_mfrm1)
            Pre_mfrm1->setPreName(rec->prename1);
        if (Pre_mfrm2)
            Pre_mfrm2->setPreName(rec->prename2);
        edtSynBj->setPlainText(rec->synBj);
        edtSearch->setPlaceholderText(QString());
        edtHeight->setText(rec->height);
        edtWeight->setText(rec->weight);
        edtSyn->clear();
        SetEDTSearcPos();
        SetSynBjWidth();
        const auto items = VisitSave::ReadItems(*dm, outpatNum, therapyOnly);
        if (!items || items->isEmpty()) {
            result = false;
        } else {
            // The therapy page is passed as a function, so it is made only if the distribution
            // calls for it. The other editors are passed as they are, null when not made.
            VisitLoad::Editors e{Pre_mfrm1, Pre_mfrm2, CFFrm, [this] {
                                     CreateOpe_MFrm();
                                     return Ope_MFrm;
                                 }};
            counts = VisitLoad::distribute(*items, e);
            m_unshownFee = VisitLoad::unshownFee(*items);
            for (HerbalEditor *ed : {Pre_mfrm1, Pre_mfrm2})
                if (ed) {
                    ed->SetUsewayPos();
                    ed->hideSearch();
                }
        }
    } else {
        result = false;
    }
    // Filling the pages can set uptFlag through changed(), which does so even while m_filling is
    // on, so it is cleared after the items are in.
    Visit.uptFlag = false;
    m_filling = false;

    for (HerbalEditor *ed : {Pre_mfrm1, Pre_mfrm2})
        if (ed) {
            ed->openFreeRowAndFocus();
            ed->showHerbCount();
            ed->SetUsewayPos();
        }
    if (counts.herbal1 > 0)
        setTabCount(EditorSlot::Herbal1, counts.herbal1);
    // This must come before the counts are set below: showing the second herbal tab resets its
    // caption to the bare text and would wipe out its count.
    if (counts.opensSecondHerbal()) {
        imgAddFJClick();
        pnlPr2->show();
    }
    for (EditorSlot s : {EditorSlot::Herbal2, EditorSlot::Patent, EditorSlot::Therapy})
        if (counts.of(s) > 0)
            setTabCount(s, counts.of(s));
    if (Ope_MFrm)
        Ope_MFrm->SetOpe_MModFraPnlAdd();
    // Showing a tab and changing captions are done by now, so the buttons can be packed once more
    // and the first herbal tab marked at its final place.
    SetPrBarPos(PrBarLayout::Relayout);
    computeTotalFeeAndShow();
    // The form holds the visit as stored.
    m_unsaved = false;
    QApplication::restoreOverrideCursor();
    return result;
}

// The chip lists are rebuilt from the stored ids first, then every group is synchronised with
// them, and the entry boxes are placed last because their rows may have changed.
void TAiMainFrm::GetSymBySymIds(const QString &symIds)
{
    VisitRecord::RestoreChips(symIds, m_chips, [this](const QString &id) { return m_dict.GetSymChildTag(id); });
    for (Group g : Chips::kAllGroups)
        syncGroup(g);
    SetEDTSynPos();
    SetEDTSearcPos();
}

// Clears every existing editor whether its tab is shown or not, unlike ClearSym(). Zeroing
// m_unshownFee keeps the previous visit's fee out of the total when the load finds no items.
void TAiMainFrm::ClearItem()
{
    m_unshownFee = 0;
    for (EditorSlot s : {EditorSlot::Herbal1, EditorSlot::Herbal2, EditorSlot::Patent, EditorSlot::Therapy})
        if (PrescriptionEditor *ed = editorOf(s))
            ed->Clear();
}

// Empties the medical content but leaves the patient and visit numbers in Visit; ClearPat() drops
// those.
void TAiMainFrm::ClearSym()
{
    pnlSyn->pnlPreTitleClick();
    PrimaryId.clear();
    m_filling = true;
    edtSynBj->clear();
    edtTre->clear();
    edtPrice->clear();
    m_filling = false;
    pnlSyn->clearResult();
    pnlCZ->hide();
    pnlNewPR->hide();
    Visit.saveFlag = SaveState::New;
    m_chips.clear();
    for (Group g : Chips::kAllGroups)
        syncGroup(g);
    // Only pages whose tab is shown at this moment are cleared, so the tab bar should be changed
    // after this call, as OpenVisit() and imgClearClick() do.
    if (Pre_mfrm1 && !pnlPR1->isHidden()) {
        Pre_mfrm1->Clear();
        Pre_mfrm1->setAddVisible(true);
    }
    if (Pre_mfrm2 && !pnlPr2->isHidden())
        Pre_mfrm2->Clear();
    if (CFFrm && !pnlPr3->isHidden())
        CFFrm->Clear();
    if (Ope_MFrm && !pnlPr4->isHidden())
        Ope_MFrm->Clear();
    if (!therapyRole()) {
        lblSymTitle->setText(kHistoryTitle);
        pnlPR1Click();
    } else {
        // The therapist's entry keeps its title while no visit is open.
        lblSymTitle->setText(kTherapyNotesTitle);
        m_tabCounts[size_t(EditorSlot::Therapy)] = 0;
        // Caption and tooltip change together, so a later count of 2 reads "理疗(2项)" for the
        // therapist.
        pnlPr4->setText(QStringLiteral("理疗"));
        pnlPr4->setToolTip(QStringLiteral("理疗"));
        pnlPr4Click();
    }
    SetGbHeight();
    SetEDTSearcPos();
    // Clearing boxes and pages may itself count as a change, so the mark is dropped after all of
    // it.
    m_unsaved = false;
    if (aids.entryCleared)
        aids.entryCleared();
}

// With patId at 0, saveAllowed() and recordSave() refuse to save, as do the second herbal page and
// completion.
void TAiMainFrm::ClearPat()
{
    // The form forgets the visit as a whole, so that nothing of it can be saved over.
    Visit.outpatNum.clear();
    Visit.outpatNumP.clear();
    Visit.prNo.clear();
    Visit.telNo.clear();
    Visit.saveFlag = SaveState::New;
    Visit.uptFlag = false;
    m_filling = true;
    for (QLineEdit *e : {edtPatName, edtAge, edtGender, edtHeight, edtWeight})
        e->clear();
    m_filling = false;
    Visit.patId = 0;
    Visit.fromType = 0;
}

void TAiMainFrm::imgClearClick()
{
    lblWHHInt->clear();
    pnlSyn->setAcuCaption(QStringLiteral("针灸方案"));
    ClearPat();
    ClearSym();
    // A therapist (or the course view) keeps the therapy tab alone, also with no visit open.
    SetPrBarPos(ownBar());
    edtSearch->setPlaceholderText(QString());
    edtSyn->setPlaceholderText(QString());
}

void TAiMainFrm::edtTreChange()
{
    // Tested here as well as in changed(), because changed() alone would still set uptFlag for a
    // stored record while the load fills this box.
    if (!m_filling)
        changed();
}

// A true answer has a side effect: m_unsaved is cleared, so the caller must really drop or reload
// the work. The question defaults to No, which keeps it.
bool TAiMainFrm::mayDropUnsavedWork()
{
    if (!m_unsaved)
        return true;
    if (!Interaction::current().question(VisitSave::kMsgDropUnsaved, VisitSave::kDropUnsavedTitle,
                                         Interaction::Buttons::YesNoDefaultNo))
        return false;
    m_unsaved = false;
    return true;
}

// Loads the open visit again from storage, discarding what is on screen. Visit is copied first
// because OpenVisit() writes to Visit while still reading its argument.
void TAiMainFrm::reopenStored()
{
    const VisitContext v = Visit;
    const QString name = edtPatName->text(), gender = edtGender->text(), age = edtAge->text();
    // As a card opens it: the therapy page learns from the load whether its header is stored.
    if (Ope_MFrm)
        Ope_MFrm->setSaveFlag(SaveState::New);
    OpenVisit(v, name, gender, age);
}

void TAiMainFrm::pnlCompClick()
{
    if (Visit.patId == 0) {
        noteMessage(kMsgNoPatient);
        return;
    }
    if (returnView())
        return;
    // Completion goes by what is stored: unsaved work stays open, or is given up when the doctor says so.
    if (m_unsaved) {
        if (!mayDropUnsavedWork())
            return;
        // The reload also settles saveFlag again, so the test for a stored record below goes by
        // what the database holds, and the diagnosis captions are read from the restored chips.
        reopenStored();
    }
    QStringList syn;
    for (const Chips::Chip &c : m_chips.list(Group::Diagnosis))
        syn << c.caption;
    const QString s = syn.join(QStringLiteral("，"));
    // Without a server the course counts as failed, so the user still gets a message.
    auto completeCourse = [this] {
        TDMServer *dm = TDMServer::current();
        noteMessage(VisitSave::courseMessage(dm ? VisitSave::CompleteCourse(*dm, Visit.prNo, Visit.patId)
                                                : VisitSave::CourseResult::Failed));
    };
    if (doctorRole()) {
        if (therapyView()) {
            completeCourse();
        } else if (todayView()) {
            // A card reads 完成 only for a visit whose record is stored.
            if (Visit.saveFlag != SaveState::Stored) {
                noteMessage(VisitSave::kMsgNotStored);
                return;
            }
            // The reminder falls as many days ahead as there are doses: 7 doses on 3 March give 10
            // March. Without a herbal page it is today.
            const int days = Pre_mfrm1 ? Pre_mfrm1->doseCount() : 0;
            if (workList.openReminder)
                workList.openReminder(Clock::today().addDays(days));
            if (workList.updateCard)
                workList.updateCard(edtPatName->text(), Visit.telNo, s, edtPrice->text());
        }
    } else if (therapyView()) {
        completeCourse();
    }
}

