#include "frontdesk/MedCmpMod.h"

#include "consultation/SelSym.h"
#include "core/Panel.h"

#include <QLabel>

#include <algorithm>

namespace {
const QColor kCard(244, 244, 244);
const QColor kRed(255, 0, 0);
constexpr int kBar = 30;
constexpr int kTitleW = 70;
constexpr int kCellW = 190;
constexpr int kCellH = 30;

QLabel *title(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(12);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(0, 0, kTitleW, kBar);
    return l;
}

void colour(QLabel *l, const QColor &c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}
} // namespace

TMedCmpModFra::HerbCell::HerbCell(const QString &name, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(name);
    setAutoFillBackground(true);
    Gui::fill(this, Qt::white);
    QFont f = font();
    f.setPointSize(12);
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setFont(f);
    edtDosage = new QLabel(this);
    edtDosage->setObjectName(QStringLiteral("edtDosage"));
    edtDosage->setFont(f);
    edtDosage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblUnit = new QLabel(this);
    lblUnit->setObjectName(QStringLiteral("lblUnit"));
    lblUnit->setFont(f);
}

void TMedCmpModFra::HerbCell::Init()
{
    resize(kCellW, kCellH);
    lblName->setGeometry(8, 0, 110, kCellH);
    edtDosage->setGeometry(120, 0, 40, kCellH);
    lblUnit->setGeometry(163, 0, 25, kCellH);
    setMask(Gui::roundRegion(0, 0, kCellW, kCellH, 10));
}

void TMedCmpModFra::HerbCell::setRed(bool red)
{
    m_red = red;
    colour(lblName, red ? kRed : QColor(Qt::black));
}

TMedCmpModFra::TMedCmpModFra(const QString &name, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(name);
    setAutoFillBackground(true);
    Gui::fill(this, kCard);
    resize(1230, 330);
    QFont f = font();
    f.setPointSize(12);
    QFont bold = f;
    bold.setBold(true);

    pnlDate = new QWidget(this);
    pnlDate->setObjectName(QStringLiteral("pnlDate"));
    Gui::fill(pnlDate, Qt::white);
    lblNo = new QLabel(pnlDate);
    lblNo->setObjectName(QStringLiteral("lblNo"));
    lblNo->setFont(bold);
    lblDate = new QLabel(pnlDate);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    lblDate->setFont(bold);
    pnlImport = new TPanel(QStringLiteral("pnlImport"), pnlDate, QStringLiteral("生成病历"));
    pnlImport->setFont(f);
    pnlImport->resize(100, 26);
    Gui::makeBlueButton(pnlImport);
    pnlImport->setMask(Gui::roundRegion(0, 0, 100, 26, 10));
    connect(pnlImport, &TPanel::clicked, this, [this] { emit importClicked(this); });

    pnlMedRcd = new QWidget(this);
    pnlMedRcd->setObjectName(QStringLiteral("pnlMedRcd"));
    title(QStringLiteral("病史"), pnlMedRcd);
    pnlSyms = new QWidget(pnlMedRcd);
    pnlSyms->setObjectName(QStringLiteral("pnlSyms"));

    pnlTCM = new QWidget(this);
    pnlTCM->setObjectName(QStringLiteral("pnlTCM"));
    title(QStringLiteral("诊断"), pnlTCM);
    lblTCM = new QLabel(pnlTCM);
    lblTCM->setObjectName(QStringLiteral("lblTCM"));
    lblTCM->setFont(f);

    pnlPRBar = new QWidget(this);
    pnlPRBar->setObjectName(QStringLiteral("pnlPRBar"));
    title(QStringLiteral("处方"), pnlPRBar);

    pnlPR1 = new QWidget(this);
    pnlPR1->setObjectName(QStringLiteral("pnlPR1"));
    lblPreName1 = new QLabel(pnlPR1);
    lblPreName1->setObjectName(QStringLiteral("lblPreName1"));
    lblPreName1->setFont(f);
    pnlPR2 = new QWidget(this);
    pnlPR2->setObjectName(QStringLiteral("pnlPR2"));
    lblPreName2 = new QLabel(pnlPR2);
    lblPreName2->setObjectName(QStringLiteral("lblPreName2"));
    lblPreName2->setFont(f);
    for (int i = 0; i < 30; ++i) {
        ArrHer[size_t(i)] = new HerbCell(QStringLiteral("Her%1").arg(i + 1), pnlPR1);
        ArrHer_2[size_t(i)] = new HerbCell(QStringLiteral("PreHer2_%1").arg(i + 1), pnlPR2);
    }
}

void TMedCmpModFra::Init()
{
    for (auto *cells : {&ArrHer, &ArrHer_2})
        for (HerbCell *c : *cells) {
            c->Init();
            c->hide();
        }
    pnlPR2->hide();
    layoutParts();
}

void TMedCmpModFra::Clear()
{
    for (TSelSymFra *&chip : ArrSelSym) {
        delete chip;
        chip = nullptr;
    }
    SelSymCount = 0;
    for (auto *cells : {&ArrHer, &ArrHer_2})
        for (HerbCell *c : *cells) {
            c->hide();
            c->id.clear();
            c->lblName->clear();
            c->edtDosage->clear();
            c->lblUnit->clear();
            c->setRed(false);
        }
    lblNo->clear();
    lblDate->clear();
    lblTCM->clear();
    lblPreName1->clear();
    lblPreName2->clear();
    pnlPR2->hide();
    outpatNum.clear();
}

