/*
 * Saves, opens and reverts gigs through a GigManager in temporary folders, then judges the result
 * by the manager's state, the bytes of the files and the dialogs asked for. GigEnvironment ties
 * the engine environment to a script and setlists, and a ScopedHandler stands in for the user: it
 * gives the answer it was made with and records the requests. The show from buildShowGig is
 * compared with its reloaded self and with fixtures, where withoutRunSpecifics masks what differs
 * between runs. Where pending messages matter, deliverMessages comes after the open and before the
 * checks.
 */
#include "../EngineTestEnvironment.h"
#include "TempFolder.h"
#include "base/DialogService.h"
#include "engine/ChameleonAudioProcessor.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpacePreset.h"
#include "engine/StateCompression.h"
#include "internalplugins/AudioMixerProcessor.h"
#include "scripthost/GigScript.h"
#include "setlist/SetlistCollection.h"

#include "VstDescription.h"
#include "TestPaths.h"

#include "base/UserFolders.h"
#include "base/AppProperties.h"
#include "base/KVOptionsFile.h"
#include "base/OptionKeys.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <iostream>
#include <regex>

namespace
{
    using kvtest::vstDescription;
    /** The environment with a gig script and setlists, as the application has them. */
    struct GigEnvironment
    {
        GigEnvironment (int ins = 2, int outs = 2) : env (48000.0, 512, ins, outs)
        {
            env.attachGigParts (&setlists, &script);
            env.gig->recreateGlobalRackspace (2);
        }

        // The rackspaces go first and the script and setlists are detached last, all in the
        // destructor body, because the members themselves are destroyed right after it: setlists,
        // then script, then env. Without the detaching the gig would outlive the objects it was
        // attached to.
        ~GigEnvironment()
        {
            env.gig->deleteAllRackspaces (true);
            env.gig->deleteGlobalRackspace();
            env.attachGigParts (nullptr, nullptr);
        }

        // A failure is printed and still returned, so a test that expects an error can check its
        // message and one that does not shows the reason in the log.
        juce::Result open (const juce::File& f)
        {
            auto result = env.gig->openGigFile (f);
            if (result.failed())
                std::cerr << "opening " << f.getFullPathName() << " failed: " << result.getErrorMessage() << std::endl;
            return result;
        }

        GigManager& gig()                          { return *env.gig; }

        // env must stay ahead of setlists, whose initialiser calls env.context().
        kvtest::EngineTestEnvironment env;
        GigScript script;
        SetlistCollection setlists { env.context(), "Song", "Setlist" };
    };

    // The children go in as they are, with no line break added after them, and empty attributes
    // give the root "<VANTOR >", which is still well-formed XML.
    juce::String gigText (const juce::String& attributes, const juce::String& children = {})
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VANTOR " + attributes + ">\n" + children + "</VANTOR>\n";
    }

    /** A gig of several rackspaces with variations, connections, internal and VST2
        blocks, a placeholder for a missing plug-in, scripts and setlists. */
    void buildShowGig (GigManager& gig, GigScript& script)
    {
        // Whatever is built here ends up in the files compared with the show.gig and
        // show.rackspace fixtures, so a changed name, block, connection or script source makes
        // TheShowIsWrittenAsEarlierBuildsWroteIt fail until the fixtures agree.
        script.setSource ("On Rackspace (oldIndex : integer, newIndex : integer)\nEnd\n");

        const int a = gig.addNewRackspace ("Piano", true);
        auto* r = gig.getRackspace (a);
        const auto kars = (juce::uint32) r->addPlugin (vstDescription ("/usr/lib/vst/Kars-vst.so"));
        const auto mixer = (juce::uint32) r->addPlugin (kvtest::internalDescription ("Audio Mixer (4ch)"));
        r->addConnection (kars, 0, mixer, 0);
        r->addConnection (mixer, 0, r->getState().getAudioOutputNodeId(), 0);
        r->addConnection (mixer, 1, r->getState().getAudioOutputNodeId(), 1);
        r->blockNames().setNodeHandleName (kars, "bass");
        r->variations().addVariation ("Verse");
        r->variations().addVariation ("Chorus");
        // A new rackspace starts with one variation, so Verse is index 1 of three. The 5 set here
        // is read back as 5 + 256 = 261 by getProgramChangeForVariation after the reload.
        gig.assignProgramChange (a, 1, 5, 0, 1, true);
        r->getScriptOwner().setSource ("var x : integer\n");
        r->getSettings().bpm = 96.0f;

        const int b = gig.addNewRackspace ("Strings", true);
        auto* s = gig.getRackspace (b);
        const auto eq = (juce::uint32) s->addPlugin (vstDescription ("/usr/lib/vst/3BandEQ-vst.so"));
        s->addConnection (s->getState().getAudioInputNodeId(), 0, eq, 0);
        s->addConnection (eq, 0, s->getState().getAudioOutputNodeId(), 0);

        // A plug-in that is not on this machine.
        const juce::MemoryBlock state ("\x00\x01\x02\x03\x04", 5);
        // No plug-in is to be found at this path, so restoring the element leaves a
        // ChameleonAudioProcessor as placeholder, which the save test counts. Its state starts
        // with a zero byte, and so the block above is given its length of 5 instead of relying on
        // a terminator.
        auto missing = juce::XmlDocument::parse (
            "<PROCESSOR id=\"40\" bypass=\"1\" prop_str_nodeName=\"Gone\" cmp=\"0\">"
            "<PLUGIN name=\"Gone\" format=\"VST\" category=\"\" manufacturer=\"Nobody\" version=\"2\" file=\"/nonexistent/Gone.so\" "
            "uid=\"abcd\" isInstrument=\"1\" fileTime=\"0\" infoUpdateTime=\"0\" numInputs=\"0\" numOutputs=\"2\" isShell=\"0\" "
            "isEnabled=\"1\" useDelayedLoading=\"0\" b64UserKeywords=\"\"/><PROCESSORSTATE>" + state.toBase64Encoding()
            + "</PROCESSORSTATE></PROCESSOR>");
        s->restoreProcessorFromXml (*missing, false, false, {});

        // Audio to the global rackspace and back, through the inter-rackspace blocks.
        const auto toGlobal = (juce::uint32) r->addPlugin (kvtest::internalDescription ("To Global Rackspace"));
        const auto fromGlobal = (juce::uint32) r->addPlugin (kvtest::internalDescription ("From Global Rackspace"));
        // Mixer output 0 now feeds both the audio output and the block to the global rackspace,
        // while audio output channel 1 takes mixer output 1 and the block from the global
        // rackspace. Saving must keep such shared ends.
        r->addConnection (mixer, 0, toGlobal, 0);
        r->addConnection (fromGlobal, 1, r->getState().getAudioOutputNodeId(), 1);

        auto* global = gig.getGlobalRackspace();
        const auto gain = (juce::uint32) global->addPlugin (kvtest::internalDescription ("Gain Control (mono)"));
        // Asked with false, the global rackspace gives the node that audio comes out of, with true
        // the node it goes into. Channel 2 thus passes the gain block and returns on channel 3,
        // and channel 0 goes straight to the audio output.
        global->addConnection (global->getInterRackspaceNodeId (false), 2, gain, 0);
        global->addConnection (gain, 0, global->getInterRackspaceNodeId (true), 3);
        global->addConnection (global->getInterRackspaceNodeId (false), 0, global->getState().getAudioOutputNodeId(), 0);
    }

    /** The number of inter-rackspace blocks of a rackspace, by side and direction. */
    struct InterBlockCount { int rackspaceSenders = 0, rackspaceReceivers = 0, globalSenders = 0, globalReceivers = 0; };

    InterBlockCount countInterBlocks (RackSpace& r)
    {
        InterBlockCount c;

        r.forEachPlugin ([&] (juce::AudioProcessor* p, juce::uint32)
        {
            // Both arms of the conditional are int members of c, so its result is an lvalue and ++
            // raises the chosen counter itself. Other processors give a null cast and are passed
            // over.
            if (auto* b = dynamic_cast<GlobalRackspace::LocalGlobalInterAudioMIDIProcessor*> (p))
                ++(b->isRackspaceSide() ? (b->isSender() ? c.rackspaceSenders : c.rackspaceReceivers)
                                        : (b->isSender() ? c.globalSenders : c.globalReceivers));
        });

        return c;
    }

    int countConnections (RackSpace& r)
    {
        return r.getGraph()->getConnections().size();
    }

    // A file that cannot be read gives empty text, and two such texts would be equal. Callers
    // therefore assert that the save succeeded, or that the text is not empty, before they
    // compare.
    juce::String bytesOf (const juce::File& f)
    {
        juce::MemoryBlock m;
        f.loadFileAsData (m);
        return m.toString();
    }
}

