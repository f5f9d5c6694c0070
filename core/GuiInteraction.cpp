#include "GuiInteraction.h"

#include "msgBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPointer>

void GuiInteraction::showMessage(const QString &text)
{
    // A message that comes while another is still on screen (from a worker, a timer) gets a box of its
    // own above it: reusing the one box would put the new text over the unread one.
    TMsgBoxFrm *shared = msgBoxInstance();
    if (!shared->isVisible()) {
        shared->showModal(text);
        return;
    }
    QPointer<TMsgBoxFrm> box = new TMsgBoxFrm;
    box->showModal(text);
    delete box.data();
}

void GuiInteraction::standardMessage(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok,
                    TMsgBoxFrm::ownerWindow());
    box.exec();
}

bool GuiInteraction::question(const QString &text, const QString &title, Buttons buttons)
{
    // Questions come in the program's own look, one box each (a question may come while a message waits).
    const bool okCancel = buttons == Buttons::OkCancel;
    // On the heap: the box becomes a child of the asking window, which could go while it waits.
    QPointer<TMsgBoxFrm> box = new TMsgBoxFrm;
    const bool yes = box->askModal(text, title, okCancel ? QStringLiteral("确定") : QStringLiteral("是"),
                                   okCancel ? QStringLiteral("取消") : QStringLiteral("否"),
                                   buttons == Buttons::YesNoDefaultNo);
    delete box.data();
    return yes;
}

QString GuiInteraction::openFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(TMsgBoxFrm::ownerWindow(), caption, dir, filter);
}

QString GuiInteraction::saveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    // The caller asks about overwriting in its own words.
    return QFileDialog::getSaveFileName(TMsgBoxFrm::ownerWindow(), caption, dir, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

std::optional<QFont> GuiInteraction::chooseFont(const QFont &initial, const QString &caption)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, TMsgBoxFrm::ownerWindow(), caption);
    if (!ok)
        return std::nullopt;
    return f;
}
