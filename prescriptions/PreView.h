#pragma once
// "合方预览" (TPreViewFrm): the formula composition window's "合方" shows the window's formula together
// with the herbs of the consultation's current herbal page on a third herbal page; "确定" checks the
// herbs (incompatible pairs, doses) and adds them to that herbal page under the combination's name, then
// closes the preview and the formula window.
#include "core/base.h"

class TDictionary;
class TPanel;
class TPre_mfrm;
class TPreFrm;
class PrescriptionHost;

class TPreViewFrm : public TBaseFrm {
    Q_OBJECT
public:
    TPreViewFrm(const TDictionary &dict, TPreFrm *formulaWindow, QWidget *parent = nullptr);
    ~TPreViewFrm() override;

    // Creates the third page once, usage bar hidden, and clears it.
    void prepare();
    void setPreName(const QString &name);
    // The combination's herbs as a HerbList (the window's chips first); the search panel hidden.
    void setHerbs(const QString &herbList);
    void pnlSaveClick();

    QWidget *pnlPrem = nullptr;
    QWidget *pnlBar = nullptr;
    TPanel *pnlSave = nullptr;
    TPre_mfrm *Pre_mfrm3 = nullptr;

private:
    const TDictionary &m_dict;
    TPreFrm *m_window;
    PrescriptionHost *m_host = nullptr;
};
