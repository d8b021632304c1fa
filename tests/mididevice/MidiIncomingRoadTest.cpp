// The device layer's road for every incoming message: active sensing, Song Select,
// the interceptor, controller values, the program-change filter, duplicate device
// names, the local port with its loop-back, and the copies of outgoing MIDI.
#include "mididevice/KVAudioDeviceManager.h"

#include "InjectedMidiBackend.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace
{
// Group size 0 gives the bytes as one run of lower-case digits without spaces, so a note-on for
// key 60 at velocity 100 on channel 1 reads "903c64". The expected strings of the tests are
// written in that form.
juce::String hexOf (const juce::MidiMessage& m)
{
    return juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0);
}

/** What the registered callbacks received: "input:bytes". */
struct Heard : KVMidiInputCallback
{
    // Both lists grow by one entry per message, so timeStamps[i] belongs to messages[i] as long as
    // a test clears the two together.
    void handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& m) override
    {
        messages.add (deviceName + ":" + hexOf (m));
        timeStamps.push_back (m.getTimeStamp());
    }

    juce::StringArray messages;
    std::vector<double> timeStamps;
};

/** Stands for the gig script: records what it sees, consumes note-offs. */
struct Interceptor : KVMidiInputInterceptor
{
    // Returning true consumes the message. It is noted before the decision, so consumed messages
    // appear in the list too. isNoteOff() also counts a note-on with velocity 0.
    bool interceptIncomingMidi (MidiInputProxy& input, const juce::MidiMessage& m) override
    {
        seen.add (input.getName() + ":" + hexOf (m));
        return m.isNoteOff();
    }

    juce::StringArray seen;
};

// Two open inputs, one output, an interceptor and a callback that hears every input. Tests feed
// the manager through the backend or its own injection calls and compare what arrived at the two
// recorders.
struct IncomingRoad : public ::testing::Test
{
    IncomingRoad()
    {
        // The device names are put in place first, so that both inputs exist by the time they are
        // enabled by name.
        midi->setInputDevices ({ "Keys", "Pads" });
        midi->setOutputDevices ({ "Synth" });
        devices.setMidiBackend (midi);
        devices.setMidiInputEnabled ("Keys", true);
        devices.setMidiInputEnabled ("Pads", true);
        devices.setMidiInputInterceptor (&interceptor);
        // The empty name registers the callback for all inputs, the local port included.
        devices.addMidiInputDeviceCallback ({}, &heard);
    }

    // The two recorders are declared after the manager and so destroyed before it. Unregistering
    // them here keeps it from holding pointers to dead objects.
    ~IncomingRoad() override
    {
        devices.removeMidiInputDeviceCallback ({}, &heard);
        devices.setMidiInputInterceptor (nullptr);
    }

    std::shared_ptr<kvtest::InjectedMidiBackend> midi = std::make_shared<kvtest::InjectedMidiBackend>();
    KVAudioDeviceManager devices;
    Interceptor interceptor;
    Heard heard;
};

// How a row's message enters: from the backend as if a device had sent it, or by
// injectMidiMessage() with its last argument false or true. True leaves the interceptor out.
enum class Via { device, inject, injectSkippingHook };

// One row of the table: the settings, the message and what must come of it.
struct RoadCase
{
    const char* what;
    bool songSelectOn;
    // When false, only "Keys" may send program changes and bank selects.
    bool acceptAny;
    const char* input;
    std::vector<juce::uint8> bytes;
    Via via;
    const char* dispatched;    // what the callbacks receive ("" for nothing)
    bool intercepted;          // whether the gig script saw it
    int recordedController;    // controller whose value is checked (-1: none)
    // Read only when recordedController is not negative.
    int recordedValue;
};
} // namespace

