// A desktop without a keyring: the access code the user types is kept for
// the run, the application connects with it, and the settings say that it
// will be asked for again. Registered twice (tests/App/CMakeLists.txt): with
// the session bus pointing nowhere, and in a private session bus on which
// no Secret Service runs or can be started. The keyring is the
// application's own store, as a normal start makes it.

#include "App/ZozodadiApp.h"
#include "DazizivUpdater/AppUpdater.h"
#include "Look/BundledFonts.h"
#include "Models/ZozodadiEvent.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Shared/ReviewGrab.h"
#include "Views/Shared/ViewFixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace DazizivUpdater;

using namespace ViewFixture;

namespace {

// Typed by the user; found nowhere but in the requests to the service.
const QString code = u"segredo-4f9c-sem-chaveiro"_s;

QStringList messages;
QtMessageHandler previousHandler = nullptr;

void keepMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    messages << message;
    if (previousHandler)
        previousHandler(type, context, message);
}

// Every file under `root` whose name or content holds `text`.
QStringList filesHolding(const QString& root, const QString& text)
{
    QStringList found;
    QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (path.contains(text) || (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8())))
            found << path;
    }
    return found;
}

// The model of a start over the fixture's archive and settings, with the
// store a normal start makes, once that store has answered.
AppModel& start(ViewsFixture& f, const std::shared_ptr<TokenStore>& tokens)
{
    f.model.reset();
    f.model = std::make_unique<AppModel>(f.archive, true, f.stored.settings, tokens, f.telemetry, f.network);
    [&] { QTRY_VERIFY(!f.model->awaitsToken()); }();
    return *f.model;
}

} // namespace

class KeyringFallbackTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        const QByteArray setting = qgetenv("ZOZODADI_TEST_KEYRING");
        QVERIFY2(!setting.isEmpty(),
            "run by ctest as KeyringFallbackTest or KeyringFallbackNoSecretServiceTest, which give it the desktop "
            "without a keyring it checks");
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (setting == "no-bus") {
            QVERIFY2(!bus.isConnected(), "a session bus answers although the test is to run without one");
        } else {
            QCOMPARE(setting, QByteArray("no-secret-service"));
            QVERIFY2(bus.isConnected(), qPrintable(bus.lastError().message()));
            const QStringList activatable = bus.interface()->activatableServiceNames().value();
            QVERIFY2(!bus.interface()->isServiceRegistered(u"org.freedesktop.secrets"_s).value()
                    && !activatable.contains(u"org.freedesktop.secrets"_s),
                "a Secret Service runs or can be started on the test's bus");
        }
        // Whatever a part writes to the user's standard places lands here.
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        for (const char* place : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
            qunsetenv(place);
        BundledFonts::registerFonts();
        previousHandler = qInstallMessageHandler(keepMessage);
    }

    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    // The code is typed and saved: the keyring cannot keep it, so it is
    // held for the run, the connection is made with it, and the settings
    // say so. Saved again with the field empty, the held code is used.
    // At the next start nothing is known of it: the settings ask for it.
    void theCodeIsKeptForTheRun()
    {
        ViewsFixture f;
        f.routeCheckFor(code, { notebook(u"a"_s) });
        const std::shared_ptr<TokenStore> tokens = Zozodadi::ZozodadiApp::userTokens();
        AppModel& model = start(f, tokens);
        QVERIFY(!model.hasToken());
        AppUpdater updater(u"zozodadi"_s, Zozodadi::makerHost());
        auto settings = std::make_unique<SettingsView>(f.environment(), *tokens, f.telemetry, updater);
        settings->show();
        QVERIFY(QTest::qWaitForWindowExposed(settings.get()));
        QCOMPARE(settings->codeField()->placeholderText(), u"Cole seu código, sem Bearer"_s);
        QVERIFY(!settings->keyringNote()->isVisible());

        settings->codeField()->setFocus();
        QTest::keyClicks(settings->codeField(), code);
        QTest::mouseClick(settings->connectButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(model.connection().isConnected(), 15000);
        QTRY_VERIFY(!settings->isSaving());
        QCOMPARE(f.service.lastRequest().header("authorization"), "Bearer " + code.toUtf8());
        QVERIFY(tokens->keptForThisRunOnly());
        QVERIFY(settings->keyringNote()->isVisible());
        QCOMPARE(settings->keyringNote()->text(),
            u"Não há chaveiro disponível: o código vale só enquanto o Zozodadi estiver aberto e será pedido de "
            "novo na próxima abertura."_s);
        QVERIFY(settings->codeField()->text().isEmpty());
        QCOMPARE(settings->codeField()->placeholderText(), u"Código guardado. Digite para trocar."_s);
        ReviewGrab::grab(settings.get(), u"settings-without-keyring"_s);

        f.service.clearRequests();
        QVERIFY(settings->connectButton()->isEnabled());
        QTest::mouseClick(settings->connectButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!settings->isSaving(), 15000);
        QVERIFY(model.connection().isConnected());
        QVERIFY(f.service.requestCount() > 0);
        QCOMPARE(f.service.lastRequest().header("authorization"), "Bearer " + code.toUtf8());

        // The next start.
        settings.reset();
        const std::shared_ptr<TokenStore> nextTokens = Zozodadi::ZozodadiApp::userTokens();
        AppModel& next = start(f, nextTokens);
        Zozodadi::Testing::runTask(next.refresh());
        QCOMPARE(next.connection().kind(), ConnectionState::Kind::notConfigured);
        QVERIFY(!nextTokens->keptForThisRunOnly());
        SettingsView asking(f.environment(), *nextTokens, f.telemetry, updater);
        asking.show();
        QVERIFY(QTest::qWaitForWindowExposed(&asking));
        QCOMPARE(asking.codeField()->placeholderText(), u"Cole seu código, sem Bearer"_s);
        QVERIFY(!asking.keyringNote()->isVisible());
        QVERIFY(!asking.connectButton()->isEnabled());

        // Never written down, never logged.
        for (const QString& root : { m_home.path(), f.folder.path(), f.stored.dir.path() })
            QCOMPARE(filesHolding(root, code), QStringList());
        for (const QString& message : std::as_const(messages))
            QVERIFY2(!message.contains(code), qPrintable(message));
    }
};

QTEST_MAIN(KeyringFallbackTest)
#include "KeyringFallbackTest.moc"
