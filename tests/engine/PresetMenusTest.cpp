/*
 * Builds the preset menus from folders of real files and from plug-in programs, and compares them
 * as text. describe() turns a menu into indented lines, and choose() runs an item's action
 * directly, so no menu has to be shown on screen. The files for the folder tests come from touch()
 * and hold no preset, since only their names count there. Where an item must really load
 * something, the preset is written with writePluginPresetFile first.
 */
#include "EngineTestEnvironment.h"
#include "base/AppProperties.h"
#include "base/UserFolders.h"
#include "engine/PluginPresetFiles.h"
#include "engine/PresetMenus.h"
#include "internalplugins/AudioMixerProcessor.h"

#include "TempFolder.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

namespace
{
/** The menu as lines: items as their text (with "*" when ticked), sub-menus as
    "name>" followed by their lines indented. */
juce::StringArray describe (const juce::PopupMenu& menu, const juce::String& indent = {})
{
    juce::StringArray lines;

    // The iterator stays on one level, and the function calls itself for each sub-menu, because a
    // flat walk would not tell how deep to indent.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();

        if (item.subMenu != nullptr)
        {
            lines.add (indent + item.text + ">");
            lines.addArray (describe (*item.subMenu, indent + "  "));
        }
        else
        {
            lines.add (indent + item.text + (item.isTicked ? "*" : ""));
        }
    }

    return lines;
}

/** Runs the action of the item with that text (searching sub-menus too). */
bool choose (const juce::PopupMenu& menu, const juce::String& text)
{
    // Here the iterator does enter sub-menus. The first item that has both the text and an action
    // wins, so texts should be unique within a test; false means that nothing was run.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        if (it.getItem().text == text && it.getItem().action != nullptr)
        {
            it.getItem().action();
            return true;
        }
    }
    return false;
}

void touch (const juce::File& f)
{
    // Creates the parent folders as well, so a test can name a nested file directly.
    f.getParentDirectory().createDirectory();
    f.replaceWithText ("x");
}
} // namespace

TEST (PresetMenus, FolderMenusMirrorTheFolderTree)
{
    kvtest::TempFolder folder;
    const auto& root = folder.get();

    touch (folder / "b.kvp_vst3");
    touch (folder / "A.kvp_vst3");
    // Only the last extension is cut off, which leaves "Lead.take" in the menu, and upper case in
    // the extension still matches.
    touch (folder / "Lead.take.KVP_VST3");
    touch (folder / "readme.txt");
    touch (folder / "Pads/c.kvp_vst3");
    touch (folder / "Pads/Deep/d.kvp_vst3");
    touch (folder / "Empty/other.fxp");
    (folder / "Nothing").createDirectory();
    touch (folder / "ThirdParty Templates/skipped.kvp_vst3");
    touch (folder / "templates/skipped.kvp_vst3");
    touch (folder / "THIRDPARTY/skipped.kvp_vst3");
    // Kept although "Party" is a part of "ThirdParty": a folder is skipped for whole words of the
    // exclusion text, not for a piece of one. Case does not matter, so "templates" and
    // "THIRDPARTY" are both skipped.
    touch (folder / "Party/kept.kvp_vst3");

    juce::StringArray chosen;
    juce::PopupMenu menu;
    const int count = addFolderTreeToMenu (menu, root.getFullPathName(), " ThirdParty Templates ", { "*.kvp_vst3" },
                                           [&] (const juce::String& path) { chosen.add (path); }, "Presets: ");

    // Counts files and not sub-menus: A, b, Lead.take, c, d and kept.
    EXPECT_EQ (count, 6);
    // Files come before folders, sorted without regard to case. The prefix goes on the first level
    // of folders only, so Deep has none, and folders without a matching file get no sub-menu.
    EXPECT_EQ (describe (menu), juce::StringArray ({ "A", "b", "Lead.take",
                                                     "Presets: Pads>", "  c", "  Deep>", "    d",
                                                     "Presets: Party>", "  kept" }));

    EXPECT_TRUE (choose (menu, "d"));
    EXPECT_EQ (chosen, juce::StringArray ({ (folder / "Pads/Deep/d.kvp_vst3").getFullPathName() }));

    // Several patterns are joined; a missing folder gives nothing.
    juce::PopupMenu both;
    EXPECT_EQ (addFolderTreeToMenu (both, (folder / "Empty").getFullPathName(), {}, { "*.kvp_vst3", "*.FXP" }, nullptr, {}), 1);
    EXPECT_EQ (describe (both), juce::StringArray ({ "other" }));

    juce::PopupMenu none;
    EXPECT_EQ (addFolderTreeToMenu (none, (folder / "missing").getFullPathName(), {}, { "*" }, nullptr, {}), 0);
    EXPECT_EQ (none.getNumItems(), 0);

    juce::StringArray found;
    findFilesRecursively (root, "*.KVP_vst3", found);
    found.sort (true);
    // This search knows no exclusions, so the three skipped files join the six from the menu.
    EXPECT_EQ (found.size(), 9);
    EXPECT_TRUE (found.contains ((folder / "Pads/Deep/d.kvp_vst3").getFullPathName()));
}

