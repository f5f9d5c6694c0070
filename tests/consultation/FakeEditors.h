/*
 * Implements the prescription editor interfaces in memory. FakeEditor adds the common answers and
 * recordings to whichever interface it is given, and Herbal, Patent and Therapy supply what
 * differs. A test sets the public fields before the form calls the editor and reads them
 * afterwards. Rows handed over through SetHerb(), SetFMU() or SetOpe() gather in loaded until
 * Clear() empties it.
 */
#pragma once
// Small prescription editors without widgets for the consultation's save and load tests: each returns
// what the test sets and records what the form asked of it.
#include "consultation/PrescriptionEditor.h"

#include <QStringList>

namespace fakes {

// Base must declare the functions overridden here as virtual, or the class does not compile for
// it.
template <class Base>
class FakeEditor : public Base {
public:
    QString check;                    // ChkDosage's answer
    QString summary;                  // GetPr's answer
    QList<SqlStatement> statements;   // GetSQL's answer
    double fee = 0;
    QList<int> saveTags;              // every SetSaveTag
    // Clear() and Clear_1() are counted apart so a test can tell which one was called.
    int clears = 0, clears1 = 0, prints = 0;
    QList<StoredItem> loaded;         // rows handed to the loader
    // Names of ChkDosage, GetPr and GetSQL calls in order; the other functions leave no entry.
    QStringList calls;
    bool pending = false;             // hasPendingChanges' answer

    QWidget *page() override { return nullptr; }
    QString ChkDosage() override { calls << "ChkDosage"; return check; }
    QString GetPr() override { calls << "GetPr"; return summary; }
    QList<SqlStatement> GetSQL() override { calls << "GetSQL"; return statements; }
    void SetSaveTag(SaveTag tag) override { saveTags << int(tag); }
    // Drops the loaded rows but keeps the answers, counters and call names, so a test can still
    // check what happened before.
    void Clear() override
    {
        ++clears;
        loaded.clear();
    }
    void Clear_1() override { ++clears1; }
    double computeFeeAndShowCount() override { return fee; }
    void Print() override { ++prints; }
    bool hasPendingChanges() const override { return pending; }
};

class Herbal : public FakeEditor<HerbalEditor> {
public:
    explicit Herbal(int page = 1) : m_page(page) {}
    QString name;
    int doses = 0;
    int pageNo() const override { return m_page; }
    QString prNo() const override { return QString(); }
    QString preName() const override { return name; }
    void setPreName(const QString &n) override { name = n; }
    int doseCount() const override { return doses; }
    void SetHerb(const StoredItem &row) override { loaded << row; }
    void openFreeRowAndFocus() override {}
    void showHerbCount() override {}
    // Follows the loaded rows, so it turns false again after Clear().
    bool ChkHerb() const override { return !loaded.isEmpty(); }
    void SetPos() override {}
    void SetUsewayPos() override {}
    void hideSearch() override {}
    void setAddVisible(bool) override {}

private:
    int m_page;
};

class Patent : public FakeEditor<PatentEditor> {
public:
    QString prNo() const override { return QString(); }
    void SetFMU(const StoredItem &row) override { loaded << row; }
};

class Therapy : public FakeEditor<TherapyEditor> {
public:
    SaveState flag = SaveState::New;
    int flagWrites = 0;
    int panelsAdded = 0;
    QString prNo() const override { return QString(); }
    SaveState saveFlag() const override { return flag; }
    // Counts each call, even one that sets the same state. A test that assigns flag directly
    // leaves flagWrites alone.
    void setSaveFlag(SaveState f) override
    {
        flag = f;
        ++flagWrites;
    }
    void SetOpe(const StoredItem &row) override { loaded << row; }
    void SetOpe_MModFraPnlAdd() override { ++panelsAdded; }
};

} // namespace fakes
