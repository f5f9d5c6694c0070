// The findings of the consultation form: the chips in their seven rows, the chip menu, the two search
// boxes and their list.
#include "consultation/AIMain.h"

#include "consultation/AIMainParts.h"
#include "consultation/SelSym.h"
#include "consultation/SymPick.h"
#include "core/Dictionary.h"
#include "core/Interaction.h"
#include "core/Panel.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextEdit>

using namespace AiMainParts;
using Chips::Group;

// ---------------------------------------------------------------------------------------------
// Chips

TSelSymFra *TAiMainFrm::chipAt(Group g, int slot) const
{
    const auto &ws = m_chipW[size_t(g)];
    return slot >= 0 && slot < ws.size() ? ws[slot] : nullptr;
}

// Finds a widget's row and slot by comparing pointers. The slot also indexes the same finding in
// m_chips, because syncGroup keeps both lists in step. A widget syncGroup has taken out is not
// found, and the menu handlers rely on that to drop a stale request.
std::optional<std::pair<Group, int>> TAiMainFrm::slotOf(const TSelSymFra *w) const
{
    for (Group g : Chips::kAllGroups) {
        const int i = int(m_chipW[size_t(g)].indexOf(const_cast<TSelSymFra *>(w)));
        if (i >= 0)
            return std::make_pair(g, i);
    }
    return std::nullopt;
}

// Widgets are matched to findings by position, not identity: deleting the first of three chips
// removes the last widget and gives the other two new chips. A TSelSymFra pointer therefore stands
// for a slot, and a caller that still needs the old finding must copy its chip before the list
// changes.
void TAiMainFrm::syncGroup(Group g)
{
    auto &ws = m_chipW[size_t(g)];
    const auto &list = m_chips.list(g);
    while (ws.size() > list.size()) {
        TSelSymFra *w = ws.takeLast();
        if (m_menuChip == w)
            m_menuChip = nullptr;
        // deleteLater keeps the object valid until control is back in the event loop, so a handler
        // still running on its signal does not lose it; hide() takes it out of the row at once.
        w->hide();
        w->deleteLater();
    }
    for (int i = 0; i < list.size(); ++i) {
        if (i >= ws.size()) {
            auto *w = new TSelSymFra(QStringLiteral("gb_%1").arg(++SelSymCount), m_pnl[size_t(g)]);
            // Each lambda captures its own sender. Qt drops these connections together with the
            // widget, so w is valid whenever one of them runs.
            connect(w, &TSelSymFra::nameClicked, this, [this, w] { lblAIClick(w); });
            connect(w, &TSelSymFra::hintClicked, this, [this, w] {
                if (aids.selectOption)
                    aids.selectOption(w->chip());
            });
            connect(w, &TSelSymFra::formulaClicked, this, [this, w] {
                if (aids.chipFormulas)
                    aids.chipFormulas(w->chip());
            });
            connect(w, &TSelSymFra::menuRequested, this, [this, w](const QPoint &p) { showChipMenu(w, p); });
            ws << w;
            w->show();
        }
        // Reused widgets are set again as well as new ones. The second argument is read from
        // Visit.fromType here, so a change of that field shows on a row at its next sync.
        ws[i]->setChip(list[i], Visit.fromType == 1);
    }
    layoutRow(g);
    // The page in front tells its herb cautions for the findings as they are now.
    for (PrescriptionEditor *ed : std::initializer_list<PrescriptionEditor *>{Pre_mfrm1, Pre_mfrm2, CFFrm, Ope_MFrm})
        if (ed)
            ed->findingsChanged();
}

