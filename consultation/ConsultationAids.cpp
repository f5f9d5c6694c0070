/*
 * Ties the consultation form to its helper windows: assisted inquiry, follow-up hints, lab
 * results, tongue pictures, related formulas, the pathogenesis note and case sharing, and also
 * grades height and weight. install fills the form's aids callbacks, and the form reaches this
 * code through them. Each window is created on first use with the form as parent and then reused,
 * so its callbacks read the form's fields at the moment of the call. Options picked in the inquiry
 * and hint windows become chips through AddSelSym_1, while UnSelSymColor and resetMarks take the
 * marks off again when chips go.
 */
#include "consultation/ConsultationAids.h"

#include "consultation/AIMain.h"
#include "consultation/ConsultationHooks.h"
#include "consultation/GrowthLogic.h"
#include "consultation/HelpAsk.h"
#include "consultation/OptionLogic.h"
#include "consultation/SelSym.h"
#include "consultation/SymOption.h"
#include "consultation/SynBJ.h"
#include "consultation/SynPre.h"
#include "consultation/SynPreLogic.h"
#include "consultation/TestResult.h"
#include "consultation/TongueLogic.h"
#include "consultation/TonguePic.h"
#include "consultation/VisitRecord.h"
#include "core/AppSetup.h"
#include "core/Clock.h"
#include "core/Dictionary.h"
#include "core/Interaction.h"
#include "core/Panel.h"
#include "core/UDMServer.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextEdit>

using Chips::Group;

namespace {
// A window of the given size at `at`, moved as little as needed to lie on the screen there.
QPoint onScreen(QPoint at, const QSize &size)
{
    // screenAt gives null for a point outside every screen, and the primary screen then serves.
    // With no screen at all the point is returned unmoved.
    QScreen *s = QGuiApplication::screenAt(at) ? QGuiApplication::screenAt(at) : QGuiApplication::primaryScreen();
    if (s) {
        const QRect a = s->availableGeometry();
        // On a screen from 0 to 1919 a window 500 wide wanted at x 1700 goes to 1919 + 1 - 500 =
        // 1420. The inner max keeps the upper bound from falling below the lower one, which
        // std::clamp requires; a window wider than the screen starts at its left edge.
        at.setX(std::clamp(at.x(), a.left(), std::max(a.left(), a.right() + 1 - size.width())));
        at.setY(std::clamp(at.y(), a.top(), std::max(a.top(), a.bottom() + 1 - size.height())));
    }
    return at;
}
} // namespace

TConsultationAids::TConsultationAids(TAiMainFrm &form, TDictionary &dict) : QObject(&form), f(form), m_dict(dict)
{
    // consultationAids finds the object by this name, so the two strings must stay equal.
    setObjectName(QStringLiteral("ConsultationAids"));
    install();
}

void installConsultationAids(TAiMainFrm &form, TDictionary &dict)
{
    // A second instance would overwrite the callbacks and connect the height and weight fields
    // twice. The new object is owned by the form, its QObject parent, so the pointer need not be
    // kept.
    if (!consultationAids(form))
        new TConsultationAids(form, dict);
}

TConsultationAids *consultationAids(const TAiMainFrm &form)
{
    // Null until installConsultationAids has run for this form.
    return form.findChild<TConsultationAids *>(QStringLiteral("ConsultationAids"), Qt::FindDirectChildrenOnly);
}

void TConsultationAids::install()
{
    ConsultationAids &a = f.aids;
    a.helpAsk = [this] { imgHelpAskClick(); };
    a.imaging = [this] { N9Click(); };
    a.shareExperience = [this] { imgModClick(); };
    // The chip group is ignored: results chosen in the lab window go in as symptoms, and only the
    // name of the lab group is passed on.
    a.labResults = [this](Chips::Group, const QString &group) { imgTestAddClick(group); };
    a.tonguePictureAdd = [this] { ImgTongueAddClick(); };
    a.tonguePictureView = [this] { ImgTongueViewClick(); };
    a.pathogenesis = [this] { imgSynContentClick(); };
    a.selectOption = [this](const Chips::Chip &chip) { SelectOption(chip); };
    // The chip's class decides: a syndrome opens the related formulas here, any other chip goes to
    // the form's own handler.
    a.chipFormulas = [this](const Chips::Chip &chip) {
        if (chip.classId == FindingClass::Syndrome)
            ViewMd(chip);
        else
            f.lblPreJFClick(chip);
    };
    a.optionUnpicked = [this](const Chips::Chip &chip) { UnSelSymColor(chip.id); };
    a.visitOpened = [this] { GetTongue(QString::number(f.Visit.patId), QStringLiteral("tongue_add"), ImgTongueView); };
    // An emptied entry must show neither the former patient's tongue picture nor options still
    // marked as picked.
    a.entryCleared = [this] {
        if (ImgTongueView)
            ImgTongueView->hide();
        resetMarks();
    };
    // The panel is looked up by name and may be missing, so the code that uses it tests for null.
    ImgTongueView = f.findChild<TPanel *>(QStringLiteral("imgTongueView"));
    if (ImgTongueView) {
        ImgTongueView->setToolTip(QStringLiteral("查看舌苔图片"));
        ImgTongueView->hide();
    }
    // textChanged also fires when the program sets the text, so loading a value grades it just as
    // typing does.
    connect(f.edtHeight, &QLineEdit::textChanged, this, &TConsultationAids::edtHeightChange);
    connect(f.edtWeight, &QLineEdit::textChanged, this, &TConsultationAids::edtHeightChange);
}

