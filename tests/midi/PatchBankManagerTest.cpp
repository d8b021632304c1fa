// Instrument definition files: banks and patches from ".Patch Names", bank select from
// ".Instrument Definitions" by BankSelMethod, and the lines that change nothing.
#include "midi/PatchBankManager.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// Loads small instrument definition texts into a PatchBankManager and checks the banks, their
// patches and the bank select numbers that come out. patchesOf and selectOf turn a bank into one
// line of text, so a table row can hold the whole expected result. The manager keeps its state
// between loads, which the later tests rely on: banks stay until a new patch section replaces
// them, and the bank select method stays until a line sets it.
juce::String patchesOf (const PatchBank& bank)
{
    juce::StringArray all;
    for (auto& p : bank.patches)
        all.add (juce::String (p.first) + "=" + p.second);
    return all.joinIntoString ("|");
}

// A null bank gives "missing", so a failed lookup shows up as a text difference instead of a
// crash. "0/0" and "pc only" are different results: the first has a bank select with both numbers
// zero, the second has none.
juce::String selectOf (const PatchBank* bank)
{
    if (bank == nullptr)
        return "missing";
    return bank->hasBankSelect ? juce::String (bank->bankMSB) + "/" + juce::String (bank->bankLSB) : juce::String ("pc only");
}
} // namespace

TEST (PatchBankManager, ReadsBanksPatchesAndBankSelectOfEachMethod)
{
    struct Case
    {
        const char* method;
        const char* patchLine;
        const char* select;
    };

    // Method 0 splits the number into two seven-bit halves: 300 = 2 * 128 + 44 gives 2/44. Method
    // 1 keeps the low seven bits as MSB, so 130 gives 2, and method 2 puts the number into the
    // LSB. An unknown method still marks the bank as having a bank select. "Patch[5]=GM=x" splits
    // into three parts at the equals signs and is passed over.
    const Case cases[] = {
        { "BankSelMethod=1", "Patch[5]=GM", "5/0" },
        { "BankSelMethod=0", "Patch[300]=GM", "2/44" },
        { "BankSelMethod=0", "Patch[16383]=GM", "127/127" },
        { "BankSelMethod=1", "Patch[130]=GM", "2/0" },        // MSB only, seven bits
        { "BankSelMethod=2", "Patch[7]=GM", "0/7" },
        { "BankSelMethod=3", "Patch[7]=GM", "pc only" },
        { "bankselmethod=2", "patch[*]=GM", "0/0" },          // any case; [*] is bank 0
        { "BankSelMethod=9", "Patch[7]=GM", "0/0" },          // unknown method: numbers untouched
        { "BankSelMethod=1", "Patch[5]=Other", "pc only" },   // another bank named: GM has none
        { "BankSelMethod=1", "Patch[5]=GM=x", "pc only" },    // not exactly two parts
    };

    for (auto& c : cases)
    {
        PatchBankManager manager;
        // The blanks around "[GM]" and "1 = Bright Piano" must be trimmed for the checks below to
        // match. Wrapping the first literal in juce::String makes each + join text; two plain
        // literals cannot be added.
        manager.loadText (juce::String ("; a comment\n.Patch Names\n\n  [GM]  \n0=Acoustic Grand\n 1 = Bright Piano \n")
                          + ".Instrument Definitions\n[My Synth]\n" + c.method + "\n" + c.patchLine + "\n");

        ASSERT_EQ (manager.getBanks().size(), 1) << c.patchLine;
        auto* gm = manager.findBank ("GM");
        ASSERT_NE (gm, nullptr);
        EXPECT_EQ (patchesOf (*gm), "0=Acoustic Grand|1=Bright Piano");
        EXPECT_EQ (selectOf (gm), c.select) << c.method << " " << c.patchLine;
        EXPECT_EQ (manager.getCurrentInstrumentName(), "My Synth");
    }
}

