#pragma once
// The registration dialog "就诊/理疗登记": adds a customer with its first registration, registers a known
// customer's first or return visit, or edits a customer's data. Created once by its first opener (customer
// list, appointment card, work list, due return visit) and kept. Rules in RegAddLogic.
#include "core/RegCodes.h"
#include "core/base.h"
#include "frontdesk/CustomerLogic.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class TPatListFrame;

// Who opened the dialog; it decides whom a registration is told to (the work list is told for both the
// work list and the appointment list).
enum class RegAddOpener { CustomerPage, WorkList, CustomerTherapy, ReturnVisit };
// Registering a visit (a new or chosen customer) or editing the chosen customer's details.
enum class RegAddPurpose { Register, EditCustomer };

class TRegAddFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TRegAddFrm(QWidget *parent = nullptr);

    // The one dialog, created on first use (beside the main window when there is one).
    static TRegAddFrm *instance();

    Q_INVOKABLE void Init() {}

    // What an opener sets: title, who opened it, what for, and the customer (0: new). The kind shown
    // starts as the opener's: 理疗 for a customer row's "理疗登记", 就诊 for the others.
    void open(const QString &title, RegAddOpener opener, RegAddPurpose purpose = RegAddPurpose::Register);
    // An opener that knows the visit presets its kind and the staff member booked for it (0: nobody).
    void preset(VisitKind kind, int staffId);
    void setCustomer(int patId, const QString &name, const QString &gender, const QString &age, const QString &tel);
    int chosenCustomer() const { return patTag; }

    void pnlSaveClick();
    void edtPatNameChange();
    void edtTelChange();
    void sgPatClick(int row);
    void imgCloseClick();

    // ---- dialog state ----
    RegAddOpener FromType = RegAddOpener::CustomerPage;
    RegAddPurpose purpose = RegAddPurpose::Register;
    TPatListFrame *PatListFrame = nullptr;
    QString appId;
    QString rcId;

    // ---- components ----
    QCheckBox *chkJZ = nullptr; // 就诊
    QCheckBox *chkLL = nullptr; // 理疗
    QLineEdit *edtTel = nullptr;
    QLineEdit *edtPatName = nullptr;
    QCheckBox *chkMale = nullptr;
    QCheckBox *chkFemale = nullptr;
    QLineEdit *edtAge = nullptr;
    QLabel *lblAgeHint = nullptr;
    QLineEdit *edtAddress = nullptr;
    QLabel *lblDr = nullptr;
    QComboBox *cbbDr = nullptr;
    QCheckBox *chkCZ = nullptr; // 初诊
    QCheckBox *chkFZ = nullptr; // 复诊
    TPanel *pnlSave = nullptr;
    QLabel *imgSearch = nullptr;
    QWidget *pnlSearch = nullptr;
    QTableWidget *sgPat = nullptr;
    TPanel *pnlSearchClose = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build();
    void pairTicks(QCheckBox *a, QCheckBox *b);
    void placeSearch(QLineEdit *edt);
    void searchBy(const CustomerList::Condition &c);
    void clearForClose();
    void afterRegistration(const QString &name, const QString &tel);
    QString role() const;
    bool registeringKnown() const;
    void showKind(VisitKind kind);
    // The kind registered (the role's where it decides, else the one shown), 初诊/复诊 as the customer's
    // visits of that kind allow, and 服务人 offering the staff of that kind, the one chosen kept where
    // it serves that kind, else the opener's.
    void fitChoices();

    int patTag = 0; // the chosen customer: the name edit's Tag
    int presetStaff = 0; // the staff member the opener booked
};
