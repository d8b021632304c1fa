// The out-of-process scanner client against small scan programs written as shell
// scripts: each script stands for one way a real scan program behaves (describes,
// crashes, hangs, writes forever, writes only the temporary file ...).

#include "plugins/VantorPluginScanner.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// Builds one PLUGIN element. @FILE@ is a placeholder that the script's out function replaces with
// the path the program was given. The attributes use double quotes so that the scripts can wrap
// the text in single quotes.
juce::String pluginElement (const char* name, const char* uid, const char* extra = "")
{
    return juce::String ("<PLUGIN name=\"") + name + "\" format=\"VST\" category=\"Effect\" manufacturer=\"Kv\""
           " version=\"1.0\" file=\"@FILE@\" uid=\"" + uid + "\" numInputs=\"2\" numOutputs=\"2\" " + extra + "/>";
}

// Joins the elements into a document without any line break, because the scanner takes a
// description from a single line. The declaration and root can be changed to test other spellings.
juce::String descriptionsLine (juce::StringArray elements, const char* declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                               const char* root = "DESCRIPTIONS")
{
    return juce::String (declaration) + "<" + root + ">" + elements.joinIntoString ("") + "</" + root + ">";
}

// Each test installs a bash script as the scan program, runs it through examine() and checks the
// outcome and the records in found. The limits are short so that failing programs end quickly;
// tests that measure time set their own. The folder member must stay above temporaries, whose
// initialiser uses it.
struct ScannerClient : ::testing::Test
{
    kvtest::TempFolder folder;
    juce::File temporaries = folder / "tmp";
    VantorPluginScanner scanner;
    juce::Array<KVPluginDescription> found;

    void SetUp() override
    {
        temporaries.createDirectory();
        scanner.setTemporaryFolder (temporaries);
        scanner.setSilenceLimitSeconds (2);
        // How long the scanner waits before it reads the temporary file when the marker is
        // missing. Cases that print no marker pay this wait, so it is kept small.
        scanner.setFallbackWaitMs (50);
    }

    void TearDown() override
    {
        // Whatever the program did, no temporary file is left behind.
        EXPECT_EQ (0, temporaries.getNumberOfChildFiles (juce::File::findFilesAndDirectories + juce::File::ignoreHiddenFiles, "*"))
            << "temporary files left in " << temporaries.getFullPathName();
    }

    /** Installs a scan program running the shell text (with "$1".."$4" the arguments). */
    void program (const juce::String& body, const juce::String& name = "vnplscn")
    {
        const auto file = folder / name;
        // The opening lines check the call itself: a wrong access token or anything but four
        // arguments exits with 9, so no description is printed and the test fails. out prints its
        // text with @FILE@ replaced by $4. The line ends are forced to LF, since a CR would become
        // part of the interpreter's name.
        file.replaceWithText ("#!/bin/bash\n"
                              "[ \"$1\" = \"" + juce::String (VantorPluginScanner::accessToken) + "\" ] || exit 9\n"
                              "[ $# -eq 4 ] || { echo \"argument count $#\"; exit 9; }\n"
                              "F=\"$4\"\n"
                              "out() { printf '%s\\n' \"${1//@FILE@/$F}\"; }\n"
                              + body + "\n", false, false, "\n");
        // The script is started directly through its "#!" line, which needs the execute
        // permission.
        file.setExecutePermission (true);
        scanner.setProgram (file);
    }

    VantorPluginScanner::Outcome examine (const juce::String& path = "/plugins/Some.so")
    {
        // Tests call this several times, and each count must belong to the latest run alone.
        found.clear();
        return scanner.examine ("VST", path, found);
    }
};

using Outcome = VantorPluginScanner::Outcome;
}

