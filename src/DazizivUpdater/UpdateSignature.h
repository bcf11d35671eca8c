#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>
#include <optional>

namespace DazizivUpdater {

// Ed25519 checks of the update feed and of each download.
namespace UpdateSignature {

inline constexpr qsizetype publicKeySize = 32;
inline constexpr qsizetype signatureSize = 64;

// Standard Base64 with its padding and nothing else: no white space, no line
// breaks, no URL alphabet, no missing padding.
std::optional<QByteArray> decodeStrictBase64(QByteArrayView text);

// The configured public key: a string that decodes strictly to 32 bytes.
std::optional<QByteArray> publicKey(const QVariant& value);

// Whether `signature` (64 bytes) signs `message` under `publicKey` (32 bytes).
bool verify(QByteArrayView message, const QByteArray& signature, const QByteArray& publicKey);

} // namespace UpdateSignature

} // namespace DazizivUpdater
