#include "Interaction.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTextStream>
#include <QThread>

namespace {

class FallbackInteraction : public Interaction {
public:
    void showMessage(const QString &text) override { print(text); }
    void standardMessage(const QString &text) override { print(text); }
    bool question(const QString &text, const QString &, Buttons) override
    {
        print(text);
        return false;
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }

private:
    static void print(const QString &text) { QTextStream(stderr) << text << Qt::endl; }
};

// What a worker thread gets: messages are handed to the window thread and shown there in order;
// a worker never asks, so questions and file choices answer no.
class WorkerInteraction : public Interaction {
public:
    void showMessage(const QString &text) override
    {
        QMetaObject::invokeMethod(qApp, [text] { Interaction::current().showMessage(text); }, Qt::QueuedConnection);
    }
    void standardMessage(const QString &text) override
    {
        QMetaObject::invokeMethod(qApp, [text] { Interaction::current().standardMessage(text); }, Qt::QueuedConnection);
    }
    bool question(const QString &, const QString &, Buttons) override { return false; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
};

FallbackInteraction g_fallback;
WorkerInteraction g_worker;
Interaction *g_current = nullptr;

} // namespace

Interaction &Interaction::current()
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        return g_worker;
    return g_current ? *g_current : g_fallback;
}

void Interaction::install(Interaction *service)
{
    g_current = service;
}

void RecordingInteraction::showMessage(const QString &text)
{
    log.append({Kind::Message, text, {}, Buttons::YesNo});
}

void RecordingInteraction::standardMessage(const QString &text)
{
    log.append({Kind::Standard, text, {}, Buttons::YesNo});
}

bool RecordingInteraction::question(const QString &text, const QString &title, Buttons buttons)
{
    log.append({Kind::Question, text, title, buttons});
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}

QString RecordingInteraction::openFileName(const QString &caption, const QString &, const QString &)
{
    log.append({Kind::OpenFile, caption, {}, Buttons::YesNo});
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

QString RecordingInteraction::saveFileName(const QString &caption, const QString &, const QString &)
{
    log.append({Kind::SaveFile, caption, {}, Buttons::YesNo});
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

std::optional<QFont> RecordingInteraction::chooseFont(const QFont &initial, const QString &caption)
{
    log.append({Kind::Font, caption, {}, Buttons::YesNo});
    fontsOffered << initial;
    return fonts.isEmpty() ? std::nullopt : fonts.takeFirst();
}

QStringList RecordingInteraction::messages() const
{
    QStringList out;
    for (const auto &e : log)
        if (e.kind == Kind::Message || e.kind == Kind::Standard)
            out << e.text;
    return out;
}

QStringList RecordingInteraction::questions() const
{
    QStringList out;
    for (const auto &e : log)
        if (e.kind == Kind::Question)
            out << e.text;
    return out;
}

QString RecordingInteraction::lastMessage() const
{
    const QStringList m = messages();
    return m.isEmpty() ? QString() : m.last();
}

void RecordingInteraction::clear()
{
    log.clear();
}
