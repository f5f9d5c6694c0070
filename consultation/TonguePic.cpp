#include "consultation/TonguePic.h"

#include "consultation/TongueLogic.h"
#include "core/AppSetup.h"
#include "core/Panel.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace {
QPixmap load(const QString &file)
{
    QImageReader r(file);
    r.setAutoTransform(true);
    return QPixmap::fromImage(r.read());
}
} // namespace

// ---------------------------------------------------------------------------------------------

TTonguePicFrm::TTonguePicFrm(QWidget *parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("TonguePicFrm"));
    resize(400, 368);
    layoutFrame();
    img1 = new QLabel(pnlBaseCenter);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setScaledContents(true);
    img1->resize(315, 259);
    lblNone = new QLabel(QStringLiteral("暂无舌象图片"), pnlBaseCenter);
    lblNone->setObjectName(QStringLiteral("lblNone"));
    lblNone->setAlignment(Qt::AlignCenter);
    QPalette p = lblNone->palette();
    p.setColor(QPalette::WindowText, QColor(140, 140, 140));
    lblNone->setPalette(p);
    lblNone->hide();
}

void TTonguePicFrm::open(const QString &tongue)
{
    Tongue = tongue;
    setTitle(tongue);
    img1->setToolTip(tongue);
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    show();
    raise();
    pnlImg1Click();
}

void TTonguePicFrm::pnlImg1Click()
{
    const QRect c = pnlBaseCenter->rect();
    img1->move((c.width() - img1->width()) / 2, (c.height() - img1->height()) / 2);
    lblNone->setGeometry(c);
    const QString file = TongueLogic::referenceFile(AppSetup::programDir(), Tongue);
    lblNone->setVisible(!ViewTongue(file, img1));
}

bool TTonguePicFrm::ViewTongue(const QString &name, QLabel *img)
{
    if (name.isEmpty() || !QFileInfo::exists(name)) {
        img->hide();
        return false;
    }
    const QPixmap pm = load(name);
    if (pm.isNull()) {
        img->hide();
        return false;
    }
    img->setPixmap(pm);
    img->show();
    return true;
}

// ---------------------------------------------------------------------------------------------

TTongueModFra::TTongueModFra(const QString &name, QWidget *parent) : QFrame(parent), m_color(Gui::winColor(16053492))
{
    setObjectName(name);
    img = new QLabel(this);
    img->setObjectName(QStringLiteral("img"));
    img->setScaledContents(true);
    pnlDate = new QLabel(this);
    pnlDate->setObjectName(QStringLiteral("pnlDate"));
    pnlDate->setAlignment(Qt::AlignCenter);
    QFont f = pnlDate->font();
    f.setPointSize(12);
    pnlDate->setFont(f);
    Init(500, 400, 450, 330);
}

void TTongueModFra::Init(int sw, int sh, int iw, int ih)
{
    resize(sw, sh);
    pnlDate->setGeometry(0, sh - 35, sw, 35);
    img->setGeometry((sw - iw) / 2, (sh - 35 - ih) / 2, iw, ih);
}

void TTongueModFra::setPicture(const QString &file, const QString &date)
{
    m_file = file;
    img->setPixmap(load(file));
    pnlDate->setText(date);
    show();
}

void TTongueModFra::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawRoundedRect(QRectF(rect()), 10, 10);
}

void TTongueModFra::enterEvent(QEnterEvent *e)
{
    m_color = Gui::winColor(14079702);
    update();
    QFrame::enterEvent(e);
}

void TTongueModFra::leaveEvent(QEvent *e)
{
    m_color = Gui::winColor(16053492);
    update();
    QFrame::leaveEvent(e);
}

// ---------------------------------------------------------------------------------------------

TTongueViewFrm::TTongueViewFrm(QWidget *parent) : TBaseFrm(parent, QStringLiteral("舌苔比较"))
{
    setObjectName(QStringLiteral("TongueViewFrm"));
    resize(1100, 619);
    layoutFrame();
    sb = new QScrollArea(pnlBaseCenter);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setFrameShape(QFrame::NoFrame);
    sb->setWidgetResizable(false);
    sb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    Gui::fill(content, Qt::white);
    content->resize(1080, 855 + 400 + 16);
    static const QPoint kPos[6] = {{16, 16}, {552, 16}, {16, 432}, {552, 432}, {16, 855}, {552, 855}};
    for (int i = 0; i < 6; ++i) {
        auto *cell = new TTongueModFra(QStringLiteral("TongueModFra%1").arg(i + 1), content);
        cell->move(kPos[i]);
        cell->hide();
        arrTongueModFra[size_t(i)] = cell;
    }
    sb->setWidget(content);
    sb->setGeometry(pnlBaseCenter->rect());
}

void TTongueViewFrm::Init()
{
    for (TTongueModFra *c : arrTongueModFra)
        c->Init(500, 400, 450, 330);
    sb->setGeometry(pnlBaseCenter->rect());
    sb->verticalScrollBar()->setSingleStep(40);
}

void TTongueViewFrm::Clear()
{
    for (TTongueModFra *c : arrTongueModFra)
        c->hide();
    sb->verticalScrollBar()->setValue(0);
}

TTongueModFra *TTongueViewFrm::GetTongueModFra()
{
    for (TTongueModFra *c : arrTongueModFra)
        if (c->isHidden()) {
            c->show();
            return c;
        }
    return nullptr;
}

void TTongueViewFrm::TraverseDirectory(const QString &patId)
{
    const QString dir = TongueLogic::patientDir(AppSetup::programDir());
    for (const TongueLogic::Picture &p : TongueLogic::listPictures(dir, patId)) {
        TTongueModFra *cell = GetTongueModFra();
        if (!cell)
            break;
        cell->setPicture(QDir(dir).filePath(p.fileName), p.date);
    }
}

int TTongueViewFrm::shownCells() const
{
    int n = 0;
    for (TTongueModFra *c : arrTongueModFra)
        n += c->isHidden() ? 0 : 1;
    return n;
}
