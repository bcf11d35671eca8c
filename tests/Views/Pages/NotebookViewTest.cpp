#include "Services/AnswerLimits.h"
#include "Views/Chat/ConversationView.h"
#include "Views/Pages/NewNotebookSheet.h"
#include "Views/Pages/NoNotebookState.h"
#include "Views/Pages/NotebookPaneFixture.h"
#include "Views/Pages/ProductionView.h"
#include "Views/Pages/SourceDetailView.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Shared/EmptyState.h"
#include "Views/Shared/MadeAndShown.h"
#include "Views/Styles/ReporterButtonStyle.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace NotebookPaneFixture;

Q_DECLARE_METATYPE(Zozodadi::Testing::FakeResponse)

namespace {

const QString toSettings = u"Conecte o app ao serviço do Zozodadi nos Ajustes para criar cadernos."_s;
const QString toCreate
    = u"Um caderno reúne as fontes de um tema. Dele saem podcasts, aulas, sermões e os outros formatos."_s;

NoNotebookState* firstRun(NotebookView& view)
{
    return qobject_cast<NoNotebookState*>(view.pageView());
}

// "METHOD target" of the requests that change something on the service.
QStringList posted(const Pane& f)
{
    QStringList lines = f.requests();
    lines.removeIf([](const QString& line) { return line.startsWith(u"GET "_s); });
    return lines;
}

} // namespace

