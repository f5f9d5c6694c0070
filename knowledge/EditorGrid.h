#pragma once
// The string grids of the knowledge editors: a QTableWidget whose row 0 is the title row (and, where a
// grid has one, column 0 a fixed column), as the editors address their cells, with the conversions to
// the text formats of KnowledgeFormats. Also the behaviour the experience formula editor and the
// personal plan window share: pastes, row editing, lookup keys and cell dragging.
#include "knowledge/KnowledgeFormats.h"
#include "knowledge/SearchLogic.h"

#include "core/SaveState.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <array>

class QAction;
class QIcon;
class QPushButton;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class TDMServer;
class TDictionary;
class TPanel;
class TSearchFrm;
namespace SymTreeLogic {
struct SaveOptions;
}

namespace EditorGrid {

// A push button of the editors with its icon, and a one-line field.
QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QIcon &icon);
QLineEdit *field(QWidget *parent, const char *name);
// A message of the editors: the standard box for the symptom-grid checks, else the program's own.
void tell(const QString &text, bool standard);
// A clickable caption in link style ("药对组方", "个人验方").
TPanel *linkLabel(QWidget *parent, const QString &name, const QString &caption);
// The last column takes the grid's free width (lists).
void stretchLast(QTableWidget *sg);

// A grid with a title row; fixedCol makes column 0 a grey fixed column. Widths in pixels.
QTableWidget *make(QWidget *parent, const QString &name, int rows, const QList<int> &widths, bool fixedCol = false);
// Title texts of row 0 from column `from` on.
void setTitles(QTableWidget *sg, const QStringList &titles, int from = 0);
QString text(const QTableWidget *sg, int r, int c);
void setText(QTableWidget *sg, int r, int c, const QString &v);
// Empties rows 1 and below (the row count stays).
void clearRows(QTableWidget *sg);
void setRowCount(QTableWidget *sg, int rows);

KnowledgeFormats::GridText model(const QTableWidget *sg);
void apply(QTableWidget *sg, const KnowledgeFormats::GridText &g);

// Rule grid (count, symptoms 1..9) rows 1.. up to the last row holding text.
QList<KnowledgeFormats::RuleRow> ruleRows(const QTableWidget *sg);
void setRuleRows(QTableWidget *sg, const QList<KnowledgeFormats::RuleRow> &rows);
// Herb grid (id, name, dosage, unit) rows 1..
QList<KnowledgeFormats::HerbRow> herbRows(const QTableWidget *sg);
void setHerbRows(QTableWidget *sg, const QList<KnowledgeFormats::HerbRow> &rows);
QStringList column(const QTableWidget *sg, int c);
void setColumn(QTableWidget *sg, int c, const QStringList &values);
QList<KnowledgeFormats::AcuRow> acuRows(const QTableWidget *sg);
void setAcuRows(QTableWidget *sg, const QList<KnowledgeFormats::AcuRow> &rows);

// The taboo page of a formula: its grid at the left, the hint (when given) beside it.
QWidget *tabooPage(QTableWidget *&sgTaboo, const QString &hint);
// The acupuncture page of a formula: the grid of groups and acupoints, and beside it the use-way field
// with its caption, or the field hidden.
QWidget *acuPage(QTableWidget *&sgAcu, QLineEdit *&edtacuUseway, bool showUseway);

} // namespace EditorGrid

// The grids of an experience formula and what the two windows that edit one do with them alike.
class FormulaEditorCore : public QObject {
    Q_OBJECT
public:
    explicit FormulaEditorCore(QWidget *form);

    QTableWidget *sgSyms = nullptr;
    QTableWidget *sgTaboo = nullptr;
    QTableWidget *sgAcu = nullptr;
    QTableWidget *sgHerb = nullptr;
    QTableWidget *sgHerbSub = nullptr;
    std::array<QTableWidget *, 3> sgherbN{};
    QLabel *lblNum = nullptr;
    std::array<QLabel *, 3> lblNumN{};
    std::array<QLineEdit *, 3> edtPreN{};

