#pragma once
// The service packages of one therapy item ("【item】套餐"): the package grid, "添加套餐" with its add
// panel and "删除" of the grid's menu (OpePackageLogic). A frame without a tree of its own, docked into
// the therapy price tab of the settings form TSetParamFrm: the host's therapy item tree tells it what is
// selected (selectRoot / selectItem), and the name written with a package is the host's name edit.
#include "core/ClassUnit.h"

#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTableWidget;
class TPanel;

class TOpePackageFra : public QWidget {
    Q_OBJECT
public:
    explicit TOpePackageFra(QWidget *parent = nullptr);

    // The signed-in clinic and user (set by the host).
    QString ShopId;
    QString UserName;
    // The selected item's id, 0 when none is selected.
    qint64 OpeId = 0;
    // The name written with a new package: the host's item name edit; the selected item's name when unset.
    std::function<QString()> itemNameText;

    // The host's tree: a class root ("护理", "艾灸", "针灸"...) or an item of a class was selected.
    void selectRoot(const QString &rootText);
    void selectItem(const TOpeAndHerb &item, const QString &rootText);
    // The add panel shows in front of host (the host's tab), centred; by default in front of the frame.
    void setAddPanelHost(QWidget *host);

    void GetOpePackage(const QString &itemId);
    void pnlAddGrpBtnClick();
    void pnlCloseGrpClick();
    void pnl20Click();
    void N2Click();

    QGroupBox *grpTitle = nullptr;
    QTableWidget *sgPackage = nullptr;
    QLabel *lblHint = nullptr;
    TPanel *pnlAddGrpBtn = nullptr;
    QMenu *pmPackage = nullptr;
    QAction *N2 = nullptr;
    QWidget *pnlAddGrp = nullptr;
    TPanel *pnlCloseGrp = nullptr;
    QLineEdit *edtPackgeName = nullptr;
    QComboBox *cbbPackage = nullptr;
    QComboBox *cbbTimes = nullptr;
    TPanel *pnl20 = nullptr;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void build();
    void buildAddPanel();
    void placeAddPanel();
    bool eventFilter(QObject *watched, QEvent *e) override;

    QString m_root;     // the selected class root, empty when an item (or nothing) is selected
    QString m_itemName; // the selected item's name
};
