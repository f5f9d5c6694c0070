#include "ServerSettings.h"

#include <QFile>
#include "FileReasons.h"
#include "IniFile.h"

#include <sys/stat.h>

namespace {
const char *kPermsMessage = "数据/server.ini 的权限过宽（其他用户可以读取），为保护密码与密钥已拒绝使用；"
                            "请执行 chmod 600 数据/server.ini 后重新启动";

}

bool ServerSettings::tooOpen(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return (st.st_mode & (S_IRWXG | S_IRWXO)) != 0;
}

ServerSettings ServerSettings::load(const QString &path)
{
    ServerSettings s;
    QFile f(path);
    if (!f.exists()) {
        s.m_error = QStringLiteral("缺少server.ini文件，请与服务商联系");
        return s;
    }
    if (tooOpen(path)) {
        s.m_error = QString::fromUtf8(kPermsMessage);
        return s;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        s.m_error = QStringLiteral("无法读取数据/server.ini，请检查文件权限");
        return s;
    }
    f.close();
    const IniFile ini(path);
    const auto get = [&](const char *section, const char *key) {
        return ini.readString(QLatin1String(section), QLatin1String(key));
    };
    const QString driver = get("server", "driver").trimmed().toLower();
    if (driver == QLatin1String("postgres") || driver == QLatin1String("postgresql")) {
        s.driver = Driver::Postgres;
    } else if (driver == QLatin1String("sqlite") || driver.isEmpty()) {
        s.driver = Driver::Sqlite;
    } else {
        s.m_error = QStringLiteral("数据/server.ini 中的数据库类型“%1”无法识别（应为 sqlite 或 postgres）").arg(driver);
        return s;
    }
    s.host = get("server", "host");
    bool ok = false;
    const int port = get("server", "port").toInt(&ok);
    if (ok && port > 0)
        s.port = port;
    s.user = get("server", "user");
    s.password = get("server", "password");
    s.dbPrefix = get("server", "dbprefix");
    s.key = get("cipher", "key");
    s.knowledgeSite = get("sites", "knowledge");
    s.updateSite = get("sites", "update");
    if (s.key.isEmpty())
        s.m_error = QStringLiteral("数据/server.ini 中缺少加密密钥，请与服务商联系");
    return s;
}

QString ServerSettings::toText() const
{
    QString t;
    t += QStringLiteral("[Server]\n");
    t += QStringLiteral("driver=%1\n").arg(driver == Driver::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite"));
    t += QStringLiteral("host=%1\nport=%2\nuser=%3\npassword=%4\ndbprefix=%5\n")
             .arg(host, QString::number(port), user, password, dbPrefix);
    t += QStringLiteral("[Cipher]\nkey=%1\n").arg(key);
    t += QStringLiteral("[Sites]\nknowledge=%1\nupdate=%2\n").arg(knowledgeSite, updateSite);
    return t;
}

bool ServerSettings::storable(const QString &value)
{
    // The reader trims every value and ends it at the line's end.
    return value.trimmed() == value && !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r'));
}

bool ServerSettings::writeNew(const QString &path, QString *error) const
{
    for (const QString &v : {host, user, password, dbPrefix, key, knowledgeSite, updateSite}) {
        if (!storable(v)) {
            if (error)
                *error = QStringLiteral("设置值不能包含换行，首尾不能有空白");
            return false;
        }
    }
    QFile f(path);
    // Created with owner-only rights, so the secret is never readable by others, not even briefly.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = QStringLiteral("无法创建 %1：%2").arg(path, FileReasons::notWritten(path));
        return false;
    }
    const QByteArray bytes = toText().toUtf8();
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        if (error)
            *error = QStringLiteral("无法写入 %1：%2").arg(path, FileReasons::notWritten(path));
        f.close();
        f.remove();
        return false;
    }
    f.close();
    return true;
}