TEST (GigFile, AShowSavesReloadsAndSavesAgainToTheSameBytes)
{
    GigEnvironment e;
    kvtest::TempFolder folder;
    DialogService::ScopedHandler boxes;
    buildShowGig (e.gig(), e.script);
    e.setlists.restoreFromXml (*juce::XmlDocument::parse ("<SETLISTS activeSetlist=\"0\"/>"));
    // Index 0 is also what a gig without the attribute gets, so finding index 1 after the reload
    // shows that the active rackspace was written and read.
    e.gig().switchToRackspace (1, -1, true, nullptr);

    // Counts and node ids are noted before the save and compared after the open, so the test does
    // not depend on how many connections the engine accepts or which ids it deals out.
    const int globalConnections = countConnections (*e.gig().getGlobalRackspace());
    const int pianoConnections = countConnections (*e.gig().getRackspace (0));
    const auto globalFrom = e.gig().getGlobalRackspace()->getInterRackspaceNodeId (false);
    const auto globalTo = e.gig().getGlobalRackspace()->getInterRackspaceNodeId (true);

    const auto first = folder / "show.gig";
    ASSERT_EQ (e.gig().saveAs (first, false, false, false), juce::FileBasedDocument::savedOk);
    EXPECT_FALSE (e.gig().hasChangedSinceSaved());
    EXPECT_EQ (e.gig().getDocumentTitle(), "show");

    ASSERT_TRUE (e.open (first).wasOk());
    // Pending messages are delivered first, so that a change notice still queued by the open would
    // show up in the check of the changed flag below.
    e.env.deliverMessages();
    EXPECT_EQ (e.gig().getNumRackspaces(), 2);
    EXPECT_EQ (e.gig().getCurrentRackspaceIndex(), 1);
    EXPECT_FALSE (e.gig().hasChangedSinceSaved());
    EXPECT_EQ (e.script.getSource(), "On Rackspace (oldIndex : integer, newIndex : integer)\nEnd\n");
    EXPECT_EQ (e.gig().getRackspace (0)->variations().getNumVariations(), 3);
    EXPECT_EQ (e.gig().getProgramChangeForVariation (0, 1), 5 + 256);
    EXPECT_EQ (e.gig().getRackspace (0)->getScriptOwner().getSource(), "var x : integer\n");

    // The global rackspace keeps exactly its two blocks under their ids, with their
    // connections; the rackspace keeps its own inter-rackspace blocks.
    auto* global = e.gig().getGlobalRackspace();
    ASSERT_NE (global, nullptr);
    const auto globalCount = countInterBlocks (*global);
    EXPECT_EQ (globalCount.globalSenders, 1);
    EXPECT_EQ (globalCount.globalReceivers, 1);
    EXPECT_EQ (globalCount.rackspaceSenders + globalCount.rackspaceReceivers, 0);
    EXPECT_EQ (global->getInterRackspaceNodeId (false), globalFrom);
    EXPECT_EQ (global->getInterRackspaceNodeId (true), globalTo);
    EXPECT_EQ (countConnections (*global), globalConnections);
    const auto pianoCount = countInterBlocks (*e.gig().getRackspace (0));
    EXPECT_EQ (pianoCount.rackspaceSenders, 1);
    EXPECT_EQ (pianoCount.rackspaceReceivers, 1);
    EXPECT_EQ (countConnections (*e.gig().getRackspace (0)), pianoConnections);
    EXPECT_FLOAT_EQ (e.gig().getContext().state().masterGain.load(), 1.0f);
    EXPECT_FALSE (e.gig().loadingGig.load());

    // The missing plug-in is the one block that may be a placeholder: a larger count would mean
    // that 3BandEQ did not load either.
    int placeholders = 0;
    e.gig().getRackspace (1)->forEachPlugin ([&] (juce::AudioProcessor* p, juce::uint32)
                                             { placeholders += dynamic_cast<ChameleonAudioProcessor*> (p) != nullptr; });
    EXPECT_EQ (placeholders, 1);

    const auto second = folder / "again.gig";
    ASSERT_EQ (e.gig().saveAs (second, false, false, false), juce::FileBasedDocument::savedOk);
    // Equal bytes show that a load loses, adds and reorders nothing in the file, which checks on
    // single values would miss.
    EXPECT_EQ (bytesOf (first), bytesOf (second));
    EXPECT_TRUE (boxes.getRequests().empty());

    // The gig opened last comes first in the recent list.
    EXPECT_EQ (e.gig().getLastDocumentOpened(), first);
}

