#pragma once
// The therapy item tree TOpeTreeFrm ("针灸方案"): the clinic's stored tree of acupuncture plans (tbltree
// "ope") and the branch "自定义" with "护理" and "艾灸". A class node reads its items on its first
// click; a double click puts an item into the consultation's therapy page (drawn from the patient's
// package when one holds uses of it) or opens a plan in the preview. Items are named by their opeId.
#include <QWidget>

class QLineEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TOpe_MFrm;
class TPanel;

class TOpeTreeFrm : public QWidget {
    Q_OBJECT
public:
    explicit TOpeTreeFrm(QWidget *parent = nullptr);
    // Its width, and the least it takes beside a narrow page.
    static constexpr int kWidth = 412;
    static constexpr int kMinWidth = 300;
    static TOpeTreeFrm *instance(QWidget *parent);
    // Closes the tree when it exists and is shown (nothing is created).
    static void closeShown();

    // The page the tree feeds (the consultation's main instance).
    void setPage(TOpe_MFrm *page) { m_page = page; }
    void Init();
    void tmr1Timer();
    void tvOpeClick(QTreeWidgetItem *node);
    void tvOpeDblClick(QTreeWidgetItem *node);
    void edtSearchChange();
    void pnlNextClick();

    QTreeWidget *tvOpe = nullptr;
    QLineEdit *edtSearch = nullptr;
    TPanel *pnlNext = nullptr;
    TPanel *imgClose = nullptr;
    QTimer *tmr1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    // The caption stays centred and "下一个" beside the search box, however wide it is placed.
    void resizeEvent(QResizeEvent *e) override;
    // Esc closes it, as the close picture does; Enter in the search box goes to the next match, on a
    // tree node it does what a double click does.
    void keyPressEvent(QKeyEvent *e) override;

private:
    QList<QTreeWidgetItem *> allNodes() const;
    QList<QTreeWidgetItem *> matches(const QString &typed);
    // Reads the items of a class node not read yet; false when node is no such node.
    bool loadClass(QTreeWidgetItem *node);
    // The match "下一个" went to last; -1 after typing.
    int m_pos = -1;
    QWidget *m_caption = nullptr;
    QWidget *m_searchBox = nullptr;
    TOpe_MFrm *m_page = nullptr;
};
