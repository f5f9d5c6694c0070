#include "knowledge/AcuUpt.h"

#include "core/Icons.h"
#include "core/Interaction.h"
#include "core/Panel.h"
#include "core/Texts.h"
#include "core/UDMServer.h"
#include "knowledge/AcuUptLogic.h"
#include "knowledge/EditorTree.h"
#include "knowledge/ImgView.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QUrl>

namespace {
TPanel *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new TPanel(QString::fromLatin1(name), parent, caption);
    Gui::makeBlueButton(b);
    return b;
}
QLabel *label(const QString &text, QWidget *parent, const QRect &g)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(g);
    return l;
}
void say(const QString &msg)
{
    if (!msg.isEmpty())
        Interaction::current().standardMessage(msg);
}

class PictureLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onDouble;

protected:
    void mouseDoubleClickEvent(QMouseEvent *) override
    {
        if (onDouble)
            onDouble();
    }
};
} // namespace

TAcuUptFrm::TAcuUptFrm(QWidget *parent) : TBaseFrm(parent, QStringLiteral("穴位"))
{
    setObjectName(QStringLiteral("AcuUptFrm"));
    resize(1200, 640);
    build();
}

void TAcuUptFrm::build()
{
    QWidget *c = center();
    const EditorTree::Layout l = EditorTree::layOut(*this, c, {"tvAcu", 420, 150, false, 320, 240, "Button3"});
    tvAcu = l.tree;
    Button3 = l.save;
    auto *help = new QLabel(QStringLiteral("添加穴位流程\n1：选择一个结点\n2：右键选择【添加】\n3：选择【同根】或【子结点】"), c);
    help->setObjectName(QStringLiteral("lblHelp"));
    help->setGeometry(10, 480, 290, 100);
    help->setStyleSheet(QStringLiteral("color: #52607a; background: #f3f6fb; padding: 6px;"));

    auto act = [this](const char *name, const QString &t, std::function<void()> f) {
        QAction *a = pmTree->addAction(t);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, f);
    };
    act("N6", QStringLiteral("添加"), [this] { N6Click(); });
    act("N4", QStringLiteral("保存"), [this] { N4Click(); });
    act("Save1", QStringLiteral("Save"), [this] { EditorTree::saveFile(tvAcu, QStringLiteral("acu.txt")); });
    act("LOAD1", QStringLiteral("LOAD"), [this] { EditorTree::loadFile(tvAcu, QStringLiteral("acu.txt")); });
    act("N5", QStringLiteral("删除"), [this] { N5Click(); });

    const int x = 320;
    label(QStringLiteral("说明"), c, QRect(x, 50, 100, 24));
    edtExplain = new QTextEdit(c);
    edtExplain->setObjectName(QStringLiteral("edtExplain"));
    edtExplain->setGeometry(x, 74, 510, 250);
    label(QStringLiteral("定位"), c, QRect(x, 330, 100, 24));
    edtPOS = new QTextEdit(c);
    edtPOS->setObjectName(QStringLiteral("edtPOS"));
    edtPOS->setGeometry(x, 354, 510, 100);
    label(QStringLiteral("操作"), c, QRect(x, 460, 100, 24));
    edtOperator = new QTextEdit(c);
    edtOperator->setObjectName(QStringLiteral("edtOperator"));
    edtOperator->setGeometry(x, 484, 510, 100);

    const int rx = 850;
    label(QStringLiteral("图片路径"), c, QRect(rx, 10, 70, 30));
    edtPath = new QLineEdit(c);
    edtPath->setObjectName(QStringLiteral("edtPath"));
    edtPath->setGeometry(rx + 70, 10, 250, 30);
    label(QStringLiteral("图片名称"), c, QRect(rx, 50, 70, 30));
    edtImgName = new QLineEdit(c);
    edtImgName->setObjectName(QStringLiteral("edtImgName"));
    edtImgName->setGeometry(rx + 70, 50, 160, 30);
    auto *b2 = button("Button2", QStringLiteral("打开"), c);
    b2->setGeometry(rx + 240, 50, 80, 30);
    auto *pic = new PictureLabel(c);
    pic->onDouble = [this] { imgAcuDblClick(); };
    imgAcu = pic;
    imgAcu->setObjectName(QStringLiteral("imgAcu"));
    imgAcu->setGeometry(rx + 10, 100, 300, 300);
    imgAcu->setScaledContents(true);
    imgAcu->setStyleSheet(QStringLiteral("background: #f6f8fb; border: 1px solid #d6dde8;"));
    label(QStringLiteral("提示：双击图片查看原图"), c, QRect(rx + 70, 410, 200, 24))
        ->setStyleSheet(QStringLiteral("color: #7a869a;"));

    connect(tvAcu, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { tvAcuClick(n); });
    EditorTree::showKeyedNode(tvAcu, [this](QTreeWidgetItem *n) { tvAcuClick(n); });
    connect(l.addSave, &TPanel::clicked, this, &TAcuUptFrm::Button1Click);
    connect(l.addClose, &TPanel::clicked, this, [this] {
        pnlAdd->hide();
        edtNode->clear();
        if (rbChild->isChecked())
            edtName->clear();
    });
    connect(Button3, &TPanel::clicked, this, &TAcuUptFrm::Button3Click);
    connect(b2, &TPanel::clicked, this, &TAcuUptFrm::Button2Click);
    connect(edtSymSrc, &QLineEdit::textEdited, this, &TAcuUptFrm::edtSymSrcChange);
    connect(btnSearch, &TPanel::clicked, this, &TAcuUptFrm::btnSearchClick);
    showPicture();
}

