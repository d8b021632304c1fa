#include "script/vm/VirtualMachine.h"
#include "script/vm/ScriptRuntimeLog.h"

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
    freeImage();
    codePosition = 0;
    stringConstants.clear();
    callbackTable.clear();
}

void VirtualMachine::freeImage() noexcept
{
    image.free();
    imageSize = 0;
}

void VirtualMachine::ensureImageSize (int numBytes)
{
    if (numBytes <= imageSize)
        return;

    const int newSize = juce::jmax (numBytes, imageSize * 2, 256);
    image.realloc ((size_t) newSize);
    std::memset (image.get() + imageSize, 0xFF, (size_t) (newSize - imageSize));
    imageSize = newSize;
}

int VirtualMachine::emitWord (std::int32_t word)
{
    const int at = codePosition;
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

    if (offset >= 0 && offset + 4 <= codePosition)
        std::memcpy (image.get() + offset, &word, 4);
}

std::int32_t VirtualMachine::readWord (int offset) const noexcept
{
    std::int32_t word = 0;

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
    stringConstants.add (new KVSRTString (text));
    return stringConstants.size() - 1;
}

juce::String VirtualMachine::getStringConstant (int index) const
{
    if (auto* s = stringConstants[index])
        return s->value;

    return {};
}

std::unique_ptr<juce::XmlElement> VirtualMachine::makeCallbackFunctionElement (const juce::String& name, int address, int extraData)
{
    auto element = std::make_unique<juce::XmlElement> ("CallbackFunction");
    element->setAttribute ("Name", name);
    element->setAttribute ("Address", address);
    element->setAttribute ("ExtraData", extraData);
    return element;
}

std::unique_ptr<juce::XmlElement> VirtualMachine::writeCompiledScript (juce::OwnedArray<juce::XmlElement> extraElements) const
{
    auto root = std::make_unique<juce::XmlElement> ("KVScript");
    root->setAttribute ("Version", 1);
    root->setAttribute ("CodeSize", codePosition);
    root->setAttribute ("DataSize", globalSpaceSize);

    auto* callbacks = root->createNewChildElement ("SystemCallbackFunctionList");

    for (juce::HashMap<juce::String, CallbackEntry>::Iterator i (callbackTable); i.next();)
        callbacks->addChildElement (makeCallbackFunctionElement (i.getKey(), i.getValue().address, i.getValue().extraData).release());

    while (! extraElements.isEmpty())
        root->addChildElement (extraElements.removeAndReturn (0));

    auto* pool = root->createNewChildElement ("StringConstantsPool");

    for (int i = 0; i < stringConstants.size(); ++i)
    {
        auto* constant = pool->createNewChildElement ("StringConstant");
        constant->setAttribute ("Index", i);
        const auto& text = stringConstants.getUnchecked (i)->value;
        constant->addTextElement (juce::Base64::toBase64 (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    juce::MemoryBlock code (image.get(), (size_t) juce::jmax (0, codePosition));
    root->createNewChildElement ("ByteCode")->addTextElement (code.toBase64Encoding());
    return root;
}

void VirtualMachine::readCallbackFunctions (const juce::XmlElement& root)
{
    callbackTable.clear();

    if (auto* list = root.getChildByName ("SystemCallbackFunctionList"))
        for (auto* entry : list->getChildWithTagNameIterator ("CallbackFunction"))
            callbackTable.set (entry->getStringAttribute ("Name"),
                               { entry->getStringAttribute ("Address").getIntValue(),
                                 entry->getStringAttribute ("ExtraData").getIntValue() });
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