// Before any gig was opened the save and open dialogs start in Korvane's documents
// folder, not in the home's documents folder among everything else.
TEST (GigFile, DialogsStartInKorvanesDocumentsFolderBeforeAnyGigWasOpened)
{
    // The plain environment is enough here. No gig is opened or saved in it, so the answer is the
    // suggested one: "New Gig.gig" in the folder getDocumentsFolder gives.
    kvtest::EngineTestEnvironment e;
    const auto suggested = e.gig->getLastDocumentOpened();
    EXPECT_EQ (suggested.getParentDirectory(), juce::File (getDocumentsFolder())) << suggested.getFullPathName();
    EXPECT_EQ (suggested.getFileName(), juce::String ("New Gig.gig"));
}

TEST (GigFile, RootAttributesTakeTheirDefaultsAndAreKeptInRange)
{
    GigEnvironment e;
    kvtest::TempFolder folder;
    DialogService::ScopedHandler boxes;
    // Rackspaces without a tempo of their own, so the gig's tempo stays in effect.
    const juce::String three = "<RACKSPACE name=\"A\" resetTimeInfo=\"0\"/><RACKSPACE name=\"B\" resetTimeInfo=\"0\"/>"
                               "<RACKSPACE name=\"A\" resetTimeInfo=\"0\"/>";

    // All six cases open in one environment, one after the other, so they also show that an open
    // resets what the last one set: after "values" leaves 88.5 and 7/8, "option off" must be back
    // at 120 and 4/4.
    struct Case { const char* what; juce::String attributes; bool switchToLast; double bpm; int num, den, active, pairs, transpose; };
    // The file has three rackspaces, so index 57 becomes 2 and -4 becomes 0. Pair counts are held
    // between 1 and 32: 100000 gives 32 and -2 gives 1. A time signature of 33/3 falls back to
    // 4/4, and with the option off the saved index 2 is ignored in favour of 0.
    const Case cases[] = {
        { "nothing", "", true, 120.0, 4, 4, 0, 2, 0 },
        { "values", "activeRackSpace=\"2\" gbpm=\"88.5\" gtimeNum=\"7\" gtimeDen=\"8\" gTranspose=\"-3\" globalStereoCount=\"4\"",
          true, 88.5, 7, 8, 2, 4, -3 },
        { "option off", "activeRackSpace=\"2\"", false, 120.0, 4, 4, 0, 2, 0 },
        // A tempo outside 20..640 is ignored: the gig keeps the 120 of its reset.
        { "out of range", "activeRackSpace=\"57\" globalStereoCount=\"100000\" gbpm=\"0\"", true, 120.0, 4, 4, 2, 32, 0 },
        { "too fast", "gbpm=\"641\" gtimeNum=\"33\" gtimeDen=\"3\"", true, 120.0, 4, 4, 0, 2, 0 },
        { "negative", "activeRackSpace=\"-4\" globalStereoCount=\"-2\"", true, 120.0, 4, 4, 0, 1, 0 },
    };

    for (auto& c : cases)
    {
        // The option must be set before the open, which goes by it to choose the active rackspace.
        e.env.options.setValue ("switchToLastRackspace", c.switchToLast);
        const auto f = folder / "case.gig";
        f.replaceWithText (gigText (c.attributes, three));
        ASSERT_TRUE (e.open (f).wasOk()) << c.what;
        EXPECT_DOUBLE_EQ (e.gig().getCurrentTempo(), c.bpm) << c.what;
        EXPECT_DOUBLE_EQ (e.gig().getGigTempo(), c.bpm) << c.what;
        EXPECT_EQ (e.gig().getCurrentTimeSigNumerator(), c.num) << c.what;
        EXPECT_EQ (e.gig().getCurrentTimeSigDenominator(), c.den) << c.what;
        EXPECT_EQ (e.gig().getCurrentRackspaceIndex(), c.active) << c.what;
        EXPECT_EQ (GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getPairCountInForce(), c.pairs) << c.what;
        EXPECT_EQ (e.gig().globalTranspose.load(), c.transpose) << c.what;
        ASSERT_EQ (e.gig().getNumRackspaces(), 3) << c.what;
        EXPECT_EQ (e.gig().getRackspace (2)->getName(), "A_1") << c.what;   // names are unique on load
    }

    EXPECT_TRUE (boxes.getRequests().empty());
}

TEST (GigFile, ErrorsLeaveTheCurrentGigAndItsScriptAlone)
{
    GigEnvironment e;
    kvtest::TempFolder folder;
    DialogService::ScopedHandler boxes;
    e.gig().addNewRackspace ("Keep", false);
    e.script.setSource ("var keep : integer\n");

    // The "truncated" case begins like a proper gig, so it passes only if the text is found to be
    // broken before anything of the current gig is dropped. "a rackspace file" is well-formed XML
    // but has the wrong root.
    struct Case { const char* what; juce::String content; };
    const Case cases[] = {
        { "not XML", "plain text" },
        { "empty", "" },
        { "a rackspace file", "<RACKSPACE name=\"R\"/>" },
        { "truncated", "<VANTOR activeRackSpace=\"0\"><RACKSPACE name=\"A\"><PROCESSOR id=\"4\"" },
        { "binary", juce::String::fromUTF8 ("\x1f\x8b\x08\x00\xff\xfe", 6) },
    };

    for (auto& c : cases)
    {
        const auto f = folder / "bad.gig";
        f.replaceWithText (c.content);
        const auto result = e.open (f);
        EXPECT_TRUE (result.getErrorMessage().startsWith ("Not a valid Gig file")) << c.what;
        // The gig is the same one through the loop, so a case that damaged it would also fail the
        // later ones. The assert stops the test before rackspace 0 is dereferenced.
        ASSERT_EQ (e.gig().getNumRackspaces(), 1) << c.what;
        EXPECT_EQ (e.gig().getRackspace (0)->getName(), "Keep") << c.what;
        EXPECT_EQ (e.script.getSource(), "var keep : integer\n") << c.what;
    }

    EXPECT_TRUE (e.open (folder / "missing.gig").failed());
    EXPECT_TRUE (boxes.getRequests().empty());
}

