#include "frontdesk/RegAdd.h"

#include "core/Helpers.h"
#include "core/Icons.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/Roles.h"
#include "core/UDMServer.h"
#include "frontdesk/Customer.h"
#include "frontdesk/FrontdeskLinks.h"
#include "frontdesk/PatListF.h"
#include "frontdesk/RegAddLogic.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>

namespace {
const int kLabelX = 40;
const int kEditX = 150;
const int kEditW = 340;
const int kRowH = 32;
}

TRegAddFrm *TRegAddFrm::instance()
{
    static QPointer<TRegAddFrm> one;
    if (!one) {
        one = new TRegAddFrm(MainWinFrm);
        if (MainWinFrm)
            MainWinFrm->noteForm(QStringLiteral("TRegAddFrm"), one);
    }
    return one;
}

TRegAddFrm::TRegAddFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("就诊/理疗登记"))
{
    setObjectName(QStringLiteral("RegAddFrm"));
    setModal(false);
    resize(650, 490);
    build();
}

void TRegAddFrm::build()
{
    QWidget *c = pnlBaseCenter;
    auto caption = [c](const QString &text, int top) {
        auto *l = new QLabel(text, c);
        l->setGeometry(kLabelX, top, kEditX - kLabelX - 12, kRowH);
        l->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
        return l;
    };
    auto edit = [c](const char *name, int top) {
        auto *e = new QLineEdit(c);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(kEditX, top, kEditW, kRowH);
        return e;
    };
    auto tick = [c](const char *name, const QString &text, int x, int top, bool checked) {
        auto *b = new QCheckBox(text, c);
        b->setObjectName(QString::fromLatin1(name));
        b->setChecked(checked);
        b->setGeometry(x, top, b->sizeHint().width(), kRowH);
        return b;
    };

    chkJZ = tick("chkJZ", QStringLiteral("就诊"), kEditX, 14, true);
    chkLL = tick("chkLL", QStringLiteral("理疗"), kEditX + 90, 14, false);
    caption(QStringLiteral("电话"), 56);
    edtTel = edit("edtTel", 56);
    caption(QStringLiteral("姓名"), 100);
    edtPatName = edit("edtPatName", 100);
    chkMale = tick("chkMale", QStringLiteral("男"), kEditX, 144, true);
    chkFemale = tick("chkFemale", QStringLiteral("女"), kEditX + 90, 144, false);
    caption(QStringLiteral("年龄(岁)"), 184);
    edtAge = edit("edtAge", 184);
    edtAge->setFixedWidth(120);
    lblAgeHint = new QLabel(QStringLiteral("未成年人，年龄2岁6个月可以写成2.5岁"), c);
    lblAgeHint->setObjectName(QStringLiteral("lblAgeHint"));
    lblAgeHint->setGeometry(kEditX + 130, 184, 260, kRowH);
    QPalette grey = lblAgeHint->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    lblAgeHint->setPalette(grey);
    caption(QStringLiteral("地址"), 228);
    edtAddress = edit("edtAddress", 228);
    lblDr = caption(QStringLiteral("服务人"), 272);
    lblDr->setObjectName(QStringLiteral("lblDr"));
    cbbDr = new QComboBox(c);
    cbbDr->setObjectName(QStringLiteral("cbbDr"));
    cbbDr->setGeometry(kEditX, 272, 200, kRowH);
    chkCZ = tick("chkCZ", QStringLiteral("初诊"), kEditX, 316, true);
    chkFZ = tick("chkFZ", QStringLiteral("复诊"), kEditX + 90, 316, false);

    pnlSave = new TPanel(QStringLiteral("pnlSave"), c, QStringLiteral("保存"));
    pnlSave->setGeometry(kEditX + (kEditW - 120) / 2, 368, 120, 34);
    Gui::makeBlueButton(pnlSave);

    imgSearch = new QLabel(c);
    imgSearch->setObjectName(QStringLiteral("imgSearch"));
    imgSearch->setPixmap(Gui::iconPixmap(QStringLiteral("edit-find"), 20));
    imgSearch->resize(20, 20);

    // The search list drops down below the telephone or name edit while typing.
    pnlSearch = new QWidget(c);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    Gui::fill(pnlSearch, QColor(245, 247, 250));
    pnlSearch->resize(kEditW, 250);
    sgPat = new QTableWidget(0, 5, pnlSearch);
    sgPat->setObjectName(QStringLiteral("sgPat"));
    sgPat->setGeometry(1, 1, kEditW - 2, 212);
    sgPat->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                                      QStringLiteral("年龄"), QString()});
    sgPat->verticalHeader()->hide();
    sgPat->verticalHeader()->setDefaultSectionSize(26);
    sgPat->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgPat->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgPat->setSelectionMode(QAbstractItemView::SingleSelection);
    sgPat->setColumnWidth(0, 40);
    sgPat->setColumnWidth(1, 90);
    sgPat->setColumnWidth(2, 40);
    sgPat->setColumnWidth(3, 50);
    sgPat->horizontalHeader()->setStretchLastSection(true);
    pnlSearchClose = new TPanel(QStringLiteral("pnlSearchClose"), pnlSearch, QStringLiteral("关闭"));
    pnlSearchClose->setGeometry(kEditW - 70, 218, 60, 26);
    Gui::makeBlueButton(pnlSearchClose);
    pnlSearch->hide();

    pairTicks(chkJZ, chkLL);
    // The kind decides who may serve and whether the customer has a visit of it to return to.
    for (QCheckBox *kindTick : {chkJZ, chkLL})
        connect(kindTick, &QCheckBox::clicked, this, &TRegAddFrm::fitChoices);
    pairTicks(chkMale, chkFemale);
    pairTicks(chkCZ, chkFZ);
    connect(pnlSave, &TPanel::clicked, this, &TRegAddFrm::pnlSaveClick);
    connect(edtPatName, &QLineEdit::textEdited, this, &TRegAddFrm::edtPatNameChange);
    connect(edtTel, &QLineEdit::textEdited, this, &TRegAddFrm::edtTelChange);
    connect(sgPat, &QTableWidget::cellClicked, this, [this](int r, int) { sgPatClick(r); });
    connect(sgPat, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { sgPatClick(r); });
    connect(pnlSearchClose, &TPanel::clicked, pnlSearch, &QWidget::hide);
    for (QWidget *w : {static_cast<QWidget *>(edtTel), static_cast<QWidget *>(edtPatName),
                       static_cast<QWidget *>(chkMale), static_cast<QWidget *>(chkFemale),
                       static_cast<QWidget *>(edtAge), static_cast<QWidget *>(edtAddress)})
        w->installEventFilter(this);
    pnlBaseCenter->installEventFilter(this);
    setTabOrder(edtTel, edtPatName);
    setTabOrder(edtPatName, chkMale);
    setTabOrder(chkMale, chkFemale);
    setTabOrder(chkFemale, edtAge);
    setTabOrder(edtAge, edtAddress);
    placeSearch(edtTel);
}

