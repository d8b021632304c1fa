/*
 * Keeps script parameter declarations in a fixed array of slots that can be read while they are
 * being replaced. A writer swaps a slot's atomic pointer under writeLock and passes the old
 * declaration to retire; reclaim frees the retired ones once no ReadSection is open. Readers that
 * use a declaration go through read, which counts them in before the pointer is loaded. numSlots
 * decides which slots are visible, so it rises after new slots are emptied and drops to zero
 * before the slots are deleted.
 */
#include "internalplugins/ScriptletProcessorParameterManager.h"

ScriptletProcessorParameterManager::ScriptletProcessorParameterManager() = default;

ScriptletProcessorParameterManager::~ScriptletProcessorParameterManager()
{
    // Deletes the current declarations directly, without looking at the reader count, so no thread
    // may still be reading. The retired ones are freed by their own unique_ptrs.
    for (auto& slot : slots)
        delete slot.declaration.exchange (nullptr);
}

// The result may be dereferenced only inside a ReadSection. The plain getters below call this
// without one because they only compare the pointer with null.
const ScriptletProcessorParameter* ScriptletProcessorParameterManager::declarationAt (int index) const noexcept
{
    const auto* slot = slotAt (index);
    return slot != nullptr ? slot->declaration.load() : nullptr;
}

// The array never moves, so the returned pointer stays valid for the manager's lifetime, even if
// the list is emptied right afterwards.
ScriptletProcessorParameterManager::Slot* ScriptletProcessorParameterManager::slotAt (int index) noexcept
{
    return juce::isPositiveAndBelow (index, numSlots.load()) ? &slots[(size_t) index] : nullptr;
}

const ScriptletProcessorParameterManager::Slot* ScriptletProcessorParameterManager::slotAt (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numSlots.load()) ? &slots[(size_t) index] : nullptr;
}

// Takes ownership of a declaration that has already been swapped out of its slot; null is accepted
// for a slot that was empty. Called with writeLock held, which also guards the retired list.
void ScriptletProcessorParameterManager::retire (const ScriptletProcessorParameter* declaration)
{
    if (declaration != nullptr)
        retired.emplace_back (declaration);

    reclaim();
}

// If a reader is active the list simply stays as it is, and the next retire tries again. Nothing
// here waits, so a writer is never held up by a reader.
void ScriptletProcessorParameterManager::reclaim()
{
    // A reader that entered after the pointer was replaced sees the new one; one that
    // entered before still counts, so nothing is freed while it reads.
    if (readers.load() == 0)
        retired.clear();
}

//==============================================================================
bool ScriptletProcessorParameterManager::clearParameterSlot (int index)
{
    // Recursive, because setDeclaration calls this function while already holding the lock.
    const std::lock_guard<std::recursive_mutex> w (writeLock);
    if (! juce::isPositiveAndBelow (index, maxSlots))
        return false;

    // The new slots are empty before the count makes them visible.
    for (int i = numSlots.load(); i <= index; ++i)
    {
        // With 3 slots and index 5, this empties slots 3, 4 and 5 and the count then becomes 6.
        // Slots left over from before deleteAllParameters still hold old values and callbacks,
        // which is why every field is reset.
        auto& slot = slots[(size_t) i];
        retire (slot.declaration.exchange (nullptr));
        slot.value = 0.0;
        slot.previous = 0.0;
        slot.callbackAddress = -1;
        slot.callbackIndex = -1;
        slot.firstIndex = -1;
    }

    if (index >= numSlots.load())
        numSlots = index + 1;

    // For a slot that was already visible, value and previous value are left alone here;
    // setDeclaration zeroes them. Their getters return 0 while the slot has no declaration.
    auto& slot = slots[(size_t) index];
    retire (slot.declaration.exchange (nullptr));
    slot.callbackAddress = -1;
    slot.callbackIndex = -1;
    slot.firstIndex = -1;
    setOverrideText (index, {});
    return true;
}

void ScriptletProcessorParameterManager::setDeclaration (int index, std::unique_ptr<ScriptletProcessorParameter> declaration)
{
    const std::lock_guard<std::recursive_mutex> w (writeLock);
    // For a bad index the unique_ptr still owns the declaration and deletes it on return.
    if (! clearParameterSlot (index))
        return;

    auto& slot = slots[(size_t) index];
    slot.value = 0.0;
    slot.previous = 0.0;
    // Stored last, so a reader that finds the new declaration also finds the zeroed values and no
    // old callback.
    slot.declaration = declaration.release();
}

void ScriptletProcessorParameterManager::replaceDeclaration (int index, std::unique_ptr<ScriptletProcessorParameter> declaration)
{
    const std::lock_guard<std::recursive_mutex> w (writeLock);
    // An empty slot stays empty, and the declaration passed in is deleted when the function
    // returns.
    if (auto* slot = slotAt (index))
        if (slot->declaration.load() != nullptr)
            retire (slot->declaration.exchange (declaration.release()));
}

