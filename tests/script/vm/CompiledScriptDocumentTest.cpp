// The compiled-script document: writing it, loading it into an engine, its refusal
// texts and damaged forms, binding system functions by name, keystroke descriptions,
// and the object factory.

#include "ScriptSystemDoubles.h"
#include "script/vm/AutoSustainer.h"
#include "script/vm/ChordRecognizer.h"
#include "script/vm/ExternalApplicationManager.h"
#include "script/vm/ExternalWidget.h"
#include "script/vm/MultiChannelNoteTracker.h"
#include "script/vm/NoteMapper.h"
#include "script/vm/NoteTracker.h"
#include "script/vm/OSCMessageContainer.h"
#include "script/vm/RackspaceAutoSustainer.h"
#include "script/vm/ScriptletAutoSustainer.h"
#include "script/vm/ThresholdDetector.h"
#include "script/vm/ScriptObjectFactory.h"

using namespace kvtest;

namespace
{
    /** A program with callbacks, constants (one not ASCII), system functions and
        keystroke descriptions, as the code generator would hand it over. */
    struct SampleProgram
    {
        // Lays out three callbacks one after the other, each ended by its own Stop. $sysinit is
        // first and therefore starts at address 0, where the loading test begins its run.
        SampleProgram()
        {
            a.setCallbackHere ("$sysinit");
            a.emit (KVOpcode::AllocateString, { 2, 0 });
            a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
            // Two of the six characters need several bytes in UTF-8, two for the accented letter
            // and three for the currency sign, so the text is 9 bytes long. A conversion that
            // loses the encoding would show.
            a.emitPushString (juce::String::fromUTF8 ("caf\xc3\xa9 \xe2\x82\xac"));
            a.emit (KVOpcode::StoreStringValue);
            // Twice turns 4 into 8. StoreInt then pops the address and that value and pushes both
            // back, so $sysinit ends with two integers on the stack.
            a.emit (KVOpcode::PushInt, { 4 });
            a.emit (KVOpcode::CallExternalFunction, { a.externalFunction ("Twice") });
            a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
            a.emit (KVOpcode::CallExternalFunction, { a.externalFunction ("StoreInt") });
            a.emit (KVOpcode::Stop);
            // The second argument is the callback's extra data, which the tests expect back both
            // in the document and from the loaded engine.
            a.setCallbackHere ("$sysclean", 3);
            a.emit (KVOpcode::Stop);
            a.setCallbackHere ("$keystroke_F5");
            a.emit (KVOpcode::Stop);
            // No instruction uses this constant. It gives the pool a second entry, at index 1.
            a.addStringConstant ("second");
            // Room for the string reference at offset 0 and the 8 bytes from offset 8 whose
            // address is passed to StoreInt. This becomes the document's DataSize.
            a.setGlobalSpaceSize (16);
            a.finish();
        }

        juce::String toText (bool withKeystrokes = true) const
        {
            // Owns the additional elements until they are moved into the document below.
            juce::OwnedArray<juce::XmlElement> extra;
            auto* functions = extra.add (new juce::XmlElement ("KorvaneFunctionList"));
            functions->setAttribute ("Size", a.getExternalFunctionNames().size());

            for (int i = 0; i < a.getExternalFunctionNames().size(); ++i)
            {
                auto* f = functions->createNewChildElement ("KorvaneFunction");
                f->setAttribute ("Name", a.getExternalFunctionNames()[i]);
                // The index has to agree with the operand of CallExternalFunction, since the code
                // refers to a system function by number and to its name through this list.
                f->setAttribute ("Index", i);
            }

            if (withKeystrokes)
            {
                auto* keys = extra.add (new juce::XmlElement ("KeystrokeDescriptionList"));
                // Three cases for the loader: F5 has a callback and a text, F6 a text but no
                // callback, and F7 an empty text. Just the first is kept.
                for (auto [name, value] : { std::pair { "F5", "Next song" }, { "F6", "No callback" }, { "F7", "" } })
                {
                    auto* k = keys->createNewChildElement ("KeystrokeDescriptionItem");
                    k->setAttribute ("Name", name);
                    k->setAttribute ("Value", value);
                }
            }

            auto root = a.writeCompiledScript (std::move (extra));
            // Added after the document has been written, so it follows the writer's own attributes
            // and ends up at position 3.
            root->setAttribute ("CompilationUnit", "Rackspace");
            juce::XmlElement::TextFormat format;
            format.customEncoding = "UTF-8";
            return root->toString (format);
        }

