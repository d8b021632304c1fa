/*
 * Feeds command lines to Options::parse and checks the fields it fills, mostly from tables that
 * pair an input with its expected result. The gig files, folders and pipe are real ones in
 * temporary folders, because the parser's answer depends on what is on disk. One test turns parsed
 * options back into a command line and parses that again from another working directory, which is
 * state of the whole process and is put back at the end. The last test checks the rule for
 * instance names, both directly and on the names parse extracts.
 */
#include "app/NamedInstances.h"
#include "app/TheVantorApplication.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using Options = TheVantorApplication::CommandLineOptions;

TEST (CommandLine, InstanceGigFileAndSwitches)
{
    kvtest::TempFolder temp;
    const auto gig = temp / "my-show -nosave.gig"; // "-" and even "-nosave" inside a name are fine
    const auto other = temp / "other.gig";
    gig.replaceWithText ("<VANTOR/>");
    other.replaceWithText ("<VANTOR/>");
    // The name holds a space, so the path needs quotes to stay one argument.
    const auto gigArg = gig.getFullPathName().quoted();

    struct Case
    {
        juce::String commandLine;
        bool named;
        const char* instance;
        juce::String gigFile;
        bool noSave, firstTime;
    };

    // A switch counts only as a whole argument: "-firstTimer" leaves firstTime false, and the
    // "-nosave" inside the quoted gig name leaves noSave false.
    const Case cases[] = {
        { "", false, "settings", {}, false, false },
        { "-in=Stage", true, "Stage", {}, false, false },
        { "-in=Stage -firstTime", true, "Stage", {}, false, true },
        { "-in=Stage " + other.getFullPathName(), true, "Stage", {}, false, false },      // a named instance takes no gig file
        { "-nosave -in=Stage", false, "settings", {}, true, false },                    // "-in=" not at the start: default instance
        { "-firstTime", false, "settings", {}, false, true },                           // read, but without "-in=" it does nothing
        { "-nosave " + other.getFullPathName(), false, "settings", {}, true, false },  // a first argument with "-" is no gig path
        { other.getFullPathName() + " -nosave", false, "settings", other.getFullPathName(), true, false },
        { gigArg, false, "settings", gig.getFullPathName(), false, false },             // the whole-argument rule
        { gigArg + " -firstTimer", false, "settings", gig.getFullPathName(), false, false },
        { (temp / "missing.gig").getFullPathName(), false, "settings", {}, false, false },
        { temp.get().getFullPathName(), false, "settings", {}, false, false },          // a folder is no gig file
    };

    for (auto& c : cases)
    {
        const auto o = Options::parse (c.commandLine);
        EXPECT_EQ (o.namedInstance, c.named) << c.commandLine;
        EXPECT_EQ (o.instanceName, juce::String (c.instance)) << c.commandLine;
        EXPECT_EQ (o.startupGigFile, c.gigFile) << c.commandLine;
        EXPECT_EQ (o.noSave, c.noSave) << c.commandLine;
        EXPECT_EQ (o.firstTime, c.firstTime) << c.commandLine;
    }
}

TEST (CommandLine, AGigPathThatIsNoRegularFileIsKeptWithTheReason)
{
    kvtest::TempFolder temp;
    const auto fifo = temp / "pipe.gig";
    // Opening a pipe for reading blocks until a writer comes, and none does here, so the parser
    // has to judge the path by its file type or this test would hang.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // The strerror rows take their text from the C library, so they match its wording on the
    // machine at hand. The last row's file name has over 8000 characters ("long" 2000 times), far
    // beyond what Linux allows for a name, so the system reports ENAMETOOLONG rather than ENOENT.
    const std::pair<juce::String, juce::String> cases[] = {
        { (temp / "missing.gig").getFullPathName(), std::strerror (ENOENT) },
        { temp.get().getFullPathName(), "This is a folder, not a file" },
        { fifo.getFullPathName(), "This is not a regular file (a pipe, device or socket)" },
        { "/dev/zero", "This is not a regular file (a pipe, device or socket)" },
        { "/" + juce::String::repeatedString ("long", 2000) + ".gig", std::strerror (ENAMETOOLONG) },
    };

    for (auto& [path, reason] : cases)
    {
        const auto o = Options::parse (path);
        EXPECT_EQ (o.startupGigFile, juce::String()) << path;
        EXPECT_EQ (o.unopenableGigFile, path) << path;
        EXPECT_EQ (o.unopenableReason, reason) << path;
    }
}

