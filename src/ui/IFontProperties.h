#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Everything whose font the user can change: the line lists, the panel widgets, the
    script editor. The font chooser edits fonts through this interface.
*/
class IFontProperties
{
public:
    virtual juce::Font getFont() const = 0;
    virtual void setFont (const juce::Font& newFont) = 0;

    /** The default sans-serif typeface, plain, at the current height truncated to whole pixels. */
    virtual void resetToDefaultFont();

    virtual ~IFontProperties() = default;
};
