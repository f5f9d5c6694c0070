#include "LoginLogic.h"

#include "Clock.h"
#include "DbColumns.h"
#include "FieldCipher.h"
#include "Settings.h"
#include "Shell.h"
#include "Interaction.h"
#include "KeyCheck.h"
#include "PasswordHash.h"
#include "Roles.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <qt6keychain/keychain.h>

#include "UDMServer.h"

namespace SignIn {

QString checkInput(const QString &name, const QString &pwd)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return kMsgNoName;
    if (pwd.trimmed().isEmpty())
        return kMsgNoPwd;
    if (pwd == QStringLiteral("密码"))
        return kMsgNoPwd;
    for (QChar c : n)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return kMsgDigits;
    return {};
}

Outcome lookUp(const QString &name, const QString &pwd, Account *account)
{
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return Outcome::NetworkError;
    // A damaged file (told at start) or one another program holds (told now) stops the sign-in before
    // anything else reads it.
    if (!dm->localFilesReady())
        return Outcome::FileError;
    if (const QString key = KeyCheck::verify(*dm); !key.isEmpty())
        return key == KeyCheck::kMsgDamaged ? Outcome::KeyDamaged : Outcome::KeyMismatch;
    // The account by its login name (unique); the password is checked apart, not in the statement, as
    // a salted hash cannot be looked up.
    const auto res = dm->GetDB(QStringLiteral("SELECT id, shopId, shopName, name, power, role, pwd FROM \"user\" "
                                              "WHERE userid = ?"),
                               {name}, true);
    if (!res)
        return dm->lastFailureWasFile() ? Outcome::FileError : Outcome::NetworkError;
    if (res->rowCount() == 0)
        return Outcome::WrongCredentials;
    const DbColumns c(*res);
    account->stored = c.text(0, "pwd");
    account->oldMatch = !PasswordHash::isHash(account->stored)
                        && PasswordHash::verify(pwd, account->stored, dm->cipher());
    SignedInUser &user = account->user;
    user.id = c.text(0, "id");
    user.shopId = c.text(0, "shopId");
    user.shopName = c.text(0, "shopName");
    user.name = c.text(0, "name");
    user.power = c.text(0, "power");
    user.role = c.text(0, "role");
    return Outcome::Ok;
}

Check check(const QString &pwd, const Account &account)
{
    Check c;
    // A hash needs no key: the cipher passed is never used for it.
    c.ok = PasswordHash::isHash(account.stored) ? PasswordHash::verify(pwd, account.stored, FieldCipher())
                                                : account.oldMatch;
    // An older row's cipher text becomes a hash now.
    if (c.ok && PasswordHash::needsRehash(account.stored))
        c.rehash = PasswordHash::hash(pwd);
    return c;
}

Outcome finish(const Account &account, const Check &check)
{
    if (!check.ok)
        return Outcome::WrongCredentials;
    if (!check.rehash.isEmpty()) {
        // Only the value just checked is replaced. A failed write leaves the row as it was and the
        // sign-in goes on.
        if (TDMServer *dm = TDMServer::current())
            dm->ExecSql(QStringLiteral("UPDATE \"user\" SET pwd = ? WHERE id = ? AND pwd = ?"),
                        {check.rehash, account.user.id.toLongLong(), account.stored}, true);
    }
    return Outcome::Ok;
}

Outcome authenticate(const QString &name, const QString &pwd, SignedInUser *user)
{
    Account account;
    const Outcome found = lookUp(name, pwd, &account);
    if (found != Outcome::Ok)
        return found;
    const Outcome outcome = finish(account, check(pwd, account));
    if (outcome == Outcome::Ok && user)
        *user = account.user;
    return outcome;
}

Landing landingFor(const QString &role)
{
    if (role == Roles::kFrontDesk)
        return Landing::Customer;
    if (role == Roles::kPharmacy)
        return Landing::Pharmacy;
    if (role == Roles::kDoctor || role == Roles::kTherapist)
        return Landing::WorkList;
    if (role == Roles::kManager)
        return Landing::Home;
    return Landing::None;
}

}

// ---- remembered password ----

namespace {
PasswordStore *g_store = nullptr;

// Runs a keyring job to its end; true when it succeeded.
bool runJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error() == QKeychain::NoError;
}
}

PasswordStore *PasswordStore::current()
{
    return g_store;
}

void PasswordStore::install(PasswordStore *store)
{
    g_store = store;
}

QString PasswordStore::newReference()
{
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(bytes.data()),
                                         reinterpret_cast<quint32 *>(bytes.data() + bytes.size()));
    return QString::fromLatin1(bytes.toHex().toUpper());
}