TEST (GigFile, NewerFilesInformAndVirtualChannelsAreOffered)
{
    GigEnvironment e (2, 4);
    kvtest::TempFolder folder;
    const auto f = folder / "v.gig";

    {
        // Version 4.3 is above the 4.2 that a save writes, so the user is informed once and the
        // gig opens all the same.
        DialogService::ScopedHandler boxes;
        f.replaceWithText (gigText ("version=\"4.3\"", "<RACKSPACE name=\"A\"/>"));
        ASSERT_TRUE (e.open (f).wasOk());
        ASSERT_EQ (boxes.getRequests().size(), 1u);
        EXPECT_EQ (boxes.getRequests()[0].title, "Information");
    }
    {
        // 4.199999809265137 is 4.2 stored as a float and printed as a double, the form a save
        // writes. It must count as the current version, so no box appears.
        DialogService::ScopedHandler boxes;
        f.replaceWithText (gigText ("version=\"4.199999809265137\"", "<RACKSPACE name=\"A\"/>"));
        ASSERT_TRUE (e.open (f).wasOk());
        EXPECT_TRUE (boxes.getRequests().empty());
    }
    {
        // Output channel 7 on a device with four outputs: Yes twice gives four extra
        // outputs, routed to the physical ones.
        DialogService::ScopedHandler boxes (0);
        // Channels count from 0, so dstChannel 7 needs 8 outputs and srcChannel 0 needs 1 input.
        // The device has 4 outputs, which leaves 8 - 4 = 4 virtual ones.
        f.replaceWithText (gigText ("", "<RACKSPACE name=\"A\">\n  <CONNECTION srcID=\"1\" srcChannel=\"0\" dstID=\"2\" dstChannel=\"7\"/>\n</RACKSPACE>\n"));
        ASSERT_TRUE (e.open (f).wasOk());
        ASSERT_EQ (boxes.getRequests().size(), 2u);
        EXPECT_EQ (boxes.getRequests()[0].title, "Enable virtual audio channels?");
        EXPECT_TRUE (boxes.getRequests()[0].message.contains ("with 1 input and 8 output channel(s) while your current audio interface has 2 input and 4 output"));
        EXPECT_EQ (boxes.getRequests()[1].title, "Route virtual outputs to physical?");
        EXPECT_EQ (e.gig().getContext().state().virtualOutputChannels, 4);
        EXPECT_TRUE (e.gig().getContext().state().routeVirtualOutputs);
    }
}

TEST (GigFile, FailedSavesKeepTheOldFileAndTheChangedFlag)
{
    GigEnvironment e;
    kvtest::TempFolder folder;
    DialogService::ScopedHandler boxes;
    e.gig().addNewRackspace ("One", false);

    const auto f = folder / "keep.gig";
    ASSERT_EQ (e.gig().saveAs (f, false, false, false), juce::FileBasedDocument::savedOk);
    const auto before = bytesOf (f);

    e.gig().addNewRackspace ("Two", false);
    // The flag is set by hand so that the check after the failed save does not depend on whether
    // adding a rackspace sets it.
    e.gig().setChangedFlag (true);

    // The folder cannot be written to: the save fails and the old file stays whole.
    folder.get().setReadOnly (true);
    // A user with full rights, such as root, can write to a read-only folder. The probe finds that
    // out, and the checks are then left out, since the save would succeed.
    const bool canStillWrite = (folder / "probe").create().wasOk();
    if (! canStillWrite)
    {
        EXPECT_TRUE (e.gig().saveDocument (f).getErrorMessage().startsWith ("Could not write " + f.getFullPathName()));
        EXPECT_EQ (bytesOf (f), before);
        EXPECT_TRUE (e.gig().hasChangedSinceSaved());
    }
    // This stands outside the if so that the folder becomes writable again on either path;
    // otherwise its files could not be removed.
    folder.get().setReadOnly (false);

    // The reason names the file and says, in the system's words, what went wrong.
    const auto missing = (folder / "missing").getChildFile ("x.gig");
    // The parent folder does not exist, so the system reports ENOENT. The text is compared with
    // strerror rather than a fixed sentence because the system's wording can differ.
    const auto message = e.gig().saveDocument (missing).getErrorMessage();
    EXPECT_TRUE (message.startsWith ("Could not write " + missing.getFullPathName())) << message;
    EXPECT_TRUE (message.contains (std::strerror (ENOENT))) << message;
    EXPECT_EQ (e.gig().getLastSaveError(), message);
}

TEST (GigFile, NewEmptyGigAndTheSaveQuestion)
{
    GigEnvironment e;
    kvtest::TempFolder folder;
    e.gig().addNewRackspace ("A", false);
    e.gig().addNewRackspace ("B", false);
    e.script.setSource ("var s : integer\n");

    // The two rackspaces give way to one named "Rackspace". With no file behind it the gig is
    // titled "Untitled", the name the save question uses below.
    e.gig().newEmptyGig();
    ASSERT_EQ (e.gig().getNumRackspaces(), 1);
    EXPECT_EQ (e.gig().getRackspace (0)->getName(), "Rackspace");
    EXPECT_EQ (e.gig().getCurrentRackspaceIndex(), 0);
    EXPECT_EQ (e.gig().getFile(), juce::File());
    EXPECT_EQ (e.gig().getDocumentTitle(), "Untitled");

    // "noPrompts": a changed gig is closed without a question and without saving.
    e.gig().setChangedFlag (true);
    e.env.options.setValue ("noPrompts", true);
    {
        DialogService::ScopedHandler boxes;
        // savedOk here means that closing may go on, not that a file was written.
        EXPECT_EQ (e.gig().saveIfNeededAndUserAgrees(), juce::FileBasedDocument::savedOk);
        EXPECT_TRUE (boxes.getRequests().empty());
    }
    e.env.options.setValue ("noPrompts", false);

    // "No" drops the changes, "Cancel" stops.
    {
        // The number is the button pressed: 0 goes on to save, 1 is "No", 2 is "Cancel". "No" also
        // answers savedOk, since the caller may go on and close.
        DialogService::ScopedHandler boxes (1);
        EXPECT_EQ (e.gig().saveIfNeededAndUserAgrees(), juce::FileBasedDocument::savedOk);
        ASSERT_EQ (boxes.getRequests().size(), 1u);
        EXPECT_EQ (boxes.getRequests()[0].title, "Closing...");
        EXPECT_EQ (boxes.getRequests()[0].message, "Save changes to \"Untitled\"?");
    }
    {
        // The changed flag is not set again: "No" leaves it on, so the question comes a second
        // time and can be cancelled.
        DialogService::ScopedHandler boxes (2);
        EXPECT_EQ (e.gig().saveIfNeededAndUserAgrees(), juce::FileBasedDocument::userCancelledSave);
    }

    // A file of another version asks before it is overwritten.
    const auto f = folder / "old.gig";
    f.replaceWithText (gigText ("version=\"4.0\"", "<RACKSPACE name=\"Old\"/>"));
    {
        DialogService::ScopedHandler boxes;
        ASSERT_TRUE (e.open (f).wasOk());
    }
    e.env.deliverMessages();
    e.gig().setChangedFlag (true);
    {
        // The first question, "Closing...", gets 0 and so goes on to save; "Are you sure?" gets 1,
        // which refuses the overwriting and makes the whole call a cancelled save.
        DialogService::ScopedHandler boxes ([] (const DialogService::Request& r) { return r.title == "Are you sure?" ? 1 : 0; });
        EXPECT_EQ (e.gig().saveIfNeededAndUserAgrees(), juce::FileBasedDocument::userCancelledSave);
        ASSERT_EQ (boxes.getRequests().size(), 2u);
        EXPECT_EQ (boxes.getRequests()[1].title, "Are you sure?");
    }
}

