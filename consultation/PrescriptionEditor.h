#pragma once
// How the consultation form TAiMainFrm drives its prescription editors (two herbal pages, the
// patent-medicine page, the therapy page) without knowing their classes. The editors live in
// prescriptions/ and are handed over through the factories below, which prescriptions/Pages.cpp sets at
// start; consultation/ never includes prescriptions/.
//
// Protocol of a visit save (the form's pnlSaveClick): for each editor whose tab button is visible,
// ChkDosage() (a non-empty text is shown and ends the save, nothing written), then the cautions() of them
// all in one question (declined: nothing written), GetPr() for the summary,
// GetSQL() appended to the form's own pat_med / his_reg statements (herbal and patent pages when their
// summary is not empty or they hold queued changes, such as the deletes of a page emptied of its stored
// rows; the therapy page always), one ExecLstSql transaction; on success SetSaveTag(SaveTag::Saved) on every editor
// that took part. The editors never run SQL of the save themselves.
//
// Load (GetItems): Clear() on every editor, then each stored his_item row of the visit, in id order,
// goes to its editor's loader (SetHerb / SetFMU / SetOpe); computeFeeAndShowCount() of each is summed into
// the fee total.
//
// Widget-free: the editors are widgets in prescriptions/, but nothing here needs Qt Widgets, so the
// save and load logic and their tests can use plain fake editors.
#include "core/Hook.h"
#include "core/SaveState.h"
#include "core/UDMServer.h" // SqlStatement

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// What a successful save leaves in an editor: its rows stored, or every row new again (content copied
// into another visit).
enum class SaveTag { New, Saved };

class QWidget;

// The open visit as the editors read it; the form keeps it current (TAiMainFrm's visit fields).
struct VisitContext {
    QString prNo;       // PrNo: the visit's prescription number without suffix; pages append "1".."4"
    QString outpatNum;  // OutpatNum: the visit number, written into every header and item row
    QString outpatNumP; // the episode (outpatient number of its first registration)
    int patId = 0;      // PatId: 0 while no patient is open
    QString telNo;      // TelNo: copied unchanged into the decoction request, printed after "电话："
    // SaveFlag: Stored once the visit's record (pat_med) is written; New for a new or imported one.
    SaveState saveFlag = SaveState::New;
    bool uptFlag = false; // UptFlag: the stored record was changed since its save
    int fromType = 0;   // FromType: origin of the content (the formula window sets it)
    QString patName;    // edtPatName
    QString gender;     // edtGender
    QString age;        // edtAge
    int drId = 0;       // the signed-in user (UserId)
    QString drName;     // the signed-in user's name
    QString role;       // "中医师", "理疗师", ...
    int shopId = 0;     // ShopId of the clinic
    QString shopName;   // the clinic's name, for prints
};
// The open visit's patient is a child by the AI run's age rule (AiRun::isChildAge); false while no
// patient is open.
bool childPatient(const VisitContext &visit);

// One stored his_item row, as the load hands it to an editor. Prices and amounts as stored; the
// loader formats what it shows.
struct StoredItem {
    qint64 id = 0;
    QString prNo;
    QString grpName;
    QString itemId;
    QString itemName;
    QString itemRemark;
    QString itemDosage;
    QString itemUnit;
    double itemNum = 0;
    QString itemBigUnit;
    int days = 0;
    QString fq;
    QString useway;
    QString remark;
    double itemPrice = 0;
    double itemRecPrice = 0;
    double itemDisPrice = 0;
    double itemSum = 0;
    int feeState = 0;  // 0 unpaid, 1 paid, -1 refunded
    QString grpNo;     // "1" first herbal group, "2" second, "3" patent medicines, "4" therapy
    int grpNo1 = 0;    // therapy group
    QString planName;
    qint64 packageId = 0; // the package row a package-paid therapy item drew on
    QString helpTisane;   // the decoction option of the row's prescription header (herbal rows)
};


// The four editor slots of the form, one tab button each.
enum class EditorSlot {
    Herbal1, // tsFJ1, button pnlPR1 (hint "方剂"), unit "味"
    Herbal2, // tsFJ2, button pnlPr2 (hint "方剂", caption "方剂1"), unit "味"
    Patent,  // tsCF, button pnlPr3 (hint "成方"), unit "种"
    Therapy, // tsCZ, button pnlPr4 (hint "针灸"/"理疗"), unit "项"
};

