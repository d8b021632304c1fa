// The host functions on a real gig (the test engine with its manual audio device):
// rackspace switches that answer what happened, widgets and plug-in blocks by handle,
// setlists, MIDI from an extension (whole messages only), the script engine's stack
// with its bounds, and the text conventions.
#include "extensions/ExternalAPI.h"
#include "extensions/ExtensionMidi.h"
#include "extensions/HostFunctionTable.h"

#include "base/AppProperties.h"
#include "extensions/ExtensionLibraryCatalogue.h"
#include "script/vm/KVScriptAssembler.h"
#include "script/vm/RuntimeEngine.h"
#include "scriptsystem/ScriptMidiDevices.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "widgets/RackUnit.h"
#include "widgets/VantorKnob.h"
#include "widgets/VantorLabel.h"

#include "../engine/EngineTestEnvironment.h"
#include "../widgets/EqualiserRack.h"
#include "../widgets/RecordingWidgetHost.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
// The name alone finds the function and the cast is not checked, so the type given at a call must
// match the function's real signature exactly. A mismatch compiles, and the call is then
// undefined.
template <typename Function>
Function host (const char* name)
{
    auto* f = reinterpret_cast<Function> (HostFunctionTable::lookup (nullptr, name));
    EXPECT_NE (f, nullptr) << name;
    return f;
}

using Handle = void*;
using TextOfIndex = int (*) (Handle, int, char*, int);
using TextOfHandle = int (*) (Handle, const char*, char*, int);

/** The outputs a test sends to: every message sent, by output name. */
struct RecordingMidiOutputs : ScriptMidiDevices
{
    // The object is the installed output device for as long as it lives, so a test must declare it
    // before its first send. The destructor puts null back, so no pointer to a dead object stays
    // behind.
    RecordingMidiOutputs()             { ScriptMidiDevices::install (this); }
    ~RecordingMidiOutputs() override   { ScriptMidiDevices::install (nullptr); }

    juce::StringArray getInputNames() override    { return {}; }
    juce::StringArray getOutputNames() override   { return { "Synth" }; }
    bool sendNow (const juce::String& output, const juce::MidiMessage& message) override
    {
        // Any other name is refused and leaves no trace in sent, so a message that reaches the
        // wrong output looks like one that was not sent.
        if (output != "Synth")
            return false;
        sent.add (juce::String::toHexString (message.getRawData(), message.getRawDataSize()));
        return true;
    }

    juce::StringArray sent;
};

/** A gig of two rackspaces ("Widgets" with the equaliser, a knob and a framed label;
    "Second" with three variations), a setlist collection with one song of two parts,
    and the extension manager on the test engine (no libraries). */
struct HostFunctions : ::testing::Test
{
    kvtest::RecordingWidgetHost widgetHost;
    // Declaration order matters: collection and eq are built on env, so env has to come before
    // them and is destroyed after them.
    kvtest::EngineTestEnvironment env;
    SetlistCollection collection { env.context(), "Song", "Setlist" };
    kvtest::EqualiserRack eq { env };
    juce::TemporaryFile folderHolder;
    // Plain pointers into the rack's panel, which took ownership through the unique_ptr; they are
    // good only while that panel keeps its widgets.
    VantorWidget* knob = nullptr;
    VantorLabel* label = nullptr;
    int widgetsIndex = -1, secondIndex = -1;

