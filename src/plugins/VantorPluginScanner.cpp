/*
 * Examines a plug-in file in a separate program, so that a crash or hang while it loads hits that
 * program and not the caller. examine starts the child, collects its output under silence, total
 * and size limits, and turns the text into descriptions: selectProgramLines picks the line to
 * read, parseOutputLines reads it and keepOwnDescriptions drops what does not belong to the
 * requested file. A temporary file serves as a second source when the output lacks the success
 * marker. If nothing remains, the caller can get a reason, either the limit that was hit or the
 * text of describeEnd.
 */
#include "plugins/VantorPluginScanner.h"

#include "base/AppProperties.h"
#include "base/LifecycleTrace.h"
#include "base/OptionKeys.h"
#include "base/OptionReads.h"
#include "base/XmlFileReader.h"
#include "plugins/KnownPluginSettings.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    /** One temporary file of a call: created exclusively, removed when it goes. */
    struct ScanTemporaryFile
    {
        explicit ScanTemporaryFile (const juce::File& folder)
        {
            auto& random = juce::Random::getSystemRandom();
            // Tries up to 100 random names. Only a name that is already taken leads to another
            // attempt; any other error ends the search and leaves file empty, which means there is
            // no temporary file.
            for (int attempt = 0; attempt < 100; ++attempt)
            {
                const auto candidate = folder.getChildFile ("temp_" + juce::String::toHexString ((juce::uint32) random.nextInt())
                                                            + ".kvscn");
                // O_EXCL makes the call fail when the name exists, even as a link, so a file that
                // is already there is not opened or overwritten.
                const int fd = ::open (candidate.getFullPathName().toRawUTF8(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                if (fd < 0)
                {
                    if (errno == EEXIST)
                        continue;
                    return;
                }

                static const char start[] = "-start-\r\n";
                const bool written = ::write (fd, start, sizeof (start) - 1) == (ssize_t) (sizeof (start) - 1);
                ::close (fd);
                file = candidate;
                if (! written)
                    remove();
                return;
            }
        }

        ~ScanTemporaryFile()   { remove(); }

        void remove()
        {
            if (file != juce::File())
                ::unlink (file.getFullPathName().toRawUTF8());
            // Clearing the name makes a second call do nothing: examine removes the file early and
            // the destructor calls this again.
            file = juce::File();
        }

        /** The file's text (at most the byte cap), read without following a link. */
        juce::String read (size_t limit) const
        {
            const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                return {};

            juce::MemoryBlock data;
            char buffer[4096];
            for (;;)
            {
                const auto n = ::read (fd, buffer, sizeof (buffer));
                if (n < 0 && errno == EINTR)
                    continue;
                // A chunk that would pass the limit is dropped whole. With a limit of 10000 and
                // full chunks of 4096, two are kept (8192 bytes) and the third ends the reading.
                if (n <= 0 || data.getSize() + (size_t) n > limit)
                    break;
                data.append (buffer, (size_t) n);
            }
            ::close (fd);
            return juce::String::createStringFromData (data.getData(), (int) data.getSize());
        }

        juce::File file;
    };

    /** The scan program as a child process in a process group of its own. */
    struct ScanChild
    {
        ~ScanChild()
        {
            if (outputFd >= 0)
                ::close (outputFd);
            if (pid > 0)
            {
                // The kill has to come first, because reap waits without a time limit.
                killGroup();
                reap();
            }
        }

        /** False when the program could not be started (nothing runs then). */
        bool start (const juce::StringArray& arguments)
        {
            // The argument array is built before the fork, because the child may not allocate
            // memory between fork and exec. The pointers are taken once storage is complete;
            // adding a string later could move the others and leave them dangling.
            std::vector<std::string> storage;
            for (auto& a : arguments)
                storage.push_back (a.toStdString());
            std::vector<char*> argv;
            for (auto& s : storage)
                argv.push_back (s.data());
            argv.push_back (nullptr);

            // output carries what the program writes; status only reports a failed exec. O_CLOEXEC
            // closes the child's end of status when the exec succeeds, so the parent then reads an
            // end of file, and otherwise the error number.
            int output[2], status[2];
            if (::pipe2 (output, O_CLOEXEC) != 0)
                return false;
            if (::pipe2 (status, O_CLOEXEC) != 0)
            {
                ::close (output[0]); ::close (output[1]);
                return false;
            }

            const pid_t parent = ::getpid();
            pid = ::fork();
            if (pid < 0)
            {
                ::close (output[0]); ::close (output[1]); ::close (status[0]); ::close (status[1]);
                pid = -1;
                return false;
            }

            if (pid == 0)
            {
                // Only async-signal-safe calls from here on.
                ::prctl (PR_SET_PDEATHSIG, SIGKILL);
                // If the parent ended before prctl took effect, no death signal would come any
                // more. The child then has another parent and leaves by itself.
                if (::getppid() != parent)
                    ::_exit (127);
                ::setpgid (0, 0);
                ::dup2 (output[1], 1);
                ::dup2 (output[1], 2);
                // Standard input becomes empty, so the program cannot read the caller's. Copies
                // made by dup2 do not inherit O_CLOEXEC, so 0, 1 and 2 stay open across the exec
                // while the pipe's own descriptors close.
                const int devNull = ::open ("/dev/null", O_RDONLY);
                if (devNull >= 0)
                    ::dup2 (devNull, 0);
                ::execv (argv[0], argv.data());
                const int error = errno;
                [[maybe_unused]] auto ignored = ::write (status[1], &error, sizeof (error));
                ::_exit (127);
            }

            ::setpgid (pid, pid);   // also from here, so that the group exists before any kill
            ::close (output[1]);
            ::close (status[1]);
            // The parent's write ends have to be closed by now: with one still open, reading would
            // never reach the end of the output or of the status.
            outputFd = output[0];

            int error = 0;
            ssize_t n;
            // Waits until the exec has happened (n is 0) or failed (n is the size of an int), so
            // start does not return true for a program that could not be run.
            do { n = ::read (status[0], &error, sizeof (error)); } while (n < 0 && errno == EINTR);
            ::close (status[0]);

            if (n > 0)
            {
                reap();
                return false;
            }
            return true;
        }

        void killGroup()
        {
            // A negative number addresses the whole process group. The check matters because pid
            // is -1 once the child is reaped, and kill with -1 would signal every process the user
            // may signal.
            if (pid > 0)
            {
                ::kill (-pid, SIGKILL);
                ::kill (pid, SIGKILL);
            }
        }

        /** True when the program has ended (it is reaped then). */
        bool hasEnded()
        {
            if (pid <= 0)
                return true;
            int status = 0;
            const auto r = ::waitpid (pid, &status, WNOHANG);
            // ECHILD means there is no child left to wait for. That counts as ended, but the
            // status stays unknown.
            if (r == pid || (r < 0 && errno == ECHILD))
            {
                if (r == pid)
                    endStatus = status, statusKnown = true;
                pid = -1;
                return true;
            }
            return false;
        }

        void reap()
        {
            if (pid <= 0)
                return;
            int status = 0;
            pid_t r;
            while ((r = ::waitpid (pid, &status, 0)) < 0 && errno == EINTR) {}
            if (r == pid)
                endStatus = status, statusKnown = true;
            pid = -1;
        }

        pid_t pid = -1;
        int outputFd = -1;
        int endStatus = 0;          // as waitpid reported it, once statusKnown
        bool statusKnown = false;
    };
}

//==============================================================================
VantorPluginScanner::VantorPluginScanner()
    : scanProgram (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (programName)),
      temporaryFolder (juce::File::getSpecialLocation (juce::File::tempDirectory))
{
    LifecycleTrace::created ("VantorPluginScanner");
}

VantorPluginScanner::~VantorPluginScanner()  { LifecycleTrace::deleted ("VantorPluginScanner"); }

// The limit in seconds: an override of 0 or more wins, then the stored option, raised to at least
// 0, and 15 when there is no properties file.
int VantorPluginScanner::readSilenceLimitSeconds() const
{
    if (silenceLimitOverride >= 0)
        return silenceLimitOverride;
    if (auto* store = AppProperties::getInstanceIfCreated())
        if (auto* file = store->getPropertiesFile())
            return juce::jmax (0, OptionKeys::readInt (*file, OptionKeys::pluginScannerTimeoutSec));
    return 15;
}

bool VantorPluginScanner::findPluginTypesFor (juce::AudioPluginFormat& format,
                                              juce::OwnedArray<juce::PluginDescription>& result,
                                              const juce::String& fileOrIdentifier)
{
    juce::Array<KVPluginDescription> found;
    // A program that cannot be started and a file without plug-ins both give false here; callers
    // who need the difference use examine.
    if (examine (format.getName(), fileOrIdentifier, found) != Outcome::found)
        return false;

    // A new description replaces the old one whole, the performer's settings with it.
    for (auto& record : found)
    {
        KnownPluginSettings::getInstance().setSettings (record);
        // result takes plain juce::PluginDescription objects, which lack what KVPluginDescription
        // adds, so the full record goes to setSettings first.
        result.add (new juce::PluginDescription (record));
    }
    return true;
}

VantorPluginScanner::Outcome VantorPluginScanner::examine (const juce::String& formatName,
                                                           const juce::String& fileOrIdentifier,
                                                           juce::Array<KVPluginDescription>& result,
                                                           juce::String* whyNothingFound)
{
    const auto because = [whyNothingFound] (const juce::String& reason)
    {
        if (whyNothingFound != nullptr)
            *whyNothingFound = reason;
    };

    // cannotStart comes without a reason text; whyNothingFound is written only together with
    // nothingFound.
    if (! scanProgram.existsAsFile() || ! scanProgram.hasReadAccess())
        return Outcome::cannotStart;
    if (aborted)
    {
        because ("The scan was stopped before the file was examined.");
        return Outcome::nothingFound;
    }

    ScanTemporaryFile temporary (temporaryFolder);
    const auto silenceLimitMs = (juce::int64) readSilenceLimitSeconds() * 1000;
    // Four times the silence limit, but at least 10 s: 15 s of silence allow 60 s in total, while
    // 2 s would give 8 s and are raised to 10 s.
    const auto totalLimitMs = this->totalLimitMs >= 0 ? (juce::int64) this->totalLimitMs
                                                      : juce::jmax ((juce::int64) 10000, silenceLimitMs * 4);

    ScanChild child;
    if (! child.start ({ scanProgram.getFullPathName(), accessToken, formatName,
                         temporary.file.getFullPathName(), fileOrIdentifier }))
        return Outcome::cannotStart;

    ++programsStarted;

    // Read until the program closes its output; the silence limit starts afresh after
    // every chunk. Killing the group closes the pipe of any program it started too.
    juce::MemoryBlock output;
    const auto startTime = juce::Time::getMillisecondCounterHiRes();
    auto lastOutput = startTime;
    bool killed = false;
    juce::String killedBecause;
    const auto silenceText = "The plug-in did not answer for " + juce::String (silenceLimitMs / 1000) + " s and was stopped (it hangs while it loads).";
    const auto totalText = "The plug-in was still loading after " + juce::String (totalLimitMs / 1000) + " s and was stopped.";
    char buffer[4096];

    for (;;)
    {
        // Waits at most 100 ms, so that aborted and the limits are looked at about ten times a
        // second even when the program writes nothing.
        pollfd p { child.outputFd, POLLIN, 0 };
        const int ready = ::poll (&p, 1, 100);
        if (ready < 0 && errno != EINTR)
            break;

        if (ready > 0)
        {
            const auto n = ::read (child.outputFd, buffer, sizeof (buffer));
            // Reading 0 bytes means that all write ends are closed, which is the normal way out of
            // the loop.
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                break;
            if (n > 0)
            {
                // Checked before appending, so output never grows past the limit; the chunk that
                // would pass it is lost.
                if (output.getSize() + (size_t) n > outputLimitBytes)
                {
                    child.killGroup();
                    killed = true;
                    killedBecause = "The plug-in wrote more than " + juce::File::descriptionOfSizeInBytes ((juce::int64) outputLimitBytes)
                                    + " while it loaded and was stopped.";
                    break;
                }
                output.append (buffer, (size_t) n);
                lastOutput = juce::Time::getMillisecondCounterHiRes();
            }
        }

        // The silence limit is looked at when a poll ended without output.
        const auto now = juce::Time::getMillisecondCounterHiRes();
        // The total limit also applies while output keeps coming, so a plug-in that writes without
        // pause is stopped too.
        if ((ready == 0 && now - lastOutput >= (double) silenceLimitMs)
             || now - startTime >= (double) totalLimitMs || aborted)
        {
            killedBecause = aborted ? juce::String ("The scan was stopped while the file was examined.")
                          : now - startTime >= (double) totalLimitMs ? totalText : silenceText;
            child.killGroup();
            killed = true;
            break;
        }
    }

    // A program that closed its output may still be running: it gets the same limits.
    while (! killed && ! child.hasEnded())
    {
        juce::Thread::sleep (10);
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (now - lastOutput >= (double) silenceLimitMs || now - startTime >= (double) totalLimitMs || aborted)
        {
            killedBecause = aborted ? juce::String ("The scan was stopped while the file was examined.")
                          : now - startTime >= (double) totalLimitMs ? totalText : silenceText;
            child.killGroup();
            killed = true;
        }
    }

    ::close (child.outputFd);
    // Keeps the destructor from closing the number again, when it might already belong to another
    // file.
    child.outputFd = -1;
    child.killGroup();   // nothing of the program's group outlives the call
    // After a kill this collects the child and its status; if hasEnded has already done so, it
    // returns at once.
    child.reap();

    // Output gathered before a kill is still evaluated, so a program that reported its plug-ins
    // and then hung can still end as found.
    const auto text = juce::String::createStringFromData (output.getData(), (int) output.getSize());
    auto lines = selectProgramLines (juce::StringArray::fromLines (text));

    // Without the marker the output does not count as complete, and the lines of the temporary
    // file replace it, even if that file holds nothing useful. text itself is kept, because
    // describeEnd quotes from it.
    if (temporary.file != juce::File() && ! text.contains (successMarker) && ! aborted)
    {
        if (fallbackWaitMs > 0)
            juce::Thread::sleep (fallbackWaitMs);
        lines = juce::StringArray::fromLines (temporary.read (outputLimitBytes));
    }
    temporary.remove();

    juce::Array<KVPluginDescription> described;
    parseOutputLines (lines, described);

    if (const auto dropped = keepOwnDescriptions (formatName, fileOrIdentifier, described); dropped > 0)
        juce::Logger::writeToLog ("Plug-in scan: " + juce::String (dropped) + " descriptions reported for "
                                  + fileOrIdentifier + " were not its own or over the limit of "
                                  + juce::String (maxDescriptionsPerFile) + " and were left out");

    // Also reached when descriptions were reported but none of them belonged to the requested
    // file.
    if (described.isEmpty())
    {
        // A program stopped by examine ends with SIGKILL, which describeEnd would call a crash, so
        // the reason noted at the kill goes first.
        if (killedBecause.isNotEmpty())
            because (killedBecause);
        else
            because (describeEnd (child.statusKnown, child.endStatus, juce::StringArray::fromLines (text)));
        return Outcome::nothingFound;
    }

    // Adds to what the caller's array already holds; on the other outcomes the array is left as it
    // was.
    result.addArray (described);
    return Outcome::found;
}

juce::String VantorPluginScanner::describeEnd (bool statusKnown, int status, const juce::StringArray& output)
{
    // The last thing the plug-in or the program said, on one short line (the output is
    // the plug-in's and is shown as text only).
    juce::String said;
    for (int i = output.size(); --i >= 0;)
    {
        const auto line = output[i].trim();
        if (line.isNotEmpty() && ! line.startsWithIgnoreCase ("<?xml") && line != successMarker)
        {
            said = line.removeCharacters ("\r\t").substring (0, 160);
            break;
        }
    }
    const auto withSaid = [&said] (juce::String text)
    {
        return said.isEmpty() ? text : text + " Last output: \"" + said + "\"";
    };

    // A segmentation fault, signal 11 on Linux, gives "signal 11, Segmentation fault" in the
    // sentence.
    if (statusKnown && WIFSIGNALED (status))
    {
        const int signal = WTERMSIG (status);
        const char* name = ::strsignal (signal);
        return withSaid ("The plug-in crashed while it was loaded (signal " + juce::String (signal)
                         + (name != nullptr ? ", " + juce::String (name) : juce::String()) + ").");
    }

    // Codes 0 and 1 and an unknown status fall through to the general sentence below; a code of 3
    // is named as such.
    if (statusKnown && WIFEXITED (status) && WEXITSTATUS (status) != 0 && WEXITSTATUS (status) != 1)
        return withSaid ("The scan program ended with exit code " + juce::String (WEXITSTATUS (status)) + ".");

    return withSaid ("The file holds no plug-in that could be loaded.");
}

// Finds the last marker and returns the nearest XML line above it, because a plug-in can print
// lines of its own into the same output. From the lines "hello", an XML line, "noise" and the
// marker, only the XML line is returned. Without a marker all lines come back unchanged; a marker
// with no XML line above it gives an empty list.
juce::StringArray VantorPluginScanner::selectProgramLines (const juce::StringArray& lines)
{
    int marker = -1;
    for (int i = lines.size(); --i >= 0;)
    {
        if (lines[i].trim() == successMarker)
        {
            marker = i;
            break;
        }
    }

    if (marker < 0)
        return lines;

    for (int i = marker; --i >= 0;)
        if (lines[i].startsWithIgnoreCase ("<?xml"))
            return juce::StringArray (lines[i]);
    return {};
}

int VantorPluginScanner::keepOwnDescriptions (const juce::String& formatName, const juce::String& fileOrIdentifier,
                                              juce::Array<KVPluginDescription>& descriptions)
{
    const auto isOwn = [&] (const KVPluginDescription& d)
    {
        if (d.pluginFormatName != formatName)
            return false;
        // Identifiers that are not absolute paths have to match exactly as text; the comparison as
        // files below is for paths only.
        if (d.fileOrIdentifier == fileOrIdentifier)
            return true;
        // A bundle folder may be reported with or without its trailing separator.
        return juce::File::isAbsolutePath (fileOrIdentifier) && juce::File::isAbsolutePath (d.fileOrIdentifier)
                && juce::File (d.fileOrIdentifier) == juce::File (fileOrIdentifier);
    };

    // From the last reported backwards, so that a later report of a type wins.
    const int before = descriptions.size();
    juce::Array<KVPluginDescription> kept;
    // Holds the identifiers already kept. isOwn is asked before the insert, so a foreign
    // description cannot take the place of an own one. Reports A1, B, A2, where A1 and A2 are the
    // same type, are walked from the end: A2 and B are kept, A1 is skipped, and inserting at the
    // front restores the order B, A2. Above the limit, the earliest reports are the ones left out.
    std::set<juce::String> types;
    for (int i = descriptions.size(); --i >= 0 && kept.size() < maxDescriptionsPerFile;)
    {
        auto& d = descriptions.getReference (i);
        if (isOwn (d) && types.insert (d.createIdentifierString()).second)
            kept.insert (0, d);
    }

    descriptions.swapWith (kept);
    // descriptions has the kept entries by now, so the difference counts foreign, repeated and
    // surplus ones together.
    return before - descriptions.size();
}

// Reads each line as a document of its own, so an XML document spread over several lines is not
// understood. Lines that do not parse or have another root element are skipped without ending the
// loop.
bool VantorPluginScanner::parseOutputLines (const juce::StringArray& lines, juce::Array<KVPluginDescription>& result)
{
    bool found = false;
    for (auto& line : lines)
    {
        if (! line.startsWithIgnoreCase ("<?xml"))
            continue;

        const auto document = parseXmlText (line);
        if (document == nullptr || ! document->getTagName().equalsIgnoreCase ("DESCRIPTIONS"))
            continue;

        for (auto* child : document->getChildIterator())
        {
            // A fresh record for each element, so one that fails to load leaves nothing behind in
            // the next.
            KVPluginDescription record;
            if (record.loadFromXml (*child))
            {
                // Set after loading, so a plug-in just found starts enabled whatever its XML says.
                record.isEnabled = true;
                result.add (record);
            }
        }
        found = found || ! result.isEmpty();
    }
    return found;
}