TEST (CommandLine, ASecondStartHandsOverWhatItReadReadBackTheSameAnywhere)
{
    kvtest::TempFolder temp, elsewhere;
    (temp / "song.gig").replaceWithText ("<VANTOR/>");
    (temp / "Friday set.gig").replaceWithText ("<VANTOR/>");
    const auto previous = juce::File::getCurrentWorkingDirectory();
    // Relative names such as "song.gig" resolve against the working directory, so it must be set
    // before the first parse.
    temp.get().setAsCurrentWorkingDirectory();

    struct Case
    {
        // gigPath is the absolute path expected even where the file is missing; opens tells
        // whether it should also arrive in startupGigFile.
        juce::String commandLine, gigPath;
        bool opens, noSave;
    };

    // As a second start's shell gives them, run in the folder of the gigs.
    const Case cases[] = {
        { "song.gig", (temp / "song.gig").getFullPathName(), true, false },
        { "song.gig -nosave", (temp / "song.gig").getFullPathName(), true, true },
        { "\"Friday set.gig\" -nosave", (temp / "Friday set.gig").getFullPathName(), true, true },
        { (temp / "song.gig").getFullPathName() + " -nosave", (temp / "song.gig").getFullPathName(), true, true },
        { "nothere.gig -nosave", (temp / "nothere.gig").getFullPathName(), false, true },   // refused where it is read
        { "-nosave", {}, false, true },
        { "", {}, false, false },
    };

    // All cases are parsed and written out before the working directory changes; the second loop
    // pairs handedOver[i] with cases[i] by index.
    std::vector<juce::String> handedOver;
    for (auto& c : cases)
    {
        const auto read = Options::parse (c.commandLine);
        EXPECT_EQ (read.gigPath, c.gigPath) << c.commandLine;
        handedOver.push_back (read.toHandOverCommandLine());
    }

    // The running instance runs in another folder and reads each with the same parser.
    elsewhere.get().setAsCurrentWorkingDirectory();
    for (size_t i = 0; i < handedOver.size(); ++i)
    {
        const auto& c = cases[i];
        const auto received = Options::parse (handedOver[i]);
        SCOPED_TRACE ((c.commandLine + " -> " + handedOver[i]).toStdString());
        EXPECT_FALSE (received.namedInstance);
        EXPECT_EQ (received.gigPath, c.gigPath);
        EXPECT_EQ (received.startupGigFile, c.opens ? c.gigPath : juce::String());
        EXPECT_EQ (received.noSave, c.noSave);
        // A relative argument would now resolve against the other folder, so whatever gig is
        // handed over must be absolute; it is empty where no gig was given.
        EXPECT_TRUE (received.gigArgument.isEmpty() || juce::File::isAbsolutePath (received.gigArgument));
        // A missing gig is still handed over, so the receiving side finds the same reason itself.
        // For "nothere.gig -nosave" that is ENOENT.
        if (c.gigPath.isNotEmpty() && ! c.opens)
            EXPECT_EQ (received.unopenableReason, juce::String (std::strerror (ENOENT)));
    }

    // Later tests in this process would otherwise inherit the other folder. The checks above are
    // EXPECTs, which do not return, so this line is reached even when one fails.
    previous.setAsCurrentWorkingDirectory();
}

TEST (CommandLine, InstanceNamesAreCheckedBeforeUse)
{
    // Letters, digits, "_" and "-" pass, up to 25 characters: a to y is accepted, a to z with its
    // 26 is not. Spaces, dots, slashes and semicolons are refused, and so is the empty name.
    const std::pair<const char*, bool> names[] = { { "Stage", true }, { "Live_2-b", true }, { "abcdefghijklmnopqrstuvwxy", true },
                                                   { "abcdefghijklmnopqrstuvwxyz", false }, { "", false }, { "../../etc", false },
                                                   { "a b", false }, { "a.b", false }, { "x;rm", false }, { "a/b", false } };
    for (auto& n : names)
        EXPECT_EQ (isValidInstanceName (n.first), n.second) << n.first;

    // The default instance's own suffix, in any case, is no name for another instance.
    for (auto* name : { "settings", "Settings", "SETTINGS" })
        EXPECT_FALSE (isValidInstanceName (name)) << name;

    // Switches glued to the name, and names the shell quoted because of a space, are
    // read whole and refused, never shortened or taken for the default instance.
    for (auto* commandLine : { "-in=a-in=b", "\"-in=a b\"", "-in=settings", "-in=" })
    {
        // With "-in=" alone the name is empty, yet namedInstance is still true, so the start ends
        // in a refused name and not in the default instance.
        const auto o = Options::parse (commandLine);
        EXPECT_TRUE (o.namedInstance) << commandLine;
        EXPECT_FALSE (isValidInstanceName (o.instanceName)) << commandLine << " gave " << o.instanceName;
        // isNamedInstanceStart reads the raw command line by itself and has to agree with parse,
        // even when the name turns out to be invalid.
        EXPECT_TRUE (TheVantorApplication::isNamedInstanceStart (commandLine)) << commandLine;
    }

    EXPECT_FALSE (launchNewInstance ("../escape", false)) << "refused before anything is started";
    EXPECT_FALSE (deleteNamedInstance ("../Korvane.settings"));
    // "-in=" has to come first: parse takes it for a named instance only at the start of the
    // command line, as the "-nosave -in=Stage" case above shows.
    EXPECT_EQ (getNewInstanceArguments ("Stage", true), juce::StringArray ({ "-in=Stage", "-firstTime" }));
    EXPECT_EQ (getNewInstanceArguments ("Stage", false), juce::StringArray ({ "-in=Stage" }));
}