    void SetUp() override
    {
        // Starts from empty options, so that a value left by an earlier test cannot steer this
        // one.
        getAppProperties().getPropertiesFile()->clear();
        env.attachGigParts (&collection, nullptr);

        // The plug-in functions find the block by this handle name, just as the widget functions
        // find "dial" and "plate".
        eq.rack.blockNames().setNodeHandleName (eq.eqId, "eq");
        knob = kvtest::panelsOf (eq.rack).getPanel (0)->addWidget (std::make_unique<VantorKnob> (&eq.rack, 0));
        // The knob drives parameter 0 of the equaliser, which lets a test follow a value from the
        // host function through the widget to the plug-in.
        knob->setMappedNode (eq.eqId);
        knob->setMappedParameter (0);
        knob->handle = "dial";
        label = static_cast<VantorLabel*> (kvtest::panelsOf (eq.rack).getPanel (0)->addWidget (std::make_unique<VantorLabel> (&eq.rack, 0)));
        label->handle = "plate";

        widgetsIndex = env.gig->getRackspaceIndex (&eq.rack);
        secondIndex = env.gig->addNewRackspace ("Second", true);
        auto* second = env.gig->getRackspace (secondIndex);
        // A new rackspace already has one variation, so "Verse" gets index 1 and "Chorus" index 2,
        // three in all.
        second->variations().addVariation ("Verse");
        second->variations().addVariation ("Chorus");

        auto* song = collection.getAllSongsList()->addNewSong ("Opener");
        song->artist = "The Band";
        // Fills up to two parts however many a new song starts with.
        while (song->getNumParts() < 2)
            song->addPart ("Part " + juce::String (song->getNumParts() + 1));
        song->getPart (0)->rackspaceIndex = secondIndex;
        // Part 0 points at "Verse". Part 1 points at variation 7, which the three variations (0 to
        // 2) do not have, for the test of a name that cannot be found.
        song->getPart (0)->variationIndex = 1;
        song->getPart (1)->rackspaceIndex = secondIndex;
        song->getPart (1)->variationIndex = 7;

        ExternalAPI::initialise (env.context(), false, folderHolder.getFile().getFullPathName());
        // A fatal failure in SetUp skips the test body, so each test that runs starts on
        // "Widgets", variation 0.
        ASSERT_TRUE (env.gig->switchToRackspace (widgetsIndex, 0, false, nullptr));
        kvtest::pump (20);
    }

    void TearDown() override
    {
        // The manager stops while the gig still exists; the pump then lets messages already posted
        // run before the fixture's members go.
        ExternalAPI::shutdown();
        kvtest::pump (20);
        // The catalogue is in its default place and not in a temporary folder, so it is deleted
        // here to keep it from later tests.
        ExtensionLibraryCatalogue::getDefaultFile().deleteFile();
    }

    // The buffer starts as "untouched", so the returned text shows whether the function wrote at
    // all, and result gives its return value. The function pointer's type picks between the two
    // overloads.
    static juce::String text (TextOfIndex f, int index, int* result = nullptr)
    {
        char buffer[512] = "untouched";
        const int n = f (nullptr, index, buffer, (int) sizeof (buffer));
        if (result != nullptr)
            *result = n;
        return buffer;
    }

    static juce::String text (TextOfHandle f, const char* handle, int* result = nullptr)
    {
        char buffer[512] = "untouched";
        const int n = f (nullptr, handle, buffer, (int) sizeof (buffer));
        if (result != nullptr)
            *result = n;
        return buffer;
    }

    int current() const   { return env.gig->getCurrentRackspaceIndex(); }
    int variation() const { return env.gig->getCurrentRackspace (false)->variations().getCurrentVariationIndex(); }
};
} // namespace

