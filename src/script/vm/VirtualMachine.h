#pragma once

#include "script/vm/KVOpcodes.h"
#include "script/vm/KVSRTString.h"
#include <juce_core/juce_core.h>

/*
    A KVScript program image: the code (signed 32-bit little-endian words), the size
    of the global variables, the table of named callbacks and the pool of string
    constants. The code generator emits into one (through its Compiler subclass, or
    KVScriptAssembler), and RuntimeEngine loads one and runs it.

    At run time the image is one block of CodeSize + DataSize + 10000 bytes: the code
    from offset 0, the global variables from CodeSize (the global base), the stack
    from CodeSize + DataSize (the stack base) growing upwards. Every address that code
    computes is such an offset.

    Not thread-safe: a VM is built on one thread and then owned by its engine.
*/
class VirtualMachine
{
public:
    /** A callback table entry: the callback's code address and its extra data. */
    struct CallbackEntry
    {
        int address = -1;
        int extraData = 0;
    };

    /** Bytes of stack after the global variables. */
    static constexpr int stackSize = 10000;

    VirtualMachine();
    virtual ~VirtualMachine();

    /** Frees the image, sets the code position to 0, deletes the string constants and
        clears the callback table. */
    void reset();

    /** While compiling: the number of code bytes written so far; while running: the
        instruction pointer. */
    int getCodePosition() const noexcept                { return codePosition; }

    /** The number of bytes of global variables. */
    int getGlobalSpaceSize() const noexcept             { return globalSpaceSize; }
    void setGlobalSpaceSize (int numBytes) noexcept     { globalSpaceSize = juce::jmax (0, numBytes); }

    //==============================================================================
    // Emitting code (compile time).

    /** Writes a word at the code position and advances it; returns the offset at
        which the word was written. */
    int emitWord (std::int32_t word);

    /** Writes an 8-byte double as two words, low word first. */
    void emitDouble (double value);

    /** Overwrites an already written word (for jump targets known later). */
    void patchWord (int offset, std::int32_t word);

    /** The word at an offset of the code written so far, 0 outside it. */
    std::int32_t readWord (int offset) const noexcept;

    /** The image bytes; the first getCodePosition() bytes are the code. */
    const std::uint8_t* getImageData() const noexcept   { return image.get(); }

    //==============================================================================
    // The callback table.

    /** Enters or replaces a callback. */
    void setCallback (const juce::String& name, int address, int extraData);

    /** Looks a callback up by its exact name. */
    bool findCallbackFunction (const juce::String& name, int& address, int& extraData) const;

    /** The names in the table that start with the prefix, in the table's order. */
    juce::StringArray getCallbackNamesStartingWith (const juce::String& prefix) const;

    /** The whole table. */
    const juce::HashMap<juce::String, CallbackEntry>& getCallbackTable() const noexcept   { return callbackTable; }

    //==============================================================================
    // The string constant pool.

    /** Appends a constant; returns its index. */
    int addStringConstant (const juce::String& text);

    int getNumStringConstants() const noexcept          { return stringConstants.size(); }

    /** The text of a constant, empty for an index outside the pool. */
    juce::String getStringConstant (int index) const;

    //==============================================================================
    // The compiled-script document.

    /** Builds the compiled-script document (root "KVScript") from the image, the
        callback table and the string pool: the root's "Version", "CodeSize" and
        "DataSize", then "SystemCallbackFunctionList", every extra element in order (they
        become the root's), "StringConstantsPool" and "ByteCode". */
    std::unique_ptr<juce::XmlElement> writeCompiledScript (juce::OwnedArray<juce::XmlElement> extraElements) const;

    /** Empties the callback table and fills it from the root's
        "SystemCallbackFunctionList" (missing or non-numeric attributes read as 0). */
    void readCallbackFunctions (const juce::XmlElement& root);

    /** The "CallbackFunction" element of one callback. */
    static std::unique_ptr<juce::XmlElement> makeCallbackFunctionElement (const juce::String& name, int address, int extraData);

    //==============================================================================
    /** Writes a listing of the globals size, the code position, the callback table and
        the string constants to standard output. */
    virtual void dump();

protected:
    /** Makes room for at least numBytes of image, keeping what is there; new bytes are
        0xFF. */
    void ensureImageSize (int numBytes);

    /** Frees the image. */
    void freeImage() noexcept;

    /** The dump's lines, shared with the engine's version. */
    juce::String getDumpText() const;

    juce::HeapBlock<std::uint8_t> image;
    int imageSize = 0;
    int codePosition = 0;
    int globalSpaceSize = 0;
    juce::HashMap<juce::String, CallbackEntry> callbackTable { 101 };
    juce::OwnedArray<KVSRTString> stringConstants;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualMachine)
};
