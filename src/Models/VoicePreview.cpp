#include "Models/VoicePreview.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace Zozodadi {

namespace {

// The buffer the playback reads the fetched sound from, and owns.
QBuffer& soundOf(MediaPlayback& playback)
{
    auto sound = std::make_unique<QBuffer>();
    QBuffer& held = *sound;
    playback.source = std::move(sound);
    return held;
}

} // namespace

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

VoicePreview::VoicePreview(QNetworkAccessManager& network, const QUrl& address, QObject* parent)
    : QObject(parent)
    , m_address(address)
    , m_playback(MediaPlayback::make())
    , m_sound(soundOf(*m_playback))
    , m_player(m_playback->player)
    , m_output(m_playback->output)
{
    QNetworkRequest request(address);
    request.setTransferTimeout(timeoutMs);
    m_reply = network.get(request);
    m_reply->setParent(this);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > largestPreview)
            m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, &VoicePreview::fetched);
}

void VoicePreview::play()
{
    m_wanted = true;
    if (m_sound.isOpen() && MediaPlatformPlayer::canPlayInto(m_output))
        m_player.play();
}

void VoicePreview::pause()
{
    m_wanted = false;
    m_player.pause();
}

void VoicePreview::fetched()
{
    if (m_reply->error() != QNetworkReply::NoError)
        return;
    m_sound.setData(m_reply->readAll());
    m_sound.open(QIODevice::ReadOnly);
    m_player.setSourceDevice(&m_sound, m_address);
    if (m_wanted)
        play();
}

} // namespace Zozodadi
