/*
 * Draws the consultation's results: rounded panels that act as buttons, a syndrome card with up to
 * three linked formulas, a one-line proposal row, and a shared window for medication cautions.
 * TRoundPanel turns mouse events into clicked, entered and left, which the card and the row use
 * for hover colours and clicks. Both are reusable: Clear empties and hides them, a set method
 * fills and shows them, and Clear has to come first because a set method leaves alone what the new
 * data lacks. Event filters catch clicks on child labels, and the caution icons open the window
 * from tabooFrm.
 */
#include "consultation/diseaseFra.h"

#include "core/Icons.h"
#include "core/Panel.h"
#include "core/Shell.h"
#include "core/UDMServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextEdit>

namespace {
const QColor kCard(245, 245, 245);
const QColor kCardHover(226, 226, 226);
const QColor kLink(233, 233, 233);
const QColor kLinkHover(181, 181, 181);
const QColor kText(22, 25, 31);
constexpr int kCardWidth = 400;

QLabel *text(QWidget *parent, const char *name, const QString &caption, int pointSize)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setPointSize(pointSize);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kText);
    l->setPalette(p);
    return l;
}

QLabel *picture(QWidget *parent, const QString &name, const QPixmap &pm, int size, const QString &hint)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setPixmap(pm);
    l->resize(size, size);
    l->setToolTip(hint);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

bool leftRelease(QEvent *e)
{
    return e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton;
}
} // namespace

// ---------------------------------------------------------------------------------------------

TRoundPanel::TRoundPanel(QWidget *parent, int radius) : QFrame(parent), m_color(Qt::white), m_radius(radius)
{
    setAttribute(Qt::WA_Hover);
}

void TRoundPanel::setColor(const QColor &c)
{
    m_color = c;
    update();
}

void TRoundPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

// Counts as a click only when the left button is let go inside the panel, so dragging off it
// before the release cancels the click.
void TRoundPanel::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
    QFrame::mouseReleaseEvent(e);
}

void TRoundPanel::enterEvent(QEnterEvent *e)
{
    emit entered();
    QFrame::enterEvent(e);
}

void TRoundPanel::leaveEvent(QEvent *e)
{
    emit left();
    QFrame::leaveEvent(e);
}

// ---------------------------------------------------------------------------------------------
// TDiseaseItemFra

