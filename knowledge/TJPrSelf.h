#pragma once
// The adjustment editor "治疗方案" of one experience formula (TTjPrFrmSelf): which symptoms must be
// present, which herbs to add and which to take out, optionally a shared base formula. Opened only by
// "方剂加减" of the experience formula editor, which sets SynId and starts Timer1.
#include "knowledge/SearchLogic.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;
class TDictionary;
class TPanel;
class TSearchFrm;

class TTjPrFrmSelf : public QWidget {
    Q_OBJECT
public:
    explicit TTjPrFrmSelf(TDictionary *dict, QWidget *parent = nullptr);

    void Timer1Timer();
    void GetPR();
    void sgSymClick();
    void btn1Click();
    void btnnewClick();
    void N11Click();
    void edtMPre1Change();
    void sgpreLstClick();
    void lblClosePreLstClick();
    void N12Click(); // "粘贴"
    void N4Click();  // "删除一行"
    void N6Click();  // "全部删除"
    void FormShow();

    QString SynId;
    QTimer *Timer1 = nullptr;

    QLineEdit *edtSym = nullptr;
    QPushButton *btn1 = nullptr;
    QPushButton *btnnew = nullptr;
    QTableWidget *sgSym = nullptr;
    QMenu *pmList = nullptr;
    QLineEdit *edtMId1 = nullptr;
    QLineEdit *edtMPre1 = nullptr;
    QWidget *pnlLstPre = nullptr;
    QTableWidget *sgpreLst = nullptr;
    TPanel *lblClosePreLst = nullptr;
    QTableWidget *sgSyms = nullptr;
    QTableWidget *sgHerb = nullptr;
    QTableWidget *sgHerbDel1 = nullptr;
    QMenu *pmHerb = nullptr;

    // The adjustment being edited ("" for a new one).
    QString adjustId() const;
    TSearchFrm *search() const { return m_search; }

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build();
    void openLookup(QTableWidget *grid, SearchLogic::Grid kind, const QString &typed);

    TDictionary *m_dict;
    TSearchFrm *m_search = nullptr;
    QString m_adjustId;
    QTableWidget *m_dragGrid = nullptr;
    int GC = -1;
    int GR = -1;
};
