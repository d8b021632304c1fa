// The rig model: the RIG_SETUP format (what is written, what is read, what is
// repaired), the uid counter, the operations on rigs and aliases, the files and the
// published setup other threads read.
#include "midicontrol/RigManager.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// The complete written form as a single line without the XML header, so that a test can compare a
// whole setup, attribute and child order included, with a plain string that starts at RIG_SETUP.
juce::String oneLine (const RigManager& rigs)
{
    return rigs.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// Builds a new setup from XML text. The parse check is an EXPECT because a fatal ASSERT can't be
// used in a function that returns a value. Text that fails to parse therefore fails the test but
// still yields a default setup, never a null pointer.
std::unique_ptr<RigManager> read (const juce::String& xml)
{
    auto rigs = std::make_unique<RigManager>();
    auto parsed = juce::parseXML (xml);
    EXPECT_NE (parsed, nullptr) << xml;
    if (parsed != nullptr)
        rigs->restoreFromXml (*parsed);
    return rigs;
}

// The lists of a rig without aliases, in written order. This is a plain char pointer, so an
// expression that joins it to a literal needs a juce::String on one side.
const char* const emptyItemsOfRig = "<DEVICE/><CONTROL/><MIDIOUTLIST/>";
} // namespace

// The constructor alone must give a valid setup: one rig, index 0 current, no aliases. The flag
// must still be clear, since creating the default rig is not an edit.
TEST (RigSetupFormat, ANewSetupWritesOneEmptyDefaultRig)
{
    RigManager rigs;
    EXPECT_EQ (oneLine (rigs), juce::String ("<RIG_SETUP rigmanagerversion=\"2\" currentRig=\"0\"><RIG name=\"Default\">")
                                   + emptyItemsOfRig + "</RIG></RIG_SETUP>");
    EXPECT_FALSE (rigs.isModified());
}

