#pragma once

#include "midi/PatchBankManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MIDIMessageSender;
class MIDIMessageSenderEditorComponent;

/**
    The "Instrument Definitions" dialog's content: loads an instrument definition file
    ("*.ins"), lists its banks in a box and the chosen bank's patches below it, and sets
    the MIDI Out block's bank select, program and patch name from the highlighted patch
    ("Send On Select" sends each highlighted patch at once). OK keeps the highlighted
    patch; Cancel gives the block back the settings it had when the dialog opened.

    Banks are listed by their position in the file (item id = position + 1), so a bank
    without a name, which is not listed, never shifts the banks after it.

    Threads: message thread.
*/
class InstrumentsComponent : public juce::Component,
                             private juce::ComboBox::Listener,
                             private juce::Button::Listener
{
public:
    explicit InstrumentsComponent (MIDIMessageSenderEditorComponent* editorPanel);
    ~InstrumentsComponent() override;

    void setBlock (MIDIMessageSender* block);

    /** Copies the block's program, bank and patch settings (Cancel restores them) and
        loads the block's instrument file when it has one. */
    void rememberBlockSettings();

    /** Loads the file and lists its banks (the first one chosen); the block remembers the
        file. False, changing nothing, when there is no such file. */
    bool loadInstrumentFile (const juce::String& path);

    /** "Load...": lets the performer choose a file to load. */
    void chooseInstrumentFile();

    /** Shows the bank of that box item id (its position in the file + 1). */
    void chooseBank (int itemId);

    /** A patch of the shown bank highlighted (as a click in the list does). */
    void highlightPatch (int row);

    /** OK: the block takes the highlighted patch, if any. */
    void confirm();

    /** Cancel: the block gets back what it had when the dialog opened. */
    void cancel();

    const PatchBankManager& getPatchBanks() const noexcept   { return patchBanks; }
    const PatchBank* getShownBank() const noexcept   { return patches.bank; }
    juce::ComboBox& getBankBox() noexcept   { return cbInstrumentBanks; }
    juce::ToggleButton& getSendOnSelect() noexcept   { return cbSendWhileScrolling; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    struct Patches : public juce::ListBoxModel
    {
        explicit Patches (InstrumentsComponent& o) : owner (o) {}

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void selectedRowsChanged (int lastRowSelected) override;

        InstrumentsComponent& owner;
        const PatchBank* bank = nullptr;
        int selectedBankMSB = 0, selectedBankLSB = 0;
        bool selectedHasBankSelect = false;
        int selectedProgram = -1;
        juce::String selectedPatchName;
    };

    struct Remembered
    {
        int pcToSend = 0, bankMSB = 0, bankLSB = 0;
        bool sendBank = false, sendPC = false;
        juce::String instrumentPatchName, instrumentFileName;
    };

    Patches patches { *this };
    PatchBankManager patchBanks;
    juce::ComponentBoundsConstrainer constrainer;
    MIDIMessageSender* block = nullptr;
    MIDIMessageSenderEditorComponent* panel = nullptr;
    Remembered remembered;

    juce::ComboBox cbInstrumentBanks;
    juce::ListBox lbPatchList;
    juce::TextButton btnLoadInstrumentDefinitionFile, btnOk, btnCancel;
    juce::ToggleButton cbSendWhileScrolling;

    void refreshPanel();
    void closeDialog (int result);
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentsComponent)
};
