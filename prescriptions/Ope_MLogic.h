#pragma once
// The therapy page TOpe_MFrm without its widgets: twelve groups of acupoints and therapy items (title,
// rows of the group grid, operation text, days, frequency, usage), the search over the therapy part of
// the price list, the picks with their special prices, the plan load and the adjustments, the check,
// the fee, the record text and the save statements with the package draw-down. TOpe_MFrm and its
// TOpe_MModFra groups mirror it on screen.
//
// Stored rows change only with the visit's save (a deleted stored row is queued), and are named by row
// id; paid rows never change. The prescription number and header are taken only when the save
// succeeded, also for a prescription imported from another visit. A package-paid row draws on one
// package row by its id, guarded, quantity x days; the header is paid only when every row is.
// Quantities and days are positive whole numbers; prices keep full precision, sums are rounded half
// away from zero.
#include "consultation/PrescriptionEditor.h"
#include "core/ClassUnit.h"
#include "core/DictList.h"
#include "core/FeeState.h"
#include "prescriptions/PrItems.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class TDMServer;

namespace OpeM {

inline const QString kPackagePaid = QStringLiteral("套餐支付");
inline const QString kPlanClass = QStringLiteral("疾病针灸");
inline const QString kAcuClass = QStringLiteral("针灸");
inline const QString kUnit = QStringLiteral("次");
inline const QString kMsgNotFound = QStringLiteral("查询数据出错或暂时缺少数据");
inline const QString kMsgNoGroup = QStringLiteral("未选择一组方案");
inline const QString kMsgPaidRow = QStringLiteral("不能删除已收费项");
inline const QString kMsgAdded = QStringLiteral("本组方案已添加");
inline const QString kMsgDays = QStringLiteral("天数只能是数字");
inline const QString kMsgNum = QStringLiteral("数量只能填写数字");
inline const QString kMsgNum30 = QStringLiteral("数量不能超过30");
inline const QString kMsgPackage = QStringLiteral("套餐剩余次数小于当前数量");
inline const QString kMsgPrice = QStringLiteral("原价格只能填写数字");
inline const QString kMsgDis = QStringLiteral("优惠金额只能填写数字");
inline const QString kMsgRec = QStringLiteral("实收金额只能填写数字");
constexpr int kGroups = 12;
constexpr int kMaxNum = 30;
constexpr int kMaxHits = 11;

// Columns of a group grid: 0 to 7 titled, the rest travel with the row.
enum Col {
    ColName = 0, ColNum = 1, ColUnit = 2, ColPrice = 3, ColDis = 4, ColRec = 5, ColRemark = 6, ColUseway = 7,
    ColClass = 8, ColFeeState = 9, ColItemId = 10, ColOutpat = 11, ColPrNo = 13, ColRowId = 14, ColSaveTag = 15,
    ColRemain = 16, ColPackageId = 17,
    // A package row: a use's worth and what the uses left are worth (PackageWorth); a stored row: its amount.
    ColPerUse = 18, ColLeftWorth = 19, ColStoredSum = 20, ColCount = 21
};
QStringList titles();     // row 0, columns 0 to 7
QStringList dayItems();   // "1" to "15"
QStringList fqItems();
QStringList usageItems();

struct Row {
    std::array<QString, ColCount> c;
    QString &operator[](int col) { return c[size_t(col)]; }
    const QString &operator[](int col) const { return c[size_t(col)]; }
    bool named() const { return !c[ColName].isEmpty(); }
    bool counted() const { return named() && !c[ColNum].isEmpty(); }
    bool hasItem() const { return !c[ColItemId].isEmpty(); }
    bool packagePaid() const { return c[ColRemark] == kPackagePaid; }
    bool paid() const { return settledText(c[ColFeeState]); }
    bool refunded() const { return c[ColFeeState] == storedText(FeeState::Refunded); }
    bool stored() const { return !c[ColSaveTag].isEmpty(); }
    void clear() { c = {}; }
};

struct Group {
    int OpeIdx = 0;
    int grpNo = -1;
    bool visible = false;
    bool checked = false;
    bool addShown = true;      // "添加一组"
    bool titleButtons = false; // the three title buttons
    QString title;
    QString oper;              // edtUseway, the operation text
    QString days = QStringLiteral("1");
    QString fq = QStringLiteral("一天1次");
    QString usage = QStringLiteral("毫针刺法"); // empty: its rows were stored with different usages
    QList<Row> rows;           // rows[0] is the title row of the grid

