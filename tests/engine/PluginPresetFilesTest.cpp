/*
 * Writes and loads plug-in presets, favourites and FXP data, using internal blocks and real VST2
 * plug-ins, and checks what is refused. Most tests build an EngineTestEnvironment and then a
 * Documents, which points the default documents folder at a temporary one, so the preset and
 * favourites folders asked for afterwards lie inside it. The round trips set a parameter, write,
 * move the parameter away and load, so a pass shows that the value came from the file. The last
 * two tests run the menu commands with handlers in place of the file chooser, and check the
 * message boxes that follow.
 */
#include "EngineTestEnvironment.h"
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "base/UserFolders.h"
#include "engine/PluginPresetFiles.h"
#include "internalplugins/AudioMixerProcessor.h"
#include "internalplugins/GainControlAudioProcessor.h"
#include "ui/MultiFieldQueryDialog.h"

#include "TempFolder.h"
#include "Screenshot.h"
#include "VstDescription.h"
#include "../ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
/** A documents folder of the test's own: presets and favourites live below it. */
struct Documents
{
    // The folder member is built before this body runs, so its path is valid here. The setting is
    // shared by the whole program, so keep one Documents alive at a time: the destructor of a
    // second would clear the setting for both.
    Documents()    { getAppProperties().setDefaultDocumentsFolder (folder.get().getFullPathName()); }
    // Runs before the folder member is destroyed, so the setting never outlives the folder it
    // names.
    ~Documents()   { getAppProperties().setDefaultDocumentsFolder ({}); }

    kvtest::TempFolder folder;
};

// The result of the load is dropped, so an unreadable file gives an empty block and two unreadable
// files would compare equal. That is why the tests assert that the write succeeded before they
// compare bytes.
juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData (b);
    return b;
}

// Serves as a snapshot: taken before and after an operation, two equal blocks show that the
// processor's saved state did not move.
juce::MemoryBlock stateOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation (b);
    return b;
}

/** A block that throws while giving or taking its state. */
struct ThrowingBlock : public AudioMixerProcessor
{
    ThrowingBlock() : AudioMixerProcessor (2) {}
    // Both overrides throw, so the preset functions have to catch the exception and turn it into a
    // failed result; one that escaped would fail the test. Apart from its state the block behaves
    // as an ordinary AudioMixerProcessor (2).
    void getStateInformation (juce::MemoryBlock&) override       { throw std::runtime_error ("no state"); }
    void setStateInformation (const void*, int) override         { throw std::runtime_error ("no state"); }
};

// The error text is not passed on, so a plug-in that cannot be created shows only as null. Callers
// assert on the pointer before they use it.
std::unique_ptr<juce::AudioPluginInstance> createVst (kvtest::EngineTestEnvironment& env, const juce::String& file)
{
    juce::String error;
    return env.formatManager.createPluginInstance (kvtest::vstDescription (file), 48000.0, 512, error);
}
} // namespace

