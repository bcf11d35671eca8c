#include "Testing/StallWatch.h"
#include "Views/Chat/CitationChip.h"
#include "Views/Chat/ConversationView.h"
#include "Views/Chat/MessageList.h"
#include "Views/Chat/MessageRow.h"
#include "Views/Chat/PassagePopover.h"
#include "Views/Pages/NotebookView.h"
#include "Views/Pages/SourceDetailView.h"
#include "Views/Setup/ProductionForm.h"
#include "Views/Setup/ProductionTesting.h"
#include "Views/Shared/MadeAndShown.h"
#include "Views/Shared/OutsideText.h"
#include "Views/Shared/PaneLabels.h"
#include "Views/Window/MainWindowFixture.h"
#include "Views/Window/NotebookPicker.h"
#include "Views/Window/PageTools.h"
#include "Views/Window/PaperPages.h"
#include "Views/Window/PaperStatus.h"
#include "Views/Window/RecorderFace.h"

#include <QAbstractButton>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>
#include <QWindow>

using namespace MainWindowFixture;
using PaneTesting::cutIn;

namespace {

// A text as Qt shows it in a label: plain, or read as rich text by Qt's own
// guess; `beyondWords` when the rich reading holds more than words (a
// picture, a link, another face).
struct Reading {
    QString text;
    bool rich = false;
    bool beyondWords = false;
};

Reading readingOf(const QString& text, Qt::TextFormat format)
{
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return { text };
    QTextDocument document;
    document.setHtml(text);
    Reading reading { document.toPlainText(), true };
    const QTextCharFormat first = document.begin().charFormat();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat look = fragment.fragment().charFormat();
            if (look.isImageFormat() || look.isAnchor() || look.fontWeight() != first.fontWeight()
                || look.fontItalic() != first.fontItalic() || look.fontUnderline() != first.fontUnderline())
                reading.beyondWords = true;
        }
    }
    return reading;
}

Reading readingOf(const QLabel* label)
{
    return readingOf(label->text(), label->textFormat());
}

// What the tooltip of `widget` shows once it pops up: Qt's tooltip always
// guesses between plain and rich text, so it is shown and its label read.
Reading shownToolTip(QWidget* widget)
{
    const QPoint centre = widget->rect().center();
    QHelpEvent event(QEvent::ToolTip, centre, widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &event);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* tip = qobject_cast<QLabel*>(top);
        if (tip && tip->objectName() == u"qtooltip_label"_s && tip->isVisible())
            return readingOf(tip);
    }
    return {};
}

// The text a menu entry shows, as the style draws it: the part before the
// first tab (what follows goes to the shortcut column), "&&" drawn as "&"
// and any other "&" underlining the next character instead of showing.
QString shownInMenu(const QAction* action)
{
    const QString label = action->text().section(u'\t', 0, 0);
    QString shown;
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] != u'&') {
            shown += label[i];
        } else if (i + 1 < label.size() && label[i + 1] == u'&') {
            shown += u'&';
            ++i;
        }
    }
    return shown;
}

// Everything visible in `top` and under it that Qt reads otherwise than as
// written: labels and tooltips taken for markup, buttons that make a key of
// an "&" in their text.
QStringList misread(QWidget* top)
{
    QStringList found;
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* widget : widgets) {
        // Qt's own tooltip is read through the widget it belongs to.
        if (!widget->isVisible() || widget->windowType() == Qt::ToolTip)
            continue;
        const QString where = QString::fromLatin1(widget->metaObject()->className());
        if (auto* label = qobject_cast<QLabel*>(widget); label && readingOf(label).rich)
            found << where + u" reads as markup: "_s + label->text().left(80);
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (button && !button->shortcut().isEmpty() && button->shortcut() == QKeySequence::mnemonic(button->text()))
            found << where + u" makes a key of: "_s + button->text().left(80);
        if (!widget->toolTip().isEmpty() && shownToolTip(widget).beyondWords)
            found << where + u" tooltip reads as markup: "_s + widget->toolTip().left(80);
    }
    QToolTip::hideText();
    return found;
}

