/*
 * Holds a program image while it is built and looked up. Words are appended at codePosition, which
 * grows the block on demand, and forward jumps are patched once their targets are known. Callbacks
 * are found by name and string constants by index. Reading and writing the XML document is
 * delegated to CompiledScriptDocument.
 */
#include "script/vm/VirtualMachine.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "script/vm/CompiledScriptDocument.h"

VirtualMachine::VirtualMachine()
{
    reset();
}

VirtualMachine::~VirtualMachine()
{
    reset();
}

void VirtualMachine::reset()
{
    // globalSpaceSize is not touched here, so it survives a reset.
    freeImage();
    codePosition = 0;
    stringConstants.clear();
    callbackTable.clear();
}

void VirtualMachine::freeImage() noexcept
{
    image.free();
    // Must drop to 0 together with the block, or ensureImageSize() would take the freed room as
    // still available.
    imageSize = 0;
}

void VirtualMachine::ensureImageSize (int numBytes)
{
    if (numBytes <= imageSize)
        return;

    // Doubling keeps repeated emitWord() calls from reallocating each time: the first word
    // allocates 256 bytes, and the 65th grows the block to 512.
    const int newSize = juce::jmax (numBytes, imageSize * 2, 256);
    image.realloc ((size_t) newSize);
    // realloc keeps the old bytes but leaves the added ones undefined, so only the tail is filled.
    std::memset (image.get() + imageSize, 0xFF, (size_t) (newSize - imageSize));
    imageSize = newSize;
}

int VirtualMachine::emitWord (std::int32_t word)
{
    const int at = codePosition;
    // Room comes first because this call may move the block; image.get() has to be read
    // afterwards.
    ensureImageSize (at + 4);
    std::memcpy (image.get() + at, &word, 4);
    codePosition = at + 4;
    return at;
}

void VirtualMachine::emitDouble (double value)
{
    std::int32_t words[2];
    static_assert (sizeof (words) == sizeof (value), "a double is two words");
    std::memcpy (words, &value, sizeof (value));
    emitWord (words[0]);
    emitWord (words[1]);
}

void VirtualMachine::patchWord (int offset, std::int32_t word)
{
    jassert (offset >= 0 && offset + 4 <= codePosition);

    // The limit is the code emitted so far, not the allocated size; outside it a release build
    // ignores the patch.
    if (offset >= 0 && offset + 4 <= codePosition)
        std::memcpy (image.get() + offset, &word, 4);
}

std::int32_t VirtualMachine::readWord (int offset) const noexcept
{
    std::int32_t word = 0;

    // The limit here is the allocated size, so a word past codePosition reads as -1 while the 0xFF
    // filling is untouched.
    if (offset >= 0 && offset + 4 <= imageSize)
        std::memcpy (&word, image.get() + offset, 4);

    return word;
}

void VirtualMachine::setCallback (const juce::String& name, int address, int extraData)
{
    callbackTable.set (name, { address, extraData });
}

bool VirtualMachine::findCallbackFunction (const juce::String& name, int& address, int& extraData) const
{
    // HashMap returns a default entry for an unknown key, so presence is tested first; on failure
    // address and extraData stay as the caller left them.
    if (! callbackTable.contains (name))
        return false;

    const auto entry = callbackTable[name];
    address = entry.address;
    extraData = entry.extraData;
    return true;
}

juce::StringArray VirtualMachine::getCallbackNamesStartingWith (const juce::String& prefix) const
{
    juce::StringArray names;

    for (juce::HashMap<juce::String, CallbackEntry>::Iterator i (callbackTable); i.next();)
        if (i.getKey().startsWith (prefix))
            names.add (i.getKey());

    return names;
}

int VirtualMachine::addStringConstant (const juce::String& text)
{
    // The pool owns the new object. Equal texts are not merged, so adding one twice gives two
    // indices.
    stringConstants.add (new KVSRTString (text));
    return stringConstants.size() - 1;
}

juce::String VirtualMachine::getStringConstant (int index) const
{
    // OwnedArray yields null for an index out of range, which leads to the empty string below.
    if (auto* s = stringConstants[index])
        return s->value;

    return {};
}

std::unique_ptr<juce::XmlElement> VirtualMachine::makeCallbackFunctionElement (const juce::String& name, int address, int extraData)
{
    return CompiledScriptDocument::makeCallbackFunctionElement (name, address, extraData);
}

std::unique_ptr<juce::XmlElement> VirtualMachine::writeCompiledScript (juce::OwnedArray<juce::XmlElement> extraElements) const
{
    return CompiledScriptDocument::write (CompiledProgram::fromImage (*this), std::move (extraElements));
}

void VirtualMachine::readCallbackFunctions (const juce::XmlElement& root)
{
    callbackTable.clear();

    // If a name occurs twice, the later entry replaces the earlier one.
    for (auto& callback : CompiledScriptDocument::readCallbackFunctions (root))
        callbackTable.set (callback.name, { callback.address, callback.extraData });
}

juce::String VirtualMachine::getDumpText() const
{
    juce::String text;
    text << "\n" << "\nGlobal variable space: " << globalSpaceSize << "\n"
         << "IP: " << codePosition << "\n"
         << "\nFunction address list\n";

    for (juce::HashMap<juce::String, CallbackEntry>::Iterator i (callbackTable); i.next();)
        text << "   " << i.getKey() << ": " << i.getValue().address << "\n";

    text << "\nString constant pool\n";

    for (int i = 0; i < stringConstants.size(); ++i)
        text << "Index " << i << "  " << stringConstants[i]->value << "\n";

    return text;
}

void VirtualMachine::dump()
{
    ScriptRuntimeLog::writeToStandardOutput (getDumpText());
}
