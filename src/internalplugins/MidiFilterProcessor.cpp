/*
 * Filters a block's MIDI by a table with one atomic choice per row: pass, block, or map to another
 * row. The table is written through parameters, the editor or restored state, and processBlock
 * reads it without a lock. For each message processBlock finds the deciding row and a value from 0
 * to 1, then copies the message, leaves it out, or has convert build the replacement. Results
 * gather in a member buffer that is finally swapped with the incoming one. Choices are stored as
 * integers, and choiceToValue and valueToChoice translate them for the float parameters.
 */
#include "internalplugins/MidiFilterProcessor.h"

#include "internalplugins/MidiFilterEditor.h"

#include <cmath>

namespace
{
    // Mapped choices read (choice - 1) x (0.8 / 136) + 0.1, from 0.1 up to 0.894; a value
    // is taken back by the inverse of that, so a choice read and written back is kept.
    constexpr float mappedBase = 0.1f;
    // Choice 69, for example, reads (69 - 1) x 0.8 / 136 + 0.1 = 0.5, and 0.5 comes back as 68 + 1
    // = 69.
    constexpr float mappedStep = 0.8f / 136.0f;

    // A choice read from a file: pass, block or a mapping; anything else passes, as the
    // processing would treat it (a target beyond the last row copies the message).
    int normalisedChoice (int choice) noexcept
    {
        if (choice >= MidiFilterProcessor::blocked)
            return MidiFilterProcessor::blocked;

        if (choice >= 1 && choice <= MidiFilterProcessor::numRows)
            return choice;

        return MidiFilterProcessor::pass;
    }
}

namespace
{
    const InternalBlockProcessor::BlockDescription description { "MIDI Filter", "MIDI Utility", "424261", 424251, 0, 1, true, true };
    const InternalBlockProcessor::BlockTraits traits { "PLUGINSTATE", true, true, "MIDI Input messages to be remapped or blocked", "MIDI Output - modified MIDI messages" };
}

MidiFilterProcessor::MidiFilterProcessor()
    : InternalBlockProcessor (BusesProperties(), description, traits)
{
    for (auto& r : rows)
        r.store (pass);

    // One parameter is made per row, and the rest of the class relies on parameter index and row
    // being the same number.
    BlockParameter::addParameters (*this, *this, numRows);

    // Reserved here so that the first block need not allocate on the audio thread.
    output.ensureSize (4096);

    // The weak reference's shared master is made here, on the creating thread, so that
    // posting a refresh from another thread only copies it.
    juce::WeakReference<MidiFilterProcessor> self (this);
    juce::ignoreUnused (self);
}

MidiFilterProcessor::~MidiFilterProcessor()
{
    // Weak references still held elsewhere, as by a refresh not yet delivered, read null from here
    // on, before any member is destroyed.
    masterReference.clear();
}

//==============================================================================
juce::String MidiFilterProcessor::getRowName (int row)
{
    switch (row)
    {
        case pitchbendRow:       return "Pitchbend";
        case aftertouchRow:      return "Aftertouch";
        case polyAftertouchRow:  return "Polyphonic Key Aftertouch";
        case programChangeRow:   return "Program Change";
        case notesRow:           return "Notes";
        case noteOnRow:          return "Note On";
        case noteOffRow:         return "Note Off";
        case activeSenseRow:     return "Active Sense";
        default: break;
    }

    if (row >= firstControllerRow && row < noteOnRow)
    {
        // Controller rows form one unbroken run, so the distance from its start is the controller
        // number.
        const int n = row - firstControllerRow;
        juce::String name ("CC# " + juce::String (n));

        if (auto* controller = juce::MidiMessage::getControllerName (n))
        {
            const juce::String text = juce::String (controller).replace (" (coarse)", "");
            if (text.isNotEmpty())
                name << " " << text;
        }

        return name;
    }

    return "Param " + juce::String (row);
}

juce::String MidiFilterProcessor::getChoiceText (int choice)
{
    if (choice <= pass)
        return "Passthru";

    if (choice >= blocked)
        return "Blocked";

    return "Mapped to " + getRowName (choice - 1);
}

float MidiFilterProcessor::choiceToValue (int choice) noexcept
{
    if (choice >= blocked)
        return 1.0f;

    // Pass needs no case of its own: a choice of 0 gives about 0.094, which is below mappedBase
    // and so reads back as pass.
    return (float) (choice - 1) * mappedStep + mappedBase;
}

