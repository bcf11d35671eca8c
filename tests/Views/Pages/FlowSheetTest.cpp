#include "Models/NotebookFiles.h"
#include "Views/Pages/ActionsButton.h"
#include "Views/Pages/FlowSheet.h"
#include "Views/Pages/NotebookPaneFixture.h"
#include "Views/Pages/ProductionView.h"
#include "Views/Shared/MadeAndShown.h"
#include "Views/Shared/Spinner.h"
#include "Views/Shared/VisibleFocus.h"
#include "Views/Styles/ReporterButtonStyle.h"
#include "Views/Styles/ReporterCapStyle.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>

using namespace NotebookPaneFixture;
using Kind = FlowSheet::Kind;

namespace {

const QString kept = u" Fica também no caderno salvo, em missoes/ e producoes/."_s;

// A diagram as the service draws it: boxes joined by arrows, `width` by
// `height` points.
QByteArray diagram(int boxes, int width = 900, int height = 520)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + QByteArray::number(width)
        + "pt\" height=\"" + QByteArray::number(height) + "pt\" viewBox=\"0 0 " + QByteArray::number(width) + " "
        + QByteArray::number(height) + "\"><rect width=\"" + QByteArray::number(width) + "\" height=\"" + QByteArray::number(height)
        + "\" fill=\"#ffffff\"/>";
    for (int i = 0; i < boxes; ++i) {
        const QByteArray x = QByteArray::number(40 + i * 170);
        svg += "<rect x=\"" + x + "\" y=\"200\" width=\"130\" height=\"60\" rx=\"8\" fill=\"#e7e1d4\" stroke=\"#315e87\""
            " stroke-width=\"2\"/><text x=\"" + QByteArray::number(55 + i * 170)
            + "\" y=\"236\" font-family=\"sans-serif\" font-size=\"16\" fill=\"#242521\">agente " + QByteArray::number(i + 1)
            + "</text>";
        if (i > 0)
            svg += "<line x1=\"" + QByteArray::number(i * 170 + 10) + "\" y1=\"230\" x2=\"" + x
                + "\" y2=\"230\" stroke=\"#242521\" stroke-width=\"2\"/>";
    }
    return svg + "</svg>";
}

// A diagram of a few kilobytes whose boxes are references to references:
// four levels of sixty copies, millions of boxes once expanded.
QByteArray fannedOut()
{
    QByteArray groups = "<defs><g id=\"l0\"><rect width=\"4\" height=\"4\" fill=\"#315e87\"/></g>";
    for (int level = 1; level <= 4; ++level) {
        groups += "<g id=\"l" + QByteArray::number(level) + "\">";
        for (int copy = 0; copy < 60; ++copy)
            groups += "<use xlink:href=\"#l" + QByteArray::number(level - 1) + "\" x=\"1\"/>";
        groups += "</g>";
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"900\" "
           "height=\"520\">"
        + groups + "</defs><use xlink:href=\"#l4\"/></svg>";
}

FakeResponse svg(const QByteArray& bytes)
{
    return FakeResponse::text(200, bytes, "image/svg+xml");
}

const QByteArray pathFile = "/v1/productions/p-1/path.svg";
const QByteArray flowFile = "/v1/productions/p-1/flow.svg";

} // namespace

// The mission-flow sheet opened from the script page: each diagram asked
// once, when first chosen; what is not a drawable diagram within the caps
// shown as the failure; a request left behind by a quick switch setting no
// error.
class FlowSheetTest : public QObject {
    Q_OBJECT

