// vorn-package: builds an update package from a built workstation program and a knowledge file, with
// its SHA-256 digest beside it, for the update site (served there under /upt/).
//
//   vorn-package [--name VORN_upt.zip] PROGRAM KNOWLEDGE_FILE FOLDER
#include "updater/UptPackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {
int usage(const QString &problem)
{
    QTextStream err(stderr);
    if (!problem.isEmpty())
        err << problem << Qt::endl;
    err << "用法：vorn-package [--name 更新包文件名] 工作站程序 知识库文件(loc.mdb) 输出文件夹" << Qt::endl
        << "  写出 输出文件夹/更新包文件名（默认 VORN_upt.zip）及其校验值文件 .sha256；" << Qt::endl
        << "  更新网站在 /upt/ 下提供这两个文件，安装的 set.ini 中 UPDATE/furl 为同一文件名。" << Qt::endl;
    return 2;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString name = QStringLiteral("VORN_upt.zip");
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--name")) {
            if (i + 1 >= args.size() || args.at(i + 1).isEmpty() || args.at(i + 1).contains(QLatin1Char('/')))
                return usage(QStringLiteral("--name 需要一个不含路径的文件名"));
            name = args.at(++i);
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            usage(QString());
            return 0;
        } else if (a.startsWith(QLatin1Char('-'))) {
            return usage(QStringLiteral("未知选项：%1").arg(a));
        } else {
            positional << a;
        }
    }
    if (positional.size() != 3)
        return usage(QStringLiteral("需要工作站程序、知识库文件和输出文件夹"));
    if (!QDir().mkpath(positional.at(2))) {
        QTextStream(stderr) << "无法创建文件夹 " << positional.at(2) << Qt::endl;
        return 1;
    }
    const QString package = QDir(positional.at(2)).filePath(name);
    const QString error = Upt::writePackage(positional.at(0), positional.at(1), package);
    if (!error.isEmpty()) {
        QTextStream(stderr) << "打包失败：" << error << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "已写出 " << package << " 与 " << package << ".sha256" << Qt::endl;
    return 0;
}