TEST (GigFile, GigsOpenByNumberFromTheAutoLoadFolder)
{
    GigEnvironment e;
    kvtest::TempFolder documents;
    DialogService::ScopedHandler boxes;

    // The folder is "AutoLoad" in the documents folder of the options, made when missing.
    KVOptionsFile options { documents / "Korvane.settings", [] { juce::PropertiesFile::Options o; o.millisecondsBeforeSaving = -1; return o; }() };
    // Puts the test's own options file in the application's properties and takes it out when the
    // scope ends, even when an ASSERT returns early. The object is declared after options and so
    // destroyed before it, which means the file is detached while it still exists.
    struct Attached
    {
        explicit Attached (KVOptionsFile& f) : file (f)   { getAppProperties().setPropertiesFile (&file); }
        ~Attached()                                       { getAppProperties().detachFrom (&file); }
        KVOptionsFile& file;
    } attached { options };
    options.setValue (OptionKeys::DefaultDocumentsFolder, documents.get().getFullPathName());
    // The first call finds no gig but creates the folder, which the lines below then fill.
    EXPECT_FALSE (e.gig().loadGigFileByIndex (1));
    const auto folder = documents.get().getChildFile ("AutoLoad");
    ASSERT_TRUE (folder.isDirectory());

    // The number asked for stands at the head of the file name: 2 opens "2 Ballad.gig". Number 3
    // exists as a text file and must be refused, and 7 has no file.
    folder.getChildFile ("1 Opening.gig").replaceWithText (gigText ("", "<RACKSPACE name=\"Opening\"/>"));
    folder.getChildFile ("2 Ballad.gig").replaceWithText (gigText ("", "<RACKSPACE name=\"Ballad\"/>"));
    folder.getChildFile ("3 notes.txt").replaceWithText ("not a gig");

    EXPECT_TRUE (e.gig().loadGigFileByIndex (2));
    EXPECT_EQ (e.gig().getRackspace (0)->getName(), "Ballad");
    EXPECT_FALSE (e.gig().loadGigFileByIndex (3));
    EXPECT_FALSE (e.gig().loadGigFileByIndex (7));
}

TEST (GigFile, LegacyHandleAttributesLoadAndSaveInTheCurrentForm)
{
    GigEnvironment e;
    kvtest::TempFolder folder;
    DialogService::ScopedHandler boxes;

    // The current form first: one block with an OSC handle, one with a script handle.
    const int a = e.gig().addNewRackspace ("Old Rack", true);
    auto* r = e.gig().getRackspace (a);
    const auto synth = (juce::uint32) r->addPlugin (kvtest::internalDescription ("Gain Control (mono)"));
    const auto lead = (juce::uint32) r->addPlugin (kvtest::internalDescription ("Gain Control (mono)"));
    r->blockNames().setNodeHandleName (synth, "synth");
    r->blockNames().setNodeOSCEnabled (synth, "synth", true);
    r->blockNames().setNodeHandleName (lead, "lead");
    e.gig().switchToRackspace (a, -1, true, nullptr);

    const auto current = folder / "current.gig";
    ASSERT_EQ (e.gig().saveAs (current, false, false, false), juce::FileBasedDocument::savedOk);
    const auto currentText = bytesOf (current);
    // String::replace leaves the text alone when it finds nothing, so these checks make sure that
    // the handle attributes rewritten below are there to be rewritten.
    ASSERT_TRUE (currentText.contains ("prop_str_nodeHandleName=\"synth\""));
    ASSERT_TRUE (currentText.contains ("prop_bool_nodeOSCEnabled=\"1\""));
    ASSERT_TRUE (currentText.contains ("prop_str_nodeHandleName=\"lead\""));

    // The same gig as an older version wrote it: the OSC handle and the script name
    // were separate attributes, and nodeOSCEnabled did not exist.
    auto legacyText = currentText.replace ("prop_str_nodeHandleName=\"synth\"", "prop_str_nodeOSCHandle=\"synth\"")
                                 .replace ("prop_bool_nodeOSCEnabled=\"1\"", "")
                                 .replace ("prop_str_nodeHandleName=\"lead\"", "prop_str_nodeObjectScriptingName=\"lead\"")
                                 .replace ("version=\"4.199999809265137\"", "version=\"4.0\"");
    ASSERT_NE (legacyText, currentText);
    ASSERT_FALSE (legacyText.contains ("nodeHandleName=\"synth\""));
    const auto legacy = folder / "legacy.gig";
    ASSERT_TRUE (legacy.replaceWithText (legacyText));

    ASSERT_TRUE (e.open (legacy).wasOk());
    e.env.deliverMessages();
    auto* loaded = e.gig().getRackspace (0);
    ASSERT_NE (loaded, nullptr);

    // Both handles must arrive whichever attribute held them, and only synth with the OSC flag.
    // The list is sorted because the order in which forEachPlugin visits blocks is not what is
    // tested.
    juce::StringArray handles;
    loaded->forEachPlugin ([&] (juce::AudioProcessor*, juce::uint32 id)
    {
        if (loaded->blockNames().getNodeHandleName (id).isNotEmpty())
            handles.add (loaded->blockNames().getNodeHandleName (id) + (loaded->blockNames().isNodeOSCEnabled (id) ? " osc" : ""));
    });
    handles.sort (false);
    EXPECT_EQ (handles.joinIntoString (","), "lead,synth osc");

    // Saved in the current form: the legacy attributes are gone, each handle is back
    // in nodeHandleName with its OSC flag, and the new file is stable from now on.
    const auto resaved = folder / "resaved.gig";
    ASSERT_EQ (e.gig().saveAs (resaved, false, false, false), juce::FileBasedDocument::savedOk);
    const auto resavedText = bytesOf (resaved);
    EXPECT_FALSE (resavedText.contains ("nodeOSCHandle"));
    EXPECT_FALSE (resavedText.contains ("nodeObjectScriptingName"));
    EXPECT_TRUE (resavedText.contains ("version=\"4.199999809265137\""));

    // The written file is parsed and put into the same "name osc" form as the loaded blocks, so
    // both lists are held against one string, "lead,synth osc".
    auto xml = juce::parseXML (resavedText);
    ASSERT_NE (xml, nullptr);
    juce::StringArray written;
    for (auto* rack : xml->getChildWithTagNameIterator ("RACKSPACE"))
        for (auto* p : rack->getChildWithTagNameIterator ("PROCESSOR"))
            if (p->hasAttribute ("prop_str_nodeHandleName"))
                written.add (p->getStringAttribute ("prop_str_nodeHandleName")
                             + (p->getBoolAttribute ("prop_bool_nodeOSCEnabled", false) ? " osc" : ""));
    written.sort (false);
    EXPECT_EQ (written.joinIntoString (","), "lead,synth osc");

    // A second round shows that the conversion is finished: the resaved file comes back byte for
    // byte.
    ASSERT_TRUE (e.open (resaved).wasOk());
    e.env.deliverMessages();
    const auto again = folder / "again.gig";
    ASSERT_EQ (e.gig().saveAs (again, false, false, false), juce::FileBasedDocument::savedOk);
    EXPECT_EQ (bytesOf (again), resavedText);
}

