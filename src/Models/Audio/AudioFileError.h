#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Why an audio file could not be analysed, with the text the user reads.
class AudioFileError : public std::exception {
public:
    enum class Kind {
        Unreadable, // not an audio file the decoder can open
        Damaged, // opened, but reading or decoding failed part way
        Cancelled, // the analysis was asked to stop
    };

    explicit AudioFileError(Kind kind);

    Kind kind() const { return m_kind; }
    // Unreadable and Damaged: the file cannot be read as audio.
    bool isUnreadableAudio() const { return m_kind != Kind::Cancelled; }
    QString description() const;
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    Kind m_kind;
    QByteArray m_utf8;
};
