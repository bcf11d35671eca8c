#include "Views/Window/SourcesSection.h"

#include "Look/BundledFonts.h"
#include "Views/Shared/SectionLabel.h"
#include "Views/Shared/Spinner.h"
#include "Views/Window/AddLinkSheet.h"
#include "Views/Window/ConversationsSection.h"
#include "Views/Window/ListTesting.h"
#include "Views/Window/SectionHeader.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace ListTesting;
using namespace PaneTesting;

namespace {

const QByteArray linkPath = "/v1/notebooks/nb-1/sources/url";
const QByteArray filePath = "/v1/notebooks/nb-1/sources/file";

Source made(const QString& id, SourceKind kind, SourceStatus status, const QString& title, qint64 passages = 0,
    std::optional<QString> jobId = {})
{
    Source source = SessionFixture::source(id, status, std::move(jobId));
    source.kind = kind;
    source.title = title;
    source.passageCount = passages;
    return source;
}

const QList<Source> three {
    made(u"s-1"_s, SourceKind::pdf, SourceStatus::ready, u"Relatório anual de 1851.pdf"_s, 12),
    made(u"s-2"_s, SourceKind::web, SourceStatus::processing,
        u"A máquina a vapor e a Revolução Industrial na Inglaterra do século XVIII — Enciclopédia"_s, 0, u"j-2"_s),
    made(u"s-3"_s, SourceKind::youtube, SourceStatus::failed, u"Aula gravada sobre ferrovias"_s),
};

// The name a multipart upload gave its file.
QString uploadedName(const RecordedRequest& request)
{
    static const QRegularExpression name(QStringLiteral("filename=\"([^\"]*)\""));
    return name.match(QString::fromUtf8(request.body)).captured(1);
}

using Shown = ShownSection<SourcesSection>;

// Opens the add menu of `section` and chooses `item`.
void addThrough(SourcesSection* section, const QString& item)
{
    click(section->addButton());
    QVERIFY(openMenu());
    QVERIFY(choose(item));
}

// Opens the add-link sheet through the add menu.
AddLinkSheet* openLinkSheet(SourcesSection* section)
{
    addThrough(section, SourcesSection::linkItem);
    AddLinkSheet* sheet = section->linkSheet();
    if (sheet && !QTest::qWaitForWindowExposed(sheet))
        return nullptr;
    return sheet;
}

} // namespace

