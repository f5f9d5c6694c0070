#pragma once
// Staff accounts of the clinic on the remote catalog (table "user"): the rights list written from the
// seven rights boxes, the commission tiers, the checks of the account editors and the statements.
// Passwords are stored only as salted hashes (PasswordHash, as sign-in checks them) and never read back
// into an editor: an empty password keeps the stored one of an existing account.
#include "core/Texts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TDMServer;

namespace SetParamLogic {

inline const QString kMsgRangeOrder = QStringLiteral("范围2要大于范围1");
inline const QString kMsgPercent = QStringLiteral("分成比例不能大于100");
// A tier's from or percent that is no number is not stored (the fee reports could not read it).
inline const QString kMsgTierNumber = QStringLiteral("业绩范围和提成比例只能填写数字");
inline const QString kMsgTierNegative = QStringLiteral("业绩范围不能为负数");
inline const QString kMsgNoName = QStringLiteral("姓名没有填写");
inline const QString kMsgNoGender = QStringLiteral("性别没有填写");
inline const QString kMsgNoPhone = QStringLiteral("电话没有填写");
inline const QString kMsgBadPhone =
    QStringLiteral("手机号码应为以13～19开头的11位数字（登录时用手机号码作为用户名）");
inline const QString kMsgNoPwd = QStringLiteral("密码没有填写");
inline const QString kMsgShortPwd = QStringLiteral("密码长度不能小于6位");
inline const QString kMsgBadPwd = QStringLiteral("密码中有不能保存的字符");
inline const QString kMsgFee = QStringLiteral("挂号费只能填写0或大于0");
inline const QString kMsgRole = QStringLiteral("角色只能选择前台、药房、中医师、理疗师或管理");
inline const QString kMsgDuplicate = QStringLiteral("手机号码重复");
inline const QString &kMsgSaved = Texts::kSaved;
inline const QString &kMsgFailed = Texts::kSaveFailed;

// The captions of the seven rights boxes, in the order of the stored list.
const QStringList &rightCaptions();
// The five roles, in the order of the role choice.
const QStringList &roles();
inline const QStringList kGenders = {QStringLiteral("男"), QStringLiteral("女")};
inline constexpr int kTierRows = 5;

// The stored rights list of the boxes, ticked[i] for rightCaptions()[i].
QString powerList(const QList<bool> &ticked);
// The boxes a stored list ticks: each entry ticks or unticks the box of its caption; boxes without an
// entry and entries without a box stay unticked.
QList<bool> tickedBoxes(const QString &power);

struct Tier {
    QString from;
    QString to;
    QString percent;
};
// The tiers of a stored text (up to five, three cells each).
QList<Tier> parseTiers(const QString &per);
// Checks the tier rows as typed; rows with an empty cell are left out. The first failing message, or
// empty; *text gets the stored form of the rows that count.
QString checkTiers(const QList<Tier> &rows, QString *text);

struct Account {
    qlonglong id = 0;     // 0: a new account
    QString name;
    QString gender;
    QString phone;        // the sign-in name (userid)
    QString password;     // as typed; empty keeps an existing account's password
    QString fee;          // registration fee as typed
    QString role;
    QString power;        // PowerList
    QString per;          // CommissionTiers
};
// The telephone of an account is its sign-in name: a mobile number, 11 ASCII digits beginning with 13 to 19.
bool validPhone(const QString &phone);

// The editors' checks in their order (name, gender, phone, password, fee, role); empty when all pass.
QString checkAccount(const Account &a);

struct Row {
    qlonglong id = 0;
    QString name;
    QString gender;
    QString phone;
    QString fee;
    QString power;
    QString address;
    QString per;
    QString role;
};
// The clinic's accounts in id order (without their passwords); nullopt when the read failed (the data
// module has said so).
std::optional<QList<Row>> load(TDMServer &dm, const QString &shopId);

// The registration fee as stored: a whole number.
QString feeText(const QString &stored);

// Checks and stores the account: a new one after the duplicate test of its phone in the clinic, an
// existing one by its id within the clinic. The message to show; empty when a failed read was already
// reported. *saved tells whether the account was written.
QString save(TDMServer &dm, const Account &a, const QString &shopId, const QString &shopName, bool *saved = nullptr);

} // namespace SetParamLogic