// Fixes both the written form and the repairs made on reading. DEVICE aliases come out before
// CONTROL aliases and rigs after both, whatever the input order, and attributes come out in one
// fixed order with defaults filled in.
TEST (RigSetupFormat, HandWrittenSetupsReadAsTheModelAndWriteBackInOrder)
{
    // Each input is read, then written; the second text is what must come out.
    struct Case { const char* what; juce::String in; juce::String out; };
    // After reading, a rig has one item per alias. In the first case rig B arrives empty and
    // leaves with blank items for uid 7 and for the control uid. In the fifth case the item for
    // 12345 goes because no alias has that uid; for uid 9 the first item stays, with its type 5
    // and with midiData "x" read as 0. Duplicate aliases work the other way round: the later
    // "Pedals" replaces "Old". MIDIOUT entries come out sorted by input, so b, a, b is written as
    // a, b with b holding 3.
    const Case cases[] = {
        { "attribute and child order, unsigned uids, item attributes in order",
          "<RIG_SETUP currentRig=\"1\" rigmanagerversion=\"2\"><CONTROL uid=\"18446744073709551615\" data=\"Knob 1\"/>"
          "<DEVICE uid=\"7\" data=\"Keys\"/><RIG name=\"A\"><DEVICE><RIG_ITEM rigItemPolarityOption=\"0\" type=\"1\" nameUid=\"7\" midiDevice=\"USB Keys\" "
          "respondsToMidiClock=\"1\"/></DEVICE><CONTROL><RIG_ITEM type=\"2\" nameUid=\"18446744073709551615\" midiDevice=\"USB Keys\" "
          "midiMessage=\"USB Keys : Controller 1, Channel 1\" midiData=\"433\" controlMode=\"2\" rigItemPolarityOption=\"1\"/></CONTROL>"
          "<MIDIOUTLIST><MIDIOUT in=\"USB Keys\" out=\"\"/></MIDIOUTLIST></RIG><RIG name=\"B\"/></RIG_SETUP>",
          "<RIG_SETUP rigmanagerversion=\"2\" currentRig=\"1\"><DEVICE uid=\"7\" data=\"Keys\"/><CONTROL uid=\"18446744073709551615\" data=\"Knob 1\"/>"
          "<RIG name=\"A\"><DEVICE><RIG_ITEM type=\"1\" nameUid=\"7\" midiDevice=\"USB Keys\" midiMessage=\"\" midiData=\"0\" controlMode=\"0\" "
          "respondsToMidiClock=\"1\" rigItemPolarityOption=\"0\"/></DEVICE><CONTROL><RIG_ITEM type=\"2\" nameUid=\"18446744073709551615\" "
          "midiDevice=\"USB Keys\" midiMessage=\"USB Keys : Controller 1, Channel 1\" midiData=\"433\" controlMode=\"2\" respondsToMidiClock=\"0\" "
          "rigItemPolarityOption=\"1\"/></CONTROL><MIDIOUTLIST><MIDIOUT in=\"USB Keys\" out=\"\"/></MIDIOUTLIST></RIG>"
          "<RIG name=\"B\"><DEVICE><RIG_ITEM type=\"1\" nameUid=\"7\" midiDevice=\"\" midiMessage=\"\" midiData=\"0\" controlMode=\"0\" "
          "respondsToMidiClock=\"0\" rigItemPolarityOption=\"0\"/></DEVICE><CONTROL><RIG_ITEM type=\"2\" nameUid=\"18446744073709551615\" "
          "midiDevice=\"\" midiMessage=\"\" midiData=\"0\" controlMode=\"0\" respondsToMidiClock=\"0\" rigItemPolarityOption=\"0\"/></CONTROL>"
          "<MIDIOUTLIST/></RIG></RIG_SETUP>" },

        { "no currentRig, any version, tags in other case, a later duplicate alias uid wins",
          "<rig_setup rigmanagerversion=\"99\"><device uid=\"3\" data=\"Old\"/><Device uid=\"3\" data=\"Pedals\"/><Rig name=\"Gig\"/></rig_setup>",
          "<RIG_SETUP rigmanagerversion=\"2\" currentRig=\"0\"><DEVICE uid=\"3\" data=\"Pedals\"/><RIG name=\"Gig\"><DEVICE><RIG_ITEM type=\"1\" nameUid=\"3\" "
          "midiDevice=\"\" midiMessage=\"\" midiData=\"0\" controlMode=\"0\" respondsToMidiClock=\"0\" rigItemPolarityOption=\"0\"/></DEVICE>"
          "<CONTROL/><MIDIOUTLIST/></RIG></RIG_SETUP>" },

        { "no rig at all: a Default rig; the current index is clamped",
          "<RIG_SETUP currentRig=\"5\"/>",
          juce::String ("<RIG_SETUP rigmanagerversion=\"2\" currentRig=\"0\"><RIG name=\"Default\">") + emptyItemsOfRig + "</RIG></RIG_SETUP>" },

        { "a negative index is clamped too; a later MIDIOUT for an input replaces an earlier one",
          "<RIG_SETUP currentRig=\"-3\"><RIG name=\"X\"><MIDIOUTLIST><MIDIOUT in=\"b\" out=\"1\"/><MIDIOUT in=\"a\" out=\"2\"/>"
          "<MIDIOUT in=\"b\" out=\"3\"/></MIDIOUTLIST></RIG><RIG name=\"Y\"/></RIG_SETUP>",
          "<RIG_SETUP rigmanagerversion=\"2\" currentRig=\"0\"><RIG name=\"X\"><DEVICE/><CONTROL/><MIDIOUTLIST><MIDIOUT in=\"a\" out=\"2\"/>"
          "<MIDIOUT in=\"b\" out=\"3\"/></MIDIOUTLIST></RIG><RIG name=\"Y\">" + juce::String (emptyItemsOfRig) + "</RIG></RIG_SETUP>" },

        { "items for unknown uids and second items of one alias are dropped; the item type comes from its own attribute",
          "<RIG_SETUP><CONTROL uid=\"9\" data=\"Fader\"/><RIG name=\"R\"><DEVICE><RIG_ITEM type=\"1\" nameUid=\"12345\"/></DEVICE>"
          "<CONTROL><RIG_ITEM type=\"5\" nameUid=\"9\" midiData=\"x\"/><RIG_ITEM type=\"2\" nameUid=\"9\" midiDevice=\"second\"/></CONTROL></RIG></RIG_SETUP>",
          "<RIG_SETUP rigmanagerversion=\"2\" currentRig=\"0\"><CONTROL uid=\"9\" data=\"Fader\"/><RIG name=\"R\"><DEVICE/><CONTROL>"
          "<RIG_ITEM type=\"5\" nameUid=\"9\" midiDevice=\"\" midiMessage=\"\" midiData=\"0\" controlMode=\"0\" respondsToMidiClock=\"0\" "
          "rigItemPolarityOption=\"0\"/></CONTROL><MIDIOUTLIST/></RIG></RIG_SETUP>" },

        { "aliases with uid 0, a uid that is no number or an empty name name nothing",
          "<RIG_SETUP><DEVICE data=\"NoUid\"/><DEVICE uid=\"12x\" data=\"Odd\"/><DEVICE uid=\"4\" data=\"\"/><RIG name=\"R\"/></RIG_SETUP>",
          juce::String ("<RIG_SETUP rigmanagerversion=\"2\" currentRig=\"0\"><RIG name=\"R\">") + emptyItemsOfRig + "</RIG></RIG_SETUP>" },
    };

    for (auto& c : cases)
    {
        auto rigs = read (c.in);
        EXPECT_EQ (oneLine (*rigs), c.out) << c.what;
        // The flag is clear in a new setup, so a set flag here could only come from the read.
        EXPECT_FALSE (rigs->isModified()) << c.what << ": reading and repairing leave the flag as it was";

        // What was written reads back to the same text.
        auto again = read (oneLine (*rigs));
        // Compared with the expected text and not with the first output, so the repaired form has
        // to be stable: a second pass finds nothing left to change.
        EXPECT_EQ (oneLine (*again), c.out) << c.what;
    }
}

