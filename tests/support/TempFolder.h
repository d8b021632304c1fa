/*
 * Two scoped helpers for tests: one owns a folder on disk, the other takes over juce::Logger and
 * keeps the messages. Each undoes its effect in its destructor.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace kvtest
{

/** A new, empty folder under the system's temporary folder, deleted with its contents
    on destruction. */
class TempFolder
{
public:
    TempFolder()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("kvtest-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()), {}, false);
        folder.createDirectory();
    }

    ~TempFolder()   { folder.deleteRecursively(); }

    const juce::File& get() const noexcept   { return folder; }
    // Only builds the path; nothing is created on disk.
    juce::File operator/ (const juce::String& relative) const   { return folder.getChildFile (relative); }

private:
    juce::File folder;

    // A copy would delete the same folder when it ends, while the other still uses it.
    JUCE_DECLARE_NON_COPYABLE (TempFolder)
};

/** Collects what is written to juce::Logger while it exists. */
class CapturingLogger : public juce::Logger
{
public:
    CapturingLogger()  : previous (juce::Logger::getCurrentLogger())  { juce::Logger::setCurrentLogger (this); }
    // Puts back the logger found at construction, so nested instances must end in reverse order.
    ~CapturingLogger() override   { juce::Logger::setCurrentLogger (previous); }

    juce::StringArray getLines() const
    {
        // The copy is made under the lock, so contains can search it without holding up writers.
        const juce::ScopedLock sl (lock);
        return lines;
    }

    bool contains (const juce::String& text) const
    {
        for (auto& line : getLines())
            if (line.contains (text))
                return true;
        return false;
    }

protected:
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        lines.add (message);
    }

private:
    juce::Logger* previous;
    juce::CriticalSection lock;
    juce::StringArray lines;
};

} // namespace kvtest
