#pragma once

#include "plugins/KVPluginDescription.h"

#include <atomic>

/**
    The scanner the known plug-in list uses. It never loads a plug-in in this
    process: each file or identifier is handed to the scan program "vnplscn" beside
    the executable, which describes every plug-in type the file holds as a one-line
    DESCRIPTIONS document of PLUGIN elements and prints "vnplscn_true" on success.

    The program is started from an argument array (no shell; the plug-in path is one
    argument), with its standard output and error on one pipe, and is killed when the
    calling process dies. A silence watchdog, polling every 100 ms, kills it when it
    has written nothing for "pluginScannerTimeoutSec" seconds (read afresh on every
    call; 15 by default, long enough for a real plug-in to load); a total time cap of
    four times that (at least 10 seconds) and an output byte cap end a program that
    never stops writing. The program may also write its DESCRIPTIONS line into a temporary file
    ("temp_<random hex>.kvscn" in the temporary folder, created exclusively, mode 0600,
    no link followed), which is read only when the marker is missing from the output
    and is always removed before the call returns.

    The output is not trusted: the plug-in runs inside the program and may print
    anything. Only the program's own DESCRIPTIONS line is read, and of it only the
    descriptions of the file examined, at most maxDescriptionsPerFile.

    Threads: any (the scan thread, or the message thread for dropped files); each call
    has its own child process and temporary file and touches nothing shared except one
    read of the options store.
*/
class VantorPluginScanner : public juce::KnownPluginList::CustomScanner
{
public:
    /** The token passed as the scan program's first argument; the program refuses to
        scan without it. */
    static constexpr const char* accessToken = "kv7Qz2Lm";

    /** The word the scan program prints when it has described the file. */
    static constexpr const char* successMarker = "vnplscn_true";

    /** The file name of the scan program, beside the executable. */
    static constexpr const char* programName = "vnplscn";

    enum class Outcome
    {
        found,            ///< at least one description was appended
        nothingFound,     ///< the program ran but described nothing (crash, hang, refusal)
        cannotStart       ///< the program is missing or could not be started
    };

    VantorPluginScanner();
    ~VantorPluginScanner() override;

    /** The list's entry: examines the file and appends its descriptions; false when
        nothing was found or the program could not start. */
    bool findPluginTypesFor (juce::AudioPluginFormat& format,
                             juce::OwnedArray<juce::PluginDescription>& result,
                             const juce::String& fileOrIdentifier) override;

    /** Examines one file or identifier of the named format ("VST", "VST3" or
        "Internal") out of process and appends one full record (with the performer's
        settings as the program reported them, enabled) per plug-in type found. When
        nothing is found, whyNothingFound (if given) receives the reason in a sentence:
        a hang, a crash, a refusal. */
    Outcome examine (const juce::String& formatName, const juce::String& fileOrIdentifier,
                     juce::Array<KVPluginDescription>& result, juce::String* whyNothingFound = nullptr);

    /** Why a program that described nothing ended, for the failed list: a crash names
        its signal, an unusual exit code is given, and the last line the program or the
        plug-in printed is quoted. */
    static juce::String describeEnd (bool statusKnown, int waitStatus, const juce::StringArray& output);

    /** Reads the descriptions from the program's output (or from the temporary file's
        text); true when a DESCRIPTIONS line gave at least one record. */
    static bool parseOutputLines (const juce::StringArray& lines, juce::Array<KVPluginDescription>& result);

    /** The most plug-in types one file may bring into the list. The largest shell
        files a performer meets hold a few hundred; more than this is output the
        plug-in forged, and only the last ones reported are kept. */
    static constexpr int maxDescriptionsPerFile = 1000;

    /** The lines of the output that the scan program wrote itself: when the success
        marker is there, the last DESCRIPTIONS line before the last marker (whatever
        the plug-in printed while it was loaded comes before it); otherwise all lines. */
    static juce::StringArray selectProgramLines (const juce::StringArray& lines);

    /** Keeps only the descriptions of the file or identifier examined, in the format
        examined, each type once (the last one reported wins) and at most
        maxDescriptionsPerFile of them; returns how many were dropped. */
    static int keepOwnDescriptions (const juce::String& formatName, const juce::String& fileOrIdentifier,
                                    juce::Array<KVPluginDescription>& descriptions);

    /** The program run; the default is "vnplscn" beside the running executable. */
    void setProgram (const juce::File& program)                 { scanProgram = program; }
    const juce::File& getProgram() const noexcept               { return scanProgram; }

    /** The silence limit in seconds; negative (the default) reads the option. */
    void setSilenceLimitSeconds (int seconds)                   { silenceLimitOverride = seconds; }

    /** The total time one program may run, however much it writes; negative (the
        default) is four times the silence limit, at least 10 seconds. */
    void setTotalLimitMs (int ms)                               { totalLimitMs = ms; }

    /** The most output bytes read from one program before it is ended. */
    void setOutputLimitBytes (size_t bytes)                     { outputLimitBytes = bytes; }

    /** The folder the temporary files go to; the default is the system's. */
    void setTemporaryFolder (const juce::File& folder)          { temporaryFolder = folder; }

    /** The number of programs started by this scanner so far (any thread). */
    int getProgramsStarted() const noexcept                     { return programsStarted.load(); }

    /** Ends the program of a running examination at once (its outcome is "nothing
        found") and makes later examinations end at once too, until allowed again.
        Any thread. */
    void abortExaminations() noexcept                           { aborted = true; }
    void allowExaminations() noexcept                           { aborted = false; }

    /** The wait before the temporary file is read when the marker is missing. */
    void setFallbackWaitMs (int ms)                             { fallbackWaitMs = ms; }

private:
    int readSilenceLimitSeconds() const;

    juce::File scanProgram;
    juce::File temporaryFolder;
    int silenceLimitOverride = -1;
    int totalLimitMs = -1;
    size_t outputLimitBytes = 16 * 1024 * 1024;
    int fallbackWaitMs = 1000;
    std::atomic<int> programsStarted { 0 };
    std::atomic<bool> aborted { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorPluginScanner)
};
