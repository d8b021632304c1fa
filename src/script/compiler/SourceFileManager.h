#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <set>

/**
    Turns a script's text into the lines the lexer reads: every include directive is
    preceded by the lines of the file it names (expanded the same way), and for every
    resulting line the manager remembers its source and its line number there, so that
    compile errors name the right file and line.

    Include names resolve inside the user's Scripts folder. "$rig$" names the current
    rig's include script (AutoLoad/Rigs/<rig name>.kvscript) and "$system$" the system
    script (AutoLoad/KVSystemScript.kvscript); both are optional ("auto-loadable"). A
    name without the ".kvscript" extension gets it; a name that does not start with "/"
    is relative to the Scripts folder; backslashes count as path separators. A file is
    included at most once per preparation, which also ends recursive includes.

    A name that resolves outside the Scripts folder (an absolute path elsewhere, "..",
    a symbolic link out of it) is refused: nothing is read, and the refusal is kept
    (getRefusedInclude) for the compile to report as an error.

    Each script owner has one manager; it is used by that owner's compile only, on the
    compiling thread.
*/
class SourceFileManager
{
public:
    /** An include directive that named a file outside the Scripts folder. */
    struct RefusedInclude
    {
        juce::String sourceName;    ///< the source holding the directive
        int line = 0;               ///< its 1-based line there
        int column = 0;             ///< the 0-based column of the include name's quote
        juce::String includeName;   ///< the name as written
        juce::String path;          ///< the path it resolved to
    };

    SourceFileManager();
    virtual ~SourceFileManager();

    /** The folder that include names resolve in (the user's Scripts folder). Without
        one, every include is reported missing. */
    void setScriptsFolder (const juce::File& folder)            { scriptsFolder = folder; }
    const juce::File& getScriptsFolder() const noexcept         { return scriptsFolder; }

    /** The name of the current rig, whose include script "$rig$" names. */
    void setCurrentRigName (const juce::String& name)           { currentRigName = name; }

    /** Clears the manager, then splits the text into lines and expands its includes
        under the source name "Main". Returns false when preparing was interrupted by
        an exception (what was stored so far is kept). */
    bool processSource (const juce::String& mainText);

    /** Expands the include directives of the lines of one source; records the origin
        of every resulting line. */
    juce::StringArray expandIncludes (const juce::StringArray& sourceLines, const juce::String& sourceName);

    /** The expanded lines of the named file, or nothing (missing, refused, or already
        included). */
    juce::StringArray resolveInclude (const juce::String& includeName);

    /** The source name and 0-based line of the expanded line at the 0-based index (the
        last line for an index past the end; -1 when nothing was prepared). Always true. */
    bool getLineOrigin (int lineIndex, juce::String& sourceName, int& line) const;

    /** Forgets the prepared lines, their origins, the included files and any refusal. */
    void clear();

    /** The expanded lines. */
    const juce::StringArray& getLines() const noexcept          { return lines; }

    /** The expanded lines joined with "\n": the text that follows the prelude. */
    juce::String getExpandedText() const                        { return lines.joinIntoString ("\n"); }

    /** Each line's origin, "<source name>" + "<" + "<1-based line>". */
    const juce::StringArray& getLineOrigins() const noexcept    { return lineOrigins; }

    /** The first include refused during the last preparation, if any. */
    const std::optional<RefusedInclude>& getRefusedInclude() const noexcept    { return refusedInclude; }

    /** The line "Pragma! " + the text in double quotes + "\n", as the preludes use it. */
    static juce::String makePragmaLine (const juce::String& text);

    /** The option "disableautoloadwarnings": when set, a missing "$rig$" or "$system$"
        script is not reported. The compile sets it from its request. */
    void setAutoloadWarningsDisabled (bool disabled) noexcept   { autoloadWarningsDisabled = disabled; }
    bool areAutoloadWarningsDisabled() const noexcept           { return autoloadWarningsDisabled; }

    /** Splits a text into lines at "\n", "\r\n" or "\r". */
    static juce::StringArray splitLines (const juce::String& text);

    /** Matches a whole line against the include directive; the include name or nothing. */
    static std::optional<juce::String> getIncludeName (const juce::String& line);

private:
    juce::StringArray lines, lineOrigins;
    std::set<juce::String> includedFiles;
    std::optional<RefusedInclude> refusedInclude;
    juce::File scriptsFolder;
    juce::String currentRigName;
    bool autoloadWarningsDisabled = false;

    // The directive whose include is being resolved, for reporting a refusal.
    juce::String currentSourceName, currentDirectiveLine;
    int currentLineNumber = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceFileManager)
};
