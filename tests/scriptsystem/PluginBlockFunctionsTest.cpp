// Plug-in block functions in a rackspace script on a real plug-in: parameters and
// programs, bypass, caption, information, user presets (loaded and failing), editor
// windows, and a block deleted while a posted job for it waits.
#include "ScriptOwnerHarness.h"
#include "../../engine/EngineTestEnvironment.h"
#include "../../engine/RackSpaceScriptFixture.h"
#include "base/StatusMessages.h"
#include "base/UserFolders.h"
#include "engine/PluginPresetFiles.h"
#include "engine/PresetMenus.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "pluginwindows/PluginWindow.h"

#include "MessagePump.h"
#include "ScriptThreadWait.h"
#include "VstDescription.h"

using namespace kvtest;

namespace
{
struct PluginBlockFunctions : ::testing::Test
{
    // The members depend on this order: rack is created through env, so env must be built before
    // it and destroyed after it.
    EngineTestEnvironment env;
    ScriptLogCapture log;
    RackSpace& rack { *env.gig->getRackspace (env.gig->addNewRackspace ("Plugins", false)) };
    juce::uint32 reverbId = 0;
    juce::StringArray statusLines;

    // Puts a real plug-in into the rackspace. The handle name "verb" is what ties the block to the
    // script variable of the same name.
    PluginBlockFunctions()
    {
        reverbId = (juce::uint32) rack.addPlugin (vstDescription ("/usr/lib/vst/MVerb-vst.so"));
        rack.blockNames().setNodeHandleName (reverbId, "verb");
        rack.blockNames().setNodeKVScriptEnabled (reverbId, true);
        // The callback captures this fixture, so the destructor has to remove it before
        // statusLines is gone.
        setStatusLine ([this] (const juce::String& text, bool) { statusLines.add (text); });
    }

    ~PluginBlockFunctions() override
    {
        setStatusLine (nullptr);
        // Windows left open by a test belong to blocks in this rackspace, so they are closed while
        // it still exists.
        PluginWindow::closeAllCurrentlyOpenWindows();
    }

    // Looks the block up on each call and dereferences it unchecked, so it must not be used once
    // the block has been removed.
    juce::AudioProcessor& reverb()   { return *rack.getNodeForId (reverbId)->getProcessor(); }

    // Compiles the body as the Initialization of a new rackspace script and returns what was
    // logged, joined by "|". State in the plug-in and the rackspace carries over from one call to
    // the next.
    juce::String run (const juce::String& body)
    {
        log.clear();
        const auto result = compileRackspaceScript (rack, "var verb : PluginBlock\nInitialization\n" + body + "\nEnd\n");
        EXPECT_EQ (result.status, CompileStatus::succeeded) << result.message;
        // The order matters: the script thread has to finish first, because its functions post
        // jobs that run on the message loop, and the pump then carries them out.
        waitForScriptThread();
        pump (100);
        return log.getLines().joinIntoString ("|");
    }
};
} // namespace

TEST_F (PluginBlockFunctions, ParametersAndPrograms)
{
    // The test uses index 3, so the plug-in needs at least four parameters.
    ASSERT_GT (reverb().getParameters().size(), 3);

    // Values are limited to 1.0 at the top, so 1.7 gives 1.0, and a negative index means parameter
    // 0, so -2 sets that one to 0.5.
    run ("SetParameter(verb, 3, 1.7)\nSetParameter(verb, -2, 0.5)");
    EXPECT_FLOAT_EQ (reverb().getParameters()[3]->getValue(), 1.0f);
    EXPECT_FLOAT_EQ (reverb().getParameters()[0]->getValue(), 0.5f);

    const auto count = reverb().getParameters().size();
    // GetParameter with -4 reads parameter 0 and gives the 0.50 set above. Setting parameter 9999
    // does nothing and lets the script go on. The preset index equal to the count is one past the
    // end and gives an empty name.
    EXPECT_EQ (run ("Print(IntToString(GetParameterCount(verb)) + \" \" + DoubleToString(GetParameter(verb, -4), 2))\n"
                    "Print(GetParameterName(verb, 0) + \"=\" + GetParameterText(verb, 0))\n"
                    "SetParameter(verb, 9999, 0.1)\n"
                    "Print(\"[\" + GetPresetName(verb, GetPresetCount(verb)) + \"]\" + IntToString(GetActivePreset(verb)))"),
               juce::String (count) + " 0.50|" + reverb().getParameters()[0]->getName (1024) + "="
                   + reverb().getParameters()[0]->getCurrentValueAsText() + "|[]" + juce::String (reverb().getCurrentProgram()));
}

