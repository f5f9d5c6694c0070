#pragma once
// The dictionary's reads and its one write through the data module. Fixed statements; every value
// (clinic id, symptom ids, formula id) is a bound parameter.
#include "DictSource.h"

class TDMServer;

class DictDbSource : public DictDataSource {
public:
    // dm == nullptr: TDMServer::current() at each call.
    explicit DictDbSource(TDMServer *dm = nullptr);

    std::unique_ptr<DictRowSource> readClinicAliases() override;
    std::unique_ptr<DictRowSource> readKnowledgeAliases() override;
    bool eachClinicAlias(const DictRowFn &onRow) override;
    bool eachKnowledgeAlias(const DictRowFn &onRow) override;
    bool eachKnowledgeAliasPlaced(int workers, const DictPlacedRowFn &onRow) override;
    std::unique_ptr<DictRowSource> readHerbHints() override;
    std::unique_ptr<DictRowSource> readPriceList() override;
    std::unique_ptr<DictRowSource> readStaff(const QString &shopId) override;
    std::unique_ptr<DictRowSource> readPersonalFormulaSymIds() override;
    bool markPersonalFormulaSymptoms(const QStringList &symIds) override;
    std::unique_ptr<DictRowSource> readFormula(const QString &preId) override;
    std::unique_ptr<DictRowSource> readPersonalFormulasOf(const QString &symId) override;
    const FieldCipher &cipher() const override;

    static QString clinicAliasesSql();
    static QString knowledgeAliasesSql();
    // What the knowledge load runs instead: the order through the index, the rows by one table scan.
    static const QString &knowledgeOrderSql();
    static const QString &knowledgeRowsSql();
    static QString priceListSql();

private:
    TDMServer *dm() const;
    TDMServer *fixed;
};
