// The engine's own MIDI message readers called on a callback's message parameter: the
// interpreter runs such a call in the loop itself, and must give what the call gives.

#include "ScriptTestHarness.h"

using namespace kvtest;

namespace
{
    const char* const readerNames[] = { "Byte1", "Byte2", "Velocity", "IsOn" };

    void (*const engineReaders[]) (RuntimeEngine&) = { &RuntimeEngine::pushMessageByte1, &RuntimeEngine::pushMessageByte2,
                                                         &RuntimeEngine::pushNoteOnVelocity, &RuntimeEngine::pushIsNoteOn };

    /** How the reader names are bound: to the engine's readers; to functions that call
        them (so every call is made); to functions of the same signature that read
        nothing and give 7. */
    enum class Binding { engineReaders, callingTheReaders, otherFunctions };

    void bindReaders (ScriptHarness& h, Binding binding)
    {
        for (int r = 0; r < 4; ++r)
        {
            auto* reader = engineReaders[r];

            if (binding == Binding::engineReaders)
                h.addSystemFunction (readerNames[r], reader);
            else if (binding == Binding::callingTheReaders)
                h.addSystemFunction (readerNames[r], [reader] (RuntimeEngine& e) { reader (e); });
            else
                h.addSystemFunction (readerNames[r], [] (RuntimeEngine& e) { e.popMidiMessage(); e.pushInt (7); });
        }
    }

    /** The statement forms the interpreter runs as one step: x = R (m) for a local x,
        g = R (m) for a global g, and If R (m) Then g = 1 Else g = 2. */
    enum class Form { toLocal, toGlobal, branch };
    const Form forms[] = { Form::toLocal, Form::toGlobal, Form::branch };

    /** A note callback (its address returned) of one statement calling the reader on
        its message: the local x is the frame's first (stack offset 32, above the
        message, the return marker and the saved FP), g is global 0. */
    int assembleCallback (ScriptHarness& h, const char* reader, Form form)
    {
        auto& a = h.program;
        a.emit (KVOpcode::Stop);
        const int callback = a.here();
        a.emit (KVOpcode::Enter, { 4 });

        if (form == Form::toLocal)
            a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
        else if (form == Form::toGlobal)
            a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });

        a.emit (KVOpcode::PushLocalVariableAddress, { -32 });
        a.emit (KVOpcode::DerefMidiMessageValue);
        a.emit (KVOpcode::CallExternalFunction, { a.externalFunction (reader) });

        if (form != Form::branch)
        {
            a.emit (KVOpcode::StoreIntValue);
        }
        else
        {
            auto otherwise = a.newLabel(), end = a.newLabel();
            a.emitJump (KVOpcode::JumpFalse, otherwise);
            a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
            a.emit (KVOpcode::PushInt, { 1 });
            a.emit (KVOpcode::StoreIntValue);
            a.emitJump (KVOpcode::Jump, end);
            a.place (otherwise);
            a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
            a.emit (KVOpcode::PushInt, { 2 });
            a.emit (KVOpcode::StoreIntValue);
            a.place (end);
        }

        a.emit (KVOpcode::Leave, { 4 });
        a.emit (KVOpcode::Stop);
        return callback;
    }

    /** What one run of the callback left: what the statement stored (x or g) and the
        stack region (the message, the frame and the scratch above it). */
    struct Outcome
    {
        std::int32_t stored = 0;
        std::vector<std::uint8_t> stack;
        juce::StringArray posted;
    };

    Outcome runOnce (const juce::MidiMessage& message, const char* reader, Form form, Binding binding)
    {
        ScriptHarness h;
        bindReaders (h, binding);
        const int callback = assembleCallback (h, reader, form);
        h.run();
        // As the script callback thread runs a note callback's record.
        h.engine.makeMidiEventJob (callback, message.getRawData(), message.getRawDataSize(), message.getTimeStamp())();

        Outcome o;
        o.stored = form == Form::toLocal ? h.intAt (h.engine.getStackBase() + 32) : h.globalInt (0);
        o.stack.resize (96);
        h.engine.readImage (h.engine.getStackBase(), o.stack.data(), (int) o.stack.size());
        o.posted = h.log.posted;
        return o;
    }
}

