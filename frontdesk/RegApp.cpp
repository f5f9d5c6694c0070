/*
 * Books an appointment for one chosen customer: the form gathers type, day, time and staff into a
 * Booking, and Appointments checks and stores it. One form is kept and shown again, so setCustomer
 * has to supply the customer each time, showEvent sets the day anew, and closeEvent clears the
 * customer. Type, time and staff stay as they were last chosen. SavePatInfo takes the customer
 * from patTag and not from the name shown.
 */
#include "frontdesk/RegApp.h"

#include "core/Clock.h"
#include "core/GuiParts.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/UDMServer.h"
#include "frontdesk/RegAppLogic.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

// The QPointer turns null when the form is destroyed, for instance along with its parent window,
// so the next call builds a new one and never returns a dangling pointer.
TRegAppFrm *TRegAppFrm::instance()
{
    static QPointer<TRegAppFrm> one;
    if (!one) {
        one = new TRegAppFrm(MainWinFrm);
        if (MainWinFrm)
            MainWinFrm->noteForm(QStringLiteral("TRegAppFrm"), one);
    }
    return one;
}

TRegAppFrm::TRegAppFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("预约登记"))
{
    setObjectName(QStringLiteral("RegAppFrm"));
    setModal(false);
    resize(520, 500);
    QWidget *c = pnlBaseCenter;
    int top = 20;
    // top is captured by reference and grows by 44 with each call, so the order of the calls is
    // the order on the form, and the save button lands below the last row.
    auto row = [c, &top](const QString &caption, QWidget *w) {
        auto *l = new QLabel(caption, c);
        l->setGeometry(30, top, 90, 32);
        l->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
        w->setParent(c);
        w->setGeometry(130, top, 300, 32);
        top += 44;
    };
    edtTel = new QLineEdit;
    edtTel->setObjectName(QStringLiteral("edtTel"));
    // Telephone and name come from setCustomer and can only be read here, while gender and age
    // stay open to correction.
    edtTel->setReadOnly(true);
    row(QStringLiteral("客户电话"), edtTel);
    edtPatName = new QLineEdit;
    edtPatName->setObjectName(QStringLiteral("edtPatName"));
    edtPatName->setReadOnly(true);
    row(QStringLiteral("客户姓名"), edtPatName);
    cbbGender = new QComboBox;
    cbbGender->setObjectName(QStringLiteral("cbbGender"));
    cbbGender->addItems({QStringLiteral("男"), QStringLiteral("女")});
    row(QStringLiteral("性别"), cbbGender);
    edtAge = new QLineEdit;
    edtAge->setObjectName(QStringLiteral("edtAge"));
    row(QStringLiteral("年龄"), edtAge);
    cbbType = new QComboBox;
    cbbType->setObjectName(QStringLiteral("cbbType"));
    cbbType->addItems(Appointments::typeList());
    // The default is the second entry of typeList, so reordering that list changes it.
    cbbType->setCurrentIndex(1);
    row(QStringLiteral("预约类型"), cbbType);
    dtpApp = new QDateEdit;
    dtpApp->setObjectName(QStringLiteral("dtpApp"));
    dtpApp->setCalendarPopup(true);
    dtpApp->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    row(QStringLiteral("预约日期"), dtpApp);
    cbbTime = new QComboBox;
    cbbTime->setObjectName(QStringLiteral("cbbTime"));
    cbbTime->setEditable(true);
    Gui::keepTyped(cbbTime);
    cbbTime->addItems(Appointments::timeList());
    // Filling an empty combo box selects its first entry; -1 undoes this, so the user has to pick
    // or type a time.
    cbbTime->setCurrentIndex(-1);
    row(QStringLiteral("预约时间"), cbbTime);
    cbbDr = new QComboBox;
    cbbDr->setObjectName(QStringLiteral("cbbDr"));
    cbbDr->setEditable(true);
    Gui::keepTyped(cbbDr);
    row(QStringLiteral("预约人员"), cbbDr);
    pnlSave = new TPanel(QStringLiteral("pnlSave"), c, QStringLiteral("保存"));
    pnlSave->setGeometry(130 + 90, top + 6, 120, 34);
    Gui::makeBlueButton(pnlSave);
    connect(pnlSave, &TPanel::clicked, this, &TRegAppFrm::pnlSaveClick);
}

void TRegAppFrm::setCustomer(TPatListFrame *row, int patId, const QString &name, const QString &gender,
                             const QString &age, const QString &tel)
{
    PatListFrame = row;
    patTag = patId;
    edtPatName->setText(name);
    cbbGender->setCurrentText(gender);
    edtAge->setText(age);
    edtTel->setText(tel);
}

void TRegAppFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    // Set at each showing, so a day put in before the form is shown is overwritten.
    dtpApp->setDate(Clock::today().addDays(3));
    TMainWinFrm::SetPnlRgn(pnlSave);
    // The list is filled once and tried again at the next showing while it is still empty. Each
    // entry carries its drID as item data, which SavePatInfo reads back.
    if (cbbDr->count() == 0 && MainWinFrm) {
        for (const auto &d : MainWinFrm->GetDrLst())
            cbbDr->addItem(d.first, d.second.drID);
        cbbDr->setCurrentIndex(-1);
    }
}

void TRegAppFrm::closeEvent(QCloseEvent *e)
{
    edtPatName->clear();
    edtAge->clear();
    edtTel->clear();
    // 0 stands for no customer until setCustomer is called again.
    patTag = 0;
    TBaseFrm::closeEvent(e);
}

void TRegAppFrm::imgCloseClick()
{
    close();
}

void TRegAppFrm::pnlSaveClick()
{
    SavePatInfo();
}

// Returns true only when the booking was stored; a refusal is shown to the user here, so a caller
// needs no message of its own.
bool TRegAppFrm::SavePatInfo()
{
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return false;
    Appointments::Booking b;
    b.shopId = MainWinFrm ? MainWinFrm->ShopId : QString();
    b.userId = MainWinFrm ? MainWinFrm->UserId : QString();
    b.patId = patTag;
    b.name = edtPatName->text();
    b.gender = cbbGender->currentText();
    b.age = edtAge->text();
    b.tel = edtTel->text();
    b.type = cbbType->currentText();
    b.day = dtpApp->date();
    b.time = cbbTime->currentText();
    b.staffText = cbbDr->currentText();
    // A typed name that matches no entry books nobody in particular.
    const int index = cbbDr->findText(b.staffText);
    // The entry is looked up by the text because the box is editable and its current index may not
    // match what was typed. staffId is filled only for a match.
    b.staffChosen = index >= 0;
    if (b.staffChosen)
        b.staffId = cbbDr->itemData(index).toString();
    // Runs before the database is asked, so incomplete input costs no read.
    const QString refused = Appointments::check(b, Clock::today());
    if (!refused.isEmpty()) {
        TMainWinFrm::ShowMessage(refused);
        return false;
    }
    // The form stays open after a booking: a second "保存" of it books nobody twice.
    if (Appointments::alreadyBooked(*dm, b).value_or(false)) {
        TMainWinFrm::ShowMessage(Appointments::kMsgAlreadyBooked);
        return false;
    }
    const bool ok = Appointments::book(*dm, b);
    // book tells only success or failure, so a failure is looked up once more: a booking that
    // another desk stored after the first check is reported as already booked. If this read fails,
    // the general message is shown.
    const bool twice = !ok && Appointments::alreadyBooked(*dm, b).value_or(false);
    TMainWinFrm::ShowMessage(ok ? Appointments::kMsgBooked : twice ? Appointments::kMsgAlreadyBooked : Appointments::kMsgFailed);
    return ok;
}
