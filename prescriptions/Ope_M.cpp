#include "prescriptions/Ope_M.h"
#include "core/Clock.h"
#include "core/Dictionary.h"
#include "core/GuiParts.h"
#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/Texts.h"
#include "core/UDMServer.h"
#include "knowledge/AcuPlan.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace OpeM;

namespace {
constexpr int kBarH = 40;
constexpr int kOperW = 310;
constexpr int kRowH = 30;
// Usual widths of the titled grid columns, names first.
constexpr std::array<int, ColUseway> kItemW{180, 55, 50, 65, 60, 65, 100};
const QString &kNotInstalled = Texts::kNotInstalled;

// The check marks: an empty rounded box and a blue one with a tick.
QPixmap checkPixmap(bool checked)
{
    QPixmap pm(22, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue = Gui::winColor(Gui::kBlue);
    p.setPen(QPen(checked ? blue : QColor(150, 150, 150), 1.5));
    p.setBrush(checked ? blue : Qt::white);
    p.drawRoundedRect(QRectF(2, 2, 18, 18), 4, 4);
    if (checked) {
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{QPointF(6, 11.5), QPointF(9.5, 15), QPointF(16, 7.5)});
    }
    return pm;
}

QComboBox *combo(const QString &name, const QStringList &items, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    return c;
}

TPanel *titleButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new TPanel(QString::fromLatin1(name), parent, caption);
    Gui::makeBlueButton(b);
    // The consultation's button size, set here: a group made before the page is in the consultation
    // would keep the program's smaller font.
    QFont f = b->font();
    f.setPointSize(11);
    b->setFont(f);
    b->resize(100, 30);
    return b;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// TOpe_MModFra

TOpe_MModFra::TOpe_MModFra(int idx, QWidget *parent) : QWidget(parent), OpeIdx(idx)
{
    setObjectName(QStringLiteral("Ope_MModFra%1").arg(idx));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #d6dde8; }").arg(objectName()));
    QFont f12 = font();
    f12.setPointSize(12);
    // Title bar, grid beside the operation text, bottom bar: the grid takes the width the others leave.
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(1, 1, 1, 1);
    v->setSpacing(0);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("pnlTitle"));
    m_bar->setFixedHeight(kBarH - 1);
    Gui::fill(m_bar, QColor(243, 246, 251));
    auto *top = new QHBoxLayout(m_bar);
    top->setContentsMargins(10, 5, 10, 4);
    top->setSpacing(8);
    imgChk1 = new QLabel(m_bar);
    imgChk1->setObjectName(QStringLiteral("imgChk1"));
    imgChk1->setPixmap(checkPixmap(false));
    imgChk1->setCursor(Qt::PointingHandCursor);
    imgChk1->setFixedSize(22, 22);
    imgChk2 = new QLabel(m_bar);
    imgChk2->setObjectName(QStringLiteral("imgChk2"));
    imgChk2->setPixmap(checkPixmap(true));
    imgChk2->setCursor(Qt::PointingHandCursor);
    imgChk2->setFixedSize(22, 22);
    imgChk2->hide();
    edtTitle = new QLineEdit(m_bar);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    edtTitle->setPlaceholderText(QStringLiteral("可输入症状/病名查询针灸方案"));
    edtTitle->setFont(f12);
    edtTitle->setFixedHeight(30);
    edtTitle->setMinimumWidth(150);
    edtTitle->setMaximumWidth(420);
    pnlAdd = titleButton("pnlAdd", QStringLiteral("添加一组"), m_bar);
    pnlBGQZ = titleButton("pnlBGQZ", QStringLiteral("八卦脐针"), m_bar);
    pnlAcuLst = titleButton("pnlAcuLst", QStringLiteral("方案参考"), m_bar);
    top->addWidget(imgChk1);
    top->addWidget(imgChk2);
    top->addWidget(edtTitle, 1);
    top->addStretch(0);
    top->addSpacing(2);
    for (TPanel *b : {pnlAcuLst, pnlBGQZ, pnlAdd}) {
        b->setFixedSize(100, 30);
        top->addWidget(b);
    }
    v->addWidget(m_bar);