// The rows pin down the order of the steps. Active sensing is gone before the interceptor sees it.
// A program change from a disallowed input is still seen by the interceptor, so the filter comes
// after it. A bank select dropped by the filter still leaves its value behind, so recording does
// not depend on passing the filter.
TEST_F (IncomingRoad, EachMessageTakesTheRoadInOrder)
{
    // A converted song select becomes a program change on channel 16, whose status byte is 0xc0 +
    // 15 = 0xcf, so f3 05 arrives as cf 05. A song number of 0x85 keeps its low seven bits, 0x05.
    // The filter covers controllers 0 and 32 (0x20) besides program changes; controller 7 passes
    // from any input.
    const RoadCase cases[] = {
        { "active sensing never reaches anything", false, true, "Keys", { 0xfe }, Via::device, "", false, -1, 0 },
        { "active sensing injected", false, true, "Keys", { 0xfe }, Via::inject, "", false, -1, 0 },
        { "song select kept when off", false, true, "Keys", { 0xf3, 0x05 }, Via::device, "Keys:f305", true, -1, 0 },
        { "song select to program change on channel 16", true, true, "Keys", { 0xf3, 0x05 }, Via::device, "Keys:cf05", true, -1, 0 },
        { "song number masked", true, true, "Keys", { 0xf3, 0x85 }, Via::device, "Keys:cf05", true, -1, 0 },
        { "converted song select from a disallowed input", true, false, "Pads", { 0xf3, 0x05 }, Via::device, "", true, -1, 0 },
        { "converted song select from an allowed input", true, false, "Keys", { 0xf3, 0x07 }, Via::device, "Keys:cf07", true, -1, 0 },
        { "program change from a disallowed input", false, false, "Pads", { 0xc0, 0x03 }, Via::device, "", true, -1, 0 },
        { "program change from any input when all are allowed", false, true, "Pads", { 0xc0, 0x03 }, Via::device, "Pads:c003", true, -1, 0 },
        { "bank select MSB dropped yet recorded", false, false, "Pads", { 0xb2, 0x00, 0x11 }, Via::device, "", true, 0, 0x11 },
        { "bank select LSB dropped yet recorded", false, false, "Pads", { 0xb2, 0x20, 0x12 }, Via::device, "", true, 32, 0x12 },
        { "other controllers of a disallowed input pass", false, false, "Pads", { 0xb2, 0x07, 0x64 }, Via::device, "Pads:b20764", true, 7, 0x64 },
        { "bank select from an allowed input passes", false, false, "Keys", { 0xb2, 0x00, 0x01 }, Via::device, "Keys:b20001", true, 0, 0x01 },
        { "consumed by the gig script: not recorded", false, true, "Keys", { 0x80, 0x3c, 0x00 }, Via::device, "", true, -1, 0 },
        { "injection offers it to the gig script", false, true, "Keys", { 0x90, 0x3c, 0x64 }, Via::inject, "Keys:903c64", true, -1, 0 },
        { "injection without the hook skips the gig script", false, true, "Keys", { 0x80, 0x3c, 0x00 }, Via::injectSkippingHook, "Keys:803c00", false, -1, 0 },
        { "injection without the hook is still filtered", false, false, "Pads", { 0xc0, 0x01 }, Via::injectSkippingHook, "", false, -1, 0 },
        { "injection without the hook records controllers", false, true, "Pads", { 0xb0, 0x40, 0x7f }, Via::injectSkippingHook, "Pads:b0407f", false, 64, 0x7f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The rows share one fixture, so whatever the previous row left in the recorders has to go
        // first.
        heard.messages.clear();
        heard.timeStamps.clear();
        interceptor.seen.clear();

        devices.setSongSelectToProgramChange (c.songSelectOn, 16);
        {
            // The two fields are set directly, so the callback lock is held while they change. The
            // block ends before the message is sent.
            const juce::ScopedLock sl (devices.getMidiCallbackLock());
            devices.acceptAnyProgramChange = c.acceptAny;
            devices.allowedProgramChangeDevices = { "Keys" };
        }

        // The stamp 3.5 differs from 0, which lets the check below tell a converted message from
        // one passed on unchanged.
        const juce::MidiMessage message (c.bytes.data(), (int) c.bytes.size(), 3.5);
        // True means that the input was open, not that the message got through: the active sensing
        // rows expect true and yet nothing dispatched.
        if (c.via == Via::device)
            ASSERT_TRUE (midi->sendFromInput (c.input, message));
        else
            ASSERT_TRUE (devices.injectMidiMessage (c.input, message, c.via == Via::injectSkippingHook));

        // Joining the list catches repeats as well: a message delivered twice would read
        // "Keys:f305,Keys:f305". An empty list joins to "".
        EXPECT_EQ (heard.messages.joinIntoString (","), juce::String (c.dispatched));
        EXPECT_EQ (interceptor.seen.size() == 1, c.intercepted) << interceptor.seen.joinIntoString (",");

        // A converted message stopped by the filter leaves no time stamp to look at, hence the
        // test for an empty list.
        if (c.songSelectOn && c.bytes[0] == 0xf3 && ! heard.timeStamps.empty())
        {
            EXPECT_EQ (heard.timeStamps[0], 0.0) << "the program change made from a song select has time stamp 0";
        }

        if (c.recordedController >= 0)
        {
            auto* proxy = devices.findOpenMidiInput (c.input);
            ASSERT_NE (proxy, nullptr);
            // The channel counts from 0 here: status 0xb2 gives 2, which is MIDI channel 3.
            EXPECT_EQ (proxy->lastMessages.getValue (c.recordedController, c.bytes[0] & 0x0f), c.recordedValue);
        }
    }

    // The allowed list compares names exactly.
    {
        // The list holds "pads" in lower case while the device is "Pads", so the program change
        // below must be stopped.
        const juce::ScopedLock sl (devices.getMidiCallbackLock());
        devices.acceptAnyProgramChange = false;
        devices.allowedProgramChangeDevices = { "pads" };
    }
    heard.messages.clear();
    midi->sendFromInput ("Pads", juce::MidiMessage::programChange (1, 4));
    EXPECT_TRUE (heard.messages.isEmpty());
    devices.addProgramChangeInput ("Pads");
    devices.addProgramChangeInput ("Pads");
    // Adding the name twice leaves one entry, placed after those already there.
    EXPECT_EQ (devices.allowedProgramChangeDevices, juce::StringArray ({ "pads", "Pads" }));
    midi->sendFromInput ("Pads", juce::MidiMessage::programChange (1, 4));
    EXPECT_EQ (heard.messages, juce::StringArray ({ "Pads:c004" }));

    // Injecting into an input that is not open does nothing.
    EXPECT_FALSE (devices.injectMidiMessage ("Nowhere", juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1), false));
}

