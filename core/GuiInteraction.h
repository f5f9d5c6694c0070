#pragma once
// The interaction service of the running program: own message box and questions, the standard dialog
// for the messages that keep it, file and font choices.
#include "Interaction.h"

class GuiInteraction : public Interaction {
public:
    void showMessage(const QString &text) override;
    void standardMessage(const QString &text) override;
    using Interaction::question;
    bool question(const QString &text, const QString &title, Buttons buttons) override;
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    std::optional<QFont> chooseFont(const QFont &initial, const QString &caption) override;
};