// Places a row's chips, then whichever search box sits in it, then for the diagnosis row the note,
// and fits the row's height to the lowest of them. Chip sizes are read from the widgets, so their
// chips must be set beforehand.
void TAiMainFrm::layoutRow(Group g)
{
    QWidget *gb = m_gb[size_t(g)];
    QWidget *pnl = m_pnl[size_t(g)];
    const int width = std::max(200, gb->width() - kTitleColumn - 10);
    const auto &ws = m_chipW[size_t(g)];
    // Chips flow left to right and wrap 5 pixels before the panel's edge.
    int bottom = 0;
    QRect prev;
    for (int i = 0; i < ws.size(); ++i) {
        TSelSymFra *w = ws[i];
        QPoint at(0, 5);
        if (i > 0) {
            // With width 400 and the previous chip at x 300, 60 wide, a chip 35 wide gives 395,
            // which reaches 400 - 5 and wraps to x 0; one 34 wide stays, at x 362.
            at = prev.x() + prev.width() + w->width() >= width - 5 ? QPoint(0, prev.y() + prev.height() + 5)
                                                                   : QPoint(prev.x() + prev.width() + 2, prev.y());
        }
        w->move(at);
        prev = w->geometry();
        // QRect::bottom() is the last pixel inside the rectangle, so 1 is added to get the first
        // free one. The maximum is kept because chips on a line may differ in height.
        bottom = std::max(bottom, prev.bottom() + 1);
    }
    // The search box of the row goes behind its last chip.
    auto place = [&](QWidget *b) {
        // A box that belongs to another row, or is hidden, takes no room here. isHidden() tells of
        // explicit hiding only, so the layout also works while the form itself is not yet on
        // screen.
        if (b->parent() != pnl || b->isHidden())
            return;
        if (ws.isEmpty())
            b->move(0, 5);
        else if (prev.x() + prev.width() + 5 + b->width() <= width)
            b->move(prev.x() + prev.width() + 5, prev.y() + prev.height() - b->height());
        else
            b->move(0, prev.y() + prev.height() + 5);
        bottom = std::max(bottom, b->geometry().bottom() + 1);
    };
    place(edtSearch);
    place(edtSyn);
    if (g == Group::Diagnosis) {
        // The pathogenesis note fills the rest of the row, or a line of its own.
        int x = 0, y = 5;
        if (!ws.isEmpty())
            x = prev.x() + prev.width() + 5, y = prev.y();
        if (edtSyn->parent() == pnl && !edtSyn->isHidden())
            x = std::max(x, edtSyn->x() + edtSyn->width() + 5), y = edtSyn->y();
        // The note needs 220 pixels beside what precedes it. With width 700 it stays on the line
        // at x 480, but at x 500 only 200 are left and it moves below everything placed so far,
        // using the full width.
        if (width - x < 220)
            x = 0, y = bottom + 5;
        edtSynBj->setGeometry(x, y, width - x, kBoxHeight);
        bottom = std::max(bottom, edtSynBj->geometry().bottom() + 1);
    }
    const int h = std::max(kRowHeight, bottom + 5);
    pnl->setGeometry(kTitleColumn, 0, width, h);
    m_line[size_t(g)]->setGeometry(kTitleColumn, h - 1, width, 1);
    // Changing the height sends the group box a resize event, which eventFilter answers with
    // another layoutRow. That pass arrives at the same height and stops here, so the two do not
    // call each other endlessly.
    if (gb->height() != h) {
        gb->setFixedHeight(h);
        SetSymsPnlHeight();
    }
}

void TAiMainFrm::SetGbHeight()
{
    for (Group g : Chips::kAllGroups)
        layoutRow(g);
    // layoutRow adjusts the total only when a row's height changes. This call also covers a row
    // that was shown or hidden at an unchanged height.
    SetSymsPnlHeight();
}

void TAiMainFrm::SetSymsPnlHeight()
{
    int sum = 0;
    // The form can be built in steps, so the group boxes and panels used here may still be null.
    for (QWidget *gb : m_gb)
        if (gb && !gb->isHidden())
            sum += gb->height();
    if (pnlSymOption)
        pnlSymOption->setFixedHeight(sum);
    // The prescription area gets what the rows leave of the scroll area, but at least 400: 900
    // with rows of 420 gives 480, with rows of 600 it gives 400 and the page scrolls.
    if (pnlPrAll && sbSym)
        pnlPrAll->setMinimumHeight(std::max(400, sbSym->height() - sum));
}

TSelSymFra *TAiMainFrm::AddSelSym(Group g, const Chips::Chip &chip)
{
    // Tested before anything is touched, so a full list leaves the search text and the visit as
    // they were.
    if (m_chips.full(g)) {
        Interaction::current().standardMessage(Chips::limitMessage(g));
        return nullptr;
    }
    // Clearing the boxes changes their text; m_filling makes edtSearchChange and edtSynChange
    // ignore it instead of starting a search.
    m_filling = true;
    edtSearch->clear();
    edtSyn->clear();
    m_filling = false;
    const int slot = m_chips.add(g, chip);
    syncGroup(g);
    changed();
    return chipAt(g, slot);
}

