// Document numbers of two patients in the same ten seconds, and refunds that find their rows by the
// visit: purchases, top-ups and registrations take numbers no other document holds, and refunding one
// patient's visit leaves every row of the other patient as it was, also where stored rows share a number.
#include "FeeData.h"
#include "common/InstallFixture.h"
#include "billing/BuyVipLogic.h"
#include "billing/FeeLogic.h"
#include "billing/PayLogic.h"
#include "core/Clock.h"
#include "core/DocNumbers.h"
#include "frontdesk/RegAddLogic.h"

#include <QtTest>
#include <memory>

using namespace feedata;

namespace {
const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0, 1));

enum Doc { Purchase, TopUp, Registration };

// Every row of the patient in the money tables, as text.
QStringList rowsOf(TestInstall &inst, int patId)
{
    QStringList out;
    const QStringList sql{
        "SELECT * FROM pat WHERE patId = ?",
        "SELECT * FROM his_reg WHERE patId = ? ORDER BY id",
        "SELECT * FROM his_fee WHERE patid = ? ORDER BY id",
        "SELECT * FROM his_fee_vip WHERE patid = ? ORDER BY id",
        "SELECT * FROM ope_package_pat WHERE patid = ? ORDER BY id",
        "SELECT * FROM pay_lst WHERE patId = ? ORDER BY id",
        "SELECT * FROM pat_balance_log WHERE patid = ? ORDER BY id",
        "SELECT * FROM his_item WHERE outpatNum IN (SELECT outpatNum FROM his_reg WHERE patId = ?) "
        "OR prNo IN (SELECT prNo FROM his_fee WHERE patid = ?) ORDER BY id"};
    for (const QString &q : sql) {
        const QVariantList values = q.count(QLatin1Char('?')) == 2 ? QVariantList{patId, patId} : QVariantList{patId};
        const auto r = inst.query(QStringLiteral("tcm"), q, values);
        if (!r)
            return {QStringLiteral("unreadable")};
        for (int i = 0; i < r->rowCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < r->columnCount(); ++c)
                cells << r->value(i, c).toString();
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out;
}
// A prescription number without the suffix of a page: the stamp, with its sequence when it has one.
QString base(const QString &prNo)
{
    return prNo.left(prNo.contains(QLatin1Char('-')) ? 22 : 17);
}
} // namespace

class TestSharedNumbers : public QObject, public InstallFixture {
    Q_OBJECT

private:

    // One document of the patient stored with numbers of now; the visit (a purchase or registration) or "".
    QString store(Doc doc, int pat)
    {
        if (doc == Purchase) {
            BuyVip::Purchase p;
            p.patId = pat;
            p.role = QStringLiteral("前台");
            p.shopId = QStringLiteral("1");
            p.userId = QStringLiteral("9");
            p.choices << BuyVip::Choice{QStringLiteral("艾条灸10次"), 1000, 10, 7, 1};
            p.now = Clock::now();
            const BuyVip::Result r = BuyVip::buy(inst->dm(), p);
            return r.outcome == BuyVip::Outcome::Ok ? r.outpatNum : QString();
        }
        if (doc == TopUp) {
            PayLogic::Input in;
            in.patId = pat;
            in.amount = QStringLiteral("1000");
            in.gift = QStringLiteral("0");
            in.payType = PayLogic::kWeChat;
            in.shopId = QStringLiteral("1");
            in.userId = QStringLiteral("9");
            in.now = Clock::now();
            return PayLogic::save(inst->dm(), in) ? in.outpatNum : QString();
        }
        const RegAdd::Result r = RegAdd::registerKnown(inst->dm(), {QStringLiteral("1"), QStringLiteral("9")},
                                                       {pat, VisitKind::Consultation, 2, false, {}, {}});
        if (!r.ok)
            return QString();
        // The doctor's prescription: one item of 1000 under the visit's number with its page's suffix.
        addItem(*inst, r.outpatNum, {QStringLiteral("黄芪"), 1, 1000, {}, 0, 0, r.prNo + QStringLiteral("1")});
        return r.outpatNum;
    }

