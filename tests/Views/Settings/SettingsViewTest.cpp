/*
 * Tests the settings window in two layers. The pure SettingsRules functions are checked as data
 * tables: when connecting and saving a key are allowed, the key's status texts, and which foot
 * shows. A live SettingsView over a ViewsFixture model and fake service is then driven by typing,
 * clicks and keys. The Settings helper builds and shows the view for most tests, and offers
 * typing, clearing, pressing and review grabs. connectWith primes the fixture as connected to a
 * service holding a given ElevenLabs key, then forgets that refresh's requests. Several tests
 * write images for review through ReviewGrab.
 */
#include "Views/Settings/SettingsView.h"

#include "DazizivUpdater/AppUpdater.h"
#include "Look/BundledFonts.h"
#include "Models/ZozodadiEvent.h"
#include "Testing/AccessibilityEvents.h"
#include "Views/Placement/WindowFit.h"
#include "Views/Shared/HoldsTheKeyboard.h"
#include "Views/Shared/Spinner.h"
#include "Views/Shared/ViewFixture.h"
#include "Views/Styles/PressButton.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>

using namespace DazizivUpdater;

using namespace ViewFixture;
using namespace Zozodadi::SettingsRules;

// Needed so Foot and ConnectionState can be columns of the data tables below: addColumn and QFETCH
// work only on registered metatypes.
Q_DECLARE_METATYPE(Zozodadi::SettingsRules::Foot)
Q_DECLARE_METATYPE(Zozodadi::ConnectionState)

namespace {

// The one route used by the key section, both for saving (PUT) and for removal (DELETE), in the
// fake service.
const QByteArray keyPath = "/v1/settings/providers/elevenlabs";

// The status the service reports for the ElevenLabs key. A nullopt source models a key of no known
// source, and configured defaults to true, so keyFrom(u"app"_s) is a configured key the app set.
ProviderStatus keyFrom(std::optional<QString> source, bool configured = true)
{
    return { .provider = u"elevenlabs"_s, .configured = configured, .source = std::move(source) };
}

// The settings window over a model of the fixture, shown.
struct Settings {
    // Held by reference. Each test declares its fixture before the helper, so at scope end the
    // helper and its view are destroyed first.
    ViewsFixture& f;
    // Declared before view on purpose. Members are built in declaration order and the view's
    // constructor is handed this updater, so it must already exist. In reverse order at
    // destruction, the view goes before the updater.
    AppUpdater updater { u"zozodadi"_s, Zozodadi::makerHost() };
    std::unique_ptr<SettingsView> view;

    explicit Settings(ViewsFixture& fixture)
        : f(fixture)
        , view(std::make_unique<SettingsView>(f.environment(), *f.tokens, f.telemetry, updater))
    {
        view->show();
        // On failure QVERIFY only returns from the constructor. The test then carries on unless it
        // checks QTest::currentTestFailed(), as promptsAreTold does.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    void type(QLineEdit* field, const QString& text)
    {
        // keyClicks inserts at the cursor, which sits at the end of a filled field, so typing
        // appends. Typing "/api" into a field holding the address gives address + "/api", as
        // anEmptyCodeFieldKeepsTheStoredCode expects.
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    void clear(QLineEdit* field)
    {
        // The field is cleared through the keyboard rather than clear(), so textEdited fires too;
        // Qt emits textEdited only for user edits.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
    }
    void press(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }
    // Null while the foot is not the key section, as theFoot checks. Tests verify it before using
    // it.
    ElevenLabsSettings* keys() const { return view->keySection(); }
    // A grab for review once the window has laid out what the last change
    // asked for (a button's new title, a foot that went).
    void grab(const QString& name)
    {
        QTest::qWait(50);
        ReviewGrab::grab(view.get(), name);
    }
};

// A model connected to a service that holds the ElevenLabs key `key`.
void connectWith(ViewsFixture& f, const ProviderStatus& key)
{
    f.routeCheck({ notebook(u"a"_s) }, {}, { key });
    // The model is refreshed to completion before any Settings is built, so the window opens
    // already connected, with its foot decided.
    runTask(f.make().refresh());
    // Forgetting these requests means later counts, such as requestCount() == 0, measure only what
    // the window itself sent.
    f.service.clearRequests();
}

} // namespace

// The settings window driven as a user does: the connection's fields, its
// button and status, the foot, and the ElevenLabs key section.
class SettingsViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { BundledFonts::registerFonts(); }

    // ---- the rules, as a table ----------------------------------------------------

    void connectRule_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("hasToken");
        QTest::addColumn<bool>("saving");
        QTest::addColumn<bool>("enabled");
        // canConnect needs a non-empty address (not trimmed, so "  " counts) and either a typed
        // code or a stored one, and it is false while saving. An empty code gives false with
        // hasToken false and true with hasToken true.
        QTest::newRow("address and code") << u"http://x"_s << u"c"_s << false << false << true;
        QTest::newRow("no address") << QString() << u"c"_s << true << false << false;
        QTest::newRow("spaces are an address") << u"  "_s << u"c"_s << false << false << true;
        QTest::newRow("stored code, empty field") << u"http://x"_s << QString() << true << false << true;
        QTest::newRow("no code at all") << u"http://x"_s << QString() << false << false << false;
        QTest::newRow("while saving") << u"http://x"_s << u"c"_s << true << true << false;
    }
    void connectRule()
    {
        QFETCH(QString, url);
        QFETCH(QString, token);
        QFETCH(bool, hasToken);
        QFETCH(bool, saving);
        QFETCH(bool, enabled);
        QCOMPARE(canConnect(url, token, hasToken, saving), enabled);
    }

