/*
 * Turns the text of an instrument definition file into banks in one pass over its trimmed,
 * non-empty lines. A line starting with a dot switches the section, which decides how the lines
 * after it are read: bank and patch lines build the banks, then instrument lines look a bank up by
 * name and set how it is selected. Order in the text therefore matters, since an instrument line
 * finds only banks that came before it. The banks outlive a load until a patch names section drops
 * them.
 */
#include "midi/PatchBankManager.h"

#include "base/ProgramChangeKey.h"
#include "base/XmlFileReader.h"

PatchBankManager::PatchBankManager()
    : patchLinePattern ("^\\s*([0-9]+)\\s*=\\s*(.*)$")
{
}

bool PatchBankManager::loadFile (const juce::File& file)
{
    // Only a regular file of sensible size: a pipe would block the caller for good.
    juce::String text;
    if (file == juce::File() || ! file.existsAsFile() || ! readRegularTextFile (file, XmlReadLimits::maxTextFileBytes, text))
        return false;

    loadText (text);
    return true;
}

void PatchBankManager::loadText (const juce::String& text)
{
    lines = juce::StringArray::fromLines (text);
    lines.trim();
    lines.removeEmptyStrings();
    lineIndex = 0;
    parseLines();
}

PatchBank* PatchBankManager::findBank (const juce::String& name) const
{
    return banksByName.contains (name) ? banksByName[name] : nullptr;
}

void PatchBankManager::parseLines()
{
    sectionMode = noSection;

    for (; lineIndex < lines.size(); ++lineIndex)
    {
        const auto& line = lines[lineIndex];
        const auto first = line[0];

        if (first == ';')
            continue;

        if (first == '.')
        {
            if (line.equalsIgnoreCase (".Patch Names"))
            {
                // The map holds plain pointers to the owned banks, so both are emptied together.
                // Pointers handed out by findBank end here too, and a second such section in one
                // text discards the banks of the first.
                banksByName.clear();
                banks.clear();
                sectionMode = patchNames;
            }
            else if (line.equalsIgnoreCase (".Note Names"))
                sectionMode = noteNames;
            else if (line.equalsIgnoreCase (".Instrument Definitions"))
                sectionMode = instrumentDefinitions;
            else
                sectionMode = noSection;
            continue;
        }

        if (first == '[')
        {
            const auto name = line.removeCharacters ("[]").trim();
            if (sectionMode == patchNames)
            {
                auto* bank = banks.add (new PatchBank (name));
                banksByName.set (name, bank);
            }
            else if (sectionMode == instrumentDefinitions)
            {
                currentInstrumentName = name;
            }
            continue;
        }

        if (sectionMode == patchNames)
        {
            const auto groups = patchLinePattern.getMatchGroups (line);
            // "12 = Piano" adds { 12, "Piano" }; a patch ahead of the first bank line has no bank
            // to join and is skipped.
            if (groups.size() >= 3 && ! banks.isEmpty())
                banks.getLast()->patches.add ({ groups[1].trim().getIntValue(), groups[2].trim() });
        }
        else if (sectionMode == instrumentDefinitions)
        {
            parseInstrumentLine (line);
        }
    }
}

void PatchBankManager::parseInstrumentLine (const juce::String& line)
{
    if (line.startsWithIgnoreCase ("Patch"))
    {
        juce::StringArray parts;
        parts.addTokens (line, "=", {});
        if (parts.size() != 2)
            return;

        // "Patch[300]" gives 300; "Patch[*]" (every bank number) gives 0.
        const int number = parts[0].replace ("Patch", "").removeCharacters ("[]").getIntValue();
        auto* bank = findBank (parts[1].trim());
        if (bank == nullptr)
            return;

        bank->hasBankSelect = true;
        // For 300, method 0 gives MSB 2 and LSB 44 (2 * 128 + 44), while methods 1 and 2 keep only
        // the low seven bits, 44. Method 3 takes back the flag set above.
        switch (bankSelMethod)
        {
            case 0:  bank->bankMSB = ProgramChangeKey::msbOfBank (number); bank->bankLSB = ProgramChangeKey::lsbOfBank (number); break;
            case 1:  bank->bankMSB = number & 127;         bank->bankLSB = 0;            break;
            case 2:  bank->bankMSB = 0;                    bank->bankLSB = number & 127; break;
            case 3:  bank->hasBankSelect = false;                                        break;
            default: break;
        }
    }
    else if (line.startsWithIgnoreCase ("BankSelMethod"))
    {
        // A line without "=" yields 0. The value holds for the Patch lines that follow, across
        // instruments, until the next such line.
        bankSelMethod = line.fromFirstOccurrenceOf ("=", false, false).upToFirstOccurrenceOf ("=", false, false).getIntValue();
    }
}