TEST (PresetMenus, ABlocksMenuOffersItsUserPresetsAndItsPrograms)
{
    kvtest::EngineTestEnvironment env;
    kvtest::TempFolder documents;
    // A setting for the whole program, so it is put back at the end of the test.
    getAppProperties().setDefaultDocumentsFolder (documents.get().getFullPathName());

    AudioMixerProcessor mixer (2);
    {
        juce::PopupMenu menu;
        addPresetSubMenus (&mixer, menu);
        EXPECT_EQ (describe (menu), juce::StringArray ({ "KV User Presets>" })) << "always there, never programs";
    }

    const juce::File folder (preparePluginPresetFolder (&mixer, false));
    mixer.getParameters()[0]->setValueNotifyingHost (0.25f);
    ASSERT_TRUE (writePluginPresetFile (mixer, folder.getChildFile ("Soft.kvp_Internal")).wasOk());
    folder.getChildFile ("Pads").createDirectory();
    ASSERT_TRUE (writePluginPresetFile (mixer, folder.getChildFile ("Pads/Warm.kvp_internal")).wasOk());
    // A preset of another format: the mixer's menu leaves it out, but the list of names for
    // scripts includes it.
    touch (folder.getChildFile ("Other.kvp_vst"));
    mixer.getParameters()[0]->setValueNotifyingHost (1.0f);

    juce::PopupMenu menu;
    addPresetSubMenus (&mixer, menu);
    EXPECT_EQ (describe (menu), juce::StringArray ({ "KV User Presets>", "  Soft", "  Pads>", "    Warm" }));
    EXPECT_TRUE (choose (menu, "Warm"));
    EXPECT_FLOAT_EQ (mixer.getParameters()[0]->getValue(), 0.25f);

    // Script names: every format, not recursive, sorted ignoring case.
    EXPECT_EQ (getPluginUserPresetNames (mixer), juce::StringArray ({ "Other", "Soft" }));

    juce::String error;
    auto kars = env.formatManager.createPluginInstance (kvtest::vstDescription ("/usr/lib/vst/Kars-vst.so"), 48000.0, 512, error);
    ASSERT_NE (kars, nullptr) << error;

    juce::PopupMenu karsMenu;
    addPresetSubMenus (kars.get(), karsMenu);
    const auto lines = describe (karsMenu);
    EXPECT_EQ (lines[0], "KV User Presets>");
    const int numPrograms = kars->getNumPrograms();

    // How many programs the plug-in has is not fixed here, so this part is checked only if there
    // are some and the first has a name.
    if (numPrograms > 0 && kars->getProgramName (0).isNotEmpty())
    {
        EXPECT_EQ (lines[1], "Plugin Presets>");
        // Two headings and one line for each program; the user presets add no lines, as none were
        // saved for this plug-in.
        EXPECT_EQ (lines.size(), 2 + numPrograms);
    }

    getAppProperties().setDefaultDocumentsFolder ({});
}

namespace
{
/** A processor with programs named as a VST3 plug-in may name them. */
struct ProgramsProcessor : public juce::AudioPluginInstance
{
    juce::StringArray names;
    // Starts on the second program, so the tick has to follow getCurrentProgram and cannot simply
    // sit on the first item.
    int current = 1;

    ProgramsProcessor() : juce::AudioPluginInstance (BusesProperties()) {}
    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = "Programs"; d.pluginFormatName = "VST3"; }
    const juce::String getName() const override { return "Programs"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return names.size(); }
    int getCurrentProgram() override { return current; }
    // Stores the index and nothing else, so the test can read which program a menu item chose.
    void setCurrentProgram (int index) override { current = index; }
    const juce::String getProgramName (int index) override { return names[index]; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
} // namespace

TEST (PresetMenus, ProgramItemsTickTheCurrentOneAndShowPresetFileNames)
{
    kvtest::TempFolder folder;
    const auto existing = folder / "Bright Keys.vstpreset";
    touch (existing);

    ProgramsProcessor p;
    // One plain name, one path to a file that exists and one to a file that does not. Only the
    // second is shortened to its file name without extension; the third stays a full path.
    p.names = { "Init", existing.getFullPathName(), (folder / "Gone.vstpreset").getFullPathName() };

    juce::PopupMenu menu;
    addProgramItems (menu, &p);
    juce::StringArray expected { "Init", "Bright Keys*" };
    expected.add ((folder / "Gone.vstpreset").getFullPathName());
    EXPECT_EQ (describe (menu), expected);

    EXPECT_TRUE (choose (menu, "Init"));
    // The action passed the item's own index, 0, to setCurrentProgram.
    EXPECT_EQ (p.current, 0);

    // Without names getNumPrograms returns 0, which has to remove the whole sub-menu and not leave
    // an empty one.
    p.names.clear();
    juce::PopupMenu empty;
    addPresetSubMenus (&p, empty);
    EXPECT_EQ (describe (empty), juce::StringArray ({ "KV User Presets>" })) << "no programs, no \"Plugin Presets\"";
}
