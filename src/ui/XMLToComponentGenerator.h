#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Builds live controls from a layout text in the GUI designer's component-layout XML
    (root JUCER_COMPONENT): labels, text editors, text buttons, combo boxes, sliders,
    tick boxes and the dial-pad labels named by "virtualName". The marker action rows
    keep their controls this way and find them again by component name.

    Only absolute "pos" values are understood. Unknown elements are skipped; a text that
    does not parse, or has another root, builds nothing.

    The parent does not own what is added: whoever discards it deletes the children
    first. Threads: message thread.
*/
class XMLToComponentGenerator
{
public:
    XMLToComponentGenerator();
    virtual ~XMLToComponentGenerator();

    /** Adds the controls of the layout to parent as visible children, in document order. */
    void createComponents (juce::Component& parent, const juce::String& layoutText);

    /** Bounds ("pos": x y w h, missing numbers 0) and the translated "tooltip". */
    void applyCommonAttributes (juce::Component& component, const juce::XmlElement& element);

    /** The leading decimal integer of the attribute's text, 0 when there is none. */
    static int readInteger (const juce::XmlElement& element, const juce::String& name, int defaultValue = 0);

    /** All hexadecimal digits of the attribute's text as one ARGB number. */
    static juce::Colour readColour (const juce::XmlElement& element, const juce::String& name, const juce::String& defaultValue);

    /** True when the first non-blank character is 1, t, T, y or Y. */
    static bool readBoolean (const juce::XmlElement& element, const juce::String& name, bool defaultValue);

private:
    std::unique_ptr<juce::Component> build (const juce::XmlElement& element);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XMLToComponentGenerator)
};