void TAiMainFrm::notePackageItem(const QString &aid, const QString &name)
{
    // A chip is added for a package item only while the symptom row is empty. Otherwise at most
    // the package chip already there is renamed, and the visit counts as changed only if that
    // happened.
    if (m_chips.count(Group::SelSym) == 0) {
        AddSelSym(Group::SelSym, Chips::packageChip(aid, name));
        return;
    }
    if (m_chips.renamePackageChip(name)) {
        syncGroup(Group::SelSym);
        changed();
    }
}

void TAiMainFrm::Del(Group g, const QString &name, const QString &id)
{
    const int slot = m_chips.remove(g, name, id);
    // The hook is told only of a chip that was really removed and whose id is neither of these two
    // values. It receives a chip with nothing but the id filled in.
    if (slot >= 0 && id != QLatin1String("00000") && id != kNoEntryId && aids.optionUnpicked) {
        Chips::Chip c;
        c.id = id;
        aids.optionUnpicked(c);
    }
    syncGroup(g);
    if (slot >= 0)
        changed();
}

// A click on a diagnosis chip at most opens its formula. In the chief complaint, symptom and
// history rows it toggles the primary mark, derives the TCM row from the resulting PrimaryId and
// runs the analysis, even when the mark did not change.
void TAiMainFrm::lblAIClick(TSelSymFra *w)
{
    const auto s = slotOf(w);
    if (s && s->first == Group::Diagnosis && !w->imgYF->isHidden())
        lblPreJFClick(w->chip());
    if (!s || !(s->first == Group::ZhuSu || s->first == Group::SelSym || s->first == Group::Ill))
        return;
    edtSearch->hide();
    const bool marked = m_chips.togglePrimary(
        s->first, s->second, [this](const QString &id) { return m_dict.GetPrimaryTagById(id) == kFlagSet; },
        PrimaryId);
    if (marked) {
        // The mark can move from one row to another, so both finding rows are refreshed along with
        // the clicked one. Refreshing a row twice does no harm.
        for (Group g : {Group::ZhuSu, Group::SelSym, s->first})
            syncGroup(g);
        changed();
    }
    GetPrimaryId();
    const QString name = PrimaryId.isEmpty() ? QString() : m_dict.GetTCMNameById(PrimaryId);
    if (m_chips.deriveTcm(PrimaryId, name)) {
        syncGroup(Group::TCM);
        changed();
    }
    SetEDTSynPos();
    Ai(PrimaryId);
}

// popup() returns before an entry is chosen, so the chip is remembered for NDelClick and
// NEdtClick.
void TAiMainFrm::showChipMenu(TSelSymFra *chip, const QPoint &globalPos)
{
    m_menuChip = chip;
    m_menuSource = chip;
    pm2->popup(globalPos);
}

void TAiMainFrm::NDelClick()
{
    TSelSymFra *w = m_menuChip;
    const auto s = w ? slotOf(w) : std::nullopt;
    if (!s)
        return;
    // A copy, because Del resyncs the row and w may then show the following finding or be waiting
    // for deletion.
    const Chips::Chip c = w->chip();
    Del(s->first, c.caption, c.id);
    // Removing a chip from these three rows only lays them out again; removing one from the other
    // rows also repeats the analysis with the current PrimaryId.
    if (s->first == Group::Ill || s->first == Group::TCM || s->first == Group::Diagnosis) {
        SetEDTSynPos();
        return;
    }
    SetEDTSearcPos();
    Ai(PrimaryId);
}

