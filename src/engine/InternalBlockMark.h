#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    What code that handles any plug-in asks of an internal block without knowing the
    block base: that a processor is one (of), its format name, and whether its channel
    and bus layout is the performer's to edit (and so stored with its state).
    InternalPlugin derives from it and no other class does, so the preset files and the
    state checks below the block base tell internal blocks apart through it.
*/
class InternalBlockMark
{
public:
    /** The format name of every internal block. */
    static constexpr const char* formatName = "Internal";

    /** The wiring view offers the channel and bus layout dialog for this block. */
    bool busLayoutEditable = false;

    /** The mark of the processor when it is an internal block, null otherwise. */
    static const InternalBlockMark* of (const juce::AudioProcessor& processor) noexcept
    {
        return dynamic_cast<const InternalBlockMark*> (&processor);
    }

    /** True when the processor is an internal block. */
    static bool isInternalBlock (const juce::AudioProcessor& processor) noexcept   { return of (processor) != nullptr; }

protected:
    InternalBlockMark() = default;
    virtual ~InternalBlockMark() = default;
};
