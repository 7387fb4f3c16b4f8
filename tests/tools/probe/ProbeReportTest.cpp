#include "tools/probe/ProbeReport.h"
#include "tests/support/Literals.h"
#include "tests/support/Rows.h"
#include "tests/support/TestMain.h"
#include "tools/probe/ServerAddress.h"

using namespace Kavo::Testing;
using namespace Kavo::Tools;

namespace {

Observation archive(int number, Verdict verdict, const QString &advice)
{
    return {Observation::Subject::Archive,
            QUrl("http://example.org/%1.7z"_s.arg(number)),
            "HEAD"_s,
            "200"_s,
            verdict,
            advice};
}

} // namespace

class ProbeReportTest final : public QObject
{
    Q_OBJECT

private slots:
    void worstVerdictDecides()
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

    void equalObservationsShareARow()
    {
        ProbeReport report;
        for (int number = 0; number < 3; ++number)
            report.add(archive(number, Verdict::Good, QString()));
        report.add(archive(3, Verdict::Costs, "Mend it."_s));
        const QString text = report.text();
        QVERIFY2(text.contains("3 archives  HEAD   200   good\n"_s), qPrintable(text));
        QVERIFY2(text.contains("archive     HEAD   200   costs users\n"_s), qPrintable(text));
        QVERIFY2(text.endsWith("\ncosts users: Mend it.\n    http://example.org/3.7z\n"_s),
                 qPrintable(text));
    }

    void serversHaveRowsOfTheirOwn()
    {
        ProbeReport report;
        for (const char *host : {"one", "two"})
            report.add({Observation::Subject::Server,
                        QUrl("https://%1.example.org/x"_s.arg(QLatin1String(host))),
                        "a certificate"_s, "TLSv1.3"_s, Verdict::Good, QString()});
        QVERIFY(report.text().contains("\none.example.org "_s));
        QVERIFY(report.text().contains("\ntwo.example.org "_s));
    }

    void adviceNamesSomeAddresses()
    {
        ProbeReport report;
        for (int number = 0; number < 12; ++number)
            report.add(archive(number, Verdict::Unusable, "Put it there."_s));
        const QString text = report.text();
        QCOMPARE(text.count("Put it there."_s), 1);
        QVERIFY(text.contains("/4.7z\n    and 7 more\n"_s));
        QVERIFY(!text.contains("/5.7z"_s));
    }

    void nothingForeignReachesTheTerminal()
    {
        ProbeReport report;
        report.add({Observation::Subject::Archive,
                    QUrl("http://user:secret@example.org/a\u202e\x1b[2J\n"_s), "a type"_s,
                    "text\x1b[31m\nhtml\u202e"_s, Verdict::Costs, "Mend it."_s});
        const QString text = report.text();
        QVERIFY(!text.contains(QChar(0x1b)));
        QVERIFY(!text.contains(QChar(0x202e)));
        QVERIFY(!text.contains("secret"_s));
        QCOMPARE(text.count(QLatin1Char('\n')), 5);
    }

    void addressesOfServers_data()
    {
        const QUrl root("http://example.org/packages.json"_s);
        Rows<QString, QUrl>()
            .row("root", "http://example.org/", root)
            .row("bare", "http://example.org", root)
            .row("catalogue", "http://example.org/packages.json", root)
            .row("blanks", " http://example.org\n", root)
            .row("folder", "https://example.org:8443/a/b",
                 QUrl("https://example.org:8443/a/b/packages.json"_s))
            .row("number", "http://[::1]:80/", QUrl("http://[::1]:80/packages.json"_s));
    }

    void addressesOfServers()
    {
        const auto [address, catalogue] = Rows<QString, QUrl>::current();
        const ServerAddress server = ServerAddress::of(address);
        QCOMPARE(server.fault, QString());
        QCOMPARE(server.catalogue, catalogue);
    }

    void otherAddresses_data()
    {
        Rows<QString> rows;
        const QString addresses =
            "| |garbage|/packages.json|packages.json|file:///etc/passwd|ftp://a/|http://|"
            "http:///packages.json|http://u@a/|http://u:p@a/|http://a b/|http://[::1|"
            "http://a:99999/|http://a/?b|http://a/#b|http://a/%zz?c|data:text/plain,[]|"
            "javascript:alert(1)|\u00ff\u00fe"_s;
        for (const QString &address : addresses.split(QLatin1Char('|')))
            rows.row(QUrl::toPercentEncoding(address), address);
    }

    void otherAddresses()
    {
        const auto [address] = Rows<QString>::current();
        const ServerAddress server = ServerAddress::of(address);
        QVERIFY(!server.fault.isEmpty());
        QVERIFY(server.catalogue.isEmpty());
    }
};

KAVO_TEST_MAIN(ProbeReportTest)
#include "ProbeReportTest.moc"
