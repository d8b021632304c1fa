#pragma once

#include "ui/WidgetLook.h"

#include <juce_core/juce_core.h>

/**
    How a widget looks: its caption's text and settings, the back plate, the frame
    colours and shape, the range the value is shown in. It reads and writes its own
    attributes of the "WIDGET" element and describes itself to the look-and-feel
    (describeTo); the widget lays out and paints from it.

    Threads: message thread.
*/
class WidgetAppearance
{
public:
    WidgetAppearance() = default;

    //==============================================================================
    // The caption
    /** The caption's template as entered (stored as "caption"). */
    const juce::String& getCaptionText() const noexcept     { return captionText; }
    void setCaptionText (const juce::String& text)          { captionText = text; }

    /** The caption's share of the widget's height (stored as "captionHeight"). */
    double getCaptionProportion() const noexcept            { return captionProportion; }
    void setCaptionProportion (double proportion) noexcept  { captionProportion = proportion; }

    /** The caption's height is taken from the proportion at the next layout. */
    bool isCaptionHeightPending() const noexcept            { return captionHeightPending; }
    void setCaptionHeightPending (bool pending) noexcept    { captionHeightPending = pending; }

    bool isCaptionShown() const noexcept                    { return captionVisible; }
    void setCaptionShown (bool shown) noexcept              { captionVisible = shown; }

    /** The caption's height in pixels when a kind fixes it (0: the label's own). */
    int getCaptionHeight() const noexcept                   { return captionPixels; }
    void setCaptionArea (bool shown, int height) noexcept   { captionVisible = shown; captionPixels = height; }

    /** The height a widget's style image is fitted into: the widget's less the
        caption's when the caption is shown. */
    int getImageAreaHeight (int widgetHeight) const noexcept
    {
        return widgetHeight - (captionVisible ? captionPixels : 0);
    }

    /** The caption shows the parameter's value text alone. */
    bool getCaptionIncludesAttribute() const noexcept       { return captionIncludesAttribute; }
    void setCaptionIncludesAttribute (bool b) noexcept      { captionIncludesAttribute = b; }

    bool isTemporaryValueDisplayHidden() const noexcept     { return hideTemporaryValueDisplay; }
    void setTemporaryValueDisplayHidden (bool b) noexcept   { hideTemporaryValueDisplay = b; }

    /** The caption was entered by the performer (it no longer follows the parameter).
        Marking it does not take the parameter's name again (the widget's
        setCaptionOverride does that). */
    bool isCaptionOverridden() const noexcept               { return overrideName; }
    void markCaptionOverridden (bool b) noexcept            { overrideName = b; }

    /** The widget is hidden outside panel edit mode; the widget's
        setHiddenInPresentation also shows it so. */
    bool isHiddenInPresentation() const noexcept            { return hideInPresentationView; }
    void markHiddenInPresentation (bool hidden) noexcept    { hideInPresentationView = hidden; }

    //==============================================================================
    // The back plate, the frame, the value range
    int getBackPlate() const noexcept                       { return backPlate; }
    void setBackPlate (int plate) noexcept                  { backPlate = plate; }
    bool isBackPlateVisible() const noexcept                { return backPlateVisible; }
    void setBackPlateVisible (bool visible) noexcept        { backPlateVisible = visible; }

    /** 0 the value, 1 and 2 the kinds' own ranges (stored as "displayRange"). */
    int getDisplayRange() const noexcept                    { return displayRange; }
    void setDisplayRange (int range) noexcept               { displayRange = range; }

    juce::uint32 getTextColour() const noexcept             { return textColour; }
    void setTextColour (juce::uint32 argb) noexcept         { textColour = argb; }
    juce::uint32 getBackgroundColour() const noexcept       { return backgroundColour; }
    void setBackgroundColour (juce::uint32 argb) noexcept   { backgroundColour = argb; }
    juce::uint32 getOutlineColour() const noexcept          { return outlineColour; }
    void setOutlineColour (juce::uint32 argb) noexcept      { outlineColour = argb; }
    int getOutlineThickness() const noexcept                { return outlineThickness; }
    void setOutlineThickness (int pixels) noexcept          { outlineThickness = pixels; }
    int getOutlineRoundness() const noexcept                { return outlineRoundness; }
    void setOutlineRoundness (int pixels) noexcept          { outlineRoundness = pixels; }

    /** The kind draws the frame colours (groups, framed labels). */
    bool usesFrameColours() const noexcept                  { return frameColours; }
    void setUsesFrameColours (bool b) noexcept              { frameColours = b; }

    //==============================================================================
    /** Fills in what the look-and-feel draws of the look: back plate, range, frame. */
    void describeTo (WidgetLook& look) const;

    /** Writes the frame ("bckgColor", "outlineColor", "outlineRound", "outlineThick"),
        and reads it back; a missing attribute keeps the present setting. */
    void writeFrameXml (juce::XmlElement& e) const;
    void readFrameXml (const juce::XmlElement& e);

    /** The opacity that dims a label or group with its value: 0.1 at 0, opaque at 1,
        in steps of a byte. */
    static float opacityForValue (float v) noexcept;

private:
    juce::String captionText;
    double captionProportion = 0.2;
    bool captionVisible = true;
    int captionPixels = 0;
    bool captionHeightPending = false;
    bool captionIncludesAttribute = false;
    bool hideTemporaryValueDisplay = false;
    bool overrideName = false;
    bool hideInPresentationView = false;
    int backPlate = 7;
    bool backPlateVisible = true;
    int displayRange = 0;
    juce::uint32 textColour = 0xffffffff;
    juce::uint32 backgroundColour = 0xff3c3c3c;
    juce::uint32 outlineColour = 0xff808080;
    int outlineThickness = 2;
    int outlineRoundness = 4;
    bool frameColours = false;
};
