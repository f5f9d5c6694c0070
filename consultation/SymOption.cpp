#include "consultation/SymOption.h"

#include "core/Icons.h"
#include "core/Panel.h"
#include "core/UDMServer.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace {
constexpr int kMaxChips = 150;
const QColor kBorder = Gui::winColor(13487049);
} // namespace

// ---------------------------------------------------------------------------------------------

TOptionSelSymFra::TOptionSelSymFra(const QString &name, QWidget *parent) : TSelSymFra(name, parent)
{
    setCursor(Qt::PointingHandCursor);
    imgHelp->installEventFilter(this);
    // The name passes its clicks to the chip: one pick per click.
    lblName->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor TOptionSelSymFra::pickedColor()
{
    return Gui::winColor(13158600);
}

QColor TOptionSelSymFra::unpickedColor()
{
    return Gui::winColor(15197668);
}

void TOptionSelSymFra::setPicked(bool on)
{
    m_picked = on;
    update();
}

void TOptionSelSymFra::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = m_picked ? pickedColor() : unpickedColor();
    p.setPen(QPen(m_picked ? QColor(150, 155, 165) : fill.darker(108), 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

void TOptionSelSymFra::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint at = e->position().toPoint();
    QWidget *icon = childAt(at);
    const bool onIcon = icon == imgAdd || icon == imgAdd1 || icon == imgHelp || icon == imgYF;
    if (e->button() == Qt::LeftButton && rect().contains(at) && !onIcon)
        emit pickClicked();
    e->accept();
}

bool TOptionSelSymFra::eventFilter(QObject *o, QEvent *e)
{
    if (o == imgHelp && e->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        emit tongueClicked();
        return true;
    }
    return TSelSymFra::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------------

TSymOptionFrm::TSymOptionFrm(bool hint, QWidget *parent) : QWidget(parent), m_hint(hint)
{
    setObjectName(hint ? QStringLiteral("SymOptionFrm") : QStringLiteral("SymOptionPage"));
    if (hint) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        resize(700, 600);
    }
    Gui::fill(this, Qt::white);
    pnlTitle = new QWidget(this);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    Gui::fill(pnlTitle, Gui::winColor(16447477));
    lblTitle = new QLabel(QStringLiteral("问诊提示"), pnlTitle);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont tf = lblTitle->font();
    tf.setPointSize(12);
    lblTitle->setFont(tf);
    lblTitle->installEventFilter(this);
    pnlTitle->installEventFilter(this);
    imgClose = new TPanel(QStringLiteral("imgClose"), pnlTitle);
    imgClose->setPixmap(Gui::tinted(Gui::icon(QStringLiteral("edit-delete-remove")), 16, QColor(60, 60, 60)));
    imgClose->setAlignment(Qt::AlignCenter);
    imgClose->setCursor(Qt::PointingHandCursor);
    connect(imgClose, &TPanel::clicked, this, &QWidget::hide);

    cbSelSym = new QScrollArea(this);
    cbSelSym->setObjectName(QStringLiteral("cbSelSym"));
    cbSelSym->setFrameShape(QFrame::NoFrame);
    cbSelSym->setWidgetResizable(false);
    cbSelSym->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cbSelSym->viewport()->installEventFilter(this);
    content = new QWidget;
    Gui::fill(content, Qt::white);
    cbSelSym->setWidget(content);
    for (int i = 0; i < 20; ++i) {
        auto *l = new QLabel(content);
        l->setObjectName(QStringLiteral("lblSelSymTitle%1").arg(i + 1));
        QFont f = l->font();
        f.setPointSize(11);
        f.setBold(true);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Gui::winColor(8404992));
        l->setPalette(p);
        l->hide();
        arrLblSelSym[size_t(i)] = l;
    }

    pnlChk = new QWidget(this);
    pnlChk->setObjectName(QStringLiteral("pnlChk"));
    Gui::fill(pnlChk, Gui::winColor(16447477));
    chk = new QCheckBox(QStringLiteral("舌脉数据排在前面"), pnlChk);
    chk->setObjectName(QStringLiteral("chk"));
    connect(chk, &QCheckBox::clicked, this, &TSymOptionFrm::chkMouseUp);

    for (QWidget **w : {&pnlLeft, &pnlRight, &pnlTop, &pnlBtm}) {
        *w = new QWidget(this);
        Gui::fill(*w, kBorder);
    }
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlBtm->setObjectName(QStringLiteral("pnlBtm"));

    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setSingleShot(true);
    tmr1->setInterval(10);
    connect(tmr1, &QTimer::timeout, this, &TSymOptionFrm::tmr1Timer);

    for (QWidget *w : {pnlTitle, pnlChk, pnlLeft, pnlRight, pnlTop, pnlBtm})
        w->setVisible(m_hint);
}

void TSymOptionFrm::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    const int w = width(), h = height();
    const int top = m_hint ? 40 : 0;
    const int chkH = m_hint ? 36 : 0;
    const int b = m_hint ? 1 : 0;
    pnlTitle->setGeometry(b, b, w - 2 * b, 40 - b);
    lblTitle->setGeometry(12, 0, w - 60, 40 - b);
    imgClose->setGeometry(pnlTitle->width() - 40, 0, 40, pnlTitle->height());
    cbSelSym->setGeometry(b, top, w - 2 * b, h - top - chkH - b);
    pnlChk->setGeometry(b, h - chkH - b, w - 2 * b, chkH);
    chk->setGeometry(12, 0, 300, chkH);
    pnlLeft->setGeometry(0, 0, 1, h);
    pnlRight->setGeometry(w - 1, 0, 1, h);
    pnlTop->setGeometry(0, 0, w, 1);
    pnlBtm->setGeometry(0, h - 1, w, 1);
    finishLayout();
}