// Reads items from an element that carries at most the clock attribute, so the checks on the other
// fields show the value each takes when its attribute is missing.
TEST (RigSetupFormat, ItemAttributesReadWithTheirDefaultsAndTheClockFlagByItsFirstLetter)
{
    struct Case { const char* clock; bool expected; };
    // Leading spaces are skipped, then 1, t or y in either letter case means true. An empty value
    // is false, and so is a missing attribute, which nullptr denotes here.
    const Case cases[] = { { "1", true }, { "yes", true }, { "  True", true }, { "t", true }, { "Y", true },
                           { "0", false }, { "no", false }, { "", false }, { "false", false }, { nullptr, false } };

    for (auto& c : cases)
    {
        juce::XmlElement xml ("RIG_ITEM");
        if (c.clock != nullptr)
            xml.setAttribute ("respondsToMidiClock", c.clock);

        // The item keeps a pointer to its rig, so the setup is declared first and outlives the
        // item.
        RigManager rigs;
        auto item = RigManager::Rig::RigItem::createFromXml (*rigs.getRig (0), xml);
        EXPECT_EQ (item->respondsToMidiClock, c.expected) << (c.clock != nullptr ? c.clock : "(missing)");
        EXPECT_EQ (item->owner, rigs.getRig (0));
        // The type is taken from the attribute alone and stays 0 without it; nothing is inferred
        // at this point.
        EXPECT_EQ (item->type, 0);
        EXPECT_EQ (item->nameUid, 0u);
        EXPECT_EQ (item->midiDevice, "");
        EXPECT_EQ (item->midiMessage, "");
        EXPECT_EQ (item->controlMode, 0);
        EXPECT_EQ (item->rigItemPolarityOption, 0);
    }
}

TEST (RigSetupFormat, UidsAreReadUnsigned)
{
    struct Case { const char* text; juce::uint64 uid; };
    // Spaces around the number are allowed, but anything else that is not a digit inside it gives
    // 0, as in "4 2" and "0x10". "-1" wraps to the largest 64-bit value, 18446744073709551615. One
    // more than that no longer fits and also gives 0.
    const Case cases[] = { { "42", 42 }, { " 42 ", 42 }, { "18446744073709551615", 18446744073709551615ull },
                           { "-1", 18446744073709551615ull }, { "18446744073709551616", 0 }, { "", 0 }, { "4 2", 0 }, { "0x10", 0 } };

    // The result 0 doubles as "no uid": an alias read with uid 0 is ignored, so a failed parse
    // needs no separate error value.
    for (auto& c : cases)
        EXPECT_EQ (parseRigUid (c.text), c.uid) << c.text;
}

// The counter belongs to the process and not to a setup, so other tests may already have moved it.
// The checks are therefore relative to the values found here and not to fixed uids.
TEST (RigSetupFormat, OneUidCounterServesEverySetupAndReadingNeverLowersIt)
{
    RigManager first, second;
    const auto a = first.addDeviceAlias ("Keys", false);
    const auto b = second.addControlAlias ("Knob");
    EXPECT_GT (a, 0u);
    EXPECT_EQ (b, a + 1) << "one counter across setups and both tables";

    const auto at = RigManager::getLastAliasUid();
    // The uid read, at - 1, equals a, which the first setup already uses. The counter stays at its
    // value, so the next alias gets at + 1 and cannot collide with a uid handed out earlier.
    auto lower = read ("<RIG_SETUP><DEVICE uid=\"" + juce::String (at - 1) + "\" data=\"Low\"/></RIG_SETUP>");
    EXPECT_EQ (RigManager::getLastAliasUid(), at) << "a smaller uid read leaves the counter";
    EXPECT_EQ (lower->addDeviceAlias ("Next", false), at + 1);

    // The counter stands at at + 1 by now. Reading at + 30 lifts it to that value, and the alias
    // added next takes at + 31.
    auto higher = read ("<RIG_SETUP><CONTROL uid=\"" + juce::String (at + 30) + "\" data=\"High\"/></RIG_SETUP>");
    EXPECT_EQ (higher->addControlAlias ("After"), at + 31) << "a larger uid read raises the counter";

    // A uid at the top of the range (as "-1" from an older writer reads) is kept but
    // does not exhaust the counter: new aliases still get fresh, non-zero uids.
    auto top = read ("<RIG_SETUP><CONTROL uid=\"-1\" data=\"Top\"/></RIG_SETUP>");
    EXPECT_EQ (top->getControlAliasName (18446744073709551615ull), "Top");
    // The previous alias took at + 31, so at + 32 shows that the top uid left the counter alone.
    // Had the counter followed it, adding one would have wrapped to 0, the value that means no
    // alias.
    EXPECT_EQ (top->addControlAlias ("Fresh"), at + 32);
}