    std::optional<FeeLogic::Visit> visit(const QString &outpatNum)
    {
        const auto all = FeeLogic::readVisits(inst->dm(), QStringLiteral("1"), Clock::today());
        if (all)
            for (const FeeLogic::Visit &v : *all)
                if (v.outpatNum == outpatNum)
                    return v;
        return std::nullopt;
    }

    // Settles the visit: cash, or the card where the patient's balance holds it.
    bool settle(const QString &outpatNum, double card = 0)
    {
        const auto v = visit(outpatNum);
        if (!v)
            return false;
        const auto items = FeeLogic::readItems(inst->dm(), outpatNum, FeeState::Unpaid);
        if (!items)
            return false;
        FeeLogic::SettleInput in;
        in.open = {*v, *items, QStringLiteral("1"), QStringLiteral("9")};
        const FeeLogic::Totals t = FeeLogic::totals(*items);
        in.fee = t.fee;
        in.recLoaded = t.rec;
        in.recText = FeeLogic::moneyText(t.rec);
        in.vip = FeeLogic::moneyText(card);
        in.xj = FeeLogic::moneyText(t.rec - card);
        in.zfb = in.wx = in.yhk = QStringLiteral("0");
        in.now = Clock::now();
        return FeeLogic::checkSettle(in).isEmpty() && FeeLogic::settle(inst->dm(), in) == FeeLogic::Outcome::Ok;
    }

    // Refunds the visit; the amount the cashier is asked about.
    std::optional<double> refund(const QString &outpatNum)
    {
        const auto v = visit(outpatNum);
        if (!v)
            return std::nullopt;
        const auto items = FeeLogic::readItems(inst->dm(), outpatNum, FeeState::Paid);
        if (!items)
            return std::nullopt;
        FeeLogic::Open open{*v, *items, QStringLiteral("1"), QStringLiteral("9")};
        const auto plan = FeeLogic::planRefund(inst->dm(), open);
        const auto paid = FeeLogic::readPayment(inst->dm(), *v);
        if (!plan || !paid)
            return std::nullopt;
        FeeLogic::RefundInput in{open, QString(), FeeLogic::moneyText(paid->vip), false, Clock::now()};
        if (FeeLogic::refund(inst->dm(), in) != FeeLogic::Outcome::Ok)
            return std::nullopt;
        return plan->refunded();
    }

private slots:
    void init()
    {
        Clock::setFixed(kNow);
        inst = std::make_unique<TestInstall>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
    }
    void cleanup()
    {
        inst.reset();
        Clock::reset();
    }