// What the editors call back on the consultation form (implemented by TAiMainFrm).
class PrescriptionHost {
public:
    virtual ~PrescriptionHost() = default;
    // The open visit; read it anew at each use (it changes when another visit opens).
    virtual const VisitContext &visit() const = 0;
    // Every change of an editor's content, whatever made it (a row typed, picked or deleted, a choice, the
    // formula name, a formula applied), but not a load or Clear: UptFlag is set while SaveFlag is Stored,
    // and the form's total is recomputed.
    virtual void markChanged() = 0;
    // Tab button of a slot: caption := hint + "(" + count + unit + ")" and help context := count;
    // count 0 puts the hint back alone.
    virtual void setTabCount(EditorSlot slot, int count) = 0;
    virtual QString tabHint(EditorSlot slot) const = 0;
    // "添加一组方剂" of the first herbal page: opens the second one (imgAddFJClick).
    virtual void addSecondHerbalPage() = 0;
    // Texts of the open visit for prints and the formula window.
    virtual QString GetTCM() const = 0;    // diagnosis line, printed after "诊断："
    virtual QString GetMed_1() const = 0;  // syndrome names joined by "，"
    virtual QString GetSymIds() const = 0; // five-digit symptom ids joined by ","
    // The findings the herb cautions are told for (VisitRecord::CautionSymIds of the consultation):
    // every finding row as stored, free texts with the ids they name.
    virtual QString cautionSymIds() const { return GetSymIds(); }
    virtual QString primaryId() const = 0; // the primary symptom's id, empty when none is marked
    virtual QString symIdsPre() const = 0; // codes of the last AI run joined by ","
    // A package-paid therapy item was added from the item tree (aid of its ope row, its name): the
    // findings note it, so a visit of that item alone has its entry. A host without findings notes nothing.
    virtual void notePackageItem(const QString &aid, const QString &name)
    {
        Q_UNUSED(aid);
        Q_UNUSED(name);
    }
    // True while the host makes its editors over turns of the event loop: an editor made then may leave
    // parts of itself to buildPart(), and the host calls finishParts() before it docks or uses it.
    virtual bool editorsInParts() const { return false; }
};

// What every editor offers the form.
class PrescriptionEditor {
public:
    virtual ~PrescriptionEditor() = default;
    // The page widget the form docks into the slot's tab (the editor itself, as a widget); nullptr for
    // an editor without a page (tests). The tab owns the page once docked.
    virtual QWidget *page() = 0;
    // Empty when the content may be saved, else the message to show (the save stops, nothing written).
    virtual QString ChkDosage() = 0;
    // The prescription in words (herbal: "name dosage unit" joined by "，"; patent: one line per drug
    // joined by CR LF; therapy: "name quantity unit" joined by "，"). Empty when nothing is filled.
    virtual QString GetPr() = 0;
    // Statements that store the content for the visit in host.visit() (prescription header on the
    // first save, inserts for new rows, updates for changed ones, the his_reg feeState reset of a
    // saved visit). The form runs them inside its own transaction; the editor changes no state here.
    virtual QList<SqlStatement> GetSQL() = 0;
    // After the transaction succeeded: Saved marks every filled row saved; New makes every row new at
    // the next save (record copied into a new visit).
    virtual void SetSaveTag(SaveTag tag) = 0;
    // Empty the editor (rows, prescription number, names).
    virtual void Clear() = 0;
    // Forget the prescription number and mark every row new, keeping the content (a new visit
    // continues from it).
    virtual void Clear_1() = 0;
    // The content's fee; also refreshes the slot's tab caption with its count (setTabCount).
    virtual double computeFeeAndShowCount() = 0;
    // Preview and print the prescription (pnlPRTClick).
    virtual void Print() = 0;
    // An editor made in parts (PrescriptionHost::editorsInParts()) makes its next part; false when it was
    // whole already. finishParts() makes what is left at once.
    virtual bool buildPart() { return false; }
    virtual void finishParts() {}
    // Changes queued for the next save that GetPr does not show (deletes of stored rows).
    virtual bool hasPendingChanges() const { return false; }
    // The herb cautions of the content for the patient's findings (host().cautionSymIds()), e.g.
    // "【妊娠】 不宜用 【三棱】"; the save shows them and goes ahead once the physician confirms.
    virtual QStringList cautions() { return {}; }
    // The findings changed: a page that shows cautions shows them for the findings as they are now.
    virtual void findingsChanged() {}
};

