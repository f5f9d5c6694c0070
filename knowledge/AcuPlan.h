#pragma once
// The stored text of an acupuncture plan (ope.ids, deciphered) and of its acupoint adjustments
// (ope.adjust). AcuPlan: groups joined by "&", items joined by "|", an item an id and a text joined
// by ","; id -1 is the group's title, id -2 its operation text, any other id an acupoint or therapy
// item. AdjustLines: one line per adjustment, up to three fields joined by "|" (symptom, acupoints to
// add, effect).
//
// The writer keeps the reader whole: blanks and "," leave an operation text, "|" or "&" in one refuses
// the plan; a title or name loses its blanks and its separators become their full-width forms.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace AcuPlan {

inline const QString kMsgBadOper = QStringLiteral("用法中不能有符号 | 或 符号 &");
inline const QString kTitleId = QStringLiteral("-1");
inline const QString kOperId = QStringLiteral("-2");
constexpr int kMaxPoints = 12;

struct Item {
    QString id;
    QString text;
    bool operator==(const Item &o) const { return id == o.id && text == o.text; }
};

// One row of the editor's grid: the title, the acupoints from 穴位1 on (only cells carrying an entry),
// the operation text.
struct Row {
    QString title;
    QList<Item> points;
    QString oper;
};

// The operation text as stored: blanks and "," removed.
QString cleanOper(const QString &oper);
// A title or name as stored: no blanks, separators as "，", "｜", "＆".
QString cleanText(const QString &text);

// The plan text of the grid rows: a row with a title and at least one acupoint gives a group (title
// item, its acupoints, the operation item, always present). nullopt with kMsgBadOper when an
// operation text holds "|" or "&".
std::optional<QString> build(const QList<Row> &rows, QString *message = nullptr);

// The groups of a plan text in order, each the list of its items in order (items without both
// fields are skipped; an empty text has no groups).
QList<QList<Item>> parse(const QString &text);

// One group read for display: title, points, operation text.
struct Group {
    QString title;
    QList<Item> points;
    QString oper;
    bool hasTitle = false;
};
QList<Group> groups(const QString &text);

// The adjustment lines of a plan: symptom, acupoints, effect (missing fields empty).
struct Adjust {
    QString symptom;
    QString points;
    QString effect;
};
QList<Adjust> adjustLines(const QString &text);
// The acupoint names of an adjustment's acupoints: "，" and "、" read as ",", blanks removed.
QStringList adjustPoints(const QString &text);
// A group's operation text once an adjustment added `added` (acupoint names): each added point that the
// plan's text cautions for pregnancy ("孕妇慎用中脘、天枢、气海", "孕妇不宜针合谷") joins the clause of
// that wording in the operation text, or a clause of its own is appended ("；孕妇慎用天枢、气海"), so the
// note the therapist reads with the rows names every such point once.
QString notePregnancyPoints(const QString &oper, const QString &planText, const QStringList &added);

// What the acupuncture textbook asks in a child: a plan shown for a child carries it in every group's
// operation text.
inline const QString kChildRule = QStringLiteral("小儿不宜留针；囟门未闭者头顶部腧穴不宜针刺");
// The operation text with the children's rule appended ("；" between), once.
QString withChildRule(const QString &oper);

} // namespace AcuPlan
