#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/DblLabelWithDialpad.h"
#include "ui/IPAddressLabelWithDialpad.h"
#include "ui/IntLabelWithDialpad.h"
#include "ui/KVButton.h"
#include "ui/KVColoredCheckbox.h"

class EngineContext;
class TimelineActionToolListPanel;

/**
    One action row of the timeline action tool: its own buttons (remove, duplicate, move
    up and down, enable), its number, and, in itemHolder, the controls of its kind,
    built from the kind's layout text. The row holds no values of its own: they live in
    its controls until the tool reads them. The controls in itemHolder belong to the
    list, which deletes them before the row.

    Threads: message thread.
*/
class TimelineActionContainer : public juce::Component,
                                private juce::Button::Listener
{
public:
    explicit TimelineActionContainer (TimelineActionToolListPanel& owner);
    ~TimelineActionContainer() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The first control in itemHolder of that name, as that type (null when the first
    // match is of another type).
    KVColoredCheckbox* findColoredCheckbox (const juce::String& name) const;
    juce::TextEditor* findTextEditor (const juce::String& name) const;
    KVTouchKeypad::DblLabelWithDialpad* findDblLabelWithDialpad (const juce::String& name) const;
    KVTouchKeypad::IntLabelWithDialpad* findIntLabelWithDialpad (const juce::String& name) const;
    KVTouchKeypad::IPAddressLabelWithDialpad* findIPAddressLabelWithDialpad (const juce::String& name) const;
    juce::Label* findLabel (const juce::String& name) const;
    juce::ToggleButton* findToggleButton (const juce::String& name) const;
    juce::ComboBox* findComboBox (const juce::String& name) const;

    /** The engine whose gig the row offers to choose from; null when the player has none. */
    EngineContext* findContext() const;

    /** Deletes the kind's controls, last first. */
    void deleteItems();

    /** Whatever a kind's prepare function keeps with the row; deleted first. */
    struct RowHelper
    {
        virtual ~RowHelper() = default;
    };

    std::unique_ptr<RowHelper> rowHelper;
    juce::String actionName;

    KVButton btnRemove { "btnRemove" };
    juce::ArrowButton btnUp { "btnUp", 0.75f, juce::Colour (0xfff5f5f5).withAlpha ((juce::uint8) 0x7f) };
    juce::ArrowButton btnDown { "btnDown", 0.25f, juce::Colour (0xfff5f5f5).withAlpha ((juce::uint8) 0x7f) };
    juce::Label lblPosition { "lblPosition", "999" };
    juce::Component itemHolder;
    KVColoredCheckbox toggleEnable { "toggleEnable" };
    KVButton btnDuplicate { "btnDuplicate" };

private:
    void buttonClicked (juce::Button* button) override;
    juce::Component* findItem (const juce::String& name) const;

    TimelineActionToolListPanel& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimelineActionContainer)
};