    auto *mid = new QHBoxLayout;
    mid->setContentsMargins(9, 1, 9, 1);
    mid->setSpacing(10);
    sgItem = new QTableWidget(3, ColCount, this);
    sgItem->setObjectName(QStringLiteral("sgItem"));
    sgItem->setFont(f12);
    sgItem->verticalHeader()->hide();
    sgItem->horizontalHeader()->hide();
    sgItem->verticalHeader()->setDefaultSectionSize(kRowH);
    sgItem->setSelectionMode(QAbstractItemView::SingleSelection);
    sgItem->setContextMenuPolicy(Qt::CustomContextMenu);
    sgItem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Quantity, unit, prices and remark stay in reach however narrow the page: the grid scrolls sideways.
    sgItem->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sgItem->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (int c = ColUseway; c < ColCount; ++c)
        sgItem->setColumnHidden(c, true);
    for (int c = 0; c < ColUseway; ++c)
        sgItem->setColumnWidth(c, kItemW[size_t(c)]);
    sgItem->viewport()->installEventFilter(this);
    mid->addWidget(sgItem, 2);
    // Row 0 holds the captions.
    Gui::tabLeavesGrid(sgItem, 1);

    pnlOper = new QWidget(this);
    pnlOper->setObjectName(QStringLiteral("pnlOper"));
    pnlOper->setMinimumWidth(160);
    pnlOper->setMaximumWidth(kOperW);
    pnlOper->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *ol = new QVBoxLayout(pnlOper);
    ol->setContentsMargins(0, 0, 0, 0);
    ol->setSpacing(0);
    auto *cap = new QLabel(QStringLiteral("   操作方法"), pnlOper);
    cap->setObjectName(QStringLiteral("lblOper"));
    cap->setFixedHeight(30);
    cap->setFont(f12);
    cap->setAutoFillBackground(true);
    Gui::fill(cap, QColor(232, 238, 248));
    ol->addWidget(cap);
    edtUseway = new QPlainTextEdit(pnlOper);
    edtUseway->setObjectName(QStringLiteral("edtUseway"));
    edtUseway->setFont(f12);
    edtUseway->setTabChangesFocus(true);
    ol->addWidget(edtUseway, 1);
    mid->addWidget(pnlOper, 1);
    v->addLayout(mid, 1);

    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("pnlBottom"));
    m_bottom->setFixedHeight(kBarH - 1);
    auto *bottom = new QHBoxLayout(m_bottom);
    bottom->setContentsMargins(10, 4, 12, 4);
    bottom->setSpacing(5);
    auto label = [&](const QString &text) {
        auto *l = new QLabel(text, m_bottom);
        l->setFont(f12);
        bottom->addWidget(l);
    };
    auto place = [&](QComboBox *c, int minW, int maxW) {
        c->setFont(f12);
        c->setFixedHeight(30);
        c->setMinimumWidth(minW);
        c->setMaximumWidth(maxW);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        bottom->addWidget(c, maxW > minW ? 1 : 0);
        bottom->addSpacing(10);
    };
    label(QStringLiteral("天数"));
    cbbDay = combo(QStringLiteral("cbbDay"), dayItems(), m_bottom);
    place(cbbDay, 70, 70);
    label(QStringLiteral("频次"));
    cbbFQ = combo(QStringLiteral("cbbFQ"), fqItems(), m_bottom);
    place(cbbFQ, 110, 110);
    label(QStringLiteral("用法"));
    cbbUseway = combo(QStringLiteral("cbbUseway"), usageItems(), m_bottom);
    place(cbbUseway, 160, 300);
    bottom->addStretch(0);
    lblHint = new QLabel(QStringLiteral("提示：双击穴位名查看穴位说明和图片"), m_bottom);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setStyleSheet(QStringLiteral("color: #7a869a;"));
    bottom->addWidget(lblHint);
    v->addWidget(m_bottom);
    Init();
}

void TOpe_MModFra::Init()
{
    resize(width() > 0 ? width() : 1000, 230);
    place();
}

void TOpe_MModFra::SetHeight(int n)
{
    resize(width(), kRowH * (n + 2) + kBarH + kBarH + (n + 1));
}

void TOpe_MModFra::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    place();
}

