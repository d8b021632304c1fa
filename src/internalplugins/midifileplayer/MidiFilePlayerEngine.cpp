#include "internalplugins/midifileplayer/MidiFilePlayerEngine.h"

#include "engine/EngineServices.h"
#include "engine/GigManager.h"

namespace
{
    // The one place where the player reaches the gig.
    class GigTempo final : public MidiFilePlayerEngine
    {
    public:
        void setGigTempo (double bpm) override
        {
            if (auto* gig = EngineServices::getInstance().gigManager)
                gig->setTempo ((float) bpm, false);
        }
    };
}

MidiFilePlayerEngine& MidiFilePlayerEngine::forApplication()
{
    static GigTempo engine;
    return engine;
}
