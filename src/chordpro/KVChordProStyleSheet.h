#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** One rule of the lyrics page's style sheet. */
class ChordProCSSStyle
{
public:
    virtual ~ChordProCSSStyle() = default;

    /** A fresh rule for the selector: size "cpFontSize" (given), "Courier New, monospace". */
    void reset (const juce::String& newSelector, int fontSizeOption);

    /** A non-empty value sets the extra property, an empty one removes it. */
    void setProperty (const juce::String& name, const juce::String& value);

    juce::String toCss() const;

    juce::String selector;
    bool underline = false;
    bool centred = false;
    int fontSize = 10;
    juce::String colour, backgroundColour, fontStyle, fontWeight, fontFamily;
    std::vector<std::pair<juce::String, juce::String>> extraProperties;   ///< in the order set
};

/**
    The style rules of the lyrics page: title, subtitle, comment, lyrics, chord, chorus,
    nbsp and (with "cpAutoFitImg") img. The page font is monospaced so that chords stand
    above their syllables: "Courier New", or the system's monospaced face where that
    font is missing.

    Threads: message thread.
*/
class KVChordProStyleSheet
{
public:
    virtual ~KVChordProStyleSheet() = default;

    /** The default rules for a base font size (option "cpFontSize") and whether images
        fit the page width (option "cpAutoFitImg"). */
    void build (int fontSizeOption, bool autoFitImages);

    void addImageRule();
    void removeImageRule();

    /** Steps every rule whose new size stays within 5..36; returns the new base size
        when that is within range too (the caller stores the option), else the old one. */
    int changeFontSize (int delta, int fontSizeOption);

    /** "<style>\n", the rules, "\n</style>". */
    juce::String toHtml() const;

    juce::OwnedArray<ChordProCSSStyle> rules;

    static constexpr const char* fontFamily = "Courier New, monospace";

private:
    int baseSize = 10;
};
