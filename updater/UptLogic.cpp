/*
 * Reads the settings, waits for the workstation and other users of the data folder to finish,
 * fetches a package and installs it, reporting by signals. FormShow has to run first, because it
 * fills m_settings, from which the paths, addresses and expected values come. btn1Click only
 * starts the download; its end arrives as downloadFinished, after which the owner calls install.
 * Both repeat the checks for running programs, since one may have started in between. install
 * takes the package through checkPackage, extractPackage and replaceFiles, and starts the new
 * program last.
 */
#include "updater/UptLogic.h"

#include "updater/UptInstall.h"
#include "updater/UptPackage.h"
#include "updater/UptProcess.h"
#include "updater/UptSignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace Upt {

namespace {
// Milliseconds between two looks at the processes. m_waited adds up these steps, not real time:
// the default grace of 3000 is used up after 30 ticks.
constexpr int kWaitStep = 100;
}

TUptLogic::TUptLogic(const QString &programDir, QObject *parent)
    : QObject(parent), m_programDir(QDir(programDir).absolutePath())
{
    startProgram = [this](const QString &program) {
        return QProcess::startDetached(program, {}, m_programDir);
    };
    today = [] { return QDate::currentDate(); };
    m_wait.setInterval(kWaitStep);
    connect(&m_wait, &QTimer::timeout, this, [this] {
        m_waited += kWaitStep;
        // Both must be clear at the same tick; the wait then ends without a message.
        if (!workstationRunning() && dataFolderHeld().isEmpty()) {
            m_wait.stop();
        } else if (!workstationRunning() && m_waited >= m_graceMs) {
            // The program has ended but its files are still held at the end of the grace time.
            // programRunning is not sent here, only a message naming the holders.
            m_wait.stop();
            afterProcessWait();
        } else if (m_waited >= m_graceMs) {
            // Stopped before the message goes out: a receiver may open a modal box, whose event
            // loop would let the timer tick on and repeat the message.
            m_wait.stop();
            emit message(kMsgClose + m_settings.fExe);
            emit programRunning();
        }
    });
    connect(&m_download, &TUptDownload::progress, this, &TUptLogic::progress);
    connect(&m_download, &TUptDownload::finished, this, [this](bool ok, const QString &text) {
        emit busyChanged(false);
        if (!ok)
            emit message(text);
        emit downloadFinished(ok);
    });
}

bool TUptLogic::workstationRunning() const
{
    // Only this installation's workstation: another user's or another installation's may go on running.
    return ProgramRunning(QDir(m_programDir).filePath(m_settings.fExe));
}

QString TUptLogic::packagePath() const
{
    return QDir(m_programDir).filePath(m_settings.furl);
}

QString TUptLogic::digestPath() const
{
    return packagePath() + QStringLiteral(".sha256");
}

QString TUptLogic::signaturePath() const
{
    return packagePath() + QStringLiteral(".sig");
}

void TUptLogic::FormShow()
{
    m_settings = Settings::read(m_programDir);
    if (!m_settings.usable()) {
        emit message(kMsgConfig);
        return;
    }
    // The workstation that started us, from whatever program file, may still be closing its files.
    const bool running = workstationRunning();
    // With a grace time the timer decides later; with none the same two outcomes are reported at
    // once.
    if (running || !dataFolderHeld().isEmpty()) {
        m_waited = 0;
        if (m_graceMs > 0) {
            m_wait.start();
        } else if (running) {
            emit message(kMsgClose + m_settings.fExe);
            emit programRunning();
        } else {
            afterProcessWait();
        }
        return;
    }
}