    // Characters as the user sees them: an accent typed apart is one.
    void keyRule_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("9") << u"123456789"_s << false;
        QTest::newRow("10") << u"1234567890"_s << true;
        QTest::newRow("spaces count") << u" 12345678 "_s << true;
        QTest::newRow("9 with a combining accent") << u"12345678e\u0301"_s << false;
        QTest::newRow("10 with a combining accent") << u"123456789e\u0301"_s << true;
        QTest::newRow("an emoji of two halves is one") << u"12345678\U0001F600"_s << false;
    }
    void keyRule()
    {
        QFETCH(QString, key);
        QFETCH(bool, enabled);
        QCOMPARE(canSaveKey(key, false), enabled);
        // With the second argument true, no key may be saved, whatever its length.
        QVERIFY(!canSaveKey(key, true));
    }

    void keyStatus_data()
    {
        QTest::addColumn<std::optional<ProviderStatus>>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<bool>("removable");
        // In these rows the text follows the source: "app" and "ambiente" have their own text, and
        // any other source, or none, reads as not configured. Success and the prompt follow the
        // configured flag. Removal is allowed for source "app" only, configured or not.
        const QString none = u"Não configurada: sem ela não há gravação de voz."_s;
        QTest::newRow("set by the app") << std::optional(keyFrom(u"app"_s)) << u"Configurada pelo app."_s << true
                                        << u"Cole uma chave nova para trocar"_s << true;
        QTest::newRow("from the environment")
            << std::optional(keyFrom(u"ambiente"_s))
            << u"Configurada no ambiente do serviço. Uma chave salva aqui passa a valer no lugar dela."_s << true
            << u"Cole uma chave nova para trocar"_s << false;
        QTest::newRow("another source") << std::optional(keyFrom(u"env"_s)) << none << true
                                        << u"Cole uma chave nova para trocar"_s << false;
        QTest::newRow("app, not configured") << std::optional(keyFrom(u"app"_s, false)) << u"Configurada pelo app."_s
                                             << false << u"Cole a chave"_s << true;
        QTest::newRow("no source") << std::optional(keyFrom(std::nullopt, false)) << none << false << u"Cole a chave"_s
                                   << false;
        QTest::newRow("no status") << std::optional<ProviderStatus>() << none << false << u"Cole a chave"_s << false;
    }
    void keyStatus()
    {
        QFETCH(std::optional<ProviderStatus>, status);
        QFETCH(QString, text);
        QFETCH(bool, success);
        QFETCH(QString, prompt);
        QFETCH(bool, removable);
        // Qualified because inside this slot the bare name keyStatus finds the slot itself, and
        // member lookup stops there before reaching the using-directive.
        QCOMPARE(SettingsRules::keyStatus(status), text);
        QCOMPARE(keyConfigured(status), success);
        QCOMPARE(keyPrompt(status), prompt);
        QCOMPARE(canRemoveKey(status), removable);
    }

    void foot_data()
    {
        QTest::addColumn<ConnectionState>("connection");
        QTest::addColumn<bool>("hosted");
        QTest::addColumn<Foot>("foot");
        // A connected state shows the key section, or the hosted note when hosted is true.
        // Checking, failed and not configured show nothing, here with hosted false.
        QTest::newRow("connected") << ConnectionState::connected(serviceInfo()) << false << Foot::keySection;
        QTest::newRow("connected, hosted") << ConnectionState::connected(serviceInfo(true)) << true << Foot::hostedNote;
        QTest::newRow("checking") << ConnectionState::checking() << false << Foot::nothing;
        QTest::newRow("failed") << ConnectionState::failed(u"x"_s) << false << Foot::nothing;
        QTest::newRow("not configured") << ConnectionState::notConfigured() << false << Foot::nothing;
    }
    void foot()
    {
        QFETCH(ConnectionState, connection);
        QFETCH(bool, hosted);
        QFETCH(Foot, foot);
        // Qualified for the same reason as keyStatus: the slot is named foot.
        QCOMPARE(SettingsRules::foot(connection, hosted), foot);
    }

    // ---- the window ---------------------------------------------------------------

    // The address comes from the model each time the window shows; edits
    // not saved are gone.
    void theAddressIsTheStoredOne()
    {
        ViewsFixture f;
        f.make();
        Settings s(f);
        QCOMPARE(s.view->addressField()->text(), f.address());
        // The placeholder shows the default address while the field holds the stored one.
        QCOMPARE(s.view->addressField()->placeholderText(), AppModel::defaultURL());
        // The typed text is appended and never saved, so only the field changes, not the model.
        s.type(s.view->addressField(), u"/outro"_s);
        s.view->hide();
        s.view->show();
        QCOMPARE(s.view->addressField()->text(), f.address());
    }

    // Each text field is named by its heading, which is tied to it; the key
    // field too, once the key section shows.
    void fieldsAreNamedByTheirHeadings()
    {
        ViewsFixture f;
        connectWith(f, keyFrom(u"app"_s));
        Settings s(f);
        const ElevenLabsSettings* keys = s.keys();
        if (!keys)
            QFAIL("the key section is not shown");
        const struct {
            QLineEdit* field;
            QString name;
        } fields[] = { { s.view->addressField(), u"Endereço do serviço"_s },
            { s.view->codeField(), u"Código de acesso"_s }, { keys->keyField(), u"Chave da ElevenLabs"_s } };
        // The key field is in the table only because keys was checked non-null just above.
        for (const auto& each : fields) {
            QAccessibleInterface* field = QAccessible::queryAccessibleInterface(each.field);
            QCOMPARE(field->text(QAccessible::Name), each.name);
            // Exactly one label relation per field, whose name must match the field's name
            // ignoring case, so a heading drawn in another case still passes.
            const auto labels = field->relations(QAccessible::Label);
            QCOMPARE(labels.size(), 1);
            QCOMPARE(labels.first().first->text(QAccessible::Name).toLower(), each.name.toLower());
        }
    }

    // Escape and Ctrl+W close the window, from a field too.
    void escapeAndControlWClose_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
    }

    void escapeAndControlWClose()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ViewsFixture f;
        f.make();
        Settings s(f);
        // The window must be active before the key press, and holdsTheKeyboard is checked first. A
        // failure there is then not taken for a shortcut that does nothing.
        s.view->activateWindow();
        QVERIFY(holdsTheKeyboard(s.view.get()));
        s.type(s.view->addressField(), u"/outro"_s);
        QTest::keyClick(s.view->addressField(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Closing here means hidden: the view object still exists and is only no longer visible.
        QVERIFY(!s.view->isVisible());
    }

    // A dark desktop leaves the window as it is: every part of it, the
    // checkboxes of the sections included, is drawn in the window's own
    // light colours.
    void theWindowStaysLightOnADarkDesktop()
    {
        ViewsFixture f;
        f.make();
        // Each call builds a fresh window, so the second picture is of a window created while the
        // dark palette is already set.
        const auto picture = [&] {
            Settings s(f);
            // Focus is cleared so a caret or focus look in whichever field holds it cannot make
            // the two pictures differ.
            if (QWidget* focused = QApplication::focusWidget())
                focused->clearFocus();
            return s.view->grab().toImage();
        };
        const QImage desktopLight = picture();
        const QPalette desktop = QApplication::palette();
        // Restores the application palette when the test leaves, including when a QCOMPARE below
        // returns early. Otherwise later tests would run dark.
        const auto restore = qScopeGuard([&] { QApplication::setPalette(desktop); });
        // QPalette(button, window) derives the other roles from these two. The base and text roles
        // are then set by hand so that fields and words are dark too.
        QPalette dark(QColor(0x20, 0x20, 0x20), QColor(0x30, 0x30, 0x30));
        for (const QPalette::ColorRole role : { QPalette::Base, QPalette::AlternateBase, QPalette::ToolTipBase })
            dark.setColor(role, QColor(0x18, 0x18, 0x18));
        for (const QPalette::ColorRole role :
            { QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText })
            dark.setColor(role, QColor(0xee, 0xee, 0xee));
        QApplication::setPalette(dark);
        const QImage desktopDark = picture();
        QCOMPARE(desktopDark.size(), desktopLight.size());
        // Exact equality, with no tolerance: any colour the window took from the application
        // palette would change some pixel.
        QVERIFY(desktopDark == desktopLight);
    }

    // A switch this build cannot turn on reads faded beside one it can,
    // and its explanation says why; a click leaves it off.
    void anUnavailableSwitchReadsFaded()
    {
        ViewsFixture f;
        f.make();
        DazizivTelemetry::TelemetryConfiguration configuration = TelemetryTesting::betaConfiguration();
        // Without a project token, the usage switch is expected disabled while diagnostics stays
        // enabled, as checked below.
        configuration.projectToken.reset();
        // A telemetry of its own over the fixture's stored settings, transport and crashes, so the
        // view gets this configuration instead of f.telemetry. That is why the Settings helper is
        // not used here.
        DazizivTelemetry::Telemetry telemetry(configuration, f.stored.settings, f.transport, f.crashes);
        AppUpdater updater(u"zozodadi"_s, Zozodadi::makerHost());
        SettingsView view(f.environment(), *f.tokens, telemetry, updater);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* usage = view.findChild<QCheckBox*>(u"usageSwitch"_s);
        auto* diagnostics = view.findChild<QCheckBox*>(u"diagnosticsSwitch"_s);
        QVERIFY(!usage->isEnabled() && diagnostics->isEnabled());
        QCOMPARE(view.findChild<QLabel*>(u"usageExplanation"_s)->text(),
            u"Métricas de uso ainda não estão disponíveis nesta versão."_s);
        // The darkest pixel of each switch's words, right of its box.
        const auto darkest = [](QCheckBox* box) {
            const QImage image = box->grab().toImage();
            // 255 is the highest luminance possible, since the weights in luminance sum to 1.0, so
            // any pixel lowers it.
            double found = 255;
            for (int y = 0; y < image.height(); ++y)
                for (int x = image.width() / 4; x < image.width(); ++x)
                    found = std::min(found, ReviewGrab::luminance(image.pixel(x, y)));
            return found;
        };
        const double ink = ReviewGrab::luminance(Theme::ink.rgb());
        // Enabled words must be within 30 of the ink's luminance, while the disabled switch's
        // darkest pixel must be at least 80 lighter than the ink.
        QVERIFY2(darkest(diagnostics) < ink + 30, qPrintable(QString::number(darkest(diagnostics))));
        QVERIFY2(darkest(usage) > ink + 80, qPrintable(QString::number(darkest(usage))));
        // The click lands on the box, eight units in, at mid-height. The switch and the telemetry
        // must both stay off.
        QTest::mouseClick(usage, Qt::LeftButton, {}, QPoint(8, usage->height() / 2));
        QVERIFY(!usage->isChecked());
        QVERIFY(!telemetry.usageEnabled());
        ReviewGrab::grab(&view, u"settings-usage-unavailable"_s);
    }

    // No focus ring in the window: each check box draws the same whether
    // the keyboard is on it or not.
    void checkBoxesShowNoFocusRing()
    {
        ViewsFixture f;
        f.make();
        Settings s(f);
        const QList<QCheckBox*> boxes = s.view->findChildren<QCheckBox*>();
        QVERIFY(!boxes.isEmpty());
        for (QCheckBox* box : boxes) {
            const auto drawn = [box](bool focused) {
                // The option is built by hand and drawn through the box's own style, so the focus
                // state can be toggled without moving real focus.
                QStyleOptionButton option;
                option.initFrom(box);
                option.text = box->text();
                // Both drawings are unchecked, so the focus flags are the only difference between
                // them.
                option.state |= QStyle::State_Off;
                if (focused)
                    option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
                else
                    option.state &= ~(QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange);
                // Both images start from the same white fill, so any difference comes from the
                // drawing alone.
                QImage image(box->size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::white);
                QPainter painter(&image);
                box->style()->drawControl(QStyle::CE_CheckBox, &option, &painter, box);
                return image;
            };
            QVERIFY2(drawn(true) == drawn(false), qPrintable(box->text()));
        }
    }

    // The button's rules as the user meets them, the prompt of the code.
    void theConnectButton()
    {
        ViewsFixture f;
        f.tokens->write(QString());
        f.make();
        Settings s(f);
        QPushButton* button = s.view->connectButton();
        QCOMPARE(button->text(), u"Salvar e conectar"_s);
        QCOMPARE(s.view->codeField()->placeholderText(), u"Cole seu código, sem Bearer"_s);
        QCOMPARE(s.view->codeField()->echoMode(), QLineEdit::Password);
        // With no code typed and none stored, the button starts disabled.
        QVERIFY(!button->isEnabled());
        s.type(s.view->codeField(), u"c"_s);
        QVERIFY(button->isEnabled());
        // Clearing the address disables the button again, even with a code typed.
        s.clear(s.view->addressField());
        QVERIFY(!button->isEnabled());
        // Return does nothing while the button cannot be pressed.
        QTest::keyClick(s.view->codeField(), Qt::Key_Return);
        QVERIFY(!s.view->isSaving());
        QCOMPARE(f.tokens->read(), std::nullopt);
        // Three spaces count as an address, matching the "spaces are an address" row of
        // connectRule.
        s.type(s.view->addressField(), u"   "_s);
        QVERIFY(button->isEnabled());
    }

    // Saving: "Conectando…" while the model works, the code field emptied
    // after, the address kept as typed while the model stores it trimmed.
    void savingAConnection()
    {
        ViewsFixture f;
        f.tokens->write(QString());
        f.make();
        f.routeCheck({ notebook(u"a"_s) });
        // The access check is held, so the window stays in its saving state until releaseHeld
        // below.
        f.service.route("GET", "/v1/access", FakeResponse::held(answer(serviceInfo(false, u"2.3"_s))));
        Settings s(f);
        s.clear(s.view->addressField());
        // Spaces around both values show that the field keeps them while the model stores them
        // trimmed.
        s.type(s.view->addressField(), u" "_s + f.address() + u" "_s);
        s.type(s.view->codeField(), u" codigo "_s);
        QTest::keyClick(s.view->codeField(), Qt::Key_Return);

        QVERIFY(s.view->isSaving());
        QCOMPARE(s.view->connectButton()->text(), u"Conectando…"_s);
        QVERIFY(!s.view->connectButton()->isEnabled());
        // Waits until the model's check has actually reached the service and is being held, before
        // looking at the status shown meanwhile.
        QTRY_COMPARE(f.service.heldCount(), 1);
        QVERIFY(s.view->checkingStatus()->isVisible());
        f.service.releaseHeld();
        QTRY_VERIFY(!s.view->isSaving());
        QCOMPARE(s.view->codeField()->text(), QString());
        QCOMPARE(s.view->addressField()->text(), u" "_s + f.address() + u" "_s);
        // The model holds the trimmed address, while the field at the line above still shows the
        // spaces.
        QCOMPARE(f.model->serviceURL(), f.address());
        // The code was trimmed too: " codigo " is stored as "codigo".
        QCOMPARE(f.tokens->read(), std::optional(u"codigo"_s));
        QCOMPARE(s.view->codeField()->placeholderText(), u"Código guardado. Digite para trocar."_s);
        QVERIFY(!s.view->checkingStatus()->isVisible());
        // The connected line carries the version from the held answer, "2.3", as "v2.3".
        QCOMPARE(qobject_cast<QLabel*>(s.view->connectedStatus())->text(), u"Conectado · v2.3"_s);
        QCOMPARE(s.view->connectedStatus()->palette().color(QPalette::WindowText), Theme::success);
    }

    // An empty code field sends the stored code again, or, when the store
    // cannot be read, keeps it: the address is saved either way and the
    // code is never removed.
    void anEmptyCodeFieldKeepsTheStoredCode_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::newRow("stored code read") << true;
        QTest::newRow("store unreadable") << false;
    }
    void anEmptyCodeFieldKeepsTheStoredCode()
    {
        QFETCH(bool, readable);
        ViewsFixture f;
        f.connected({ notebook(u"a"_s) });
        Settings s(f);
        QVERIFY(s.view->connectButton()->isEnabled());
        QCOMPARE(s.view->codeField()->placeholderText(), u"Código guardado. Digite para trocar."_s);
        s.type(s.view->addressField(), u"/api"_s);
        // The keyring stops answering after the window last looked.
        f.tokens->setRefusesReads(!readable);
        s.press(s.view->connectButton());
        QTRY_VERIFY(!s.view->isSaving());
        // Reads are allowed again only so the check below can read what the store holds.
        f.tokens->setRefusesReads(false);
        // The fixture's code is unchanged in both rows, while the appended "/api" was saved.
        QCOMPARE(f.tokens->read(), std::optional(token));
        QCOMPARE(f.model->serviceURL(), f.address() + u"/api"_s);
    }

    // A code the store refuses: the failure shows, and the field is emptied
    // as after any save.
    void aRefusedCodeShowsTheFailure()
    {
        ViewsFixture f;
        f.connected({ notebook(u"a"_s) });
        // Every write of a code fails, so saving the typed "novo" ends in the failure status.
        f.tokens->setRefusesWrites(true);
        Settings s(f);
        s.type(s.view->codeField(), u"novo"_s);
        s.press(s.view->connectButton());
        QTRY_VERIFY(!s.view->isSaving());
        QCOMPARE(s.view->codeField()->text(), QString());
        QVERIFY(s.view->failureStatus());
        QCOMPARE(s.view->failureStatus()->accessibleName(), u"Não foi possível guardar o código no chaveiro."_s);
        // A failed save takes the foot away, so neither the key section nor the note is shown.
        QCOMPARE(s.view->footShown(), Foot::nothing);
        s.grab(u"settings-failed"_s);
    }

    // The keyring answers later: the press returns at once, the window
    // reads "Conectando…" until the store answers, and then shows what the
    // store said.
    void theWindowGoesOnWhileTheCodeIsStored_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("stored") << false;
        QTest::newRow("refused") << true;
    }
    void theWindowGoesOnWhileTheCodeIsStored()
    {
        QFETCH(bool, refused);
        ViewsFixture f;
        f.connected({ notebook(u"a"_s) });
        // Saves wait until answerSaves, which lets the test look at the window while the store has
        // not yet answered.
        f.tokens->holdsSaves = true;
        f.tokens->setRefusesWrites(refused);
        Settings s(f);
        s.type(s.view->codeField(), u"novo"_s);
        s.press(s.view->connectButton());
        QVERIFY(s.view->isSaving());
        QCOMPARE(s.view->connectButton()->text(), u"Conectando…"_s);
        QVERIFY(!s.view->connectButton()->isEnabled());
        // After 100 ms the save is still pending: the old code is still stored and the earlier
        // connected status is still shown.
        QTest::qWait(100);
        QVERIFY(s.view->isSaving());
        QCOMPARE(f.tokens->read(), std::optional(token));
        QVERIFY(s.view->connectedStatus());

        f.tokens->answerSaves();
        QTRY_VERIFY(!s.view->isSaving());
        QCOMPARE(s.view->codeField()->text(), QString());
        QCOMPARE(s.view->connectButton()->text(), u"Salvar e conectar"_s);
        // A refused write leaves the fixture's code. An accepted one stores "novo".
        QCOMPARE(f.tokens->read(), std::optional(refused ? token : u"novo"_s));
        if (refused) {
            QVERIFY(s.view->failureStatus());
            QCOMPARE(s.view->failureStatus()->accessibleName(), u"Não foi possível guardar o código no chaveiro."_s);
        } else {
            QTRY_VERIFY(s.view->connectedStatus());
            QVERIFY(!s.view->failureStatus());
        }
    }

    // An address without "http://" or "https://" is said to be one, in the
    // status beside the button, instead of being saved without a word; the
    // connection goes on as it was, and the status comes back once the
    // address is edited.
    void anAddressWithoutSchemeIsSaid_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("byReturn");
        QTest::newRow("no scheme, button") << u"127.0.0.1:8765/zozodadi-api"_s << false;
        QTest::newRow("another scheme, Return") << u"ftp://x"_s << true;
    }
    void anAddressWithoutSchemeIsSaid()
    {
        QFETCH(QString, address);
        QFETCH(bool, byReturn);
        ViewsFixture f;
        f.connected({ notebook(u"a"_s) });
        // Kept so the test can check that an address with the wrong scheme leaves the connection
        // exactly as it was.
        const ConnectionState before = f.model->connection();
        QVERIFY(before.isConnected());
        Settings s(f);
        QVERIFY(s.view->connectedStatus());
        s.clear(s.view->addressField());
        s.type(s.view->addressField(), address);
        s.type(s.view->codeField(), u"codigo"_s);
        // Both the Return key and the button are tried, one per row, and each must reach the same
        // check.
        if (byReturn)
            QTest::keyClick(s.view->addressField(), Qt::Key_Return);
        else
            s.press(s.view->connectButton());
        QTRY_VERIFY(!s.view->isSaving());
        QVERIFY(s.view->failureStatus() && s.view->failureStatus()->isVisible());
        QCOMPARE(s.view->failureStatus()->accessibleName(),
            u"O endereço do serviço deve começar com http:// ou https://."_s);
        QVERIFY(!s.view->connectedStatus());
        QCOMPARE(f.model->serviceURL(), f.address());
        QCOMPARE(f.model->connection(), before);
        QCOMPARE(f.tokens->read(), std::optional(token));
        // The address is refused before anything is sent, so the fake service sees no request at
        // all.
        QCOMPARE(f.service.requestCount(), 0);
        if (!byReturn)
            s.grab(u"settings-address-without-scheme"_s);

        // Any edit of the address takes the failure away and brings back the connected status,
        // here a typed "/".
        s.type(s.view->addressField(), u"/"_s);
        QVERIFY(!s.view->failureStatus());
        QVERIFY(s.view->connectedStatus());
    }

    // In the preview (the sample data's model, no service) "Salvar e
    // conectar" saves the address and says beside the button why no
    // connection follows, as it would say "Conectado" or a failure.
    void thePreviewSaysWhyItDoesNotConnect()
    {
        ViewsFixture f;
        // Must be set before make() so the model is built without a service.
        f.serviceEnabled = false;
        f.make();
        Settings s(f);
        QVERIFY(!s.view->failureStatus());
        s.clear(s.view->addressField());
        s.type(s.view->addressField(), f.address());
        s.type(s.view->codeField(), u"codigo"_s);
        s.press(s.view->connectButton());
        QTRY_VERIFY(!s.view->isSaving());
        QCOMPARE(f.model->serviceURL(), f.address());
        QVERIFY(!s.view->connectButton()->isEnabled());
        QVERIFY(!s.view->connectedStatus());
        QVERIFY(s.view->failureStatus() && s.view->failureStatus()->isVisible());
        QCOMPARE(s.view->failureStatus()->accessibleName(), AppModel::serviceDisabled);
        QCOMPARE(f.service.requestCount(), 0);
        // Drawn beside the button, within the window.
        QWidget* line = s.view->failureStatus();
        // The status line's rectangle in the window's coordinates, so it can be compared with the
        // window's rect and the button's.
        const QRect place(line->mapTo(s.view.get(), QPoint()), line->size());
        QVERIFY2(s.view->rect().contains(place), qPrintable(u"%1,%2 %3x%4"_s.arg(place.x()).arg(place.y())
                                                              .arg(place.width()).arg(place.height())));
        const QRect button(s.view->connectButton()->mapTo(s.view.get(), QPoint()), s.view->connectButton()->size());
        // The line starts right of the button and overlaps it vertically, which is what "beside"
        // means here.
        QVERIFY(place.left() > button.right() && place.top() < button.bottom() && place.bottom() > button.top());
        QTest::qWait(50);
        const QImage shown = ReviewGrab::grabOnScreen(s.view.get(), u"settings-preview-saved"_s);
        const QImage inUnits = ReviewGrab::inUnits(shown, s.view->size());
        const QRect drawn = PaneTesting::markedBounds(inUnits, place, 60);
        // The marked area found inside the line's rectangle must span more than half its width. A
        // label that is laid out but paints nothing fails here.
        QVERIFY2(drawn.width() > place.width() / 2, "the line beside the button is not drawn");
    }

    // The window opens at its top, wherever it was scrolled to when it was
    // closed (here on a screen shorter than the window, which scrolls).
    void opensAtItsTop()
    {
        ViewsFixture f;
        f.connected({ notebook(u"a"_s) });
        AppUpdater updater(u"zozodadi"_s, Zozodadi::makerHost());
        // The window is opened through the fixture's window registry, so closing and reopening it
        // goes through the same path the app uses.
        SettingsView::declare(f.environment(), *f.tokens, f.telemetry, updater);
        auto* view = qobject_cast<SettingsView*>(f.windows.open(SettingsView::windowID));
        QVERIFY(view);
        // The test deletes the window itself at scope end.
        const auto close = qScopeGuard([view] { delete view; });
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QVERIFY(view->keySection());
        QScrollBar* bar = view->findChild<QScrollArea*>()->verticalScrollBar();
        // Waits for the layout to settle; the test is meaningful only where the screen is too
        // short and the window scrolls.
        QTRY_VERIFY2(bar->maximum() > 0, "the window does not scroll on this screen");
        // Down at the key section, as Tab through the window takes it.
        QWidget* last = view->keySection()->findChild<QLineEdit*>();
        QVERIFY(last);
        // Scrolls the key field into view, moving the bar away from 0 as tabbing down to it would.
        view->findChild<QScrollArea*>()->ensureWidgetVisible(last);
        QVERIFY(bar->value() > 0);
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY(!view->isVisible());

        // Opening again returns the same object, which is why bar and view stay valid across the
        // close.
        QCOMPARE(f.windows.open(SettingsView::windowID), view);
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QCOMPARE(bar->value(), 0);
        const QRect address(view->addressField()->mapTo(view, QPoint()), view->addressField()->size());
        QVERIFY2(view->rect().contains(address), "the address field is not in sight");
    }

    // A long failure is cut to three lines.
    void aLongFailureTakesThreeLines()
    {
        ViewsFixture f;
        // A body of "muito " repeated 80 times (480 bytes) makes the failure text far longer than
        // three lines.
        f.service.route("GET", "/v1/access", refusal(500, QByteArray("muito ").repeated(80)));
        f.make();
        Settings s(f);
        runTask(f.model->refresh());
        QTRY_VERIFY(s.view->failureStatus());
        QWidget* failure = s.view->failureStatus();
        const int line = failure->fontMetrics().lineSpacing();
        // Exactly three line spacings: the text is cut, and the label does not grow to fit it.
        QCOMPARE(failure->height(), 3 * line);
        s.grab(u"settings-failed-long"_s);
    }

    // The foot follows the connection and the hosted flag.
    void theFoot_data()
    {
        QTest::addColumn<std::optional<bool>>("hosted");
        QTest::addColumn<Foot>("foot");
        QTest::addColumn<QString>("grab");
        QTest::newRow("not hosted") << std::optional<bool>(false) << Foot::keySection << u"settings-key"_s;
        // An unsaid hosted flag (nullopt) shows the key section, as false does. An empty grab name
        // skips the grab for this row.
        QTest::newRow("hosted unsaid") << std::optional<bool>() << Foot::keySection << QString();
        QTest::newRow("hosted") << std::optional<bool>(true) << Foot::hostedNote << u"settings-hosted"_s;
    }
    void theFoot()
    {
        QFETCH(std::optional<bool>, hosted);
        QFETCH(Foot, foot);
        QFETCH(QString, grab);
        ViewsFixture f;
        f.make();
        Settings s(f);
        QCOMPARE(s.view->footShown(), Foot::nothing);
        QVERIFY(!s.keys() && !s.view->hostedNote());
        s.grab(u"settings-not-connected"_s);
        // The window is as tall as what it holds, as far as the screen lets
        // it: it grows with the foot and shrinks when the foot goes.
        const int before = s.view->height();
        auto* scroll = s.view->findChild<QScrollArea*>();
        QVERIFY(scroll);
        // The expected height: what the content needs at its current width, capped by the room
        // WindowFit allows for the window.
        const auto whole = [scroll] {
            return std::min(
                scroll->widget()->heightForWidth(scroll->widget()->width()), WindowFit::room(scroll->window()));
        };
        QCOMPARE(before, whole());

        f.routeCheck({ notebook(u"a"_s) }, {}, { keyFrom(u"app"_s) });
        f.service.route("GET", "/v1/access", answer(serviceInfo(hosted)));
        runTask(f.model->refresh());
        QCOMPARE(s.view->footShown(), foot);
        QCOMPARE(s.keys() != nullptr, foot == Foot::keySection);
        QCOMPARE(s.view->hostedNote() != nullptr, foot == Foot::hostedNote);
        if (s.view->hostedNote())
            QCOMPARE(s.view->hostedNote()->text(), SettingsRules::hostedNote());
        if (!grab.isEmpty())
            s.grab(grab);
        // QTRY because the window resizes after the foot changes, not in the same step.
        QTRY_COMPARE(s.view->height(), whole());
        QVERIFY(s.view->height() > before);

        // A failed check takes the foot away again.
        f.service.route("GET", "/v1/access", FakeResponse::empty(401));
        runTask(f.model->refresh());
        QCOMPARE(s.view->footShown(), Foot::nothing);
        QVERIFY(!s.keys() && !s.view->hostedNote());
        // The window shrinks back to exactly its height without a foot.
        QTRY_COMPARE(s.view->height(), before);
    }

    // ---- the key section --------------------------------------------------------

    // The button at 9 and 10 characters, a key the service takes, one it
    // refuses.
    void savingAKey()
    {
        ViewsFixture f;
        connectWith(f, keyFrom(std::nullopt, false));
        Settings s(f);
        ElevenLabsSettings* keys = s.keys();
        QVERIFY(keys);
        QCOMPARE(keys->status()->text(), u"Não configurada: sem ela não há gravação de voz."_s);
        QCOMPARE(keys->status()->palette().color(QPalette::WindowText), Theme::inkDim);
        QCOMPARE(keys->keyField()->placeholderText(), u"Cole a chave"_s);
        QVERIFY(!keys->removeButton()->isVisible());
        QVERIFY(!keys->error()->isVisible());

        // " sk-12345" is nine characters, so saving stays disabled. One more space makes ten,
        // because spaces count.
        s.type(keys->keyField(), u" sk-12345"_s);
        QVERIFY(!keys->saveButton()->isEnabled());
        s.type(keys->keyField(), u" "_s);
        QVERIFY(keys->saveButton()->isEnabled());

        // The key is refused with 422, so the section's error appears with the service's reason.
        f.service.route("PUT", keyPath, refusal(422, "chave inválida"));
        s.press(keys->saveButton());
        QCOMPARE(keys->saveButton()->text(), u"Conferindo…"_s);
        QVERIFY(!keys->saveButton()->isEnabled());
        QTRY_VERIFY(!keys->isSaving());
        // After a refusal the typed key stays in the field, spaces and all, so it can be
        // corrected.
        QCOMPARE(keys->keyField()->text(), u" sk-12345 "_s);
        QVERIFY(keys->error()->isVisible());
        QCOMPARE(keys->error()->text(), refusalText(422, u"chave inválida"_s));
        QCOMPARE(keys->status()->text(), u"Não configurada: sem ela não há gravação de voz."_s);
        QTest::qWait(50);
        s.grab(u"settings-key-refused"_s);

        f.service.route("PUT", keyPath, answer(keyFrom(u"app"_s)));
        s.press(keys->saveButton());
        QTRY_VERIFY(!keys->isSaving());
        // The key is sent exactly as typed, leading and trailing spaces included, with no
        // trimming.
        QCOMPARE(f.service.lastRequest().body, QByteArray(R"({"api_key":" sk-12345 "})"));
        QCOMPARE(keys->keyField()->text(), QString());
        QCOMPARE(keys->saveButton()->text(), u"Salvar chave"_s);
        QCOMPARE(keys->status()->text(), u"Configurada pelo app."_s);
        QCOMPARE(keys->status()->palette().color(QPalette::WindowText), Theme::success);
        QCOMPARE(keys->keyField()->placeholderText(), u"Cole uma chave nova para trocar"_s);
        QVERIFY(keys->removeButton()->isVisible());
        QVERIFY(!keys->error()->isVisible());
    }

    // A field's prompt is its description to a screen reader: each change
    // of it is told, the code's once a code is kept, the key's once the
    // service holds one.
    void promptsAreTold()
    {
        ViewsFixture f;
        f.tokens->write(QString());
        f.make();
        f.routeCheck({ notebook(u"a"_s) }, {}, { keyFrom(std::nullopt, false) });
        Settings s(f);
        // Built after the window, so only description changes made from here on are heard.
        AccessibilityEvents heard;
        // Stops if the Settings constructor's QVERIFY or building the listener failed, since the
        // checks below would then be meaningless.
        if (QTest::currentTestFailed())
            return;
        const auto described = [](QWidget* field) {
            return QAccessible::queryAccessibleInterface(field)->text(QAccessible::Description);
        };
        // The last description told of `field`, as it was read then.
        const auto told = [&](QWidget* field) {
            const QList<AccessibilityEvents::Event> changes = heard.of(QAccessible::DescriptionChanged, field);
            // "(none)" marks a field whose description change was never told, so a missing event
            // shows plainly in the failure message.
            return changes.isEmpty() ? u"(none)"_s : changes.last().description;
        };

        QLineEdit* code = s.view->codeField();
        QCOMPARE(described(code), u"Cole seu código, sem Bearer"_s);
        s.type(code, u"codigo"_s);
        s.press(s.view->connectButton());
        QTRY_VERIFY(!s.view->isSaving());
        // The key section appears only once the connection succeeds after saving the code.
        QTRY_VERIFY(s.keys());
        QCOMPARE(described(code), u"Código guardado. Digite para trocar."_s);
        QCOMPARE(told(code), u"Código guardado. Digite para trocar."_s);

        ElevenLabsSettings* keys = s.keys();
        QLineEdit* key = keys->keyField();
        QCOMPARE(described(key), u"Cole a chave"_s);
        f.service.route("PUT", keyPath, answer(keyFrom(u"app"_s)));
        s.type(key, u"sk-1234567890"_s);
        s.press(keys->saveButton());
        QTRY_VERIFY(!keys->isSaving());
        QCOMPARE(described(key), u"Cole uma chave nova para trocar"_s);
        QCOMPARE(told(key), u"Cole uma chave nova para trocar"_s);
    }

    // Return in the key field saves the key, as the key's own button does:
    // the connection is not checked again (which would take the section,
    // field and typed key with it in the middle of the key press).
    void returnInTheKeyFieldSavesTheKey()
    {
        ViewsFixture f;
        connectWith(f, keyFrom(std::nullopt, false));
        Settings s(f);
        // QPointer goes null if the section or field is destroyed, so a recheck that rebuilt the
        // foot would show up as null instead of a dangling pointer.
        QPointer<ElevenLabsSettings> keys = s.keys();
        QVERIFY(keys);
        QPointer<QLineEdit> field = keys->keyField();

        // Too short to save: Return does nothing at all.
        s.type(field, u"sk-1"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QTest::qWait(50);
        QCOMPARE(f.service.requestCount(), 0);

        f.service.route("PUT", keyPath, answer(keyFrom(u"app"_s)));
        // Appended to "sk-1", it makes "sk-123456789", twelve characters, which can be saved.
        s.type(field, u"23456789"_s);
        QTest::keyClick(field, Qt::Key_Return);
        // The lambda is called inside the macro, so QTRY_VERIFY calls it again on every try and
        // sees the section vanish if it does.
        QTRY_VERIFY([&] {
            const ElevenLabsSettings* live = keys.data();
            return live && !live->isSaving();
        }());
        QCOMPARE(f.service.requestCount(), 1);
        QCOMPARE(f.service.lastRequest().method, QByteArray("PUT"));
        QCOMPARE(f.service.lastRequest().body, QByteArray(R"({"api_key":"sk-123456789"})"));
        const ElevenLabsSettings* section = keys.data();
        const QLineEdit* typed = field.data();
        QVERIFY(section && typed);
        // The section shown is the very object the key was typed into, so no new check rebuilt it.
        QCOMPARE(s.keys(), section);
        QCOMPARE(typed->text(), QString());
        QCOMPARE(section->status()->text(), u"Configurada pelo app."_s);
    }

    // Removing: the service's answer shows; a refusal keeps the status and
    // says why. Each press starts its own removal.
    void removingTheKey()
    {
        ViewsFixture f;
        connectWith(f, keyFrom(u"app"_s));
        Settings s(f);
        ElevenLabsSettings* keys = s.keys();
        QVERIFY(keys && keys->removeButton()->isVisible());
        QCOMPARE(keys->removeButton()->text(), u"Remover chave do serviço"_s);

        f.service.route("DELETE", keyPath, refusal(503, "indisponível"));
        s.press(keys->removeButton());
        // A refused removal shows its error but leaves the status and the remove button as they
        // were.
        QTRY_VERIFY(keys->error()->isVisible());
        QCOMPARE(keys->error()->text(), refusalText(503, u"indisponível"_s));
        QCOMPARE(keys->status()->text(), u"Configurada pelo app."_s);
        QVERIFY(keys->removeButton()->isVisible());
        QTest::qWait(50);
        s.grab(u"settings-key-removal-refused"_s);

        f.service.clearRequests();
        f.service.route("DELETE", keyPath, answer(keyFrom(std::nullopt, false)));
        // Two presses in a row each start their own DELETE, even while the first is still in
        // flight, so two requests reach the service.
        s.press(keys->removeButton());
        s.press(keys->removeButton());
        QTRY_COMPARE(f.service.requestCount(), 2);
        QTRY_VERIFY(!keys->removeButton()->isVisible());
        QCOMPARE(keys->status()->text(), u"Não configurada: sem ela não há gravação de voz."_s);
        QVERIFY(!keys->error()->isVisible());
    }
};

QTEST_MAIN(SettingsViewTest)
#include "SettingsViewTest.moc"