// The herbal prescription page TPre_mfrm (created twice: page 1 and page 2, group number = page).
class HerbalEditor : public PrescriptionEditor {
public:
    virtual int pageNo() const = 0; // 1 or 2
    virtual QString prNo() const = 0;
    // edtPreName: the formula name (stored in pat_med.prename1 / prename2).
    virtual QString preName() const = 0;
    virtual void setPreName(const QString &name) = 0;
    // cbbDay as a whole number; 0 when not chosen or not a whole number.
    virtual int doseCount() const = 0;
    // One stored row as a saved herb row (save tag 1) in the first free row, unless the herb is there.
    virtual void SetHerb(const StoredItem &row) = 0;
    virtual void openFreeRowAndFocus() = 0; // a free row made visible and focused (after a load)
    virtual void showHerbCount() = 0;       // tab caption with the number of filled rows
    virtual bool ChkHerb() const = 0;
    virtual void SetPos() = 0;       // re-lay the rows for the current width
    virtual void SetUsewayPos() = 0; // usage bar below the last visible row
    virtual void hideSearch() = 0;   // pnlSearch hidden
    virtual void setAddVisible(bool visible) = 0; // pnlAdd "添加一组方剂"
};

// The patent-medicine page TCFFrm (prNo3 = PrNo + "3").
class PatentEditor : public PrescriptionEditor {
public:
    virtual QString prNo() const = 0;
    virtual void SetFMU(const StoredItem &row) = 0;
};

// One row and one group of acupoints or therapy items as other windows hand them to the therapy page
// (the formula window's acupuncture tab). Texts as the page's grid holds them.
struct TherapyRow {
    QString name;
    QString num = QStringLiteral("1");
    QString unit = QStringLiteral("次");
    QString price;
    QString dis = QStringLiteral("0");
    QString rec;
    QString remark;
    QString cls;
    QString itemId;
};
struct TherapyGroup {
    QString title;
    QString oper;
    QString days;  // empty: the group's own choice stays
    QString fq;
    QString usage;
    QList<TherapyRow> rows;
};

// The acupuncture and therapy page TOpe_MFrm (prno = PrNo + "4").
class TherapyEditor : public PrescriptionEditor {
public:
    virtual QString prNo() const = 0;
    // New until the prescription header exists; the load sets Stored when it hands over a therapy row.
    virtual SaveState saveFlag() const = 0;
    virtual void setSaveFlag(SaveState flag) = 0;
    virtual void SetOpe(const StoredItem &row) = 0;
    virtual void SetOpe_MModFraPnlAdd() = 0;
    // chk: an item id is on the page already (any named row of a shown group).
    virtual bool chk(const QString &itemId) const
    {
        Q_UNUSED(itemId);
        return false;
    }
    // A group into the first free group of the page (rows already on the page are skipped); false when
    // all twelve groups hold items. A page that does not take groups leaves this as it is.
    virtual bool AddGroup(const TherapyGroup &group)
    {
        Q_UNUSED(group);
        return false;
    }
    // The formula window's ticked acupuncture groups, each into a free group of the page.
    virtual void AddAcuGroups(const QList<TherapyGroup> &groups)
    {
        for (const TherapyGroup &g : groups)
            if (!AddGroup(g))
                break;
    }
    // GetAcu: the stored plan of that name in the plan preview.
    virtual void GetAcu(const QString &planName) { Q_UNUSED(planName); }
};

// The therapy course record as a work-list card opens it ("理疗记录"): the card's visit, its therapy
// prescription number and patient; markComplete is called once the course was closed.
struct CourseCard {
    QString outpatNum;
    QString prNo;
    QString patName;
    QString tel;
    std::function<void()> markComplete;
};

// Registration point: prescriptions/Pages.cpp sets the factories once at start. A factory builds a ready
// editor (its set-up calls done: Init, OpeTag 1); the form docks page() into the slot's tab. An unset
// factory means the page does not exist: the form leaves its tab without an editor.
namespace PrescriptionEditors {

using HerbalFactory = std::function<HerbalEditor *(PrescriptionHost &host, int pageNo)>;
using PatentFactory = std::function<PatentEditor *(PrescriptionHost &host)>;
using TherapyFactory = std::function<TherapyEditor *(PrescriptionHost &host)>;

// Opens the course record TOpeRcdFrm for a card (set by prescriptions/Pages.cpp; unset: no such window).
using CourseRecordOpener = std::function<void(const CourseCard &card)>;
extern Hook<CourseRecordOpener> courseRecordOpener;

extern Hook<HerbalFactory> herbalFactory;
extern Hook<PatentFactory> patentFactory;
extern Hook<TherapyFactory> therapyFactory;

// "名医验方" of the consultation: the formula tree in its prescription mode (set by prescriptions/Pages.cpp;
// unset: the button does nothing).
using WindowOpener = std::function<void()>;
extern Hook<WindowOpener> formulaTreeOpener;
// Closes the therapy item tree when it is shown (set by prescriptions/Pages.cpp; unset: there is none).
extern Hook<WindowOpener> itemTreeCloser;

} // namespace PrescriptionEditors