QString TUptLogic::dataFolderHeld() const
{
    // The knowledge file's folder holds the clinic file and the embedded catalogs beside it: a
    // workstation of this installation has some of them open, whichever program file it was started
    // from (a copy elsewhere pointed here by VORN_HOME), and so has any tool working on them.
    const auto dbName = safeRelativePath(m_settings.fdb);
    // Only the folder of this path is used. A knowledge path that safeRelativePath refuses falls
    // back to the default one, so the check still has a folder to look at.
    const QString folder = QFileInfo(QDir(m_programDir).filePath(dbName ? *dbName : QStringLiteral("数据/loc.mdb"))).absolutePath();
    const QList<Holder> holders = FolderHolders(folder);
    if (holders.isEmpty())
        return QString();
    QList<Holder> named = holders;
    const QString rel = QDir(m_programDir).relativeFilePath(folder);
    // Puts the folder before each file name for the message: loc.mdb in the folder 数据 is shown as
    // 数据/loc.mdb.
    for (Holder &h : named)
        for (QString &f : h.files)
            f = rel + QLatin1Char('/') + f;
    return kMsgCloseHolders.arg(describeHolders(named));
}

void TUptLogic::afterProcessWait()
{
    // Asks again instead of reusing the timer's answer, so holders that have let go meanwhile
    // cause no message.
    if (const QString held = dataFolderHeld(); !held.isEmpty())
        emit message(held);
}

bool TUptLogic::btn1Click()
{
    if (!m_settings.usable()) {
        emit message(kMsgConfig);
        return false;
    }
    if (m_download.running())
        return false;
    if (workstationRunning()) {
        emit message(kMsgClose + m_settings.exTit);
        return false;
    }
    if (const QString held = dataFolderHeld(); !held.isEmpty()) {
        emit message(held);
        return false;
    }
    emit busyChanged(true);
    m_download.start({m_settings.packageUrl(), m_settings.digestUrl(), m_settings.signatureUrl(), packagePath(),
                      digestPath(), signaturePath(), m_settings.publicKey});
    return true;
}

Expected TUptLogic::expected() const
{
    Expected e;
    e.publicKey = m_settings.publicKey;
    e.offered = m_settings.offered;
    e.installed = m_settings.installed;
    // A digest or signature file that cannot be opened leaves its field unset, and checkPackage
    // then refuses the package. At most 4096 bytes are read, however large the file is.
    QFile digest(digestPath());
    if (digest.open(QIODevice::ReadOnly))
        e.digest = TUptDownload::parseDigest(digest.read(4096));
    QFile signature(signaturePath());
    if (signature.open(QIODevice::ReadOnly))
        e.signature = parseSignature(signature.read(4096));
    return e;
}

bool TUptLogic::install()
{
    if (!m_settings.usable()) {
        emit message(kMsgConfig);
        return false;
    }
    // Files of a running workstation are not replaced under it, nor the knowledge file under any
    // program that has the data folder's files open.
    if (workstationRunning()) {
        emit message(kMsgClose + m_settings.exTit);
        return false;
    }
    if (const QString held = dataFolderHeld(); !held.isEmpty()) {
        emit message(held);
        return false;
    }
    const PackageCheck check = checkPackage(packagePath(), expected());
    if (!check.ok()) {
        emit message(check.message);
        return false;
    }
    const QString staging = QDir(m_programDir).filePath(kStagingFolder);
    if (const QString error = extractPackage(packagePath(), staging); !error.isEmpty()) {
        emit message(error);
        return false;
    }
    const InstallPaths paths{m_programDir, m_settings.fExe, m_settings.fdb, staging, check.version};
    if (const QString error = replaceFiles(paths, today()); !error.isEmpty()) {
        // replaceFiles has already dealt with the program folder, so only the unpacked copy goes.
        // The downloaded package stays and install can be tried again.
        QDir(staging).removeRecursively();
        emit message(error);
        return false;
    }
    QDir(staging).removeRecursively();
    for (const QString &f : {packagePath(), digestPath(), signaturePath()})
        QFile::remove(f);
    emit message(kMsgDone);
    const QString exe = QDir(m_programDir).filePath(m_settings.fExe);
    // A failed start does not undo the update: the files are in place and recorded, so the result
    // is still true and the user is asked to start the program by hand.
    if (startProgram(exe))
        emit programStarted();
    else
        emit message(kMsgStartFailed.arg(m_settings.exTit));
    return true;
}

}