TDiseaseItemFra::TDiseaseItemFra(const QString &name, QWidget *parent) : TRoundPanel(parent, 10)
{
    setObjectName(name);
    setColor(kCard);
    // Qt holds back the resize event of a widget not yet shown, so resizeEvent and placeParts do
    // not run here, before the parts they move exist.
    resize(kCardWidth, 200);
    lblSynTitle = text(this, "lblSynTitle", QStringLiteral("辩证："), 12);
    lblSyn = text(this, "lblSyn", QString(), 12);
    QFont bold = lblSyn->font();
    bold.setBold(true);
    lblSyn->setFont(bold);
    imgHelp = picture(this, QStringLiteral("imgHelp"), Gui::iconPixmap(QStringLiteral("help-contents"), 18), 18,
                      QStringLiteral("查看解释"));
    imgHelp->installEventFilter(this);
    pnlPre1 = new TRoundPanel(this, 5);
    pnlPre1->setObjectName(QStringLiteral("pnlPre1"));
    pnlPre1->setColor(QColor(222, 225, 230));
    // The bar is a child of its track, so Qt clips it there: a BarWidth of 60 colours 60 of the
    // track's 100 pixels.
    pnlPer = new TRoundPanel(pnlPre1, 5);
    pnlPer->setObjectName(QStringLiteral("pnlPer"));
    static_cast<TRoundPanel *>(pnlPer)->setColor(Gui::winColor(Gui::kBlue));
    lblTreTitle = text(this, "lblTreTitle", QStringLiteral("治法："), 12);
    lblTre = text(this, "lblTre", QString(), 12);
    lblPreTitle = text(this, "lblPreTitle", QStringLiteral("方剂："), 12);
    for (int k = 0; k < 3; ++k) {
        auto *pnl = new TRoundPanel(this, 5);
        pnl->setObjectName(QStringLiteral("pnlL%1").arg(k + 1));
        pnl->setColor(kLink);
        pnl->setCursor(Qt::PointingHandCursor);
        auto *lbl = text(pnl, "", QString(), 12);
        lbl->setObjectName(QStringLiteral("lblPre%1").arg(k + 1));
        lbl->setCursor(Qt::PointingHandCursor);
        auto *tab = picture(pnl, QStringLiteral("imgTaboo%1").arg(k + 1), Gui::iconPixmap(QStringLiteral("dialog-warning"), 18),
                            18, QStringLiteral("点击查看注意事情"));
        auto *cur = picture(pnl, QStringLiteral("imgCur%1").arg(k + 1), Gui::iconPixmap(QStringLiteral("go-next"), 16), 16,
                            QString());
        for (QObject *o : {static_cast<QObject *>(lbl), static_cast<QObject *>(tab), static_cast<QObject *>(cur)})
            o->installEventFilter(this);
        connect(pnl, &TRoundPanel::clicked, this, [this, k] { emit linkClicked(k); });
        connect(pnl, &TRoundPanel::entered, pnl, [pnl] { pnl->setColor(kLinkHover); });
        connect(pnl, &TRoundPanel::left, pnl, [pnl] { pnl->setColor(kLink); });
        pnlL[size_t(k)] = pnl;
        lblPre[size_t(k)] = lbl;
        imgTaboo[size_t(k)] = tab;
        imgCur[size_t(k)] = cur;
    }
    // Moving onto a child such as a link does not count as leaving the card, so the card keeps its
    // hover colour while the link shows its own.
    connect(this, &TRoundPanel::entered, this, [this] { setColor(kCardHover); });
    connect(this, &TRoundPanel::left, this, [this] { setColor(kCard); });
    Init();
    Clear();
}

// Calls placeParts itself because resizing a hidden card brings no event yet. At 400 pixels wide
// the third link ends at 156 + 35 = 191, so the height becomes 201.
void TDiseaseItemFra::Init()
{
    resize(kCardWidth, height());
    placeParts();
    resize(kCardWidth, pnlL[2]->y() + pnlL[2]->height() + 10);
    SetPnlRgn();
}

// Works from the width alone. At 400 pixels the bar starts at 290, the syndrome name gets at most
// 290 - 30 - 65 = 195, and the links are 325 wide at y 80, 118 and 156.
void TDiseaseItemFra::placeParts()
{
    // Everything follows the card's width: a narrow result column narrows the card, nothing is cut.
    const int w = width();
    const int top = 10;
    lblSynTitle->setGeometry(10, top, 55, 26);
    lblSyn->move(65, top);
    pnlPre1->setGeometry(w - 10 - 100, top + 8, 100, 10);
    lblSyn->resize(std::max(0, std::min(lblSyn->sizeHint().width(), pnlPre1->x() - 30 - 65)), 26);
    imgHelp->move(lblSyn->x() + lblSyn->width() + 5, lblSyn->y() + (26 - imgHelp->height()) / 2);
    lblTreTitle->setGeometry(10, top + 35, 55, 26);
    lblTre->setGeometry(65, top + 35, w - 75, 26);
    lblPreTitle->setGeometry(10, top + 74, 55, 26);
    const int linkW = std::min(325, w - 75);
    int y = top + 70;
    for (int k = 0; k < 3; ++k) {
        TRoundPanel *pnl = pnlL[size_t(k)];
        pnl->setGeometry(65, y, linkW, 35);
        // Placed from the right edge inwards: in a 325 pixel link the arrow (16) sits at 304, the
        // warning (18) at 281, and the name gets 281 - 15 = 266. The warning's space is kept even
        // while it is hidden.
        imgCur[size_t(k)]->move(linkW - 5 - imgCur[size_t(k)]->width(), (35 - imgCur[size_t(k)]->height()) / 2);
        imgTaboo[size_t(k)]->move(imgCur[size_t(k)]->x() - 5 - imgTaboo[size_t(k)]->width(),
                                  (35 - imgTaboo[size_t(k)]->height()) / 2);
        lblPre[size_t(k)]->setGeometry(10, 0, std::max(0, imgTaboo[size_t(k)]->x() - 15), 35);
        y += 35 + 3;
    }
}

