#pragma once

#include "ui/IntLabelWithDialpad.h"
#include "ui/KVClickableLabel.h"
#include "ui/KVToggleSwitch.h"
#include "ui/StringVLBGUI.h"
#include "ui/VirtualListBox.h"

/**
    The font chooser: a small panel, shown in a call-out box, in which the user picks a
    typeface, a size and bold or italic. Every change is reported at once through
    onFontChanged; there is no confirm or cancel step. Return in the list closes it.

    Without the option "allowNonSystemFonts", and unless the caller asks for all
    typefaces, only the placeholder typefaces and the look-and-feel's own typeface are
    offered. With monospacedOnly only typefaces whose "W" and "I" are equally wide are.

    Bold and italic are offered only where the typeface has such a style; ticking one
    that it lacks switches it back off.

    Threads: message thread.
*/
class KVFontProperties : public juce::Component,
                         public juce::Button::Listener
{
public:
    KVFontProperties (bool monospacedOnly, bool allTypefaces);
    ~KVFontProperties() override;

    /** Selects the font's typeface (nothing when it is not listed), shows its size and
        sets the bold and italic switches from its style. */
    void showFont (const juce::Font& font);

    /** Builds the font from the controls and reports it through onFontChanged. */
    void applyFont();

    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;

    /** The typeface names, one per row of the list. */
    const juce::StringArray& getFontNames() const noexcept    { return fontNames; }

    StringVLBGUI& getFontListImplementation() noexcept        { return *fontRows; }

    std::function<void (const juce::Font&)> onFontChanged;

    std::unique_ptr<juce::Label> fontLabel;
    std::unique_ptr<juce::Label> sizeLabel;
    std::unique_ptr<KVTouchKeypad::IntLabelWithDialpad> sizeField;
    std::unique_ptr<KVToggleSwitch> boldToggle;
    std::unique_ptr<KVClickableLabel> boldLabel;
    std::unique_ptr<KVToggleSwitch> italicToggle;
    std::unique_ptr<KVClickableLabel> italicLabel;
    std::unique_ptr<VirtualListBox> fontList;

private:
    void fillFontList (bool monospacedOnly, bool allTypefaces);

    StringVLBGUI* fontRows = nullptr;
    juce::StringArray fontNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVFontProperties)
};

/** Shows a font chooser in a call-out box pointing at the target, presenting the
    current font; every change goes to onChange. */
void launchFontPropertiesCallOut (const juce::Font& currentFont, juce::Component& target,
                                  std::function<void (const juce::Font&)> onChange,
                                  bool monospacedOnly, bool allTypefaces);