void TAiMainFrm::NEdtClick()
{
    TSelSymFra *w = m_menuChip;
    const auto s = w ? slotOf(w) : std::nullopt;
    if (!s)
        return;
    // The dialog is made once and reused. Its handler finds the finding through the group and slot
    // stored in the dialog, which are set anew for each edit, and not through a captured widget.
    if (!EdtSelSymFrm) {
        EdtSelSymFrm = new TEdtSelSymFrm(this);
        EdtSelSymFrm->setWindowModality(Qt::ApplicationModal);
        connect(EdtSelSymFrm, &TEdtSelSymFrm::completed, this, [this](const QString &text) {
            const Group g = Group(EdtSelSymFrm->group);
            const int slot = EdtSelSymFrm->slot;
            // The row may have become shorter since the dialog was opened; the text is then
            // dropped.
            if (slot < 0 || slot >= m_chips.count(g))
                return;
            SymPick::ApplyCompletion(m_chips.chip(g, slot), text,
                                     [this](const QString &t) { return m_dict.GetSymIds(t); });
            changed();
            syncGroup(g);
        });
    }
    EdtSelSymFrm->group = int(s->first);
    EdtSelSymFrm->slot = s->second;
    EdtSelSymFrm->edtName->setText(SymPick::CompletionText(w->chip().caption));
    const QPoint at = w->mapToGlobal(QPoint(0, w->height() + 60));
    // The 60 added above is taken off again, so the dialog's top edge lies at the chip's lower
    // edge.
    EdtSelSymFrm->move(at.x(), at.y() - 60);
    EdtSelSymFrm->show();
    EdtSelSymFrm->raise();
}

// ---------------------------------------------------------------------------------------------
// Search boxes

void TAiMainFrm::SetEDTSearcPos()
{
    for (Group g : {Group::ZhuSu, Group::SelSym, Group::Tongue, Group::Pulse})
        if (edtSearch->parent() == m_pnl[size_t(g)])
            layoutRow(g);
}

void TAiMainFrm::SetEDTSynPos()
{
    // The diagnosis row is laid out even when the box is elsewhere, because it also holds the
    // pathogenesis note.
    for (Group g : {Group::Ill, Group::TCM, Group::Diagnosis})
        if (edtSyn->parent() == m_pnl[size_t(g)] || g == Group::Diagnosis)
            layoutRow(g);
}

void TAiMainFrm::pnlZhuSuClick(Group g)
{
    edtSyn->hide();
    QWidget *old = edtSearch->parentWidget();
    // One box serves four rows by changing its parent. setParent hides a widget, so show() has to
    // follow, and the row it came from is laid out again to close the gap.
    edtSearch->setParent(m_pnl[size_t(g)]);
    edtSearch->resize(100, kBoxHeight);
    edtSearch->show();
    m_searchGroup = g;
    for (Group o : Chips::kAllGroups)
        if (m_pnl[size_t(o)] == old)
            layoutRow(o);
    SetEDTSearcPos();
    edtSearch->setFocus();
}

void TAiMainFrm::pnlIllClick(Group g)
{
    QWidget *old = edtSyn->parentWidget();
    edtSyn->setParent(m_pnl[size_t(g)]);
    edtSyn->resize(100, kBoxHeight);
    edtSyn->show();
    m_synGroup = g;
    for (Group o : Chips::kAllGroups)
        if (m_pnl[size_t(o)] == old)
            layoutRow(o);
    SetEDTSynPos();
    edtSyn->setFocus();
}

// Puts the list under the box, shifted left if it would pass the findings area and above the box
// if it would pass the form's lower edge. In a form 800 high, a box at y 700, 30 high, with a list
// of 200 gives 932, so the list goes to 498. The list must have its size before the call.
void TAiMainFrm::placeSearchList(QLineEdit *b)
{
    const QPoint at = b->mapTo(this, QPoint(0, b->height() + 2));
    int x = at.x();
    if (x + pnlSearch->width() > pnlSyms->width() - 10)
        x = std::max(0, pnlSyms->width() - 10 - pnlSearch->width());
    int y = at.y();
    if (y + pnlSearch->height() > height())
        y = std::max(0, b->mapTo(this, QPoint(0, 0)).y() - pnlSearch->height() - 2);
    pnlSearch->move(x, y);
    LstSym->setGeometry(0, 0, pnlSearch->width(), pnlSearch->height() - 25);
    pnlCloseSrc->setGeometry(pnlSearch->width() - 50, pnlSearch->height() - 25, 50, 25);
}

