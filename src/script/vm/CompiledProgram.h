#pragma once

#include "script/vm/SourceLineTable.h"
#include <juce_core/juce_core.h>
#include <vector>

class VirtualMachine;

/*
    A compiled KVScript program as it travels from the compiler (or the loader of a
    compiled-script document, or a hand-assembled program) to the engine that runs it:
    the code bytes, the size of the global variables, the callback table, the string
    constants, the system functions the code calls by number, the keystroke
    descriptions of a gig script and the source line records.

    RuntimeEngine::loadProgram takes one; CompiledScriptDocument gives its XML form
    and reads it back. A plain value, copied and moved freely; not locked.
*/
class CompiledProgram
{
public:
    /** One entry of the callback table. */
    struct Callback
    {
        juce::String name;
        int address = -1;
        int extraData = 0;
    };

    /** A system function that CallExternalFunction calls by index. */
    struct ExternalFunction
    {
        juce::String name;
        int index = 0;
    };

    /** A keystroke callback's description (name without "$keystroke_"). */
    struct KeystrokeDescription
    {
        juce::String name;
        juce::String description;
    };

    /** The code: CodeSize bytes. */
    juce::MemoryBlock code;

    /** The size of the global variables in bytes. */
    int dataSize = 0;

    /** The callback table, in the order it is to be entered. */
    std::vector<Callback> callbacks;

    /** The string constants, in pool order. */
    juce::StringArray stringConstants;

    /** The system functions the code calls, in the order they are bound, and the
        number of slots of the external function table (entries whose index lies
        outside it bind nothing). */
    std::vector<ExternalFunction> externalFunctions;
    int numExternalFunctions = 0;

    std::vector<KeystrokeDescription> keystrokeDescriptions;

    SourceLineTable sourceLines;

    int getCodeSize() const noexcept        { return (int) code.getSize(); }

    /** The program held by an image (an assembled or generated one): its code up to
        the code position, its globals size, callback table and string constants;
        entry i of the names is the system function that CallExternalFunction i calls. */
    static CompiledProgram fromImage (const VirtualMachine& image, const juce::StringArray& externalFunctionNames = {});
};
