// The clinic's information dialog: its data from the remote catalog and the licence picture, on the
// embedded catalogs and, when $VORN_TEST_PG names a server, on PostgreSQL.
#include "admin/DpInfo.h"
#include "admin/DpInfoLogic.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "core/Panel.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QtTest>

namespace {
// Draws a red frame and a caption on a 600 by 420 image and returns it as PNG bytes. The width
// matters to the caller: clinicAndLicence expects 600 back from the form's label.
QByteArray licencePng()
{
    QImage img(600, 420, QImage::Format_RGB32);
    img.fill(QColor(250, 244, 230));
    QPainter p(&img);
    p.setPen(QPen(QColor(180, 30, 30), 8));
    p.drawRect(20, 20, 560, 380);
    p.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 40));
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("营业执照"));
    // The painter has to let go of the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}
} // namespace

class TestDpInfo : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestInstall> inst;
    // Builds a new install on the given engine and enters one clinic, id 7. A failed check in here
    // leaves only this helper, because QVERIFY returns from the function it stands in.
    void open(const QString &engine)
    {
        inst = std::make_unique<TestInstall>(TestInstall::Options{false, engine});
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        QVERIFY(inst->exec("remote_tcm", "INSERT INTO shop (id, name, tel, contactName, address) "
                                         "VALUES (7, '仁心堂中医馆', '010-88886666', '陈建国', '北京市海淀区中关村大街1号')"));
    }
    void addLicence(int shop, const QByteArray &bytes)
    {
        QVERIFY(inst->exec("remote_img", "INSERT INTO img_bs (shopid, img) VALUES (?, ?)", {shop, bytes}));
    }

private slots:
    // Qt Test does not run a slot ending in _data as a test of its own, so this table takes effect
    // through clinicAndLicence_data.
    void engines_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &e : TestInstall::engines())
            QTest::newRow(qPrintable(e)) << e;
    }
    // Runs after each data row as well, so no row sees the tables or the recorded messages of the
    // one before.
    void cleanup() { inst.reset(); }

    void clinicAndLicence_data() { engines_data(); }
    void clinicAndLicence()
    {
        QFETCH(QString, engine);
        open(engine);
        addLicence(7, licencePng());
        TDpInfoFrm f;
        f.ShopId = QStringLiteral("7");
        f.show();
        // The timer's slot is called directly, so the test need not wait for the timer.
        f.tmr1Timer();
        QCOMPARE(f.edtName->text(), QStringLiteral("仁心堂中医馆"));
        QCOMPARE(f.edtTel->text(), QStringLiteral("010-88886666"));
        QCOMPARE(f.edtContactName->text(), QStringLiteral("陈建国"));
        QCOMPARE(f.edtAddress->text(), QStringLiteral("北京市海淀区中关村大街1号"));
        for (QLineEdit *e : {f.edtName, f.edtTel, f.edtContactName, f.edtAddress})
            QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
        // The clinic's data is in the fields by now, but the licence appears only after the click
        // on pnl19.
        QVERIFY(f.pnl6->isHidden());
        QVERIFY(f.imgBusinessLicense->pixmap().isNull());
        testsupport::click(f.pnl19);
        QCOMPARE(f.imgBusinessLicense->pixmap().width(), 600);
        QCOMPARE(inst->recorder().messages(), QStringList());
        testsupport::grabIfAsked(&f, QStringLiteral("clinic"));
    }

    void licenceCases_data()
    {
        QTest::addColumn<QByteArray>("stored"); // empty: no row
        QTest::addColumn<int>("picture");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("no row") << QByteArray() << int(DpInfoLogic::Picture::None) << QStringList();
        // 100 bytes count as no picture and give no message, while the 400 bytes of the next row
        // are tried, do not decode and are reported.
        QTest::newRow("100 bytes") << QByteArray(100, 'x') << int(DpInfoLogic::Picture::None) << QStringList();
        QTest::newRow("no picture") << QByteArray(400, 'x') << int(DpInfoLogic::Picture::Failed)
                                    << QStringList{DpInfoLogic::kMsgReadFailed};
    }
    void licenceCases()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, picture);
        QFETCH(QStringList, messages);
        open(QStringLiteral("sqlite"));
        if (!stored.isEmpty())
            addLicence(7, stored);
        addLicence(8, licencePng()); // another clinic's picture is never shown
        QImage img;
        // The logic is asked first, then the form on the same rows. Both share one recorder, so
        // the expected list covers the two calls together: one message for the pair, not one each.
        QCOMPARE(int(DpInfoLogic::licence(inst->dm(), QStringLiteral("7"), &img)), picture);
        TDpInfoFrm f;
        f.ShopId = QStringLiteral("7");
        f.pnl19Click();
        QCOMPARE(inst->recorder().messages(), messages);
        QVERIFY(f.imgBusinessLicense->pixmap().isNull());
    }

    // A clinic without its row shows empty fields; a read that fails leaves the fields as they were.
    void missingClinic()
    {
        open(QStringLiteral("sqlite"));
        TDpInfoFrm f;
        f.ShopId = QStringLiteral("9");
        f.edtName->setText(QStringLiteral("旧"));
        // Only clinic 7 was entered, so the read for 9 succeeds without a row and the old text has
        // to go.
        f.tmr1Timer();
        QCOMPARE(f.edtName->text(), QString());
        QVERIFY(inst->exec("remote_tcm", "DROP TABLE shop"));
        f.edtTel->setText(QStringLiteral("旧"));
        f.tmr1Timer();
        QCOMPARE(f.edtTel->text(), QStringLiteral("旧"));
        // The recorder holds both reads, so this also shows that the missing clinic gave no
        // message.
        QCOMPARE(inst->recorder().messages(), QStringList{QStringLiteral("网络异常，获取数据失败")});
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it.
QTEST_MAIN(TestDpInfo)
#include "tst_dpinfo.moc"
