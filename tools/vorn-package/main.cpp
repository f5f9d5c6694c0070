// vorn-package: builds an update package from a built workstation program and a knowledge file, with
// its SHA-256 digest and the publisher's Ed25519 signature beside it, for the update site (served
// there under /upt/); and makes the publisher's key pair. The package carries the version of this
// build, which the updater installs only when it is the version offered.
//
//   vorn-package --new-key PRIVATE_KEY PUBLIC_KEY
//   vorn-package --key PRIVATE_KEY [--name VORN_upt.zip] PROGRAM KNOWLEDGE_FILE FOLDER
//
// The private key stays with the publisher; the public key goes into every installation
// (vorn-setup --update-key), whose updater installs only packages signed with the private one.
#include "updater/UptPackage.h"
#include "updater/UptSignature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {
// The build's version, which every package made here carries.
const QString kVersion = QStringLiteral(VORN_VERSION);

int usage(const QString &problem)
{
    QTextStream err(stderr);
    if (!problem.isEmpty())
        err << problem << Qt::endl;
    err << "用法：vorn-package --key 私钥文件 [--name 更新包文件名] 工作站程序 知识库文件(loc.mdb) 输出文件夹" << Qt::endl
        << "  写出 输出文件夹/更新包文件名（默认 VORN_upt.zip）、校验值文件 .sha256 和签名文件 .sig；" << Qt::endl
        << "  更新包记录本程序所属版本 " << kVersion << "，只在服务器提供该版本时安装；" << Qt::endl
        << "  更新网站在 /upt/ 下提供这三个文件，安装的 set.ini 中 UPDATE/furl 为同一文件名。" << Qt::endl
        << "      vorn-package --new-key 私钥文件 公钥文件" << Qt::endl
        << "  生成发布者的 Ed25519 密钥对：私钥只留在发布者处，公钥用 vorn-setup --update-key 写入每个安装。"
        << Qt::endl;
    return 2;
}

// Writes a new file (never over an existing one) with the given permissions.
bool writeNew(const QString &path, const QByteArray &text, QFileDevice::Permissions perms, QString *problem)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, perms)) {
        *problem = QFileInfo::exists(path) ? QStringLiteral("%1 已存在，未覆盖").arg(path)
                                           : QStringLiteral("无法创建 %1：%2").arg(path, f.errorString());
        return false;
    }
    if (f.write(text) != text.size() || !f.flush()) {
        *problem = QStringLiteral("无法写入 %1：%2").arg(path, f.errorString());
        f.close();
        QFile::remove(path);
        return false;
    }
    return true;
}

int newKey(const QString &privatePath, const QString &publicPath)
{
    QByteArray priv, pub;
    if (!Upt::generateKeyPair(&priv, &pub)) {
        QTextStream(stderr) << "无法生成密钥" << Qt::endl;
        return 1;
    }
    QString problem;
    if (!writeNew(privatePath, priv, QFileDevice::ReadOwner | QFileDevice::WriteOwner, &problem)) {
        QTextStream(stderr) << problem << Qt::endl;
        return 1;
    }
    if (!writeNew(publicPath, pub,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther,
                  &problem)) {
        QFile::remove(privatePath);
        QTextStream(stderr) << problem << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "已写出私钥 " << privatePath << " 与公钥 " << publicPath << Qt::endl;
    return 0;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString name = QStringLiteral("VORN_upt.zip");
    QString keyFile;
    bool makeKey = false;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--name")) {
            if (i + 1 >= args.size() || args.at(i + 1).isEmpty() || args.at(i + 1).contains(QLatin1Char('/')))
                return usage(QStringLiteral("--name 需要一个不含路径的文件名"));
            name = args.at(++i);
        } else if (a == QLatin1String("--key")) {
            if (i + 1 >= args.size() || args.at(i + 1).isEmpty())
                return usage(QStringLiteral("--key 需要发布者的私钥文件"));
            keyFile = args.at(++i);
        } else if (a == QLatin1String("--new-key")) {
            makeKey = true;
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            usage(QString());
            return 0;
        } else if (a.startsWith(QLatin1Char('-'))) {
            return usage(QStringLiteral("未知选项：%1").arg(a));
        } else {
            positional << a;
        }
    }
    if (makeKey) {
        if (positional.size() != 2 || !keyFile.isEmpty())
            return usage(QStringLiteral("--new-key 需要私钥文件和公钥文件"));
        return newKey(positional.at(0), positional.at(1));
    }
    if (keyFile.isEmpty())
        return usage(QStringLiteral("更新包必须签名：请用 --key 指定发布者的私钥文件"));
    if (positional.size() != 3)
        return usage(QStringLiteral("需要工作站程序、知识库文件和输出文件夹"));
    QFile key(keyFile);
    if (!key.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "无法读取私钥 " << keyFile << "：" << key.errorString() << Qt::endl;
        return 1;
    }
    const QByteArray privatePem = key.read(Upt::kKeyFileLimit + 1);
    if (!QDir().mkpath(positional.at(2))) {
        QTextStream(stderr) << "无法创建文件夹 " << positional.at(2) << Qt::endl;
        return 1;
    }
    const QString package = QDir(positional.at(2)).filePath(name);
    const QString error = Upt::writePackage(positional.at(0), positional.at(1), kVersion, package, privatePem);
    if (!error.isEmpty()) {
        QTextStream(stderr) << "打包失败：" << error << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "已写出 " << kVersion << " 版的 " << package << "、" << package << ".sha256 与 " << package
                        << ".sig" << Qt::endl;
    return 0;
}
