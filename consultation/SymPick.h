#pragma once
// A row picked from the search list becomes one or more chips: routed by the box that filled the list
// (its group) and by the entry's class, with the exclusion, same-entry, limit and chief-complaint checks.
// The form shows the outcome (messages, list closed or left open, inquiry hints, analysis).
// Free text picked from the Western-diagnosis box is read from that box.
#include "consultation/ChipLists.h"
#include "consultation/SymSearch.h"

#include <QSet>
#include <functional>

namespace SymPick {

inline const QString kMsgNoPatientName = QStringLiteral("未选择患者");
inline const QString kMsgZhuSuTooLong = QStringLiteral("主诉字数不能超过20个字");
inline const QString kMsgZhuSuNoKey = QStringLiteral("主诉中没有关键性症状或疾病的描述");

struct Input {
    Chips::Group list = Chips::Group::SelSym; // the box that filled the list (findings or a diagnosis)
    const SymSearch::Row *row = nullptr; // null: no row selected
    QString boxText;            // text of the box that filled the list (for free-text extraction)
    QString role;               // "中医师", "理疗师", ...
    QString gender;             // edtGender
    QString age;                // edtAge
    bool therapyPage = false;   // the therapy page is the active prescription page
    // Free-text extraction (TMainWinFrm.GetSymIds): ids, and the first entry's childTag and depId.
    std::function<QString(const QString &text, QString &childTag, qint32 &depId)> extract;
};

struct Outcome {
    // Message in the program's own box, or a list's limit message in the standard dialog.
    QString message;
    bool standardDialog = false;
    // Stopped before the end (no analysis, the list left as the step says).
    bool stopped = false;
    bool closeList = false;       // close the list and empty the boxes
    bool runAnalysis = false;     // reached the end: the automatic analysis may run
    QSet<int> changedGroups;      // Chips::Group values whose rows changed
    bool synPicked = false;       // a syndrome pick: FromType 1, the pathogenesis note's placeholder
    // The chip that opens the inquiry hints (the only chief complaint with a dictionary id), or -1.
    int hintsZhuSuSlot = -1;
};

Outcome Pick(Chips::ChipLists &chips, const Input &in);

// The completion of a chip's wording ("修改(补充症状描述)"): the text offered in the dialog.
QString CompletionText(const QString &caption);
// "确定" of the dialog: false (nothing changes) for an empty text. A text holding "，" after its first
// character and not ending with it has its ids extracted; two or more become the chip's ids. The caption
// becomes the text without blanks.
bool ApplyCompletion(Chips::Chip &chip, const QString &text,
                     const std::function<QString(const QString &text)> &extractIds);

} // namespace SymPick
