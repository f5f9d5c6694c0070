#pragma once
// Member top-up without widgets (TPayFrm sits on top): the checks of the typed amount and gift and the
// one transaction that raises the balance and writes pay_lst, his_fee, the paid "会员充值" item and the
// balance history. Amounts round half away from zero; a failed statement rolls back the top-up.
#include "core/Texts.h"
#include "core/UDMServer.h"

#include <QDateTime>
#include <QString>

namespace PayLogic {

inline const QString kMsgNoPatient = QStringLiteral("未选择客户");
inline const QString kMsgBadAmount = QStringLiteral("充值金额不正确");
inline const QString kMsgBadGift = QStringLiteral("赠送金额不正确");
inline const QString &kMsgSaved = Texts::kSaved;
inline const QString &kMsgFailed = Texts::kSaveFailedRetry;
// A second save of one opening (a double click) credits nothing.
inline const QString kMsgAlready = QStringLiteral("已充值");

inline const QString kWeChat = QStringLiteral("微信");
inline const QString kAlipay = QStringLiteral("支付宝");

struct Input {
    int patId = 0;
    QString amount;  // typed texts
    QString gift;
    QString payType; // "微信" or "支付宝"
    bool fromCard = true; // pay_lst.pay holds the principal after the top-up; from the fee page the amount
    QString shopId, userId;
    QString prNo3, outpatNum;
    QDateTime now;
    bool numbersUsedUp = false; // set by a save that failed for want of a free number
};

// The first failing check; empty when the top-up may be saved.
QString check(const Input &in);
QList<SqlStatement> statements(const Input &in);
// True when stored. Without numbers in `in` the top-up takes a free visit number and a free prescription
// number of now (DocNumbers::claimVisit) inside its transaction, and `in` carries them out.
bool save(TDMServer &dm, Input &in);

// The customer card's balance label: the principal followed by "[充值]", only "[充值]" when not above 0.
QString cardLabel(double principal);

} // namespace PayLogic
