#pragma once

#include <QSettings>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace DazizivTelemetry {

// Where crash data lives: one folder per consent period ("generation") under
// a base folder of this bundle, and the settings key naming the current one.
class DiagnosticStorage final {
public:
    using Remove = std::function<bool(const QString& path)>;

    // `defaults` null: the application's standard settings. `base` absent:
    // "<bundle identifier>/BetaDiagnostics" in the user's cache folder.
    // `remove` deletes a folder with everything in it.
    explicit DiagnosticStorage(const QString& bundleIdentifier, std::shared_ptr<QSettings> defaults = {},
        std::optional<QString> base = std::nullopt, Remove remove = {});

    // The current generation's folder, created (0700) when needed; nothing
    // when it cannot be created.
    std::optional<QString> directoryForConsentedRun();
    // Forgets the generation and deletes all crash data.
    void revoke();

    QString base() const { return m_base; }
    static const QString generationKey;

private:
    std::shared_ptr<QSettings> m_defaults;
    QString m_base;
    Remove m_remove;
};

} // namespace DazizivTelemetry
