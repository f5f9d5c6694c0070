#pragma once
// The interaction service of the running program: own message box, standard dialogs, file choices.
#include "Interaction.h"

class GuiInteraction : public Interaction {
public:
    void showMessage(const QString &text) override;
    void standardMessage(const QString &text) override;
    bool question(const QString &text) override;
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override;
};

// Title and buttons of the next questions while in scope (the update question wants OK/Cancel
// under its own title, the others Yes/No under "询问"). Plain state: logic may set it without widgets.
class QuestionStyle {
public:
    enum Buttons { YesNo, OkCancel };
    QuestionStyle(const QString &title, Buttons buttons);
    ~QuestionStyle();
    static QString currentTitle();
    static Buttons currentButtons();

private:
    QString m_prevTitle;
    Buttons m_prevButtons;
};
