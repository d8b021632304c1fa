#pragma once

#include "ui/KVButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The strip at the top of a panel view in edit mode: one button, "New panel", whose
    menu adds an empty panel of one to four units (style 12, which the panel shows as
    its first style) or loads a panel file into a new 1U panel. A file that cannot be
    read leaves no panel behind and is reported by the chooser.

    Threads: message thread.
*/
class AddRackUnitPanel : public juce::Component,
                         public juce::Button::Listener
{
public:
    AddRackUnitPanel();
    ~AddRackUnitPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Runs a choice of the menu: 10 to 13 add a panel of that size; anything else does
        nothing. Only while the strip's parent is a panel view. */
    void addPanelOfSize (int result);

    /** Loads a panel file into a new 1U panel; on failure the new panel goes again. */
    juce::Result loadPanelFile (const juce::File& file);

    /** The fill of the strip: a very transparent pale cyan. */
    static constexpr juce::uint32 stripColour = 0x20f0ffff;

    KVButton& getButton() noexcept   { return button; }

private:
    KVButton button { "btnAddRackUnit" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddRackUnitPanel)
};
