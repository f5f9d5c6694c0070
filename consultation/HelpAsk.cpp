#include "consultation/HelpAsk.h"

#include "consultation/OptionLogic.h"
#include "consultation/SymOption.h"
#include "core/AppSetup.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/Settings.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
const char *const kPages[9] = {"tsZhusu", "tsWZ", "tsWenZhi", "tsSym", "tsTongue", "tsPulse", "tsGynecology", "tsTest", "tsY"};
const char *const kPageFields[9] = {"ZhusuOptionFrm", "WZOptionFrm", "WenZhiOptionFrm", "SymptomOptionFrm", "TongueOptionFrm",
                                    "PulseOptionFrm", "GynecologyOptionFrm", "TestOptionFrm", "YOptionFrm"};
const QColor kMarked = Gui::winColor(8404992);
const QColor kPlain = Gui::winColor(2038038);
} // namespace

THelpAskFrm::THelpAskFrm(QWidget *parent) : TBaseFrm(parent, QStringLiteral("辅助问诊"))
{
    setObjectName(QStringLiteral("HelpAskFrm"));
    setWindowModality(Qt::NonModal);
    resize(1080, 599);
    layoutFrame();

    pnlOptionTitle = new QWidget(pnlBaseCenter);
    pnlOptionTitle->setObjectName(QStringLiteral("pnlOptionTitle"));
    Gui::fill(pnlOptionTitle, Qt::white);
    pnlLine2 = new QWidget(pnlBaseCenter);
    pnlLine2->setObjectName(QStringLiteral("pnlLine2"));
    Gui::fill(pnlLine2, Gui::winColor(13487049));
    pnlCurr = new QWidget(pnlOptionTitle);
    pnlCurr->setObjectName(QStringLiteral("pnlCurr"));
    Gui::fill(pnlCurr, Gui::winColor(Gui::kBlue));
    const QStringList classes = OptionLogic::classes();
    for (int i = 0; i < 9; ++i) {
        auto *t = new TPanel(QStringLiteral("pnlTit%1").arg(i + 1), pnlOptionTitle, classes.at(i));
        t->setCursor(Qt::PointingHandCursor);
        t->setColors(Qt::white, kPlain);
        QFont f = t->font();
        f.setPointSize(11);
        t->setFont(f);
        connect(t, &TPanel::clicked, this, [this, i] {
            const AskPage page = AskPage(i + 1);
            page == AskPage::Inquiry ? pnlTit4Click() : pnlTitClick(page);
        });
        connect(t, &TPanel::mouseEntered, this, [this, t] {
            for (TPanel *o : arrPnlTit)
                o->setColors(o == t ? Gui::winColor(13158600) : QColor(Qt::white));
        });
        connect(t, &TPanel::mouseLeft, this, [t] { t->setColors(Qt::white); });
        arrPnlTit[size_t(i)] = t;
    }
    pg = new QStackedWidget(pnlBaseCenter);
    pg->setObjectName(QStringLiteral("pg"));
    for (int i = 0; i < 9; ++i) {
        auto *ts = new QWidget;
        ts->setObjectName(QString::fromLatin1(kPages[i]));
        Gui::fill(ts, Qt::white);
        auto *lay = new QVBoxLayout(ts);
        lay->setContentsMargins(0, 0, 0, 0);
        pg->addWidget(ts);
        arrTs[size_t(i)] = ts;
    }
    pnlSynChk = new QWidget(pnlBaseCenter);
    pnlSynChk->setObjectName(QStringLiteral("pnlSynChk"));
    Gui::fill(pnlSynChk, Gui::winColor(16447477));
    chkAutoAI = new QCheckBox(QStringLiteral("添加症状时自动推荐方剂"), pnlSynChk);
    chkAutoAI->setObjectName(QStringLiteral("chkAutoAI"));
    connect(chkAutoAI, &QCheckBox::clicked, this, [this](bool now) { chkAutoAIMouseDown(!now); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &THelpAskFrm::Timer1Timer);
    resizeEvent(nullptr);
}

void THelpAskFrm::resizeEvent(QResizeEvent *e)
{
    if (e)
        TBaseFrm::resizeEvent(e);
    const int w = pnlBaseCenter->width(), h = pnlBaseCenter->height();
    const int chkH = 40;
    pnlOptionTitle->setGeometry(0, 0, 110, h - chkH);
    pnlLine2->setGeometry(110, 0, 1, h - chkH);
    pg->setGeometry(111, 0, w - 111, h - chkH);
    pnlSynChk->setGeometry(0, h - chkH, w, chkH);
    chkAutoAI->setGeometry(15, 0, 400, chkH);
    if (m_inited)
        layoutTitles();
}

void THelpAskFrm::layoutTitles()
{
    const int colH = pnlOptionTitle->height();
    const int h = std::min(30, colH / 8);
    int y = 5;
    for (TPanel *t : arrPnlTit) {
        if (t->isHidden())
            continue;
        t->setGeometry(5, y, 100, h);
        y += h;
    }
    TPanel *cur = arrPnlTit[at(m_current)];
    pnlCurr->setGeometry(3, cur->y(), 2, cur->height());
}

void THelpAskFrm::Init()
{
    m_inited = true;
    for (TPanel *t : arrPnlTit)
        TMainWinFrm::SetPnlRgn(t);
    layoutTitles();
}

void THelpAskFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    FormShow();
}