// Channels run from 1 to 16. A value outside is not clamped to the nearer end: 17 becomes 1, not
// 16.
TEST_F (IncomingRoad, SongSelectChannelOutsideTheRangeIsStoredAsOne)
{
    for (auto [given, stored] : { std::pair { 0, 1 }, { 1, 1 }, { 16, 16 }, { 17, 1 }, { -3, 1 }, { 9, 9 } })
    {
        devices.setSongSelectToProgramChange (true, given);
        EXPECT_EQ (devices.songSelectChannel, stored) << given;
    }
}

TEST_F (IncomingRoad, DuplicateDeviceNamesAreNumberedAndTheLocalPortIsLast)
{
    // Numbers count per name and start at the second device, so the third "Keys" is "Keys-3"
    // although "Pads" stands between. A device bearing the local port's own name adds no second
    // entry.
    midi->setInputDevices ({ "Keys", "Pads", "Keys", "Keys", "Local KV Port" });
    EXPECT_EQ (devices.getMidiInputDeviceNames(),
               juce::StringArray ({ "Keys", "Pads", "Keys-2", "Keys-3", "Local KV Port" }));

    midi->setInputDevices ({});
    EXPECT_EQ (devices.getMidiInputDeviceNames(), juce::StringArray ({ "Local KV Port" }));

    // The second device of a name is opened and heard under its numbered name.
    midi->setInputDevices ({ "Drums", "Drums" });
    devices.setMidiInputEnabled ("Drums-2", true);
    EXPECT_TRUE (devices.isMidiInputEnabled ("Drums-2"));
    EXPECT_FALSE (devices.isMidiInputEnabled ("Drums"));
    // Note-on on channel 2 is 0x91, key 64 is 0x40 and velocity 90 is 0x5a, which gives "91405a"
    // below.
    EXPECT_TRUE (midi->sendFromInput ("Drums-2", juce::MidiMessage::noteOn (2, 64, (juce::uint8) 90)));
    EXPECT_EQ (heard.messages, juce::StringArray ({ "Drums-2:91405a" }));
    EXPECT_FALSE (midi->sendFromInput ("Drums", juce::MidiMessage::noteOn (2, 64, (juce::uint8) 90))) << "the first was not opened";
}