TEST (PatchBankManager, LinesOutsideTheGrammarChangeNothing)
{
    PatchBankManager manager;
    // A patch line belongs to the bank opened last: "5=" comes before any bank and is lost, while
    // "3=" goes to the nameless bank and not to Piano. The note and controller sections have the
    // same shape but must neither open banks nor add patches. The section heading in capitals
    // still counts, and a Patch line naming Drums does not create that bank.
    manager.loadText (".Patch Names\n"
                      "5=Before Any Bank\n"
                      "[Piano]\n"
                      "0=Grand\n"
                      "not a patch\n"
                      "; 9=Commented\n"
                      "[]\n"                         // a bank without a name
                      "3=Nameless\n"
                      ".Note Names\n"
                      "[Drums]\n"
                      "36=Kick\n"
                      ".Controller Names\n"
                      "[Ctl]\n"
                      "7=Volume\n"
                      ".INSTRUMENT DEFINITIONS\n"
                      "[Synth]\n"
                      "BankSelMethod=0\n"
                      "Patch[129]=Piano\n"
                      "Patch[1]=Drums\n");

    const auto& banks = manager.getBanks();
    ASSERT_EQ (banks.size(), 2);
    EXPECT_EQ (banks[0]->name, "Piano");
    EXPECT_EQ (patchesOf (*banks[0]), "0=Grand");
    // 129 = 1 * 128 + 1 under method 0.
    EXPECT_EQ (selectOf (banks[0]), "1/1");
    EXPECT_EQ (banks[1]->name, "");
    EXPECT_EQ (patchesOf (*banks[1]), "3=Nameless");
    EXPECT_FALSE (banks[1]->hasBankSelect) << "named in no Patch line";
    EXPECT_EQ (manager.findBank ("Drums"), nullptr);
    EXPECT_EQ (manager.findBank ("Ctl"), nullptr);
}

TEST (PatchBankManager, TheMethodCarriesAcrossInstrumentsAndTheLastDefinitionWins)
{
    PatchBankManager manager;
    manager.loadText (".Patch Names\n[A]\n0=a\n[B]\n0=b\n"
                      ".Instrument Definitions\n"
                      "[First]\nBankSelMethod=1\nPatch[3]=A\n"
                      "[Second]\nPatch[4]=B\nBankSelMethod=2\nPatch[5]=A\n");
    // A is first set to 3/0 under method 1 and then overwritten by Patch[5] under method 2.
    EXPECT_EQ (selectOf (manager.findBank ("A")), "0/5");
    // [Second] sets no method before Patch[4], so method 1 from [First] still applies. The later
    // change to 2 does not reach back to this line.
    EXPECT_EQ (selectOf (manager.findBank ("B")), "4/0");
    EXPECT_EQ (manager.getBankSelMethod(), 2);

    // A second ".Patch Names" starts the banks afresh.
    manager.loadText (".Patch Names\n[C]\n1=c\n");
    ASSERT_EQ (manager.getBanks().size(), 1);
    EXPECT_EQ (manager.findBank ("A"), nullptr);
    EXPECT_EQ (manager.getBankSelMethod(), 2) << "kept until a file sets it";
}

TEST (PatchBankManager, MissingFilesLoadNothing)
{
    kvtest::TempFolder folder;
    PatchBankManager manager;
    // Gives the manager a bank to lose, so the count after the three failed loads shows that they
    // left it alone.
    manager.loadText (".Patch Names\n[Kept]\n0=k\n");

    EXPECT_FALSE (manager.loadFile (folder.get().getChildFile ("none.ins")));
    EXPECT_FALSE (manager.loadFile (folder.get()));
    EXPECT_FALSE (manager.loadFile (juce::File()));
    ASSERT_EQ (manager.getBanks().size(), 1);

    const auto file = folder.get().getChildFile ("Synth.ins");
    // The escape \xbf ends at the dot, which is no hex digit, so the section heading follows the
    // mark directly. If the mark were read as part of that line, the heading would not match.
    const char bytes[] = "\xef\xbb\xbf.Patch Names\r\n[GM]\r\n0=Acoustic Grand\r\n";   // byte-order mark, CR LF
    // Writes the bytes as they stand, keeping the mark and the line ends; the - 1 leaves out the
    // literal's closing zero.
    ASSERT_TRUE (file.replaceWithData (bytes, sizeof (bytes) - 1));
    ASSERT_TRUE (manager.loadFile (file));
    ASSERT_NE (manager.findBank ("GM"), nullptr);
    // The name must come back without the carriage return that ended its line.
    EXPECT_EQ (patchesOf (*manager.findBank ("GM")), "0=Acoustic Grand");
}
