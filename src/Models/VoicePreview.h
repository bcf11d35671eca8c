#pragma once

#include "Models/Audio/SoundPlayer.h"
#include "Services/TransferPace.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace Zozodadi {

// One preview of an account voice: its address fetched whole in the
// background, then played from memory by a player with its own audio output,
// so that a slow or silent host holds nothing but the preview. It plays
// when it has its sound, unless it was paused before; nothing is said about
// a preview that cannot be fetched.
class VoicePreview : public QObject {
    Q_OBJECT
public:
    // A preview is a few seconds of audio; a host that sends more than this,
    // is silent longer than `silence`, or falls behind a window's least each
    // window (TransferPace), is not sending a preview.
    static constexpr qint64 largestPreview = 16 * 1024 * 1024;
    struct Pace {
        std::chrono::milliseconds window;
        qint64 leastBytes;
        std::chrono::milliseconds silence;
    };
    static constexpr Pace standardPace { std::chrono::seconds(10), 16 * 1024, std::chrono::seconds(30) };

    // The address a preview plays from: a valid http or https address with a
    // host; anything else is none.
    static std::optional<QUrl> address(const std::optional<QString>& text);

    // Fetches `address` through `network`, which should carry nothing of the
    // service's: the request goes out bare, with no token.
    VoicePreview(QNetworkAccessManager& network, const QUrl& address, QObject* parent = nullptr,
        Pace pace = standardPace);

    // None when the media module could not be loaded: the preview plays
    // nothing.
    SoundPlayer* player() { return m_player.get(); }

    void play();
    void pause();

private:
    void fetched();

    QUrl m_address;
    std::unique_ptr<SoundPlayer> m_player;
    QNetworkReply* m_reply = nullptr;
    TransferPace m_pace;
    qint64 m_received = 0;
    // The sound has been fetched and handed to the player.
    bool m_fetched = false;
    bool m_wanted = false;
};

} // namespace Zozodadi
