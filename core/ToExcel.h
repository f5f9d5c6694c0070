#pragma once
// Spreadsheet export of a grid's texts: .xlsx through libxlsxwriter, every cell as text, written to a
// temporary file and renamed into place, so a failed write leaves no half file under the name.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class ExcelExport {
public:
    // The name written: ".xlsx" appended unless it already ends in ".xlsx".
    static QString targetName(const QString &fileName);
    // rows[0] is the title row; cells from the top-left. False with error set when the file could not be written.
    static bool write(const QString &fileName, const QList<QStringList> &rows, QString *error = nullptr);
    // The whole export through Interaction: asks for the file (suggested name first), asks before
    // replacing an existing one, writes and says how it went. A cancelled choice or a declined
    // replacement is no failure. busy(true/false) brackets the write (the form's wait cursor).
    static bool exportRows(const QString &suggested, const QList<QStringList> &rows,
                           const std::function<void(bool)> &busy = {});

    inline static const QString kMsgDone = QStringLiteral("数据导出完毕！");
    inline static const QString kMsgExists = QStringLiteral("该文件已经存在，要覆盖吗？");
    inline static const QString kMsgFailed = QStringLiteral("数据导出失败，文件没有写成");
};
