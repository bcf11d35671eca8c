/*
 * Fetches a preview address into memory through one reply that this object owns. It aborts the
 * download once it passes largestPreview or falls below the pace, and otherwise hands the bytes to
 * the player as a read-only buffer. play() and pause() record whether sound is wanted, so a play()
 * made before the fetch ends is carried out by fetched(), and a pause() before then keeps it
 * silent.
 */
#include "Models/VoicePreview.h"

#include "Models/Audio/MediaModule.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <utility>

namespace Zozodadi {

std::optional<QUrl> VoicePreview::address(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QUrl address(*text, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        || address.host().isEmpty())
        return std::nullopt;
    return address;
}

VoicePreview::VoicePreview(QNetworkAccessManager& network, const QUrl& address, QObject* parent, Pace pace)
    : QObject(parent)
    , m_address(address)
    , m_player(MediaModule::makePlayer())
    , m_pace(pace.window, pace.leastBytes, pace.silence)
{
    QNetworkRequest request(address);
    request.setTransferTimeout(int(pace.silence.count()));
    m_reply = network.get(request);
    m_reply->setParent(this);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        // The signal gives running totals; exchange turns them into bytes since the last call
        // (4096 then 10000 gives 5904).
        const qint64 arrived = received - std::exchange(m_received, received);
        if (received > largestPreview || !m_pace.arrived(arrived))
            m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, &VoicePreview::fetched);
}

void VoicePreview::play()
{
    m_wanted = true;
    if (m_fetched && m_player)
        m_player->play();
}

void VoicePreview::pause()
{
    m_wanted = false;
    if (m_player)
        m_player->pause();
}

void VoicePreview::fetched()
{
    // A failed or aborted fetch leaves m_fetched false, so play() stays silent.
    if (m_reply->error() != QNetworkReply::NoError || !m_player)
        return;
    auto sound = std::make_unique<QBuffer>();
    sound->setData(m_reply->readAll());
    sound->open(QIODevice::ReadOnly);
    m_player->open(std::move(sound), m_address.toString());
    m_fetched = true;
    if (m_wanted)
        play();
}

} // namespace Zozodadi
