#include "Views/Shared/ParagraphLayout.h"

#include "Look/BundledFonts.h"
#include "Look/Theme.h"
#include "Views/Shared/TextBlock.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <memory>

using namespace Zozodadi;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TextBlock::Kind)

namespace {

TextBlock::Look lookOf(TextBlock::Kind kind, qreal scale)
{
    if (kind == TextBlock::Kind::answer)
        return { Theme::text(13.5 * scale), Theme::ink, 4 * scale, scale };
    return { Theme::text(17 * scale), Theme::ink, 0, scale };
}

ParagraphLayout* layoutOf(const TextBlock& block)
{
    return qobject_cast<ParagraphLayout*>(block.document()->documentLayout());
}

// The same text in a document laid out by the standard layout, whole.
std::unique_ptr<QTextDocument> standardTwin(const QTextDocument* document, qreal width)
{
    std::unique_ptr<QTextDocument> twin(document->clone());
    twin->setDocumentLayout(nullptr);
    twin->setDefaultFont(document->defaultFont());
    twin->setDefaultTextOption(document->defaultTextOption());
    twin->setDocumentMargin(document->documentMargin());
    twin->setTextWidth(width);
    return twin;
}

QImage drawn(QTextDocument* document, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    document->documentLayout()->draw(&painter, context);
    return image;
}

// About `bytes` of answer in paragraphs of a few sentences with marks.
QString longAnswer(int bytes)
{
    const QStringList sentences { u"A assembleia aprovou o orçamento do ano com duas abstenções."_s,
        u"A tesouraria mostrou que as contas do semestre fecharam no azul, mas por pouco [3]."_s,
        u"Ficou decidido que a eleição será em junho, com chapa única até agora [1][2]."_s };
    QString text;
    for (int i = 0; text.size() < bytes; ++i)
        text += sentences[i % sentences.size()] + (i % 5 == 4 ? u"\n\n"_s : u" "_s);
    return text;
}

} // namespace