//==============================================================================
TEST_F (HostFunctions, RackspaceSwitchesAnswerWhatHappened)
{
    auto switchTo = host<bool (*) (Handle, int, int)> ("KV_SwitchToRackspace");
    auto switchByName = host<bool (*) (Handle, const char*, const char*)> ("KV_SwitchToRackspaceName");

    EXPECT_EQ (host<int (*) (Handle)> ("KV_GetRackspaceCount") (nullptr), 2);
    EXPECT_EQ (host<int (*) (Handle, int)> ("KV_GetVariationCount") (nullptr, secondIndex), 3);
    // Two rackspaces have the indices 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ (host<int (*) (Handle, int)> ("KV_GetVariationCount") (nullptr, 2), -1);
    EXPECT_EQ (text (host<TextOfIndex> ("KV_GetRackspaceName"), secondIndex), "Second");
    int result = 0;
    EXPECT_EQ (text (host<TextOfIndex> ("KV_GetRackspaceName"), -1, &result), "untouched");
    EXPECT_EQ (result, -1);

    // Index, then a variation out of range: the first variation.
    EXPECT_TRUE (switchTo (nullptr, secondIndex, 99));
    EXPECT_EQ (current(), secondIndex);
    EXPECT_EQ (variation(), 0);
    // As a rackspace index for a switch, -1 means the current one: "Second" stays and its third
    // variation is chosen. The name lookup above gives -1 no such meaning and fails.
    EXPECT_TRUE (switchTo (nullptr, -1, 2));
    EXPECT_EQ (variation(), 2);
    EXPECT_EQ (host<int (*) (Handle)> ("KV_GetCurrentVariationIndex") (nullptr), 2);
    // A rackspace out of range is refused, whereas the variation 99 above fell back to the first.
    EXPECT_FALSE (switchTo (nullptr, 2, 0));
    EXPECT_EQ (current(), secondIndex);

    // By name: an unknown variation is not switched to, and says so.
    EXPECT_FALSE (switchByName (nullptr, "Widgets", "No Such Variation"));
    EXPECT_EQ (current(), secondIndex) << "an unknown variation must not switch the rackspace";
    EXPECT_FALSE (switchByName (nullptr, "Nowhere", nullptr));
    EXPECT_TRUE (switchByName (nullptr, "Second", "Verse"));
    EXPECT_EQ (variation(), 1);
    // A null variation name is no error; it asks for the rackspace alone.
    EXPECT_TRUE (switchByName (nullptr, "Widgets", nullptr));
    EXPECT_EQ (current(), widgetsIndex);

    // In setlist mode both are refused, and the answer says so.
    env.context().setSetlistMode (true);
    EXPECT_FALSE (switchTo (nullptr, secondIndex, 0));
    EXPECT_FALSE (switchByName (nullptr, "Second", nullptr));
    // KV_Next returns nothing, so a refusal can be seen only in the rackspace staying where it
    // was.
    host<void (*) (Handle)> ("KV_Next") (nullptr);
    EXPECT_EQ (current(), widgetsIndex);
    // Setlist mode is left again, so that the refusal below can come only from the closed audio
    // device.
    env.context().setSetlistMode (false);

    // Without an audio device the gig manager refuses every switch: so does the answer.
    env.audio.deviceManager.closeAudioDevice();
    ASSERT_EQ (env.context().getCurrentDevice(), nullptr);
    EXPECT_FALSE (switchTo (nullptr, secondIndex, 0)) << "a refused switch must not answer true";
    EXPECT_EQ (current(), widgetsIndex);

    // Uids: -1 is the global rackspace (none in this gig), -2 nothing.
    char uid[64] = "untouched";
    // The text functions return the length of the text, here compared with the uid the gig itself
    // holds.
    EXPECT_EQ (host<TextOfIndex> ("KV_GetRackspaceUuid") (nullptr, 0, uid, 64), env.gig->getRackspace (0)->getUid().length());
    EXPECT_EQ (host<TextOfIndex> ("KV_GetRackspaceUuid") (nullptr, -2, uid, 64), -1);
}

