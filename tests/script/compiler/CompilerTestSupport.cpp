#include "CompilerTestSupport.h"

namespace kvtest
{

juce::String prefixOf (ScriptOwnerKind kind)
{
    CoreScriptHost host (kind);
    return host.owner.getMessagePrefix();
}

Compiled compileScript (ScriptOwnerKind kind, const juce::String& source, SourceFileManager* sourceFiles)
{
    // The request points to the source file manager of this host's runner, so the host has to live
    // until the compile is over.
    CoreScriptHost host (kind);
    auto request = host.makeRequest (source);

    // Without a manager from the caller, the runner's own stays in the request.
    if (sourceFiles != nullptr)
        request.sourceFiles = sourceFiles;

    return compileRequest (request);
}

Compiled compileRequest (const KVScriptCompiler::Request& request)
{
    LogCapture log;
    Compiled c;
    c.result = KVScriptCompiler::compile (request);
    c.document = c.result.document;
    // Taken before the early return below, so a failed compile still reports its warnings; its
    // code, tables and pool stay empty.
    c.warnings = log.written;

    if (c.document == nullptr)
        return c;

    const auto& doc = *c.document;
    juce::MemoryBlock bytes;

    if (auto* byteCode = doc.getChildByName ("ByteCode"))
        bytes.fromBase64Encoding (byteCode->getAllSubText());

    EXPECT_EQ ((int) bytes.getSize(), doc.getIntAttribute ("CodeSize"));
    // Sizes in the document are bytes and the vector holds four-byte words: a CodeSize of 12 gives
    // three words.
    c.code.resize (bytes.getSize() / 4);
    std::memcpy (c.code.data(), bytes.getData(), c.code.size() * 4);

    // The callback, string and function lists are expected in every document; only the keystroke
    // list further down may be missing.
    for (auto* e : doc.getChildByName ("SystemCallbackFunctionList")->getChildIterator())
        c.callbacks[e->getStringAttribute ("Name")] = { e->getIntAttribute ("Address"), e->getIntAttribute ("ExtraData") };

    for (auto* e : doc.getChildByName ("StringConstantsPool")->getChildIterator())
    {
        juce::MemoryOutputStream text;
        juce::Base64::convertFromBase64 (text, e->getAllSubText());
        // An entry's index must equal its place in the pool, because the disassembler looks
        // strings up by position.
        EXPECT_EQ (e->getIntAttribute ("Index"), c.pool.size());
        c.pool.add (text.toUTF8());
    }

    for (auto* e : doc.getChildByName ("KorvaneFunctionList")->getChildIterator())
        c.functions[e->getStringAttribute ("Name")] = e->getIntAttribute ("Index");

    if (auto* keys = doc.getChildByName ("KeystrokeDescriptionList"))
        for (auto* e : keys->getChildIterator())
            c.keystrokes[e->getStringAttribute ("Name")] = e->getStringAttribute ("Value");

    return c;
}

int Compiled::address (const juce::String& callback) const
{
    auto found = callbacks.find (callback);

    if (found == callbacks.end())
    {
        // Records the failure but lets the test go on with address 0, which is also a valid
        // address.
        ADD_FAILURE() << "no callback " << callback;
        return 0;
    }

    return found->second.first;
}

// Takes byte addresses and walks in words, so address 20 starts at word 5. The start must be the
// first word of an instruction, or operands are read as opcodes.
std::vector<std::string> Compiled::disassemble (int fromAddress, int toAddress) const
{
    std::vector<std::string> out;
    int at = fromAddress / 4;
    const int end = juce::jmin (toAddress / 4, (int) code.size());

    while (at < end)
    {
        const int opcode = code[(size_t) at];
        const int length = KVOpcodes::getLength (opcode);

        // A length of 0 means an unknown opcode. It is shown as "?" and its number, and the walk
        // moves on by one word so that the loop still ends.
        if (length == 0)
        {
            out.push_back ("?" + std::to_string (opcode));
            ++at;
            continue;
        }

        std::string text = KVOpcodes::getName (opcode);
        // The length is in bytes and includes the opcode, so 12 bytes mean two operands.
        int numOperands = length / 4 - 1;
        // Operands past the end of the code read as 0, so a cut-off instruction causes no access
        // outside the vector.
        auto word = [&] (int i) { return at + 1 + i < (int) code.size() ? code[(size_t) (at + 1 + i)] : 0; };

        // These two instructions vary in length, with the size held in their own operands. A
        // timeline with a count of 3 has 2 + 6 = 8 operands; a parameter with 4 discrete strings
        // has 7 + 1 + 4 = 12. A wrong count would put every later instruction out of step.
        if (opcode == (int) KVOpcode::CreateTimeline)
            numOperands = 2 + 2 * word (1);
        else if (opcode == (int) KVOpcode::CreateScriptletPluginParameter)
            numOperands = 7 + (word (6) == ST_PluginParameterIntegerRange ? 2
                               : word (6) == ST_PluginParameterDiscreteStrings ? 1 + word (7) : 0);

        if (opcode == (int) KVOpcode::PushDouble)
        {
            // A double fills two operand words, whose bytes are joined again by copying.
            double value;
            std::int32_t words[2] = { word (0), word (1) };
            std::memcpy (&value, words, 8);
            text += " " + juce::String (value).toStdString();
        }
        else if (opcode == (int) KVOpcode::PushStringConstant)
        {
            text = "PushString \"" + pool[word (0)].toStdString() + "\"";
        }
        else
        {
            for (int i = 0; i < numOperands; ++i)
                text += " " + std::to_string (word (i));
        }

        out.push_back (text);
        at += 1 + numOperands;
    }

    return out;
}

std::vector<std::string> Compiled::listing (int fromAddress) const
{
    auto all = disassemble (fromAddress, (int) code.size() * 4);
    std::vector<std::string> out;

    for (auto& line : all)
    {
        out.push_back (line);

        // Stops at the first Stop or at any instruction whose name begins with Return, so code
        // after an early return is not listed.
        if (line == "Stop" || line.rfind ("Return", 0) == 0)
            break;
    }

    return out;
}

namespace
{
    struct ErrorLogCapture : public ScriptRuntimeLog::Listener
    {
        ErrorLogCapture()           { ScriptRuntimeLog::addListener (this); }
        ~ErrorLogCapture() override { ScriptRuntimeLog::removeListener (this); }