    // Two patients' documents seconds apart (the prescription stamp changes every ten seconds).
    void twoPatientsInTenSeconds_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("apart"); // seconds between them
        QTest::newRow("purchase + purchase") << int(Purchase) << int(Purchase) << 1;
        QTest::newRow("purchase + purchase, same second") << int(Purchase) << int(Purchase) << 0;
        QTest::newRow("top-up + purchase") << int(TopUp) << int(Purchase) << 3;
        QTest::newRow("purchase + top-up") << int(Purchase) << int(TopUp) << 0;
        QTest::newRow("registration + registration") << int(Registration) << int(Registration) << 5;
        QTest::newRow("registration + purchase") << int(Registration) << int(Purchase) << 0;
    }
    void twoPatientsInTenSeconds()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, apart);
        const int a = addPat(*inst, QStringLiteral("王芳"));
        const int b = addPat(*inst, QStringLiteral("李明"));
        const QString va = store(Doc(first), a);
        QVERIFY(!va.isEmpty());
        Clock::setFixed(kNow.addSecs(apart));
        const QString vb = store(Doc(second), b);
        QVERIFY(!vb.isEmpty());

        // No number of one patient's documents is the other's: visit numbers, and prescription numbers
        // without the suffix of a page.
        const auto numbers = [&](int pat) {
            QSet<QString> s;
            for (const char *q : {"SELECT outpatNum FROM his_reg WHERE patId = ?", "SELECT outpatNum FROM his_fee WHERE patid = ?"}) {
                const auto r = inst->query(QStringLiteral("tcm"), QString::fromLatin1(q), {pat});
                for (int i = 0; r && i < r->rowCount(); ++i)
                    s << QStringLiteral("visit ") + r->text(i, 0);
            }
            for (const char *q : {"SELECT PrNo FROM his_reg WHERE patId = ?", "SELECT prNo FROM ope_package_pat WHERE patid = ?",
                                  "SELECT prNo FROM pay_lst WHERE patId = ?", "SELECT prNo FROM his_fee WHERE patid = ?"}) {
                const auto r = inst->query(QStringLiteral("tcm"), QString::fromLatin1(q), {pat});
                for (int i = 0; r && i < r->rowCount(); ++i)
                    s << QStringLiteral("prescription ") + base(r->text(i, 0));
            }
            return s;
        };
        QVERIFY(!numbers(a).isEmpty());
        QVERIFY(!numbers(b).isEmpty());
        QVERIFY2(!numbers(a).intersects(numbers(b)), qPrintable(QStringList(numbers(a).values()).join(',')));

        // Both pay 1000 in cash; refunding the one with a visit pays back its own 1000 and touches nothing of the other.
        if (Doc(first) != TopUp)
            QVERIFY(settle(va));
        if (Doc(second) != TopUp)
            QVERIFY(settle(vb));
        const bool refundFirst = Doc(first) != TopUp;
        const int other = refundFirst ? b : a;
        const QStringList before = rowsOf(*inst, other);
        Clock::setFixed(kNow.addSecs(60));
        const auto amount = refund(refundFirst ? va : vb);
        QVERIFY(amount);
        QCOMPARE(*amount, 1000.0);
        QCOMPARE(num("SELECT feeState FROM his_reg WHERE outpatNum = ?", {refundFirst ? va : vb}), -1.0);
        QCOMPARE(rowsOf(*inst, other), before);
    }

    // A burst at one moment (the clock stands still), new customers registered and top-ups in turn, on
    // a day whose stamps are partly taken already: every document is stored under numbers of its own,
    // dated that day, and found again by them.
    void burstAtOneMoment_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<int>("documents");
        QTest::newRow("1000 in the last second of the day") << QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59)) << 1000;
    }
    void burstAtOneMoment()
    {
        QFETCH(QDateTime, at);
        QFETCH(int, documents);
        Clock::setFixed(at);
        // An older number of the moment, stored before the burst.
        QVERIFY(inst->exec(QStringLiteral("tcm"),
                           QStringLiteral("INSERT INTO his_reg (outpatNumP, outpatNum, PrNo, shopId, patId, Tag, wrdate) "
                                          "VALUES (?, ?, ?, 1, 0, 1, ?)"),
                           {DocNumbers::NumberStamp(QStringLiteral("1"), at), DocNumbers::NumberStamp(QStringLiteral("1"), at),
                            DocNumbers::PrNumberStamp(QStringLiteral("1"), at), at}));
        const QString day = at.toString(QStringLiteral("yyMMdd_"));
        const int member = addPat(*inst, QStringLiteral("王芳"));
        QSet<QString> visits, prescriptions;
        for (int i = 0; i < documents; ++i) {
            if (i % 2 == 0) {
                RegAdd::PatientData p;
                p.name = QStringLiteral("客户%1").arg(i);
                p.gender = QStringLiteral("女");
                p.age = 40;
                p.tel = QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));
                const RegAdd::Result r = RegAdd::addCustomer(inst->dm(), {QStringLiteral("1"), QStringLiteral("9")}, p,
                                                             VisitKind::Consultation, QStringLiteral("初诊"), 2);
                QVERIFY2(r.ok, qPrintable(QStringLiteral("%1: %2").arg(i).arg(r.message)));
                visits << r.outpatNum;
                prescriptions << r.prNo;
            } else {
                PayLogic::Input in;
                in.patId = member;
                in.amount = QStringLiteral("200");
                in.gift = QStringLiteral("0");
                in.payType = PayLogic::kWeChat;
                in.shopId = QStringLiteral("1");
                in.userId = QStringLiteral("9");
                in.now = Clock::now();
                QVERIFY2(PayLogic::save(inst->dm(), in), qPrintable(QString::number(i)));
                QVERIFY(in.prNo3.endsWith(QLatin1Char('3')));
                visits << in.outpatNum;
                prescriptions << in.prNo3.chopped(1);
            }
        }
        QCOMPARE(visits.size(), documents);
        QCOMPARE(prescriptions.size(), documents);
        for (const QString &n : visits + prescriptions)
            QVERIFY2(n.startsWith(day + QStringLiteral("00001")), qPrintable(n));
        // Readers by equality find each document's own rows: one registration a visit, one payment a top-up.
        QCOMPARE(num("SELECT COUNT(DISTINCT outpatNum) FROM his_reg WHERE patId <> 0"), double(documents / 2));
        QCOMPARE(num("SELECT COUNT(*) FROM his_fee WHERE patid = ?", {member}), double(documents / 2));
        QCOMPARE(num("SELECT pay FROM pat WHERE patId = ?", {member}), 200.0 * (documents / 2));
        for (const QString &v : visits)
            QCOMPARE(num("SELECT COUNT(*) FROM his_reg WHERE outpatNum = ?", {v})
                         + num("SELECT COUNT(*) FROM his_fee WHERE outpatNum = ?", {v}), 1.0);
    }

    // Rows stored before numbers were unique: two visits of two patients share one prescription number.
    void sharedStoredNumberRefundsOnlyItsVisit()
    {
        const int a = addPat(*inst, QStringLiteral("王芳"), 500, 100);
        const int b = addPat(*inst, QStringLiteral("李明"), 500, 100);
        const QString shared = QStringLiteral("260310_0000110000");
        for (const auto &[pat, v] : {std::pair{a, QStringLiteral("260310_00001100001")}, std::pair{b, QStringLiteral("260310_00001100002")}}) {
            QVERIFY(inst->exec(QStringLiteral("tcm"),
                               QStringLiteral("INSERT INTO his_reg (outpatNumP, outpatNum, PrNo, shopId, patId, Tag, wrdate) "
                                              "VALUES (?, ?, ?, 1, ?, 1, '2026-03-10 10:00:00')"),
                               {v, v, shared, pat}));
            addItem(*inst, v, {QStringLiteral("黄芪"), 2, 300, {}, 0, 0, shared + QStringLiteral("1")});
            QVERIFY(settle(v, 400)); // 400 from the card, 200 cash
        }
        const QStringList before = rowsOf(*inst, b);
        const auto amount = refund(QStringLiteral("260310_00001100001"));
        QVERIFY(amount);
        QCOMPARE(*amount, 600.0);
        QCOMPARE(num("SELECT pay FROM pat WHERE patId = ?", {a}), 500.0);
        QCOMPARE(num("SELECT payAdd FROM pat WHERE patId = ?", {a}), 100.0);
        QCOMPARE(num("SELECT COUNT(*) FROM his_fee WHERE patid = ? AND state = -1", {a}), 1.0);
        QCOMPARE(rowsOf(*inst, b), before);
        QCOMPARE(num("SELECT COUNT(*) FROM his_fee WHERE patid = ? AND state = 1", {b}), 1.0);
    }
};

QTEST_GUILESS_MAIN(TestSharedNumbers)
#include "tst_sharednumbers.moc"
