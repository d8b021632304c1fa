#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/**
    Something to do at a point of a timeline: a comment and an optional function.
    Timelines exist only while the compiler compiles an On Timeline callback; each
    class of the family describes itself as text for diagnostics. Compiling thread.
*/
class KVAction
{
public:
    KVAction() = default;
    virtual ~KVAction() = default;

    /** "Comment: " + the comment + a line end. */
    virtual juce::String describe() const;

    juce::String comment;
    std::function<void()> function;

private:
    JUCE_DECLARE_NON_COPYABLE (KVAction)
};
