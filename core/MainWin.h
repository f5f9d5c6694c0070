#pragma once
// The workstation's one main window: the signed-in user's data, the in-memory dictionaries, start-up
// loading, home tiles, function menu with rights test, docked pages, quick search, column widths.
#include "MainWinPages.h"

#include <QFrame>
#include <QFuture>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

#include "DictDbSource.h"
#include "Dictionary.h"

class QAction;
class QComboBox;
class QGroupBox;
class QIcon;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QTabWidget;
class QTableWidget;
class QTimer;
class TPanel;
class TSearchModFra;
struct SignedInUser;

// A home tile: icon, second icon on top, caption; a click anywhere on it is a click on the tile.
class TAIBarFra : public QFrame {
    Q_OBJECT
public:
    TAIBarFra(const QString &name, const QString &caption, const QIcon &icon, QWidget *parent = nullptr);
    void Init();
    QString caption() const;

    QLabel *imgMember = nullptr;
    QLabel *imgMember1 = nullptr;
    QLabel *lblMember = nullptr;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
};

class TMainWinFrm : public QWidget {
    Q_OBJECT
public:
    explicit TMainWinFrm(QWidget *parent = nullptr);
    ~TMainWinFrm() override;

    // ---- the signed-in user (set by the sign-in) ----
    QString ShopId;
    QString ShopName;
    QString UserId;
    QString UserName;
    QString Power;
    QString role;
    QString dtFmtChr = QStringLiteral("-");
    // Sets the fields above and the menu line nUser.
    void setUser(const SignedInUser &user);

    // LstAliases, LstHerbPrice, LstherbHint and lstDr live here; the methods below forward to it.
    TDictionary Dict;
    TObjList<TAliease> &LstAliases = Dict.LstAliases;
    TObjList<TAliease> &LstHerbPrice = Dict.LstHerbPrice;
    TObjList<TAliease> &LstherbHint = Dict.LstherbHint;
    TObjList<TDrInfo> &lstDr = Dict.lstDr;
    void GetDrInfo();
    bool GetAliases() { return Dict.GetAliases(); }
    bool GetHerbPriceList() { return Dict.GetHerbPriceList(); }
    // After an edit of the knowledge: the names and/or the price list load again in a worker, as at
    // start-up, and take over when loaded (listsReloaded() follows); until then every lookup answers
    // from the lists held. A request while one runs is loaded after it.
    enum ListKind : unsigned { NameLists = 1, PriceList = 2, AllLists = NameLists | PriceList };
    void reloadLists(unsigned kinds = AllLists);
    bool reloadingLists() const { return m_reloading != 0; }
    bool UptMdTag() { return Dict.UptMdTag(); }
    QList<QPair<QString, TDrInfo>> GetDrLst() const { return Dict.GetDrLst(); }
    QString GetDr(const QString &drId) const { return Dict.GetDr(drId); }
    QString GetSymNameById(const QString &id) const { return Dict.GetSymNameById(id); }
    QString GetSynNameById(const QString &id) const { return Dict.GetSynNameById(id); }
    QString GetDiseaseById(const QString &id) const { return Dict.GetDiseaseById(id); }
    QString GetTCMNameById(const QString &id) const { return Dict.GetTCMNameById(id); }
    QString GetSymChildTag(const QString &id) const { return Dict.GetSymChildTag(id); }
    QString GetPrimaryTagById(const QString &id) const { return Dict.GetPrimaryTagById(id); }
    std::optional<TAliease> GetAlieaseById(const QString &id) const { return Dict.GetAlieaseById(id); }
    QString GetSymIdByName(const QString &name) const { return Dict.GetSymIdByName(name); }
    QString GetSymIdsByName(const QString &name) const { return Dict.GetSymIdsByName(name); }
    QString GetHerbIdByName(const QString &name) const { return Dict.GetHerbIdByName(name); }
    TAliease GetStdName(const QString &symText) const { return Dict.GetStdName(symText); }
    QString GetHerbNameById(const QString &herbId) const { return Dict.GetHerbNameById(herbId); }
    QString GetHerbUseway(const QString &herbId) const { return Dict.GetHerbUseway(herbId); }
    double GetHerbPriceById(const QString &itemId, const QString &classId) const { return Dict.GetHerbPriceById(itemId, classId); }
    std::optional<TAliease> GetHerbPriceByName(const QString &name, const QString &classId) const { return Dict.GetHerbPriceByName(name, classId); }
    QString GetHerbTaboo(const QString &symIds, const QString &herbId) const { return Dict.GetHerbTaboo(symIds, herbId); }
    QString GetPrAdjustSym(const QString &symIds, const QString &prAdSymIds, const QString &symName) const { return Dict.GetPrAdjustSym(symIds, prAdSymIds, symName); }
    QString GetPre(const QString &preId) const { return Dict.GetPre(preId); }
    QString GetherbIds(const QString &preId) const { return Dict.GetherbIds(preId); }
    bool GetMdTag(const QString &symId) const { return Dict.GetMdTag(symId); }
    QString GetSymIds(const QString &sym, QString &id, QString &childTag, qint32 &depId) const { return Dict.GetSymIds(sym, id, childTag, depId); }
    // The installation's field cipher (empty result when no data module or the text cannot be held).
    static QString EnCrypt(const QString &val, bool *ok = nullptr);
    static QString DeCrypt(const QString &enstr, bool *ok = nullptr);

