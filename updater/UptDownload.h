#pragma once
// One download of an update: the package's published SHA-256 digest first, then the package itself,
// streamed into a temporary file beside its place in the program folder. The package takes its place
// (with its digest beside it) only when the answer was 200, announced its length and that many bytes
// were written; anything else leaves no file behind and says why. Event-driven on the window's thread;
// every download has an HTTP client of its own, released at its end.
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace Upt {

inline const QString kMsgDownloadFailed = QStringLiteral("下载失败：%1");
inline const QString kMsgHttpStatus = QStringLiteral("下载失败：更新服务器返回 %1 %2");
inline const QString kMsgNoLength = QStringLiteral("下载失败：更新服务器没有告知更新包的大小，无法确认下载完整");
inline const QString kMsgShort = QStringLiteral("下载不完整（收到 %1 字节，应为 %2 字节），请重新获取新版本");
inline const QString kMsgNoDigest = QStringLiteral("下载失败：更新服务器上没有更新包的有效校验值，无法确认更新包完好");
inline const QString kMsgSaveFailed = QStringLiteral("无法保存更新包：%1");

class TUptDownload : public QObject {
    Q_OBJECT
public:
    explicit TUptDownload(QObject *parent = nullptr);
    ~TUptDownload() override;

    // Fetches digestUrl, then packageUrl into packagePath; the digest's 64 hex digits are written to
    // digestPath beside it. Ends with finished().
    void start(const QUrl &packageUrl, const QUrl &digestUrl, const QString &packagePath, const QString &digestPath);
    // Stops a running download; nothing is kept and finished() is not sent.
    void abort();
    bool running() const { return m_nam != nullptr; }

    // Milliseconds without any data after which a download gives up (0: never).
    void setTransferTimeout(int ms) { m_timeout = ms; }

    // The digest text of a ".sha256" file ("<64 hex digits>" optionally followed by a name), in lower
    // case; empty when it holds none.
    static QString parseDigest(const QByteArray &text);

signals:
    // total is -1 while the length is not announced.
    void progress(qint64 received, qint64 total);
    void finished(bool ok, const QString &message);

private:
    void digestFinished();
    void packageReadyRead();
    void packageFinished();
    void end(bool ok, const QString &message);
    QNetworkReply *get(const QUrl &url);
    // The failure of a finished reply as a message; empty when it succeeded with status 200.
    static QString failureOf(QNetworkReply *reply);

    QNetworkAccessManager *m_nam = nullptr;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    QUrl m_packageUrl;
    QString m_packagePath;
    QString m_digestPath;
    QString m_digest;
    QString m_fileError;
    qint64 m_written = 0;
    int m_timeout = 60000;
};

}
