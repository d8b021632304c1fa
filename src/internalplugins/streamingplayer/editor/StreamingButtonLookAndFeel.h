#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    How the buttons of the streaming player's editor draw themselves: an icon chosen by
    the button's component ID in place of its text (StreamingIcons), over a background
    that depends on the style: the small flat buttons of the control bar and the list
    headers, the transport panel's gradient buttons (blue while a toggle is on), the
    remove cross of a list row, and the VU meter's lamps.

    Threads: message thread.
*/
class StreamingButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    enum class Style { small, transport, remove, lamp };

    explicit StreamingButtonLookAndFeel (Style style);
    ~StreamingButtonLookAndFeel() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

    /** A button of an editor part: its component ID (which names its icon), its text
        (null: none) and tooltip. */
    struct ButtonSpec
    {
        juce::Button* button;
        const char* id;
        const char* text;
        const char* tip;
    };

    /** Gives each button its ID, text, tooltip, the look and the pointing cursor, and
        shows it in parent, in the order given. */
    static void addButtons (juce::Component& parent, juce::LookAndFeel& look, std::initializer_list<ButtonSpec> buttons);

    /** The buttons that show a state of their own (blue while on). */
    static bool isToggleType (const juce::String& componentId);

private:
    Style style;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StreamingButtonLookAndFeel)
};
