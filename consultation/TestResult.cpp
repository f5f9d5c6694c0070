#include "consultation/TestResult.h"

#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/UDMServer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>

namespace {
const QColor kSelected = Gui::winColor(13684944);
const QColor kNormal = Gui::winColor(15527148);
const QColor kHover = Gui::winColor(12698049);
constexpr int kRowWidth = 770;
constexpr int kRowHeight = 40;
} // namespace

TTestModFra::TTestModFra(const QString &name, QWidget *parent) : QFrame(parent)
{
    setObjectName(name);
    resize(kRowWidth, kRowHeight);
    QFont f = font();
    f.setPointSize(11);
    setFont(f);
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    edtResult = new QLineEdit(this);
    edtResult->setObjectName(QStringLiteral("edtResult"));
    edtResult->setAlignment(Qt::AlignCenter);
    edtResult->setPlaceholderText(QStringLiteral("检查结果"));
    lblUnit = new QLabel(this);
    lblUnit->setObjectName(QStringLiteral("lblUnit"));
    cbbResult = new QComboBox(this);
    cbbResult->setObjectName(QStringLiteral("cbbResult"));
    connect(edtResult, &QLineEdit::textChanged, this, &TTestModFra::edtResultChange);
    Init();
}

void TTestModFra::Init()
{
    resize(kRowWidth, kRowHeight);
    lblName->setGeometry(10, 5, 200, 30);
    edtResult->setGeometry(220, 5, 120, 30);
    lblUnit->setGeometry(350, 5, 110, 30);
    cbbResult->setGeometry(480, 5, 100, 30);
    TMainWinFrm::SetCbbRgn(cbbResult);
}

void TTestModFra::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 246, 248));
    p.drawRoundedRect(QRectF(rect()), 5, 5);
}

void TTestModFra::Clear()
{
    const QSignalBlocker block(edtResult);
    edtResult->clear();
    cbbResult->setCurrentIndex(-1);
}

void TTestModFra::setTest(const LabLogic::Test &t, const QString &g)
{
    test = t;
    gender = g;
    lblName->setText(t.item);
    lblUnit->setText(t.unit);
    cbbResult->clear();
    for (const LabLogic::Finding &f : t.results)
        cbbResult->addItem(f.name, f.id);
    Clear();
}

void TTestModFra::edtResultChange()
{
    const QString typed = edtResult->text();
    const QString text = LabLogic::normalise(typed);
    if (text != typed) {
        const QSignalBlocker block(edtResult);
        edtResult->setText(text);
        edtResult->setCursorPosition(int(text.size()));
    }
    if (!LabLogic::isValue(text)) {
        cbbResult->setCurrentIndex(-1);
        return;
    }
    const QString g = LabLogic::gradeFor(test, gender, LabLogic::valueOf(text));
    cbbResult->setCurrentIndex(cbbResult->findText(g));
}

QString TTestModFra::findingId() const
{
    return cbbResult->currentIndex() < 0 ? QString() : cbbResult->currentData().toString();
}

// ---------------------------------------------------------------------------------------------

