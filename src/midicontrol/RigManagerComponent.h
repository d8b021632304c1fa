#pragma once

#include "midicontrol/RigManager.h"
#include "ui/DefaultLookAndFeel.h"
#include "ui/KVButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MidiControlHost;
class RigManagerEntry;

/**
    The content of the Rig Manager window: the rig chooser with its add, rename and
    remove buttons, the learn monitor line, the device alias list and the control alias
    list (rows of RigManagerEntry in viewports), and Export, Import, Apply, Close and
    Save.

    Every edit works on the window's copy of the setup (not owned); rebuild() makes
    the rows again from it. Incoming MIDI is taken from the window's queue by a short
    timer and dispatched to the rows here, on the message thread.

    Threads: message thread.
*/
class RigManagerComponent : public juce::Component,
                            public juce::AsyncUpdater,
                            public juce::MultiTimer,
                            public juce::ComboBox::Listener,
                            public juce::Button::Listener
{
public:
    /** Edits the setup; the host gives the port lists and takes "Apply" and "Save". */
    RigManagerComponent (RigManager& setupToEdit, MidiControlHost& host);
    ~RigManagerComponent() override;

    /** A vertical stack of rows. */
    class EntryHolderPanel : public juce::Component
    {
    public:
        explicit EntryHolderPanel (RigManagerComponent& owner);
        ~EntryHolderPanel() override;

        void addEntries (juce::Array<RigManager::Rig::RigItem*> items);
        void clear();

        /** Hands an event to every row it concerns, and scrolls such a row into view. */
        void dispatchIncomingMidi (const juce::String& deviceName, const juce::String& identity, int key);

        int getNumEntries() const noexcept                  { return entries.size(); }
        RigManagerEntry* getEntry (int index) const noexcept { return entries[index]; }

        void resized() override;

    private:
        RigManagerComponent& component;
        juce::OwnedArray<RigManagerEntry> entries;
        JUCE_DECLARE_NON_COPYABLE (EntryHolderPanel)
    };

    /** The rig chooser's look: a bold 24-point font on a dark grey without outline. */
    class RigManagerLookAndFeel : public DefaultLookAndFeel
    {
    public:
        RigManagerLookAndFeel();
        juce::Font getComboBoxFont (juce::ComboBox&) override;
    };

    /** Refills the rig chooser and both lists from the edited setup. */
    void rebuild();

    /** Rebuilds on the message thread soon (rows ask for this: a rebuild deletes them). */
    void rebuildLater()   { triggerAsyncUpdate(); }

    /** One incoming event (message thread): the rows, then the monitor line. */
    void handleIncomingMidi (const juce::String& deviceName, const juce::MidiMessage& message);

    /** Close: asks first when the edit is modified; then the window goes. */
    void closeRequested();

    void addRigInteractively (bool duplicate);
    void removeRigInteractively();
    void renameRigInteractively();
    void addAliasInteractively (bool device);
    void exportSetup();
    void importSetup();

    /** Stops learning on every row except the given one. */
    void stopLearningExcept (RigManagerEntry* keep);

    RigManager& getSetup() noexcept                  { return setup; }
    const juce::StringArray& getInputNames() const   { return inputNames; }
    const juce::StringArray& getOutputNames() const  { return outputNames; }
    EntryHolderPanel& getDevicePanel() noexcept      { return devicePanel; }
    EntryHolderPanel& getControlPanel() noexcept     { return controlPanel; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void handleAsyncUpdate() override;
    void timerCallback (int timerID) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    // The controls, by their names.
    juce::Component pnlBottom;
    juce::ComboBox cbRigs { "cbRigs" };
    juce::Label lblDevicesTitle { "lblDevicesTitle", "MIDI Device Aliases" };
    juce::Label lblControlsTitle { "new label", "MIDI Control Aliases" };
    juce::Viewport viewDevices { "viewDevices" };
    juce::Viewport viewControls { "viewControls" };
    KVButton btnAddRig { "btnAddRig" };
    KVButton btnRemoveRig { "btnRemoveRig" };
    KVButton btnRenameRig { "btnRenameRig" };
    juce::Label lblMIDIData { "lblMIDIData", {} };
    juce::TextButton btnApply { "Apply" };
    juce::TextButton btnClose { "Close" };
    juce::TextButton btnSave { "Save" };
    KVButton btnAddDeviceName { "btnAddDeviceName" };
    KVButton addControlName { "addControlName" };
    juce::Label lblInstructions { "lblInstructions", {} };
    juce::Label lblInstructions2 { "lblInstructions2", {} };
    juce::TextButton btnExport { "Export..." };
    juce::TextButton btnImport { "Import..." };

    static constexpr int monitorClearDelayMs = 2000;
    static constexpr int queueTimer = 1;
    static constexpr int clearTimer = 2;

private:
    RigManager& setup;
    MidiControlHost& host;
    juce::OwnedArray<RigManager::Rig::RigItem> unaliasedInputs;
    juce::StringArray inputNames, outputNames;
    EntryHolderPanel devicePanel { *this };
    EntryHolderPanel controlPanel { *this };
    RigManagerLookAndFeel rigsLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RigManagerComponent)
};