void TAcuUptFrm::FormShow()
{
    EditorTree::load(tvAcu, QStringLiteral("acu"));
}

void TAcuUptFrm::showPicture()
{
    TDMServer *dm = TDMServer::current();
    const QString file = dm ? AcuUpt::picturePath(dm->programDir(), edtImgName->text()) : QString();
    QPixmap pm;
    if (!file.isEmpty() && QFileInfo::exists(file))
        pm.load(file);
    if (pm.isNull()) {
        imgAcu->setScaledContents(false);
        imgAcu->setAlignment(Qt::AlignCenter);
        imgAcu->setPixmap(Gui::iconPixmap(QStringLiteral("image-x-generic"), 96));
    } else {
        imgAcu->setScaledContents(true);
        imgAcu->setPixmap(pm);
    }
}

void TAcuUptFrm::tvAcuClick(QTreeWidgetItem *node)
{
    edtId->clear();
    edtName->clear();
    if (!node)
        return;
    edtName->setText(node->text(0));
    TDMServer *dm = TDMServer::current();
    if (!node->parent() || !dm)
        return;
    const AcuUpt::Found f = AcuUpt::FindByName(*dm, AcuUpt::lookupKey(node->text(0)));
    if (!f.point)
        return;
    edtName->setText(f.point->name);
    m_loadedName = f.point->name;
    edtId->setText(QString::number(f.point->aid));
    edtExplain->setPlainText(f.point->content);
    edtPOS->setPlainText(f.point->pos);
    edtOperator->setPlainText(f.point->oper);
    edtImgName->setText(f.point->imgUrl);
    edtPath->setText(QDir(dm->programDir()).filePath(AcuUpt::kPictureFolder));
    showPicture();
}

void TAcuUptFrm::N6Click()
{
    for (QTextEdit *e : {edtExplain, edtPOS, edtOperator})
        e->clear();
    for (QLineEdit *e : {edtName, edtId, edtPath, edtImgName})
        e->clear();
    pnlAdd->show();
    pnlAdd->raise();
}

