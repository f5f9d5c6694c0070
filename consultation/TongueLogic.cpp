#include "consultation/TongueLogic.h"

#include "core/DbFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace TongueLogic {

const QString kMsgNoPatient = QStringLiteral("未选择患者");
const QString kMsgNoPicture = QStringLiteral("无法读取图片文件");

QString pictureRoot(const QString &programDir)
{
    return QDir(programDir).filePath(QStringLiteral("舌脉图片"));
}

QString referenceDir(const QString &programDir)
{
    return QDir(pictureRoot(programDir)).filePath(QStringLiteral("tongue"));
}

QString patientDir(const QString &programDir)
{
    return QDir(pictureRoot(programDir)).filePath(QStringLiteral("tongue_add"));
}

bool safeName(const QString &name)
{
    return !name.trimmed().isEmpty() && !name.contains(u'/') && !name.contains(u'\\')
        && !name.contains(QStringLiteral(".."));
}

QString referenceFile(const QString &programDir, const QString &caption)
{
    const QString name = caption + QStringLiteral(".jpg");
    if (!safeName(caption) || !safeName(name))
        return QString();
    return QDir(referenceDir(programDir)).filePath(name);
}

QString targetName(int patId, const QDate &day, const QString &suffix, const std::function<bool(const QString &)> &exists)
{
    const QString base = QString::number(patId) + u'_' + day.toString(QStringLiteral("yyyyMMdd"));
    QString name = base + suffix;
    for (int n = 1; exists && exists(name); ++n)
        name = base + u'_' + QString::number(n) + suffix;
    return name;
}

namespace {
// The day's running number from what follows the date: "_10.jpg" is 10; none (".jpg") is the first of
// the day, 0. Read as a number, so that the tenth sorts after the second.
int dayNumberOf(const QString &rest)
{
    if (!rest.startsWith(u'_'))
        return 0;
    qsizetype end = 1;
    while (end < rest.size() && rest.at(end).isDigit())
        ++end;
    bool ok = false;
    const int n = rest.mid(1, end - 1).toInt(&ok);
    return ok ? n : 0;
}
} // namespace

QList<Picture> patientPictures(const QStringList &fileNames, const QString &patId)
{
    QList<Picture> out;
    const QString head = patId + u'_';
    if (patId.isEmpty())
        return out;
    for (const QString &f : fileNames) {
        if (!f.startsWith(head))
            continue;
        Picture p;
        p.fileName = f;
        p.date = f.mid(head.size(), 8);
        bool ok = false;
        p.dateNumber = p.date.size() == 8 ? p.date.toInt(&ok) : 0;
        if (!ok)
            p.dateNumber = 0;
        p.dayNumber = dayNumberOf(f.mid(head.size() + 8));
        out << p;
    }
    std::stable_sort(out.begin(), out.end(), [](const Picture &a, const Picture &b) {
        if (a.dateNumber != b.dateNumber)
            return a.dateNumber > b.dateNumber;
        return a.dayNumber > b.dayNumber;
    });
    return out;
}

QList<Picture> listPictures(const QString &dir, const QString &patId)
{
    const QDir d(dir);
    if (!d.exists())
        return {};
    return patientPictures(d.entryList(QDir::Files | QDir::NoDotAndDotDot), patId);
}

AddResult addPicture(const QString &programDir, int patId, const QString &chosenFile, const QDate &day, QString *stored)
{
    if (patId == 0)
        return AddResult::NoPatient;
    if (chosenFile.isEmpty() || !QFileInfo(chosenFile).isFile())
        return AddResult::Cancelled;
    // Not even read: a database of the installation opened here would lose the program's locks on it.
    if (DbFiles::isDatabaseFile(programDir, chosenFile))
        return AddResult::NotAPicture;
    QImageReader reader(chosenFile);
    if (!reader.canRead())
        return AddResult::NotAPicture;
    const QFileInfo src(chosenFile);
    const QString suffix = src.suffix().isEmpty() ? QString() : u'.' + src.suffix();
    const QDir dir(patientDir(programDir));
    if (!QDir().mkpath(dir.path()))
        return AddResult::Failed;
    // Patients' pictures are clinic records: owner only, like the data folder.
    const auto ownerDir = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString &d : {pictureRoot(programDir), dir.path()})
        if (!QFile::setPermissions(d, ownerDir))
            return AddResult::Failed;
    const QString name = targetName(patId, day, suffix, [&dir](const QString &n) { return QFileInfo::exists(dir.filePath(n)); });
    if (!safeName(name))
        return AddResult::Refused;
    const QString target = dir.filePath(name);
    // QFile::copy never overwrites; a half-written copy is removed by it.
    if (!QFile::copy(chosenFile, target))
        return AddResult::Failed;
    if (!QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        QFile::remove(target);
        return AddResult::Failed;
    }
    if (stored)
        *stored = target;
    return AddResult::Added;
}

} // namespace TongueLogic