TEST_F (HostFunctions, WidgetsByHandleReadAndSetTheRealWidget)
{
    auto setValue = host<bool (*) (Handle, const char*, double)> ("KV_SetWidgetValue");
    auto getValue = host<double (*) (Handle, const char*)> ("KV_GetWidgetValue");

    // 0.25 is exact in both float and double, so the comparison as double further down holds
    // although the widget keeps a float.
    EXPECT_TRUE (setValue (nullptr, "dial", 0.25));
    EXPECT_FLOAT_EQ (knob->currentValue(), 0.25f);
    // The knob has its value at once, but the mapped parameter is read only after settling.
    eq.settle();
    EXPECT_NEAR (eq.parameter (0).getValue(), 0.25f, 1.0e-3f) << "the mapped parameter follows, as for a script";
    EXPECT_DOUBLE_EQ (getValue (nullptr, "dial"), 0.25);
    EXPECT_FALSE (setValue (nullptr, "ghost", 0.5));
    EXPECT_FALSE (host<bool (*) (Handle, const char*)> ("KV_WidgetExists") (nullptr, "ghost"));
    EXPECT_TRUE (host<bool (*) (Handle, const char*)> ("KV_WidgetExists") (nullptr, "plate"));

    char list[256] = "";
    host<int (*) (Handle, char*, int, bool)> ("KV_GetWidgetList") (nullptr, list, 256, false);
    // One "type:handle" per line, in the order the widgets were added, with no line end after the
    // last.
    EXPECT_EQ (juce::String (list), "Knob:dial\nLabel:plate");

    // The caption (a Latin-1 byte in, UTF-8 out).
    EXPECT_TRUE (host<bool (*) (Handle, const char*, const char*)> ("KV_SetWidgetCaption") (nullptr, "dial", "Caf\xe9"));
    // The caption is read back only after the message loop has run.
    kvtest::pump (20);
    char caption[16] = "";
    // The result counts UTF-8 bytes, not characters: "Caf" is three and the accented letter two
    // (C3 A9), so four bytes in become five out.
    EXPECT_EQ (host<TextOfHandle> ("KV_GetWidgetCaption") (nullptr, "dial", caption, 16), 5);
    EXPECT_EQ (std::string (caption), "Caf\xc3\xa9") << "the byte E9 read as a character, sent back as UTF-8";

    // Shapes: only the framed label has them; clamped, posted.
    host<void (*) (Handle, const char*, int)> ("KV_SetWidgetOutlineThickness") (nullptr, "plate", 250);
    host<void (*) (Handle, const char*, int)> ("KV_SetWidgetOutlineRoundness") (nullptr, "plate", -4);
    host<void (*) (Handle, const char*, int)> ("KV_SetWidgetFillColor") (nullptr, "plate", (int) 0xff102030);
    // The knob has no fill colour, so setting one has no effect and reading it back gives 0.
    host<void (*) (Handle, const char*, int)> ("KV_SetWidgetFillColor") (nullptr, "dial", (int) 0xff102030);
    kvtest::pump (20);
    EXPECT_EQ (host<int (*) (Handle, const char*)> ("KV_GetWidgetOutlineThickness") (nullptr, "plate"), 99);
    EXPECT_EQ (host<int (*) (Handle, const char*)> ("KV_GetWidgetOutlineRoundness") (nullptr, "plate"), 0);
    // Colours travel as int, and one with full alpha is negative there; the cast back to unsigned
    // makes it comparable with the hex value.
    EXPECT_EQ ((juce::uint32) host<int (*) (Handle, const char*)> ("KV_GetWidgetFillColor") (nullptr, "plate"), 0xff102030u);
    EXPECT_EQ (host<int (*) (Handle, const char*)> ("KV_GetWidgetFillColor") (nullptr, "dial"), 0);

    // Reset values: knobs only.
    auto reset = host<bool (*) (Handle, const char*, double)> ("KV_ResetWidgetToDefault");
    // The call with 0.75 only stores the default, and the knob stays at 0.25. The call with -1.0
    // then moves the knob to the stored 0.75.
    EXPECT_TRUE (reset (nullptr, "dial", 0.75));
    EXPECT_FLOAT_EQ (knob->currentValue(), 0.25f);
    EXPECT_TRUE (reset (nullptr, "dial", -1.0));
    EXPECT_FLOAT_EQ (knob->currentValue(), 0.75f);
    EXPECT_FALSE (reset (nullptr, "plate", 0.5));

    // Colours.
    EXPECT_EQ ((juce::uint32) host<int (*) (Handle, double, double, double, double)> ("KV_RGBAToColor") (nullptr, 0.5, 0.5, 0.5, 0.5), 0x7f808080u);
    double r = 0, g = 0, b = 0, a = 0;
    host<void (*) (Handle, int, double*, double*, double*, double*)> ("KV_ColorToRGBA") (nullptr, (int) 0x80ff0000, &r, &g, &b, &a);
    EXPECT_EQ (r, 1.0);
    EXPECT_EQ (g, 0.0);
    // 0x80 is 128. The division is done in float and then widened, as a division in double would
    // differ in the last digits and fail the exact comparison.
    EXPECT_EQ (a, (double) (128.0f / 255.0f));

    // Hiding: the flag at once.
    host<void (*) (Handle, const char*, bool)> ("KV_SetWidgetHideOnPresentation") (nullptr, "dial", true);
    EXPECT_TRUE (host<bool (*) (Handle, const char*)> ("KV_GetWidgetHideState") (nullptr, "dial"));
}

