#pragma once
// The manager's service package settings on their own: the therapy items of "护理" and "艾灸" in a tree
// (read from the clinic file on a class's first click) beside the package frame TOpePackageFra. The
// main window's "价格维护" opens it until the settings form with its therapy price tab is installed,
// which then hosts the frame itself.
#include "core/base.h"

class QTreeWidget;
class QTreeWidgetItem;
class TOpePackageFra;

class TSetPackageFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TSetPackageFrm(QWidget *parent = nullptr);

    // The signed-in clinic and user (set by the opener; handed to the frame).
    void setUser(const QString &shopId, const QString &userName);

    void tvOpeClick(QTreeWidgetItem *node);

    QTreeWidget *tvOpe = nullptr;
    TOpePackageFra *fraPackage = nullptr;
};
