#pragma once
// The lab result window TTestResultFrm: a lab group's tests as eight rows (TTestModFra) with the value,
// the unit and the finding it selects ("下降", "正常", "升高"); "确定" puts a title chip and one chip
// per graded value into the consultation's history group, blood pressure one chip
// "血压：120/80mmHg".
#include "consultation/LabLogic.h"
#include "core/base.h"

#include <QFrame>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class TPanel;

class TTestModFra : public QFrame {
    Q_OBJECT
public:
    explicit TTestModFra(const QString &name, QWidget *parent = nullptr);
    void Init();
    void Clear();
    void setTest(const LabLogic::Test &t, const QString &gender);
    void edtResultChange();
    // The selected finding's id, empty when none is selected.
    QString findingId() const;

    QLabel *lblName = nullptr;
    QLineEdit *edtResult = nullptr;
    QLabel *lblUnit = nullptr;
    QComboBox *cbbResult = nullptr;
    QString gender;
    LabLogic::Test test;

protected:
    void paintEvent(QPaintEvent *e) override;
};

class TTestResultFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TTestResultFrm(QWidget *parent = nullptr);

    void Init();
    void SetSelBar(const QString &testName);
    void pnlTest1Click(TPanel *button);
    void GetTest(const QString &testName);
    TTestModFra *GetTestModFra();
    void Clear();
    void pnlSaveClick();
    void imgCloseClick() { close(); }
    QString group() const { return m_group; }

    QWidget *pnlTestLst = nullptr;
    std::array<TPanel *, 6> arrPnlTest{};
    std::array<TTestModFra *, 8> arrTestModFra{};
    TPanel *pnlSave = nullptr;

    // Set by the consultation: the patient's sex, the chip adder (false when the list refused it), the
    // dictionary entry of a finding, and what follows a general confirmation (search box re-placed).
    std::function<QString()> patientGender;
    std::function<bool(const Chips::Chip &)> addChip;
    std::function<std::optional<TAliease>(const QString &id)> entryOf;
    std::function<void()> afterConfirm;

private:
    QString m_group;
    TPanel *m_selBar = nullptr; // the group button shown selected
};
