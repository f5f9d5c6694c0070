#pragma once
// One result row of the main window's quick search: name and a button to the entry's page.
#include "core/ClassUnit.h"

#include <QFrame>

class QLabel;
class TPanel;

namespace QuickSearch {
// What the panel and its rows tell the user.
inline const QString kMsgNoSite = QStringLiteral("没有设置知识网站地址，无法查看");
inline const QString kMsgNoPage = QStringLiteral("症状词条在知识网站上没有单独的页面");
inline const QString kMsgNoMatch = QStringLiteral("没有找到匹配的症状、证型、中药或方剂");
inline const QString kMsgNotLoaded = QStringLiteral("基础词条没有读取成功，无法快速查询\n（请在读取面板中重新读取）");
inline const QString kMsgNotForRole = QStringLiteral("当前账号不读取基础词条，无法快速查询\n（基础词条只在中医师登陆时读取）");
}

class TSearchModFra : public QFrame {
    Q_OBJECT
public:
    explicit TSearchModFra(const QString &name, QWidget *parent = nullptr);
    void Init();
    // url is empty when the entry has no page, or no knowledge site is set (types tells which).
    void setRow(const QString &name, const QString &id, EntryType types, qint32 mdTag, const QString &url,
                const QString &caption);
    void pnlViewClick();
    // The row chosen with the arrow keys is coloured as under the mouse.
    void setSelected(bool on);
    bool isSelected() const { return m_selected; }

    QLabel *lblName = nullptr;
    TPanel *pnlView = nullptr;
    QString id;
    EntryType types = EntryType::None;
    QString url;
    qint32 mdTag = 0;

signals:
    // A symptom with the clinic's own formulas: the consultation shows them (id, shown name).
    void personalFormulas(const QString &id, const QString &name);

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    bool m_selected = false;
};