void ScriptletProcessorParameterManager::deleteAllParameters()
{
    const std::lock_guard<std::recursive_mutex> w (writeLock);
    // Hiding all slots first makes slotAt refuse every index while the declarations are being
    // taken out.
    const auto count = numSlots.exchange (0);

    for (int i = 0; i < count; ++i)
        retire (slots[(size_t) i].declaration.exchange (nullptr));

    // Taken inside writeLock, the same order as in clearParameterSlot. Code that reads or sets a
    // text takes no writeLock while holding this lock, so the two cannot deadlock.
    const std::lock_guard<std::mutex> l (textLock);

    for (auto& text : overrideTexts)
        text = {};
}

void ScriptletProcessorParameterManager::setCallbackAddress (int index, int address) noexcept
{
    if (auto* slot = slotAt (index))
        slot->callbackAddress = address;
}

void ScriptletProcessorParameterManager::setCallbackIndex (int index, int callbackIndex) noexcept
{
    if (auto* slot = slotAt (index))
        slot->callbackIndex = callbackIndex;
}

void ScriptletProcessorParameterManager::setFirstIndex (int index, int firstIndex) noexcept
{
    if (auto* slot = slotAt (index))
        slot->firstIndex = firstIndex;
}

void ScriptletProcessorParameterManager::setOverrideText (int index, const juce::String& text)
{
    // Checked against the capacity, not the current count, so a text may be stored for a slot that
    // is not visible yet. setDeclaration clears the text again, so an override has to be set after
    // the declaration.
    if (! juce::isPositiveAndBelow (index, maxSlots))
        return;

    const std::lock_guard<std::mutex> l (textLock);
    overrideTexts[(size_t) index] = text;
}

//==============================================================================
juce::String ScriptletProcessorParameterManager::getParameterName (int index) const
{
    return read (index, [] (const ScriptletProcessorParameter* p) { return p != nullptr ? p->name : juce::String ("(noname)"); });
}

juce::String ScriptletProcessorParameterManager::getParameterAlias (int index) const
{
    return read (index, [] (const ScriptletProcessorParameter* p) { return p != nullptr ? p->alias : juce::String(); });
}

juce::String ScriptletProcessorParameterManager::getParameterText (int index) const
{
    return read (index, [this, index] (const ScriptletProcessorParameter* p)
    {
        if (p == nullptr)
            return juce::String();

        {
            // Held only for the check and the copy of the override; the value text below is
            // formatted without the lock.
            const std::lock_guard<std::mutex> l (textLock);
            const auto& text = overrideTexts[(size_t) index];

            if (text.isNotEmpty())
                return text;
        }

        return p->getValueText (slots[(size_t) index].value.load());
    });
}

bool ScriptletProcessorParameterManager::getKind (int index, ScriptletProcessorParameter::Kind& kind) const noexcept
{
    return read (index, [&kind] (const ScriptletProcessorParameter* p)
    {
        if (p == nullptr)
            return false;

        kind = p->kind;
        return true;
    });
}

double ScriptletProcessorParameterManager::getValue (int index) const noexcept
{
    // Should the slot be cleared between the check and the load, the read still lands in the fixed
    // array and returns the slot's last value.
    return declarationAt (index) != nullptr ? slots[(size_t) index].value.load() : 0.0;
}

double ScriptletProcessorParameterManager::getPreviousValue (int index) const noexcept
{
    return declarationAt (index) != nullptr ? slots[(size_t) index].previous.load() : 0.0;
}

int ScriptletProcessorParameterManager::getCallbackAddress (int index) const noexcept
{
    return declarationAt (index) != nullptr ? slots[(size_t) index].callbackAddress.load() : -1;
}

int ScriptletProcessorParameterManager::getCallbackIndex (int index) const noexcept
{
    return declarationAt (index) != nullptr ? slots[(size_t) index].callbackIndex.load() : -1;
}

bool ScriptletProcessorParameterManager::changeValue (int index, double x) noexcept
{
    return read (index, [this, index, x] (const ScriptletProcessorParameter* p)
    {
        if (p == nullptr)
            return false;

        const auto clamped = juce::jlimit (0.0, 1.0, x);
        auto& slot = slots[(size_t) index];
        const auto current = slot.value.load();

        // On a range 0..10 with current value 0.50, an x of 0.52 still means 5 and changes
        // nothing, so the stored value stays 0.50. An x of 0.56 means 6 and is stored.
        if (! p->valueDiffers (clamped, current))
            return false;

        // Saved before the new value is written, so a reader that sees the change can already read
        // the old value.
        slot.previous = current;
        slot.value = clamped;
        return true;
    });
}

bool ScriptletProcessorParameterManager::getDiscreteParameterValue (int index, const juce::String& text, double& normalised) const
{
    return read (index, [&] (const ScriptletProcessorParameter* p)
    {
        if (p == nullptr || p->kind != ScriptletProcessorParameter::Kind::discrete)
            return false;

        // A text that is not among the choices still returns true, with 0 as the value. When the
        // function returns false, normalised is left untouched.
        normalised = p->normalisedValueOfChoice (text);
        return true;
    });
}
