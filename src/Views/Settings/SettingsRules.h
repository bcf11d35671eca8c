#pragma once

#include "Models/ConnectionState.h"
#include "Models/Contracts/Contracts.h"

#include <QString>
#include <optional>

// What the settings window decides, as plain rules the window follows at
// every redraw: its button rules, prompts, status texts and its foot.
namespace Zozodadi::SettingsRules {

// ---- the connection -------------------------------------------------------------

inline constexpr int statusLines = 3;

QString explanation();
QString connectTitle(bool saving);
// The address as typed must not be empty (spaces count), and a code is
// typed or one is stored.
bool canConnect(const QString& url, const QString& token, bool hasToken, bool saving);
QString tokenPrompt(bool hasToken);
// Under the code while no keyring could keep it.
QString tokenForThisRunOnly();
// "Conectado · v<version>" while connected, else empty.
QString connectedText(const ConnectionState& connection);
// What a screen reader is told when the connection goes from `before` to
// `now`: the connected text on becoming connected, the failure's text on a
// failure (another one included), the reason no check is made when one is
// given; nothing for the other changes (checking, not configured without a
// reason) or when nothing a user reads changed.
std::optional<QString> connectionNews(const ConnectionState& before, const ConnectionState& now);

// What stands below the columns.
enum class Foot { nothing, keySection, hostedNote };
Foot foot(const ConnectionState& connection, bool hosted);
QString hostedNote();

// What the telemetry section says is never sent.
QString neverSent();

// ---- the ElevenLabs key -----------------------------------------------------------

// A key needs this many characters, counted as the user sees them.
inline constexpr int keyLength = 10;

QString keyStatus(const std::optional<ProviderStatus>& status);
bool keyConfigured(const std::optional<ProviderStatus>& status);
QString keyPrompt(const std::optional<ProviderStatus>& status);
QString saveKeyTitle(bool saving);
bool canSaveKey(const QString& key, bool saving);
// Only a key the application set can be removed from here.
bool canRemoveKey(const std::optional<ProviderStatus>& status);
QString keyFootnote();

} // namespace Zozodadi::SettingsRules
