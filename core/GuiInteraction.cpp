#include "GuiInteraction.h"

#include "msgBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {
QString g_title = QStringLiteral("询问");
QuestionStyle::Buttons g_buttons = QuestionStyle::YesNo;
}

QuestionStyle::QuestionStyle(const QString &title, Buttons buttons)
    : m_prevTitle(g_title), m_prevButtons(g_buttons)
{
    g_title = title;
    g_buttons = buttons;
}

QuestionStyle::~QuestionStyle()
{
    g_title = m_prevTitle;
    g_buttons = m_prevButtons;
}

QString QuestionStyle::currentTitle()
{
    return g_title;
}

QuestionStyle::Buttons QuestionStyle::currentButtons()
{
    return g_buttons;
}

void GuiInteraction::showMessage(const QString &text)
{
    msgBoxInstance()->showModal(text);
}

void GuiInteraction::standardMessage(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

bool GuiInteraction::question(const QString &text)
{
    const bool okCancel = QuestionStyle::currentButtons() == QuestionStyle::OkCancel;
    QMessageBox box(QMessageBox::Question, QuestionStyle::currentTitle(), text,
                    okCancel ? (QMessageBox::Ok | QMessageBox::Cancel) : (QMessageBox::Yes | QMessageBox::No),
                    QApplication::activeWindow());
    const int r = box.exec();
    return r == QMessageBox::Ok || r == QMessageBox::Yes;
}

QString GuiInteraction::openFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString GuiInteraction::saveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    // The caller asks about overwriting in its own words.
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, dir, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}
