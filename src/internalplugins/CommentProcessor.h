#pragma once

#include "engine/InternalBlockPlaceholder.h"
#include "engine/InternalPluginRegistry.h"

/**
    The Comment block: a note in the wiring view.

    This is the minimal form that its own subsystem will replace: the block's name,
    description and channels, with audio and MIDI passed through.

    Threads: processBlock on the audio thread; the rest on the message thread.
*/
class CommentProcessor : public InternalBlockPlaceholder
{
public:
    CommentProcessor () : InternalBlockPlaceholder (makeKind())
    {

    }

    bool mayRestWhenFaded() const noexcept override   { return true; }


private:
    static Kind makeKind()
    {
        Kind k;
        k.name = "Comment"; k.descriptiveName = "Comment"; k.category = "System and Miscellaneous"; k.identifier = InternalPluginRegistry::commentIdentifier; k.uid = 4249; k.midiIn = k.midiOut = false;
        return k;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommentProcessor)
};