namespace
{
    /** A file's text with what differs from run to run and machine to machine made
        equal: the unique ids a new rackspace draws, and the plug-in files' times and
        the times their descriptions were made. */
    juce::String withoutRunSpecifics (const juce::String& text)
    {
        // The pattern asks for 32 hexadecimal digits, so a short plug-in uid such as "abcd" is not
        // masked and stays under comparison. For the times, $1 puts the attribute's name back:
        // fileTime="5f" becomes fileTime="*".
        static const std::regex uid ("uid=\"[0-9a-f]{32}\""), times ("(fileTime|infoUpdateTime)=\"[0-9a-f]+\"");
        auto result = std::regex_replace (text.toStdString(), uid, "uid=\"*\"");
        result = std::regex_replace (result, times, "$1=\"*\"");
        return juce::String (result);
    }
}

// The show above with Debian's VST2 plug-ins, as earlier builds wrote it
// (tests/engine/documents/fixtures): the same show built now is written the same
// (but for its new rackspace ids and plug-in description times); the gig file read
// and written again keeps every byte, the rackspace file every byte but its new id.
TEST (GigFile, TheShowIsWrittenAsEarlierBuildsWroteIt)
{
    const auto fixtures = juce::File (kvtest::sourceDir()).getChildFile ("tests/engine/documents/fixtures");
    const auto expectedGig = bytesOf (fixtures.getChildFile ("show.gig"));
    const auto expectedRackspace = bytesOf (fixtures.getChildFile ("show.rackspace"));
    // bytesOf gives empty text for a missing file, so absent fixtures are caught here, where the
    // cause is plain.
    ASSERT_TRUE (expectedGig.isNotEmpty());
    ASSERT_TRUE (expectedRackspace.isNotEmpty());

    kvtest::TempFolder folder;
    DialogService::ScopedHandler boxes;

    {
        // The steps repeat those of the first show test, including the empty setlists and the
        // switch to rackspace 1, as both are part of the saved text. The environment ends with
        // this block, so the next one starts fresh.
        GigEnvironment e;
        buildShowGig (e.gig(), e.script);
        e.setlists.restoreFromXml (*juce::XmlDocument::parse ("<SETLISTS activeSetlist=\"0\"/>"));
        e.gig().switchToRackspace (1, -1, true, nullptr);

        const auto gig = folder / "built.gig";
        const auto rackspace = folder / "built.rackspace";
        ASSERT_EQ (e.gig().saveAs (gig, false, false, false), juce::FileBasedDocument::savedOk);
        ASSERT_TRUE (e.gig().getRackspace (0)->saveDocument (rackspace).wasOk());
        EXPECT_EQ (withoutRunSpecifics (bytesOf (gig)), withoutRunSpecifics (expectedGig)) << "the show as built now";
        EXPECT_EQ (withoutRunSpecifics (bytesOf (rackspace)), withoutRunSpecifics (expectedRackspace))
            << "its first rackspace as built now";
    }

    {
        GigEnvironment e;
        ASSERT_TRUE (e.open (fixtures.getChildFile ("show.gig")).wasOk());
        e.env.deliverMessages();
        const auto gig = folder / "show.gig";
        ASSERT_EQ (e.gig().saveAs (gig, false, false, false), juce::FileBasedDocument::savedOk);
        // Nothing is masked here: ids and times come from the file itself and must be written back
        // as read.
        EXPECT_EQ (bytesOf (gig), expectedGig) << "the earlier gig file read and written again";
    }

    {
        // A rackspace file read into a gig takes a new id there (and a new name only
        // when the gig has one of that name already).
        GigEnvironment e;
        // The rackspace starts as "Loaded" and must take the name in the file, or the comparison
        // below fails.
        const int index = e.gig().addNewRackspace ("Loaded", true);
        auto* rackspace = e.gig().getRackspace (index);
        ASSERT_NE (rackspace, nullptr);
        ASSERT_TRUE (rackspace->loadDocument (fixtures.getChildFile ("show.rackspace")).wasOk());
        const auto file = folder / "show.rackspace";
        ASSERT_TRUE (rackspace->saveDocument (file).wasOk());
        EXPECT_EQ (withoutRunSpecifics (bytesOf (file)), withoutRunSpecifics (expectedRackspace))
            << "the earlier rackspace file read and written again";
    }

    EXPECT_TRUE (boxes.getRequests().empty());
}

namespace
{
    /** The RACKSPACE elements of a saved gig, as text, in file order. */
    juce::StringArray savedRackspaceElements (const juce::File& f)
    {
        juce::StringArray result;
        if (auto root = juce::parseXML (f))
            for (auto* r : root->getChildWithTagNameIterator ("RACKSPACE"))
                result.add (r->toString());
        return result;
    }

    /** A saved gig without its RACKSPACE elements: its attributes, global rackspace,
        setlists, script and the rest, as text. */
    juce::String savedOtherElements (const juce::File& f)
    {
        auto root = juce::parseXML (f);
        if (root == nullptr)
            return {};
        // Removing the rackspaces leaves text that must be the same before and after one rackspace
        // is written, so a change anywhere else in the gig shows up.
        root->deleteAllChildElementsWithTagName ("RACKSPACE");
        return root->toString();
    }

    // Counts the PRESET children of the first rackspace with that name. -1 means no such rackspace
    // or no readable file, so it cannot be taken for a rackspace with 0 variations.
    int savedVariationCount (const juce::File& f, const juce::String& rackspaceName)
    {
        if (auto root = juce::parseXML (f))
            for (auto* r : root->getChildWithTagNameIterator ("RACKSPACE"))
                if (r->getStringAttribute ("name") == rackspaceName)
                {
                    int count = 0;
                    for (auto* preset : r->getChildWithTagNameIterator ("PRESET"))
                        count += preset != nullptr ? 1 : 0;
                    return count;
                }
        return -1;
    }
}