TTestResultFrm::TTestResultFrm(QWidget *parent) : TBaseFrm(parent, QStringLiteral("血脂"))
{
    setObjectName(QStringLiteral("TestResultFrm"));
    resize(1020, 560);
    layoutFrame();
    pnlTestLst = new QWidget(pnlBaseCenter);
    pnlTestLst->setObjectName(QStringLiteral("pnlTestLst"));
    Gui::fill(pnlTestLst, Gui::winColor(16447477));
    pnlTestLst->setGeometry(0, 0, 200, pnlBaseCenter->height());
    const QStringList groups = LabLogic::groups();
    for (int i = 0; i < 6; ++i) {
        auto *b = new TPanel(QStringLiteral("pnlTest%1").arg(i + 1), pnlTestLst, groups.at(i));
        b->setCursor(Qt::PointingHandCursor);
        b->setColors(kNormal, Gui::winColor(2038038));
        QFont f = b->font();
        f.setPointSize(11);
        b->setFont(f);
        b->setGeometry(10, 10 + i * 35, 180, 30);
        connect(b, &TPanel::clicked, this, [this, b] { pnlTest1Click(b); });
        connect(b, &TPanel::mouseEntered, this, [this, b] {
            if (b != m_selBar)
                b->setColors(kHover);
        });
        connect(b, &TPanel::mouseLeft, this, [this, b] {
            if (b != m_selBar)
                b->setColors(kNormal);
        });
        arrPnlTest[size_t(i)] = b;
    }
    for (int i = 0; i < 8; ++i) {
        auto *row = new TTestModFra(QStringLiteral("TestModFra%1").arg(i + 1), pnlBaseCenter);
        row->move(225, 10 + i * (kRowHeight + 10));
        row->hide();
        arrTestModFra[size_t(i)] = row;
    }
    pnlSave = new TPanel(QStringLiteral("pnlSave"), pnlBaseCenter, QStringLiteral("确定"));
    Gui::makeBlueButton(pnlSave);
    pnlSave->setGeometry(225 + kRowWidth - 100, 10 + 8 * (kRowHeight + 10) + 5, 100, 32);
    connect(pnlSave, &TPanel::clicked, this, &TTestResultFrm::pnlSaveClick);
}

void TTestResultFrm::Init()
{
    for (TPanel *b : arrPnlTest)
        TMainWinFrm::SetPnlRgn(b);
    TMainWinFrm::SetPnlRgn(pnlSave);
    for (TTestModFra *r : arrTestModFra)
        r->Init();
}

void TTestResultFrm::SetSelBar(const QString &testName)
{
    // The group's place in the list, not a button's caption, names its button.
    const int i = int(LabLogic::groups().indexOf(testName));
    if (i >= 0 && i < int(arrPnlTest.size()) && !arrPnlTest[size_t(i)]->isHidden())
        pnlTest1Click(arrPnlTest[size_t(i)]);
}

void TTestResultFrm::pnlTest1Click(TPanel *button)
{
    const auto at = std::find(arrPnlTest.cbegin(), arrPnlTest.cend(), button);
    if (at == arrPnlTest.cend())
        return;
    m_selBar = button;
    for (TPanel *b : arrPnlTest) {
        b->setColors(b == button ? kSelected : kNormal);
        QFont f = b->font();
        f.setBold(b == button);
        b->setFont(f);
    }
    const QString group = LabLogic::groups().at(at - arrPnlTest.cbegin());
    GetTest(group);
    setTitle(group);
}

void TTestResultFrm::Clear()
{
    for (TTestModFra *r : arrTestModFra) {
        r->Clear();
        r->cbbResult->clear();
        r->hide();
    }
}

TTestModFra *TTestResultFrm::GetTestModFra()
{
    for (TTestModFra *r : arrTestModFra)
        if (r->isHidden()) {
            r->show();
            return r;
        }
    return nullptr;
}

void TTestResultFrm::GetTest(const QString &testName)
{
    m_group = testName;
    Clear();
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    const auto tests = LabLogic::ReadTests(*dm, testName);
    if (!tests)
        return;
    const QString g = patientGender ? patientGender() : QString();
    for (const LabLogic::Test &t : *tests) {
        TTestModFra *row = GetTestModFra();
        if (!row)
            break;
        row->setTest(t, g);
    }
}

void TTestResultFrm::pnlSaveClick()
{
    QList<LabLogic::Row> rows;
    for (TTestModFra *r : arrTestModFra)
        rows << LabLogic::Row{!r->isHidden(), r->test.item, r->test.unit, r->edtResult->text(), r->findingId()};
    const LabLogic::Confirm c = LabLogic::confirm(m_group, rows, entryOf);
    if (!c.message.isEmpty()) {
        Interaction::current().showMessage(c.message);
        return;
    }
    for (const Chips::Chip &chip : c.chips)
        if (!addChip || !addChip(chip))
            break;
    if (c.bpOnly)
        return;
    if (afterConfirm)
        afterConfirm();
    close();
}
