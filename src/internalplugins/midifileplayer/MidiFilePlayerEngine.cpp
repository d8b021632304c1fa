/*
 * Forwards a tempo from the player to its gig, finding the gig through the plug-in's context on
 * each call.
 */
#include "internalplugins/midifileplayer/MidiFilePlayerEngine.h"

#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/InternalPlugin.h"

namespace
{
    // The one place where the player reaches the gig.
    class GigTempo final : public MidiFilePlayerEngine
    {
    public:
        explicit GigTempo (const InternalPlugin& p) : player (p) {}

        void setGigTempo (double bpm) override
        {
            // Without a context or a gig the tempo is dropped silently.
            if (auto* context = player.findContext())
                if (auto* gig = context->findGig())
                    gig->setTempo ((float) bpm, false);
        }

    private:
        // Held by reference, so the plug-in must outlive this object.
        const InternalPlugin& player;
    };
}

std::unique_ptr<MidiFilePlayerEngine> MidiFilePlayerEngine::forPlayerInRackspace (const InternalPlugin& player)
{
    return std::make_unique<GigTempo> (player);
}
