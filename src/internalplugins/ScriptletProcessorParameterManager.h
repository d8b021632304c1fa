#pragma once

#include "internalplugins/ScriptletProcessorParameter.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

/**
    The parameter slots of a scriptlet block: the slot number is the block's plug-in
    parameter index. A slot is empty or holds one declaration; the slot list only grows
    by declarations and restores, and a compile empties it.

    The capacity is fixed (maxSlots), so no thread ever reads a list being resized:
    each slot's declaration is an atomic pointer and its value, previous value and
    callback are atomics beside it. A declaration replaced or deleted is kept until no
    reader is inside a read (a count of readers taken without a lock), then freed by
    the message thread.

    Threads: declarations, clears and the override texts are written on the message
    thread (the thread that compiles); values are read and written on any thread (the
    audio thread too: no lock, no allocation); override texts are read under a lock
    the audio thread never takes.
*/
class ScriptletProcessorParameterManager
{
public:
    static constexpr int maxSlots = 128;

    ScriptletProcessorParameterManager();
    ~ScriptletProcessorParameterManager();

    //==============================================================================
    // Slots (message thread).

    /** Grows the slot list with empty slots to index + 1 slots, then empties the slot.
        False for an index outside 0..maxSlots - 1. */
    bool clearParameterSlot (int index);

    /** Puts the declaration into the slot (the list grows as needed), with value and
        previous value 0 and no callback. */
    void setDeclaration (int index, std::unique_ptr<ScriptletProcessorParameter> declaration);

    /** Replaces the declaration of a slot that holds one; value, previous value,
        callback and override text stay. */
    void replaceDeclaration (int index, std::unique_ptr<ScriptletProcessorParameter> declaration);

    /** Deletes every declaration and empties the slot list. */
    void deleteAllParameters();

    /** Stores the callback address and the number the script gave the parameter. */
    void setCallbackAddress (int index, int address) noexcept;
    void setCallbackIndex (int index, int callbackIndex) noexcept;
    void setFirstIndex (int index, int firstIndex) noexcept;

    /** The override text replaces the value text while it is not empty. */
    void setOverrideText (int index, const juce::String& text);

    //==============================================================================
    // Reading (any thread).

    /** The number of slots, empty ones included. */
    int getNumSlots() const noexcept                { return numSlots.load(); }

    /** The slot's name; "(noname)" for an empty slot or an index outside the list. */
    juce::String getParameterName (int index) const;

    /** The alias, empty when there is none. */
    juce::String getParameterAlias (int index) const;

    /** The override text when there is one, else the value text; empty for an empty
        slot or an index outside the list. */
    juce::String getParameterText (int index) const;

    /** The kind, or false for an empty slot or a bad index. */
    bool getKind (int index, ScriptletProcessorParameter::Kind& kind) const noexcept;

    /** The value, 0 for an empty slot or a bad index. */
    double getValue (int index) const noexcept;
    double getPreviousValue (int index) const noexcept;
    int getCallbackAddress (int index) const noexcept;
    int getCallbackIndex (int index) const noexcept;

    /** Runs f (declaration, slot index) while the declaration cannot be freed; the
        declaration is null for an empty slot or a bad index. Returns what f returns. */
    template <typename Function>
    auto read (int index, Function&& f) const
    {
        const ReadSection section (*this);
        return f (declarationAt (index));
    }

    /** Gives the slot the normalised value x (clamped into 0..1) when its declaration
        says it differs from the current value; true when it changed. The previous value
        becomes the old value. False for an empty slot or a bad index. */
    bool changeValue (int index, double x) noexcept;

    /** For a discrete parameter: the normalised value of the text; false for another
        kind, an empty slot or a bad index. */
    bool getDiscreteParameterValue (int index, const juce::String& text, double& normalised) const;

private:
    struct Slot
    {
        std::atomic<const ScriptletProcessorParameter*> declaration { nullptr };
        std::atomic<double> value { 0.0 }, previous { 0.0 };
        std::atomic<int> callbackAddress { -1 }, callbackIndex { -1 }, firstIndex { -1 };
    };

    struct ReadSection
    {
        explicit ReadSection (const ScriptletProcessorParameterManager& m) noexcept : manager (m)  { manager.readers.fetch_add (1); }
        ~ReadSection()                                                                              { manager.readers.fetch_sub (1); }
        const ScriptletProcessorParameterManager& manager;
    };

    const ScriptletProcessorParameter* declarationAt (int index) const noexcept;
    Slot* slotAt (int index) noexcept;
    const Slot* slotAt (int index) const noexcept;
    void retire (const ScriptletProcessorParameter* declaration);
    void reclaim();

    std::array<Slot, maxSlots> slots;
    std::atomic<int> numSlots { 0 };
    mutable std::atomic<int> readers { 0 };
    std::recursive_mutex writeLock;   // declarations change on the compiling thread, or on a script error's
    std::vector<std::unique_ptr<const ScriptletProcessorParameter>> retired;

    mutable std::mutex textLock;
    std::array<juce::String, maxSlots> overrideTexts;

    JUCE_DECLARE_NON_COPYABLE (ScriptletProcessorParameterManager)
};
