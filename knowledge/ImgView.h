#pragma once
// The picture viewer TImgViewFrm: one picture at its natural size, centred (top 10 when taller than
// the dialog). Opened from the acupoint viewer and the acupoint editor.
#include "core/base.h"

class QLabel;

class TImgViewFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TImgViewFrm(QWidget *parent = nullptr);
    static TImgViewFrm *instance(QWidget *parent);
    // Loads the file and shows the dialog; false when the file is no picture.
    bool showPicture(const QString &path);

    QLabel *imgView = nullptr;
};