void TRegAddFrm::pairTicks(QCheckBox *a, QCheckBox *b)
{
    // One choice: the clicked box stays ticked, the other is unticked.
    connect(a, &QCheckBox::clicked, this, [a, b] {
        a->setChecked(true);
        b->setChecked(false);
    });
    connect(b, &QCheckBox::clicked, this, [a, b] {
        b->setChecked(true);
        a->setChecked(false);
    });
}

QString TRegAddFrm::role() const
{
    return MainWinFrm ? MainWinFrm->role : QString();
}

void TRegAddFrm::open(const QString &title, RegAddOpener opener, RegAddPurpose purposeValue)
{
    setTitle(title);
    FromType = opener;
    purpose = purposeValue;
    presetStaff = 0;
    // Nobody chosen yet: a choice left by the previous customer would register them with the wrong person.
    cbbDr->setCurrentIndex(0);
    showKind(opener == RegAddOpener::CustomerTherapy ? VisitKind::Therapy : VisitKind::Consultation);
    // Each opening starts at the telephone (an opener that wants another edit moves the cursor after
    // showing): the dialog would otherwise keep the edit its last save left the cursor in.
    edtTel->setFocus();
    fitChoices();
}

void TRegAddFrm::preset(VisitKind kind, int staffId)
{
    presetStaff = staffId;
    cbbDr->setCurrentIndex(0);
    showKind(kind);
    fitChoices();
}

void TRegAddFrm::showKind(VisitKind kind)
{
    chkLL->setChecked(kind == VisitKind::Therapy);
    chkJZ->setChecked(kind != VisitKind::Therapy);
}

bool TRegAddFrm::registeringKnown() const
{
    return patTag != 0 && purpose == RegAddPurpose::Register;
}

void TRegAddFrm::fitChoices()
{
    TDMServer *dm = TDMServer::current();
    const QString shopId = MainWinFrm ? MainWinFrm->ShopId : QString();
    // A doctor's or therapist's own kind shows in the ticks (hidden for them).
    if (const std::optional<VisitKind> fixed = RegAdd::roleKind(role()))
        showKind(*fixed);
    const VisitKind kind = RegAdd::visitKind(role(), chkLL->isChecked());
    // A known customer with a visit of this kind returns to it; anyone else comes for the first time.
    bool again = false;
    if (registeringKnown() && dm)
        if (const auto episode = RegAdd::latestEpisode(*dm, shopId, patTag, kind))
            again = !episode->isEmpty();
    chkFZ->setChecked(again);
    chkCZ->setChecked(!again);
    const int chosen = cbbDr->currentIndex() > 0 ? cbbDr->currentData().toInt() : 0;
    cbbDr->clear();
    cbbDr->addItem(QStringLiteral("不限"));
    if (dm && !shopId.isEmpty())
        if (const auto staff = RegAdd::servingStaffOf(*dm, shopId, kind))
            for (const RegAdd::Staff &s : *staff)
                cbbDr->addItem(s.name, s.id);
    int at = chosen ? cbbDr->findData(chosen) : -1;
    if (at < 0 && presetStaff)
        at = cbbDr->findData(presetStaff);
    cbbDr->setCurrentIndex(qMax(0, at));
}

