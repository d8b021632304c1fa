#pragma once

#include "base/RegularExpressionManager.h"
#include "midi/PatchBank.h"

/**
    Reads an instrument definition file ("*.ins") into its patch banks.

    What is read: the ".Patch Names" section (each "[Bank]" line starts a bank, each
    "number=name" line adds a patch to the last bank) and the ".Instrument Definitions"
    section, where "BankSelMethod=n" tells how the banks named by the following
    "Patch[number]=Bank" lines are selected: 0 MSB and LSB from the number (MSB =
    number / 128), 1 MSB only, 2 LSB only, 3 no bank select (program change only).
    Comment lines (";"), ".Note Names" and unknown sections are skipped, and so is any
    line that fits none of these forms; nothing in a file is an error.

    Threads: message thread.
*/
class PatchBankManager
{
public:
    PatchBankManager();
    virtual ~PatchBankManager() = default;

    /** Reads the file; false (and nothing changed) when it is missing or unreadable. */
    bool loadFile (const juce::File& file);

    /** Reads the text of an instrument definition file. */
    void loadText (const juce::String& text);

    const juce::OwnedArray<PatchBank>& getBanks() const noexcept   { return banks; }

    /** The bank of that exact name (the last one of the name), or null. */
    PatchBank* findBank (const juce::String& name) const;

    int getBankSelMethod() const noexcept   { return bankSelMethod; }
    const juce::String& getCurrentInstrumentName() const noexcept   { return currentInstrumentName; }

private:
    enum SectionMode { noSection = 0, patchNames = 1, noteNames = 2, instrumentDefinitions = 3 };

    void parseLines();
    void parseInstrumentLine (const juce::String& line);

    juce::OwnedArray<PatchBank> banks;
    juce::HashMap<juce::String, PatchBank*> banksByName { 101 };
    juce::String currentInstrumentName;
    int bankSelMethod = 0;
    juce::StringArray lines;
    int lineIndex = 0;
    RegularExpressionManager patchLinePattern;
    int sectionMode = noSection;

    JUCE_DECLARE_NON_COPYABLE (PatchBankManager)
};
