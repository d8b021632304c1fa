// Source files and includes: expansion order, line origins, include-once, missing and
// auto-loadable files, and includes refused outside the Scripts folder.
#include "CompilerTestSupport.h"
#include "PipeReleaser.h"
#include "TempFolder.h"

using namespace kvtest;

namespace
{
/** A fresh Scripts folder with files in it, removed afterwards. */
struct ScriptsFolder
{
    ScriptsFolder()
        : root (temp.get()),
          scripts (root.getChildFile ("Scripts"))
    {
        scripts.createDirectory();
        files.setScriptsFolder (scripts);
    }

    // Tests run in parallel processes: each takes a folder of its own.
    TempFolder temp;

    juce::File write (const juce::String& relativePath, const juce::String& text)
    {
        auto f = scripts.getChildFile (relativePath);
        f.getParentDirectory().createDirectory();
        f.replaceWithText (text);
        return f;
    }

    juce::String pathOf (const juce::String& relativePath) const
    {
        return scripts.getChildFile (relativePath).getFullPathName();
    }

    juce::File root, scripts;
    SourceFileManager files;
};
}

TEST (Includes, IncludedLinesStandBeforeTheDirectiveWithTheirOrigins)
{
    ScriptsFolder folder;
    folder.write ("lib.kvscript", "lib 1\nlib 2");

    ASSERT_TRUE (folder.files.processSource ("main 1\ninclude \"lib\"\nmain 3"));
    EXPECT_EQ (folder.files.getLines().joinIntoString ("|"), "main 1|lib 1|lib 2|include \"lib\"|main 3");

    const auto lib = folder.pathOf ("lib.kvscript");
    EXPECT_EQ (folder.files.getLineOrigins().joinIntoString ("|"),
               "Main<1|" + lib + "<1|" + lib + "<2|Main<2|Main<3");

    juce::String source;
    int line = 0;
    folder.files.getLineOrigin (2, source, line);
    EXPECT_EQ (source, lib);
    EXPECT_EQ (line, 1);

    folder.files.getLineOrigin (99, source, line);
    EXPECT_EQ (source, "Main") << "past the end: the last line";
    EXPECT_EQ (line, 2);
}

TEST (Includes, EachFileIsIncludedOnceAndCyclesEnd)
{
    ScriptsFolder folder;
    folder.write ("lib.kvscript", "L");
    folder.write ("a.kvscript", "include \"b\"\nA");
    folder.write ("b.kvscript", "include \"a\"\ninclude \"b.kvscript\"\nB");
    LogCapture log;

    folder.files.processSource ("include \"lib\"\ninclude \"lib.kvscript\"\ninclude \"a\"");
    EXPECT_EQ (folder.files.getLines().joinIntoString ("|"),
               "L|include \"lib\"|include \"lib.kvscript\"|include \"a\"|include \"b.kvscript\"|B|include \"b\"|A|include \"a\"");
    EXPECT_TRUE (log.getPosted().isEmpty()) << log.getPosted().joinIntoString ("\n");
}

TEST (Includes, DirectiveForms)
{
    const std::pair<const char*, bool> lines[] = {
        { "include \"x\"", true },
        { "   Include \"x\"   // the library", true },
        { "\tinclude   \"x\"", true },
        { "INCLUDE \"x\"", false },
        { "include 'x'", false },
        { "include \"x\" extra", false },
        { "// include \"x\"", false },
    };

    for (auto [line, isDirective] : lines)
        EXPECT_EQ (SourceFileManager::getIncludeName (line).has_value(), isDirective) << line;

    EXPECT_EQ (*SourceFileManager::getIncludeName ("Include \"dir/x y\" // c"), "dir/x y");
}

TEST (Includes, MissingFilesAreReportedAndTheCompileGoesOn)
{
    ScriptsFolder folder;
    LogCapture log;

    folder.files.processSource ("include \"missing\"\nvar a : Integer");
    ASSERT_EQ (log.getPosted().size(), 1);
    EXPECT_EQ (log.getPosted()[0], "Warning: missing include file: " + folder.pathOf ("missing.kvscript"));

    auto c = compileScript (ScriptOwnerKind::rackspace, "include \"missing\"\nvar a : Integer\n", &folder.files);
    EXPECT_TRUE (c.ok()) << c.result.message;
}

TEST (Includes, APipeIsReportedAndNeverOpened)
{
    // A pipe would hold the compiler in open() for good; a reader stuck on it is let go
    // (so a fault fails here rather than hanging) and counted.
    ScriptsFolder folder;
    PipeReleaser pipes;
    ASSERT_TRUE (pipes.make (folder.scripts.getChildFile ("pipe.kvscript")));
    LogCapture log;

    folder.files.processSource ("include \"pipe\"\nvar a : Integer");
    ASSERT_EQ (log.getPosted().size(), 1);
    EXPECT_EQ (log.getPosted()[0], "Error: include file not read: " + folder.pathOf ("pipe.kvscript")
                                       + ": This is not a regular file (a pipe, device or socket)");
    EXPECT_EQ (pipes.getReleases(), 0);
}