TEST_F (PluginBlockFunctions, BypassCaptionAndInformation)
{
    // Information code 0 gives the plug-in's name; code 2 is not known and gives a text instead of
    // stopping the script.
    EXPECT_EQ (run ("SetPluginBypassed(verb, true)\n"
                    "Print(BoolToString(IsPluginBypassed(verb)))\n"
                    "SetPluginCaption(verb, \"Hall\")\n"
                    "Print(GetPluginInfo(verb, 0) + \"|\" + GetPluginInfo(verb, 2))"),
               "true|MVerb|Unknown infocode");
    EXPECT_TRUE (reverb().isSuspended());
    EXPECT_EQ (rack.blockNames().getNodeName (rack.getNodeForId (reverbId)), "Hall");
    // This is a new script that still finds the block as "verb": the caption changed the displayed
    // name, not the handle name, and it lasts beyond the script that set it.
    EXPECT_EQ (run ("SetPluginBypassed(verb, false) Print(BoolToString(IsPluginBypassed(verb)) + GetPluginCaption(verb))"), "falseHall");
}

TEST_F (PluginBlockFunctions, AGlobalRackspaceScriptRenamesItsOwnBlockNotTheEditedRackspacesBlockOfTheSameNumber)
{
    // The rackspace edited now is the current one; the global rackspace holds a block
    // of the same node number, which its own script renames.
    env.gig->recreateGlobalRackspace (2);
    auto& global = *env.gig->getGlobalRackspace();
    const auto globalId = (juce::uint32) global.addPlugin (vstDescription ("/usr/lib/vst/MVerb-vst.so"));
    global.blockNames().setNodeHandleName (globalId, "verb");
    global.blockNames().setNodeKVScriptEnabled (globalId, true);

    auto sameNumber = reverbId;
    // Adds small internal blocks until the newest has the same number as the global block. A
    // failed add returns 0 and ends the loop.
    while (sameNumber != 0 && sameNumber < globalId)
        sameNumber = (juce::uint32) rack.addPlugin (internalDescription ("Gain Control (mono)"));
    // Also catches a failed add, or a rackspace whose numbers had already passed the global one.
    ASSERT_EQ (sameNumber, globalId) << "block numbers count in each rackspace";
    ASSERT_EQ (env.gig->getEditedRackspace(), &rack);
    const auto before = rack.blockNames().getNodeName (rack.getNodeForId (sameNumber));

    // Compiled directly because run() would put the script into rack instead of the global
    // rackspace.
    const auto result = compileRackspaceScript (global, "var verb : PluginBlock\nInitialization\nSetPluginCaption(verb, \"Global Hall\")\nEnd\n");
    ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;
    waitForScriptThread();
    pump (100);

    EXPECT_EQ (global.blockNames().getNodeName (global.getNodeForId (globalId)), "Global Hall");
    EXPECT_EQ (rack.blockNames().getNodeName (rack.getNodeForId (sameNumber)), before);
    env.gig->deleteGlobalRackspace();
}

TEST_F (PluginBlockFunctions, UserPresetsLoadOrFailInRed)
{
    auto* plugin = dynamic_cast<juce::AudioPluginInstance*> (&reverb());
    ASSERT_NE (plugin, nullptr);

    // The preset goes into the plug-in's regular user preset folder, so a random name keeps it
    // apart from presets already there.
    const auto presetName = "kvtest-preset-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    // Parameter 1 is saved at 0.25 and then moved to 0.75, so finding 0.25 again proves that the
    // file was loaded.
    reverb().getParameters()[1]->setValueNotifyingHost (0.25f);
    const juce::File folder (preparePluginPresetFolder (plugin, false));
    const auto file = folder.getChildFile (presetName + getPluginPresetExtension (*plugin));
    ASSERT_TRUE (writePluginPresetFile (*plugin, file).wasOk());
    reverb().getParameters()[1]->setValueNotifyingHost (0.75f);

    // The count is printed before the "loaded" message although LoadKVPreset comes first in the
    // script, because loading is a job that runs on the message loop later.
    EXPECT_EQ (run ("LoadKVPreset(verb, \"" + presetName + "\")\n"
                    "Print(IntToString(GetKVPresetListCount(verb)))"),
               juce::String (getPluginUserPresetNames (*plugin).size()) + "|MVerb:" + presetName + " loaded.");
    EXPECT_NEAR (reverb().getParameters()[1]->getValue(), 0.25f, 1.0e-4f);
    EXPECT_EQ (statusLines.joinIntoString ("|"), juce::String (statusInfoPrefix) + "MVerb:" + presetName + " loaded.");

    // Cleared so that the next comparison sees just the failure. The log needs no clearing here,
    // as run() does it.
    statusLines.clear();
    EXPECT_EQ (run ("LoadKVPreset(verb, \"no such preset\")"), "MVerb:no such preset failed to load.");
    EXPECT_EQ (statusLines.joinIntoString ("|"), "###ff600000MVerb:no such preset failed to load.");

    // The checks after the file is written are EXPECTs, which do not leave the test, so a failed
    // one still lets the preset be deleted.
    file.deleteFile();
}