int MidiFilterProcessor::valueToChoice (int row, float v) noexcept
{
    // Note On, Note Off and the rows after them have no mapped range here; they are split in the
    // middle.
    if (row >= noteOnRow)
        return v < 0.5f ? pass : blocked;

    if (v < mappedBase)
        return pass;

    if (v > 0.9f)
        return blocked;

    const int choice = (int) std::lround ((v - mappedBase) / mappedStep) + 1;
    // Values just above the last mapping round one too far: 0.9 gives 136 + 1 = 137, which is held
    // at 136.
    return juce::jlimit (1, numRows, choice);
}

int MidiFilterProcessor::getRowChoice (int row) const noexcept
{
    return juce::isPositiveAndBelow (row, numRows) ? rows[(size_t) row].load() : pass;
}

//==============================================================================
float MidiFilterProcessor::getParameterValueAt (int index) const
{
    if (! juce::isPositiveAndBelow (index, numRows))
        return 0.0f;

    return choiceToValue (rows[(size_t) index].load());
}

void MidiFilterProcessor::storeParameterValue (int index, float value)
{
    // NaN would fail every range comparison in valueToChoice and reach lround, whose result is
    // then unspecified, so the row keeps its choice.
    if (juce::isPositiveAndBelow (index, numRows) && ! std::isnan (value))
        rows[(size_t) index].store (valueToChoice (index, value));

    refreshEditor();
}

void MidiFilterProcessor::setParameterValue (int index, float value)
{
    // Stored before listeners are told, so one that reads the parameter back finds the new choice.
    // Listeners receive the value as passed in, not rounded to a choice.
    storeParameterValue (index, value);

    if (auto* p = getParameters()[index])
        p->sendValueChangedMessageToListeners (value);
}

void MidiFilterProcessor::setRowChoice (int row, int choice)
{
    // A choice that normalising would alter is refused outright rather than corrected. The editor
    // is not refreshed here; applyMenuResult does that itself.
    if (! juce::isPositiveAndBelow (row, numRows) || normalisedChoice (choice) != choice)
        return;

    rows[(size_t) row].store (choice);

    if (auto* p = getParameters()[row])
        p->sendValueChangedMessageToListeners (choiceToValue (choice));
}

juce::String MidiFilterProcessor::getParameterTextAt (int index) const
{
    if (! juce::isPositiveAndBelow (index, numRows))
        return {};

    return getChoiceText (rows[(size_t) index].load());
}

//==============================================================================
void MidiFilterProcessor::refreshEditor()
{
    // Posted rather than called, since a parameter may be written from a thread other than the
    // message thread.
    postToActiveEditor<MidiFilterEditor> (*this, [] (MidiFilterEditor& e) { e.refreshRows(); });
}

juce::AudioProcessorEditor* MidiFilterProcessor::createEditor()
{
    return new MidiFilterEditor (*this);
}

//==============================================================================
bool MidiFilterProcessor::convert (const juce::uint8* data, int size, int choice, float v, int position)
{
    const int target = choice - 1;
    const int channel = data[0] & 0x0f;

    if (target == pitchbendRow)
    {
        // The value is spread over 14 bits and sent low seven bits first: 1.0 becomes 16383, that
        // is 127 and 127.
        const int w = (int) (v * 16383.0f);
        return output.addEvent (juce::MidiMessage ((int) (0xe0 | channel), w & 0x7f, (w >> 7) & 0x7f), position);
    }

    // Both aftertouch targets produce channel pressure, as the value carries no key number for a
    // polyphonic message.
    if (target == aftertouchRow || target == polyAftertouchRow)
        return output.addEvent (juce::MidiMessage ((int) (0xd0 | channel), ((int) (v * 127.0f)) & 0x7f), position);

    if (target == programChangeRow)
        return output.addEvent (juce::MidiMessage ((int) (0xc0 | channel), ((int) (v * 127.0f)) & 0x7f), position);

    // Nothing is written, so the message disappears. The editor's menu does not offer these
    // targets, but a parameter value can still select them.
    if (target == notesRow || target == noteOnRow || target == noteOffRow)
        return false;

    if (target >= firstControllerRow && target < noteOnRow)
        return output.addEvent (juce::MidiMessage ((int) (0xb0 | channel), target - firstControllerRow,
                                                   ((int) (v * 127.0f)) & 0x7f), position);

    // What remains, such as the Active Sense target, copies the original message unchanged.
    return output.addEvent (data, size, position);
}

void MidiFilterProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    // After the last swap this buffer holds that block's input, which must go before new events
    // are added.
    output.clear();

    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        const int size = metadata.numBytes;
        const int position = metadata.samplePosition;

        if (size < 1)
            continue;

        const int s = data[0];
        const int k = s & 0xf0;
        const int d1 = size > 1 ? data[1] : 0;
        const int d2 = size > 2 ? data[2] : 0;

        // Relaxed order is enough because each row stands alone. A row is read once for the test
        // and again for the choice; if it changes in between, the second reading counts.
        auto row = [this] (int r) { return rows[(size_t) r].load (std::memory_order_relaxed); };

        // Each rule names the row that decides and the value a conversion carries.
        int choice = pass;
        float v = 0.0f;

        // The size test keeps a truncated controller message from selecting a row by a missing
        // byte; it matches no later rule and is copied.
        if (k == 0xb0 && size >= 3 && row (firstControllerRow + d1) > 0)
        {
            choice = row (firstControllerRow + d1);
            v = (float) d2 / 127.0f;
        }
        else if (s == 0xfe && row (activeSenseRow) == blocked)
        {
            // Active sensing carries no value to convert, so any choice other than blocked lets it
            // through.
            continue;
        }
        else if (k == 0xe0 && row (pitchbendRow) > 0)
        {
            choice = row (pitchbendRow);
            // The low seven bits come first in the message. The centre, d1 = 0 and d2 = 64, gives
            // 8192 / 16383, slightly over 0.5, which a controller target truncates to 63.
            v = (float) (d2 * 128 + d1) / 16383.0f;
        }
        else if (k == 0xd0 && row (aftertouchRow) > 0)
        {
            choice = row (aftertouchRow);
            v = (float) d1 / 127.0f;
        }
        else if (k == 0xa0 && row (polyAftertouchRow) > 0)
        {
            choice = row (polyAftertouchRow);
            v = (float) d2 / 127.0f;
        }
        else if (k == 0x90 && d2 != 0 && row (noteOnRow) > 0)
        {
            choice = row (noteOnRow);
            v = (float) d1 / 127.0f;
        }
        else if ((k == 0x80 || (k == 0x90 && d2 == 0)) && row (noteOffRow) > 0)
        {
            // A note-on with velocity 0 counts as a note-off, as MIDI defines it, so blocking Note
            // On alone still lets it end notes.
            choice = row (noteOffRow);
            v = (float) d1 / 127.0f;
        }
        else if ((k == 0x80 || k == 0x90) && row (notesRow) > 0)
        {
            // Reached when the more specific note row is set to pass, so blocking Notes stops
            // notes even then. The value carried is the note number, not the velocity.
            choice = row (notesRow);
            v = (float) d1 / 127.0f;
        }
        else if (k == 0xc0 && row (programChangeRow) > 0)
        {
            choice = row (programChangeRow);
            v = (float) d1 / 127.0f;
        }

        if (choice <= pass)
            output.addEvent (data, size, position);
        else if (choice < blocked)
            convert (data, size, choice, v, position);
    }

    // The swap hands over the result without copying events; the input's storage becomes the work
    // buffer of the next block.
    midi.swapWith (output);
}

//==============================================================================
void MidiFilterProcessor::writeState (juce::XmlElement& xml) const
{
    for (int i = 0; i < numRows; ++i)
        xml.setAttribute ("param_" + juce::String (i), rows[(size_t) i].load());
}

void MidiFilterProcessor::readState (const juce::XmlElement& xml)
{
    for (int i = 0; i < numRows; ++i)
    {
        // A missing attribute counts as pass, so restoring an incomplete state resets the rows it
        // does not mention instead of leaving their earlier choices.
        const int choice = normalisedChoice (xml.getIntAttribute ("param_" + juce::String (i), pass));
        rows[(size_t) i].store (choice);

        if (auto* p = getParameters()[i])
            p->sendValueChangedMessageToListeners (choiceToValue (choice));
    }
}

void MidiFilterProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    InternalBlockProcessor::setStateInformation (data, sizeInBytes);
    // readState does not refresh the editor itself, so one refresh follows here after the base
    // class has handled the data.
    refreshEditor();
}