TEST (MessageReaders, ACallOnAMessageParameterGivesWhatTheCallGivesForEveryMessage)
{
    const juce::uint8 shortSysex[] = { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 };
    juce::uint8 longSysex[20] = { 0xF0 };
    for (int i = 1; i < 19; ++i)
        longSysex[i] = (juce::uint8) i;
    longSysex[19] = 0xF7;

    // Per message: second byte, third byte, note-on velocity, note-on (a byte the
    // message lacks reads as 0; a velocity of 0 is no note-on).
    struct Case { juce::MidiMessage message; std::int32_t expected[4]; };
    const Case cases[] =
    {
        { juce::MidiMessage (0x93, 64, 90, 1.5),          { 64, 90, 90, 1 } },
        { juce::MidiMessage (0x9F, 127, 127),             { 127, 127, 127, 1 } },
        { juce::MidiMessage (0x90, 60, 0),                { 60, 0, 0, 0 } },
        { juce::MidiMessage (0x80, 60, 64),               { 60, 64, 0, 0 } },
        { juce::MidiMessage (0xB0, 7, 100),               { 7, 100, 0, 0 } },
        { juce::MidiMessage (0xD1, 17),                   { 17, 0, 0, 0 } },
        { juce::MidiMessage (0xF8),                       { 0, 0, 0, 0 } },
        { juce::MidiMessage (shortSysex, (int) sizeof (shortSysex)), { 0x7E, 0x7F, 0, 0 } },
        { juce::MidiMessage (longSysex, (int) sizeof (longSysex)),   { 1, 2, 0, 0 } },
    };

    for (auto& c : cases)
    {
        for (int r = 0; r < 4; ++r)
        {
            for (auto form : forms)
            {
                SCOPED_TRACE (c.message.getDescription() + " " + readerNames[r] + " form " + juce::String ((int) form));
                const auto inLoop = runOnce (c.message, readerNames[r], form, Binding::engineReaders);
                const auto called = runOnce (c.message, readerNames[r], form, Binding::callingTheReaders);

                EXPECT_TRUE (inLoop.posted.isEmpty()) << inLoop.posted.joinIntoString ("\n");
                EXPECT_EQ (inLoop.stored, form == Form::branch ? (c.expected[r] != 0 ? 1 : 2) : c.expected[r]);

                // The call made leaves the same result and the same stack, scratch and all
                // (a longer message's value names an object of its run, at an address of
                // that run's own).
                EXPECT_EQ (called.stored, inLoop.stored);

                if (c.message.getRawDataSize() <= 8)
                {
                    EXPECT_EQ (called.stack, inLoop.stack);
                }
            }
        }
    }
}

TEST (MessageReaders, OnlyTheEnginesOwnReadersRunWithoutTheCall)
{
    // The same names bound to other functions: the code is the same, the call is made.
    for (auto form : forms)
    {
        const auto o = runOnce (juce::MidiMessage (0x90, 60, 100), "Byte1", form, Binding::otherFunctions);
        EXPECT_TRUE (o.posted.isEmpty()) << o.posted.joinIntoString ("\n");
        EXPECT_EQ (o.stored, form == Form::branch ? 1 : 7);
    }
}

TEST (MessageReaders, AnEmptyMessageIsTheCallsErrorInEveryForm)
{
    // A record made for no bytes holds no message: the reader's call reports it and
    // stops the script, whether it runs in the loop or is made.
    for (auto form : forms)
    {
        juce::StringArray posted[2];
        int stops[2] = {};

        for (auto binding : { Binding::engineReaders, Binding::callingTheReaders })
        {
            const int i = binding == Binding::engineReaders ? 0 : 1;
            SCOPED_TRACE ((i == 0 ? "in the loop, form " : "calls made, form ") + juce::String ((int) form));
            ScriptHarness h;
            bindReaders (h, binding);
            const int callback = assembleCallback (h, "Velocity", form);
            h.run();
            const juce::uint8 none[1] = {};
            h.engine.makeMidiEventJob (callback, none, 0, 0.0)();

            posted[i] = h.log.posted;
            stops[i] = h.owner.stopCalls.size();
            ASSERT_EQ (h.log.posted.size(), 1);
            EXPECT_TRUE (h.log.posted[0].contains ("KVScript Runtime Exception: Invalid MIDI message value")) << h.log.posted[0];
            EXPECT_GE (stops[i], 1);
            EXPECT_FALSE (h.engine.isRunnable());
            EXPECT_EQ (h.globalInt (0), -1);   // stopped at the call: the global as loaded
        }

        EXPECT_EQ (posted[0], posted[1]);
        EXPECT_EQ (stops[0], stops[1]);
    }
}
