#include "Look/SafeSvg.h"

#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

namespace Zozodadi::SafeSvg {

namespace {

bool isFragment(QStringView target)
{
    return target.startsWith(u'#');
}

// A reference the renderer resolves within the document or inline.
bool isInline(QStringView target)
{
    return isFragment(target) || target.startsWith(u"data:", Qt::CaseInsensitive);
}

// Every "url(...)" of a style text points into the document, and nothing is
// imported.
bool staysInside(QStringView style)
{
    if (style.contains(u"@import", Qt::CaseInsensitive))
        return false;
    static const QRegularExpression url(QStringLiteral(R"(url\(\s*['"]?\s*([^'")\s]*))"),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator found = url.globalMatch(style);
    while (found.hasNext()) {
        if (!isFragment(found.next().capturedView(1)))
            return false;
    }
    return true;
}

// The attributes whose value may hold a "url(...)" the renderer resolves;
// the others (titles, labels) are words.
bool takesURL(QStringView attribute)
{
    static const QStringList names { QStringLiteral("style"), QStringLiteral("fill"), QStringLiteral("stroke"),
        QStringLiteral("clip-path"), QStringLiteral("mask"), QStringLiteral("filter"), QStringLiteral("marker-start"),
        QStringLiteral("marker-mid"), QStringLiteral("marker-end"), QStringLiteral("cursor") };
    return names.contains(attribute);
}

// One element of a document as read for counting: where its children are,
// and the id a <use> refers to.
struct Element {
    qsizetype firstChild = -1;
    qsizetype lastChild = -1;
    qsizetype nextSibling = -1;
    QString reference;
};

} // namespace

bool namesOutsideFiles(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    // Style text is read only inside <style>: words of a label may say
    // anything.
    int styleDepth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            for (const QXmlStreamEntityDeclaration& entity : reader.entityDeclarations()) {
                if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty())
                    return true;
            }
            break;
        case QXmlStreamReader::StartElement: {
            if (reader.name() == u"style")
                ++styleDepth;
            // A link is only followed by a reader who clicks it; the renderer
            // never fetches it.
            const bool link = reader.name() == u"a";
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                if (attribute.name() == u"href" && !link && !isInline(attribute.value().trimmed()))
                    return true;
                if (takesURL(attribute.name()) && !staysInside(attribute.value()))
                    return true;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (reader.name() == u"style")
                --styleDepth;
            break;
        case QXmlStreamReader::Characters:
            if (styleDepth > 0 && !staysInside(reader.text()))
                return true;
            break;
        default:
            break;
        }
    }
    return reader.hasError();
}

std::optional<qint64> drawnElements(const QByteArray& bytes)
{
    constexpr qint64 past = maxDrawnElements + 1;
    QList<Element> elements;
    // Every element of an id: when several share one, a <use> is counted as
    // a copy of each, whichever the renderer picks.
    QHash<QString, QList<qsizetype>> named;
    QList<qsizetype> open;
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            open.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        // More elements than the cap written out need no references counted.
        if (elements.size() == maxDrawnElements)
            return past;
        const qsizetype index = elements.size();
        Element element;
        const QXmlStreamAttributes attributes = reader.attributes();
        for (const QXmlStreamAttribute& attribute : attributes) {
            if (attribute.name() == u"id")
                named[attribute.value().toString()].append(index);
            else if (attribute.name() == u"href" && reader.name() == u"use") {
                const QStringView target = attribute.value().trimmed();
                if (target.startsWith(u'#'))
                    element.reference = target.mid(1).toString();
            }
        }
        elements.append(std::move(element));
        if (!open.isEmpty()) {
            Element& parent = elements[open.last()];
            if (parent.lastChild == -1)
                parent.firstChild = index;
            else
                elements[parent.lastChild].nextSibling = index;
            parent.lastChild = index;
        }
        open.append(index);
    }
    if (reader.hasError())
        return std::nullopt;
    if (elements.isEmpty())
        return 0;

    // Each element is counted once, after everything it draws: its children
    // and what its <use> refers to. The walk keeps its own stack, so a deeply
    // nested document cannot exhaust the thread's; an element met again while
    // it is still being counted closes a loop of references.
    enum : quint8 { unseen, counting, counted };
    QList<quint8> state(elements.size(), unseen);
    QList<qint64> cost(elements.size(), 0);
    const QList<qsizetype> none;
    const auto targetsOf = [&](const Element& element) -> const QList<qsizetype>& {
        if (element.reference.isEmpty())
            return none;
        const auto found = named.constFind(element.reference);
        return found == named.constEnd() ? none : *found;
    };
    struct Step {
        qsizetype element;
        qsizetype nextChild;
        qsizetype nextTarget;
    };
    QList<Step> walk { { 0, elements[0].firstChild, 0 } };
    state[0] = counting;
    while (!walk.isEmpty()) {
        Step& step = walk.last();
        const Element& element = elements[step.element];
        const QList<qsizetype>& targets = targetsOf(element);
        qsizetype next = -1;
        if (step.nextChild != -1) {
            next = step.nextChild;
            step.nextChild = elements[next].nextSibling;
        } else if (step.nextTarget < targets.size()) {
            next = targets[step.nextTarget++];
        }
        if (next != -1) {
            if (state[next] == counting)
                return std::nullopt;
            if (state[next] == unseen) {
                state[next] = counting;
                walk.append({ next, elements[next].firstChild, 0 });
            }
            continue;
        }
        qint64 total = 1;
        for (qsizetype child = element.firstChild; child != -1; child = elements[child].nextSibling)
            total = std::min(past, total + cost[child]);
        for (qsizetype target : targets)
            total = std::min(past, total + cost[target]);
        cost[step.element] = total;
        state[step.element] = counted;
        walk.removeLast();
    }
    return cost[0];
}

std::optional<Document> check(const QByteArray& bytes)
{
    // A compressed document would be inflated before any cap could tell.
    const bool compressed = bytes.startsWith("\x1f\x8b");
    if (bytes.isEmpty() || bytes.size() > maxBytes || compressed || namesOutsideFiles(bytes))
        return std::nullopt;
    const std::optional<qint64> drawn = drawnElements(bytes);
    if (!drawn || *drawn > maxDrawnElements)
        return std::nullopt;
    const QSvgRenderer renderer(bytes);
    if (!renderer.isValid())
        return std::nullopt;
    const QSize size = renderer.defaultSize();
    if (size.isEmpty() || size.width() > maxSide || size.height() > maxSide)
        return std::nullopt;
    return Document { bytes, size };
}

QImage picture(const Document& document, QSize pixels)
{
    if (pixels.isEmpty())
        return {};
    const qint64 area = qint64(pixels.width()) * pixels.height();
    if (area > maxPicturePixels) {
        const qreal shrink = std::sqrt(qreal(maxPicturePixels) / qreal(area));
        pixels = QSize(std::max(1, int(pixels.width() * shrink)), std::max(1, int(pixels.height() * shrink)));
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QSvgRenderer renderer(document.bytes);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    return image;
}

} // namespace Zozodadi::SafeSvg
