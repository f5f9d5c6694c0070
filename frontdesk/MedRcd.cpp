#include "frontdesk/MedRcd.h"

#include "consultation/Consultation.h"
#include "core/DocNumbers.h"
#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/UDMServer.h"
#include "frontdesk/MedMod.h"
#include "frontdesk/MedRcdLogic.h"
#include "frontdesk/RecordCopy.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>

namespace {
QPointer<TPatMedFrm> g_one;
const QColor kBack(236, 239, 243);
}

TPatMedFrm *TPatMedFrm::instance()
{
    if (!g_one) {
        g_one = new TPatMedFrm(MainWinFrm);
        if (MainWinFrm)
            MainWinFrm->noteForm(QStringLiteral("TPatMedFrm"), g_one);
    }
    return g_one;
}

TPatMedFrm *TPatMedFrm::existing()
{
    return g_one;
}

TPatMedFrm::TPatMedFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("处方记录"))
{
    setObjectName(QStringLiteral("PatMedFrm"));
    setModal(false);
    resize(1250, 633);
    Init();
    build();
    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setSingleShot(true);
    tmr1->setInterval(10);
    connect(tmr1, &QTimer::timeout, this, &TPatMedFrm::tmr1Timer);
}

void TPatMedFrm::build()
{
    QWidget *c = pnlBaseCenter;
    Gui::fill(c, Qt::white);
    const int h = c->height();
    const int w = c->width();
    QFont f = font();
    f.setPointSize(12);

    sb = new QScrollArea(c);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setFrameShape(QFrame::NoFrame);
    sb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sb->setGeometry(0, 0, 340, h);
    auto *inner = new QWidget;
    Gui::fill(inner, kBack);
    for (int i = 0; i < int(arrMed.size()); ++i) {
        auto *card = new TMedModFra(QStringLiteral("MedModFra%1").arg(i), inner);
        card->Init();
        card->hide();
        connect(card, &TMedModFra::viewClicked, this, &TPatMedFrm::selectCard);
        arrMed[size_t(i)] = card;
    }
    inner->resize(322, h);
    sb->setWidget(inner);
    Gui::fill(sb->viewport(), kBack);

    const int x = 360;
    const int right = w - 20;
    edtMed = new QTextEdit(c);
    edtMed->setObjectName(QStringLiteral("edtMed"));
    edtMed->setReadOnly(true);
    edtMed->setFont(f);
    edtMed->setGeometry(x, 15, right - x, h - 150);

    auto *lblResult = new QLabel(QStringLiteral("客户回访结果："), c);
    lblResult->setFont(f);
    lblResult->adjustSize();
    lblResult->move(x, h - 122);
    edtOther = new QLineEdit(c);
    edtOther->setObjectName(QStringLiteral("edtOther"));
    edtOther->setFont(f);
    edtOther->setGeometry(x + lblResult->width() + 5, h - 126, right - x - lblResult->width() - 5, 32);

    auto *lblRef = new QLabel(QStringLiteral("参考(点击添加)："), c);
    lblRef->setFont(f);
    lblRef->adjustSize();
    lblRef->move(x, h - 78);
    int ax = x + lblRef->width() + 5;
    auto choice = [&](const char *name, const QString &text) {
        auto *l = new QLabel(text, c);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(f);
        l->setToolTip(QStringLiteral("点击添加到回访结果"));
        l->setCursor(Qt::PointingHandCursor);
        l->setAlignment(Qt::AlignCenter);
        l->adjustSize();
        l->setGeometry(ax, h - 82, l->width() + 16, 30);
        l->setAutoFillBackground(true);
        Gui::fill(l, Qt::white);
        l->installEventFilter(this);
        ax += l->width() + 8;
        return l;
    };
    lblA1 = choice("lblA1", QStringLiteral("痊愈"));
    lblA2 = choice("lblA2", QStringLiteral("好转"));
    lblA3 = choice("lblA3", QStringLiteral("症状未改变"));
    lblA4 = choice("lblA4", QStringLiteral("症状加重"));

    pnlImportMed = new TPanel(QStringLiteral("pnlImportMed"), c, QStringLiteral("生成新处方"));
    pnlImportMed->setFont(f);
    pnlImportMed->setGeometry(right - 140, h - 42, 140, 34);
    Gui::makeBlueButton(pnlImportMed);
    pnlImportMed->hide();
    pnlSave = new TPanel(QStringLiteral("pnlSave"), c, QStringLiteral("保存回访结果"));
    pnlSave->setFont(f);
    pnlSave->setGeometry(right - 300, h - 42, 140, 34);
    Gui::makeBlueButton(pnlSave);
    for (TPanel *b : {pnlSave, pnlImportMed})
        b->setMask(Gui::roundRegion(0, 0, b->width(), b->height(), 10));

    pnlLoadData = new QLabel(QStringLiteral("正读取数据... ..."), c);
    pnlLoadData->setObjectName(QStringLiteral("pnlLoadData"));
    pnlLoadData->setFont(f);
    pnlLoadData->setAlignment(Qt::AlignCenter);
    pnlLoadData->setAutoFillBackground(true);
    Gui::fill(pnlLoadData, QColor(38, 126, 240));
    QPalette lp = pnlLoadData->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    pnlLoadData->setPalette(lp);
    pnlLoadData->setGeometry((w - 260) / 2, h / 3, 260, 44);
    pnlLoadData->hide();

    connect(pnlSave, &TPanel::clicked, this, &TPatMedFrm::pnlSaveClick);
    connect(pnlImportMed, &TPanel::clicked, this, &TPatMedFrm::pnlImportMedClick);
}

