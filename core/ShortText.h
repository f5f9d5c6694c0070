#pragma once
// A text field of a dictionary entry that is usually a flag or a short number ("0", "1", "12"): such
// texts live inside the eight bytes of the field itself; anything else (longer, or not ASCII) is kept in
// a QString of its own. Reads and compares like a QString in a third of a QString's room, which counts
// in a dictionary of fifty thousand entries with twenty such fields.
#include <QLatin1String>
#include <QString>
#include <QStringView>
#include <QtGlobal>

class ShortText {
public:
    ShortText() noexcept = default;
    ShortText(const QString &s) { assign(s); }
    ShortText(QLatin1String s) { assignLatin1(s); }
    // UTF-8, as QString reads a literal.
    ShortText(const char *s) { assignUtf8(s); }
    ShortText(const ShortText &o) : w(o.isHeap() ? quintptr(new QString(*o.heap())) : o.w) {}
    ShortText(ShortText &&o) noexcept : w(o.w) { o.w = 0; }
    ~ShortText() { release(); }
    ShortText &operator=(const ShortText &o)
    {
        if (this != &o) {
            ShortText copy(o);
            swap(copy);
        }
        return *this;
    }
    ShortText &operator=(ShortText &&o) noexcept
    {
        swap(o);
        return *this;
    }
    void swap(ShortText &o) noexcept { qSwap(w, o.w); }

    QString toString() const;
    operator QString() const { return toString(); }

    bool isNull() const { return w == 0; }
    bool isEmpty() const { return isHeap() ? heap()->isEmpty() : inlineSize() == 0; }
    qsizetype size() const { return isHeap() ? heap()->size() : inlineSize(); }
    int toInt(bool *ok = nullptr, int base = 10) const { return toString().toInt(ok, base); }
    double toDouble(bool *ok = nullptr) const { return toString().toDouble(ok); }
    QString trimmed() const { return toString().trimmed(); }
    bool contains(const QString &s) const { return toString().contains(s); }
    void clear() { release(); }

    friend bool operator==(const ShortText &a, const ShortText &b) { return a.equalsText(b); }
    friend bool operator==(const ShortText &a, const QString &b) { return a.equals(QStringView(b)); }
    friend bool operator==(const QString &a, const ShortText &b) { return b.equals(QStringView(a)); }
    friend bool operator==(const ShortText &a, QLatin1String b) { return a.equalsLatin1(b); }
    friend bool operator==(QLatin1String a, const ShortText &b) { return b.equalsLatin1(a); }
    friend bool operator==(const ShortText &a, const char *b) { return a.equalsUtf8(b); }
    friend bool operator!=(const ShortText &a, const ShortText &b) { return !(a == b); }
    friend bool operator!=(const ShortText &a, const QString &b) { return !(a == b); }
    friend bool operator!=(const QString &a, const ShortText &b) { return !(a == b); }
    friend bool operator!=(const ShortText &a, QLatin1String b) { return !(a == b); }
    friend bool operator!=(QLatin1String a, const ShortText &b) { return !(a == b); }
    friend bool operator!=(const ShortText &a, const char *b) { return !(a == b); }

private:
    // 0 is the null text. With the low bit set the word holds the text itself: its length in bits 1-3
    // and up to seven ASCII characters in the bytes above. Otherwise it points to a QString.
    static constexpr int kInline = int(sizeof(quintptr)) - 1;
    quintptr w = 0;

    bool isHeap() const { return w != 0 && !(w & 1); }
    const QString *heap() const { return reinterpret_cast<const QString *>(w); }
    int inlineSize() const { return int((w >> 1) & 7); }
    char inlineAt(int i) const { return char((w >> (8 * (i + 1))) & 0xff); }
    void release()
    {
        if (isHeap())
            delete heap();
        w = 0;
    }
    bool equalsText(const ShortText &o) const;
    bool equals(QStringView s) const;
    bool equalsLatin1(QLatin1String s) const;
    bool equalsUtf8(const char *s) const;
    void assign(const QString &s);
    void assignLatin1(QLatin1String s);
    void assignUtf8(const char *s);
};
