#pragma once
// The patent-medicine page without its widgets: 14 drug rows of the grid sgFmu, the drug search over the
// price list, the drop-down choices, the check, the record text, the fee and the save statements.
// TCFFrm mirrors it on screen.
//
// A stored drug removed or renamed is queued and deleted with the visit's save; a paid one is never changed
//. The header is taken only when its save succeeded; quantities are positive whole numbers and
// prices keep full precision.
#include "consultation/PrescriptionEditor.h"
#include "core/ClassUnit.h"
#include "core/DictList.h"
#include "core/FeeState.h"
#include "prescriptions/PrItems.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace CF {

inline const QString kMsgNotPicked = QStringLiteral("药名输入不全");
inline const QString kHint = QStringLiteral("成方");

// Grid columns of sgFmu (8 shown, the rest hold the row's data).
enum Col {
    ColNo = 0, ColName = 1, ColDosage = 2, ColUnit = 3, ColUseway = 4, ColFq = 5, ColRemark = 6, ColNum = 7,
    ColBigUnit = 8, ColPrice = 9, ColSum = 10, ColItemId = 11, ColSaveTag = 15, ColRowId = 16, ColFeeState = 17,
    ColSpec = 18, ColCount = 19
};
QStringList titles();          // column titles of the title row
QList<int> startWidths();      // widths of the shown columns at start
// The drop-down choices of a column (2 to 7); empty for the others.
QStringList choices(int col);

struct DrugRow {
    QString name;      // with the specification in full-width parentheses
    QString dosage;
    QString unit;
    QString useway;
    QString fq;
    QString remark;    // timing
    QString num;       // packs
    QString bigUnit;
    double price = 0;  // full precision; shown with two decimals
    QString sum;       // amount as loaded
    QString itemId;
    QString saveTag;   // "" new, "1" stored unchanged, "2" stored changed
    QString rowId;
    QString feeState;
    QString spec;
    QString prNo;

    bool isDrug() const { return !name.isEmpty(); }
    bool stored() const { return !saveTag.isEmpty(); }
    bool paid() const { return settledText(feeState); }
    // The row's text in a grid column.
    QString cell(int col) const;
};

class PatentPrescription {
public:
    static constexpr int kRows = 14; // drug rows 1..14 under the title row

    PatentPrescription() { Clear(); }

    std::array<DrugRow, kRows + 1> rows; // index 0 is the title row, unused
    QString prNo3;

    void Clear();
    void Clear_1();
    void SetSaveTag(SaveTag tag);
    void attachRowIds(const QHash<QString, QString> &idsByItem);
    void SetFMU(const StoredItem &row);

    // Patent medicines (price-list class "2") whose pinyin or name contains the text, in list order.
    static QList<TAliease> search(const TObjList<TAliease> &priceList, const QString &text);
    // The name cell of a row was typed into. A picked drug must be picked again; a stored one leaves with
    // the next save. Returns the message of a refused edit (a paid row), else empty.
    QString nameEdited(int row, const QString &text);
    // A drug picked from the list into the row; false when a row holds it already.
    bool pick(int row, const TAliease &drug);
    // Selecting a cell of columns 2 to 7: the drop-down opens (true), or the message to show.
    bool canChoose(int row, int col, QString *message) const;
    // A value chosen or typed into columns 2 to 7; a stored row becomes changed. Message of a refused edit.
    QString setValue(int row, int col, const QString &value);
    // "删除" of one row: the message to show (empty when the row was emptied or had nothing).
    QString deleteRow(int row);

    // The save's first question; also forgets what an earlier, failed save took.
    QString ChkDosage();
    QString GetPr() const;
    double CalaFee() const;
    int drugCount() const;       // rows counted by CalaFee
    QString caption() const;     // "成方(n种)"
    // The cautions of the page's drugs for the patient's findings (PrItems::cautions).
    QStringList cautions(const TDictionary &dict, const QString &symIds) const;

    bool hasPendingChanges() const { return !m_deletes.isEmpty(); }
    int pendingDeletes() const { return int(m_deletes.size()); }
    QList<SqlStatement> GetSQL(const PrItems::Visit &visit);

private:
    void queueDelete(const DrugRow &r);
    void forgetStored();

    QList<PrItems::StoredRow> m_deletes;
    struct Taken {
        bool valid = false;
        QString headerPrNo;
        int deletes = 0;
        bool dropsHeader = false;
    } m_taken;
};

} // namespace CF
