#pragma once
// The acupuncture and therapy page TOpe_MFrm (tab "针灸"/"理疗" of the consultation) with its twelve
// groups TOpe_MModFra, the search list pnlLst over the therapy part of the price list, the adjustment
// panel pnlAdjust and the row menu pm1. Created once by the consultation through the editor factory
// of Pages.cpp (the main instance) and once inside the plan preview; everything it
// decides lives in OpeM::TherapyPlan.
//
// Stored rows change only with the visit's save; paid rows never. A package-paid row draws on its own
// package row, quantity x days; rows are named by row id and item id.
#include "consultation/PrescriptionEditor.h"
#include "prescriptions/Ope_MLogic.h"

#include <QWidget>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QScrollArea;
class QTableWidget;
class TDictionary;
class TPanel;
class TOpe_MFrm;

// One group of the page: title bar, item grid, operation text, days/frequency/usage bar.
class TOpe_MModFra : public QWidget {
    Q_OBJECT
public:
    TOpe_MModFra(int idx, QWidget *parent = nullptr);
    void Init();
    // The height for n named rows.
    void SetHeight(int namedRows);
    // Places the parts for the current size and the shown title buttons.
    void place();
    // The grid's columns made to fit its width (the main page's; the preview keeps its own).
    void fitColumns();

    int OpeIdx = 0;
    QLabel *imgChk1 = nullptr;
    QLabel *imgChk2 = nullptr;
    QLineEdit *edtTitle = nullptr;
    TPanel *pnlAdd = nullptr;
    TPanel *pnlBGQZ = nullptr;
    TPanel *pnlAcuLst = nullptr;
    QTableWidget *sgItem = nullptr;
    QWidget *pnlOper = nullptr;
    QPlainTextEdit *edtUseway = nullptr;
    QComboBox *cbbDay = nullptr;
    QComboBox *cbbFQ = nullptr;
    QComboBox *cbbUseway = nullptr;
    QLabel *lblHint = nullptr;

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QWidget *m_bar = nullptr;
    QWidget *m_bottom = nullptr;
};

class TOpe_MFrm : public QWidget, public TherapyEditor {
    Q_OBJECT
public:
    // host: the consultation (null for the preview instance).
    TOpe_MFrm(PrescriptionHost *host, const TDictionary &dict, QWidget *parent = nullptr);

    // The print preview of the blocks with the fee; unset, "打印" says the module is not installed.
    using PrintHook = std::function<void(const QList<TPerFood> &blocks, double fee)>;
    static inline Hook<PrintHook> printHook{"TOpe_MFrm::printHook"};
    // Windows of the page, set by Pages.cpp: plan preview (name), item tree, navel-needle picker for a
    // group, acupoint viewer for an item id.
    struct Windows {
        std::function<void(TOpe_MFrm &page, const QString &name, const QString &content, const QString &ids,
                           const QString &adjust)> planPreview;
        std::function<void(TOpe_MFrm &page)> itemTree;
        std::function<void(TOpe_MFrm &page, int opeIdx)> navel;
        std::function<void(const QString &itemId)> acuViewer;
        explicit operator bool() const { return planPreview && itemTree && navel && acuViewer; }
    };
    static inline Hook<Windows> windows{"TOpe_MFrm::windows"};

    // ---- TherapyEditor ----
    QWidget *page() override { return this; }
    QString ChkDosage() override { return model.ChkDosage(); }
    QString GetPr() override { return model.GetPr(); }
    QList<SqlStatement> GetSQL() override { return GetSql(); }
    void SetSaveTag(SaveTag tag) override;
    void Clear() override;
    void Clear_1() override;
    double computeFeeAndShowCount() override;
    void Print() override { pnlPRTClick(); }
    QString prNo() const override { return model.prno; }
    SaveState saveFlag() const override { return model.SaveFlag; }
    void setSaveFlag(SaveState flag) override { model.SaveFlag = flag; }
    void SetOpe(const StoredItem &row) override;
    void SetOpe_MModFraPnlAdd() override;
    bool chk(const QString &itemId) const override { return model.chk(itemId); }
    bool AddGroup(const TherapyGroup &group) override;
    void GetAcu(const QString &planName) override;

    void Init(OpeM::PageMode mode);
    QList<SqlStatement> GetSql();
    void SearchOpe(const QString &text, OpeM::SearchScope scope);
    void pickLine(int line);
    void pnlCloseSearchClick();
    void AdjustAcu(const QString &text);
    void pnlPRTClick();
    // A plan into this (preview) page (its description `content` tells which points call for care in
    // pregnancy); forChild: the groups carry the children's rule.
    void loadPlan(const QString &name, const QString &ids, const QString &adjust, const QString &content = {},
                  bool forChild = false);
    // The item tree's item (package lookup for the open patient); aid, the item's ope row, names the chip
    // a package-paid item leaves in the consultation's findings.
    bool addTreeItem(const OpeM::TherapyPlan::TreeItem &item, const QString &aid = QString());
    // The checked groups of a preview copied here; false when none is checked (message shown).
    bool copyFrom(TOpe_MFrm &preview, const QString &planName);
    // Check mark of a group: the main page answers whether the group's points are there already.
    void setCheckRule(std::function<bool(const OpeM::Group &)> rule) { m_checkRule = std::move(rule); }
    void imgChkClick(int idx);
    // Row menu
    void addGroupClick();  // 添加一组方案 / 添加一组
    void addRowClick();    // 添加一行
    void deleteRowClick(); // 删除
    void deleteAllClick(); // 全部删除
    // Re-reads the model into the widgets (after another window changed it).
    void syncAll();
    // The page's content changed, here or through another window (the consultation is told).
    void edited();
    void SetPMPos();
    // Group idx's widgets (1..12), built on first use; arrOpe_MModFra holds null for a group not yet built.
    TOpe_MModFra *groupFrame(int idx);
    PrescriptionHost *host() const { return m_host; }
    // The open visit's patient is a child (the age rule of the AI run); false without a visit.
    bool patientIsChild() const;
    const TDictionary &dict() const { return m_dict; }

    OpeM::TherapyPlan model;
    std::array<TOpe_MModFra *, OpeM::kGroups + 1> arrOpe_MModFra{};
    QTableWidget *sgTMP = nullptr;
    QScrollArea *sb = nullptr;
    QWidget *pnlLst = nullptr;
    QListWidget *lstOpe = nullptr;
    TPanel *pnlCloseSearch = nullptr;
    QWidget *pnlAdjust = nullptr;
    QTableWidget *sgAdjust = nullptr;
    QPlainTextEdit *memAdjust = nullptr;
    QMenu *pm1 = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void build();
    void wireGroup(TOpe_MModFra *f);
    void initFrame(TOpe_MModFra *f);
    void syncGroup(int idx);
    void syncRow(int idx, int row);
    int groupOf(const QObject *o) const;
    void cellChanged(int idx, int row, int col);
    void showAdjust();

    PrescriptionHost *m_host;
    const TDictionary &m_dict;
    QWidget *m_content = nullptr;
    QList<TAliease> m_hits;
    std::function<bool(const OpeM::Group &)> m_checkRule;
    bool m_syncing = false;
    bool m_cleared = false; // a Clear put every built group's grid on its first row
    int m_menuGroup = 1;
};