        KVScriptAssembler a;
    };

    // Has to be called before a sample document is loaded, because loading looks up each listed
    // name in this map and throws if one is absent.
    void addSystemFunctions (RuntimeEngine& engine)
    {
        engine.getSystemFunctionMap()["Twice"] = [] (RuntimeEngine& e) { e.pushInt (e.popInt() * 2); };
        engine.getSystemFunctionMap()["StoreInt"] = [] (RuntimeEngine& e)
        {
            // pops the address, then the value pushed before it
            const auto address = e.popInt();
            const auto value = e.popInt();
            // Both values go back on the stack, the address below the value. Nothing is written to
            // the global.
            e.pushInt (address);
            e.pushInt (value);
        };
    }
}

TEST (CompiledScriptDocument, WrittenInOrderWithBothBase64Forms)
{
    SampleProgram p;
    // The checks work on the parsed text rather than on the tree that was built, so they cover
    // what a reader of the document gets.
    auto root = juce::parseXML (p.toText());
    ASSERT_NE (root, nullptr);

    EXPECT_TRUE (root->hasTagName ("KVScript"));
    EXPECT_EQ (root->getStringAttribute ("Version"), "1");
    // The size is the assembler's position after its last instruction, in bytes.
    EXPECT_EQ (root->getIntAttribute ("CodeSize"), p.a.getCodePosition());
    EXPECT_EQ (root->getIntAttribute ("DataSize"), 16);
    EXPECT_EQ (root->getAttributeName (0), "Version");
    EXPECT_EQ (root->getAttributeName (3), "CompilationUnit");

    // The two additional lists must appear between the callbacks and the constants, so the order
    // of the children is compared as a whole.
    juce::StringArray order;
    for (auto* child : root->getChildIterator())
        order.add (child->getTagName());
    EXPECT_EQ (order, juce::StringArray ({ "SystemCallbackFunctionList", "KorvaneFunctionList", "KeystrokeDescriptionList",
                                           "StringConstantsPool", "ByteCode" }));

    auto* callbacks = root->getChildByName ("SystemCallbackFunctionList");
    EXPECT_EQ (callbacks->getNumChildElements(), 3);
    auto* clean = callbacks->getChildByAttribute ("Name", "$sysclean");
    ASSERT_NE (clean, nullptr);
    EXPECT_EQ (clean->getAttributeName (0), "Name");
    EXPECT_EQ (clean->getIntAttribute ("ExtraData"), 3);

    // String constants are RFC 4648 base-64 of their UTF-8 bytes.
    auto* pool = root->getChildByName ("StringConstantsPool");
    EXPECT_EQ (pool->getChildElement (0)->getIntAttribute ("Index"), 0);
    // 9 bytes make three full groups of three, hence 12 characters without padding. Likewise the 6
    // bytes of "second" make 8.
    EXPECT_EQ (pool->getChildElement (0)->getAllSubText(), "Y2Fmw6kg4oKs");
    EXPECT_EQ (pool->getChildElement (1)->getAllSubText(), "c2Vjb25k");

    // The code is JUCE's memory-block base-64: byte count, ".", 6-bit groups.
    const auto byteCode = root->getChildByName ("ByteCode")->getAllSubText();
    EXPECT_TRUE (byteCode.startsWith (juce::String (p.a.getCodePosition()) + "."));
    juce::MemoryBlock decoded;
    ASSERT_TRUE (decoded.fromBase64Encoding (byteCode));
    // Compares the first getCodePosition() bytes of the image, the part that CodeSize describes.
    EXPECT_EQ (decoded, juce::MemoryBlock (p.a.getImageData(), (size_t) p.a.getCodePosition()));

    // Empty code encodes zero bytes; no constants gives an empty pool element.
    KVScriptAssembler empty;
    auto emptyRoot = empty.writeCompiledScript ({});
    EXPECT_EQ (emptyRoot->getChildByName ("ByteCode")->getAllSubText(), "0.");
    EXPECT_EQ (emptyRoot->getChildByName ("StringConstantsPool")->getNumChildElements(), 0);
}

