#pragma once
// Sign-in, version check, remembered password and password change without widgets.
#include "core/Texts.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

class Settings;

// The account row of a successful sign-in; every value as text.
struct SignedInUser {
    QString id;
    QString shopId;
    QString shopName;
    QString name;
    QString power;
    QString role;
};

namespace SignIn {
// The four input checks in their order; the message of the first that fails, else empty.
QString checkInput(const QString &name, const QString &pwd);

// FileError: a database file cannot be used: a local one damaged or held by another program, or the
// embedded account catalog (the data module named it).
// KeyMismatch: the key of server.ini is not the clinic file's (KeyCheck); nothing was read or written.
// KeyDamaged: the clinic file's check value cannot be read as one; nothing was read or written.
enum class Outcome { Ok, NetworkError, WrongCredentials, FileError, KeyMismatch, KeyDamaged };
// Checks the key first, then looks the account up by the name (untrimmed, bound) and checks the typed password (untrimmed) against
// its stored value; an older row's cipher text is replaced by a hash on success.
Outcome authenticate(const QString &name, const QString &pwd, SignedInUser *user);

// authenticate in its three steps, so the slow middle one can run off the window thread.
// 1. The account row by its name (window thread, the data module of the run). Ok with the row filled,
//    or what went wrong; WrongCredentials for no such account.
struct Account {
    SignedInUser user;
    QString stored;      // the pwd column as stored
    bool oldMatch = false; // an older row's cipher text equals the typed password's (cheap, checked here)
};
Outcome lookUp(const QString &name, const QString &pwd, Account *account);
// 2. The password check: recomputes a hash (600,000 rounds), and makes the new stored value when the
//    row wants one. Touches no database and no widget; safe on any thread.
struct Check {
    bool ok = false;
    QString rehash; // empty: the row stays as it is
};
Check check(const QString &pwd, const Account &account);
// 3. Window thread again: writes the new stored value (a failed write leaves the row and signs in).
Outcome finish(const Account &account, const Check &check);

// The page a role lands on after signing in.
enum class Landing { None, Customer, WorkList, Pharmacy, Home };
Landing landingFor(const QString &role);

inline const QString kMsgNoName = QStringLiteral("用户名没有填写");
inline const QString kMsgNoPwd = QStringLiteral("密码没有填写");
inline const QString kMsgDigits = QStringLiteral("用户名为手机号码");
inline const QString kMsgWrong = QStringLiteral("用户名或密码错误");
inline const QString kMsgNetwork = QStringLiteral("登陆过程发生网络连接错误，请重新登陆");
}

// Where a remembered password lives: only an opaque reference goes into set.ini.
class PasswordStore {
public:
    virtual ~PasswordStore() = default;
    // The password kept under reference, or nothing (unknown, unreachable, another user's).
    virtual std::optional<QString> read(const QString &reference) = 0;
    // Keeps password, drops the entry of previous (may be empty); the new reference, or nothing.
    virtual std::optional<QString> store(const QString &password, const QString &previous) = 0;

    // The installed store; none installed means nothing is remembered.
    static PasswordStore *current();
    static void install(PasswordStore *store);
    // A fresh upper-case hex reference.
    static QString newReference();
};

// In-memory store for tests.
class MemoryPasswordStore : public PasswordStore {
public:
    std::optional<QString> read(const QString &reference) override;
    std::optional<QString> store(const QString &password, const QString &previous) override;
    QHash<QString, QString> entries;
};

// The OS keyring through QtKeychain; a keyring that cannot be reached reads as nothing remembered.
class KeychainPasswordStore : public PasswordStore {
public:
    explicit KeychainPasswordStore(const QString &service = QStringLiteral("VORN_Acc"));
    std::optional<QString> read(const QString &reference) override;
    std::optional<QString> store(const QString &password, const QString &previous) override;

private:
    QString m_service;
};

namespace RememberedLogin {
struct Values {
    QString user;
    QString password; // empty when nothing can be read back
};
// What the sign-in dialog shows on opening; a missing file gives nothing.
Values read(const Settings &settings);
// After a ticked sign-in: the name and a new keyring reference. False when no keyring took the
// password (nothing is remembered then; the caller says so).
bool write(Settings &settings, const QString &user, const QString &password);
inline const QString kMsgNotRemembered = QStringLiteral("系统密钥环无法使用，密码未能记住，下次登陆请重新输入密码");
}

namespace VersionCheck {
struct Io {
    // The version of the server's row with flag 1 ("" when none); nothing when the query failed.
    std::function<std::optional<QString>()> serverVersion;
    // The update question; true is OK.
    std::function<bool()> ask;
};
enum class Result { Nothing, Declined, Failed, Accepted };
// Decides and, when accepted, writes upted and version as the case wants. The caller then starts the
// updater and ends the program.
Result run(Settings &settings, const Io &io);
inline const QString kQuestion = QStringLiteral("有新版是否更新");
inline const QString kTitle = QStringLiteral("版本升级提示");

// The server's version through the data module.
std::optional<QString> queryServerVersion();
}

namespace Updater {
// The updater in the program folder.
QString path(const QString &programDir);
// Starts it; when it is missing says so and gives false.
bool start(const QString &programDir);
inline const QString kMsgMissing = QStringLiteral("找不到升级程序UptVORN，无法更新，请与服务商联系");
}

namespace PasswordChange {
inline const QString kMsgShort = QStringLiteral("密码长度不能小于6位");
inline const QString kMsgOld = QStringLiteral("旧密码不相符");
inline const QString &kMsgSaved = Texts::kSaved;
inline const QString &kMsgFailed = Texts::kSaveFailed;
inline const QString kMsgBadChar = QStringLiteral("新密码中有不能保存的字符");
// Checks and updates the signed-in account (by its row id) with a hash of the new password as typed;
// the message to show.
QString save(const QString &oldTyped, const QString &newTyped, const QString &signInPwd, const QString &userRowId);
// False for a text no password can be: a broken surrogate pair or a NUL.
bool storable(const QString &password);
}
