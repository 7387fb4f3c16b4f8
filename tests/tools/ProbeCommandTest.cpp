#include "tests/support/Archives.h"
#include "tests/support/Nginx.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/TestMain.h"
#include "tests/tools/ToolRun.h"

using namespace Kavo::Testing;

namespace {

ToolRun probe(const QStringList &arguments)
{
    return ToolRun(QStringList(QStringLiteral("probe")) + arguments);
}

} // namespace

/// What a script gets from the command.
class ProbeCommandTest final : public QObject
{
    Q_OBJECT

private slots:
    void statusTellsTheWorst();
    void unreachableServers_data();
    void unreachableServers();
    void wrongTimes_data();
    void wrongTimes();
};

void ProbeCommandTest::statusTellsTheWorst()
{
    if (!Nginx::isAvailable())
        QSKIP("There is no nginx here");
    Nginx server;
    QVERIFY(server.isRunning());
    const QStringList arguments{server.url(QStringLiteral("/")), QStringLiteral("--all")};
    const QString catalogue = server.folder() + QStringLiteral("packages.json");

    QVERIFY(writeFile(catalogue, "[]"));
    const ToolRun nothing = probe(arguments);
    QVERIFY2(nothing.status() == 0, nothing.output().constData());
    QVERIFY(nothing.output().contains("packages: 0"));

    const QByteArray archive = server.url(QStringLiteral("/a.7z")).toLatin1();
    QVERIFY(writeFile(server.folder() + QStringLiteral("a.7z"), "archive"));
    QVERIFY(writeFile(catalogue, "[{\"icon\": \"" + archive + "\"}]"));
    const ToolRun icon = probe(arguments);
    QVERIFY2(icon.status() == 1, icon.output().constData());
    QVERIFY(icon.output().contains("The card shows no icon."));

    QVERIFY(writeFile(catalogue, "[{\"versions\": [{\"link\": \"" + archive + "x\"}]}]"));
    const ToolRun missing = probe(arguments);
    QVERIFY2(missing.status() == 2, missing.output().constData());
    QVERIFY(missing.output().contains(archive + "x\n"));
    QCOMPARE(missing.complaints(), QByteArray());
}

void ProbeCommandTest::unreachableServers_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("refused") << TestHttpServer::refusingUrl(QStringLiteral("/"));
    QTest::newRow("no address") << QStringLiteral("garbage");
    QTest::newRow("empty") << QString();
    QTest::newRow("file") << QStringLiteral("file:///etc/hostname");
    QTest::newRow("user") << QStringLiteral("http://somebody:secret@127.0.0.1:1/");
}

void ProbeCommandTest::unreachableServers()
{
    QFETCH(QString, address);
    const ToolRun run = probe({address});
    QVERIFY2(run.status() == 3, run.output().constData());
    QVERIFY(run.output().contains("not reachable: "));
}

void ProbeCommandTest::wrongTimes_data()
{
    QTest::addColumn<QString>("time");
    for (const char *time : {"0", "-1", "soon", "", "100000", "1.5"})
        QTest::newRow(time) << QString::fromLatin1(time);
}

void ProbeCommandTest::wrongTimes()
{
    QFETCH(QString, time);
    const ToolRun run =
        probe({QStringLiteral("http://127.0.0.1:1/"), QStringLiteral("--timeout=") + time});
    QCOMPARE(run.status(), 64);
    QCOMPARE(run.output(), QByteArray());
    QVERIFY(run.complaints().contains("1 to 3600 seconds"));
}

KAVO_TEST_MAIN(ProbeCommandTest)
#include "ProbeCommandTest.moc"
