/*
 * Opens the main window with two sources, one conversation and one production, at two window
 * sizes, and writes grabs of it for review as clicks move it between tabs. The test makes no
 * comparisons of its own. initTestCase registers the bundled fonts and sets a Brazilian Portuguese
 * default locale before any window exists, so the lists' dates are written in its words.
 */
#include "MainWindowFixture.h"
#include "Views/NotebookPicker.h"
#include "Views/PageTools.h"
#include "Views/PaperPages.h"
#include "Views/RecorderFace.h"

using namespace MainWindowFixture;

class RootViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        BundledFonts::registerFonts();
        // A Brazilian user's desktop: dates in the lists are told in its words.
        QLocale::setDefault(QLocale(u"pt_BR"_s));
    }

    void pagesForReview_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1296") << reviewSize;
        QTest::newRow("1120") << smallestSize;
    }
    void pagesForReview()
    {
        QFETCH(QSize, size);
        Window w;
        w.sources = { source(u"s-1"_s, SourceStatus::ready), source(u"s-2"_s, SourceStatus::processing) };
        w.sources[0].passageCount = 12;
        w.conversations = { conversation(u"c-1"_s) };
        w.addProduction(titled(u"p-1"_s, u"Mesa redonda sobre o rio"_s));
        w.open();
        RootView& root = w.show(size, ReporterTab::sources);
        // The width goes into every grab's name so that the second data row does not overwrite the
        // first row's files.
        const QString suffix = QString::number(size.width());
        ReviewGrab::grabOnScreen(&root, u"main-window-fontes-"_s + suffix);
        w.click(w.centreOf(QRectF(960 + 366, 80, 179, 47)));
        settle();
        ReviewGrab::grabOnScreen(&root, u"main-window-producoes-"_s + suffix);
        w.click(w.centreOf(QRectF(960 + 183, 80, 179, 47)));
        settle(300);
        ReviewGrab::grabOnScreen(&root, u"main-window-roteiro-"_s + suffix);
    }
};

QTEST_MAIN(RootViewTest)
#include "RootViewTest.moc"