void TDiseaseItemFra::resizeEvent(QResizeEvent *e)
{
    TRoundPanel::resizeEvent(e);
    placeParts();
}

void TDiseaseItemFra::SetPnlRgn()
{
    // Rounded corners are painted (TRoundPanel); no window region is needed.
    update();
}

// Returns the card to its empty state. Id 0 stands for no syndrome and also turns off the click on
// the help icon. The links are hidden one by one because setCard shows only those the new card
// has.
void TDiseaseItemFra::Clear()
{
    Id = 0;
    FromType = -1;
    hide();
    lblSyn->clear();
    lblTre->clear();
    for (int k = 0; k < 3; ++k) {
        lblPre[size_t(k)]->clear();
        m_linkIds[size_t(k)].clear();
        imgTaboo[size_t(k)]->hide();
        pnlL[size_t(k)]->hide();
    }
    Pre.clear();
    Tre.clear();
    AcuId.clear();
    SymIds.clear();
    Syn.clear();
    SynId = QStringLiteral("0");
    taboo1.clear();
    taboo2.clear();
    taboo3.clear();
    pnlPer->resize(0, pnlPer->height());
    m_card = {};
}

// A link missing from the new data is skipped, so its row stays as Clear left it. Texts and links
// have to be set before SetHight, which measures the links shown.
void TDiseaseItemFra::setCard(const AiRun::SynCard &card)
{
    m_card = card;
    show();
    pnlPer->resize(card.BarWidth, pnlPre1->height());
    lblSyn->setText(card.Caption);
    // Repeats the sizing of placeParts, because a new caption alone causes no resize event. A
    // caption 120 pixels wide puts the help icon at 65 + 120 + 5 = 190.
    lblSyn->resize(std::max(0, std::min(lblSyn->sizeHint().width(), pnlPre1->x() - 30 - 65)), 26);
    imgHelp->move(lblSyn->x() + lblSyn->width() + 5, lblSyn->y() + (26 - imgHelp->height()) / 2);
    Id = card.Id;
    Tre = card.Tre;
    lblTre->setText(card.Tre);
    Pre = card.Pre;
    SymIds = card.SymIds;
    AcuId = card.AcuId;
    FromType = card.FromType;
    ModPreId = card.ModPreId;
    QString *taboos[] = {&taboo1, &taboo2, &taboo3};
    for (int k = 0; k < 3; ++k) {
        const auto &link = card.Links[size_t(k)];
        if (!link)
            continue;
        m_linkIds[size_t(k)] = link->id;
        lblPre[size_t(k)]->setText(link->name);
        pnlL[size_t(k)]->show();
        *taboos[k] = link->taboo;
        imgTaboo[size_t(k)]->setVisible(!link->taboo.isEmpty());
    }
    SetHight();
}

// Ends the card 20 pixels below the last shown link, or below the treatment line when there is
// none: one link gives 115 + 20 = 135, none gives 71 + 20 = 91.
void TDiseaseItemFra::SetHight()
{
    int bottom = lblTre->y() + lblTre->height();
    for (TRoundPanel *p : pnlL)
        if (!p->isHidden())
            bottom = p->y() + p->height();
    resize(width(), bottom + 20);
}

QString TDiseaseItemFra::taboo(int k) const
{
    return k == 0 ? taboo1 : k == 1 ? taboo2 : taboo3;
}

