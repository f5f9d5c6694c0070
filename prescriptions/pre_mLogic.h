#pragma once
// The herbal prescription page without its widgets: 32 herb cells, the usage choices, the search list,
// picks, checks, the record text, the fee and the save statements. TPre_mfrm mirrors it on screen.
//
// A stored herb removed from the page is queued and deleted with the visit's save, never at once; a paid
// one cannot be removed or changed. The page takes its prescription number only when the save that
// wrote its header succeeded. Dosages must be positive numbers; prices keep full precision.
//
// The usage choices belong to the prescription: usage, frequency and timing are stored on every herb row
// (his_item useway, fq, remark), the decoction option on the header (helpTisane, with its request and
// fee), the doses as the rows' quantities; a load puts them back and an empty page starts from the
// defaults. Rows stored without them open with the defaults.
#include "consultation/PrescriptionEditor.h"
#include "core/ClassUnit.h"
#include "core/FeeState.h"
#include "core/DictList.h"
#include "core/UDMServer.h"
#include "prescriptions/PrItems.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class TDictionary;

namespace PreM {

inline const QString kMsgNoDosage = QStringLiteral("剂量没有填写");
inline const QString kMsgDosageNumber = QStringLiteral("剂量只能为数字");
inline const QString kMsgNoDays = QStringLiteral("剂数没有选择");
inline const QString kDefaultName = QStringLiteral("自拟方");
inline const QString kNoDecoction = QStringLiteral("不代煎");
inline const QString kSeparator = QStringLiteral("----------------------------");

QStringList dayItems();        // "0" .. "15"
QStringList usewayItems();     // 口服, 外用
QStringList fqItems();
QStringList remarkItems();
QStringList decoctionItems();  // 不代煎 and the three services

// One herb cell (THerbModFra's data).
struct HerbCell {
    QString id;        // empty: a free cell
    QString name;      // as typed
    QString dosage;    // as typed
    QString unit = QStringLiteral("g");
    double price = 0;  // unit price at full precision
    double storedSum = 0; // the stored item's amount
    QString aid;       // row id of the stored item
    QString prNo;      // prescription of the stored item
    QString name1;     // stored name
    QString dosage1;   // stored dosage
    QString remark;    // stored item remark
    QString feestate = storedText(FeeState::Unpaid);
    int saveTag = 0;   // 1 stored
    // The cell against the stored prescription: not stored yet, stored as shown, or stored and edited since.
    enum class Upt { New, Stored, Changed };
    Upt uptTag = Upt::New;
    bool visible = false;
    bool red = false;  // name shown red by the pair check

    bool hasHerb() const { return !id.isEmpty(); }
    bool filled() const { return hasHerb() && !name.trimmed().isEmpty() && !dosage.trimmed().isEmpty(); }
    // Paid (or refunded) rows are settled: never changed or deleted.
    bool paid() const { return settledText(feestate); }
    bool stored() const { return saveTag == 1; }
    // Back to a free cell; aid and price keep their values.
    void clear();
};

// One line of the search popup: a herb (classId "1"), a formula ("3") or the separator (no entry).
struct HitLine {
    QString text;
    std::optional<TAliease> entry;
};

// The popup's hit list over the names dictionary.
class SearchList {
public:
    QList<HitLine> lines;
    QString lastText; // the list's hint: the last text searched

    // Herbs (at most five) and then formulas. False when the text equals the last one (nothing done).
    // An empty text leaves the list empty (the popup hides).
    bool SearchHerb(const TObjList<TAliease> &aliases, const QString &text);
    // Formulas (at most six) after a separator when the list has lines.
    void SearchPr(const TObjList<TAliease> &aliases, const QString &text);
    void clear();
    bool ChkId(const QString &id) const;
    bool hasName(const QString &name) const;
};

// What an edit of a cell asks the page to do.
struct EditOutcome {
    QString message;       // to show
    bool revert = false;   // the edit's text goes back to the stored value
    QString revertText;
    bool cleared = false;  // the cell lost its herb
    bool search = false;   // run SearchHerb with searchText
    QString searchText;
};

// The usage choices of the page's bar, or those a formula brings along ("应用方剂", where an empty text
// leaves that choice as it is).
struct UsageChoice {
    QString day;
    QString useway;
    QString fq;
    QString remark;
    QString decoction;
    // The choices of an empty page.
    static UsageChoice defaults();
    bool operator==(const UsageChoice &) const = default;
};

struct PickOutcome {
    QString message;          // the pick did not happen
    bool formula = false;     // a formula: open the formula window with `entry`
    bool raisedUpt = false;   // the consultation's UptFlag is set (when its SaveFlag is Stored)
    int dosageCell = -1;      // cell whose dosage gets the focus (selected)
    int focusCell = -1;       // cell that gets the focus (name edit)
    bool added = false;
};

class HerbPrescription {
public:
    static constexpr int kCells = 32;
    static constexpr int kShown = 20; // cells shown on an empty page

