#pragma once

#include "script/vm/CompiledProgram.h"
#include "script/vm/ScriptOwnerKind.h"
#include <juce_core/juce_core.h>
#include <memory>

/*
    The compiled-script document: the XML form (root "KVScript", version 1) of a
    compiled program. The compiler keeps one beside the program it hands to the
    engine, for whoever wants to see or store the compiled script; the engine loads
    a program from the document's text when it is given one.

    Written: the root's "Version", "CodeSize" and "DataSize"; "SystemCallbackFunctionList"
    (one "CallbackFunction" per callback: "Name", "Address", "ExtraData"); the extra
    elements; "StringConstantsPool" (one "StringConstant" per constant, "Index" and
    the UTF-8 bytes in standard Base64); "ByteCode" (the code in JUCE's memory-block
    base-64 form). The compiler's document adds "KorvaneFunctionList" and, for the
    gig script, "KeystrokeDescriptionList" as extra elements, and the root's
    "CompilationUnit".

    Pure functions; any thread.
*/
namespace CompiledScriptDocument
{
    /** The document of a program with the extra elements between the callback list and
        the string pool, in order. */
    std::unique_ptr<juce::XmlElement> write (const CompiledProgram& program, juce::OwnedArray<juce::XmlElement> extraElements);

    /** The document the compiler keeps for an owner of the kind: the program's system
        function list, its keystroke descriptions (gig script only) and the
        compilation unit. */
    std::unique_ptr<juce::XmlElement> write (const CompiledProgram& program, ScriptOwnerKind owner);

    /** The "CallbackFunction" element of one callback. */
    std::unique_ptr<juce::XmlElement> makeCallbackFunctionElement (const juce::String& name, int address, int extraData);

    /** Reads a document's text into a program. Text that is not such a document (or
        whose sizes or code are damaged) writes "Not a valid compiled script." to
        standard output, a version other than 1 "Bad script version: <n>. Expected 1",
        and gives false. A string constant that cannot be read is reported on
        standard output and left out (with every later one); the rest is read. */
    bool read (const juce::String& xmlText, CompiledProgram& program);

    /** The callback table of a document's root: every "CallbackFunction" child of
        "SystemCallbackFunctionList", with "Address" and "ExtraData" read as decimal
        integers (0 when absent or not a number). */
    std::vector<CompiledProgram::Callback> readCallbackFunctions (const juce::XmlElement& root);

    /** The largest code or data size a document may give (64 MB). */
    constexpr std::int64_t maxImageBytes = 64 * 1024 * 1024;
}