void TDiseaseItemFra::imgHelpClick()
{
    TDMServer *dm = TDMServer::current();
    const QString site = dm ? dm->knowledgeSite() : QString();
    if (site.isEmpty() || Id == 0)
        return;
    Shell::openUrl(QUrl(site + QStringLiteral("/syn/") + QString::number(Id) + QStringLiteral(".html")));
}

void TDiseaseItemFra::imgTabooClick(int k)
{
    tabooFrm()->showLines(taboo(k));
}

// Returning true ends the event. Otherwise a release on a link's label would go on to its panel,
// whose clicked would send linkClicked a second time. Presses and other events pass through.
bool TDiseaseItemFra::eventFilter(QObject *o, QEvent *e)
{
    if (leftRelease(e)) {
        if (o == imgHelp) {
            imgHelpClick();
            return true;
        }
        for (int k = 0; k < 3; ++k) {
            if (o == imgTaboo[size_t(k)]) {
                imgTabooClick(k);
                return true;
            }
            if (o == lblPre[size_t(k)] || o == imgCur[size_t(k)]) {
                emit linkClicked(k);
                return true;
            }
        }
    }
    return TRoundPanel::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------------
// TPreNameFrame

TPreNameFrame::TPreNameFrame(const QString &name, QWidget *parent) : TRoundPanel(parent, 5)
{
    setObjectName(name);
    setColor(kCard);
    setCursor(Qt::PointingHandCursor);
    resize(kCardWidth, 40);
    lblName = text(this, "lblName", QString(), 12);
    lblScore = text(this, "lblScore", QString(), 12);
    lblHerCount = text(this, "lblHerCount", QString(), 10);
    lblHerCount->hide();
    lblHint = text(this, "lblHint", QString(), 10);
    lblHint->hide();
    chk = new QCheckBox(this);
    chk->setObjectName(QStringLiteral("chk"));
    chk->hide();
    imgCurr = picture(this, QStringLiteral("imgCurr"), Gui::iconPixmap(QStringLiteral("go-next"), 16), 16, QString());
    imgTaboo = picture(this, QStringLiteral("imgTaboo"), Gui::iconPixmap(QStringLiteral("dialog-warning"), 18), 18,
                       QStringLiteral("点击查看注意事情"));
    imgTaboo->hide();
    imgTaboo->installEventFilter(this);
    // These labels let the mouse through, so a click on them reaches the row and emits clicked.
    // The caution icon is left out because it has an action of its own.
    for (QLabel *l : {lblName, lblScore, imgCurr})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &TRoundPanel::entered, this, [this] { setColor(kLinkHover); });
    connect(this, &TRoundPanel::left, this, [this] { setColor(kCard); });
    Init();
    Clear();
}

// Keeps the current width, restores the resting colour and lays the row out. The set methods call
// it last, because place depends on the texts and on whether the caution icon is shown.
void TPreNameFrame::Init()
{
    resize(width(), 40);
    setColor(kCard);
    place();
}

// Fills the row from the right: arrow, score if any, caution icon if shown, and the name takes the
// rest but at least 50. A 400 pixel row with an icon and no score has the arrow at 379, the icon
// at 356 and a name 356 - 15 = 341 wide.
void TPreNameFrame::place()
{
    imgCurr->move(width() - 5 - imgCurr->width(), (height() - imgCurr->height()) / 2);
    lblScore->adjustSize();
    lblScore->move(imgCurr->x() - 5 - lblScore->width(), (height() - lblScore->height()) / 2);
    int right = lblScore->text().isEmpty() ? imgCurr->x() : lblScore->x();
    if (!imgTaboo->isHidden()) {
        imgTaboo->move(right - 5 - imgTaboo->width(), (height() - imgTaboo->height()) / 2);
        right = imgTaboo->x();
    }
    lblHint->move(10, 2);
    lblName->setGeometry(10, 0, std::max(50, right - 15), height());
}

void TPreNameFrame::resizeEvent(QResizeEvent *e)
{
    TRoundPanel::resizeEvent(e);
    place();
}