std::optional<QString> MemoryPasswordStore::read(const QString &reference)
{
    auto it = entries.constFind(reference);
    if (it == entries.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> MemoryPasswordStore::store(const QString &password, const QString &previous)
{
    if (!previous.isEmpty())
        entries.remove(previous);
    const QString ref = newReference();
    entries.insert(ref, password);
    return ref;
}

KeychainPasswordStore::KeychainPasswordStore(const QString &service)
    : m_service(service)
{
}

std::optional<QString> KeychainPasswordStore::read(const QString &reference)
{
    if (reference.isEmpty())
        return std::nullopt;
    QKeychain::ReadPasswordJob job(m_service);
    job.setInsecureFallback(false);
    job.setKey(reference);
    if (!runJob(job))
        return std::nullopt;
    return job.textData();
}

std::optional<QString> KeychainPasswordStore::store(const QString &password, const QString &previous)
{
    const QString ref = newReference();
    {
        QKeychain::WritePasswordJob job(m_service);
        job.setInsecureFallback(false);
        job.setKey(ref);
        job.setTextData(password);
        if (!runJob(job))
            return std::nullopt;
    }
    if (!previous.isEmpty()) {
        QKeychain::DeletePasswordJob job(m_service);
        job.setKey(previous);
        runJob(job);
    }
    return ref;
}

namespace RememberedLogin {

Values read(const Settings &settings)
{
    Values v;
    if (!settings.exists())
        return v;
    v.user = settings.loginUser();
    const QString ref = settings.loginPwd();
    // Only a reference of ours counts; anything else (an old cipher text, a damaged value) is ignored.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{32}$"));
    if (PasswordStore *store = PasswordStore::current(); store && hex.match(ref).hasMatch())
        v.password = store->read(ref).value_or(QString());
    return v;
}

bool write(Settings &settings, const QString &user, const QString &password)
{
    settings.setLoginUser(user);
    PasswordStore *store = PasswordStore::current();
    // Without a keyring that takes the new password, no older one may be offered either.
    const auto ref = store ? store->store(password, settings.loginPwd()) : std::nullopt;
    settings.setLoginPwd(ref.value_or(QString()));
    return ref.has_value();
}

}

// ---- version check ----

namespace VersionCheck {

Result run(Settings &settings, const Io &io)
{
    const QString today = Clock::today().toString(QStringLiteral("yyyyMMdd"));
    const QString date = settings.versionDate();
    const QString recorded = settings.version();
    const bool pending = settings.upted() == QStringLiteral("0");

    std::optional<QString> server;
    if (date != today) {
        server = io.serverVersion();
        if (!server)
            return Result::Failed;
        // An accepted update that never completed is offered again, whatever the versions say.
        if (!pending && server->compare(recorded, Qt::CaseInsensitive) == 0)
            return Result::Nothing;
    } else if (!pending) {
        return Result::Nothing;
    }
    if (!io.ask())
        return Result::Declined;
    if (server) {
        settings.setUpted(QStringLiteral("0"));
        settings.setVersion(*server);
    }
    return Result::Accepted;
}

std::optional<QString> queryServerVersion()
{
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return std::nullopt;
    const auto res = dm->GetDB(QStringLiteral("SELECT version FROM version WHERE flag = 1"), {}, true);
    if (!res)
        return std::nullopt;
    return res->rowCount() > 0 ? DbColumns(*res).text(0, "version") : QString();
}

}

namespace Updater {

QString path(const QString &programDir)
{
    return programDir + QStringLiteral("/UptVORN");
}

bool start(const QString &programDir)
{
    const QString p = path(programDir);
    if (!QFileInfo(p).isFile() || !Shell::startDetached(p)) {
        Interaction::current().showMessage(kMsgMissing);
        return false;
    }
    return true;
}

}

// ---- password change ----

namespace PasswordChange {

QString save(const QString &oldTyped, const QString &newTyped, const QString &signInPwd, const QString &userRowId)
{
    if (newTyped.trimmed().length() < 6)
        return kMsgShort;
    if (oldTyped != signInPwd)
        return kMsgOld;
    // Stored as typed: the sign-in sends the password untrimmed, so a trimmed copy would lock out a
    // password with a blank at either end.
    if (!storable(newTyped))
        return kMsgBadChar;
    TDMServer *dm = TDMServer::current();
    if (!dm || userRowId.isEmpty())
        return kMsgFailed;
    const QString h = PasswordHash::hash(newTyped);
    if (h.isEmpty())
        return kMsgFailed;
    SqlStatement st;
    st.sql = QStringLiteral("UPDATE \"user\" SET pwd = ? WHERE id = ?");
    st.values = {h, userRowId.toLongLong()};
    st.guard = SqlStatement::ExactlyOne;
    return dm->ExecLstSql({st}, true) ? kMsgSaved : kMsgFailed;
}

bool storable(const QString &password)
{
    return password.isValidUtf16() && !password.contains(QChar(0));
}

}