        void scriptErrorLogAppended (const juce::String& text) override     { const juce::ScopedLock sl (lock); entries.add (text); }

        juce::CriticalSection lock;
        juce::StringArray entries;
    };
}

Run runScript (ScriptOwnerKind kind, const juce::String& source, const juce::StringArray& callbacks)
{
    Run run;
    LogCapture log;
    ErrorLogCapture errors;

    {
        // The host lives in an inner block while the captures stand outside it, so lines logged
        // during its destruction are still collected.
        CoreScriptHost host (kind);
        run.result = host.compileAndLoad (source);

        if (run.result.succeeded())
        {
            host.runner.runInitialization();

            // An unknown callback fails the test, but the remaining ones and the clean-up still
            // run.
            for (auto& name : callbacks)
                EXPECT_TRUE (host.runner.runCallback (name)) << "no callback " << name;

            host.runner.runCleanup();
        }
    }

    run.log = log.getPosted();
    const juce::ScopedLock sl (errors.lock);
    run.errorLog = errors.entries;
    return run;
}

juce::String printed (const juce::String& body, const juce::String& declarations)
{
    auto run = runScript (ScriptOwnerKind::gigScript, declarations + "\nInitialization\n" + body + "\nEnd\n");
    EXPECT_EQ (run.result.status, CompileStatus::succeeded) << run.result.message << "\nbody: " << body;
    return run.text();
}

void expectSemanticErrors (const std::vector<ErrorCase>& cases)
{
    for (auto& c : cases)
    {
        auto compiled = compileScript (c.kind, c.script);
        const auto expected = prefixOf (c.kind) + "Semantic error in \"Main\": Line " + juce::String (c.line)
                            + ", Col " + juce::String (c.column) + ": " + c.message;
        // The whole message is compared, owner's prefix included, and the numeric position is
        // checked separately from the text.
        EXPECT_EQ (compiled.result.status, CompileStatus::failed) << c.script;
        EXPECT_EQ (compiled.result.message, expected) << "script:\n" << c.script;
        EXPECT_EQ (compiled.result.line, c.line) << c.script;
        EXPECT_EQ (compiled.result.column, c.column) << c.script;
    }
}

void expectCompiles (ScriptOwnerKind kind, const std::vector<const char*>& scripts)
{
    for (auto* script : scripts)
    {
        auto compiled = compileScript (kind, script);
        EXPECT_EQ (compiled.result.status, CompileStatus::succeeded) << compiled.result.message << "\nscript:\n" << script;
    }
}

bool containsRun (const std::vector<std::string>& listing, const std::vector<std::string>& run)
{
    // An empty run counts as found in any listing, even an empty one.
    if (run.empty())
        return true;

    // Adding on the left avoids an unsigned subtraction, which would wrap round when the run is
    // longer than the listing.
    for (size_t i = 0; i + run.size() <= listing.size(); ++i)
        if (std::equal (run.begin(), run.end(), listing.begin() + (long) i))
            return true;

    return false;
}

std::string join (const std::vector<std::string>& listing)
{
    std::string text;

    for (auto& line : listing)
        text += (text.empty() ? "" : "; ") + line;

    return text;
}

} // namespace kvtest
