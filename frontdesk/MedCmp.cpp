#include "frontdesk/MedCmp.h"

#include "consultation/Consultation.h"
#include "core/DocNumbers.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/UDMServer.h"
#include "frontdesk/MedCmpLogic.h"
#include "frontdesk/MedCmpMod.h"
#include "frontdesk/RecordCopy.h"
#include "core/Texts.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {
QPointer<TMedCmpFrm> g_one;
const QString &kMsgFailed = Texts::kSaveFailedRetry;
const QString kMsgImport = QStringLiteral("数据导入失败");
}

TMedCmpFrm *TMedCmpFrm::instance()
{
    if (!g_one) {
        g_one = new TMedCmpFrm(MainWinFrm);
        g_one->Init();
        if (MainWinFrm)
            MainWinFrm->noteForm(QStringLiteral("TMedCmpFrm"), g_one);
    }
    return g_one;
}

TMedCmpFrm::TMedCmpFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("病历查看"))
{
    setObjectName(QStringLiteral("MedCmpFrm"));
    setModal(false);
    resize(1283, 613);
    TBaseFrm::Init();
    sb = new QScrollArea(pnlBaseCenter);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setFrameShape(QFrame::NoFrame);
    sb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sb->verticalScrollBar()->setSingleStep(30);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("sbInner"));
    Gui::fill(inner, Qt::white);
    sb->setWidget(inner);
    Gui::fill(sb->viewport(), Qt::white);
    sb->setGeometry(pnlBaseCenter->rect());
    for (int i = 0; i < 3; ++i)
        arrMedCmpModFra[size_t(i)] = makeCard(i);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, &TMedCmpFrm::Timer1Timer);
}

int TMedCmpFrm::cardWidth() const
{
    return sb->viewport()->width() - 20 - sb->verticalScrollBar()->sizeHint().width();
}

TMedCmpModFra *TMedCmpFrm::makeCard(int slot)
{
    auto *card = new TMedCmpModFra(QStringLiteral("MedCmpModFra%1").arg(slot + 1), sb->widget());
    card->resize(cardWidth(), 330);
    card->Init();
    card->hide();
    connect(card, &TMedCmpModFra::importClicked, this, &TMedCmpFrm::pnlImportClick);
    return card;
}

void TMedCmpFrm::Init()
{
    for (TMedCmpModFra *card : arrMedCmpModFra) {
        if (!card)
            continue;
        card->resize(cardWidth(), 330);
        card->Init();
        card->hide();
    }
    stack();
}

void TMedCmpFrm::Clear()
{
    for (TMedCmpModFra *card : arrMedCmpModFra) {
        if (!card)
            continue;
        card->hide();
        card->Clear();
        card->layoutParts();
    }
    stack();
}

void TMedCmpFrm::Timer1Timer()
{
    Timer1->stop();
    Clear();
    GetItems();
}

QList<TMedCmpModFra *> TMedCmpFrm::shownCards() const
{
    QList<TMedCmpModFra *> out;
    for (TMedCmpModFra *card : arrMedCmpModFra)
        if (card && !card->isHidden())
            out << card;
    return out;
}

void TMedCmpFrm::GetItems()
{
    TDMServer *dm = TDMServer::current();
    const auto visits = dm ? VisitCompare::readEpisode(*dm, outpatNumP, PatId) : std::nullopt;
    if (!visits)
        return;
    const auto price = [](const QString &herbId) {
        return MainWinFrm ? MainWinFrm->GetHerbPriceById(herbId, QStringLiteral("1")) : 0.0;
    };
    const VisitCompare::Marks marks = VisitCompare::compare(*visits);
    for (int i = 0; i < visits->size() && i < int(arrMedCmpModFra.size()); ++i) {
        TMedCmpModFra *&card = arrMedCmpModFra[size_t(i)];
        if (!card)
            card = makeCard(i);
        card->resize(cardWidth(), card->height());
        card->fill(visits->at(i), price);
        card->mark(marks.entries[i], marks.herbs[i]);
        card->show();
    }
    stack();
}

void TMedCmpFrm::stack()
{
    int y = 10;
    for (TMedCmpModFra *card : arrMedCmpModFra) {
        if (!card)
            continue;
        card->move(10, y);
        if (!card->isHidden())
            y += card->height() + 10;
    }
    sb->widget()->resize(sb->viewport()->width(), qMax(y, sb->viewport()->height()));
}

void TMedCmpFrm::resizeEvent(QResizeEvent *e)
{
    TBaseFrm::resizeEvent(e);
    if (!sb)
        return;
    sb->setGeometry(pnlBaseCenter->rect());
    for (TMedCmpModFra *card : arrMedCmpModFra)
        if (card) {
            card->resize(cardWidth(), card->height());
            card->layoutParts();
        }
    stack();
}

void TMedCmpFrm::pnlImportClick(TMedCmpModFra *card)
{
    Consultation *f = Consultation::current();
    if (!f)
        return;
    switch (RecordCopy::intoConsultation(*f, PatId, outpatNumP, card->outpatNum)) {
    case RecordCopy::Outcome::RegisterFailed:
        TMainWinFrm::ShowMessage(kMsgFailed);
        break;
    case RecordCopy::Outcome::NumbersUsedUp:
        TMainWinFrm::ShowMessage(DocNumbers::kMsgNumbersUsedUp);
        break;
    case RecordCopy::Outcome::NothingToCopy:
    case RecordCopy::Outcome::LoadFailed:
        TMainWinFrm::ShowMessage(kMsgImport);
        break;
    case RecordCopy::Outcome::Copied:
    case RecordCopy::Outcome::Kept:
        break;
    }
}