// A document laid out a paragraph at a time must look exactly as the
// standard layout sets it once all is laid out, and get there by itself.
class ParagraphLayoutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { BundledFonts::registerFonts(); }

    void linesStandWhereTheStandardLayoutPutsThem_data()
    {
        QTest::addColumn<TextBlock::Kind>("kind");
        QTest::addColumn<QString>("text");
        const QString sentence = u"Uma frase sobre as contas da cooperativa e a eleição da coordenação. "_s;
        QTest::newRow("answer with marks and paragraphs")
            << TextBlock::Kind::answer << (sentence + u"[1] "_s + sentence + u"[2][3]\n\n"_s).repeated(4);
        QTest::newRow("answer, marks alone on lines") << TextBlock::Kind::answer << u"[1]\n[22]\n\n[333]"_s;
        QTest::newRow("plain lines of their own") << TextBlock::Kind::plain << u"um\ndois\n\n\ntrês"_s;
        QTest::newRow("one long word") << TextBlock::Kind::plain << u"x"_s.repeated(300);
        QTest::newRow("right to left") << TextBlock::Kind::plain
                                       << u"هذا نص طويل عن اجتماع الجمعية والميزانية "_s.repeated(5) + u"\nok"_s;
        QTest::newRow("spoken cues") << TextBlock::Kind::spoken
                                     << u"[risos] Bom dia a todos. [pausa longa] Vamos começar a reunião. "_s.repeated(6);
        QTest::newRow("empty") << TextBlock::Kind::plain << QString();
    }
    void linesStandWhereTheStandardLayoutPutsThem()
    {
        QFETCH(TextBlock::Kind, kind);
        QFETCH(QString, text);
        for (const qreal scale : { 1.0, 0.73 }) {
            TextBlock block(kind);
            block.setContent(text, lookOf(kind, scale));
            QTextDocument* document = block.document();
            ParagraphLayout* layout = layoutOf(block);
            QVERIFY(layout);
            for (const qreal width : { 90.0, 333.0, 640.0, -1.0 }) {
                const QString where = u"scale %1, width %2"_s.arg(scale).arg(width);
                document->setTextWidth(width);
                const std::unique_ptr<QTextDocument> twin = standardTwin(document, width);
                QCOMPARE(layout->idealWidth(), twin->idealWidth());
                QVERIFY2(layout->isExact(), qPrintable(where));
                QVERIFY2(document->size().height() == twin->size().height(),
                    qPrintable(where + u": %1 against %2"_s.arg(document->size().height()).arg(twin->size().height())));
                for (QTextBlock ours = document->begin(), theirs = twin->begin(); ours.isValid();
                     ours = ours.next(), theirs = theirs.next()) {
                    QCOMPARE(layout->blockBoundingRect(ours).top(), twin->documentLayout()->blockBoundingRect(theirs).top());
                    const QTextLayout* a = ours.layout();
                    const QTextLayout* b = theirs.layout();
                    QCOMPARE(a->lineCount(), b->lineCount());
                    for (int i = 0; i < a->lineCount(); ++i) {
                        QCOMPARE(a->lineAt(i).textStart(), b->lineAt(i).textStart());
                        QCOMPARE(a->position() + a->lineAt(i).position(), b->position() + b->lineAt(i).position());
                    }
                }
                const QSize size(qCeil(std::max(width, twin->idealWidth())) + 2, qCeil(twin->size().height()) + 2);
                QVERIFY2(drawn(document, size) == drawn(twin.get(), size), qPrintable(where));
            }
        }
    }

    // A long text laid out whole and then set again at a new scale or width
    // lays out, where it is drawn deep inside, the paragraphs drawn there
    // and not first a screenful of others its estimate put there.
    void aTextSetAgainLaysOutOnlyWhatIsDrawn_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<qreal>("width");
        QTest::newRow("larger") << 1.25 << 625.0;
        QTest::newRow("smaller") << 0.73 << 365.0;
        QTest::newRow("wider") << 1.0 << 640.0;
        QTest::newRow("narrower") << 1.0 << 400.0;
    }
    void aTextSetAgainLaysOutOnlyWhatIsDrawn()
    {
        QFETCH(qreal, scale);
        QFETCH(qreal, width);
        TextBlock block(TextBlock::Kind::answer);
        block.setContent(longAnswer(60'000), lookOf(TextBlock::Kind::answer, 1));
        ParagraphLayout* layout = layoutOf(block);
        block.document()->setTextWidth(500);
        layout->idealWidth();
        QVERIFY(layout->isExact());

        block.setLook(lookOf(TextBlock::Kind::answer, scale));
        QCOMPARE(layoutOf(block), layout);
        block.document()->setTextWidth(width);
        const int before = layout->paragraphsLaidOut();
        const qreal estimated = block.document()->size().height();
        const QRectF clip(0, estimated * 0.8, width, 400 * scale);
        QImage image(qCeil(width), qCeil(clip.height()), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        layout->draw(&painter, context);
        const int laidOut = layout->paragraphsLaidOut() - before;

        // The paragraphs that stand there once all is laid out.
        layout->idealWidth();
        int there = 0;
        for (QTextBlock paragraph = block.document()->begin(); paragraph.isValid(); paragraph = paragraph.next())
            there += layout->blockBoundingRect(paragraph).intersects(clip) ? 1 : 0;
        QVERIFY2(laidOut <= there + 1, qPrintable(u"%1 laid out for %2 drawn"_s.arg(laidOut).arg(there)));
    }

    // A text restyled for a new scale keeps its document and stands and
    // draws exactly as the same text written in that look: its marks or
    // cues set apart, its lines spaced, at every width. A long one too,
    // and back to the scale it was written at.
    void aRestyledTextIsAsOneWrittenInItsLook_data()
    {
        QTest::addColumn<TextBlock::Kind>("kind");
        QTest::addColumn<QString>("text");
        const QString sentence = u"A tesouraria mostrou que as contas fecharam no azul. "_s;
        QTest::newRow("answer with marks") << TextBlock::Kind::answer << (sentence + u"[1] "_s + sentence + u"[2][3]\n\n"_s).repeated(4);
        QTest::newRow("long answer") << TextBlock::Kind::answer << longAnswer(3 * ParagraphLayout::wholeAtOnce);
        QTest::newRow("spoken with cues") << TextBlock::Kind::spoken << (u"[risos] "_s + sentence + u"\n[pausa] "_s).repeated(3);
        QTest::newRow("plain lines") << TextBlock::Kind::plain << u"um\ndois\n\n\ntrês "_s + sentence;
    }
    void aRestyledTextIsAsOneWrittenInItsLook()
    {
        QFETCH(TextBlock::Kind, kind);
        QFETCH(QString, text);
        TextBlock restyled(kind);
        restyled.setContent(text, lookOf(kind, 1));
        const QTextDocument* first = restyled.document();
        for (const qreal scale : { 1.25, 0.73, 1.0 }) {
            restyled.setLook(lookOf(kind, scale));
            QCOMPARE(restyled.document(), first);
            TextBlock written(kind);
            written.setContent(text, lookOf(kind, scale));
            for (const qreal width : { 90.0, 333.0, 640.0 }) {
                const QString where = u"scale %1, width %2"_s.arg(scale).arg(width);
                restyled.document()->setTextWidth(width);
                written.document()->setTextWidth(width);
                QCOMPARE(layoutOf(restyled)->idealWidth(), layoutOf(written)->idealWidth());
                QVERIFY2(restyled.document()->size() == written.document()->size(), qPrintable(where));
                const QSize size(qCeil(width) + 2, qCeil(written.document()->size().height()) + 2);
                QVERIFY2(drawn(restyled.document(), size) == drawn(written.document(), size), qPrintable(where));
            }
        }
    }

    // A long text is laid out only where it is looked at; its height is
    // estimated until the rest is laid out a few paragraphs a turn, then it
    // is the standard layout's to the pixel, told to the block on the way.
    void aLongTextIsLaidOutWhereLookedAtThenSettles()
    {
        const TextBlock::Look look = lookOf(TextBlock::Kind::answer, 1);
        TextBlock block(TextBlock::Kind::answer);
        block.setContent(longAnswer(60'000), look);
        ParagraphLayout* layout = layoutOf(block);
        QSignalSpy heights(layout, &QAbstractTextDocumentLayout::documentSizeChanged);
        block.document()->setTextWidth(500);
        const int paragraphs = block.document()->blockCount();
        QVERIFY(paragraphs > 100);
        QVERIFY(!layout->isExact());

        // Drawn near the end: only what is drawn is laid out.
        const int before = layout->paragraphsLaidOut();
        const qreal estimated = block.document()->size().height();
        QImage image(500, 300, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, estimated - 1000, 500, 300);
        layout->draw(&painter, context);
        QVERIFY2(layout->paragraphsLaidOut() - before < 12, qPrintable(QString::number(layout->paragraphsLaidOut())));
        // A point there is hit in a paragraph laid out.
        const int hit = layout->hitTest(QPointF(40, estimated - 900), Qt::FuzzyHit);
        QVERIFY(hit > block.document()->characterCount() / 2);
        QVERIFY(block.document()->findBlock(hit).layout()->lineCount() > 0);

        QTRY_VERIFY_WITH_TIMEOUT(layout->isExact(), 10'000);
        QVERIFY(heights.count() > 0);
        const std::unique_ptr<QTextDocument> twin = standardTwin(block.document(), 500);
        QCOMPARE(block.document()->size().height(), twin->size().height());
        QCOMPARE(block.heightForWidth(500), qCeil(twin->size().height()));
        const QSize size(502, qCeil(twin->size().height()) + 2);
        QVERIFY(drawn(block.document(), size) == drawn(twin.get(), size));
    }

    // Asked its height at widths it is not shown at (a list's size hint, a
    // scroll area trying its width without the scroll bar, a list placing
    // its rows before it resizes them), a text shown by a block keeps every
    // line laid out for it and draws nothing again: a long one answers an
    // estimate near the standard layout's figure, a short one that figure.
    // Its own width set again changes nothing either.
    void otherWidthsLeaveTheLinesAlone_data()
    {
        QTest::addColumn<int>("bytes");
        // How far from the standard layout's height the answer may be.
        QTest::addColumn<qreal>("tolerance");
        QTest::newRow("long, estimated") << 60'000 << 0.1;
        QTest::newRow("short, exact") << 2'000 << 0.0;
    }
    void otherWidthsLeaveTheLinesAlone()
    {
        QFETCH(int, bytes);
        QFETCH(qreal, tolerance);
        TextBlock block(TextBlock::Kind::answer);
        block.setContent(longAnswer(bytes), lookOf(TextBlock::Kind::answer, 1));
        QCOMPARE(block.document()->characterCount() > ParagraphLayout::wholeAtOnce, tolerance > 0);
        block.resize(474, 400);
        ParagraphLayout* layout = layoutOf(block);
        // The rest is laid out between turns once the block is drawn.
        block.show();
        QTRY_VERIFY_WITH_TIMEOUT(layout->isExact(), 10'000);
        const int laidOut = layout->paragraphsLaidOut();
        QSignalSpy drawn(layout, &QAbstractTextDocumentLayout::update);
        QSignalSpy heights(layout, &QAbstractTextDocumentLayout::documentSizeChanged);

        for (const int width : { 640, 464, 473, 300 }) {
            const int answered = block.measure().heightForWidth(width);
            const qreal standard = standardTwin(block.document(), width)->size().height();
            QVERIFY2(std::abs(answered - standard) <= std::max(standard * tolerance, qCeil(standard) - standard),
                qPrintable(u"at %1: %2 against %3"_s.arg(width).arg(answered).arg(standard)));
        }
        block.document()->setTextWidth(474);
        QCoreApplication::processEvents();
        QVERIFY(layout->isExact());
        QCOMPARE(layout->paragraphsLaidOut(), laidOut);
        QCOMPARE(block.measure().heightForWidth(474), qCeil(standardTwin(block.document(), 474)->size().height()));
        QCOMPARE(drawn.count(), 0);
        QCOMPARE(heights.count(), 0);
    }

    // A block made before it has a size (a row a list builds and then
    // measures, the content of a closed disclosure) lays its text out only
    // where it is measured or shown: none of it for the editor taking the
    // document at the width the block has before any, and nothing again
    // when it takes the size it was measured at and shows.
    void aBlockWithoutASizeLaysOutOnlyWhereItIsMeasured()
    {
        TextBlock block(TextBlock::Kind::answer);
        block.setContent(longAnswer(2'000), lookOf(TextBlock::Kind::answer, 1));
        QVERIFY(block.document()->characterCount() <= ParagraphLayout::wholeAtOnce);
        QCOMPARE(block.measure().layouts(), 0);

        const int height = block.heightForWidth(474);
        QCOMPARE(height, qCeil(standardTwin(block.document(), 474)->size().height()));
        const int laidOut = block.measure().layouts();
        QCOMPARE(laidOut, block.document()->blockCount());
        block.setGeometry(0, 0, 474, height);
        block.show();
        QVERIFY(QTest::qWaitForWindowExposed(&block));
        QCoreApplication::processEvents();
        QCOMPARE(block.measure().layouts(), laidOut);
        QCOMPARE(block.document()->size().height(), standardTwin(block.document(), 474)->size().height());
        QCOMPARE(drawn(block.document(), QSize(474, height)),
            drawn(standardTwin(block.document(), 474).get(), QSize(474, height)));
    }

    // A block's size hint lays its text out once, unbroken: at its natural
    // width or wider no line breaks, so the height there is the unbroken
    // one, as the standard layout sets it, and asking it lays out nothing
    // again; narrower, the text breaks and is laid out there.
    void wideEnoughStandsAsUnbroken_data()
    {
        QTest::addColumn<TextBlock::Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << TextBlock::Kind::plain << u"Plano de obras em doze semanas"_s;
        QTest::newRow("paragraphs and marks")
            << TextBlock::Kind::answer
            << u"• Metas curtas [1].\n\n• Recursos divididos entre os bairros, com conselho eleito [2][3].\n\nFim."_s;
    }
    void wideEnoughStandsAsUnbroken()
    {
        QFETCH(TextBlock::Kind, kind);
        QFETCH(QString, text);
        TextBlock block(kind);
        block.setContent(text, lookOf(kind, 1));
        const QSize hint = block.sizeHint();
        const int laidOut = block.measure().layouts();
        QCOMPARE(laidOut, block.document()->blockCount());
        for (const int width : { hint.width(), hint.width() + 1, hint.width() * 3 }) {
            QCOMPARE(block.heightForWidth(width), qCeil(standardTwin(block.document(), width)->size().height()));
            QCOMPARE(block.measure().usedWidth(width), hint.width());
        }
        QCOMPARE(hint.height(), block.heightForWidth(hint.width()));
        QCOMPARE(block.measure().layouts(), laidOut);

        const int narrower = hint.width() * 2 / 3;
        QCOMPARE(block.heightForWidth(narrower), qCeil(standardTwin(block.document(), narrower)->size().height()));
        QVERIFY(block.heightForWidth(narrower) > hint.height());
        QVERIFY(block.measure().layouts() > laidOut);
    }

    // A block given its new text (another look, measured at the width it
    // is to have, as a list measures a row before placing it) and its new
    // size in one step lays out the new text only there, where it was
    // measured, and the text it showed nowhere: taken one after the other,
    // each would be laid out at the other's size too.
    void aNewTextAndSizeTogetherAreLaidOutOnce()
    {
        const QString text = longAnswer(2'000);
        TextBlock block(TextBlock::Kind::answer);
        block.setContent(text, lookOf(TextBlock::Kind::answer, 1));
        block.setGeometry(0, 0, 474, block.heightForWidth(474));
        block.show();
        QVERIFY(QTest::qWaitForWindowExposed(&block));
        QSignalSpy oldDrawn(layoutOf(block), &QAbstractTextDocumentLayout::update);
        QSignalSpy oldHeights(layoutOf(block), &QAbstractTextDocumentLayout::documentSizeChanged);

        const TextBlock::Look look = lookOf(TextBlock::Kind::answer, 1.25);
        const auto measure = std::make_shared<const TextBlock::Measure>(TextBlock::Kind::answer, text, look);
        const QRect place(0, 0, 593, measure->heightForWidth(593));
        const int laidOut = measure->layouts();
        QCOMPARE(laidOut, layoutOf(block)->document()->blockCount());
        block.setContent(text, look, measure, place);
        QCoreApplication::processEvents();

        QCOMPARE(&block.measure(), measure.get());
        QCOMPARE(block.geometry(), place);
        QCOMPARE(block.font().pixelSize(), look.font.pixelSize());
        QCOMPARE(measure->layouts(), laidOut);
        QCOMPARE(oldDrawn.count(), 0);
        QCOMPARE(oldHeights.count(), 0);
        QCOMPARE(block.document()->size().height(), standardTwin(block.document(), 593)->size().height());
    }

    // A height changed by what a paint laid out is told on a later turn,
    // also when that paint laid out the last paragraphs left.
    void aHeightThatDrawingChangedIsTold()
    {
        TextBlock block(TextBlock::Kind::answer);
        block.setContent(longAnswer(20'000), lookOf(TextBlock::Kind::answer, 1));
        ParagraphLayout* layout = layoutOf(block);
        layout->setRefining(true);
        block.document()->setTextWidth(500);
        const qreal estimated = block.document()->size().height();
        QSignalSpy heights(layout, &QAbstractTextDocumentLayout::documentSizeChanged);
        QImage image(500, 100, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, 0, 500, 100'000);
        layout->draw(&painter, context);
        QVERIFY(layout->isExact());
        const qreal exact = standardTwin(block.document(), 500)->size().height();
        QVERIFY(exact != estimated);
        QCOMPARE(heights.count(), 0);
        QTRY_COMPARE(heights.count(), 1);
        QCOMPARE(heights.first().first().toSizeF().height(), exact);
    }

    // A paint that names no area lays out only what its device shows.
    void aPaintWithoutAClipLaysOutWhatItsDeviceShows()
    {
        TextBlock block(TextBlock::Kind::answer);
        block.setContent(longAnswer(60'000), lookOf(TextBlock::Kind::answer, 1));
        ParagraphLayout* layout = layoutOf(block);
        block.document()->setTextWidth(500);
        const int before = layout->paragraphsLaidOut();
        QImage image(500, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(0, -2000);
        layout->draw(&painter, QAbstractTextDocumentLayout::PaintContext());
        painter.end();
        QVERIFY2(layout->paragraphsLaidOut() - before < 12, qPrintable(QString::number(layout->paragraphsLaidOut())));
        QVERIFY(!layout->isExact());
        // What was laid out is what stands there.
        const QTextBlock there = block.document()->findBlock(layout->hitTest(QPointF(40, 2150), Qt::FuzzyHit));
        QVERIFY(there.layout()->lineCount() > 0);
        QVERIFY(image != QImage(image.size(), image.format()));
    }
};

QTEST_MAIN(ParagraphLayoutTest)
#include "ParagraphLayoutTest.moc"
