#pragma once
// The field cipher: AES-256-ECB over the GBK bytes, last block zero-filled, upper-case hex.
// Pure functions of the text and the key text; a lookup by such a value compares cipher texts.
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class FieldCipher {
public:
    FieldCipher();
    explicit FieldCipher(const QString &keyText);
    ~FieldCipher();
    FieldCipher(const FieldCipher &) = delete;
    FieldCipher &operator=(const FieldCipher &) = delete;

    void setKey(const QString &keyText);
    bool hasKey() const;

    // Empty for empty text. ok is false (and the result empty) when the text cannot come back whole:
    // GBK cannot hold a character of it, it holds a broken surrogate pair, a NUL (deciphering ends at
    // the first one) or a private use character. The caller refuses such a text with kMsgCannotHold.
    // Whatever is enciphered with ok true deciphers to the same text, control characters included.
    QString EnCrypt(const QString &val, bool *ok = nullptr) const;
    // EnCrypt for callers that refuse what cannot be stored: nullopt instead of an empty result.
    std::optional<QString> tryEnCrypt(const QString &val) const;
    // ok is false (and the result empty) for a text that is not cipher text, and for one that does not
    // decipher cleanly under this key: bytes other than zero after the first NUL, bytes that are no
    // GBK text, or GBK's private-use characters. So a wrong key mostly gives empty fields, not garbage;
    // the sign-in refuses a wrong key outright (KeyCheck).
    QString DeCrypt(const QString &enstr, bool *ok = nullptr) const;
    // The same from the stored text's UTF-8 bytes, without making a QString of them first.
    QString DeCrypt(QByteArrayView enstr, bool *ok = nullptr) const;

    // The cipher context this thread uses for this cipher and direction, as an identity: OpenSSL lets
    // no two threads use one context at once, so every thread must have its own (the tests check it).
    const void *threadContext(bool encrypt) const;

    static inline const QString kMsgCannotHold =
        QStringLiteral("内容中有无法保存的字符（如表情符号、生僻字或控制字符），请修改后再保存");

private:
    template <class Ch>
    QString deCrypt(const Ch *s, qsizetype n, bool *ok) const;
    struct Impl;
    std::unique_ptr<Impl> d;
};