TEST_F (HostFunctions, PluginBlocksByHandle)
{
    char list[128] = "";
    host<int (*) (Handle, char*, int, bool)> ("KV_GetPluginList") (nullptr, list, 128, false);
    EXPECT_EQ (juce::String (list), "eq");
    EXPECT_TRUE (host<bool (*) (Handle, const char*, bool)> ("KV_PluginExists") (nullptr, "eq", false));
    // With the last argument true the handle is looked up elsewhere, and the rack's "eq" is not
    // found there.
    EXPECT_FALSE (host<bool (*) (Handle, const char*, bool)> ("KV_PluginExists") (nullptr, "eq", true));

    const int count = host<int (*) (Handle, const char*, bool)> ("KV_GetPluginParameterCount") (nullptr, "eq", false);
    EXPECT_EQ (count, eq.eq().getParameters().size());

    auto name = host<int (*) (Handle, const char*, int, char*, int, bool)> ("KV_GetPluginParameterName");
    char buffer[64] = "untouched";
    // The index count is one past the last parameter. The answer is 0 with the buffer left alone,
    // unlike KV_GetRackspaceName, which answers -1.
    EXPECT_EQ (name (nullptr, "eq", count, buffer, 64, false), 0);
    EXPECT_STREQ (buffer, "untouched");
    EXPECT_GT (name (nullptr, "eq", 0, buffer, 64, false), 0);
    EXPECT_EQ (juce::String (buffer), eq.parameter (0).getName (1024));

    // No widget is mapped to parameter 1, so the value read back cannot come from the knob.
    host<void (*) (Handle, const char*, int, double, bool)> ("KV_SetPluginParameter") (nullptr, "eq", 1, 0.75, false);
    EXPECT_NEAR (eq.parameter (1).getValue(), 0.75f, 1.0e-3f);
    EXPECT_NEAR (host<double (*) (Handle, const char*, int, bool)> ("KV_GetPluginParameter") (nullptr, "eq", 1, false), 0.75, 1.0e-3);

    // The index -2 stands for the bypass: 0.5 switches it on and 0.0 switches it off.
    host<void (*) (Handle, const char*, int, double, bool)> ("KV_SetPluginParameter") (nullptr, "eq", -2, 0.5, false);
    EXPECT_TRUE (eq.rack.isPluginBypassed (eq.eqId));
    host<void (*) (Handle, const char*, int, double, bool)> ("KV_SetPluginParameter") (nullptr, "eq", -2, 0.0, false);
    EXPECT_FALSE (eq.rack.isPluginBypassed (eq.eqId));

    // Mapping: -2 follows the bypass, -3 unmaps.
    auto map = host<void (*) (Handle, const char*, const char*, int, bool)> ("KV_MapWidgetToPluginParameter");
    map (nullptr, "dial", "eq", -2, false);
    kvtest::pump (20);
    EXPECT_EQ (knob->getMappedParameter(), VantorWidget::bypassParameter);
    map (nullptr, "dial", "eq", -3, false);
    kvtest::pump (20);
    // Node id 0 means that the knob is mapped to nothing.
    EXPECT_EQ (knob->getMappedNodeId(), 0u);
}

TEST_F (HostFunctions, SetlistsSongsAndParts)
{
    auto songCount = host<int (*) (Handle)> ("KV_GetSongCount");
    EXPECT_EQ (songCount (nullptr), -1) << "outside setlist mode";
    // Part 1 names a variation its rackspace does not have, and the switch still answers true.
    EXPECT_TRUE (host<bool (*) (Handle, int, int)> ("KV_SwitchToSong") (nullptr, 0, 1)) << "works in either mode";

    env.context().setSetlistMode (true);
    EXPECT_EQ (songCount (nullptr), 1);
    EXPECT_EQ (host<int (*) (Handle)> ("KV_GetSetlistCount") (nullptr), 1);
    EXPECT_EQ (text (host<TextOfIndex> ("KV_GetSongName"), 0), "Opener");
    EXPECT_EQ (text (host<TextOfIndex> ("KV_GetArtistName"), 0), "The Band");
    const int parts = collection.getAllSongsList()->getSong (0)->getNumParts();
    EXPECT_EQ (host<int (*) (Handle, int)> ("KV_GetSongpartCount") (nullptr, 0), parts);
    EXPECT_EQ (host<int (*) (Handle, int)> ("KV_GetSongpartCount") (nullptr, -1), -1);

    auto variationName = host<int (*) (Handle, int, int, char*, int)> ("KV_GetVariationNameForSongPart");
    char buffer[64] = "untouched";
    // Part 0 of song 0 points at variation 1 of "Second", whose name "Verse" has five letters.
    EXPECT_EQ (variationName (nullptr, 0, 0, buffer, 64), 5);
    EXPECT_STREQ (buffer, "Verse");
    // The buffer still holds "Verse" from the call before, so the empty text shows that this case
    // clears it, where a failed parameter name leaves the buffer as it was.
    EXPECT_EQ (variationName (nullptr, 0, 1, buffer, 64), 0) << "a variation beyond the rackspace's";
    EXPECT_STREQ (buffer, "");

    auto switchPart = host<bool (*) (Handle, int)> ("KV_SwitchToSongPart");
    EXPECT_TRUE (switchPart (nullptr, 0));
    EXPECT_EQ (host<int (*) (Handle)> ("KV_GetCurrentSongpartIndex") (nullptr), 0);
    // The index parts is one past the last part; the refusal leaves the rackspace of part 0 in
    // place.
    EXPECT_FALSE (switchPart (nullptr, parts));
    EXPECT_EQ (current(), secondIndex) << "the part's rackspace";
}

