// Spreadsheet export: the name rule, the workbook's cells, overwrite question, failures.
#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/ToExcel.h"

#include <QDir>
#include <QHeaderView>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The cells of sheet 1 as rows of texts, read with Python's zip and XML readers (skips without python3).
QList<QStringList> readBack(const QString &file, bool *available)
{
    // A missing interpreter is reported through available, so the caller can tell "cannot check"
    // from an empty sheet.
    const QString py = QStandardPaths::findExecutable(QStringLiteral("python3"));
    *available = !py.isEmpty();
    if (py.isEmpty())
        return {};
    // Prints one line per row, its cells parted by tabs and written as type:text, so "s:001" is a
    // shared string. A cell absent from the sheet prints as nothing, which keeps later cells in
    // their columns. Columns are taken from a single letter, A to Z.
    const char *script = R"(
import sys, zipfile, re, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
shared = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns):
        shared.append(''.join(t.text or '' for t in si.iter('{%s}t' % ns['m'])))
rows = {}
for c in ET.fromstring(z.read('xl/worksheets/sheet1.xml')).iter('{%s}c' % ns['m']):
    ref = c.get('r'); col = ord(re.match('[A-Z]+', ref).group()) - 65; row = int(re.search('[0-9]+', ref).group()) - 1
    v = c.find('m:v', ns); t = c.get('t')
    text = shared[int(v.text)] if t == 's' else ''.join(x.text or '' for x in c.iter('{%s}t' % ns['m']))
    rows.setdefault(row, {})[col] = (t, text)
for r in sorted(rows):
    cells = rows[r]
    print('\t'.join(('%s:%s' % cells[c]) if c in cells else '' for c in range(max(cells) + 1)))
)";
    QProcess p;
    p.start(py, {QStringLiteral("-c"), QString::fromUtf8(script), file});
    p.waitForFinished(30000);
    QList<QStringList> out;
    // Skipping empty parts drops the piece after the last newline; the split by tabs keeps empty
    // cells.
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out << line.split(QLatin1Char('\t'));
    return out;
}

// The caller owns the returned table. The labels are set either way, and only the header's
// visibility changes.
QTableWidget *grid(bool header)
{
    auto *sg = new QTableWidget(2, 3);
    sg->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("金额")});
    sg->horizontalHeader()->setVisible(header);
    // Values that a spreadsheet would like to reinterpret: leading zeros, a trailing zero,
    // something that looks like a formula, and an empty cell.
    const char *cells[2][3] = {{"001", "张三", "12.50"}, {"002", "", "=1+1"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            sg->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(cells[r][c])));
    return sg;
}
}

