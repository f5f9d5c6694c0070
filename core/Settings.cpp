#include "Settings.h"

#include "Clock.h"
#include "DelimitedList.h"

#include <QDir>

namespace ColWidthList {

QList<int> parse(const QString &col)
{
    QList<int> out;
    const QStringList parts = DelimitedList::split(col);
    for (const QString &p : parts) {
        bool ok = false;
        int w = p.trimmed().toInt(&ok, 10);
        if (!ok)
            w = -1;
        else if (w == -1 || w > 300)
            w = 100;
        else if (w < 0)
            w = -1;
        out << w;
    }
    return out;
}

QString format(const QList<int> &widths)
{
    QStringList parts;
    for (int w : widths)
        parts << QString::number(w);
    return parts.join(QLatin1Char(','));
}

QList<int> apply(const QList<int> &current, const QString &col)
{
    QList<int> out = current;
    const QList<int> widths = parse(col);
    for (qsizetype i = 0; i < widths.size() && i < out.size(); ++i)
        if (widths[i] >= 0)
            out[i] = widths[i];
    return out;
}

} // namespace ColWidthList

namespace {
const QString kLogin = QStringLiteral("LOGIN");
const QString kVersion = QStringLiteral("Version");
const QString kUpdate = QStringLiteral("UPDATE");
const QString kSet = QStringLiteral("SET");
const QString kColw = QStringLiteral("COLW");
const QString kFont = QStringLiteral("PRTFONTSIZE");
const QString kImage = QStringLiteral("IMAGE");
const QString kDbPath = QStringLiteral("DBPATH");

QString fontPrefix(Settings::PrintFont which)
{
    switch (which) {
    case Settings::PrintFont::Clinic:
        return QStringLiteral("MFont");
    case Settings::PrintFont::Title:
        return QStringLiteral("CFont");
    case Settings::PrintFont::Herb:
        return QStringLiteral("HerbFont");
    case Settings::PrintFont::Dosage:
        return QStringLiteral("DosgeFont");
    }
    return QString();
}
} // namespace

Settings::Settings(const QString &programDir) : m_programDir(programDir), m_ini(filePath(programDir)) {}

QString Settings::filePath(const QString &programDir)
{
    return QDir(programDir).filePath(QStringLiteral("数据/set.ini"));
}

QString Settings::loginUser() const { return m_ini.readString(kLogin, QStringLiteral("USER")); }
bool Settings::setLoginUser(const QString &user) { return m_ini.writeString(kLogin, QStringLiteral("USER"), user); }
QString Settings::loginPwd() const { return m_ini.readString(kLogin, QStringLiteral("PWD")); }
bool Settings::setLoginPwd(const QString &reference) { return m_ini.writeString(kLogin, QStringLiteral("PWD"), reference); }

QString Settings::version() const { return m_ini.readString(kVersion, QStringLiteral("version")); }
bool Settings::setVersion(const QString &version) { return m_ini.writeString(kVersion, QStringLiteral("version"), version); }
QString Settings::versionDate() const
{
    return m_ini.readString(kVersion, QStringLiteral("date"), Clock::today().toString(QStringLiteral("yyyyMMdd")));
}
bool Settings::setVersionDate(const QString &yyyymmdd) { return m_ini.writeString(kVersion, QStringLiteral("date"), yyyymmdd); }
QString Settings::upted() const { return m_ini.readString(kVersion, QStringLiteral("upted"), QStringLiteral("0")); }
bool Settings::setUpted(const QString &flag) { return m_ini.writeString(kVersion, QStringLiteral("upted"), flag); }

QString Settings::fExe() const { return m_ini.readString(kUpdate, QStringLiteral("fExe")); }
QString Settings::exTit() const { return m_ini.readString(kUpdate, QStringLiteral("exTit")); }
bool Settings::setProgramFile(const QString &fileName)
{
    if (!m_ini.exists())
        return false;
    // Programs carry no extension on Linux; a name with one loses it.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString title = dot > 0 ? fileName.left(dot) : fileName;
    return m_ini.writeStrings(kUpdate, {{QStringLiteral("fExe"), fileName}, {QStringLiteral("exTit"), title}});
}
QString Settings::fdb() const { return m_ini.readString(kUpdate, QStringLiteral("fdb")); }
QString Settings::furl() const { return m_ini.readString(kUpdate, QStringLiteral("furl")); }

QString Settings::mdTag() const { return m_ini.readString(kSet, QStringLiteral("MDTAG"), QStringLiteral("0")); }
bool Settings::setMdTag(const QString &flag) { return m_ini.writeString(kSet, QStringLiteral("MDTAG"), flag); }
bool Settings::autoAi() const { return m_ini.readString(kSet, QStringLiteral("AUTOAI"), QStringLiteral("0")) == QLatin1String("1"); }
bool Settings::setAutoAi(bool on) { return m_ini.writeString(kSet, QStringLiteral("AUTOAI"), on ? QStringLiteral("1") : QStringLiteral("0")); }

