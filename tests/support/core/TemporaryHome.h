#pragma once

#include <juce_core/juce_core.h>

namespace kvtest
{

/**
    Points HOME and the XDG folders of this process (and of the child processes it
    starts) at a new temporary folder, and removes that folder again on destruction.

    Layout inside the folder: home/ (HOME), home/.config (XDG_CONFIG_HOME),
    home/.local/share (XDG_DATA_HOME), home/.local/state (XDG_STATE_HOME),
    home/Documents (the documents folder), run/ (XDG_RUNTIME_DIR, mode 0700).
    Every test binary's main() makes one before anything else runs; tests that start
    the application as a child process make another for the child.
*/
class TemporaryHome
{
public:
    /** Creates the folder; with applyToThisProcess the environment of this process is
        changed for the object's lifetime (restored afterwards). */
    explicit TemporaryHome (bool applyToThisProcess = true);
    ~TemporaryHome();

    const juce::File& getRoot() const noexcept   { return root; }
    juce::File getHome() const                   { return root.getChildFile ("home"); }
    juce::File getOptionsFolder() const          { return getHome().getChildFile (".config/Korvane"); }
    juce::File getDocumentsFolder() const        { return getHome().getChildFile ("Documents"); }
    juce::File getLogFolder() const              { return getHome().getChildFile (".local/state/Korvane"); }
    juce::File getRuntimeFolder() const          { return root.getChildFile ("run"); }

    /** The variables to give a child process ("NAME=value" entries). */
    juce::StringPairArray getEnvironment() const;

private:
    juce::File root;
    bool applied;
    juce::StringPairArray previous;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};

} // namespace kvtest
