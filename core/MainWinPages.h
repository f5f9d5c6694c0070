#pragma once
// The pages and dialogs the main window opens. Each subsystem folder registers its forms here from its
// Pages.cpp (called once at start); the main window calls them only through these typed hooks.
#include "ClassUnit.h"
#include "Hook.h"

#include <QString>
#include <QVector>
#include <memory>
#include <functional>

class QLabel;
class QWidget;
class TMainWinFrm;

namespace MainWinPages {

// Every navigation entry of the tiles and the function menu.
enum class Entry {
    Customer,   // tile "客户", menu "客户资料 "
    WorkList,   // tile "诊疗", menu "诊疗/理疗"
    Fee,        // tile "收费", menu "收费"
    Pharmacy,   // tile "药房管理", menu "药房管理"
    Staff,      // tile "员工管理", menu "员工管理"
    Prices,     // tile "价格维护", menu "数据维护" > "价格维护"
    RegLog,     // menu "门诊日志"
    Backup,     // menu "数据备份"
    Experience, // menu "数据维护" > "经验收集"
    Password,   // menu "其他" > "修改密码"
    Clinic,     // menu "其他" > "医疗机构"
    PrintFont,  // menu "其他" > "处方打印字体设置"
    FormulaTree, // menu "知识库维护" > "名医验方维护" (the manager's only)
    OpePlans,   // menu "知识库维护" > "针灸方案维护" (管理 only)
    Acupoints,  // menu "知识库维护" > "穴位维护" (管理 only)
    HerbEditor,  // menu "知识库维护" > "中药维护" (the manager's only)
    ClassicLibrary, // menu "知识库维护" > "专科验方" (the manager's only)
};

struct EntryInfo {
    QString right;     // module caption tested by ChkPower; empty: not guarded
    QString className; // the form's class (TFeeFrm ...)
    QString sheet;     // tab sheet it docks into; empty: a separate dialog
};
const EntryInfo &info(Entry e);

// Builds the form once; its parent is set by the main window afterwards.
using Factory = std::function<QWidget *(TMainWinFrm &)>;
// Runs each time an entry opens its form (created: the form was just built).
using OpenHook = std::function<void(TMainWinFrm &, QWidget *form, bool created)>;

void setFactory(const QString &className, Factory factory);
Factory factory(const QString &className);
void setOpenHook(Entry e, OpenHook hook);
OpenHook openHook(Entry e);

// After the window changed between full work area and restored (consultation re-layout).
extern Hook<std::function<void(TMainWinFrm &)>> resizeHook;
// Before the function menu opens (the consultation closes its therapy-tree popup).
extern Hook<std::function<void(TMainWinFrm &)>> menuHook;
// Before the window closes: false keeps it open (work a page would lose, kept by the user). Unset: it
// closes.
extern Hook<std::function<bool(TMainWinFrm &)>> closeGuard;

// The matching engine's compile of the syndrome rules: run by the start-up worker right after the rules
// load, and the result installed on the window thread for the rules the data module then holds. Set by
// the consultation; without it the first AI run compiles.
struct RuleCompiler {
    std::function<std::shared_ptr<void>(const QVector<TDisease> &rules, int maxId)> compile;
    std::function<void(const std::shared_ptr<void> &compiled, const QVector<TDisease> &rules, int maxId)> install;
    explicit operator bool() const { return compile && install; }
};
extern Hook<RuleCompiler> ruleCompiler;

// A quick-search row's "个人经验方" for a doctor: the consultation shows the clinic's own formulas.
using PersonalFormulaHook = std::function<void(TMainWinFrm &, const QString &id, const QString &name)>;
extern Hook<PersonalFormulaHook> personalFormulaHook;

// A customer card's balance text ("[充值]") and package text ("[购买]"/"查看") open the member top-up
// and the package purchase of billing. The dialog rewrites the card's label after a top-up (lblPay: the
// new balance followed by "[充值]") or a purchase (lblVIP: "查看"). No hook: "该功能模块未安装".
struct CustomerCard {
    int patId = 0;
    QString name;
    QString tel;
    QLabel *lblPay = nullptr;
    QLabel *lblVIP = nullptr;
};
using CustomerCardHook = std::function<void(TMainWinFrm &, const CustomerCard &)>;
extern Hook<CustomerCardHook> topUpHook;
extern Hook<CustomerCardHook> packageHook;

// A money window changed a customer's balance or package mark (a settlement or refund on the fee page,
// a top-up, a balance or package refund, a purchase): the customer list shows that customer's stored
// balance and mark on its cards at once. Set by the front desk.
extern Hook<std::function<void(int patId)>> customerMoneyChanged;

// The core's own dialogs; each subsystem folder registers its forms in its Pages.cpp.
void installDefaults();

}
