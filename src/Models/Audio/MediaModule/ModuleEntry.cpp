// The module's one entry point (MediaEntry.h).

#include "Models/Audio/MediaEntry.h"
#include "Models/Audio/MediaModule/AacWriter.h"
#include "Models/Audio/MediaModule/EnvelopeReader.h"
#include "Models/Audio/MediaModule/SoundServer.h"
#include "Models/Audio/MediaModule/StreamPlayer.h"

namespace {

// Made with new and handed back as a raw SoundPlayer pointer.
Zozodadi::SoundPlayer* makePlayer()
{
    return new Zozodadi::StreamPlayer;
}

// The aggregate's order follows MediaEntry's member order.
const Zozodadi::MediaEntry entry {
    &makePlayer, &Zozodadi::AacWriter::write, &Zozodadi::SoundServer::answers, &Zozodadi::readEnvelope
};

} // namespace

// C linkage and export keep the symbol name unmangled for lookup; the table it returns is static.
extern "C" Q_DECL_EXPORT const Zozodadi::MediaEntry* zozodadi_media_entry()
{
    return &entry;
}
