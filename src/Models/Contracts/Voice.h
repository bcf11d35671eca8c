#pragma once

#include "Models/Contracts/ContractCoding.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Zozodadi {

// One role of the service and the language model that fills it. Identified by
// `role`; two role models with one role and different models are unequal.
struct RoleModel {
    QString role {};
    QString label {};
    QString provider {};
    QString model {};
    bool available = false;

    QString id() const { return role; }

    bool operator==(const RoleModel&) const = default;
};
BOOST_DESCRIBE_STRUCT(RoleModel, (), (role, label, provider, model, available))

// One voice persona, bound to a voice of the speech provider; identified by `id`.
struct Voice {
    QString id {};
    QString name {};
    QString about {};
    QString delivery {};
    QString provider {};
    QString voiceId {};
    QDateTime createdAt {};

    bool operator==(const Voice&) const = default;
};
BOOST_DESCRIBE_STRUCT(Voice, (), (id, name, about, delivery, provider, voiceId, createdAt))

inline size_t qHash(const Voice& voice, size_t seed = 0)
{
    return ContractCoding::hashRecord(voice, seed);
}

// Body that creates a persona. The provider's default serves construction
// only: on the wire "provider" is required like every other key.
struct VoiceCreate {
    QString name {};
    QString about {};
    QString delivery {};
    QString provider = QStringLiteral("elevenlabs");
    QString voiceId {};

    bool operator==(const VoiceCreate&) const = default;
};
BOOST_DESCRIBE_STRUCT(VoiceCreate, (), (name, about, delivery, provider, voiceId))

// Body that changes a persona: only the members that hold a value are sent.
// A persona's provider cannot be changed.
struct VoiceUpdate {
    std::optional<QString> name {};
    std::optional<QString> about {};
    std::optional<QString> delivery {};
    std::optional<QString> voiceId {};

    bool operator==(const VoiceUpdate&) const = default;
};
BOOST_DESCRIBE_STRUCT(VoiceUpdate, (), (name, about, delivery, voiceId))

} // namespace Zozodadi