void TRegAddFrm::setCustomer(int patId, const QString &name, const QString &gender, const QString &age,
                             const QString &tel)
{
    patTag = patId;
    edtPatName->setText(name);
    edtAge->setText(age);
    edtTel->setText(tel);
    const bool female = gender == QStringLiteral("女");
    chkFemale->setChecked(female);
    chkMale->setChecked(!female);
    pnlSearch->hide();
    fitChoices();
}

void TRegAddFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    TMainWinFrm::SetPnlRgn(pnlSave);
    // Kind and staff are the front desk's choices; other roles register the kind the opener preset.
    const bool desk = role() == Roles::kFrontDesk;
    chkJZ->setVisible(desk);
    chkLL->setVisible(desk);
    lblDr->setVisible(desk);
    cbbDr->setVisible(desk);
    // Shown by an opener (not restored from the task bar): the choices fit the kind shown.
    if (!e->spontaneous())
        fitChoices();
}

void TRegAddFrm::closeEvent(QCloseEvent *e)
{
    clearForClose();
    TBaseFrm::closeEvent(e);
}

void TRegAddFrm::imgCloseClick()
{
    close();
}

void TRegAddFrm::clearForClose()
{
    edtPatName->clear();
    edtAge->clear();
    edtTel->clear();
    edtAddress->clear();
    patTag = 0;
    appId.clear();
    rcId.clear();
    presetStaff = 0;
    pnlSearch->hide();
    placeSearch(edtTel);
}

void TRegAddFrm::placeSearch(QLineEdit *edt)
{
    imgSearch->move(edt->x() + edt->width() + 8, edt->y() + (edt->height() - imgSearch->height()) / 2);
    pnlSearch->move(edt->x(), edt->y() + edt->height() + 1);
}

bool TRegAddFrm::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == edtAddress) {
                pnlSaveClick();
                return true;
            }
            // The next edit or tick in tab order (the chain between them holds captions, which take no keys).
            if (o->isWidgetType()) {
                focusNextChild();
                return true;
            }
        }
    } else if (e->type() == QEvent::MouseButtonPress && (o == edtTel || o == edtPatName)) {
        placeSearch(static_cast<QLineEdit *>(o));
    } else if (e->type() == QEvent::Enter && o == pnlBaseCenter) {
        if (!edtTel->hasFocus() && !edtPatName->hasFocus() && !edtAge->hasFocus() && !edtAddress->hasFocus())
            edtTel->setFocus();
    }
    return TBaseFrm::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------------
// Search while typing

void TRegAddFrm::searchBy(const CustomerList::Condition &c)
{
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    sgPat->setRowCount(0);
    SetPBS(QStringLiteral("正在查询..."), 0);
    const auto hits = CustomerList::find(*dm, c, 7);
    SetPBS(QString(), 1);
    if (!hits)
        return;
    sgPat->setRowCount(int(hits->size()));
    for (int r = 0; r < hits->size(); ++r) {
        const CustomerList::Hit &h = hits->at(r);
        const QStringList cells{QString::number(h.patId), h.name, h.gender, h.age, h.tel};
        for (int col = 0; col < cells.size(); ++col)
            sgPat->setItem(r, col, new QTableWidgetItem(cells.at(col)));
    }
    // The list as long as its rows (at most seven).
    const int gridH = sgPat->horizontalHeader()->height() + int(hits->size()) * 26 + 4;
    sgPat->resize(sgPat->width(), gridH);
    pnlSearchClose->move(pnlSearchClose->x(), gridH + 5);
    pnlSearch->resize(pnlSearch->width(), gridH + 36);
    if (!hits->isEmpty()) {
        pnlSearch->show();
        pnlSearch->raise();
    }
}

void TRegAddFrm::edtPatNameChange()
{
    if (patTag != 0)
        return;
    const QString text = edtPatName->text();
    if (text.size() < 2)
        return;
    if (ChkChr(text)) {
        TMainWinFrm::ShowMessage(RegAdd::kMsgNameChr);
        return;
    }
    placeSearch(edtPatName);
    searchBy(CustomerList::byName(MainWinFrm ? MainWinFrm->ShopId : QString(), text.trimmed()));
}

