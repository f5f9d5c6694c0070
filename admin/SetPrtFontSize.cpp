#include "admin/SetPrtFontSize.h"

#include "admin/AdminGui.h"
#include "admin/SetPrtFontSizeLogic.h"
#include "core/AppSetup.h"
#include "core/DbFiles.h"
#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/UDMServer.h"

#include <QFileInfo>
#include <QLabel>

using namespace AdminGui;

namespace {
constexpr int kHeaderTop = 16;
constexpr int kRowTop = 70;
constexpr int kRowHeight = 90;
const QString kQrFilter = QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp)");

TPanel *link(QWidget *parent, const char *name, const QRect &geo)
{
    auto *p = new TPanel(QString::fromLatin1(name), parent, QStringLiteral("[设置]"));
    p->setGeometry(geo);
    p->setAlignment(Qt::AlignCenter);
    p->setColors(Qt::white, Gui::winColor(Gui::kBlue));
    p->setCursor(Qt::PointingHandCursor);
    return p;
}
} // namespace

TSetPrtFontSizeFrm::TSetPrtFontSizeFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("打印字体设置"))
{
    setObjectName(QStringLiteral("TSetPrtFontSizeFrm"));
    setModal(false);
    resize(865, 629); // a client area of 860 x 581
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(16);
    pnlBaseCenter->setFont(f);
    QWidget *c = pnlBaseCenter;

    auto *header = new QWidget(c);
    header->setGeometry(20, kHeaderTop, 820, 40);
    Gui::fill(header, QColor(245, 247, 250));
    caption(header, QStringLiteral("名称"), QRect(20, 0, 300, 40), Qt::AlignLeft | Qt::AlignVCenter);
    caption(header, QStringLiteral("字体名称"), QRect(360, 0, 180, 40), Qt::AlignLeft | Qt::AlignVCenter);
    caption(header, QStringLiteral("字体大小"), QRect(560, 0, 100, 40), Qt::AlignLeft | Qt::AlignVCenter);

    struct Spec {
        const char *sample, *name, *size, *set;
        QString text;
    };
    const Spec specs[] = {
        {"lblMFont", "lblMFontName", "lblMFontSize", "lblMFontSet", QStringLiteral("XX中医馆")},
        {"lblCFont", "lblCFontName", "lblCFontSize", "lblCFontSet", QStringLiteral("中医处方笺")},
        {"lblHerb", "lblHerbName", "lblHerbSize", "lblHerbSet", QStringLiteral("药名")},
        {"lblDosage", "lblDosageName", "lblDosageSize", "lblDosgeSet", QStringLiteral("剂量")},
    };
    QList<TPanel *> sets;
    for (int i = 0; i < 4; ++i) {
        const int top = kRowTop + i * kRowHeight;
        auto *sample = caption(c, specs[i].text, QRect(40, top, 320, 70), Qt::AlignLeft | Qt::AlignVCenter);
        sample->setObjectName(QString::fromLatin1(specs[i].sample));
        auto *name = caption(c, QString(), QRect(380, top, 180, 70), Qt::AlignLeft | Qt::AlignVCenter);
        name->setObjectName(QString::fromLatin1(specs[i].name));
        auto *size = caption(c, QString(), QRect(580, top, 100, 70), Qt::AlignLeft | Qt::AlignVCenter);
        size->setObjectName(QString::fromLatin1(specs[i].size));
        sets << link(c, specs[i].set, QRect(720, top + 20, 80, 30));
        m_rows << Row{sample, name, size};
        auto *line = new QWidget(c);
        line->setGeometry(20, top + kRowHeight - 12, 820, 1);
        Gui::fill(line, QColor(230, 230, 230));
    }
    lblMFont = m_rows[0].sample, lblMFontName = m_rows[0].name, lblMFontSize = m_rows[0].size;
    lblCFont = m_rows[1].sample, lblCFontName = m_rows[1].name, lblCFontSize = m_rows[1].size;
    lblHerb = m_rows[2].sample, lblHerbName = m_rows[2].name, lblHerbSize = m_rows[2].size;
    lblDosage = m_rows[3].sample, lblDosageName = m_rows[3].name, lblDosageSize = m_rows[3].size;
    lblMFontSet = sets[0], lblCFontSet = sets[1], lblHerbSet = sets[2], lblDosgeSet = sets[3];
    connect(lblMFontSet, &TPanel::clicked, this, &TSetPrtFontSizeFrm::lblMFontSetClick);
    connect(lblCFontSet, &TPanel::clicked, this, &TSetPrtFontSizeFrm::lblCFontSetClick);
    connect(lblHerbSet, &TPanel::clicked, this, &TSetPrtFontSizeFrm::lblHerbSetClick);
    connect(lblDosgeSet, &TPanel::clicked, this, &TSetPrtFontSizeFrm::lblDosgeSetClick);

    const int qrTop = kRowTop + 4 * kRowHeight;
    lblQRD = caption(c, QStringLiteral("诊所或医生二维码"), QRect(40, qrTop, 320, 70), Qt::AlignLeft | Qt::AlignVCenter);
    lblQRD->setObjectName(QStringLiteral("lblQRD"));
    imgWX = new QLabel(c);
    imgWX->setObjectName(QStringLiteral("imgWX"));
    imgWX->setGeometry(380, qrTop + 3, 68, 64);
    imgWX->setScaledContents(true);
    auto *note = caption(c, QStringLiteral("图片大小： 500 X500"), QRect(470, qrTop, 220, 70),
                         Qt::AlignLeft | Qt::AlignVCenter);
    note->setStyleSheet(QStringLiteral("color: #888888;"));
    lblSetQRD = link(c, "lblSetQRD", QRect(720, qrTop + 20, 80, 30));
    connect(lblSetQRD, &TPanel::clicked, this, &TSetPrtFontSizeFrm::lblSetQRDClick);

    btnAdd = button(c, "btnAdd", QStringLiteral("保存"), QRect(380, 526, 110, 36));
    connect(btnAdd, &TPanel::clicked, this, &TSetPrtFontSizeFrm::btnAddClick);

    m_lastChosen = QFont(QStringLiteral("宋体"), 12);
    FormCreate();
}

