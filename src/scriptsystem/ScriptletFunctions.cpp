/*
 * Puts the scriptlet functions into a table keyed by group and name, as small handlers that the
 * script engine calls. A handler takes its arguments off the engine, last one first, finds the
 * owning block, acts on it and pushes a result where the function has one. Notes and messages
 * leave through scheduleMidiMessage, with a delay of 0.0 for those sent now. Questions about a
 * parameter's kind, steps, choices or range go through readSlot, which hands the declaration to a
 * small function.
 */
#include "scriptsystem/SystemFunctionFamilies.h"
#include "internalplugins/ScriptletProcessor.h"
#include "script/vm/KVSDynamicArrayInstance.h"
#include "script/vm/KVScriptSystemFunctionRuntimeException.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "script/vm/SysexMessageManager.h"

#include <cmath>

/*
    The functions of scriptlet scripts: user variables, the block's texts, its
    script-declared parameters and MIDI sent out of the block now or later. They run on
    the thread that runs the script; what touches the editor is posted to the message
    thread. Without a scriptlet owner nothing is sent or changed and the readers give
    their neutral answers.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;
    using Kind = ScriptletProcessorParameter::Kind;

    // Casting a null block pointer gives null, so a missing owner, a missing block and a block of
    // another type end in the same null and callers need one test.
    ScriptletProcessor* blockOf (RuntimeEngine& e)
    {
        auto* owner = e.getOwner();
        return owner != nullptr ? dynamic_cast<ScriptletProcessor*> (owner->getScriptletBlock()) : nullptr;
    }

    /** The block, or a log line saying it is gone. */
    ScriptletProcessor* sendingBlockOf (RuntimeEngine& e)
    {
        auto* block = blockOf (e);

        // Only SendSysexNow, SendNow and SendLater come here and log the loss; PlayNote,
        // PlayNotes, SendNotesNow and AllNotesOff use blockOf and drop their messages in silence.
        if (block == nullptr)
            ScriptRuntimeLog::postScriptLogLine ("Bizarre - scriptlet seems to have disappeared. Please report this to Brisane Technologies, LLC", true);

        return block;
    }

    // Scripts count channels from 1 while the status byte holds 0 to 15, hence the minus one.
    // Out-of-range channels go to the nearest end: 0 gives 0x90 and 20 gives 0x9F.
    juce::MidiMessage noteOn (int note, int velocity, int channel)
    {
        const auto status = (juce::uint8) (0x90 + juce::jlimit (0, 15, channel - 1));
        // The mask comes before the cap, so 200 becomes 127 but 256 becomes 0, which MIDI reads as
        // a note off. The note number below is masked only, so 130 wraps round to 2.
        const auto velocityByte = juce::jmin (127, velocity & 0xff);
        return juce::MidiMessage (status, (juce::uint8) (note & 0x7f), (juce::uint8) velocityByte);
    }

    // Keeps the status and note bytes of the message, so the off matches the on after noteOn has
    // clamped the channel and wrapped the note. In MIDI a note on with velocity zero ends the
    // note.
    juce::MidiMessage withVelocityZero (juce::MidiMessage m)
    {
        const auto* d = m.getRawData();
        return juce::MidiMessage (d[0], d[1], (juce::uint8) 0);
    }

    // Both messages are queued at once, so the script need not wait for the end of the note. The
    // second delay counts from the call, not from the first message: start 100 and duration 50
    // give 100 and 150.
    void playNote (ScriptletProcessor& block, int note, int velocity, int channel, int start, int duration)
    {
        const auto on = noteOn (note, velocity, channel);
        block.scheduleMidiMessage (on, start);
        block.scheduleMidiMessage (withVelocityZero (on), start + duration);
    }

    /** Runs f with the slot's declaration while it cannot go; the neutral answer for
        no block. */
    template <typename Result, typename Function>
    Result readSlot (RuntimeEngine& e, int index, Result neutral, Function&& f)
    {
        auto* block = blockOf (e);

        if (block == nullptr)
            return neutral;

        auto& parameters = block->getParameterManager();
        // An index without a declaration arrives as a null p and gets the same neutral answer as a
        // missing block. The manager is passed on too, so f can fetch the previous value within
        // the same read.
        return parameters.read (index, [&] (const ScriptletProcessorParameter* p) { return p != nullptr ? f (*p, parameters) : neutral; });
    }

    /** Raises the offset error unless 0 <= offset < the slot's number of steps. */
    void checkItemOffset (RuntimeEngine& e, int index, int offset)
    {
        // Without a block or slot the count is -1, and then even offset 0 fails the test below, as
        // 0 >= -1. With three steps, offsets 0 to 2 pass.
        const auto steps = readSlot (e, index, -1, [] (const ScriptletProcessorParameter& p, auto&) { return p.getNumSteps(); });

        if (offset < 0 || offset >= steps)
            throw KVScriptSystemFunctionRuntimeException ("Parameter item offset range error");
    }

    void sendEachNow (RuntimeEngine& e, const juce::MidiMessage& message)
    {
        if (auto* block = sendingBlockOf (e))
            block->scheduleMidiMessage (message, 0.0);
    }
}