// ---------------------------------------------------------------------------------------------
// Assisted inquiry and the hint window

void TConsultationAids::bindOptions(std::function<void(TOptionSelSymFra *)> &pick,
                                    std::function<void(TOptionSelSymFra *)> &hint,
                                    std::function<void(TOptionSelSymFra *)> &tongue, bool withHint)
{
    // The inquiry window and the hint window share these handlers, so a pick follows the same
    // rules in both.
    pick = [this](TOptionSelSymFra *o) { AddSelSym_1(o); };
    if (withHint)
        hint = [this](TOptionSelSymFra *o) {
            Chips::Chip c;
            c.id = QString::number(o->row.symId);
            c.classId = o->row.classId;
            c.childTag = o->row.childTag;
            c.caption = o->row.name;
            // No widget is passed because the option is not a chip on the form; a hint window
            // already open then stays where it is while its content changes.
            openHint(c, nullptr);
        };
    tongue = [this](TOptionSelSymFra *o) { showReferencePicture(o->row.name); };
}

void TConsultationAids::imgHelpAskClick()
{
    if (!HelpAskFrm) {
        HelpAskFrm = new THelpAskFrm(&f);
        // Evaluated at each call, so the window follows a change of patient although it is created
        // only once.
        HelpAskFrm->patientSexCode = [this] { return OptionLogic::sexCode(f.edtGender->text()); };
        bindOptions(HelpAskFrm->onPick, HelpAskFrm->onHint, HelpAskFrm->onTongue, true);
        HelpAskFrm->focusSearch = [this] {
            if (f.edtSearch->isVisible() && f.edtSearch->isEnabled())
                f.edtSearch->setFocus();
        };
        HelpAskFrm->Init();
    }
    HelpAskFrm->openWithAge(f.edtAge->text());
}

void TConsultationAids::N9Click()
{
    // On first use the window's timer is stopped and its handler called directly, so that its work
    // is done before pnlTit8Click below instead of at some later tick.
    if (!HelpAskFrm) {
        imgHelpAskClick();
        HelpAskFrm->Timer1->stop();
        HelpAskFrm->Timer1Timer();
    }
    HelpAskFrm->show();
    HelpAskFrm->raise();
    HelpAskFrm->pnlTit8Click();
}

QWidget *TConsultationAids::chipWidget(const Chips::Chip &chip) const
{
    // The id alone is not enough, since free-text chips share kNoEntryId. The caption must match
    // exactly, separator included; null when no widget shows the chip.
    for (Group g : Chips::kAllGroups)
        for (TSelSymFra *w : f.chipWidgets(g))
            if (w->chip().id == chip.id && w->chip().caption == chip.caption)
                return w;
    return nullptr;
}

void TConsultationAids::SelectOption(const Chips::Chip &chip)
{
    openHint(chip, chipWidget(chip));
}