void TAiMainFrm::edtSearchChange()
{
    if (m_filling)
        return;
    if (Visit.patId == 0) {
        noteMessage(kMsgNoPatient);
        m_filling = true;
        edtSearch->clear();
        m_filling = false;
        return;
    }
    if (therapyView())
        return;
    // m_rows and the list widget are emptied and filled together, since LstSymDblClick uses the
    // list's row number as an index into m_rows.
    m_rows.clear();
    LstSym->clear();
    m_listGroup = m_searchGroup;
    if (m_searchGroup == Group::ZhuSu || m_searchGroup == Group::SelSym) {
        lblFW->setText(edtSearch->text());
        const int w = lblFW->fontMetrics().horizontalAdvance(edtSearch->text()) + 10;
        edtSearch->resize(std::max(200, w), kBoxHeight);
        pnlSearch->resize(edtSearch->width(), 200);
        SetEDTSearcPos();
    }
    // Comes after the resizing, so that a box emptied by hand also shrinks back to 200.
    if (edtSearch->text().trimmed().isEmpty()) {
        pnlSearch->hide();
        return;
    }
    m_rows = m_search.findings(edtSearch->text(), m_searchGroup, edtGender->text());
    for (const auto &r : m_rows) {
        auto *it = new QListWidgetItem(r.name, LstSym);
        it->setSizeHint(QSize(0, 30));
    }
    placeSearchList(edtSearch);
    pnlSearch->show();
    pnlSearch->raise();
}

void TAiMainFrm::edtSynChange()
{
    if (m_filling)
        return;
    // Unlike the findings box, this one lets blank text through without a patient, so merely
    // emptying it brings no message.
    if (Visit.patId == 0 && !edtSyn->text().trimmed().isEmpty()) {
        noteMessage(kMsgNoPatient);
        m_filling = true;
        edtSyn->clear();
        m_filling = false;
        return;
    }
    edtSyn->setPlaceholderText(QString());
    m_listGroup = m_synGroup;
    if (edtSyn->text().trimmed().isEmpty()) {
        pnlSearch->hide();
        return;
    }
    m_rows = m_search.diagnoses(edtSyn->text(), m_synGroup);
    LstSym->clear();
    for (const auto &r : m_rows) {
        auto *it = new QListWidgetItem(r.name, LstSym);
        it->setSizeHint(QSize(0, 30));
    }
    pnlSearch->resize(std::max(200, edtSyn->width()), 200);
    placeSearchList(edtSyn);
    pnlSearch->show();
    pnlSearch->raise();
}

void TAiMainFrm::pnlCloseSrcClick()
{
    pnlSearch->hide();
    m_filling = true;
    if (!edtSearch->text().isEmpty())
        edtSearch->clear();
    if (!edtSyn->text().isEmpty())
        edtSyn->clear();
    m_filling = false;
}

// Gathers the form's state, lets SymPick::Pick decide, then carries out the outcome step by step.
// It serves the double click as well as Enter in the list or a box.
void TAiMainFrm::LstSymDblClick()
{
    if (edtPatName->text().isEmpty()) {
        noteMessage(SymPick::kMsgNoPatientName);
        return;
    }
    const int current = LstSym->currentRow();
    // Being the current row is not enough, it must also be selected. Otherwise Pick gets a null
    // row and has just the text of the box to go by.
    const bool selected = current >= 0 && current < m_rows.size() && LstSym->currentItem()
                          && LstSym->currentItem()->isSelected();
    SymPick::Input in;
    in.list = m_listGroup;
    // Points into m_rows, so m_rows must not be cleared or refilled until Pick has returned.
    in.row = selected ? &m_rows[current] : nullptr;
    const bool diagnosisBox =
        in.list == Chips::Group::Ill || in.list == Chips::Group::TCM || in.list == Chips::Group::Diagnosis;
    in.boxText = diagnosisBox ? edtSyn->text() : edtSearch->text();
    in.role = Visit.role;
    in.gender = edtGender->text();
    in.age = edtAge->text();
    in.therapyPage = pgOper->currentWidget() == tsCZ;
    in.extract = [this](const QString &text, QString &childTag, qint32 &depId) {
        QString firstId;
        return m_dict.GetSymIds(text, firstId, childTag, depId);
    };
    const SymPick::Outcome o = SymPick::Pick(m_chips, in);
    if (!o.message.isEmpty()) {
        if (o.standardDialog)
            Interaction::current().standardMessage(o.message);
        else
            noteMessage(o.message);
    }
    // Set before the rows are synced, because syncGroup passes this field on to the chips.
    if (o.synPicked)
        Visit.fromType = 1;
    if (!o.changedGroups.isEmpty()) {
        m_filling = true;
        edtSearch->clear();
        edtSyn->clear();
        m_filling = false;
        edtSearch->resize(100, kBoxHeight);
        edtSyn->resize(100, kBoxHeight);
        for (int g : o.changedGroups)
            syncGroup(Group(g));
        changed();
    }
    // The prompt goes only into an empty note, so text already written there is kept.
    if (o.synPicked && edtSynBj->toPlainText().isEmpty()) {
        m_filling = true;
        edtSynBj->setPlainText(kSynBjPrompt);
        m_filling = false;
    }
    if (o.closeList) {
        m_rows.clear();
        LstSym->clear();
        pnlCloseSrcClick();
        if (diagnosisBox) {
            SetEDTSynPos();
        } else {
            edtSearch->resize(200, kBoxHeight);
            SetEDTSearcPos();
            edtSearch->setFocus();
        }
    }
    if (o.hintsZhuSuSlot >= 0 && aids.selectOption)
        aids.selectOption(m_chips.chip(Group::ZhuSu, o.hintsZhuSuSlot));
    if (o.runAnalysis && AutoAi) {
        GetPrimaryId();
        Ai(PrimaryId);
    }
}

