/*
 * Passes each report to the one installed Recorder, found through an atomic pointer shared by the
 * whole process. A Recorder's constructor puts itself there and its destructor takes itself out;
 * in between, created(), deleted() and note() go through report() to add(), which appends under
 * the recorder's spin lock.
 */
#include "base/LifecycleTrace.h"

std::atomic<LifecycleTrace::Recorder*> LifecycleTrace::activeRecorder { nullptr };

juce::String LifecycleTrace::Event::toString() const
{
    switch (kind)
    {
        case Kind::created: return "+" + name;
        case Kind::deleted: return "-" + name;
        case Kind::note:    break;
    }
    return "=" + name;
}

void LifecycleTrace::created (const char* serviceName) noexcept { report (Kind::created, serviceName); }
void LifecycleTrace::deleted (const char* serviceName) noexcept { report (Kind::deleted, serviceName); }
void LifecycleTrace::note (const char* text) noexcept           { report (Kind::note, text); }

bool LifecycleTrace::isRecording() noexcept
{
    return activeRecorder.load (std::memory_order_acquire) != nullptr;
}

void LifecycleTrace::report (Kind kind, const char* text) noexcept
{
    if (auto* recorder = activeRecorder.load (std::memory_order_acquire))
    {
        // Building the string or growing the list can throw, and an exception leaving this
        // noexcept function would end the process.
        try
        {
            recorder->add (kind, text);
        }
        catch (...)
        {
            // A trace must never take a constructor or destructor down with it.
        }
    }
}

LifecycleTrace::Recorder::Recorder()
{
    Recorder* expected = nullptr;
    const bool installed = activeRecorder.compare_exchange_strong (expected, this);
    jassertquiet (installed); // only one recorder at a time
}

LifecycleTrace::Recorder::~Recorder()
{
    // Only the installed recorder clears the pointer: one refused because another was active
    // leaves that other one recording.
    Recorder* expected = this;
    activeRecorder.compare_exchange_strong (expected, nullptr);
}

void LifecycleTrace::Recorder::add (Kind kind, const char* text)
{
    // Built before the lock is taken, so that its allocation does not keep other threads spinning.
    Event e { kind, juce::String (juce::CharPointer_UTF8 (text)) };
    const juce::SpinLock::ScopedLockType sl (lock);
    events.push_back (std::move (e));
}

std::vector<LifecycleTrace::Event> LifecycleTrace::Recorder::getEvents() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return events;
}

juce::StringArray LifecycleTrace::Recorder::getLines() const
{
    juce::StringArray lines;
    for (auto& e : getEvents())
        lines.add (e.toString());
    return lines;
}

void LifecycleTrace::Recorder::clear()
{
    const juce::SpinLock::ScopedLockType sl (lock);
    events.clear();
}