    TDictionary *dict = nullptr;
    KnowledgeFormats::PasteStyle pasteStyle = KnowledgeFormats::PasteStyle::Editor;
    bool symptomPaste = true;      // "粘贴症状" on the rule, taboo and acupuncture grids
    int acuLookupCol = 1;          // column of the acupuncture grid that opens the lookup
    bool letterKeysOnRule = true;  // letters anywhere in the rule grid open the lookup
    bool acuFirstCellOnDrop = false; // a drop on the rule or acupuncture grid puts "1" into column 0

    // Points the core at the grids and fields of the window, which bears them under the same names.
    template <class Form>
    void attach(const Form &f)
    {
        sgSyms = f.sgSyms;
        sgTaboo = f.sgTaboo;
        sgAcu = f.sgAcu;
        sgHerb = f.sgHerb;
        sgHerbSub = f.sgHerbSub;
        sgherbN = {f.sgherb1, f.sgherb2, f.sgherb3};
        lblNum = f.lblNum;
        lblNumN = {f.lblNum1, f.lblNum2, f.lblNum3};
        edtPreN = {f.edtPre1, f.edtPre2, f.edtPre3};
        edtName = f.edtName;
        edtSyn = f.edtSyn;
        edtPre = f.edtPre;
        edtPreSub = f.edtPreSub;
        edtuseway = f.edtuseway;
        edtUsewaySub = f.edtUsewaySub;
        edtacuUseway = f.edtacuUseway;
        edtID = f.edtID;
    }

    // After the grids are set: menus, lookup keys, dragging.
    void install();

    // Menu handlers on the grid the menu was opened on.
    void N13Click(QTableWidget *grid); // "粘贴" herbs
    void N4Click(QTableWidget *grid);  // "粘贴症状"
    void N45Click(QTableWidget *grid); // "插入一行"
    void N6Click();                    // "上移" (rule grid)
    void N7Click();                    // "下移" (rule grid)
    void N29Click(QTableWidget *grid); // "删除一行"
    void N27Click(QTableWidget *grid); // "全部删除"

    // The lookup popup, created once.
    TSearchFrm *search();
    // Opens the lookup aimed at grid with the typed text; beside the grid for herb grids.
    void openLookup(QTableWidget *grid, SearchLogic::Grid kind, const QString &typed);

    // The fields the save reads beside the grids; one a window lacks stays null and reads empty.
    QLineEdit *edtName = nullptr;
    QLineEdit *edtSyn = nullptr;
    QLineEdit *edtTre = nullptr;
    QLineEdit *edtPre = nullptr;
    QLineEdit *edtPreSub = nullptr;
    QLineEdit *edtuseway = nullptr;
    QLineEdit *edtUsewaySub = nullptr;
    QLineEdit *edtacuUseway = nullptr;
    QLineEdit *edtID = nullptr;
    QPlainTextEdit *mmo = nullptr;
    QTabWidget *pgPre = nullptr; // shows the taboo page when the taboo grid is at fault
    QStringList tabooKept;       // the loaded formula's taboo ids the grid cannot show

    // Writes the main symptoms in the name field in their stored form (without a change signal); the text.
    QString normaliseName();

    // Stores the formula in the fields and grids (saveFlag New: a new row). A refusal is told with the
    // focus on what is at fault, a failed write is told. True when a new row was stored: its id is then in
    // edtID and saveFlag is Stored.
    bool save(TDMServer &dm, SaveState &saveFlag, const QString &author, const SymTreeLogic::SaveOptions &opt);
    // Selects a cell and gives the grid the focus.
    static void selectCell(QTableWidget *grid, int row, int col);

    QMenu *pmSym = nullptr;   // rule, taboo and acupuncture grids
    QMenu *pmHerb = nullptr;  // herb grids

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool keyTyped(QTableWidget *grid, const QString &text, int key);
    void mouseDown(QTableWidget *grid, const QPoint &pos);
    void mouseUp(QTableWidget *grid, const QPoint &pos);
    QTableWidget *gridOfViewport(QObject *o) const;
    QList<QTableWidget *> symGrids() const;
    QList<QTableWidget *> herbGrids() const;

    QWidget *m_form;
    QPointer<TSearchFrm> m_search;
    QTableWidget *m_menuGrid = nullptr;
    QTableWidget *m_dragGrid = nullptr;
    int GC = -1;
    int GR = -1;
};
