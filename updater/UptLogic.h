#pragma once
// What the updater's window does, without the window: the checks when it shows, the download
// ("获取新版本") and the installation step (its timer and "更新"). Messages, the progress and the
// visibility of "更新" go out as signals; the window shows them.
#include "updater/UptDownload.h"
#include "updater/UptPackage.h"
#include "updater/UptSettings.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace Upt {

inline const QString kMsgConfig = QStringLiteral("配置文件错误，不能更新");
inline const QString kMsgClose = QStringLiteral("请先关闭");
// Files of the installation's data folder open in other processes, whatever they run: "%1" names them.
inline const QString kMsgCloseHolders = QStringLiteral("请先关闭正在使用安装数据文件的程序：%1");
inline const QString kMsgDone = QStringLiteral("软件更新完成！");
inline const QString kMsgStartFailed = QStringLiteral("无法启动%1，请手动启动");
// The folder, beside the programs, into which a package is unpacked before its files are put in place.
inline const QString kStagingFolder = QStringLiteral("upt");

class TUptLogic : public QObject {
    Q_OBJECT
public:
    explicit TUptLogic(const QString &programDir, QObject *parent = nullptr);

    QString programDir() const { return m_programDir; }
    // The settings as read when the window showed.
    const Settings &settings() const { return m_settings; }
    QString packagePath() const;
    QString digestPath() const;
    QString signaturePath() const;

    // The window shows: reads the settings and checks that the workstation and its knowledge file are
    // closed. The workstation that started us is given a moment to end before it counts as running.
    void FormShow();
    // "获取新版本": false when refused (the reason is sent as a message) or a download runs already.
    bool btn1Click();
    // The installation step on the package at hand; true when the update was installed. The unpacked
    // files, the package, its digest and its signature are removed after a full success.
    bool install();

    bool downloading() const { return m_download.running(); }
    bool showChecking() const { return m_wait.isActive(); }

    // How long a running workstation may take to end after it started us (milliseconds).
    void setGraceMs(int ms) { m_graceMs = ms; }
    TUptDownload &downloader() { return m_download; }

    // Starts the workstation (full path, no arguments, in the program folder); replaceable in tests.
    std::function<bool(const QString &program)> startProgram;
    // Today, for Version date.
    std::function<QDate()> today;

signals:
    void message(const QString &text);
    // The workstation runs: "更新" becomes visible.
    void programRunning();
    void progress(qint64 received, qint64 total);
    void busyChanged(bool busy);
    // A download ended; ok when the package is complete and the installation step may follow.
    void downloadFinished(bool ok);
    // The new workstation was started after an installation; the updater's work is done.
    void programStarted();

private:
    void afterProcessWait();
    bool workstationRunning() const;
    // The message naming the processes that hold files of the data folder open; empty when none does.
    QString dataFolderHeld() const;
    Expected expected() const;

    QString m_programDir;
    Settings m_settings;
    TUptDownload m_download;
    QTimer m_wait;
    int m_graceMs = 3000;
    int m_waited = 0;
};

}