// Writes at 0.25, moves the parameter, loads, and writes a second file. Equal bytes mean that the
// load brought back the whole saved state and that writing adds nothing that changes from one save
// to the next.
TEST (PluginPresetFiles, AnInternalBlocksPresetRoundTripsToTheSameBytes)
{
    kvtest::EngineTestEnvironment env;
    Documents documents;
    GainControlAudioProcessor mixer (2);   // a block whose bus layout is fixed

    EXPECT_EQ (getPluginPresetExtension (mixer), ".kvp_internal");

    const juce::File folder (preparePluginPresetFolder (&mixer, false));
    const auto first = folder.getChildFile ("Quiet.kvp_internal");
    mixer.getParameters()[0]->setValueNotifyingHost (0.25f);
    ASSERT_TRUE (writePluginPresetFile (mixer, first).wasOk());

    auto document = juce::parseXML (first);
    ASSERT_NE (document, nullptr);
    EXPECT_TRUE (first.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ (document->getTagName(), "KVP_PRESET");
    // The root carries an attribute only when a caption is passed to the writer, as the favourites
    // test does.
    EXPECT_EQ (document->getNumAttributes(), 0);
    // An assertion that stops the test, because the next lines fetch children 0 and 1 and use them
    // without a null check.
    ASSERT_EQ (document->getNumChildElements(), 2) << "no PROCESSORLAYOUT for a fixed internal layout";
    EXPECT_EQ (document->getChildElement (0)->getTagName(), "PROCESSORSTATE");
    EXPECT_EQ (document->getChildElement (1)->getTagName(), "PLUGIN");
    EXPECT_EQ (document->getChildElement (1)->getStringAttribute ("name"), "Gain and Balance Control");

    // Moves the value away from the saved 0.25; otherwise a load that did nothing would pass the
    // check below.
    mixer.getParameters()[0]->setValueNotifyingHost (1.0f);

    // By name: the preset folder's file, whatever the case of its name.
    EXPECT_TRUE (loadPluginPresetFile (&mixer, "quiet"));
    EXPECT_FLOAT_EQ (mixer.getParameters()[0]->getValue(), 0.25f);

    const auto second = folder.getChildFile ("Again.kvp_internal");
    ASSERT_TRUE (writePluginPresetFile (mixer, second).wasOk());
    EXPECT_EQ (bytesOf (first), bytesOf (second));

    // By path, also outside the preset folder.
    const auto elsewhere = documents.folder / "elsewhere.kvp_internal";
    ASSERT_TRUE (first.copyFileTo (elsewhere));
    mixer.getParameters()[0]->setValueNotifyingHost (0.5f);
    EXPECT_TRUE (loadPluginPreset (&mixer, elsewhere.getFullPathName()).wasOk());
    EXPECT_FLOAT_EQ (mixer.getParameters()[0]->getValue(), 0.25f);
}

// Both kinds of favourite share the extension .kvfav: one is a preset with a caption, the other is
// plain text that describes blocks.
TEST (PluginPresetFiles, FavouritesOfBothKinds)
{
    kvtest::EngineTestEnvironment env;
    Documents documents;
    AudioMixerProcessor mixer (2);
    const juce::File favourites (getFavoritesFolder());

    const juce::String caption ("Front of house");
    const auto preset = favourites.getChildFile ("p.kvp_internal");
    const auto favourite = favourites.getChildFile ("Mixer.kvfav");
    ASSERT_TRUE (writePluginPresetFile (mixer, preset).wasOk());
    // The mixer is not touched between the two writes, so both files hold the same state and can
    // be compared as XML.
    ASSERT_TRUE (writePluginPresetFile (mixer, favourite, &caption).wasOk());

    // The two differ only in the caption.
    auto withCaption = juce::parseXML (favourite);
    ASSERT_NE (withCaption, nullptr);
    EXPECT_EQ (withCaption->getStringAttribute ("caption"), caption);
    withCaption->removeAttribute ("caption");
    // With the caption gone nothing else may differ. The false makes the order of attributes count
    // as well.
    EXPECT_TRUE (withCaption->isEquivalentTo (juce::parseXML (preset).get(), false));
    // The caption and the other extension do not keep a favourite from being restored like a
    // preset.
    EXPECT_TRUE (restorePluginPresetFile (mixer, favourite).wasOk());

    // A blocks favourite is the clipboard text, every line break as CR LF, no byte-order mark.
    const auto blocks = favourites.getChildFile ("Chain.kvfav");
    // Mixes the three kinds of line break: a lone LF, a CR LF and, after the x tag, a lone CR.
    // Each has to become exactly one CR LF, so the existing pair must not grow into CR CR LF.
    const juce::String text ("<ROZIDAVEDAR>\n  <PROCESSOR id=\"3\"/>\r\n  <x>\ry</x>\n</ROZIDAVEDAR>\n");
    ASSERT_TRUE (writeBlocksFavoriteFile (blocks, text).wasOk());
    // Compares the raw bytes, so a byte-order mark at the start of the file would make this fail.
    EXPECT_EQ (bytesOf (blocks).toString(), "<ROZIDAVEDAR>\r\n  <PROCESSOR id=\"3\"/>\r\n  <x>\r\ny</x>\r\n</ROZIDAVEDAR>\r\n");
    // Feeds the file's own text back in: converting text that is already converted must leave it
    // as it is.
    ASSERT_TRUE (writeBlocksFavoriteFile (blocks, bytesOf (blocks).toString()).wasOk());
    EXPECT_EQ (bytesOf (blocks).toString(), "<ROZIDAVEDAR>\r\n  <PROCESSOR id=\"3\"/>\r\n  <x>\r\ny</x>\r\n</ROZIDAVEDAR>\r\n");

    // The target folder must exist: the failure is reported.
    EXPECT_TRUE (writeBlocksFavoriteFile (favourites.getChildFile ("missing/Chain.kvfav"), text).failed());
    EXPECT_TRUE (writePluginPresetFile (mixer, favourites.getChildFile ("missing/p.kvp_internal")).failed());
}

// Each bad preset goes through both loading functions, and the mixer's state is compared with a
// snapshot after them. The closing lines load a good preset, to show that the same mixer and
// folder do work.
TEST (PluginPresetFiles, BadPresetsAreRefusedAndLeaveThePluginUnchanged)
{
    kvtest::EngineTestEnvironment env;
    Documents documents;
    AudioMixerProcessor mixer (2);
    // Its preset is complete and well formed, so the Foreign case is refused for where it came
    // from and not for its contents.
    AudioMixerProcessor other (4);

    const juce::File folder (preparePluginPresetFolder (&mixer, false));
    mixer.getParameters()[0]->setValueNotifyingHost (0.25f);
    ASSERT_TRUE (writePluginPresetFile (mixer, folder.getChildFile ("Good.kvp_Internal")).wasOk());
    ASSERT_TRUE (writePluginPresetFile (other, folder.getChildFile ("Foreign.kvp_Internal")).wasOk());
    // Differs from the 0.25 stored in Good, so a bad case that took a value from that file by
    // mistake would change the state.
    mixer.getParameters()[0]->setValueNotifyingHost (0.75f);

    const auto write = [&] (const juce::String& name, const juce::String& text)
    {
        folder.getChildFile (name + ".kvp_Internal").replaceWithText (text);
    };
    write ("NotXml", "this is not a preset");
    // This and the next two lines are the three ways to hold no state: no element, an empty
    // element, and an element whose text cannot be decoded. They share one message.
    write ("Stateless", "<KVP_PRESET/>");
    write ("EmptyState", "<KVP_PRESET><PROCESSORSTATE/></KVP_PRESET>");
    write ("Garbage", "<KVP_PRESET><PROCESSORSTATE>not.base64!!</PROCESSORSTATE></KVP_PRESET>");
    write ("AGig", "<VANTOR/>");
    // A folder with a preset's name. Asked for by name it counts as missing, while a full path to
    // a folder gets a message of its own.
    folder.getChildFile ("Folder.kvp_Internal").createDirectory();
    // A complete preset that lies outside the preset folder. The case ../../outside must fail on
    // its name alone, with the same message as the other names that are not allowed.
    documents.folder.get().getChildFile ("outside.kvp_Internal").replaceWithText (folder.getChildFile ("Good.kvp_Internal").loadFileAsString());

    // The reason is a fragment that the error message has to contain, not the whole message.
    struct Case { juce::String pathOrName; juce::String reason; };
    // The message depends on how the preset was asked for. A name with a slash or two dots, or an
    // empty one, is no preset name; Good..x shows that two dots count even inside a name. An
    // acceptable name without a file gives "no preset named", a full path without a file "no
    // preset file".
    const Case cases[] = {
        { "NotXml",       "is not a plug-in preset file" },
        { "AGig",         "is not a plug-in preset file" },
        { "Stateless",    "holds no plug-in state" },
        { "EmptyState",   "holds no plug-in state" },
        { "Garbage",      "holds no plug-in state" },
        { "Foreign",      "was saved from " + other.getName() + ", not from " + mixer.getName() },
        { "Missing",      "There is no preset named Missing" },
        { "Folder",       "There is no preset named Folder" },
        { "../Good",      "is not a preset name" },
        { "../../outside", "is not a preset name" },
        { "sub/Good",     "is not a preset name" },
        { "Good..x",      "is not a preset name" },
        { "",             "is not a preset name" },
        { folder.getFullPathName(), "is a folder" },
        { folder.getChildFile ("nothing.kvp_Internal").getFullPathName(), "There is no preset file" },
    };

    // Taken after the parameter went to 0.75 and before the first bad load; every case is measured
    // against this one snapshot.
    const auto before = stateOf (mixer);

    for (auto& c : cases)
    {
        const auto result = loadPluginPreset (&mixer, c.pathOrName);
        EXPECT_TRUE (result.failed()) << c.pathOrName;
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << c.pathOrName << ": " << result.getErrorMessage();
        EXPECT_FALSE (loadPluginPresetFile (&mixer, c.pathOrName)) << c.pathOrName;
        // Comes after both loads, so neither of them may leave even a partial change behind.
        EXPECT_EQ (stateOf (mixer), before) << c.pathOrName;
    }

    EXPECT_FALSE (loadPluginPresetFile (nullptr, "Good"));

    // Only on the message thread.
    bool loadedElsewhere = true;
    // The flag starts as true, so the check fails unless the thread really stores false. Joining
    // at once keeps the captured references valid and the mixer in use by one thread at a time.
    // The message thread is blocked meanwhile, so a load that waited for it would hang here.
    std::thread ([&] { loadedElsewhere = loadPluginPresetFile (&mixer, "Good"); }).join();
    EXPECT_FALSE (loadedElsewhere);
    // The same call on the message thread succeeds, so the refusal above was due to the thread and
    // not to the preset.
    EXPECT_TRUE (loadPluginPresetFile (&mixer, "Good"));
    EXPECT_FLOAT_EQ (mixer.getParameters()[0]->getValue(), 0.25f);
}

TEST (PluginPresetFiles, APluginThatThrowsIsReportedNotSaved)
{
    kvtest::EngineTestEnvironment env;
    Documents documents;
    ThrowingBlock block;
    AudioMixerProcessor mixer (2);

    const auto file = documents.folder / "t.kvp_internal";
    const auto saved = writePluginPresetFile (block, file);
    EXPECT_TRUE (saved.failed());
    // A failed save must not leave a file, not even an empty one, that would later turn up as a
    // preset.
    EXPECT_FALSE (file.exists());

    // A plain mixer of the same size supplies a valid file, so that the restore gets past the
    // checks on the file and reaches the throwing setStateInformation.
    ASSERT_TRUE (writePluginPresetFile (mixer, file).wasOk());
    const auto loaded = restorePluginPresetFile (block, file);
    EXPECT_TRUE (loaded.failed());
    EXPECT_TRUE (loaded.getErrorMessage().contains ("failed while taking the preset")) << loaded.getErrorMessage();
}

TEST (PluginPresetFiles, AVst2PluginsPresetRestoresItsState)
{
    kvtest::EngineTestEnvironment env;
    Documents documents;
    auto mverb = createVst (env, "/usr/lib/vst/MVerb-vst.so");
    ASSERT_NE (mverb, nullptr);
    EXPECT_EQ (getPluginPresetExtension (*mverb), ".kvp_vst");

    auto& params = mverb->getParameters();
    // Parameters 1 and 2 are used below, so there must be at least three.
    ASSERT_GT (params.size(), 2);
    // The two values differ, so restoring them to the wrong parameters would show.
    params[1]->setValueNotifyingHost (0.125f);
    params[2]->setValueNotifyingHost (0.875f);
    const auto saved = stateOf (*mverb);

    const juce::File folder (preparePluginPresetFolder (mverb.get(), false));
    const auto file = folder.getChildFile ("Hall.kvp_vst");
    ASSERT_TRUE (writePluginPresetFile (*mverb, file).wasOk());
    // Unlike the internal block of the first test, whose layout is fixed, this plug-in's preset
    // also records its bus layout.
    EXPECT_NE (juce::parseXML (file)->getChildByName ("PROCESSORLAYOUT"), nullptr);

    params[1]->setValueNotifyingHost (0.5f);
    params[2]->setValueNotifyingHost (0.5f);
    ASSERT_TRUE (loadPluginPreset (mverb.get(), "Hall").wasOk());
    EXPECT_NEAR (params[1]->getValue(), 0.125f, 1.0e-4f);
    EXPECT_NEAR (params[2]->getValue(), 0.875f, 1.0e-4f);
    // The values above may be off by 0.0001, but the state has to match byte for byte.
    EXPECT_EQ (stateOf (*mverb), saved);

    // The preset of another plug-in of the same format is refused.
    auto kars = createVst (env, "/usr/lib/vst/Kars-vst.so");
    ASSERT_NE (kars, nullptr);
    const auto before = stateOf (*kars);
    EXPECT_TRUE (restorePluginPresetFile (*kars, file).failed());
    EXPECT_EQ (stateOf (*kars), before);
}

TEST (PluginPresetFiles, AnFxpWrittenFromADebianVst2PluginImportsBack)
{
    kvtest::EngineTestEnvironment env;
    auto mverb = createVst (env, "/usr/lib/vst/MVerb-vst.so");
    ASSERT_NE (mverb, nullptr);
    auto& params = mverb->getParameters();

    // False saves a single program as FXP, true a whole bank as FXB. One import function has to
    // recognise both from the data, as it is not told which it gets.
    for (const bool bank : { false, true })
    {
        params[1]->setValueNotifyingHost (0.2f);
        params[3]->setValueNotifyingHost (0.7f);

        juce::MemoryBlock fx;
        ASSERT_TRUE (juce::VSTPluginFormat::saveToFXBFile (mverb.get(), fx, bank));
        // Both kinds start with the same four characters, so this holds in either round.
        EXPECT_EQ (fx.toString().substring (0, 4), "CcnK");

        params[1]->setValueNotifyingHost (0.9f);
        params[3]->setValueNotifyingHost (0.1f);

        EXPECT_TRUE (importFxpData (*mverb, fx).wasOk()) << (bank ? "FXB" : "FXP");
        EXPECT_NEAR (params[1]->getValue(), 0.2f, 1.0e-4f);
        EXPECT_NEAR (params[3]->getValue(), 0.7f, 1.0e-4f);
    }

    // The length is that of the text without its closing null.
    const juce::MemoryBlock junk ("not an fxp file at all", 22);
    EXPECT_TRUE (importFxpData (*mverb, junk).failed());
    EXPECT_TRUE (importFxpData (*mverb, {}).failed());

    AudioMixerProcessor mixer (2);
    juce::MemoryBlock fx;
    // This is data taken from a real plug-in and not junk, so the refusal rests on the mixer being
    // no VST plug-in.
    juce::VSTPluginFormat::saveToFXBFile (mverb.get(), fx, false);
    EXPECT_TRUE (importFxpData (mixer, fx).failed()) << "only VST plug-ins read FXP files";
}

// Works on the text of the paths alone: none of these folders is created, and no environment is
// needed.
TEST (PluginPresetFiles, StandardLocationsAreThePresetFolderAndBelow)
{
    const juce::String presets ("/home/p/Documents/Korvane/Presets/Acme/Lead");
    struct Case { const char* saved; bool standard; };
    // The preset folder itself and what lies below it count, whatever the case. "Lead 2" begins
    // with the same characters as "Lead" but is a neighbouring folder, so comparing the start of
    // the text is not enough: the match has to end at a separator. The parent folder does not
    // count either.
    const Case cases[] = {
        { "/home/p/Documents/Korvane/Presets/Acme/Lead", true },
        { "/home/p/Documents/Korvane/Presets/Acme/Lead/Pads", true },
        { "/HOME/P/documents/korvane/presets/acme/lead/pads", true },
        { "/home/p/Documents/Korvane/Favorites", false },
        { "/home/p/Documents/Korvane/Presets/Acme/Lead 2", false },
        { "/home/p/Documents/Korvane/Presets/Acme", false },
    };

    for (auto& c : cases)
        EXPECT_EQ (isStandardPresetLocation (c.saved, presets), c.standard) << c.saved;
}

TEST (PluginPresetFiles, TheBlockMenuCommandsChooseAFileAndReportWhatWentWrong)
{
    kvtest::EngineTestEnvironment env;
    Documents documents;
    AudioMixerProcessor mixer (2);
    const juce::File presets (getPluginPresetFolder (mixer));
    const juce::File favourites (getFavoritesFolder());

    // The handler captures this by reference, so each step sets the next answer before it runs a
    // command. An empty File stands for a cancelled chooser.
    juce::File answer;
    FileChooserService::ScopedHandler chooser ([&] (const FileChooserService::Request&)
    {
        return answer == juce::File() ? std::optional<juce::File>() : std::optional<juce::File> (answer);
    });
    DialogService::ScopedHandler boxes (0);

    // Cancelled: nothing written, nothing said.
    savePluginPreset (&mixer);
    ASSERT_EQ (chooser.getRequests().size(), 1u);
    // Refers to an entry of the recorded requests, so it is read only here, before later commands
    // add more.
    const auto& save = chooser.getRequests()[0];
    EXPECT_EQ (save.title, "Save plugin preset");
    EXPECT_EQ (save.mode, FileChooserService::Mode::saveFile);
    EXPECT_EQ (save.initialLocation, presets.getChildFile ("Preset.kvp_internal"));
    EXPECT_EQ (save.patterns, "*.kvp_internal");
    EXPECT_TRUE (save.warnAboutOverwriting);
    EXPECT_TRUE (boxes.getRequests().empty());

    // In a sub-folder of the preset folder: no warning.
    presets.getChildFile ("Pads").createDirectory();
    answer = presets.getChildFile ("Pads/Warm.kvp_internal");
    savePluginPreset (&mixer);
    EXPECT_TRUE (answer.existsAsFile());
    EXPECT_TRUE (boxes.getRequests().empty());

    // Elsewhere: written, then the warning naming both folders.
    answer = favourites.getChildFile ("Warm.kvp_internal");
    savePluginPreset (&mixer);
    EXPECT_TRUE (answer.existsAsFile());
    // The count runs over the whole test, so exactly one box also confirms that the two earlier
    // saves showed none.
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (boxes.getRequests()[0].title, "ERROR: Non Standard Location");
    EXPECT_EQ (boxes.getRequests()[0].message,
               "Presets stored outside their default folder location will not appear in favorites or preset menus.\n\n"
               "Saved location: " + favourites.getFullPathName() + "\nExpected location: " + presets.getFullPathName());

    // Loading a file that is no preset says why.
    answer = documents.folder / "notes.kvp_internal";
    answer.replaceWithText ("not a preset");
    loadPluginPresetWithDialog (&mixer);
    EXPECT_EQ (chooser.getRequests().back().title, "Load plugin preset");
    EXPECT_TRUE (chooser.getRequests().back().setsChooserShowingFlag);
    // Boxes pile up from step to step, so the newest one is read with back().
    EXPECT_EQ (boxes.getRequests().back().title, "Preset not loaded");

    // An FXP for a block that is no VST plug-in.
    answer = documents.folder / "x.fxp";
    answer.replaceWithText ("CcnK");
    importFxpWithChooser (&mixer);
    EXPECT_EQ (chooser.getRequests().back().patterns, "*.fxp;*.fxb");
    EXPECT_EQ (boxes.getRequests().back().title, "FXP/FXB file not imported");

    // Favourites.
    answer = favourites.getChildFile ("Mixer.kvfav");
    savePluginAsFavorite (&mixer, "FOH");
    EXPECT_EQ (juce::parseXML (answer)->getStringAttribute ("caption"), "FOH");
    answer = favourites.getChildFile ("Blocks.kvfav");
    EXPECT_TRUE (saveBlocksAsFavorite ("<ROZIDAVEDAR/>\n"));
    // The line break at the end was converted too, so the command writes the same form as
    // writeBlocksFavoriteFile.
    EXPECT_EQ (answer.loadFileAsString(), "<ROZIDAVEDAR/>\r\n");
    answer = juce::File();
    // The answer is empty again, and cancelling is reported as false.
    EXPECT_FALSE (saveBlocksAsFavorite ("<ROZIDAVEDAR/>"));

    // Given no plug-in: no chooser.
    const auto asked = chooser.getRequests().size();
    savePluginPreset (nullptr);
    loadPluginPresetWithDialog (nullptr);
    importFxpWithChooser (nullptr);
    savePluginAsFavorite (nullptr, "x");
    EXPECT_EQ (chooser.getRequests().size(), asked);
}

TEST (PluginPresetFiles, NonStandardLocationWarningOnScreen)
{
    kvtest::EngineTestEnvironment env;
    Documents documents;
    AudioMixerProcessor mixer (2);
    uitest::SystemLook look;
    // Installs a presenter for the whole program, so it has to be taken out again after the save.
    MultiFieldQueryDialog::installAsDialogPresenter();

    FileChooserService::ScopedHandler chooser ([] (const FileChooserService::Request&)
    {
        // The favourites folder is not the mixer's preset folder, so this answer always leads to
        // the warning.
        return std::optional<juce::File> (juce::File (getFavoritesFolder()).getChildFile ("Quiet.kvp_internal"));
    });

    bool warned = false;
    // Has to be set up before the save: the box appears while savePluginPreset runs, and the click
    // in here answers it.
    uitest::whenModalShows ([&warned] (juce::Component& modal)
    {
        // Gives the message loop a moment to run before the picture is taken.
        kvtest::pump (50);
        warned = true;
        EXPECT_TRUE (kvtest::showsDetail (kvtest::snapshotOf (modal)));
        kvtest::saveScreenshot (modal, "non-standard-preset-location");
        auto* ok = uitest::findButton (modal, "OK");
        // An ASSERT would not compile here, since it returns without a value and this lambda
        // returns a bool. Hence the separate null check before the click.
        EXPECT_NE (ok, nullptr) << "the warning is answered with OK";
        if (ok != nullptr)
            ok->triggerClick();
        return true;
    });

    savePluginPreset (&mixer);
    DialogService::setPresenter (nullptr);
    EXPECT_TRUE (warned) << "a preset saved outside the presets folder is warned about on screen";
}
