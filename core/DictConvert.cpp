/*
 * Builds dictionary, price and staff entries from single rows. Column names are first resolved to
 * positions in AliasColumns or PriceColumns, and the row functions then read by position. Alias
 * rows all pass through fillAlias, which takes a stored integer or UTF-8 bytes where the row
 * offers them and otherwise goes by text(). Price, hint and staff rows are read as text only.
 * Nothing is kept between calls, and a failed decipher is reported to the caller instead of
 * dropping the row.
 */
#include "DictConvert.h"

#include "FieldCipher.h"

#include <limits>

namespace DictConvert {

namespace {
// Text that is no 32-bit integer gets a second try as a double and loses its fraction toward zero:
// " 12 " gives 12, "2.7" gives 2. Empty or non-numeric text gives 0.
qint32 toInt(const QString &s)
{
    bool ok = false;
    const qint32 v = s.trimmed().toInt(&ok);
    if (ok)
        return v;
    const double d = s.trimmed().toDouble(&ok);
    return ok ? qint32(d) : 0;
}

// Empty or non-numeric text gives 0, so an empty flag does not count as negative in priceFromRow.
double toDouble(const QString &s)
{
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

QString decipher(const FieldCipher &cipher, const QString &stored, bool *ok)
{
    *ok = true;
    // An empty value counts as deciphered, so a row without a name is not reported as a failure.
    if (stored.isEmpty())
        return QString();
    QString plain = cipher.DeCrypt(stored, ok);
    // Whatever came back from a failed decipher is dropped; callers get either plain text or "".
    if (!*ok)
        plain.clear();
    return plain;
}
} // namespace

namespace {
// A template because both constructors need it: requiredColumn and columnIndex exist for a whole
// result and for a streamed row. Each index must be assigned here, since the struct gives its
// members no initial value.
template <class R>
void resolve(AliasColumns &c, const R &r)
{
    auto at = [&r](const char *name) { return requiredColumn(r, name); };
    c.id = at("id"), c.ids = at("ids"), c.name2 = at("name2"), c.pinyin = at("pinyin"), c.classid = at("classid");
    c.mutex = at("mutex"), c.stdTag = at("stdTag"), c.gender = at("gender"), c.childTag = at("childTag");
    c.type = at("type"), c.exTag = at("exTag"), c.primaryTag = at("PrimaryTag"), c.dosage = at("dosage");
    c.mdTag = at("mdTag");
    // Only one of the two alias reads selects useTag, only the other the departments: -1 is expected.
    auto optional = [&r](const char *name) { return r.columnIndex(QLatin1String(name)); };
    c.useTag = optional("useTag"), c.depid = optional("depid"), c.depId1 = optional("depId1");
}

// A small count or flag: the common "0" / "1" without trimming or parsing.
qint32 smallInt(const QString &s)
{
    // "7" gives 7 as the distance from u'0'; longer text such as "10" or "-1" goes on to toInt.
    if (s.size() == 1 && s.at(0).unicode() >= u'0' && s.at(0).unicode() <= u'9')
        return s.at(0).unicode() - u'0';
    return toInt(s);
}
} // namespace

namespace {
// Typed reads where the row has the stored form, with the same results as the text rules above.
qint32 intAt(const DictRow &r, int col)
{
    qint64 v = 0;
    // The range check comes before the cast, so narrowing to 32 bits cannot change the value.
    if (r.integer(col, &v) && v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max())
        return qint32(v);
    return smallInt(r.text(col));
}

// Tries the integer cell, then the text cell's bytes, then text(). Among bytes, exactly one ASCII
// digit is a code: "6" becomes entryTypeOf(6), while "", " 6" and "12" become Other.
EntryType entryTypeAt(const DictRow &r, int col)
{
    qint64 v = 0;
    if (r.integer(col, &v))
        return entryTypeOf(v);
    QByteArrayView stored;
    if (r.utf8(col, &stored))
        return stored.size() == 1 && stored[0] >= '0' && stored[0] <= '9' ? entryTypeOf(qint64(stored[0] - '0'))
                                                                            : EntryType::Other;
    return entryTypeOf(QStringView(r.text(col)));
}

// The byte counterpart of decipher(): it spares building a QString of the stored text and must
// keep the same rules for empty values and failures.
QString decipherAt(const FieldCipher &cipher, const DictRow &r, int col, bool *ok)
{
    QByteArrayView stored;
    if (!r.utf8(col, &stored))
        return decipher(cipher, r.text(col), ok);
    *ok = true;
    if (stored.isEmpty())
        return QString();
    QString plain = cipher.DeCrypt(stored, ok);
    if (!*ok)
        plain.clear();
    return plain;
}

// text(col).toUpper(); plain ASCII goes straight from the stored bytes.
QString upperAt(const DictRow &r, int col)
{
    QByteArrayView stored;
    if (r.utf8(col, &stored) && !stored.isEmpty()) {
        // Unsigned, because a signed char holding a byte from 0x80 up would be negative and pass
        // the ASCII test below.
        const auto *b = reinterpret_cast<const unsigned char *>(stored.data());
        const qsizetype n = stored.size();
        bool ascii = true;
        for (qsizetype i = 0; i < n && ascii; ++i)
            ascii = b[i] < 0x80;
        if (ascii) {
            // The length is right only for ASCII, where one byte is one UTF-16 unit. The
            // characters start uninitialized, so the loop has to write all n of them.
            QString up(n, Qt::Uninitialized);
            char16_t *d = reinterpret_cast<char16_t *>(up.data());
            for (qsizetype i = 0; i < n; ++i)
                d[i] = char16_t(b[i] >= 'a' && b[i] <= 'z' ? b[i] - ('a' - 'A') : b[i]);
            return up;
        }
    }
    // Other text needs Unicode case rules, which may even change the length: "ß" becomes "SS".
    return r.text(col).toUpper();
}
} // namespace

AliasColumns::AliasColumns(const DictRowSource &r)
{
    resolve(*this, r);
}

AliasColumns::AliasColumns(const DictRow &r)
{
    resolve(*this, r);
}

// The columns must come from the same read as the row. Fields belonging to the other origin are
// not touched, so the entry passed in should be a new one.
void fillAlias(TAliease &a, const DictRow &r, const AliasColumns &c, AliasOrigin origin, const FieldCipher &cipher,
               bool *nameOk)
{
    a.id = r.text(c.id);
    a.ids = r.text(c.ids);
    bool ok = true;
    // A failed name does not stop the fill: the other fields are still read, and the caller learns
    // of it only through nameOk.
    a.name = decipherAt(cipher, r, c.name2, &ok);
    if (nameOk)
        *nameOk = ok;
    a.pinyin = upperAt(r, c.pinyin);
    a.classId = r.text(c.classid);
    a.mutex = r.text(c.mutex);
    a.stdTag = r.text(c.stdTag);
    a.gender = r.text(c.gender);
    a.childTag = r.text(c.childTag);
    a.types = entryTypeAt(r, c.type);
    a.exTag = r.text(c.exTag);
    a.PrimaryTag = r.text(c.primaryTag);
    a.dosage = r.text(c.dosage);
    a.mdTag = intAt(r, c.mdTag);
    if (origin == AliasOrigin::Clinic) {
        a.useTag = r.text(c.useTag);
    } else {
        a.depId = intAt(r, c.depid);
        a.depId1 = intAt(r, c.depId1);
    }
}

TAliease aliasFromRow(const DictRowSource &r, int row, const AliasColumns &c, AliasOrigin origin,
                      const FieldCipher &cipher, bool *nameOk)
{
    TAliease a;
    // DictRowAt offers no stored form, so on this path each typed read ends up at text().
    fillAlias(a, DictRowAt(r, row), c, origin, cipher, nameOk);
    return a;
}

TAliease aliasFromRow(const DictRowSource &r, int row, AliasOrigin origin, const FieldCipher &cipher, bool *nameOk)
{
    // Looks up all the alias columns again on each call; a loop over many rows should resolve them
    // once and use the overload above.
    return aliasFromRow(r, row, AliasColumns(r), origin, cipher, nameOk);
}

std::pair<std::pair<QString, TAliease>, std::pair<QString, TAliease>> herbHintFromRow(const DictRowSource &r, int row)
{
    TAliease first, second;
    first.id = r.text(row, requiredColumn(r, "herbid1"));
    first.name = r.text(row, requiredColumn(r, "herbname1"));
    second.id = r.text(row, requiredColumn(r, "herbid2"));
    second.name = r.text(row, requiredColumn(r, "herbname2"));
    // The links are set before the entries are copied into the result. A row (5, A, 9, B) gives A
    // with ids "9" and B with ids "5".
    first.ids = second.id;
    second.ids = first.id;
    return {{first.name, first}, {second.name, second}};
}

QString therapyKey(const QString &name, const QString &items)
{
    return name + QLatin1Char(' ') + items + QStringLiteral("组方案");
}

// All columns are required, also those that apply to one kind of row only, so the statement must
// supply them for both kinds. The column "class" goes into cls because class is a C++ keyword.
PriceColumns::PriceColumns(const DictRowSource &r)
    : src(requiredColumn(r, "src")), id(requiredColumn(r, "id")),
      opeId(requiredColumn(r, "opeId")), name(requiredColumn(r, "name")),
      name2(requiredColumn(r, "name2")), pinyin(requiredColumn(r, "pinyin")),
      price(requiredColumn(r, "price")), taboo(requiredColumn(r, "taboo")),
      sbf(requiredColumn(r, "sbf")), dosage(requiredColumn(r, "dosage")),
      bigUnit(requiredColumn(r, "bigUnit")), unit(requiredColumn(r, "unit")),
      classId(requiredColumn(r, "classId")), spec(requiredColumn(r, "spec")),
      useway(requiredColumn(r, "useway")), disPrice(requiredColumn(r, "disPrice")),
      disDt1(requiredColumn(r, "disDt1")), disDt2(requiredColumn(r, "disDt2")),
      cls(requiredColumn(r, "class")), ids(requiredColumn(r, "ids")),
      items(requiredColumn(r, "items")), flag(requiredColumn(r, "flag"))
{
}

PriceRow priceFromRow(const DictRowSource &r, int row, const PriceColumns &c, const FieldCipher &cipher)
{
    PriceRow out;
    TAliease &a = out.entry;
    // Any src other than "ope" is handled as goods.
    const bool therapy = r.text(row, c.src) == QLatin1String("ope");
    if (!therapy) {
        // Read first, since the skip test needs it; a skipped row therefore carries nothing but
        // its classId.
        a.classId = r.text(row, c.classId);
        // Withdrawn goods stay out even when a source hands them in.
        if (a.classId == QLatin1String("3") || toDouble(r.text(row, c.flag)) < 0) {
            out.outcome = PriceRow::Skip;
            return out;
        }
        a.id = r.text(row, c.id);
        a.name = r.text(row, c.name);
        a.pinyin = r.text(row, c.pinyin);
        a.price = toDouble(r.text(row, c.price));
        a.taboo = r.text(row, c.taboo);
        a.sbf = r.text(row, c.sbf);
        a.dosage = r.text(row, c.dosage);
        a.bigUnit = r.text(row, c.bigUnit);
        a.units = r.text(row, c.unit);
        a.disPrice = QStringLiteral("0");
        a.spec = r.text(row, c.spec);
        a.useway = r.text(row, c.useway);
        out.key = a.name;
        // Goods names are stored as plain text, so key, name and storedName are the same here.
        out.storedName = a.name;
        return out;
    }
    a.id = r.text(row, c.opeId);
    a.pinyin = r.text(row, c.pinyin);
    a.price = toDouble(r.text(row, c.price));
    a.classId = QStringLiteral("3");
    a.disPrice = r.text(row, c.disPrice);
    a.disDt1 = r.text(row, c.disDt1);
    a.disDt2 = r.text(row, c.disDt2);
    a.className = r.text(row, c.cls);
    out.storedName = r.text(row, c.name2);
    // Two flags, because decipher sets its flag to true at the start: with a shared one, good ids
    // would hide a failed name.
    bool nameOk = true, idsOk = true;
    a.name = decipher(cipher, out.storedName, &nameOk);
    a.ids = decipher(cipher, r.text(row, c.ids), &idsOk);
    if (!nameOk || !idsOk)
        out.outcome = PriceRow::Undecipherable;
    // Built even for an undecipherable row. With an empty name and items "2" the key is " 2组方案",
    // so callers should look at outcome before using it.
    out.key = therapyKey(a.name, r.text(row, c.items));
    return out;
}

PriceRow priceFromRow(const DictRowSource &r, int row, const FieldCipher &cipher)
{
    return priceFromRow(r, row, PriceColumns(r), cipher);
}

// The key is the name, so two people of the same name give equal keys and differ only by drID.
std::pair<QString, TDrInfo> drFromRow(const DictRowSource &r, int row)
{
    TDrInfo d;
    d.drID = r.text(row, requiredColumn(r, "id"));
    d.drName = r.text(row, requiredColumn(r, "name"));
    d.per = r.text(row, requiredColumn(r, "per"));
    return {d.drName, d};
}

} // namespace DictConvert