TEST (Includes, AutoLoadableScripts)
{
    ScriptsFolder folder;
    folder.files.setCurrentRigName ("  Stage Rig ");
    folder.write ("AutoLoad/Rigs/Stage Rig.kvscript", "var fromRig : Integer");

    {
        LogCapture log;
        folder.files.processSource ("include \"$rig$\"\ninclude \"$system$\"");
        EXPECT_EQ (folder.files.getLines()[0], "var fromRig : Integer");
        ASSERT_EQ (log.getPosted().size(), 1);
        EXPECT_EQ (log.getPosted()[0], "Information: autoloadable script not found: " + folder.pathOf ("AutoLoad/KVSystemScript.kvscript"));
    }

    {
        LogCapture log;
        folder.files.setAutoloadWarningsDisabled (true);
        folder.files.processSource ("include \"$system$\"");
        folder.files.setAutoloadWarningsDisabled (false);
        EXPECT_TRUE (log.getPosted().isEmpty());
    }

    {
        // The compile takes the option from its request.
        LogCapture log;
        CoreScriptHost host (ScriptOwnerKind::gigScript);
        auto request = host.makeRequest ("include \"$system$\"\nvar a : Integer\n");
        request.sourceFiles = &folder.files;
        request.autoloadWarningsDisabled = true;
        EXPECT_TRUE (KVScriptCompiler::compile (request).succeeded());
        EXPECT_TRUE (log.getPosted().isEmpty());

        request.autoloadWarningsDisabled = false;
        EXPECT_TRUE (KVScriptCompiler::compile (request).succeeded());
        EXPECT_EQ (log.getPosted().size(), 1);
    }

    folder.write ("AutoLoad/KVSystemScript.kvscript", "var fromSystem : Integer");
    folder.files.processSource ("include \"$system$\"");
    EXPECT_EQ (folder.files.getLines()[0], "var fromSystem : Integer");

    // A name that only begins with the marker is an ordinary file name.
    LogCapture log;
    folder.files.processSource ("include \"$system$x\"");
    EXPECT_TRUE (log.getPosted()[0].startsWith ("Warning: missing include file: ")) << log.getPosted()[0];
}

TEST (Includes, ErrorsInIncludedFilesNameTheFile)
{
    ScriptsFolder folder;
    folder.write ("sub/lib.kvscript", "var ok : Integer\nvar bad : Nothing\n");

    auto c = compileScript (ScriptOwnerKind::rackspace, "var a : Integer\ninclude \"sub/lib\"\nvar b : Integer\n", &folder.files);
    EXPECT_EQ (c.result.message, prefixOf (ScriptOwnerKind::rackspace) + "Semantic error in \"" + folder.pathOf ("sub/lib.kvscript")
                                   + "\": Line 2, Col 11: Type not found: Nothing");
    EXPECT_EQ (c.result.line, 2);

    // A line of the main text after the include is still named by its own number.
    auto after = compileScript (ScriptOwnerKind::rackspace, "include \"sub/lib\"\nvar x : Nothing\n", &folder.files);
    EXPECT_TRUE (after.result.message.contains ("Semantic error in \"" + folder.pathOf ("sub/lib.kvscript") + "\""));

    folder.write ("sub/lib.kvscript", "var ok : Integer\n");
    auto main = compileScript (ScriptOwnerKind::rackspace, "include \"sub/lib\"\nvar x : Nothing\n", &folder.files);
    EXPECT_EQ (main.result.message, prefixOf (ScriptOwnerKind::rackspace) + "Semantic error in \"Main\": Line 2, Col 9: Type not found: Nothing");
}

TEST (Includes, PathsOutsideTheScriptsFolderAreRefused)
{
    ScriptsFolder folder;
    auto outside = folder.root.getChildFile ("outside.kvscript");
    outside.replaceWithText ("var secret : Integer\n");
    ASSERT_TRUE (outside.createSymbolicLink (folder.scripts.getChildFile ("link.kvscript"), true));
    folder.write ("inner/ok.kvscript", "var fine : Integer\n");

    const std::pair<juce::String, juce::String> refused[] = {
        { "../outside", outside.getFullPathName() },
        { outside.getFullPathName(), outside.getFullPathName() },
        { "inner/../../outside", outside.getFullPathName() },
        { "link", outside.getFullPathName() },
    };

    for (auto& [name, path] : refused)
    {
        LogCapture log;
        auto c = compileScript (ScriptOwnerKind::gigScript, "var a : Integer\n  include \"" + name + "\"\n", &folder.files);
        EXPECT_EQ (c.result.status, CompileStatus::failed) << name;
        EXPECT_EQ (c.result.message, prefixOf (ScriptOwnerKind::gigScript) + "Semantic error in \"Main\": Line 2, Col 11: "
                                       "Include file is outside the Scripts folder: " + name) << name;
        EXPECT_EQ (c.result.line, 2);
        EXPECT_EQ (c.result.column, 11);
    }

    // Inside the folder, going up and down again is fine.
    auto c = compileScript (ScriptOwnerKind::gigScript, "include \"inner/../inner/ok\"\nvar b : Integer = fine\n", &folder.files);
    EXPECT_TRUE (c.ok()) << c.result.message;
}
