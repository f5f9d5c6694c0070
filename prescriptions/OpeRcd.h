#pragma once
// The therapy course record TOpeRcdFrm ("理疗/针灸执行记录"): the executions of a visit's therapy
// course, a new execution, and the end of the course. Opened by a work-list card's "理疗记录" through
// PrescriptionEditors::courseRecordOpener (registered in Pages.cpp); the card hands over its visit,
// prescription number and patient, and the card it came from is the one marked complete.
//
// Execution dates are stored as ISO dates; "本疗程结束" reports success only when it closed a course.
#include "consultation/PrescriptionEditor.h"
#include "core/base.h"

class QComboBox;
class QDateEdit;
class QTableWidget;
class QTimer;
class TDictionary;
class TPanel;

class TOpeRcdFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TOpeRcdFrm(const TDictionary &dict, QWidget *parent = nullptr);

    // Created once; the card sets the visit and the list loads from the timer.
    static TOpeRcdFrm *instance(const TDictionary &dict, QWidget *parent);
    void open(const CourseCard &card);

    QString OutpatNum;
    QString prno;
    CourseCard card;

    void tmrTimer();
    void pnlSaveClick();
    void pnlCompClick();

    QTableWidget *sgRcd = nullptr;
    QComboBox *cbbDr = nullptr;
    QDateEdit *dt = nullptr;
    TPanel *pnlComp = nullptr;
    TPanel *pnlSave = nullptr;
    QTimer *tmr = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void build();
    const TDictionary &m_dict;
};