void TMedCmpModFra::fill(const VisitCompare::Visit &v, const std::function<double(const QString &)> &price)
{
    Clear();
    outpatNum = v.outpatNum;
    lblNo->setText(v.clinicTimes);
    lblDate->setText(v.date);
    lblPreName1->setText(v.prename1);
    lblPreName2->setText(v.prename2);
    lblTCM->setText(v.tcm);
    for (const VisitCompare::Entry &e : v.entries) {
        auto slot = std::find(ArrSelSym.begin(), ArrSelSym.end(), nullptr);
        if (slot == ArrSelSym.end())
            break;
        ++SelSymCount;
        auto *chip = new TSelSymFra(QStringLiteral("gb_%1").arg(SelSymCount), pnlSyms);
        Chips::Chip c;
        c.id = e.id;
        c.ids = e.id == kNoEntryId ? kNoEntryId : QString();
        c.caption = e.name;
        c.childTag = QStringLiteral("0");
        chip->setChip(c, false);
        chip->imgYF->hide();
        chip->pnlL->hide();
        chip->SetWidth();
        chip->show();
        *slot = chip;
    }
    auto put = [&price](std::array<HerbCell *, 30> &cells, const QList<VisitCompare::Herb> &herbs) {
        for (int i = 0; i < herbs.size() && i < int(cells.size()); ++i) {
            HerbCell *c = cells[size_t(i)];
            c->id = herbs[i].id;
            c->lblName->setText(herbs[i].name);
            c->edtDosage->setText(herbs[i].dosage);
            c->lblUnit->setText(herbs[i].unit);
            c->price = price ? price(herbs[i].id) : 0;
            c->show();
        }
    };
    put(ArrHer, v.herbs1);
    put(ArrHer_2, v.herbs2);
    pnlPR2->setVisible(!v.herbs2.isEmpty());
    layoutParts();
}

void TMedCmpModFra::mark(const QList<bool> &entries, const QList<bool> &herbs)
{
    int k = 0;
    for (TSelSymFra *chip : ArrSelSym) {
        if (!chip)
            continue;
        colour(chip->lblName, k < entries.size() && entries[k] ? kRed : QColor(Qt::black));
        ++k;
    }
    for (int i = 0; i < int(ArrHer.size()); ++i)
        ArrHer[size_t(i)]->setRed(i < herbs.size() && herbs[i]);
}

int TMedCmpModFra::layChips()
{
    const int right = pnlSyms->width() - 5;
    int x = 5, y = 10, bottom = 0;
    for (TSelSymFra *chip : ArrSelSym) {
        if (!chip)
            continue;
        if (x > 5 && x + chip->width() > right) {
            x = 5;
            y += chip->height() + 10;
        }
        chip->move(x, y);
        x += chip->width() + 2;
        bottom = y + chip->height();
    }
    return bottom > 0 ? bottom + 5 : 0;
}

int TMedCmpModFra::layHerbs(std::array<HerbCell *, 30> &cells, QLabel *name)
{
    name->setGeometry(kTitleW, 0, width() - kTitleW - 20, 28);
    int bottom = 28;
    for (int i = 0; i < int(cells.size()); ++i) {
        HerbCell *c = cells[size_t(i)];
        c->move(kTitleW + (i % 6) * (kCellW + 2), 30 + (i / 6) * (kCellH + 2));
        if (!c->isHidden())
            bottom = c->y() + c->height();
    }
    return bottom + 10;
}

void TMedCmpModFra::layoutParts()
{
    const int w = width();
    int y = 0;
    pnlDate->setGeometry(0, y, w, kBar);
    lblNo->setGeometry(10, 0, 80, kBar);
    lblDate->setGeometry(100, 0, 260, kBar);
    pnlImport->move(w - pnlImport->width() - 10, (kBar - pnlImport->height()) / 2);
    y += kBar;
    pnlSyms->setGeometry(kTitleW, 0, w - kTitleW - 10, 10);
    const int symH = qMax(kBar + 10, layChips());
    pnlSyms->resize(pnlSyms->width(), symH);
    pnlMedRcd->setGeometry(0, y, w, symH);
    y += symH;
    pnlTCM->setGeometry(0, y, w, kBar);
    lblTCM->setGeometry(kTitleW, 0, w - kTitleW - 10, kBar);
    y += kBar;
    pnlPRBar->setGeometry(0, y, w, kBar);
    y += kBar;
    const int pr1 = layHerbs(ArrHer, lblPreName1);
    pnlPR1->setGeometry(0, y, w, pr1);
    y += pr1;
    if (!pnlPR2->isHidden()) {
        const int pr2 = layHerbs(ArrHer_2, lblPreName2);
        pnlPR2->setGeometry(0, y, w, pr2);
        y += pr2;
    } else {
        pnlPR2->setGeometry(0, y, w, 0);
    }
    resize(w, y + 5);
    update();
}

void TMedCmpModFra::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    setMask(Gui::roundRegion(0, 0, width(), height(), 10));
}
