#pragma once
// Fixtures of the updater's tests: an HTTP server on 127.0.0.1 with canned answers, packages built and
// signed in the test (with key pairs made for this run), and a small installation in a temporary folder
// with a snapshot of every file around it.
#include "updater/UptPackage.h"
#include "updater/UptSignature.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>
#include <zip.h>
#include <zlib.h>

#include <sys/stat.h>

namespace upttest {

// ---- HTTP server ----

class HttpServer : public QObject {
public:
    enum class Kind {
        Full,       // 200 with Content-Length and the whole body
        NotFound,   // 404
        ShortClose, // announces `announced` bytes, sends the body, closes
        NoLength,   // 200 without Content-Length, the body, then closes
        Chunked,    // 200 chunked
        Slow,       // 200 with Content-Length, the body in small pieces; stops at holdAfter until release()
        Endless,    // 200 without Content-Length, then data without end
    };
    struct Route {
        Kind kind = Kind::Full;
        QByteArray body;
        qint64 announced = -1;
        qint64 holdAfter = -1;
    };

    HttpServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                serve(s);
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString site() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    void route(const QString &path, const Route &r) { m_routes[path] = r; }
    // Lets held answers go on.
    void release() { m_released = true; }
    // Decoded paths of the requests received, in order.
    QStringList requests;

private:
    struct Pending {
        QPointer<QTcpSocket> socket;
        QByteArray body;
        qint64 sent = 0;
        qint64 holdAfter = -1;
    };

    void serve(QTcpSocket *s)
    {
        s->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
            *buffer += s->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            const QString path = first.size() > 1 ? QUrl::fromPercentEncoding(first.at(1)) : QString();
            requests << path;
            answer(s, m_routes.value(path, Route{Kind::NotFound, {}, -1, -1}));
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }

    void answer(QTcpSocket *s, const Route &r)
    {
        const QByteArray len = QByteArray::number(r.announced >= 0 ? r.announced : r.body.size());
        switch (r.kind) {
        case Kind::Full:
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " + len
                     + "\r\nConnection: close\r\n\r\n" + r.body);
            s->disconnectFromHost();
            break;
        case Kind::NotFound:
            s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
            s->disconnectFromHost();
            break;
        case Kind::ShortClose:
            s->write("HTTP/1.1 200 OK\r\nContent-Length: " + len + "\r\nConnection: close\r\n\r\n" + r.body);
            s->disconnectFromHost();
            break;
        case Kind::NoLength:
            s->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + r.body);
            s->disconnectFromHost();
            break;
        case Kind::Chunked: {
            QByteArray out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
            for (qsizetype i = 0; i < r.body.size(); i += 100) {
                const QByteArray piece = r.body.mid(i, 100);
                out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
            }
            out += "0\r\n\r\n";
            s->write(out);
            s->disconnectFromHost();
            break;
        }
        case Kind::Endless: {
            s->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            QPointer<QTcpSocket> socket(s);
            auto *t = new QTimer(s);
            t->setInterval(5);
            QObject::connect(t, &QTimer::timeout, s, [socket] {
                if (socket && socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < (1 << 20))
                    socket->write(QByteArray(64 * 1024, 'e'));
            });
            t->start();
            break;
        }
        case Kind::Slow: {
            s->write("HTTP/1.1 200 OK\r\nContent-Length: " + len + "\r\nConnection: close\r\n\r\n");
            auto p = std::make_shared<Pending>(Pending{s, r.body, 0, r.holdAfter});
            auto *t = new QTimer(s);
            t->setInterval(10);
            QObject::connect(t, &QTimer::timeout, s, [this, p, t] {
                if (!p->socket)
                    return;
                if (p->holdAfter >= 0 && p->sent >= p->holdAfter && !m_released)
                    return;
                const QByteArray piece = p->body.mid(p->sent, 256);
                p->socket->write(piece);
                p->sent += piece.size();
                if (p->sent >= p->body.size()) {
                    t->stop();
                    p->socket->disconnectFromHost();
                }
            });
            t->start();
            break;
        }
        }
    }
    QTcpServer m_server;
    QHash<QString, Route> m_routes;
    bool m_released = false;
};

// ---- keys and signatures ----

struct Keys {
    QByteArray privatePem;
    QByteArray publicPem;
};

inline Keys makeKeys()
{
    Keys k;
    if (!Upt::generateKeyPair(&k.privatePem, &k.publicPem))
        qFatal("no key pair");
    return k;
}
// The publisher's key pair and another one, made once a run.
inline const Keys &publisher()
{
    static const Keys k = makeKeys();
    return k;
}
inline const Keys &stranger()
{
    static const Keys k = makeKeys();
    return k;
}

// The signature file's text for a digest under a private key.
inline QByteArray signatureFile(const QString &digest, const Keys &keys = publisher())
{
    QString error;
    return Upt::signatureText(Upt::signDigest(digest, keys.privatePem, &error));
}

// ---- packages ----

struct Entry {
    QString name;
    QByteArray data;
    bool stored = false;  // no compression (so a test can find and spoil the bytes)
    bool symlink = false;
};

inline bool writeZip(const QString &path, const QList<Entry> &entries)
{
    QFile::remove(path);
    QuaZip zip(path);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const Entry &e : entries) {
        QuaZipNewInfo info(e.name);
        info.externalAttr = quint32((e.symlink ? (S_IFLNK | 0777) : (S_IFREG | 0755))) << 16;
        QuaZipFile out(&zip);
        if (!out.open(QIODevice::WriteOnly, info, nullptr, 0, e.stored ? 0 : Z_DEFLATED))
            return false;
        out.write(e.data);
        out.close();
        if (out.getZipError() != ZIP_OK)
            return false;
    }
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

