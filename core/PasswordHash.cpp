#include "PasswordHash.h"

#include "FieldCipher.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace PasswordHash {

namespace {

const QLatin1String kMarker("$pbkdf2-sha256$");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A stored count above this is not ours: checking it would hang the sign-in.
constexpr int kMaxIterations = 10000000;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations, int length)
{
    const QByteArray pwd = password.toUtf8();
    QByteArray out(length, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(pwd.constData(), int(pwd.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), length,
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return QByteArray();
    return out;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parse(const QString &stored, Parsed *p)
{
    if (!stored.startsWith(kMarker))
        return false;
    const QStringList parts = stored.mid(kMarker.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    bool ok = false;
    p->iterations = parts.at(0).toInt(&ok);
    if (!ok || p->iterations < 1 || p->iterations > kMaxIterations)
        return false;
    const auto decode = [](const QString &text, QByteArray *into) {
        auto r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!r || r.decoded.isEmpty())
            return false;
        *into = r.decoded;
        return true;
    };
    return decode(parts.at(1), &p->salt) && decode(parts.at(2), &p->hash);
}

} // namespace

QString hash(const QString &password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1)
        return QString();
    const QByteArray h = derive(password, salt, kIterations, kHashBytes);
    if (h.isEmpty())
        return QString();
    return kMarker + QString::number(kIterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64())
           + QLatin1Char('$') + QString::fromLatin1(h.toBase64());
}

bool isHash(const QString &stored)
{
    return stored.startsWith(kMarker);
}

bool verify(const QString &password, const QString &stored, const FieldCipher &cipher)
{
    if (stored.isEmpty())
        return false;
    if (isHash(stored)) {
        Parsed p;
        if (!parse(stored, &p))
            return false;
        const QByteArray h = derive(password, p.salt, p.iterations, int(p.hash.size()));
        return !h.isEmpty() && CRYPTO_memcmp(h.constData(), p.hash.constData(), size_t(h.size())) == 0;
    }
    // An older row: the field-cipher text of the password, compared as a lookup by it would.
    bool ok = false;
    const QString c = cipher.EnCrypt(password, &ok);
    if (!ok || c.isEmpty())
        return false;
    const QByteArray a = c.toLatin1(), b = stored.toLatin1();
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

bool needsRehash(const QString &stored)
{
    Parsed p;
    return !parse(stored, &p) || p.iterations < kIterations;
}

}
