#include "prescriptions/PreView.h"

#include "consultation/Consultation.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "prescriptions/Pre.h"
#include "prescriptions/PrItems.h"
#include "prescriptions/PreLogic.h"
#include "prescriptions/pre_m.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The third page belongs to no tab of the consultation: it reads the open visit and changes nothing else.
class PreviewHost : public PrescriptionHost {
public:
    explicit PreviewHost(TPreFrm *window) : m_window(window) {}
    const VisitContext &visit() const override
    {
        if (Consultation *f = m_window->consultation())
            return f->visit();
        return m_empty;
    }
    void markChanged() override {}
    void setTabCount(EditorSlot, int) override {}
    QString tabHint(EditorSlot) const override { return QStringLiteral("方剂"); }
    void addSecondHerbalPage() override {}
    QString GetTCM() const override { return QString(); }
    QString GetMed_1() const override { return QString(); }
    QString GetSymIds() const override
    {
        Consultation *f = m_window->consultation();
        return f ? f->GetSymIds() : QString();
    }
    QString cautionSymIds() const override
    {
        Consultation *f = m_window->consultation();
        return f ? f->cautionSymIds() : QString();
    }
    QString primaryId() const override { return QString(); }
    QString symIdsPre() const override { return QString(); }

private:
    TPreFrm *m_window;
    VisitContext m_empty;
};

TPre_mfrm *herbalPage(HerbalEditor *ed)
{
    return dynamic_cast<TPre_mfrm *>(ed);
}
} // namespace

TPreViewFrm::TPreViewFrm(const TDictionary &dict, TPreFrm *formulaWindow, QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("合方预览")), m_dict(dict), m_window(formulaWindow)
{
    setObjectName(QStringLiteral("PreViewFrm"));
    resize(1150, 720);
    auto *lay = new QVBoxLayout(center());
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    pnlPrem = new QWidget(center());
    pnlPrem->setObjectName(QStringLiteral("pnlPrem"));
    auto *lp = new QVBoxLayout(pnlPrem);
    lp->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(pnlPrem, 1);
    pnlBar = new QWidget(center());
    pnlBar->setObjectName(QStringLiteral("pnlBar"));
    pnlBar->setFixedHeight(50);
    Gui::fill(pnlBar, QColor(245, 247, 250));
    auto *lb = new QHBoxLayout(pnlBar);
    lb->setContentsMargins(10, 0, 10, 0);
    lb->addStretch(1);
    pnlSave = new TPanel(QStringLiteral("pnlSave"), pnlBar, QStringLiteral("确定"));
    QFont f12 = font();
    f12.setPointSize(12);
    pnlSave->setFont(f12);
    pnlSave->setFixedSize(90, 30);
    Gui::makeBlueButton(pnlSave);
    Gui::setRoundMask(pnlSave, Gui::roundRegion(0, 0, 90, 30, 5));
    lb->addWidget(pnlSave);
    lay->addWidget(pnlBar);
    // Its close picture only hides the preview.
    connect(pnlSave, &TPanel::clicked, this, &TPreViewFrm::pnlSaveClick);
}

TPreViewFrm::~TPreViewFrm()
{
    delete m_host;
}

void TPreViewFrm::prepare()
{
    if (!Pre_mfrm3) {
        m_host = new PreviewHost(m_window);
        Pre_mfrm3 = new TPre_mfrm(*m_host, 1, m_dict, pnlPrem);
        Pre_mfrm3->setObjectName(QStringLiteral("Pre_mfrm3"));
        pnlPrem->layout()->addWidget(Pre_mfrm3);
        Pre_mfrm3->pnlUseway->hide();
        Pre_mfrm3->show();
        Pre_mfrm3->Init();
        Pre_mfrm3->pnlUseway->hide();
    }
    Pre_mfrm3->Clear();
    Pre_mfrm3->pnlUseway->hide();
}

void TPreViewFrm::setPreName(const QString &name)
{
    if (Pre_mfrm3)
        Pre_mfrm3->setPreName(name);
}

void TPreViewFrm::setHerbs(const QString &herbList)
{
    if (!Pre_mfrm3 || herbList.isEmpty())
        return;
    Pre_mfrm3->SetHerbPre(herbList, QStringLiteral("1"));
    Pre_mfrm3->hideSearch();
    Pre_mfrm3->pnlUseway->hide();
}

void TPreViewFrm::pnlSaveClick()
{
    if (!Pre_mfrm3)
        return;
    PreM::HerbPrescription &m = Pre_mfrm3->model;
    QStringList entries;
    for (int i = 0; i < PreM::HerbPrescription::kCells; ++i) {
        PreM::HerbCell &c = m.cells[size_t(i)];
        if (!c.visible || c.name.trimmed().isEmpty())
            continue;
        // A typed name never picked would be left behind: stop on it instead.
        if (!c.hasHerb()) {
            c.red = true;
            Pre_mfrm3->refresh();
            TMainWinFrm::ShowMessage(PrItems::notListed(c.name.trimmed()));
            return;
        }
        const QString pair = m.ChkHerbHint(c.id);
        if (!pair.isEmpty()) {
            c.red = true;
            Pre_mfrm3->refresh();
            TMainWinFrm::ShowMessage(pair);
            return;
        }
        if (!PreLogic::IsDosage(c.dosage)) {
            TMainWinFrm::ShowMessage(c.name + PreLogic::kMsgDosageNumber);
            return;
        }
        entries << c.id + QLatin1Char(',') + c.name + QLatin1Char(',') + c.dosage + QLatin1Char(',') + c.unit;
    }
    Consultation *f = m_window->consultation();
    if (!entries.isEmpty() && f) {
        const int shown = f->shownHerbalPage();
        const bool first = shown == 1;
        TPre_mfrm *page = herbalPage(f->herbalEditor(shown));
        if (page) {
            page->setPreName(Pre_mfrm3->preName());
            f->markChanged();
            page->SetHerbPre(entries.join(QLatin1Char('|')), first ? QStringLiteral("1") : QStringLiteral("2"));
            page->hideSearch();
            f->computeTotalFeeAndShow();
        }
    }
    hide();
    m_window->imgCloseClick();
}
