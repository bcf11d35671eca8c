/*
 * Builds the Portuguese message the user reads for each kind and keeps its UTF-8 bytes for what().
 */
#include "Models/Audio/MediaModule/AudioFileError.h"

namespace Zozodadi {

AudioFileError::AudioFileError(Kind kind)
    : m_kind(kind)
    , m_utf8(description().toUtf8())
{
}

QString AudioFileError::description() const
{
    switch (m_kind) {
    case Kind::Unreadable:
        return QStringLiteral("O arquivo de áudio não pôde ser aberto.");
    case Kind::Damaged:
        return QStringLiteral("O arquivo de áudio está danificado.");
    }
    return {};
}

} // namespace Zozodadi
