#include "Views/Chat/CitationChip.h"

#include "Look/BundledFonts.h"
#include "Look/Theme.h"
#include "Services/ServiceClient.h"
#include "Testing/AccessibilityEvents.h"
#include "Testing/FakeService.h"
#include "Views/Chat/PassagePopover.h"
#include "Views/Shared/FlowLayout.h"
#include "Views/Shared/HoldsTheKeyboard.h"
#include "Views/Shared/MadeAndShown.h"
#include "Views/Shared/PaneTesting.h"
#include "Views/Shared/ReviewGrab.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QAccessible>
#include <QApplication>
#include <QCoroSignal>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Zozodadi;
using namespace Qt::StringLiterals;
using PaneTesting::click;
using Zozodadi::Testing::FakeResponse;
using Zozodadi::Testing::FakeService;

Q_DECLARE_METATYPE(std::optional<PassageView>)

namespace {

// The words a tooltip shows: Qt reads its text as rich text when it looks
// like markup.
QString shownHelp(const QWidget* widget)
{
    const QString help = widget->toolTip();
    if (!Qt::mightBeRichText(help))
        return help;
    QTextDocument document;
    document.setHtml(help);
    return document.toPlainText();
}

PassageView passageView(const QString& id, const QString& title, Locator where = {}, QString text = {})
{
    PassageView view;
    view.id = id;
    view.sourceId = QStringLiteral("s-") + id;
    view.text = text.isEmpty() ? QStringLiteral("Texto do trecho ") + id + QLatin1Char('.') : text;
    view.locator = std::move(where);
    view.sourceTitle = title;
    view.sourceKind = SourceKind::pdf;
    return view;
}

Locator onPage(qint64 page)
{
    Locator where;
    where.page = page;
    return where;
}

// One held ask: opened once, when the test answers it.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// Stands in for the open notebook's passage operation: answers from what it
// knows, at once or, while holding, when the test answers each ask by its
// ticket (the ask's position in `asked`). Each answer carries its ticket as
// the passage's ordinal, so a test sees which answer a chip kept.
class PassageDesk {
public:
    QStringList asked;
    QHash<QString, PassageView> known;
    bool holding = false;

    PassageLoader loader()
    {
        return [this](QString id) { return passage(std::move(id)); };
    }

    QCoro::Task<std::optional<PassageView>> passage(QString id)
    {
        const int ticket = int(asked.size());
        asked.append(id);
        const auto gate = std::make_shared<Gate>();
        m_gates.append(gate);
        if (holding)
            co_await qCoro(gate.get(), &Gate::opened);
        if (!known.contains(id))
            co_return std::nullopt;
        PassageView view = known.value(id);
        view.ordinal = ticket;
        co_return view;
    }

    // Answers one ask; the asking coroutine resumes on the event loop.
    void answer(int ticket)
    {
        Q_EMIT m_gates.at(ticket)->opened();
        QCoreApplication::processEvents();
    }

private:
    QList<std::shared_ptr<Gate>> m_gates;
};

// The notebook's passage operation on a real client, without its cache.
QCoro::Task<std::optional<PassageView>> fetchPassage(ServiceClient client, QString id)
{
    try {
        PassageView view = co_await client.passage(id);
        co_return view;
    } catch (const ServiceError&) {
        co_return std::nullopt;
    }
}

// Lets the chips hear of what moved, and ask.
void settle()
{
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
}

// A page of the design space at `scale`: the paper a pane draws on, placed
// on a recorder canvas so its widgets take the canvas's scale.
struct Page {
    ReporterCanvas canvas;
    QWidget* paper;

    Page(qreal scale, QSizeF designSize)
    {
        canvas.resize(qCeil(1536 * scale), qCeil(1024 * scale));
        paper = new QWidget(&canvas);
        paper->setAutoFillBackground(true);
        QPalette colours = paper->palette();
        colours.setColor(QPalette::Window, Theme::background);
        colours.setColor(QPalette::WindowText, Theme::ink);
        paper->setPalette(colours);
        reporterFrame(paper, 0, 0, designSize.width(), designSize.height());
    }

    qreal scale() const { return canvas.scale(); }

    // A chip alone on the page, its top-left corner at `at` (pixels), kept
    // at its preferred size by a layout as its words change.
    CitationChip* place(Citation citation, PassageLoader loader, QPoint at)
    {
        auto* chip = new CitationChip(std::move(citation), std::move(loader), paper);
        auto* column = new QVBoxLayout(paper);
        column->setContentsMargins(at.x(), at.y(), 0, 0);
        column->addWidget(chip, 0, Qt::AlignLeft | Qt::AlignTop);
        column->addStretch();
        return chip;
    }

    void show()
    {
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    }
};

// The chips that the scroll area's viewport shows some of.
QStringList inView(const QScrollArea& area, const QList<CitationChip*>& chips)
{
    QStringList ids;
    const QRect viewport = area.viewport()->rect();
    for (CitationChip* chip : chips) {
        const QRect shown(chip->mapTo(area.viewport(), QPoint(0, 0)), chip->size());
        if (shown.intersects(viewport))
            ids.append(chip->citation().passageId);
    }
    return ids;
}

// A column of `count` chips, far apart, in a scroll area 300 pixels high.
struct LongChat {
    QScrollArea area;
    QList<CitationChip*> chips;

