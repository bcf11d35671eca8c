/*
 * Parses the signed update feed into release items and chooses the one to offer. parse walks the
 * XML as a stream: the first element must be an un-namespaced rss, a DTD rejects the whole
 * document, and item elements only count once a channel has been seen. readEnclosure turns one
 * enclosure's attributes into an AppcastItem. newest then picks the highest version above the
 * running one, and parseVersion is the version check shared with the engine.
 */
#include "DazizivUpdater/Appcast.h"

#include "DazizivUpdater/UpdateSignature.h"

#include <QXmlStreamReader>

namespace DazizivUpdater {

namespace Appcast {

namespace {

// An item's enclosures as read; the item counts only with exactly one valid one.
struct ItemReading {
    int enclosures = 0;
    std::optional<AppcastItem> item;
};

// The url and length attributes carry no namespace, while version and signature must be in
// xmlNamespace. An attribute under any other prefix reads as absent.
std::optional<AppcastItem> readEnclosure(const QXmlStreamAttributes& attributes)
{
    const auto version = parseVersion(attributes.value(xmlNamespace, QLatin1StringView("version")).toString());
    const QUrl url(attributes.value(QLatin1StringView("url")).toString(), QUrl::StrictMode);
    bool lengthOk = false;
    const qint64 length = attributes.value(QLatin1StringView("length")).toLongLong(&lengthOk);
    const auto signature = UpdateSignature::decodeStrictBase64(
        attributes.value(xmlNamespace, QLatin1StringView("signature")).toLatin1());
    // A relative address, a zero or unparsable length, or a signature of the wrong byte count
    // rejects the whole enclosure rather than leaving a field empty.
    if (!version || !url.isValid() || url.isRelative() || !lengthOk || length <= 0 || !signature
        || signature->size() != UpdateSignature::signatureSize)
        return std::nullopt;
    return AppcastItem { *version, url, length, *signature };
}

} // namespace

std::optional<QList<AppcastItem>> parse(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    QList<AppcastItem> items;
    bool sawRss = false;
    bool sawChannel = false;
    // Reset at each item start. A second enclosure overwrites item but also raises the count, so
    // an item with two valid enclosures is still dropped at its end.
    ItemReading current;
    bool inItem = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // A feed has no use for entity declarations; refuse them outright.
            return std::nullopt;
        case QXmlStreamReader::StartElement:
            if (!sawRss) {
                if (reader.name() != u"rss" || !reader.namespaceUri().isEmpty())
                    return std::nullopt;
                sawRss = true;
            } else if (reader.name() == u"channel" && reader.namespaceUri().isEmpty()) {
                sawChannel = true;
            } else if (sawChannel && reader.name() == u"item" && reader.namespaceUri().isEmpty()) {
                inItem = true;
                current = {};
            } else if (inItem && reader.name() == u"enclosure" && reader.namespaceUri().isEmpty()) {
                ++current.enclosures;
                current.item = readEnclosure(reader.attributes());
            }
            break;
        case QXmlStreamReader::EndElement:
            if (inItem && reader.name() == u"item" && reader.namespaceUri().isEmpty()) {
                inItem = false;
                if (current.enclosures == 1 && current.item)
                    items.append(*current.item);
            }
            break;
        default:
            break;
        }
    }
    // Malformed or truncated XML surfaces here through hasError. A valid feed with no usable items
    // yields an empty list, which differs from nullopt.
    if (reader.hasError() || !sawChannel)
        return std::nullopt;
    return items;
}

std::optional<AppcastItem> newest(const QList<AppcastItem>& items, const QVersionNumber& current)
{
    std::optional<AppcastItem> best;
    for (const AppcastItem& item : items) {
        // The comparison is strict, so on equal versions the earlier item in document order wins.
        // QVersionNumber compares numerically: with current 1.2 and items 1.3 and 1.10, the result
        // is 1.10.
        if (item.version > current && (!best || item.version > best->version))
            best = item;
    }
    return best;
}

std::optional<QVersionNumber> parseVersion(const QString& text)
{
    qsizetype suffixIndex = 0;
    const QVersionNumber version = QVersionNumber::fromString(text, &suffixIndex);
    // suffixIndex marks where parsing stopped, so trailing text is refused. For "1.2-beta" it is 3
    // against a size of 8, giving nullopt, and an empty text gives a null version.
    if (version.isNull() || suffixIndex != text.size())
        return std::nullopt;
    return version;
}

} // namespace Appcast

} // namespace DazizivUpdater