bool TAiMainFrm::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::Resize) {
        // No return here: the resize event still goes on to the group box.
        for (Group g : Chips::kAllGroups)
            if (o == m_gb[size_t(g)])
                layoutRow(g);
    }
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        for (Group g : Chips::kAllGroups) {
            if (o != m_pnl[size_t(g)])
                continue;
            if (g == Group::Ill || g == Group::TCM || g == Group::Diagnosis)
                pnlIllClick(g);
            else
                pnlZhuSuClick(g);
            return true;
        }
    }
    if (e->type() == QEvent::ContextMenu) {
        for (QWidget *w : {pnlZhuSu, pnlSym, static_cast<QWidget *>(edtSearch)}) {
            if (o == w) {
                // With no chip remembered, the delete and edit entries do nothing for a menu
                // opened on the row or the box.
                m_menuChip = nullptr;
                m_menuSource = w;
                pm2->popup(static_cast<QContextMenuEvent *>(e)->globalPos());
                return true;
            }
        }
    }
    // A text edit receives its mouse events on the viewport, so that is the object compared.
    if (e->type() == QEvent::MouseButtonDblClick && o == edtSynBj->viewport()) {
        if (aids.pathogenesis)
            aids.pathogenesis();
        return true;
    }
    if (e->type() == QEvent::KeyPress && (o == edtSearch || o == edtSyn)) {
        auto *box = static_cast<QLineEdit *>(o);
        const int key = static_cast<QKeyEvent *>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // The order of these tests matters. Enter first takes a top hit that equals the text
        // exactly; in an empty box with no list it moves to the next row; with a list still open
        // it steps into the list like the down key.
        if (enter && !pnlSearch->isHidden() && !m_rows.isEmpty() && m_rows.first().name == box->text()) {
            LstSym->setCurrentRow(0);
            LstSymDblClick();
            return true;
        }
        if (enter && pnlSearch->isHidden() && box->text().isEmpty()) {
            // On to the next row.
            switch (box == edtSearch ? m_searchGroup : m_synGroup) {
            case Group::ZhuSu: pnlZhuSuClick(Group::SelSym); break;
            case Group::SelSym: pnlZhuSuClick(Group::Tongue); break;
            case Group::Tongue: pnlZhuSuClick(Group::Pulse); break;
            case Group::Pulse: pnlIllClick(Group::Ill); break;
            case Group::Ill: pnlIllClick(Group::TCM); break;
            case Group::TCM: pnlIllClick(Group::Diagnosis); break;
            case Group::Diagnosis: edtTre->setFocus(); break;
            }
            return true;
        }
        if ((key == Qt::Key_Down || enter) && !pnlSearch->isHidden()) {
            LstSym->setFocus();
            if (LstSym->count() > 0)
                LstSym->setCurrentRow(0);
            return true;
        }
        if (key == Qt::Key_Escape) {
            pnlCloseSrcClick();
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress && o == LstSym) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            LstSymDblClick();
            return true;
        }
        if (key == Qt::Key_Escape) {
            pnlCloseSrcClick();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

