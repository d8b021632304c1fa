#include "script/vm/CompiledScriptDocument.h"
#include "base/XmlFileReader.h"
#include "script/vm/ScriptRuntimeLog.h"

#include <climits>

namespace
{
    /** An attribute read as a decimal integer the way JUCE reads one (its leading
        digits; 0 when absent or not a number), without overflowing on long digit runs. */
    std::int64_t readNumber (const juce::XmlElement& e, const char* name)
    {
        const auto text = e.getStringAttribute (name).trim();
        const bool negative = text.startsWithChar ('-');
        const auto digits = (negative ? text.substring (1) : text).initialSectionContainingOnly ("0123456789");

        if (digits.isEmpty())
            return 0;

        if (digits.length() > 15)
            return negative ? INT64_MIN : INT64_MAX;

        const auto value = digits.getLargeIntValue();
        return negative ? -value : value;
    }

    int readInt (const juce::XmlElement& e, const char* name)
    {
        return (int) juce::jlimit ((std::int64_t) INT_MIN, (std::int64_t) INT_MAX, readNumber (e, name));
    }

    /** Decodes JUCE's memory-block base-64 text, but never more than maxBytes (the code
        size): the count before the "." is checked before anything is allocated. */
    bool decodeCode (const juce::String& text, juce::MemoryBlock& code, int maxBytes)
    {
        const int dot = text.indexOfChar ('.');

        if (dot <= 0)
            return false;

        const auto countText = text.substring (0, dot);

        if (! countText.containsOnly ("0123456789") || countText.length() > 15)
            return false;

        const auto count = juce::jmin (countText.getLargeIntValue(), (juce::int64) maxBytes);
        return code.fromBase64Encoding (juce::String (count) + text.substring (dot));
    }

    juce::StringArray readStringConstants (const juce::XmlElement& root)
    {
        juce::StringArray constants;
        auto* pool = root.getChildByName ("StringConstantsPool");

        if (pool == nullptr)
            return constants;

        const int count = pool->getNumChildElements();

        for (int i = 0; i < count; ++i)
        {
            const auto indexText = juce::String (i);
            const juce::XmlElement* constant = nullptr;

            for (auto* child : pool->getChildIterator())
                if (child->getStringAttribute ("Index") == indexText)
                {
                    constant = child;
                    break;
                }

            if (constant == nullptr)
            {
                ScriptRuntimeLog::writeToStandardOutput ("Got a null object when asking for index " + indexText + "\n");
                continue;
            }

            juce::MemoryOutputStream bytes;

            if (! juce::Base64::convertFromBase64 (bytes, constant->getAllSubText().trim()))
            {
                ScriptRuntimeLog::writeToStandardOutput ("Couldn't convert B64 data at index " + indexText + "\n");
                continue;
            }

            // Constants are taken in index order only: after one that failed, every
            // later one fails too.
            if (constants.size() != i)
            {
                ScriptRuntimeLog::writeToStandardOutput ("String constant not found for index " + indexText + "\n");
                continue;
            }

            constants.add (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getDataSize()));
        }

        return constants;
    }

    void readExternalFunctions (const juce::XmlElement& root, CompiledProgram& program)
    {
        program.externalFunctions.clear();
        program.numExternalFunctions = 0;

        if (auto* list = root.getChildByName ("KorvaneFunctionList"))
        {
            program.numExternalFunctions = list->getNumChildElements();

            for (auto* entry : list->getChildIterator())
                program.externalFunctions.push_back ({ entry->getStringAttribute ("Name"), readInt (*entry, "Index") });
        }
    }

    void readKeystrokeDescriptions (const juce::XmlElement& root, CompiledProgram& program)
    {
        program.keystrokeDescriptions.clear();

        if (auto* list = root.getChildByName ("KeystrokeDescriptionList"))
            for (auto* item : list->getChildIterator())
                program.keystrokeDescriptions.push_back ({ item->getStringAttribute ("Name"), item->getStringAttribute ("Value") });
    }
}

//==============================================================================
std::unique_ptr<juce::XmlElement> CompiledScriptDocument::makeCallbackFunctionElement (const juce::String& name, int address, int extraData)
{
    auto element = std::make_unique<juce::XmlElement> ("CallbackFunction");
    element->setAttribute ("Name", name);
    element->setAttribute ("Address", address);
    element->setAttribute ("ExtraData", extraData);
    return element;
}

