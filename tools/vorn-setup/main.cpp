// vorn-setup: lays out an installation folder of the workstation.
//
//   vorn-setup [--demo] [--key TEXT] [--data DIR] [--update-site URL] [--postgres "CONNINFO" [--pg-prefix P]] FOLDER
#include "Installer.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {
int usage(const QString &problem)
{
    QTextStream err(stderr);
    if (!problem.isEmpty())
        err << problem << Qt::endl;
    err << "用法：vorn-setup [--demo] [--key 密钥] [--data 数据文件夹] [--update-site 网址] "
           "[--postgres \"host=… port=… user=… password=…\" [--pg-prefix 前缀]] 安装文件夹"
        << Qt::endl
        << "  --demo        载入演示数据" << Qt::endl
        << "  --key         使用给定的加密密钥（默认随机生成）" << Qt::endl
        << "  --data        schema/ 与 demo/ 所在的文件夹（默认 " VORN_DATA_DIR "）" << Qt::endl
        << "  --update-site 更新网站地址（如 http://127.0.0.1:8080），UptVORN 从其 /upt/ 下载更新包" << Qt::endl
        << "  --postgres    把远程库 tcm、ai_tcm、img 建在该 PostgreSQL 服务器上" << Qt::endl
        << "  --pg-prefix   PostgreSQL 数据库名前缀（小写字母、数字、下划线）" << Qt::endl;
    return 2;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    Setup::Options o;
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
            if (!next(&o.key) || o.key.isEmpty())
                return usage(QStringLiteral("--key 需要一个非空的密钥"));
        } else if (a == QLatin1String("--data")) {
            if (!next(&o.dataDir))
                return usage(QStringLiteral("--data 需要一个文件夹"));
        } else if (a == QLatin1String("--update-site")) {
            if (!next(&o.updateSite) || o.updateSite.isEmpty())
                return usage(QStringLiteral("--update-site 需要一个网址"));
        } else if (a == QLatin1String("--postgres")) {
            if (!next(&o.pgConnInfo) || o.pgConnInfo.trimmed().isEmpty())
                return usage(QStringLiteral("--postgres 需要连接参数"));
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

    QString error;
    if (!Setup::createInstallation(o, &error)) {
        QTextStream(stderr) << "安装失败：" << error << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "安装完成：" << o.dir << Qt::endl;
    return 0;
}
