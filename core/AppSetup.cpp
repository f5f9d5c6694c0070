#include "AppSetup.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "core/Icons.h"
#include "core/WheelRule.h"
#include "UDMServer.h"

namespace AppSetup {

void install(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *name : {"qtbase_zh_CN", "qt_zh_CN"}) {
        auto *tr = new QTranslator(&app);
        if (tr->load(QString::fromLatin1(name), dir))
            QCoreApplication::installTranslator(tr);
        else
            delete tr;
    }

    installFonts();
    QFont base(QStringLiteral("微软雅黑"));
    base.setPixelSize(12);
    app.setFont(base);

    Gui::initIcons();
    WheelRule::install(app);
}

void installFonts()
{
    // The forms and the printed prescriptions name Windows fonts; map them onto the Noto CJK families.
    const QString sans = QStringLiteral("Noto Sans CJK SC");
    const QString serif = QStringLiteral("Noto Serif CJK SC");
    for (const char *f : {"宋体", "新宋体", "SimSun", "NSimSun", "仿宋", "FangSong", "楷体", "KaiTi", "隶书", "LiSu"})
        QFont::insertSubstitution(QString::fromUtf8(f), serif);
    for (const char *f : {"微软雅黑", "Microsoft YaHei", "黑体", "SimHei", "Tahoma", "MS Sans Serif", "Segoe UI"})
        QFont::insertSubstitution(QString::fromUtf8(f), sans);
}

QString programDir()
{
    if (TDMServer *dm = TDMServer::current())
        return dm->programDir();
    return TDMServer::defaultProgramDir();
}

}