void TPatMedFrm::openFor(int patient, const QString &followUpId, bool fromWorkList, const QString &visit)
{
    medId = 0;
    patId = patient;
    rvId = followUpId;
    FromType = fromWorkList ? 1 : 0;
    if (fromWorkList)
        outpatNum = visit;
    show();
    raise();
    activateWindow();
    pnlImportMed->setVisible(fromWorkList);
    tmr1->start();
}

void TPatMedFrm::layoutCards()
{
    int y = 10;
    for (TMedModFra *card : arrMed) {
        if (card->isHidden())
            continue;
        card->move(10, y);
        y += card->height() + 10;
    }
    sb->widget()->resize(322, qMax(y, sb->height()));
}

int TPatMedFrm::visibleCards() const
{
    int n = 0;
    for (TMedModFra *card : arrMed)
        n += card->isHidden() ? 0 : 1;
    return n;
}

void TPatMedFrm::tmr1Timer()
{
    tmr1->stop();
    if (patId == 0)
        return;
    pnlLoadData->show();
    pnlLoadData->raise();
    pnlLoadData->repaint();
    for (TMedModFra *card : arrMed)
        card->hide();
    TDMServer *dm = TDMServer::current();
    const auto cards = dm ? MedRecords::readCards(*dm, patId) : std::nullopt;
    if (cards) {
        for (int k = 0; k < cards->size() && k < MedRecords::kCards; ++k) {
            const MedRecords::Card &c = cards->at(k);
            TMedModFra *card = arrMed[size_t(k)];
            card->medId = c.medId;
            card->patId = c.patId;
            card->outpatNum = c.outpatNum;
            card->preGrpId = c.preGrpId;
            card->prGrpNo = c.prGrpNo;
            card->lblDate->setText(c.date);
            card->lblTime->setText(c.clinicTimes);
            card->lblSyn->setText(c.syn);
            card->lblReturnPhone->setText(c.returnPhone);
            card->Init();
            card->show();
        }
        layoutCards();
        if (!cards->isEmpty())
            selectCard(arrMed[0]);
    }
    pnlLoadData->hide();
}

void TPatMedFrm::selectCard(TMedModFra *card)
{
    medId = card->medId;
    outpatNum = card->outpatNum;
    TDMServer *dm = TDMServer::current();
    if (const auto rec = dm ? MedRecords::readRecord(*dm, patId, outpatNum) : std::nullopt) {
        edtMed->setPlainText(rec->text);
        edtOther->setText(rec->returnPhone);
    }
    edtMed->setFocus();
    for (TMedModFra *c : arrMed)
        c->setSelected(c->medId == medId && !c->isHidden());
}

void TPatMedFrm::lblAClick(QLabel *choice)
{
    edtOther->setText(choice->text());
}

void TPatMedFrm::pnlSaveClick()
{
    TDMServer *dm = TDMServer::current();
    if (medId == 0 || !dm)
        return;
    const bool ok = dm->ExecLstSql(MedRecords::followUpStatements(
        medId, edtOther->text(), rvId, MainWinFrm ? MainWinFrm->UserName : QString()));
    TMainWinFrm::ShowMessage(ok ? MedRecords::kMsgSaved : MedRecords::kMsgFailed);
}

void TPatMedFrm::pnlImportMedClick()
{
    if (medId == 0 || edtMed->toPlainText().split(QLatin1Char('\n')).size() < 2)
        return;
    if (!Interaction::current().question(MedRecords::kAskCopy, QStringLiteral("提示"), Interaction::Buttons::OkCancel))
        return;
    Consultation *f = Consultation::current();
    if (!f)
        return;
    // The consultation's episode, when it holds this patient; else the episode of the record.
    const QString episode = f->visit().patId == patId ? f->visit().outpatNumP : QString();
    switch (RecordCopy::intoConsultation(*f, patId, episode, outpatNum)) {
    case RecordCopy::Outcome::RegisterFailed:
        TMainWinFrm::ShowMessage(MedRecords::kMsgFailed);
        return;
    case RecordCopy::Outcome::NumbersUsedUp:
        TMainWinFrm::ShowMessage(DocNumbers::kMsgNumbersUsedUp);
        return;
    case RecordCopy::Outcome::NothingToCopy:
    case RecordCopy::Outcome::LoadFailed:
        TMainWinFrm::ShowMessage(MedRecords::kMsgCopyFailed);
        break;
    case RecordCopy::Outcome::Kept:
        return;
    case RecordCopy::Outcome::Copied:
        break;
    }
    close();
}

void TPatMedFrm::closeEvent(QCloseEvent *e)
{
    pnlImportMed->hide();
    FromType = 0;
    edtMed->clear();
    rvId.clear();
    for (TMedModFra *card : arrMed)
        card->hide();
    TBaseFrm::closeEvent(e);
}

bool TPatMedFrm::eventFilter(QObject *o, QEvent *e)
{
    auto *l = qobject_cast<QLabel *>(o);
    if (l && (l == lblA1 || l == lblA2 || l == lblA3 || l == lblA4)) {
        if (e->type() == QEvent::MouseButtonRelease) {
            lblAClick(l);
            return true;
        }
        if (e->type() == QEvent::Enter) {
            Gui::fill(l, QColor(221, 226, 233));
            l->setMask(Gui::roundRegion(0, 0, l->width(), l->height(), 10));
        } else if (e->type() == QEvent::Leave) {
            Gui::fill(l, Qt::white);
            l->clearMask();
        }
    }
    return TBaseFrm::eventFilter(o, e);
}