TEST (CompiledScriptDocument, LoadingReproducesTheProgram)
{
    SampleProgram p;
    ScriptHarness h;
    addSystemFunctions (h.engine);

    // Loading twice leaves the second document's tables only.
    KVScriptAssembler other;
    // A small program with a callback and a constant of its own. It calls no system function, so
    // its document needs no function list.
    other.setCallbackHere ("$other");
    other.emit (KVOpcode::Stop);
    other.addStringConstant ("gone");
    ASSERT_TRUE (h.engine.loadCompiledScript (other.writeCompiledScript ({})->toString()));
    ASSERT_TRUE (h.engine.loadCompiledScript (p.toText()));

    EXPECT_EQ (h.engine.getCallbackTable().size(), 3);
    // The earlier document's callback is gone, so a load replaces the table instead of adding to
    // it.
    EXPECT_EQ (h.engine.getCallbackTable().count ("$other"), 0u);
    int address = -1, extra = -1;
    ASSERT_TRUE (h.engine.findCallbackFunction ("$sysclean", address, extra));
    EXPECT_EQ (extra, 3);
    // $sysinit and $sysclean; the keystroke callback does not begin with the prefix.
    EXPECT_EQ (h.engine.getCallbackNamesStartingWith ("$sys").size(), 2);

    ASSERT_EQ (h.engine.getNumStringConstants(), 2);
    EXPECT_EQ (h.engine.getStringConstant (0), juce::String::fromUTF8 ("caf\xc3\xa9 \xe2\x82\xac"));
    EXPECT_EQ (h.engine.getStringConstant (1), "second");

    std::vector<std::uint8_t> code ((size_t) p.a.getCodePosition());
    ASSERT_TRUE (h.engine.readImage (0, code.data(), (int) code.size()));
    EXPECT_EQ (std::memcmp (code.data(), p.a.getImageData(), code.size()), 0);
    // The memory layout follows from the two sizes: the globals start directly behind the code,
    // and the stack 16 bytes further on, behind the globals.
    EXPECT_EQ (h.engine.getGlobalBase(), p.a.getCodePosition());
    EXPECT_EQ (h.engine.getStackBase(), p.a.getCodePosition() + 16);

    // Keystroke descriptions: only those with a callback and a text.
    EXPECT_EQ (h.engine.getKeystrokeNames(), juce::StringArray ("F5"));
    EXPECT_EQ (h.engine.getKeystrokeDescription ("F5"), "Next song");

    // It runs, calling the bound system functions by their indexes.
    h.loaded = true;
    // Address 0 is the start of $sysinit, which fills the global string from constant 0.
    h.run (0);
    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    EXPECT_EQ (h.globalString (0), juce::String::fromUTF8 ("caf\xc3\xa9 \xe2\x82\xac"));
}

