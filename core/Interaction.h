#pragma once
// Everything that asks or tells the user goes through here, so that no modal dialog can block a test.
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Interaction {
public:
    virtual ~Interaction() = default;

    // The program's own message box (TMainWinFrm.ShowMessage).
    virtual void showMessage(const QString &text) = 0;
    // The platform's standard message dialog (database errors, chip limits and the like).
    virtual void standardMessage(const QString &text) = 0;
    // YesNoDefaultNo: a question before money leaves or a caution is overridden, where Enter alone
    // must answer 否.
    enum class Buttons { YesNo, OkCancel, YesNoDefaultNo };
    // A question under its own title with its own buttons; true is Yes or OK.
    virtual bool question(const QString &text, const QString &title, Buttons buttons) = 0;
    // The usual question: Yes/No under "询问".
    bool question(const QString &text) { return question(text, QStringLiteral("询问"), Buttons::YesNo); }
    // File choices; an empty result means cancelled.
    virtual QString openFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    // A font choice starting from initial; nothing when cancelled (or where no dialog can be shown).
    virtual std::optional<QFont> chooseFont(const QFont &initial, const QString &caption)
    {
        Q_UNUSED(initial);
        Q_UNUSED(caption);
        return std::nullopt;
    }

    // The installed service; before any is installed, one that writes to stderr and answers no. On a
    // worker thread: one that hands messages to the window thread and answers no.
    static Interaction &current();
    // Not owned; nullptr restores the fallback.
    static void install(Interaction *service);
};

// Test double: records every text and answers from queues.
class RecordingInteraction : public Interaction {
public:
    enum class Kind { Message, Standard, Question, OpenFile, SaveFile, Font };
    struct Entry {
        Kind kind;
        QString text;
        QString title; // of a question
        Buttons buttons = Buttons::YesNo; // of a question
    };

    using Interaction::question;
    void showMessage(const QString &text) override;
    void standardMessage(const QString &text) override;
    bool question(const QString &text, const QString &title, Buttons buttons) override;
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    std::optional<QFont> chooseFont(const QFont &initial, const QString &caption) override;

    // Texts of the messages of both kinds, in order.
    QStringList messages() const;
    QStringList questions() const;
    QString lastMessage() const;
    void clear();

    QList<Entry> log;
    QList<bool> answers;         // taken front first; when empty, defaultAnswer
    bool defaultAnswer = false;
    QStringList fileNames;       // taken front first; when empty, ""
    QList<std::optional<QFont>> fonts; // taken front first; when empty, cancelled
    QList<QFont> fontsOffered;   // the initial font of each font choice
};

// Installs a recorder for the lifetime of the scope.
class ScopedRecorder {
public:
    ScopedRecorder() { Interaction::install(&recorder); }
    ~ScopedRecorder() { Interaction::install(nullptr); }
    RecordingInteraction *operator->() { return &recorder; }
    RecordingInteraction recorder;
};
