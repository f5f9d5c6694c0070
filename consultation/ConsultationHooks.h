#pragma once
// The windows of other subsystems that the consultation opens: the formula window TPreFrm, the
// acupuncture-plan viewer TOpeViewFrm and the personal experience editor TSymMMFrm. Their folders set
// these hooks once from their Pages.cpp; while a hook is unset the consultation says
// "该功能模块未安装" instead of opening anything.
#include "consultation/AiRun.h"
#include "core/Hook.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace ConsultationHooks {

extern const QString kMsgNotInstalled; // "该功能模块未安装"

// What an opener sets on TPreFrm before it shows the window and starts its timer tmr1.
struct PreWindowOpen {
    enum class From {
        Card,     // a formula link of a result card
        Proposal, // a proposal row
        SynChip,  // the icon "查看方剂" of a syndrome chip: the formulas related to the syndrome
        Related,  // "生成处方" of the related-formulas window
    };
    From from = From::Card;
    AiRun::PreFrmArgs args; // SynId, synName, tre, FromType, ModPreId, preId, preName, preSubName,
                            // gHerbIds, gHerbIdsSub, PreGrpId, acuIds, Useway, symIds
    int patId = 0;
    QString PrimaryId;
    int PrSelf = 0;
    int PreType = 0;          // 1 from a syndrome chip
    QString title;            // pnlTitle; empty: left as it is
    int width = 0;            // 0: left as it is
    bool relatedList = false; // show pnlRelPreLst
    bool showHF = false;      // show "合方" (pnlHF); false hides it
};
using PreWindowHook = std::function<void(const PreWindowOpen &)>;

// The plan viewer: shown with the plan's name as its title, its therapy editor loaded by that name.
struct PlanViewerOpen {
    QString planName; // deciphered
    QString aid;      // ope_acu row
    QString acuIds;   // the plan's AcuPlan as stored
    int height = 0;   // the consultation's height less 110
};
using PlanViewerHook = std::function<void(const PlanViewerOpen &)>;

// The case the consultation hands to the personal experience editor ("共享当前诊疗经验").
struct CaseShare {
    struct Herb {
        QString id;
        QString name;
        QString dosage;
        QString unit;
    };
    QString edtName;               // the primary chip's caption cut before its first "，"
    QString primaryName;           // the caption as it stands
    QString PrimaryId;
    QString edtSyn;                // syndrome names joined by "，"
    QStringList diagnoses;         // the syndrome chips' captions
    QString edtPre;                // the first herbal page's formula name
    QList<QStringList> sgSyms;     // rows from grid row 1, column 0 first (10 cells a row)
    QList<QStringList> symptomIds; // per symptom chip other than the primary one: its ids
    QStringList tongueNames;
    QStringList pulseNames;
    QList<Herb> sgHerb;            // the counted herb rows of the first herbal page
};
using ExperienceHook = std::function<void(const CaseShare &)>;

extern Hook<PreWindowHook> preWindow;
extern Hook<PlanViewerHook> planViewer;
extern Hook<ExperienceHook> experienceEditor;

// Run the hook; unset: the message "该功能模块未安装". True when a hook ran.
bool openPreWindow(const PreWindowOpen &open);
bool openPlanViewer(const PlanViewerOpen &open);
bool openExperienceEditor(const CaseShare &share);

} // namespace ConsultationHooks