// One rackspace reverted to the version in the saved file, or written alone into it.
TEST (GigFile, OneRackspaceIsRevertedFromOrWrittenIntoThisGigsOwnFile)
{
    GigEnvironment e;
    kvtest::TempFolder folder;
    DialogService::ScopedHandler boxes;
    auto& gig = e.gig();
    gig.addNewRackspace ("One", false);
    gig.addNewRackspace ("Two", false);

    const auto f = folder / "show.gig";
    ASSERT_EQ (gig.saveAs (f, false, false, false), juce::FileBasedDocument::savedOk);

    // Reverting finds a renamed rackspace by its uid and gives it back its saved name
    // and variations.
    auto* one = gig.getRackspace (0);
    // The uid is noted before the rename because it still fits the file afterwards, while
    // "Renamed" is the name of no element there.
    const auto oneUid = one->getUid();
    one->setName ("Renamed");
    one->variations().getList().add (new RackSpacePreset (one, "Extra"));
    const auto savedBytes = bytesOf (f);
    ASSERT_TRUE (gig.loadRackspaceFromGigFile ("Renamed", oneUid).wasOk());
    EXPECT_EQ (bytesOf (f), savedBytes);
    // Fetched anew by uid, since the revert may have put another object in place of the one the
    // old pointer named.
    one = gig.getRackspaceByUid (oneUid);
    ASSERT_NE (one, nullptr);
    EXPECT_EQ (one->getName(), "One");
    EXPECT_EQ (one->variations().getList().size(), 1);
    EXPECT_EQ (gig.getNumRackspaces(), 2);

    // A rackspace added after the save is in no element: nothing changes, no error.
    gig.addNewRackspace ("Three", false);
    auto* three = gig.getRackspace (2);
    three->variations().getList().add (new RackSpacePreset (three, "Extra"));
    EXPECT_TRUE (gig.loadRackspaceFromGigFile ("Three", three->getUid()).wasOk());
    // The two variations are the one it started with and "Extra", still there after a call that
    // found nothing to load.
    EXPECT_EQ (gig.getRackspace (2)->variations().getList().size(), 2);

    // Updating writes the one rackspace in its element's place; the other elements
    // and the changed flag stay as they were.
    auto* two = gig.getRackspace (1);
    two->variations().getList().add (new RackSpacePreset (two, "Second"));
    // The flag must survive the update, as "Three" is still unsaved and is not written by it: the
    // file keeps two elements.
    gig.setChangedFlag (true);
    const auto before = savedRackspaceElements (f);
    const auto othersBefore = savedOtherElements (f);
    // savedOtherElements gives empty text on failure, so this guards the equality check below
    // against comparing nothing with nothing.
    ASSERT_TRUE (othersBefore.contains ("GLOBAL"));
    ASSERT_TRUE (gig.saveRackspaceToGigFile (two->getName(), two->getUid()).wasOk());
    const auto after = savedRackspaceElements (f);
    EXPECT_EQ (savedOtherElements (f), othersBefore);
    ASSERT_EQ (after.size(), 2);
    EXPECT_EQ (after[0], before[0]);
    EXPECT_NE (after[1], before[1]);
    EXPECT_EQ (savedVariationCount (f, "Two"), 2);
    EXPECT_TRUE (gig.hasChangedSinceSaved());
    EXPECT_TRUE (boxes.getRequests().empty());

    // A file that no longer parses is never written over.
    f.replaceWithText ("<VANTOR broken");
    // The element's place has to be found in the file before it can be filled, so text that does
    // not parse must stop the call before anything is written.
    EXPECT_EQ (gig.saveRackspaceToGigFile (two->getName(), two->getUid()).getErrorMessage(), "Not a valid Gig file");
    EXPECT_EQ (f.loadFileAsString(), "<VANTOR broken");
    EXPECT_EQ (gig.loadRackspaceFromGigFile (two->getName(), two->getUid()).getErrorMessage(), "Not a valid Gig file");
}

TEST (GigFile, ANewGigNeverRevertsFromOrUpdatesTheGigOpenedBefore)
{
    GigEnvironment e;
    kvtest::TempFolder folder;
    DialogService::ScopedHandler boxes;
    auto& gig = e.gig();
    gig.addNewRackspace ("Keys", false);
    const auto f = folder / "earlier.gig";
    ASSERT_EQ (gig.saveAs (f, false, false, false), juce::FileBasedDocument::savedOk);
    const auto saved = bytesOf (f);

    // A new gig with a rackspace of the same name: the earlier gig's file is no source.
    gig.deleteAllRackspaces (true);
    // Dropping the file is what cuts the tie to earlier.gig; the rackspace name alone would still
    // match an element in it.
    gig.setFile ({});
    gig.addNewRackspace ("Keys", false);
    auto* keys = gig.getRackspace (0);
    keys->variations().getList().add (new RackSpacePreset (keys, "Mine"));

    EXPECT_TRUE (gig.loadRackspaceFromGigFile ("Keys", keys->getUid()).failed());
    EXPECT_EQ (gig.getRackspace (0)->variations().getList().size(), 2);

    // The save answers ok although nothing is written: it tells the user in a box instead. The
    // revert above reports failure and leaves both variations.
    EXPECT_TRUE (gig.saveRackspaceToGigFile ("Keys", keys->getUid()).wasOk());
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (boxes.getRequests()[0].title, "Gig not saved yet");
    EXPECT_EQ (bytesOf (f), saved);
}

