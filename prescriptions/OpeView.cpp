#include "prescriptions/OpeView.h"

#include "consultation/Consultation.h"
#include "core/Panel.h"
#include "prescriptions/Ope_M.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

TOpeViewFrm *TOpeViewFrm::instance(const TDictionary &dict, QWidget *parent)
{
    static QPointer<TOpeViewFrm> frm;
    if (!frm) {
        frm = new TOpeViewFrm(dict, parent);
        const QScreen *s = QGuiApplication::primaryScreen();
        frm->resize(1100, s ? qMax(500, s->availableGeometry().height() - 100) : 800);
    }
    return frm;
}

TOpeViewFrm::TOpeViewFrm(const TDictionary &dict, QWidget *parent) : TBaseFrm(parent, QStringLiteral("针灸方案"))
{
    setObjectName(QStringLiteral("OpeViewFrm"));
    resize(1100, 800);
    auto *lay = new QVBoxLayout(center());
    lay->setContentsMargins(5, 5, 5, 5);
    pg = new QTabWidget(center());
    pg->setObjectName(QStringLiteral("pg"));
    ts1 = new QWidget;
    ts1->setObjectName(QStringLiteral("ts1"));
    auto *tl = new QVBoxLayout(ts1);
    tl->setContentsMargins(0, 0, 0, 0);
    Ope_MFrm3 = new TOpe_MFrm(nullptr, dict, ts1);
    Ope_MFrm3->setObjectName(QStringLiteral("Ope_MFrm3"));
    tl->addWidget(Ope_MFrm3);
    pg->addTab(ts1, QStringLiteral("针灸方案"));
    redtContent = new QTextEdit;
    redtContent->setObjectName(QStringLiteral("redtContent"));
    redtContent->setReadOnly(true);
    QFont f12 = font();
    f12.setPointSize(12);
    redtContent->setFont(f12);
    pg->addTab(redtContent, QStringLiteral("文献参考"));
    lay->addWidget(pg, 1);
    auto *bar = new QWidget(center());
    bar->setFixedHeight(44);
    pnlOK = new TPanel(QStringLiteral("pnlOK"), bar, QStringLiteral("确定"));
    Gui::makeBlueButton(pnlOK);
    pnlOK->setFixedSize(100, 32);
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(0, 6, 20, 6);
    bl->addStretch(1);
    bl->addWidget(pnlOK);
    lay->addWidget(bar);
    connect(pnlOK, &TPanel::clicked, this, &TOpeViewFrm::pnlOKClick);
}

void TOpeViewFrm::showPlan(TOpe_MFrm *main, const QString &name, const QString &content, const QString &ids,
                           const QString &adjust)
{
    m_main = main;
    m_name = name;
    setTitle(name);
    show();
    raise();
    Ope_MFrm3->model.OpeTag = OpeM::PageMode::Preview;
    Ope_MFrm3->setCheckRule([this](const OpeM::Group &g) { return m_main && m_main->model.ChkReDate(g); });
    redtContent->setPlainText(content);
    Ope_MFrm3->loadPlan(name, ids, adjust, content, m_main && m_main->patientIsChild());
    pg->setCurrentIndex(0);
}

void TOpeViewFrm::pnlOKClick()
{
    if (!m_main || !m_main->copyFrom(*Ope_MFrm3, m_name))
        return;
    close();
    if (Consultation *f = Consultation::current())
        f->pnlPr4Click();
}