bool TOpe_MModFra::eventFilter(QObject *o, QEvent *e)
{
    if (o == sgItem->viewport() && e->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(o, e);
}

void TOpe_MModFra::fitColumns()
{
    // The plan preview shows names and numbers only, at its own widths.
    if (sgItem->isColumnHidden(ColRemark))
        return;
    const int avail = sgItem->viewport()->width();
    if (avail <= 0)
        return;
    // Quantity, unit, prices and remark as wide as their titles and texts, at their usual widths when the
    // names keep room beside them; the names take the rest. So 优惠 and 现价 stay in sight on a small screen
    // and a wide page gives its room to the names.
    const QFontMetrics fm(sgItem->font());
    std::array<int, ColUseway> need{};
    for (int c = 0; c < ColUseway; ++c)
        for (int r = 0; r < sgItem->rowCount(); ++r)
            if (const QTableWidgetItem *it = sgItem->item(r, c))
                need[size_t(c)] = qMax(need[size_t(c)], fm.horizontalAdvance(it->text()) + 14);
    const int leastName = qMin(qMax(need[0], 100), kItemW[0]);
    int usual = 0, tight = 0;
    for (int c = 1; c < ColUseway; ++c) {
        usual += qMax(need[size_t(c)], kItemW[size_t(c)]);
        tight += need[size_t(c)];
    }
    const bool roomy = avail - usual >= leastName;
    for (int c = 1; c < ColUseway; ++c)
        sgItem->setColumnWidth(c, roomy ? qMax(need[size_t(c)], kItemW[size_t(c)]) : need[size_t(c)]);
    sgItem->setColumnWidth(0, qMax(avail - (roomy ? usual : tight), qMin(leastName, 100)));
}

void TOpe_MModFra::place()
{
    // The note goes where it would cover the usage box.
    QLayout *l = m_bottom->layout();
    int rest = l->minimumSize().width();
    if (!lblHint->isHidden())
        rest -= lblHint->sizeHint().width() + l->spacing();
    lblHint->setHidden(width() - 2 < rest + l->spacing() + lblHint->sizeHint().width());
}

// ---------------------------------------------------------------------------------------------
// TOpe_MFrm


TOpe_MFrm::TOpe_MFrm(PrescriptionHost *host, const TDictionary &dict, QWidget *parent)
    : QWidget(parent), m_host(host), m_dict(dict)
{
    setObjectName(QStringLiteral("Ope_MFrm"));
    resize(1100, 700);
    build();
    Init(host ? PageMode::Main : PageMode::Preview);
}

void TOpe_MFrm::build()
{
    Gui::fill(this, QColor(246, 248, 251));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    sb = new QScrollArea(this);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setFrameShape(QFrame::NoFrame);
    sb->setWidgetResizable(false);
    // A steady width for the groups, which are sized to it: the bar does not come and go with them.
    sb->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("sbContent"));
    Gui::fill(m_content, QColor(246, 248, 251));
    sb->setWidget(m_content);
    lay->addWidget(sb, 1);

    // The groups are built as they are first shown (groupFrame): most visits use one or two of the twelve.

    pnlAdjust = new QWidget(this);
    pnlAdjust->setObjectName(QStringLiteral("pnlAdjust"));
    pnlAdjust->setFixedHeight(206);
    Gui::fill(pnlAdjust, Qt::white);
    auto *al = new QVBoxLayout(pnlAdjust);
    al->setContentsMargins(0, 0, 0, 0);
    al->setSpacing(0);
    auto *cap = new QLabel(QStringLiteral("  穴位加减(双击添加到上面方案中)"), pnlAdjust);
    cap->setObjectName(QStringLiteral("lblAdjust"));
    cap->setFixedHeight(30);
    cap->setAutoFillBackground(true);
    Gui::fill(cap, QColor(232, 238, 248));
    al->addWidget(cap);
    sgAdjust = new QTableWidget(2, 4, pnlAdjust);
    sgAdjust->setObjectName(QStringLiteral("sgAdjust"));
    sgAdjust->verticalHeader()->hide();
    sgAdjust->horizontalHeader()->hide();
    sgAdjust->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgAdjust->setSelectionBehavior(QAbstractItemView::SelectRows);
    const int widths[] = {3, 258, 304, 348};
    const char *titles[] = {"", " 症状", " 加配穴位", " 功效"};
    for (int c = 0; c < 4; ++c) {
        sgAdjust->setColumnWidth(c, widths[c]);
        sgAdjust->setItem(0, c, new QTableWidgetItem(QString::fromUtf8(titles[c])));
    }
    al->addWidget(sgAdjust, 1);
    lay->addWidget(pnlAdjust);
    pnlAdjust->hide();
    memAdjust = new QPlainTextEdit(this);
    memAdjust->setObjectName(QStringLiteral("memAdjust"));
    memAdjust->hide();

    pnlLst = new QFrame(this);
    pnlLst->setObjectName(QStringLiteral("pnlLst"));
    pnlLst->setAttribute(Qt::WA_StyledBackground, true);
    pnlLst->setStyleSheet(QStringLiteral("#pnlLst { background: white; border: 1px solid #9ab8e8; }"));
    pnlLst->setGeometry(168, 33, 300, 250);
    lstOpe = new QListWidget(pnlLst);
    lstOpe->setObjectName(QStringLiteral("lstOpe"));
    QFont f12 = font();
    f12.setPointSize(12);
    lstOpe->setFont(f12);
    lstOpe->setGeometry(4, 4, 292, 200);
    pnlCloseSearch = new TPanel(QStringLiteral("pnlCloseSearch"), pnlLst, QStringLiteral("关闭"));
    Gui::makeBlueButton(pnlCloseSearch);
    pnlCloseSearch->setGeometry(100, 212, 100, 30);
    pnlLst->hide();

    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    auto act = [this](const char *name, const QString &text, void (TOpe_MFrm::*slot)()) {
        QAction *a = pm1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
    };
    act("N1", QStringLiteral("添加一组方案"), &TOpe_MFrm::addGroupClick);
    pm1->addSeparator();
    act("N2", QStringLiteral("添加一行"), &TOpe_MFrm::addRowClick);
    pm1->addSeparator();
    act("N3", QStringLiteral("删除"), &TOpe_MFrm::deleteRowClick);
    pm1->addSeparator();
    act("N4", QStringLiteral("全部删除"), &TOpe_MFrm::deleteAllClick);

    connect(pnlCloseSearch, &TPanel::clicked, this, &TOpe_MFrm::pnlCloseSearchClick);
    connect(lstOpe, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *it) { pickLine(lstOpe->row(it)); });
    lstOpe->installEventFilter(this);
    connect(sgAdjust, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row < 1)
            return;
        const QString pts = sgAdjust->item(row, 2) ? sgAdjust->item(row, 2)->text() : QString();
        if (!pts.isEmpty())
            AdjustAcu(pts);
    });
    sb->viewport()->installEventFilter(this);
}

