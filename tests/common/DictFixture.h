/*
 * Serves the dictionary loaders from tables in memory, so a test chooses the rows and which of the
 * main reads fail. A test fills the tables through the helpers or directly, and the read methods
 * then hand out copies, which leaves the source reusable for another load. Alias names are
 * enciphered with the same key that cipher() returns. Rows are positional, so the value lists in
 * the helpers must follow the column lists set in the constructor.
 */
#pragma once
// An in-memory source for the dictionary loaders: hand-built tables, enciphered with the test key.
#include "TestInstall.h"
#include "core/DictSource.h"
#include "core/FieldCipher.h"

#include <QStringList>

namespace dictfixture {

inline const QString kTestKey = QString::fromLatin1(TestInstall::Key);

// One aliases row; the name is enciphered by the source.
struct Alias {
    QString id;
    QString type = QStringLiteral("1");
    QString name;
    QString ids = QString();
    QString pinyin = QString();
    QString classid = QStringLiteral("0");
    QString stdTag = QStringLiteral("1");
    QString exTag = QString();
    QString mdTag = QStringLiteral("0");
    QString childTag = QStringLiteral("0");
    QString primaryTag = QStringLiteral("0");
    QString depid = QStringLiteral("0");
    QString mutex = QString();
    QString gender = QString();
    QString useTag = QString();
    bool badName = false; // store a text that is not cipher text
};

inline QStringList aliasColumns()
{
    // addAlias() gives its 18 values in exactly this order; a column added or moved here needs the
    // same change there.
    return {"id", "type", "ids", "name2", "pinyin", "classid", "mutex", "gender", "childTag", "PrimaryTag",
            "stdTag", "exTag", "mdTag", "dosage", "strLen", "useTag", "depid", "depId1"};
}

class MemSource : public DictDataSource {
public:
    MemSource() : key(kTestKey)
    {
        clinic.setColumns(aliasColumns());
        knowledge.setColumns(aliasColumns());
        hints.setColumns({"herbid1", "herbname1", "herbid2", "herbname2"});
        // herb() and therapy() both fill these 22 columns by position and leave blank what their
        // kind of row does not use.
        price.setColumns({"src", "id", "opeId", "name", "name2", "pinyin", "price", "taboo", "sbf", "dosage",
                          "bigUnit", "unit", "classId", "spec", "useway", "disPrice", "disDt1", "disDt2", "class",
                          "ids", "items", "flag"});
        staff.setColumns({"id", "name", "per"});
        formulaSyms.setColumns({"symid"});
        pre.setColumns({"preid", "herbIds"});
    }

    QString enc(const QString &plain) const { return key.EnCrypt(plain); }

    void addAlias(DictTable &t, const Alias &a) const
    {
        // strLen is the length of the plain name, not of the cipher text: a name of two characters
        // stores "2", even when badName replaces the stored text. The one depid value fills both
        // depid and depId1.
        t.addRow({a.id, a.type, a.ids, a.badName ? QStringLiteral("NOT-CIPHER") : enc(a.name), a.pinyin, a.classid,
                  a.mutex, a.gender, a.childTag, a.primaryTag, a.stdTag, a.exTag, a.mdTag, "",
                  QString::number(a.name.size()), a.useTag, a.depid, a.depid});
    }
    void clinicAlias(const Alias &a) { addAlias(clinic, a); }
    void knowledgeAlias(const Alias &a) { addAlias(knowledge, a); }

    void herb(const QString &id, const QString &name, const QString &classId, double p, const QString &taboo = {},
              const QString &useway = {}, const QString &flag = QStringLiteral("0"))
    {
        // The name goes in plain, unlike an alias name. QString::number() keeps six significant
        // digits, so 12.5 is stored as "12.5" but 0.1234567 as "0.123457".
        price.addRow({"herb", id, "", name, "", "", QString::number(p), taboo, "", "", "", "g", classId, "", useway,
                      "", "", "", "", "", "", flag});
    }
    void therapy(const QString &opeId, const QString &storedName, double p, const QString &items,
                 const QString &storedIds = {}, const QString &cls = QStringLiteral("针灸"))
    {
        // storedName and storedIds are written as given; a test that needs cipher text passes the
        // result of enc().
        price.addRow({"ope", "", opeId, "", storedName, "", QString::number(p), "", "", "", "", "", "", "", "",
                      "5", "2024-01-01", "2024-02-01", cls, storedIds, items, ""});
    }

    template <class T>
    std::unique_ptr<DictRowSource> give(const T &t, bool fail)
    {
        // Counted before the failure check, so a failed read counts too. A null result stands for
        // failure, whereas a table without rows is a successful read that found nothing.
        ++reads;
        if (fail)
            return nullptr;
        return std::make_unique<DictTable>(t);
    }

    std::unique_ptr<DictRowSource> readClinicAliases() override { return give(clinic, failClinic); }
    std::unique_ptr<DictRowSource> readKnowledgeAliases() override { return give(knowledge, failKnowledge); }
    std::unique_ptr<DictRowSource> readHerbHints() override { return give(hints, failHints); }
    std::unique_ptr<DictRowSource> readPriceList() override { return give(price, failPrice); }
    std::unique_ptr<DictRowSource> readStaff(const QString &shopId) override
    {
        // Noted before the read, so the shop is known even when failStaff is set.
        lastShop = shopId;
        return give(staff, failStaff);
    }
    std::unique_ptr<DictRowSource> readPersonalFormulaSymIds() override { return give(formulaSyms, false); }
    bool markPersonalFormulaSymptoms(const QStringList &ids) override
    {
        // Each call overwrites the list, so marked holds the last call's ids while markCalls
        // counts them all. The formulaSyms table does not change.
        marked = ids;
        ++markCalls;
        return true;
    }
    std::unique_ptr<DictRowSource> readFormula(const QString &preId) override
    {
        // Keeps the rows whose preid, column 0, equals preId as text. An unknown id gives an empty
        // table, not null, and the call is not counted in reads.
        DictTable t(pre.columns);
        for (const QStringList &r : pre.rows)
            if (r[0] == preId)
                t.addRow(r);
        return std::make_unique<DictTable>(t);
    }
    std::unique_ptr<DictRowSource> readPersonalFormulasOf(const QString &symId) override
    {
        // The same filter on symid; duplicate rows are all kept.
        DictTable t(formulaSyms.columns);
        for (const QStringList &r : formulaSyms.rows)
            if (r[0] == symId)
                t.addRow(r);
        return std::make_unique<DictTable>(t);
    }
    const FieldCipher &cipher() const override { return key; }

    FieldCipher key;
    DictTable clinic, knowledge, hints, price, staff, formulaSyms, pre;
    bool failClinic = false, failKnowledge = false, failHints = false, failPrice = false, failStaff = false;
    int reads = 0;
    int markCalls = 0;
    QStringList marked;
    QString lastShop;
};

} // namespace dictfixture
