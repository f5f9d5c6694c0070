#include "GuiInteraction.h"

#include "msgBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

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

bool GuiInteraction::question(const QString &text, const QString &title, Buttons buttons)
{
    // Questions come in the program's own look, one box each (a question may come while a message waits).
    const bool okCancel = buttons == Buttons::OkCancel;
    TMsgBoxFrm box;
    return box.askModal(text, title, okCancel ? QStringLiteral("确定") : QStringLiteral("是"),
                        okCancel ? QStringLiteral("取消") : QStringLiteral("否"));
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

std::optional<QFont> GuiInteraction::chooseFont(const QFont &initial, const QString &caption)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, QApplication::activeWindow(), caption);
    if (!ok)
        return std::nullopt;
    return f;
}
