#pragma once
// The cashier's arithmetic and statements, without widgets: the day's visits and their items, the
// totals, the discount spread over the items, the "+" buttons, the member-card split, and the guarded
// settlement and refund transactions on the clinic file (TFeeFrm sits on top). Amounts round half away
// from zero from full-precision prices; packages are drawn down by their row's id.
//
// Every state move is guarded, so of two desks on one visit only the first changes anything: the
// visit moves 0 -> 1 (settle) or 1 -> -1 (refund) only while its items in that state are exactly the
// ones the cashier loaded, each loaded item moves with its own guard, and the member card is charged
// relative to the stored balance and never below zero. Every balance change also writes a row of
// pat_balance_log, so a balance always equals the sum of its history.
#include "core/FeeState.h"
#include "core/UDMServer.h"
#include "core/Texts.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace FeeLogic {

inline const QString kMsgFuture = QStringLiteral("日期大于当前");
inline const QString kMsgTooOld = QStringLiteral("只能查询两年内的数据");
inline const QString kMsgBadDiscount = QStringLiteral("优惠金额不正确");
inline const QString kMsgCardShort = QStringLiteral("会员卡余额不足");
inline const QString kMsgPaid = QStringLiteral("已收费");
inline const QString kMsgRefunded = QStringLiteral("已退费");
inline const QString kMsgNoFee = QStringLiteral("无收费金额");
inline const QString kMsgNoPayment = QStringLiteral("无录入收费金额");
inline const QString kMsgBadPayment = QStringLiteral("支付金额不正确");
inline const QString kMsgPaySum = QStringLiteral("支付金额合计与实收金额不一致");
inline const QString kMsgSettled = QStringLiteral("结算记录保存成功，请确认费用是否到账");
inline const QString &kMsgSettleFailed = Texts::kSaveFailedPleaseRetry;
inline const QString kMsgItemsChanged = QStringLiteral("项目明细已变化，请重新打开");
inline const QString kMsgCardRecord = QStringLiteral("查询会员卡支付数据出错，重新操作");
inline const QString kMsgRefundDone = QStringLiteral("退费记录保存成功");
inline const QString kMsgRefundFailed = QStringLiteral("退费记录保存失败");
// The patient's name and the amount that goes back.
inline const QString kAskRefund = QStringLiteral("确定为%1退费吗？退费金额：%2元");
inline const QString kMsgPackageUsed = QStringLiteral("本次购买的套餐已使用，不能随就诊退费，请通过套餐退费退还剩余次数");
inline const QString kMsgPackageSplit = QStringLiteral("已退套餐的金额含会员卡支付，不能随就诊退费");
inline const QString kMsgNothingLeft = QStringLiteral("本次就诊的费用已通过套餐退费全部退还，无可退金额");
inline const QString kMsgNothingToRefund = QStringLiteral("本次就诊无可退金额");

inline const QString kStateRefunded = QStringLiteral("已退费");
inline const QString kStateUnpaid = QStringLiteral("未收费");
inline const QString kStatePaid = QStringLiteral("已收费");

inline const QString kTopUpName = QStringLiteral("会员充值");
inline const QString kPackageBuy = QStringLiteral("购买服务套餐");
inline const QString kPackagePaid = QStringLiteral("套餐支付");

// A text read as a number; an unreadable text reads as 0.
double num(const QString &text);
// A typed text that is a number (Figures::read: blanks around it, full-width digits, no exponent) within
// the money bound (Money::kMaxAmount) either side of 0.
std::optional<double> parseNumber(const QString &text);
// Whole cents of an amount (half away from zero), for exact comparisons of money.
qint64 cents(double amount);
// An amount as the cashier reads and types it: whole when it is, else with its cents (Money::text).
QString moneyText(double amount);

// Calendar years only: later than this year, or two or more years back, is refused.
QString checkYear(const QDate &day, const QDate &today);
QString stateText(FeeState state);

struct Visit {
    QString name, gender, age, tel; // tel deciphered
    QString prNo, patId, outpatNum, drId;
    int feeState = 0; // as stored
    // Any stored value but refunded or unpaid shows and acts as paid.
    FeeState state() const;
};
// The visits of the clinic registered on day (whole day), of one patient when patId is not empty,
// refunded first, then unpaid, then paid. nullopt: the read failed (reported by the data module).
std::optional<QList<Visit>> readVisits(TDMServer &dm, const QString &shopId, const QDate &day,
                                       const QString &patId = QString());

struct Item {
    QString prNo;
    qint64 id = 0;
    QString name;
    double qty = 0;
    QString bigUnit;
    double price = 0;
    double dis = 0;      // discount per unit as loaded
    double recPrice = 0; // received price per unit as loaded
    double amount = 0;
    QString remark;      // itemRemark: "购买服务套餐", "套餐支付"
    qint64 packageId = 0;
    int packageUses = 0; // a package purchase: the uses it buys
};
// The visit's items in one fee state, in id order.
std::optional<QList<Item>> readItems(TDMServer &dm, const QString &outpatNum, FeeState state);

// Shown with moneyText, so the amount charged is what the items are worth to the cent.
struct Totals {
    double fee = 0; // rec + dis: the subtotal before the discount
    double dis = 0; // Σ discount × quantity, each row rounded to cents
    double rec = 0; // Σ amount (each row's stored amount)
};
Totals totals(const QList<Item> &items);

struct Balance {
    double pay = 0;
    double payAdd = 0;
    double sum() const { return pay + payAdd; }
};
std::optional<Balance> readBalance(TDMServer &dm, const QString &patId);

