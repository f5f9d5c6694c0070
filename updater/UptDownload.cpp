#include "updater/UptDownload.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace Upt {

namespace {
// A digest file is one line; anything longer is not one.
constexpr qint64 kDigestLimit = 4096;
}

TUptDownload::TUptDownload(QObject *parent) : QObject(parent) {}

TUptDownload::~TUptDownload()
{
    abort();
}

QString TUptDownload::parseDigest(const QByteArray &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    const QString first = QString::fromLatin1(text).simplified().section(QLatin1Char(' '), 0, 0);
    return hex.match(first).hasMatch() ? first.toLower() : QString();
}

QNetworkReply *TUptDownload::get(const QUrl &url)
{
    QNetworkRequest req(url);
    // The bytes on the wire are the bytes of the file: no compression that would change the length.
    req.setRawHeader("Accept-Encoding", "identity");
    req.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("UptVORN"));
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setTransferTimeout(m_timeout);
    return m_nam->get(req);
}

QString TUptDownload::failureOf(QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200)
        return kMsgHttpStatus.arg(status.toInt())
            .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    if (reply->error() != QNetworkReply::NoError)
        return kMsgDownloadFailed.arg(reply->errorString());
    if (!status.isValid())
        return kMsgDownloadFailed.arg(QStringLiteral("没有收到更新服务器的应答"));
    return QString();
}

void TUptDownload::start(const QUrl &packageUrl, const QUrl &digestUrl, const QString &packagePath,
                         const QString &digestPath)
{
    abort();
    m_packageUrl = packageUrl;
    m_packagePath = packagePath;
    m_digestPath = digestPath;
    m_digest.clear();
    m_fileError.clear();
    m_written = 0;
    m_nam = new QNetworkAccessManager(this);
    m_reply = get(digestUrl);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > kDigestLimit && m_reply)
            m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, &TUptDownload::digestFinished);
}

void TUptDownload::digestFinished()
{
    QNetworkReply *reply = m_reply;
    const QString failure = failureOf(reply);
    const QByteArray body = reply->read(kDigestLimit + 1);
    reply->deleteLater();
    m_reply = nullptr;
    if (!failure.isEmpty() && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 404) {
        end(false, failure);
        return;
    }
    m_digest = failure.isEmpty() && body.size() <= kDigestLimit ? parseDigest(body) : QString();
    if (m_digest.isEmpty()) {
        end(false, kMsgNoDigest);
        return;
    }

    // Until the package is complete it lives in a temporary file beside its place; a package from an
    // earlier download stays as it is until then.
    m_file = std::make_unique<QSaveFile>(m_packagePath);
    if (!m_file->open(QIODevice::WriteOnly)) {
        end(false, kMsgSaveFailed.arg(m_file->errorString()));
        return;
    }
    emit progress(0, -1);
    m_reply = get(m_packageUrl);
    connect(m_reply, &QNetworkReply::readyRead, this, &TUptDownload::packageReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &TUptDownload::packageFinished);
}

void TUptDownload::packageReadyRead()
{
    if (!m_reply || !m_file || !m_fileError.isEmpty() || !m_reply->isOpen())
        return;
    // The body of an error answer is not the package.
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200) {
        m_reply->readAll();
        return;
    }
    const QByteArray data = m_reply->readAll();
    if (m_file->write(data) != data.size()) {
        m_fileError = m_file->errorString();
        m_reply->abort();
        return;
    }
    m_written += data.size();
    // Every piece moves the bar (the reply's own progress signal is throttled).
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    emit progress(m_written, length.isValid() ? length.toLongLong() : -1);
}

void TUptDownload::packageFinished()
{
    QNetworkReply *reply = m_reply;
    packageReadyRead();
    const QString failure = failureOf(reply);
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    reply->deleteLater();
    m_reply = nullptr;
    if (!m_fileError.isEmpty()) {
        end(false, kMsgSaveFailed.arg(m_fileError));
        return;
    }
    if (status.isValid() && status.toInt() != 200) {
        end(false, failure);
        return;
    }
    if (status.isValid() && !length.isValid()) {
        end(false, kMsgNoLength);
        return;
    }
    if (length.isValid() && m_written != length.toLongLong()) {
        end(false, kMsgShort.arg(m_written).arg(length.toLongLong()));
        return;
    }
    if (!failure.isEmpty()) {
        end(false, failure);
        return;
    }
    if (!m_file->commit()) {
        end(false, kMsgSaveFailed.arg(m_file->errorString()));
        return;
    }
    m_file.reset();
    QSaveFile digest(m_digestPath);
    const QByteArray line = m_digest.toLatin1() + '\n';
    if (!digest.open(QIODevice::WriteOnly) || digest.write(line) != line.size() || !digest.commit()) {
        end(false, kMsgSaveFailed.arg(digest.errorString()));
        return;
    }
    end(true, QString());
}

void TUptDownload::end(bool ok, const QString &message)
{
    abort();
    emit finished(ok, message);
}

void TUptDownload::abort()
{
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    if (m_nam) {
        m_nam->deleteLater();
        m_nam = nullptr;
    }
}

}