TEST_F (PluginBlockFunctions, EditorWindowsOpenMoveAndClose)
{
    run ("OpenPlugin(verb)");
    // An ASSERT, because the position check below dereferences the window.
    ASSERT_NE (PluginWindow::findWindowFor (&rack, reverbId), nullptr);
    run ("SetPluginEditorXYPosition(verb, 120, 140)");
    EXPECT_EQ (PluginWindow::findWindowFor (&rack, reverbId)->getPosition(), juce::Point<int> (120, 140));
    run ("ClosePlugin(verb)");
    EXPECT_EQ (PluginWindow::findWindowFor (&rack, reverbId), nullptr);
    // Closing a block that has no window open must be accepted as well.
    run ("ClosePlugin(verb)");
}

TEST_F (PluginBlockFunctions, ABlockDeletedWhileAJobForItWaits)
{
    // Compiled directly because run() would pump the message loop, and the posted jobs would then
    // run before the block is removed.
    const auto result = compileRackspaceScript (rack, "var verb : PluginBlock\nInitialization\n"
                                                      " OpenPlugin(verb) SetPluginCaption(verb, \"x\") SelectPreset(verb, 0)\n"
                                                      " LoadKVPreset(verb, \"y\")\nEnd\n");
    ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;
    // From here the handle in the script refers to a block that is gone; the pump below lets the
    // waiting jobs find that out.
    ASSERT_TRUE (rack.removePlugin (reverbId, false));
    pump (100);
    // The job for OpenPlugin must not have opened a window for the removed block.
    EXPECT_EQ (PluginWindow::getNumOpenWindows(), 0);
    EXPECT_TRUE (statusLines.isEmpty()) << "the preset job found no block";
}

TEST_F (PluginBlockFunctions, ClosingAllEditorWindowsCanKeepThoseOfTheRackspaceShown)
{
    RackSpace& other = *env.gig->getRackspace (env.gig->addNewRackspace ("Other", true));
    const auto otherId = (juce::uint32) other.addPlugin (vstDescription ("/usr/lib/vst/MVerb-vst.so"));
    // Adding the second rackspace must not have made it the current one, since the windows of the
    // current one are those that may stay.
    ASSERT_EQ (env.gig->getCurrentRackspace(), &rack);

    auto& state = env.context().state();
    const bool hadMainWindow = state.mainWindowExists.load();
    // Pretends that a main window exists while the scripts run; the earlier value is put back at
    // the end.
    state.mainWindowExists = true;

    // Round 0 passes false, which keeps the window of the current rackspace and closes the other.
    // Round 1 passes true, which closes both.
    for (int round = 0; round < 2; ++round)
    {
        PluginWindow::getWindowFor (&rack, rack.getNodeForId (reverbId), 0);
        PluginWindow::getWindowFor (&other, other.getNodeForId (otherId), 0);
        ASSERT_EQ (PluginWindow::getNumOpenWindows(), 2);

        run (round == 0 ? "CloseAllPluginWindows(false)" : "CloseAllPluginWindows(true)");
        EXPECT_EQ (PluginWindow::findWindowFor (&other, otherId), nullptr);
        EXPECT_EQ (PluginWindow::findWindowFor (&rack, reverbId) != nullptr, round == 0) << round;
        // Closes the window that round 0 leaves open, so that round 1 starts from none and again
        // counts two.
        PluginWindow::closeAllCurrentlyOpenWindows();
    }

    state.mainWindowExists = hadMainWindow;
}