// The sources list and its add-link sheet on the paper against a real
// session over the fake service: rows and their states, the add menu, files
// uploaded in order, a link followed from "lendo…" to its passage count, one
// add per press, and the removal.
class SourcesSectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        BundledFonts::registerFonts();
        QLocale::setDefault(QLocale(u"pt_BR"_s));
    }

    // Each source's title and status line in the session's order; the
    // spinner only while it is read; a click focuses the row's source and
    // opens it, also a second time.
    void rowsShowTheSourcesAndOpenThem()
    {
        ViewsFixture f;
        f.service.route("GET", "/v1/jobs/j-2/events", FakeResponse::stall());
        f.service.route("GET", "/v1/sources/s-1/passages", answer(QList { passage(u"q-1"_s, u"s-1"_s) }));
        connectedWith(f, three, {});
        Shown shown(f);

        QCOMPARE(titlesOf(shown.rows()), QStringList({ three[0].title, three[1].title, three[2].title }));
        QCOMPARE(detailsOf(shown.rows()), QStringList({ u"12 trechos"_s, u"lendo…"_s, u"não foi possível ler"_s }));
        QList<bool> spinning;
        for (const SourceRow* row : shown.section->rows())
            spinning << row->spinner()->isVisible();
        QCOMPARE(spinning, QList<bool>({ false, true, false }));
        QCOMPARE(selectionOf(shown.rows()), QList<int>({ 0, 0, 0 }));
        QVERIFY(!shown.section->emptyLabel()->isVisible());
        QVERIFY(!shown.section->errorLabel()->isVisible());
        QCOMPARE(shown.section->header()->label()->text(), u"FONTES"_s);
        QCOMPARE(shown.section->addButton()->toolTip(), u"Adicionar fonte"_s);

        SourceRow* first = shown.section->rows().at(0);
        click(first, QPoint(first->width() - 2, first->height() - 2));
        QCOMPARE(f.model->session()->focus(), NotebookFocus::source(u"s-1"_s));
        QCOMPARE(shown.opened, 1);
        QCOMPARE(selectionOf(shown.rows()), QList<int>({ 1, 0, 0 }));
        QTRY_COMPARE(f.count(u"GET /v1/sources/s-1/passages?limit=500&offset=0"_s), 1);
        click(first);
        QCOMPARE(shown.opened, 2);
        settle();
        QCOMPARE(f.count(u"GET /v1/sources/s-1/passages?limit=500&offset=0"_s), 1);
    }

    // An empty notebook invites the user, in as many lines as the width
    // takes; the menu offers a file and a link, whatever the connection.
    void anEmptyNotebookInvites()
    {
        ViewsFixture f;
        connectedWith(f, {}, {});
        Shown shown(f, smallWindow);

        QLabel* empty = shown.section->emptyLabel();
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), u"Adicione PDFs, textos, links ou vídeos para conversar sobre eles."_s);
        QCOMPARE(empty->height(), empty->heightForWidth(empty->width()));
        QVERIFY(shown.section->rows().isEmpty());
        shown.page.grab(u"sources-empty"_s);

        f.tokens->write(QString());
        click(shown.section->addButton());
        QCOMPARE(
            itemsOf(openMenu()), QStringList({ u"Arquivo (PDF, Markdown, texto)…"_s, u"Link ou vídeo do YouTube…"_s }));
        for (QAction* action : openMenu()->actions())
            QVERIFY(action->isEnabled());
        openMenu()->close();
    }

    // Files chosen together go up one at a time in the panel's order, the
    // next only once the one before has been answered; each success is
    // appended and focused, so the last good one ends as the focus. The
    // error line shows a failure only when the last file failed.
    void filesUploadOneAfterAnother_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("errorShown");
        QTest::newRow("all three") << QList<int>({ 200, 200, 200 })
                                   << QStringList({ u"a.pdf"_s, u"b.md"_s, u"c.txt"_s }) << false;
        QTest::newRow("the first fails") << QList<int>({ 413, 200, 200 }) << QStringList({ u"b.md"_s, u"c.txt"_s })
                                         << false;
        QTest::newRow("the last fails") << QList<int>({ 200, 200, 413 }) << QStringList({ u"a.pdf"_s, u"b.md"_s })
                                        << true;
    }
    void filesUploadOneAfterAnother()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(QStringList, listed);
        QFETCH(bool, errorShown);
        ViewsFixture f;
        const QStringList names { u"a.pdf"_s, u"b.md"_s, u"c.txt"_s };
        QStringList paths;
        for (const QString& name : names) {
            paths << f.folder.filePath(name);
            QFile file(paths.last());
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("conteúdo") > 0);
        }
        f.service.route("POST", filePath, [&](const RecordedRequest& request) {
            const QString name = uploadedName(request);
            const qsizetype index = names.indexOf(name);
            FakeResponse response = statuses.at(index) == 200
                ? answer(made(u"s-"_s + name, SourceKind::text, SourceStatus::ready, name, 3))
                : refusal(413, "arquivo grande demais");
            // The first answer waits for the test, which checks meanwhile
            // that nothing else goes up.
            return index == 0 ? FakeResponse::held(response) : response;
        });
        connectedWith(f, {}, {});
        f.panels.openAnswers = { paths };
        Shown shown(f);

        addThrough(shown.section, SourcesSection::fileItem);
        QCOMPARE(f.panels.opensShown.size(), 1);
        QCOMPARE(f.panels.opensShown.first().contentTypes, SourcesSection::importable());
        QVERIFY(f.panels.opensShown.first().allowsMultipleSelection);
        QTRY_COMPARE(f.service.heldCount(), 1);
        settle(200);
        QCOMPARE(f.service.requestCount(), 1);
        f.service.releaseHeld();

        QTRY_COMPARE(f.count(u"POST /v1/notebooks/nb-1/sources/file"_s), 3);
        QStringList order;
        for (const RecordedRequest& request : f.service.requests())
            if (request.method == "POST")
                order << uploadedName(request);
        QCOMPARE(order, names);
        QTRY_COMPARE(titlesOf(shown.rows()), listed);
        QCOMPARE(f.model->session()->focus(), NotebookFocus::source(u"s-"_s + listed.last()));
        QTRY_COMPARE(shown.section->errorLabel()->isVisible(), errorShown);
        if (errorShown)
            QCOMPARE(shown.section->errorLabel()->text(), refusalText(413, u"arquivo grande demais"_s));
        // The section opened nothing itself: the page follows the focus.
        QCOMPARE(shown.opened, 0);
    }

    // What the panel offers; a panel closed without a choice adds nothing.
    void theFilePanel()
    {
        const QStringList types = SourcesSection::importable();
        QCOMPARE(types.size(), 3);
        QCOMPARE(types.mid(0, 2), QStringList({ u"application/pdf"_s, u"text/plain"_s }));
        QVERIFY(types[2] == u"text/markdown"_s || types[2] == u"text/plain"_s);

        ViewsFixture f;
        connectedWith(f, {}, {});
        Shown shown(f);
        addThrough(shown.section, SourcesSection::fileItem);
        settle();
        QCOMPARE(f.panels.opensShown.size(), 1);
        QCOMPARE(f.service.requestCount(), 0);
        QVERIFY(shown.rows().isEmpty());
    }

    // The road of a link: the field named for what it takes; typed with
    // blanks around it, sent without them on Return; the sheet closes; the
    // new row reads "lendo…" with a spinner until the reading job's stream
    // ends, then its passage count.
    void aLinkIsReadThenCounted()
    {
        ViewsFixture f;
        connectedWith(f, {}, {});
        f.service.route("POST", linkPath,
            answer(made(u"s-9"_s, SourceKind::web, SourceStatus::processing, u"Artigo"_s, 0, u"j-9"_s)));
        f.service.route("GET", "/v1/jobs/j-9/events",
            SessionFixture::feed(
                { jobEvent(1, JobEventType::started, u"j-9"_s), jobEvent(2, JobEventType::completed, u"j-9"_s) }, 400));
        f.service.route("GET", sourcesPath,
            answer(QList { made(u"s-9"_s, SourceKind::web, SourceStatus::ready, u"Artigo"_s, 7, u"j-9"_s) }));
        f.service.route("GET", "/v1/sources/s-9/passages", answer(QList<Passage>()));
        Shown shown(f);

        AddLinkSheet* sheet = openLinkSheet(shown.section);
        QVERIFY(sheet);
        QVERIFY(sheet->field()->text().isEmpty());
        // A screen reader hears what the field is for, not its placeholder.
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(sheet->field());
        QCOMPARE(field->text(QAccessible::Name), u"Endereço do link"_s);
        QCOMPARE(field->text(QAccessible::Description),
            u"Uma página com texto (artigo, post) ou um vídeo do YouTube com legendas."_s);
        QCOMPARE(sheet->field()->placeholderText(), u"https://"_s);
        QTest::keyClicks(sheet->field(), u"   https://exemplo.org/artigo  "_s);
        QTest::keyClick(sheet->field(), Qt::Key_Return);
        QTRY_VERIFY(!shown.section->linkSheet());
        QCOMPARE(f.service.requests().first().body, QByteArray("{\"url\":\"https://exemplo.org/artigo\"}"));

        QCOMPARE(titlesOf(shown.rows()), QStringList { u"Artigo"_s });
        QCOMPARE(detailsOf(shown.rows()), QStringList { u"lendo…"_s });
        QVERIFY(shown.section->rows().first()->spinner()->isVisible());
        QCOMPARE(selectionOf(shown.rows()), QList<int> { 1 });
        QTRY_COMPARE(detailsOf(shown.rows()), QStringList { u"7 trechos"_s });
        QVERIFY(!shown.section->rows().first()->spinner()->isVisible());
        QCOMPARE(f.count(u"POST /v1/notebooks/nb-1/sources/url"_s), 1);

        // The next opening starts empty.
        sheet = openLinkSheet(shown.section);
        QVERIFY(sheet && sheet->field()->text().isEmpty());
        sheet->reject();
    }

    // Only a link that begins with the scheme, once its blanks are gone, can
    // be sent: otherwise "Adicionar" is off and Return sends nothing.
    void onlyAValidLinkCanBeSent_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::newRow("nothing") << QString() << false;
        QTest::newRow("spaces") << u"   "_s << false;
        QTest::newRow("no scheme") << u"exemplo.org"_s << false;
        QTest::newRow("ftp") << u"ftp://exemplo.org"_s << false;
        QTest::newRow("capitals") << u"HTTPS://exemplo.org"_s << false;
        QTest::newRow("scheme alone") << u"https://"_s << true;
        QTest::newRow("spaces around") << u"  http://exemplo.org  "_s << true;
    }
    void onlyAValidLinkCanBeSent()
    {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        ViewsFixture f;
        connectedWith(f, {}, {});
        f.service.route("POST", linkPath, refusal(422, "endereço inválido"));
        Shown shown(f);
        AddLinkSheet* sheet = openLinkSheet(shown.section);
        QVERIFY(sheet);
        QVERIFY(!sheet->addButton()->isEnabled());

        QTest::keyClicks(sheet->field(), typed);
        QCOMPARE(sheet->addButton()->isEnabled(), valid);
        QTest::keyClick(sheet->field(), Qt::Key_Return);
        settle();
        QCOMPARE(f.count(u"POST /v1/notebooks/nb-1/sources/url"_s), valid ? 1 : 0);
        QVERIFY(shown.section->linkSheet());
        sheet->reject();
    }

    // One press, one add: while it runs "Adicionar" is off and further
    // presses send nothing, the field stays editable and "Cancelar" on. A
    // refusal leaves the sheet open as typed, its error under the field and
    // under the list; corrected, the link goes and the sheet closes.
    void onePressOneAdd()
    {
        ViewsFixture f;
        connectedWith(f, {}, {});
        f.service.route("POST", linkPath,
            QList { FakeResponse::held(refusal(422, "endereço inválido")),
                answer(made(u"s-5"_s, SourceKind::web, SourceStatus::ready, u"Artigo"_s, 4)) });
        Shown shown(f);
        AddLinkSheet* sheet = openLinkSheet(shown.section);
        QTest::keyClicks(sheet->field(), u"https://exemplo"_s);

        QTest::keyClick(sheet->field(), Qt::Key_Return);
        QVERIFY(!sheet->addButton()->isEnabled());
        QVERIFY(sheet->cancelButton()->isEnabled());
        click(sheet->addButton());
        QTest::keyClick(sheet->field(), Qt::Key_Return);
        QTest::keyClicks(sheet->field(), u".org"_s);
        QCOMPARE(sheet->field()->text(), u"https://exemplo.org"_s);
        QTRY_COMPARE(f.service.heldCount(), 1);
        settle(200);
        QCOMPARE(f.count(u"POST /v1/notebooks/nb-1/sources/url"_s), 1);

        f.service.releaseHeld();
        QTRY_VERIFY(sheet->errorLabel()->isVisible());
        QCOMPARE(sheet->errorLabel()->text(), refusalText(422, u"endereço inválido"_s));
        QCOMPARE(shown.section->errorLabel()->text(), refusalText(422, u"endereço inválido"_s));
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->field()->text(), u"https://exemplo.org"_s);
        QVERIFY(sheet->addButton()->isEnabled());

        click(sheet->addButton());
        QTRY_VERIFY(!shown.section->linkSheet());
        QCOMPARE(titlesOf(shown.rows()), QStringList { u"Artigo"_s });
        QVERIFY(!shown.section->errorLabel()->isVisible());
        QCOMPARE(f.count(u"POST /v1/notebooks/nb-1/sources/url"_s), 2);
    }

    // Escape closes the sheet at once; the add under way still lands.
    // Without a service client nothing is sent or said and the sheet stays.
    void cancellingLeavesTheAddRunning()
    {
        ViewsFixture f;
        connectedWith(f, {}, {});
        f.service.route("POST", linkPath,
            FakeResponse::held(answer(made(u"s-5"_s, SourceKind::web, SourceStatus::ready, u"Artigo"_s, 4))));
        Shown shown(f);
        AddLinkSheet* sheet = openLinkSheet(shown.section);
        QTest::keyClicks(sheet->field(), u"https://exemplo.org"_s);
        QTest::keyClick(sheet->field(), Qt::Key_Return);
        QTest::keyClick(sheet->field(), Qt::Key_Escape);
        QTRY_VERIFY(!shown.section->linkSheet());
        QTRY_COMPARE(f.service.heldCount(), 1);
        f.service.releaseHeld();
        QTRY_COMPARE(titlesOf(shown.rows()), QStringList { u"Artigo"_s });
        QCOMPARE(f.model->session()->focus(), NotebookFocus::source(u"s-5"_s));
        // The focus on the new source fetches its passages; let that land
        // before counting what the token-less add sends.
        QTRY_COMPARE(f.count(u"GET /v1/sources/s-5/passages?limit=500&offset=0"_s), 1);

        // A session opened without a code stored has no client.
        ViewsFixture offline;
        offline.tokens->write(QString());
        offline.account(offline.address(), QString()).saveNotebooks({ notebook(notebookID) });
        offline.make();
        QVERIFY(offline.model->session());
        Shown alone(offline);
        sheet = openLinkSheet(alone.section);
        QTest::keyClicks(sheet->field(), u"https://exemplo.org/2"_s);
        QTest::keyClick(sheet->field(), Qt::Key_Return);
        settle();
        QCOMPARE(offline.service.requestCount(), 0);
        QVERIFY(sheet->isVisible());
        QVERIFY(sheet->addButton()->isEnabled());
        QVERIFY(!sheet->errorLabel()->isVisible());
        sheet->reject();
    }

    // The sheet belongs to the notebook it was opened for: another notebook
    // selected while it is open gets neither the link nor its error, and the
    // sheet shows its own notebook's error only.
    void theSheetStaysWithItsNotebook()
    {
        ViewsFixture f;
        f.service.route("GET", "/v1/notebooks/nb-2/sources", answer(QList<Source>()));
        f.service.route("GET", "/v1/notebooks/nb-2/conversations", answer(QList<Conversation>()));
        f.service.route("GET", "/v1/notebooks/nb-2/productions", answer(QList<Production>()));
        f.service.route("POST", linkPath,
            QList { refusal(422, "endereço inválido"),
                answer(made(u"s-5"_s, SourceKind::web, SourceStatus::ready, u"Artigo"_s, 4)) });
        f.service.route("GET", sourcesPath, answer(QList<Source>()));
        f.service.route("GET", conversationsPath, answer(QList<Conversation>()));
        f.service.route("GET", productionsPath, answer(QList<Production>()));
        f.connected({ notebook(notebookID), notebook(u"nb-2"_s) });
        Shown shown(f);
        const std::shared_ptr<NotebookSession> opened = f.model->session();
        AddLinkSheet* sheet = openLinkSheet(shown.section);
        QVERIFY(sheet);
        QCOMPARE(sheet->session(), opened);

        f.model->setSelectedNotebookID(u"nb-2"_s);
        QTRY_COMPARE(f.count(u"GET /v1/notebooks/nb-2/productions"_s), 1);
        const std::shared_ptr<NotebookSession> other = f.model->session();
        QVERIFY(other != opened);
        QTest::keyClicks(sheet->field(), u"https://exemplo"_s);
        QTest::keyClick(sheet->field(), Qt::Key_Return);
        QTRY_VERIFY(sheet->errorLabel()->isVisible());
        QCOMPARE(sheet->errorLabel()->text(), refusalText(422, u"endereço inválido"_s));
        QCOMPARE(opened->actionError(), refusalText(422, u"endereço inválido"_s));
        QCOMPARE(other->actionError(), std::nullopt);

        QTest::keyClicks(sheet->field(), u".org"_s);
        click(sheet->addButton());
        QTRY_VERIFY(!shown.section->linkSheet());
        QCOMPARE(f.count(u"POST /v1/notebooks/nb-1/sources/url"_s), 2);
        QCOMPARE(f.count(u"POST /v1/notebooks/nb-2/sources/url"_s), 0);
        QCOMPARE(AppModelFixture::idsOf(opened->sources()), QStringList { u"s-5"_s });
        QVERIFY(other->sources().isEmpty());
    }

    // "Remover fonte" removes at once; the focused source's removal moves
    // the focus to a new conversation. A refusal keeps the row and shows
    // its error under the list.
    void removingFromTheContextMenu()
    {
        ViewsFixture f;
        f.service.route("DELETE", "/v1/sources/s-1", FakeResponse::empty(204));
        f.service.route("DELETE", "/v1/sources/s-3", refusal(500, "falhou"));
        f.service.route("GET", "/v1/jobs/j-2/events", FakeResponse::stall());
        connectedWith(f, three, {});
        Shown shown(f);
        click(shown.section->rows().at(0));
        QCOMPARE(shown.opened, 1);

        rightClick(shown.section->rows().at(0));
        QCOMPARE(itemsOf(openMenu()), QStringList { u"Remover fonte"_s });
        QVERIFY(choose(u"Remover fonte"_s));
        QTRY_COMPARE(titlesOf(shown.rows()), QStringList({ three[1].title, three[2].title }));
        QCOMPARE(f.model->session()->focus(), NotebookFocus::newConversation());

        rightClick(shown.section->rows().at(1));
        QVERIFY(choose(u"Remover fonte"_s));
        QTRY_VERIFY(shown.section->errorLabel()->isVisible());
        QCOMPARE(shown.section->errorLabel()->text(), refusalText(500, u"falhou"_s));
        QCOMPARE(shown.rows().size(), 2);
        QCOMPARE(shown.opened, 1);
    }

    // The list and the sheet for review, at both window sizes: a selected
    // ready source, one being read, one that failed, and an error line; the
    // sheet with a refused link.
    void grabs_data() { windowSizes(); }
    void grabs()
    {
        QFETCH(QSize, window);
        ViewsFixture f;
        f.service.route("GET", "/v1/jobs/j-2/events", FakeResponse::stall());
        f.service.route("POST", linkPath, refusal(422, "Não foi possível ler esta página."));
        f.service.route("GET", "/v1/sources/s-1/passages", answer(QList<Passage>()));
        connectedWith(f, three, { conversation(u"c-1"_s), conversation(u"c-2"_s) });
        Shown shown(f, window);
        click(shown.section->rows().at(0));

        AddLinkSheet* sheet = openLinkSheet(shown.section);
        QTest::keyClicks(sheet->field(), u"https://exemplo.org/artigo-sem-texto"_s);
        QTest::keyClick(sheet->field(), Qt::Key_Return);
        QTRY_VERIFY(sheet->errorLabel()->isVisible());
        const qreal s = shown.page.scale();
        QCOMPARE(sheet->width(), qRound(440 * s));
        const QImage sheetImage = ReviewGrab::grab(sheet, u"add-link-sheet-"_s + sizeName(window));
        // Nothing is drawn in the padding at the sheet's right edge.
        const QRect rightPadding(sheet->width() - qRound(24 * s) + 2, 0, qRound(24 * s) - 2, sheet->height());
        QVERIFY(markedBounds(sheetImage, rightPadding).isEmpty());
        sheet->reject();

        const QImage image = shown.page.grab(u"sources-"_s + sizeName(window));
        const auto statusColour = [&](const SourceRow* row) {
            const QRect lower(
                row->mapTo(shown.page.paper, QPoint(0, row->height() / 2)), QSize(row->width() / 2, row->height() / 2));
            return strongest(image, lower);
        };
        QVERIFY(ReviewGrab::distance(statusColour(shown.section->rows()[2]), Theme::failure) <= 40);
        // The spinner stands at the right end of the row being read.
        const SourceRow* reading = shown.section->rows()[1];
        QCOMPARE(reading->spinner()->geometry().right() + 1, reading->width() - qRound(8 * s));

        // The FONTES page's column as the page stacks it: the conversations
        // 32 units under the sources, the rows of both lined up.
        auto* conversations = shown.page.place(new ConversationsSection(f.environment()));
        settle();
        QVERIFY(conversations->isVisible());
        QCOMPARE(conversations->y() - shown.section->geometry().bottom() - 1, qRound(32 * s));
        QCOMPARE(conversations->x(), shown.section->x());
        QCOMPARE(conversations->width(), shown.section->width());
        conversations->searchField()->clearFocus();
        shown.page.grab(u"sources-and-conversations-"_s + sizeName(window));
    }
};

QTEST_MAIN(SourcesSectionTest)
#include "SourcesSectionTest.moc"