TEST (CompiledScriptDocument, RefusalsKeepTheLoadedProgram)
{
    ScriptHarness h;
    addSystemFunctions (h.engine);
    SampleProgram p;
    // A good program is loaded first, so that each refusal below has something to preserve.
    ASSERT_TRUE (h.engine.loadCompiledScript (p.toText()));

    // A missing Version reads as 0 and is refused like a wrong one. The negative code size, the
    // data size too large for 64 bits, the negative byte count and the byte code without a dot all
    // get the general message.
    const std::pair<juce::String, juce::String> cases[] =
    {
        { "not xml at all", "Not a valid compiled script.\n" },
        { "<Other Version=\"1\"/>", "Not a valid compiled script.\n" },
        { "<KVScript Version=\"2\" CodeSize=\"0\" DataSize=\"0\"/>", "Bad script version: 2. Expected 1\n" },
        { "<KVScript CodeSize=\"0\" DataSize=\"0\"/>", "Bad script version: 0. Expected 1\n" },
        { "<KVScript Version=\"1\" CodeSize=\"-4\" DataSize=\"0\"/>", "Not a valid compiled script.\n" },
        { "<KVScript Version=\"1\" CodeSize=\"8\" DataSize=\"99999999999999999999\"/>", "Not a valid compiled script.\n" },
        { "<KVScript Version=\"1\" CodeSize=\"8\"><ByteCode>-5.AAAA</ByteCode></KVScript>", "Not a valid compiled script.\n" },
        { "<KVScript Version=\"1\" CodeSize=\"8\"><ByteCode>no dot</ByteCode></KVScript>", "Not a valid compiled script.\n" },
    };

    for (auto& [text, expected] : cases)
    {
        // Cleared for each case, so that the comparison below accepts exactly one line of output.
        h.log.clear();
        EXPECT_FALSE (h.engine.loadCompiledScript (text)) << text;
        EXPECT_EQ (h.log.standardOutput, juce::StringArray (expected)) << text;
        // The sample's two constants are still there. A refusal is therefore decided before any of
        // the loaded tables is replaced.
        EXPECT_EQ (h.engine.getNumStringConstants(), 2) << text;
        EXPECT_TRUE (h.engine.isRunnable()) << text;
    }
}

TEST (CompiledScriptDocument, ShortMissingAndHugeByteCode)
{
    // A ByteCode shorter than CodeSize is padded with Stop words; a document without one
    // keeps the 0xFF bytes; a byte count far beyond CodeSize decodes only CodeSize bytes.
    auto load = [] (const juce::String& byteCode)
    {
        auto h = std::make_unique<ScriptHarness>();
        juce::String text ("<KVScript Version=\"1\" CodeSize=\"12\" DataSize=\"0\">");
        if (byteCode.isNotEmpty())
            text << "<ByteCode>" << byteCode << "</ByteCode>";
        text << "</KVScript>";
        EXPECT_TRUE (h->engine.loadCompiledScript (text));
        return h;
    };

    // Two words, 8 bytes, against a CodeSize of 12, so the third word has to come from the loader.
    const std::int32_t pushSeven[] = { (std::int32_t) KVOpcode::PushInt, 7 };
    juce::MemoryBlock eightBytes (pushSeven, 8);

    {
        auto h = load (eightBytes.toBase64Encoding());
        std::int32_t words[3];
        h->engine.readImage (0, words, 12);
        EXPECT_EQ (words[1], 7);
        EXPECT_EQ (words[2], 0);
        // Executes PushInt 7 and then stops on the padding word. Without the padding the run would
        // carry on into whatever follows the code.
        h->engine.execute (0);
        EXPECT_EQ (h->topInt(), 7);
        EXPECT_TRUE (h->log.posted.isEmpty());
    }
    {
        auto h = load ({});
        std::int32_t word = 0;
        h->engine.readImage (0, &word, 4);
        // Four 0xFF bytes read as a signed 32-bit integer give -1.
        EXPECT_EQ (word, -1);
    }
    {
        // Keeps the encoded groups and swaps the count 8 for 999999999999, which does not even fit
        // 32 bits. The loader must limit itself to CodeSize and not reserve what the text claims.
        auto h = load ("999999999999." + eightBytes.toBase64Encoding().fromFirstOccurrenceOf (".", false, false));
        std::int32_t words[3];
        h->engine.readImage (0, words, 12);
        EXPECT_EQ (words[1], 7);
    }
}

