#include "knowledge/Pages.h"

#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "knowledge/SymTree.h"

void registerKnowledgePages()
{
    using namespace MainWinPages;
    // "经验收集": the experience formula editor, created once; every opening lists the main symptoms.
    setFactory(QStringLiteral("TSymTreeFrm"), [](TMainWinFrm &w) -> QWidget * { return new TSymTreeFrm(&w.Dict); });
    setOpenHook(Entry::Experience, [](TMainWinFrm &w, QWidget *form, bool) {
        auto *editor = qobject_cast<TSymTreeFrm *>(form);
        if (!editor)
            return;
        editor->UserName = w.UserName;
        editor->btnAllClick();
    });
}
