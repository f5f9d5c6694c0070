#include "consultation/SynBJ.h"

#include "consultation/SynPreLogic.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/UDMServer.h"

#include <QTextEdit>

TSynBJFrm::TSynBJFrm(QWidget *parent) : TBaseFrm(parent, QStringLiteral("病机编辑"))
{
    setObjectName(QStringLiteral("SynBJFrm"));
    resize(800, 450);
    layoutFrame();
    const QRect c = pnlBaseCenter->rect();
    edtSynBj = new QTextEdit(pnlBaseCenter);
    edtSynBj->setObjectName(QStringLiteral("edtSynBj"));
    QFont f = edtSynBj->font();
    f.setPointSize(12);
    edtSynBj->setFont(f);
    edtSynBj->setGeometry(15, 15, c.width() - 30, c.height() - 75);
    pnlComp = new TPanel(QStringLiteral("pnlComp"), pnlBaseCenter, QStringLiteral("确定"));
    pnlComp->setColors(Gui::winColor(16053491), Gui::winColor(2038038));
    pnlComp->setCursor(Qt::PointingHandCursor);
    pnlComp->setAlignment(Qt::AlignCenter);
    pnlComp->setGeometry((c.width() - 100) / 2, c.height() - 45, 100, 30);
    connect(pnlComp, &TPanel::mouseEntered, this, [this] { pnlComp->setColors(Gui::winColor(14605531)); });
    connect(pnlComp, &TPanel::mouseLeft, this, [this] { pnlComp->setColors(Gui::winColor(16053491)); });
    connect(pnlComp, &TPanel::clicked, this, &TSynBJFrm::pnlCompClick);
    disconnect(pnlBaseClose, &TPanel::clicked, this, nullptr);
    connect(pnlBaseClose, &TPanel::clicked, this, &TSynBJFrm::imgCloseClick);
}

void TSynBJFrm::GetSynBj(const QString &synid, const QString &fromType)
{
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    const QString text = SynPreLogic::ReadSynBj(*dm, synid, fromType);
    if (!text.isEmpty())
        edtSynBj->setPlainText(text);
}

void TSynBJFrm::pnlCompClick()
{
    if (setNote)
        setNote(SynPreLogic::NoteAfterConfirm(edtSynBj->toPlainText()));
    close();
}

void TSynBJFrm::imgCloseClick()
{
    if (note && setNote && note().isEmpty())
        setNote(SynPreLogic::kNotePlaceholder);
    edtSynBj->clear();
    close();
}