TEST (CompiledScriptDocument, StringConstantProblemsAreReportedAndSkipped)
{
    ScriptHarness h;
    // Three entries, each with its own outcome. The first is not base-64; the second is well
    // formed but follows a gap; the third carries index 3, so nothing is found for index 2.
    const juce::String text =
        "<KVScript Version=\"1\" CodeSize=\"0\" DataSize=\"0\"><StringConstantsPool>"
        "<StringConstant Index=\"0\">not base64!</StringConstant>"
        "<StringConstant Index=\"1\">YQ==</StringConstant>"
        "<StringConstant Index=\"3\">Yg==</StringConstant>"
        "</StringConstantsPool></KVScript>";
    // Problems with constants do not refuse the document: the load succeeds and they are merely
    // reported.
    ASSERT_TRUE (h.engine.loadCompiledScript (text));

    EXPECT_EQ (h.log.standardOutput, juce::StringArray ({ "Couldn't convert B64 data at index 0\n",
                                                          "String constant not found for index 1\n",
                                                          "Got a null object when asking for index 2\n" }));
    // Not even the well-formed second entry was kept, since the entry before it is missing.
    EXPECT_EQ (h.engine.getNumStringConstants(), 0);

    // Without a pool, the pool is empty.
    ASSERT_TRUE (h.engine.loadCompiledScript ("<KVScript Version=\"1\" CodeSize=\"0\" DataSize=\"0\"/>"));
    EXPECT_EQ (h.engine.getNumStringConstants(), 0);
}

TEST (CompiledScriptDocument, UnknownSystemFunctionFailsTheLoadByExactName)
{
    SampleProgram p;
    ScriptHarness h;
    h.engine.getSystemFunctionMap()["twice"] = [] (RuntimeEngine&) {};     // wrong case
    h.engine.getSystemFunctionMap()["StoreInt"] = [] (RuntimeEngine&) {};

    try
    {
        // An unbound function makes the load throw, whereas a malformed document makes it return
        // false.
        h.engine.loadCompiledScript (p.toText());
        FAIL() << "the load should throw";
    }
    catch (const KVScriptRuntimeException& e)
    {
        EXPECT_STREQ (e.what(), "External function 'Twice' does not exist");
    }

    // Unlike the refusals above, this failure leaves the engine unable to run, and the owner is
    // told to stop once, with false.
    EXPECT_FALSE (h.engine.isRunnable());
    EXPECT_EQ (h.owner.stopCalls, juce::Array<bool> { false });
}

TEST (CompiledScriptDocument, TheFactoryMakesEachTypeName)
{
    TestScriptOwner rackspaceOwner (ScriptOwnerKind::rackspace);
    auto& engine = rackspaceOwner.getRuntimeEngine();
    // An empty program is enough: loading is what fills the engine's table of object types.
    ASSERT_TRUE (engine.loadCompiledScript ("<KVScript Version=\"1\" CodeSize=\"0\" DataSize=\"0\"/>"));

    // The script core's own types; the system functions register theirs (CurveComponent,
    // MidiSequence: see the system functions' tests).
    for (auto* name : { "AutoSustainer", "ChordRecognizer", "ExternalApplication", "ExternalWidget", "MultiChannelNoteTracker",
                        "NoteMapper", "NoteTracker", "OSCMessage", "ThresholdDetector" })
        EXPECT_TRUE (engine.getObjectTypeNames().contains (name)) << name;

    // The tag is a null pointer that serves to pass the expected type into the lambda; its value
    // is not used.
    auto makes = [&] (RuntimeEngine& e, const char* typeName, auto* tag)
    {
        using Expected = std::remove_pointer_t<decltype (tag)>;
        // The caller owns what createObject returns, so the object is deleted when the lambda
        // ends.
        std::unique_ptr<KVSRTBaseObject> object (e.createObject (typeName));
        return dynamic_cast<Expected*> (object.get()) != nullptr;
    };

    EXPECT_TRUE (makes (engine, "NoteMapper", (NoteMapper*) nullptr));
    EXPECT_TRUE (makes (engine, "ThresholdDetector", (ThresholdDetector*) nullptr));
    EXPECT_TRUE (makes (engine, "MultiChannelNoteTracker", (MultiChannelNoteTracker*) nullptr));
    EXPECT_TRUE (makes (engine, "NoteTracker", (NoteTracker*) nullptr));
    EXPECT_TRUE (makes (engine, "ChordRecognizer", (ChordRecognizer*) nullptr));
    EXPECT_TRUE (makes (engine, "ExternalApplication", (ExternalApplicationManager*) nullptr));
    EXPECT_TRUE (makes (engine, "ExternalWidget", (ExternalWidget*) nullptr));
    EXPECT_TRUE (makes (engine, "OSCMessage", (OSCMessageContainer*) nullptr));
    EXPECT_TRUE (makes (engine, "AutoSustainer", (RackspaceAutoSustainer*) nullptr));
    // Type names are matched exactly, including case. An unknown name ends in the call of an empty
    // std::function, which throws this exception.
    EXPECT_THROW (engine.createObject ("Notetracker"), std::bad_function_call);

    // The auto-sustainer depends on the owner: the global rackspace gets the rackspace
    // variant, a scriptlet one bound to itself, the gig script and songs none.
    for (auto [kind, expected] : { std::pair { ScriptOwnerKind::globalRackspace, "rackspace" },
                                   { ScriptOwnerKind::scriptlet, "scriptlet" },
                                   { ScriptOwnerKind::gigScript, "none" },
                                   { ScriptOwnerKind::song, "none" } })
    {
        // A new owner of the kind under test, loaded before the object is requested, since its
        // type table is empty until then.
        TestScriptOwner o (kind);
        o.getRuntimeEngine().loadCompiledScript ("<KVScript Version=\"1\" CodeSize=\"0\" DataSize=\"0\"/>");
        std::unique_ptr<KVSRTBaseObject> object (o.getRuntimeEngine().createObject ("AutoSustainer"));
        // A null pointer counts as "none": for the gig script and songs the type name is known,
        // but its creator returns no object instead of throwing.
        const juce::String got = object == nullptr ? "none"
                               : dynamic_cast<RackspaceAutoSustainer*> (object.get()) != nullptr ? "rackspace"
                               : dynamic_cast<ScriptletAutoSustainer*> (object.get()) != nullptr ? "scriptlet" : "other";
        EXPECT_EQ (got, juce::String (expected)) << (int) kind;

        if (auto* s = dynamic_cast<ScriptletAutoSustainer*> (object.get()))
        {
            // The object must point to the block of this very owner, not just to any scriptlet.
            EXPECT_EQ (s->scriptlet, o.getScriptletBlock());
        }
    }
}

