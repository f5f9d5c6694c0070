#pragma once
// The plan preview TOpeViewFrm: a stored acupuncture plan in a second instance of the therapy page
// (tab "针灸方案", Ope_MFrm3) with its literature text (tab "文献参考"); the ticked groups go into the
// consultation's therapy page with "确定". Opened by the page's GetAcu (search pick, proposals, item
// tree) through the window hooks of Pages.cpp.
#include "core/base.h"

class QTabWidget;
class QTextEdit;
class TDictionary;
class TOpe_MFrm;
class TPanel;

class TOpeViewFrm : public TBaseFrm {
    Q_OBJECT
public:
    TOpeViewFrm(const TDictionary &dict, QWidget *parent = nullptr);
    static TOpeViewFrm *instance(const TDictionary &dict, QWidget *parent);

    // The plan into the preview instance; main is the page that receives the ticked groups.
    void showPlan(TOpe_MFrm *main, const QString &name, const QString &content, const QString &ids,
                  const QString &adjust);
    void pnlOKClick();

    TOpe_MFrm *Ope_MFrm3 = nullptr;
    QTabWidget *pg = nullptr;
    QWidget *ts1 = nullptr;
    QTextEdit *redtContent = nullptr;
    TPanel *pnlOK = nullptr;

private:
    TOpe_MFrm *m_main = nullptr;
    QString m_name;
};
