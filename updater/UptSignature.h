#pragma once
// The publisher's Ed25519 signature of an update package. The publisher signs the package's SHA-256
// digest (behind a fixed prefix, so that the signature vouches for nothing else) with its private key;
// the installation holds the matching public key in "数据/update.pub". The digest and the signature
// come from the update site, which anyone on the way may answer for: only the key of the installation
// decides whether a package is the publisher's. Keys are PEM texts as OpenSSL writes them ("openssl
// genpkey -algorithm ed25519" gives the same).
#include <QByteArray>
#include <QString>

namespace Upt {

// The public key's place inside the installation.
inline const QString kPublicKeyFile = QStringLiteral("数据/update.pub");
// Key files are small; anything larger is not one.
inline constexpr qint64 kKeyFileLimit = 16384;

// A new key pair as PEM texts (private key unencrypted PKCS#8, public key SubjectPublicKeyInfo).
// False when the system gives no key.
bool generateKeyPair(QByteArray *privatePem, QByteArray *publicPem);

// True when the text is an Ed25519 public key.
bool isPublicKey(const QByteArray &publicPem);

// The 64-byte signature of the digest (64 hex digits) under an Ed25519 private key; empty with *error
// set when the key cannot be used.
QByteArray signDigest(const QString &digestHex, const QByteArray &privatePem, QString *error);

// True only when signature is the signature of the digest under the public key.
bool verifyDigest(const QString &digestHex, const QByteArray &signature, const QByteArray &publicPem);

// A signature file: the signature in base64 on one line.
QByteArray signatureText(const QByteArray &signature);
// The signature of such a file's text; empty when it holds none.
QByteArray parseSignature(const QByteArray &text);

}