void SystemFunctionFamilies::addScriptletFunctions (Table& t)
{
    t[{ G::scriptletBlock, "GetUserVariable" }] = [] (RuntimeEngine& e)
    {
        const auto name = e.popString();
        auto* block = blockOf (e);
        e.pushString (block != nullptr ? block->getUserVariableValue (name) : juce::String());
    };

    t[{ G::scriptletBlock, "BroadcastPluginParameters" }] = [] (RuntimeEngine& e)
    {
        if (auto* block = blockOf (e))
            block->broadcastParameters();
    };

    t[{ G::scriptletBlock, "OverrideParameterText" }] = [] (RuntimeEngine& e)
    {
        const auto text = e.popString();
        const auto index = e.popInt();

        if (auto* owner = e.getOwner())
        {
            // The handler may have returned by the time this runs, so index and text travel as
            // copies. The owner's lifeline stands in for a block pointer, as the block may be gone
            // by then.
            juce::MessageManager::callAsync ([lifeline = owner->getLifeline(), index, text]
            {
                lifeline->callAs<ScriptletProcessor> ([index, &text] (ScriptletProcessor& b) { b.setParameterTextOverride (index, text); });
            });
        }
    };

    t[{ G::scriptletBlock, "SetDisplayMessage" }] = [] (RuntimeEngine& e)
    {
        const auto text = e.popString();

        if (auto* owner = e.getOwner())
        {
            juce::MessageManager::callAsync ([lifeline = owner->getLifeline(), text]
            {
                lifeline->callAs<ScriptletProcessor> ([&text] (ScriptletProcessor& b) { b.setDisplayMessage (text); });
            });
        }
    };

    t[{ G::scriptletBlock, "SetInfoMessage" }] = [] (RuntimeEngine& e)
    {
        const auto text = e.popString();

        if (auto* block = blockOf (e))
            block->setInfoMessage (text);
    };

    t[{ G::scriptletBlock, "GetParameterCount" }] = [] (RuntimeEngine& e)
    {
        auto* block = blockOf (e);
        e.pushInt (block != nullptr ? block->getParameterManager().getNumSlots() : 0);
    };

    t[{ G::scriptletBlock, "PlayNote" }] = [] (RuntimeEngine& e)
    {
        // The lower limits put the off after the on: start -5 with duration 0 becomes an on at 0
        // and an off at 1.
        const auto duration = juce::jmax (1, e.popInt());
        const auto start = juce::jmax (0, e.popInt());
        const auto channel = e.popInt();
        const auto velocity = e.popInt();
        const auto note = e.popInt();

        if (auto* block = blockOf (e))
            playNote (*block, note, velocity, channel, start, duration);
    };

    t[{ G::scriptletBlock, "PlayNotes" }] = [] (RuntimeEngine& e)
    {
        const auto duration = juce::jmax (1, e.popInt());
        const auto start = juce::jmax (0, e.popInt());
        const auto channel = e.popInt();
        const auto velocity = e.popInt();
        auto* notes = e.popObject<KVSDynamicArrayInstance<int>>();

        if (auto* block = blockOf (e))
            for (int i = 0; i < notes->getLength(); ++i)
                playNote (*block, notes->elements[i], velocity, channel, start, duration);
    };

    t[{ G::scriptletBlock, "SendNotesNow" }] = [] (RuntimeEngine& e)
    {
        const auto channel = e.popInt();
        const auto velocity = e.popInt();
        auto* notes = e.popObject<KVSDynamicArrayInstance<int>>();

        // Only note ons are sent here. The script has to end the notes itself, for example with a
        // second call at velocity 0.
        if (auto* block = blockOf (e))
            for (int i = 0; i < notes->getLength(); ++i)
                block->scheduleMidiMessage (noteOn (notes->elements[i], velocity, channel), 0.0);
    };

    t[{ G::scriptletBlock, "SendSysexNow" }] = [] (RuntimeEngine& e)
    {
        auto* sysex = e.popObject<SysexMessageManager>();
        sendEachNow (e, sysex->message);
    };

    t[{ G::scriptletBlock, "SendNow" }] = [] (RuntimeEngine& e)
    {
        sendEachNow (e, e.popMidiMessage());
    };

    t[{ G::scriptletBlock, "SendLater" }] = [] (RuntimeEngine& e)
    {
        const auto delay = e.popDouble();
        const auto message = e.popMidiMessage();

        // A NaN or infinite delay counts as 0.0 and a negative one is raised to it, so the block
        // gets a finite delay of zero or more.
        if (auto* block = sendingBlockOf (e))
            block->scheduleMidiMessage (message, std::isfinite (delay) ? juce::jmax (0.0, delay) : 0.0);
    };

    t[{ G::scriptletBlock, "AllNotesOff" }] = [] (RuntimeEngine& e)
    {
        // Each of the 16 channels gets All Notes Off (123), All Sound Off (120) and Reset All
        // Controllers (121), in that order, which makes 48 messages with no delay.
        if (auto* block = blockOf (e))
            for (int channel = 1; channel <= 16; ++channel)
                for (int controller : { 123, 120, 121 })
                    block->scheduleMidiMessage (juce::MidiMessage::controllerEvent (channel, controller, 0), 0.0);
    };

    t[{ G::scriptletBlock, "GetParameterName" }] = [] (RuntimeEngine& e)
    {
        const auto index = e.popInt();
        auto* block = blockOf (e);
        e.pushString (block != nullptr ? block->getParameterManager().getParameterName (index) : juce::String ("(noname)"));
    };

    // Shared by the discrete and the subrange count. The kind of the slot is not looked at, so
    // both names answer with its steps, or -1 without a slot.
    auto itemCount = [] (RuntimeEngine& e)
    {
        const auto index = e.popInt();
        e.pushInt (readSlot (e, index, -1, [] (const ScriptletProcessorParameter& p, auto&) { return p.getNumSteps(); }));
    };

    t[{ G::scriptletBlock, "GetDiscreteParameterItemCount" }] = itemCount;
    t[{ G::scriptletBlock, "GetSubrangeParameterItemCount" }] = itemCount;

    t[{ G::scriptletBlock, "GetContinuousPreviousValue" }] = [] (RuntimeEngine& e)
    {
        const auto index = e.popInt();
        auto* block = blockOf (e);
        e.pushDouble (block != nullptr ? block->getParameterManager().getPreviousValue (index) : 0.0);
    };

    t[{ G::scriptletBlock, "GetSubrangePreviousValue" }] = [] (RuntimeEngine& e)
    {
        const auto index = e.popInt();
        e.pushInt (readSlot (e, index, 0, [index] (const ScriptletProcessorParameter& p, ScriptletProcessorParameterManager& m)
        {
            return p.kind == Kind::subRange ? p.rangeValueFor (m.getPreviousValue (index)) : 0;
        }));
    };

    t[{ G::scriptletBlock, "GetDiscretePreviousValue" }] = [] (RuntimeEngine& e)
    {
        const auto index = e.popInt();
        e.pushString (readSlot (e, index, juce::String(), [index] (const ScriptletProcessorParameter& p, ScriptletProcessorParameterManager& m)
        {
            return p.kind == Kind::discrete ? p.choices[p.choiceIndexFor (m.getPreviousValue (index))] : juce::String();
        }));
    };

    t[{ G::scriptletBlock, "GetIndexOfDiscreteParameterItem" }] = [] (RuntimeEngine& e)
    {
        const auto text = e.popString();
        const auto index = e.popInt();
        e.pushInt (readSlot (e, index, -1, [&text] (const ScriptletProcessorParameter& p, auto&)
        {
            return p.kind == Kind::discrete ? p.choices.indexOf (text) : -1;
        }));
    };

    t[{ G::scriptletBlock, "GetDiscreteParameterItem" }] = [] (RuntimeEngine& e)
    {
        const auto offset = e.popInt();
        const auto index = e.popInt();
        // The check throws before anything is pushed. It is a read of its own, so the kind is
        // tested in the second read below.
        checkItemOffset (e, index, offset);
        e.pushString (readSlot (e, index, juce::String(), [offset] (const ScriptletProcessorParameter& p, auto&)
        {
            return p.kind == Kind::discrete ? p.choices[offset] : juce::String();
        }));
    };

    t[{ G::scriptletBlock, "GetIndexOfSubrangeParameterItem" }] = [] (RuntimeEngine& e)
    {
        const auto item = e.popInt();
        const auto index = e.popInt();
        e.pushInt (readSlot (e, index, -1, [item] (const ScriptletProcessorParameter& p, auto&)
        {
            // Both ends belong to the range: with low 10 and high 20, item 12 gives offset 2, item
            // 20 gives 10 and item 21 gives -1.
            return p.kind == Kind::subRange && p.low <= item && item <= p.high ? item - p.low : -1;
        }));
    };

    t[{ G::scriptletBlock, "GetSubrangeParameterItem" }] = [] (RuntimeEngine& e)
    {
        const auto offset = e.popInt();
        const auto index = e.popInt();
        checkItemOffset (e, index, offset);
        e.pushInt (readSlot (e, index, 0, [offset] (const ScriptletProcessorParameter& p, auto&)
        {
            return p.kind == Kind::subRange ? p.low + offset : 0;
        }));
    };
}
