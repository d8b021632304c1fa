#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

/**
    A process-wide record of which shared services were created and deleted, in order.

    Every service that Globals builds at start-up, and tears down at shut-down, reports
    from its constructor and destructor, under its class name:

    @code
    GigManager::GigManager()  { LifecycleTrace::created ("GigManager"); }
    GigManager::~GigManager() { LifecycleTrace::deleted ("GigManager"); }
    @endcode

    Start-up steps that are not objects of their own (opening the audio device, the
    MIDI ports) report with note(). When nobody records, a report costs one atomic load
    and nothing is built, so reporting from constructors and destructors is free in a
    normal run.

    A Recorder collects every report made between its construction and destruction.
    Tests use one to check the start-up and shut-down order; a class that replaces one
    of the minimal services must keep reporting under the same name so that the
    recorded order stays meaningful.

    Threads: reports may come from any thread (they are appended under a lock, only
    while a Recorder exists). Recorders are created and destroyed on one thread, one
    at a time.
*/
class LifecycleTrace
{
public:
    /** What happened. */
    enum class Kind
    {
        created,
        deleted,
        note
    };

    /** One recorded report. */
    struct Event
    {
        Kind kind;
        juce::String name;

        /** "+Name" for a creation, "-Name" for a deletion, "=text" for a note. */
        juce::String toString() const;
    };

    /** Reports that an object of the named service was constructed. */
    static void created (const char* serviceName) noexcept;

    /** Reports that an object of the named service was destroyed. */
    static void deleted (const char* serviceName) noexcept;

    /** Reports a start-up or shut-down step that is not an object of its own. */
    static void note (const char* text) noexcept;

    /** True while a Recorder listens. */
    static bool isRecording() noexcept;

    /** Collects every report made during its lifetime. */
    class Recorder
    {
    public:
        Recorder();
        ~Recorder();

        /** The reports so far, in order. */
        std::vector<Event> getEvents() const;

        /** The reports so far as lines ("+Globals", "-GigManager", "=audio device open"). */
        juce::StringArray getLines() const;

        /** Forgets what was recorded so far. */
        void clear();

    private:
        friend class LifecycleTrace;
        void add (Kind, const char*);

        mutable juce::SpinLock lock;
        std::vector<Event> events;

        JUCE_DECLARE_NON_COPYABLE (Recorder)
    };

private:
    static void report (Kind, const char*) noexcept;
    static std::atomic<Recorder*> activeRecorder;
};