void TOpe_MFrm::wireGroup(TOpe_MModFra *f)
{
    const int idx = f->OpeIdx;
    connect(f->sgItem, &QTableWidget::cellChanged, this, [this, idx](int r, int c) { cellChanged(idx, r, c); });
    connect(f->sgItem, &QTableWidget::customContextMenuRequested, this, [this, f, idx](const QPoint &pos) {
        m_menuGroup = idx;
        sgTMP = f->sgItem;
        pm1->popup(f->sgItem->viewport()->mapToGlobal(pos));
    });
    connect(f->sgItem, &QTableWidget::cellDoubleClicked, this, [this, idx](int r, int) {
        const Group &g = model.group(idx);
        if (r >= 1 && r < g.rows.size() && g.rows[r].hasItem() && windows.get().acuViewer)
            windows.get().acuViewer(g.rows[r][ColItemId]);
    });
    connect(f->sgItem, &QTableWidget::currentCellChanged, this, [this, f](int, int, int, int) { sgTMP = f->sgItem; });
    f->sgItem->installEventFilter(this);
    connect(f->edtTitle, &QLineEdit::textEdited, this, [this, f, idx](const QString &text) {
        // The title is stored with the group's rows (planName): stored rows are written again.
        model.group(idx).title = text;
        model.choiceChanged(model.group(idx));
        edited();
        if (f->edtTitle->hasFocus()) {
            sgTMP = f->sgItem;
            SearchOpe(text, SearchScope::PlansOnly);
            const QPoint p = f->edtTitle->mapTo(this, QPoint(0, f->edtTitle->height()));
            pnlLst->move(p);
        }
    });
    connect(f->edtUseway, &QPlainTextEdit::textChanged, this, [this, f, idx] {
        if (m_syncing)
            return;
        model.group(idx).oper = f->edtUseway->toPlainText();
        model.choiceChanged(model.group(idx));
        edited();
    });
    auto choice = [this, idx, f] {
        if (m_syncing)
            return;
        Group &g = model.group(idx);
        g.days = f->cbbDay->currentText();
        g.fq = f->cbbFQ->currentText();
        g.usage = f->cbbUseway->currentText();
        model.choiceChanged(g);
        edited();
    };
    connect(f->cbbDay, &QComboBox::currentIndexChanged, this, choice);
    connect(f->cbbFQ, &QComboBox::currentIndexChanged, this, choice);
    connect(f->cbbUseway, &QComboBox::currentIndexChanged, this, choice);
    connect(f->pnlAdd, &TPanel::clicked, this, [this] { addGroupClick(); });
    connect(f->pnlAcuLst, &TPanel::clicked, this, [this] {
        if (windows.get().itemTree)
            windows.get().itemTree(*this);
        else
            TMainWinFrm::ShowMessage(kNotInstalled);
    });
    connect(f->pnlBGQZ, &TPanel::clicked, this, [this, idx] {
        if (windows.get().navel)
            windows.get().navel(*this, idx);
        else
            TMainWinFrm::ShowMessage(kNotInstalled);
    });
    f->imgChk1->installEventFilter(this);
    f->imgChk2->installEventFilter(this);
}

