#include "updater/UptSignature.h"

#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace Upt {

namespace {

constexpr int kSignatureSize = 64;

struct KeyFree {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct BioFree {
    void operator()(BIO *b) const { BIO_free(b); }
};
struct MdFree {
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Bio = std::unique_ptr<BIO, BioFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdFree>;

// An encrypted key is not asked for a pass phrase on the terminal: it is refused.
int noPassphrase(char *, int, int, void *)
{
    return 0;
}

Bio readBio(const QByteArray &text)
{
    return Bio(BIO_new_mem_buf(text.constData(), int(text.size())));
}

QByteArray bioText(BIO *b)
{
    char *data = nullptr;
    const long n = BIO_get_mem_data(b, &data);
    return n > 0 ? QByteArray(data, n) : QByteArray();
}

bool isEd25519(const Key &k)
{
    return k && EVP_PKEY_get_id(k.get()) == EVP_PKEY_ED25519;
}

Key publicKey(const QByteArray &pem)
{
    if (pem.isEmpty() || pem.size() > kKeyFileLimit)
        return nullptr;
    Bio b = readBio(pem);
    Key k(b ? PEM_read_bio_PUBKEY(b.get(), nullptr, noPassphrase, nullptr) : nullptr);
    return isEd25519(k) ? std::move(k) : nullptr;
}

// What is signed: a fixed prefix and the 32 bytes of the digest; empty for a bad digest.
QByteArray message(const QString &digestHex)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    if (!hex.match(digestHex).hasMatch())
        return {};
    return QByteArrayLiteral("VORN update package SHA-256\n") + QByteArray::fromHex(digestHex.toLatin1());
}

}

bool generateKeyPair(QByteArray *privatePem, QByteArray *publicPem)
{
    Key k(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!k)
        return false;
    Bio priv(BIO_new(BIO_s_mem()));
    Bio pub(BIO_new(BIO_s_mem()));
    if (!priv || !pub || PEM_write_bio_PrivateKey(priv.get(), k.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1
        || PEM_write_bio_PUBKEY(pub.get(), k.get()) != 1)
        return false;
    *privatePem = bioText(priv.get());
    *publicPem = bioText(pub.get());
    return !privatePem->isEmpty() && !publicPem->isEmpty();
}

bool isPublicKey(const QByteArray &publicPem)
{
    return publicKey(publicPem) != nullptr;
}

QByteArray signDigest(const QString &digestHex, const QByteArray &privatePem, QString *error)
{
    const QByteArray msg = message(digestHex);
    if (msg.isEmpty()) {
        *error = QStringLiteral("校验值无效");
        return {};
    }
    Bio b = readBio(privatePem);
    Key k(b ? PEM_read_bio_PrivateKey(b.get(), nullptr, noPassphrase, nullptr) : nullptr);
    if (!isEd25519(k)) {
        *error = QStringLiteral("私钥文件不是未加密的 Ed25519 私钥");
        return {};
    }
    MdCtx ctx(EVP_MD_CTX_new());
    QByteArray sig(kSignatureSize, '\0');
    size_t len = size_t(sig.size());
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, k.get()) != 1
        || EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(sig.data()), &len,
                          reinterpret_cast<const unsigned char *>(msg.constData()), size_t(msg.size())) != 1
        || len != size_t(kSignatureSize)) {
        *error = QStringLiteral("签名失败");
        return {};
    }
    return sig;
}

bool verifyDigest(const QString &digestHex, const QByteArray &signature, const QByteArray &publicPem)
{
    const QByteArray msg = message(digestHex);
    const Key k = publicKey(publicPem);
    if (msg.isEmpty() || !k || signature.size() != kSignatureSize)
        return false;
    MdCtx ctx(EVP_MD_CTX_new());
    return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, k.get()) == 1
           && EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                               size_t(signature.size()), reinterpret_cast<const unsigned char *>(msg.constData()),
                               size_t(msg.size()))
                  == 1;
}

QByteArray signatureText(const QByteArray &signature)
{
    return signature.toBase64() + '\n';
}

QByteArray parseSignature(const QByteArray &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kSignatureSize)
        return {};
    return decoded.decoded;
}

}