void THelpAskFrm::FormShow()
{
    chkAutoAI->setChecked(Settings(AppSetup::programDir()).autoAi());
}

void THelpAskFrm::openWithAge(const QString &ageText)
{
    if (!m_inited)
        Init();
    show();
    raise();
    age = OptionLogic::realAge(ageText);
    arrPnlTit[8]->setVisible(age < 18);
    layoutTitles();
    Timer1->start();
}

TSymOptionFrm *THelpAskFrm::makePage(AskPage page)
{
    const size_t i = at(page);
    auto *f = new TSymOptionFrm(false, arrTs[i]);
    f->setObjectName(QString::fromLatin1(kPageFields[i]));
    arrTs[i]->layout()->addWidget(f);
    // Tab goes from the page's options down to the check box below them.
    QWidget::setTabOrder(f->cbSelSym, chkAutoAI);
    f->resize(pg->size());
    f->show();
    f->className = OptionLogic::classes().at(qsizetype(i));
    f->patientSexCode = [this] { return patientSexCode ? patientSexCode() : QStringLiteral("2"); };
    f->onPick = [this](TOptionSelSymFra *c) {
        if (onPick)
            onPick(c);
    };
    // The tongue and pulse pages have no follow-up hints.
    if (page != AskPage::Tongue && page != AskPage::Pulse)
        f->onHint = [this](TOptionSelSymFra *c) {
            if (onHint)
                onHint(c);
        };
    f->onTongue = [this](TOptionSelSymFra *c) {
        if (onTongue)
            onTongue(c);
    };
    f->CreateSelSym(f->GetCount(f->className));
    f->Init();
    m_pages[i] = f;
    return f;
}

void THelpAskFrm::Timer1Timer()
{
    Timer1->stop();
    TSymOptionFrm *p = page(AskPage::Inquiry);
    if (!p)
        p = makePage(AskPage::Inquiry);
    p->className = OptionLogic::classes().at(qsizetype(at(AskPage::Inquiry)));
    p->tmr1Timer(); // the page reloads "问诊" at once
    pnlTit4Click();
    if (age < 15)
        pnlTit9Click();
}

void THelpAskFrm::pnlTitClick(AskPage tag)
{
    if (tag == AskPage::Inquiry) {
        pnlTit4Click();
        return;
    }
    if (focusSearch)
        focusSearch();
    TSymOptionFrm *p = page(tag);
    if (!p) {
        p = makePage(tag);
        p->GetSymptom(p->className);
    } else if (tag == AskPage::Minor) {
        p->GetSymptom(p->className);
    }
    m_current = tag;
    pg->setCurrentWidget(arrTs[at(tag)]);
    SetTitBgColor(arrPnlTit[at(tag)]);
}

void THelpAskFrm::pnlTit4Click()
{
    if (focusSearch)
        focusSearch();
    m_current = AskPage::Inquiry;
    pg->setCurrentWidget(arrTs[at(AskPage::Inquiry)]);
    SetTitBgColor(arrPnlTit[at(AskPage::Inquiry)]);
}

void THelpAskFrm::SetTitBgColor(TPanel *title)
{
    if (!title)
        return;
    pnlCurr->setGeometry(3, title->y(), 2, title->height());
    for (TPanel *t : arrPnlTit) {
        QFont f = t->font();
        f.setBold(t == title);
        t->setFont(f);
        t->setColors(Qt::white, t == title ? kMarked : kPlain);
    }
}

void THelpAskFrm::chkAutoAIMouseDown(bool tickedBefore)
{
    Settings(AppSetup::programDir()).setAutoAi(!tickedBefore);
}

void THelpAskFrm::imgCloseClick()
{
    close();
}