void TOpe_MFrm::Init(PageMode mode)
{
    model.Init(mode);
    for (TOpe_MModFra *f : arrOpe_MModFra)
        if (f)
            initFrame(f);
    syncAll();
}

void TOpe_MFrm::initFrame(TOpe_MModFra *f)
{
    f->move(model.isMain() ? 0 : 10, 5);
    f->resize(qMax(600, width() - 30), 230);
    for (int c = 0; c < 8; ++c) {
        auto *it = new QTableWidgetItem(titles().value(c));
        it->setFlags(Qt::ItemIsEnabled);
        it->setBackground(QColor(243, 246, 251));
        f->sgItem->setItem(0, c, it);
    }
}

TOpe_MModFra *TOpe_MFrm::groupFrame(int idx)
{
    TOpe_MModFra *&f = arrOpe_MModFra[size_t(idx)];
    if (f)
        return f;
    f = new TOpe_MModFra(idx, m_content);
    initFrame(f);
    // As a Clear left the groups built before it (not yet wired: the page's current grid stays).
    if (m_cleared)
        f->sgItem->setCurrentCell(1, 0);
    wireGroup(f);
    return f;
}

int TOpe_MFrm::groupOf(const QObject *o) const
{
    for (int i = 1; i <= kGroups; ++i) {
        const TOpe_MModFra *f = arrOpe_MModFra[size_t(i)];
        if (f && (o == f->sgItem || o == f->imgChk1 || o == f->imgChk2 || o == f->edtTitle))
            return i;
    }
    return 0;
}

void TOpe_MFrm::syncRow(int idx, int row)
{
    TOpe_MModFra *f = groupFrame(idx);
    const Group &g = model.group(idx);
    const Row &r = g.rows[row];
    for (int c = 0; c < ColCount; ++c) {
        QTableWidgetItem *it = f->sgItem->item(row, c);
        if (!it) {
            it = new QTableWidgetItem;
            f->sgItem->setItem(row, c, it);
        }
        it->setText(shownCell(r, c));
        Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Paid rows stay as they are; of the others the quantity, remark and operation (and the name of
        // a row not paid by a package) take typing, the prices never.
        if (!r.paid() && editable(r, c))
            fl |= Qt::ItemIsEditable;
        it->setFlags(fl);
        it->setForeground(r.packagePaid() ? Gui::winColor(Gui::kBlue) : QColor(Qt::black));
    }
}

void TOpe_MFrm::syncGroup(int idx)
{
    const Group &g = model.group(idx);
    // A group never shown has nothing on the screen to bring up to date.
    if (!g.visible && !arrOpe_MModFra[size_t(idx)])
        return;
    TOpe_MModFra *f = groupFrame(idx);
    const bool was = m_syncing;
    m_syncing = true;
    f->setVisible(g.visible);
    const bool preview = !model.isMain();
    f->imgChk1->setVisible(preview && !g.checked);
    f->imgChk2->setVisible(preview && g.checked);
    f->pnlAdd->setVisible(g.titleButtons && g.addShown);
    f->pnlBGQZ->setVisible(g.titleButtons && model.isMain());
    f->pnlAcuLst->setVisible(g.titleButtons);
    if (f->edtTitle->text() != g.title)
        f->edtTitle->setText(g.title);
    if (f->edtUseway->toPlainText() != g.oper)
        f->edtUseway->setPlainText(g.oper);
    Gui::showValue(f->cbbDay, g.days);
    Gui::showValue(f->cbbFQ, g.fq);
    Gui::showValue(f->cbbUseway, g.usage);
    f->sgItem->setRowCount(g.rowCount());
    for (int r = 1; r < g.rowCount(); ++r)
        syncRow(idx, r);
    if (preview && g.namedCount() > 0 && !g.hasItemInRow1()) {
        // nothing
    }
    if (preview && g.namedCount() > 0) {
        // A loaded plan shows its points and their numbers only.
        f->sgItem->setColumnWidth(0, 200);
        f->sgItem->setColumnWidth(1, 100);
        for (int c = 2; c < ColUseway; ++c)
            f->sgItem->setColumnHidden(c, true);
    }
    f->fitColumns();
    const int named = g.namedCount();
    f->SetHeight(qMax(named, g.rowCount() - 1));
    f->resize(qMax(600, m_content->width() > 0 ? sb->viewport()->width() - (model.isMain() ? 10 : 20) : width() - 30),
              f->height());
    f->place();
    m_syncing = was;
}

void TOpe_MFrm::syncAll()
{
    for (int i = 1; i <= kGroups; ++i)
        syncGroup(i);
    SetPMPos();
}

void TOpe_MFrm::SetPMPos()
{
    int y = 5;
    int h = 5;
    for (int i = 1; i <= kGroups; ++i) {
        if (!model.group(i).visible)
            continue;
        TOpe_MModFra *f = groupFrame(i);
        f->move(model.isMain() ? 0 : 10, y);
        y += f->height() + 10;
        h = y;
    }
    m_content->resize(qMax(600, sb->viewport()->width()), h + 5);
}

void TOpe_MFrm::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    const int w = qMax(600, sb->viewport()->width() - (model.isMain() ? 10 : 20));
    for (TOpe_MModFra *f : arrOpe_MModFra)
        if (f)
            f->resize(w, f->height());
    SetPMPos();
}