TEST_F (ScannerClient, WhatTheProgramPrintsDecidesTheOutcome)
{
    // Carries isEnabled="0" on purpose: the loop below expects the record enabled all the same,
    // while useDelayedLoading="1" has to survive.
    const auto one = descriptionsLine ({ pluginElement ("One", "1", "isEnabled=\"0\" useDelayedLoading=\"1\"") });
    const auto two = descriptionsLine ({ pluginElement ("One", "1"), "<OTHER name=\"x\"/>", pluginElement ("Two", "2") });

    struct Case { const char* what; juce::String body; Outcome outcome; int records; };
    // A case is found when a complete description line comes before the vnplscn_true marker. With
    // the marker present the temporary file, $3, is not consulted, even if it holds a good
    // description. A document spread over several lines yields nothing, as no single line is
    // complete. In the CR LF case $(...) strips the LF that out adds, so printf can supply CR LF.
    const Case cases[] =
    {
        { "line and marker",              "echo 'noise from the plug-in'\nout '" + one + "'\necho vnplscn_true", Outcome::found, 1 },
        { "two plug-ins and another tag", "out '" + two + "'\necho vnplscn_true", Outcome::found, 2 },
        { "marker only, temp file ignored", "out '" + one + "' > \"$3\"\necho vnplscn_true", Outcome::nothingFound, 0 },
        { "capital declaration, small root",
          "out '" + descriptionsLine ({ pluginElement ("One", "1") }, "<?XML version=\"1.0\"?>", "descriptions") + "'\necho vnplscn_true",
          Outcome::found, 1 },
        { "document over several lines",
          "printf '<?xml version=\"1.0\"?>\\n<DESCRIPTIONS>\\n" + pluginElement ("One", "1").replace ("@FILE@", "x") + "\\n</DESCRIPTIONS>\\n'\necho vnplscn_true",
          Outcome::nothingFound, 0 },
        { "empty DESCRIPTIONS",           "out '" + descriptionsLine ({}) + "'\necho vnplscn_true", Outcome::nothingFound, 0 },
        { "another root element",         "out '" + descriptionsLine ({ pluginElement ("One", "1") }, "<?xml version=\"1.0\"?>", "LIST") + "'\necho vnplscn_true",
          Outcome::nothingFound, 0 },
        { "line that does not parse",     "echo '<?xml version=\"1.0\"?><DESCRIPTIONS><PLUGIN name='\necho vnplscn_true", Outcome::nothingFound, 0 },
        { "CR LF line ends",              "printf '%s\\r\\nvnplscn_true\\r\\n' \"$(out '" + one + "')\"", Outcome::found, 1 },
        { "refuses, prints nothing",      "exit 1", Outcome::nothingFound, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        program (c.body);
        EXPECT_EQ (c.outcome, examine());
        // Fatal, so that a wrong count stops here with the case named by the trace.
        ASSERT_EQ (c.records, found.size());
        for (auto& record : found)
        {
            EXPECT_TRUE (record.isEnabled);   // every described plug-in comes in enabled
            EXPECT_EQ (juce::String ("/plugins/Some.so"), record.fileOrIdentifier);
        }
    }

    // The last case in the table left found empty, so the first script is run again to look at its
    // record.
    program ("out '" + one + "'\necho vnplscn_true");
    examine();
    ASSERT_EQ (1, found.size());
    EXPECT_TRUE (found[0].useDelayedLoading);   // the program's value is kept
}

TEST_F (ScannerClient, TheTemporaryFileIsReadWhenTheMarkerIsMissing)
{
    const auto line = descriptionsLine ({ pluginElement ("One", "1") });

    // Written only into the file: found after the wait.
    program ("[ \"$(cat \"$3\")\" = $'-start-\\r' ] || exit 3\n"
             "out '" + line + "' > \"$3\"");
    // The script first checks that the scanner has put "-start-" and a CR into the temporary file,
    // and exits without a description if not. A found outcome therefore confirms that content too.
    // The check below allows 950 ms for a wait of 1000 ms, to leave room for timer rounding.
    scanner.setFallbackWaitMs (1000);
    const auto before = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (Outcome::found, examine());
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - before, 950.0);
    EXPECT_EQ (1, found.size());

    // A program that crashes after writing the file still describes the plug-in;
    // one that crashes before describes nothing.
    program ("out '" + line + "' > \"$3\"\nkill -SEGV $$");
    EXPECT_EQ (Outcome::found, examine());
    // The broken text goes to standard output and the temporary file keeps its starting content,
    // so neither source holds a description.
    program ("echo 'partial <?xml'\nkill -SEGV $$");
    EXPECT_EQ (Outcome::nothingFound, examine());

    // The temporary file is private to this user and not a link.
    program ("stat -c '%a %F' \"$3\" > \"" + (folder / "mode").getFullPathName() + "\"\necho vnplscn_true");
    // The outcome does not matter here, as the script's result is the mode file.
    examine();
    // stat does not follow links by default, so a link would be reported as one. An empty file
    // would read "regular empty file"; the starting content is what makes it "regular file".
    EXPECT_EQ (juce::String ("600 regular file"), (folder / "mode").loadFileAsString().trim());
}

