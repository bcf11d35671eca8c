#include "Support/SafeSvg.h"

#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>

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

std::unique_ptr<QSvgRenderer> load(const QByteArray& bytes)
{
    // A compressed document would be inflated before any cap could tell.
    const bool compressed = bytes.startsWith("\x1f\x8b");
    if (bytes.isEmpty() || bytes.size() > maxBytes || compressed || namesOutsideFiles(bytes))
        return nullptr;
    auto renderer = std::make_unique<QSvgRenderer>(bytes);
    if (!renderer->isValid())
        return nullptr;
    const QSizeF size = renderer->defaultSize();
    if (size.isEmpty() || size.width() > maxSide || size.height() > maxSide)
        return nullptr;
    return renderer;
}

} // namespace Zozodadi::SafeSvg