// The height of the text a widget paints right of `left`: the rows with any
// pixel unlike the ground of its top-left corner.
int inkHeight(QWidget* widget, int left)
{
    const QImage image = widget->grab().toImage();
    const QColor ground = image.pixelColor(image.width() - 1, 0);
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = left; x < image.width(); ++x) {
            if (ReviewGrab::distance(image.pixelColor(x, y), ground) > 40) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

template <class T> T* shown(QWidget* root)
{
    for (T* found : root->findChildren<T*>())
        if (found->isVisible())
            return found;
    return nullptr;
}

// A file name made of `title`: only "/" cannot stand in one.
QString fileNameOf(const QString& title)
{
    return QString(title).replace(u'/', u'-');
}

} // namespace

#define NOTHING_MISREAD(top)                                                                                           \
    do {                                                                                                               \
        const QStringList found = misread(top);                                                                        \
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));                                                      \
    } while (false)

// One table of hostile titles, each given to the notebook, a source (its
// title and origin), a conversation, a production, a cited passage, a
// mission step, a file message and an export failure, and read in every
// place the main window shows them, as Qt renders them: never as markup,
// never an "&" made a key, one line where the place has one line.
class OutsideTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        BundledFonts::registerFonts();
        QLocale::setDefault(QLocale(u"pt_BR"_s));
    }

    void titles_data()
    {
        QTest::addColumn<QString>("title");
        // The title on one line, as one-line places show it whole.
        QTest::addColumn<QString>("line");
        // Whether a menu cuts it.
        QTest::addColumn<bool>("cut");
        QTest::newRow("markup") << u"<b>Negrito</b> e <i>itálico</i>"_s << u"<b>Negrito</b> e <i>itálico</i>"_s
                                << false;
        const QString picture = u"<img src=\"file:///etc/hostname\" width=\"400\"> Ata"_s;
        QTest::newRow("an image tag") << picture << picture << false;
        QTest::newRow("an escaped bracket") << u"a &lt; b"_s << u"a &lt; b"_s << false;
        QTest::newRow("an ampersand") << u"P&D pesquisa"_s << u"P&D pesquisa"_s << false;
        QTest::newRow("a tab") << u"Plano\tsecreto de pesquisa"_s << u"Plano secreto de pesquisa"_s << false;
        QTest::newRow("a line break") << u"Primeira linha\nsegunda linha"_s << u"Primeira linha segunda linha"_s
                                      << false;
        QTest::newRow("an unsaved mark") << u"Rascunho [*] final"_s << u"Rascunho [*] final"_s << false;
        // Longer than the alert's narrowest text column.
        QTest::newRow("a long question") << u"Leituras sobre compostagem"_s << u"Leituras sobre compostagem"_s
                                         << false;
        QTest::newRow("a question to wrap")
            << u"Leituras sobre compostagem doméstica, minhocários, biodigestores e o ciclo do nitrogênio no quintal de casa e na horta comunitária"_s
            << u"Leituras sobre compostagem doméstica, minhocários, biodigestores e o ciclo do nitrogênio no quintal de casa e na horta comunitária"_s << true;
        QString long_;
        while (long_.size() < 3000)
            long_ += u"Relatório anual das margens do rio "_s;
        long_.truncate(3000);
        QTest::newRow("3 000 characters") << long_ << long_ << true;
    }
    void titles()
    {
        QFETCH(QString, title);
        QFETCH(QString, line);
        QFETCH(bool, cut);

        Window w;
        w.book = notebook(notebookID, title);
        w.others = { notebook(u"nb-2"_s, u"Outro caderno"_s) };
        Source read = source(u"s-1"_s, SourceStatus::processing);
        read.title = title;
        read.origin = title;
        w.sources = { read };
        Conversation talk = conversation(u"c-1"_s);
        talk.title = title;
        w.conversations = { talk };
        Message answered = message(u"m-2"_s, u"c-1"_s, MessageRole::assistant);
        answered.text = u"Veja [1][2]."_s;
        answered.citations = { Citation { 1, u"t-1"_s }, Citation { 2, u"t-2"_s } };
        w.service.route(
            "GET", "/v1/conversations/c-1/messages", answer(QList { message(u"m-1"_s, u"c-1"_s), answered }));
        PassageView cited = passageView(u"t-1"_s);
        cited.sourceTitle = title;
        cited.locator.page = 3;
        w.service.route("GET", "/v1/passages/t-1", answer(cited));
        // A passage that names no place in its source: its chip says the
        // source's title.
        PassageView anywhere = passageView(u"t-2"_s);
        anywhere.sourceTitle = title;
        w.service.route("GET", "/v1/passages/t-2", answer(anywhere));
        w.open();
        RootView& root = w.show();

        // ROTEIRO with no production: the welcome, headed by the notebook.
        QCOMPARE(root.paper()->shown(), PaperPages::Shown::welcome);
        QLabel* heading = root.paper()->welcomeHeading();
        QCOMPARE(heading->text(), title);
        QCOMPARE(heading->textFormat(), Qt::PlainText);
        NOTHING_MISREAD(&root);

        // The lists: each row says the title and takes no key from it.
        w.click(root.pageKeys()[int(ReporterTab::sources)]);
        QTRY_COMPARE(root.paper()->shown(), PaperPages::Shown::lists);
        int rows = 0;
        for (QAbstractButton* row : root.findChildren<QAbstractButton*>())
            rows += row->isVisible() && row->accessibleName() == title;
        QCOMPARE(rows, 2);
        NOTHING_MISREAD(&root);

        // The source: its description line on one line, whole in its
        // tooltip.
        w.session().setFocus(NotebookFocus::source(u"s-1"_s));
        SourceDetailView* detail = nullptr;
        QTRY_VERIFY((detail = shown<SourceDetailView>(&root)));
        ElidedLabel* meta = detail->descriptionLine();
        QCOMPARE(meta->textFormat(), Qt::PlainText);
        QVERIFY2(!meta->text().contains(u'\n') && !meta->text().contains(u'\t'), qPrintable(meta->text()));
        QCOMPARE(shownToolTip(meta).text, u"PDF · "_s + title);
        NOTHING_MISREAD(&root);

        // The conversation: its title on one line in the header; the chip
        // of the cited passage, whole in its tooltip; the passage's popover.
        w.session().setFocus(NotebookFocus::conversation(u"c-1"_s));
        const auto chipOf = [&root](qint64 n) -> CitationChip* {
            for (CitationChip* chip : root.findChildren<CitationChip*>())
                if (chip->isVisible() && chip->citation().n == n && chip->passage())
                    return chip;
            return nullptr;
        };
        QTRY_VERIFY(chipOf(1) && chipOf(2));
        CitationChip* chip = chipOf(1);
        QCOMPARE(shownToolTip(chip).text, title + u" · página 3"_s);
        QCOMPARE(shownToolTip(chipOf(2)).text, title);
        QVERIFY2(
            !chipOf(2)->label().contains(u'\n') && !chipOf(2)->label().contains(u'\t'), qPrintable(chipOf(2)->label()));
        QLabel* headerTitle = nullptr;
        for (QLabel* label : shown<ConversationView>(&root)->findChildren<QLabel*>())
            if (label->isVisible() && label->accessibleName() == title)
                headerTitle = label;
        QVERIFY(headerTitle);
        QCOMPARE(headerTitle->textFormat(), Qt::PlainText);
        QVERIFY(headerTitle->text() == line
            || (headerTitle->text().endsWith(u'…') && line.startsWith(headerTitle->text().chopped(1))));
        NOTHING_MISREAD(&root);
        ProductionTesting::click(chip);
        QTRY_VERIFY(chip->popover() && chip->popover()->isVisible());
        QLabel* popoverTitle = nullptr;
        for (QLabel* label : chip->popover()->findChildren<QLabel*>())
            if (line.startsWith(label->text().chopped(1)) && label->text().size() > 3)
                popoverTitle = label;
        QVERIFY(popoverTitle);
        QCOMPARE(popoverTitle->textFormat(), Qt::PlainText);
        QVERIFY(!popoverTitle->text().contains(u'\n'));
        NOTHING_MISREAD(chip->popover());
        chip->popover()->close();

        // A production: its row, its page and a failed export whose file is
        // named after it.
        ProductionDetail made = detailOf(titled(u"p-1"_s, title));
        w.addProduction(titled(u"p-1"_s, title), made);
        w.routeNotebook();
        Zozodadi::Testing::runTask(w.session().reloadProductions());
        w.click(root.pageKeys()[int(ReporterTab::productions)]);
        QTRY_COMPARE(root.paper()->shown(), PaperPages::Shown::productions);
        NOTHING_MISREAD(&root);
        w.session().setFocus(NotebookFocus::production(u"p-1"_s));
        QTRY_VERIFY(w.session().productionDetail());
        QTRY_COMPARE(root.paper()->shown(), PaperPages::Shown::production);
        NOTHING_MISREAD(&root);
        const QString file = fileNameOf(title).left(200) + u".md"_s;
        w.panels.saveAnswers = { u"/proc/"_s + file };
        w.click(root.tools()->exportButton());
        QVERIFY(choose(openMenu(), u"Roteiro com fontes (.md)…"_s));
        QTRY_VERIFY(root.exportAlert() && root.exportAlert()->isVisible());
        auto* explanation = root.exportAlert()->findChild<QLabel*>(u"qt_msgbox_informativelabel"_s);
        QVERIFY(explanation);
        QCOMPARE(explanation->textFormat(), Qt::PlainText);
        QVERIFY(explanation->text().contains(file));
        NOTHING_MISREAD(root.exportAlert());
        root.exportAlert()->close();
        QTRY_VERIFY(!root.exportAlert());

        // The file message: at most two lines on the status line, the
        // title's own breaks read as blanks; whole in its tooltip, and in an
        // alert where the line cuts it.
        QTemporaryDir folder;
        const QString package = folder.filePath(fileNameOf(title).left(200) + u".zozodadi"_s);
        QVERIFY(QDir().mkpath(package));
        Zozodadi::Testing::runTask(w.model->open({ package }));
        QVERIFY(w.model->fileMessage());
        PaperStatus* status = root.status();
        QTRY_VERIFY(status->fileMessageLabel()->isVisible());
        QCOMPARE(status->fileMessageLabel()->textFormat(), Qt::PlainText);
        const QString shown = status->fileMessageLabel()->text();
        QVERIFY(shown.count(u'\n') <= 1);
        QCOMPARE(shownToolTip(status->fileMessageLabel()).text, *w.model->fileMessage());
        if (shown.endsWith(u"…"_s)) {
            QTRY_VERIFY(status->wholeMessage() && status->wholeMessage()->isVisible());
            QCOMPARE(status->wholeMessage()->text(), *w.model->fileMessage());
        } else {
            // Whole: the same words, the line's breaks aside.
            static const QRegularExpression blanks(u"\\s+"_s);
            QCOMPARE(QString(shown).remove(blanks),
                Zozodadi::OutsideText::oneLine(*w.model->fileMessage()).remove(blanks));
        }
        NOTHING_MISREAD(&root);
        if (status->wholeMessage()) {
            status->wholeMessage()->close();
            QTRY_VERIFY(!status->wholeMessage());
        }

        // A mission whose step is worded as the title: one line on the
        // status line.
        w.service.route("POST", "/v1/notebooks/nb-1/missions", answer(job(u"job-m"_s)));
        JobEvent step = jobEvent(1, JobEventType::actionStarted, u"job-m"_s);
        step.summary = title;
        FakeResponse running = feed({ step });
        running.keepOpen = true;
        w.service.route("GET", "/v1/jobs/job-m/events", running);
        w.session().startMission(MissionCreate { .minutes = 5 });
        QTRY_COMPARE(status->shownLeading().text, title);
        QAbstractButton* mission = status->missionButton();
        QTRY_VERIFY(mission->isVisible());
        QVERIFY2(inkHeight(mission, mission->height())
                < QFontMetrics(Theme::text(PaperStatus::textSize * root.scale())).height() * 1.5,
            qPrintable(QString::number(inkHeight(mission, mission->height()))));
        NOTHING_MISREAD(&root);

        // The picker's menu: the notebook's entry shows its title on one
        // line, every "&" as written, cut when too long for the screen.
        w.click(root.picker());
        QMenu* menu = openMenu();
        QVERIFY(menu);
        const QString entry = shownInMenu(menu->actions().first());
        if (cut) {
            QVERIFY2(entry.endsWith(u'…') && line.startsWith(entry.chopped(1)), qPrintable(entry));
            QVERIFY(menu->width() <= menu->screen()->availableGeometry().width());
        } else {
            QCOMPARE(entry, line);
        }
        QVERIFY(QKeySequence::mnemonic(menu->actions().first()->text()).isEmpty());
        QCOMPARE(shownInMenu(menu->actions().at(1)), u"Outro caderno"_s);
        NOTHING_MISREAD(menu);
        if (QTest::currentDataTag() == QByteArray("an ampersand"))
            ReviewGrab::grab(menu, u"main-window-picker-menu-ampersand"_s);

        // Its delete confirmation names the notebook as written, in the
        // question and in the window's title.
        QVERIFY(choose(menu, u"Apagar caderno…"_s));
        QTRY_VERIFY(root.picker()->confirmation() && root.picker()->confirmation()->isVisible());
        QMessageBox* confirmation = root.picker()->confirmation();
        const QString question = u"Apagar o caderno “"_s + title + u"”?"_s;
        QCOMPARE(confirmation->windowHandle()->title(), u"Apagar o caderno “"_s + line + u"”?"_s);
        auto* asked = confirmation->findChild<QLabel*>(u"qt_msgbox_label"_s);
        QCOMPARE(asked->text(), question);
        QCOMPARE(asked->textFormat(), Qt::PlainText);
        // Read whole: on one line where the alert's width holds it, else
        // wrapped; its explanation too.
        QVERIFY2(cutIn(asked).isEmpty(), qPrintable(cutIn(asked)));
        const auto* because = confirmation->findChild<QLabel*>(u"qt_msgbox_informativelabel"_s);
        QVERIFY(because);
        QVERIFY2(cutIn(because).isEmpty(), qPrintable(cutIn(because)));
        NOTHING_MISREAD(confirmation);
        ProductionTesting::click(ProductionTesting::button<QPushButton>(confirmation, u"Cancelar"_s));
        QTRY_VERIFY(!root.picker()->confirmation());
    }

    // The delete confirmation of a notebook with a long name, for review at
    // one and two pixels per point: the question whole, on one line where
    // the alert holds it, else wrapped.
    void theDeleteQuestionReadsWhole_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("on one line") << u"Leituras sobre compostagem"_s;
        QTest::newRow("wrapped")
            << u"Leituras sobre compostagem doméstica, minhocários, biodigestores e o ciclo do nitrogênio"_s;
    }
    void theDeleteQuestionReadsWhole()
    {
        QFETCH(QString, title);
        Window w;
        w.book = notebook(notebookID, title);
        w.open();
        RootView& root = w.show();
        w.click(root.picker());
        QMenu* menu = openMenu();
        QVERIFY(menu);
        QVERIFY(choose(menu, u"Apagar caderno…"_s));
        QTRY_VERIFY(madeAndShown(root.picker()->confirmation()));
        QMessageBox* confirmation = root.picker()->confirmation();
        QVERIFY(confirmation);
        QVERIFY(QTest::qWaitForWindowExposed(confirmation));
        for (const char* name : { "qt_msgbox_label", "qt_msgbox_informativelabel" }) {
            const auto* label = confirmation->findChild<QLabel*>(QLatin1String(name));
            QVERIFY(label);
            QTRY_VERIFY2(cutIn(label).isEmpty(), qPrintable(cutIn(label)));
        }
        ReviewGrab::grabOnScreen(confirmation,
            u"delete-confirmation-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        ProductionTesting::click(ProductionTesting::button<QPushButton>(confirmation, u"Cancelar"_s));
        QTRY_VERIFY(!root.picker()->confirmation());
    }

    // A title of 20 MB, from the service or from the list an earlier start
    // stored, is cut where it is read: the window opens at once, offline
    // too, with the title ending in "…", and the list stored for the next
    // start is small.
    void aHugeTitleIsCutWhereItIsRead_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("from the service") << true;
        QTest::newRow("stored, offline") << false;
    }
    void aHugeTitleIsCutWhereItIsRead()
    {
        QFETCH(bool, online);
        const QString huge = u"Ata da reunião "_s.repeated(1400 * 1024);
        const QString cut = huge.left(ContractCoding::maximumTextLength - 1) + u"…"_s;
        Window w;
        w.book = notebook(notebookID, huge);
        // Timed in this thread's processor time: laying the title out whole
        // would hold the window's thread for far longer, while a busy
        // machine stretches only the wall clock.
        qint64 start = 0;
        if (online) {
            start = StallWatch::threadMs();
            w.open();
        } else {
            w.account().saveNotebooks({ w.book });
            start = StallWatch::threadMs();
            w.make();
        }
        RootView& root = w.show();
        const qint64 spent = StallWatch::threadMs() - start;
        QVERIFY2(spent < 5000, qPrintable(QString::number(spent)));
        QCOMPARE(w.model->notebooks().constFirst().title, cut);
        QCOMPARE(root.paper()->welcomeHeading()->text(), cut);
        if (online)
            QVERIFY(QFileInfo(w.account().directory() + u"/notebooks.json"_s).size() < 64 * 1024);
    }
};

QTEST_MAIN(OutsideTextTest)
#include "OutsideTextTest.moc"
