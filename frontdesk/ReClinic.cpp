#include "frontdesk/ReClinic.h"

#include "consultation/Consultation.h"
#include "core/Clock.h"
#include "core/GuiParts.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/UDMServer.h"
#include "frontdesk/PatMod.h"
#include "frontdesk/ReClinicLogic.h"
#include "frontdesk/RegList.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {
QPointer<TReClinicFrm> g_one;
}

TReClinicFrm *TReClinicFrm::instance()
{
    if (!g_one) {
        g_one = new TReClinicFrm(MainWinFrm);
        if (MainWinFrm)
            MainWinFrm->noteForm(QStringLiteral("TReClinicFrm"), g_one);
    }
    return g_one;
}

TReClinicFrm::TReClinicFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("复诊/回访提醒设置"))
{
    setObjectName(QStringLiteral("ReClinicFrm"));
    setModal(false);
    resize(628, 442);
    Init();
    QWidget *c = pnlBaseCenter;
    QFont f = font();
    f.setPointSize(13);
    auto row = [&](const char *tick, const char *picker, const QString &caption, int y, QCheckBox *&box,
                   QDateEdit *&date) {
        box = new QCheckBox(caption, c);
        box->setObjectName(QString::fromLatin1(tick));
        box->setFont(f);
        box->setGeometry(110, y, 150, 40);
        date = new QDateEdit(c);
        date->setObjectName(QString::fromLatin1(picker));
        date->setFont(f);
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setGeometry(270, y, 220, 40);
        date->setEnabled(false);
    };
    auto *note = new QLabel(QStringLiteral("勾选需要提醒的日期，日期须在今天之后"), c);
    note->setObjectName(QStringLiteral("lblNote"));
    QFont nf = f;
    nf.setPointSize(11);
    note->setFont(nf);
    note->setStyleSheet(QStringLiteral("color: #7a808a;"));
    note->setGeometry(110, 50, 420, 30);
    row("chkRedt", "dtRe", QStringLiteral("复诊日期"), 110, chkRedt, dtRe);
    row("chkRtn", "dtRtn", QStringLiteral("回访日期"), 190, chkRtn, dtRtn);
    pnlOK = new TPanel(QStringLiteral("pnlOK"), c, QStringLiteral("确定"));
    pnlOK->setFont(f);
    pnlOK->setGeometry((c->width() - 160) / 2, 290, 160, 40);
    Gui::makeBlueButton(pnlOK);
    connect(chkRedt, &QCheckBox::clicked, this, &TReClinicFrm::chkRedtMouseUp);
    connect(chkRtn, &QCheckBox::clicked, this, &TReClinicFrm::chkRtnMouseUp);
    connect(pnlOK, &TPanel::clicked, this, &TReClinicFrm::pnlOKClick);
    Gui::enterPresses(this, pnlOK);
}

void TReClinicFrm::setDates(const QDate &day)
{
    dtRe->setDate(day);
    dtRtn->setDate(day);
}

void TReClinicFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    pnlOK->setMask(Gui::roundRegion(0, 0, pnlOK->width(), pnlOK->height(), 10));
}

void TReClinicFrm::chkRedtMouseUp()
{
    dtRe->setEnabled(chkRedt->isChecked());
}

void TReClinicFrm::chkRtnMouseUp()
{
    dtRtn->setEnabled(chkRtn->isChecked());
}

void TReClinicFrm::imgCloseClick()
{
    close();
}

void TReClinicFrm::closeEvent(QCloseEvent *e)
{
    chkRedt->setChecked(false);
    chkRtn->setChecked(false);
    chkRedtMouseUp();
    chkRtnMouseUp();
    TBaseFrm::closeEvent(e);
}

void TReClinicFrm::pnlOKClick()
{
    TDMServer *dm = TDMServer::current();
    Consultation *f = Consultation::current();
    if (!dm || !f)
        return;
    const VisitContext &v = f->visit();
    const QString name = v.patName.trimmed();
    TRegListFrm *list = TRegListFrm::current();
    TPatModFra *card = list ? list->GetCurrPatMod(name, v.telNo) : nullptr;

    Reminders::Input in;
    in.reTicked = chkRedt->isChecked();
    in.reDate = dtRe->date();
    in.rtnTicked = chkRtn->isChecked();
    in.rtnDate = dtRtn->date();
    in.cardRedate = card ? card->Redate : QString();
    in.cardRtnDate = card ? card->RtnDate : QString();
    in.shopId = v.shopId;
    in.userId = v.drId;
    in.patId = v.patId;
    in.name = name;
    in.gender = v.gender;
    in.age = v.age;
    in.telCipher = dm->cipher().EnCrypt(v.telNo);
    in.now = Clock::now();
    const Reminders::Plan plan = Reminders::plan(in);
    if (plan.statements.isEmpty()) {
        close();
        return;
    }
    if (!dm->ExecLstSql(plan.statements)) {
        TMainWinFrm::ShowMessage(Reminders::kMsgFailed);
        return;
    }
    if (card) {
        card->Redate = plan.redate;
        card->RtnDate = plan.rtnDate;
    }
    TMainWinFrm::ShowMessage(Reminders::kMsgSaved);
    close();
}
