#pragma once
// One download of an update: the package's published SHA-256 digest and the publisher's signature of
// it first (the signature must verify under the installation's key before the package is fetched),
// then the package itself, streamed into a temporary file beside its place in the program folder. The
// package takes its place (with its digest and signature beside it) only when the answer was 200,
// announced a length within bounds, that many bytes were written and their digest is the published
// one; anything else leaves the files of an earlier download as they were, no new file behind, and
// says why. An answer without a length or with too large a one is refused as soon as its headers
// arrive; a download ends when no data came for a while or when it takes too long in all.
// Event-driven on the window's thread; every download has an HTTP client of its own, released at its end.
#include <QByteArray>
#include <QCryptographicHash>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace Upt {

inline const QString kMsgDownloadFailed = QStringLiteral("下载失败：%1");
inline const QString kMsgHttpStatus = QStringLiteral("下载失败：更新服务器返回 %1 %2");
inline const QString kMsgNoLength = QStringLiteral("下载失败：更新服务器没有告知更新包的大小，无法确认下载完整");
inline const QString kMsgShort = QStringLiteral("下载不完整（收到 %1 字节，应为 %2 字节），请重新获取新版本");
inline const QString kMsgNoDigest = QStringLiteral("下载失败：更新服务器上没有更新包的有效校验值，无法确认更新包完好");
inline const QString kMsgNoSignature =
    QStringLiteral("下载失败：更新服务器上没有更新包的有效签名，无法确认更新包来自发布者");
inline const QString kMsgSaveFailed = QStringLiteral("无法保存更新包：%1");
inline const QString kMsgTooLarge = QStringLiteral("下载失败：更新包过大（%1 字节，最多 %2 字节）");
inline const QString kMsgTooLong = QStringLiteral("下载失败：更新服务器发送的数据多于它告知的 %1 字节");
inline const QString kMsgStalled = QStringLiteral("下载失败：更新服务器超过 %1 秒没有发送数据，请稍后重试");
inline const QString kMsgDeadline = QStringLiteral("下载失败：下载超过 %1 分钟仍未完成，请稍后重试");

// Bounds of a download: the largest package accepted, how long the server may send nothing, how long
// the whole download may take.
inline constexpr qint64 kMaxPackageBytes = qint64(512) << 20;
inline constexpr int kStallMs = 60 * 1000;
inline constexpr int kDeadlineMs = 2 * 60 * 60 * 1000;

struct DownloadJob {
    QUrl packageUrl;
    QUrl digestUrl;
    QUrl signatureUrl;
    QString packagePath;
    QString digestPath;     // the digest's 64 hex digits are written here
    QString signaturePath;  // the signature file as published
    QByteArray publicKey;   // the installation's public key (PEM)
};

class TUptDownload : public QObject {
    Q_OBJECT
public:
    explicit TUptDownload(QObject *parent = nullptr);
    ~TUptDownload() override;

    // Fetches the digest, the signature and the package of the job. Ends with finished().
    void start(const DownloadJob &job);
    // Stops a running download; nothing is kept and finished() is not sent.
    void abort();
    bool running() const { return m_nam != nullptr; }

    // Milliseconds without any data after which a download gives up (0: never).
    void setStallTimeout(int ms) { m_stallMs = ms; }
    // Milliseconds after which any download gives up (0: never).
    void setDeadline(int ms) { m_deadlineMs = ms; }
    // The largest package accepted, in bytes.
    void setMaxPackageSize(qint64 bytes) { m_maxSize = bytes; }

    // The digest text of a ".sha256" file ("<64 hex digits>" optionally followed by a name), in lower
    // case; empty when it holds none.
    static QString parseDigest(const QByteArray &text);

signals:
    // total is -1 while the length is not announced.
    void progress(qint64 received, qint64 total);
    void finished(bool ok, const QString &message);

private:
    void getSmall(const QUrl &url, void (TUptDownload::*done)());
    void digestFinished();
    void signatureFinished();
    void packageHeaders();
    void packageReadyRead();
    void packageFinished();
    void end(bool ok, const QString &message);
    void dataArrived();
    QNetworkReply *get(const QUrl &url);
    // The body of a small answer (digest, signature); nullopt after end() was called.
    std::optional<QByteArray> smallBody(const QString &missing);
    // The failure of a finished reply as a message; empty when it succeeded with status 200.
    static QString failureOf(QNetworkReply *reply);

    DownloadJob m_job;
    QNetworkAccessManager *m_nam = nullptr;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    QString m_digest;
    QByteArray m_signature;
    bool m_smallCutOff = false; // the digest or signature answer was cut off for its length
    QString m_fileError;
    qint64 m_written = 0;
    qint64 m_length = -1;
    QTimer m_stall;
    QTimer m_deadline;
    int m_stallMs = kStallMs;
    int m_deadlineMs = kDeadlineMs;
    qint64 m_maxSize = kMaxPackageBytes;
};

}
