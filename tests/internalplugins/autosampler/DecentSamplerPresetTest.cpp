// The sampler preset written after a run: new (line by line, CR LF), merged into the
// preset already in the folder, from a template, with the notes shifted; a preset
// that cannot be written says "Save failed".
#include "internalplugins/autosampler/DecentSamplerPreset.h"
#include "base/DialogService.h"

#include <gtest/gtest.h>

namespace
{
    // A temporary folder that lives as long as the object. The destructor also runs when an ASSERT
    // leaves the test early, so nothing stays behind. The unique name keeps test processes running
    // side by side apart.
    struct Folder
    {
        Folder() { dir.createDirectory(); }
        ~Folder() { dir.deleteRecursively(); }
        juce::File dir { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kv-dspreset-" + juce::Uuid().toString()) };
    };

    // Writing a preset is off in default settings, so tests that expect a file start from here and
    // switch on what else they need.
    DecentSamplerPreset::Settings generating()
    {
        DecentSamplerPreset::Settings s;
        s.generate = true;
        return s;
    }

    // Splits at the line feed only, so the carriage return stays at the end of each line and can
    // be compared. The line feed that ends the file produces one more, empty entry, which is why
    // the expected list closes with an empty string.
    juce::StringArray linesOf (const juce::File& file)
    {
        juce::StringArray lines;
        lines.addTokens (file.loadFileAsString(), "\n", {});
        return lines;
    }
}

TEST (DecentSamplerPreset, ANewPresetListsEverySampleLineByLineWithCrLf)
{
    Folder folder;
    DialogService::ScopedHandler boxes;
    // The last name does not follow the pattern of root, velocities and zone, so it must be left
    // out without an error. The two others belong to the same zone in different layers.
    const juce::StringArray samples { "D3_1_32_C3_D3_Sample.wav", "D3_33_63_C3_D3_Sample.wav", "not a sample.wav" };

    EXPECT_TRUE (DecentSamplerPreset::write (generating(), folder.dir.getFullPathName(), "Keys", samples, 60).wasOk());
    const auto file = folder.dir.getChildFile ("Keys.dspreset");
    ASSERT_TRUE (file.existsAsFile());

    const auto text = file.loadFileAsString();
    // With all CR LF pairs taken out, a line feed that remains must have stood alone.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends with CR LF";

    // Compared character by character, including the spaces after the equals signs and the indent
    // that only the first sample line has. An XML parser would accept other spacing, so parsing
    // alone would not notice a change here.
    const juce::StringArray expected {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r",
        "<DecentSampler minVersion=\"1.0.0\">\r",
        "   <groups >\r",
        "   <group >\r",
        "   <sample loNote= \"C3\" hiNote= \"D3\" loVel= \"1\" hiVel= \"32\" rootNote= \"D3\" path= \"D3_1_32_C3_D3_Sample.wav\"  />\r",
        "<sample loNote= \"C3\" hiNote= \"D3\" loVel= \"33\" hiVel= \"63\" rootNote= \"D3\" path= \"D3_33_63_C3_D3_Sample.wav\"  />\r",
        "</group>\r",
        "\r",
        "</groups>\r",
        "\r",
        "</DecentSampler>\r",
        "",
    };
    const auto lines = linesOf (file);
    // The whole text is printed when the count is wrong, because a single missing line would
    // otherwise show up as a row of shifted mismatches.
    ASSERT_EQ (lines.size(), expected.size()) << text;

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (lines[i], expected[i]) << "line " << i + 1;

    // The new preset is also well-formed XML of the sampler.
    EXPECT_NE (DecentSamplerPreset::parse (text), nullptr);
    EXPECT_TRUE (boxes.getRequests().empty());
}

TEST (DecentSamplerPreset, SwitchedOffWritesNothingAndAnEmptyListWritesAnEmptyGroup)
{
    Folder folder;
    DecentSamplerPreset::Settings off;
    // Being switched off counts as success, so the caller need not treat it as a failure.
    EXPECT_TRUE (DecentSamplerPreset::write (off, folder.dir.getFullPathName(), "Keys", { "D3_1_32_C3_D3_Sample.wav" }, 60).wasOk());
    EXPECT_FALSE (folder.dir.getChildFile ("Keys.dspreset").exists());

    EXPECT_TRUE (DecentSamplerPreset::write (generating(), folder.dir.getFullPathName(), "", {}, 60).wasOk());
    // An empty preset name is accepted and leaves just the extension as the file name.
    const auto file = folder.dir.getChildFile (".dspreset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.loadFileAsString().contains ("   <group />\r\n"));
}

TEST (DecentSamplerPreset, RepositioningShiftsTheLowestNoteToTheRootKey)
{
    // The shift is the root key minus the lowest note of the run. With root key 36 and lowest note
    // 60 it is -24, so C3 (60) becomes C1 (36) and D3 (62) becomes D1 (38). Root key 60 gives a
    // shift of 0, and without changeRoot the root key is ignored.
    struct Case { bool changeRoot; int rootKey; const char* lo; const char* hi; const char* root; };
    const Case cases[] = { { true, 36, "C1", "D1", "D1" }, { true, 60, "C3", "D3", "D3" }, { false, 36, "C3", "D3", "D3" } };

    for (const auto& c : cases)
    {
        auto s = generating();
        s.changeRoot = c.changeRoot;
        s.rootKey = c.rootKey;
        Folder folder;
        DecentSamplerPreset::write (s, folder.dir.getFullPathName(), "P", { "D3_1_32_C3_D3_Sample.wav" }, 60);
        auto root = DecentSamplerPreset::parse (folder.dir.getChildFile ("P.dspreset").loadFileAsString());
        ASSERT_NE (root, nullptr);
        auto* sample = root->getChildByName ("groups")->getChildByName ("group")->getChildByName ("sample");
        ASSERT_NE (sample, nullptr);
        EXPECT_EQ (sample->getStringAttribute ("loNote"), c.lo);
        EXPECT_EQ (sample->getStringAttribute ("hiNote"), c.hi);
        EXPECT_EQ (sample->getStringAttribute ("rootNote"), c.root);
        // Velocities are not notes, so the shift must leave them alone.
        EXPECT_EQ (sample->getStringAttribute ("loVel"), "1");
        EXPECT_EQ (sample->getStringAttribute ("hiVel"), "32");
    }
}

TEST (DecentSamplerPreset, MergingAddsAGroupPerRunAndATemplateIsNeverChanged)
{
    Folder folder;
    auto merge = generating();
    merge.mergeWithExisting = true;
    const auto path = folder.dir.getFullPathName();

    // No preset yet: a new one.
    DecentSamplerPreset::write (merge, path, "Keys", { "D3_1_32_C3_D3_Sample.wav" }, 60);
    DecentSamplerPreset::write (merge, path, "Keys", { "F3_1_32_D#3_F3_Sample.wav" }, 60);
    // A run without samples still adds its group, empty, so the number of groups equals the number
    // of writes.
    DecentSamplerPreset::write (merge, path, "Keys", {}, 60);
    auto root = DecentSamplerPreset::parse (folder.dir.getChildFile ("Keys.dspreset").loadFileAsString());
    ASSERT_NE (root, nullptr);
    auto* groups = root->getChildByName ("groups");
    ASSERT_NE (groups, nullptr);
    ASSERT_EQ (groups->getNumChildElements(), 3);
    EXPECT_EQ (groups->getChildElement (0)->getChildByName ("sample")->getStringAttribute ("path"), "D3_1_32_C3_D3_Sample.wav");
    EXPECT_EQ (groups->getChildElement (1)->getChildByName ("sample")->getStringAttribute ("path"), "F3_1_32_D#3_F3_Sample.wav");
    EXPECT_EQ (groups->getChildElement (2)->getNumChildElements(), 0);

    // A template: its content plus the group, under the preset's name; the template stays.
    const auto templateFile = folder.dir.getChildFile ("template.xml");
    // Two groups elements, one with an attribute, show where the new group goes and that existing
    // content survives. The children are ui at index 0 and the groups at 1 and 2.
    const juce::String templateText ("<DecentSampler minVersion=\"1.0.0\"><ui width=\"812\"/><groups volume=\"-3dB\"/><groups/></DecentSampler>");
    ASSERT_TRUE (templateFile.replaceWithText (templateText));
    auto fromTemplate = generating();
    fromTemplate.useTemplate = true;
    fromTemplate.templateFile = templateFile.getFullPathName();
    DecentSamplerPreset::write (fromTemplate, path, "Pad", { "D3_1_32_C3_D3_Sample.wav" }, 60);
    EXPECT_EQ (templateFile.loadFileAsString(), templateText);
    // Assigning root frees the previous tree, so the groups pointer taken from it must not be used
    // from here on.
    root = DecentSamplerPreset::parse (folder.dir.getChildFile ("Pad.dspreset").loadFileAsString());
    ASSERT_NE (root, nullptr);
    ASSERT_NE (root->getChildByName ("ui"), nullptr);
    EXPECT_EQ (root->getChildElement (1)->getStringAttribute ("volume"), "-3dB");
    EXPECT_EQ (root->getChildElement (1)->getNumChildElements(), 1) << "only the first groups element receives the group";
    EXPECT_EQ (root->getChildElement (2)->getNumChildElements(), 0);

    // A template that is not a preset is not used.
    ASSERT_TRUE (templateFile.replaceWithText ("<Other/>"));
    DecentSamplerPreset::write (fromTemplate, path, "Plain", { "D3_1_32_C3_D3_Sample.wav" }, 60);
    // The template's root element is not DecentSampler, so the result begins like a preset written
    // from nothing.
    EXPECT_TRUE (folder.dir.getChildFile ("Plain.dspreset").loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DecentSampler"));
}

TEST (DecentSamplerPreset, APresetThatCannotBeWrittenSaysSaveFailed)
{
    Folder folder;
    // The folder is never created, so opening the preset for writing has to fail.
    const auto missing = folder.dir.getChildFile ("gone").getFullPathName();

    // A new preset and one built on a template are produced differently, so both must end in the
    // same box and a failed result.
    for (bool merged : { false, true })
    {
        SCOPED_TRACE (merged ? "from a template" : "new");
        auto s = generating();

        if (merged)
        {
            s.useTemplate = true;
            s.templateFile = folder.dir.getChildFile ("t.dspreset").getFullPathName();
            // The template lies in the folder that does exist. It can be read, and the failure
            // comes from saving the result.
            ASSERT_TRUE (juce::File (s.templateFile).replaceWithText ("<DecentSampler><groups/></DecentSampler>"));
        }

        DialogService::ScopedHandler boxes;
        EXPECT_TRUE (DecentSamplerPreset::write (s, missing, "Keys", { "D3_1_32_C3_D3_Sample.wav" }, 60).failed());
        ASSERT_EQ (boxes.getRequests().size(), 1u);
        EXPECT_EQ (boxes.getRequests()[0].title, "Save failed");
        EXPECT_EQ (boxes.getRequests()[0].message,
                   "Could not save the Decent Sampler XML file: " + DecentSamplerPreset::presetFile (missing, "Keys").getFullPathName());
    }
}
