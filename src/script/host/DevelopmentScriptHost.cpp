#include "script/host/DevelopmentScriptHost.h"
#include "script/vm/KVSDynamicArray.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "script/vm/KVScriptRuntimeException.h"

namespace
{
    using Kind = BSCodeGenerator::EntityKind;
}

DevelopmentScriptHost::DevelopmentScriptHost (std::uint32_t kind, const juce::String& name)
    : KVScriptManager (name.isNotEmpty() ? name : (kind == BSCodeGenerator::entityGigScript ? juce::String ("Gig") : getKindWord (kind)),
                       getKindWord (kind)),
      entityKind (kind)
{
    registerSystemFunctions (getRuntimeEngine());
}

DevelopmentScriptHost::~DevelopmentScriptHost() = default;

juce::String DevelopmentScriptHost::getKindWord (std::uint32_t kind)
{
    switch (kind)
    {
        case BSCodeGenerator::entityRackspace:          return "Rackspace";
        case BSCodeGenerator::entityGlobalRackspace:    return "GlobalRackspace";
        case BSCodeGenerator::entitySong:               return "Song";
        case BSCodeGenerator::entityScriptlet:          return "Scriptlet";
        case BSCodeGenerator::entityGigScript:          return "GigScript";
        default:                                        return "Script";
    }
}

std::uint32_t DevelopmentScriptHost::parseEntityKind (const juce::String& name)
{
    const auto n = name.toLowerCase();

    if (n == "gig")              return BSCodeGenerator::entityGigScript;
    if (n == "rackspace")        return BSCodeGenerator::entityRackspace;
    if (n == "globalrackspace")  return BSCodeGenerator::entityGlobalRackspace;
    if (n == "song")             return BSCodeGenerator::entitySong;
    if (n == "scriptlet")        return BSCodeGenerator::entityScriptlet;
    return BSCodeGenerator::entityOther;
}

juce::String DevelopmentScriptHost::getSystemFunctionDeclarations()
{
    return "function Print(s : String) Autotype system\n"
           "function Size(a : Array) Autotype returns Integer system\n"
           "function Length(s : String) Returns Int system\n";
}

void DevelopmentScriptHost::registerSystemFunctions (RuntimeEngine& engine)
{
    auto& functions = engine.getSystemFunctionMap();

    functions["Print"] = [] (RuntimeEngine& e)
    {
        const auto text = e.popString();
        ScriptRuntimeLog::postScriptLogLine (e.getLogPrefix() + text, false);
    };

    functions["Length"] = [] (RuntimeEngine& e)
    {
        e.pushInt (e.popString().length());
    };

    functions["Size"] = [] (RuntimeEngine& e)
    {
        auto* array = e.popObject<KVSDynamicArray>();
        e.pushInt (array->getLength());
    };
}

juce::String DevelopmentScriptHost::getScriptPrelude() const
{
    auto prelude = SourceFileManager::makePragmaLine ("Start System Scope")
                 + getSystemFunctionDeclarations();

    for (auto* type : { "AutoSustainer", "NoteTracker", "MultiChannelNoteTracker", "NoteMapper", "ChordRecognizer",
                        "ThresholdDetector", "CurveComponent", "MidiSequence", "ExternalApplication", "ExternalWidget",
                        "OSCMessage" })
        prelude << "Builtin " << type << "\n";

    prelude << SourceFileManager::makePragmaLine ("Start Global Scope");

    if (entityKind == BSCodeGenerator::entityScriptlet)
        prelude << "var this : ScriptBlock\n";

    return prelude;
}

//==============================================================================
KVScriptCompiler::Result DevelopmentScriptHost::compile (const juce::String& source)
{
    KVScriptCompiler::Request request;
    request.owner = this;
    request.entityKind = entityKind;
    request.prelude = getScriptPrelude();
    request.source = source;
    request.sourceFiles = &sourceFiles;

    clearSourceLineInfo();
    std::unique_ptr<juce::XmlElement> compiled;
    auto result = KVScriptCompiler::compile (request, compiled);

    if (compiled == nullptr)
        return result;

    try
    {
        loadDocument (*compiled);
        document = std::move (compiled);
    }
    catch (const KVScriptRuntimeException& e)
    {
        result.message = juce::String::fromUTF8 (e.what());
        result.status = 1;
    }

    return result;
}

void DevelopmentScriptHost::loadDocument (const juce::XmlElement& compiled)
{
    // Rebuilds the program from the document's parts and loads it into the engine.
    VirtualMachine program;
    const int codeSize = compiled.getIntAttribute ("CodeSize");
    program.setGlobalSpaceSize (compiled.getIntAttribute ("DataSize"));

    juce::MemoryBlock code;

    if (auto* byteCode = compiled.getChildByName ("ByteCode"))
        code.fromBase64Encoding (byteCode->getAllSubText());

    for (int offset = 0; offset + 4 <= juce::jmin (codeSize, (int) code.getSize()); offset += 4)
    {
        std::int32_t word;
        std::memcpy (&word, static_cast<const char*> (code.getData()) + offset, 4);
        program.emitWord (word);
    }

    if (auto* callbacks = compiled.getChildByName ("SystemCallbackFunctionList"))
        for (auto* e : callbacks->getChildWithTagNameIterator ("CallbackFunction"))
            program.setCallback (e->getStringAttribute ("Name"), e->getIntAttribute ("Address"), e->getIntAttribute ("ExtraData"));

    if (auto* pool = compiled.getChildByName ("StringConstantsPool"))
    {
        for (auto* e : pool->getChildWithTagNameIterator ("StringConstant"))
        {
            juce::MemoryOutputStream bytes;
            juce::Base64::convertFromBase64 (bytes, e->getAllSubText());
            program.addStringConstant (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getDataSize()));
        }
    }

    juce::StringArray functionNames;

    if (auto* functions = compiled.getChildByName ("KorvaneFunctionList"))
    {
        for (auto* e : functions->getChildWithTagNameIterator ("KorvaneFunction"))
        {
            const int index = e->getIntAttribute ("Index");

            while (functionNames.size() <= index)
                functionNames.add ({});

            functionNames.set (index, e->getStringAttribute ("Name"));
        }
    }

    getRuntimeEngine().loadProgram (program, functionNames);
}

bool DevelopmentScriptHost::runCallback (const juce::String& name)
{
    int address = -1, extraData = 0;

    if (! getRuntimeEngine().findCallbackFunction (name, address, extraData))
        return false;

    getRuntimeEngine().execute (address);
    return true;
}

bool DevelopmentScriptHost::runInitialization()
{
    if (document == nullptr)
        return false;

    runCallback ("$sysinit");
    runCallback ("$timelineInit");

    for (int i = 0; runCallback ("$initialization" + juce::String (i)); ++i)
    {}

    return true;
}

void DevelopmentScriptHost::runCleanup()
{
    runCallback ("$sysclean");
}