void TAcuUptFrm::Button1Click()
{
    QTreeWidgetItem *sel = tvAcu->currentItem();
    TDMServer *dm = TDMServer::current();
    if (!sel || !dm)
        return;
    AcuUpt::Acupoint a;
    a.name = edtNode->text();
    a.content = edtExplain->toPlainText();
    a.pos = edtPOS->toPlainText();
    a.oper = edtOperator->toPlainText();
    a.imgUrl = edtImgName->text();
    QString msg;
    if (AcuUpt::Add(*dm, a, &msg) != AcuUpt::Result::Done) {
        say(msg);
        return;
    }
    edtId->setText(QString::number(a.aid));
    QTreeWidgetItem *parent = rbChild->isChecked() ? sel : sel->parent();
    auto *n = parent ? new QTreeWidgetItem(parent, {a.name}) : new QTreeWidgetItem(tvAcu, {a.name});
    tvAcu->setCurrentItem(n);
    EditorTree::store(tvAcu, QStringLiteral("acu"));
}

void TAcuUptFrm::Button3Click()
{
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    AcuUpt::Acupoint a;
    a.aid = edtId->text().toInt();
    a.name = edtName->text();
    a.content = edtExplain->toPlainText();
    a.pos = edtPOS->toPlainText();
    a.oper = edtOperator->toPlainText();
    a.imgUrl = edtImgName->text();
    QString msg;
    if (a.aid == 0) {
        if (AcuUpt::Add(*dm, a, &msg) != AcuUpt::Result::Done) {
            say(msg == AcuUpt::kMsgExists ? AcuUpt::kMsgDuplicate : msg);
            return;
        }
        edtId->setText(QString::number(a.aid));
        m_loadedName = a.name;
        return;
    }
    if (AcuUpt::Update(*dm, a, &msg) != AcuUpt::Result::Done) {
        say(msg);
        return;
    }
    if (!m_loadedName.isEmpty()) {
        for (QTreeWidgetItem *n : EditorTree::nodes(tvAcu))
            if (n->text(0) == m_loadedName) {
                n->setText(0, a.name.trimmed());
                EditorTree::store(tvAcu, QStringLiteral("acu"));
                break;
            }
        m_loadedName = a.name.trimmed();
    }
    showPicture();
}

void TAcuUptFrm::N5Click()
{
    QTreeWidgetItem *sel = tvAcu->currentItem();
    if (!sel)
        return;
    TDMServer *dm = TDMServer::current();
    if (dm && sel->text(0) == edtName->text() && !edtId->text().isEmpty()) {
        if (!AcuUpt::Delete(*dm, edtId->text().toInt())) {
            say(Texts::kDeleteFailedRetry);
            return;
        }
    }
    delete sel;
    edtName->clear();
    edtId->clear();
}

void TAcuUptFrm::N4Click()
{
    EditorTree::store(tvAcu, QStringLiteral("acu"));
}

void TAcuUptFrm::edtSymSrcChange()
{
    m_searchPos = 0;
    const int i = EditorTree::find(tvAcu, edtSymSrc->text(), 0);
    if (i < 0)
        return;
    m_searchPos = i;
    // The point highlighted is the point shown and saved.
    tvAcuClick(tvAcu->currentItem());
}

void TAcuUptFrm::btnSearchClick()
{
    const int i = EditorTree::find(tvAcu, edtSymSrc->text(), m_searchPos);
    if (i < 0)
        return;
    m_searchPos = i;
    // The found point is shown as a click would show it.
    tvAcuClick(tvAcu->currentItem());
}

void TAcuUptFrm::imgAcuDblClick()
{
    TDMServer *dm = TDMServer::current();
    const QString file = dm ? AcuUpt::picturePath(dm->programDir(), edtImgName->text()) : QString();
    if (!file.isEmpty() && QFileInfo::exists(file))
        TImgViewFrm::instance(parentWidget())->showPicture(file);
}

void TAcuUptFrm::Button2Click()
{
    const QString dir = edtPath->text().trimmed();
    if (!dir.isEmpty() && QFileInfo(dir).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(dir));
}