    explicit HerbPrescription(const TDictionary &dict);

    std::array<HerbCell, kCells> cells;
    QString prNo;   // the stored header's number; empty while none is stored
    QString ord;    // "1" or "2"
    QString preName;
    QString day = QStringLiteral("0");
    QString useway = QStringLiteral("口服");
    QString fq;
    QString remark = QStringLiteral("餐后");
    QString decoction = kNoDecoction;
    // The decoction option the stored header carries; empty while none is known.
    QString storedDecoction;
    int current = -1; // the cell being typed in
    SearchList search;

    // ---- the page's lifecycle ----
    void Clear();
    void Clear_1();
    void SetSaveTag(SaveTag tag);
    bool GetSaveTag() const;
    // The row ids read back after a save, by item id, for the cells that have none.
    void attachRowIds(const QHash<QString, QString> &idsByItem);

    // ---- cells ----
    // First cell without a herb, shown and cleared; -1 when all 32 hold herbs.
    int GetHerb();
    // First shown free cell, else the first hidden cell (shown and cleared); -1 when none.
    int GetHerbNext();
    bool chkHerbId(const QString &id) const;
    bool ChkHerb() const;
    int lastVisible() const;

    // A stored item row (the consultation's loader).
    void SetHerb(const StoredItem &row);
    // A HerbList; returns the cell to focus (-1 none).
    int SetHerbPre(const QString &ids, const QString &ord);

    // ---- edits ----
    EditOutcome nameEdited(int cell, const QString &text);
    EditOutcome dosageEdited(int cell, const QString &text);
    EditOutcome deleteCell(int cell);
    // "全部删除": every herb leaves the page, stored ones queued for deletion; refused while a herb is paid.
    QString deleteAll();
    // A usage choice changed: stored, unpaid herbs are rewritten at the next save.
    void SetUpt();
    UsageChoice usage() const;
    // The bar's choices as the user set them: refused (kMsgPaid) while a herb of the page is paid, since a
    // settled prescription keeps what it was charged and printed with; else taken and the stored herbs
    // marked for rewriting (SetUpt).
    QString setUsage(const UsageChoice &u);
    // "应用方剂" of the formula window: the page's herbs give way to the formula's (stored ones queued for
    // deletion with the save, the stored header kept), then its name and usage. Refused (kMsgPaid) while a
    // herb of the page is paid; nothing changes then.
    QString applyFormula(const QString &ids, const QString &ord, const QString &name, const UsageChoice &usage);
    bool anyPaid() const;
    PickOutcome pick(const TAliease &entry);
    // The formula name after a formula was picked.
    static QString formulaPickName(const QString &current, const QString &formula);
    // "关闭" of the popup: a current cell without herb drops its typed text. Returns that cell or -1.
    int closeSearch();

    // ---- checks, texts, money ----
    QString ChkHerbHint(const QString &herbId) const;
    // The save's first question; also forgets what an earlier, failed save took.
    QString ChkDosage();
    QString GetPr() const;
    double CalaFee() const;
    int filledCount() const;
    // The number of doses as typed (a whole count above 0), 0 when none is.
    int doseCount() const;
    // The herb cautions of the page's herbs for the patient's findings (PrItems::cautions).
    QStringList cautions(const QString &symIds) const;

    // ---- save ----
    // Herb deletes are queued until a save; true while some are.
    bool hasPendingChanges() const { return !m_deletes.isEmpty(); }
    int pendingDeletes() const { return int(m_deletes.size()); }
    QList<SqlStatement> GetSQL(const QString &ord, int grpNo, const PrItems::Visit &visit);

private:
    void queueDelete(const HerbCell &c);
    // Cells become new herbs, the page forgets its stored header and queued deletes.
    void forgetStored();

    const TDictionary &m_dict;
    QList<PrItems::StoredRow> m_deletes;
    // What the last GetSQL wrote, taken over when the save succeeds.
    struct Taken {
        bool valid = false;
        QString headerPrNo;
        int deletes = 0;
        bool dropsHeader = false;
        QString decoction; // the option the header carries after the save
    } m_taken;
    void setDefaults();
};

} // namespace PreM