void TPreNameFrame::Clear()
{
    lblName->clear();
    lblScore->clear();
    lblHerCount->clear();
    SynId = QStringLiteral("0");
    Id = QStringLiteral("0");
    FromType = 0;
    PrSelf = 0;
    taboo.clear();
    imgTaboo->hide();
    m_row = {};
    m_acu = {};
    hide();
}

// Does not touch lblScore, so a score set by setAcu stays unless Clear ran in between.
void TPreNameFrame::setProposal(const AiRun::PreRow &row)
{
    m_row = row;
    Id = row.Id;
    SynId = row.SynId;
    Syn = row.Syn;
    Tre = row.Tre;
    Pre = row.Pre;
    PreSub = row.PreSub;
    HerIds = row.HerIds;
    HerIdsSub = row.HerIdsSub;
    PrSelf = row.PrSelf;
    acuIds = row.acuIds;
    Useway = row.Useway;
    FromType = row.FromType;
    taboo = row.taboo;
    show();
    lblName->setText(row.Caption);
    lblName->setToolTip(row.Tre.isEmpty() ? row.Caption : row.Caption + QStringLiteral("\n治法：") + row.Tre);
    QPalette p = lblName->palette();
    p.setColor(QPalette::WindowText, row.ownColour ? QColor(0, 128, 255) : QColor(Qt::black));
    lblName->setPalette(p);
    imgTaboo->setVisible(!taboo.isEmpty());
    Init();
}

void TPreNameFrame::setAcu(const AiRun::AcuRow &row)
{
    m_acu = row;
    Id = row.Id;
    acuIds = row.acuIds;
    show();
    lblName->setText(row.Caption);
    lblScore->setText(row.Score);
    Init();
}

void TPreNameFrame::imgTabooClick()
{
    tabooFrm()->showLines(taboo);
}

// Consuming the release keeps it from reaching the row beneath, which would otherwise emit clicked
// as well.
bool TPreNameFrame::eventFilter(QObject *o, QEvent *e)
{
    if (o == imgTaboo && leftRelease(e)) {
        imgTabooClick();
        return true;
    }
    return TRoundPanel::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------------
// TTabooFrm

TTabooFrm::TTabooFrm(QWidget *parent) : TBaseFrm(parent, QStringLiteral("用药注意事项"))
{
    setObjectName(QStringLiteral("TabooFrm"));
    resize(420, 320);
    layoutFrame();
    edtTaboo = new QTextEdit(pnlBaseCenter);
    edtTaboo->setObjectName(QStringLiteral("edtTaboo"));
    edtTaboo->setReadOnly(true);
    edtTaboo->setFrameShape(QFrame::NoFrame);
    QFont f = edtTaboo->font();
    f.setPointSize(11);
    edtTaboo->setFont(f);
    edtTaboo->setGeometry(10, 10, width() - 25, height() - 45 - 23);
}

void TTabooFrm::showLines(const QString &taboo)
{
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect a = s->availableGeometry();
        // Puts the window at the right edge of the free screen area and not above its top. On an
        // area of 1920 by 1040 at 0, 0 a window of 420 by 320 goes to x 1919 - 420 - 5 = 1494 and
        // y 360.
        move(a.right() - width() - 5, y() < a.top() ? a.top() : std::max(a.top(), (a.height() - height()) / 2));
    }
    show();
    raise();
    edtTaboo->clear();
    for (const QString &line : AiRun::TabooLines(taboo))
        edtTaboo->append(line);
}

void TTabooFrm::imgCloseClick()
{
    close();
}

// Cards and rows share this one window. The QPointer turns null when the window is deleted, for
// instance together with its parent, and the next call then makes a new one.
TTabooFrm *tabooFrm()
{
    static QPointer<TTabooFrm> frm;
    if (!frm)
        frm = new TTabooFrm(QApplication::activeWindow());
    return frm;
}