void TConsultationAids::openHint(const Chips::Chip &chip, QWidget *widget)
{
    const auto follow = OptionLogic::ChooseFollowUp(chip.id, chip.classId, chip.childTag, chip.depId, chip.depId1,
                                                    f.edtAge->text());
    // Without a follow-up for this chip and age nothing opens, and a hint window already shown
    // keeps its content.
    if (!follow)
        return;
    if (!SymOptionFrm) {
        SymOptionFrm = new TSymOptionFrm(true, &f);
        SymOptionFrm->CreateSelSym(150);
        SymOptionFrm->patientSexCode = [this] { return OptionLogic::sexCode(f.edtGender->text()); };
        bindOptions(SymOptionFrm->onPick, SymOptionFrm->onHint, SymOptionFrm->onTongue, true);
    }
    // At least 500 wide: a symptom panel of 420 gives 500, one of 900 gives 900. The size is set
    // before the move because onScreen calculates with it.
    SymOptionFrm->resize(std::max(500, f.pnlSyms->width()), 600);
    // The table, parent id and title belong to the chip just asked about and are set anew each
    // time, before Init runs.
    SymOptionFrm->gTbl = follow->table;
    SymOptionFrm->gId = follow->parentId;
    SymOptionFrm->gtitle = Chips::cutName(chip.caption);
    if (widget) {
        // 360 pixels right of the chip and 60 below it, kept on the screen.
        SymOptionFrm->move(onScreen(widget->mapToGlobal(QPoint(360, widget->height() + 60)), SymOptionFrm->size()));
    } else if (!SymOptionFrm->isVisible()) {
        // Centred across the form, 60 pixels below its top: a form 1400 wide and a window 900 wide
        // give x = 250. A visible window is not moved, so it does not jump while the doctor goes
        // from option to option.
        SymOptionFrm->move(f.mapToGlobal(QPoint((f.width() - SymOptionFrm->width()) / 2, 60)));
    }
    SymOptionFrm->show();
    SymOptionFrm->raise();
    SymOptionFrm->Init();
    SymOptionFrm->GetSymptomHint(SymOptionFrm->gtitle, follow->parentId, follow->table);
}

void TConsultationAids::AddSelSym_1(TOptionSelSymFra *option)
{
    // decidePick judges the click from the chips, the option's row, its mark and the patient's
    // sex; the switch only carries out the verdict. The cases that return leave the chips, the
    // primary symptom and the AI run alone.
    const OptionLogic::PickDecision d = OptionLogic::decidePick(f.chips(), option->row, option->picked(),
                                                                OptionLogic::sexCode(f.edtGender->text()));
    switch (d.pick) {
    case OptionLogic::Pick::Excluded:
    case OptionLogic::Pick::AlreadyThere:
    case OptionLogic::Pick::NoGroup:
        return;
    case OptionLogic::Pick::WrongSex:
        Interaction::current().showMessage(OptionLogic::kMsgWrongSex);
        return;
    case OptionLogic::Pick::Full:
        Interaction::current().standardMessage(Chips::limitMessage(d.fullGroup));
        return;
    case OptionLogic::Pick::Add:
        // The option is marked only after the form has taken the chip, so a refusal there leaves
        // no mark without a chip.
        if (!f.AddSelSym(d.group, d.chip))
            return;
        option->setPicked(true);
        break;
    case OptionLogic::Pick::Remove:
        option->setPicked(false);
        f.Del(d.group, option->row.name, QString::number(option->row.symId));
        break;
    }
    if (d.group == Group::SelSym)
        f.SetEDTSearcPos();
    // Emptied first so that the id found for the former findings does not carry over into the new
    // search.
    f.PrimaryId.clear();
    f.GetPrimaryId();
    // With AutoAi on, each added or removed option starts a run with the fresh primary id.
    if (f.AutoAi)
        f.Ai(f.PrimaryId);
}

void TConsultationAids::UnSelSymColor(const QString &id)
{
    if (!HelpAskFrm)
        return;
    QList<TSymOptionFrm *> order;
    using P = AskPage;
    // The search stops at the first page that has the id and unmarks that one option, so the order
    // counts when an id stands on several pages. The hint window comes after these pages and the
    // pulse page last.
    for (P page : {P::ZhuSu, P::Look, P::Listen, P::Inquiry, P::Tongue, P::Gynaecology})
        order << HelpAskFrm->page(page);
    order << SymOptionFrm << HelpAskFrm->page(P::Pulse);
    for (TSymOptionFrm *p : order) {
        // Pages and the hint window may not exist yet; such entries are null and skipped.
        if (!p)
            continue;
        if (TOptionSelSymFra *c = p->chipById(id)) {
            c->setPicked(false);
            return;
        }
    }
}

void TConsultationAids::resetMarks()
{
    if (!HelpAskFrm)
        return;
    QList<TSymOptionFrm *> pages;
    // Walks the enum values as consecutive numbers, so a page declared outside the range from
    // ZhuSu to Gynaecology would keep its marks.
    for (int n = int(AskPage::ZhuSu); n <= int(AskPage::Gynaecology); ++n)
        pages << HelpAskFrm->page(AskPage(n));
    pages << SymOptionFrm;
    for (TSymOptionFrm *p : pages)
        if (p)
            for (TOptionSelSymFra *c : p->ArrSelSym)
                c->setPicked(false);
}

