#include "FieldCipher.h"

#include "Gbk.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <openssl/evp.h>

namespace {
// Every cipher gets a serial of its own at each key: a thread's contexts are found by it, so a context
// never serves a cipher that is gone or a key that was replaced.
std::atomic<quint64> nextSerial{1};

// A thread's own contexts, set up once per cipher and key: OpenSSL does not let two threads use one
// context at once, and re-initialising one per call dominated the dictionary load. A few ciphers at a
// time are in use on a thread; the oldest entry makes room for a new one.
class ThreadContexts {
public:
    ~ThreadContexts()
    {
        for (Entry &e : entries) {
            EVP_CIPHER_CTX_free(e.enc);
            EVP_CIPHER_CTX_free(e.dec);
        }
    }
    // The contexts for serial, initialised with key when they are new; nullptr when OpenSSL has none.
    EVP_CIPHER_CTX *get(quint64 serial, const unsigned char *key, bool encrypt)
    {
        Entry *found = nullptr;
        for (Entry &e : entries)
            if (e.serial == serial)
                found = &e;
        if (!found) {
            found = &entries[next++ % entries.size()];
            if (!found->enc)
                found->enc = EVP_CIPHER_CTX_new();
            if (!found->dec)
                found->dec = EVP_CIPHER_CTX_new();
            if (!found->enc || !found->dec)
                return nullptr;
            EVP_EncryptInit_ex(found->enc, EVP_aes_256_ecb(), nullptr, key, nullptr);
            EVP_CIPHER_CTX_set_padding(found->enc, 0);
            EVP_DecryptInit_ex(found->dec, EVP_aes_256_ecb(), nullptr, key, nullptr);
            EVP_CIPHER_CTX_set_padding(found->dec, 0);
            found->serial = serial;
        }
        return encrypt ? found->enc : found->dec;
    }

private:
    struct Entry {
        quint64 serial = 0;
        EVP_CIPHER_CTX *enc = nullptr;
        EVP_CIPHER_CTX *dec = nullptr;
    };
    std::array<Entry, 4> entries{};
    size_t next = 0;
};

ThreadContexts &threadContexts()
{
    thread_local ThreadContexts contexts;
    return contexts;
}
} // namespace

struct FieldCipher::Impl {
    unsigned char key[32] = {};
    bool keySet = false;
    quint64 serial = 0;

    void init() { serial = nextSerial.fetch_add(1, std::memory_order_relaxed); }

    bool run(bool encrypt, const unsigned char *in, int len, unsigned char *out) const
    {
        // ECB keeps no state between blocks, so reusing the thread's initialised context is sound.
        EVP_CIPHER_CTX *ctx = threadContexts().get(serial, key, encrypt);
        int outl = 0;
        if (!ctx || EVP_CipherUpdate(ctx, out, &outl, in, len) != 1 || outl != len)
            return false;
        return true;
    }
};

FieldCipher::FieldCipher() : d(std::make_unique<Impl>())
{
    d->init();
}

FieldCipher::FieldCipher(const QString &keyText) : FieldCipher()
{
    setKey(keyText);
}

FieldCipher::~FieldCipher() = default;

void FieldCipher::setKey(const QString &keyText)
{
    std::fill(std::begin(d->key), std::end(d->key), 0);
    const QByteArray bytes = Gbk::encode(keyText).value_or(keyText.toLatin1());
    std::copy_n(bytes.constData(), std::min<qsizetype>(32, bytes.size()), d->key);
    d->keySet = !keyText.isEmpty();
    d->init();
}

bool FieldCipher::hasKey() const
{
    return d->keySet;
}

const void *FieldCipher::threadContext(bool encrypt) const
{
    return threadContexts().get(d->serial, d->key, encrypt);
}

namespace {
// GBK's user-defined areas: deciphering takes them for noise, so no text is enciphered with one.
bool isPrivateUse(char16_t u)
{
    return u >= 0xE000 && u <= 0xF8FF;
}

bool holdsPrivateUse(const QString &s)
{
    return std::any_of(s.cbegin(), s.cend(), [](QChar c) { return isPrivateUse(c.unicode()); });
}
}

QString FieldCipher::EnCrypt(const QString &val, bool *ok) const
{
    if (ok)
        *ok = true;
    const auto bytes = val.contains(QChar(0)) || holdsPrivateUse(val) ? std::nullopt : Gbk::encode(val);
    if (!bytes) {
        if (ok)
            *ok = false;
        return QString();
    }
    if (bytes->isEmpty())
        return QString();
    QByteArray plain = *bytes;
    const int rest = plain.size() % 16;
    if (rest)
        plain.append(16 - rest, '\0');
    QByteArray out(plain.size(), Qt::Uninitialized);
    if (!d->run(true, reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size()),
                reinterpret_cast<unsigned char *>(out.data()))) {
        if (ok)
            *ok = false;
        return QString();
    }
    return QString::fromLatin1(out.toHex().toUpper());
}

std::optional<QString> FieldCipher::tryEnCrypt(const QString &val) const
{
    bool ok = false;
    QString e = EnCrypt(val, &ok);
    if (!ok)
        return std::nullopt;
    return e;
}

template <class Ch>
QString FieldCipher::deCrypt(const Ch *s, qsizetype n, bool *ok) const
{
    if (ok)
        *ok = true;
    if (n == 0)
        return QString();
    auto fail = [ok]() {
        if (ok)
            *ok = false;
        return QString();
    };
    if (n % 32 != 0)
        return fail();
    // Names are short: both buffers stay on the stack.
    const qsizetype len = n / 2;
    unsigned char stackRaw[256], stackPlain[256];
    QByteArray heap;
    unsigned char *raw = stackRaw, *plain = stackPlain;
    if (len > qsizetype(sizeof stackRaw)) {
        heap.resize(len * 2);
        raw = reinterpret_cast<unsigned char *>(heap.data());
        plain = raw + len;
    }
    auto nibble = [](Ch c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < n; i += 2) {
        const int hi = nibble(s[i]);
        const int lo = nibble(s[i + 1]);
        if (hi < 0 || lo < 0)
            return fail();
        raw[i / 2] = static_cast<unsigned char>((hi << 4) | lo);
    }
    if (!d->run(false, raw, int(len), plain))
        return fail();
    // The text ends at its first NUL; what follows is the zero fill, nothing else. Under a wrong key
    // the bytes are noise, which this and the GBK check below catch.
    const void *nul = std::memchr(plain, 0, size_t(len));
    const qsizetype textLen = nul ? static_cast<const unsigned char *>(nul) - plain : len;
    for (qsizetype i = textLen; i < len; ++i)
        if (plain[i] != 0)
            return fail();
    bool clean = true;
    QString text = Gbk::decode(QByteArrayView(plain, textLen), &clean);
    if (!clean)
        return fail();
    // Nor does a stored text hold the private use characters of GBK's user-defined areas, which no
    // text is enciphered with: such bytes are noise as well. Control characters are kept: a text that
    // held one (a form feed pasted into an address) was enciphered and must read back as it was.
    if (holdsPrivateUse(text))
        return fail();
    return text;
}

QString FieldCipher::DeCrypt(const QString &enstr, bool *ok) const
{
    return deCrypt(reinterpret_cast<const char16_t *>(enstr.constData()), enstr.size(), ok);
}

QString FieldCipher::DeCrypt(QByteArrayView enstr, bool *ok) const
{
    // Cipher text is ASCII: any other byte is no hex digit, as any other character is in the text form.
    return deCrypt(reinterpret_cast<const unsigned char *>(enstr.data()), enstr.size(), ok);
}