TEST_F (ScannerClient, ASilentProgramIsKilledAndASteadyWriterIsNot)
{
    const auto line = descriptionsLine ({ pluginElement ("One", "1") });

    // Silent for longer than the limit (a program it started holds the pipe too).
    program ("echo started\nsleep 30\nout '" + line + "'\necho vnplscn_true");
    // The sleep started by the script inherits its output pipe. If only the shell were killed, the
    // pipe would stay open for up to 30 seconds; the upper bound of 5 seconds catches a reader
    // that waits for it.
    scanner.setSilenceLimitSeconds (1);
    auto before = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (Outcome::nothingFound, examine());
    auto elapsed = juce::Time::getMillisecondCounterHiRes() - before;
    EXPECT_GE (elapsed, 950.0);
    EXPECT_LT (elapsed, 5000.0);

    // Writing more often than the limit, for longer than the limit.
    scanner.setSilenceLimitSeconds (2);
    // Eight ticks 0.4 s apart take about 3.2 s, longer than the limit of 2 s, but no gap comes
    // near it. This shows that the limit counts from the last output and not from the start.
    program ("for i in 1 2 3 4 5 6 7 8; do echo tick; sleep 0.4; done\nout '" + line + "'\necho vnplscn_true");
    EXPECT_EQ (Outcome::found, examine());

    // A limit of 0 ends the program at the first poll after its last output.
    program ("echo started\nsleep 30");
    scanner.setSilenceLimitSeconds (0);
    before = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (Outcome::nothingFound, examine());
    elapsed = juce::Time::getMillisecondCounterHiRes() - before;
    EXPECT_LT (elapsed, 1500.0);
}

TEST_F (ScannerClient, AProgramThatNeverStopsWritingIsEnded)
{
    // Endless output is ended by the byte cap ...
    program ("yes 'endless output line'");
    // 1 << 20 is 1048576 bytes. The writer is never silent, so the silence limit cannot end it.
    scanner.setOutputLimitBytes (1 << 20);
    auto before = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (Outcome::nothingFound, examine());
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 10000.0);

    // ... and slow endless output by the total time cap, though it is never silent.
    program ("while true; do echo tick; sleep 0.1; done");
    // Five bytes every 0.1 s come to under 100 bytes in 1.5 s, far below the byte cap, and the
    // gaps are well within the 2 s silence limit. That leaves the total time as the limit that
    // ends this program.
    scanner.setTotalLimitMs (1500);
    before = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (Outcome::nothingFound, examine());
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - before;
    EXPECT_GE (elapsed, 1400.0);
    EXPECT_LT (elapsed, 5000.0);
}

TEST_F (ScannerClient, AProgramThatCannotStartIsToldApartFromAFailedPlugin)
{
    scanner.setProgram (folder / "missing/vnplscn");
    EXPECT_EQ (Outcome::cannotStart, examine());

    // Present but not executable.
    (folder / "plain").replaceWithText ("#!/bin/bash\necho vnplscn_true\n", false, false, "\n");
    scanner.setProgram (folder / "plain");
    EXPECT_EQ (Outcome::cannotStart, examine());

    // The list's entry reports nothing found for it.
    juce::VSTPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> result;
    // This interface returns a plain bool, so a program that cannot start looks the same here as a
    // file without plug-ins. Callers that need the difference use examine().
    EXPECT_FALSE (scanner.findPluginTypesFor (format, result, "/plugins/Some.so"));
    // Three attempts were made in this test and none started, so failed starts are not counted.
    EXPECT_EQ (0, scanner.getProgramsStarted());
}

TEST_F (ScannerClient, APathWithSpacesAndQuotesIsOneArgument)
{
    // The record's file is the fourth argument as the program received it.
    program ("out '" + descriptionsLine ({ pluginElement ("One", "1") }) + "'\necho vnplscn_true",
             "scan program with spaces");
    // Unquoted in a shell, this path would split at the spaces, end a command at the semicolon and
    // run the touch command.
    const juce::String path ("/plug ins/My \"Odd\" $(touch /tmp/kvpwned) ;Plug.so");
    // The double quotes become single ones because the script puts the path into a double-quoted
    // XML attribute, which a double quote would end early.
    EXPECT_EQ (Outcome::found, examine (path.replace ("\"", "'")));
    ASSERT_EQ (1, found.size());
    EXPECT_EQ (path.replace ("\"", "'"), found[0].fileOrIdentifier);
    // The file would exist if a shell had expanded the path on its way to the program.
    EXPECT_FALSE (juce::File ("/tmp/kvpwned").exists());
}

