#pragma once

#include "ui/KVClickableLabel.h"
#include "ui/KVToggleSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VantorWidget;
class WidgetInspectorPanel;

/**
    The "MIDI" page of the widget inspector: the selected widget's MIDI assignment
    (learned from incoming MIDI with "Learn", removed with "Clear"), the inverted input,
    the value sent back to the controller's output ("Sync"), how the widget meets a
    moved controller ("Jump" or "Catch"), the control mode of relative controllers, the
    message passed on to MIDI In blocks ("Thru"), a momentary control used as latching
    (buttons) and following the hardware value on activation.

    Everything lives in the widget; the page keeps nothing but its controls. It acts
    only with exactly one widget selected, except "Learn", which learns for the last
    one. Every click and choice marks the gig changed.

    Learning runs in the MIDI control listener: events arrive on a MIDI input thread,
    and the page sees the new assignment only through the widget-properties message,
    which the panel's refresh brings here on the message thread.

    Threads: message thread.
*/
class WidgetInspectorTabMIDI : public juce::Component,
                               private juce::Button::Listener,
                               private juce::ComboBox::Listener
{
public:
    explicit WidgetInspectorTabMIDI (WidgetInspectorPanel& panel);
    ~WidgetInspectorTabMIDI() override;

    /** A full refresh, or of the assignment text and what depends on it. */
    void updateFromWidgets (const juce::Array<VantorWidget*>* selection, bool valueOnly);

    /** The control mode, the Value page's hardware controls, the polarity and Thru. */
    void refreshDependentControls();

    /** Shows the follow-hardware switch enabled (the panel does it before a full refresh). */
    void enableFollowHardware()   { cbFollowHardware.setEnabled (true); }

    void setLearnShown (bool learning)   { btnLearnMidi.setToggleState (learning, juce::dontSendNotification); }

    juce::Button& getFollowHardwareToggle() noexcept   { return cbFollowHardware; }
    juce::Label& getFollowHardwareLabel() noexcept     { return labelFollowHardware; }
    juce::Label& getBehaviorLabel() noexcept           { return labelBehavior; }
    juce::ComboBox& getBehaviorChoice() noexcept       { return cbBehavior; }
    juce::String getAssignmentShown() const            { return lblMIDIAssignment.getText(); }

    /** The text shown for a widget without an assignment. */
    static constexpr const char* noAssignmentText = "(no MIDI In assignment yet)";

    /** Shows a pop-up menu at the component and returns the chosen item id (0 or -1:
        none). The menus of "Sync" and the alias button go through it; this page's own
        (a test may put another in its place). */
    using MenuRunner = std::function<int (juce::PopupMenu&, juce::Component&)>;
    MenuRunner showMenu = runPopupMenu;

    /** The ordinary menu runner: the menu pops up at the component. */
    static int runPopupMenu (juce::PopupMenu&, juce::Component&);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    void refreshControlMode();
    void refreshPolarity();
    void clickReflect (VantorWidget* w);

    /** The alias button: the rig's control aliases by name; a chosen alias that the
        current rig maps assigns the widget to that control. */
    void chooseControlAlias (VantorWidget& w);

    /** Plus and minus signs; the bright one tells the controller's polarity (the minus
        while the toggle state, reversed polarity, is on). */
    struct PolarityButton : public juce::Button
    {
        PolarityButton() : juce::Button ("btnPolarity") {}
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    WidgetInspectorPanel& panel;

    juce::TextButton btnLearnMidi { "Learn" };
    juce::Label lblMIDIAssignment { "lblMIDIAssignment", noAssignmentText };
    juce::Component pnlSelectControl;
    juce::ArrowButton btnSelectMIDIControl { "btnSelectMIDIControl", 0.25, juce::Colour (0xfff5f5f5) };
    juce::TextButton btnEditMidi { "Edit" };
    juce::TextButton btnClearMIDI { "Clear" };
    juce::TextButton btnInvert { "INVERT" };
    juce::TextButton btnReflect { "Sync" };
    PolarityButton btnPolarity;
    juce::Label labelMomentaryToLatching { "labelMomentaryToLatching", "Momentary to latching" };
    KVToggleSwitch tglMomentaryToLatching { "tglMomentaryToLatching" };
    juce::Label labelBehavior { "labelBehavior", "Initial\nBehaviour" };
    juce::ComboBox cbBehavior { "cbBehavior" };
    KVClickableLabel labelFollowHardware { "labelFollowHardware", "Follow Hardware" };
    KVToggleSwitch cbFollowHardware { "cbFollowHardware" };
    KVClickableLabel labelRelativeMode { "labelRelativeMode", "Control\nmode" };
    juce::ComboBox cbCCControlMode { "cbCCControlMode" };
    KVClickableLabel lblThru { "lblThru", "Thru" };
    KVToggleSwitch cbThru { "cbThru" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidgetInspectorTabMIDI)
};
