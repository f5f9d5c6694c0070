#include "ToExcel.h"

#include "Interaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <xlsxwriter.h>

QString ExcelExport::targetName(const QString &fileName)
{
    if (fileName.endsWith(QStringLiteral(".xlsx")))
        return fileName;
    return fileName + QStringLiteral(".xlsx");
}

bool ExcelExport::write(const QString &fileName, const QList<QStringList> &rows, QString *error)
{
    const QString target = targetName(fileName);
    const QFileInfo fi(target);
    // Reserve a unique temporary name beside the target, so the rename stays on one file system.
    QString tmpName;
    {
        QTemporaryFile tmp(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
        tmp.setAutoRemove(false);
        if (!tmp.open()) {
            if (error)
                *error = tmp.errorString();
            return false;
        }
        tmpName = tmp.fileName();
    }
    const QByteArray tmpPath = QFile::encodeName(tmpName);
    lxw_workbook *wb = workbook_new(tmpPath.constData());
    if (!wb) {
        QFile::remove(tmpName);
        if (error)
            *error = QStringLiteral("cannot create workbook");
        return false;
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    bool ok = ws != nullptr;
    for (int r = 0; ok && r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        for (int c = 0; ok && c < row.size(); ++c) {
            if (row.at(c).isEmpty())
                continue;
            const QByteArray utf8 = row.at(c).toUtf8();
            ok = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), utf8.constData(), nullptr) == LXW_NO_ERROR;
        }
    }
    const lxw_error closed = workbook_close(wb);
    if (!ok || closed != LXW_NO_ERROR) {
        QFile::remove(tmpName);
        if (error)
            *error = QString::fromUtf8(lxw_strerror(closed));
        return false;
    }
    // The temporary file was made owner-only; an export is an ordinary document.
    QFile::setPermissions(tmpName, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                       | QFileDevice::ReadOther);
    if (std::rename(tmpPath.constData(), QFile::encodeName(fi.absoluteFilePath()).constData()) != 0) {
        QFile::remove(tmpName);
        if (error)
            *error = QStringLiteral("rename failed");
        return false;
    }
    return true;
}

bool ExcelExport::exportRows(const QString &suggested, const QList<QStringList> &rows,
                             const std::function<void(bool)> &busy)
{
    Interaction &ui = Interaction::current();
    const QString chosen = ui.saveFileName(QStringLiteral("导出Excel"), suggested,
                                           QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (chosen.isEmpty())
        return true;
    const QString target = targetName(chosen);
    if (QFileInfo::exists(target) && !ui.question(kMsgExists))
        return true;
    if (busy)
        busy(true);
    const bool ok = write(target, rows);
    if (busy)
        busy(false);
    ui.showMessage(ok ? kMsgDone : kMsgFailed);
    return ok;
}
