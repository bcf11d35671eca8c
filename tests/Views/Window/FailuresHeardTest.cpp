// What a screen reader is told of outcomes and failures that happen away
// from the keyboard's focus, read from the accessibility events Qt sends, as
// the desktop's bridge passes them on: a notification element shown with the
// text as its name. Each case would pass unheard if its announcement were
// taken away.

#include "DazizivUpdater/AppUpdater.h"
#include "Models/ZozodadiEvent.h"
#include "Testing/AccessibilityEvents.h"
#include "Testing/EndsLikeTheProgram.h"
#include "Views/Chat/ChatRules.h"
#include "Views/Chat/Composer.h"
#include "Views/Chat/PrivacyBanner.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Shared/Announcer.h"
#include "Views/Shared/HoldsTheKeyboard.h"
#include "Views/Window/ConversationsSection.h"
#include "Views/Window/LazyRows.h"
#include "Views/Window/MainWindowFixture.h"
#include "Views/Window/NotebookPicker.h"
#include "Views/Window/PageTools.h"
#include "Views/Window/PaperPages.h"
#include "Views/Window/PaperStatus.h"
#include "Views/Window/RecorderFace.h"
#include "Views/Window/SectionHeader.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

using namespace DazizivUpdater;

using namespace MainWindowFixture;

namespace {

// The texts said by notifications since the recorder started, in order.
QStringList said(const AccessibilityEvents& heard)
{
    return heard.shownNames(QAccessible::Notification);
}

// Chooses the entry `text` of an open menu from the keys: down to it, then
// Return.
bool chooseByKeys(QMenu* menu, const QString& text)
{
    for (qsizetype i = 0; i <= menu->actions().size(); ++i) {
        const QAction* active = menu->activeAction();
        if (active && active->text() == text) {
            QTest::keyClick(menu, Qt::Key_Return);
            return true;
        }
        QTest::keyClick(menu, Qt::Key_Down);
    }
    return false;
}

// The composer shown in the window.
Composer* shownComposer(const QWidget* window)
{
    for (Composer* composer : window->findChildren<Composer*>()) {
        if (composer->isVisible())
            return composer;
    }
    return nullptr;
}

} // namespace

class FailuresHeardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        BundledFonts::registerFonts();
        QLocale::setDefault(QLocale(u"pt_BR"_s));
    }

    // In the main window, the focus left on the notebook picker: audio the
    // deck could not play, a question the service answered as failed, a
    // link it could not read, a mission it would not start, and an export
    // done, which the status line shows too. Each is said once, by the
    // window's notification, and the focus stays where it was.
    void heardInTheMainWindow()
    {
        Window w;
        const Production listed = titled(u"p-1"_s, u"O rio"_s);
        w.addProduction(listed);
        w.service.route("GET", "/v1/productions/p-1/audio", FakeResponse::text(200, "não é áudio", "audio/mp4"));
        w.open();
        AccessibilityEvents heard;
        if (QTest::currentTestFailed())
            return;
        RootView& root = w.show(reviewSize, ReporterTab::script);
        root.activateWindow();
        QVERIFY(holdsTheKeyboard(&root));
        root.picker()->setFocus(Qt::TabFocusReason);
        NotebookSession& session = w.session();

        // The production's audio cannot be read: the deck's failure.
        AudioPlayer* player = w.model->player();
        QTRY_VERIFY_WITH_TIMEOUT(!player->error().isEmpty(), 10000);
        QTRY_COMPARE(said(heard), QStringList { player->error() });

        // A question the service took but answered as failed: the line the
        // chat shows under it.
        heard.clear();
        Exchange failed = exchange(conversation(u"c-2"_s), u"q-1"_s, std::nullopt);
        failed.user.text = u"Quando o rio enche?"_s;
        failed.user.status = MessageStatus::failed;
        failed.user.error = u"O modelo não respondeu a tempo."_s;
        w.service.route("POST", "/v1/notebooks/nb-1/conversations", answer(failed));
        session.setFocus(NotebookFocus::newConversation());
        session.setDraft(u"Quando o rio enche?"_s);
        session.send();
        QTRY_COMPARE(said(heard), QStringList { u"O modelo não respondeu a tempo."_s });

        // A link the service took in and then could not read.
        heard.clear();
        Source link = source(u"s-9"_s, SourceStatus::processing, u"job-s"_s);
        link.kind = SourceKind::web;
        link.title = u"Cheias do rio"_s;
        w.service.route("POST", "/v1/notebooks/nb-1/sources/url", answer(link));
        w.service.route("GET", "/v1/jobs/job-s/events", feed({ jobEvent(1, JobEventType::failed, u"job-s"_s) }));
        Source unread = link;
        unread.status = SourceStatus::failed;
        unread.error = u"A página não respondeu."_s;
        w.service.route("GET", "/v1/notebooks/nb-1/sources", answer(QList { unread }));
        QVERIFY(runTask(session.addURL(u"https://exemplo.org/cheias"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(
            said(heard), QStringList { u"Cheias do rio: não foi possível ler. A página não respondeu."_s }, 5000);

        // A mission the service would not start.
        heard.clear();
        w.service.route("POST", "/v1/notebooks/nb-1/missions", refusal(409, "já há uma missão neste caderno"));
        session.startMission(MissionCreate {});
        QTRY_COMPARE(said(heard), QStringList { refusalText(409, u"já há uma missão neste caderno"_s) });

        // The script exported from the keys: the status line says where,
        // and so does the notification.
        heard.clear();
        session.setFocus(NotebookFocus::production(u"p-1"_s));
        QTRY_VERIFY(session.productionDetail());
        QTemporaryDir target;
        w.panels.saveAnswers = { target.filePath(u"roteiro.md"_s) };
        QAbstractButton* exportKey = root.tools()->exportButton();
        exportKey->setFocus(Qt::TabFocusReason);
        QTest::keyClick(exportKey, Qt::Key_Space);
        QMenu* menu = openMenu();
        QVERIFY(menu);
        QVERIFY(chooseByKeys(menu, u"Roteiro com fontes (.md)…"_s));
        const QString where = u"Exportado em "_s + QFileInfo(target.path()).fileName() + u"/roteiro.md"_s;
        QTRY_COMPARE(root.status()->shownLeading().text, where);
        QVERIFY(root.status()->shownLeading().kind == PaperStatus::Leading::Kind::fileMessage);
        QVERIFY(root.status()->fileMessageLabel()->isVisible());
        QCOMPARE(said(heard), QStringList { where });
        QVERIFY(QFileInfo::exists(target.filePath(u"roteiro.md"_s)));

        // All by the window's own notification.
        for (const AccessibilityEvents::Event& shown : heard.of(QAccessible::ObjectShow)) {
            if (shown.role == QAccessible::Notification)
                QCOMPARE(shown.object.data(), root.announcer());
        }
    }

    // The settings window tells of the connection it was asked for: made,
    // then refused, each as the status line after the button says it.
    void heardInTheSettings()
    {
        ViewsFixture f;
        f.tokens->write(QString());
        f.make();
        f.routeCheck({ notebook(u"a"_s) });
        f.service.route("GET", "/v1/access", answer(serviceInfo(false, u"2.3"_s)));
        AppUpdater updater { u"zozodadi"_s, Zozodadi::makerHost() };
        SettingsView view(f.environment(), *f.tokens, f.telemetry, updater);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        AccessibilityEvents heard;
        if (QTest::currentTestFailed())
            return;

        view.addressField()->setFocus(Qt::TabFocusReason);
        view.addressField()->selectAll();
        QTest::keyClicks(view.addressField(), f.address());
        view.codeField()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(view.codeField(), u"codigo"_s);
        QTest::keyClick(view.codeField(), Qt::Key_Return);
        QTRY_VERIFY(view.connectedStatus());
        QTRY_VERIFY(!view.isSaving());
        QCOMPARE(said(heard), QStringList { u"Conectado · v2.3"_s });

        heard.clear();
        f.service.route("GET", "/v1/access", FakeResponse::empty(401));
        QTest::keyClicks(view.codeField(), u"outro"_s);
        QTest::keyClick(view.codeField(), Qt::Key_Return);
        QTRY_VERIFY(view.failureStatus());
        QTRY_VERIFY(!view.isSaving());
        const std::optional<QString> refused = f.model->connection().message();
        QVERIFY(refused && !refused->isEmpty());
        QCOMPARE(said(heard), QStringList { *refused });
        // Said by the settings window itself, which has the user's
        // attention.
        for (const AccessibilityEvents::Event& shown : heard.of(QAccessible::ObjectShow)) {
            if (shown.role == QAccessible::Notification)
                QCOMPARE(shown.object->parent(), &view);
        }
    }

    // Ctrl+Return in a notebook that may not yet send passages out: nothing
    // leaves, and a screen reader hears why and where to allow it; the
    // allowing key says what it allows. Allowed, the same keys send.
    void heldBackByThePermission()
    {
        Window w;
        w.book.externalProcessing = false;
        w.sources = { source(u"s-1"_s, SourceStatus::ready) };
        w.open();
        RootView& root = w.show(reviewSize, ReporterTab::sources);
        root.activateWindow();
        QVERIFY(holdsTheKeyboard(&root));
        // "Nova conversa" from the keys opens the chat.
        QAbstractButton* start = root.paper()->conversationsSection()->newConversationButton();
        start->setFocus(Qt::TabFocusReason);
        QTest::keyClick(start, Qt::Key_Space);
        Composer* composer = nullptr;
        QTRY_VERIFY(composer = shownComposer(&root));
        QVERIFY(composer->banner()->isVisible());
        auto* allow = composer->banner()->findChild<QPushButton*>();
        QVERIFY(allow);
        QCOMPARE(allow->text(), u"Permitir"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(allow)->text(QAccessible::Description),
            u"Permite que este caderno envie trechos das fontes a "_s + ChatRules::providers(w.model->roleModels())
                + u"."_s);

        AccessibilityEvents heard;
        if (QTest::currentTestFailed())
            return;
        QTextEdit* field = composer->field();
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(field, u"Quando o rio enche?"_s);
        w.service.clearRequests();
        QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(said(heard),
            QStringList { u"Pergunta não enviada: este caderno ainda não pode enviar trechos das fontes. Use "
                          u"“Permitir”, no aviso acima do campo."_s });
        QCOMPARE(w.count(u"POST /v1/notebooks/nb-1/conversations"_s), 0);
        QCOMPARE(field->toPlainText(), u"Quando o rio enche?"_s);
        QCOMPARE(QApplication::focusWidget(), field);

        // Allowed: the keys send, and nothing more is said of the permission.
        heard.clear();
        Notebook allowed = w.book;
        allowed.externalProcessing = true;
        w.service.route("PATCH", "/v1/notebooks/nb-1", answer(allowed));
        w.service.route("POST", "/v1/notebooks/nb-1/conversations",
            answer(exchange(conversation(u"c-2"_s), u"q-1"_s, u"a-1"_s)));
        allow->setFocus(Qt::TabFocusReason);
        QTest::keyClick(allow, Qt::Key_Space);
        QTRY_VERIFY(!composer->banner()->isVisible());
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(w.count(u"POST /v1/notebooks/nb-1/conversations"_s), 1);
        QVERIFY(said(heard).filter(u"Pergunta não enviada"_s).isEmpty());

        // The conversation deleted from its list and a new one started: the
        // chat shows again, and what was said of the permission before it
        // was given is not said again.
        QTRY_COMPARE(w.session().focus(), NotebookFocus::conversation(u"c-2"_s));
        w.service.route("DELETE", "/v1/conversations/c-2", FakeResponse::empty(204));
        root.pageKeys()[int(ReporterTab::sources)]->click();
        LazyRows* rows = root.paper()->conversationsSection()->list();
        QTRY_VERIFY(rows->isVisible() && rows->count() == 1);
        rows->setFocus(Qt::TabFocusReason);
        rows->setCurrent(0);
        QTest::keyClick(rows, Qt::Key_Delete);
        QTRY_COMPARE(w.count(u"DELETE /v1/conversations/c-2"_s), 1);
        QTRY_COMPARE(rows->count(), 0);
        start->setFocus(Qt::TabFocusReason);
        QTest::keyClick(start, Qt::Key_Space);
        QTRY_VERIFY(composer = shownComposer(&root));
        settle();
        QVERIFY2(said(heard).filter(u"Pergunta não enviada"_s).isEmpty(), qPrintable(said(heard).join(u" | "_s)));
    }
};

ZOZODADI_SOUND_TEST_MAIN(FailuresHeardTest)
#include "FailuresHeardTest.moc"