    LongChat(int count, PassageDesk& desk)
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setSpacing(60);
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("p%1").arg(i);
            desk.known.insert(id, passageView(id, QStringLiteral("Fonte %1").arg(i), onPage(i + 1)));
            chips.append(new CitationChip(Citation { i + 1, id }, desk.loader(), content));
            column->addWidget(chips.last(), 0, Qt::AlignLeft);
        }
        area.setWidget(content);
        area.resize(400, 300);
    }

    void scrollTo(int value)
    {
        area.verticalScrollBar()->setValue(value);
        QCoreApplication::processEvents();
    }
};

QImage grabPopover(PassagePopover* popover, const QString& name)
{
    // The popover's corners and arrow are transparent: show it on the page.
    QImage image(popover->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Theme::background);
    popover->render(&image);
    image = image.convertToFormat(QImage::Format_RGB32);
    image.save(ReviewGrab::folder() + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

// The page with the popover over it, where the screen shows it.
void grabOnPage(QWidget* paper, PassagePopover* popover, const QString& name)
{
    QImage image = paper->grab().toImage();
    QPainter painter(&image);
    popover->render(&painter, paper->mapFromGlobal(popover->pos()));
    painter.end();
    image.convertToFormat(QImage::Format_RGB32)
        .save(ReviewGrab::folder() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Whether the popover's arrow points at the middle of `anchor` (global
// pixels): the arrow's tip is all that is drawn on the popover's outermost
// row on the anchor's side.
bool arrowPointsAt(const QImage& image, const PassagePopover* popover, const QRect& anchor)
{
    const int tipRow = popover->opensBelow() ? 0 : image.height() - 1;
    QList<int> drawn;
    for (int x = 0; x < image.width(); ++x) {
        if (ReviewGrab::distance(image.pixelColor(x, tipRow), Theme::background) > 8)
            drawn.append(popover->x() + x);
    }
    if (drawn.isEmpty() || drawn.last() - drawn.first() > 4) {
        qWarning() << "no single tip on the arrow's row:" << drawn;
        return false;
    }
    const int middle = anchor.left() + anchor.width() / 2;
    if (std::abs(drawn.first() - middle) > 2 && std::abs(drawn.last() - middle) > 2) {
        qWarning() << "tip at" << drawn << "anchor's middle at" << middle;
        return false;
    }
    return true;
}

using PaneTesting::addScaleRows;
using PaneTesting::scaleName;
using PaneTesting::smallestScale;

// Opens the chip's popover once its passage is loaded.
PassagePopover* openLoaded(CitationChip* chip)
{
    if (!QTest::qWaitFor([chip] { return chip->passage().has_value(); }))
        return nullptr;
    click(chip);
    return chip->popover();
}

} // namespace

class CitationChipTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(ReviewGrab::bundleFile(QStringLiteral("Icons/spinner.svg"))),
            "the build tree's bundle has no Icons/spinner.svg: build the target zozodadi_resources");
        BundledFonts::registerFonts();
    }

    // What the chip says, shows on hover and gives a screen reader, before
    // its passage is loaded and after.
    void words_data()
    {
        QTest::addColumn<std::optional<PassageView>>("answer");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("spoken");
        const QString title = QStringLiteral("Relatório anual");
        QTest::newRow("located") << std::optional(passageView(QStringLiteral("p"), title, onPage(3)))
                                 << QStringLiteral("página 3") << QStringLiteral("Relatório anual · página 3")
                                 << QStringLiteral("Citação 7: Relatório anual · página 3");
        QTest::newRow("nowhere-in-particular") << std::optional(passageView(QStringLiteral("p"), title)) << title
                                               << title << QStringLiteral("Citação 7: Relatório anual");
        QTest::newRow("cannot-be-had") << std::optional<PassageView>() << QStringLiteral("trecho indisponível")
                                       << QStringLiteral("Não foi possível carregar este trecho.")
                                       << QStringLiteral("Citação 7: trecho indisponível");
        QTest::newRow("markup-in-title") << std::optional(passageView(QStringLiteral("p"), QStringLiteral("<b>x</b>")))
                                         << QStringLiteral("<b>x</b>") << QStringLiteral("<b>x</b>")
                                         << QStringLiteral("Citação 7: <b>x</b>");
    }
    void words()
    {
        QFETCH(std::optional<PassageView>, answer);
        QFETCH(QString, label);
        QFETCH(QString, help);
        QFETCH(QString, spoken);
        PassageDesk desk;
        desk.holding = true;
        if (answer)
            desk.known.insert(QStringLiteral("p"), *answer);
        Page page(1, QSizeF(400, 100));
        CitationChip* chip = page.place(Citation { 7, QStringLiteral("p") }, desk.loader(), QPoint(10, 10));
        page.show();
        QTRY_COMPARE(desk.asked.size(), 1);

        QCOMPARE(chip->label(), QStringLiteral("trecho"));
        QCOMPARE(chip->toolTip(), QString());
        QCOMPARE(chip->accessibleName(), QStringLiteral("Citação 7: trecho"));

        desk.answer(0);
        QCOMPARE(chip->label(), label);
        QCOMPARE(shownHelp(chip), help);
        QCOMPARE(chip->accessibleName(), spoken);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(chip);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), spoken);
    }

    // A long label is cut with an ellipsis at 260 units, at every scale.
    void longLabelIsCut_data() { addScaleRows(); }
    void longLabelIsCut()
    {
        QFETCH(qreal, scale);
        PassageDesk desk;
        Locator where;
        where.section = QStringLiteral("Capítulo sobre a história longa das cooperativas agrícolas do sul do país");
        desk.known.insert(QStringLiteral("p"), passageView(QStringLiteral("p"), QStringLiteral("Livro"), where));
        Page page(scale, QSizeF(800, 100));
        CitationChip* chip = page.place(Citation { 12, QStringLiteral("p") }, desk.loader(), QPoint(10, 10));
        page.show();
        QTRY_VERIFY(chip->passage().has_value());
        QVERIFY(chip->label().endsWith(QChar(0x2026)));
        QVERIFY(chip->label().size() > 20);
        const QFontMetricsF metrics(Theme::text(11.5 * page.scale()));
        QVERIFY(metrics.horizontalAdvance(chip->label()) <= 260 * page.scale());
        // Insets, gap, label and the badge, which pads the number once it
        // outgrows the round badge.
        const qreal number
            = QFontMetricsF(Theme::text(10.5 * page.scale(), QFont::DemiBold)).horizontalAdvance(QStringLiteral("12"));
        const qreal badge = std::max(17 * page.scale(), number + 6 * page.scale());
        QVERIFY(chip->sizeHint().width() <= qCeil((3 + 5 + 260 + 8) * page.scale() + badge) + 1);
        // The help text keeps the whole label.
        QVERIFY(chip->toolTip().endsWith(QStringLiteral("do sul do país")));
    }

    // At the size it asks for, the chip draws as when given room to spare;
    // squeezed, it still cuts its label with an ellipsis rather than at the
    // edge.
    void squeezedLabel_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<qint64>("number");
        for (const qreal scale : { 1.0, smallestScale, 1.3 }) {
            for (const qint64 number : { 1, 12, 128 }) {
                QTest::addRow("%s-%lld", qPrintable(scaleName(scale)), number) << scale << number;
            }
        }
    }
    void squeezedLabel()
    {
        QFETCH(qreal, scale);
        QFETCH(qint64, number);
        PassageDesk desk;
        desk.known.insert(QStringLiteral("p"), passageView(QStringLiteral("p"), QStringLiteral("Ata"), onPage(14)));
        Page page(scale, QSizeF(400, 100));
        const Citation citation { number, QStringLiteral("p") };
        auto* fitted = new CitationChip(citation, desk.loader(), page.paper);
        auto* roomy = new CitationChip(citation, desk.loader(), page.paper);
        auto* squeezed = new CitationChip(citation, desk.loader(), page.paper);
        page.show();
        QTRY_VERIFY(fitted->passage() && roomy->passage() && squeezed->passage());
        const QSize own = fitted->sizeHint();
        const int cut = qRound(12 * page.scale());
        fitted->setGeometry(QRect(QPoint(0, 0), own));
        roomy->setGeometry(QRect(QPoint(0, own.height()), own + QSize(40, 0)));
        squeezed->setGeometry(QRect(QPoint(0, 2 * own.height()), own - QSize(cut, 0)));
        const QImage whole = fitted->grab().toImage();
        QCOMPARE(whole, roomy->grab().toImage().copy(QRect(QPoint(0, 0), own)));
        QVERIFY(squeezed->grab().toImage() != whole.copy(QRect(QPoint(0, 0), own - QSize(cut, 0))));
    }

    // A chip asks for its passage when it comes into the visible part of its
    // scroll area, not when it is merely shown; once it has it, it asks no
    // more, however often it comes back into view.
    void asksOnceWhenScrolledIntoView()
    {
        PassageDesk desk;
        LongChat chat(50, desk);
        chat.area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chat.area));
        QTRY_VERIFY(!desk.asked.isEmpty());
        QCoreApplication::processEvents();
        const QStringList first = inView(chat.area, chat.chips);
        QVERIFY(first.size() >= 2 && first.size() < 10);
        QCOMPARE(desk.asked, first);
        for (CitationChip* chip : chat.chips)
            QCOMPARE(chip->passage().has_value(), first.contains(chip->citation().passageId));

        desk.asked.clear();
        chat.scrollTo(chat.area.verticalScrollBar()->maximum());
        const QStringList last = inView(chat.area, chat.chips);
        QTRY_COMPARE(desk.asked, last);
        QVERIFY(!last.contains(first.first()));

        // Back at the top, and in a window hidden and shown again, the chips
        // show what they have.
        desk.asked.clear();
        chat.scrollTo(0);
        chat.area.hide();
        QCoreApplication::processEvents();
        chat.area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chat.area));
        settle();
        QCOMPARE(desk.asked, QStringList());
        for (CitationChip* chip : chat.chips)
            QCOMPARE(chip->passage().has_value(),
                first.contains(chip->citation().passageId) || last.contains(chip->citation().passageId));
    }

    // An ask on its way when its chip leaves the view is answered all the
    // same, and the chip asks nothing more meanwhile, however often it
    // comes and goes; the chip keeps the answer.
    void answersOnTheirWayAreKept()
    {
        PassageDesk desk;
        desk.holding = true;
        LongChat chat(20, desk);
        CitationChip* chip = chat.chips.first();
        chat.area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chat.area));
        QTRY_VERIFY(desk.asked.contains(u"p0"_s));
        const int ask = int(desk.asked.indexOf(u"p0"_s));
        for (int i = 0; i < 3; ++i) {
            chat.scrollTo(chat.area.verticalScrollBar()->maximum());
            settle();
            chat.scrollTo(0);
            settle();
        }
        QCOMPARE(desk.asked.count(u"p0"_s), 1);

        chat.scrollTo(chat.area.verticalScrollBar()->maximum());
        desk.answer(ask);
        QVERIFY(chip->passage());
        QCOMPARE(chip->passage()->ordinal, ask);
        QCOMPARE(chip->label(), u"página 1"_s);
        chat.scrollTo(0);
        settle();
        QCOMPARE(desk.asked.count(u"p0"_s), 1);
    }

    // A passage that cannot be had turns the chip, and its open popover, to
    // the failure state; the chip asks again the next time it comes into
    // view, and shows the passage that then arrives.
    void aPassageThatCannotBeHad()
    {
        PassageDesk desk;
        desk.holding = true;
        LongChat chat(20, desk);
        desk.known.remove(u"p0"_s);
        CitationChip* chip = chat.chips.first();
        chat.area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chat.area));
        QTRY_VERIFY(desk.asked.contains(u"p0"_s));
        click(chip);
        PassagePopover* popover = chip->popover();
        QVERIFY(popover && popover->findChild<QWidget*>(u"passageLoading"_s));
        const QSize asking = chip->sizeHint();

        desk.answer(int(desk.asked.indexOf(u"p0"_s)));
        QVERIFY(chip->failed());
        QCOMPARE(chip->label(), u"trecho indisponível"_s);
        QCOMPARE(shownHelp(chip), u"Não foi possível carregar este trecho."_s);
        QCOMPARE(chip->accessibleName(), u"Citação 1: trecho indisponível"_s);
        QVERIFY(chip->sizeHint().width() > asking.width());
        QCOMPARE(chip->popover(), popover);
        QVERIFY(!popover->findChild<QWidget*>(u"passageLoading"_s));
        auto* failure = popover->findChild<QLabel*>(u"passageFailure"_s);
        QVERIFY(failure && failure->isVisible());
        QCOMPARE(failure->text(), u"Não foi possível carregar este trecho."_s);
        QCOMPARE(failure->palette().color(QPalette::WindowText), Theme::failure);
        grabPopover(popover, u"passage-popover-failed-1.00"_s);
        popover->close();
        QTRY_VERIFY(!chip->popover());

        // Staying in view, it does not ask again by itself.
        settle();
        QCOMPARE(desk.asked.count(u"p0"_s), 1);
        desk.known.insert(u"p0"_s, passageView(u"p0"_s, u"Fonte 0"_s, onPage(1)));
        chat.scrollTo(chat.area.verticalScrollBar()->maximum());
        chat.scrollTo(0);
        QTRY_COMPARE(desk.asked.count(u"p0"_s), 2);
        desk.answer(int(desk.asked.lastIndexOf(u"p0"_s)));
        QVERIFY(!chip->failed());
        QCOMPARE(chip->label(), u"página 1"_s);
        QCOMPARE(chip->accessibleName(), u"Citação 1: Fonte 0 · página 1"_s);
    }

    // A chip destroyed while its ask is on its way is not touched by the
    // answer.
    void answerAfterDestructionIsDropped()
    {
        PassageDesk desk;
        desk.holding = true;
        desk.known.insert(QStringLiteral("p"), passageView(QStringLiteral("p"), QStringLiteral("Livro"), onPage(2)));
        Page page(1, QSizeF(400, 100));
        CitationChip* chip = page.place(Citation { 1, QStringLiteral("p") }, desk.loader(), QPoint(10, 10));
        page.show();
        QTRY_COMPARE(desk.asked.size(), 1);
        click(chip);
        PassagePopover* shown = chip->popover();
        QVERIFY(shown);
        const QPointer<PassagePopover> popover(shown);
        delete chip;
        QVERIFY(popover.isNull());
        // The answer finds no chip to store into, and nothing else to touch.
        desk.answer(0);
        QCoreApplication::processEvents();
        QVERIFY(page.paper->findChildren<CitationChip*>().isEmpty());
    }

    // The popover opens below the chip, 380 units wide, with the loading
    // indicator; the passage comes from the service and takes its place.
    void popoverLoadsFromTheService_data() { addScaleRows(); }
    void popoverLoadsFromTheService()
    {
        QFETCH(qreal, scale);
        FakeService service;
        Locator where;
        where.page = 12;
        where.startSeconds = 75.9;
        PassageView stored = passageView(QStringLiteral("p 1"), QStringLiteral("Entrevista com a coordenadora"), where,
            QStringLiteral("A cooperativa começou com doze famílias e hoje reúne mais de trezentas."));
        stored.sourceKind = SourceKind::youtube;
        const QByteArray json = ContractCoding::encoder().encode(stored);
        FakeResponse slow;
        slow.header("Content-Type", "application/json");
        slow.chunks = { json.left(20), json.mid(20) };
        slow.chunkDelayMs = 400;
        service.route("GET", "/api/v1/passages/p%201", slow);
        const ServiceClient client(ServiceConfiguration { service.url(QStringLiteral("/api")), QStringLiteral("t") });

        Page page(scale, QSizeF(640, 220));
        CitationChip* chip = page.place(
            Citation { 2, stored.id }, [client](QString id) { return fetchPassage(client, std::move(id)); },
            QPoint(qRound(250 * scale), 20));
        page.show();
        QVERIFY(service.waitForRequests(1));

        click(chip);
        PassagePopover* popover = chip->popover();
        QVERIFY(popover && popover->isVisible());
        QCOMPARE(popover->width(), qRound(380 * page.scale()));
        QCOMPARE(popover->y(), chip->mapToGlobal(QPoint(0, chip->height())).y());
        const int chipCentre = chip->mapToGlobal(chip->rect().center()).x();
        QVERIFY(std::abs(popover->geometry().center().x() - chipCentre) <= 1);
        QWidget* loading = popover->findChild<QWidget*>(QStringLiteral("passageLoading"));
        QVERIFY(loading && loading->isVisible());
        QVERIFY(!popover->findChild<QTextEdit*>());
        grabPopover(popover, QStringLiteral("passage-popover-loading-") + scaleName(scale));

        QTRY_VERIFY(popover->findChild<QTextEdit*>());
        QVERIFY(popover->findChild<QTextEdit*>()->isVisible());
        QCOMPARE(chip->popover(), popover);
        QVERIFY(!popover->findChild<QWidget*>(QStringLiteral("passageLoading")));
        QCOMPARE(popover->findChild<QTextEdit*>()->toPlainText(), stored.text);
        QCOMPARE(popover->width(), qRound(380 * page.scale()));
        QCOMPARE(popover->y(), chip->mapToGlobal(QPoint(0, chip->height())).y());
        QCOMPARE(chip->label(), QStringLiteral("página 12 · 1:15"));
        QCOMPARE(service.requestCount(), 1);
        const QImage image = grabPopover(popover, QStringLiteral("passage-popover-loaded-") + scaleName(scale));
        grabOnPage(page.paper, popover, QStringLiteral("passage-popover-on-page-") + scaleName(scale));
        QVERIFY(arrowPointsAt(image, popover, QRect(chip->mapToGlobal(QPoint(0, 0)), chip->size())));
    }

    // A click opens the popover, a second click leaves that one open, Escape
    // closes it, and a click outside the capsule opens nothing.
    void clicks()
    {
        PassageDesk desk;
        desk.known.insert(QStringLiteral("p"), passageView(QStringLiteral("p"), QStringLiteral("Livro"), onPage(2)));
        Page page(1, QSizeF(600, 500));
        CitationChip* chip = page.place(Citation { 1, QStringLiteral("p") }, desk.loader(), QPoint(30, 30));
        page.show();
        QTRY_VERIFY(chip->passage());

        click(chip, QPoint(1, 1));
        QVERIFY(!chip->popover());

        click(chip);
        QPointer<PassagePopover> popover = chip->popover();
        QVERIFY(popover && popover->isVisible());
        QVERIFY(popover->findChild<QTextEdit*>());
        click(chip);
        QVERIFY(popover && popover->isVisible());
        QCOMPARE(chip->popover(), popover.data());

        QTest::keyClick(popover, Qt::Key_Escape);
        QTRY_VERIFY(!popover);
        QVERIFY(!chip->popover());

        // Reopened, it shows the loaded passage at once.
        click(chip);
        QVERIFY(chip->popover() && chip->popover()->findChild<QTextEdit*>());
        // A click elsewhere on the page closes it.
        click(page.paper, QPoint(500, 400));
        QTRY_VERIFY(!chip->popover());
    }

    // From the keyboard: Return on a chip opens its popover with the passage
    // holding the focus, which a screen reader reads as it gets it (the
    // source and the place as its name, the passage as its description),
    // also when the passage arrives after the popover opened. Tab and
    // Shift+Tab leave the popover for the stop after or before the chip;
    // Escape goes back to the chip.
    void keysReadThePassage()
    {
        PassageDesk desk;
        desk.known.insert(u"p"_s, passageView(u"p"_s, u"Livro"_s, onPage(2), u"O rio subiu em março."_s));
        desk.known.insert(u"q"_s, passageView(u"q"_s, u"Diário"_s, onPage(7), u"A ponte caiu."_s));
        Page page(1, QSizeF(600, 500));
        auto* column = new QVBoxLayout(page.paper);
        auto* first = new CitationChip(Citation { 1, u"p"_s }, desk.loader(), page.paper);
        auto* second = new CitationChip(Citation { 2, u"q"_s }, desk.loader(), page.paper);
        column->addWidget(first, 0, Qt::AlignLeft);
        column->addWidget(second, 0, Qt::AlignLeft);
        column->addStretch();
        page.show();
        page.canvas.activateWindow();
        QVERIFY(holdsTheKeyboard(&page.canvas));
        QTRY_VERIFY(first->passage() && second->passage());
        AccessibilityEvents heard;
        if (QTest::currentTestFailed())
            return;

        // A popover open as the window system sees it: what it says of the
        // popover's window (shown, activated) has come in before the next key,
        // as it has for a user; on a busy machine, keys sent at once would
        // close the popover before its activation came in, which would then
        // take the activity away from the page.
        const auto opened = [](const CitationChip* chip) {
            QWidget* popover = chip->popover();
            return QTest::qWaitFor([&] { return madeAndShown(popover = chip->popover()); })
                && QTest::qWaitForWindowExposed(popover);
        };
        first->setFocus(Qt::TabFocusReason);
        QTest::keyClick(first, Qt::Key_Return);
        QVERIFY2(opened(first), "the first chip's popover did not show");
        auto* text = qobject_cast<QTextEdit*>(QApplication::focusWidget());
        QVERIFY(text && first->popover()->isAncestorOf(text));
        QCOMPARE(heard.of(QAccessible::Focus).size(), 1);
        const AccessibilityEvents::Event focused = heard.of(QAccessible::Focus).first();
        QCOMPARE(focused.object.data(), text);
        QCOMPARE(focused.name, u"Livro · página 2"_s);
        QCOMPARE(focused.description, u"O rio subiu em março."_s);

        // Tab: out to the next chip; Shift+Tab from its popover: back. The
        // page's window holds the keyboard for that stop the moment the
        // popover closes; the window system hands the window its activity
        // back a moment later (on a busy machine, some moments), and with it
        // the keyboard.
        const auto focusReturnsTo = [&page](QWidget* stop) {
            QCOMPARE(page.canvas.focusWidget(), stop);
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), stop, 10000);
        };
        QTest::keyClick(text, Qt::Key_Tab);
        QTRY_VERIFY(!first->popover());
        focusReturnsTo(second);
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(second, Qt::Key_Return);
        QVERIFY2(opened(second), "the second chip's popover did not show");
        QTRY_VERIFY(second->popover()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTRY_VERIFY(!second->popover());
        focusReturnsTo(first);
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(first, Qt::Key_Return);
        QVERIFY2(opened(first), "the first chip's popover did not show again");
        QTRY_VERIFY(first->popover()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!first->popover());
        focusReturnsTo(first);
        if (QTest::currentTestFailed())
            return;

        // A passage on its way: read when it arrives.
        desk.holding = true;
        auto* third = new CitationChip(Citation { 3, u"p"_s }, desk.loader(), page.paper);
        column->insertWidget(2, third, 0, Qt::AlignLeft);
        QTRY_COMPARE(desk.asked.size(), 3);
        heard.clear();
        third->setFocus(Qt::TabFocusReason);
        QTest::keyClick(third, Qt::Key_Return);
        QVERIFY2(opened(third), "the third chip's popover did not show");
        QVERIFY(!third->popover()->findChild<QTextEdit*>());
        heard.clear();
        desk.answer(2);
        QTRY_VERIFY(third->popover()->findChild<QTextEdit*>());
        QTRY_COMPARE(QApplication::focusWidget(), third->popover()->findChild<QTextEdit*>());
        QCOMPARE(heard.of(QAccessible::Focus).size(), 1);
        QCOMPARE(heard.of(QAccessible::Focus).first().description, u"O rio subiu em março."_s);
    }

    // Below the chip while the screen has room, above it otherwise; always
    // inside the screen, with its arrow over the chip.
    void placement_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("below");
        QTest::newRow("room-below") << QStringLiteral("top-left") << true;
        QTest::newRow("at-the-bottom") << QStringLiteral("bottom") << false;
        QTest::newRow("at-the-right-edge") << QStringLiteral("right") << true;
        QTest::newRow("at-the-left-edge") << QStringLiteral("left") << true;
    }
    void placement()
    {
        QFETCH(QString, where);
        QFETCH(bool, below);
        PassageDesk desk;
        desk.known.insert(QStringLiteral("p"), passageView(QStringLiteral("p"), QStringLiteral("Livro"), onPage(2)));
        Page page(1, QSizeF(300, 100));
        CitationChip* chip = page.place(Citation { 1, QStringLiteral("p") }, desk.loader(), QPoint(150, 20));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        if (where == QStringLiteral("bottom"))
            page.canvas.move(screen.left() + 100, screen.bottom() - 60);
        else if (where == QStringLiteral("right"))
            page.canvas.move(screen.right() - 230, screen.top() + 100);
        else if (where == QStringLiteral("left"))
            page.canvas.move(screen.left() - 140, screen.top() + 100);
        else
            page.canvas.move(screen.left() + 100, screen.top() + 100);
        page.show();
        PassagePopover* popover = openLoaded(chip);
        QVERIFY(popover);

        const QRect anchor(chip->mapToGlobal(QPoint(0, 0)), chip->size());
        const QRect shown = popover->geometry();
        QCOMPARE(popover->opensBelow(), below);
        if (below)
            QCOMPARE(shown.top(), anchor.bottom() + 1);
        else
            QCOMPARE(shown.bottom(), anchor.top() - 1);
        QVERIFY(shown.left() >= screen.left() && shown.right() <= screen.right());
        // No compositor blends windows here: the corners are cut by a mask
        // instead of a translucency that would show them black. The mask
        // keeps the body and the arrow's tip (drawn below through it).
        QVERIFY(!popover->isTranslucent());
        QVERIFY(!popover->testAttribute(Qt::WA_TranslucentBackground));
        const QRegion kept = popover->mask();
        for (const QPoint corner : { QPoint(0, 0), QPoint(shown.width() - 1, 0), QPoint(0, shown.height() - 1),
                 QPoint(shown.width() - 1, shown.height() - 1) })
            QVERIFY2(!kept.contains(corner),
                qPrintable(QStringLiteral("corner %1,%2 kept").arg(corner.x()).arg(corner.y())));
        QVERIFY(kept.contains(popover->rect().center()));
        const QImage image
            = grabPopover(popover, QStringLiteral("passage-popover-") + QLatin1String(QTest::currentDataTag()));
        QVERIFY(arrowPointsAt(image, popover, anchor));
    }

    // The popover's content: the note only for a synthesised passage, texts
    // shown as written, and a long text scrolling inside 260 units.
    void popoverContent_data()
    {
        QTest::addColumn<bool>("derived");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("scrolls");
        const QString sentence = QStringLiteral("Uma frase do trecho com algumas palavras a mais. ");
        QTest::newRow("plain") << false << QStringLiteral("Caderno de campo") << QStringLiteral("Resumo") << sentence
                               << false;
        QTest::newRow("derived") << true << QStringLiteral("Conversa de 3 de maio") << QString() << sentence << false;
        QTest::newRow("markup-shown-as-written")
            << false << QStringLiteral("<b>x</b>") << QStringLiteral("<i>y</i>") << QStringLiteral("<b>x</b>") << false;
        QTest::newRow("long-text-scrolls")
            << false << QStringLiteral("Tese") << QStringLiteral("Capítulo 2") << sentence.repeated(40) << true;
    }
    void popoverContent()
    {
        QFETCH(bool, derived);
        QFETCH(QString, title);
        QFETCH(QString, section);
        QFETCH(QString, text);
        QFETCH(bool, scrolls);
        Locator where;
        if (!section.isEmpty())
            where.section = section;
        PassageView view = passageView(QStringLiteral("p"), title, where, text);
        view.derived = derived;
        view.sourceKind = derived ? SourceKind::conversation : SourceKind::text;
        PassageDesk desk;
        desk.known.insert(view.id, view);
        Page page(1, QSizeF(600, 200));
        CitationChip* chip = page.place(Citation { 3, view.id }, desk.loader(), QPoint(40, 20));
        page.show();
        PassagePopover* popover = openLoaded(chip);
        QVERIFY(popover);

        QStringList labels;
        for (QLabel* label : popover->findChildren<QLabel*>()) {
            labels.append(label->text());
            // A label shown as written is as wide as its text in its face:
            // rich text would have swallowed the tags.
            const QFontMetrics metrics(label->font());
            QVERIFY2(label->sizeHint().width() >= metrics.horizontalAdvance(label->text()), qPrintable(label->text()));
        }
        QVERIFY(labels.contains(title));
        QVERIFY(labels.contains(section.isEmpty() ? QStringLiteral("trecho") : section));
        QCOMPARE(labels.contains(QStringLiteral("Síntese de conversa, sem fonte original")), derived);
        QCOMPARE(labels.size(), derived ? 3 : 2);

        auto* body = popover->findChild<QTextEdit*>();
        QVERIFY(body);
        QCOMPARE(body->toPlainText(), text);
        QVERIFY(body->isReadOnly());
        QVERIFY(body->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(popover->width(), 380);
        const QScrollBar* bar = body->verticalScrollBar();
        QCOMPARE(bar->maximum() > 0, scrolls);
        if (scrolls)
            QCOMPARE(body->height(), 260);
        else
            QVERIFY(body->height() < 260);
        if (derived)
            grabPopover(popover, QStringLiteral("passage-popover-derived-1.00"));
        if (scrolls)
            grabPopover(popover, QStringLiteral("passage-popover-long-1.00"));
    }

    // The source badge in the popover's header is drawn, not an element of
    // its own: nothing a screen reader finds lies where it stands.
    void badgeIsHiddenFromAccessibility()
    {
        PassageDesk desk;
        desk.known.insert(QStringLiteral("p"), passageView(QStringLiteral("p"), QStringLiteral("Livro"), onPage(9)));
        Page page(1, QSizeF(600, 200));
        CitationChip* chip = page.place(Citation { 1, QStringLiteral("p") }, desk.loader(), QPoint(40, 20));
        page.show();
        PassagePopover* popover = openLoaded(chip);
        QVERIFY(popover);

        QLabel* title = nullptr;
        for (QLabel* label : popover->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Livro"))
                title = label;
        }
        QVERIFY(title);
        // The title stands 8 units right of the 26-unit badge, inside the
        // 16-unit inset.
        QCOMPARE(title->mapTo(popover, QPoint(0, 0)).x(), 16 + 26 + 8);
        // The strip left of the title, where the badge stands.
        const QPoint titleTopLeft = title->mapToGlobal(QPoint(0, 0));
        const QRect strip(QPoint(popover->mapToGlobal(QPoint(0, 0)).x(), titleTopLeft.y() - 10),
            QPoint(titleTopLeft.x() - 1, titleTopLeft.y() + 40));
        QList<QAccessibleInterface*> pending { QAccessible::queryAccessibleInterface(popover) };
        int seen = 0;
        while (!pending.isEmpty()) {
            QAccessibleInterface* element = pending.takeFirst();
            ++seen;
            for (int i = 0; i < element->childCount(); ++i)
                pending.append(element->child(i));
            if (element->object() == popover)
                continue;
            QVERIFY2(element->rect().isEmpty() || !strip.contains(element->rect()),
                qPrintable(QStringLiteral("an element at the badge: %1").arg(element->text(QAccessible::Name))));
            QVERIFY(!element->text(QAccessible::Name).contains(QStringLiteral("PDF")));
        }
        QVERIFY(seen > 2);
    }

    // Grabs for review: a row of chips before and after their passages
    // arrive, in a flow that wraps, at two scales.
    void chipGrabs_data() { addScaleRows(); }
    void chipGrabs()
    {
        QFETCH(qreal, scale);
        PassageDesk desk;
        desk.holding = true;
        Locator interview;
        interview.startSeconds = 754;
        Locator report;
        report.page = 3;
        report.section = QStringLiteral("Resumo");
        Locator turn;
        turn.messageId = QStringLiteral("m1");
        desk.known.insert(
            QStringLiteral("a"), passageView(QStringLiteral("a"), QStringLiteral("Relatório"), onPage(12)));
        desk.known.insert(
            QStringLiteral("b"), passageView(QStringLiteral("b"), QStringLiteral("Entrevista"), interview));
        desk.known.insert(QStringLiteral("c"), passageView(QStringLiteral("c"), QStringLiteral("Ata"), report));
        desk.known.insert(QStringLiteral("d"), passageView(QStringLiteral("d"), QStringLiteral("Notas soltas")));
        desk.known.insert(QStringLiteral("e"), passageView(QStringLiteral("e"), QStringLiteral("Conversa"), turn));
        Locator longSection;
        longSection.section = QStringLiteral("Um capítulo de título muito comprido que não cabe inteiro no botão");
        desk.known.insert(QStringLiteral("f"), passageView(QStringLiteral("f"), QStringLiteral("Tese"), longSection));
        // "g" cannot be had.

        Page page(scale, QSizeF(420, 150));
        auto* flow = new FlowLayout(page.paper);
        flow->setContentsMargins(QMargins(8, 8, 8, 8) * page.scale());
        const QStringList ids { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
            QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g") };
        QList<CitationChip*> chips;
        for (int i = 0; i < ids.size(); ++i) {
            chips.append(new CitationChip(Citation { i == 5 ? 128 : i + 1, ids[i] }, desk.loader(), page.paper));
            flow->addWidget(chips.last());
        }
        page.show();
        QTRY_COMPARE(desk.asked.size(), ids.size());
        const QImage unloaded
            = ReviewGrab::grab(page.paper, QStringLiteral("citation-chips-unloaded-") + scaleName(scale));
        for (int ticket = 0; ticket < ids.size(); ++ticket)
            desk.answer(ticket);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const QImage loaded = ReviewGrab::grab(page.paper, QStringLiteral("citation-chips-loaded-") + scaleName(scale));

        // Every chip stands inside the page and the chips do not overlap.
        const QRect paper = page.paper->rect();
        for (int i = 0; i < chips.size(); ++i) {
            QVERIFY(paper.contains(chips[i]->geometry()));
            for (int j = i + 1; j < chips.size(); ++j)
                QVERIFY(!chips[i]->geometry().intersects(chips[j]->geometry()));
        }
        // The number's capsule is the accent washed over the page.
        const QRect first = chips.first()->geometry();
        const QColor wash
            = ReviewGrab::mean(loaded, QRect(first.left() + qRound(4 * page.scale()), first.center().y() - 1, 1, 3));
        QVERIFY2(ReviewGrab::distance(wash, ReviewGrab::blend(Theme::accent, Theme::background, 0.14)) <= 6,
            qPrintable(wash.name()));
        QVERIFY(unloaded != loaded);
        // The chip whose passage cannot be had says so, in the failure
        // colour where the others' words are dimmed.
        const CitationChip* failed = chips.last();
        QCOMPARE(failed->label(), u"trecho indisponível"_s);
        const auto inked = [&](const CitationChip* chip, const QColor& colour) {
            const QRect words = chip->geometry().adjusted(chip->width() / 3, 0, 0, 0);
            for (int y = words.top(); y <= words.bottom(); ++y) {
                for (int x = words.left(); x <= words.right(); ++x) {
                    if (ReviewGrab::distance(loaded.pixelColor(x, y), colour) <= 30)
                        return true;
                }
            }
            return false;
        };
        QVERIFY(inked(failed, Theme::failure));
        QVERIFY(!inked(chips.first(), Theme::failure));
    }
};

QTEST_MAIN(CitationChipTest)
#include "CitationChipTest.moc"