    std::array<TAIBarFra *, 6> ArrBar{};
    std::array<TSearchModFra *, 10> ArrSearchMod{};
    // The size button's state: the window fills the work area, or it is the smaller window that pnlTop drags.
    enum class WindowSize { Unset, Filled, Smaller };
    WindowSize windowSize() const { return m_windowSize; }

    // ---- shared helpers (need no main window) ----
    static void ShowMessage(const QString &msg);
    static void SetPnlRgn(QWidget *pnl);
    static void SetCbbRgn(QComboBox *cbb);
    static void SetPBM(QLabel *pnl, const QString &tit, int tag);
    static void SetPnlBtnBgColor(TPanel *pnl, int tag);
    static QString GetSgCol(const QTableWidget *sg);
    static void SetSgCol(const QString &col, QTableWidget *sg);
    static void ClearSg(QTableWidget *sg, int rc);
    // True when txt holds a character that names may not contain.
    static bool ChkChr(const QString &txt);
    // Export of a grid to an .xlsx workbook (asks for the file name).
    static bool ToExcel(const QString &sfilename, const QTableWidget *sg);

    // ---- rights ----
    bool ChkPower(QObject *obj) const;
    // The module caption a control stands for (tile caption, hint, label text, menu text).
    static QString powerCaption(QObject *obj);

    // ---- window ----
    void FormShow();
    void Init();
    void tmr1Timer();
    void lblReBaseDataClick();
    void lblReHerbClick();
    void lblAIClick();
    void pnlLoadCloseClick();
    void pnlMinClick();
    void pnlMAxClick();
    void pnlCloseClick();
    void imgSetClick();
    void edtSChange();
    void Panel2Click();
    // Keys of the search box while its panel shows: arrows choose a row, Enter opens it, Esc closes.
    bool searchKey(int key);
    // The row chosen with the arrow keys (0..9), -1 when none.
    int searchSelection() const { return m_searchSel; }
    // The COLW values of this run (26 keys; empty for grids of forms not created).
    QList<QPair<QString, QString>> columnWidths() const;
    void writeColumnWidths() const;

    // ---- navigation: tiles and menu ----
    void AIBarFra0Click();
    void AIBarFra1Click();
    void AIBarFra2Click();
    void AIBarFra3Click();
    void AIBarFra4Click();
    void AIBarFra5Click();
    void N2Click();     // 门诊日志
    void N4Click();     // 诊疗/理疗
    void N9Click();     // 收费
    void N10Click();    // 药房管理
    void N11Click();    // 客户资料
    void N13Click();    // 数据备份
    void nExp1Click();  // 经验收集
    void N16Click();    // 价格维护
    void nUser1Click(); // 员工管理
    void N19Click();    // 帮助
    void N20Click();    // 修改密码
    void N21Click();    // 医疗机构
    void N22Click();    // 处方打印字体设置
    void N18Click();    // 更新AI数据
    void N23Click();    // 知识库维护 > 名医验方维护 (the manager's)
    void nOpeUptClick(); // 知识库维护 > 针灸方案维护
    void nAcuUptClick(); // 知识库维护 > 穴位维护

    // Opens an entry after its rights test through obj; false when denied.
    bool openEntry(MainWinPages::Entry e, QObject *obj);
    void openKnowledgeEditor(MainWinPages::Entry e, QObject *obj);
    // The form of a class when it was created in this run (by the window or announced by its creator).
    QWidget *form(const QString &className) const;
    // Forms created elsewhere (TCFFrm, TBuyVipFrm) announce themselves for the column widths.
    void noteForm(const QString &className, QWidget *form);