void TOpe_MFrm::cellChanged(int idx, int row, int col)
{
    if (m_syncing || row < 1)
        return;
    Group &g = model.group(idx);
    if (row >= g.rowCount() || col >= ColCount)
        return;
    QTableWidgetItem *it = groupFrame(idx)->sgItem->item(row, col);
    const QString text = it ? it->text() : QString();
    sgTMP = groupFrame(idx)->sgItem;
    const bool search = model.cellEdited(g, row, col, text);
    const bool was = m_syncing;
    m_syncing = true;
    syncRow(idx, row);
    groupFrame(idx)->fitColumns();
    m_syncing = was;
    if (search)
        SearchOpe(text, SearchScope::Everything);
    edited();
}

void TOpe_MFrm::edited()
{
    // Every change of the page's content goes through here. In the consultation's own page the tab's count
    // follows and the consultation marks a saved visit changed and recomputes its total; a plan preview
    // tells nobody.
    if (!model.isMain())
        return;
    computeFeeAndShowCount();
    if (m_host)
        m_host->markChanged();
}

bool TOpe_MFrm::eventFilter(QObject *o, QEvent *e)
{
    if (o == sb->viewport() && e->type() == QEvent::Wheel) {
        auto *we = static_cast<QWheelEvent *>(e);
        QScrollBar *bar = sb->verticalScrollBar();
        const int before = bar->value();
        if (const int dy = we->angleDelta().y())
            bar->setValue(before + (dy > 0 ? -bar->singleStep() : bar->singleStep()) * 3);
        // At the end of the groups the wheel goes on to what holds the page (the consultation scrolls on,
        // down to the last group's bottom).
        if (bar->value() == before)
            we->ignore();
        return true;
    }
    if (o == lstOpe && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            pickLine(lstOpe->currentRow());
            return true;
        }
    }
    const int idx = groupOf(o);
    if (idx > 0) {
        TOpe_MModFra *f = arrOpe_MModFra[size_t(idx)];
        if ((o == f->imgChk1 || o == f->imgChk2) && e->type() == QEvent::MouseButtonRelease) {
            imgChkClick(idx);
            return true;
        }
        if (o == f->sgItem && e->type() == QEvent::KeyPress && model.isMain())
            sgTMP = f->sgItem;
    }
    return QWidget::eventFilter(o, e);
}

void TOpe_MFrm::imgChkClick(int idx)
{
    Group &g = model.group(idx);
    if (g.checked) {
        g.checked = false;
    } else {
        if (m_checkRule && m_checkRule(g)) {
            TMainWinFrm::ShowMessage(kMsgAdded);
            return;
        }
        g.checked = true;
    }
    syncGroup(idx);
}