std::unique_ptr<juce::XmlElement> CompiledScriptDocument::write (const CompiledProgram& program, juce::OwnedArray<juce::XmlElement> extraElements)
{
    auto root = std::make_unique<juce::XmlElement> ("KVScript");
    root->setAttribute ("Version", 1);
    root->setAttribute ("CodeSize", program.getCodeSize());
    root->setAttribute ("DataSize", program.dataSize);

    auto* callbacks = root->createNewChildElement ("SystemCallbackFunctionList");

    for (auto& callback : program.callbacks)
        callbacks->addChildElement (makeCallbackFunctionElement (callback.name, callback.address, callback.extraData).release());

    while (! extraElements.isEmpty())
        root->addChildElement (extraElements.removeAndReturn (0));

    auto* pool = root->createNewChildElement ("StringConstantsPool");

    for (int i = 0; i < program.stringConstants.size(); ++i)
    {
        auto* constant = pool->createNewChildElement ("StringConstant");
        constant->setAttribute ("Index", i);
        const auto& text = program.stringConstants.getReference (i);
        constant->addTextElement (juce::Base64::toBase64 (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    root->createNewChildElement ("ByteCode")->addTextElement (program.code.toBase64Encoding());
    return root;
}

std::unique_ptr<juce::XmlElement> CompiledScriptDocument::write (const CompiledProgram& program, ScriptOwnerKind owner)
{
    juce::OwnedArray<juce::XmlElement> extra;

    auto* functions = extra.add (new juce::XmlElement ("KorvaneFunctionList"));
    functions->setAttribute ("Size", (int) program.externalFunctions.size());

    for (auto& function : program.externalFunctions)
    {
        auto* e = functions->createNewChildElement ("KorvaneFunction");
        e->setAttribute ("Name", function.name);
        e->setAttribute ("Index", function.index);
    }

    if (owner == ScriptOwnerKind::gigScript)
    {
        auto* keys = extra.add (new juce::XmlElement ("KeystrokeDescriptionList"));

        for (auto& key : program.keystrokeDescriptions)
        {
            auto* e = keys->createNewChildElement ("KeystrokeDescriptionItem");
            e->setAttribute ("Name", key.name);
            e->setAttribute ("Value", key.description);
        }
    }

    auto root = write (program, std::move (extra));
    root->setAttribute ("CompilationUnit", ScriptOwnerKinds::getCompilationUnit (owner));
    return root;
}

//==============================================================================
std::vector<CompiledProgram::Callback> CompiledScriptDocument::readCallbackFunctions (const juce::XmlElement& root)
{
    std::vector<CompiledProgram::Callback> callbacks;

    if (auto* list = root.getChildByName ("SystemCallbackFunctionList"))
        for (auto* entry : list->getChildWithTagNameIterator ("CallbackFunction"))
            callbacks.push_back ({ entry->getStringAttribute ("Name"),
                                   entry->getStringAttribute ("Address").getIntValue(),
                                   entry->getStringAttribute ("ExtraData").getIntValue() });

    return callbacks;
}

bool CompiledScriptDocument::read (const juce::String& xmlText, CompiledProgram& program)
{
    // Through the reader that limits nesting: the parser recurses once per level.
    auto root = parseXmlText (xmlText);

    if (root == nullptr || ! root->hasTagName ("KVScript"))
    {
        ScriptRuntimeLog::writeToStandardOutput ("Not a valid compiled script.\n");
        return false;
    }

    const auto version = readInt (*root, "Version");

    if (version != 1)
    {
        ScriptRuntimeLog::writeToStandardOutput ("Bad script version: " + juce::String (version) + ". Expected 1\n");
        return false;
    }

    // Sizes and code are checked before anything is taken.
    const auto codeBytes = readNumber (*root, "CodeSize");
    const auto dataBytes = readNumber (*root, "DataSize");
    juce::MemoryBlock decoded;
    auto* byteCode = root->getChildByName ("ByteCode");

    if (codeBytes < 0 || dataBytes < 0 || codeBytes > maxImageBytes || dataBytes > maxImageBytes
         || codeBytes + dataBytes > maxImageBytes
         || (byteCode != nullptr && ! decodeCode (byteCode->getAllSubText().trim(), decoded, (int) codeBytes)))
    {
        ScriptRuntimeLog::writeToStandardOutput ("Not a valid compiled script.\n");
        return false;
    }

    program = {};
    program.dataSize = (int) dataBytes;
    program.callbacks = readCallbackFunctions (*root);

    // Without byte code the code region stays 0xFF; short code is padded with zeros,
    // so that it ends in Stop words.
    program.code.setSize ((size_t) codeBytes, false);

    if (codeBytes > 0)
    {
        if (byteCode == nullptr)
        {
            program.code.fillWith (0xFF);
        }
        else
        {
            const auto copied = juce::jmin (decoded.getSize(), (size_t) codeBytes);
            program.code.fillWith (0);
            program.code.copyFrom (decoded.getData(), 0, copied);
        }
    }

    program.stringConstants = readStringConstants (*root);
    readExternalFunctions (*root, program);
    readKeystrokeDescriptions (*root, program);
    return true;
}