TEST_F (HostFunctions, MidiFromAnExtensionIsSentOnlyAsWholeMessages)
{
    RecordingMidiOutputs outputs;
    auto send = host<void (*) (Handle, const char*, const unsigned char*, int)> ("KV_SendMidiMessageToMidiOutDevice");

    const unsigned char noteOn[] = { 0x90, 0x3c, 0x64 };
    const unsigned char sysex[] = { 0xf0, 0x7e, 0x01, 0xf7 };
    const unsigned char dataOnly[] = { 0x3c, 0x64 };
    const unsigned char unterminated[] = { 0xf0, 0x01, 0x02 };
    const unsigned char highData[] = { 0x90, 0x80, 0x64 };

    struct Case { const unsigned char* data; int length; bool sent; };
    // Two inputs are whole: a note-on with both data bytes and a sysex closed by F7. The rest are
    // cut short, have no length or a negative one, start without a status byte (3c), lack the
    // closing F7, have a data byte with its top bit set (80), or are null.
    const Case cases[] = {
        { noteOn, 3, true }, { sysex, 4, true },
        { noteOn, 0, false }, { noteOn, -3, false }, { noteOn, 2, false }, { noteOn, 1, false },
        { dataOnly, 2, false }, { unterminated, 3, false }, { highData, 3, false }, { nullptr, 3, false },
    };

    for (auto& c : cases)
    {
        outputs.sent.clear();
        send (nullptr, "Synth", c.data, c.length);
        // The length in the failure text is forced to 0 for null data and for negative lengths, so
        // that the hex dump itself reads nothing it must not.
        EXPECT_EQ (outputs.sent.size(), c.sent ? 1 : 0) << juce::String::toHexString (c.data, juce::jmax (0, c.data != nullptr ? c.length : 0));
        // The same table is put to the check directly, so the rule and what is sent cannot drift
        // apart unnoticed.
        EXPECT_EQ (ExtensionMidi::isWholeMessage (c.data, c.length), c.sent);
    }

    outputs.sent.clear();
    send (nullptr, "", noteOn, 3);
    EXPECT_TRUE (outputs.sent.isEmpty());

    char hex[32] = "";
    // Three bytes give two digits each and two spaces between them: 3 * 2 + 2 = 8.
    EXPECT_EQ (host<int (*) (Handle, const char*, char*, int)> ("KV_TextToHexString") (nullptr, "abc", hex, 32), 8);
    EXPECT_STREQ (hex, "61 62 63");
}

TEST_F (HostFunctions, TheScriptStackIsBoundedBothWays)
{
    RuntimeEngine vm;
    KVScriptAssembler program;
    // The program has no code of its own, so the stack holds just what this test pushes. The
    // functions here take the engine as their first argument, not a null handle.
    program.finish();
    vm.loadProgram (program, {});

    auto push = host<void (*) (void*, int)> ("KV_VM_PushInteger");
    auto pop = host<int (*) (void*)> ("KV_VM_PopInteger");
    auto popDouble = host<double (*) (void*)> ("KV_VM_PopDouble");
    auto popString = host<int (*) (void*, char*, int)> ("KV_VM_PopString");

    // Popping an empty stack gives the failure values and reads nothing.
    EXPECT_EQ (pop (&vm), 0);
    EXPECT_EQ (popDouble (&vm), 0.0);
    char buffer[8] = "x";
    EXPECT_EQ (popString (&vm, buffer, 8), 0);
    EXPECT_STREQ (buffer, "x");

    // Pushing past the end of the 10,000-byte stack pushes nothing more.
    for (int i = 1; i <= 3000; ++i)
        push (&vm, i);

    int popped = 0, last = 0;
    for (int value; (value = pop (&vm)) != 0; ++popped)
        last = value;
    EXPECT_GT (popped, 2000);
    // 10,000 bytes hold at most 2500 integers; the lower bound of 2000 shows that the stack was
    // really filled.
    EXPECT_LE (popped * 4, 10000) << "values pushed past the stack's end";
    EXPECT_EQ (last, 1) << "the first value pushed comes off last";

    // Booleans as the table says.
    push (&vm, -5);
    // A negative integer pops as false, so the rule is not "anything but 0". In the other
    // direction, true is pushed as the integer 1.
    EXPECT_FALSE (host<bool (*) (void*)> ("KV_VM_PopBoolean") (&vm));
    host<void (*) (void*, bool)> ("KV_VM_PushBoolean") (&vm, true);
    EXPECT_EQ (pop (&vm), 1);
}