    // Start-up steps, replaceable by tests; true when the step loaded.
    enum class Step { BaseData, Herb, AI };
    void setStepLoader(Step s, std::function<bool()> loader);
    bool runStep(Step s);
    bool loadPanelDone() const;
    // A step whose line offers "[重新读取]": it failed or loaded nothing.
    bool stepPending(Step s) const { return m_stepPending[size_t(s)]; }
    void setStepPending(Step s, bool pending) { m_stepPending[size_t(s)] = pending; }
    // Every start-up load is back: the panel closes, or says what is left to retry.
    void startupLoadsBack();
    // Start-up loads still running in workers (each with a data module of its own); startupLoaded()
    // follows the last one.
    bool loading() const { return m_pendingLoads > 0; }

    // The knowledge site's address (server.ini).
    QString knowledgeSite() const;

    // ---- components ----
    TPanel *pnlTop = nullptr;
    QLabel *imgLogo = nullptr;
    QLabel *lblVersion = nullptr;
    QGroupBox *gbs = nullptr;
    QLineEdit *edtS = nullptr;
    QLabel *imgS = nullptr;
    QLabel *imgSet = nullptr;
    TPanel *lblSet = nullptr;
    TPanel *pnlMin = nullptr;
    TPanel *pnlMAx = nullptr;
    QLabel *imgMax = nullptr;
    QLabel *imgNoraml = nullptr;
    TPanel *pnlClose = nullptr;
    QTabWidget *pgMain = nullptr;
    QWidget *tsAI = nullptr;
    QWidget *tsHome = nullptr;
    QWidget *tsCustomer = nullptr;
    QWidget *tsRegList = nullptr;
    QWidget *tsFee = nullptr;
    QWidget *tsPharmacy = nullptr;
    QWidget *pnlLoadData = nullptr;
    QLabel *lblProUpt = nullptr;
    TPanel *lblReBaseData = nullptr;
    TPanel *lblReHerb = nullptr;
    TPanel *lblAI = nullptr;
    TPanel *pnlLoadClose = nullptr;
    QWidget *pnlS1 = nullptr;
    QScrollArea *sbS = nullptr;
    TPanel *Panel2 = nullptr;
    QLabel *lblSNote = nullptr; // why the panel lists nothing
    QMenu *pm = nullptr;
    QAction *N2 = nullptr, *N4 = nullptr, *N9 = nullptr, *N10 = nullptr, *N11 = nullptr, *N13 = nullptr;
    QAction *N15 = nullptr, *nExp1 = nullptr, *N16 = nullptr, *nUser1 = nullptr, *N17 = nullptr;
    QAction *nOpeUpt = nullptr, *nAcuUpt = nullptr; // 知识库维护, 管理 only
    QAction *N19 = nullptr, *N20 = nullptr, *N21 = nullptr, *nUser = nullptr, *N22 = nullptr, *N18 = nullptr;
    // "知识库维护": the knowledge editors the menu keeps for the manager role.
    QMenu *mnuKnowledge = nullptr;
    QAction *N27 = nullptr, *N23 = nullptr, *nHerbUpt = nullptr, *nQKFDb = nullptr;
    QTimer *tmr1 = nullptr;

signals:
    void startupLoaded();
    void listsReloaded();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildTop();
    void buildPages();
    void buildLoadPanel();
    void buildSearchPanel();
    void buildMenu();
    void layoutTop();
    void fillWorkArea();
    WindowSize m_windowSize = WindowSize::Unset;
    // The line of a start-up step, and running it with its line's texts and retry state.
    enum class StepResult { Loaded, NotLoaded, Failed };
    TPanel *stepLabel(Step s) const;
    void loadStep(Step s);
    // The step's load in a worker; false when it must run here (a loader set by a test, another source).
    bool loadStepInWorker(Step s);
    StepResult guardedStep(Step s);
    void showStepResult(Step s, StepResult result);
    void retryStep(Step s);
    QWidget *sheet(const QString &name) const;

    void selectSearchRow(int index);

    int m_searchSel = -1;
    bool m_shown = false;
    int m_pendingLoads = 0;
    std::array<bool, 3> m_stepPending{};
    QList<QFuture<void>> m_loads;
    unsigned m_reloading = 0;     // the lists a reload is loading
    unsigned m_reloadQueued = 0;  // the lists asked for while it runs
    void startListReload(unsigned kinds);
    bool m_closing = false;
    QHash<QString, QPointer<QWidget>> m_forms;
    QHash<int, std::function<bool()>> m_steps;
    DictDbSource m_dictSource; // reads through the current data module
};

// The one main window (global MainWinFrm); null before it is created and after it is gone.
extern TMainWinFrm *MainWinFrm;