inline QByteArray newProgram()
{
    // The new workstation leaves a mark when it is started.
    return "#!/bin/sh\necho started > \"$(dirname \"$0\")/started.txt\"\n";
}
inline QByteArray newKnowledge()
{
    return QByteArray("SQLite format 3 new knowledge ") + QByteArray(2000, 'k');
}

// The version the installation below is offered (set.ini Version version) and the one it has.
inline const QString kOffered = QStringLiteral("2.1");
inline const QString kInstalled = QStringLiteral("2.0");

inline Entry versionEntry(const QString &version = kOffered)
{
    return {Upt::kVersionEntry, version.toUtf8() + '\n'};
}

inline QList<Entry> goodEntries(const QString &version = kOffered)
{
    return {{Upt::kProgramEntry, newProgram()},
            {QStringLiteral("数据/"), {}},
            {Upt::kKnowledgeEntry, newKnowledge()},
            {QStringLiteral("说明.txt"), "新版本"},
            versionEntry(version)};
}

inline QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// What a package file must match when the publisher signed it, on the installation below.
inline Upt::Expected signedBy(const QString &packagePath, const Keys &keys = publisher())
{
    const QString digest = Upt::sha256Hex(packagePath);
    QString error;
    return {digest, Upt::signDigest(digest, keys.privatePem, &error), publisher().publicPem, kOffered, kInstalled};
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A package whose stored knowledge entry has one byte spoiled after it was written: its checksum no
// longer matches, while the published digest is that of the spoiled file.
inline QByteArray corruptPackage(const QString &scratch)
{
    QList<Entry> entries = goodEntries();
    entries[2].stored = true;
    if (!writeZip(scratch, entries))
        return {};
    QByteArray bytes = readAll(scratch);
    const qsizetype at = bytes.indexOf(newKnowledge());
    if (at < 0)
        return {};
    bytes[at + 100] = 'X';
    return bytes;
}

// ---- installation ----

class Install {
public:
    Install()
    {
        fExe = QStringLiteral("VORN_Acc_t%1").arg(QCoreApplication::applicationPid());
        m_dir = m_root.filePath(QStringLiteral("安装"));
        QDir().mkpath(m_dir + QStringLiteral("/数据"));
        writeFile(program(), oldProgram());
        QFile::setPermissions(program(), QFile::permissions(program()) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        writeFile(knowledge(), "SQLite format 3 old knowledge");
        writeFile(dir() + QStringLiteral("/数据/tcm.mdb"), QByteArray("SQLite format 3 clinic ") + QByteArray(5000, 'c'));
    }

    QString root() const { return m_root.path(); }
    QString dir() const { return m_dir; }
    QString program() const { return m_dir + QLatin1Char('/') + fExe; }
    QString knowledge() const { return m_dir + QStringLiteral("/数据/loc.mdb"); }
    QString setIni() const { return m_dir + QStringLiteral("/数据/set.ini"); }
    QString publicKey() const { return m_dir + QStringLiteral("/数据/update.pub"); }
    QString package() const { return m_dir + QStringLiteral("/VORN_upt.zip"); }
    static QByteArray oldProgram() { return "#!/bin/sh\necho old\n"; }

    // set.ini with the UPDATE keys (an empty value leaves the key out), the version offered and the one
    // installed (empty: not recorded), and server.ini with the site.
    void settings(const QString &site, const QString &furl = QStringLiteral("VORN_upt.zip"),
                  const QString &fdb = QStringLiteral("数据/loc.mdb"), const QString &exe = QString(),
                  const QString &offered = kOffered, const QString &installed = kInstalled)
    {
        const QString e = exe.isNull() ? fExe : exe;
        QByteArray set = "[LOGIN]\nUSER=13800000001\n\n[Version]\nversion=" + offered.toUtf8() + "\n";
        if (!installed.isEmpty())
            set += "installed=" + installed.toUtf8() + "\n";
        set += "date=20240101\nupted=0\n\n[UPDATE]\n";
        if (!e.isEmpty())
            set += "fExe=" + e.toUtf8() + "\nexTit=" + e.toUtf8() + "\n";
        if (!fdb.isEmpty())
            set += "fdb=" + fdb.toUtf8() + "\n";
        if (!furl.isEmpty())
            set += "furl=" + furl.toUtf8() + "\n";
        set += "\n[SET]\nMDTAG=1\nAUTOAI=1\n";
        writeFile(setIni(), set);
        const QString server = m_dir + QStringLiteral("/数据/server.ini");
        writeFile(server, "[Server]\ndriver=sqlite\n[Cipher]\nkey=TestKey\n[Sites]\nknowledge=\nupdate=" + site.toUtf8() + "\n");
        QFile::setPermissions(server, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        writeFile(publicKey(), publisher().publicPem);
    }

    // Every file under the temporary root (the installation and beside it), relative path -> digest.
    QMap<QString, QString> snapshot() const
    {
        QMap<QString, QString> out;
        QDirIterator it(root(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            out[QDir(root()).relativeFilePath(p)] = sha256(readAll(p));
        }
        return out;
    }

    QString fExe;

private:
    QTemporaryDir m_root;
    QString m_dir;
};

}
