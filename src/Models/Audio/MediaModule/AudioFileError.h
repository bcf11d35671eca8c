#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace Zozodadi {

// Why an audio file could not be decoded, with the text the user reads.
class AudioFileError : public std::exception {
public:
    enum class Kind {
        Unreadable, // not an audio file the decoder can open
        Damaged, // opened, but reading or decoding failed part way
    };

    explicit AudioFileError(Kind kind);

    Kind kind() const { return m_kind; }
    QString description() const;
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    Kind m_kind;
    QByteArray m_utf8;
};

} // namespace Zozodadi
