#include "admin/SetPrtFontSizeLogic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace SetPrtFontSizeLogic {

const QList<Settings::PrintFont> &rows()
{
    static const QList<Settings::PrintFont> r = {Settings::PrintFont::Clinic, Settings::PrintFont::Title,
                                                 Settings::PrintFont::Herb, Settings::PrintFont::Dosage};
    return r;
}

bool saveFonts(Settings &settings, const QList<Settings::Font> &fonts)
{
    for (int i = 0; i < rows().size() && i < fonts.size(); ++i)
        if (!settings.setPrintFont(rows().at(i), fonts.at(i)))
            return false;
    return fonts.size() >= rows().size();
}

QString qrTarget(const QString &programDir, const QString &chosen)
{
    return QDir(programDir).filePath(kPictureFolder + QLatin1Char('/') + QFileInfo(chosen).fileName());
}

namespace {
QByteArray contents(const QString &path, bool *ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}
} // namespace

Place placeQr(const QString &programDir, const QString &chosen, bool replace)
{
    const QString target = qrTarget(programDir, chosen);
    if (QFileInfo(chosen).canonicalFilePath() == QFileInfo(target).canonicalFilePath() && QFileInfo::exists(target))
        return Place::Placed;
    bool ok = false;
    const QByteArray data = contents(chosen, &ok);
    if (!ok)
        return Place::Failed;
    if (QFileInfo::exists(target)) {
        bool same = false;
        if (contents(target, &same) == data && same)
            return Place::Placed;
        if (!replace)
            return Place::Exists;
    }
    // A folder made here is owner only, as the setup makes it: it holds patients' pictures too.
    const QString folder = QDir(programDir).filePath(kPictureFolder);
    if (!QFileInfo(folder).isDir()
        && (!QDir().mkpath(folder)
            || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)))
        return Place::Failed;
    // Written beside and renamed into place: a failed copy leaves the old picture whole.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        return Place::Failed;
    return Place::Placed;
}

} // namespace SetPrtFontSizeLogic
