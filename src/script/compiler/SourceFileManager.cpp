/*
 * Expands a script recursively into one flat list of lines. processSource splits the main text and
 * calls expandIncludes, which calls resolveInclude for each directive, which in turn calls
 * expandIncludes on the file it read. lineOrigins grows by one entry for each line emitted, at any
 * depth, so its indexes match those of the finished list. The folder, rig name and warning option
 * must be set before processSource, and clear leaves them in place for the next run.
 */
#include "script/compiler/SourceFileManager.h"
#include "base/RegularExpressionManager.h"
#include "base/XmlFileReader.h"
#include "script/vm/ScriptRuntimeLog.h"

#include <filesystem>

namespace
{
    const RegularExpressionManager& includeDirective()
    {
        // Group 1 is the first letter, group 2 the name between the quotes, group 3 an optional
        // trailing comment. Built once, on first use.
        static const RegularExpressionManager pattern ("^\\s*(i|I)nclude\\s+\"(.*?)\"\\s*(//.*)?$");
        return pattern;
    }

    const juce::String scriptExtension (".kvscript");

    // The full path with "." and ".." resolved and every symbolic link of the part
    // that exists followed.
    juce::String canonicalPath (const juce::String& path)
    {
        std::error_code error;
        auto canonical = std::filesystem::weakly_canonical (std::filesystem::path (path.toStdString()), error);

        // The error_code overload reports failure here instead of throwing; the fallback makes the
        // path absolute but follows no links.
        if (error)
            return juce::File (path).getFullPathName();

        return juce::String (canonical.lexically_normal().string());
    }

    // Compares text only, so both paths must have gone through canonicalPath first.
    bool isInsideFolder (const juce::String& path, const juce::String& folder)
    {
        if (folder.isEmpty())
            return false;

        // The closing slash keeps "/u/Scripts2/a" from passing as part of "/u/Scripts".
        const auto prefix = folder.endsWithChar ('/') ? folder : folder + "/";
        return path == folder || path.startsWith (prefix);
    }
}

SourceFileManager::SourceFileManager() = default;
SourceFileManager::~SourceFileManager() = default;

juce::String SourceFileManager::makePragmaLine (const juce::String& text)
{
    return "Pragma! \"" + text + "\"\n";
}

// There is always one line more than there are line ends: "a\r\nb" gives "a" and "b", "a\n" gives
// "a" and an empty line, and an empty text gives one empty line.
juce::StringArray SourceFileManager::splitLines (const juce::String& text)
{
    juce::StringArray result;
    auto p = text.getCharPointer();
    auto lineStart = p;

    for (;;)
    {
        const auto c = *p;

        if (c == 0 || c == '\n' || c == '\r')
        {
            result.add (juce::String (lineStart, p));

            if (c == 0)
                break;

            ++p;

            if (c == '\r' && *p == '\n')
                ++p;

            lineStart = p;
        }
        else
        {
            ++p;
        }
    }

    return result;
}

std::optional<juce::String> SourceFileManager::getIncludeName (const juce::String& line)
{
    // A cheap test that spares most lines the regular expression.
    if (! line.containsIgnoreCase ("include"))
        return {};

    const auto groups = includeDirective().getMatchGroups (line);

    if (groups.size() < 3)
        return {};

    return groups[2];
}