// The five payment means in the order of his_fee, with the figures stored beside them.
struct Payment {
    double vip = 0, zfb = 0, wx = 0, yhk = 0, xj = 0;
    double sumfee = 0, disfee = 0, recfee = 0; // 金额小计, 已优惠, 实收金额 as stored
    int rows = 0;
    QString firstPaid; // the time of the earliest of the rows, as stored
    double sum() const { return vip + zfb + wx + yhk + xj; }
};
// What a visit was paid with: the sums of its his_fee rows in a state (the active ones by default; for a
// refunded visit what its refund took back: the refunded rows less what stays received), found by the
// visit and its patient (a prescription number alone may be shared by documents stored before numbers
// were unique).
std::optional<Payment> readPayment(TDMServer &dm, const Visit &visit, FeeState state = FeeState::Paid);

// Received amount typed against the subtotal as loaded: the discount it gives, or the message when it
// is above the subtotal.
struct RecChange {
    QString disText;  // "0.0" format
    QString message;  // kMsgBadDiscount, then disText "0" and the received amount back to the subtotal
};
RecChange receivedChanged(double fee, const QString &recText);

// The discount spread: the row values after lowering the loaded received total orig to now, each to
// the cent as the grid shows and the settlement stores them.
struct SpreadRow {
    double dis = 0;
    double recPrice = 0;
    double amount = 0;
};
// Empty when nothing is spread (orig 0, or now above orig). Each row from its loaded values, so
// repeated edits never compound; the amounts add up to now exactly (the cents that rounding leaves
// go to the last row). orig is the received total as loaded, Σ amount.
QList<SpreadRow> spread(const QList<Item> &items, double orig, double now);

// "+" of WeChat, Alipay, bank card, cash: received minus the other four (moneyText: an amount with
// cents keeps them, so the means can add up to it).
QString restText(double received, double othersSum);
struct CardFill {
    bool skip = false;      // no balance: nothing happens
    QString value;          // the card field
    bool short_ = false;    // "会员卡余额不足"
};
CardFill cardFill(double balance, double received, double othersSum);

// The member-card split of a settlement: the principal first, then the gift (card amount V ≤ P + A).
struct CardSplit {
    double pay = 0;
    double payAdd = 0;
};
CardSplit splitCard(double v, const Balance &b);

// Everything a settlement or refund needs of the open visit.
struct Open {
    Visit visit;
    QList<Item> items;  // as loaded
    // A top-up or a package purchase is not paid from the member card.
    bool notByCard() const;
    QString shopId;
    QString userId;
};

struct SettleInput {
    Open open;
    double fee = 0;                    // the subtotal as loaded (Totals::fee)
    double recLoaded = 0;              // the received total as loaded
    QString recText;                   // the received total as typed
    QString vip, zfb, wx, yhk, xj;     // the five payment fields
    QList<SpreadRow> spreadRows;       // the item cells to write back when the received total changed
    bool saveState = false;            // settled in this opening already
    QDateTime now;
};
// The first failing check of a settlement, in the cashier's order; empty when it may run.
QString checkSettle(const SettleInput &in);
QList<SqlStatement> settleStatements(const SettleInput &in);

enum class Outcome { Ok, AlreadyPaid, AlreadyRefunded, Changed, CardShort, CardRecord, PackageUsed, PackageSplit, NothingLeft,
                     NothingToRefund,
                     Failed };
// Runs the settlement; on a failure tells why from the stored state (nothing was changed).
Outcome settle(TDMServer &dm, const SettleInput &in);
QString settleMessage(Outcome o);

struct RefundInput {
    Open open;
    QString recText, vip;
    bool saveState = false;
    QDateTime now;
};
QString checkRefund(const RefundInput &in);

// What a visit refund does with the packages the visit bought: uses already taken are never paid back
// and nothing is paid back twice. An unused package goes back with the visit; a used one stops the
// refund (the package refund gives back its remaining uses); one already refunded on its own stays out
// of the refund, its item stays paid and its amount stays received, dated when it was received: from the
// means other than the card first, the rest from the card's share (principal first, as the settlement
// took it), so the other items refund normally. A refund that would pay nothing back (every item such a
// package, the rest package sessions, or a visit that took nothing) is refused and changes nothing. A
// package taken back or given uses again leaves the customer's package mark as the packages held say.
struct CardCut {
    qint64 id = 0;          // a card row of the visit (his_fee_vip)
    double pay = 0, payAdd = 0;       // as read
    double keepPay = 0, keepPayAdd = 0; // the part of it that stays taken
};
struct RefundPlan {
    // PackageUsed, PackageSplit, NothingLeft or NothingToRefund (nothing to pay back) when the visit cannot
    // be refunded
    Outcome refusal = Outcome::Ok;
    QList<qint64> packagesBack;     // unused package rows removed with the visit
    QList<qint64> keptItems;        // items whose package was already refunded
    double kept = 0;                // their amount
    Payment paid;                   // what the visit was paid with
    Payment keptPayment;            // the share of it that stays received (vip: the card's part)
    QList<CardCut> cardCuts;        // the card rows the card's part stays in
    double refunded() const { return paid.sum() - kept; }
};
std::optional<RefundPlan> planRefund(TDMServer &dm, const Open &open);
QList<SqlStatement> refundStatements(const RefundInput &in, const RefundPlan &plan);
Outcome refund(TDMServer &dm, const RefundInput &in);
QString refundMessage(Outcome o);

// The visit's state as stored; nullopt when unreadable.
std::optional<int> storedState(TDMServer &dm, const QString &outpatNum);

// The ISO text of a time as the clinic file stores it.
QString isoTime(const QDateTime &t);

} // namespace FeeLogic
