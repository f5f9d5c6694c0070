#include "knowledge/ImgView.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>

TImgViewFrm *TImgViewFrm::instance(QWidget *parent)
{
    static QPointer<TImgViewFrm> frm;
    if (!frm)
        frm = new TImgViewFrm(parent);
    return frm;
}

TImgViewFrm::TImgViewFrm(QWidget *parent) : TBaseFrm(parent, QStringLiteral("图片"))
{
    setObjectName(QStringLiteral("ImgViewFrm"));
    resize(1000, 700);
    imgView = new QLabel(center());
    imgView->setObjectName(QStringLiteral("imgView"));
    imgView->resize(569, 481);
}

bool TImgViewFrm::showPicture(const QString &path)
{
    QPixmap pm(path);
    if (pm.isNull())
        return false;
    imgView->setPixmap(pm);
    imgView->resize(pm.size());
    show();
    raise();
    const QSize area = center()->size();
    int top = (area.height() - pm.height()) / 2;
    if (top < 1)
        top = 10;
    imgView->move((area.width() - pm.width()) / 2, top);
    return true;
}
