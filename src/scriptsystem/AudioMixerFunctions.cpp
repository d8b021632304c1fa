#include "scriptsystem/SystemFunctionFamilies.h"
#include "scriptsystem/ScriptTargets.h"
#include "engine/RackSpace.h"
#include "internalplugins/AudioMixerChannelComponent.h"
#include "internalplugins/AudioMixerEditor.h"
#include "internalplugins/AudioMixerProcessor.h"
#include "script/vm/KVScriptSystemFunctionRuntimeException.h"

/*
    The audio mixer functions of a rackspace script: the number of channel strips and
    their names. Reads run on the script's thread; a rename is posted to the message
    thread, where the block is found again and its open editor's label follows.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;
    using Node = juce::AudioProcessorGraph::Node;

    constexpr const char* stripOutOfRange = "Channel strip index out of range";

    /** The mixer of a handle; -1, a null handle, a block the rackspace no longer holds
        or a block that is not a mixer raise the missing-plug-in error. */
    AudioMixerProcessor& popMixer (RuntimeEngine& e, Node*& node)
    {
        node = &ScriptTargets::requireBlock (e, e.popReference());

        if (auto* mixer = dynamic_cast<AudioMixerProcessor*> (node->getProcessor()))
            return *mixer;

        throwSystemFunctionRuntimeException (ScriptTargets::missingPluginMessage);
    }

    void checkStrip (const AudioMixerProcessor& mixer, int strip)
    {
        if (! juce::isPositiveAndBelow (strip, mixer.getNumStrips()))
            throwSystemFunctionRuntimeException (stripOutOfRange);
    }
}

void SystemFunctionFamilies::addAudioMixerFunctions (Table& t)
{
    t[{ G::audioMixer, "AudioMixer_GetNumberOfChannelStrips" }] = [] (RuntimeEngine& e)
    {
        Node* node = nullptr;
        e.pushInt (popMixer (e, node).getNumStrips());
    };

    t[{ G::audioMixer, "AudioMixer_GetChannelStripName" }] = [] (RuntimeEngine& e)
    {
        const int strip = e.popInt();
        Node* node = nullptr;
        auto& mixer = popMixer (e, node);
        checkStrip (mixer, strip);
        e.pushString (mixer.getChannelName (strip));
    };

    t[{ G::audioMixer, "AudioMixer_SetChannelStripName" }] = [] (RuntimeEngine& e)
    {
        const auto name = e.popString();
        const int strip = e.popInt();
        Node* node = nullptr;
        auto& mixer = popMixer (e, node);
        checkStrip (mixer, strip);

        ScriptTargets::postToBlock (e, *node, [strip, name] (RackSpace&, Node& live)
        {
            auto* liveMixer = dynamic_cast<AudioMixerProcessor*> (live.getProcessor());

            if (liveMixer == nullptr)
                return;

            liveMixer->setChannelName (strip, name);

            if (auto* editor = dynamic_cast<AudioMixerEditor*> (liveMixer->getOpenEditor()))
                if (auto* component = editor->getStrip (strip))
                    component->showName (name);
        });
    };
}