// The notebook pane's switch and its first run: the page follows the
// selection, the session and its focus as they change; the first-run view
// follows the connection; the new-notebook sheet creates once and closes
// only when the service created the notebook.
class NotebookViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(ReviewGrab::bundleFile(u"Icons/waveform.svg"_s)),
            "the build tree's bundle has no icons: build the target zozodadi_resources");
        BundledFonts::registerFonts();
    }

    // Not configured and checking point to the settings, and a failed check
    // says why it failed; the check ending connected turns the view into the
    // invitation, with nothing else done.
    void firstRunFollowsTheConnection_data() { addScaleRows(); }
    void firstRunFollowsTheConnection()
    {
        QFETCH(qreal, scale);
        Pane f;
        int settingsOpened = 0;
        f.windows.registerWindow(SettingsView::windowID, [&] {
            ++settingsOpened;
            return new QWidget;
        });
        f.routeCheck({});
        // The first check is held back, the second fails.
        f.service.route(
            "GET", "/v1/access", QList { FakeResponse::held(answer(serviceInfo())), refusal(500, "fora do ar") });
        f.make();
        NotebookView& view = f.show(scale);
        QCOMPARE(view.shownPage(), NotebookView::Page::firstRun);
        NoNotebookState* state = firstRun(view);
        QVERIFY(state);
        QCOMPARE(state->emptyState()->title(), u"Seu primeiro caderno"_s);
        QCOMPARE(state->emptyState()->symbol(), u"waveform"_s);
        QCOMPARE(state->emptyState()->message(), toSettings);
        QCOMPARE(state->action()->text(), u"Abrir Ajustes"_s);
        ReviewGrab::grab(f.page->paper, u"pane-first-run-settings-"_s + scaleName(scale));

        PaneTesting::click(state->action());
        QCOMPARE(settingsOpened, 1);
        QVERIFY(!state->sheet());

        // While the check runs the view still points to the settings.
        f.model->refresh();
        QTRY_VERIFY(f.model->connection() == ConnectionState::checking());
        QCOMPARE(state->emptyState()->message(), toSettings);
        QTRY_COMPARE(f.service.heldCount(), 1);
        QCOMPARE(f.service.releaseHeld(), 1);
        QTRY_VERIFY(f.model->connection().isConnected());
        QCOMPARE(firstRun(view), state);
        QCOMPARE(state->emptyState()->message(), toCreate);
        QCOMPARE(state->action()->text(), u"Novo caderno"_s);
        QVERIFY(state->action()->isVisible());
        ReviewGrab::grab(f.page->paper, u"pane-first-run-create-"_s + scaleName(scale));
        QCOMPARE(settingsOpened, 1);

        // A failed check says why, and points to the settings again. (Asked
        // at once, the same request would pass for a resend of the one
        // released.)
        settle(600);
        runTask(f.model->refresh());
        QVERIFY(!f.model->connection().isConnected());
        QCOMPARE(state->emptyState()->message(), u"O serviço falhou ao atender o pedido (500): fora do ar"_s);
        QCOMPARE(state->action()->text(), u"Abrir Ajustes"_s);
    }

    // Where the notebooks would be listed, the user reads why they are not:
    // the service's answer could not be read, or it could not be reached.
    void firstRunSaysWhyTheCheckFailed_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("a list too large to read")
            << QByteArray("/v1/notebooks") << FakeResponse::endless(200, "[", AnswerLimits::list + 1)
            << u"Não foi possível ler a lista de cadernos. O serviço enviou uma resposta grande demais para ser lida."_s;
        QTest::newRow("a connection closed unanswered")
            << QByteArray("/v1/access") << FakeResponse::close()
            << u"Não foi possível falar com o serviço. O serviço encerrou a conexão sem responder."_s;
    }

    void firstRunSaysWhyTheCheckFailed()
    {
        QFETCH(QByteArray, path);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        Pane f;
        f.routeCheck({});
        f.service.route("GET", path, answer);
        f.make();
        NotebookView& view = f.show();
        runTask(f.model->refresh());
        QCOMPARE(f.model->connection(), ConnectionState::failed(message));
        NoNotebookState* state = firstRun(view);
        QVERIFY(state);
        QCOMPARE(state->emptyState()->message(), message);
        QCOMPARE(state->action()->text(), u"Abrir Ajustes"_s);
        // A widget put into a shown layout shows from the event loop.
        QTRY_VERIFY2(state->emptyState()->isVisible(), "the failure's text is not shown");
        ReviewGrab::grabOnScreen(f.page->paper, u"pane-first-run-failed-"_s + QString::fromLatin1(QTest::currentDataTag()));
    }

    // A blank name keeps "Criar" off and Return does nothing; "  Aula  "
    // and Return create "Aula" once, and the new notebook's chat replaces
    // the first run with the sheet.
    void createTheFirstNotebook()
    {
        Pane f;
        f.routeCheck({});
        Notebook created = notebook(u"nb-9"_s, u"Aula"_s);
        f.service.route("POST", "/v1/notebooks", FakeResponse::held(answer(created)));
        f.service.route("GET", "/v1/notebooks/nb-9/sources", answer(QList<Source>()));
        f.service.route("GET", "/v1/notebooks/nb-9/conversations", answer(QList<Conversation>()));
        f.service.route("GET", "/v1/notebooks/nb-9/productions", answer(QList<Production>()));
        f.connected({});
        NotebookView& view = f.show();
        NoNotebookState* state = firstRun(view);
        PaneTesting::click(state->action());
        QTRY_VERIFY(madeAndShown(state->sheet()));
        QPointer<NewNotebookSheet> sheet = state->sheet();
        QVERIFY(sheet->isModal());
        QCOMPARE(sheet->nameField()->placeholderText(), u"Nome do caderno"_s);
        QVERIFY(!sheet->errorLine()->isVisible());
        QVERIFY(!sheet->createButton()->isEnabled());
        // Its keys wear the main window's key caps, not the platform's look.
        for (QPushButton* key : { sheet->cancelButton(), sheet->createButton() })
            QVERIFY(qobject_cast<ReporterButtonStyle*>(key->style()));

        type(sheet->nameField(), u" \t "_s);
        QVERIFY(!sheet->createButton()->isEnabled());
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        settle();
        QVERIFY(posted(f).isEmpty());
        QVERIFY(sheet->isVisible());

        sheet->nameField()->clear();
        type(sheet->nameField(), u"  Aula  "_s);
        QVERIFY(sheet->createButton()->isEnabled());
        ReviewGrab::grab(sheet, u"pane-new-notebook-sheet"_s);
        // Return reaches both the field and the default button.
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        QTRY_COMPARE(f.service.heldCount(), 1);
        QVERIFY(sheet->saving());
        QVERIFY(!sheet->createButton()->isEnabled());
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        PaneTesting::click(sheet->createButton());
        settle();
        QCOMPARE(posted(f), QStringList { u"POST /v1/notebooks"_s });
        QCOMPARE(QJsonDocument::fromJson(f.service.requests().last().body).object().value(u"title"_s).toString(),
            u"Aula"_s);

        QCOMPARE(f.service.releaseHeld(), 1);
        QTRY_COMPARE(view.shownPage(), NotebookView::Page::conversation);
        QVERIFY(qobject_cast<ConversationView*>(view.pageView()));
        QTRY_VERIFY(!sheet);
        QCOMPARE(f.model->selectedNotebookID(), std::optional(u"nb-9"_s));
        QCOMPARE(posted(f), QStringList { u"POST /v1/notebooks"_s });
    }

    // A refusal keeps the sheet open with the error and the name; Escape
    // closes it, and "Novo caderno" opens it again, empty.
    void refusedCreationKeepsTheSheet()
    {
        Pane f;
        f.routeCheck({});
        f.service.route("POST", "/v1/notebooks", refusal(422, "nome repetido"));
        f.connected({});
        NotebookView& view = f.show();
        NoNotebookState* state = firstRun(view);
        PaneTesting::click(state->action());
        QTRY_VERIFY(madeAndShown(state->sheet()));
        NewNotebookSheet* sheet = state->sheet();
        type(sheet->nameField(), u"Aula"_s);
        PaneTesting::click(sheet->createButton());
        QTRY_VERIFY(sheet->errorLine()->isVisible());
        QCOMPARE(sheet->errorLine()->text(), refusalText(422, u"nome repetido"_s));
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->nameField()->text(), u"Aula"_s);
        QVERIFY(sheet->createButton()->isEnabled());
        QCOMPARE(view.shownPage(), NotebookView::Page::firstRun);
        ReviewGrab::grab(sheet, u"pane-new-notebook-sheet-refused"_s);

        QPointer<NewNotebookSheet> closing = sheet;
        QTest::keyClick(sheet->nameField(), Qt::Key_Escape);
        QTRY_VERIFY(!closing);
        PaneTesting::click(state->action());
        QTRY_VERIFY(madeAndShown(state->sheet()));
        QCOMPARE(state->sheet()->nameField()->text(), QString());
        // The error of the model stays until the next attempt clears it.
        QVERIFY(state->sheet()->errorLine()->isVisible());
    }

    // Without a client the model creates nothing, and the sheet stays open.
    void withoutAClientTheSheetStays()
    {
        Pane f;
        f.tokens->write(QString());
        f.make();
        QVERIFY(!f.model->serviceClient());
        PaneTesting::Paper paper(QSize(400, 300));
        auto* sheet = new NewNotebookSheet(f.environment(), &paper);
        paper.show();
        sheet->open();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        type(sheet->nameField(), u"Aula"_s);
        PaneTesting::click(sheet->createButton());
        settle();
        QVERIFY(sheet->isVisible());
        QVERIFY(!sheet->saving());
        QCOMPARE(f.service.requestCount(), 0);
        QVERIFY(f.model->notebooks().isEmpty());
    }

    // A start whose keyring answers late: the pane stays blank until the
    // code is in, then shows the first notebook's page; the page for no
    // notebook is never made in between, whichever of the list, the
    // selection and the session is announced first.
    void theKeyringsAnswerOpensTheNotebook()
    {
        Pane f;
        f.routeNotebook();
        f.account().saveNotebooks({ f.book });
        auto store = std::make_shared<SlowTokenStore>(TokenLookup::found(token));
        AppModel& model = f.make(store);
        NotebookView& view = f.show();
        QVERIFY(model.awaitsToken());
        QVERIFY(!view.pageView());
        QList<bool> firstRunShown;
        for (auto changed : { &AppModel::notebooksChanged, &AppModel::selectedNotebookIDChanged,
                 &AppModel::sessionChanged, &AppModel::tokenLoaded })
            connect(&model, changed, this, [&] { firstRunShown << (firstRun(view) != nullptr); });

        store->answer();
        QTRY_VERIFY(!model.awaitsToken());
        QCOMPARE(firstRunShown, QList<bool>(firstRunShown.size(), false));
        QCOMPARE(view.shownPage(), NotebookView::Page::conversation);
        QVERIFY(qobject_cast<ConversationView*>(view.pageView()));
    }

    // The page follows the focus, the selection and the session as they
    // change, and keeps its view while only the item changes.
    void pageFollowsTheFocus()
    {
        Pane f;
        f.sources = { source(u"s-1"_s, SourceStatus::ready), source(u"s-2"_s, SourceStatus::ready) };
        f.open();
        NotebookView& view = f.show();
        QCOMPARE(view.shownPage(), NotebookView::Page::conversation);
        QVERIFY(qobject_cast<ConversationView*>(view.pageView()));

        f.session().setFocus(NotebookFocus::source(u"s-1"_s));
        QCOMPARE(view.shownPage(), NotebookView::Page::source);
        QPointer<QWidget> detail = view.pageView();
        QVERIFY(qobject_cast<SourceDetailView*>(detail));
        f.session().setFocus(NotebookFocus::source(u"s-2"_s));
        QCOMPARE(view.pageView(), detail.data());

        f.session().setFocus(NotebookFocus::production(u"p-1"_s));
        QCOMPARE(view.shownPage(), NotebookView::Page::production);
        QVERIFY(qobject_cast<ProductionView*>(view.pageView()));
        QTRY_VERIFY(!detail);

        f.session().setFocus(NotebookFocus::conversation(u"c-1"_s));
        QCOMPARE(view.shownPage(), NotebookView::Page::conversation);

        f.model->setSelectedNotebookID(std::nullopt);
        QCOMPARE(view.shownPage(), NotebookView::Page::firstRun);
        QVERIFY(firstRun(view));
        QCOMPARE(firstRun(view)->action()->text(), u"Novo caderno"_s);

        // Another session is another page, though the kind is the same.
        f.model->setSelectedNotebookID(notebookID);
        QCOMPARE(view.shownPage(), NotebookView::Page::conversation);
        QPointer<QWidget> first = view.pageView();
        f.model->setSelectedNotebookID(std::nullopt);
        f.model->setSelectedNotebookID(notebookID);
        QVERIFY(view.pageView() != first.data());
    }
};

QTEST_MAIN(NotebookViewTest)
#include "NotebookViewTest.moc"
