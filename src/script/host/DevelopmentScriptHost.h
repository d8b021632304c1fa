#pragma once

#include "script/host/KVScriptManager.h"
#include "script/compiler/KVScriptCompiler.h"
#include "script/compiler/SourceFileManager.h"

/**
    A stand-in script owner of any kind, for the developer tool (kvsc) and the tests,
    until the real owners (rackspaces, songs, scriptlet blocks, the gig script) exist.

    It gives the compiler a small prelude: the scope pragmas, a few system functions
    (their declarations and implementations) and the built-in object types; a scriptlet
    also declares "this". It compiles a source, loads the result into its engine and
    runs the script's initialisation.

    Message thread (compiling, loading, initialising); the engine's own rules for runs.
*/
class DevelopmentScriptHost : public KVScriptManager
{
public:
    /** An owner of the kind (BSCodeGenerator::EntityKind), with its kind's display name
        ("Gig" for the gig script) unless a name is given. */
    explicit DevelopmentScriptHost (std::uint32_t entityKind, const juce::String& displayName = {});
    ~DevelopmentScriptHost() override;

    /** The owner's kind. */
    std::uint32_t getEntityKind() const noexcept                { return entityKind; }

    /** The word for a kind in messages ("Rackspace", "GigScript" ...). */
    static juce::String getKindWord (std::uint32_t entityKind);

    /** The kind named "gig", "rackspace", "globalrackspace", "song" or "scriptlet";
        entityOther for any other name. */
    static std::uint32_t parseEntityKind (const juce::String& name);

    /** The text put before the user's script. */
    juce::String getScriptPrelude() const;

    /** The declarations of the stand-in system functions, one per line. */
    static juce::String getSystemFunctionDeclarations();

    /** Enters the stand-in system functions into an engine's function map. */
    static void registerSystemFunctions (RuntimeEngine& engine);

    /** The owner's include resolution. */
    SourceFileManager& getSourceFileManager() noexcept          { return sourceFiles; }

    /** Compiles the source with the owner's prelude; on success loads the result into
        the engine (replacing the previous script) and keeps the document. A load
        failure (a system function that does not exist) becomes an error result. */
    KVScriptCompiler::Result compile (const juce::String& source);

    /** The document of the last successful compile, or nullptr. */
    const juce::XmlElement* getCompiledDocument() const noexcept  { return document.get(); }

    /** Runs "$sysinit" and "$timelineInit", then every "$initialization" entry in order,
        each to its end on the calling thread. False when nothing is loaded. */
    bool runInitialization();

    /** Runs one callback of the table to its end on the calling thread; false when the
        table has no such callback. */
    bool runCallback (const juce::String& name);

    /** Runs "$sysclean". */
    void runCleanup();

private:
    void loadDocument (const juce::XmlElement& compiled);

    std::uint32_t entityKind;
    SourceFileManager sourceFiles;
    std::unique_ptr<juce::XmlElement> document;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DevelopmentScriptHost)
};
