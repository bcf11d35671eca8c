/*
 * Checks update feeds and downloads with libsodium's Ed25519 detached signatures. publicKey turns
 * the configured string into 32 raw bytes through the strict Base64 decoder, and verify accepts a
 * signature only when both lengths are right and libsodium starts.
 */
#include "DazizivUpdater/UpdateSignature.h"

#include <sodium.h>

namespace DazizivUpdater {

namespace UpdateSignature {

namespace {

bool isBase64Letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

std::optional<QByteArray> decodeStrictBase64(QByteArrayView text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    // At most two trailing '=' count as padding: for "QQ==" padding is 2, and only the first two
    // characters are checked against the alphabet.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    // A space, a line break, '-', '_' or an '=' before the padding rejects the text before Qt's
    // decoder sees it.
    for (qsizetype i = 0; i < text.size() - padding; ++i) {
        if (!isBase64Letter(text[i]))
            return std::nullopt;
    }
    auto decoded = QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    return decoded.decoded;
}

std::optional<QByteArray> publicKey(const QVariant& value)
{
    // Only a string value is accepted, so a number or a missing setting gives none.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const auto key = decodeStrictBase64(value.toString().toUtf8());
    if (!key || key->size() != publicKeySize)
        return std::nullopt;
    return key;
}

bool verify(QByteArrayView message, const QByteArray& signature, const QByteArray& publicKey)
{
    // If sodium_init reports failure, the signature is treated as not matching.
    if (signature.size() != signatureSize || publicKey.size() != publicKeySize || sodium_init() < 0)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
               reinterpret_cast<const unsigned char*>(message.data()), static_cast<unsigned long long>(message.size()),
               reinterpret_cast<const unsigned char*>(publicKey.constData()))
        == 0;
}

} // namespace UpdateSignature

} // namespace DazizivUpdater