    // The script page of "p-1" and its sheet, opened from the actions.
    FlowSheet* openSheet(Pane& f)
    {
        f.productions = { production(u"p-1"_s) };
        f.details.insert(u"p-1"_s, detail(u"p-1"_s, u"Conversa"_s));
        f.open();
        NotebookView& view = f.show();
        auto* page = qobject_cast<ProductionView*>(view.pageView());
        if (!QTest::qWaitFor([page] { return page->shown() == ProductionView::Shown::script; }))
            return nullptr;
        PaneTesting::click(page->actions());
        if (!choose(page->actions()->menu(), u"Ver fluxo da missão"_s))
            return nullptr;
        if (!QTest::qWaitFor([page] { return madeAndShown(page->flowSheet()); }))
            return nullptr;
        return page->flowSheet();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(ReviewGrab::bundleFile(u"Icons/spinner.svg"_s)),
            "the build tree's bundle has no icons: build the target zozodadi_resources");
        BundledFonts::registerFonts();
    }

    void kinds()
    {
        QCOMPARE(FlowSheet::kind(u"Caminho"_s), std::optional(Kind::path));
        QCOMPARE(FlowSheet::kind(u"Decisões"_s), std::optional(Kind::decisions));
        QCOMPARE(FlowSheet::kind(u"caminho"_s), std::nullopt);
        QCOMPARE(FlowSheet::kind(u"Caminho "_s), std::nullopt);
        QCOMPARE(FlowSheet::file(Kind::path), u"path.svg"_s);
        QCOMPARE(FlowSheet::file(Kind::decisions), u"flow.svg"_s);
    }

    // Opening asks only for the path; "Decisões" asks for the flow; coming
    // back and forth asks nothing more. The chosen key is lit, the
    // explanation follows it, and Escape closes the sheet.
    void asksEachDiagramOnce()
    {
        Pane f;
        f.service.route("GET", pathFile, svg(diagram(5, 1400, 900)));
        f.service.route("GET", flowFile, svg(diagram(3)));
        FlowSheet* sheet = openSheet(f);
        QVERIFY(sheet);
        QVERIFY(sheet->isModal());
        QTRY_VERIFY(sheet->hasDiagram(Kind::path));
        QCOMPARE(f.count(u"GET "_s + QString::fromLatin1(pathFile)), 1);
        QCOMPARE(f.count(u"GET "_s + QString::fromLatin1(flowFile)), 0);
        QCOMPARE(sheet->shownContent(), sheet->area());
        QVERIFY(ReporterCapStyle::isLit(sheet->key(Kind::path)));
        QVERIFY(!ReporterCapStyle::isLit(sheet->key(Kind::decisions)));
        QCOMPARE(sheet->explanationText()->text(), FlowSheet::explanation(Kind::path) + kept);
        QVERIFY(!sheet->revealButton()->isVisible());
        QVERIFY(qobject_cast<ReporterButtonStyle*>(sheet->closeButton()->style()));
        // Larger than the area: it scrolls both ways, at its natural size.
        QCOMPARE(sheet->area()->widget()->size(), QSvgRenderer(diagram(5, 1400, 900)).defaultSize());
        QVERIFY(sheet->area()->horizontalScrollBar()->maximum() > 0);
        QVERIFY(sheet->area()->verticalScrollBar()->maximum() > 0);
        QCOMPARE(sheet->size(), QSize(1040, 760));
        QTRY_VERIFY(!sheet->diagramPicture().isNull());
        ReviewGrab::grab(sheet, u"pane-flow-sheet"_s);

        PaneTesting::click(sheet->key(Kind::decisions));
        QVERIFY(ReporterCapStyle::isLit(sheet->key(Kind::decisions)));
        QCOMPARE(sheet->explanationText()->text(), FlowSheet::explanation(Kind::decisions) + kept);
        QTRY_VERIFY(sheet->hasDiagram(Kind::decisions));
        QCOMPARE(f.count(u"GET "_s + QString::fromLatin1(flowFile)), 1);
        PaneTesting::click(sheet->key(Kind::path));
        PaneTesting::click(sheet->key(Kind::decisions));
        settle();
        QCOMPARE(f.count(u"GET "_s + QString::fromLatin1(pathFile)), 1);
        QCOMPARE(f.count(u"GET "_s + QString::fromLatin1(flowFile)), 1);
        QVERIFY(!sheet->error());

        QPointer<FlowSheet> closing = sheet;
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!closing);
    }

    // A diagram larger than the area is a stop of the keyboard, named after
    // it for a screen reader and showing the focus edge clear round it,
    // whose arrows scroll it; one seen whole is no stop.
    void aDiagramThatScrollsIsANamedStop()
    {
        Pane f;
        f.service.route("GET", pathFile, svg(diagram(5, 1400, 900)));
        f.service.route("GET", flowFile, svg(diagram(2, 400, 300)));
        FlowSheet* sheet = openSheet(f);
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->hasDiagram(Kind::path));
        QScrollArea* area = sheet->area();
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        QCOMPARE(area->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(area);
        QCOMPARE(element->role(), QAccessible::Pane);
        QCOMPARE(element->text(QAccessible::Name), u"Diagrama: Caminho"_s);
        // Reached with Tab from the key before it.
        sheet->closeButton()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(sheet->closeButton()->hasFocus());
        for (int i = 0; i < 8 && !area->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(area->hasFocus());
        QTRY_VERIFY(!sheet->diagramPicture().isNull());
        const VisibleFocus::Grabs grabs = VisibleFocus::grabBoth(area);
        VisibleFocus::writeSheet({ VisibleFocus::pair(grabs) }, u"focus-flow-diagram"_s);
        const QString fault = VisibleFocus::fault(grabs);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const int top = area->verticalScrollBar()->value();
        QTest::keyClick(area, Qt::Key_Down);
        QVERIFY(area->verticalScrollBar()->value() > top);

        // The small one: seen whole, no stop, and named after it.
        PaneTesting::click(sheet->key(Kind::decisions));
        QTRY_VERIFY(sheet->hasDiagram(Kind::decisions));
        QTRY_COMPARE(area->focusPolicy(), Qt::NoFocus);
        QCOMPARE(element->text(QAccessible::Name), u"Diagrama: Decisões"_s);
        PaneTesting::click(sheet->key(Kind::path));
        QTRY_COMPARE(area->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    }

    // Bytes that are no diagram, one too large to draw, or one that names
    // a file of the computer, are not drawn; the other diagram still loads,
    // and shows although the error stays.
    void undrawableDiagrams_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not SVG") << QByteArray("<html><body>Erro interno</body></html>");
        QTest::newRow("drawn too large") << diagram(2, 40000, 300);
        QTest::newRow("more bytes than the cap")
            << diagram(2).replace("</svg>", "<!--" + QByteArray(5 * 1024 * 1024, 'x') + "--></svg>");
        QTest::newRow("a file of the computer")
            << diagram(1).replace("</svg>", "<image width=\"10\" height=\"10\" href=\"/etc/hostname\"/></svg>");
        QTest::newRow("references fanned out to millions of boxes") << fannedOut();
    }
    void undrawableDiagrams()
    {
        QFETCH(QByteArray, bytes);
        Pane f;
        f.service.route("GET", pathFile, svg(bytes));
        f.service.route("GET", flowFile, FakeResponse::held(svg(diagram(3))));
        FlowSheet* sheet = openSheet(f);
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->error(), std::optional(FlowSheet::undrawable));
        auto* text = qobject_cast<QLabel*>(sheet->shownContent());
        QVERIFY(text);
        QCOMPARE(text->text(), FlowSheet::undrawable);
        QCOMPARE(text->palette().color(QPalette::WindowText), Theme::failure);
        QVERIFY(!sheet->hasDiagram(Kind::path));

        // The other key shows the error until its diagram arrives.
        PaneTesting::click(sheet->key(Kind::decisions));
        QCOMPARE(sheet->shownContent(), text);
        QTRY_COMPARE(f.service.heldCount(), 1);
        QCOMPARE(f.service.releaseHeld(), 1);
        QTRY_COMPARE(sheet->shownContent(), sheet->area());
        QVERIFY(sheet->error());
        // The failed one is asked again when chosen anew.
        PaneTesting::click(sheet->key(Kind::path));
        QTRY_COMPARE(f.count(u"GET "_s + QString::fromLatin1(pathFile)), 2);
    }

    // The diagram is drawn into a picture of the area's pixels away from the
    // window's thread, once for each diagram and size: repaints and coming
    // back to a key draw nothing again, and painting copies the picture.
    void drawnOncePerDiagramAndSize()
    {
        Pane f;
        f.service.route("GET", pathFile, svg(diagram(3)));
        f.service.route("GET", flowFile, svg(diagram(2)));
        FlowSheet* sheet = openSheet(f);
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->hasDiagram(Kind::path));
        QWidget* area = sheet->area()->widget();
        QTRY_VERIFY(!sheet->diagramPicture().isNull());
        const QImage picture = sheet->diagramPicture();
        QCOMPARE(picture.size(), area->size() * area->devicePixelRatio());
        // Inside the first box, away from its words and edges, in the
        // diagram's own units.
        const QPointF inBox = QPointF(150, 250) * (area->width() / 900.0);
        QCOMPARE(picture.pixelColor((inBox * area->devicePixelRatio()).toPoint()), QColor(u"#e7e1d4"_s));
        for (int paint = 0; paint < 3; ++paint) {
            const QImage painted = area->grab().toImage();
            QCOMPARE(painted.pixelColor((inBox * area->devicePixelRatio()).toPoint()), QColor(u"#e7e1d4"_s));
        }
        QCOMPARE(sheet->diagramDrawings(), 1);

        PaneTesting::click(sheet->key(Kind::decisions));
        QTRY_VERIFY(sheet->hasDiagram(Kind::decisions));
        QTRY_VERIFY(!sheet->diagramPicture().isNull() && sheet->diagramPicture() != picture);
        QCOMPARE(sheet->diagramDrawings(), 2);
        PaneTesting::click(sheet->key(Kind::path));
        settle();
        QCOMPARE(sheet->diagramPicture(), picture);
        QCOMPARE(sheet->diagramDrawings(), 2);
    }

    // Switching keys while a diagram is on its way calls its request off,
    // and that sets no error.
    void fastSwitchingSetsNoError()
    {
        Pane f;
        f.service.route("GET", pathFile, QList { FakeResponse::stall(), svg(diagram(4)) });
        f.service.route("GET", flowFile, svg(diagram(3)));
        FlowSheet* sheet = openSheet(f);
        QVERIFY(sheet);
        QTRY_COMPARE(f.count(u"GET "_s + QString::fromLatin1(pathFile)), 1);
        PaneTesting::click(sheet->key(Kind::decisions));
        QTRY_VERIFY(sheet->hasDiagram(Kind::decisions));
        PaneTesting::click(sheet->key(Kind::path));
        QTRY_VERIFY(sheet->hasDiagram(Kind::path));
        QVERIFY(!sheet->error());
        QCOMPARE(f.count(u"GET "_s + QString::fromLatin1(pathFile)), 2);
    }

    // The service's refusal is shown as it words it; with the notebook's
    // package on the disk, the sheet offers to show it.
    void refusalAndPackage()
    {
        Pane f;
        QTemporaryDir package;
        f.stored.settings->setValue(NotebookFiles::key, QVariantMap { { notebookID, package.path() } });
        f.service.route("GET", pathFile, refusal(404, "Diagrama ainda não gerado"));
        FlowSheet* sheet = openSheet(f);
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->error(), std::optional(u"Diagrama ainda não gerado"_s));
        QVERIFY(sheet->revealButton()->isVisible());
        QCOMPARE(sheet->revealButton()->text(), u"Mostrar caderno no gerenciador de arquivos"_s);
        ReviewGrab::grab(sheet, u"pane-flow-sheet-refused"_s);
    }

    // Without a client nothing is asked and the spinner stays.
    void withoutAClient()
    {
        Pane f;
        f.tokens->write(QString());
        f.make();
        PaneTesting::Paper paper(QSize(400, 300));
        auto* sheet = new FlowSheet(f.environment(), u"p-1"_s, &paper);
        paper.show();
        sheet->open();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        settle();
        QVERIFY(qobject_cast<Spinner*>(sheet->shownContent()->findChild<Spinner*>()));
        QCOMPARE(f.service.requestCount(), 0);
        QVERIFY(!sheet->error());
    }
};

QTEST_MAIN(FlowSheetTest)
#include "FlowSheetTest.moc"
