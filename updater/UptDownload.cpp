#include "updater/UptDownload.h"

#include "updater/UptPackage.h"
#include "updater/UptSignature.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace Upt {

namespace {
// A digest or signature file is one line; anything longer is not one.
constexpr qint64 kSmallLimit = 4096;
// The reply holds no more than this unread; the rest waits in the connection.
constexpr qint64 kReadBuffer = 1 << 20;

int wholeUnits(int ms, int unit)
{
    return std::max(1, (ms + unit - 1) / unit);
}
}

TUptDownload::TUptDownload(QObject *parent) : QObject(parent)
{
    m_stall.setSingleShot(true);
    m_deadline.setSingleShot(true);
    connect(&m_stall, &QTimer::timeout, this, [this] { end(false, kMsgStalled.arg(wholeUnits(m_stallMs, 1000))); });
    connect(&m_deadline, &QTimer::timeout, this,
            [this] { end(false, kMsgDeadline.arg(wholeUnits(m_deadlineMs, 60 * 1000))); });
}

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
    QNetworkReply *reply = m_nam->get(req);
    connect(reply, &QNetworkReply::metaDataChanged, this, &TUptDownload::dataArrived);
    connect(reply, &QNetworkReply::downloadProgress, this, &TUptDownload::dataArrived);
    return reply;
}

void TUptDownload::dataArrived()
{
    if (m_stallMs > 0 && running())
        m_stall.start(m_stallMs);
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

void TUptDownload::start(const DownloadJob &job)
{
    abort();
    m_job = job;
    m_digest.clear();
    m_signature.clear();
    m_fileError.clear();
    m_hash.reset();
    m_written = 0;
    m_length = -1;
    m_nam = new QNetworkAccessManager(this);
    if (m_deadlineMs > 0)
        m_deadline.start(m_deadlineMs);
    dataArrived();
    getSmall(m_job.digestUrl, &TUptDownload::digestFinished);
}

void TUptDownload::getSmall(const QUrl &url, void (TUptDownload::*done)())
{
    m_smallCutOff = false;
    m_reply = get(url);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this, reply = m_reply.data()](qint64 received, qint64) {
        if (received > kSmallLimit && reply == m_reply && !m_smallCutOff) {
            m_smallCutOff = true;
            reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, done);
}

std::optional<QByteArray> TUptDownload::smallBody(const QString &missing)
{
    QNetworkReply *reply = m_reply;
    // An aborted reply is closed and has nothing to read.
    const QByteArray body = reply->isOpen() ? reply->read(kSmallLimit + 1) : QByteArray();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A file cut off for its length is the site's fault, however slowly it came: our own abort is no
    // failure of the download.
    const bool tooLong = m_smallCutOff || body.size() > kSmallLimit;
    const QString failure = tooLong && status == 200 ? QString() : failureOf(reply);
    reply->deleteLater();
    m_reply = nullptr;
    // A file the site does not have is the same as one that holds nothing useful.
    if (!failure.isEmpty() && status != 404) {
        end(false, failure);
        return std::nullopt;
    }
    if (!failure.isEmpty() || tooLong) {
        end(false, missing);
        return std::nullopt;
    }
    return body;
}

void TUptDownload::digestFinished()
{
    const auto body = smallBody(kMsgNoDigest);
    if (!body)
        return;
    m_digest = parseDigest(*body);
    if (m_digest.isEmpty()) {
        end(false, kMsgNoDigest);
        return;
    }
    getSmall(m_job.signatureUrl, &TUptDownload::signatureFinished);
}

void TUptDownload::signatureFinished()
{
    const auto body = smallBody(kMsgNoSignature);
    if (!body)
        return;
    m_signature = parseSignature(*body);
    if (m_signature.isEmpty()) {
        end(false, kMsgNoSignature);
        return;
    }
    // A package the publisher did not sign is not worth fetching.
    if (!verifyDigest(m_digest, m_signature, m_job.publicKey)) {
        end(false, kMsgSignature);
        return;
    }

    // Until the package is complete and checked it lives in a temporary file beside its place; a
    // package from an earlier download stays as it is until then.
    m_file = std::make_unique<QSaveFile>(m_job.packagePath);
    if (!m_file->open(QIODevice::WriteOnly)) {
        end(false, kMsgSaveFailed.arg(m_file->errorString()));
        return;
    }
    emit progress(0, -1);
    m_reply = get(m_job.packageUrl);
    m_reply->setReadBufferSize(kReadBuffer);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &TUptDownload::packageHeaders);
    connect(m_reply, &QNetworkReply::readyRead, this, &TUptDownload::packageReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &TUptDownload::packageFinished);
}

void TUptDownload::packageHeaders()
{
    if (!m_reply || m_length >= 0)
        return;
    // Error answers and redirects are judged when they end; their bodies are not the package.
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() != 200)
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    bool ok = false;
    const qint64 announced = length.toLongLong(&ok);
    if (!length.isValid() || !ok || announced < 0) {
        end(false, kMsgNoLength);
        return;
    }
    if (announced > m_maxSize) {
        end(false, kMsgTooLarge.arg(announced).arg(m_maxSize));
        return;
    }
    m_length = announced;
}

void TUptDownload::packageReadyRead()
{
    if (!m_reply || !m_file || !m_fileError.isEmpty() || !m_reply->isOpen())
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    if (status.toInt() != 200) {
        m_reply->readAll();
        return;
    }
    packageHeaders();
    if (!m_reply)
        return;
    if (m_length < 0) {
        end(false, kMsgNoLength);
        return;
    }
    const QByteArray data = m_reply->readAll();
    if (m_written + data.size() > m_length) {
        end(false, kMsgTooLong.arg(m_length));
        return;
    }
    if (m_file->write(data) != data.size()) {
        m_fileError = m_file->errorString();
        m_reply->abort();
        return;
    }
    m_hash.addData(data);
    m_written += data.size();
    // Every piece moves the bar (the reply's own progress signal is throttled).
    emit progress(m_written, m_length);
}

void TUptDownload::packageFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    packageReadyRead();
    if (!m_reply)
        return;
    const QString failure = failureOf(reply);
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
    if (status.isValid() && m_length < 0) {
        end(false, kMsgNoLength);
        return;
    }
    if (m_length >= 0 && m_written != m_length) {
        end(false, kMsgShort.arg(m_written).arg(m_length));
        return;
    }
    if (!failure.isEmpty()) {
        end(false, failure);
        return;
    }
    // The package replaces an earlier one only when it is the one the publisher signed.
    if (QString::fromLatin1(m_hash.result().toHex()) != m_digest) {
        end(false, kMsgDigest);
        return;
    }
    if (!m_file->commit()) {
        end(false, kMsgSaveFailed.arg(m_file->errorString()));
        return;
    }
    m_file.reset();
    const QByteArray digestLine = m_digest.toLatin1() + '\n';
    for (const auto &[path, text] : {qMakePair(m_job.digestPath, digestLine),
                                     qMakePair(m_job.signaturePath, signatureText(m_signature))}) {
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit()) {
            end(false, kMsgSaveFailed.arg(f.errorString()));
            return;
        }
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
    m_stall.stop();
    m_deadline.stop();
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
