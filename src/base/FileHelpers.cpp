/*
 * Gathers independent helpers for files, text, plug-in probing and parameter state. The short
 * overloads fill in a default, the probe beside the executable or the log in the documents folder,
 * and hand over to the fuller ones, which do the work. Failures come back as return values: a
 * negative number, false or an empty string. The only state kept between calls is the mutex that
 * serialises log appends.
 */
#include "base/FileHelpers.h"

#include "base/PlatformFolders.h"
#include "base/ProcessLauncher.h"
#include "base/XmlFileReader.h"

#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace
{
// Relative paths are resolved against the current working directory, because juce::File expects an
// absolute path.
juce::File fileFromPath (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path)
                                             : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace

juce::File getArchitectureProbe()
{
    return PlatformFolders::getExecutableFolder().getChildFile ("kvarchprobe");
}

int getDllArchitecture (const juce::String& pluginFile, int timeoutMs)
{
    return getDllArchitecture (getArchitectureProbe(), pluginFile, timeoutMs);
}

int getDllArchitecture (const juce::File& probe, const juce::String& pluginFile, int timeoutMs)
{
    if (! probe.existsAsFile())
        return -2;

    const auto result = ProcessLauncher::run ({ probe.getFullPathName(), pluginFile }, timeoutMs, 4096);
    if (! result.started || result.timedOut)
        return -1;

    // The trim drops a line end after the answer, so "AMD64\n" still matches and gives 64. The
    // comparison is exact and case-sensitive; any other answer falls through to -1.
    const auto answer = result.output.trim();
    if (answer == "I386")
        return 32;
    if (answer == "IA64" || answer == "AMD64")
        return 64;
    return -1;
}

//==============================================================================
juce::File getScriptErrorLogFile()
{
    return PlatformFolders::getUserDocumentsFolder().getChildFile ("KVScriptErrors.log");
}

juce::String makeScriptErrorLogEntry (const juce::String& text, juce::Time when)
{
    const auto entry = when.toString (true, true, true, false) + ": " + text + "\n";
    // Existing CR LF pairs are folded to LF first, since replacing LF directly would turn "\r\n"
    // into "\r\r\n". The text "a\r\nb" ends up as "a\r\nb\r\n" after the time stamp.
    return entry.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

bool appendScriptErrorLog (const juce::String& text)
{
    return appendScriptErrorLog (getScriptErrorLogFile(), text);
}

bool appendScriptErrorLog (const juce::File& logFile, const juce::String& text)
{
    // Static, so threads of this process take turns whichever log file they name.
    static std::mutex logLock;
    const std::lock_guard<std::mutex> lock (logLock);

    logFile.getParentDirectory().createDirectory();

    const auto entry = makeScriptErrorLogEntry (text, juce::Time::getCurrentTime());
    const int fd = ::open (logFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;

    // One write with O_APPEND: the entry lands whole after whatever is there.
    const char* data = entry.toRawUTF8();
    const auto size = entry.getNumBytesAsUTF8();
    const auto written = ::write (fd, data, size);
    // A short write counts as a failure, and the flush to disk runs only after a full one.
    const bool ok = written == (ssize_t) size && ::fdatasync (fd) == 0;
    // close() stands first so that the descriptor is released even when the write or the flush
    // failed.
    return ::close (fd) == 0 && ok;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> createParameterListXml (const juce::AudioProcessor& processor)
{
    auto xml = std::make_unique<juce::XmlElement> ("plugin_parameter_list");
    const auto& parameters = processor.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
        xml->setAttribute ("P_" + juce::String (i), juce::String (parameters[i]->getValue()));

    return xml;
}

bool restoreParameterListXml (juce::AudioProcessor& processor, const juce::XmlElement& state)
{
    auto* list = state.getChildByName ("plugin_parameter_list");
    if (list == nullptr)
        return false;

    const auto& parameters = processor.getParameters();
    // Values are matched by position, not by parameter name: with P_0 and P_1 stored and three
    // parameters, the third is set to 0. Surplus attributes are ignored.
    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost ((float) list->getDoubleAttribute ("P_" + juce::String (i), 0.0));

    return true;
}

//==============================================================================
bool loadTextFileIfExists (const juce::String& path, juce::String& contents)
{
    if (path.isEmpty())
        return false;

    // Only a regular file of sensible size: a pipe would block the caller for good.
    const auto file = fileFromPath (path);
    juce::String text;
    if (! file.existsAsFile() || ! readRegularTextFile (file, XmlReadLimits::maxTextFileBytes, text))
        return false;

    contents = text;
    return true;
}

juce::String decodeBase64Text (const juce::String& base64)
{
    juce::MemoryOutputStream bytes;
    // A failed decode may already have put some bytes in the stream; returning here discards them.
    if (! juce::Base64::convertFromBase64 (bytes, base64.trim()))
        return {};

    return juce::String::createStringFromData (bytes.getData(), (int) bytes.getDataSize());
}

juce::String withTrailingBackslash (juce::String path)
{
    const auto separator = juce::File::getSeparatorString();
    if (path.isNotEmpty() && ! path.endsWith (separator))
        path << separator;
    return path;
}
