// The server address: which one a start uses, what a typed one must look like, and the first-start
// step that checks the server answers before saving it.
#include "ReferenceServer.h"
#include "ServerAddress.h"
#include "UserDefaults.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

class TestServerAddress : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_settingsCount = 0;

    // Fresh settings of their own, shared as the standard ones.
    UserDefaults& freshSettings() {
        UserDefaults::setStandard(
            std::make_shared<UserDefaults>(m_dir.filePath(QString("settings%1.ini").arg(++m_settingsCount))));
        return UserDefaults::standard();
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void aStartUsesTheFirstAddressKnown_data() {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("buildDefault");
        QTest::addColumn<QString>("used");

        const QString org = "https://opvang.example.org";
        const QString saved = "https://saved.example.org";
        QTest::newRow("command line first") << org << saved << "https://built.example.org" << org;
        QTest::newRow("command line trimmed") << " " + org + " " << "" << "" << org;
        QTest::newRow("saved next") << "" << saved << "https://built.example.org" << saved;
        QTest::newRow("blank command line") << "  " << saved << "" << saved;
        QTest::newRow("build default last") << "" << "" << "https://built.example.org"
                                            << "https://built.example.org";
        QTest::newRow("packaged: no default") << "" << "" << "" << "";
        QTest::newRow("loopback default of a development build") << "" << "" << "http://127.0.0.1:8080" << "";
        QTest::newRow("localhost default") << "" << "" << "http://localhost:8080" << "";
        QTest::newRow("IPv6 loopback default") << "" << "" << "http://[::1]:8080" << "";
        QTest::newRow("loopback on the command line counts") << "http://127.0.0.1:9" << "" << ""
                                                             << "http://127.0.0.1:9";
    }
    void aStartUsesTheFirstAddressKnown() {
        QFETCH(QString, commandLine);
        QFETCH(QString, saved);
        QFETCH(QString, buildDefault);
        UserDefaults& settings = freshSettings();
        if (!saved.isEmpty())
            settings.setString(ServerAddress::kSettingKey, saved);
        QTEST(ServerAddress::configured(commandLine, settings, buildDefault), "used");
    }

    void typedAddressesAreKeptCleanOrRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept"); // empty: refused

        QTest::newRow("https") << "https://opvang.example.org" << "https://opvang.example.org";
        QTest::newRow("http with port and path") << "http://10.0.0.5:8080/api/" << "http://10.0.0.5:8080/api";
        QTest::newRow("spaces and capitals") << "  HTTPS://Opvang.Example.ORG/  " << "https://opvang.example.org";
        QTest::newRow("no scheme: https") << "opvang.example.org:8443" << "https://opvang.example.org:8443";
        QTest::newRow("empty") << "   " << "";
        QTest::newRow("ftp") << "ftp://opvang.example.org" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("no host") << "https://" << "";
        QTest::newRow("space in host") << "https://opvang example.org" << "";
        QTest::newRow("user and password") << "https://els:geheim@opvang.example.org" << "";
        QTest::newRow("query") << "https://opvang.example.org/?a=1" << "";
        QTest::newRow("fragment") << "https://opvang.example.org/#x" << "";
        QTest::newRow("bad port") << "http://opvang.example.org:99999" << "";
    }
    void typedAddressesAreKeptCleanOrRefused() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QString problem;
        QCOMPARE(ServerAddress::normalised(typed, &problem), kept);
        QCOMPARE(problem.isEmpty(), !kept.isEmpty());
    }

    // The step saves an address only once the organisation's server answered there.
    void onlyAnAnsweringServerIsSaved_data() {
        QTest::addColumn<QString>("where"); // "server", "other path", "closed port", "silent"
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("problem");
        QTest::newRow("the reference server") << "server" << true << "";
        QTest::newRow("a web server that is not it")
            << "other path" << false
            << "Op dat adres antwoordt geen server van een organisatie. Kijk het adres na.";
        QTest::newRow("nothing listening") << "closed port" << false
                                           << "De server op dat adres antwoordt niet. Kijk het adres en het netwerk na.";
        QTest::newRow("never answers") << "silent" << false
                                       << "De server op dat adres antwoordt niet. Kijk het adres en het netwerk na.";
    }
    void onlyAnAnsweringServerIsSaved() {
        QFETCH(QString, where);
        ReferenceServer server;
        QVERIFY(server.isRunning());
        QTcpServer silent; // accepts connections and says nothing
        QString address = server.url().toString();
        if (where == "other path") {
            address += "/images";
        } else if (where == "closed port") {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            address = QString("http://127.0.0.1:%1").arg(probe.serverPort());
        } else if (where == "silent") {
            QVERIFY(silent.listen(QHostAddress::LocalHost));
            address = QString("http://127.0.0.1:%1").arg(silent.serverPort());
        }
        UserDefaults& settings = freshSettings();
        ServerAddressStep step;
        step.setTimeoutMs(1500);
        QSignalSpy acceptance(&step, &ServerAddressStep::accepted);
        step.setAddress(address + "/");
        step.confirm();
        QVERIFY(step.checking());
        QVERIFY(QTest::qWaitFor([&] { return !step.checking(); }, 10000));
        QFETCH(bool, accepted);
        QCOMPARE(acceptance.size(), accepted ? 1 : 0);
        QTEST(step.problem(), "problem");
        QCOMPARE(settings.stringForKey(ServerAddress::kSettingKey), accepted ? address : QString());
        if (accepted)
            QCOMPARE(acceptance.first().first().toUrl(), QUrl(address));
    }

    void aMalformedAddressIsNotTried() {
        ServerAddressStep step;
        step.setAddress("ftp://opvang.example.org");
        step.confirm();
        QVERIFY(!step.checking());
        QCOMPARE(step.problem(), QString("Een serveradres begint met http:// of https://."));
    }
};

QTEST_GUILESS_MAIN(TestServerAddress)
#include "tst_serveraddress.moc"