const QList<Settings::ColwGrid> &Settings::colwGrids()
{
    static const QList<ColwGrid> grids = {
        {QStringLiteral("fmuCol"), QStringLiteral("TCFFrm"), QStringLiteral("sgFmu")},
        {QStringLiteral("feeFeeNo"), QStringLiteral("TFeeFrm"), QStringLiteral("sgFeeNo")},
        {QStringLiteral("feeItem"), QStringLiteral("TFeeFrm"), QStringLiteral("sgItem")},
        {QStringLiteral("feeItemDr"), QStringLiteral("TFeeFrm"), QStringLiteral("sgItemDr")},
        {QStringLiteral("feeFeeYear"), QStringLiteral("TFeeFrm"), QStringLiteral("sgFeeYear")},
        {QStringLiteral("feeBakPayItem"), QStringLiteral("TFeeFrm"), QStringLiteral("sgBakPayItem")},
        {QStringLiteral("pharmacyFeeNo"), QStringLiteral("TpharmacyFrm"), QStringLiteral("sgFeeNo")},
        {QStringLiteral("pharmacyDecoctionRoom"), QStringLiteral("TpharmacyFrm"), QStringLiteral("sgDecoctionRoom")},
        {QStringLiteral("pharmacyItem"), QStringLiteral("TpharmacyFrm"), QStringLiteral("sgItem")},
        {QStringLiteral("pharmacyPurchaseLst"), QStringLiteral("TpharmacyFrm"), QStringLiteral("sgPurchaseLst")},
        {QStringLiteral("pharmacyPurchase"), QStringLiteral("TpharmacyFrm"), QStringLiteral("sgPurchase")},
        {QStringLiteral("pharmacyWastageLst"), QStringLiteral("TpharmacyFrm"), QStringLiteral("sgWastageLst")},
        {QStringLiteral("pharmacyStocCountLst"), QStringLiteral("TpharmacyFrm"), QStringLiteral("sgStocCountLst")},
        {QStringLiteral("pharmacyStocCount"), QStringLiteral("TpharmacyFrm"), QStringLiteral("sgStocCount")},
        {QStringLiteral("pharmacyHerbLst"), QStringLiteral("TpharmacyFrm"), QStringLiteral("sgHerbLst")},
        {QStringLiteral("pharmacyHerb"), QStringLiteral("TpharmacyFrm"), QStringLiteral("sgHerb")},
        {QStringLiteral("pharmacyStockInLst"), QStringLiteral("TpharmacyFrm"), QStringLiteral("sgStockInLst")},
        {QStringLiteral("pharmacyStockIn"), QStringLiteral("TpharmacyFrm"), QStringLiteral("sgStockIn")},
        {QStringLiteral("pharmacyCountStockIn"), QStringLiteral("TpharmacyFrm"), QStringLiteral("sgCountStockIn")},
        {QStringLiteral("SetParamHerbLst"), QStringLiteral("TSetParamFrm"), QStringLiteral("sgHerbLst")},
        {QStringLiteral("SetParamPackage"), QStringLiteral("TSetParamFrm"), QStringLiteral("sgPackage")},
        {QStringLiteral("SetParamUser"), QStringLiteral("TSetParamFrm"), QStringLiteral("sgUser")},
        {QStringLiteral("SetParamPer"), QStringLiteral("TSetParamFrm"), QStringLiteral("sgPer")},
        {QStringLiteral("RegTodayLst"), QStringLiteral("TRegTodayFrm"), QStringLiteral("sgLst")},
        {QStringLiteral("BuyVipPackage"), QStringLiteral("TBuyVipFrm"), QStringLiteral("sgPackage")},
        {QStringLiteral("BuyVipPackageSel"), QStringLiteral("TBuyVipFrm"), QStringLiteral("sgPackageSel")},
    };
    return grids;
}

const QStringList &Settings::colwKeys()
{
    static const QStringList keys = [] {
        QStringList k;
        for (const ColwGrid &g : colwGrids())
            k << g.key;
        return k;
    }();
    return keys;
}

QString Settings::colWidths(const QString &key) const { return m_ini.readString(kColw, key); }
bool Settings::setColWidths(const QString &key, const QString &colWidthList) { return m_ini.writeString(kColw, key, colWidthList); }

bool Settings::writeAllColWidths(const QList<QPair<QString, QString>> &values)
{
    QList<QPair<QString, QString>> all;
    for (const QString &key : colwKeys()) {
        QString v;
        for (const auto &kv : values)
            if (kv.first.compare(key, Qt::CaseInsensitive) == 0)
                v = kv.second;
        all << qMakePair(key, v);
    }
    return m_ini.writeStrings(kColw, all);
}

Settings::Font Settings::printFont(PrintFont which) const
{
    const QString p = fontPrefix(which);
    Font f;
    f.name = m_ini.readString(kFont, p + QStringLiteral("_Name"), QStringLiteral("宋体"));
    f.size = m_ini.readInteger(kFont, p + QStringLiteral("_Size"), 12);
    return f;
}

bool Settings::setPrintFont(PrintFont which, const Font &font)
{
    const QString p = fontPrefix(which);
    return m_ini.writeStrings(kFont, {{p + QStringLiteral("_Name"), font.name},
                                      {p + QStringLiteral("_Size"), QString::number(font.size)}});
}

QString Settings::wxPicture() const { return m_ini.readString(kImage, QStringLiteral("WX")); }
bool Settings::setWxPicture(const QString &path) { return m_ini.writeString(kImage, QStringLiteral("WX"), path); }

QString Settings::backupPath() const
{
    return m_ini.readString(kDbPath, QStringLiteral("path"), QDir(m_programDir).filePath(QStringLiteral("数据备份")) + QLatin1Char('/'));
}
bool Settings::setBackupPath(const QString &path) { return m_ini.writeString(kDbPath, QStringLiteral("path"), path); }
