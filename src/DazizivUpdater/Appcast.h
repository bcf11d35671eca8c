#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVersionNumber>
#include <optional>

namespace DazizivUpdater {

// One release offered by the update feed: the single enclosure of an RSS item.
struct AppcastItem {
    QVersionNumber version;
    QUrl url;
    qint64 length = 0;
    QByteArray signature; // Ed25519 signature of the file's bytes

    bool operator==(const AppcastItem&) const = default;
};

// The update feed: an RSS 2.0 document whose items carry one enclosure each,
//   <enclosure url="https://…" length="<bytes>" type="…"
//              u:version="1.2.0" u:signature="<base64 of 64 bytes>"/>
// with the prefix bound to `Appcast::xmlNamespace`.
namespace Appcast {

inline const QString xmlNamespace = QStringLiteral("https://updates.daziziv.studio/xmlns/appcast");

// The well-formed items of a feed, in document order; an item without exactly
// one complete enclosure is left out. None when the document is not a
// well-formed RSS feed.
std::optional<QList<AppcastItem>> parse(const QByteArray& xml);

// The item with the highest version above `current`, if any.
std::optional<AppcastItem> newest(const QList<AppcastItem>& items, const QVersionNumber& current);

// A version text made of dot-separated numbers only ("1.2", "1.2.10").
std::optional<QVersionNumber> parseVersion(const QString& text);

} // namespace Appcast

} // namespace DazizivUpdater