TEST_F (IncomingRoad, TheLocalPortLoopsBackWhatIsSentToItWithinABound)
{
    const juce::String local (KVAudioDeviceManager::localPortName);
    Heard localOnly;
    // This callback is registered for the local port by name, while the fixture's hears every
    // input. Both must get each message once.
    devices.addMidiInputDeviceCallback (local, &localOnly);

    // Closed: nothing comes back.
    EXPECT_FALSE (devices.isMidiInputEnabled (local));
    EXPECT_FALSE (devices.loopBackToLocalPort (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
    EXPECT_TRUE (heard.messages.isEmpty());

    devices.setMidiInputEnabled (local, true);
    // Enabling an open port again must not register it twice; the single message expected below
    // would then come double.
    devices.setMidiInputEnabled (local, true);
    EXPECT_TRUE (devices.isMidiInputEnabled (local));
    EXPECT_FALSE (midi->getOpenInputs().contains (local)) << "the local port has no device";

    // The hi-res counter is in milliseconds and time stamps are in seconds. The message is sent
    // with stamp 1.0, which the loop-back replaces.
    const double before = juce::Time::getMillisecondCounterHiRes() * 0.001;
    EXPECT_TRUE (devices.loopBackToLocalPort (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (1.0)));
    EXPECT_EQ (heard.messages, juce::StringArray ({ "Local KV Port:903c64" }));
    EXPECT_EQ (localOnly.messages, heard.messages) << "once, to both kinds of registration";
    EXPECT_GE (heard.timeStamps[0], before) << "stamped with the time it came back";
    EXPECT_TRUE (interceptor.seen.isEmpty()) << "the loop-back skips the gig script";

    // A program change sent to the local port obeys the filter like any input's.
    {
        const juce::ScopedLock sl (devices.getMidiCallbackLock());
        devices.acceptAnyProgramChange = false;
        devices.allowedProgramChangeDevices = { "Keys" };
    }
    devices.loopBackToLocalPort (juce::MidiMessage::programChange (1, 9));
    // Still 1: the local port is not on the allowed list until its name is added below.
    EXPECT_EQ (heard.messages.size(), 1);
    devices.addProgramChangeInput (local);
    devices.loopBackToLocalPort (juce::MidiMessage::programChange (1, 9));
    EXPECT_EQ (heard.messages.size(), 2);

    // A callback that answers everything by sending it to the local port again ends.
    struct Echo : KVMidiInputCallback
    {
        explicit Echo (KVAudioDeviceManager& d) : devices (d) {}
        void handleIncomingMidiMessage (const juce::String&, const juce::MidiMessage& m) override
        {
            // Counted before the nested call, so each level of the recursion adds one.
            ++received;
            devices.loopBackToLocalPort (m);
        }
        KVAudioDeviceManager& devices;
        int received = 0;
    } echo (devices);
    devices.addMidiInputDeviceCallback (local, &echo);
    EXPECT_TRUE (devices.loopBackToLocalPort (juce::MidiMessage::controllerEvent (1, 7, 1)));
    // With a bound of N, the Nth reception makes call N + 1, which is dropped. That leaves N
    // receptions and a single drop, while the outermost call still returns true.
    EXPECT_EQ (echo.received, KVAudioDeviceManager::maxLoopBackDepth);
    EXPECT_EQ (devices.getNumDroppedLoopBacks(), 1);
    // The echo would answer every later message and is destroyed before the manager, so it has to
    // be unregistered here.
    devices.removeMidiInputDeviceCallback (local, &echo);

    // Closed again: nothing more comes back.
    devices.setMidiInputEnabled (local, false);
    EXPECT_FALSE (devices.isMidiInputEnabled (local));
    heard.messages.clear();
    EXPECT_FALSE (devices.loopBackToLocalPort (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
    EXPECT_TRUE (heard.messages.isEmpty());
    // Also a local of this test, gone before the fixture is torn down.
    devices.removeMidiInputDeviceCallback (local, &localOnly);
}

namespace
{
// The monitor is a free function without captures, so its record lives at namespace scope and each
// append takes this lock.
std::mutex monitoredLock;
juce::StringArray monitored;

void recordOutgoing (const juce::String& name, const juce::MidiMessage& m)
{
    const std::lock_guard<std::mutex> l (monitoredLock);
    monitored.add (name + ">" + hexOf (m));
}
} // namespace

TEST_F (IncomingRoad, EverySendThroughAnOutputIsCopiedToTheMonitor)
{
    // The record outlives a single test, so it is emptied before use.
    monitored.clear();
    // The monitor is set on the class, not on one manager, and stays until it is replaced; the end
    // of the test takes it out again.
    KVAudioDeviceManager::setOutgoingMidiMonitor (recordOutgoing);

    auto synth = devices.openMidiOutput (0);
    ASSERT_NE (synth, nullptr);
    EXPECT_EQ (synth->getName(), "Synth");

    synth->sendMessageNow (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::controllerEvent (2, 7, 100), 0);
    block.addEvent (juce::MidiMessage::noteOff (1, 60), 10);
    synth->sendBlockOfMessagesNow (block);

    // The block is copied message by message in the order of its positions, 0 and then 10.
    // Controller 7 at value 100 on channel 2 reads b1 07 64.
    EXPECT_EQ (monitored, juce::StringArray ({ "Synth>903c64", "Synth>b10764", "Synth>803c00" }));
    ASSERT_EQ (midi->getSentMessages ("Synth").size(), 3u) << "each message reaches the device, in order";
    EXPECT_EQ (hexOf (midi->getSentMessages ("Synth")[1]), "b10764");

    KVAudioDeviceManager::setOutgoingMidiMonitor (nullptr);
    synth->sendMessageNow (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100));
    // Without a monitor the send still runs, but the record stays at three.
    EXPECT_EQ (monitored.size(), 3);
    // An index past the list of outputs gives no output.
    EXPECT_EQ (devices.openMidiOutput (5), nullptr);
}
