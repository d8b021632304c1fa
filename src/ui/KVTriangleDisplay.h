#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A filled triangle stretched over the whole component, pointing down, or up when
    flipped. The owner sets flipped and colour and repaints.

    Threads: message thread.
*/
class KVTriangleDisplay : public juce::Component
{
public:
    KVTriangleDisplay();
    ~KVTriangleDisplay() override;

    void paint (juce::Graphics&) override;

    /** The transform from the unit square onto the component (with the flip). */
    juce::AffineTransform getTriangleTransform() const;

    juce::Path triangle;                    ///< in the unit square: base on top, apex at the bottom centre
    bool flipped = false;                   ///< apex up
    juce::Colour colour { 0xffffffff };     ///< fill colour

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVTriangleDisplay)
};
