#pragma once

#include "Models/Contracts/ContractCoding.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace Zozodadi {

// Body that hands the user's provider key to the service.
struct ProviderKey {
    QString apiKey {};

    bool operator==(const ProviderKey&) const = default;
};
BOOST_DESCRIBE_STRUCT(ProviderKey, (), (apiKey))

// Whether a provider's key is configured on the service, and where it comes
// from ("app" or "ambiente").
struct ProviderStatus {
    QString provider {};
    bool configured = false;
    std::optional<QString> source {};

    bool operator==(const ProviderStatus&) const = default;
};
BOOST_DESCRIBE_STRUCT(ProviderStatus, (), (provider, configured, source))

// One voice of the user's provider account; identified by `voiceId`. The names
// inside `labels` are the provider's own and stay exactly as sent.
struct AccountVoice {
    QString voiceId {};
    QString name {};
    std::optional<QString> category {};
    std::optional<QString> description {};
    QMap<QString, QString> labels {};
    std::optional<QString> previewUrl {};

    QString id() const { return voiceId; }
    // One line from the accent, gender, age, use case and language labels, in
    // that order, joined by " · ".
    QString summary() const;
    // The values summary() joins, each as it is joined (a label present but
    // empty is an empty piece).
    QStringList summaryPieces() const;

    bool operator==(const AccountVoice&) const = default;
};
BOOST_DESCRIBE_STRUCT(AccountVoice, (), (voiceId, name, category, description, labels, previewUrl))

inline size_t qHash(const AccountVoice& voice, size_t seed = 0)
{
    return ContractCoding::hashRecord(voice, seed);
}

} // namespace Zozodadi