    int rowCount() const { return int(rows.size()); }
    void setRowCount(int n);
    // First row from 1 with an empty name / an empty item id / an empty quantity; -1 when none.
    int firstEmptyName() const;
    int firstEmptyItem() const;
    int firstEmptyNum() const;
    // The first row with an empty name, the grid grown by one when every row is named.
    int targetRow();
    int namedCount() const;
    bool hasItemInRow1() const { return rows.size() > 1 && rows[1].hasItem(); }
    QStringList names() const;
};

// The special-price rule of a pick and of the item tree: the window's end not before today and a
// special price other than 0 give discount = price - special price and current price = special price,
// else discount 0 and the list price. Whole amounts show without decimals (two when they have cents).
struct Prices {
    QString price;
    QString dis;
    QString rec;
};
Prices specialPrice(double price, const QString &disPrice, const QString &disDt2, const QDate &today,
                    bool wholeListPrice);
// An amount as the page shows it: "0" for whole amounts, else two decimals (half away from zero).
QString money(double v);
// A cell as the grid shows it: the prices with at most two decimals (the row keeps them as stored), any
// other cell as it stands.
QString shownCell(const Row &r, int col);
// What a package row's session is worth: quantity × days uses at a use's worth, what is left of the
// package when it takes the last use (PackageWorth::draw).
double sessionWorth(const Row &r, int days);
// What a row adds to the page's fee: a settled row what it was charged (its stored amount; nothing once
// refunded), a package session its worth, any other row quantity × days × current price rounded to a
// whole number, as the save stores it.
double rowFee(const Row &r, int days);

// Whether the therapist may type into a cell of an unpaid row: the name (not of a package row), the
// quantity, the remark (not of a package row) and the operation; never a price.
bool editable(const Row &r, int col);

// What a search looks through: every therapy entry (a grid cell) or the plans only (a group title).
enum class SearchScope { Everything, PlansOnly };
// The therapy entries (class "3") whose pinyin or name holds the text, upper-cased, in list order, at
// most 11. An empty text finds nothing.
QList<TAliease> SearchOpe(const TObjList<TAliease> &priceList, const QString &text, SearchScope scope);

// A patient's package for an item: the oldest paid package row of the item with uses left, with what a
// use and what the uses left are worth (PackageWorth).
struct Package {
    qint64 id = 0;
    int remaining = 0;
    double perPrice = 0;
    double leftWorth = 0;
};
std::optional<Package> GetPackage(TDMServer &dm, int patId, const QString &itemId);

// A stored acupuncture plan of class "疾病针灸" by its name (the first by aid), deciphered; a field that
// does not decipher reads empty. nullopt: no such plan, or the read failed.
struct StoredPlan {
    QString ids;
    QString content;
    QString adjust;
};
std::optional<StoredPlan> ReadPlan(TDMServer &dm, const QString &planName);

// The items of one class of the item tree in opeId order; rows whose name does not decipher (or is
// empty) are left out. nullopt: the read failed.
struct ClassItem {
    QString aid; // the ope row's key
    QString name;
    QString opeId;
    double price = 0;
    double disPrice = 0;
    QString disDt2;
    int times = 0;
};
std::optional<QList<ClassItem>> ReadClassItems(TDMServer &dm, const QString &cls);

// Where the page runs: the consultation's therapy page (title buttons, keys, the fee on its tab) or
// inside a plan's preview, where it only shows a plan's groups to tick.
enum class PageMode { Preview, Main };

class TherapyPlan {
public:
    TherapyPlan();

    std::array<Group, kGroups + 1> g; // 1..12
    QString prno;
    SaveState SaveFlag = SaveState::New; // the prescription header is written (Stored) or still to insert
    PageMode OpeTag = PageMode::Main;
    bool isMain() const { return OpeTag == PageMode::Main; }