// ---------------------------------------------------------------------------------------------
// Lab results

void TConsultationAids::imgTestAddClick(const QString &group)
{
    if (!TestResultFrm) {
        TestResultFrm = new TTestResultFrm(&f);
        TestResultFrm->Init();
        TestResultFrm->patientGender = [this] { return f.edtGender->text(); };
        // The window learns from the result whether the form took the chip; null from AddSelSym
        // becomes false.
        TestResultFrm->addChip = [this](const Chips::Chip &c) { return f.AddSelSym(Group::SelSym, c) != nullptr; };
        TestResultFrm->entryOf = [this](const QString &id) { return m_dict.GetAlieaseById(id); };
        TestResultFrm->afterConfirm = [this] { f.SetEDTSearcPos(); };
    }
    TestResultFrm->show();
    TestResultFrm->raise();
    // An empty group name falls back to the first lab group, so a bar is selected in either case.
    TestResultFrm->SetSelBar(group.isEmpty() ? LabLogic::groups().first() : group);
}

// ---------------------------------------------------------------------------------------------
// Tongue pictures

void TConsultationAids::showThumbnail(const QString &file)
{
    if (!ImgTongueView)
        return;
    const QPixmap pm(file);
    // A file that cannot be read as an image gives a null pixmap; the panel then stays as it is.
    if (pm.isNull())
        return;
    // Four pixels less each way leave a small margin: in a panel of 84 by 64, a picture of 400 by
    // 300 is scaled to 80 by 60. The proportions are kept, so other shapes fill only one
    // direction.
    ImgTongueView->setPixmap(pm.scaled(ImgTongueView->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    ImgTongueView->setAlignment(Qt::AlignCenter);
    ImgTongueView->show();
}

void TConsultationAids::GetTongue(const QString &patId, const QString &imgPath, TPanel *view)
{
    // imgPath becomes part of a directory path, so a name that safeName rejects is dropped before
    // the path is built.
    if (!view || !TongueLogic::safeName(imgPath))
        return;
    const QString dir = QDir(TongueLogic::pictureRoot(AppSetup::programDir())).filePath(imgPath);
    if (!QDir(dir).exists())
        return;
    // Hidden before the search, so the former patient's picture does not stay when this patient
    // has none.
    view->hide();
    const QList<TongueLogic::Picture> pics = TongueLogic::listPictures(dir, patId);
    // Only the form's own thumbnail panel is filled, with the first picture in the order
    // listPictures returns.
    if (!pics.isEmpty() && view == ImgTongueView)
        showThumbnail(QDir(dir).filePath(pics.first().fileName));
}

void TConsultationAids::ImgTongueAddClick()
{
    // Patient id 0 means no patient is bound; this is tested before the dialog so that nobody
    // chooses a file in vain.
    if (f.Visit.patId == 0) {
        Interaction::current().showMessage(TongueLogic::kMsgNoPatient);
        return;
    }
    const QString file = Interaction::current().openFileName(QStringLiteral("选择舌苔图片"), QString(),
                                                             QStringLiteral("图片文件 (*.jpg *.jpeg *.png *.bmp)"));
    QString stored;
    // Only Added shows a thumbnail, from the path handed back in stored. Refused and Failed share
    // one message, and Cancelled says nothing.
    switch (TongueLogic::addPicture(AppSetup::programDir(), f.Visit.patId, file, Clock::today(), &stored)) {
    case TongueLogic::AddResult::Added:
        showThumbnail(stored);
        break;
    case TongueLogic::AddResult::NotAPicture:
        Interaction::current().standardMessage(TongueLogic::kMsgNoPicture);
        break;
    case TongueLogic::AddResult::Refused:
    case TongueLogic::AddResult::Failed:
        Interaction::current().showMessage(TongueLogic::kMsgSaveFailed);
        break;
    case TongueLogic::AddResult::NoPatient:
        Interaction::current().showMessage(TongueLogic::kMsgNoPatient);
        break;
    case TongueLogic::AddResult::Cancelled:
        break;
    }
}

void TConsultationAids::ImgTongueViewClick()
{
    if (!TongueViewFrm) {
        TongueViewFrm = new TTongueViewFrm(&f);
        TongueViewFrm->Init();
    }
    // The window is reused, so the pictures of the last viewing are cleared before it is shown and
    // the directory read for the current patient.
    TongueViewFrm->Clear();
    // Puts the centre of the viewer on the centre of the form's top-level window.
    if (QWidget *w = f.window())
        TongueViewFrm->move(w->geometry().center() - TongueViewFrm->rect().center());
    TongueViewFrm->show();
    TongueViewFrm->raise();
    TongueViewFrm->TraverseDirectory(QString::number(f.Visit.patId));
}

void TConsultationAids::showReferencePicture(const QString &caption)
{
    if (!TonguePicFrm)
        TonguePicFrm = new TTonguePicFrm(&f);
    TonguePicFrm->open(caption);
}

// ---------------------------------------------------------------------------------------------
// Related formulas, pathogenesis, case sharing

void TConsultationAids::GetSynPreSelf(const QString &symId, const QString &symName)
{
    relatedFormulas(symId, symName, nullptr, true);
}

void TConsultationAids::ViewMd(const Chips::Chip &chip)
{
    relatedFormulas(chip.id, chip.caption, chipWidget(chip), false);
}

// Asks two sources in turn, the shared knowledge and the clinic's own formulas. The window is
// opened only by a source that returns rows, so a symptom without formulas does not bring up an
// empty one.
void TConsultationAids::relatedFormulas(const QString &symId, const QString &symName, QWidget *widget, bool fromQuickSearch)
{
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    // May run twice in one call, once per source; the second time it only shows, raises and titles
    // the window again.
    auto open = [&] {
        if (!SynPreFrm) {
            SynPreFrm = new TSynPreFrm(&f);
            SynPreFrm->patId = [this] { return f.Visit.patId; };
            // The primary symptom is determined afresh at each call, because the chips may have
            // changed since the window was created.
            SynPreFrm->primaryId = [this] {
                f.GetPrimaryId();
                return f.PrimaryId;
            };
            // The answer depends on the herbal page in front at that moment; any other page, or a
            // page without an editor, gives false.
            SynPreFrm->showHF = [this] {
                if (f.pgOper->currentWidget() == f.tsFJ1)
                    return f.Pre_mfrm1 && f.Pre_mfrm1->ChkHerb();
                if (f.pgOper->currentWidget() == f.tsFJ2)
                    return f.Pre_mfrm2 && f.Pre_mfrm2->ChkHerb();
                return false;
            };
        }
        SynPreFrm->show();
        SynPreFrm->raise();
        SynPreFrm->setTitle(SynPreLogic::Title(symName));
    };
    const auto known = SynPreLogic::ReadKnowledge(*dm, symId);
    // A failed read (nullopt) and an empty result are treated alike: this source is passed over
    // and the next is still asked. The second argument of SetSyn tells the sources apart, 0 for
    // the knowledge and 1 for the clinic's own.
    if (known && !known->isEmpty()) {
        open();
        SynPreFrm->SetSyn(*known, 0);
    }
    const auto own = SynPreLogic::ReadOwn(*dm, symId);
    if (own && !own->isEmpty()) {
        open();
        SynPreFrm->SetSyn(*own, 1);
    }
    // Null here means that neither source had rows and the window was never created, so there is
    // nothing to place.
    if (!SynPreFrm)
        return;
    if (fromQuickSearch) {
        QWidget *mw = f.window();
        const QRect g = mw->geometry();
        // QRect's right() and bottom() name the last pixel inside, hence the + 1: for a main
        // window from x 0, 1400 wide, and a formula window 600 wide, x is 1399 + 1 - 600 = 800,
        // flush with the edge.
        SynPreFrm->move(g.right() + 1 - SynPreFrm->width(), g.bottom() + 1 - SynPreFrm->height());
    } else if (widget) {
        SynPreFrm->move(onScreen(widget->mapToGlobal(QPoint(360, widget->height() + 60)), SynPreFrm->size()));
    }
}

void TConsultationAids::imgSynContentClick()
{
    if (!SynBJFrm) {
        SynBJFrm = new TSynBJFrm(&f);
        SynBJFrm->note = [this] { return f.edtSynBj->toPlainText(); };
        // Text from the window goes into the form's note. Only a visit already stored is flagged
        // as changed.
        SynBJFrm->setNote = [this](const QString &text) {
            f.edtSynBj->setPlainText(text);
            f.SetSynBjWidth();
            if (f.Visit.saveFlag == SaveState::Stored)
                f.Visit.uptFlag = true;
        };
    }
    SynBJFrm->show();
    SynBJFrm->raise();
    // Placed just under the note, 450 pixels in from the form's right side: a form 1400 wide and a
    // window 500 wide give x = 450. The max keeps x from going negative on a narrow form.
    const QPoint at = f.mapToGlobal(QPoint(std::max(0, f.width() - SynBJFrm->width() - 450),
                                           f.edtSynBj->mapTo(&f, QPoint(0, 0)).y() + f.edtSynBj->height()));
    // Below the note, or above the screen's bottom where the note is low.
    SynBJFrm->move(onScreen(at, SynBJFrm->size()));
    // Copied before the fields are cleared below, because NoteNeedsFill judges the old text.
    const QString note = f.edtSynBj->toPlainText();
    SynBJFrm->edtSynBj->setPlainText(note);
    if (SynPreLogic::NoteNeedsFill(note)) {
        f.edtSynBj->clear();
        SynBJFrm->edtSynBj->clear();
        const QString ids = VisitRecord::GetSynId(f.chips());
        // kNoEntryId means that the chips name no syndrome to look up; both notes then stay empty
        // for the doctor to write.
        if (ids != kNoEntryId)
            SynBJFrm->GetSynBj(ids, QString::number(f.Visit.fromType));
    }
}

void TConsultationAids::imgModClick()
{
    // Of these texts only symList is used, to tell BuildCase whether there are symptoms.
    const VisitRecord::Texts texts = VisitRecord::GetMed(f.chips(), f.synBjText(), f.edtTre->text());
    SynPreLogic::CaseInput in;
    in.chips = f.chips();
    f.GetPrimaryId();
    in.primaryId = f.PrimaryId;
    if (f.Pre_mfrm1) {
        in.preName = f.Pre_mfrm1->preName();
        // The summary holds "name dosage+unit" per filled row; the herb's id comes from the price list.
        static const QRegularExpression kDose(QStringLiteral("^([0-9.]+)(.*)$"));
        // An entry such as "黄芪 15g" is cut at its first blank into the name "黄芪" and the dose
        // "15g", which kDose splits into "15" and "g".
        for (const QString &entry : f.Pre_mfrm1->GetPr().split(QStringLiteral("，"), Qt::SkipEmptyParts)) {
            const qsizetype blank = entry.indexOf(u' ');
            // No blank (-1) or one at the very start (0) leaves no name to look up.
            if (blank <= 0)
                continue;
            const QString name = entry.left(blank).trimmed();
            const auto m = kDose.match(entry.mid(blank + 1).trimmed());
            const QString id = m_dict.GetHerbIdByName(name);
            // A herb without a leading number in its dose, or without an id in the price list, is
            // left out while the others still go in.
            if (!m.hasMatch() || id.isEmpty() || id == QLatin1String("0"))
                continue;
            in.herbs << ConsultationHooks::CaseShare::Herb{id, name, m.captured(1), m.captured(2).trimmed()};
        }
    }
    ConsultationHooks::CaseShare share;
    // BuildCase either fills share or returns the reason it refuses, and the editor opens only
    // when that reason is empty.
    const QString refusal = SynPreLogic::BuildCase(in, !texts.symList.isEmpty(),
                                                   [this](const QString &id) { return m_dict.GetSymNameById(id); }, share);
    if (!refusal.isEmpty()) {
        Interaction::current().showMessage(refusal);
        return;
    }
    ConsultationHooks::openExperienceEditor(share);
}

// ---------------------------------------------------------------------------------------------
// Growth check

void TConsultationAids::edtHeightChange()
{
    // Runs at each change of either field, so half-typed values are graded too. The reference row
    // is read through the callback, which returns nullopt while there is no data module.
    const GrowthLogic::Grade g = GrowthLogic::GetWH(
        f.edtWeight->text(), f.edtHeight->text(), f.edtAge->text(), f.edtGender->text(),
        [](double months, const QString &gender) -> std::optional<GrowthLogic::Row> {
            TDMServer *dm = TDMServer::current();
            return dm ? GrowthLogic::ReadRow(*dm, months, gender) : std::nullopt;
        });
    f.lblWHHInt->setText(g.label);
    QPalette p = f.lblWHHInt->palette();
    // Black is set explicitly, since the palette is taken from the label and would otherwise keep
    // the red of an earlier grade.
    p.setColor(QPalette::WindowText, g.red ? QColor(Qt::red) : QColor(Qt::black));
    f.lblWHHInt->setPalette(p);
}