// Writes a setup to a file, loads it into another instance and writes it again. Equal bytes mean
// that nothing was lost or altered on the way, character encoding and escaping included.
TEST (RigSetupFiles, AnExportedFileImportsAndExportsToTheSameBytes)
{
    kvtest::TempFolder folder;
    // The accented letter and the ampersand are there to exercise encoding and escaping. The clock
    // value "y" exercises normalising: it is read as true, so its original spelling need not
    // survive.
    auto rigs = read ("<RIG_SETUP currentRig=\"1\"><DEVICE uid=\"5\" data=\"K&#233;ys\"/><RIG name=\"One\"/><RIG name=\"Two &amp; more\">"
                      "<DEVICE><RIG_ITEM type=\"1\" nameUid=\"5\" midiDevice=\"Port 1\" respondsToMidiClock=\"y\"/></DEVICE>"
                      "<MIDIOUTLIST><MIDIOUT in=\"Port 1\" out=\"Out 2\"/></MIDIOUTLIST></RIG></RIG_SETUP>");

    const auto first = folder / "stage.rigsetup";
    ASSERT_TRUE (rigs->saveDocument (first).wasOk());
    EXPECT_TRUE (first.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    RigManager imported;
    // An alias that the file does not hold. Loading has to replace the setup and not merge into
    // it; if this alias survived, the second file would differ from the first.
    imported.addControlAlias ("replaced");
    // Cleared so that the check after the load shows what loadDocument does to the flag, whatever
    // adding the alias did to it.
    imported.setModified (false);
    ASSERT_TRUE (imported.loadDocument (first).wasOk());
    EXPECT_FALSE (imported.isModified()) << "loading a file does not mark the edit";
    EXPECT_EQ (imported.getCurrentRigIndex(), 1);
    EXPECT_EQ (imported.getCurrentRig()->getMidiDeviceForAlias (5), "Port 1");

    const auto second = folder / "again.rigsetup";
    ASSERT_TRUE (imported.saveDocument (second).wasOk());
    // Raw bytes are compared because comparing decoded text would not show a difference in
    // encoding or line ends.
    juce::MemoryBlock a, b;
    first.loadFileAsData (a);
    second.loadFileAsData (b);
    EXPECT_EQ (a, b);
}

TEST (RigSetupFiles, BadFilesAreRefusedAndChangeNothing)
{
    kvtest::TempFolder folder;
    RigManager rigs;
    // Makes the setup differ from a newly built one. Otherwise a failed load that reset everything
    // to the default rig would go unnoticed.
    rigs.addRig ("Kept");
    const auto before = oneLine (rigs);

    struct Case { const char* name; const char* text; };
    // Four ways to fail: no XML, well-formed XML with a foreign root tag, an empty file, and a rig
    // setup with mismatched tags. They give the same message, so a caller can't tell them apart by
    // it.
    const Case cases[] = { { "text.rigsetup", "not xml at all" },
                           { "other.rigsetup", "<?xml version=\"1.0\"?><GIG/>" },
                           { "empty.rigsetup", "" },
                           { "broken.rigsetup", "<RIG_SETUP><RIG name=\"x\"></RIG_SETUP>" } };

    for (auto& c : cases)
    {
        const auto file = folder / c.name;
        ASSERT_TRUE (file.replaceWithText (c.text));
        const auto result = rigs.loadDocument (file);
        EXPECT_TRUE (result.failed()) << c.name;
        EXPECT_EQ (result.getErrorMessage(), "Not a valid Rig Manager file") << c.name;
        EXPECT_EQ (oneLine (rigs), before) << c.name;
    }

    // A missing file is reported like a malformed one.
    EXPECT_EQ (rigs.loadDocument (folder / "missing.rigsetup").getErrorMessage(), "Not a valid Rig Manager file");
    // Saving does not create the missing parent folder; it fails and says so in the result.
    EXPECT_EQ (rigs.saveDocument ((folder / "no such folder").getChildFile ("x.rigsetup")).getErrorMessage(), "Couldn't write to the file");
}

//==============================================================================
TEST (RigOperations, RigsAreAddedByUniqueNameWithOneItemPerAlias)
{
    RigManager rigs;
    // The aliases exist before the rig does, so addRig itself has to give the new rig an item for
    // each of them.
    const auto keys = rigs.addDeviceAlias ("Keys", false);
    const auto knob = rigs.addControlAlias ("Knob");
    // The flag is cleared so that the checks below see the effect of addRig alone: none when it
    // refuses, set when it succeeds.
    rigs.setModified (false);

    EXPECT_FALSE (rigs.addRig ("DEFAULT")) << "names compare ignoring case";
    EXPECT_FALSE (rigs.isModified());
    EXPECT_EQ (rigs.getNumRigs(), 1);

    ASSERT_TRUE (rigs.addRig ("Club"));
    EXPECT_TRUE (rigs.isModified());
    // A rig that was added becomes the current one, which the window and several tests below
    // depend on.
    EXPECT_EQ (rigs.getCurrentRigIndex(), 1);
    auto* club = rigs.getCurrentRig();
    // Fatal checks, because the lines below dereference the first element, and an OwnedArray
    // returns null for an index out of range.
    ASSERT_EQ (club->devices.size(), 1);
    ASSERT_EQ (club->controls.size(), 1);
    EXPECT_EQ (club->devices[0]->nameUid, keys);
    EXPECT_EQ (club->devices[0]->type, 1);
    EXPECT_EQ (club->devices[0]->midiDevice, "");
    EXPECT_EQ (club->controls[0]->nameUid, knob);
    EXPECT_EQ (club->controls[0]->type, 2);
}

TEST (RigOperations, DuplicatingARigCopiesEverythingButTheName)
{
    RigManager rigs;
    rigs.addDeviceAlias ("Keys", false);
    rigs.addControlAlias ("Knob");
    // This pointer is used again after addRig, so a rig has to keep its address when another one
    // is added.
    auto* source = rigs.getRig (0);
    source->devices[0]->setMidiDevice ("USB A");
    source->devices[0]->respondsToMidiClock = true;
    source->controls[0]->midiDevice = "USB A";
    source->controls[0]->midiMessage = "USB A : Controller 1, Channel 1";
    source->controls[0]->midiData = 0x1b0;
    source->setAssociatedMidiOutput ("USB A", "Synth Out");

    // With a source rig the new items take over its mappings, instead of starting blank as they do
    // in the test above.
    ASSERT_TRUE (rigs.addRig ("Copy", source));
    auto* copy = rigs.getRig (1);
    EXPECT_EQ (copy->name, "Copy");
    EXPECT_EQ (copy->devices[0]->midiDevice, "USB A");
    EXPECT_TRUE (copy->devices[0]->respondsToMidiClock);
    EXPECT_EQ (copy->controls[0]->midiMessage, "USB A : Controller 1, Channel 1");
    EXPECT_EQ (copy->controls[0]->midiData, 0x1b0);
    // The owner is the one field of an item that must differ in the copy. Taken over unchanged, it
    // would tie the copied control to the source rig.
    EXPECT_EQ (copy->controls[0]->owner, copy);
    // The fallback and the list of outputs are empty, so the answer can only come from the
    // association copied with the rig.
    EXPECT_EQ (copy->findAssociatedMidiOutput ("USB A", {}, {}), "Synth Out");

    copy->devices[0]->midiDevice = "changed";
    EXPECT_EQ (source->devices[0]->midiDevice, "USB A") << "a deep copy";
}

// Alias names differ from rig names here: rig names clash regardless of letter case, alias names
// only on an exact match after trimming.
TEST (RigOperations, AliasNamesAreTrimmedAndUniqueExactly)
{
    RigManager rigs;
    const auto before = RigManager::getLastAliasUid();
    const auto uid = rigs.addDeviceAlias ("  Pedals ", false);
    EXPECT_EQ (rigs.getDeviceAliasName (uid), "Pedals");

    // A refused name returns 0. The second attempt, with a leading space, shows that trimming
    // comes before the comparison.
    EXPECT_EQ (rigs.addDeviceAlias ("Pedals", false), 0u);
    EXPECT_EQ (rigs.addDeviceAlias (" Pedals", false), 0u);
    EXPECT_EQ (RigManager::getLastAliasUid(), before + 1) << "a refused name uses no uid";
    EXPECT_GT (rigs.addDeviceAlias ("pedals", false), uid) << "other letter case is another name";
    EXPECT_GT (rigs.addControlAlias ("Pedals"), 0u) << "the tables are separate";

    // The second argument picks the device table. "Pedals" is refused because the alias itself
    // holds it, "pedals" because the alias added above does, and the blank name because trimming
    // leaves nothing.
    EXPECT_FALSE (rigs.renameAlias (uid, true, "Pedals")) << "its own name counts as taken";
    EXPECT_FALSE (rigs.renameAlias (uid, true, "pedals"));
    EXPECT_FALSE (rigs.renameAlias (uid, true, "   "));
    EXPECT_TRUE (rigs.renameAlias (uid, true, " Feet "));
    EXPECT_EQ (rigs.getDeviceAliasName (uid), "Feet");
}

// With true as the second argument the current rig gets no item for the new alias, which breaks
// the rule of one item per alias until the caller adds it. This suits a caller that already has
// the input to be aliased.
TEST (RigOperations, ADeviceAliasAddedForTheCurrentRigLeavesItsItemToTheCaller)
{
    RigManager rigs;
    rigs.addRig ("Second");
    rigs.addRig ("Third");
    // Adding left the third rig current. Choosing the middle one shows that the rigs before and
    // after it still get their items.
    rigs.setCurrentRigIndex (1);

    const auto uid = rigs.addDeviceAlias ("Keys", true);
    EXPECT_EQ (rigs.getRig (0)->devices.size(), 1);
    EXPECT_EQ (rigs.getRig (1)->devices.size(), 0) << "the current rig is skipped";
    EXPECT_EQ (rigs.getRig (2)->devices.size(), 1);

    // The item is built outside the rig's lists and gets no type here; the stored item must still
    // have type 1.
    RigManager::Rig::RigItem input (rigs.getCurrentRig());
    input.midiDevice = "USB Keys";
    input.nameUid = uid;
    rigs.getCurrentRig()->addDeviceItem (input);
    EXPECT_EQ (rigs.getCurrentRig()->getMidiDeviceForAlias (uid), "USB Keys");
    EXPECT_EQ (rigs.getCurrentRig()->devices[0]->type, 1);
}

TEST (RigOperations, ControlsFollowTheirDeviceToNewHardware)
{
    // Three kinds of control: one on the device's present hardware, one that holds the alias name
    // "Keys" in place of a hardware name, and one on an unrelated input.
    auto rigs = read ("<RIG_SETUP><DEVICE uid=\"1\" data=\"Keys\"/><CONTROL uid=\"2\" data=\"Knob\"/><CONTROL uid=\"3\" data=\"Held\"/>"
                      "<CONTROL uid=\"4\" data=\"Other\"/><RIG name=\"R\"><DEVICE><RIG_ITEM type=\"1\" nameUid=\"1\" midiDevice=\"Old\"/></DEVICE><CONTROL>"
                      "<RIG_ITEM type=\"2\" nameUid=\"2\" midiDevice=\"Old\" midiMessage=\"Old : Controller 1, Channel 1\" midiData=\"433\"/>"
                      "<RIG_ITEM type=\"2\" nameUid=\"3\" midiDevice=\"Keys\" midiMessage=\"Keys : Controller 2, Channel 1\" midiData=\"689\"/>"
                      "<RIG_ITEM type=\"2\" nameUid=\"4\" midiDevice=\"Pads\" midiMessage=\"Pads : Controller 3, Channel 1\" midiData=\"945\"/>"
                      "</CONTROL></RIG></RIG_SETUP>");
    auto* rig = rigs->getCurrentRig();

    // Moves the alias "Keys" from "Old" to "New". Controls whose device is "Old" or "Keys" go
    // along, and the device name at the start of their message text is rewritten too, so the two
    // fields keep agreeing.
    rig->devices[0]->setMidiDevice ("New");
    EXPECT_TRUE (rigs->isModified());
    EXPECT_EQ (rig->devices[0]->midiDevice, "New");
    EXPECT_EQ (rig->controls[0]->midiDevice, "New");
    EXPECT_EQ (rig->controls[0]->midiMessage, "New : Controller 1, Channel 1");
    EXPECT_EQ (rig->controls[1]->midiDevice, "New") << "a control holding the alias name follows too";
    EXPECT_EQ (rig->controls[1]->midiMessage, "New : Controller 2, Channel 1");
    EXPECT_EQ (rig->controls[2]->midiDevice, "Pads") << "controls of other inputs stay";

    // Clearing a control's device while a device alias maps it leaves the alias name.
    rig->controls[0]->setMidiDevice ({});
    // The control was on "New", which the alias "Keys" maps, so it falls back to that name. As the
    // second control showed above, a control that holds an alias name is picked up again when that
    // alias gets hardware.
    EXPECT_EQ (rig->controls[0]->midiDevice, "Keys");
    EXPECT_EQ (rig->controls[0]->midiMessage, "Keys : Controller 1, Channel 1");

    // Without such an alias the device and its name in the identity become empty.
    rig->controls[2]->setMidiDevice ({});
    EXPECT_EQ (rig->controls[2]->midiDevice, "");
    EXPECT_EQ (rig->controls[2]->midiMessage, " : Controller 3, Channel 1");
}

TEST (RigOperations, UnaliasedInputsAreListedIgnoringCase)
{
    RigManager rigs;
    rigs.addDeviceAlias ("Keys", false);
    rigs.getCurrentRig()->devices[0]->midiDevice = "c";

    // The array owns the items, while their owner pointers lead back to the rig, so it is declared
    // after the setup and destroyed first.
    juce::OwnedArray<RigManager::Rig::RigItem> items;
    // "c" is mapped by the alias "Keys" and drops out. The other two come back sorted, with type 0
    // and uid 0 because no alias stands behind them.
    rigs.getCurrentRig()->collectUnaliasedInputs (items, { "b", "A", "c" });
    ASSERT_EQ (items.size(), 2);
    EXPECT_EQ (items[0]->midiDevice, "A");
    EXPECT_EQ (items[1]->midiDevice, "b");
    EXPECT_EQ (items[0]->type, 0);
    EXPECT_EQ (items[0]->nameUid, 0u);
    EXPECT_EQ (items[0]->owner, rigs.getCurrentRig());
}

// Order of the lookup: a recorded output, then an output with the same name as the input, then the
// fallback passed in.
TEST (RigOperations, AssociatedOutputs)
{
    RigManager rigs;
    auto* rig = rigs.getCurrentRig();
    const juce::StringArray outputs { "Synth", "Both" };

    EXPECT_EQ (rig->getAssociatedMidiOutput ("Both", "fallback", outputs), "Both") << "an output of the same name";
    EXPECT_EQ (rig->getAssociatedMidiOutput ("Keys", "fallback", outputs), "fallback");

    rig->setAssociatedMidiOutput ("Both", "Synth");
    EXPECT_EQ (rig->getAssociatedMidiOutput ("Both", {}, outputs), "Synth");
    // Choosing the input's own name is stored as an empty text. The lookup then passes over the
    // empty entry and finds "Both" again by its name.
    rig->setAssociatedMidiOutput ("Both", "Both");
    EXPECT_EQ (rig->midiOutList["Both"], "") << "the input's own name is stored as empty";
    EXPECT_EQ (rig->getAssociatedMidiOutput ("Both", {}, outputs), "Both");
    EXPECT_FALSE (rigs.isModified()) << "associations do not mark the setup";

    EXPECT_EQ (rig->findAssociatedMidiOutput ("Unknown", "f", outputs), "f");
    // Uses count because the map's index operator would itself insert the entry whose absence is
    // being checked.
    EXPECT_EQ (rig->midiOutList.count ("Unknown"), 0u) << "the read-only lookup records nothing";

    // Unlike findAssociatedMidiOutput, this lookup changes the rig: it inserts an empty entry for
    // an unknown input, and that entry ends up in saved files.
    rig->getAssociatedMidiOutput ("Unknown", {}, outputs);
    EXPECT_TRUE (oneLine (rigs).contains ("<MIDIOUT in=\"Unknown\" out=\"\"/>")) << "the lookup leaves an entry that is written";
}

TEST (RigOperations, RemovingAnAliasRemovesItsItemsFromEveryRig)
{
    RigManager rigs;
    const auto knob = rigs.addControlAlias ("Knob");
    const auto fader = rigs.addControlAlias ("Fader");
    // The second rig is current at the removal, so the loop below shows that the other rig is
    // cleaned up as well.
    rigs.addRig ("Two");
    rigs.setModified (false);

    // The second argument false picks the control table; it matters because device and control
    // aliases are kept apart.
    rigs.removeAlias (knob, false);
    EXPECT_TRUE (rigs.isModified());
    EXPECT_EQ (rigs.getControlAliasName (knob), "");
    for (int i = 0; i < rigs.getNumRigs(); ++i)
    {
        ASSERT_EQ (rigs.getRig (i)->controls.size(), 1);
        EXPECT_EQ (rigs.getRig (i)->controls[0]->nameUid, fader);
    }
}

TEST (RigOperations, RemovingRigsKeepsOneAndMovesTheCurrentIndex)
{
    RigManager rigs;
    rigs.addRig ("B");
    rigs.addRig ("C");
    EXPECT_EQ (rigs.getCurrentRigIndex(), 2);

    // Of Default, B and C the current one, index 2, goes. That index no longer exists, so it moves
    // down to 1, which is B.
    ASSERT_TRUE (rigs.removeRig (2));
    EXPECT_EQ (rigs.getCurrentRigIndex(), 1) << "the last rig removed: the new last is current";

    rigs.setCurrentRigIndex (0);
    // Here the index can stay 0: B moves up into the place of the removed rig.
    ASSERT_TRUE (rigs.removeRig (0));
    EXPECT_EQ (rigs.getCurrentRig()->name, "B") << "otherwise the following rig";
    EXPECT_FALSE (rigs.removeRig (0)) << "the last rig stays";
    EXPECT_EQ (rigs.getNumRigs(), 1);
}

TEST (RigOperations, AliasListsSortByCodePoints)
{
    // The key is the uid. "b" occurs twice to show that equal names come out in uid order, 1
    // before 4.
    std::map<juce::uint64, juce::String> table { { 1, "b" }, { 2, "B" }, { 3, "a" }, { 4, "b" }, { 5, juce::String::fromUTF8 ("\xc3\xa9") } };
    // The list starts with a leftover entry, which has to vanish: collecting replaces the content
    // and does not append.
    juce::Array<RigAliasEntry> list { RigAliasEntry { 99, "stale" } };
    collectRigAliasesSorted (list, table);

    juce::StringArray names;
    for (auto& e : list)
        names.add (e.name + juce::String (e.uid));
    // Capitals come before small letters, and the accented letter, beyond ASCII, comes last. The
    // literal is split before the 5 because a hex escape would otherwise take that digit as part
    // of itself.
    EXPECT_EQ (names.joinIntoString (","), juce::String::fromUTF8 ("B2,a3,b1,b4,\xc3\xa9" "5"));

    juce::uint64 uid = 7;
    juce::String name = "x";
    getRigAliasEntry (list, 1, uid, name);
    EXPECT_EQ (uid, 3u);
    EXPECT_EQ (name, "a");
    // Index 5 is one past the last of five entries. The outputs are reset to 0 and an empty name,
    // so values from an earlier call can't be mistaken for a result.
    getRigAliasEntry (list, 5, uid, name);
    EXPECT_EQ (uid, 0u);
    EXPECT_EQ (name, "");
}

TEST (RigOperations, RigScriptPathsStayInsideTheRigsFolder)
{
    const juce::File scripts ("/home/player/Scripts");
    // The name is trimmed before it becomes a file name; the space inside it stays.
    EXPECT_EQ (getRigIncludeScriptPath (scripts, "  Club Gig "), scripts.getChildFile ("AutoLoad/Rigs/Club Gig.kvscript"));

    // Rejected names give an empty File, which callers have to expect. Separators of both kinds, a
    // lone dot, names containing two dots in a row even amid letters, control characters such as a
    // tab, and blank names are refused.
    for (auto* name : { "../../etc/passwd", "a/b", "a\\b", "..", ".", "", "  ", "x..y", "tab\there" })
        EXPECT_EQ (getRigIncludeScriptPath (scripts, name), juce::File()) << name;
}

//==============================================================================
TEST (RigSnapshot, OtherThreadsReadThePublishedSetupWhileItIsReplaced)
{
    {
        // Has to run before markAsApplicationSetup, because afterwards a setup is published. An
        // empty reader tests as false, so a thread that may start early must check it before use.
        const RigManager::SnapshotReader none;
        EXPECT_FALSE (none) << "nothing is published before the application's setup exists";
    }

    RigManager application;
    // Marks the one instance whose changes get published. The setups a and b below are ordinary
    // ones, and editing them does not affect readers.
    application.markAsApplicationSetup();

    RigManager a, b;
    const auto keysA = a.addDeviceAlias ("Keys", false);
    a.getCurrentRig()->devices[0]->midiDevice = "Port A";
    // b is read from the XML of a, so the alias has the same uid in both and the two setups differ
    // only in the device. That lets the reader tell them apart with a single lookup.
    b.restoreFromXml (*a.createXml());
    b.getCurrentRig()->devices[0]->midiDevice = "Port B";

    application.copyFrom (a);
    {
        const RigManager::SnapshotReader rigs;
        ASSERT_TRUE (rigs);
        EXPECT_NE (rigs.get(), &application) << "readers see a copy, never the instance being edited";
        EXPECT_EQ (rigs.currentRig()->getMidiDeviceForAlias (keysA), "Port A");
    }

    std::atomic<bool> stop { false };
    // Counts anything that is neither port name, such as the empty text a lookup could give on a
    // half-replaced setup.
    std::atomic<int> seenA { 0 }, seenB { 0 }, wrong { 0 };
    std::thread reader ([&] {
        while (! stop.load())
        {
            // A new reader for each turn, so that the loop follows what is being published. It
            // needs no check for an empty reader, since the copy above was published before the
            // thread started.
            const RigManager::SnapshotReader rigs;
            const auto device = rigs.currentRig()->getMidiDeviceForAlias (keysA);
            if (device == "Port A") ++seenA;
            else if (device == "Port B") ++seenB;
            else ++wrong;
        }
    });

    // The last turn, i = 399, copies a. The loop therefore ends on "Port A", and the final "Port
    // B" has to come from restoreFromXml.
    for (int i = 0; i < 400; ++i)
        application.copyFrom (i % 2 == 0 ? b : a);

    application.restoreFromXml (*b.createXml());
    // Makes sure the reader has seen b at least once before it is stopped. The wait ends because
    // "Port B" stays published from here on.
    while (seenB.load() == 0)
        std::this_thread::yield();

    stop = true;
    // The thread uses local variables by reference, so it has to be joined before they go out of
    // scope and before the counts are final.
    reader.join();
    EXPECT_EQ (wrong.load(), 0);
    EXPECT_GT (seenA.load() + seenB.load(), 0);

    const RigManager::SnapshotReader last;
    EXPECT_EQ (last.currentRig()->getMidiDeviceForAlias (keysA), "Port B") << "a read of the options publishes too";
}
