#pragma once

#include "ui/IntLabelWithDialpad.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MIDIControlListenerCallback;
class MidiControlHost;

/**
    The content of the "Edit MIDI message" dialog, in which the performer types a MIDI
    assignment instead of learning it: an input device, one of seven channel-message
    kinds, the data field that kind needs and the channel. A note name or a controller
    name is shown beside the fields. Controllers 0 and 32 (bank select) are refused.

    runEditDialog shows it modally and hands back the device name and the message;
    editMidiAssignmentManually (below) does that for a learnable callback and assigns
    the result.

    Threads: message thread.
*/
class ManualMidiLearnItem : public juce::Component,
                            public juce::ComboBox::Listener,
                            public juce::Button::Listener
{
public:
    /** A kind of event the editor offers. */
    struct EventKind
    {
        juce::String name;
        int byteCount = 0;          ///< 0 only in the placeholder row
        int statusByte = 0;         ///< the channel goes into the low four bits
        juce::String data1Label;
        juce::String data2Label;
        bool hasChannel = false;
    };

    /** The editor's kinds: an empty placeholder in row 0, then the seven channel kinds;
        the kind list's item ids are the row numbers. */
    static const juce::Array<EventKind>& getEventKinds();

    /** The device list shows the host's MIDI inputs. */
    explicit ManualMidiLearnItem (MidiControlHost& host);
    ~ManualMidiLearnItem() override;

    /** Shows the dialog prefilled from the two values; on OK overwrites both with the
        edited ones and returns true. Cancel, Escape and the close button return false
        and change nothing. */
    static bool runEditDialog (MidiControlHost& host, juce::String& deviceName, juce::MidiMessage& message);

    /** Prefills the fields. A message that is no channel message becomes controller 64,
        value 0 on channel 1. */
    void setMessage (const juce::String& deviceName, juce::MidiMessage message);

    /** Reads the fields: the device box's text into deviceName and, when a kind is
        selected, the composed message into message (false otherwise, message kept). */
    bool composeMessage (juce::String& deviceName, juce::MidiMessage& message) const;

    /** Shows the note name (note kinds) or the controller name (controllers) of the
        first data value. */
    void updateInfoLabel (int kindId, int value);

    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label deviceTitle { "new label", "Device" };
    juce::ComboBox comboMidiOutSelector { "comboMidiOutSelector" };
    juce::Label kindTitle { "new label", "Message type" };
    juce::ComboBox comboMidiEventKind { "comboMidiEventKind" };
    juce::Label label1 { "label1", "Note" };
    KVTouchKeypad::IntLabelWithDialpad slider1 { "slider1", {} };
    juce::Label label2 { "label2", "Velocity" };
    KVTouchKeypad::IntLabelWithDialpad slider2 { "slider2", {} };
    juce::Label label3 { "label3", "Channel" };
    KVTouchKeypad::IntLabelWithDialpad slider3 { "slider3", "1" };
    juce::Label labelInfo { "labelInfo", {} };
    juce::TextButton btnOK { "OK" };
    juce::TextButton btnCancel { "Cancel" };

private:
    void endDialog (int result);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ManualMidiLearnItem)
};

/** Lets the performer type the callback's assignment: starts from its learned message
    and device (controller 7 on channel 1 and no device when it has none) and, when
    confirmed, assigns the typed message under its identity text (no rig alias, the
    momentary flag kept). The device list shows the host's MIDI inputs. False when
    cancelled: the callback is untouched. */
bool editMidiAssignmentManually (MIDIControlListenerCallback* callback, MidiControlHost& host);
