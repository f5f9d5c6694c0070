// vorn-setup: lays out an installation folder of the workstation.
//
//   vorn-setup (--demo | --clinic NAME --manager NAME --phone MOBILE --password-file PATH|-)
//              [--key-file PATH|-] [--data DIR] [--knowledge-site URL] [--update-site URL]
//              [--update-key PUBLIC_KEY] [--postgres "CONNINFO" [--postgres-password-file PATH|-]
//              [--pg-prefix P]] FOLDER
//   vorn-setup --offer-version VERSION FOLDER
//
// Every installation gets the knowledge the program ships; a real installation (no --demo) gets its
// clinic and first manager account besides, without which nobody could ever sign in, and a demo the demo
// clinic with its accounts, patients, visits and stock. Secrets never come on the command line, where every user of the machine can read
// them: the cipher key, the manager's password and the PostgreSQL password are read from a file, or
// from standard input for "-", as PostgreSQL's own tools do. Without a PostgreSQL password file libpq
// finds one itself (PGPASSFILE, ~/.pgpass). A real installation records the version this build installs;
// --offer-version makes a later one the version its server offers, so its sign-in offers the update.
#include "Installer.h"

#include "core/FileReasons.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <QTextStream>

#include <cstdio>

namespace {
int usage(const QString &problem)
{
    QTextStream err(stderr);
    if (!problem.isEmpty())
        err << problem << Qt::endl;
    err << "用法：vorn-setup (--demo | --clinic 诊所名称 --manager 姓名 --phone 手机号码 --password-file 文件|-) "
           "[--key-file 文件|-] [--data 数据文件夹] [--knowledge-site 地址] [--update-site 地址] [--update-key 公钥文件] "
           "[--postgres \"host=… port=… user=…\" [--postgres-password-file 文件|-] [--pg-prefix 前缀]] 安装文件夹"
        << Qt::endl
        << "  --demo                    载入演示数据（演示诊所和演示账号）" << Qt::endl
        << "  --clinic                  正式安装：诊所名称" << Qt::endl
        << "  --manager                 正式安装：第一个管理账号的姓名（角色“管理”，全部权限）" << Qt::endl
        << "  --phone                   正式安装：该账号的手机号码（登录用户名）" << Qt::endl
        << "  --password-file           从文件（- 为标准输入）的第一行读取该账号的密码（至少6位）" << Qt::endl
        << "  --key-file                从文件（- 为标准输入）的第一行读取加密密钥（默认随机生成）" << Qt::endl
        << "  --data                    schema/ 与 demo/ 所在的文件夹（默认 " VORN_DATA_DIR "）" << Qt::endl
        << "  --knowledge-site          知识网站地址（演示安装默认 " << Setup::kDemoKnowledgeSite << "）" << Qt::endl
        << "  --update-site             升级网站地址（演示安装默认 " << Setup::kDemoUpdateSite << "）" << Qt::endl
        << "  --update-key              更新发布者的公钥文件（vorn-package --new-key 写出）；升级程序只安装用对应私钥签名的更新包"
        << Qt::endl
        << "  --postgres                把远程库 tcm、ai_tcm、img 建在该 PostgreSQL 服务器上（连接参数中不能含口令）"
        << Qt::endl
        << "  --postgres-password-file  从文件（- 为标准输入）的第一行读取 PostgreSQL 口令；"
           "不给时按 PGPASSFILE 或 ~/.pgpass"
        << Qt::endl
        << "  --pg-prefix               PostgreSQL 数据库名前缀（小写字母、数字、下划线）" << Qt::endl
        << "用法：vorn-setup --offer-version 版本号 安装文件夹" << Qt::endl
        << "  在该安装的服务器上提供新版本（更新网站上已发布的更新包的版本）：之后各工作站在登录时提示升级；"
           "本程序安装的版本为 " << Setup::kInstalledVersion << Qt::endl;
    return 2;
}

// The first line of a file, or of standard input for "-", without its line end.
bool readSecret(const QString &path, QString *into, QString *problem)
{
    QFile f;
    const bool stdinput = path == QLatin1String("-");
    if (stdinput) {
        if (!f.open(stdin, QIODevice::ReadOnly)) {
            *problem = QStringLiteral("无法读取标准输入");
            return false;
        }
    } else {
        f.setFileName(path);
        if (!f.open(QIODevice::ReadOnly)) {
            *problem = QStringLiteral("无法读取 %1：%2").arg(path, FileReasons::unreadable(path));
            return false;
        }
    }
    QByteArray line = f.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    // Text in another encoding (GBK) would be taken with replacement characters: a password nobody
    // could ever type, a key other than the one given.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *into = utf8.decode(line);
    if (utf8.hasError()) {
        into->clear();
        *problem = stdinput ? QStringLiteral("标准输入的第一行不是有效的UTF-8文本（请把文件另存为UTF-8编码）")
                            : QStringLiteral("%1 的第一行不是有效的UTF-8文本（请把文件另存为UTF-8编码）").arg(path);
        return false;
    }
    if (into->isEmpty()) {
        *problem = stdinput ? QStringLiteral("标准输入的第一行是空的") : QStringLiteral("%1 的第一行是空的").arg(path);
        return false;
    }
    return true;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--offer-version")) {
        if (args.size() != 3 || args.at(2).startsWith(QLatin1Char('-')))
            return usage(QStringLiteral("--offer-version 需要版本号和安装文件夹，且不与其他选项一起使用"));
        QString error;
        if (!Setup::offerVersion(args.at(2), args.at(1), &error)) {
            QTextStream(stderr) << error << Qt::endl;
            return 1;
        }
        QTextStream(stdout) << "已提供版本 " << args.at(1) << "：" << args.at(2) << Qt::endl;
        return 0;
    }
    Setup::Options o;
    QString keyFile, pgPasswordFile, passwordFile, updateKeyFile;
    Setup::FirstAccount account;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const auto next = [&](QString *into) {
            if (i + 1 >= args.size())
                return false;
            *into = args.at(++i);
            return true;
        };
        if (a == QLatin1String("--demo")) {
            o.demo = true;
        } else if (a == QLatin1String("--key")) {
            return usage(QStringLiteral("密钥不能写在命令行上（其他用户可以看到）：请用 --key-file 文件，或 --key-file - 从标准输入读取"));
        } else if (a == QLatin1String("--key-file")) {
            if (!next(&keyFile) || keyFile.isEmpty())
                return usage(QStringLiteral("--key-file 需要一个文件（- 为标准输入）"));
        } else if (a == QLatin1String("--clinic")) {
            if (!next(&account.clinic) || account.clinic.trimmed().isEmpty())
                return usage(QStringLiteral("--clinic 需要诊所名称"));
        } else if (a == QLatin1String("--manager")) {
            if (!next(&account.name) || account.name.trimmed().isEmpty())
                return usage(QStringLiteral("--manager 需要姓名"));
        } else if (a == QLatin1String("--phone")) {
            if (!next(&account.phone) || account.phone.isEmpty())
                return usage(QStringLiteral("--phone 需要手机号码"));
        } else if (a == QLatin1String("--password")) {
            return usage(QStringLiteral("密码不能写在命令行上（其他用户可以看到）：请用 --password-file 文件，或 --password-file - 从标准输入读取"));
        } else if (a == QLatin1String("--password-file")) {
            if (!next(&passwordFile) || passwordFile.isEmpty())
                return usage(QStringLiteral("--password-file 需要一个文件（- 为标准输入）"));
        } else if (a == QLatin1String("--update-key")) {
            if (!next(&updateKeyFile) || updateKeyFile.isEmpty())
                return usage(QStringLiteral("--update-key 需要公钥文件"));
        } else if (a == QLatin1String("--data")) {
            if (!next(&o.dataDir))
                return usage(QStringLiteral("--data 需要一个文件夹"));
        } else if (a == QLatin1String("--knowledge-site")) {
            if (!next(&o.knowledgeSite) || o.knowledgeSite.isEmpty())
                return usage(QStringLiteral("--knowledge-site 需要一个地址"));
        } else if (a == QLatin1String("--update-site")) {
            if (!next(&o.updateSite) || o.updateSite.isEmpty())
                return usage(QStringLiteral("--update-site 需要一个地址"));
        } else if (a == QLatin1String("--postgres")) {
            if (!next(&o.pgConnInfo) || o.pgConnInfo.trimmed().isEmpty())
                return usage(QStringLiteral("--postgres 需要连接参数"));
            if (Setup::parseConnInfo(o.pgConnInfo).contains(QStringLiteral("password")))
                return usage(QStringLiteral("口令不能写在命令行上（其他用户可以看到）：请用 --postgres-password-file 文件"
                                            "（- 为标准输入），或 ~/.pgpass"));
        } else if (a == QLatin1String("--postgres-password-file")) {
            if (!next(&pgPasswordFile) || pgPasswordFile.isEmpty())
                return usage(QStringLiteral("--postgres-password-file 需要一个文件（- 为标准输入）"));
        } else if (a == QLatin1String("--pg-prefix")) {
            if (!next(&o.pgPrefix))
                return usage(QStringLiteral("--pg-prefix 需要一个前缀"));
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            usage(QString());
            return 0;
        } else if (a.startsWith(QLatin1Char('-'))) {
            return usage(QStringLiteral("未知选项：%1").arg(a));
        } else if (o.dir.isEmpty()) {
            o.dir = a;
        } else {
            return usage(QStringLiteral("只能指定一个安装文件夹"));
        }
    }
    if (o.dir.isEmpty())
        return usage(QStringLiteral("请指定安装文件夹"));
    if (!o.pgPrefix.isEmpty() && o.pgConnInfo.isEmpty())
        return usage(QStringLiteral("--pg-prefix 只能与 --postgres 一起使用"));
    if (!pgPasswordFile.isEmpty() && o.pgConnInfo.isEmpty())
        return usage(QStringLiteral("--postgres-password-file 只能与 --postgres 一起使用"));
    const bool accountGiven = !account.clinic.isEmpty() || !account.name.isEmpty() || !account.phone.isEmpty()
                              || !passwordFile.isEmpty();
    if (o.demo && accountGiven)
        return usage(QStringLiteral("--demo 自带演示诊所和演示账号，不能与 --clinic、--manager、--phone、--password-file 一起使用"));
    if (!o.demo && (account.clinic.isEmpty() || account.name.isEmpty() || account.phone.isEmpty() || passwordFile.isEmpty()))
        return usage(QStringLiteral("正式安装需要诊所和第一个管理账号：--clinic、--manager、--phone 和 --password-file"
                                    "（否则没有人能登录）；演示安装请用 --demo"));
    if (int(keyFile == QLatin1String("-")) + int(pgPasswordFile == QLatin1String("-"))
            + int(passwordFile == QLatin1String("-"))
        > 1)
        return usage(QStringLiteral("标准输入只能提供一项：密钥、密码或口令，其余请用文件"));

    QString problem;
    if (!keyFile.isEmpty() && !readSecret(keyFile, &o.key, &problem))
        return usage(QStringLiteral("无法读取密钥：%1").arg(problem));
    if (!pgPasswordFile.isEmpty() && !readSecret(pgPasswordFile, &o.pgPassword, &problem))
        return usage(QStringLiteral("无法读取口令：%1").arg(problem));
    if (!passwordFile.isEmpty()) {
        if (!readSecret(passwordFile, &account.password, &problem))
            return usage(QStringLiteral("无法读取密码：%1").arg(problem));
        o.account = account;
    }
    if (!updateKeyFile.isEmpty()) {
        QFile key(updateKeyFile);
        if (!key.open(QIODevice::ReadOnly))
            return usage(QStringLiteral("无法读取公钥文件 %1：%2").arg(updateKeyFile, FileReasons::unreadable(updateKeyFile)));
        o.updateKey = key.read(65536);
        if (o.updateKey.isEmpty())
            return usage(QStringLiteral("公钥文件 %1 是空的").arg(updateKeyFile));
    }

    QString error;
    if (!Setup::createInstallation(o, &error)) {
        QTextStream(stderr) << "安装失败：" << error << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "安装完成：" << o.dir << Qt::endl;
    return 0;
}