QString TSetPrtFontSizeFrm::programDir() const
{
    TDMServer *dm = TDMServer::current();
    return dm ? dm->programDir() : AppSetup::programDir();
}

void TSetPrtFontSizeFrm::FormCreate()
{
    const QString wx = Settings(programDir()).wxPicture();
    imgWX->hide();
    if (!wx.isEmpty() && QFileInfo::exists(wx)) {
        const QPixmap pm(wx);
        if (!pm.isNull()) {
            imgWX->setPixmap(pm);
            imgWX->show();
        }
    }
}

void TSetPrtFontSizeFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    TMainWinFrm::SetPnlRgn(btnAdd);
    FormShow();
}

void TSetPrtFontSizeFrm::showFont(int row, const Settings::Font &f)
{
    m_fonts[row] = f;
    QFont font(f.name);
    font.setPointSize(qMax(1, f.size));
    m_rows[row].sample->setFont(font);
    m_rows[row].name->setText(f.name);
    m_rows[row].size->setText(QString::number(f.size));
}

void TSetPrtFontSizeFrm::FormShow()
{
    const Settings s(programDir());
    m_fonts.clear();
    for (Settings::PrintFont which : SetPrtFontSizeLogic::rows())
        m_fonts << s.printFont(which);
    for (int i = 0; i < m_fonts.size(); ++i)
        showFont(i, m_fonts.at(i));
}

void TSetPrtFontSizeFrm::chooseRow(int row)
{
    const auto chosen = Interaction::current().chooseFont(m_lastChosen, QStringLiteral("字体"));
    if (!chosen)
        return;
    m_lastChosen = *chosen;
    const int size = chosen->pointSize() > 0 ? chosen->pointSize() : 12;
    showFont(row, Settings::Font{chosen->family(), size});
}

void TSetPrtFontSizeFrm::lblSetQRDClick()
{
    Interaction &ui = Interaction::current();
    const QString chosen = ui.openFileName(QStringLiteral("选择二维码图片"), QString(), kQrFilter);
    if (chosen.isEmpty())
        return;
    // Not even read: a database of the installation opened here would lose the program's locks on it.
    if (DbFiles::isDatabaseFile(programDir(), chosen)) {
        ui.showMessage(SetPrtFontSizeLogic::kMsgNoPicture);
        return;
    }
    const QPixmap pm(chosen);
    if (pm.isNull()) {
        ui.showMessage(SetPrtFontSizeLogic::kMsgNoPicture);
        return;
    }
    const QString dir = programDir();
    using SetPrtFontSizeLogic::Place;
    Place placed = SetPrtFontSizeLogic::placeQr(dir, chosen, false);
    if (placed == Place::Exists) {
        if (!ui.question(SetPrtFontSizeLogic::kMsgReplace))
            return;
        placed = SetPrtFontSizeLogic::placeQr(dir, chosen, true);
    }
    if (placed != Place::Placed) {
        ui.showMessage(SetPrtFontSizeLogic::kMsgFailed);
        return;
    }
    const QString target = SetPrtFontSizeLogic::qrTarget(dir, chosen);
    if (!Settings(dir).setWxPicture(target)) {
        ui.showMessage(SetPrtFontSizeLogic::kMsgFailed);
        return;
    }
    imgWX->setPixmap(pm);
    imgWX->show();
}

void TSetPrtFontSizeFrm::btnAddClick()
{
    Settings s(programDir());
    Interaction::current().showMessage(SetPrtFontSizeLogic::saveFonts(s, m_fonts) ? SetPrtFontSizeLogic::kMsgSaved
                                                                                 : SetPrtFontSizeLogic::kMsgFailed);
}
