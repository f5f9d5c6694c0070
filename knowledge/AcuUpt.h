#pragma once
// The acupoint editor TAcuUptFrm ("穴位"): the editor's own tree of acupoints (tbltree "acu"), the
// shown acupoint's name, explanation, location, operation and picture. A new acupoint gets one id for
// its acu row, dictionary entry and therapy item. Opened from the function menu "知识库维护" >
// "穴位维护" (manager only). Messages go to the standard message box; picture names are file names only.
#include "core/base.h"

class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TPanel;

class TAcuUptFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TAcuUptFrm(QWidget *parent = nullptr);

    void FormShow();
    void tvAcuClick(QTreeWidgetItem *node);
    void N6Click();     // 添加
    void Button1Click(); // add panel 保存
    void Button3Click(); // 保存
    void N5Click();     // 删除
    void N4Click();     // tree 保存
    void edtSymSrcChange();
    void btnSearchClick();
    void imgAcuDblClick();
    void Button2Click(); // 打开

    QLineEdit *edtSymSrc = nullptr;
    TPanel *btnSearch = nullptr;
    QTreeWidget *tvAcu = nullptr;
    QMenu *pmTree = nullptr;
    QWidget *pnlAdd = nullptr;
    QRadioButton *rbSibling = nullptr;
    QRadioButton *rbChild = nullptr;
    QLineEdit *edtNode = nullptr;
    QLineEdit *edtId = nullptr;
    QLineEdit *edtName = nullptr;
    TPanel *Button3 = nullptr;
    QTextEdit *edtExplain = nullptr;
    QTextEdit *edtPOS = nullptr;
    QTextEdit *edtOperator = nullptr;
    QLineEdit *edtPath = nullptr;
    QLineEdit *edtImgName = nullptr;
    QLabel *imgAcu = nullptr;

private:
    void build();
    void showPicture();
    QString m_loadedName; // the comparison name
    int m_searchPos = 0;
};