TEST (CompiledScriptDocument, RegisteredTypesJoinTheFactoryAtTheNextLoad)
{
    // A type that a higher layer registers: made for every engine loaded afterwards,
    // with the engine's owner; a later registration of the name replaces it.
    TestScriptOwner owner (ScriptOwnerKind::song);
    auto& engine = owner.getRuntimeEngine();
    ASSERT_TRUE (engine.loadCompiledScript ("<KVScript Version=\"1\" CodeSize=\"0\" DataSize=\"0\"/>"));
    EXPECT_FALSE (engine.getObjectTypeNames().contains ("TestOnlyType"));

    // Filled in by the creator below, to show which owner it was called with.
    ScriptOwner* madeFor = nullptr;
    ScriptObjectFactory::registerType ("TestOnlyType", [&madeFor] (ScriptOwner* o) -> KVSRTBaseObject* { madeFor = o; return new NoteTracker(); });
    // Registering alone does not reach an engine that is already loaded; its table was filled by
    // the load above.
    EXPECT_THROW (engine.createObject ("TestOnlyType"), std::bad_function_call) << "the table is filled by a load";

    ASSERT_TRUE (engine.loadCompiledScript ("<KVScript Version=\"1\" CodeSize=\"0\" DataSize=\"0\"/>"));
    std::unique_ptr<KVSRTBaseObject> object (engine.createObject ("TestOnlyType"));
    EXPECT_NE (dynamic_cast<NoteTracker*> (object.get()), nullptr);
    // The creator received the owner of the engine that asked for the object.
    EXPECT_EQ (madeFor, &owner);

    // Replaces the creator that holds a reference to this test's local variable with one that
    // captures nothing.
    ScriptObjectFactory::registerType ("TestOnlyType", [] (ScriptOwner*) -> KVSRTBaseObject* { return nullptr; });
    ASSERT_TRUE (engine.loadCompiledScript ("<KVScript Version=\"1\" CodeSize=\"0\" DataSize=\"0\"/>"));
    // A creator may return null. The engine passes that on as it is, in contrast to the exception
    // for an unknown name.
    EXPECT_EQ (engine.createObject ("TestOnlyType"), nullptr);
}

