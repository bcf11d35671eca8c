#pragma once

#include <QString>

namespace DazizivUpdater {

// Names of the update keys in the bundle's Info.json. The build writes the
// keys from src/DazizivUpdater/CMakeLists.txt; both places must agree.
namespace UpdateKeys {

inline const QString feedURL = QStringLiteral("DazizivUpdateFeedURL");
inline const QString publicKey = QStringLiteral("DazizivUpdatePublicKey");
inline const QString requireSignedFeed = QStringLiteral("DazizivUpdateRequireSignedFeed");
inline const QString verifyBeforeExtraction = QStringLiteral("DazizivUpdateVerifyBeforeExtraction");
inline const QString allowAutomaticUpdates = QStringLiteral("DazizivUpdateAllowAutomaticUpdates");
inline const QString installAutomatically = QStringLiteral("DazizivUpdateInstallAutomatically");

// The bundle's own version, compared with the versions the feed offers.
inline const QString shortVersion = QStringLiteral("CFBundleShortVersionString");

} // namespace UpdateKeys

} // namespace DazizivUpdater
