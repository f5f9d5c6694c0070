#pragma once
// The field cipher: AES-256-ECB over the GBK bytes, last block zero-filled, upper-case hex.
// Pure functions of the text and the key text; a lookup by such a value compares cipher texts.
#include <QByteArray>
#include <QString>
#include <memory>

class FieldCipher {
public:
    FieldCipher();
    explicit FieldCipher(const QString &keyText);
    ~FieldCipher();
    FieldCipher(const FieldCipher &) = delete;
    FieldCipher &operator=(const FieldCipher &) = delete;

    void setKey(const QString &keyText);
    bool hasKey() const;

    // Empty for empty text. ok is false (and the result empty) when GBK cannot hold the text.
    QString EnCrypt(const QString &val, bool *ok = nullptr) const;
    // ok is false (and the result empty) for a text that is not cipher text.
    QString DeCrypt(const QString &enstr, bool *ok = nullptr) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