bool SourceFileManager::processSource (const juce::String& mainText)
{
    clear();

    try
    {
        // lines is assigned only once the whole expansion is done; after an exception it stays
        // empty, while lineOrigins keeps the entries made until then.
        lines = expandIncludes (splitLines (mainText), "Main");
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

juce::StringArray SourceFileManager::expandIncludes (const juce::StringArray& sourceLines, const juce::String& sourceName)
{
    juce::StringArray result;

    for (int i = 0; i < sourceLines.size(); ++i)
    {
        const auto& line = sourceLines.getReference (i);

        if (auto name = getIncludeName (line))
        {
            // Nested expansions overwrite these three fields. That is harmless because
            // resolveInclude reads them before it recurses, and they are set anew for each
            // directive.
            currentSourceName = sourceName;
            currentLineNumber = i + 1;
            currentDirectiveLine = line;
            result.addArray (resolveInclude (*name));
        }

        result.add (line);
        lineOrigins.add (sourceName + "<" + juce::String (i + 1));
    }

    return result;
}

juce::StringArray SourceFileManager::resolveInclude (const juce::String& includeName)
{
    auto name = includeName;
    bool autoLoadable = false;

    if (includeName == "$rig$")
    {
        name = "AutoLoad/Rigs/" + currentRigName.trim() + scriptExtension;
        autoLoadable = true;
    }
    else if (includeName == "$system$")
    {
        name = "AutoLoad/KVSystemScript" + scriptExtension;
        autoLoadable = true;
    }

    if (! name.toLowerCase().endsWith (scriptExtension))
        name << scriptExtension;

    // Done before the test for a leading slash, so a name that starts with a backslash counts as
    // absolute too.
    name = name.replaceCharacter ('\\', '/');

    const bool hasFolder = scriptsFolder != juce::File();
    const auto folder = hasFolder ? canonicalPath (scriptsFolder.getFullPathName()) : juce::String();

    juce::String path;

    if (name.startsWithChar ('/'))
        path = name;
    else if (hasFolder)
        path = folder + "/" + name;
    else
        path = name;

    // Resolving ".." and links must come before the folder test: with the folder "/u/Scripts", the
    // name "../x" becomes "/u/x.kvscript" and is refused.
    path = canonicalPath (path);

    if (hasFolder && ! isInsideFolder (path, folder))
    {
        // Only the first refusal is kept. Expansion goes on without the file, so the caller has to
        // ask getRefusedInclude even when processSource returned true.
        if (! refusedInclude.has_value())
        {
            RefusedInclude refused;
            refused.sourceName = currentSourceName;
            refused.line = currentLineNumber;
            refused.column = juce::jmax (0, currentDirectiveLine.indexOfChar ('"'));
            refused.includeName = includeName;
            refused.path = path;
            refusedInclude = refused;
        }

        ScriptRuntimeLog::postScriptLogLine ("Error: include file outside the Scripts folder refused: " + path, true);
        return {};
    }

    const juce::File file (path);

    if (! hasFolder || ! file.exists())
    {
        if (! autoLoadable)
            ScriptRuntimeLog::postScriptLogLine ("Warning: missing include file: " + path, true);
        else if (! areAutoloadWarningsDisabled())
            ScriptRuntimeLog::postScriptLogLine ("Information: autoloadable script not found: " + path, false);

        return {};
    }

    // Keyed by the canonical path, so "lib" and "./lib.kvscript" count as one file.
    if (includedFiles.count (path) > 0)
        return {};

    // Entered before the file is expanded; otherwise two files that include each other would
    // recurse without end.
    includedFiles.insert (path);

    if (file.isDirectory())
        return {};

    // Only a regular text file of sensible size: a pipe would hold the compiler for good.
    juce::String text, problem;
    if (! readRegularTextFile (file, XmlReadLimits::maxTextFileBytes, text, &problem))
    {
        ScriptRuntimeLog::postScriptLogLine ("Error: include file not read: " + path + ": " + problem, true);
        return {};
    }

    return expandIncludes (splitLines (text), path);
}

bool SourceFileManager::getLineOrigin (int lineIndex, juce::String& sourceName, int& line) const
{
    if (lineOrigins.isEmpty())
    {
        sourceName = {};
        line = -1;
        return true;
    }

    // A negative index (a line of the prelude) has no origin.
    const auto origin = lineIndex < 0 ? juce::String() : lineOrigins[juce::jmin (lineIndex, lineOrigins.size() - 1)];
    const int separator = origin.lastIndexOfChar ('<');

    sourceName = separator >= 0 ? origin.substring (0, separator) : juce::String();
    line = (separator >= 0 ? origin.substring (separator + 1).getIntValue() : 0) - 1;
    return true;
}

void SourceFileManager::clear()
{
    lines.clear();
    lineOrigins.clear();
    includedFiles.clear();
    refusedInclude.reset();
}
