#pragma once
// What the front-desk pages open of their neighbours (work list, return visits and follow-up calls,
// medical records, the therapy course record): typed hooks set by those forms' registration.
// A missing hook: the action says "该功能模块未安装", a call after a save is simply not made.
#include "core/Hook.h"

#include <QString>
#include <functional>

namespace FrontdeskLinks {

// After a registration opened from the work list or an appointment card: today's registrations of the
// work list, and the new registration's card (by name and telephone) opened.
using Registered = std::function<void(const QString &name, const QString &tel)>;
extern Hook<Registered> workListRegistered;

// After a due return visit was registered: its card marked done.
using ReturnVisitDone = std::function<void(const QString &rcId)>;
extern Hook<ReturnVisitDone> returnVisitRegistered;

// A customer row's "查看病历/回访": the customer's records, to note a follow-up call.
using OpenRecords = std::function<void(int patId)>;
extern Hook<OpenRecords> openRecords;

// The customer list's "待回访客户" and "复诊客户".
using OpenList = std::function<void()>;
extern Hook<OpenList> openFollowUps;
extern Hook<OpenList> openReturnVisits;

// A work-list card's "理疗记录": the therapy course record of the card's visit and prescription number
// (set by the therapy pages).
using OpenTherapyRecord = std::function<void(const QString &outpatNum, const QString &prNo)>;
extern Hook<OpenTherapyRecord> openTherapyRecord;

// When a therapy course ends: the work-list card of that name and telephone reads "已完成" (set by the
// work list; nothing happens while it does not exist).
extern Hook<Registered> workListCourseDone;

}
