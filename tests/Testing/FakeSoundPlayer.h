#pragma once

#include "Models/Audio/SoundPlayer.h"

#include <QList>
#include <QPointer>
#include <QTimer>

// A sound player the tests drive: how each open ends is scripted, and the
// position moves only when the test says so. Like the program's player, it
// cannot be trusted with a second pass once it reached the end of the sound:
// a play after reachEnd() is stopped at once by the late notice of that end.
class FakeSoundPlayer : public Zozodadi::SoundPlayer {
    Q_OBJECT

public:
    // What the players made by one factory do, and what they were asked.
    struct Script {
        // How the opens end, in turn; the last one repeats. Opening means
        // the open never ends.
        QList<Status> outcomes { Status::Ready };
        double duration = 10;
        bool refusesPlay = false;

        int opens = 0;
        int stops = 0;
        QList<QPointer<FakeSoundPlayer>> made;
        // The player made last; it must still exist.
        FakeSoundPlayer& last() const
        {
            FakeSoundPlayer* player = made.isEmpty() ? nullptr : made.last().data();
            if (!player)
                qFatal("no sound player is left");
            return *player;
        }
    };

    explicit FakeSoundPlayer(Script& script)
        : m_script(script)
    {
    }

    static Zozodadi::SoundPlayerFactory factory(Script& script)
    {
        return [&script] {
            auto player = std::make_unique<FakeSoundPlayer>(script);
            script.made.append(player.get());
            return player;
        };
    }

    void open(std::unique_ptr<QIODevice>, const QString& name) override
    {
        m_path = name;
        const Status outcome = m_script.outcomes.at(std::min<qsizetype>(m_script.opens, m_script.outcomes.size() - 1));
        ++m_script.opens;
        // Like the real one, the answer comes later.
        if (outcome != Status::Opening) {
            QTimer::singleShot(0, this, [this, outcome] {
                m_status = outcome;
                Q_EMIT statusChanged();
            });
        }
    }
    Status status() const override { return m_status; }
    void setVolume(float volume) override { m_volume = volume; }
    bool play() override
    {
        if (m_script.refusesPlay)
            return false;
        m_playing = true;
        ++m_plays;
        if (m_ended) {
            QTimer::singleShot(0, this, [this] {
                m_position = m_script.duration;
                m_playing = false;
            });
        }
        return true;
    }
    void pause() override { m_playing = false; }
    void stop() override
    {
        m_playing = false;
        ++m_script.stops;
    }
    double position() const override { return m_position; }
    void setPosition(double seconds) override { m_position = seconds; }
    double duration() const override { return m_status == Status::Ready ? m_script.duration : 0; }
    bool isPlaying() const override { return m_playing; }

    // The test's hands.
    void advance(double seconds) { m_position += seconds; }
    void reachEnd()
    {
        m_position = m_script.duration;
        m_playing = false;
        m_ended = true;
    }
    // Stops by itself, as the program's does when its sound output fails.
    void halt(Halt why)
    {
        m_playing = false;
        Q_EMIT halted(why);
    }
    int plays() const { return m_plays; }
    float volume() const { return m_volume; }
    const QString& path() const { return m_path; }

private:
    Script& m_script;
    Status m_status = Status::Opening;
    QString m_path;
    float m_volume = -1;
    double m_position = 0;
    bool m_playing = false;
    bool m_ended = false;
    int m_plays = 0;
};
