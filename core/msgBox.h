#pragma once
// The program's own message box: one instance for messages, created on first use and kept. The same
// form asks the program's questions (OK/Cancel, Yes/No) in the same look. Enter and Space answer with
// its first button, Esc and the close picture with the second (a message has only the first); a question
// asked with noByDefault answers Enter and Space with the second. A text longer than the design's few
// lines widens the box and makes it taller, up to the screen; beyond that it scrolls inside the box,
// its last line (a question's) kept in view below the scrolling part.
#include "base.h"

class QScrollArea;

class TMsgBoxFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TMsgBoxFrm(QWidget *parent = nullptr);

    // Puts msg into the box and shows it modally over the active window, inside its screen.
    void showModal(const QString &msg);
    // A question under title with two buttons; true when the first (OK, Yes) was chosen.
    bool askModal(const QString &msg, const QString &title, const QString &okText, const QString &cancelText,
                  bool noByDefault = false);

    // The box filled in, made a child window of the active window and centred over it, not yet shown.
    void prepareMessage(const QString &msg);
    void prepareQuestion(const QString &msg, const QString &title, const QString &okText, const QString &cancelText,
                         bool noByDefault = false);

    // Over the active window (else the primary screen's centre), moved inside that screen.
    void placeOverActiveWindow();
    // Over owner's window, as a child window of it (no owner: the primary screen's centre, no parent).
    void placeOver(QWidget *owner);
    // The window a box opened now belongs to: the modal dialog, else the active window; null when none.
    static QWidget *ownerWindow();

    QLabel *lblMsg = nullptr;    // in sbMsg: a long text scrolls inside the box
    QScrollArea *sbMsg = nullptr;
    QLabel *lblAsk = nullptr;    // a scrolling text's last line, kept in view below it
    // The whole text of the box (lblMsg holds it, less the line lblAsk shows while it scrolls).
    QString text() const { return m_text; }
    TPanel *pnlViewMore = nullptr;
    TPanel *pnlCancel = nullptr; // shown for questions only

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void layoutContent();
    void markDefault(const TPanel *hovered = nullptr);

    bool m_noByDefault = false;
    QString m_text;
};

// The global instance (MsgBoxFrm), created on first use.
TMsgBoxFrm *msgBoxInstance();
