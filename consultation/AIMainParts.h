#pragma once
// What the files of the consultation form (AIMain*.cpp) share: sizes, colours, texts, small makers of
// its widgets.
#include <QColor>
#include <QString>

class QLabel;
class QLineEdit;
class QPixmap;
class QWidget;
class TPanel;

namespace AiMainParts {

constexpr int kTitleColumn = 130; // row titles and their icons
constexpr int kRowHeight = 40;
constexpr int kBoxHeight = 30;
inline const QColor kFormBg(236, 239, 243);
inline const QColor kEntryBg(248, 249, 251);
inline const QColor kLine(226, 229, 234);
inline const QString kHint = QStringLiteral("输入汉字或拼音查询");
inline const QString kSynBjPrompt = QStringLiteral("【双击添加辩证病机】");
inline const QString kMsgNoPatient = QStringLiteral("未选择客户");
inline const QString kHistoryTitle = QStringLiteral("病史：");
inline const QString kTherapyNotesTitle = QStringLiteral("理疗备注：");

// The message shown in the main window's note; nothing for an empty text.
void noteMessage(const QString &text);
QLabel *label(const QString &text, QWidget *parent, int pointSize = 11);
// A line edit of the form's height.
QLineEdit *box(const char *name, QWidget *parent);
// A grey button of the bottom bar: lighter under the mouse.
TPanel *greyButton(const char *name, const QString &caption, QWidget *parent);
// An icon button of 40 x 30 with its hint.
TPanel *iconButton(const char *name, const QPixmap &picture, const QString &hint, QWidget *parent, int w = 40,
                   int h = 30);

} // namespace AiMainParts
