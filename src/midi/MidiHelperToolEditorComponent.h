#pragma once

#include "midi/MidiHelperToolListPanel.h"
#include "ui/KVButton.h"

/**
    The MIDI helper tool: a list of targeted MIDI messages, composed row by row from a
    target, an event kind and its values, without typing bytes.

    The tool edits its own copy of the list and hands the result to onSaved when it
    closes, so an opener that went away meanwhile is never written to. Closing in any
    way (Close, Escape, the window's close button) saves; while a row's SysEx text is
    invalid the tool says so and stays open, with every row as it was.

    Threads: message thread.
*/
class MidiHelperToolEditorComponent : public juce::Component,
                                      private juce::Button::Listener
{
public:
    /** The tool over a copy of the messages; its rows offer the context's targets (null:
        none but the fixed target). */
    MidiHelperToolEditorComponent (const juce::Array<TargetedMidiMessage>& messages, const EngineContext* context);
    ~MidiHelperToolEditorComponent() override;

    static constexpr int designWidth = 696, designHeight = 400;

    /** Shows the tool in a modal window titled "MIDI Helper Tool"; new rows offer only
        fixedTarget when it is not empty. onSaved gets the list when the tool closes. */
    static void open (const EngineContext* context, const juce::Array<TargetedMidiMessage>& messages,
                      const juce::String& fixedTarget, std::function<void (const juce::Array<TargetedMidiMessage>&)> onSaved);

    MidiHelperToolListPanel& getListPanel() noexcept   { return *listPanel; }

    /** Builds the list from the rows and hands it to onSaved; false (a warning shown,
        nothing handed over) while a row's SysEx text is invalid. */
    bool save();

    std::function<void (const juce::Array<TargetedMidiMessage>&)> onSaved;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Viewport vpParameters;
    MidiHelperToolListPanel* listPanel = nullptr;   ///< owned by the viewport
    juce::Component pnlHeader;
    juce::TextButton btnAddNew, btnClose;

    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiHelperToolEditorComponent)
};
