#pragma once
// The consultation form as the work list hosting it drives it: the views it switches, the visit it
// opens, its staged construction at sign-in. The consultation's registration sets the hook through which
// the work list makes and finds the one form; the work list knows the form by this interface alone.
#include "consultation/Consultation.h"
#include "consultation/VisitSave.h"
#include "core/Hook.h"

#include <QDate>
#include <functional>

class QWidget;
class TMainWinFrm;

// What the consultation asks of the work list hosting it; the work list sets these. Unset: today's view
// is active and nothing is called back.
struct WorkListLink {
    std::function<bool()> todayView;   // the work list's active tab is "今日客户"
    std::function<bool()> therapyView; // ... is "理疗"
    std::function<bool()> returnView;  // ... is "待复诊"
    std::function<void()> showToday;   // lblTodayClick
    std::function<void(const QString &outpatNum)> highlight; // GetCurr_1
    // GetCurr_2: the open card's name, telephone, syndromes and fee.
    std::function<void(const QString &name, const QString &tel, const QString &syn, const QString &fee)> updateCard;
    // The return-visit reminder dialog with both dates set.
    std::function<void(const QDate &date)> openReminder;
    // A save of the visit succeeded: its card shows the stored fee and diagnosis.
    std::function<void(const QString &outpatNum)> visitSaved;
};

class WorkListForm : public Consultation {
public:
    WorkListLink workList;

    // The form is docked in sheet.
    virtual bool dockedIn(const QWidget *sheet) const = 0;
    // Its start-up step: every editor at once (tmr1Timer), or the first now and the others in the next
    // turns of the event loop (startStaged); finishStaged makes those still missing.
    virtual void tmr1Timer() = 0;
    virtual void startStaged() = 0;
    virtual void finishStaged() = 0;
    // Opens a registered visit as a work-list card does; returns whether its items loaded.
    virtual bool OpenVisit(const VisitContext &v, const QString &name, const QString &gender, const QString &age) = 0;
    // The patient's newest tongue picture beside the findings.
    virtual void showTongue(int patId) = 0;
    virtual void imgClearClick() = 0;

    // ---- what the work list switches ----
    virtual void setResultWidth(int width) = 0;
    virtual void showResultColumn() = 0;
    virtual void setAiBarVisible(bool visible) = 0;
    virtual void showSearchBox() = 0;
    virtual void hideSearchBoxes() = 0;
    virtual void focusSearchBox() = 0;
    virtual void setCompleteHint(const QString &hint) = 0;
    virtual void showReturnButton() = 0;
    virtual void setFirstVisitButtonVisible(bool visible) = 0;
    virtual void setSaveCaption(const QString &caption) = 0;
    virtual void setTongueAddVisible(bool visible) = 0;
};

namespace WorkListForms {
// The one consultation form, set by the consultation's registration. Unset: the work list has no
// consultation and says "该功能模块未安装" where it would open one.
struct Forms {
    // The form as it stands; null while none is made.
    std::function<WorkListForm *()> current;
    // The form docked into sheet, made with every editor when missing (consultationForm).
    std::function<WorkListForm *(TMainWinFrm &mainWin, QWidget *sheet)> form;
    // The sign-in's build over turns of the event loop; done runs with the form, or null when it went
    // meanwhile (buildConsultationInTurns).
    std::function<void(TMainWinFrm &mainWin, QWidget *sheet, std::function<void(WorkListForm *)> done)> buildInTurns;
    explicit operator bool() const { return current && form && buildInTurns; }
};
extern Hook<Forms> forms;
} // namespace WorkListForms