TEST (GigFile, AMissingPlugInKeepsItsDescriptionLayoutAndStateThroughOpenAndSave)
{
    GigEnvironment e;
    kvtest::TempFolder folder;
    DialogService::ScopedHandler boxes;

    // A missing effect with one stereo input bus and two stereo output buses, wired
    // from the audio input and to the audio output, with state bytes of every value.
    juce::MemoryBlock state;
    // append takes the first byte of i, its low byte on a little-endian machine: 0 to 255, then 0
    // to 43 again for 256 to 299.
    for (int i = 0; i < 300; ++i)
        state.append (&i, 1);

    auto& r = *e.gig().getRackspace (e.gig().addNewRackspace ("Missing", false));
    // The layout agrees with the description: one bus of two channels makes numInputs 2, two such
    // buses make numOutputs 4. The unknown attribute is there to see whether it survives.
    const auto element = juce::XmlDocument::parse (
        "<PROCESSOR id=\"40\" bypass=\"0\" prop_str_nodeName=\"Gone FX\" cmp=\"0\">"
        "<PLUGIN name=\"Gone FX\" format=\"VST\" category=\"Fx\" manufacturer=\"Nobody\" version=\"2\" file=\"/nonexistent/GoneFX.so\" "
        "uid=\"abcd\" isInstrument=\"0\" fileTime=\"0\" infoUpdateTime=\"0\" numInputs=\"2\" numOutputs=\"4\" isShell=\"0\" "
        "isEnabled=\"1\" useDelayedLoading=\"0\" b64UserKeywords=\"\" unknownAttribute=\"kept\"/><PROCESSORSTATE>" + state.toBase64Encoding()
        + "</PROCESSORSTATE><PROCESSORLAYOUT><BUSINPUTS><PROCESSORBUS index=\"0\" layout=\"L R\"/></BUSINPUTS>"
          "<BUSOUTPUTS><PROCESSORBUS index=\"0\" layout=\"L R\"/><PROCESSORBUS index=\"1\" layout=\"L R\"/></BUSOUTPUTS>"
          "</PROCESSORLAYOUT></PROCESSOR>");
    r.restoreProcessorFromXml (*element, false, false, {});
    ASSERT_NE (r.getLastRestoredNode(), nullptr);
    // The id is taken from the node rather than assumed to be the 40 in the element.
    const auto id = r.getLastRestoredNode()->nodeID.uid;
    ASSERT_TRUE (r.addConnection (r.getState().getAudioInputNodeId(), 0, id, 0));
    // Channel 3 is the second channel of the second output bus (2 + 1), so this connection needs a
    // placeholder that has both buses.
    ASSERT_TRUE (r.addConnection (id, 3, r.getState().getAudioOutputNodeId(), 1));

    const auto first = folder / "missing.gig";
    ASSERT_EQ (e.gig().saveAs (first, false, false, false), juce::FileBasedDocument::savedOk);
    ASSERT_TRUE (e.open (first).wasOk());
    e.env.deliverMessages();

    auto* reopened = e.gig().getRackspace (e.gig().getNumRackspaces() - 1);
    ASSERT_NE (reopened, nullptr);
    // The placeholder is looked up by the id noted before the save, so the test also fails when
    // the reopened gig gives the block another id.
    auto* placeholder = dynamic_cast<ChameleonAudioProcessor*> (reopened->getProcessorForNode (id));
    ASSERT_NE (placeholder, nullptr);
    EXPECT_TRUE (placeholder->hasSavedLayout());
    EXPECT_EQ (placeholder->getTotalNumInputChannels(), 2);
    EXPECT_EQ (placeholder->getTotalNumOutputChannels(), 4);
    EXPECT_EQ (placeholder->getBusCount (false), 2);

    juce::MemoryBlock kept;
    // The placeholder must hand back the 300 bytes unchanged, zeros included, as no plug-in is
    // there to make them again.
    placeholder->getStateInformation (kept);
    EXPECT_EQ (kept, state);

    juce::OwnedArray<RackSpace::Connection> connections;
    reopened->getGraph()->getConnectionsOfNode (id, connections);
    EXPECT_EQ (connections.size(), 2);

    const auto second = folder / "again.gig";
    ASSERT_EQ (e.gig().saveAs (second, false, false, false), juce::FileBasedDocument::savedOk);
    EXPECT_EQ (bytesOf (first), bytesOf (second));

    // The description and layout come back as they were read, unknown attributes too.
    const auto written = bytesOf (second);
    EXPECT_TRUE (written.contains ("unknownAttribute=\"kept\""));
    // The state may be written as plain base-64 text or in the compressed element; either is
    // accepted here, since the reloaded bytes were compared above.
    EXPECT_TRUE (written.contains (state.toBase64Encoding()) || written.contains ("PROCESSORSTATEZ"));
    EXPECT_TRUE (boxes.getRequests().empty());
}

// The show as builds wrote it before the mixer and gain blocks kept their own state
// (the mixer's volumes in a MIXER element): it opens with those volumes, and is saved
// in the current form.
TEST (GigFile, AShowWithTheInterimMixerStateOpensAndIsWrittenInTheCurrentForm)
{
    const auto fixtures = juce::File (kvtest::sourceDir()).getChildFile ("tests/engine/documents/fixtures");
    kvtest::TempFolder folder;
    DialogService::ScopedHandler boxes;
    GigEnvironment e;
    ASSERT_TRUE (e.open (fixtures.getChildFile ("show-interim-mixer.gig")).wasOk());
    e.env.deliverMessages();

    AudioMixerProcessor* mixer = nullptr;
    // The search goes by type and keeps the last mixer met; the assert after it stops the test if
    // there is none.
    e.gig().getRackspace (0)->forEachPlugin ([&] (juce::AudioProcessor* p, juce::uint32)
                                             { if (auto* m = dynamic_cast<AudioMixerProcessor*> (p)) mixer = m; });
    ASSERT_NE (mixer, nullptr);

    // Every channel of the interim mixer stood at full volume: unity on every strip.
    for (int i = 0; i < mixer->getNumStrips(); ++i)
        EXPECT_NEAR (mixer->getTargetGain (i), 1.0f, 1.0e-5f) << i;

    const auto saved = folder / "saved.gig";
    ASSERT_EQ (e.gig().saveAs (saved, false, false, false), juce::FileBasedDocument::savedOk);
    auto xml = juce::parseXML (saved);
    ASSERT_NE (xml, nullptr);
    // Counted so that the checks inside the loop cannot pass by never being reached.
    int mixers = 0;

    for (auto* rack : xml->getChildWithTagNameIterator ("RACKSPACE"))
        for (auto* p : rack->getChildWithTagNameIterator ("PROCESSOR"))
            if (p->getChildByName ("PLUGIN") != nullptr && p->getChildByName ("PLUGIN")->getStringAttribute ("file") == "424210")
            {
                ++mixers;
                // The state is unpacked in layers: base-64 text to packed bytes, those inflated to
                // the state, then JUCE's binary wrapper to XML. Data without that wrapper gives
                // null, which the assert catches before the element is used.
                juce::MemoryBlock packed, state;
                packed.fromBase64Encoding (p->getChildByName ("PROCESSORSTATEZ")->getAllSubText());
                ASSERT_TRUE (inflateState (packed, state));
                auto inner = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
                ASSERT_NE (inner, nullptr);
                EXPECT_TRUE (inner->hasTagName ("PLUGINSTATE"));
                EXPECT_TRUE (inner->hasAttribute ("gain0"));
            }

    EXPECT_EQ (mixers, 1);
    EXPECT_TRUE (boxes.getRequests().empty());
}
