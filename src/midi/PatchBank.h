#pragma once

#include <juce_core/juce_core.h>

#include <utility>

/**
    One bank of an instrument definition file: its name, its patches (program number
    and name, in file order) and how it is selected (bank select MSB and LSB, when an
    instrument definition gave it a bank number).
*/
class PatchBank
{
public:
    explicit PatchBank (const juce::String& bankName) : name (bankName) {}
    virtual ~PatchBank() = default;

    juce::String name;
    juce::Array<std::pair<int, juce::String>> patches;
    int bankMSB = 0;              ///< controller 0, 0..127
    int bankLSB = 0;              ///< controller 32, 0..127
    bool hasBankSelect = false;   ///< false: only a program change selects a patch

    JUCE_DECLARE_NON_COPYABLE (PatchBank)
};