void TRegAddFrm::edtTelChange()
{
    const QString tel = edtTel->text().trimmed();
    // Emptying the telephone lets the next save add a new customer; an edit keeps its customer.
    if (patTag != 0 && tel.isEmpty() && purpose != RegAddPurpose::EditCustomer) {
        patTag = 0;
        // A new customer comes for the first time.
        fitChoices();
    }
    if (patTag != 0)
        return;
    if (tel.size() < 4)
        return;
    if (tel.size() > 4) {
        if (sgPat->rowCount() > 0) {
            sgPat->setRowCount(0);
            pnlSearch->hide();
        }
        return;
    }
    for (QChar ch : tel)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return;
    pnlSearch->hide();
    placeSearch(edtTel);
    searchBy(CustomerList::byTel1(MainWinFrm ? MainWinFrm->ShopId : QString(), tel.toInt()));
}

void TRegAddFrm::sgPatClick(int row)
{
    const QTableWidgetItem *name = sgPat->item(row, 1);
    if (!name || name->text().isEmpty())
        return;
    const auto cell = [this, row](int col) {
        const QTableWidgetItem *it = sgPat->item(row, col);
        return it ? it->text() : QString();
    };
    setCustomer(cell(0).toInt(), cell(1), cell(2), cell(3), cell(4));
}

// ---------------------------------------------------------------------------------------------
// Save

void TRegAddFrm::pnlSaveClick()
{
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    const RegAdd::Who who{MainWinFrm ? MainWinFrm->ShopId : QString(), MainWinFrm ? MainWinFrm->UserId : QString()};
    const int userId = who.userId.toInt();
    int chosen = 0;
    if (cbbDr->currentIndex() > 0)
        chosen = cbbDr->currentData().toInt();
    const int staff = RegAdd::servingStaff(role(), chosen, userId);
    const VisitKind kind = RegAdd::visitKind(role(), chkLL->isChecked());

    if (purpose == RegAddPurpose::EditCustomer || patTag == 0) {
        RegAdd::PatientData p;
        const RegAdd::PatientInput in{edtPatName->text(), chkFemale->isChecked(), edtAge->text(), edtTel->text(),
                                      edtAddress->text()};
        const QString refused = RegAdd::checkPatient(in, dm->cipher(), &p);
        if (!refused.isEmpty()) {
            TMainWinFrm::ShowMessage(refused);
            return;
        }
        if (purpose == RegAddPurpose::EditCustomer) {
            const RegAdd::Result r = RegAdd::updateCustomer(*dm, who, patTag, p);
            TMainWinFrm::ShowMessage(r.message);
            if (r.ok && PatListFrame)
                PatListFrame->showEdited(edtPatName->text(), p.gender, edtAge->text(), edtTel->text(),
                                         edtAddress->text());
            return;
        }
        const RegAdd::Result r = RegAdd::addCustomer(*dm, who, p, kind, RegAdd::firstLabel(role()), staff);
        if (!r.ok) {
            TMainWinFrm::ShowMessage(r.message);
            return;
        }
        if (FromType == RegAddOpener::WorkList || FromType == RegAddOpener::CustomerPage)
            afterRegistration(p.name, p.tel);
        return;
    }

    RegAdd::KnownVisit v;
    v.patId = patTag;
    v.kind = kind;
    v.staff = staff;
    v.returnVisit = chkFZ->isChecked();
    v.appId = appId;
    v.rcId = rcId;
    const RegAdd::Result r = RegAdd::registerKnown(*dm, who, v);
    if (!r.ok) {
        TMainWinFrm::ShowMessage(r.message);
        return;
    }
    afterRegistration(edtPatName->text().trimmed(), edtTel->text().trimmed());
}

void TRegAddFrm::afterRegistration(const QString &name, const QString &tel)
{
    const QString doneRc = rcId;
    switch (FromType) {
    case RegAddOpener::CustomerPage:
        if (MainWinFrm)
            if (auto *list = qobject_cast<TCustomerFrm *>(MainWinFrm->form(QStringLiteral("TCustomerFrm"))))
                list->lblToday1Click();
        break;
    case RegAddOpener::WorkList:
        if (auto hook = FrontdeskLinks::workListRegistered.get())
            hook(name, tel);
        break;
    case RegAddOpener::ReturnVisit:
        if (auto hook = FrontdeskLinks::returnVisitRegistered.get())
            hook(doneRc);
        TMainWinFrm::ShowMessage(RegAdd::kMsgSaved);
        break;
    case RegAddOpener::CustomerTherapy:
        TMainWinFrm::ShowMessage(RegAdd::kMsgSaved);
        break;
    }
    close();
}
