#include "DictConvert.h"

#include "FieldCipher.h"

namespace DictConvert {

namespace {
qint32 toInt(const QString &s)
{
    bool ok = false;
    const qint32 v = s.trimmed().toInt(&ok);
    if (ok)
        return v;
    const double d = s.trimmed().toDouble(&ok);
    return ok ? qint32(d) : 0;
}

double toDouble(const QString &s)
{
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    return ok ? v : 0;
}
} // namespace

TAliease aliasFromRow(const DictRowSource &r, int row, AliasOrigin origin, const FieldCipher &cipher, bool *nameOk)
{
    TAliease a;
    a.id = r.text(row, QStringLiteral("id"));
    a.ids = r.text(row, QStringLiteral("ids"));
    bool ok = true;
    const QString stored = r.text(row, QStringLiteral("name2"));
    a.name = stored.isEmpty() ? QString() : cipher.DeCrypt(stored, &ok);
    if (!ok)
        a.name.clear();
    if (nameOk)
        *nameOk = ok;
    a.pinyin = r.text(row, QStringLiteral("pinyin")).toUpper();
    a.classId = r.text(row, QStringLiteral("classid"));
    a.mutex = r.text(row, QStringLiteral("mutex"));
    a.stdTag = r.text(row, QStringLiteral("stdTag"));
    a.gender = r.text(row, QStringLiteral("gender"));
    a.childTag = r.text(row, QStringLiteral("childTag"));
    a.types = r.text(row, QStringLiteral("type"));
    a.exTag = r.text(row, QStringLiteral("exTag"));
    a.PrimaryTag = r.text(row, QStringLiteral("PrimaryTag"));
    a.dosage = r.text(row, QStringLiteral("dosage"));
    a.mdTag = toInt(r.text(row, QStringLiteral("mdTag")));
    if (origin == AliasOrigin::Clinic) {
        a.useTag = r.text(row, QStringLiteral("useTag"));
    } else {
        a.depId = toInt(r.text(row, QStringLiteral("depid")));
        a.depId1 = toInt(r.text(row, QStringLiteral("depId1")));
    }
    return a;
}

std::pair<std::pair<QString, TAliease>, std::pair<QString, TAliease>> herbHintFromRow(const DictRowSource &r, int row)
{
    TAliease first, second;
    first.id = r.text(row, QStringLiteral("herbid1"));
    first.name = r.text(row, QStringLiteral("herbname1"));
    second.id = r.text(row, QStringLiteral("herbid2"));
    second.name = r.text(row, QStringLiteral("herbname2"));
    first.ids = second.id;
    second.ids = first.id;
    return {{first.name, first}, {second.name, second}};
}

QString therapyKey(const QString &name, const QString &items)
{
    return name + QLatin1Char(' ') + items + QStringLiteral("组方案");
}

PriceRow priceFromRow(const DictRowSource &r, int row, const FieldCipher &cipher)
{
    PriceRow out;
    TAliease &a = out.entry;
    const bool therapy = r.text(row, QStringLiteral("src")) == QLatin1String("ope");
    if (!therapy) {
        a.classId = r.text(row, QStringLiteral("classId"));
        // Withdrawn goods (negative flag) stay out even when a source hands them in.
        if (a.classId == QLatin1String("3") || toDouble(r.text(row, QStringLiteral("flag"))) < 0) {
            out.outcome = PriceRow::Skip;
            return out;
        }
        a.id = r.text(row, QStringLiteral("id"));
        a.name = r.text(row, QStringLiteral("name"));
        a.pinyin = r.text(row, QStringLiteral("pinyin"));
        a.price = toDouble(r.text(row, QStringLiteral("price")));
        a.taboo = r.text(row, QStringLiteral("taboo"));
        a.sbf = r.text(row, QStringLiteral("sbf"));
        a.dosage = r.text(row, QStringLiteral("dosage"));
        a.bigUnit = r.text(row, QStringLiteral("bigUnit"));
        a.units = r.text(row, QStringLiteral("unit"));
        a.disPrice = QStringLiteral("0");
        a.spec = r.text(row, QStringLiteral("spec"));
        a.useway = r.text(row, QStringLiteral("useway"));
        out.key = a.name;
        out.storedName = a.name;
        return out;
    }
    a.id = r.text(row, QStringLiteral("opeId"));
    a.pinyin = r.text(row, QStringLiteral("pinyin"));
    a.price = toDouble(r.text(row, QStringLiteral("price")));
    a.classId = QStringLiteral("3");
    a.disPrice = r.text(row, QStringLiteral("disPrice"));
    a.disDt1 = r.text(row, QStringLiteral("disDt1"));
    a.disDt2 = r.text(row, QStringLiteral("disDt2"));
    a.className = r.text(row, QStringLiteral("class"));
    out.storedName = r.text(row, QStringLiteral("name2"));
    bool nameOk = true, idsOk = true;
    if (!out.storedName.isEmpty())
        a.name = cipher.DeCrypt(out.storedName, &nameOk);
    const QString storedIds = r.text(row, QStringLiteral("ids"));
    if (!storedIds.isEmpty())
        a.ids = cipher.DeCrypt(storedIds, &idsOk);
    if (!nameOk)
        a.name.clear();
    if (!idsOk)
        a.ids.clear();
    if (!nameOk || !idsOk)
        out.outcome = PriceRow::Undecipherable;
    out.key = therapyKey(a.name, r.text(row, QStringLiteral("items")));
    return out;
}

std::pair<QString, TDrInfo> drFromRow(const DictRowSource &r, int row)
{
    TDrInfo d;
    d.drID = r.text(row, QStringLiteral("id"));
    d.drName = r.text(row, QStringLiteral("name"));
    d.per = r.text(row, QStringLiteral("per"));
    return {d.drName, d};
}

} // namespace DictConvert