// ---- search and pick ----

void TOpe_MFrm::SearchOpe(const QString &text, SearchScope scope)
{
    lstOpe->clear();
    m_hits = OpeM::SearchOpe(m_dict.LstHerbPrice, text, scope);
    for (const TAliease &a : m_hits)
        lstOpe->addItem(a.ids.isEmpty() ? a.name : a.name + QStringLiteral("（方案）"));
    if (!m_hits.isEmpty()) {
        lstOpe->setCurrentRow(0);
        pnlLst->show();
        pnlLst->raise();
    }
}

void TOpe_MFrm::pickLine(int line)
{
    if (line < 0 || line >= m_hits.size())
        return;
    const TAliease e = m_hits[line];
    if (!e.ids.isEmpty()) {
        pnlLst->hide();
        GetAcu(e.name);
        return;
    }
    int idx = 0;
    for (int i = 1; i <= kGroups; ++i)
        if (arrOpe_MModFra[size_t(i)] && arrOpe_MModFra[size_t(i)]->sgItem == sgTMP)
            idx = i;
    if (idx == 0)
        idx = 1;
    TOpe_MModFra *f = groupFrame(idx);
    Group &g = model.group(idx);
    int row = f->sgItem->currentRow();
    if (row < 1 || row >= g.rowCount())
        row = g.targetRow();
    if (!model.pick(g, row, e, Clock::today()))
        return;
    pnlLst->hide();
    syncGroup(idx);
    SetPMPos();
    edited();
    // The list had the focus: hidden, it would hand it to the next box (a group's plan name), so the next
    // keys go to the picked row's quantity instead.
    f->sgItem->setCurrentCell(row, ColNum);
    f->sgItem->setFocus();
}

void TOpe_MFrm::pnlCloseSearchClick()
{
    pnlLst->hide();
}

// ---- plans and adjustments ----

void TOpe_MFrm::GetAcu(const QString &planName)
{
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    const auto plan = ReadPlan(*dm, planName);
    if (!plan) {
        TMainWinFrm::ShowMessage(kMsgNotFound);
        return;
    }
    if (windows.get().planPreview)
        windows.get().planPreview(*this, planName, plan->content, plan->ids, plan->adjust);
    else
        TMainWinFrm::ShowMessage(kNotInstalled);
}

void TOpe_MFrm::loadPlan(const QString &name, const QString &ids, const QString &adjust, const QString &content,
                         bool forChild)
{
    const TDictionary &d = m_dict;
    model.loadPlan(name, ids, [&d](const QString &id) { return d.GetHerbPriceById(id, QStringLiteral("3")); },
                   forChild);
    model.planText = content;
    memAdjust->setPlainText(adjust);
    pnlLst->hide();
    syncAll();
    showAdjust();
}

bool TOpe_MFrm::patientIsChild() const
{
    return m_host && childPatient(m_host->visit());
}

void TOpe_MFrm::showAdjust()
{
    const auto lines = AcuPlan::adjustLines(memAdjust->toPlainText());
    sgAdjust->setRowCount(qMax(2, int(lines.size()) + 1));
    for (int r = 1; r < sgAdjust->rowCount(); ++r)
        for (int c = 0; c < 4; ++c)
            sgAdjust->setItem(r, c, new QTableWidgetItem);
    for (int k = 0; k < lines.size(); ++k) {
        sgAdjust->item(k + 1, 1)->setText(lines[k].symptom);
        sgAdjust->item(k + 1, 2)->setText(lines[k].points);
        sgAdjust->item(k + 1, 3)->setText(lines[k].effect);
    }
    pnlAdjust->setVisible(!lines.isEmpty());
}

void TOpe_MFrm::AdjustAcu(const QString &text)
{
    const QString msg = model.AdjustAcu(m_dict.LstHerbPrice, text);
    if (!msg.isEmpty()) {
        TMainWinFrm::ShowMessage(msg);
        return;
    }
    syncAll();
    edited();
}

bool TOpe_MFrm::copyFrom(TOpe_MFrm &preview, const QString &planName)
{
    if (!model.copyChecked(preview.model, planName)) {
        TMainWinFrm::ShowMessage(QStringLiteral("至少选择一组方案"));
        return false;
    }
    syncAll();
    edited();
    return true;
}

