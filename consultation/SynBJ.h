#pragma once
// The pathogenesis window TSynBJFrm ("病机编辑"): edits a copy of the consultation's note; when the note
// is still empty it starts from the knowledge base's text for the visit's syndromes. "确定" writes
// the note back ("【病机】：" before a text that lacks it, the placeholder for an empty one).
#include "core/base.h"

#include <functional>

class QTextEdit;
class TPanel;

class TSynBJFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TSynBJFrm(QWidget *parent = nullptr);

    // The first syn_bj text of the syndrome ids and source type, prefixed; empty without a row.
    void GetSynBj(const QString &synid, const QString &fromType);
    void pnlCompClick();
    void imgCloseClick();

    QTextEdit *edtSynBj = nullptr;
    TPanel *pnlComp = nullptr;

    // Set by the opener: the consultation's note is read and written through these.
    std::function<QString()> note;
    std::function<void(const QString &)> setNote;
};
