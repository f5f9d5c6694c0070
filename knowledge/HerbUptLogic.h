#pragma once
// The clinic's own herbs ("药品"): herb rows of tcm.mdb with their enciphered monograph, dosage and
// price, and the herb-name entries (type 5) of the clinic's names dictionary, own name and aliases.
#include "core/Texts.h"

#include <QList>
#include <QString>
#include <optional>

class TDMServer;

namespace HerbUptLogic {
inline const QString kTreeName = QStringLiteral("her");
inline const QString kTreeFile = QStringLiteral("herb.txt");
inline const QString kMsgDuplicate = QStringLiteral("名称重复");
inline const QString kMsgPriceNumber = QStringLiteral("价格只能填写数字");
inline const QString &kMsgAddFailed = Texts::kSaveFailedRetry;
inline const QString &kMsgQueryFailed = Texts::kSaveFailed;

struct Herb {
    QString id;
    QString name;
    QString explain; // deciphered
    QString dosage;
    double price = 0;
};

struct Alias {
    QString aId;  // the entry's row id
    QString name; // deciphered
};

inline const QString kMsgPriceNegative = QStringLiteral("价格不能小于0");
inline const QString kMsgPricePlaces = QStringLiteral("价格最多四位小数");

// The check of the typed price, a cost per unit as the stock-in reads it (Figures::unitPrice); empty
// counts as 0. Empty when it passes.
QString priceProblem(const QString &text);
// The price a passed text stores.
double priceOf(const QString &text);
// Two decimals, up to four where the price has them: the field shows what is stored, and a save of the
// other details writes it back unchanged.
QString priceText(double price);

// The herb whose name is the text; nullopt when none (or the read failed).
std::optional<Herb> findByName(TDMServer &dm, const QString &name);
// The herb's type-5 entries, own name first, deciphered.
QList<Alias> aliases(TDMServer &dm, const QString &herbId);

struct Added {
    QString message; // empty on success
    QString id;
    QString name;
};
// A new herb and its own dictionary entry, in one transaction. The row carries the clinic and the
// pinyin and length of its name, so that the price list and the search list it.
Added add(TDMServer &dm, const QString &shopId, const QString &name, const QString &explain,
          const QString &dosage, const QString &priceText);
// The details of the herb held; message empty when saved (or nothing to do).
QString saveDetails(TDMServer &dm, const QString &id, const QString &name, const QString &explain,
                    const QString &dosage, const QString &priceText);
// The herb and all its type-5 entries, in one transaction.
bool remove(TDMServer &dm, const QString &id);

// One alias grid row: aId empty for a new row; loaded the name as read.
struct AliasRow {
    QString herbId;
    QString aId;
    QString name;
    QString loaded;
};
bool removeAlias(TDMServer &dm, const QString &aId);
// Changed and new rows with a name; a name any type-5 entry already holds is skipped without message.
// Returns the number of rows written.
int saveAliases(TDMServer &dm, const QString &herbId, const QList<AliasRow> &rows);
}