bool TOpe_MFrm::addTreeItem(const OpeM::TherapyPlan::TreeItem &item, const QString &aid)
{
    std::optional<Package> pkg;
    if (TDMServer *dm = TDMServer::current(); dm && m_host)
        pkg = GetPackage(*dm, m_host->visit().patId, item.opeId);
    const bool added = model.addTreeItem(item, pkg, Clock::today());
    syncAll();
    edited();
    if (added && pkg && pkg->remaining > 0 && m_host)
        m_host->notePackageItem(aid, item.name);
    return added;
}

bool TOpe_MFrm::AddGroup(const TherapyGroup &group)
{
    const bool added = model.addGroup(group);
    syncAll();
    edited();
    return added;
}

// ---- row menu ----

void TOpe_MFrm::addGroupClick()
{
    model.GetOpe_MModFra(model.isMain());
    syncAll();
}

void TOpe_MFrm::addRowClick()
{
    Group &g = model.group(m_menuGroup);
    g.setRowCount(g.rowCount() + 1);
    syncAll();
}

void TOpe_MFrm::deleteRowClick()
{
    TOpe_MModFra *f = groupFrame(m_menuGroup);
    const QString msg = model.deleteRow(model.group(m_menuGroup), f->sgItem->currentRow());
    if (!msg.isEmpty()) {
        TMainWinFrm::ShowMessage(msg);
        return;
    }
    syncGroup(m_menuGroup);
    edited();
}

void TOpe_MFrm::deleteAllClick()
{
    for (const QString &m : model.deleteAll(model.group(m_menuGroup)))
        TMainWinFrm::ShowMessage(m);
    syncGroup(m_menuGroup);
    groupFrame(m_menuGroup)->sgItem->setCurrentCell(1, 0);
    edited();
}

// ---- the consultation's protocol ----

QList<SqlStatement> TOpe_MFrm::GetSql()
{
    TDMServer *dm = TDMServer::current();
    static const VisitContext none;
    return model.GetSql(PrItems::Visit(m_host ? m_host->visit() : none, Clock::today(), dm ? &dm->cipher() : nullptr));
}

void TOpe_MFrm::SetSaveTag(SaveTag tag)
{
    model.SetSaveTag(tag);
    if (tag == SaveTag::Saved && !model.prno.isEmpty() && m_host) {
        if (TDMServer *dm = TDMServer::current())
            if (auto ids = OpeM::storedRowIds(*dm, m_host->visit().outpatNum, model.prno))
                model.attachRowIds(*ids);
    }
    syncAll();
}

void TOpe_MFrm::Clear()
{
    model.Clear();
    memAdjust->clear();
    pnlAdjust->hide();
    pnlLst->hide();
    syncAll();
    m_cleared = true;
    for (TOpe_MModFra *f : arrOpe_MModFra)
        if (f)
            f->sgItem->setCurrentCell(1, 0);
    if (model.isMain())
        computeFeeAndShowCount();
}

void TOpe_MFrm::Clear_1()
{
    model.Clear_1();
    syncAll();
}

double TOpe_MFrm::computeFeeAndShowCount()
{
    int n = 0;
    const double fee = model.CalaFee(&n);
    if (m_host && model.isMain())
        m_host->setTabCount(EditorSlot::Therapy, n);
    return fee;
}

void TOpe_MFrm::SetOpe(const StoredItem &row)
{
    model.SetOpe(row, m_host ? m_host->visit().outpatNum : QString());
    syncAll();
    computeFeeAndShowCount();
}

void TOpe_MFrm::SetOpe_MModFraPnlAdd()
{
    model.SetOpe_MModFraPnlAdd();
    syncAll();
}

void TOpe_MFrm::pnlPRTClick()
{
    QList<TPerFood> blocks;
    for (int i = 1; i <= kGroups; ++i) {
        const Group &g = model.group(i);
        if (!g.visible || g.rows.size() < 2 || !g.rows[1].named())
            continue;
        TPerFood b;
        b.PreName = g.title;
        b.FoodHer = g.names().join(QStringLiteral("、")) + QStringLiteral(" × ") + QStringLiteral("1次");
        b.Useway = g.usage + QStringLiteral("，") + g.fq + QStringLiteral("，共") + g.days + QStringLiteral("天");
        blocks << b;
    }
    if (printHook.get())
        printHook.get()(blocks, computeFeeAndShowCount());
    else
        TMainWinFrm::ShowMessage(kNotInstalled);
}
