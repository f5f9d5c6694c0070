#pragma once
// The consultation form of the demo clinic, shown with one of the demo's visits of today opened, as the
// prescription page tests drive it.
#include "consultation/AIMain.h"
#include "consultation/PrescriptionEditor.h"

#include <memory>

namespace demovisit {

struct Staff {
    int id;
    QString name;
    QString role;
};
struct Patient {
    int id;
    QString name;
    QString gender;
    QString age;
    QString tel;
};

inline std::unique_ptr<TAiMainFrm> open(TDictionary &dict, const Staff &staff, const QString &outpatNum,
                                        const Patient &p)
{
    auto f = std::make_unique<TAiMainFrm>(dict);
    f->setUser(1, QStringLiteral("维恩示范中医诊所"), staff.id, staff.name, staff.role);
    f->resize(1500, 950);
    f->show();
    f->Init();
    f->tmr1Timer();
    VisitContext v;
    v.outpatNum = v.outpatNumP = outpatNum;
    v.prNo = outpatNum.left(17);
    v.patId = p.id;
    v.telNo = p.tel;
    f->OpenVisit(v, p.name, p.gender, p.age);
    return f;
}

// Three groups of two items each on the therapy page: the last group's second row and its usage bar lie
// at the page's end.
inline void addThreeTherapyGroups(TherapyEditor &page)
{
    for (int g = 1; g <= 3; ++g) {
        TherapyGroup group;
        group.title = QStringLiteral("针灸%1").arg(g);
        for (int i = 1; i <= 2; ++i) {
            TherapyRow row;
            row.name = QStringLiteral("治疗%1-%2").arg(g).arg(i);
            row.price = QStringLiteral("30");
            row.itemId = QStringLiteral("9%1%2").arg(g).arg(i);
            group.rows << row;
        }
        page.AddGroup(group);
    }
}

} // namespace demovisit