    Group &group(int i) { return g[size_t(i)]; }
    const Group &group(int i) const { return g[size_t(i)]; }

    // Layout state of Init: every group free, three grid rows, group 1 visible.
    void Init(PageMode mode);
    // Empties the page; every group's days, frequency and usage go back to their defaults.
    void Clear();
    void Clear_1();

    // Free group (a newly shown group gets the title buttons when asked); nullptr when none.
    Group *GetOpe_MModFra(bool titleButtons);
    Group *GetOpe_MModFra_1(int grpNo);
    bool chk(const QString &id) const;
    bool ChkReDate(const Group &fra) const;
    // The last visible group gets its "添加一组".
    void SetOpe_MModFraPnlAdd();

    // A search hit into a row (not a plan): false when the item is on the page already.
    bool pick(Group &grp, int row, const TAliease &e, const QDate &today);
    // A cell edit: save tag 1 -> 2; a name cell emptied (not on a package row) empties the item id. A
    // cell that is not editable keeps its value. True when the column-0 search is to run.
    bool cellEdited(Group &grp, int row, int col, const QString &text);
    // Days, frequency or usage of a group changed: its unpaid stored rows become changed.
    void choiceChanged(Group &grp);
    // "删除" of one row: empty, or the message (a paid row; a stored row is queued for the save).
    QString deleteRow(Group &grp, int row);
    // "全部删除": the messages of refused rows.
    QStringList deleteAll(Group &grp);

    // Plan load into this (preview) instance; price lookup by item id. Shown for a child, every group's
    // operation text carries the children's rule.
    void loadPlan(const QString &planName, const QString &ids, const std::function<double(const QString &)> &price,
                  bool forChild = false);
    // The loaded plan's description (its pregnancy cautions name points its adjustments may add).
    QString planText;
    // AdjustAcu: the acupoints of an adjustment into the first checked visible group; the group's operation
    // text then names the added points the plan's description cautions for pregnancy.
    QString AdjustAcu(const TObjList<TAliease> &priceList, const QString &text);
    // The checked groups of a preview copied into this (main) instance; false when nothing is checked.
    bool copyChecked(const TherapyPlan &preview, const QString &planName);
    // An item of the item tree: package-paid when the patient holds uses of it.
    struct TreeItem {
        QString name;
        QString cls;
        QString opeId;
        double price = 0;
        double disPrice = 0;
        QString disDt2;
    };
    bool addTreeItem(const TreeItem &item, const std::optional<Package> &package, const QDate &today);
    // A group handed over by another window into a free group (rows already on the page skipped).
    bool addGroup(const TherapyGroup &tg);
    // A navel-needle point into group idx (added when not ticked), or its removal.
    void addNavel(int idx, const QString &id, const QString &name, double price);
    void removeItem(int idx, const QString &id);

    // The save's check; empty when the page may be saved.
    QString ChkDosage() const;
    double CalaFee(int *count = nullptr) const;
    QString GetPr() const;
    QList<SqlStatement> GetSql(const PrItems::Visit &v);
    void SetSaveTag(SaveTag tag);
    // Row ids of the stored prescription by "grpNo1:itemId" (read back after a save).
    void attachRowIds(const QHash<QString, QString> &ids);
    void SetOpe(const StoredItem &s, const QString &outpatNum);

    int pendingDeletes() const { return int(m_deletes.size()); }

private:
    struct Stored {
        QString prNo;
        QString rowId;
        QString itemId;
        int grpNo1 = 0;
    };
    void queueDelete(const Row &r, int ordinal);
    int ordinalOf(const Group &grp) const;
    void forgetStored();

    QList<Stored> m_deletes;
    struct Taken {
        bool valid = false;
        QString prNo;
        int deletes = 0;
        bool dropsHeader = false;
    } m_taken;
};

// Row ids of the therapy rows of a stored prescription, keyed "grpNo1:itemId"; nullopt on a failed read.
std::optional<QHash<QString, QString>> storedRowIds(TDMServer &dm, const QString &outpatNum, const QString &prNo);

} // namespace OpeM
