#pragma once

#include "midicontrol/RigManager.h"
#include "ui/ActivityIndicatorComponent.h"
#include "ui/KVButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RigManagerComponent;

/**
    One row of the Rig Manager's lists: an unaliased physical input or a device alias
    item (device list), or a control alias item (control list). It shows the alias and
    what the current rig maps it to, lights when matching MIDI arrives, learns a device
    or a control, and offers a menu for the rest: alias name, input, control mode,
    polarity, MIDI clock and the associated output.

    A row lives from one rebuild of the window to the next. Incoming MIDI reaches it on
    the message thread (the window queues it); the delayed completion of learning holds
    only a safe pointer to the row, so a row that a rebuild deleted is never touched.

    Threads: message thread.
*/
class RigManagerEntry : public juce::Component,
                        public juce::Button::Listener
{
public:
    RigManagerEntry (RigManager::Rig::RigItem& itemToShow, RigManagerComponent& owner);
    ~RigManagerEntry() override;

    /** One event seen while learning. */
    struct RigLearnEvent
    {
        int key = 0;
        juce::String identity;
        juce::String device;
    };

    /** Recomputes the name line and the output line. */
    void updateText();

    /** Starting stops every other row first; both directions forget pending events. */
    void setLearning (bool shouldLearn);
    bool isLearning() const noexcept   { return learning; }

    /** True when an incoming event concerns this row (it learns, or it shows the
        event's device or control). */
    bool matches (const juce::String& deviceName, const juce::String& identity) const;

    /** A matching event arrived: light the lamp and, while learning, queue it. */
    void handleIncomingMidi (const juce::String& deviceName, const juce::String& identity, int key);

    /** Completes learning with the events queued (100 ms after the first). */
    void processPendingLearn();

    /** The row's menu at the button, or at the mouse when button is null. */
    void showMenu (juce::Component* button);

    /** Acts on a result of the row's menu (as chosen). */
    void handleMenuResult (int result);

    void defineOrRenameAlias();
    void removeAlias();

    RigManager::Rig::RigItem& getItem() const noexcept   { return item; }
    juce::String getNameText() const                     { return nameLine.getText(); }
    juce::String getOutputText() const                   { return lblMIDIOut.getText(); }
    juce::Colour getBackgroundColour() const;

    /** Builds the row's menu (public for the tests that read it). */
    juce::PopupMenu buildMenu() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void buttonClicked (juce::Button*) override;

    static constexpr int rowHeight = 32;

private:
    RigManager::Rig::RigItem& item;
    RigManagerComponent& component;
    bool learning = false;
    juce::Array<RigLearnEvent> pendingEvents;
    juce::String chosenDevice;

    ActivityIndicatorComponent lamp;
    juce::Label nameLine;
    KVButton btnMenu { "btnMenu" };
    juce::Label lblMIDIOut { "lblMIDIOut", {} };

    bool hasUid() const noexcept   { return item.nameUid != 0; }
    juce::String kindWord() const;
    void rebuildWindowLater();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RigManagerEntry)
};
