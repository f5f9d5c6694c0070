#pragma once
// Typed access to "数据/set.ini" beside the program, shared with the updater. Every accessor reads or
// writes the file anew (IniFile); a missing key reads as its default; a read never creates the file.
#include "IniFile.h"

#include <QList>
#include <QString>
#include <QStringList>

// A grid's column widths as stored in COLW: decimal widths joined by ",".
namespace ColWidthList {
// The widths of the list; the stored -1 (a hidden column) and widths above 300 read as 100.
// An entry that is no whole number (or another negative) gives -1: that column keeps its width.
QList<int> parse(const QString &col);
// The widths joined by "," (GetSgCol).
QString format(const QList<int> &widths);
// The widths a grid gets (SetSgCol): the list's entries set the first columns, extra entries are
// ignored, columns beyond the list and empty or bad entries keep their current width.
QList<int> apply(const QList<int> &current, const QString &col);
}

class Settings {
public:
    // programDir: the folder of the running program, never the working folder.
    explicit Settings(const QString &programDir);
    static QString filePath(const QString &programDir);

    IniFile &file() { return m_ini; }
    const IniFile &file() const { return m_ini; }
    bool exists() const { return m_ini.exists(); }

    // LOGIN: the remembered login name and the keyring reference of the remembered password.
    QString loginUser() const;
    bool setLoginUser(const QString &user);
    QString loginPwd() const;
    bool setLoginPwd(const QString &reference);

    // Version
    QString version() const;
    bool setVersion(const QString &version);
    QString versionDate() const; // "yyyymmdd", default today
    bool setVersionDate(const QString &yyyymmdd);
    QString upted() const;       // default "0"
    bool setUpted(const QString &flag);

    // UPDATE
    QString fExe() const;
    QString exTit() const;
    // Writes fExe and its name without extension as exTit, at every show of the sign-in dialog.
    // Only into an existing file: a missing set.ini is left for the updater to refuse.
    bool setProgramFile(const QString &fileName);
    QString fdb() const;
    QString furl() const;

    // SET
    QString mdTag() const;  // default "0"
    bool setMdTag(const QString &flag);
    bool autoAi() const;    // AUTOAI "1"
    bool setAutoAi(bool on);

    // COLW
    // The 26 keys in order, each with the form class and the grid whose widths it keeps.
    struct ColwGrid {
        QString key;
        QString form;
        QString grid;
    };
    static const QList<ColwGrid> &colwGrids();
    static const QStringList &colwKeys();
    QString colWidths(const QString &key) const;
    bool setColWidths(const QString &key, const QString &colWidthList);
    // All COLW keys at once; a key missing from the list is written empty.
    bool writeAllColWidths(const QList<QPair<QString, QString>> &values);

    // PRTFONTSIZE: M (clinic name), C (title), Herb, Dosge.
    enum class PrintFont { Clinic, Title, Herb, Dosage };
    struct Font {
        QString name;
        int size = 12;
    };
    Font printFont(PrintFont which) const; // default "宋体", 12; a bad size reads 12
    bool setPrintFont(PrintFont which, const Font &font);

    // IMAGE
    QString wxPicture() const;
    bool setWxPicture(const QString &path);

    // DBPATH: default the folder "数据备份/" beside the program.
    QString backupPath() const;
    bool setBackupPath(const QString &path);

private:
    QString m_programDir;
    IniFile m_ini;
};
