#pragma once
// Tongue pictures on screen: the reference picture of a tongue finding (TTonguePicFrm, opened by the
// picture icon of an option chip) and the comparison of a patient's own pictures, newest first in six
// cells (TTongueViewFrm "舌苔比较", cells TTongueModFra).
#include "core/base.h"

#include <QFrame>
#include <array>

class QLabel;
class QScrollArea;

class TTonguePicFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TTonguePicFrm(QWidget *parent = nullptr);
    // The finding's caption: title, hint of the picture, then the picture itself.
    void open(const QString &tongue);
    void pnlImg1Click();
    // Loads a file into an image label; false (label hidden) when there is none.
    static bool ViewTongue(const QString &name, QLabel *img);
    void imgCloseClick() { close(); }

    QString Tongue;
    QLabel *img1 = nullptr;
    QLabel *lblNone = nullptr;
};

class TTongueModFra : public QFrame {
    Q_OBJECT
public:
    explicit TTongueModFra(const QString &name, QWidget *parent = nullptr);
    void Init(int sw, int sh, int iw, int ih);
    void setPicture(const QString &file, const QString &date);
    QString file() const { return m_file; }

    QLabel *img = nullptr;
    QLabel *pnlDate = nullptr;

protected:
    void paintEvent(QPaintEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    QColor m_color;
    QString m_file;
};

class TTongueViewFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TTongueViewFrm(QWidget *parent = nullptr);
    void Init();
    void Clear();
    TTongueModFra *GetTongueModFra();
    // Fills the cells with the patient's pictures of 舌脉图片/tongue_add, newest first.
    void TraverseDirectory(const QString &patId);
    int shownCells() const;
    void imgCloseClick() { close(); }

    QScrollArea *sb = nullptr;
    std::array<TTongueModFra *, 6> arrTongueModFra{};
};