TEST (CompiledScriptDocument, FactoryObjectsThroughTheirOpcodes)
{
    ScriptHarness h;
    auto& a = h.program;
    // The type is named through the index of a string constant, and the new object's reference
    // goes into the global at offset 0.
    a.emit (KVOpcode::CreateAndAssociateDynamicObjectAddress, { a.addStringConstant ("ThresholdDetector"), 2, 0 });
    a.emit (KVOpcode::AllocateString, { 2, 8 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
    // Turns the address of the global into the object and the object into text, while the
    // destination address pushed before it waits underneath.
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::RecallObject);
    a.emit (KVOpcode::DynamicObjectToString);
    a.emit (KVOpcode::StoreStringValue);
    a.emit (KVOpcode::Stop);
    // Three entry points in one program, so that the object made by the first run can be destroyed
    // by a later one.
    const int destroy = a.here();
    a.emit (KVOpcode::DestroyDynamicObject, { 2, 0 });
    a.emit (KVOpcode::Stop);
    const int unknown = a.here();
    // The code is loaded without complaint; the unknown type shows when this instruction is
    // executed.
    a.emit (KVOpcode::CreateAndAssociateDynamicObjectAddress, { a.addStringConstant ("Nonsense"), 2, 16 });
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_EQ (h.globalString (8), "Crossover: 1.0,  Direction: Up");
    // The pointer is kept so that it can be tested again after the object has been destroyed.
    auto* detector = KVSRTBaseObject::fromReference (h.globalReference (0));
    ASSERT_NE (detector, nullptr);
    // The single owned object is the string at offset 8.
    EXPECT_EQ (h.engine.getNumOwnedObjects(), 1);      // the factory's object is in no list

    h.run (destroy);
    // The pointer is stale by now, but it is merely looked up: fromReference returns null for an
    // object that no longer exists.
    EXPECT_EQ (KVSRTBaseObject::fromReference (detector), nullptr);

    h.run (unknown);
    ASSERT_EQ (h.log.posted.size(), 2);
    EXPECT_EQ (h.log.posted[0], "Rack 1 (Rackspace) - bad_function_call\nNo source information available - check KVScript options");
}

TEST (CompiledScriptDocument, DamagedDocumentsNeverCrashTheLoaderOrTheRun)
{
    // Random bytes and words after a valid header, as text and in the code.
    juce::Random random (1234);
    // One engine serves all rounds, so each load also has to cope with what the previous document
    // and its run left behind.
    ScriptHarness h;
    addSystemFunctions (h.engine);
    SampleProgram p;
    const auto valid = p.toText();

    for (int i = 0; i < 400; ++i)
    {
        // Every round starts from the intact text, so at most five characters differ from a valid
        // document.
        juce::String text = valid;

        if (i % 2 == 0)
        {
            // Damage characters of the document itself.
            for (int n = 0; n < 5; ++n)
            {
                const int at = random.nextInt (text.length());
                // Replaces one character with a printable ASCII one, from 32 to 126, which keeps
                // the length unchanged.
                text = text.replaceSection (at, 1, juce::String::charToString ((juce::juce_wchar) (32 + random.nextInt (95))));
            }
        }
        else
        {
            // A valid header with random code.
            juce::MemoryBlock code ((size_t) (4 * random.nextInt (40)));
            random.fillBitsRandomly (code.getData(), code.getSize());
            // CodeSize matches the encoded block, so the header gives no ground for refusal and
            // the random words get as far as the interpreter.
            text = "<KVScript Version=\"1\" CodeSize=\"" + juce::String ((int) code.getSize()) + "\" DataSize=\""
                     + juce::String (random.nextInt (64)) + "\"><ByteCode>" + code.toBase64Encoding() + "</ByteCode></KVScript>";
        }

        try
        {
            // A refused document returns false and is not run. Otherwise the run starts at address
            // 0, whatever is there.
            if (h.engine.loadCompiledScript (text))
                h.engine.execute (0);
        }
        catch (const KVScriptRuntimeException&)
        {
            // a damaged function name
        }
    }

    // There is no result to compare: getting here after all the rounds is what the test asks for.
    SUCCEED();
}