class TstToExcel : public QObject {
    Q_OBJECT

private slots:
    void targetName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");
        // The old extension is kept and the new one added behind it, not put in its place.
        QTest::newRow("upper-case old extension") << "报表.XLS" << "报表.XLS.xlsx";
        QTest::newRow("already xlsx") << "a.xlsx" << "a.xlsx";
        QTest::newRow("exact case only") << "a.XLSX" << "a.XLSX.xlsx";
        QTest::newRow("no extension") << "/tmp/a" << "/tmp/a.xlsx";
    }

    void targetName()
    {
        QFETCH(QString, name);
        QFETCH(QString, target);
        QCOMPARE(ExcelExport::targetName(name), target);
    }

    void exportGrid_data()
    {
        QTest::addColumn<bool>("header");
        QTest::addColumn<QList<QStringList>>("cells");
        // The s: prefix shows that numbers and "=1+1" are stored as text, not as numbers or
        // formulas. The empty cell is left out of the sheet.
        QTest::newRow("title row from the header") << true
            << QList<QStringList>{{"s:编号", "s:姓名", "s:金额"}, {"s:001", "s:张三", "s:12.50"}, {"s:002", "", "s:=1+1"}};
        QTest::newRow("grid without header") << false
            << QList<QStringList>{{"s:001", "s:张三", "s:12.50"}, {"s:002", "", "s:=1+1"}};
    }

    void exportGrid()
    {
        QFETCH(bool, header);
        QFETCH(QList<QStringList>, cells);
        RecordingInteraction rec;
        Interaction::install(&rec);
        QTemporaryDir dir;
        std::unique_ptr<QTableWidget> sg(grid(header));
        // The recorder hands this name out as the user's choice of file, so no dialog is needed.
        rec.fileNames = {dir.filePath(QStringLiteral("报表.XLS"))};
        QVERIFY(TMainWinFrm::ToExcel(QStringLiteral("报表"), sg.get()));
        const QString file = dir.filePath(QStringLiteral("报表.XLS.xlsx"));
        QVERIFY(QFile::exists(file));
        QCOMPARE(rec.messages(), QStringList{QStringLiteral("数据导出完毕！")});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left
        bool available = false;
        const QList<QStringList> got = readBack(file, &available);
        // Uninstalled before the skip and the comparison, either of which can leave the function
        // while rec is a local object.
        Interaction::install(nullptr);
        if (!available)
            QSKIP("python3 not available to read the workbook back");
        QCOMPARE(got, cells);
    }

    void overwriteAndCancel()
    {
        RecordingInteraction rec;
        Interaction::install(&rec);
        QTemporaryDir dir;
        std::unique_ptr<QTableWidget> sg(grid(true));
        const QString file = dir.filePath(QStringLiteral("a.xlsx"));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // No: the old file stays.
        rec.fileNames = {file};
        rec.answers = {false};
        // Declining to overwrite is not a failure, so the result is still true.
        QVERIFY(TMainWinFrm::ToExcel(QString(), sg.get()));
        QCOMPARE(rec.questions(), QStringList{QStringLiteral("该文件已经存在，要覆盖吗？")});
        QVERIFY(rec.messages().isEmpty());
        // Still the three bytes of "old".
        QCOMPARE(QFileInfo(file).size(), 3);
        // Yes: replaced.
        rec.clear();
        // Chosen without an extension, yet a.xlsx has to be replaced, so the ending is added
        // before the file is written.
        rec.fileNames = {dir.filePath(QStringLiteral("a"))};
        rec.answers = {true};
        QVERIFY(TMainWinFrm::ToExcel(QString(), sg.get()));
        // Well above the three old bytes, which is enough to show that a workbook took their
        // place.
        QVERIFY(QFileInfo(file).size() > 100);
        // Cancelled: nothing asked, nothing written.
        rec.clear();
        // After clear no file name is queued, which stands for a cancelled dialog; that too
        // returns true.
        QVERIFY(TMainWinFrm::ToExcel(QString(), sg.get()));
        QVERIFY(rec.messages().isEmpty());
        QVERIFY(rec.questions().isEmpty());
        Interaction::install(nullptr);
    }

    void failedWriteSaysSo()
    {
        RecordingInteraction rec;
        Interaction::install(&rec);
        QTemporaryDir dir;
        std::unique_ptr<QTableWidget> sg(grid(true));
        // The parent folder does not exist, so the file cannot be created. Unlike a refusal or a
        // cancel, this returns false and shows a message.
        rec.fileNames = {dir.filePath(QStringLiteral("missing/folder/a.xlsx"))};
        QVERIFY(!TMainWinFrm::ToExcel(QString(), sg.get()));
        QCOMPARE(rec.messages(), QStringList{ExcelExport::kMsgFailed});
        Interaction::install(nullptr);
        // Called directly, write reports the failure through its result alone, with no recorder
        // installed.
        QVERIFY(!ExcelExport::write(dir.filePath(QStringLiteral("missing/b")), {{QStringLiteral("x")}}));
    }
};

// The tests build a QTableWidget, and widgets need a full QApplication.
QTEST_MAIN(TstToExcel)
#include "tst_toexcel.moc"