void TSymOptionFrm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    Gui::setRoundMask(this, Gui::roundRegion(0, 0, width(), height(), 5));
}

bool TSymOptionFrm::eventFilter(QObject *o, QEvent *e)
{
    if ((o == pnlTitle || o == lblTitle) && e->type() == QEvent::MouseButtonPress && m_hint) {
        Gui::startDrag(this, static_cast<QMouseEvent *>(e)->globalPosition().toPoint());
        return true;
    }
    if (cbSelSym && o == cbSelSym->viewport() && e->type() == QEvent::Wheel) {
        // One line per notch; down for a negative delta.
        QScrollBar *bar = cbSelSym->verticalScrollBar();
        const int d = static_cast<QWheelEvent *>(e)->angleDelta().y();
        bar->setValue(bar->value() + (d < 0 ? bar->singleStep() : -bar->singleStep()));
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void TSymOptionFrm::Init()
{
    imgClose->setAlignment(Qt::AlignCenter);
    for (QLabel *l : arrLblSelSym)
        l->hide();
}

void TSymOptionFrm::CreateSelSym(int C)
{
    if (!ArrSelSym.isEmpty())
        return;
    const int n = std::min(C, kMaxChips);
    for (int i = 0; i < n; ++i) {
        auto *chip = new TOptionSelSymFra(QStringLiteral("SelSymFra_%1").arg(i + 1), content);
        chip->move(10, 10);
        chip->hide();
        bind(chip);
        ArrSelSym << chip;
    }
}

void TSymOptionFrm::bind(TOptionSelSymFra *chip)
{
    connect(chip, &TOptionSelSymFra::pickClicked, this, [this, chip] {
        if (onPick)
            onPick(chip);
    });
    connect(chip, &TSelSymFra::hintClicked, this, [this, chip] {
        if (onHint)
            onHint(chip);
    });
    connect(chip, &TOptionSelSymFra::tongueClicked, this, [this, chip] {
        if (onTongue)
            onTongue(chip);
    });
}

int TSymOptionFrm::GetCount(const QString &cls)
{
    if (cls == OptionLogic::kMinorExam)
        return 70;
    TDMServer *dm = TDMServer::current();
    const auto n = dm ? OptionLogic::CountClass(*dm, cls) : std::nullopt;
    return n ? *n : kMaxChips;
}

void TSymOptionFrm::reset()
{
    for (QLabel *l : arrLblSelSym) {
        l->clear();
        l->hide();
    }
    for (TOptionSelSymFra *c : ArrSelSym) {
        c->row = {};
        c->setChip(Chips::Chip{}, false);
        c->imgAdd->hide();
        c->imgHelp->hide();
        c->setPicked(false);
        c->hide();
    }
    m_titles = 0;
    m_lastTitle = nullptr;
    m_prev = nullptr;
    m_sectionStart = true;
    m_bottom = 0;
    cbSelSym->verticalScrollBar()->setValue(0);
}

int TSymOptionFrm::flowWidth() const
{
    // A page not laid out yet takes its parent's width.
    const int w = std::max(width(), parentWidget() && !m_hint ? parentWidget()->width() : 0);
    return m_hint ? cbSelSym->viewport()->width() : w;
}

void TSymOptionFrm::SetSelSym(TOptionSelSymFra *chip, const OptionLogic::OptionRow &row, int top, int left)
{
    chip->row = row;
    chip->show();
    chip->move(left, top);
    Chips::Chip c;
    c.id = QString::number(row.symId);
    c.caption = row.name;
    c.childTag = row.childTag;
    c.classId = row.classId;
    c.gender = row.gender;
    c.mutex = row.mutex;
    chip->setChip(c, false);
    chip->imgHelp->setVisible(row.classId == FindingClass::Tongue && row.tongTag == kFlagSet);
    chip->SetWidth();
}

void TSymOptionFrm::layoutRows(const QList<OptionLogic::OptionRow> &rows)
{
    const int g = gap();
    for (const OptionLogic::OptionRow &r : rows) {
        if (r.isTitle()) {
            if (m_titles >= int(arrLblSelSym.size()))
                continue;
            QLabel *l = arrLblSelSym[size_t(m_titles++)];
            l->setText(r.title);
            l->adjustSize();
            l->move(10, m_prev ? m_prev->y() + m_prev->height() + 10 : (m_lastTitle ? m_bottom + 10 : 10));
            l->show();
            m_lastTitle = l;
            m_sectionStart = true;
            m_bottom = std::max(m_bottom, l->y() + l->height());
            continue;
        }
        TOptionSelSymFra *chip = nullptr;
        for (TOptionSelSymFra *c : ArrSelSym)
            if (c->isHidden()) {
                chip = c;
                break;
            }
        if (!chip)
            break;
        if (m_sectionStart) {
            const int left = m_lastTitle ? m_lastTitle->x() : 10;
            const int top = m_lastTitle ? m_lastTitle->y() + m_lastTitle->height() + g : 10;
            SetSelSym(chip, r, top, left);
            if (m_hint)
                chip->imgAdd->hide();
            m_sectionStart = false;
        } else {
            SetSelSym(chip, r, m_prev->y(), m_prev->x() + m_prev->width() + g);
            if (chip->x() + chip->width() + 20 > flowWidth())
                chip->move(10, m_prev->y() + m_prev->height() + g);
        }
        m_prev = chip;
        m_bottom = std::max(m_bottom, chip->y() + chip->height());
    }
}

void TSymOptionFrm::finishLayout()
{
    int right = 0;
    for (TOptionSelSymFra *c : ArrSelSym)
        if (!c->isHidden())
            right = std::max(right, c->x() + c->width() + 10);
    const int w = std::max(right, cbSelSym->width() - cbSelSym->verticalScrollBar()->sizeHint().width());
    content->resize(w, std::max(m_bottom + 15, 10));
}

void TSymOptionFrm::GetSymptom(const QString &cls)
{
    className = cls;
    reset();
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    const QString sex = patientSexCode ? patientSexCode() : QStringLiteral("2");
    const auto rows = OptionLogic::ReadClass(*dm, cls, sex);
    if (rows)
        layoutRows(*rows);
    finishLayout();
}

void TSymOptionFrm::GetSymptomHint(const QString &title, const QString &fid, const QString &tbl)
{
    reset();
    lblTitle->setText(QStringLiteral("【") + title + QStringLiteral("】问诊提示"));
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    const auto a = OptionLogic::ReadTongueAndPulse(*dm);
    const auto b = OptionLogic::ReadFollowUp(*dm, tbl, fid);
    const QList<OptionLogic::OptionRow> la = a ? *a : QList<OptionLogic::OptionRow>();
    const QList<OptionLogic::OptionRow> lb = b ? *b : QList<OptionLogic::OptionRow>();
    if (chk->isChecked()) {
        layoutRows(la);
        layoutRows(lb);
    } else {
        layoutRows(lb);
        layoutRows(la);
    }
    finishLayout();
}

void TSymOptionFrm::tmr1Timer()
{
    tmr1->stop();
    Init();
    GetSymptom(className);
}

void TSymOptionFrm::chkMouseUp()
{
    GetSymptomHint(gtitle, gId, gTbl);
}

TOptionSelSymFra *TSymOptionFrm::chipById(const QString &id) const
{
    for (TOptionSelSymFra *c : ArrSelSym)
        if (!c->isHidden() && QString::number(c->row.symId) == id)
            return c;
    return nullptr;
}

int TSymOptionFrm::shownChips() const
{
    int n = 0;
    for (TOptionSelSymFra *c : ArrSelSym)
        n += c->isHidden() ? 0 : 1;
    return n;
}

void TSymOptionFrm::keyPressEvent(QKeyEvent *e)
{
    if (m_hint && e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(e);
}