TEST_F (ScannerClient, OnlyTheProgramsOwnLineAndTheExaminedFilesDescriptionsAreKept)
{
    const auto own = pluginElement ("Own", "1");
    // The placeholder is filled in here with another path, so out leaves it alone and the record
    // names a file that was not examined.
    const auto foreign = juce::String (pluginElement ("Foreign", "2")).replace ("@FILE@", "/plugins/Other.so");
    const auto otherFormat = juce::String (pluginElement ("Vst3", "3")).replace ("format=\"VST\"", "format=\"VST3\"");
    // Names the examined file and format just as the real record does, so the filter cannot drop
    // it; only its position in the output can.
    const auto forgedOwn = pluginElement ("Forged", "4");
    const juce::String marker ("echo vnplscn_true\n");

    struct Case { const char* what; juce::String body; Outcome outcome; juce::StringArray names; };
    // The first and fifth cases together fix what is read: the description line before the last
    // marker. Earlier lines lose even with a marker of their own, and later ones are ignored.
    // Records in that line must then match the examined path and format.
    const Case cases[] =
    {
        // What the plug-in printed while it was loaded, fake marker and all, comes before
        // the program's own line and is not read.
        { "forged line and marker before the program's line",
          "out '" + descriptionsLine ({ foreign, forgedOwn }) + "'\n" + marker + "out '" + descriptionsLine ({ own }) + "'\n" + marker,
          Outcome::found, { "Own" } },
        { "other files and formats in the program's line",
          "out '" + descriptionsLine ({ foreign, own, otherFormat }) + "'\n" + marker, Outcome::found, { "Own" } },
        { "only other files: nothing found",
          "out '" + descriptionsLine ({ foreign }) + "'\n" + marker, Outcome::nothingFound, {} },
        { "a type reported twice counts once",
          "out '" + descriptionsLine ({ pluginElement ("Own", "1", "descriptiveName=\"Earlier\""), own }) + "'\n" + marker,
          Outcome::found, { "Own" } },
        { "noise after the marker is not read",
          "out '" + descriptionsLine ({ own }) + "'\n" + marker + "out '" + descriptionsLine ({ forgedOwn }) + "'",
          Outcome::found, { "Own" } },
        { "without the marker the temporary file is read, through the same filter",
          "out '" + descriptionsLine ({ foreign, own }) + "' > \"$3\"", Outcome::found, { "Own" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        program (c.body);
        EXPECT_EQ (c.outcome, examine());
        // Compared as a whole with the expected names, so an extra, missing or reordered record
        // fails the case.
        juce::StringArray names;
        for (auto& record : found)
        {
            names.add (record.name);
            EXPECT_EQ (juce::String ("/plugins/Some.so"), record.fileOrIdentifier);
            EXPECT_EQ (juce::String ("VST"), record.pluginFormatName);
        }
        EXPECT_EQ (c.names, names);
    }
}

TEST_F (ScannerClient, AFileReportingMoreTypesThanAnyRealOneIsCapped)
{
    // Thousands of types in the examined file: the last reported ones up to the cap.
    const int reported = VantorPluginScanner::maxDescriptionsPerFile + 500;
    // The printf calls leave out the line break until the closing tag, so thousands of records
    // still form one line. Each gets its own hexadecimal uid, i + 1, so that they are not merged
    // as repeats of one type.
    program ("printf '<?xml version=\"1.0\"?><DESCRIPTIONS>'\n"
             "for ((i = 0; i < " + juce::String (reported) + "; ++i)); do\n"
             "  printf '<PLUGIN name=\"T%d\" format=\"VST\" file=\"%s\" uid=\"%x\" numInputs=\"2\" numOutputs=\"2\"/>' $i \"$F\" $((i + 1))\n"
             "done\n"
             "printf '</DESCRIPTIONS>\\nvnplscn_true\\n'");
    EXPECT_EQ (Outcome::found, examine());
    ASSERT_EQ (VantorPluginScanner::maxDescriptionsPerFile, found.size());
    // The names run from T0 to T(cap + 499). Keeping the last ones up to the cap drops the first
    // 500, T0 to T499, so T500 comes first and the last one reported stays last.
    EXPECT_EQ (juce::String ("T500"), found.getFirst().name);
    EXPECT_EQ ("T" + juce::String (reported - 1), found.getLast().name);
}
