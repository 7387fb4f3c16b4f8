#include "tests/support/Files.h"
#include "tests/support/Literals.h"
#include "tests/support/Nginx.h"
#include "tests/support/Rows.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/TestMain.h"
#include "tests/tools/ToolRun.h"
#include "tools/ExitStatus.h"

using namespace Kavo::Testing;
using namespace Kavo::Tools;

namespace {

ToolRun probe(const QStringList &arguments)
{
    return ToolRun(QStringList("probe"_s) + arguments);
}

} // namespace

/// Tests the output and the exit status of the command probe.
class ProbeCommandTest final : public QObject
{
    Q_OBJECT

private slots:
    void statusTellsTheWorst()
    {
        if (!Nginx::isAvailable())
            QSKIP("There is no nginx here");
        Nginx server;
        QVERIFY(server.isRunning());
        const QStringList arguments{server.url("/"_s), "--all"_s};
        const QString catalogue = server.folder() + "packages.json"_s;

        QVERIFY(writeFile(catalogue, "[]"));
        const ToolRun nothing = probe(arguments);
        QVERIFY2(nothing.status() == CLEAN, nothing.output().constData());
        QVERIFY(nothing.output().contains("packages: 0"));

        const QByteArray archive = server.url("/a.7z"_s).toLatin1();
        QVERIFY(writeFile(server.folder() + "a.7z"_s, "archive"));
        QVERIFY(writeFile(catalogue, "[{\"icon\": \"" + archive + "\"}]"));
        const ToolRun icon = probe(arguments);
        QVERIFY2(icon.status() == WARNINGS, icon.output().constData());
        QVERIFY(icon.output().contains("The card shows no icon."));

        QVERIFY(writeFile(catalogue, "[{\"versions\": [{\"link\": \"" + archive + "x\"}]}]"));
        const ToolRun missing = probe(arguments);
        QVERIFY2(missing.status() == ERRORS, missing.output().constData());
        QVERIFY(missing.output().contains(archive + "x\n"));
        QCOMPARE(missing.complaints(), QByteArray());
    }

    void unreachableServers_data()
    {
        Rows<QString>()
            .row("refused", TestHttpServer::refusingUrl("/"_s))
            .row("no address", "garbage")
            .row("empty", "")
            .row("file", "file:///etc/hostname")
            .row("user", "http://somebody:secret@127.0.0.1:1/");
    }

    void unreachableServers()
    {
        const auto [address] = Rows<QString>::current();
        const ToolRun run = probe({address});
        QVERIFY2(run.status() == NOT_READ, run.output().constData());
        QVERIFY(run.output().contains("not reachable: "));
    }

    void wrongTimes_data()
    {
        Rows<QString> rows;
        for (const char *time : {"0", "-1", "soon", "", "100000", "1.5"})
            rows.row(time, time);
    }

    void wrongTimes()
    {
        const auto [time] = Rows<QString>::current();
        const ToolRun run = probe({"http://127.0.0.1:1/"_s, "--timeout="_s + time});
        QCOMPARE(run.status(), USAGE);
        QCOMPARE(run.output(), QByteArray());
        QVERIFY(run.complaints().contains("1 to 3600 seconds"));
    }
};

KAVO_TEST_MAIN(ProbeCommandTest)
#include "ProbeCommandTest.moc"
