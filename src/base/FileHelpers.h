#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Small file and text helpers shared by several subsystems.

    Threads: any, unless a function says otherwise.
*/

/** The architecture probe program beside the executable ("kvarchprobe"). */
juce::File getArchitectureProbe();

/** Asks the probe whether a plug-in file is a 32-bit or 64-bit library: 32 or 64, -1
    when the probe could not tell (or could not be run, or overran the time limit and
    was killed), -2 when there is no probe program. */
int getDllArchitecture (const juce::String& pluginFile, int timeoutMs = 10000);

/** The same with a probe program of the caller's choice. */
int getDllArchitecture (const juce::File& probe, const juce::String& pluginFile, int timeoutMs);

/** The script error log, "KVScriptErrors.log" directly in the user's documents folder. */
juce::File getScriptErrorLogFile();

/** Appends one entry (timestamp, ": ", the text, a line end; every line end written
    as CR LF, UTF-8) to the script error log; false when it could not be written. */
bool appendScriptErrorLog (const juce::String& text);

/** The same into a log file of the caller's choice. */
bool appendScriptErrorLog (const juce::File& logFile, const juce::String& text);

/** The entry appendScriptErrorLog writes for a text at a time. */
juce::String makeScriptErrorLogEntry (const juce::String& text, juce::Time when);

/** A plugin_parameter_list element holding every parameter's value (0..1) as "P_" + index. */
std::unique_ptr<juce::XmlElement> createParameterListXml (const juce::AudioProcessor& processor);

/** Restores the parameters from the plugin_parameter_list child of state (a missing
    attribute sets 0); false, changing nothing, when state has no such child. */
bool restoreParameterListXml (juce::AudioProcessor& processor, const juce::XmlElement& state);

/** Reads a whole text file when the path names an existing regular file of at most
    XmlReadLimits::maxTextFileBytes (never a pipe or device); otherwise returns false
    and leaves contents alone. */
bool loadTextFileIfExists (const juce::String& path, juce::String& contents);

/** Decodes standard base-64 into text (UTF-16 or UTF-8 by byte order mark, else
    UTF-8); text that is not valid base-64 gives the empty string. */
juce::String decodeBase64Text (const juce::String& base64);

/** The path with the platform's separator appended, unless it is empty or already
    ends with one. */
juce::String withTrailingBackslash (juce::String path);
