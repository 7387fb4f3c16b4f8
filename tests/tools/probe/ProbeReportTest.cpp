#include "tools/probe/ProbeReport.h"
#include "tests/support/TestMain.h"
#include "tools/probe/ServerAddress.h"

using namespace Kavo::Tools;

namespace {

Observation archive(int number, Verdict verdict, const QString &advice)
{
    return {Observation::Subject::Archive,
            QUrl(QStringLiteral("http://example.org/%1.7z").arg(number)),
            QStringLiteral("HEAD"),
            QStringLiteral("200"),
            verdict,
            advice};
}

} // namespace

class ProbeReportTest final : public QObject
{
    Q_OBJECT

private slots:
    void worstVerdictDecides();
    void equalObservationsShareARow();
    void serversHaveRowsOfTheirOwn();
    void adviceNamesSomeAddresses();
    void nothingForeignReachesTheTerminal();

    void addressesOfServers_data();
    void addressesOfServers();
    void otherAddresses_data();
    void otherAddresses();
};

void ProbeReportTest::worstVerdictDecides()
{
    ProbeReport report;
    QCOMPARE(report.worst(), Verdict::Good);
    for (const Verdict verdict :
         {Verdict::Note, Verdict::Costs, Verdict::Unusable, Verdict::Unreachable}) {
        report.add(archive(1, verdict, QString()));
        report.add(archive(2, Verdict::Good, QString()));
        QCOMPARE(report.worst(), verdict);
    }
}

void ProbeReportTest::equalObservationsShareARow()
{
    ProbeReport report;
    for (int number = 0; number < 3; ++number)
        report.add(archive(number, Verdict::Good, QString()));
    report.add(archive(3, Verdict::Costs, QStringLiteral("Mend it.")));
    const QString text = report.text();
    QVERIFY2(text.contains(QStringLiteral("3 archives  HEAD   200   good\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("archive     HEAD   200   costs users\n")),
             qPrintable(text));
    QVERIFY2(
        text.endsWith(QStringLiteral("\ncosts users: Mend it.\n    http://example.org/3.7z\n")),
        qPrintable(text));
}

void ProbeReportTest::serversHaveRowsOfTheirOwn()
{
    ProbeReport report;
    for (const char *host : {"one", "two"})
        report.add({Observation::Subject::Server,
                    QUrl(QStringLiteral("https://%1.example.org/x").arg(QLatin1String(host))),
                    QStringLiteral("a certificate"), QStringLiteral("TLSv1.3"), Verdict::Good,
                    QString()});
    QVERIFY(report.text().contains(QStringLiteral("\none.example.org ")));
    QVERIFY(report.text().contains(QStringLiteral("\ntwo.example.org ")));
}

void ProbeReportTest::adviceNamesSomeAddresses()
{
    ProbeReport report;
    for (int number = 0; number < 12; ++number)
        report.add(archive(number, Verdict::Unusable, QStringLiteral("Put it there.")));
    const QString text = report.text();
    QCOMPARE(text.count(QStringLiteral("Put it there.")), 1);
    QVERIFY(text.contains(QStringLiteral("/4.7z\n    and 7 more\n")));
    QVERIFY(!text.contains(QStringLiteral("/5.7z")));
}

void ProbeReportTest::nothingForeignReachesTheTerminal()
{
    ProbeReport report;
    report.add({Observation::Subject::Archive,
                QUrl(QStringLiteral("http://user:secret@example.org/a\u202e\x1b[2J\n")),
                QStringLiteral("a type"), QStringLiteral("text\x1b[31m\nhtml\u202e"),
                Verdict::Costs, QStringLiteral("Mend it.")});
    const QString text = report.text();
    QVERIFY(!text.contains(QChar(0x1b)));
    QVERIFY(!text.contains(QChar(0x202e)));
    QVERIFY(!text.contains(QStringLiteral("secret")));
    QCOMPARE(text.count(QLatin1Char('\n')), 5);
}

void ProbeReportTest::addressesOfServers_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QUrl>("catalogue");
    const QUrl root(QStringLiteral("http://example.org/packages.json"));
    QTest::newRow("root") << QStringLiteral("http://example.org/") << root;
    QTest::newRow("bare") << QStringLiteral("http://example.org") << root;
    QTest::newRow("catalogue") << QStringLiteral("http://example.org/packages.json") << root;
    QTest::newRow("blanks") << QStringLiteral(" http://example.org\n") << root;
    QTest::newRow("folder") << QStringLiteral("https://example.org:8443/a/b")
                            << QUrl(QStringLiteral("https://example.org:8443/a/b/packages.json"));
    QTest::newRow("number") << QStringLiteral("http://[::1]:80/")
                            << QUrl(QStringLiteral("http://[::1]:80/packages.json"));
}

void ProbeReportTest::addressesOfServers()
{
    QFETCH(QString, address);
    const ServerAddress server = ServerAddress::of(address);
    QCOMPARE(server.fault, QString());
    QTEST(server.catalogue, "catalogue");
}

void ProbeReportTest::otherAddresses_data()
{
    QTest::addColumn<QString>("address");
    for (const char *address : {"",
                                " ",
                                "garbage",
                                "/packages.json",
                                "packages.json",
                                "file:///etc/passwd",
                                "ftp://a/",
                                "http://",
                                "http:///packages.json",
                                "http://u@a/",
                                "http://u:p@a/",
                                "http://a b/",
                                "http://[::1",
                                "http://a:99999/",
                                "http://a/?b",
                                "http://a/#b",
                                "http://a/%zz?c",
                                "data:text/plain,[]",
                                "javascript:alert(1)",
                                "\xff\xfe"})
        QTest::newRow(QUrl::toPercentEncoding(QString::fromLatin1(address)).constData())
            << QString::fromLatin1(address);
}

void ProbeReportTest::otherAddresses()
{
    QFETCH(QString, address);
    const ServerAddress server = ServerAddress::of(address);
    QVERIFY(!server.fault.isEmpty());
    QVERIFY(server.catalogue.isEmpty());
}

KAVO_TEST_MAIN(ProbeReportTest)
#include "ProbeReportTest.moc"
